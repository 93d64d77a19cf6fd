#include "platform/os/Paths.h"

#include "platform/base/Stream.h"
#include "platform/os/tests/TempDir.h"

#include <gtest/gtest.h>

using namespace orv::platform::os;

TEST(PathsTest, SplitsOnBothSeparators)
{
    EXPECT_EQ("help\\", ExtractFilePath("help\\ovm_rus.hlp"));
    EXPECT_EQ("ovm_rus.hlp", ExtractFileName("help\\ovm_rus.hlp"));
    EXPECT_EQ("/a/b/", ExtractFilePath("/a/b/c.txt"));
    EXPECT_EQ("c:", ExtractFilePath("c:ovm.gdb"));
    EXPECT_EQ(".hlp", ExtractFileExt("help\\ovm.rus.hlp"));
    EXPECT_EQ("", ExtractFileExt("dir.x\\file"));
    EXPECT_EQ("dir.x\\file.xml", ChangeFileExt("dir.x\\file", ".xml"));
    EXPECT_EQ("a\\b.ini", ChangeFileExt("a\\b.txt", ".ini"));
    EXPECT_EQ("a\\", IncludeTrailingBackslash("a"));
    EXPECT_EQ("a/", IncludeTrailingBackslash("a/"));
    EXPECT_TRUE(IsAbsolutePath("c:\\x"));
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x\\y"));
}

TEST(PathsTest, NativePathConvertsSeparatorsAndText)
{
    EXPECT_EQ("DataBase/Reg.ini", NativePath("DataBase\\Reg.ini"));
    EXPECT_EQ("\xD0\x90/b", NativePath("\xC0\\b")); // WIN1251 capital A (Cyrillic)
    EXPECT_EQ("\xC0", FromNativePath("\xD0\x90"));
}

TEST(PathsTest, FoldersExist)
{
    TempDir dir;
    ForceDirectories(dir.File("a/b/c"));
    EXPECT_TRUE(PathExists(dir.path + "\\a\\b\\c"));
    EXPECT_FALSE(ProgramFolder().empty());
    EXPECT_EQ('/', ProgramFolder().back());
}

// Names read from files relative to a folder: what stays inside it.
TEST(PathsTest, StaysInFolderRefusesRootsDrivesAndSteps)
{
    for (const char* good : {"a.xml", "sub/a.xml", "sub\\a.xml", "a..b.xml", "..a", "a/..b/c", "./a"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(StaysInFolder(good));
    }
    for (const char* bad : {"", "..", "../a", "..\\a", "sub/../../a", "sub\\..", "/etc/passwd", "\\a",
                            "c:\\a", "c:a", "a/.."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(StaysInFolder(bad));
    }
}
