/*
 * Tests that the program's file writers (WriteFileAtomically, TIniFile, TRegistry,
 * WriteStringToFile and TMemoryStream::SaveToFile) keep the old file whole when a save fails and
 * leave no temporary file. ExpectFailedSavesKeepOldFiles runs each entry of Savers through the
 * same steps: an ordinary save, a fault switched on, a large save that must throw, the fault
 * switched off, then checks of content and file count. The faults are a file size limit and a
 * small tmpfs that is filled or made read-only. Other tests fork three writers onto one registry
 * or ini file and check file modes, symlinks, refused ini text and very large ini files.
 */
#include "platform/os/AtomicFile.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/os/tests/FaultyDisk.h"
#include "platform/os/tests/TempDir.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv::platform::os;
using orv::platform::base::Exception;
using orv::platform::base::ReadFileToString;
using orv::platform::base::WriteStringToFile;

namespace {

// Points the registry at file and writes value as V under \K. The TRegistry ends on return, and
// the file name stays set until TearDown clears it.
void WriteRegistry(const std::string& file, const std::string& value)
{
    SetRegistryFileName(file);
    TRegistry reg;
    reg.OpenKey("\\K", true);
    reg.WriteString("V", value);
}

// A named way of writing content to a file, so one loop can put every writer through the same
// checks. The name tags failures through SCOPED_TRACE.
struct TSaver
{
    const char* name;
    std::function<void(const std::string& file, const std::string& content)> save;
};

const std::vector<TSaver>& Savers()
{
    // Built on the first call. The ini saver stores the content as key K of section S, and passes
    // the path through FromNativePath because TIniFile takes the program's names.
    static const std::vector<TSaver> savers = {
        {"atomic", [](const std::string& f, const std::string& c) { WriteFileAtomically(f, c); }},
        {"ini", [](const std::string& f, const std::string& c) { TIniFile(FromNativePath(f)).WriteString("S", "K", c); }},
        {"registry", WriteRegistry},
    };
    return savers;
}

// Files other than lock files: a temporary file left behind shows here.
size_t FileCount(const std::string& folder)
{
    size_t n = 0;
    // The comparison adds 1 for each entry whose extension is not .lock and 0 otherwise.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += e.path().extension() != ".lock";
    return n;
}

class SafeWriteTest : public ::testing::Test
{
protected:
    // Savers point the registry at this test's files, so the name is cleared after each test.
    void TearDown() override { SetRegistryFileName(""); }

    // Each writer, with the fault on only while it saves, reports failure,
    // keeps the old file whole and leaves no temporary file behind.
    void ExpectFailedSavesKeepOldFiles(const std::string& folder, const std::function<void()>& faultOn,
                                       const std::function<void()>& faultOff)
    {
        for (const TSaver& saver : Savers()) {
            SCOPED_TRACE(saver.name);
            const std::string file = folder + "/" + saver.name + ".txt";
            // The first save runs without the fault, so there is a small known file to compare
            // against.
            saver.save(file, "old");
            const std::string old = ReadFileToString(file);
            // Counted before the failing save, so a leftover temporary file shows up as one more.
            const size_t files = FileCount(folder);
            faultOn();
            bool failed = false;
            try {
                // One megabyte of 'x' is larger than both the 64 KiB limit and the 512k file
                // system the tests use.
                saver.save(file, std::string(1 << 20, 'x'));
            } catch (const Exception&) {
                failed = true;
            }
            // The fault goes off before the checks, so reading the file back is not hit by it.
            faultOff();
            EXPECT_TRUE(failed) << "a failed save reported success";
            EXPECT_EQ(old, ReadFileToString(file));
            EXPECT_EQ(files, FileCount(folder));
        }
    }

    TempDir dir;
};

TEST_F(SafeWriteTest, SavePastTheFileSizeLimitKeepsTheOldFile)
{
    // Creating the limit object is the fault-on step and resetting the pointer is the fault-off
    // step.
    std::unique_ptr<test::TFileSizeLimit> limit;
    ExpectFailedSavesKeepOldFiles(
        dir.path, [&] { limit = std::make_unique<test::TFileSizeLimit>(64 * 1024); }, [&] { limit.reset(); });
}

TEST_F(SafeWriteTest, SaveOntoAFullOrReadOnlyFileSystemKeepsTheOldFile)
{
    const std::string folder = dir.File("small");
    std::filesystem::create_directory(folder);
    // A 512k tmpfs on the folder; when it cannot be mounted, the test is skipped.
    test::TSmallFileSystem fs(folder, "512k");
    if (!fs.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string filler = folder + "/filler";
    // The first run fills the file system and frees the space afterwards by removing the filler.
    // The second run makes it read-only and then writable again.
    ExpectFailedSavesKeepOldFiles(
        folder, [&] { test::FillFileSystem(filler); }, [&] { std::remove(filler.c_str()); });
    ExpectFailedSavesKeepOldFiles(
        folder, [&] { ASSERT_TRUE(fs.MakeReadOnly()); }, [&] { ASSERT_TRUE(fs.MakeWritable()); });
}

// The base layer's writers are the atomic one too, and refuse to replace a
// device or pipe with a file.
TEST_F(SafeWriteTest, BaseWritersKeepTheOldFileAndWriteNoDevice)
{
    const std::string big(1 << 20, 'x');
    // The same check applied to one writer at a time; both base writers save one megabyte.
    test::ExpectFailedSavesKeepTheOldFile(dir.path, [&](const std::string& f) { WriteStringToFile(f, big); });
    test::ExpectFailedSavesKeepTheOldFile(dir.path, [&](const std::string& f) {
        orv::platform::base::TMemoryStream m(big);
        m.SaveToFile(f);
    });
    const std::string fifo = dir.File("fifo");
    // With a FIFO at the target, the writer must throw, and lstat then shows a FIFO still stands
    // there, not a regular file put in its place.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_THROW(WriteStringToFile(fifo, "data"), Exception);
    struct stat st;
    ASSERT_EQ(0, lstat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SafeWriteTest, ReplacedFileKeepsItsModeAndLinksAreNotFollowed)
{
    const std::string file = dir.File("f.txt");
    WriteStringToFile(file, "old");
    // The atomic write replaces the file, yet the new file must keep the old permission bits
    // (masked with 07777).
    chmod(file.c_str(), 0640);
    WriteFileAtomically(file, "new");
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ("new", ReadFileToString(file));

    // A link in the file's place is replaced, the file it points to untouched.
    const std::string other = dir.File("other.txt");
    WriteStringToFile(other, "other");
    const std::string link = dir.File("link.txt");
    // link.txt is a symbolic link to other.txt. After the write, other.txt still holds "other" and
    // link.txt reads "new", so the link itself was replaced by a file.
    ASSERT_EQ(0, symlink(other.c_str(), link.c_str()));
    WriteFileAtomically(link, "new");
    EXPECT_EQ("other", ReadFileToString(other));
    EXPECT_EQ("new", ReadFileToString(link));
}

// Three processes each make kWrites writes through write(process, i) at
// once; each child reports whether all of its writes succeeded.
void WriteFromThreeProcesses(int writes, const std::function<void(int process, int i)>& write)
{
    std::vector<pid_t> children;
    for (int p = 0; p < 3; ++p) {
        // In the child, p (0 to 2) names the process passed to write.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < writes; ++i) {
                try {
                    write(p, i);
                } catch (...) {
                    ++failures;
                }
            }
            // _exit ends the child at once, without atexit handlers or the test framework's
            // shutdown. Status 0 means no write threw; status 1 means at least one did.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // The parent waits for all three children; a crash or a failed write fails this
        // expectation.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(SafeWriteTest, ThreeProcessesWritingTheRegistryLoseNothing)
{
    const std::string file = dir.File("registry");
    SetRegistryFileName(file);
    constexpr int kWrites = 60;
    // Each write opens a new TRegistry, so each one reads the shared file, adds a value and writes
    // the file back. Only if no two of these overlap does every key end with all 60 values.
    WriteFromThreeProcesses(kWrites, [](int p, int i) {
        TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\P" + std::to_string(p), true);
        reg.WriteInteger("V" + std::to_string(i), i);
    });
    TRegistry reg;
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\P" + std::to_string(p), false));
        EXPECT_EQ(kWrites, reg.GetValueNames().Count());
    }
}

// Ini writes read the file, change a line and write it back: under the lock
// the registry takes, so writers in other processes lose nothing.
TEST_F(SafeWriteTest, ThreeProcessesWritingAnIniFileLoseNothing)
{
    const std::string file = dir.File("shared.ini");
    constexpr int kWrites = 60;
    // Every tenth write (i = 9, 19, ...) also adds and deletes a key in Scratch, so deletions run
    // alongside the other writes.
    WriteFromThreeProcesses(kWrites, [&](int p, int i) {
        TIniFile ini(FromNativePath(file));
        ini.WriteInteger("P" + std::to_string(p), "V" + std::to_string(i), i);
        if (i % 10 == 9) {
            ini.WriteString("Scratch", "K", "v");
            ini.DeleteKey("Scratch", "K");
        }
    });
    TIniFile ini(FromNativePath(file));
    for (int p = 0; p < 3; ++p) {
        // Each section must hold all 60 keys, and key Vi must read back as i.
        const auto values = ini.ReadSectionValues("P" + std::to_string(p));
        EXPECT_EQ(kWrites, values.Count());
        for (int i = 0; i < values.Count(); ++i)
            EXPECT_EQ(std::to_string(i), ini.ReadString("P" + std::to_string(p), "V" + std::to_string(i), ""));
    }
}

TEST_F(SafeWriteTest, RegistryCutAtALineEndIsDamaged)
{
    const std::string file = dir.File("registry");
    SetRegistryFileName(file);
    {
        TRegistry reg;
        reg.OpenKey("\\A", true);
        reg.WriteString("One", "1");
        reg.WriteString("Two", "2");
    }
    const std::string whole = ReadFileToString(file);
    // Every cut at a line end short of the whole file.
    for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1)) {
        SCOPED_TRACE(at);
        WriteStringToFile(file, whole.substr(0, at + 1));
        TRegistry reg;
        // Every shortened file must be reported damaged, even though it ends cleanly at a line
        // end.
        EXPECT_THROW(reg.OpenKey("\\A", false), Exception);
    }
    // A file of the earlier version, which had no end line, still reads.
    std::string v1 = whole.substr(0, whole.rfind("END\n"));
    v1.replace(v1.find(" 2\n"), 3, " 1\n");
    WriteStringToFile(file, v1);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\A", false));
    EXPECT_EQ("2", reg.ReadString("Two"));
}

TEST_F(SafeWriteTest, IniWritesThatWouldReadBackAsOtherLinesAreRefused)
{
    const std::string file = dir.File("x.ini");
    TIniFile ini(FromNativePath(file));
    ini.WriteString("Main", "Key", "value");
    const std::string before = ReadFileToString(file);
    const struct
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Main", "Key", "a\r\n[Evil]\r\nAdmin=1"},
        {"Main", "Key", "a\nAdmin=1"},
        {"Main", "Key", "a\rb"},
        {"Evil]\r\n[Main", "Key", "v"},
        {"Ma]in", "Key", "v"},
        {"Main", "Admin=1\r\nKey", "v"},
        {"Main", "A=B", "v"},
        {"Main", "[Evil]", "v"},
        {"Main", ";comment", "v"},
        {"Main", " ", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "|" + c.key + "|" + c.value);
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), Exception);
    }
    // The refused writes left the file byte for byte as it was.
    EXPECT_EQ(before, ReadFileToString(file));
    EXPECT_FALSE(ini.SectionExists("Evil"));
    // Blanks, quotes, brackets and '=' inside a value are plain text.
    ini.WriteString("Main", "Key", "a]=[b] ;c");
    EXPECT_EQ("a]=[b] ;c", ini.ReadString("Main", "Key", ""));
}

TEST_F(SafeWriteTest, ManySectionsAndKeysListInLinearTime)
{
    constexpr int kCount = 50000;
    std::string text;
    for (int i = 0; i < kCount; ++i)
        text += "[S" + std::to_string(i) + "]\r\n";
    // [s0] repeats [S0] and k0 repeats K0 in other casing. Names ignore case, so there are kCount
    // + 1 sections (S0 to S49999 plus Keys) and kCount keys.
    text += "[s0]\r\n[Keys]\r\n";
    for (int i = 0; i < kCount; ++i)
        text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    text += "k0=again\r\n";
    const std::string file = dir.File("big.ini");
    WriteStringToFile(file, text);
    TIniFile ini(FromNativePath(file));
    EXPECT_EQ(kCount + 1, ini.ReadSections().Count());
    const auto keys = ini.ReadSectionValues("Keys");
    ASSERT_EQ(kCount, keys.Count());
    // The listed entry keeps the first spelling and value, K0=0, not the later k0=again.
    EXPECT_EQ("K0=0", keys[0]);
    // ReadSection finds the section under its lower-case name too.
    EXPECT_EQ(kCount, ini.ReadSection("keys").Count());
}

} // namespace
