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
