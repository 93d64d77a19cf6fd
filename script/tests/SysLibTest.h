#pragma once

#include "script/SysLib.h"
#include "script/tests/ScriptTestSupport.h"

#include <string>

namespace orv::script::test {

// A script and what it gives: a string in quotes, an array as {a, b}, other
// values as the command window shows them, an error as "!" and its message
// without the position.
struct SysCase
{
    const char* text;
    const char* expected;
};

// The engine with the SYSTEM library registered.
class SysLibTest : public ScriptTest
{
protected:
    void SetUp() override;
    std::string Show(const std::string& text);
    void Check(const SysCase* cases, size_t n);
    template <size_t N>
    void Check(const SysCase (&cases)[N])
    {
        Check(cases, N);
    }
};

std::string ShowValue(const TEvalValue& v, int depth = 0);

} // namespace orv::script::test
