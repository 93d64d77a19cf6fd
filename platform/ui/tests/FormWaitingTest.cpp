// Windows around a modal run: where a dialog stands, what a window that
// waits hands over to when it is asked for, and captions the title bar
// shows whole.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orv::platform::ui;

namespace {

// A window that waits for the window it opened.
class TParent : public TForm
{
public:
    using TForm::TForm;
    TCustomForm* ChildWaitedFor() const override { return child; }
    TCustomForm* child = nullptr;
};

class FormWaitingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
    }
    void TearDown() override
    {
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        TDialogService::Reset();
    }
};

// A dialog without a place of its own stands over the middle of the window
// it was opened from, not at the next step of the working windows' cascade.
TEST_F(FormWaitingTest, ADialogStandsOverItsParent)
{
    const struct
    {
        const char* name;
        TFormBorderStyle border;
        bool modal;
    } kinds[] = {
        {"a dialog run modally", bsDialog, true},
        {"a sizeable window run modally", bsSizeable, true},
        {"a dialog shown plainly", bsDialog, false},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto parent = std::make_unique<TForm>(nullptr);
        parent->SetBounds(100, 150, 600, 400);
        parent->Show();
        Screen().SetActiveForm(parent.get());
        auto dialog = std::make_unique<TForm>(nullptr);
        dialog->SetBorderStyle(kind.border);
        dialog->SetBounds(0, 0, 300, 200);
        TRect placed;
        if (kind.modal) {
            TCustomForm::AnswerModal([&](TCustomForm& f) {
                placed = f.BoundsRect();
                f.SetModalResult(mrOk);
            });
            dialog->ShowModal();
        } else {
            dialog->Show();
            placed = dialog->BoundsRect();
        }
        EXPECT_EQ(Bounds(250, 250, 300, 200), placed);
    }
}

// A window that waits, asked for (its tab, its menu entry), brings up what
// it waits for: the modal window, else the window it opened.
TEST_F(FormWaitingTest, AWaitingWindowHandsOverToWhatItWaitsFor)
{
    auto parent = std::make_unique<TParent>(nullptr);
    auto child = std::make_unique<TForm>(nullptr);
    parent->Show();
    child->Show();
    parent->child = child.get();
    parent->SetEnabled(false);
    Screen().SetActiveForm(nullptr);
    EXPECT_EQ(child.get(), parent->WaitedFor());
    parent->ShowRestored();
    EXPECT_EQ(child.get(), Screen().ActiveForm());

    // A modal window holds every other.
    parent->SetEnabled(true);
    auto dialog = std::make_unique<TForm>(nullptr);
    TCustomForm* waitedFor = nullptr;
    TCustomForm* active = nullptr;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        waitedFor = child->WaitedFor();
        Screen().SetActiveForm(nullptr);
        child->ShowRestored();
        active = Screen().ActiveForm();
        f.SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_EQ(dialog.get(), waitedFor);
    EXPECT_EQ(dialog.get(), active);
    EXPECT_EQ(nullptr, child->WaitedFor()) << "once the dialog is gone nothing is waited for";
}

// The window manager's close button works on a window that waits (it is
// only disabled): it closes nothing and brings forward what the window
// waits for, with what is typed there; the close of that window is its
// own. A disabled window that waits for nothing closes as any other.
TEST_F(FormWaitingTest, TheWindowSystemsCloseOfAWaitingWindowBringsUpWhatItWaitsFor)
{
    const struct
    {
        const char* what;
        bool opensChild;
    } cases[] = {
        {"waiting for the window it opened", true},
        {"disabled and waiting for nothing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = std::make_unique<TParent>(nullptr);
        auto child = std::make_unique<TForm>(nullptr);
        int asked = 0;
        const auto count = [&](orv::platform::component::TObject*, bool&) { ++asked; };
        child->OnCloseQuery.Set(count);
        parent->OnCloseQuery.Set(count);
        parent->Show();
        child->Show();
        if (c.opensChild) {
            parent->child = child.get();
        }
        parent->SetEnabled(false);
        Screen().SetActiveForm(nullptr);
        parent->Widget()->close();
        EXPECT_EQ(c.opensChild ? 0 : 1, asked);
        EXPECT_TRUE(child->Visible());
        EXPECT_EQ(c.opensChild, parent->Visible());
        if (c.opensChild) {
            EXPECT_EQ(child.get(), Screen().ActiveForm());
        }
    }

    // Under a modal window: the modal window comes forward and runs on.
    auto window = std::make_unique<TForm>(nullptr);
    window->Show();
    TForm dialog(nullptr);
    TCustomForm* active = nullptr;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        Screen().SetActiveForm(nullptr);
        window->Widget()->close();
        active = Screen().ActiveForm();
        if (f.ModalResult() == mrNone)
            f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, dialog.ShowModal());
    EXPECT_EQ(&dialog, active);
    EXPECT_TRUE(window->Visible());
}

// A box of the platform's own (an input box, a message) holds every window,
// enabled or not: one asked for, or closed, brings the box up instead, and
// the box keeps what is typed in it.
TEST_F(FormWaitingTest, ABoxOfThePlatformsOwnHoldsEveryWindow)
{
    auto window = std::make_unique<TForm>(nullptr);
    int asked = 0;
    window->OnCloseQuery.Set([&](orv::platform::component::TObject*, bool&) { ++asked; });
    window->Show();
    bool held = false;
    TDialogService::ShowNext(TDialogKind::Input, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(nullptr, box);
        Screen().SetActiveForm(nullptr);
        window->ShowRestored();
        window->Widget()->close();
        held = box->isVisible() && QApplication::activeModalWidget() == box;
        EXPECT_EQ(nullptr, Screen().ActiveForm()) << "the window did not come over the box";
        if (auto* line = box->findChild<QLineEdit*>()) {
            line->end(false);
            QTest::keyClicks(line, " 2");
        }
        if (auto* input = qobject_cast<QDialog*>(box))
            input->accept();
    });
    std::string value = "Group";
    EXPECT_TRUE(TDialogService::InputQuery("Edit Sub Group", "Title", value));
    EXPECT_TRUE(held);
    EXPECT_EQ(0, asked);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ("Group 2", value);
}

// The window system shows a caption whole only in a title bar wide enough:
// a window narrower than its caption needs is widened as it shows.
TEST_F(FormWaitingTest, ACaptionIsNotCutByTheTitleBar)
{
    auto narrow = std::make_unique<TForm>(nullptr);
    narrow->SetCaption("Object Inspector");
    narrow->SetBounds(40, 200, 120, 300);
    narrow->Show();
    EXPECT_GE(narrow->Width(), TitleFitWidth("Object Inspector"));
    EXPECT_GT(TitleFitWidth("Object Inspector"), 120);

    auto wide = std::make_unique<TForm>(nullptr);
    wide->SetCaption("Object Inspector");
    wide->SetBounds(40, 200, 500, 300);
    wide->Show();
    EXPECT_EQ(500, wide->Width());
}

} // namespace
