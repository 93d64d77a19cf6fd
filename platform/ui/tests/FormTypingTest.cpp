// What a window holds typed: an end request closes a modal window that
// holds nothing as by its Cancel and keeps one that holds typing.
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <QAbstractSpinBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orv::platform::ui;

namespace {

struct TTypingForm : TForm
{
    TTypingForm() : TForm(nullptr)
    {
        edit = new TEdit(this);
        edit->SetParent(this);
        notes = new TMemo(this);
        notes->SetParent(this);
        notes->SetReadOnly(true);
        tick = new TCheckBox(this);
        tick->SetParent(this);
        list = new TComboBox(this);
        list->SetParent(this);
        list->Items()->Add("Debit");
        list->Items()->Add("Credit");
        button = new TButton(this);
        button->SetParent(this);
    }
    TEdit* edit;
    TMemo* notes;
    TCheckBox* tick;
    TComboBox* list;
    TButton* button;
};

} // namespace

// Keys that edit a box, a tick and a step through a list's choices are
// typing; moving around, copying, a read-only text and a push button are
// not. Showing the window again starts over.
TEST(FormTypingTest, AWindowHoldsTypingOnlyWhenAValueWasChangedByHand)
{
    const struct
    {
        const char* what;
        std::function<void(TTypingForm&)> act;
        bool holds;
    } cases[] = {
        {"nothing done", [](TTypingForm&) {}, false},
        {"a character into a box", [](TTypingForm& f) { QTest::keyClick(f.edit->Widget(), Qt::Key_A); }, true},
        {"a deletion in a box", [](TTypingForm& f) { QTest::keyClick(f.edit->Widget(), Qt::Key_Backspace); }, true},
        {"a paste into a box",
         [](TTypingForm& f) { QTest::keyClick(f.edit->Widget(), Qt::Key_V, Qt::ControlModifier); }, true},
        {"moving through a box and leaving it",
         [](TTypingForm& f) {
             QTest::keyClick(f.edit->Widget(), Qt::Key_Home);
             QTest::keyClick(f.edit->Widget(), Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(f.edit->Widget(), Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(f.edit->Widget(), Qt::Key_Tab);
             QTest::keyClick(f.edit->Widget(), Qt::Key_Escape);
         },
         false},
        {"a character into a read-only text", [](TTypingForm& f) { QTest::keyClick(f.notes->Widget(), Qt::Key_A); },
         false},
        {"a tick clicked", [](TTypingForm& f) { QTest::mouseClick(f.tick->Widget(), Qt::LeftButton); }, true},
        {"a tick by its space key", [](TTypingForm& f) { QTest::keyClick(f.tick->Widget(), Qt::Key_Space); }, true},
        {"a list stepped by a key", [](TTypingForm& f) { QTest::keyClick(f.list->Widget(), Qt::Key_Down); }, true},
        {"a push button clicked", [](TTypingForm& f) { QTest::mouseClick(f.button->Widget(), Qt::LeftButton); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTypingForm form;
        form.Show();
        c.act(form);
        EXPECT_EQ(c.holds, form.HoldsTyping());
        form.Hide();
        form.Show();
        EXPECT_FALSE(form.HoldsTyping()) << "shown again, the window starts over";
        form.Hide();
    }
}
