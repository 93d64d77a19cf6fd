/*
 * Checks that locale names map to three-letter Windows language abbreviations, with codeset and
 * modifier suffixes ignored and ENU for C, POSIX, empty and unknown names. It also checks that the
 * default abbreviation follows LC_ALL.
 */
#include "platform/os/Locale.h"

#include <gtest/gtest.h>

using namespace orv::platform::os;

TEST(LocaleTest, WindowsAbbreviations)
{
    struct Case
    {
        const char* locale;
        const char* abbreviation;
    } cases[] = {
        {"ru_RU.UTF-8", "RUS"}, {"en_US.UTF-8", "ENU"}, {"en_GB", "ENG"}, {"de_DE@euro", "DEU"},
        {"de_AT.UTF-8", "DEA"}, {"uk_UA", "UKR"},       {"C", "ENU"},     {"POSIX", "ENU"},
        {"", "ENU"},            {"xx_YY", "ENU"},       {"pt_BR", "PTB"}, {"zh_TW.Big5", "CHT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The region matters: de_DE gives DEU and de_AT gives DEA.
        EXPECT_EQ(c.abbreviation, LanguageAbbreviation(c.locale));
    }
}

TEST(LocaleTest, DefaultFollowsEnvironment)
{
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ("RUS", DefaultLanguageAbbreviation());
    unsetenv("LC_ALL");
}
