/*
 * Tests the form editor's dialogs. One test calls the entry checks directly; the others drive each
 * dialog through queued modal answers, whose callbacks stand in for the user. The fixture clears
 * the dialog record, the queued answers and the shared grid settings, then registers the dialogs
 * and builds a 300 by 200 frame with an editor on it. TearDown checks that every queued answer was
 * used. Messages lists, in order, the texts the dialog service showed.
 */
#include "repository/designer/form/FormDialogs.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Frame.h"

#include <gtest/gtest.h>

namespace orv::repository::designer::form::test {
namespace {

using namespace orv::platform::ui;

class FormDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
        // The grid settings are shared by every test, so each test starts from the defaults.
        GridSettings() = TGridSettings{};
        RegisterFormDialogs();
        root = std::make_unique<TFrame>(nullptr);
        root->SetBounds(0, 0, 300, 200);
        editor = std::make_unique<TFormEditor>(root.get(), nullptr);
    }
    void TearDown() override
    {
        // The editor is freed before the check, so an answer queued for a dialog that never ran
        // shows up as a failure.
        editor.reset();
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const TDialogRecord& r : TDialogService::Shown())
            out.push_back(r.text);
        return out;
    }

    std::unique_ptr<TFrame> root;
    std::unique_ptr<TFormEditor> editor;
};

// An empty expected message means the entry is accepted. A fraction or an empty entry is invalid,
// and zero or a negative number must be greater than 0.
TEST(FormDialogChecks, EntriesAreCheckedWithTheDialogsMessages)
{
    const struct
    {
        const char* text;
        const char* width;
        const char* height;
    } sizes[] = {
        {"30", "", ""},
        {"1.5", "Invalid width entry.  Please re-enter.", "Invalid height entry.  Please re-enter."},
        {"", "Invalid width entry.  Please re-enter.", "Invalid height entry.  Please re-enter."},
        {"0", "Width must be greater than 0", "Height must be greater than 0"},
        {"-3", "Width must be greater than 0", "Height must be greater than 0"},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.width, CheckSizeEntry(c.text, true));
        EXPECT_EQ(c.height, CheckSizeEntry(c.text, false));
    }
    // Either bad increment gives the same single message. X is checked before Y, so "0","0" names
    // X.
    const struct
    {
        const char* x;
        const char* y;
        const char* message;
    } grids[] = {
        {"8", "8", ""},
        {"8", "", "Invalid increment entry - please re-enter"},
        {"x", "0", "Invalid increment entry - please re-enter"},
        {"0", "0", "X increment must be greater than 0"},
        {"4", "0", "Y increment must be greater than 0"},
    };
    for (const auto& c : grids) {
        SCOPED_TRACE(std::string(c.x) + "/" + c.y);
        EXPECT_EQ(c.message, CheckGridEntries(c.x, c.y));
    }
    // Keeps only digits and the full stop, so "1a2.-5 " gives "12.5".
    EXPECT_EQ("12.5", NumberEntryText("1a2.-5 "));
}

TEST_F(FormDialogsTest, AlignmentDialogChoicesReachTheEditor)
{
    auto* a = new TPanel(root.get());
    a->SetParent(root.get());
    a->SetBounds(10, 10, 40, 20);
    auto* b = new TPanel(root.get());
    b->SetParent(root.get());
    b->SetBounds(60, 40, 40, 20);
    editor->AddToSelection(a);
    editor->AddToSelection(b);
    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& f = dynamic_cast<TAlignmentForm&>(form);
        EXPECT_EQ("Alignment", f.Caption());
        EXPECT_EQ(acNoChange, f.Horizontal.ItemIndex()) << "both groups start at No Change";
        EXPECT_EQ(acNoChange, f.Vertical.ItemIndex());
        f.Horizontal.SetItemIndex(acFirst);
        f.Vertical.SetItemIndex(acLast);
        f.OKButton()->Click();
    });
    editor->DoCommand(fcAlignControls);
    // A is the reference: B's left goes from 60 to 10 (acFirst), and its bottom goes from 60 to
    // A's bottom of 30, which puts its top at 10 (acLast).
    EXPECT_EQ(Bounds(10, 10, 40, 20), b->BoundsRect()) << "left sides and bottoms of A";
    EXPECT_EQ(Bounds(10, 10, 40, 20), a->BoundsRect());
    // Cancel changes nothing; with nothing selected no dialog runs.
    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& f = dynamic_cast<TAlignmentForm&>(form);
        f.Horizontal.SetItemIndex(acCenterInWindow);
        f.CancelButton()->Click();
    });
    editor->DoCommand(fcAlignControls);
    EXPECT_EQ(10, a->Left());
    // With nothing selected, neither command opens a dialog, and no answer is queued for them.
    editor->ClearSelection();
    editor->DoCommand(fcAlignControls);
    editor->DoCommand(fcSizeControls);
}

TEST_F(FormDialogsTest, SizeDialogRefusesBadEntriesAndStaysOpen)
{
    auto* a = new TPanel(root.get());
    a->SetParent(root.get());
    a->SetBounds(10, 10, 40, 20);
    editor->AddToSelection(a);
    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& f = dynamic_cast<TSizeForm&>(form);
        EXPECT_EQ("0", f.SizeWidth->Text());
        EXPECT_EQ("0", f.SizeHeight->Text());
        f.Width.SetItemIndex(scValue);
        f.Height.SetItemIndex(scValue);
        f.SizeWidth->SetText("1.5");
        f.SizeHeight->SetText("0");
        f.SetModalResult(mrOk);
        // The width "1.5" is refused first, and the dialog stays open.
        EXPECT_FALSE(f.CloseQuery());
        f.SizeWidth->SetText("3x0");
        EXPECT_EQ("30", f.SizeWidth->Text()) << "only digits and the full stop are kept";
        // Once the width "30" passes, the height "0" is refused, and then the empty height is
        // refused. These make the three messages checked below, in that order.
        EXPECT_FALSE(f.CloseQuery()) << "the height is checked once the width passed";
        f.SizeHeight->SetText("");
        EXPECT_FALSE(f.CloseQuery());
        f.SizeHeight->SetText("25");
        f.OKButton()->Click();
    });
    editor->DoCommand(fcSizeControls);
    EXPECT_EQ((std::vector<std::string>{"Invalid width entry.  Please re-enter.", "Height must be greater than 0",
                                        "Invalid height entry.  Please re-enter."}),
              Messages());
    // Only the size changes, to 30 by 25. The position stays at (10,10).
    EXPECT_EQ(Bounds(10, 10, 30, 25), a->BoundsRect());
}

TEST_F(FormDialogsTest, GridDialogIsPresetAndCheckedOnCancelToo)
{
    GridSettings().StepX = 4;
    GridSettings().Style = gsLines;
    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& f = dynamic_cast<TGridOptions&>(form);
        EXPECT_EQ("4", f.XStep->Text());
        EXPECT_EQ("8", f.YStep->Text());
        EXPECT_EQ(gsLines, f.Marker.ItemIndex());
        EXPECT_TRUE(f.ShowGrid->Checked());
        f.YStep->SetText("");
        f.SetModalResult(mrCancel);
        // Validation runs even on Cancel, so an empty Y increment keeps the dialog open and shows
        // the message once.
        EXPECT_FALSE(f.CloseQuery()) << "an empty increment keeps even Cancel from closing";
        f.YStep->SetText("6");
        f.CancelButton()->Click();
    });
    editor->DoCommand(fcGridOptions);
    EXPECT_EQ(std::vector<std::string>{"Invalid increment entry - please re-enter"}, Messages());
    EXPECT_EQ(8, GridSettings().StepY) << "Cancel keeps the settings";

    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& f = dynamic_cast<TGridOptions&>(form);
        // An X increment of 300 comes out as 255.
        f.XStep->SetText("300");
        f.YStep->SetText("16");
        f.Marker.SetItemIndex(gsLargeDots);
        f.ShowGrid->SetChecked(false);
        f.OKButton()->Click();
    });
    editor->DoCommand(fcGridOptions);
    EXPECT_EQ(255, GridSettings().StepX) << "increments are single bytes";
    EXPECT_EQ(16, GridSettings().StepY);
    EXPECT_EQ(gsLargeDots, GridSettings().Style);
    EXPECT_FALSE(GridSettings().Show);
}

} // namespace
} // namespace orv::repository::designer::form::test
