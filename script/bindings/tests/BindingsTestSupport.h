#pragma once

#include "script/bindings/KestrinEval.h"
#include "script/EvalClassLoader.h"
#include "core/tests/SessionFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv::script::test {

struct TextCase
{
    const char* text;
    const char* expected;
};

// The engine with every application class, one application evaluator as
// the main one, and a class store in memory; what scripts left is freed.
class TScriptHost
{
public:
    void Start();
    void Stop();

    TEvalValue Script(const std::string& text);
    std::string Display(const std::string& text) { return EvalToDisplay(Script(text)); }
    // The display text of the result, or the message of the error without
    // its position.
    std::string Outcome(const std::string& text);
    void CheckCases(const TextCase* cases, size_t n);

    std::unique_ptr<TKestrinEval> eval;
    std::shared_ptr<TMemoryClassLoader> loader;
};

class BindingsTest : public ::testing::Test, protected TScriptHost
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
    template <size_t N>
    void Check(const TextCase (&cases)[N])
    {
        CheckCases(cases, N);
    }
};

// The same on a connected session over a fresh copy of the full database,
// with "_TRANSACTION" holding the session's script transaction.
class SessionBindingsTest : public core::test::SessionTest, protected TScriptHost
{
protected:
    void SetUp() override;
    void TearDown() override;
    template <size_t N>
    void Check(const TextCase (&cases)[N])
    {
        CheckCases(cases, N);
    }
    std::unique_ptr<TKsTransaction> userTransaction;
};

} // namespace orv::script::test
