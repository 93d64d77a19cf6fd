/*
 * Tests that the accounting windows reach the filter screen once RegisterFilterScreens has run:
 * the transaction list filters through it, the account detail window prints its view's report
 * classes, scripts make a screen with CREATE('FilterForm'), and an explorer filters its query
 * through it. The fixture builds a chart and one document before the session connects. Each test
 * then drives the windows with queued modal answers, queued object picks and button clicks.
 * TearDown deletes every open form, flushes posted events so the screens free themselves, and then
 * clears the global factories and canned answers so the next test starts bare.
 */
#include "reports/filter/tests/FilterScreenFixture.h"

#include "reports/filter/FilterScreenServices.h"

#include "accounting/LedgerService.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfmTransactions.h"
#include "core/TFormsControl.h"
#include "core/TGenSQL.h"
#include "objects/ViewConfiguration.h"
#include "objects/KsControls.h"
#include "objects/tests/QueuedPicker.h"
#include "platform/data/IBDataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "schema/tests/LedgerTest.h"

#include <QCoreApplication>
#include <QEvent>

#include <deque>

namespace orv::reports::filter::test {

using namespace orv::schema::test;

// The accounting windows with the filter screen plugged in as ovm does it.
class AccountingScreenTest : public FilterScreenTest
{
protected:
    // The base SetUp calls this after RDOC is filled and before the session connects, so the
    // committed chart and document are there when the session starts.
    void BeforeConnect() override
    {
        TLedgerSession s(Db());
        chart = BuildChart(s);
        doc = s.NewObject(chart.docFolder, false, "Invoice");
        s.Commit();
    }
    void SetUp() override
    {
        // The base SetUp must come first: it starts the session, the script host and the report
        // engine that the forms and screens use.
        FilterScreenTest::SetUp();
        forms = std::make_unique<core::TFormsControl>();
        // The filter screens are registered before any window is made, so the list's filter button
        // and the detail window's print command reach TfmEditScreen.
        RegisterFilterScreens();
        // A picker opened in a test takes its id from the front of picks, so a test pushes the id
        // before it opens the picker.
        objects::test::SetQueuedPicker(picks);
        platform::ui::TDialogService::Reset();
    }
    void TearDown() override
    {
        // The loop ends only because each deleted form leaves Forms(); deleting from the back is
        // what keeps the loop finite.
        while (!forms->Forms().empty())
            delete forms->Forms().back();
        forms.reset();
        // The windows' screens free themselves on the message their callers
        // posted, while the engine is still there.
        QCoreApplication::sendPostedEvents();
        // Deferred deletes run after the posted messages, because a screen frees itself only when
        // it handles its caller's release.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These hooks are global; resetting them stops a later test from reaching this fixture's
        // freed objects.
        accounting::SetTransactionFilterFactory(nullptr);
        accounting::SetDetailPrinterFactory(nullptr);
        objects::SetObjectPicker(nullptr);
        platform::ui::TCustomForm::ResetModalAnswers();
        platform::ui::TDialogService::Reset();
        FilterScreenTest::TearDown();
    }
    // Account(n) counts from 0, but Obj takes its level from 1, so Obj(1, 0) is the first object
    // of level 1.
    int Account(int n) const { return chart.accounts[static_cast<size_t>(n)].id; }
    int Obj(int level, int n) const { return chart.objects[level - 1][static_cast<size_t>(n)]; }

    TChart chart;
    int doc = 0;
    std::unique_ptr<core::TFormsControl> forms;
    std::deque<int> picks;
};

TEST_F(AccountingScreenTest, TransactionListFiltersThroughTheScreen)
{
    accounting::TLedgerService service(Db());
    // Each entry is on document doc, dated day of May 2026, with o1 as the first object of its dr
    // side on Account(1).
    auto entry = [&](int day, int o1, double sum) {
        accounting::TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, day);
        e.dr = {Account(1), {o1, 0, 0}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        service.SaveEntry(e);
    };
    // There are two entries under Obj(1,0), on the 3rd and the 20th, and one under Obj(1,1) on the
    // 5th, so the unfiltered list shows three records.
    entry(3, Obj(1, 0), 10);
    entry(5, Obj(1, 1), 20);
    entry(20, Obj(1, 0), 40);

    accounting::TfmTransactions* list =
        accounting::TfmTransactions::ShowDebitTransactions(nullptr, Account(1), 0, 0, 0, 0, 0);
    ASSERT_TRUE(list->imFilter->Enabled());
    EXPECT_EQ(list->tb->RecordCount(), 3);

    // The user picks a level-1 object and a start date, then OK.
    TfmEditScreen* seen = nullptr;
    // The callback answers the next modal form. It runs inside imFilter's click below, so seen
    // stays null until that click.
    platform::ui::TCustomForm::AnswerModal([&](platform::ui::TCustomForm& form) {
        seen = dynamic_cast<TfmEditScreen*>(&form);
        ASSERT_TRUE(seen);
        auto* obj1 = dynamic_cast<objects::TKsComboEdit*>(seen->Variables->FindFilterVariable("OBJ1")->Control);
        ASSERT_TRUE(obj1);
        EXPECT_TRUE(obj1->Enabled());
        // The queued id answers the picker that OpenPicker opens, which sets OBJ1 to Obj(1,0).
        picks.push_back(Obj(1, 0));
        obj1->OpenPicker();
        dynamic_cast<objects::TKsDateEdit*>(seen->Variables->FindFilterVariable("FROM_DATE")->Control)
            ->SetDate(DayOf(2026, 5, 4));
        Shot(form, "transaction-filter.png");
        // On OK, only the Obj(1,0) entry dated the 20th is on or after the 4th, which is why the
        // list then has one record.
        seen->btOK->Click();
    });
    list->imFilter->Click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Caption(), "Transaction Filter");
    EXPECT_EQ(list->FromDate, DayOf(2026, 5, 4));
    EXPECT_EQ(list->tb->RecordCount(), 1);
    EXPECT_EQ(list->FilterNote(), "");

    // A list with a fixed level shows it read-only.
    list->Close();
    // This list fixes level 1 to Obj(1,1), so the screen shows that object in a disabled control.
    // Cancel keeps the earlier filter, and the count stays at one.
    list = accounting::TfmTransactions::ShowDebitTransactions(nullptr, Account(1), Obj(1, 1), 0, 0, 0, 0);
    platform::ui::TCustomForm::AnswerModal([&](platform::ui::TCustomForm& form) {
        auto& s = dynamic_cast<TfmEditScreen&>(form);
        auto* obj1 = dynamic_cast<objects::TKsComboEdit*>(s.Variables->FindFilterVariable("OBJ1")->Control);
        EXPECT_FALSE(obj1->Enabled());
        EXPECT_EQ(s.Variables->FindFilterVariable("OBJ1")->Cell().Number, Obj(1, 1));
        s.btCancel->Click();
    });
    list->imFilter->Click();
    EXPECT_EQ(list->tb->RecordCount(), 1);
}

TEST_F(AccountingScreenTest, DetailWindowPrintsItsViewsReportClasses)
{
    // View 900 and its class rows are written as the view-class tables keep them. The detail
    // window finds them through the account's ViewID.
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('ACC', '')");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (900, 0, 'ACC', "
         "'{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("update KSN$GROUP set ViewID = 900 where ID = " + std::to_string(Account(1)));
    // ClassMode 'P' gives a print class. Its title and class name sit in the translation row under
    // the class id, as TITLE and EXTRA1, and ItemPos equals the id.
    auto addClass = [&](int id, const std::string& title, const std::string& cls) {
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
             std::to_string(id) + ", 900, " + std::to_string(id) + ", 'P', '{' || uuid_to_char(gen_uuid()) || '}')");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', '" + cls + "')");
    };
    // The frame hands the report its account as ID.
    AddReportClass("AccReport", "select NAME as NUMBER from ACCOUNT where ID = :ID");
    addClass(910, "Account card", "AccReport");

    accounting::TfmDetail* w =
        accounting::TfmDetail::ShowAccountDetail(nullptr, Account(1), 0, 0, 0, DayOf(2026, 5, 20));
    ASSERT_EQ(w->AccDetail->Query.ViewID, 900);
    // With a single class, Print runs it at once, and the captured page holds the account's name
    // taken from :ID.
    w->btPrint->Click();
    ASSERT_EQ(captured->Pages.size(), 1u);
    EXPECT_NE(captured->Pages[0].find(chart.accounts[1].name), std::string::npos) << captured->Pages[0];

    // The frame's "Print Detail" is the same command.
    w->AccDetail->PopupMenu1->Items()->Find("Print Detail")->Click();
    EXPECT_EQ(captured->Pages.size(), 2u);

    // Two classes: the menu pops up and nothing runs by itself.
    addClass(911, "Again", "AccReport");
    // With two classes, Print only pops up the menu, so the page count stays at two.
    w->btPrint->Click();
    EXPECT_EQ(captured->Pages.size(), 2u);
}

TEST_F(AccountingScreenTest, ScriptsMakeAScreenWithTheMembersOfAFormOnly)
{
    EXPECT_EQ(Outcome("F := CREATE('FilterForm')\nF.Caption := 'Ask'\nRETURN F.Caption"), "Ask");
    const std::string control = Outcome("F := CREATE('FilterForm')\nRETURN F.btOK");
    EXPECT_NE(control.find("BTOK"), std::string::npos) << control;
    // Closing hides a script's screen; the script's object frees it.
    EXPECT_EQ(Outcome("F := CREATE('FilterForm')\nF.Show()\nF.Close()\nRETURN F.Visible"), ".F.");
}

TEST_F(AccountingScreenTest, ExplorerFiltersItsQueryThroughTheScreen)
{
    // Filter 500 gets a U_LIKE text item on NUMBER and an '=' object item on CLIENT, and this user
    // has 'd' stored for NUM.
    AddItem(1, "Num", 0, "C", "U_LIKE", "NUMBER", "Number");
    AddItem(2, "Who", 0, "O", "=", "CLIENT", "Client");
    StoreVar(500, session->UserID(), "NUM", "C", "d", 0);
    std::unique_ptr<objects::IExplorerFilterScreen> screen = std::make_unique<TExplorerFilterScreen>();
    objects::TSharedConf conf;
    conf.Query = std::make_unique<core::TGenSQL>(tableSet.get());
    conf.Query->AddTable("RDOC", "M", 0);
    conf.Query->AddField("NUMBER", "M", "", 0);
    conf.Query->AddOrderBy("M.ID");
    objects::TClassConfiguration view(nullptr, 1);
    view.FilterID = 500;
    // The query selects from RDOC as M, the alias the fixture's items always use.
    EXPECT_TRUE(screen->LoadFilter(view, 500, conf, DayOf(2024, 1, 20)));

    // OK on the shown screen runs the explorer's action, then its close.
    std::vector<std::string> calls;
    screen->ShowFor(nullptr, "Documents", [&] { calls.push_back("ok"); },
                    [&](bool ok) { calls.push_back(ok ? "closed ok" : "closed"); });
    auto* s = static_cast<TExplorerFilterScreen*>(screen.get())->Screen();
    ASSERT_TRUE(s->Visible());
    auto who = s->Variables->FindFilterVariable("WHO");
    script::TEvalValue seven = script::TEvalValue::FromNumber(7);
    // WHO is set on the variable directly rather than through its control.
    who->SetValue(nullptr, nullptr, seven, false);
    s->btOK->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "closed ok"}));
    // A new record takes the "=" values.
    auto equal = screen->EqualValues();
    ASSERT_EQ(equal.size(), 1u);
    EXPECT_EQ(equal[0].first, "CLIENT");
    EXPECT_EQ(equal[0].second.AsInteger(), 7);

    // NUM 'd' under U_LIKE matches D-1 and D-2, and WHO = 7 matches D-1 and X-3, so only D-1
    // passes both.
    screen->ApplyToQuery(conf);
    std::string sql;
    conf.Query->GetSelectSQL(sql);
    platform::data::TIBDataSet ds;
    ds.SetDatabase(session->DB.get());
    ds.SelectSQL().SetText(sql);
    // SetParams fills the parameters that the added conditions refer to.
    screen->SetParams(ds);
    ds.Open();
    std::string rows;
    for (; !ds.Eof(); ds.Next())
        rows += ds.FieldByName("NUMBER").AsString() + ";";
    EXPECT_EQ(rows, "D-1;") << sql;
}

} // namespace orv::reports::filter::test
