// The accounting windows on the offscreen platform, on a session connected to
// a fresh database with a small chart of accounts: objects are picked in the
// entry frames, entries entered, edited and deleted through the list, and a
// balance set through the balance editor.

#include "accounting/DetailScript.h"
#include "accounting/LedgerService.h"
#include "accounting/TAccountTreeLoader.h"
#include "accounting/TfmAccountProp.h"
#include "accounting/TfrAccountFrame.h"
#include "accounting/TfmDetail.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/os/Timer.h"
#include "accounting/TfmEdBusiness.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfmTransactions.h"
#include "accounting/TfrAccount.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "core/TFormsControl.h"
#include "core/tests/SessionFixture.h"
#include "objects/ExplorerWindow.h"
#include "objects/FrameServices.h"
#include "objects/GroupCache.h"
#include "objects/KsControls.h"
#include "objects/TfmFindLine.h"
#include "objects/KsEdits.h"
#include "schema/tests/LedgerTest.h"
#include "script/bindings/tests/BindingsTestSupport.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Edits.h"
#include "platform/ui/PageControl.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <deque>
#include <memory>
#include "testsupport/WidgetShot.h"

namespace orv::accounting {
namespace {

using namespace orv::schema::test;
using platform::ui::TDialogService;

class AccountingWindowsTest : public test::AccountingWindowsFixture
{
};

TEST_F(AccountingWindowsTest, EntryIsEnteredEditedAndDeletedThroughTheList)
{
    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
    EXPECT_EQ(list->Caption(), "Transactions of Invoice");
    EXPECT_TRUE(list->tb->IsEmpty());
    EXPECT_TRUE(list->imInsert->Enabled());
    EXPECT_FALSE(list->imEdit->Enabled());
    EXPECT_FALSE(list->imDelete->Enabled());
    EXPECT_FALSE(list->imFilter->Enabled());

    // A new entry: the document has no date, so today's is offered.
    list->btInsert->Click();
    auto* editor = static_cast<TfmEdBusiness*>(forms->ActiveForm() ? forms->ActiveForm() : nullptr);
    for (core::TfmT2Def* f : forms->Forms())
        if (auto* e = dynamic_cast<TfmEdBusiness*>(f))
            editor = e;
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ(editor->CallerForm(), list);
    EXPECT_FALSE(list->Enabled());
    EXPECT_EQ(editor->cbAdd->ItemIndex(), 0);
    EXPECT_EQ(editor->edDate->Date(), platform::base::Today());

    // Debit A1 (level 1, first quantity), credit A3 (three levels).
    Pick(editor->dr->ceAccount, Account(1));
    EXPECT_EQ(editor->dr->AccountID(), Account(1));
    EXPECT_EQ(editor->dr->ceAccount->Text(), "A1");
    EXPECT_TRUE(editor->dr->ceObj1->Visible());
    EXPECT_EQ(editor->dr->lb1->Caption(), "Goods");
    EXPECT_FALSE(editor->dr->ceObj2->Visible());
    EXPECT_TRUE(editor->dr->edQty1->Visible());
    EXPECT_FALSE(editor->dr->edQty2->Visible());
    EXPECT_FALSE(editor->dr->edSum->Visible());
    Pick(editor->dr->ceObj1, Obj(1, 0));
    EXPECT_EQ(editor->dr->ceObj1->Text(), "Goods 0");
    editor->dr->edQty1->SetText("2");
    Pick(editor->cr->ceAccount, Account(3));
    EXPECT_TRUE(editor->cr->ceObj3->Visible());
    Pick(editor->cr->ceObj1, Obj(1, 1));
    Pick(editor->cr->ceObj2, Obj(2, 0));
    Pick(editor->cr->ceObj3, Obj(3, 0));
    editor->cr->edQty1->SetText("2");
    editor->cr->edSum->SetText("1 234.50");
    Shot(*editor, "transaction-editor.png");
    editor->btOK->Click();
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(list->Enabled());

    std::vector<Row> trn = Trn();
    ASSERT_EQ(trn.size(), 1u);
    EXPECT_EQ(Id(trn[0][2]), Account(1));
    EXPECT_EQ(Id(trn[0][3]), Obj(1, 0));
    EXPECT_EQ(Id(trn[0][7]), Obj(3, 0));
    EXPECT_DOUBLE_EQ(trn[0][8], 1234.5);
    EXPECT_DOUBLE_EQ(trn[0][9], 2);
    // The list reopened on the new entry.
    ASSERT_FALSE(list->tb->IsEmpty());
    EXPECT_DOUBLE_EQ(list->tb->FieldByName("XSUM").AsFloat(), 1234.5);
    EXPECT_EQ(list->pnOD1->Caption(), "Goods 0");
    EXPECT_EQ(list->pnOC3->Caption(), "Lots 0");
    EXPECT_TRUE(list->imEdit->Enabled());
    EXPECT_TRUE(list->imDelete->Enabled());
    EXPECT_FALSE(list->tb->FieldByName("ISAUTO").Visible());
    EXPECT_EQ(list->tb->FieldByName("DR_NAME").DisplayLabel(), "Debit");
    Shot(*list, "transaction-list.png");

    // Editing shows the entry and changes it in place.
    list->imEdit->Click();
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ(editor->cbAdd->ItemIndex(), 1);
    EXPECT_EQ(editor->cr->GetItem(3), Obj(3, 0));
    EXPECT_EQ(editor->cr->edSum->Text(), "1 234.50");
    editor->cr->edSum->SetText("200");
    editor->btOK->Click();
    EXPECT_FALSE(editor->Visible());
    trn = Trn();
    ASSERT_EQ(trn.size(), 1u);
    EXPECT_DOUBLE_EQ(trn[0][8], 200);
    EXPECT_DOUBLE_EQ(list->tb->FieldByName("XSUM").AsFloat(), 200);

    // A change by someone else meanwhile refuses the edit; the editor stays
    // open with the input.
    list->imEdit->Click();
    {
        TLedgerSession s(Db());
        s.Exec("update TRN set xSum = 300");
        s.Commit();
    }
    editor->cr->edSum->SetText("250");
    try {
        editor->Save();
        ADD_FAILURE() << "a stale edit was saved";
    } catch (const ELedgerError& e) {
        EXPECT_EQ(e.Message(), kEntryChanged);
    }
    EXPECT_TRUE(editor->Visible());
    EXPECT_DOUBLE_EQ(Trn()[0][8], 300);
    editor->btCancel->Click();
    EXPECT_FALSE(editor->Visible());

    // Deleting asks first; No keeps the entry, Yes removes it.
    list->imRefresh->Click();
    TDialogService::AnswerMessage(platform::ui::mrNo);
    list->imDelete->Click();
    EXPECT_EQ(Trn().size(), 1u);
    TDialogService::AnswerMessage(platform::ui::mrYes);
    list->imDelete->Click();
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ(TDialogService::Shown().back().text, "Delete current transaction ?");
    EXPECT_TRUE(Trn().empty());
    EXPECT_TRUE(list->tb->IsEmpty());
    EXPECT_FALSE(list->imDelete->Enabled());
}

TEST_F(AccountingWindowsTest, EditorRefusalsKeepTheWindowOpenAndWriteNothing)
{
    TLedgerService service(Db());
    TEntry automatic;
    automatic.doc = doc;
    automatic.date = DayOf(2026, 5, 4);
    automatic.isAuto = EntryAutomatic;
    automatic.dr = {Account(0), {0, 0, 0}, 0, 0, 0};
    automatic.cr = {Account(1), {Obj(1, 0), 0, 0}, 0, 0, 0};
    automatic.sum = 10;

    struct TCase
    {
        const char* what;
        TEntry old;
        std::function<void(TfmEdBusiness&)> input;
        const char* message; // nullptr: the schema's own refusal
    };
    TEntry none;
    none.date = DayOf(2026, 5, 4);
    TEntry vanishedLink = automatic;
    vanishedLink.isAuto = EntryLink;
    const TCase cases[] = {
        {"an automatic entry", automatic, [](TfmEdBusiness&) {}, kAutomatedEntry},
        {"a link entry deleted meanwhile", vanishedLink,
         [](TfmEdBusiness& e) { EXPECT_EQ(e.cbBus->ItemIndex(), 1); }, kEntryChanged},
        {"a level the account requires left empty", none,
         [this](TfmEdBusiness& e) {
             Pick(e.dr->ceAccount, Account(0));
             Pick(e.cr->ceAccount, Account(3));
             e.cr->edSum->SetText("5");
         },
         nullptr},
        {"an amount that is no number", none,
         [this](TfmEdBusiness& e) {
             Pick(e.dr->ceAccount, Account(0));
             Pick(e.cr->ceAccount, Account(0));
             e.cr->edSum->SetText("12x");
         },
         "'12x' is not a valid number for Amount."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        editor->ObjID = doc;
        editor->OldEntry = c.old;
        bool notified = false;
        editor->OnOk = [&](TfmEdBusiness*) { notified = true; };
        editor->Show();
        EXPECT_EQ(editor->cbAdd->ItemIndex(), c.old.dr.account != 0 ? 1 : 0);
        c.input(*editor);
        try {
            editor->Save();
            ADD_FAILURE() << "saved";
        } catch (const platform::base::Exception& e) {
            if (c.message) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        EXPECT_TRUE(editor->Visible());
        EXPECT_FALSE(notified);
        EXPECT_TRUE(Trn().empty());
        TLedgerSession s(Db());
        EXPECT_EQ(Id(s.Value("select count(*) from KSN$TRN")), 0);
        editor->Close();
    }
}

TEST_F(AccountingWindowsTest, EntryFramesShowWhatTheAccountUses)
{
    auto* host = forms->FindOrCreateForm<TfmEditDetail>();
    TfrAccountSum& f = *host->fr;
    struct TCase
    {
        const char* what;
        int account;
        bool levels[3];
        bool qty[2];
    };
    const TCase cases[] = {
        {"no levels", Account(0), {false, false, false}, {false, false}},
        {"level 1 and the first quantity", Account(1), {true, false, false}, {true, false}},
        {"two levels and both quantities", Account(2), {true, true, false}, {true, true}},
        {"three levels", Account(3), {true, true, true}, {true, false}},
        {"no such account", 999999, {false, false, false}, {false, false}},
        {"no account", 0, {false, false, false}, {false, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        f.SetAccount(c.account);
        EXPECT_EQ(f.ceObj1->Visible(), c.levels[0]);
        EXPECT_EQ(f.lb1->Visible(), c.levels[0]);
        EXPECT_EQ(f.ceObj2->Visible(), c.levels[1]);
        EXPECT_EQ(f.ceObj3->Visible(), c.levels[2]);
        EXPECT_EQ(f.edQty1->Visible(), c.qty[0]);
        EXPECT_EQ(f.edQty2->Visible(), c.qty[1]);
        EXPECT_TRUE(f.edSum->Visible());
        EXPECT_FALSE(f.ceCNG->Visible());
        if (c.account == 0 || c.account == 999999)
            EXPECT_EQ(f.ceAccount->Text(), "");
        else
            EXPECT_EQ(f.ceAccount->Text(), chart.accounts[static_cast<size_t>(&c - cases)].name);
    }

    // A level keeps its object while its folder stays, and loses it when the
    // folder changes.
    f.SetAccount(Account(2));
    Pick(f.ceObj1, Obj(1, 2));
    Pick(f.ceObj2, Obj(2, 1));
    f.SetAccount(Account(3));
    EXPECT_EQ(f.GetItem(1), Obj(1, 2));
    EXPECT_EQ(f.GetItem(2), Obj(2, 1));
    f.SetAccount(Account(0));
    f.SetAccount(Account(1));
    EXPECT_EQ(f.GetItem(1), 0);
    EXPECT_EQ(f.GetItem(2), 0);

    // The consignment goes back as it was given.
    f.SetItem(4, chart.cng[1]);
    EXPECT_EQ(f.GetItem(4), chart.cng[1]);
    f.SetItem(4, 424242);
    EXPECT_EQ(f.GetItem(4), 424242);
}

TEST_F(AccountingWindowsTest, BalanceEditorSendsTheDifferenceForTheRowsPath)
{
    TLedgerService service(Db());
    const int path[3] = {Obj(1, 0), Obj(2, 0), 0};
    const double day = DayOf(2026, 5, 31);
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();

    // An opening balance of a row with a consignment: the change lands on
    // that consignment, not on none.
    editor->Account = Account(2);
    editor->Obj[0] = path[0];
    editor->Obj[1] = path[1];
    editor->Cng = chart.cng[1];
    editor->Show();
    EXPECT_EQ(editor->Caption(), "Account amount changing");
    EXPECT_TRUE(editor->fr->ceAccount->ReadOnly());
    EXPECT_TRUE(editor->fr->ceObj1->ReadOnly());
    editor->fr->edSum->SetText("150");
    editor->fr->edQty2->SetText("3");
    Shot(*editor, "balance-editor.png");
    editor->btOK->Click();
    EXPECT_EQ(editor->ModalResult(), platform::ui::mrOk);
    EXPECT_FALSE(editor->Visible());
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(2), path, chart.cng[1], day).sum, 150);
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(2), path, chart.cng[1], day).qty2, 3);
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(2), path, chart.cng[0], day).sum, 0);
    // Hiding forgets the account and path.
    EXPECT_EQ(editor->Account, 0);
    EXPECT_EQ(editor->Obj[0], 0);

    // From 150 to 100 as shown at the month's end; only level 3 is open.
    editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    editor->Obj[0] = path[0];
    editor->Obj[1] = path[1];
    editor->Show();
    EXPECT_TRUE(editor->fr->ceObj2->ReadOnly());
    EXPECT_FALSE(editor->fr->ceObj3->ReadOnly());
    Pick(editor->fr->ceObj3, Obj(3, 1));
    editor->fr->edSum->SetText("100");
    editor->btOK->Click();
    const int full[3] = {path[0], path[1], Obj(3, 1)};
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(3), full, 0, day).sum, 100);

    // A balance that moved since it was shown is not overwritten.
    editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    for (int n = 0; n < 3; ++n)
        editor->Obj[n] = full[n];
    editor->OldSum = 90;
    editor->AsOf = day;
    editor->Show();
    editor->fr->edSum->SetText("120");
    try {
        editor->Save();
        ADD_FAILURE() << "a stale balance was changed";
    } catch (const ELedgerError& e) {
        EXPECT_EQ(e.Message(), kBalanceChanged);
    }
    EXPECT_TRUE(editor->Visible());
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(3), full, 0, day).sum, 100);
    editor->btCancel->Click();

    // A row of two levels edited with a third picked: the amount shown is
    // not that path's, and the refusal says so.
    editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    editor->Obj[0] = path[0];
    editor->Obj[1] = path[1];
    editor->OldSum = service.BalanceAfter(Account(3), path, 0, day).sum;
    editor->AsOf = day;
    editor->Show();
    Pick(editor->fr->ceObj3, Obj(3, 1));
    editor->fr->edSum->SetText("120");
    try {
        editor->Save();
        ADD_FAILURE() << "a deeper path was changed from the row's amount";
    } catch (const ELedgerError& e) {
        EXPECT_EQ(e.Message(), kDeeperPathRefused);
    }
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(3), full, 0, day).sum, 100);
    editor->btCancel->Click();
}

// A filter screen that answers with fixed level objects.
class TAnsweringFilter : public ITransactionFilterScreen
{
public:
    int LevelObject(int level) const override { return objects[level - 1]; }
    bool Execute(platform::ui::TCustomForm*, double& fromDate, double&, const int fixedObj[3]) override
    {
        fixed = fixedObj[0];
        fromDate = from;
        return true;
    }
    void SetNote(const std::string& text) override { note = text; }
    std::string note;
    int objects[3] = {0, 0, 0};
    double from = 0;
    int fixed = -1;
};

TEST_F(AccountingWindowsTest, AccountListsShowOneSideAndOfferNoEditing)
{
    TLedgerService service(Db());
    auto entry = [&](int document, int day, int o1, double sum) {
        TEntry e;
        e.doc = document;
        e.date = DayOf(2026, 5, day);
        e.dr = {Account(1), {o1, 0, 0}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        service.SaveEntry(e);
    };
    entry(doc, 3, Obj(1, 0), 10);
    entry(other, 5, Obj(1, 1), 20);
    entry(other, 20, Obj(1, 0), 40);

    TfmTransactions* list = TfmTransactions::ShowDebitTransactions(nullptr, Account(1), 0, 0, 0, DayOf(2026, 5, 4),
                                                                   DayOf(2026, 5, 31));
    EXPECT_EQ(list->Caption(), "Transactions of Dr A1");
    EXPECT_EQ(list->tb->RecordCount(), 2);
    EXPECT_FALSE(list->imInsert->Enabled());
    EXPECT_FALSE(list->imEdit->Enabled());
    EXPECT_FALSE(list->imDelete->Enabled());
    // Without a filter screen there is nothing to filter with.
    EXPECT_FALSE(list->imFilter->Enabled());
    EXPECT_FALSE(list->tb->FieldByName("DR_NAME").Visible());
    EXPECT_TRUE(list->tb->FieldByName("ODV1").Visible());
    EXPECT_EQ(list->tb->FieldByName("CR_NAME").DisplayLabel(), "Credit");
    // Object Detail opens the row's document in an explorer that has the
    // list as its caller.
    std::vector<std::pair<platform::ui::TCustomForm*, int>> explored;
    objects::FrameServices().ExploreObject = [&](platform::ui::TCustomForm* caller, int id) {
        explored.emplace_back(caller, id);
    };
    list->ppMain->OnPopup(list->ppMain);
    ASSERT_TRUE(list->imObjectDetail->Enabled());
    list->imObjectDetail->Click();
    objects::FrameServices() = objects::TFrameServices();
    const std::vector<std::pair<platform::ui::TCustomForm*, int>> expected{
        {list, list->tb->FieldByName("OBJID").AsInteger()}};
    EXPECT_EQ(explored, expected);
    list->Close();

    // A fixed level 1 hides its column and narrows the list.
    list = TfmTransactions::ShowDebitTransactions(nullptr, Account(1), Obj(1, 0), 0, 0, 0, 0);
    EXPECT_EQ(list->tb->RecordCount(), 2);
    EXPECT_FALSE(list->tb->FieldByName("ODV1").Visible());
    EXPECT_TRUE(list->tb->FieldByName("ODV2").Visible());
    list->Close();

    // The credit side of the same account lists nothing.
    list = TfmTransactions::ShowCreditTransactions(nullptr, Account(1), 0, 0, 0, 0, 0);
    EXPECT_EQ(list->Caption(), "Transactions of Cr A1");
    EXPECT_TRUE(list->tb->IsEmpty());
    list->Close();

    // With a filter screen: its period and level objects apply, and a level
    // 2 without level 1 is ignored with a note.
    auto screen = std::make_unique<TAnsweringFilter>();
    TAnsweringFilter* answer = screen.get();
    SetTransactionFilterFactory([&screen] { return std::move(screen); });
    while (!forms->Forms().empty())
        delete forms->Forms().back();
    list = TfmTransactions::ShowDebitTransactions(nullptr, Account(1), 0, 0, 0, 0, 0);
    SetTransactionFilterFactory(nullptr);
    EXPECT_TRUE(list->imFilter->Enabled());
    EXPECT_EQ(list->tb->RecordCount(), 3);
    answer->objects[0] = Obj(1, 1);
    answer->from = DayOf(2026, 5, 4);
    list->imFilter->Click();
    EXPECT_EQ(answer->fixed, 0);
    EXPECT_EQ(list->tb->RecordCount(), 1);
    EXPECT_EQ(answer->note, "");
    answer->objects[0] = 0;
    answer->objects[1] = Obj(2, 0);
    list->imFilter->Click();
    EXPECT_EQ(list->tb->RecordCount(), 2);
    EXPECT_EQ(answer->note, "Detail Level 2 is ignored: choose Detail Level 1 first.");
}

TEST_F(AccountingWindowsTest, AccountTreeListsTheLedgersAccountsByName)
{
    ASSERT_NE(session->AccountRootId(), 0);
    TAccountTreeLoader& loader = *AccountTreeLoaderInstance();
    auto children = [&](int parent, int ledger) {
        std::vector<std::string> texts;
        platform::db::TIBTransaction tr(session->DB.get());
        tr.StartTransaction();
        platform::db::TIBSQL q(session->DB.get(), &tr);
        loader.PrepareChildQuery(q, parent, ledger, 0);
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            for (const char* column : {"ID", "CHILDCOUNT", "REALID", "GROUP_MASTER", "FLAGS"})
                EXPECT_NO_THROW(q.FieldByName(column)) << column;
            std::string text;
            loader.GetNodeText(q, text, q.FieldByName("ID").AsInteger());
            texts.push_back(text);
        }
        q.Close();
        tr.Commit();
        return texts;
    };
    EXPECT_EQ(children(chart.accFolder, chart.ledger), (std::vector<std::string>{"A0,A0", "A1,A1", "A2,A2", "A3,A3"}));
    EXPECT_TRUE(children(chart.accFolder, chart.ledger + 100000).empty());

    // The account items of the explorer's menu follow the selection.
    platform::ui::TForm explorer(nullptr);
    auto* detail = new platform::ui::TMenuItem(&explorer);
    detail->SetName("imAccDetail");
    auto* shortcut = new platform::ui::TMenuItem(&explorer);
    shortcut->SetName("imShorcut");
    shortcut->SetEnabled(false);
    objects::TGroupInfo info;
    info.ID = Account(1);
    loader.UpdateMenu(&explorer, false, info);
    EXPECT_FALSE(detail->Visible());
    EXPECT_FALSE(shortcut->Enabled());
    loader.UpdateMenu(&explorer, true, info);
    EXPECT_TRUE(detail->Visible());
    EXPECT_TRUE(detail->Enabled());
    EXPECT_TRUE(shortcut->Enabled());
}

TEST_F(AccountingWindowsTest, DeletingAnAccountDeletesItOrFoldsAnOnlySubAccountBack)
{
    int parent = 0, child = 0, second = 0;
    {
        TLedgerSession s(Db());
        const int none[3] = {0, 0, 0};
        parent = NewAccount(s, chart.ledger, chart.accFolder, "P", none, 0, -1);
        child = NewAccount(s, chart.ledger, parent, "P1", none, 0, -1);
        const int holder = NewAccount(s, chart.ledger, chart.accFolder, "Q", none, 0, -1);
        second = NewAccount(s, chart.ledger, holder, "Q1", none, 0, -1);
        NewAccount(s, chart.ledger, holder, "Q2", none, 0, -1);
        s.Commit();
    }
    auto exists = [&](int id) {
        TLedgerSession s(Db());
        return Id(s.Value("select count(*) from ACCOUNT where ID = ?", {Int(id)})) == 1;
    };
    auto gid = [&](int id) {
        TLedgerSession s(Db());
        return Id(s.Value("select GID from ACCOUNT where ID = ?", {Int(id)}));
    };
    TAccountTreeLoader& loader = *AccountTreeLoaderInstance();
    int out = 0;

    EXPECT_FALSE(loader.DeleteNode(out, session->AccountRootId()));
    try {
        loader.DeleteNode(out, parent);
        ADD_FAILURE() << "an account with sub-accounts was deleted";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message(), "Sub accounts Exists");
    }
    EXPECT_TRUE(exists(parent));

    TDialogService::AnswerMessage(platform::ui::mrNo);
    EXPECT_FALSE(loader.DeleteNode(out, child));
    EXPECT_EQ(TDialogService::Shown().back().text, "Delete Account\nP1,");
    EXPECT_TRUE(exists(child));

    // One of several sub-accounts goes alone.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    out = 0;
    EXPECT_TRUE(loader.DeleteNode(out, second));
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(out, 0);

    // The only sub-account folds back: it takes its parent's place and
    // name, the parent account goes, and the parent's node stands for it.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    out = parent;
    EXPECT_TRUE(loader.DeleteNode(out, child));
    EXPECT_FALSE(exists(parent));
    EXPECT_TRUE(exists(child));
    EXPECT_EQ(gid(child), chart.accFolder);
    EXPECT_EQ(out, child);
    {
        TLedgerSession s(Db());
        EXPECT_EQ(s.Text("select NAME from ACCOUNT where ID = ?", {Int(child)}), "P");
    }

    // Below a plain folder an account is just deleted.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    out = 0;
    EXPECT_TRUE(loader.DeleteNode(out, Account(0)));
    EXPECT_FALSE(exists(Account(0)));
    EXPECT_EQ(out, 0);
}

TEST_F(AccountingWindowsTest, InsertingBelowALeafAccountHandsItsNodeTheFolderMadeInItsPlace)
{
    RegisterAccountPropDialog();
    TAccountTreeLoader& loader = *AccountTreeLoaderInstance();
    auto answer = [](const char* name, const char* title) {
        platform::ui::TCustomForm::AnswerModal([name, title](platform::ui::TCustomForm& form) {
            auto& dialog = dynamic_cast<TfmAccountProp&>(form);
            dialog.edName->SetText(name);
            dialog.edTitle->SetText(title);
            dialog.btOK->Click();
        });
    };
    auto gid = [&](int id) {
        TLedgerSession s(Db());
        return Id(s.Value("select GID from ACCOUNT where ID = ?", {Int(id)}));
    };
    objects::TGroupInfo node;
    node.ID = Account(0);
    node.LoaderClass = &loader;
    std::string text;
    answer("A0-1", "Cash desk");
    EXPECT_EQ(loader.InsertNode(chart.ledger, nullptr, 0, node, text), Account(0))
        << "the account keeps its id below the folder";
    EXPECT_EQ(text, "A0-1,Cash desk");
    ASSERT_NE(node.ID, Account(0));
    EXPECT_EQ(gid(Account(0)), node.ID) << "the node stands for the folder, so Edit and Delete act on it";

    // A second sub-account goes beside the first; the node stays.
    const int folder = node.ID;
    answer("A0-2", "Bank");
    const int second = loader.InsertNode(chart.ledger, nullptr, 0, node, text);
    EXPECT_EQ(node.ID, folder);
    EXPECT_EQ(gid(second), folder);
    SetAccountPropDialog({});
}

TEST_F(AccountingWindowsTest, PropertiesDialogCreatesAnAccountWithTwoLevels)
{
    auto* dialog = new TfmAccountProp(nullptr);
    dialog->InitNew(chart.accFolder, chart.ledger);
    dialog->Show();
    EXPECT_EQ(dialog->pc->ActivePage(), dialog->ts[0]);
    EXPECT_TRUE(dialog->tsAmount->TabVisible());
    EXPECT_FALSE(dialog->ts[1]->TabVisible());
    EXPECT_FALSE(dialog->cbQty1->Enabled());

    dialog->edName->SetText("S1");
    dialog->edTitle->SetText("Stock");
    dialog->cbt[0]->SetChecked(true);
    // A used level without a type blocks OK: its page shows, nothing is written.
    dialog->btOK->Click();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->pc->ActivePage(), dialog->ts[0]);
    Pick(dialog->cbType[0], chart.levelFolder[0]);
    dialog->cbn[0]->SetChecked(true);
    EXPECT_TRUE(dialog->ts[1]->TabVisible());
    EXPECT_TRUE(dialog->tsGeneral->TabVisible());
    EXPECT_FALSE(dialog->tsAmount->TabVisible());
    dialog->cbt[1]->SetChecked(true);
    Pick(dialog->cbType[1], chart.levelFolder[1]);
    dialog->cbsTitle[1]->SetChecked(false);
    dialog->cbsNumber[1]->SetChecked(true);
    dialog->cbQty1->SetChecked(true);
    // The move-to pickers are for existing accounts only.
    EXPECT_FALSE(dialog->edObj[0]->Enabled());
    dialog->pc->SetActivePage(dialog->ts[1]);
    Shot(*dialog, "account-properties.png");
    dialog->btOK->Click();
    EXPECT_FALSE(dialog->Visible());
    const int id = dialog->NewAccount();
    ASSERT_NE(id, 0);
    {
        TLedgerSession s(Db());
        EXPECT_EQ(s.Rows("select GID, GID1, GID2, GID3, Flags, LevelFields from ACCOUNT where ID = ?", {Int(id)}),
            (std::vector<Row>{{double(chart.accFolder), double(chart.levelFolder[0]), double(chart.levelFolder[1]), 0,
                double(1 | 8), double(0x6 | (0xC << 4))}}));
        EXPECT_EQ(s.Text("select NAME from ACCOUNT where ID = ?", {Int(id)}), "S1");
    }
    delete dialog;

    // Editing it: unchecking level 1 takes level 2, the quantities and the
    // level pages with it; Cancel writes nothing.
    dialog = new TfmAccountProp(nullptr);
    bool isLink = true;
    ASSERT_TRUE(dialog->LoadAccount(id, isLink));
    EXPECT_FALSE(isLink);
    dialog->Show();
    EXPECT_EQ(dialog->edName->Text(), "S1");
    EXPECT_TRUE(dialog->cbt[1]->Checked());
    EXPECT_FALSE(dialog->cbType[0]->Enabled());
    EXPECT_TRUE(dialog->cbQty1->Checked());
    dialog->cbt[0]->SetChecked(false);
    EXPECT_FALSE(dialog->cbt[1]->Checked());
    EXPECT_FALSE(dialog->cbQty1->Checked());
    EXPECT_FALSE(dialog->ts[1]->TabVisible());
    EXPECT_TRUE(dialog->tsAmount->TabVisible());
    dialog->btCancel->Click();
    delete dialog;

    // Making the optional level 2 required needs a move-to object.
    dialog = new TfmAccountProp(nullptr);
    ASSERT_TRUE(dialog->LoadAccount(id, isLink));
    dialog->Show();
    dialog->cbn[1]->SetChecked(true);
    EXPECT_TRUE(dialog->edObj[1]->Enabled());
    dialog->btOK->Click();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->pc->ActivePage(), dialog->ts[1]);
    Pick(dialog->edObj[1], Obj(2, 0));
    dialog->btOK->Click();
    EXPECT_FALSE(dialog->Visible());
    {
        TLedgerSession s(Db());
        EXPECT_EQ(s.Value("select Flags from ACCOUNT where ID = ?", {Int(id)}), 1);
    }
    delete dialog;
}

// The first sub-account below an account with levels is that account moved
// below a copy: the dialog shows its levels, fixed, and OK keeps its
// entries' level objects and its level balances.
TEST_F(AccountingWindowsTest, PropertiesDialogForTheFirstSubAccountKeepsTheAccountsLevels)
{
    {
        TLedgerService ledger(*session->DB);
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, 12);
        e.dr = {Account(1), {Obj(1, 2), 0, 0}, 0, 0, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = 25;
        ledger.SaveEntry(e);
    }
    const std::vector<Row> entries = Trn();
    auto balances = [&] {
        TLedgerSession s(Db());
        return s.Rows("select xDate, Obj1, Obj2, Obj3, xSum from Detail where ACCN = ? order by 1, 2",
                      {Int(Account(1))});
    };
    const std::vector<Row> before = balances();

    TfmAccountProp dialog(nullptr);
    dialog.InitNew(Account(1), chart.ledger);
    dialog.Show();
    EXPECT_TRUE(dialog.cbt[0]->Checked());
    EXPECT_FALSE(dialog.cbt[0]->Enabled());
    EXPECT_FALSE(dialog.cbn[0]->Enabled());
    EXPECT_EQ(dialog.cbType[0]->CurrentID(), chart.levelFolder[0]);
    EXPECT_TRUE(dialog.cbQty1->Checked());
    EXPECT_TRUE(dialog.tsGeneral->TabVisible());
    dialog.edName->SetText("A1-1");
    dialog.edTitle->SetText("Goods in stock");
    Shot(dialog, "account-properties-first-sub-account.png");
    dialog.btOK->Click();
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(dialog.NewAccount(), Account(1));
    EXPECT_NE(dialog.AccountField(), Account(1));
    EXPECT_EQ(Trn(), entries);
    EXPECT_EQ(balances(), before);
    TLedgerSession s(Db());
    EXPECT_EQ(s.Rows("select GID, GID1, Flags from ACCOUNT where ID = ?", {Int(Account(1))}),
              (std::vector<Row>{{double(dialog.AccountField()), double(chart.levelFolder[0]),
                                 double(AccQty1 | AccEmpty1)}}));
}

// The opening balance typed for a new account without levels is its
// balance once the dialog is closed with OK, read as the user types numbers.
TEST_F(AccountingWindowsTest, PropertiesDialogOpensANewAccountWithTheTypedBalance)
{
    const char separator = platform::base::DecimalSeparator();
    platform::base::SetDecimalSeparator(',');
    struct Restore
    {
        char c;
        ~Restore() { platform::base::SetDecimalSeparator(c); }
    } restore{separator};
    TfmAccountProp dialog(nullptr);
    dialog.InitNew(chart.accFolder, chart.ledger);
    dialog.Show();
    ASSERT_TRUE(dialog.tsAmount->TabVisible());
    dialog.edName->SetText("S7");
    dialog.edTitle->SetText("Opened");
    // The amount shows with two decimals, as typed amounts are read.
    EXPECT_EQ(dialog.edSaldo->Text(), "0,00");
    dialog.edSaldo->SetText("1000,5");
    dialog.edSaldo->OnExit(dialog.edSaldo);
    EXPECT_EQ(dialog.edSaldo->Text(), "1000,50");
    dialog.btOK->Click();
    EXPECT_FALSE(dialog.Visible());
    ASSERT_NE(dialog.NewAccount(), 0);
    TLedgerService ledger(*session->DB);
    const int none[3] = {0, 0, 0};
    EXPECT_DOUBLE_EQ(ledger.BalanceAfter(dialog.NewAccount(), none, 0, DayOf(2030, 1, 1)).sum, 1000.50);
}

TEST_F(AccountingWindowsTest, PropertiesDialogShownModallyEndsWithOkOnceSaved)
{
    TfmAccountProp dialog(nullptr);
    dialog.InitNew(chart.accFolder, chart.ledger);
    platform::ui::TCustomForm::AnswerModal([&](platform::ui::TCustomForm&) {
        dialog.edName->SetText("S9");
        dialog.edTitle->SetText("Modal");
        dialog.btOK->Click();
    });
    EXPECT_EQ(dialog.ShowModal(), platform::ui::mrOk);
    EXPECT_NE(dialog.NewAccount(), 0);
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(AccountingWindowsTest, AccountPageSumsTheSubAccountsOfItsLedger)
{
    int parent = 0, sub1 = 0, sub2 = 0, foreign = 0;
    {
        TLedgerSession s(Db());
        const int none[3] = {0, 0, 0};
        parent = NewAccount(s, chart.ledger, chart.accFolder, "P", none, 0, -1);
        sub1 = NewAccount(s, chart.ledger, parent, "P1", none, 0, -1);
        sub2 = NewAccount(s, chart.ledger, parent, "P2", none, 0, -1);
        // An account of another ledger filed under the same parent.
        const int other = NewLedger(s, chart.currency, "Other ledger");
        foreign = NewAccount(s, other, parent, "X1", none, 0, -1);
        s.Exec("execute procedure KSN$UPDATE_TRANSLATE ?, 0, ?", {Int(parent), Str("Parent account")});
        s.Commit();
    }
    TLedgerService ledger(*session->DB);
    const int none[3] = {0, 0, 0};
    ledger.ChangeBalance(sub1, none, 0, {100, 0, 0}, {});
    ledger.ChangeBalance(foreign, none, 0, {5000, 0, 0}, {});
    TEntry e;
    e.doc = doc;
    e.date = DayOf(2026, 5, 12);
    e.dr = {sub2, {0, 0, 0}, 0, 0, 0};
    e.cr = {sub1, {0, 0, 0}, 0, 0, 0};
    e.sum = 30;
    ledger.SaveEntry(e);

    auto* form = new platform::ui::TForm(nullptr);
    form->SetBounds(0, 0, 480, 280);
    auto* page = new TfrAccountFrame(form);
    page->SetParent(form);
    page->SetAlign(platform::ui::alClient);
    page->Folder = parent;
    form->Show();
    page->LoadAccount(DayOf(2026, 5, 20));
    EXPECT_EQ(page->edAccName->Text(), "P");
    EXPECT_EQ(page->edTitle->Text(), "Parent account");
    EXPECT_EQ(page->edSaldo->Text(), "100.00");
    EXPECT_EQ(page->edDebet->Text(), "30.00");
    EXPECT_EQ(page->edKredit->Text(), "30.00");
    EXPECT_EQ(page->edItogo->Text(), "100.00");
    EXPECT_EQ(page->lb1->Caption(), "Dr");
    EXPECT_NE(page->grSaldo->Caption().find("Start"), std::string::npos);
    Shot(*form, "account-page.png");

    // A leaf account shows its own balance.
    page->Folder = sub1;
    page->LoadAccount(DayOf(2026, 5, 20));
    EXPECT_EQ(page->edSaldo->Text(), "100.00");
    EXPECT_EQ(page->edKredit->Text(), "30.00");
    EXPECT_EQ(page->edItogo->Text(), "70.00");

    // A credit balance shows as read, with its side beside it.
    ledger.ChangeBalance(sub2, none, 0, {-250, 0, 0}, {});
    page->Folder = sub2;
    page->LoadAccount(DayOf(2026, 5, 20));
    EXPECT_EQ(page->edSaldo->Text(), "-250.00");
    EXPECT_EQ(page->lb1->Caption(), "Cr");
    EXPECT_EQ(page->edDebet->Text(), "30.00");
    EXPECT_EQ(page->edItogo->Text(), "-220.00");
    EXPECT_EQ(page->lb2->Caption(), "Cr");

    // The balance box stays between 226 and 400 wide and 134 high.
    for (const auto& [w, h, bw, bh] : std::vector<std::array<int, 4>>{{900, 600, 400, 0}, {100, 80, 226, 134}}) {
        page->SetAlign(platform::ui::alNone);
        page->SetBounds(0, 0, w, h);
        page->LayOut();
        EXPECT_EQ(page->grSaldo->Width(), bw);
        if (bh) {
            EXPECT_EQ(page->grSaldo->Height(), bh);
        }
    }

    // The accounts root and a folder that is no account show no page.
    page->Folder = session->AccountRootId();
    page->ShowFrame();
    EXPECT_FALSE(page->Visible());
    page->Folder = chart.accFolder;
    page->SetVisible(true);
    page->LoadAccount(DayOf(2026, 5, 20));
    EXPECT_FALSE(page->Visible());
    delete form;
}

TEST_F(AccountingWindowsTest, DetailWindowListsSumsAndDrillsDown)
{
    // A3 (levels 1-3): two level-1 objects with entries in May.
    TLedgerService ledger(*session->DB);
    auto post = [&](int o1, int o2, int o3, double sum) {
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, 12);
        e.dr = {Account(3), {o1, o2, o3}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        ledger.SaveEntry(e);
    };
    {
        // Level fields unset: Title and Date on every level.
        TLedgerSession s(Db());
        s.Exec("update ACCOUNT set LevelFields = null where ID = ?", {Int(Account(3))});
        s.Commit();
    }
    post(Obj(1, 0), Obj(2, 0), Obj(3, 0), 100);
    post(Obj(1, 0), Obj(2, 1), Obj(3, 1), 20);
    post(Obj(1, 1), Obj(2, 0), Obj(3, 0), 5);

    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, DayOf(2026, 5, 20));
    TfrAccountDetail& f = *w->AccDetail;
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(w->Caption(), "A3,,,");
    EXPECT_EQ(f.tb->RecordCount(), 2);
    std::string footer;
    for (int i = 0; i < f.Grid->VisibleColumnCount(); ++i)
        if (f.Grid->VisibleColumn(i)->FieldName() == "CUR_SUM")
            footer = f.Grid->VisibleColumn(i)->FooterText();
    EXPECT_EQ(footer, "125.00");
    EXPECT_TRUE(f.tb->FindField("CUR_QTY1")->Visible());
    EXPECT_FALSE(f.tb->FindField("OBJ")->Visible());

    // The summary of the first level-1 object.
    ASSERT_TRUE(f.tb->Locate("OBJ", platform::base::TVariant(Obj(1, 0))));
    f.imMoreInfo->Click();
    EXPECT_TRUE(f.pnDetail->Visible());
    EXPECT_TRUE(f.SummaryTimer->Enabled());
    f.ReadSummary();
    EXPECT_FALSE(f.SummaryTimer->Enabled());
    EXPECT_EQ(f.pnSum->Caption(), "0.00");
    EXPECT_EQ(f.pnDebit->Caption(), "120.00");
    EXPECT_EQ(f.pnQD1->Caption(), "2.000");
    EXPECT_EQ(f.pnPD1->Caption(), "60.00");
    Shot(*w, "account-detail.png");

    // Drill-down: a second window one level deeper, then the deepest level.
    f.UpdateMenu();
    ASSERT_TRUE(f.imDetail->Enabled());
    f.imDetail->Click();
    auto* deeper = dynamic_cast<TfmDetail*>(forms->Forms().back());
    ASSERT_NE(deeper, nullptr);
    ASSERT_NE(deeper, w);
    EXPECT_EQ(deeper->AccDetail->Query.Obj[0], Obj(1, 0));
    EXPECT_EQ(deeper->AccDetail->tb->RecordCount(), 2);
    ASSERT_TRUE(deeper->AccDetail->tb->Locate("OBJ", platform::base::TVariant(Obj(2, 1))));
    deeper->AccDetail->UpdateMenu();
    deeper->AccDetail->imDetail->Click();
    auto* deepest = dynamic_cast<TfmDetail*>(forms->Forms().back());
    ASSERT_NE(deepest, deeper);
    EXPECT_EQ(deepest->AccDetail->tb->RecordCount(), 1);
    EXPECT_EQ(deepest->AccDetail->tb->FieldByName("CUR_SUM").AsFloat(), 20);
    deepest->AccDetail->UpdateMenu();
    EXPECT_FALSE(deepest->AccDetail->imDetail->Enabled());
    int account = 0, path[3];
    ASSERT_TRUE(deepest->AccDetail->RowPath(account, path));
    EXPECT_EQ(path[0], Obj(1, 0));
    EXPECT_EQ(path[1], Obj(2, 1));
    EXPECT_EQ(path[2], Obj(3, 1));

    // The calendar's new date reaches the window: June has no turnover, so
    // the rows are May's closing balances.
    ASSERT_TRUE(w->SetActiveDate(chart.ledger, DayOf(2026, 6, 3)));
    EXPECT_EQ(f.Query.Date, DayOf(2026, 6, 3));
    EXPECT_EQ(f.tb->RecordCount(), 2);
    EXPECT_EQ(f.tb->FieldByName("OBJ").AsInteger(), Obj(1, 0));

    // Object mode: the level-1 object over the accounts using it.
    TfmDetail* o = TfmDetail::ShowObjectDetail(nullptr, chart.ledger, Obj(1, 1), DayOf(2026, 5, 20));
    EXPECT_EQ(o->AccDetail->tb->RecordCount(), 1);
    EXPECT_EQ(o->AccDetail->tb->FieldByName("CUR_SUM").AsFloat(), 5);
    EXPECT_NE(o->Caption().find("Detail of"), std::string::npos);
}

// Each row's unit prices: amount over quantity, 0 without a quantity; shown
// only where the account counts that quantity.
TEST_F(AccountingWindowsTest, DetailWindowShowsUnitPricesOfTheCountedQuantities)
{
    {
        TLedgerSession s(Db());
        // Level fields unset: the objects' titles are shown beside the prices.
        s.Exec("update ACCOUNT set Flags = ?, LevelFields = null where ID = ?",
               {Int(AccQty1 | AccQty2), Int(Account(3))});
        s.Commit();
    }
    TLedgerService ledger(*session->DB);
    auto post = [&](int o1, double sum, double qty1, double qty2) {
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, 12);
        e.dr = {Account(3), {o1, Obj(2, 0), Obj(3, 0)}, 0, qty1, qty2};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        ledger.SaveEntry(e);
    };
    post(Obj(1, 0), 90, 3, 0);
    post(Obj(1, 1), 10, 4, 5);

    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, DayOf(2026, 5, 20));
    TfrAccountDetail& f = *w->AccDetail;
    struct PriceRow
    {
        const char* name;
        int obj;
        double price1, price2;
        const char* shown1;
    };
    const PriceRow rows[] = {{"no second quantity", Obj(1, 0), 30, 0, "30.000"},
                             {"both quantities", Obj(1, 1), 2.5, 2, "2.500"}};
    for (const PriceRow& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(f.tb->Locate("OBJ", platform::base::TVariant(r.obj)));
        EXPECT_DOUBLE_EQ(f.tb->FieldByName("PRICE1").AsFloat(), r.price1);
        EXPECT_DOUBLE_EQ(f.tb->FieldByName("PRICE2").AsFloat(), r.price2);
        EXPECT_EQ(f.tb->FieldByName("PRICE1").DisplayText(), r.shown1);
    }
    const struct
    {
        const char* name;
        const char* label;
    } columns[] = {{"PRICE1", "Price"}, {"PRICE2", "Price 2"}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.name);
        platform::data::TField* field = f.tb->FindField(c.name);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->Visible());
        EXPECT_EQ(field->DisplayLabel(), c.label);
        EXPECT_EQ(field->DisplayWidth(), 10);
    }
    Shot(*w, "account-detail-prices.png");

    // Quantity 2 no longer counted: its price goes with its column.
    {
        TLedgerSession s(Db());
        s.Exec("update ACCOUNT set Flags = ? where ID = ?", {Int(AccQty1), Int(Account(3))});
        s.Commit();
    }
    f.RefreshData();
    EXPECT_TRUE(f.tb->FieldByName("PRICE1").Visible());
    EXPECT_FALSE(f.tb->FieldByName("PRICE2").Visible());
    EXPECT_FALSE(f.tb->FieldByName("CUR_QTY2").Visible());
}

// A window the detail frame takes for an explorer.
class TExplorerHost : public platform::ui::TForm, public objects::IExplorerWindow
{
public:
    TExplorerHost() : platform::ui::TForm(nullptr) {}
    platform::base::TDateTime CurrentDate() const override { return 0; }
    int CurrentLedger() const override { return 0; }
    bool EditMode() const override { return false; }
    void SetEditMode(bool) override {}
    void EnableFolderItems(bool) override {}
    void ShowOpenItem(bool) override {}
    void ShowLeftPane(bool) override {}
    objects::TExplTabContainer* LeftContainer() override { return nullptr; }
    void PlacementChanged() override {}
    void ClickPrint() override { ++prints; }
    int prints = 0;
};

TEST_F(AccountingWindowsTest, DetailFrameInAnExplorerAnswersItsButtonsAndMenu)
{
    {
        // Level fields unset: the rows show their objects' titles.
        TLedgerSession s(Db());
        s.Exec("update ACCOUNT set LevelFields = null where ID = ?", {Int(Account(3))});
        s.Commit();
    }
    TLedgerService ledger(*session->DB);
    for (int n : {0, 1}) {
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, 12);
        e.dr = {Account(3), {Obj(1, n), Obj(2, 0), Obj(3, 0)}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = 10 + n;
        ledger.SaveEntry(e);
    }
    TExplorerHost host;
    host.SetBounds(0, 0, 640, 420);
    auto* f = new TfrAccountDetail(&host);
    f->SetParent(&host);
    f->SetAlign(platform::ui::alClient);
    f->HostForm = &host;
    f->Query.ACCN = Account(3);
    f->Query.Date = DayOf(2026, 5, 20);
    host.Show();
    f->OpenDetail(true);
    ASSERT_EQ(f->tb->RecordCount(), 2);
    const int32_t mask = f->GetAllowedActions();
    for (int32_t bit : {objects::cmd::FindEnabled, objects::cmd::NextEnabled, objects::cmd::PriorEnabled})
        EXPECT_NE(mask & bit, 0);

    // The tool buttons: Find asks, Search Next and Search Prior walk on.
    auto rowObject = [&] { return f->tb->FieldByName("OBJ").AsInteger(); };
    objects::FreeFindLine();
    platform::ui::TCustomForm::AnswerModal([](platform::ui::TCustomForm&) {
        objects::FindLine()->SetText("goods");
        objects::FindLine()->Accept();
    });
    f->Find();
    EXPECT_EQ(platform::ui::TCustomForm::PendingModalAnswers(), 0) << "the find dialog was shown";
    EXPECT_EQ(rowObject(), Obj(1, 0));
    f->FindNext();
    EXPECT_EQ(rowObject(), Obj(1, 1));
    f->FindPrior();
    EXPECT_EQ(rowObject(), Obj(1, 0));
    f->ShowFilter();
    EXPECT_TRUE(TDialogService::Shown().empty()) << "the filter has no action here";
    objects::FreeFindLine();

    host.SetActiveControl(nullptr);
    f->FocusContent();
    EXPECT_EQ(host.ActiveControl(), f->Grid);

    // "Print Detail" prints through the explorer's print button.
    f->imPrintDetail->Click();
    EXPECT_EQ(host.prints, 1);

    // The row's object: its properties (Alt+Enter) and an explorer on it.
    std::vector<std::string> opened;
    objects::FrameServices().ShowProperties = [&](platform::ui::TCustomForm* caller, int id) {
        opened.push_back("properties " + std::to_string(id) + (caller == &host ? " from the host" : ""));
    };
    objects::FrameServices().ExploreObject = [&](platform::ui::TCustomForm* caller, int id) {
        opened.push_back("explorer " + std::to_string(id) + (caller == &host ? " from the host" : ""));
    };
    f->UpdateMenu();
    ASSERT_TRUE(f->imObjectProperties->Enabled());
    EXPECT_EQ(f->imObjectProperties->ShortCut(), platform::ui::TextToShortCut("Alt+Enter"));
    f->imObjectProperties->Click();
    f->imObjectDetail->Click();
    const std::string id = std::to_string(Obj(1, 0));
    EXPECT_EQ(opened, (std::vector<std::string>{"properties " + id + " from the host", "explorer " + id + " from the host"}));
    EXPECT_TRUE(forms->Forms().empty()) << "no detail window instead of the explorer";
    objects::FrameServices() = objects::TFrameServices();
}

// The engine for one test; stopped however the test ends.
struct TDetailScriptHost : script::test::TScriptHost
{
    TDetailScriptHost()
    {
        Start();
        RegisterDetailScriptClass();
    }
    ~TDetailScriptHost() { Stop(); }
    void Set(const std::string& name, script::TEvalValue value)
    {
        eval->Variables.AddVariable(name)->SetValue(nullptr, nullptr, value, true);
    }
};

TEST_F(AccountingWindowsTest, DetailScriptClassSetsItsOwnDateAndReadsRowsOnly)
{
    // A3: one level-1 object with 100 in May and 50 more in June.
    TLedgerService ledger(*session->DB);
    auto post = [&](double date, double sum) {
        TEntry e;
        e.doc = doc;
        e.date = date;
        e.dr = {Account(3), {Obj(1, 0), Obj(2, 0), Obj(3, 0)}, 0, 0, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        ledger.SaveEntry(e);
    };
    post(DayOf(2026, 5, 12), 100);
    post(DayOf(2026, 6, 10), 50);
    // Another detail window of the same ledger keeps its own date.
    TfmDetail* other = TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, DayOf(2026, 5, 20));

    TDetailScriptHost host;
    host.Set("MAY", script::TEvalValue::FromDate(DayOf(2026, 5, 20)));
    host.Set("JUNE", script::TEvalValue::FromDate(DayOf(2026, 6, 20)));
    host.Set("ACC", script::TEvalValue::FromNumber(Account(3)));
    host.eval->Variables.AddVariable("D");
    host.eval->Variables.AddVariable("A");
    host.Script("D := CREATE('Detail')\nD.Account := ACC\nD.Date := MAY\nD.Show()");
    auto* w = dynamic_cast<TfmDetail*>(forms->Forms().back());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w, other);
    ASSERT_TRUE(w->AccDetail->tb->Active());
    ASSERT_TRUE(w->AccDetail->tb->Locate("OBJ", platform::base::TVariant(Obj(1, 0))));

    const std::string obj1 = std::to_string(Obj(1, 0));
    const script::test::TextCase cases[] = {
        {"RETURN D.Account = ACC", ".T."},
        {"RETURN D.Date = MAY .AND. D.Date() = MAY", ".T."},
        {"RETURN D.Obj1 + D.Obj2 + D.Obj3", "0"},
        {"RETURN D->OBJ", obj1.c_str()},
        {"RETURN D->CUR_SUM", "100"},
        // The method with a date moves the window's date and reads the list
        // again: June's closing balance.
        {"RETURN D.Date(JUNE) = JUNE .AND. D.Date = JUNE", ".T."},
        {"RETURN D->CUR_SUM", "150"},
        // Rows are read-only; a refused write leaves the row as it was.
        {"D->CUR_SUM := 1", "Variable \"CUR_SUM\"\n for read only"},
        {"D->OBJ := 1", "Variable \"OBJ\"\n for read only"},
        {"RETURN D->CUR_SUM", "150"},
        // The property sets the date as the method does.
        {"D.Date := MAY\nRETURN D->CUR_SUM", "100"},
        // "OnOk" keeps what it was given, apart from the variable.
        {"A := 'done'\nD.OnOk := A\nA := 'other'\nRETURN D.OnOk", "done"},
        {"D.OnOk := {|| 6 * 7}\nRETURN EVAL(D.OnOk)", "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.Outcome(c.text), c.expected);
    }
    EXPECT_EQ(w->AccDetail->Query.Date, DayOf(2026, 5, 20));
    EXPECT_EQ(w->lbDate->Caption(), platform::base::DateToStr(DayOf(2026, 5, 20)));
    EXPECT_EQ(other->AccDetail->Query.Date, DayOf(2026, 5, 20));
    host.Script("D.Date(JUNE)");
    EXPECT_EQ(other->AccDetail->Query.Date, DayOf(2026, 5, 20)) << "only the script's window moves";
    EXPECT_EQ(other->AccDetail->tb->FieldByName("CUR_SUM").AsFloat(), 100);
    // Nothing was written to the ledger.
    TLedgerSession s(Db());
    EXPECT_EQ(s.Rows("select xSum from TRN").size(), 2u);
}

TEST_F(AccountingWindowsTest, DetailSelectionRunsOnOkAndTellsTheTarget)
{
    TLedgerService ledger(*session->DB);
    TEntry e;
    e.doc = doc;
    e.date = DayOf(2026, 5, 12);
    e.dr = {Account(3), {Obj(1, 0), Obj(2, 0), Obj(3, 0)}, 0, 0, 0};
    e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
    e.sum = 100;
    ledger.SaveEntry(e);

    TDetailScriptHost host;
    host.loader->AddClass("Target", "Object");
    host.loader->AddProcedure("Target", "_AFTEREDIT", "", "LOG := LOG + 'after;'");
    host.loader->AddClass("Plain", "Object");
    host.Set("MAY", script::TEvalValue::FromDate(DayOf(2026, 5, 20)));
    host.Set("ACC", script::TEvalValue::FromNumber(Account(3)));
    for (const char* name : {"D", "X", "LOG"})
        host.eval->Variables.AddVariable(name);

    struct Case
    {
        const char* target;   // what X holds when RunSelect runs
        const char* onOk;
        const char* log;      // after OK
    };
    const Case cases[] = {
        {"CREATE('Target')", "{|| LOG := LOG + 'ok;' + STR(D->CUR_SUM, 3)}", "ok;100after;"},
        // A class without "_AFTEREDIT" gets no call; a plain value is no target.
        {"CREATE('Plain')", "{|| LOG := LOG + 'ok;'}", "ok;"},
        {"0", "{|| LOG := LOG + 'ok;'}", "ok;"},
        // Without an OK action only the target hears of it.
        {"CREATE('Target')", "NIL", "after;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + std::string(" / ") + c.onOk);
        host.Script(std::string("LOG := ''\nX := ") + c.target +
                    "\nD := CREATE('Detail')\nD.Account := ACC\nD.Date := MAY\nD.OnOk := " + c.onOk +
                    "\nD.RunSelect()");
        auto* w = dynamic_cast<TfmDetail*>(forms->Forms().back());
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Visible());
        EXPECT_TRUE(w->pnBottom->Visible());
        EXPECT_FALSE(w->AccDetail->imDetail->Default());
        EXPECT_EQ(w->AccDetail->imDetail->ShortCut(), 0) << "Enter confirms instead of drilling down";
        EXPECT_FALSE(w->AccDetail->Grid->HasOption(platform::grid::dgMultiSelect)) << "one row is picked";
        ASSERT_TRUE(w->AccDetail->tb->Locate("OBJ", platform::base::TVariant(Obj(1, 0))));
        EXPECT_EQ(host.Outcome("RETURN LOG"), "") << "nothing runs before OK";
        w->btOK->Click();
        EXPECT_EQ(host.Outcome("RETURN LOG"), c.log);
        EXPECT_FALSE(w->Visible());

        // The window handed out again browses: no panel, Enter drills down,
        // no OK action left.
        TfmDetail* again = TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, DayOf(2026, 5, 20));
        ASSERT_EQ(again, w);
        EXPECT_FALSE(w->pnBottom->Visible());
        EXPECT_TRUE(w->AccDetail->imDetail->Default());
        EXPECT_EQ(w->AccDetail->imDetail->ShortCut(), platform::ui::TextToShortCut("Enter"));
        EXPECT_TRUE(w->AccDetail->Grid->HasOption(platform::grid::dgMultiSelect));
        EXPECT_EQ(w->OnOkValue.Type, script::evNull);
        EXPECT_EQ(w->SelectTarget.Type, script::evNull);
        w->Close();
    }
}

TEST_F(AccountingWindowsTest, DetailFrameDeclaresTheOuterLevelsForScripts)
{
    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(3), Obj(1, 0), Obj(2, 0), 0, DayOf(2026, 5, 20));
    script::TPrivateVariables vars;
    w->AccDetail->SetVariables(vars);
    ASSERT_NE(vars.FindVar("LEVEL1"), nullptr);
    ASSERT_NE(vars.FindVar("LEVEL2"), nullptr);
    EXPECT_EQ(vars.FindVar("LEVEL1")->Cell().Number, Obj(1, 0));
    EXPECT_EQ(vars.FindVar("LEVEL2")->Cell().Number, Obj(2, 0));

    // A variable a script declared keeps its value; an empty level declares nothing.
    script::TPrivateVariables own;
    script::TVariable* mine = own.AddVariable("LEVEL1");
    w->Close();
    w = TfmDetail::ShowAccountDetail(nullptr, Account(3), Obj(1, 0), 0, 0, DayOf(2026, 5, 20));
    w->AccDetail->SetVariables(own);
    EXPECT_EQ(own.FindVar("LEVEL1"), mine);
    EXPECT_EQ(mine->Cell().Type, script::evNull);
    EXPECT_EQ(own.Find("LEVEL2"), nullptr);
    w->Close();
}

} // namespace
} // namespace orv::accounting
