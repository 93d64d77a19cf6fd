#pragma once

// A Russian user's machine for a journey: the C library's locale
// ru_RU.UTF-8 (a decimal comma), the program's display formats and the
// script engine's separator and date picture read from it as ovm reads them
// there, Qt's default locale Russian, and TMPDIR (and so
// the journey's data folder, settings and files) under a folder whose name
// holds Cyrillic letters. Restored when the journey ends.

#include "platform/base/FormatText.h"
#include "script/EvalValue.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace orv::testing {
class TCommaLocale;
}

namespace orv::app::journeys {

class TRussianMachine
{
public:
    TRussianMachine();
    ~TRussianMachine();
    TRussianMachine(const TRussianMachine&) = delete;
    TRussianMachine& operator=(const TRussianMachine&) = delete;

    // Empty when the machine is set up; else why not (the test skips on a
    // missing locale, fails on anything else).
    std::string Enter(bool& skip);
    void Leave();

private:
    std::unique_ptr<testing::TCommaLocale> m_locale;
    QLocale m_qtLocale;
    platform::base::TFormatSettings m_formats;
    script::TEvalSettings m_evalSettings;
    std::optional<std::string> m_previousTmp;
    bool m_entered = false;
};

// Any journey fixture, run on a Russian user's machine.
template <class Journey>
class TOnARussianMachine : public Journey
{
protected:
    void SetUp() override
    {
        bool skip = false;
        const std::string problem = m_machine.Enter(skip);
        if (skip)
            GTEST_SKIP() << problem;
        ASSERT_EQ("", problem);
        Journey::SetUp();
    }
    void TearDown() override
    {
        Journey::TearDown();
        m_machine.Leave();
    }

private:
    TRussianMachine m_machine;
};

} // namespace orv::app::journeys
