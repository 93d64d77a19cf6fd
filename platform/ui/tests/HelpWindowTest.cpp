#include "platform/ui/HelpWindow.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>

namespace orv::platform::ui {
namespace {

namespace fs = std::filesystem;

TEST(HelpWindow, ShowsThePageAtItsTopicAndExplainsAMissingFile)
{
    const fs::path dir = fs::temp_directory_path() / ("orv_help_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string page = (dir / "rp user.html").string();
    base::WriteStringToFile(page, "<html><head><title>Designer</title></head><body>"
                                  "<p id=\"topic442\">Cut</p></body></html>");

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
        {"file not there", (dir / "missing.html").string(),
         "Cannot open the help file \"" + (dir / "missing.html").string() + "\""},
    };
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
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    EXPECT_EQ(ShownHelpPage(), "");
    fs::remove_all(dir);
}

} // namespace
} // namespace orv::platform::ui
