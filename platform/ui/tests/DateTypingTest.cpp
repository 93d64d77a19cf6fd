#include "platform/base/DateTime.h"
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

} // namespace
