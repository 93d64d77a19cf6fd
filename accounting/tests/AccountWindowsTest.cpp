// The account windows on the offscreen platform, on a session connected to
// a fresh database with a small chart of accounts: the account lists and
// tree, deleting and inserting accounts, the properties dialog and the
// account page's sums.

#include "accounting/LedgerService.h"
#include "accounting/TAccountTreeLoader.h"
#include "accounting/TfmAccountProp.h"
#include "accounting/TfmTransactions.h"
#include "accounting/TfrAccountFrame.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "objects/FrameServices.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;
using platform::ui::TDialogService;

// The fixture supplies the connected session, the chart and the helpers used below, such as
// Account, Obj, DayOf, Pick, Shot and Trn.
class AccountWindowsTest : public test::AccountingWindowsFixture
{
};

// A filter screen that answers with fixed level objects.
class TAnsweringFilter : public ITransactionFilterScreen
{
public:
    // Levels are counted from 1, so level n answers objects[n - 1].
    int LevelObject(int level) const override { return objects[level - 1]; }
    // It reports confirmation every time, records the first fixed level object and writes from
    // into the start date, leaving the end date as it was.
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
    // -1 is no object id, so a later 0 shows that Execute ran and was handed an unfixed level 1.
    int fixed = -1;
};

TEST_F(AccountWindowsTest, AccountListsShowOneSideAndOfferNoEditing)
{
    TLedgerService service(Db());
    // Each entry debits A1 with the given level-1 object and credits A0 with no objects.
    auto entry = [&](int document, int day, int o1, double sum) {
        TEntry e;
        e.doc = document;
        e.date = DayOf(2026, 5, day);
        e.dr = {Account(1), {o1, 0, 0}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        service.SaveEntry(e);
    };
    // The entries fall on 3, 5 and 20 May; only the one on the 3rd belongs to doc.
    entry(doc, 3, Obj(1, 0), 10);
    entry(other, 5, Obj(1, 1), 20);
    entry(other, 20, Obj(1, 0), 40);

    TfmTransactions* list = TfmTransactions::ShowDebitTransactions(nullptr, Account(1), 0, 0, 0, DayOf(2026, 5, 4),
                                                                   DayOf(2026, 5, 31));
    EXPECT_EQ(list->Caption(), "Transactions of Dr A1");
    // The period runs from 4 May, so the entry on the 3rd drops out and the ones on the 5th and
    // 20th remain.
    EXPECT_EQ(list->tb->RecordCount(), 2);
    EXPECT_FALSE(list->imInsert->Enabled());
    EXPECT_FALSE(list->imEdit->Enabled());
    EXPECT_FALSE(list->imDelete->Enabled());
    // Without a filter screen there is nothing to filter with.
    EXPECT_FALSE(list->imFilter->Enabled());
    // Every row debits the same account, so the debit name column stays hidden.
    EXPECT_FALSE(list->tb->FieldByName("DR_NAME").Visible());
    EXPECT_TRUE(list->tb->FieldByName("ODV1").Visible());
    EXPECT_EQ(list->tb->FieldByName("CR_NAME").DisplayLabel(), "Credit");
    // Object Detail opens the row's document in an explorer that has the
    // list as its caller.
    std::vector<std::pair<platform::ui::TCustomForm*, int>> explored;
    // The explorer hook is replaced to record each call, and it is reset to a default
    // TFrameServices right after the click so no other test sees it.
    objects::FrameServices().ExploreObject = [&](platform::ui::TCustomForm* caller, int id) {
        explored.emplace_back(caller, id);
    };
    // The popup handler runs first, as when the menu opens, and the item is checked as enabled
    // only after it.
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
    // With level 1 fixed to Obj(1, 0) and no dates, the entries on the 3rd and the 20th match and
    // the one on the 5th does not.
    EXPECT_EQ(list->tb->RecordCount(), 2);
    EXPECT_FALSE(list->tb->FieldByName("ODV1").Visible());
    EXPECT_TRUE(list->tb->FieldByName("ODV2").Visible());
    list->Close();

    // The credit side of the same account lists nothing.
    list = TfmTransactions::ShowCreditTransactions(nullptr, Account(1), 0, 0, 0, 0, 0);
    EXPECT_EQ(list->Caption(), "Transactions of Cr A1");
    // Every entry credits A0, so A1 has no credit rows.
    EXPECT_TRUE(list->tb->IsEmpty());
    list->Close();

    // With a filter screen: its period and level objects apply, and a level
    // 2 without level 1 is ignored with a note.
    auto screen = std::make_unique<TAnsweringFilter>();
    TAnsweringFilter* answer = screen.get();
    // The factory moves the screen out once; from then on the test reaches it only through answer.
    SetTransactionFilterFactory([&screen] { return std::move(screen); });
    // Each delete removes the form from the list, so taking the last form each time empties it and
    // the list below opens as a new window.
    while (!forms->Forms().empty())
        delete forms->Forms().back();
    list = TfmTransactions::ShowDebitTransactions(nullptr, Account(1), 0, 0, 0, 0, 0);
    // The factory is reset right after the list is made; the list keeps the screen it already
    // took.
    SetTransactionFilterFactory(nullptr);
    EXPECT_TRUE(list->imFilter->Enabled());
    // No period and no fixed object, so all three entries show.
    EXPECT_EQ(list->tb->RecordCount(), 3);
    answer->objects[0] = Obj(1, 1);
    answer->from = DayOf(2026, 5, 4);
    list->imFilter->Click();
    EXPECT_EQ(answer->fixed, 0);
    // Level 1 Obj(1, 1) from 4 May leaves only the entry on the 5th.
    EXPECT_EQ(list->tb->RecordCount(), 1);
    EXPECT_EQ(answer->note, "");
    answer->objects[0] = 0;
    answer->objects[1] = Obj(2, 0);
    list->imFilter->Click();
    // Level 2 alone is ignored and the start date stays 4 May, so the entries on the 5th and 20th
    // show.
    EXPECT_EQ(list->tb->RecordCount(), 2);
    EXPECT_EQ(answer->note, "Detail Level 2 is ignored: choose Detail Level 1 first.");
}

TEST_F(AccountWindowsTest, AccountTreeListsTheLedgersAccountsByName)
{
    ASSERT_NE(session->AccountRootId(), 0);
    TAccountTreeLoader& loader = *AccountTreeLoaderInstance();
    // The loader's child query runs in its own transaction; each row is checked for the columns
    // the tree reads and turned into its node text.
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
    // The node text joins an account's name and title with a comma.
    EXPECT_EQ(children(chart.accFolder, chart.ledger), (std::vector<std::string>{"A0,A0", "A1,A1", "A2,A2", "A3,A3"}));
    // No accounts belong to a ledger id this far past the chart's, so the folder has no children
    // for it.
    EXPECT_TRUE(children(chart.accFolder, chart.ledger + 100000).empty());

    // The account items of the explorer's menu follow the selection.
    platform::ui::TForm explorer(nullptr);
    // UpdateMenu is given only the explorer form, so the items get the names it looks up.
    auto* detail = new platform::ui::TMenuItem(&explorer);
    detail->SetName("imAccDetail");
    auto* shortcut = new platform::ui::TMenuItem(&explorer);
    shortcut->SetName("imShorcut");
    shortcut->SetEnabled(false);
    objects::TGroupInfo info;
    info.ID = Account(1);
    // With false, the detail item hides and the shortcut stays disabled; with true, both show
    // enabled.
    loader.UpdateMenu(&explorer, false, info);
    EXPECT_FALSE(detail->Visible());
    EXPECT_FALSE(shortcut->Enabled());
    loader.UpdateMenu(&explorer, true, info);
    EXPECT_TRUE(detail->Visible());
    EXPECT_TRUE(detail->Enabled());
    EXPECT_TRUE(shortcut->Enabled());
}

TEST_F(AccountWindowsTest, DeletingAnAccountDeletesItOrFoldsAnOnlySubAccountBack)
{
    // P gets one sub-account, P1, while Q gets two, Q1 and Q2, so both delete paths can be taken.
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
    // Each lookup opens a new session, so it sees only what deletes have committed.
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

    // The accounts root is refused without a question or an exception.
    EXPECT_FALSE(loader.DeleteNode(out, session->AccountRootId()));
    try {
        loader.DeleteNode(out, parent);
        ADD_FAILURE() << "an account with sub-accounts was deleted";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message(), "Sub accounts Exists");
    }
    EXPECT_TRUE(exists(parent));

    // The answer is queued before the question is asked; with No, nothing is deleted.
    TDialogService::AnswerMessage(platform::ui::mrNo);
    EXPECT_FALSE(loader.DeleteNode(out, child));
    EXPECT_EQ(TDialogService::Shown().back().text, "Delete Account\nP1,");
    EXPECT_TRUE(exists(child));

    // One of several sub-accounts goes alone.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    // Deleting Q1 leaves Q2 under Q, so nothing folds and out stays 0.
    out = 0;
    EXPECT_TRUE(loader.DeleteNode(out, second));
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(out, 0);

    // The only sub-account folds back: it takes its parent's place and
    // name, the parent account goes, and the parent's node stands for it.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    // Out starts as the parent's node; folding P1 back removes P, and out turns into P1's id with
    // P1 now filed under accFolder and named P.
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
    // A0 sits straight under the accounts folder, so it is only deleted and out stays 0.
    EXPECT_TRUE(loader.DeleteNode(out, Account(0)));
    EXPECT_FALSE(exists(Account(0)));
    EXPECT_EQ(out, 0);
}

TEST_F(AccountWindowsTest, InsertingBelowALeafAccountHandsItsNodeTheFolderMadeInItsPlace)
{
    // InsertNode shows the registered properties dialog; the registration is cleared at the end of
    // the test.
    RegisterAccountPropDialog();
    TAccountTreeLoader& loader = *AccountTreeLoaderInstance();
    // Each answer is queued for the next modal dialog: it fills in the name and title and presses
    // OK.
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
    // Inserting below the leaf A0 returns A0's own id, files A0 under a new folder, and moves
    // node.ID to that folder.
    EXPECT_EQ(loader.InsertNode(chart.ledger, nullptr, 0, node, text), Account(0))
        << "the account keeps its id below the folder";
    EXPECT_EQ(text, "A0-1,Cash desk");
    ASSERT_NE(node.ID, Account(0));
    EXPECT_EQ(gid(Account(0)), node.ID) << "the node stands for the folder, so Edit and Delete act on it";

    // A second sub-account goes beside the first; the node stays.
    const int folder = node.ID;
    answer("A0-2", "Bank");
    // The node already stands for a folder, so the new account is filed beside A0 and node.ID is
    // left alone.
    const int second = loader.InsertNode(chart.ledger, nullptr, 0, node, text);
    EXPECT_EQ(node.ID, folder);
    EXPECT_EQ(gid(second), folder);
    SetAccountPropDialog({});
}

TEST_F(AccountWindowsTest, PropertiesDialogCreatesAnAccountWithTwoLevels)
{
    auto* dialog = new TfmAccountProp(nullptr);
    // A new account in the accounts folder opens on the level-1 page with the amount page shown
    // and quantities disabled.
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
    // From here the level-2 and general pages show and the amount page hides.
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
        // The row holds both chosen level folders, no third level, and the flag and field values
        // the choices above produce.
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
    // isLink starts true so the check shows that LoadAccount wrote false for this account.
    ASSERT_TRUE(dialog->LoadAccount(id, isLink));
    EXPECT_FALSE(isLink);
    dialog->Show();
    EXPECT_EQ(dialog->edName->Text(), "S1");
    EXPECT_TRUE(dialog->cbt[1]->Checked());
    EXPECT_FALSE(dialog->cbType[0]->Enabled());
    EXPECT_TRUE(dialog->cbQty1->Checked());
    // Clearing level 1 also clears level 2 and Qty1, hides the level-2 page and brings back the
    // amount page.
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
    // Marking level 2 as required enables its move-to picker; OK without an object keeps the
    // dialog open on that page.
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
        // After the move-to object is picked, OK saves and the Flags value changes to 1.
        EXPECT_EQ(s.Value("select Flags from ACCOUNT where ID = ?", {Int(id)}), 1);
    }
    delete dialog;
}

// The first sub-account below an account with levels is that account moved
// below a copy: the dialog shows its levels, fixed, and OK keeps its
// entries' level objects and its level balances.
TEST_F(AccountWindowsTest, PropertiesDialogForTheFirstSubAccountKeepsTheAccountsLevels)
{
    {
        TLedgerService ledger(*session->DB);
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, 12);
        // The entry puts a level-1 object on A1, so the entry rows and the level balances have
        // something to keep.
        e.dr = {Account(1), {Obj(1, 2), 0, 0}, 0, 0, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = 25;
        ledger.SaveEntry(e);
    }
    // Entry rows and A1's Detail rows are taken before the dialog and compared after OK.
    const std::vector<Row> entries = Trn();
    auto balances = [&] {
        TLedgerSession s(Db());
        return s.Rows("select xDate, Obj1, Obj2, Obj3, xSum from Detail where ACCN = ? order by 1, 2",
                      {Int(Account(1))});
    };
    const std::vector<Row> before = balances();

    TfmAccountProp dialog(nullptr);
    // InitNew with A1 as the parent opens the first sub-account of A1, with level 1 checked,
    // locked and typed as A1's folder.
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
    // OK returns A1 itself as the new account, filed under a new parent given by AccountField,
    // with the entries and balances as they were.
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
TEST_F(AccountWindowsTest, PropertiesDialogOpensANewAccountWithTheTypedBalance)
{
    // The separator is set to a comma and put back by Restore's destructor, even when an ASSERT
    // leaves the test early.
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
    EXPECT_FALSE(dialog.edSaldo->ReadOnly());
    dialog.edName->SetText("S7");
    dialog.edTitle->SetText("Opened");
    // The amount shows with two decimals, as typed amounts are read.
    EXPECT_EQ(dialog.edSaldo->Text(), "0,00");
    dialog.edSaldo->SetText("1000,5");
    // OnExit is called by hand, as when focus leaves the field, and that is what rewrites the text
    // to two decimals.
    dialog.edSaldo->OnExit(dialog.edSaldo);
    EXPECT_EQ(dialog.edSaldo->Text(), "1000,50");
    dialog.btOK->Click();
    EXPECT_FALSE(dialog.Visible());
    ASSERT_NE(dialog.NewAccount(), 0);
    TLedgerService ledger(*session->DB);
    const int none[3] = {0, 0, 0};
    // A date well after the opening returns the typed 1000.50.
    EXPECT_DOUBLE_EQ(ledger.BalanceAfter(dialog.NewAccount(), none, 0, DayOf(2030, 1, 1)).sum, 1000.50);
}

// An existing account's opening balance shows as it stands and cannot be
// typed over: its balances change in its balance window. Saving the dialog
// leaves them as they were. The opening balance is the one at the start of
// the ledger's first period: the periods after it begin with the entries
// made before them.
TEST_F(AccountWindowsTest, PropertiesDialogShowsAnExistingAccountsOpeningBalanceReadOnly)
{
    int parent = 0;
    {
        TLedgerSession s(Db());
        const int none[3] = {0, 0, 0};
        parent = NewAccount(s, chart.ledger, chart.accFolder, "P", none, 0, -1);
        const int sub1 = NewAccount(s, chart.ledger, parent, "P1", none, 0, -1);
        const int sub2 = NewAccount(s, chart.ledger, parent, "P2", none, 0, -1);
        // Two periods start on 1 May and 1 June.
        for (int period : {DayOf(2026, 5, 1), DayOf(2026, 6, 1)})
            s.Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(period), Int(chart.ledger)});
        s.Commit();
        TLedgerService ledger(*session->DB);
        // The opening balances are P1 100, P2 -30.5 and A0 250.
        ledger.ChangeBalance(sub1, none, 0, {100, 0, 0}, {});
        ledger.ChangeBalance(sub2, none, 0, {-30.5, 0, 0}, {});
        ledger.ChangeBalance(Account(0), none, 0, {250, 0, 0}, {});
        // Later entries, one in each of the first two periods, move the
        // later periods' balances, not the opening one.
        auto entry = [&](int date, int dr, int cr, double sum) {
            TEntry e;
            e.doc = doc;
            e.date = date;
            e.dr = {dr, {0, 0, 0}, 0, 0, 0};
            e.cr = {cr, {0, 0, 0}, 0, 0, 0};
            e.sum = sum;
            ledger.SaveEntry(e);
        };
        // The April entry moves 40 from P1 to A0, giving A0 290 on 1 May and P1 60. The May entry
        // moves 15 from A0 to P2, giving A0 275 and P2 -15.5 on 1 June.
        entry(DayOf(2026, 4, 20), Account(0), sub1, 40);
        entry(DayOf(2026, 5, 12), sub2, Account(0), 15);
        for (const auto& [account, at, balance] : std::vector<std::tuple<int, int, double>>{
                 {Account(0), DayOf(2026, 5, 1), 290}, {Account(0), DayOf(2026, 6, 1), 275},
                 {sub1, DayOf(2026, 6, 1), 60}, {sub2, DayOf(2026, 6, 1), -15.5}})
            ASSERT_DOUBLE_EQ(ledger.BalanceAfter(account, none, 0, at - 1).sum, balance);
    }
    const int none[3] = {0, 0, 0};
    const struct
    {
        const char* what;
        int account;
        double shown;
        const char* name;
    } cases[] = {
        {"an account without sub-accounts", Account(0), 250, "A0 renamed"},
        {"an account with sub-accounts", parent, 69.5, "P renamed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfmAccountProp dialog(nullptr);
        bool isLink = true;
        ASSERT_TRUE(dialog.LoadAccount(c.account, isLink));
        dialog.Show();
        ASSERT_TRUE(dialog.tsAmount->TabVisible());
        EXPECT_TRUE(dialog.edSaldo->ReadOnly());
        // FormatFloat follows the current separator, so the text matches however it is set.
        EXPECT_EQ(dialog.edSaldo->Text(), platform::base::FormatFloat("0.00", c.shown));
        if (c.account == Account(0)) {
            dialog.pc->SetActivePage(dialog.tsAmount);
            Shot(dialog, "account-properties-opening-balance.png");
        }
        dialog.edName->SetText(c.name);
        dialog.btOK->Click();
        EXPECT_FALSE(dialog.Visible());
    }
    TLedgerService ledger(*session->DB);
    // A0's 275 on 30 June shows that renaming and saving left its balances alone.
    EXPECT_DOUBLE_EQ(ledger.BalanceAfter(Account(0), none, 0, DayOf(2026, 6, 30)).sum, 275);
    TLedgerSession s(Db());
    EXPECT_EQ(s.Text("select NAME from ACCOUNT where ID = ?", {Int(Account(0))}), "A0 renamed");
}

TEST_F(AccountWindowsTest, PropertiesDialogShownModallyEndsWithOkOnceSaved)
{
    TfmAccountProp dialog(nullptr);
    dialog.InitNew(chart.accFolder, chart.ledger);
    // The answer runs inside ShowModal; OK saves, and the modal result comes back as mrOk.
    platform::ui::TCustomForm::AnswerModal([&](platform::ui::TCustomForm&) {
        dialog.edName->SetText("S9");
        dialog.edTitle->SetText("Modal");
        dialog.btOK->Click();
    });
    EXPECT_EQ(dialog.ShowModal(), platform::ui::mrOk);
    EXPECT_NE(dialog.NewAccount(), 0);
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(AccountWindowsTest, AccountPageSumsTheSubAccountsOfItsLedger)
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
        // The title the page shows below is stored through this procedure.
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
    // On 20 May P opens at P1's 100 plus P2's 0, with X1 left out. The 30 moved between P1 and P2
    // counts on both sides, so the total stays 100.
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
    // P1 opens at 100, loses 30 on credit and ends at 70.
    page->LoadAccount(DayOf(2026, 5, 20));
    EXPECT_EQ(page->edSaldo->Text(), "100.00");
    EXPECT_EQ(page->edKredit->Text(), "30.00");
    EXPECT_EQ(page->edItogo->Text(), "70.00");

    // A credit balance shows as read, with its side beside it.
    ledger.ChangeBalance(sub2, none, 0, {-250, 0, 0}, {});
    page->Folder = sub2;
    // P2 opens at -250, gains 30 on debit and ends at -220, and both labels read Cr.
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

// The level pickers take what was typed when OK is pressed: an emptied
// picker means no object, a typed title the one object it names, and a
// title no object has is refused by name.
TEST_F(AccountWindowsTest, PropertiesDialogLevelPickersTakeWhatWasTyped)
{
    // The count shows whether a refused OK wrote an account named S2.
    auto count = [&] {
        TLedgerSession s(Db());
        return s.Value("select count(*) from ACCOUNT where NAME = 'S2'");
    };
    auto* dialog = new TfmAccountProp(nullptr);
    dialog->InitNew(chart.accFolder, chart.ledger);
    dialog->Show();
    dialog->edName->SetText("S2");
    dialog->cbt[0]->SetChecked(true);
    Pick(dialog->cbType[0], chart.levelFolder[0]);
    // Emptied: the used level has no type, so OK stops on its page.
    dialog->cbType[0]->SetText("");
    dialog->btOK->Click();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(0, dialog->cbType[0]->CurrentID());
    EXPECT_EQ(0, count());
    dialog->cbType[0]->SetText("No such folder");
    // A title no folder has throws from OK, and focus goes back to the picker.
    EXPECT_THROW(dialog->btOK->Click(), platform::base::Exception);
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(static_cast<platform::ui::TWinControl*>(dialog->cbType[0]), dialog->ActiveControl());
    // The typed title picks the one folder it names; the saved level-1 type is
    // chart.levelFolder[1], not the folder picked before.
    dialog->cbType[0]->SetText("stores");
    dialog->btOK->Click();
    EXPECT_FALSE(dialog->Visible());
    const int id = dialog->NewAccount();
    ASSERT_NE(0, id);
    {
        TLedgerSession s(Db());
        EXPECT_EQ(s.Value("select GID1 from ACCOUNT where ID = ?", {Int(id)}), chart.levelFolder[1]);
    }
    delete dialog;

    // A required level's move-to object emptied is no object: OK asks for one.
    dialog = new TfmAccountProp(nullptr);
    bool isLink = false;
    ASSERT_TRUE(dialog->LoadAccount(id, isLink));
    dialog->Show();
    dialog->cbn[0]->SetChecked(true);
    // The picked object is emptied again, so the required level has no move-to object and OK keeps
    // the dialog open.
    Pick(dialog->edObj[0], Obj(2, 0));
    dialog->edObj[0]->SetText("");
    dialog->btOK->Click();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(0, dialog->edObj[0]->CurrentID());
    {
        TLedgerSession s(Db());
        EXPECT_EQ(s.Value("select bin_and(Flags, 4) from ACCOUNT where ID = ?", {Int(id)}), 4) << "the level stays optional";
    }
    dialog->btCancel->Click();
    delete dialog;
}

} // namespace
} // namespace orv::accounting
