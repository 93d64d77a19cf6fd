#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "objects/CaptionCollection.h"
#include "objects/KsContainers.h"
#include "platform/ui/Menus.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/inspector/CollectionEditor.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;

namespace {

class InspectorHostTest : public OvmTest
{
};

TEST_F(InspectorHostTest, ShellShowsTheInspectorAndKeepsItsPlacement)
{
    StartAndShow();
    core::TShellServices& services = core::ShellServices();
    services.Designer->ShowPropertyInspector();
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_NE(nullptr, pi);
    EXPECT_TRUE(pi->Visible());
    pi->View().SetSplit(70);
    pi->View().OnSplitterMoved();
    pi->View().miStayOnTop->Click();
    services.Designer->ClosePropertyInspector();
    EXPECT_FALSE(pi->Visible());
    const std::string placement = core::dm->DesignerRegistry().ReadString("Property Inspector");
    EXPECT_NE(std::string::npos, placement.find("\\70\\1")) << placement;

    FreePropertyInspector();
    services.Designer->ShowPropertyInspector();
    pi = PropertyInspector();
    EXPECT_EQ(70, pi->View().Split());
    EXPECT_TRUE(pi->View().miStayOnTop->Checked());
    FreePropertyInspector();
}

TEST_F(InspectorHostTest, FieldsDroppedOnTheGridDesignerAreFilledFromTheDictionaryAndSaved)
{
    Exec("create table PARTS_DOC (ID integer not null primary key, QTY integer, PRICE numeric(18,2))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID) values ('PARTS_DOC', 'ID')");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FIELDLEN) "
         "values (gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'PRICE', 'F', 1, 12)");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FIELDLEN) "
         "values (gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'QTY', 'F', 2, 6)");
    StartAndShow();

    TDesignerFactory* factory = FindRegisteredFactory("SYSFRAMEGRID");
    ASSERT_NE(nullptr, factory);
    ASSERT_TRUE(factory->CanCreate());
    EXPECT_EQ(3, factory->Kind());
    IKestrinClassInterface* designer = factory->CreateDesigner(nullptr);
    auto* grid = dynamic_cast<TGridDesigner*>(designer);
    ASSERT_NE(nullptr, grid);
    auto* container = dynamic_cast<objects::TFieldsContainer*>(grid->Container());
    ASSERT_NE(nullptr, container);
    designer->PrepareEditor();
    designer->Show();
    TCollectionEditorModel* model = grid->Editor()->Model();
    model->DropFields({"PARTS_DOC", {"PRICE", "QTY"}}, -1);
    EXPECT_EQ((std::vector<std::string>{"0 - PRICE", "1 - QTY"}), model->Rows());
    auto* price = container->FindField("PRICE");
    ASSERT_NE(nullptr, price);
    EXPECT_EQ("PRICE", price->Caption());
    EXPECT_EQ(12, price->DisplayWidth());

    // The column's caption translations open in a collection editor of
    // their own from the inspector.
    ShowPropertyInspector();
    designer->SelectComponent(price);
    TInspectorModel& im = PropertyInspector()->Model();
    ASSERT_EQ(1, im.Selection().Count());
    EXPECT_EQ(price, im.Selection().Items(0));
    const int captionRow = im.IndexOfRow("Caption");
    ASSERT_GE(captionRow, 0);
    im.SelectRow(captionRow);
    EXPECT_TRUE(im.ButtonVisible());
    EXPECT_FALSE(im.EditReadOnly());
    im.EditRow();
    TCollectionEditor* captions = nullptr;
    for (TCollectionEditor* e : CollectionEditors())
        if (e->Model()->Collection() == price->GetCaptions())
            captions = e;
    ASSERT_NE(nullptr, captions);
    EXPECT_TRUE(captions->Visible());
    EXPECT_EQ("ColnEdit_Caption", captions->Name());
    captions->Model()->Add();
    EXPECT_EQ(1, price->GetCaptions()->Count());
    captions->Close();

    const std::string stream = designer->SaveToStream(nullptr);
    IKestrinClassInterface* copy = factory->CreateDesigner(nullptr);
    copy->LoadFromStream(stream, copy->GetRoot());
    EXPECT_EQ(stream, copy->SaveToStream(nullptr));
    auto* reread = dynamic_cast<objects::TFieldsContainer*>(copy->GetRoot());
    ASSERT_NE(nullptr, reread);
    ASSERT_EQ(2, reread->Fields()->Count());
    EXPECT_EQ(12, reread->FindField("PRICE")->DisplayWidth());

    EXPECT_NE(nullptr, FindRegisteredFactory("SysAction"));
    EXPECT_TRUE(FindRegisteredFactory("SysAction")->CanCreate());
    copy->Free();
    designer->Free();
    FreePropertyInspector();
}

} // namespace
