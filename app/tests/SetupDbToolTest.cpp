// The headless set-up tool as scripts/run.sh calls it: a separate process
// with a registry and a home of the test's own.
#include "app/tests/OvmTestSupport.h"

#include "platform/base/Stream.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace orv::app::test {

namespace {

namespace fs = std::filesystem;

struct TToolRun
{
    int exitCode = -1;
    std::string said;
};

// Runs orv_setupdb with arguments in folder, with that folder as home and
// configuration folder and no ORV_DATA_DIR.
TToolRun RunTool(const platform::db::test::TTempFolder& folder, const std::string& arguments)
{
    const std::string log = folder.File("tool.log");
    const std::string command = "cd '" + folder.Path() + "' && env -u ORV_DATA_DIR HOME='" + folder.Path() +
                                "' XDG_CONFIG_HOME='" + folder.File("config") + "' '" + ORV_SETUPDB_PROGRAM + "' " +
                                arguments + " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    TToolRun run;
    run.said = platform::base::ReadFileToString(log);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace

TEST(SetupDbToolTest, HelpPrintsTheUsage)
{
    platform::db::test::TTempFolder folder;
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const TToolRun run = RunTool(folder, option);
        EXPECT_EQ(0, run.exitCode) << run.said;
        EXPECT_EQ(0u, run.said.find("usage: orv_setupdb <data folder>")) << run.said;
    }
    const TToolRun unknown = RunTool(folder, "--bogus");
    EXPECT_EQ(2, unknown.exitCode) << unknown.said;
    EXPECT_EQ(0u, unknown.said.find("usage:")) << unknown.said;
    EXPECT_FALSE(fs::exists(folder.File("--bogus")));
}

// The data folder on the command line decides, as ORV_DATA_DIR does: the
// database the user opened last, in another folder, is not touched.
TEST(SetupDbToolTest, TheNamedDataFolderGetsItsOwnDatabase)
{
    platform::db::test::TTempFolder folder;
    const std::string data = folder.File("data"), other = folder.File("other");
    fs::create_directories(data + "/DataBase");
    fs::create_directories(other);
    for (const char* file : {"Reg.ini", "Languages.ini"})
        fs::copy_file(SourceFile(std::string("data/DataBase/") + file), data + "/DataBase/" + file);
    platform::base::WriteStringToFile(other + "/orvenda.fdb", "no database");
    platform::os::SetRegistryFileName(folder.File("config") + "/Orvenda/registry");
    {
        platform::os::TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Orvenda", true);
        reg.WriteString("DataBases", other + "/orvenda.fdb\r\n");
    }
    platform::os::SetRegistryFileName("");

    const TToolRun run = RunTool(folder, "'" + data + "'");
    EXPECT_EQ(0, run.exitCode) << run.said;
    EXPECT_NE(std::string::npos, run.said.find("created " + data + "/orvenda.fdb")) << run.said;
    EXPECT_NE("", DatabaseValue(data + "/orvenda.fdb", "select TITLE from KSN$DATABASE"));
    EXPECT_EQ("no database", platform::base::ReadFileToString(other + "/orvenda.fdb"));
}

} // namespace orv::app::test
