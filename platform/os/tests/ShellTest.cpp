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

TEST_F(ShellTest, HelpOpensExistingFileElseExplains)
{
    TempDir dir;
    orv::platform::base::WriteStringToFile(dir.File("ovm_eng.hlp"), "x");
    ShowHelpContents(dir.path + "\\ovm_eng.hlp");
    ASSERT_EQ(1u, opened.size());
    try {
        ShowHelpContents(dir.path + "\\ovm_rus.hlp");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, e.Message().find("ovm_rus.hlp"));
    }
    EXPECT_THROW(ShowHelpContents(""), Exception);
    EXPECT_EQ(1u, opened.size());
}

TEST_F(ShellTest, ContextHelpOpensThePageAtItsTopic)
{
    TempDir dir;
    orv::platform::base::WriteStringToFile(dir.File("rp user#1.html"), "x");
    ShowHelpContext(dir.path + "\\rp user#1.html", 442);
    ASSERT_EQ(1u, opened.size());
    // A link: blanks and marks of the name escaped, the topic after '#'.
    EXPECT_EQ("file://" + dir.path + "/rp%20user%231.html#topic442", opened[0]);
    EXPECT_THROW(ShowHelpContext(dir.path + "\\missing.html", 400), Exception);
    EXPECT_THROW(ShowHelpContext("", 400), Exception);
    EXPECT_EQ(1u, opened.size());
}
