/*
 * Tests ShellOpen through a handler installed in SetUp that records each target and reports
 * success, so nothing is launched; TearDown removes it. A target with a semicolon and a command
 * reaches the handler as one string, and an empty target is refused before the handler is called.
 */
#include "platform/os/Shell.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/os/tests/TempDir.h"

#include <gtest/gtest.h>

using namespace orv::platform::os;
using orv::platform::base::Exception;

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellOpenHandler([this](const std::string& t) {
            opened.push_back(t);
            return true;
        });
    }
    void TearDown() override { SetShellOpenHandler(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(ShellTest, OpensTargetsAsOneArgument)
{
    EXPECT_TRUE(ShellOpen("mailto:a@b.c; rm -rf ~"));
    EXPECT_FALSE(ShellOpen(""));
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ("mailto:a@b.c; rm -rf ~", opened[0]);
}

