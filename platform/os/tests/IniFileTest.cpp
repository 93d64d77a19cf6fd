#include "platform/os/IniFile.h"

#include "platform/base/Stream.h"
#include "platform/os/tests/TempDir.h"

#include <gtest/gtest.h>

using namespace orv::platform::os;
using orv::platform::base::ReadFileToString;
using orv::platform::base::WriteStringToFile;

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteStringToFile(dir.File("user.ini"),
                          "; presets\r\n"
                          "[COMMON]\r\n"
                          "FOR_ALL = shared\\Server.ini \r\n"
                          "\r\n"
                          "[Password]\r\n"
                          "Visible=0\r\n"
                          "Value=\"  spaced  \"\r\n"
                          "visible=1\r\n"
                          "Hex=$1F\r\n"
                          "Bad=12x\r\n"
                          "[password]\r\n"
                          "Other=1\r\n");
    }
    TempDir dir;
};

TEST_F(IniFileTest, ReadsWithWindowsRules)
{
    TIniFile ini(dir.File("user.ini"));
    EXPECT_EQ("shared\\Server.ini", ini.ReadString("common", "for_all", "x"));
    EXPECT_FALSE(ini.ReadBool("PASSWORD", "VISIBLE", true)); // first duplicate wins
    EXPECT_EQ("  spaced  ", ini.ReadString("Password", "Value", ""));
    EXPECT_EQ(31, ini.ReadInteger("Password", "Hex", 0));
    EXPECT_EQ(7, ini.ReadInteger("Password", "Bad", 7));
    EXPECT_EQ("dflt", ini.ReadString("Password", "Other", "dflt")); // second section hidden
    EXPECT_EQ("dflt", ini.ReadString("Missing", "Value", "dflt"));
    EXPECT_TRUE(ini.SectionExists("COMMON"));
    EXPECT_FALSE(ini.ValueExists("COMMON", "Value"));
    EXPECT_EQ(2, ini.ReadSections().Count());
    auto keys = ini.ReadSection("Password");
    ASSERT_EQ(4, keys.Count());
    EXPECT_EQ("Visible", keys[0]);
    EXPECT_EQ("Value=  spaced  ", ini.ReadSectionValues("Password")[1]);
}

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    TIniFile ini(dir.File("none.ini"));
    EXPECT_EQ("d", ini.ReadString("A", "B", "d"));
    EXPECT_EQ(0, ini.ReadSections().Count());
}

TEST_F(IniFileTest, WritesKeepOtherLines)
{
    TIniFile ini(dir.File("user.ini"));
    ini.WriteString("COMMON", "for_all", "");
    ini.WriteInteger("common", "New", 5);
    ini.WriteBool("Fresh", "On", true);
    ini.DeleteKey("Password", "Hex");
    std::string text = ReadFileToString(dir.File("user.ini"));
    EXPECT_EQ(0u, text.find("; presets\r\n[COMMON]\r\nfor_all=\r\nNew=5\r\n\r\n[Password]"));
    EXPECT_EQ(std::string::npos, text.find("Hex"));
    EXPECT_EQ("", ini.ReadString("Common", "FOR_ALL", "x"));
    EXPECT_TRUE(ini.ReadBool("fresh", "on", false));
    ini.EraseSection("Password");
    EXPECT_EQ("1", ini.ReadString("Password", "Other", "")); // the duplicate now shows
}

TEST_F(IniFileTest, BackslashNamesAreFolders)
{
    std::filesystem::create_directory(dir.File("DataBase"));
    WriteStringToFile(dir.File("DataBase/Reg.ini"), "[DataBase]\nTitle=Main\\Test\n");
    TIniFile ini(dir.path + "\\DataBase\\Reg.ini");
    EXPECT_EQ("Main\\Test", ini.ReadString("DATABASE", "Title", ""));
}
