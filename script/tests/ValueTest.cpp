#include "script/tests/ScriptTestSupport.h"

namespace orv::script::test {

TEST_F(ScriptTest, Smoke)
{
    EXPECT_EQ(Number("1 + 2 * 3"), 7);
}

} // namespace orv::script::test
