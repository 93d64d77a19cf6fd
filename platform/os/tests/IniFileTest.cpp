#include "platform/os/IniFile.h"

#include "platform/base/Exception.h"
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
    TIniFile ini(dir.ProgramFile("user.ini"));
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
    TIniFile ini(dir.ProgramFile("none.ini"));
    EXPECT_EQ("d", ini.ReadString("A", "B", "d"));
    EXPECT_EQ(0, ini.ReadSections().Count());
}

TEST_F(IniFileTest, WritesKeepOtherLines)
{
    TIniFile ini(dir.ProgramFile("user.ini"));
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
    TIniFile ini(FromNativePath(dir.path) + "\\DataBase\\Reg.ini");
    EXPECT_EQ("Main\\Test", ini.ReadString("DATABASE", "Title", ""));
}

// An editor's byte order mark must not hide the first section: the file is
// read as the UTF-8 it says it is, and written back so.
TEST_F(IniFileTest, Utf8WithByteOrderMarkReadsItsFirstSection)
{
    // "Пароль" in UTF-8; single-byte WIN1251 inside the program.
    WriteStringToFile(dir.File("server.ini"), "\xEF\xBB\xBF[Database]\r\nValue=/data/\xD0\x9F\xD0\xB0\xD1\x80.fdb\r\n"
                                              "Enabled=0\r\n[User]\r\nValue=CLERK\r\n");
    TIniFile ini(dir.ProgramFile("server.ini"));
    EXPECT_EQ("/data/\xCF\xE0\xF0.fdb", ini.ReadString("Database", "Value", "none"));
    EXPECT_FALSE(ini.ReadBool("Database", "Enabled", true));
    EXPECT_EQ("Database", ini.ReadSections()[0]);

    ini.WriteString("User", "Value", "\xCA\xEB\xE5\xF0\xEA"); // "Клерк"
    EXPECT_EQ("\xEF\xBB\xBF[Database]\r\nValue=/data/\xD0\x9F\xD0\xB0\xD1\x80.fdb\r\nEnabled=0\r\n[User]\r\n"
              "Value=\xD0\x9A\xD0\xBB\xD0\xB5\xD1\x80\xD0\xBA\r\n",
              ReadFileToString(dir.File("server.ini")));
    EXPECT_EQ("\xCA\xEB\xE5\xF0\xEA", ini.ReadString("user", "value", ""));
}

// Editors here save UTF-8 without a mark: a database path with Russian
// letters must reach the program as those letters, not as the code page's
// reading of their bytes. Text that is no UTF-8, or holds a character the
// code page lacks, is the older single-byte kind.
TEST_F(IniFileTest, Utf8WithoutAMarkIsReadAndWrittenAsUtf8)
{
    struct Case
    {
        const char* name;
        std::string bytes, value; // value in the code page
        std::string written;      // the file after a write of "Клерк"
    } cases[] = {
        {"UTF-8 without a mark", "[Database]\r\nValue=/\xD0\xB4\xD0\xB0/\xD0\x81.fdb\r\n", "/\xE4\xE0/\xA8.fdb",
         "[Database]\r\nValue=/\xD0\xB4\xD0\xB0/\xD0\x81.fdb\r\n\r\n[User]\r\nValue=\xD0\x9A\xD0\xBB\xD0\xB5\xD1\x80\xD0\xBA\r\n"},
        {"single-byte", "[Database]\r\nValue=/\xE4\xE0/\xA8.fdb\r\n", "/\xE4\xE0/\xA8.fdb",
         "[Database]\r\nValue=/\xE4\xE0/\xA8.fdb\r\n\r\n[User]\r\nValue=\xCA\xEB\xE5\xF0\xEA\r\n"},
        // "Сё" in the code page is a valid UTF-8 pair, of a letter it lacks.
        {"single-byte that looks like UTF-8", "[Database]\r\nValue=\xD1\xB8\r\n", "\xD1\xB8",
         "[Database]\r\nValue=\xD1\xB8\r\n\r\n[User]\r\nValue=\xCA\xEB\xE5\xF0\xEA\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStringToFile(dir.File("server.ini"), c.bytes);
        TIniFile ini(dir.ProgramFile("server.ini"));
        EXPECT_EQ(c.value, ini.ReadString("Database", "Value", ""));
        ini.WriteString("User", "Value", "\xCA\xEB\xE5\xF0\xEA"); // "Клерк"
        EXPECT_EQ(c.written, ReadFileToString(dir.File("server.ini")));
    }
}

TEST_F(IniFileTest, TextItCannotReadIsRefusedByName)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-16 little-endian", "\xFF\xFE[\0U\0]\0"s},
        {"UTF-16 big-endian", "\xFE\xFF\0[\0U\0]"s},
        {"a character outside the code page", "\xEF\xBB\xBF[U]\r\nValue=\xE4\xB8\xAD\r\n"},
        {"a mark before bytes that are no UTF-8", "\xEF\xBB\xBF[U]\r\nValue=\xCF\xE0\r\n"},
        // Saved without the mark, the sections would simply not be found.
        {"UTF-16 little-endian without a mark", "[\0U\0]\0\r\0\n\0V\0=\0x\0"s},
        {"UTF-16 big-endian without a mark", "\0[\0U\0]\0\r\0\n\0V\0=\0x"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStringToFile(dir.File("user.ini"), c.bytes);
        TIniFile ini(dir.ProgramFile("user.ini"));
        try {
            (void)ini.ReadString("U", "Value", "");
            ADD_FAILURE() << "read as if it were single-byte text";
        } catch (const orv::platform::base::Exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(dir.ProgramFile("user.ini"))) << e.what();
        }
    }
}
