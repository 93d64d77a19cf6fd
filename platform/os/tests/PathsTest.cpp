/*
 * Tests the path helpers on the program's single-byte names, which may use '\' or '/'. It covers
 * splitting, conversion to native paths (separators and text), file lookup in any case, folder
 * creation, the data folder chosen from ORV_DATA_DIR, HOME or the current folder, and the names
 * StaysInFolder accepts or refuses.
 */
#include "platform/os/Paths.h"

#include "platform/base/Stream.h"
#include "platform/os/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace orv::platform::os;

TEST(PathsTest, SplitsOnBothSeparators)
{
    EXPECT_EQ("help\\", ExtractFilePath("help\\ovm_rus.hlp"));
    EXPECT_EQ("ovm_rus.hlp", ExtractFileName("help\\ovm_rus.hlp"));
    EXPECT_EQ("/a/b/", ExtractFilePath("/a/b/c.txt"));
    // A drive prefix with no separator counts as the path part.
    EXPECT_EQ("c:", ExtractFilePath("c:ovm.gdb"));
    EXPECT_EQ(".hlp", ExtractFileExt("help\\ovm.rus.hlp"));
    // A dot in a folder name is no extension. In that case ChangeFileExt simply appends the new
    // one.
    EXPECT_EQ("", ExtractFileExt("dir.x\\file"));
    EXPECT_EQ("dir.x\\file.xml", ChangeFileExt("dir.x\\file", ".xml"));
    EXPECT_EQ("a\\b.ini", ChangeFileExt("a\\b.txt", ".ini"));
    EXPECT_EQ("a\\", IncludeTrailingBackslash("a"));
    // An existing '/' counts as the trailing separator, so no '\' is added.
    EXPECT_EQ("a/", IncludeTrailingBackslash("a/"));
    EXPECT_TRUE(IsAbsolutePath("c:\\x"));
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x\\y"));
}

TEST(PathsTest, NativePathConvertsSeparatorsAndText)
{
    EXPECT_EQ("DataBase/Reg.ini", NativePath("DataBase\\Reg.ini"));
    // Text is converted too: the single byte 0xC0 becomes a two-byte UTF-8 sequence, and
    // FromNativePath turns it back.
    EXPECT_EQ("\xD0\x90/b", NativePath("\xC0\\b")); // WIN1251 capital A (Cyrillic)
    EXPECT_EQ("\xC0", FromNativePath("\xD0\x90"));
}

// Files made on Windows are named in any case; the program finds them by
// the name it knows, Cyrillic names too.
TEST(PathsTest, FindsAFileWhateverTheCaseOfItsName)
{
    TempDir dir;
    // The folder is written in the program's form with '\', so the lookup also goes through
    // separator conversion.
    const std::string folder = FromNativePath(dir.path) + "\\";
    orv::platform::base::WriteStringToFile(dir.File("Server.INI"), "x");
    orv::platform::base::WriteStringToFile(dir.File("\xD0\x9E\xD0\xB1\xD1\x89\xD0\xB8\xD0\xB9.ini"), "x"); // "Общий"
    const struct
    {
        const char* asked;
        const char* found;
    } cases[] = {
        {"server.ini", "Server.INI"},
        {"SERVER.ini", "Server.INI"},
        {"Server.INI", "Server.INI"},
        {"\xCE\xC1\xD9\xC8\xC9.INI", "\xCE\xE1\xF9\xE8\xE9.ini"}, // "ОБЩИЙ.INI" finds "Общий.ini"
        {"user.ini", "user.ini"},                                  // none: the name as asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // Only the file name is replaced by the name found on disk. When nothing matches, the
        // asked path comes back unchanged.
        EXPECT_EQ(FindFileAnyCase(folder + c.asked), folder + c.found);
    }
    // The folder part is taken as given.
    EXPECT_EQ(FindFileAnyCase("nowhere\\Server.ini"), "nowhere\\Server.ini");
}

TEST(PathsTest, FoldersExist)
{
    TempDir dir;
    ForceDirectories(dir.File("a/b/c"));
    EXPECT_TRUE(PathExists(FromNativePath(dir.path) + "\\a\\b\\c"));
    EXPECT_FALSE(ProgramFolder().empty());
    // ProgramFolder ends with the native separator.
    EXPECT_EQ('/', ProgramFolder().back());
}

namespace {

// Sets an environment variable (nullptr: unsets it) for the scope.
class ScopedEnv
{
public:
    // Whether the variable was set is kept apart from its value, so a variable set to "" is
    // restored as set and not as unset.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        m_had = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Runs in the folder for the scope.
class ScopedCurrentFolder
{
public:
    // The previous folder is captured before the change, so the destructor returns the following
    // tests to where they started.
    explicit ScopedCurrentFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

} // namespace

TEST(PathsTest, DataFolderIsTheNamedOneElseTheDefaultElseTheCurrentOne)
{
    // A home with the default data folder, one without, and a working
    // folder elsewhere.
    TempDir dir;
    ForceDirectories(dir.File("home/.local/share/orvenda"));
    ForceDirectories(dir.File("bare"));
    ForceDirectories(dir.File("work/data"));
    ForceDirectories(dir.File("named"));
    // Set once for all cases. The relative name "data" resolves against it to work/data.
    ScopedCurrentFolder work(dir.File("work"));
    struct Case
    {
        const char* name;
        std::optional<std::string> named; // ORV_DATA_DIR; none: unset
        const char* home;
        std::string want;
    } cases[] = {
        {"named, absolute", dir.File("named"), "home", dir.File("named/")},
        {"named, relative to the current folder", "data", "home", dir.File("work/data/")},
        {"named with a separator at the end", dir.File("named/"), "bare", dir.File("named/")},
        {"unset: the default under the home", std::nullopt, "home", dir.File("home/.local/share/orvenda/")},
        {"empty counts as unset", "", "home", dir.File("home/.local/share/orvenda/")},
        {"no default: the current folder", std::nullopt, "bare", dir.File("work/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables live in the loop body, so each case restores them before the next case
        // sets its own.
        ScopedEnv env("ORV_DATA_DIR", c.named ? c.named->c_str() : nullptr);
        ScopedEnv home("HOME", dir.File(c.home).c_str());
        // The program's own (single-byte) name of the folder.
        EXPECT_EQ(FromNativePath(c.want), DataFolder());
    }
}

// Names read from files relative to a folder: what stays inside it.
TEST(PathsTest, StaysInFolderRefusesRootsDrivesAndSteps)
{
    // ".." is refused only as a whole component; "a..b", "..a" and "a/..b" are plain names.
    for (const char* good : {"a.xml", "sub/a.xml", "sub\\a.xml", "a..b.xml", "..a", "a/..b/c", "./a"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(StaysInFolder(good));
    }
    // Refused: the empty name, a leading separator, a drive with or without a separator, and any
    // ".." component. This includes "a/..", which would name the folder itself.
    for (const char* bad : {"", "..", "../a", "..\\a", "sub/../../a", "sub\\..", "/etc/passwd", "\\a",
                            "c:\\a", "c:a", "a/.."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(StaysInFolder(bad));
    }
}
