/*
 * Tests of TRegistry, which keeps its keys in a text file named by SetRegistryFileName. SetUp
 * points that name at a fresh temporary folder and TearDown clears it, so no test sees another's
 * values. Values are written through one TRegistry, which then goes out of scope, and are read
 * through a new one, so the checks see what reached the file. The tests cover case-blind names,
 * typed reads that throw, relative paths, deletion, read-only keys and a damaged file.
 */
#include "platform/os/Registry.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/os/tests/TempDir.h"

#include <gtest/gtest.h>

using namespace orv::platform::os;
using orv::platform::base::Exception;

class RegistryTest : public ::testing::Test
{
protected:
    // The "sub" folder is not made here, so the first write into a key has to create it.
    void SetUp() override { SetRegistryFileName(dir.File("sub/registry")); }
    // Clearing the name keeps later code from writing into this folder, which TempDir removes.
    void TearDown() override { SetRegistryFileName(""); }
    TempDir dir;
};

TEST_F(RegistryTest, ValuesSurviveInTheFileAndNamesIgnoreCase)
{
    {
        // The inner scope ends this object before the reads, so the reads below come from a new
        // object over the same file.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Orvenda", true));
        reg.WriteString("User Name", "ADMIN");
        // CR LF pairs, a colon, a slash and quotes must all come back as one unchanged value.
        reg.WriteString("DataBases", "c:\\a.gdb\r\nsrv:/b \"x\".fdb\r\n");
        reg.WriteInteger("Count", -17);
        reg.WriteBool("Flag", true);
        // The explicit length of 4 keeps the leading zero byte and the 0xff byte in the data.
        reg.WriteBinaryData("User Password", std::string("\0\x01\xff\n", 4));
    }
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\software\\missing", false));
    ASSERT_TRUE(reg.OpenKey("\\software\\ORVENDA", false));
    // CurrentPath gives the key's stored spelling, not the casing used to open it.
    EXPECT_EQ("\\SOFTWARE\\Orvenda", reg.CurrentPath());
    EXPECT_EQ("ADMIN", reg.ReadString("user name"));
    EXPECT_EQ("c:\\a.gdb\r\nsrv:/b \"x\".fdb\r\n", reg.ReadString("DataBases"));
    EXPECT_EQ(-17, reg.ReadInteger("COUNT"));
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(std::string("\0\x01\xff\n", 4), reg.ReadBinaryData("User Password"));
    // A missing string reads as empty, while ReadInteger throws for a missing value and for a
    // string value.
    EXPECT_EQ("", reg.ReadString("Absent"));
    EXPECT_THROW(reg.ReadInteger("Absent"), Exception);
    EXPECT_THROW(reg.ReadInteger("User Name"), Exception);
    EXPECT_EQ(5, reg.GetValueNames().Count());
}

TEST_F(RegistryTest, RelativeKeysSubKeysAndDeletion)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE", true));
    // A path without a leading backslash is taken relative to the key already open.
    ASSERT_TRUE(reg.OpenKey("Orvenda\\Grid", true));
    EXPECT_EQ("\\SOFTWARE\\Orvenda\\Grid", reg.CurrentPath());
    reg.WriteString("A", "1");
    // Opening with create set makes the key even though nothing is written into it, so GetKeyNames
    // below counts it.
    reg.OpenKey("\\SOFTWARE\\Other", true);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("\\software", false));
    auto keys = reg.GetKeyNames();
    ASSERT_EQ(2, keys.Count());
    EXPECT_TRUE(reg.KeyExists("Orvenda"));
    // Deleting the key takes its subkey Grid with it, as the next check shows.
    EXPECT_TRUE(reg.DeleteKey("Orvenda"));
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Orvenda\\Grid"));
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Other"));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Other", false));
    reg.WriteString("X", "y");
    EXPECT_TRUE(reg.DeleteValue("x"));
    EXPECT_FALSE(reg.ValueExists("X"));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites)
{
    TRegistry reg;
    reg.OpenKey("\\K", true);
    reg.CloseKey();
    // With the key opened read-only, a write throws instead of changing the file.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\K"));
    EXPECT_THROW(reg.WriteString("A", "b"), Exception);
}

TEST_F(RegistryTest, DamagedFileIsReportedAndKeptAsItWas)
{
    {
        TRegistry reg;
        reg.OpenKey("\\K", true);
        reg.WriteString("A", "b");
    }
    const std::string file = RegistryFileName();
    std::string good = orv::platform::base::ReadFileToString(file);
    // An appended dword value that is not a number leaves the file unreadable.
    std::string bad = good + "\"B\"=dword:notanumber\n";
    orv::platform::base::WriteStringToFile(file, bad);
    TRegistry reg;
    try {
        reg.OpenKey("\\K", true);
        FAIL() << "no error for a damaged file";
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.Message()).find("damaged"));
    }
    // After the failed open, writes still throw, and the file keeps the damaged bytes exactly.
    EXPECT_THROW(reg.WriteString("C", "d"), Exception);
    EXPECT_EQ(bad, orv::platform::base::ReadFileToString(file));
}
