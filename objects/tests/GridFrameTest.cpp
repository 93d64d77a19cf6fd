#include "objects/FrameServices.h"
#include "objects/TfrGridDefault.h"
#include "objects/TfrGridObject.h"
#include "objects/tests/ViewHostFixture.h"

#include "objects/KsContainers.h"

#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/db/IBTransaction.h"
#include "script/bindings/KsDbComponents.h"

using namespace orv;
using namespace orv::objects;

namespace {

class GridFrameTest : public test::ViewHostTest
{
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        Exec("create table PARTS_DOC (ID integer not null primary key, GID integer, XDATE date, NUMBER integer, "
             "FLAGS integer, SUPPLIER integer, PRICE numeric(18,2), NOTE varchar(40))");
        Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_DATE, FIELD_NUMBER, FIELD_FLAGS) values "
             "('PARTS_DOC', 'ID', 'GID', 'XDATE', 'NUMBER', 'FLAGS')");
    }
    TfrGridObject* Grid() { return dynamic_cast<TfrGridObject*>(main->CurrentFrame); }
};

TEST_F(GridFrameTest, DefaultViewInsertsAnObjectIntoTheFolder)
{
    const int view = NewView("");
    AddClass(view, 'G', "List", "MyGrid");
    const int folder = NewFolder("Parts", view, 0x10);
    const int existing = NewObject(folder, false, "Bolt");
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    EXPECT_TRUE(g->IsObjectTable);
    EXPECT_EQ(g->tb, conf->MainDataSet);
    EXPECT_EQ(g->dsMain, conf->LinkSource);
    ASSERT_TRUE(g->tb->Active());
    EXPECT_EQ(1, g->tb->RecordCount());
    EXPECT_EQ(existing, g->GetCurrentID());
    EXPECT_EQ("Title", g->tb->FieldByName("TITLE").DisplayLabel());
    EXPECT_EQ("Number", g->tb->FieldByName("NUMBER").DisplayLabel());
    EXPECT_FALSE(g->tb->FieldByName("ID").Visible());
    EXPECT_EQ(cmd::Default | cmd::FilterVisible, g->GetAllowedActions());

    g->tb->Insert();
    EXPECT_TRUE(conf->InsertMode);
    g->tb->FieldByName("TITLE").SetAsString("Nut");
    g->tb->FieldByName("NUMBER").SetAsInteger(7);
    g->tb->Post();
    EXPECT_EQ(0, g->NewRowID);
    const int id = g->GetCurrentID();
    ASSERT_NE(0, id);
    EXPECT_EQ(folder, ScalarInt("select GID from KSN$OBJ where ID = " + std::to_string(id)));
    EXPECT_EQ("Nut", Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));

    g->tb->Edit();
    g->tb->FieldByName("TITLE").SetAsString("Hex nut");
    g->tb->Post();
    EXPECT_EQ("Hex nut", Scalar("select TITLE from OBJ where ID = " + std::to_string(id)));

    // Reopening keeps the row and commits the view's transaction.
    g->DoReopen(false, false);
    EXPECT_EQ(id, g->GetCurrentID());
    EXPECT_EQ(2, g->tb->RecordCount());

    main->DeactivateFrames();
    EXPECT_FALSE(g->tb->Active());
    EXPECT_EQ(nullptr, conf->MainDataSet);
    EXPECT_FALSE(conf->Transaction->InTransaction()) << "no transaction outlives the grid";
}

TEST_F(GridFrameTest, SecondGridWhileAMainDataSetIsActiveIsRefused)
{
    const int view = NewView("");
    AddClass(view, 'G', "List", "MyGrid");
    const int folder = NewFolder("Parts", view);
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    Open(folder);
    TfrGridObject* g = Grid();
    g->FrameFlags = 0;
    try {
        g->PrepareData();
        FAIL() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("Main Data Set is active.", e.what());
    }
}

TEST_F(GridFrameTest, NamedTableHidesRolesAndFormatsColumns)
{
    const int suppliers = NewObject(0, true, "Suppliers");
    const int acme = NewObject(suppliers, false, "Acme");
    const int shortcut = NewObject(suppliers, false, "Acme link", acme);
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID, FLAGS) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
         std::to_string(suppliers) + ", 1)");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FieldDec) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'PRICE', 'F', 2, 3)");
    const int view = NewView("PARTS_DOC");
    AddClass(view, 'G', "Docs", "MyGrid");
    const int folder = NewFolder("Docs", view);
    Start();
    loader->AddClass("MyGrid", "SysFrameGrid");
    Open(folder);
    TfrGridObject* g = Grid();
    ASSERT_NE(nullptr, g);
    platform::data::TDataSet& tb = *g->tb;
    TActionsCollectionItem* supplier = conf->Actions->ActionByName("SUPPLIER");
    for (const char* hidden : {"ID", "GID", "FLAGS", "SUPPLIER"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(tb.FieldByName(hidden).Visible());
    }
    EXPECT_TRUE(tb.FieldByName(supplier->TitleField).Visible());
    EXPECT_EQ("0.000", tb.FieldByName("PRICE").DisplayFormat());

    // The drop-down lists the folder's objects; the shortcut stores its target.
    tb.Insert();
    tb.FieldByName(supplier->TitleField).SetText("Acme link");
    EXPECT_EQ(acme, tb.FieldByName("SUPPLIER").AsInteger());
    g->SetReferenceValue(supplier, shortcut);
    EXPECT_EQ(acme, tb.FieldByName("SUPPLIER").AsInteger());
    EXPECT_EQ("Acme link", tb.FieldByName(supplier->TitleField).AsString()) << "the title of the row picked";
    tb.FieldByName("NOTE").SetAsString("first");
    tb.Post();
    const int id = g->GetCurrentID();
    EXPECT_EQ(acme, ScalarInt("select SUPPLIER from PARTS_DOC where ID = " + std::to_string(id)));
    EXPECT_EQ(folder, ScalarInt("select GID from PARTS_DOC where ID = " + std::to_string(id)));
    tb.Edit();
    g->SetReferenceValue(supplier, 0);
    EXPECT_TRUE(tb.FieldByName("SUPPLIER").IsNull());
    EXPECT_TRUE(tb.FieldByName(supplier->TitleField).IsNull());
    tb.Cancel();
}

} // namespace

namespace {

using orv::platform::ui::TDialogService;

class DefaultGridTest : public GridFrameTest
{
protected:
    void OpenDocs()
    {
        const int view = NewView("PARTS_DOC");
        folder = NewFolder("Docs", view);
        for (int flags : {0, 1, 2, 3, 16}) {
            const int id = NewObject(0, false, "doc");
            Exec("insert into PARTS_DOC (ID, GID, NUMBER, FLAGS) values (" + std::to_string(id) + ", " +
                 std::to_string(folder) + ", " + std::to_string(flags) + ", " + std::to_string(flags) + ")");
        }
        Start();
        Open(folder);
        g = dynamic_cast<TfrGridDefault*>(main->CurrentFrame);
        ASSERT_NE(nullptr, g) << "a view without classes gets the default grid";
    }
    int Rows() { return ScalarInt("select count(*) from PARTS_DOC where GID = " + std::to_string(folder)); }
    int folder = 0;
    TfrGridDefault* g = nullptr;
};

TEST_F(DefaultGridTest, RecalcKeepsTheUsersHoldBits)
{
    OpenDocs();
    // Every row selected: NUMBER carries the flags each row started with.
    for (int row = 0; row < 5; ++row)
        g->Grid->ToggleRowSelection(row, 0);
    ASSERT_EQ(5u, g->Grid->SelectedRows().size());
    g->Recalc();
    const struct
    {
        int before, after;
    } cases[] = {{0, 12}, {1, 13}, {2, 14}, {3, 15}, {16, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(c.after, ScalarInt("select FLAGS from PARTS_DOC where NUMBER = " + std::to_string(c.before)));
    }
}

TEST_F(DefaultGridTest, DeleteFollowsTheViewAndAsks)
{
    OpenDocs();
    ASSERT_EQ(5, Rows());
    // Not allowed by the view, or a read-only picker: nothing asked, nothing gone.
    conf->Actions->AllowedOperations = 1 << alopInsert | 1 << alopUpdate;
    g->DeleteObject(true);
    conf->Actions->AllowedOperations = AllOperations;
    main->ReadOnly = true;
    g->DeleteObject(false);
    main->ReadOnly = false;
    EXPECT_TRUE(TDialogService::Shown().empty());
    EXPECT_EQ(5, Rows());

    TDialogService::AnswerMessage(platform::ui::mrNo);
    g->DeleteObject(true);
    EXPECT_EQ(5, Rows());
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("Delete current record", TDialogService::Shown()[0].text);

    TDialogService::AnswerMessage(platform::ui::mrYes);
    g->DeleteObject(true);
    EXPECT_EQ(4, Rows());
    g->DeleteObject(false);
    EXPECT_EQ(3, Rows()) << "without confirmation nothing is asked";
    EXPECT_EQ(2u, TDialogService::Shown().size());
}

TEST_F(DefaultGridTest, ReportListPrintsOnlyARowButAlwaysAnswersPrint)
{
    Exec("create table PARTS_REPORTS (ID integer not null primary key, GID integer, TITLE varchar(40), "
         "FILTERID integer, PRINTCLASS varchar(40))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PARTS_REPORTS', 'ID', 'GID')");
    const int view = NewView("PARTS_REPORTS");
    AddClass(view, 'G', "Reports", "SysFrameReport");
    folder = NewFolder("Reports", view);
    Start();
    Open(folder);
    auto* r = dynamic_cast<TfrGridReport*>(main->CurrentFrame);
    ASSERT_NE(nullptr, r);
    std::vector<std::string> printed;
    FrameServices().PrintReport = [&](TfrGroupFrame*, const std::string& caption, int filter,
                                      const std::string& printClass, platform::base::TDateTime) {
        printed.push_back(caption + ":" + std::to_string(filter) + ":" + printClass);
    };
    EXPECT_TRUE(r->Print());
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(0x4F, r->GetAllowedActions());
    EXPECT_TRUE(r->Grid->ReadOnly());

    const int id = NewObject(0, false, "rep");
    Exec("insert into PARTS_REPORTS values (" + std::to_string(id) + ", " + std::to_string(folder) +
         ", 'Stock', 9, 'Sheet')");
    r->RefreshData();
    EXPECT_FALSE(r->tb->FieldByName("FILTERID").Visible());
    EXPECT_TRUE(r->Print());
    EXPECT_EQ(std::vector<std::string>{"Stock:9:Sheet"}, printed);
    FrameServices().PrintReport = nullptr;
}

} // namespace
