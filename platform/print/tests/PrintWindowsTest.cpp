/*
 * Drives the print windows through their public calls under a live Qt application and the
 * process-wide Application singleton. These include the progress window and its Cancel, an end
 * request held back by a running job, the print dialog answered by a scripted callback, find-next
 * across pages, where a preview opens, errors from preview tool buttons, and a preview control
 * placed inside a form. Small TPreviewSource subclasses supply fixed page sizes, matches, colours
 * or failures. Tests that change the main form or the exception handler set them back before they
 * end.
 */
#include "platform/print/PreviewControl.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/ProgressWindow.h"
#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace orv::platform::print {
namespace {

TEST(PrintWindowsTest, ProgressWindowShowsLabelAndReportsCancel)
{
    TProgressWindow w;
    // Begin shows the window at once, so it is visible without pumping events.
    w.Begin("Report preparing", "Processing page:  1");
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "Report preparing");
    w.SetLabel("Processing page:  2");
    EXPECT_EQ(w.Label(), "Processing page:  2");
    // Cancel has not been pressed, so the flag is still false.
    EXPECT_FALSE(w.ProcessMessages());
    w.ClickCancel();
    // QPushButton::click emits clicked at once, so the flag is already set when events are pumped.
    EXPECT_TRUE(w.ProcessMessages());
    w.End();
    // End destroys the dialog, so Visible reports false.
    EXPECT_FALSE(w.Visible());
}

// A running job holds an end request: its progress window stays up, the
// job goes on, and nothing is asked until it ends; then the request goes
// on with the main window's close.
TEST(PrintWindowsTest, AnEndRequestLeavesARunningJobsProgressWindowUp)
{
    ui::TForm mainForm(nullptr);
    // Application() is a process-wide singleton; the previous main form is saved so it can be put
    // back at the end.
    ui::TCustomForm* previous = ui::Application().MainForm();
    ui::Application().SetMainForm(&mainForm);
    int asked = 0;
    // Counts close queries; the count must stay 0 while the job runs.
    mainForm.OnCloseQuery.Set([&](component::TObject*, bool&) { ++asked; });
    mainForm.Show();
    TProgressWindow w;
    w.Begin("Report preparing", "Processing page:  1");
    QMenu menu;
    menu.addAction("Refresh");
    // An open popup menu checks that the request closes popups before anything else.
    menu.popup(QPoint(10, 10));
    // Routes SIGTERM to the application's end-request handler, so raise delivers an end request.
    ui::Application().SetEndOnSystemRequests(true);
    ASSERT_EQ(0, raise(SIGTERM));
    // The request closes the open menu first (a bound, not a clock).
    for (int turn = 0; turn < 100 && menu.isVisible(); ++turn)
        EXPECT_FALSE(w.ProcessMessages());
    ui::Application().SetEndOnSystemRequests(false);
    EXPECT_FALSE(menu.isVisible()) << "the request was handled";
    // The job's window is up, no close query was made and nothing terminated: the request was
    // held.
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(0, asked);
    EXPECT_FALSE(ui::Application().Terminated());
    EXPECT_TRUE(mainForm.Visible());
    // End hands the held request to the application, which queues it; the loop below lets the
    // queued call run.
    w.End();
    for (int turn = 0; turn < 10 && asked == 0; ++turn)
        ui::Application().ProcessMessages();
    // The resumed request closes the main form: it is asked once and the application is
    // terminated.
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(ui::Application().Terminated());
    // The flag and the main form are reset so later tests find the singleton as before.
    ui::Application().ClearTerminated();
    ui::Application().SetMainForm(previous);
}

TEST(PrintWindowsTest, PrintDialogTakesItsControlsValues)
{
    struct Case
    {
        const char* name;
        // Stands in for the person: it sets the dialog's controls and returns whether OK was
        // pressed.
        std::function<bool(TPrintDialog&)> answer;
        bool ok;
        std::string pages;
        int copies;
        bool collate;
        int oddEven;
    } cases[] = {
        {"defaults", [](TPrintDialog&) { return true; }, true, "", 1, true, 0},
        {"pages typed",
         [](TPrintDialog& d) {
             d.SetPagesText("1,3-5");
             d.SetCopies(2);
             d.SetCollate(false);
             return true;
         },
         true, "1,3-5", 2, false, 0},
        {"current page", [](TPrintDialog& d) { d.SetRange(TPrintDialog::prCurrent); d.SetOddEven(1); return true; },
         true, "4", 1, true, 1},
        {"cancelled", [](TPrintDialog& d) { d.SetCopies(5); return false; }, false, "", 1, true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintDialog d;
        // Answer is set on the class, before Execute opens the dialog.
        TPrintDialog::Answer(c.answer);
        // Execute(7, 4): the current-page case expects the page list "4", the second argument.
        EXPECT_EQ(d.Execute(7, 4), c.ok);
        EXPECT_EQ(d.PageList(), c.pages);
        EXPECT_EQ(d.Copies, c.copies);
        EXPECT_EQ(d.Collate, c.collate);
        EXPECT_EQ(d.OddEven, c.oddEven);
    }
}

TEST(PrintWindowsTest, PrintDialogWithoutAnswerDoesNotWait)
{
    TPrintDialog d;
    // With no answer set for this dialog, Execute is expected to throw rather than wait for a
    // person.
    EXPECT_ANY_THROW(d.Execute(1, 1));
}

// One blank page.
class TBlankSource : public TPreviewSource
{
public:
    int PageCount() override { return 1; }
    void PageSize(int, int& width, int& height) override
    {
        // Every page of this source has the same size; the other overrides do nothing.
        width = 794;
        height = 1123;
    }
    void DrawPage(int, TPrintCanvas&, int, int, double) override {}
    std::vector<TPreviewRect> Find(int, const std::string&, bool) override { return {}; }
    void SaveToFile(const std::string&) override {}
    void LoadFromFile(const std::string&) override {}
    void Print(int) override {}
};

// Three pages, each with two matches of any text, one above the other.
class TTwoMatchesSource : public TBlankSource
{
public:
    int PageCount() override { return 3; }
    std::vector<TPreviewRect> Find(int, const std::string&, bool) override
    {
        // The second value of each rectangle is the Top read back below, 10 and 40, so the matches
        // lie one above the other.
        return {{10, 10, 50, 20}, {10, 40, 50, 50}};
    }
};

TEST(PrintWindowsTest, FindNextVisitsEveryMatchOfEveryPageInOrder)
{
    TPreviewWindow preview(std::make_shared<TTwoMatchesSource>());
    ASSERT_TRUE(preview.Find("total"));
    std::vector<std::string> visited;
    int page = 0;
    TPreviewRect rect;
    do {
        // Page numbers come back 1-based, as the expected list shows.
        ASSERT_TRUE(preview.HasFound(page, rect));
        visited.push_back(std::to_string(page) + "@" + std::to_string(rect.Top));
        // Stops the loop after 10 entries in case FindNext never returns false.
        ASSERT_LT(visited.size(), 10u);
    } while (preview.FindNext());
    // 3 pages × 2 matches gives 6 visits, in page order and then top to bottom.
    EXPECT_EQ(visited, (std::vector<std::string>{"1@10", "1@40", "2@10", "2@40", "3@10", "3@40"}));
}

// The top-level window with the title; null when none.
QWidget* ShownWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title)
            return w;
    return nullptr;
}

TEST(PrintWindowsTest, PreviewOpensOnTheScreenBelowTheMainStrip)
{
    // availableGeometry leaves out the areas taken by the desktop's panels.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ui::TForm strip(nullptr);
    // A 60-pixel strip across the top of the screen becomes the main form.
    strip.SetBounds(screen.left(), screen.top(), screen.width(), 60);
    ui::Application().SetMainForm(&strip);
    strip.Show();
    TPreviewWindow preview(std::make_shared<TBlankSource>());
    preview.SetCaption("Placed preview");
    preview.Show();
    QWidget* window = ShownWindow("Placed preview");
    ASSERT_NE(nullptr, window);
    const QRect placed = window->geometry();
    // The preview must start below the strip, at least 60 pixels under the screen's top.
    EXPECT_GE(placed.top(), screen.top() + 60);
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                         << placed.height();
    preview.Close();
    // The strip is a local, so the main form is cleared before the strip is destroyed.
    ui::Application().SetMainForm(nullptr);
}

// A source whose commands fail, as a PDF file that cannot be written does.
class TFailingSource : public TBlankSource
{
public:
    void Print(int) override { throw base::Exception("Cannot write the PDF file /x.pdf"); }
};

// An error of a tool button's command goes to the application's handler
// (an error box; nothing for the silent abort of a cancelled file dialog)
// and the window stays usable: it never crosses Qt's event loop.
TEST(PrintWindowsTest, AFailingCommandOfThePreviewIsShownAsAnError)
{
    std::vector<std::string> shown;
    // Collects the messages in place of error boxes, so the test can read them back.
    ui::SetExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    TPreviewWindow preview(std::make_shared<TFailingSource>());
    preview.SetCaption("Failing preview");
    preview.Show();
    QWidget* window = ShownWindow("Failing preview");
    ASSERT_NE(nullptr, window);
    QToolButton* print = nullptr;
    // The Print tool button is found by its text.
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->text() == "Print")
            print = b;
    ASSERT_NE(nullptr, print);
    // The source's exception must not leave click(); it is expected to reach the handler set
    // above.
    EXPECT_NO_THROW(print->click());
    EXPECT_EQ(shown, std::vector<std::string>{"Cannot write the PDF file /x.pdf"});
    EXPECT_TRUE(preview.Visible());
    preview.Close();
    // Put back the default handling for later tests.
    ui::SetExceptionHandler(nullptr);
}

// Three pages, each filled with a colour of its own: red, green, blue.
class TColouredSource : public TBlankSource
{
public:
    // The colours use the canvas layout with red in the low byte, while the steps below expect
    // Qt's 0xRRGGBB. So page 1's 0x0000FF is read back as 0xFF0000.
    static constexpr int32_t Colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
    int PageCount() override { return 3; }
    void DrawPage(int index, TPrintCanvas& canvas, int x, int y, double scale) override
    {
        canvas.SetBrush(Colours[index]);
        // Fills the whole scaled page, 794 × scale by 1123 × scale, from the origin the control
        // gives.
        canvas.FillRect(x, y, x + int(794 * scale), y + int(1123 * scale));
    }
};

// The colour drawn in the middle of the control, as the form shows it.
QRgb MiddleOf(ui::TForm& form, TPreviewControl& control)
{
    // Pending paints are delivered first, so grab shows the current page.
    QApplication::processEvents();
    QImage shot = form.Widget()->grab().toImage();
    QPoint middle = control.Widget()->mapTo(form.Widget(), control.Widget()->rect().center());
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    return shot.pixel(middle) & 0xFFFFFF;
}

std::vector<std::string> VisibleWindows()
{
    std::vector<std::string> titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            titles.push_back(w->windowTitle().toStdString());
    return titles;
}

TEST(PrintWindowsTest, PreviewControlDrawsThePagesOnItsFormAndPagesThrough)
{
    ui::TForm form(nullptr);
    form.SetCaption("Pages on a form");
    form.SetBounds(0, 0, 420, 360);
    auto* control = new TPreviewControl(&form);
    control->SetParent(&form);
    control->SetAlign(ui::alClient);
    form.Show();
    control->SetSource(std::make_shared<TColouredSource>());
    TPreviewPane& pages = control->Pages();
    // One whole page is shown at a time, so the control's middle shows the current page's colour.
    pages.SetZoomMode(pzmOnePage);
    struct Step
    {
        const char* name;
        std::function<void()> act;
        int pageNo;
        QRgb colour;
    } steps[] = {
        {"shown", [] {}, 1, 0xFF0000},
        {"next", [&] { pages.Next(); }, 2, 0x00FF00},
        {"page down key", [&] { pages.PressKey(Qt::Key_PageDown); }, 3, 0x0000FF},
        {"past the last", [&] { pages.Next(); }, 3, 0x0000FF},
        {"home key", [&] { pages.PressKey(Qt::Key_Home); }, 1, 0xFF0000},
        {"last", [&] { pages.Last(); }, 3, 0x0000FF},
        {"prior", [&] { pages.Prior(); }, 2, 0x00FF00},
        {"go to", [&] { pages.GoToPage(1); }, 1, 0xFF0000},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        // "past the last" stays on page 3, and Home goes back to 1.
        EXPECT_EQ(pages.PageNo(), s.pageNo);
        EXPECT_EQ(MiddleOf(form, *control), s.colour);
    }
    // Only the form is visible, so the control opened no top-level window of its own.
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{"Pages on a form"}) << "no window of its own";
    control->SetSource(nullptr);
    // Clearing the source leaves no pages.
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_NE(MiddleOf(form, *control), 0x0000FFu) << "the last page stays no longer";
    form.Hide();
}

} // namespace
} // namespace orv::platform::print
