#pragma once

#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv::script::test {

// A script and what running it gives: the display text of its result, or
// the message of the error it raises.
struct TextCase
{
    const char* text;
    const char* expected;
};

// A clean engine with one evaluator; settings pinned.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs text (LF line ends become CR LF) and returns the result.
    TEvalValue Run(const std::string& text);
    std::string Display(const std::string& text) { return EvalToDisplay(Run(text)); }
    double Number(const std::string& text);
    bool Bool(const std::string& text);
    // The message of the error that running text raises; "" when none.
    std::string Error(const std::string& text);
    // The display text of the result, or the error message.
    std::string Outcome(const std::string& text);
    void CheckCases(const TextCase* cases, size_t n);
    template <size_t N>
    void CheckCases(const TextCase (&cases)[N])
    {
        CheckCases(cases, N);
    }

    // Test functions: F(x) counts calls and returns x; NARGS(...) the count;
    // EVAL(block, ...); ALEN(a); FAIL(text) raises a plain error; NEW(class,
    // ...) creates a script object and runs its constructor.
    void RegisterTestFunctions();
    // A class loader of the test's own, in force until the engine stops;
    // with a "SysLib" class derived from the evaluator's where sysLib.
    static std::shared_ptr<TMemoryClassLoader> InstallLoader(bool sysLib = false);

    std::unique_ptr<TSystemEval> eval;
    int fCalls = 0;
};

} // namespace orv::script::test
