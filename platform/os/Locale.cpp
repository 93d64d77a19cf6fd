/*
 * Turns a POSIX locale name into a three-letter language abbreviation by looking it up in a fixed
 * table. The full language_COUNTRY form is tried first, then the bare language, then "ENU". The
 * default form takes the first non-empty locale variable and passes it to the same lookup.
 */
#include "platform/os/Locale.h"

#include <cstdlib>

namespace orv::platform::os {

namespace {

struct LanguageEntry
{
    const char* locale; // language, or language_COUNTRY
    const char* abbreviation;
};

// Country-specific entries come before the language's default.
const LanguageEntry kLanguages[] = {
    {"en_GB", "ENG"}, {"en_AU", "ENA"}, {"en_CA", "ENC"}, {"en_NZ", "ENZ"}, {"en_IE", "ENI"},
    {"en_ZA", "ENS"}, {"en", "ENU"},
    {"ru", "RUS"}, {"uk", "UKR"}, {"be", "BEL"}, {"kk", "KKZ"},
    {"de_AT", "DEA"}, {"de_CH", "DES"}, {"de", "DEU"},
    {"fr_BE", "FRB"}, {"fr_CA", "FRC"}, {"fr_CH", "FRS"}, {"fr", "FRA"},
    {"es_MX", "ESM"}, {"es", "ESN"}, {"it", "ITA"}, {"pt_BR", "PTB"}, {"pt", "PTG"},
    {"nl_BE", "NLB"}, {"nl", "NLD"}, {"pl", "PLK"}, {"cs", "CSY"}, {"sk", "SKY"}, {"sl", "SLV"},
    {"hu", "HUN"}, {"ro", "ROM"}, {"bg", "BGR"}, {"hr", "HRV"}, {"sr", "SRL"},
    {"sv", "SVE"}, {"fi", "FIN"}, {"da", "DAN"}, {"nb", "NOR"}, {"no", "NOR"}, {"nn", "NON"},
    {"is", "ISL"}, {"et", "ETI"}, {"lv", "LVI"}, {"lt", "LTH"}, {"el", "ELL"}, {"tr", "TRK"},
    {"he", "HEB"}, {"ar", "ARA"}, {"ja", "JPN"}, {"ko", "KOR"}, {"zh_TW", "CHT"}, {"zh", "CHS"},
    {"ka", "KAT"}, {"hy", "HYE"}, {"az", "AZE"}, {"uz", "UZB"}, {"tt", "TTT"},
};

} // namespace

std::string LanguageAbbreviation(std::string_view localeName)
{
    // "ru_RU.UTF-8@euro" -> "ru_RU"
    std::string name(localeName.substr(0, localeName.find_first_of(".@")));
    // "ru_RU" gives "ru". A name without '_' stays whole, so "C" and "POSIX" match nothing and
    // reach the "ENU" fallback.
    std::string language = name.substr(0, name.find('_'));
    for (const auto& e : kLanguages)
        if (name == e.locale)
            return e.abbreviation;
    // Runs only when the full name has no entry, so "en_US" gets "ENU" from "en" while "en_GB"
    // keeps "ENG".
    for (const auto& e : kLanguages)
        if (language == e.locale)
            return e.abbreviation;
    return "ENU";
}

std::string DefaultLanguageAbbreviation()
{
    // An unset or empty variable is skipped, so an empty LC_ALL does not hide LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return LanguageAbbreviation(v);
    }
    return "ENU";
}

} // namespace orv::platform::os
