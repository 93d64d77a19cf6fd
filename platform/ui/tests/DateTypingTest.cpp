#include "platform/base/DateTime.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

// A date typed whole over the one shown is the date, whatever the part of
// the text selected; a text that is no date is refused with an error and
// the date shown stays.
TEST(DateTyping, AWholeDateTypedOverTheShownOneIsTaken)
{
    const struct
    {
        const char* what;
        std::function<void(QWidget*)> select;
        const char* typed;
        base::TDateTime date;
        bool refused;
    } cases[] = {
        {"all selected by Ctrl+A", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); },
         "13.12.2026", base::EncodeDate(2026, 12, 13), false},
        {"all selected by Home, Shift+End",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Home);
             QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
         },
         "01.02.2025", base::EncodeDate(2025, 2, 1), false},
        {"a day the month lacks", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); },
         "31.02.2026", base::EncodeDate(2026, 5, 16), true},
        {"no date at all", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); }, "tomorrow",
         base::EncodeDate(2026, 5, 16), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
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
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : picker->Widget();
        c.select(w);
        QTest::keyClicks(w, c.typed);
        next->SetFocus();
        QApplication::processEvents();
        EXPECT_EQ(c.date, picker->Date());
        EXPECT_EQ(c.refused ? 0 : 1, changes > 0 ? 1 : 0);
        const auto& errors = TDialogService::Shown();
        EXPECT_EQ(c.refused ? 1u : 0u, errors.size());
        if (!errors.empty()) {
            EXPECT_NE(std::string::npos, errors.front().text.find(c.typed)) << errors.front().text;
        }
        auto* edit = static_cast<QDateTimeEdit*>(picker->Widget());
        EXPECT_EQ(c.refused ? "16.05.2026" : c.typed, edit->text().toStdString()) << "the date shown";
    }
    TDialogService::Reset();
}

// What is typed and not left yet is the box's value: a button pressed by
// its accelerator key, the focus still in the box, acts on it as a click
// would. A text that is no date is refused in words when read, rather than
// give the date shown before, and shows as typed meanwhile, not mended into
// another real date.
TEST(DateTyping, AnAcceleratorKeyActsOnTheDateTypedAndNotLeft)
{
    const struct
    {
        const char* what;
        const char* typed;
        base::TDateTime date;
        bool refused;
    } cases[] = {
        {"a whole date", "14.12.2026", base::EncodeDate(2026, 12, 14), false},
        {"a day the month lacks", "31.02.2026", 0, true},
        {"no date at all", "tomorrow", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 100);
        auto* picker = new TDateTimePicker(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(8, 8, 120, 21);
        auto* ok = new TButton(form.get());
        ok->SetParent(form.get());
        ok->SetCaption("&OK");
        ok->SetBounds(8, 40, 75, 25);
        picker->SetDate(base::EncodeDate(2026, 5, 16));
        bool clicked = false;
        base::TDateTime taken = -1;
        ok->OnClick.Set([&](component::TObject*) {
            clicked = true;
            taken = picker->Date();
        });
        form->Show();
        QApplication::setActiveWindow(form->Widget());
        picker->SetFocus();
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : picker->Widget();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, c.typed);
        auto* edit = static_cast<QDateTimeEdit*>(picker->Widget());
        EXPECT_EQ(c.typed, edit->text().toStdString()) << "shown as typed";
        EXPECT_EQ(c.typed, picker->Text()) << "a change for whoever asks";
        // Another window in front, as an error box, is not leaving the box.
        {
            TForm other(nullptr);
            other.Show();
            QApplication::setActiveWindow(other.Widget());
            QApplication::setActiveWindow(form->Widget());
        }
        EXPECT_EQ(c.typed, picker->Text()) << "the typing stays";
        EXPECT_EQ(0u, TDialogService::Shown().size());

        QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        // The button's press shows for a moment before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 5000));
        const auto& errors = TDialogService::Shown();
        EXPECT_EQ(c.refused ? 1u : 0u, errors.size());
        if (c.refused) {
            EXPECT_EQ(-1, taken) << "nothing read";
            if (!errors.empty()) {
                EXPECT_NE(std::string::npos, errors.front().text.find(c.typed)) << errors.front().text;
            }
            EXPECT_EQ(c.typed, edit->text().toStdString()) << "the typing stays to be mended";
            // Mended: selected whole and typed over, then Alt+O again.
            clicked = false;
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w, "14.12.2026");
            EXPECT_EQ("14.12.2026", edit->text().toStdString());
            QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 5000));
            EXPECT_EQ(base::EncodeDate(2026, 12, 14), taken);
            EXPECT_EQ(1u, errors.size()) << "no other refusal";
        } else {
            EXPECT_EQ(c.date, taken);
        }

        // A window shown again sets its date: what was typed goes.
        picker->SetDate(base::EncodeDate(2026, 1, 2));
        EXPECT_EQ("02.01.2026", picker->Text());
        EXPECT_EQ("02.01.2026", edit->text().toStdString());
        EXPECT_EQ(base::EncodeDate(2026, 1, 2), picker->Date());
    }
    TDialogService::Reset();
}

} // namespace
