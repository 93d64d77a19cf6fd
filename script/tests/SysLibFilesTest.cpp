// File and path functions called from script text.
#include "script/tests/SysLibTest.h"

#include "platform/base/Stream.h"
#include "platform/base/Text.h"

#include <filesystem>
#include <unistd.h>

namespace orv::script::test {

#define ARGS(f) "!Error in function arguments \"" f "\"\n"

namespace fs = std::filesystem;

// Each test gets a new temporary folder holding the file a.txt and the empty folder sub, plus a
// public script variable d with that folder's path.
class SysLibFileTest : public SysLibTest
{
protected:
    void SetUp() override
    {
        SysLibTest::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable
        // buffer. The name it makes did not exist before.
        std::string pattern = (fs::temp_directory_path() / "orv_syslib_XXXXXX").string();
        // A null result means no folder was made, and ASSERT ends SetUp before anything is
        // written.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        platform::base::WriteStringToFile(dir + "/a.txt", "x");
        fs::create_directory(dir + "/sub");
        // Script text holds the program's single-byte names.
        Run("PUBLIC d := '" + platform::base::FromUtf8(dir) + "'");
    }
    void TearDown() override
    {
        // Removes the folder with whatever the test left in it, before the base fixture tears
        // down, the reverse of SetUp's order.
        fs::remove_all(dir);
        SysLibTest::TearDown();
    }
    std::string dir;
};

TEST_F(SysLibFileTest, ExistenceAndErasure)
{
    // FILE is true only for an existing file. A folder, an empty name, a non-string or a missing
    // argument gives .F. instead of an error, while FileExists and FERASE report the wrong type.
    // Both separators name the same file. FERASE fails on a folder, and the final FILE sees the
    // erased file gone.
    Check({
        {"FILE(d + '/a.txt')", ".T."},
        {"FILE(d + '\\a.txt')", ".T."},
        {"FILE(d + '/sub')", ".F."},
        {"FILE(d + '/none.txt')", ".F."},
        {"FILE('')", ".F."},
        {"FILE(5)", ".F."},
        {"FILE()", ".F."},
        {"FileExists(d + '/a.txt')", ".T."},
        {"FileExists(d)", ".F."},
        {"FileExists(5)", ARGS("FILEEXISTS") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"FERASE(d + '/none.txt')", ".F."},
        {"FERASE(d + '/sub')", ".F."},
        {"FERASE(5)", ARGS("FERASE") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"FERASE(d + '\\a.txt')", ".T."},
        {"FILE(d + '/a.txt')", ".F."},
    });
    // The script's erase is confirmed on disk, and the folder it refused to erase is still there.
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    EXPECT_TRUE(fs::exists(dir + "/sub"));
    // The expected paths use the script's single-byte form of the folder.
    const std::string d = platform::base::FromUtf8(dir);
    // An existing path comes back as given, separator included; a missing one gives an empty
    // string.
    EXPECT_EQ(Show("ShortPathName(d + '/sub')"), "'" + d + "/sub'");
    EXPECT_EQ(Show("ExtractShortPathName(d + '\\sub')"), "'" + d + "\\sub'");
    EXPECT_EQ(Show("ShortPathName(d + '/none')"), "''");
}

TEST_F(SysLibTest, PathParts)
{
    // FileDir keeps the root separator, as in C:\. FileDrive gives a drive letter, or the server
    // and share of a UNC path. FileExt looks only at the last part of the path. RalativePath leads
    // from the first file's folder to the second file. It returns the second path unchanged across
    // drives and treats A and a as different folders.
    Check({
        {"FileDir('C:\\a\\b.txt')", "'C:\\a'"},
        {"FileDir('C:\\b.txt')", "'C:\\'"},
        {"FileDir('\\b.txt')", "'\\'"},
        {"FileDir('b.txt')", "''"},
        {"FileDir('C:b.txt')", "'C:'"},
        {"FileDir('/home/u/f.txt')", "'/home/u'"},
        {"ExtractFileDir('C:\\a\\b\\')", "'C:\\a\\b'"},
        {"FileDrive('C:\\a\\b.txt')", "'C:'"},
        {"FileDrive('\\\\srv\\share\\dir\\f.txt')", "'\\\\srv\\share'"},
        {"FileDrive('\\\\srv\\share')", "'\\\\srv\\share'"},
        {"FileDrive('\\\\srv')", "'\\\\srv'"},
        {"FileDrive('\\dir\\f')", "''"},
        {"ExtractFileDrive('/home/u')", "''"},
        {"FileExt('a\\b.c.txt')", "'.txt'"},
        {"FileExt('a.b\\c')", "''"},
        {"FileExt('f')", "''"},
        {"FileExt('C:.cfg')", "'.cfg'"},
        {"ExtractFileExt('/x/y.tar.gz')", "'.gz'"},
        {"FileName('C:\\a\\b.txt')", "'b.txt'"},
        {"FileName('C:b.txt')", "'b.txt'"},
        {"FileName('C:\\a\\')", "''"},
        {"ExtractFileName('/x/y')", "'y'"},
        {"FilePath('C:\\a\\b.txt')", "'C:\\a\\'"},
        {"FilePath('b.txt')", "''"},
        {"ExtractFilePath('/x/y')", "'/x/'"},
        {"FileName(5)", ARGS("FILENAME") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"RalativePath('C:\\a\\b\\f.txt', 'C:\\a\\c\\g.txt')", "'..\\c\\g.txt'"},
        {"RalativePath('C:\\a\\f.txt', 'C:\\a\\g.txt')", "'g.txt'"},
        {"RalativePath('C:\\a\\f.txt', 'C:\\a\\b\\c\\g.txt')", "'b\\c\\g.txt'"},
        {"RalativePath('C:\\a\\b\\c\\f.txt', 'C:\\g.txt')", "'..\\..\\..\\g.txt'"},
        {"RalativePath('C:\\a\\f.txt', 'D:\\a\\g.txt')", "'D:\\a\\g.txt'"},
        {"ExtractRalativePath('/home/u/a/f', '/home/u/b/g')", "'../b/g'"},
        {"RalativePath('/home/u/A/f', '/home/u/a/g')", "'../a/g'"},
        {"RalativePath('C:\\a\\f.txt')", ARGS("RALATIVEPATH") "Expected \"String\", but is found \"UNKNOWN\".\nindex \"1\""},
    });
}

} // namespace orv::script::test
