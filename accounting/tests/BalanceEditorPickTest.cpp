// The balance editor opened for an object's balance with no account: the
// user opens the account picker from the keyboard, picks an account, types
// the amount and presses OK, as from the object's balance detail.

#include "accounting/LedgerService.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfrAccount.h"

#include "accounting/tests/AccountingWindowsFixture.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"

#include "platform/base/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

using BalanceEditorPickTest = test::AccountingWindowsFixture;

TEST_F(BalanceEditorPickTest, AccountPickedForAnObjectsBalanceShowsAndKeepsTheObject)
{
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Obj[0] = Obj(1, 2);
    editor->Show();
    TfrAccountSum& fr = *editor->fr;
    ASSERT_FALSE(fr.ceAccount->ReadOnly());
    EXPECT_EQ("", fr.ceAccount->Text());

    // A1 counts level 1 (the object's folder) and a first quantity.
    picks.push_back(Account(1));
    QTest::keyClick(fr.ceAccount->Widget(), Qt::Key_F4);
    EXPECT_TRUE(picks.empty()) << "the picker was opened";
    EXPECT_EQ(Account(1), fr.AccountID());
    EXPECT_EQ("A1", fr.ceAccount->Text());
    ASSERT_TRUE(fr.ceObj1->Visible());
    EXPECT_EQ("Goods 2", fr.ceObj1->Text());
    EXPECT_EQ(Obj(1, 2), fr.GetItem(1));

    // Over the amount shown: click, select it all, type.
    QTest::mouseClick(fr.edSum->Widget(), Qt::LeftButton);
    QTest::keyClick(fr.edSum->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fr.edSum->Widget(), "75");
    EXPECT_TRUE(orv::testing::SaveShot(editor->Widget(), "balance-editor-picked.png"));
    QTest::mouseClick(editor->btOK->Widget(), Qt::LeftButton);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(std::string(), platform::ui::TDialogService::Shown().empty()
                                 ? std::string()
                                 : platform::ui::TDialogService::Shown().front().text);
    const int path[3] = {Obj(1, 2), 0, 0};
    EXPECT_DOUBLE_EQ(75, TLedgerService(Db()).BalanceAfter(Account(1), path, 0, DayOf(2026, 5, 31)).sum);
}

// "Insert amount" for a given account and object: their pickers take no
// typing, so the balance changed is the one the window was opened for.
TEST_F(BalanceEditorPickTest, FixedPickersTakeNoTyping)
{
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(1);
    editor->Obj[0] = Obj(1, 2);
    editor->Show();
    TfrAccountSum& fr = *editor->fr;
    const struct
    {
        const char* what;
        objects::TKsComboEdit* picker;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"the account, over it a code of another account", fr.ceAccount, "A0", "A1"},
        {"the level, over it another object's name", fr.ceObj1, "Goods 3", "Goods 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.picker->ReadOnly());
        QTest::keyClick(c.picker->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.picker->Widget(), c.typed);
        QTest::keyClick(c.picker->Widget(), Qt::Key_Delete);
        QTest::keyClick(c.picker->Widget(), Qt::Key_Down);
        EXPECT_EQ(c.shown, c.picker->Text());
        c.picker->OnExit(c.picker);
        EXPECT_EQ(c.shown, c.picker->Text());
    }
    EXPECT_EQ(Account(1), fr.AccountID());
    EXPECT_EQ(Obj(1, 2), fr.GetItem(1));
    fr.edSum->SetText("75");
    QTest::mouseClick(editor->btOK->Widget(), Qt::LeftButton);
    EXPECT_FALSE(editor->Visible());
    const double day = DayOf(2026, 5, 31);
    const int path[3] = {Obj(1, 2), 0, 0};
    const int none[3] = {0, 0, 0};
    EXPECT_DOUBLE_EQ(75, TLedgerService(Db()).BalanceAfter(Account(1), path, 0, day).sum);
    EXPECT_DOUBLE_EQ(0, TLedgerService(Db()).BalanceAfter(Account(0), none, 0, day).sum);
}

// A title typed into a level picker is taken as the object it names when
// the picker is left (in any case; an emptied picker stands for none); a
// title no object has, or that several have, stays typed and OK refuses it
// by name, sending nothing.
TEST_F(BalanceEditorPickTest, ATitleTypedIntoALevelPickerNamesItsObject)
{
    {
        TLedgerSession s(Db());
        const int more = s.NewObject(chart.levelFolder[1], true, "More stores");
        s.NewObject(more, false, "Stores 0");
        s.Commit();
    }
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    editor->Obj[0] = Obj(1, 0);
    editor->Show();
    TfrAccountSum& fr = *editor->fr;
    const struct
    {
        const char* what;
        int picked;
        const char* typed; // "": the text erased
        int id;
        const char* shown;
        const char* refusal; // nullptr: taken
    } cases[] = {
        {"another object's title over a picked one", Obj(2, 1), "Stores 2", Obj(2, 2), "Stores 2", nullptr},
        {"a title in another case, into an empty picker", 0, "stores 1", Obj(2, 1), "Stores 1", nullptr},
        {"the picked object's title erased", Obj(2, 1), "", 0, "", nullptr},
        {"a title no object has", Obj(2, 1), "Stores 9", Obj(2, 1), "Stores 9",
         "No object that can be chosen here is titled 'Stores 9'."},
        {"a title two objects have", Obj(2, 1), "Stores 0", Obj(2, 1), "Stores 0",
         "Several objects are titled 'Stores 0': pick the one meant from the list of objects."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ui::TDialogService::Reset();
        fr.SetItem(2, c.picked);
        QTest::keyClick(fr.ceObj2->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(fr.ceObj2->Widget(), Qt::Key_Delete);
        QTest::keyClicks(fr.ceObj2->Widget(), c.typed);
        fr.ceObj2->OnExit(fr.ceObj2);
        EXPECT_EQ(c.id, fr.GetItem(2));
        EXPECT_EQ(c.shown, fr.ceObj2->Text());
        if (!c.refusal)
            continue;
        fr.edSum->SetText("40");
        try {
            editor->Save();
            ADD_FAILURE() << "saved";
        } catch (const ELedgerError& e) {
            EXPECT_EQ(c.refusal, std::string(e.what()));
        }
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(static_cast<platform::ui::TWinControl*>(fr.ceObj2), editor->ActiveControl());
        const int path[3] = {Obj(1, 0), Obj(2, 1), 0};
        EXPECT_DOUBLE_EQ(0, TLedgerService(Db()).BalanceAfter(Account(3), path, 0, DayOf(2026, 5, 31)).sum);
    }

    // OK pressed without leaving the picker takes what it shows typed.
    fr.SetItem(2, Obj(2, 1));
    Pick(fr.ceObj3, Obj(3, 0));
    QTest::keyClick(fr.ceObj3->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fr.ceObj3->Widget(), "Lots 1");
    fr.edSum->SetText("40");
    editor->Save();
    EXPECT_FALSE(editor->Visible());
    const double day = DayOf(2026, 5, 31);
    const int shown[3] = {Obj(1, 0), Obj(2, 1), Obj(3, 1)};
    EXPECT_DOUBLE_EQ(40, TLedgerService(Db()).BalanceAfter(Account(3), shown, 0, day).sum);
}

} // namespace
} // namespace orv::accounting

namespace orv::accounting {
namespace {

// "Edit amount" from the balance detail: the detail lists the new amount
// once the editor is confirmed, on the same row.
TEST_F(BalanceEditorPickTest, AmountEditedFromTheDetailShowsThere)
{
    TEntry e;
    e.doc = doc;
    e.date = schema::test::DayOf(2026, 5, 12);
    e.dr = {Account(1), {Obj(1, 1), 0, 0}, 0, 2, 0};
    e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
    e.sum = 100;
    TLedgerService(*session->DB).SaveEntry(e);
    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(1), 0, 0, 0, schema::test::DayOf(2026, 5, 20));
    TfrAccountDetail& f = *w->AccDetail;
    ASSERT_TRUE(f.tb->Locate("OBJ", platform::base::TVariant(Obj(1, 1))));
    QTest::mouseClick(w->btEdit->Widget(), Qt::LeftButton);
    auto* editor = dynamic_cast<TfmEditDetail*>(forms->ActiveForm());
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->Visible());
    QTest::mouseClick(editor->fr->edSum->Widget(), Qt::LeftButton);
    QTest::keyClick(editor->fr->edSum->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->fr->edSum->Widget(), "150");
    QTest::mouseClick(editor->btOK->Widget(), Qt::LeftButton);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(Obj(1, 1), f.tb->FieldByName("OBJ").AsInteger()) << "the row stays current";
    EXPECT_DOUBLE_EQ(150, f.tb->FieldByName("CUR_SUM").AsFloat());

    // "Insert amount" next: the editor starts from nothing, not from the
    // amount of the row edited before.
    QTest::mouseClick(w->btInsert->Widget(), Qt::LeftButton);
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ("0.00", editor->fr->edSum->Text());
    Pick(editor->fr->ceObj1, Obj(1, 2));
    QTest::mouseClick(editor->fr->edSum->Widget(), Qt::LeftButton);
    QTest::keyClick(editor->fr->edSum->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->fr->edSum->Widget(), "30");
    QTest::mouseClick(editor->btOK->Widget(), Qt::LeftButton);
    const int path[3] = {Obj(1, 2), 0, 0};
    EXPECT_DOUBLE_EQ(30, TLedgerService(Db()).BalanceAfter(Account(1), path, 0, schema::test::DayOf(2026, 5, 31)).sum);
}

} // namespace
} // namespace orv::accounting

namespace orv::accounting {
namespace {

// Two detail windows, "Edit amount" in each (the second editor is made
// while the first is open), OK in both: each window lists its new amount,
// the one whose editor closed as the class's extra window too.
TEST_F(BalanceEditorPickTest, EveryDetailWindowShowsTheAmountItsEditorConfirmed)
{
    for (int n : {1, 2}) {
        TEntry e;
        e.doc = doc;
        e.date = schema::test::DayOf(2026, 5, 12);
        e.dr = {Account(1), {Obj(1, n), 0, 0}, 0, 2, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = 100;
        TLedgerService(*session->DB).SaveEntry(e);
    }
    const double day = schema::test::DayOf(2026, 5, 20);
    const struct
    {
        int object;
        const char* typed;
        double shown;
    } edits[] = {{Obj(1, 1), "150", 150}, {Obj(1, 2), "170", 170}};
    TfmDetail* windows[2] = {};
    TfmEditDetail* editors[2] = {};
    for (int n = 0; n < 2; ++n) {
        windows[n] = TfmDetail::ShowAccountDetail(nullptr, Account(1), 0, 0, 0, day);
        TfrAccountDetail& f = *windows[n]->AccDetail;
        ASSERT_TRUE(f.tb->Locate("OBJ", platform::base::TVariant(edits[n].object)));
        QTest::mouseClick(windows[n]->btEdit->Widget(), Qt::LeftButton);
        editors[n] = dynamic_cast<TfmEditDetail*>(forms->ActiveForm());
        ASSERT_NE(nullptr, editors[n]);
        QTest::mouseClick(editors[n]->fr->edSum->Widget(), Qt::LeftButton);
        QTest::keyClick(editors[n]->fr->edSum->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editors[n]->fr->edSum->Widget(), edits[n].typed);
    }
    ASSERT_NE(windows[0], windows[1]);
    ASSERT_NE(editors[0], editors[1]);
    for (TfmEditDetail* editor : editors)
        QTest::mouseClick(editor->btOK->Widget(), Qt::LeftButton);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        TfrAccountDetail& f = *windows[n]->AccDetail;
        ASSERT_TRUE(f.tb->Locate("OBJ", platform::base::TVariant(edits[n].object)));
        EXPECT_DOUBLE_EQ(edits[n].shown, f.tb->FieldByName("CUR_SUM").AsFloat());
    }
}

} // namespace
} // namespace orv::accounting
