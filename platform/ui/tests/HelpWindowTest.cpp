/*
 * Checks the help window: ShowHelpWindow opens a page, optionally at an anchor, and ShownHelpPage
 * reports the file URL it shows, or an empty string once the window is closed. Each test writes a
 * throwaway page through TPageFolder and drives HelpKeyword against it, with an explicit file and
 * through the application's help file.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/ui/Application.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>

namespace orv::platform::ui {
namespace {

namespace fs = std::filesystem;

// A help page in a folder of its own, removed with it.
struct TPageFolder
{
    // The folder name carries the process id, so two test runs at once neither share nor delete
    // each other's pages.
    TPageFolder(const std::string& name, const std::string& html)
        : dir(fs::temp_directory_path() / ("orv_help_" + std::to_string(::getpid())))
    {
        fs::create_directories(dir);
        base::WriteStringToFile((dir / name).string(), html);
    }
    ~TPageFolder() { fs::remove_all(dir); }
    // The program's (single-byte) name of a file in the folder, as the help
    // functions take it.
    std::string ProgramFile(const std::string& name) const { return os::FromNativePath((dir / name).string()); }
    fs::path dir;
};

TEST(HelpWindow, ShowsThePageAtItsTopicAndExplainsAMissingFile)
{
    TPageFolder folder("rp user.html", "<html><head><title>Designer</title></head><body>"
                                       "<p id=\"topic442\">Cut</p></body></html>");
    const fs::path dir = folder.dir;
    const std::string page = folder.ProgramFile("rp user.html");

    // Without a topic the page shows as a plain file URL; with "topic442" the id is added as a
    // fragment.
    ShowHelpWindow(page);
    EXPECT_EQ(ShownHelpPage(), "file://" + dir.string() + "/rp user.html");
    ShowHelpWindow(page, "topic442");
    EXPECT_EQ(ShownHelpPage(), "file://" + dir.string() + "/rp user.html#topic442");

    struct Case
    {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"no help file set", "", "No help file is set"},
        {"file not there", folder.ProgramFile("missing.html"),
         "Cannot open the help file \"" + folder.ProgramFile("missing.html") + "\""},
    };
    // Each bad file must raise base::Exception with its own message; the missing-file message
    // quotes the name as the program passed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ShowHelpWindow(c.file, "topic1");
            ADD_FAILURE() << "no error";
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The window showing the last good page stays as it was.
    EXPECT_EQ(ShownHelpPage(), "file://" + dir.string() + "/rp user.html#topic442");
    // Closing every top-level window also closes the help window, after which no page is reported
    // as shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    EXPECT_EQ(ShownHelpPage(), "");
}

TEST(HelpWindow, KeywordHelpOpensTheWordsAnchorElseTheContents)
{
    TPageFolder folder("lang.html", "<html><body><h2 id=\"sec-string\">Strings</h2>"
                                    "<dt id=\"SUBSTR\">SUBSTR</dt><dt id=\"FILEEXISTS\">FileExists</dt></body></html>");
    const std::string page = folder.ProgramFile("lang.html");
    const std::string url = "file://" + folder.dir.string() + "/lang.html";
    const struct
    {
        const char* keyword;
        std::string shown;
    } cases[] = {
        {"substr", url + "#SUBSTR"},
        {" FileExists ", url + "#FILEEXISTS"},
        {"SUB", url},
        {"x := SUBSTR", url},
        {"", url},
    };
    // A keyword is trimmed and matched to an element id regardless of case, so " FileExists "
    // finds FILEEXISTS. A prefix ("SUB"), an expression or an empty word matches no id and opens
    // the page without an anchor, yet HelpKeyword still returns true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_TRUE(Application().HelpKeyword(c.keyword, page));
        EXPECT_EQ(ShownHelpPage(), c.shown);
    }
    // Without a file of its own the program's help is searched.
    const std::string programHelp = Application().HelpFile();
    // The application's help file is swapped in and then put back, so later tests see it
    // unchanged.
    Application().SetHelpFile(page);
    Application().HelpKeyword("SUBSTR");
    EXPECT_EQ(ShownHelpPage(), url + "#SUBSTR");
    Application().SetHelpFile(programHelp);
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
}

} // namespace
} // namespace orv::platform::ui
