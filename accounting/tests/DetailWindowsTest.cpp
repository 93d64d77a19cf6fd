// The detail windows on the offscreen platform, on a session connected to
// a fresh database with a small chart of accounts: sums and drill-down,
// unit prices, the detail frame in an explorer, its script class and the
// selection.

#include "accounting/DetailScript.h"
#include "accounting/LedgerService.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfmTransactions.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "core/Tdm.h"
#include "objects/ExplorerWindow.h"
#include "objects/FrameServices.h"
#include "objects/TfmFindLine.h"
#include "script/bindings/tests/BindingsTestSupport.h"

#include "platform/base/FormatText.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/os/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;
using platform::ui::TDialogService;

class DetailWindowsTest : public test::AccountingWindowsFixture
{
protected:
    // An entry of the document: A3 debited on the path (levels 1 to 3) with
    // the amount and quantities, A0 credited.
    void PostToA3(const std::array<int, 3>& path, double sum, double qty1 = 0, double qty2 = 0,
                  double date = DayOf(2026, 5, 12))
    {
        TEntry e;
        e.doc = doc;
        e.date = date;
        e.dr = {Account(3), {path[0], path[1], path[2]}, 0, qty1, qty2};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        TLedgerService(*session->DB).SaveEntry(e);
    }
};

TEST_F(DetailWindowsTest, DetailWindowListsSumsAndDrillsDown)
{
    // A3 (levels 1-3): two level-1 objects with entries in May.
    auto post = [&](int o1, int o2, int o3, double sum) { PostToA3({o1, o2, o3}, sum, 1); };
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
    EXPECT_EQ(f.pnSum->Caption(), core::FormatAmount(0));
    EXPECT_EQ(f.pnDebit->Caption(), core::FormatAmount(120));
    EXPECT_EQ(f.pnQD1->Caption(), core::FormatQty(2));
    EXPECT_EQ(f.pnPD1->Caption(), core::FormatAmount(60));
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

// The summary writes amounts and quantities as the session does: right
// aligned in fifteen, thousands grouped, with the separators of its formats.
TEST_F(DetailWindowsTest, SummaryShowsAmountsAndQuantitiesInTheSessionsFormats)
{
    PostToA3({Obj(1, 0), Obj(2, 0), Obj(3, 0)}, 1234567.5, 1234.5);
    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, DayOf(2026, 5, 20));
    TfrAccountDetail& f = *w->AccDetail;
    ASSERT_TRUE(f.tb->Locate("OBJ", platform::base::TVariant(Obj(1, 0))));
    f.imMoreInfo->Click();

    struct Keep
    {
        platform::base::TFormatSettings saved = platform::base::FormatSettings();
        ~Keep() { platform::base::FormatSettings() = saved; }
    } keep;
    const struct
    {
        const char* what;
        const char* thousands;
        char decimal;
        const char *debit, *qty, *cost, *none, *noQty;
    } cases[] = {
        {"English", ",", '.', "   1,234,567.50", "      1,234.500", "       1,000.05", "           0.00", "          0.000"},
        {"Russian", " ", ',', "   1 234 567,50", "      1 234,500", "       1 000,05", "           0,00", "          0,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::base::FormatSettings().ThousandSeparator = c.thousands;
        platform::base::FormatSettings().DecimalSeparator = c.decimal;
        f.ReadSummary();
        EXPECT_EQ(f.pnDebit->Caption(), c.debit);
        EXPECT_EQ(f.pnQD1->Caption(), c.qty);
        EXPECT_EQ(f.pnPD1->Caption(), c.cost);
        EXPECT_EQ(f.pnSum->Caption(), c.none);
        EXPECT_EQ(f.pnCredit->Caption(), c.none);
        EXPECT_EQ(f.pnQD2->Caption(), c.noQty);
        if (c.decimal == '.')
            Shot(*w, "account-detail-summary.png");
    }
}

// Each row's unit prices: amount over quantity, 0 without a quantity; shown
// only where the account counts that quantity.
TEST_F(DetailWindowsTest, DetailWindowShowsUnitPricesOfTheCountedQuantities)
{
    {
        TLedgerSession s(Db());
        // Level fields unset: the objects' titles are shown beside the prices.
        s.Exec("update ACCOUNT set Flags = ?, LevelFields = null where ID = ?",
               {Int(AccQty1 | AccQty2), Int(Account(3))});
        s.Commit();
    }
    auto post = [&](int o1, double sum, double qty1, double qty2) {
        PostToA3({o1, Obj(2, 0), Obj(3, 0)}, sum, qty1, qty2);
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

TEST_F(DetailWindowsTest, DetailFrameInAnExplorerAnswersItsButtonsAndMenu)
{
    {
        // Level fields unset: the rows show their objects' titles.
        TLedgerSession s(Db());
        s.Exec("update ACCOUNT set LevelFields = null where ID = ?", {Int(Account(3))});
        s.Commit();
    }
    for (int n : {0, 1})
        PostToA3({Obj(1, n), Obj(2, 0), Obj(3, 0)}, 10 + n, 1);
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

TEST_F(DetailWindowsTest, DetailScriptClassSetsItsOwnDateAndReadsRowsOnly)
{
    // A3: one level-1 object with 100 in May and 50 more in June.
    auto post = [&](double date, double sum) { PostToA3({Obj(1, 0), Obj(2, 0), Obj(3, 0)}, sum, 0, 0, date); };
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

TEST_F(DetailWindowsTest, DetailSelectionRunsOnOkAndTellsTheTarget)
{
    PostToA3({Obj(1, 0), Obj(2, 0), Obj(3, 0)}, 100);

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

TEST_F(DetailWindowsTest, DetailFrameDeclaresTheOuterLevelsForScripts)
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
