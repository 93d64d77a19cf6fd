#include "platform/print/PrintDialog.h"
#include "platform/print/ProgressWindow.h"

#include <gtest/gtest.h>

namespace orv::platform::print {
namespace {

TEST(PrintWindowsTest, ProgressWindowShowsLabelAndReportsCancel)
{
    TProgressWindow w;
    w.Begin("Report preparing", "Processing page:  1");
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "Report preparing");
    w.SetLabel("Processing page:  2");
    EXPECT_EQ(w.Label(), "Processing page:  2");
    EXPECT_FALSE(w.ProcessMessages());
    w.ClickCancel();
    EXPECT_TRUE(w.ProcessMessages());
    w.End();
    EXPECT_FALSE(w.Visible());
}

TEST(PrintWindowsTest, PrintDialogTakesItsControlsValues)
{
    struct Case
    {
        const char* name;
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
        TPrintDialog::Answer(c.answer);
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
    EXPECT_ANY_THROW(d.Execute(1, 1));
}

} // namespace
} // namespace orv::platform::print
