/*
 * Runs script text on an engine with the SYSTEM library registered and turns each result, or each
 * thrown error, into a string. Check compares a table of such strings, tracing each script on
 * failure.
 */
#include "script/tests/SysLibTest.h"

#include "script/SysLibMessages.h"

namespace orv::script::test {

void SysLibTest::SetUp()
{
    ScriptTest::SetUp();
    SetSysMessageBox(nullptr);
    RegisterSysLib();
}

std::string ShowValue(const TEvalValue& v, int depth)
{
    if (v.Type == evString)
        return "'" + v.Text + "'";
    // Arrays nested four levels deep or more fall through to EvalToDisplay instead of being
    // listed.
    if (v.Type == evArray && depth < 4) {
        std::string out = "{";
        for (int i = 0; i < v.Array()->Count(); ++i)
            out += (i ? ", " : "") + ShowValue(v.Array()->Raw(i), depth + 1);
        return out + "}";
    }
    return EvalToDisplay(v);
}

std::string SysLibTest::Show(const std::string& text)
{
    try {
        return ShowValue(Run(text));
    } catch (const platform::base::Exception& e) {
        std::string m = e.Message();
        // The position tail starting at "\rLine " is cut, so expected error texts do not depend on
        // where the error arose.
        size_t pos = m.find("\rLine ");
        return "!" + (pos == std::string::npos ? m : m.substr(0, pos));
    }
}

void SysLibTest::Check(const SysCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(Show(cases[i].text), cases[i].expected);
    }
}

} // namespace orv::script::test
