#pragma once

#include "platform/base/NumberText.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

// The C library's locale set to a Russian one (a decimal comma) for the life
// of the object, as Qt sets it on such a machine; restored afterwards. The
// test that makes one skips when the locale is not generated (scripts/setup.sh
// generates it).
namespace orv::testing {

class TCommaLocale
{
public:
    TCommaLocale()
    {
        const char* was = std::setlocale(LC_ALL, nullptr);
        m_was = was ? was : "C";
        m_set = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    }
    ~TCommaLocale() { std::setlocale(LC_ALL, m_was.c_str()); }
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;
    bool Set() const { return m_set; }

private:
    std::string m_was;
    bool m_set = false;
};

// The number at the start of text (blanks before it skipped), read as
// files hold numbers, whatever the locale; 0 when none starts there.
inline double LeadingNumber(std::string_view text)
{
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
        text.remove_prefix(1);
    double v = 0;
    platform::base::ParseNumberPrefix(text, v);
    return v;
}

} // namespace orv::testing

// Skips the current test when the comma locale cannot be set.
#define ORV_IN_COMMA_LOCALE(guard)                                                                                     \
    const ::orv::testing::TCommaLocale guard;                                                                          \
    if (!guard.Set())                                                                                                  \
    GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated (scripts/setup.sh generates it)"
