// A date box typed over and then emptied again before it is left: the box
// holds no date, as a box whose date was deleted does.
#include "platform/base/DateTime.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

// Checks, once emptying with Backspace and once with Delete, that a date picker typed over and
// emptied, then left for an edit, ends with no date. Each case builds a fresh form, sets a start
// date, counts OnChange calls, keys into the focused widget, moves focus and processes events,
// then checks focus, date, changes, dialogs and the shown text.
TEST(DateEmptying, ADateTypedOverThenEmptiedAndLeftHoldsNoDate)
{
    const struct
    {
        const char* what;
        std::function<void(QWidget*)> empty;
    } cases[] = {
        {"typing taken back by Backspace",
         [](QWidget* w) {
             // Ten presses match the ten characters of "13.12.2026", taking back everything typed.
             for (int i = 0; i < 10; ++i)
                 QTest::keyClick(w, Qt::Key_Backspace);
         }},
        {"typing cleared by Delete", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the dialogs recorded before, so the empty check below sees only this case's.
        TDialogService::Reset();
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 100);
        auto* picker = new TDateTimePicker(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(8, 8, 120, 21);
        auto* next = new TEdit(form.get());
        next->SetParent(form.get());
        next->SetBounds(8, 40, 120, 21);
        picker->SetDate(base::EncodeDate(2026, 5, 16));
        int changes = 0;
        picker->OnChange.Set([&](component::TObject*) { ++changes; });
        form->Show();
        QApplication::setActiveWindow(form->Widget());
        picker->SetFocus();
        // Falls back to the picker's own widget when nothing has focus yet, so key clicks still
        // land on it.
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : picker->Widget();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, "13.12.2026");
        c.empty(w);
        next->SetFocus();
        QApplication::processEvents();
        EXPECT_FALSE(picker->Focused()) << "the box was not left";
        EXPECT_EQ(0, picker->DateTime()) << "the box still holds a date";
        // Exactly one OnChange is expected over the typing and emptying together.
        EXPECT_EQ(1, changes);
        // Google Test builds the streamed message only on failure, so front() is read only when
        // the list is not empty.
        EXPECT_TRUE(TDialogService::Shown().empty()) << TDialogService::Shown().front().text;
        auto* edit = static_cast<QDateTimeEdit*>(picker->Widget());
        EXPECT_EQ("", edit->text().trimmed().toStdString()) << "the date shown";
    }
    // Reset once more so the last case's dialogs do not carry into other tests.
    TDialogService::Reset();
}

} // namespace
