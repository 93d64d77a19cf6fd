/*
 * Tests an up-down control joined to an edit. Associating moves it to the edit's right within the
 * edit's old width. Arrow clicks and the Up and Down keys step the edit's number within Min and
 * Max, and OnChange counts only the steps that change the number. The steps run in order, each
 * from where the last one ended.
 */
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/UpDown.h"

#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orv::platform::ui;

namespace {

// The arrows and the Up and Down keys step the edit's number within the
// bounds; a text that is no number steps from the last position.
TEST(UpDownTest, ArrowsAndKeysStepTheEditsNumberWithinItsBounds)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(96, 8, 60, 21);
    auto* upDown = new TUpDown(&form);
    upDown->SetMin(0);
    upDown->SetMax(3);
    int changes = 0;
    upDown->OnChange.Set([&](orv::platform::component::TObject*) { ++changes; });
    edit->SetText("1");
    upDown->SetAssociate(edit);
    // The up-down sits flush right of the edit, and together they take the edit's first 60 pixels.
    EXPECT_EQ(edit->Left() + edit->Width(), upDown->Left());
    EXPECT_EQ(60, edit->Width() + upDown->Width());
    EXPECT_EQ(&form, upDown->Parent());

    const QList<QToolButton*> arrows = upDown->Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(2, arrows.size());
    // The order of the found buttons is not fixed, so the up arrow is picked by its arrow type.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    // Trace 1→2→3, stay 3. Then "x" steps down from the last position 3 to 2, →1, and " 1 " is
    // read as 1 and gives 0. It stays at 0, then "99" is held to Max 3 and steps down to 2.
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* text;
    } steps[] = {
        {"up arrow", [&] { up->click(); }, "2"},
        {"Up key", [&] { QTest::keyClick(edit->Widget(), Qt::Key_Up); }, "3"},
        {"not past Max", [&] { up->click(); }, "3"},
        {"typed text, then down", [&] { edit->SetText("x"); down->click(); }, "2"},
        {"Down key", [&] { QTest::keyClick(edit->Widget(), Qt::Key_Down); }, "1"},
        {"typed number, then down", [&] { edit->SetText(" 1 "); down->click(); }, "0"},
        {"not below Min", [&] { QTest::keyClick(edit->Widget(), Qt::Key_Down); }, "0"},
        {"typed beyond Max, then down", [&] { edit->SetText("99"); down->click(); }, "2"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(s.text, edit->Text());
    }
    // Six of the eight steps moved the number; "not past Max" and "not below Min" did not.
    EXPECT_EQ(6, changes) << "a step that leaves the number as it was changes nothing";
    EXPECT_EQ(2, upDown->Position());
}

} // namespace
