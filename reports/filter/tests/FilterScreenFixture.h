/*
 * A shared fixture for the filter-screen tests. It sets up an RDOC table of three documents,
 * filter 500, the session, the script host and a report engine with fixed text metrics, a fake
 * printer and a UI that keeps each preview's dump. SetUp makes one TfmEditScreen with no owner.
 * TearDown deletes it first and then clears the engine's globals and stops the host. The helpers
 * write filter items, stored values and report classes straight into the system tables and read
 * back what a screen stored, so each test states its filter as data.
 */
#pragma once

#include "reports/filter/FilterConditions.h"
#include "reports/filter/TViewClassMenu.h"
#include "reports/filter/TfmEditScreen.h"

#include "reports/ReportGates.h"
#include "reports/ReportScript.h"
#include "reports/TfrIBReport.h"
#include "reports/tests/DocConf.h"
#include "reports/tests/ReportTestSupport.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "objects/FilterVariables.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/ObjectLayer.h"
#include "objects/TSysFrameEdit.h"
#include "objects/ViewConfiguration.h"
#include "objects/tests/ObjectsFixture.h"
#include "platform/base/Exception.h"
#include "platform/component/ComponentStream.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Menus.h"
#include "script/bindings/tests/BindingsTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include "testsupport/WidgetShot.h"

namespace orv::reports::filter::test {

using objects::TFilterVariable;
using objects::TFilterVariables;
using reports::test::TDocConf;

// Keeps what each preview would have shown.
class TCapturingUI : public TfrHeadlessUI
{
public:
    // The base preview runs first and the dump is appended after it, so Pages holds one entry per
    // preview, in the order shown.
    void ShowPreview(TfrReport& report, const std::string& caption) override
    {
        TfrHeadlessUI::ShowPreview(report, caption);
        Pages.push_back(reports::test::ReportTest::Dump(report));
    }
    std::vector<std::string> Pages;
};

// These make script values of each kind for the tests' tables.
inline script::TEvalValue Text(const std::string& s) { return script::TEvalValue::FromString(s); }
inline script::TEvalValue Number(double n) { return script::TEvalValue::FromNumber(n); }
inline script::TEvalValue Date(double d) { return script::TEvalValue::FromDate(d); }

class FilterScreenTest : public objects::test::ObjectsTest, protected script::test::TScriptHost
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // The rows are D-1 (5 January 2024, client 7), D-2 (31 January, client 8) and X-3 (1
        // February, client 7). The tests predict their row lists from these.
        Exec("create table RDOC (ID integer not null primary key, GID integer, NUMBER varchar(20), DDATE date, "
             "CLIENT integer)");
        Exec("insert into RDOC values (1, 10, 'D-1', '2024-01-05', 7)");
        Exec("insert into RDOC values (2, 10, 'D-2', '2024-01-31', 8)");
        Exec("insert into RDOC values (3, 11, 'X-3', '2024-02-01', 7)");
        // This runs before filter 500 is added and the session connects, so a subclass can add
        // tables or procedures the session must see.
        BeforeConnect();
        Exec("insert into KSN$FILTER (ID, FilterGUID) values (500, '{' || uuid_to_char(gen_uuid()) || '}')");
        session->Connect();
        TScriptHost::Start();
        objects::RegisterObjectLayer();
        StartReportEngine();
        RegisterReportGates();
        // Fixed text metrics make the positions in the page dumps the same on every machine.
        SetReportTextMetrics(std::make_unique<TfrFixedTextMetrics>(7));
        SetReportPrinter(std::make_unique<TfrFakePrinter>());
        auto ui = std::make_unique<TCapturingUI>();
        // The raw pointer is taken before the move hands the UI to the engine.
        captured = ui.get();
        SetReportUI(std::move(ui));
        ReportDatabase() = session->DB.get();
        // RDOC gets the document configuration that generated band SQL is built from.
        tableSet = std::make_unique<core::TTableSet>(session->qeRead.get(), [] { return 0; });
        tableSet->AddTable(std::make_unique<TDocConf>(tableSet.get(), "RDOC"));
        ReportTableSet() = tableSet.get();
        screen = new TfmEditScreen(nullptr);
    }
    // Rows the test needs before the session starts.
    virtual void BeforeConnect() {}
    void TearDown() override
    {
        // The screen goes first, while the script host and report engine it uses still exist.
        delete screen;
        // The globals are cleared so that no later fixture reaches this session's database or
        // table set.
        ReportTableSet() = nullptr;
        ReportDatabase() = nullptr;
        DataSourceClass() = nullptr;
        ReportClass() = nullptr;
        BandSQLGenerator() = nullptr;
        DoneReportScript();
        TScriptHost::Stop();
        tableSet.reset();
        ObjectsTest::TearDown();
    }

    void AddItem(int pos, const std::string& source, int flags, const std::string& type, const std::string& op,
                 const std::string& field, const std::string& title, int filterID = 500)
    {
        // Each item takes its id from the system generator, so its translation row can refer to
        // it.
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        // SourceName and UpSourceName get the same text, and TableAlias is always M.
        Exec("insert into KSN$FILTER_ITEM (ID, FilterID, VarPosition, SourceName, UpSourceName, FLAGS, VarType, "
             "xOperator, FieldName, TableAlias) values (" +
             std::to_string(id) + ", " + std::to_string(filterID) + ", " + std::to_string(pos) + ", '" + source +
             "', '" + source + "', " + std::to_string(flags) + ", '" + type + "', '" + op + "', '" + field +
             "', 'M')");
        // The title is stored as the item's translation for language 0.
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$FILTER', " +
             std::to_string(id) + ", 0, '" + title + "')");
    }
    // A stored value, as the filter pane keeps it.
    void StoreVar(int owner, int key, const std::string& name, const std::string& type, const std::string& data,
                  int objID)
    {
        // Key 0 stores a value for everybody under the owner, and the user's id stores one for
        // that user. objID carries an object value and data carries a text.
        Exec("execute procedure ksn$setvar(" + std::to_string(owner) + ", " + std::to_string(key) + ", '" + name +
             "', " + std::to_string(objID) + ", '" + type + "', '" + data + "', 0)");
    }
    // A report class over RDOC: generated SQL (the filter's conditions land
    // there), or the given SQL text.
    void AddReportClass(const std::string& name, const std::string& sql = {}, const std::string& memo = "NUMBER",
                        bool modalPreview = true)
    {
        // The report is built in memory and streamed as a component resource, so the loader can
        // hand it out by its class name.
        TfrIBReport r(nullptr);
        r.SetName("Report1");
        r.Title = name;
        r.ShowProgress = false;
        r.ModalPreview = modalPreview;
        TfrPage* p = reports::test::ReportTest::AddPage(r);
        auto* band = static_cast<TfrDataBandView*>(
            reports::test::ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20));
        // With an empty sql the band generates its SQL over RDOC, where the filter's conditions
        // go; otherwise the given text becomes the band's memo.
        if (sql.empty()) {
            band->TableName = "RDOC";
            band->AutoCreateSQL = true;
        } else {
            band->Memo.List().Add(sql);
        }
        // memo is the printed expression, and FieldText with TableAlias ties the view to M.NUMBER.
        TfrMemoView* num = reports::test::ReportTest::AddMemo(p, "Num", 0, 2, 100, 16, memo);
        num->FieldText = "NUMBER";
        num->TableAlias = "M";
        loader->AddClass(name, "Report", platform::component::WriteComponentRes("Report", &r));
    }
    int StoredRows(const std::string& where)
    {
        return ScalarInt("select count(*) from KSN$VAR where " + where);
    }
    std::string StoredText(const std::string& name)
    {
        return Scalar("select xData from KSN$VAR where OwnerID = 500 and KeyID = " +
                      std::to_string(session->UserID()) + " and VarName = '" + name + "'");
    }
    template <class T>
    T* ControlOf(const std::string& name)
    {
        // This returns null when there is no such variable or its control is of another type.
        TFilterVariable* v = screen->Variables->FindFilterVariable(name);
        return v ? dynamic_cast<T*>(v->Control) : nullptr;
    }
    static void Shot(platform::ui::TCustomForm& form, const std::string& name)
    {
        // Saves a picture of the form, and the test fails if saving fails.
        EXPECT_TRUE(orv::testing::SaveShot(form.Widget(), name));
    }

    std::unique_ptr<core::TTableSet> tableSet;
    TCapturingUI* captured = nullptr;
    TfmEditScreen* screen = nullptr;
};

} // namespace orv::reports::filter::test
