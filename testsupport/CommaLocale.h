#pragma once

#include <clocale>
#include <gtest/gtest.h>
#include <string>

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

} // namespace orv::testing

// Skips the current test when the comma locale cannot be set.
#define ORV_IN_COMMA_LOCALE(guard)                                                                                     \
    const ::orv::testing::TCommaLocale guard;                                                                          \
    if (!guard.Set())                                                                                                  \
    GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated (scripts/setup.sh generates it)"
