/*
 * Tests the property inspector and the grid designer as hosted by the shell. The inspector's
 * placement is kept under "Property Inspector" in the designer registry: it is written on close
 * and read back on the next show. One test seeds that key with a marker to tell whether a close
 * wrote it. The grid tests insert dictionary rows into KSN$FIELDS before start-up. Fields then
 * reach the designer either through the collection editor model or by a drag from the table
 * assistant's field list, and each becomes a column whose display width comes from FIELDLEN.
 * Designs are checked to come back unchanged through SaveToStream and LoadFromStream.
 */
#include "app/tests/OvmTestSupport.h"

#include "config/rules/TableAssistant.h"

#include "core/ShellServices.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "objects/CaptionCollection.h"
#include "objects/KsContainers.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/inspector/CollectionEditor.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTreeWidget>

#include <algorithm>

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
    // Calls the splitter handler directly, since no real drag happens. Without it, the new split
    // would not be counted as a change.
    pi->View().OnSplitterMoved();
    // Turns stay-on-top on, so the reopened inspector is expected to show it checked.
    pi->View().miStayOnTop->Click();
    // The main window's close closes and frees it.
    services.Designer->ClosePropertyInspector();
    EXPECT_EQ(nullptr, PropertyInspector());
    const std::string placement = core::dm->DesignerRegistry().ReadString("Property Inspector");
    // Expects the split, 70, followed by 1 from the stay-on-top click, as backslash-separated
    // fields of the stored placement.
    EXPECT_NE(std::string::npos, placement.find("\\70\\1")) << placement;

    services.Designer->ShowPropertyInspector();
    pi = PropertyInspector();
    // The reopened inspector reads the placement back.
    EXPECT_EQ(70, pi->View().Split());
    EXPECT_TRUE(pi->View().miStayOnTop->Checked());
    // Frees the inspector so that later tests start without one.
    FreePropertyInspector();
}

// The placement is written on close only after something changed while
// the window showed; a move alone is such a change.
TEST_F(InspectorHostTest, ThePlacementIsWrittenAfterAnyChangeWhileShown)
{
    StartAndShow();
    core::TShellServices& services = core::ShellServices();
    // For each case: a name for the trace, a change made while the inspector shows, and whether
    // close is expected to write the placement.
    struct Case
    {
        const char* name;
        std::function<void(TRAPropertyInspector*)> change;
        bool written;
    };
    const Case cases[] = {
        {"nothing", [](TRAPropertyInspector*) {}, false},
        {"a move", [](TRAPropertyInspector* pi) { pi->SetBounds(pi->Left() + 17, pi->Top() + 9, pi->Width(), pi->Height()); }, true},
        {"the split", [](TRAPropertyInspector* pi) { pi->View().SetSplit(60); pi->View().OnSplitterMoved(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.Designer->ShowPropertyInspector();
        TRAPropertyInspector* pi = PropertyInspector();
        ASSERT_NE(nullptr, pi);
        // Settles the events of showing before the marker is written, so only the case's own
        // change is seen at close.
        QCoreApplication::processEvents();
        // Seeds a marker value. A write on close replaces it, and no write leaves it as "kept".
        core::dm->DesignerRegistry().WriteString("Property Inspector", "kept");
        c.change(pi);
        // Delivers the move or splitter events before the close.
        QCoreApplication::processEvents();
        services.Designer->ClosePropertyInspector();
        EXPECT_EQ(nullptr, PropertyInspector());
        const std::string placement = core::dm->DesignerRegistry().ReadString("Property Inspector");
        // Example: "nothing" keeps "kept", so the comparison is false, matching written=false.
        EXPECT_EQ(c.written, placement != "kept") << placement;
    }
}

TEST_F(InspectorHostTest, FieldsDroppedOnTheGridDesignerAreFilledFromTheDictionaryAndSaved)
{
    // In the dictionary rows below, PRICE has FIELDLEN 12 and Number 1, and QTY has FIELDLEN 6 and
    // Number 2. The column widths checked later come from these values.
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
    // -1 appends after the last row. Rows are listed as "index - field name".
    model->DropFields({"PARTS_DOC", {"PRICE", "QTY"}}, -1);
    EXPECT_EQ((std::vector<std::string>{"0 - PRICE", "1 - QTY"}), model->Rows());
    auto* price = container->FindField("PRICE");
    ASSERT_NE(nullptr, price);
    EXPECT_EQ("PRICE", price->Caption());
    // 12 is PRICE's FIELDLEN from the dictionary.
    EXPECT_EQ(12, price->DisplayWidth());

    // The column's caption translations open in a collection editor of
    // their own from the inspector.
    ShowPropertyInspector();
    // Selecting the field makes it the inspector's only selected component.
    designer->SelectComponent(price);
    TInspectorModel& im = PropertyInspector()->Model();
    ASSERT_EQ(1, im.Selection().Count());
    EXPECT_EQ(price, im.Selection().Items(0));
    const int captionRow = im.IndexOfRow("Caption");
    ASSERT_GE(captionRow, 0);
    // The Caption row has an editor button, and EditRow opens a collection editor for the field's
    // caption collection.
    im.SelectRow(captionRow);
    EXPECT_TRUE(im.ButtonVisible());
    EXPECT_FALSE(im.EditReadOnly());
    im.EditRow();
    TCollectionEditor* captions = nullptr;
    // Looks for the editor whose collection is this field's captions; if several match, the last
    // one wins.
    for (TCollectionEditor* e : CollectionEditors())
        if (e->Model()->Collection() == price->GetCaptions())
            captions = e;
    ASSERT_NE(nullptr, captions);
    EXPECT_TRUE(captions->Visible());
    EXPECT_EQ("ColnEdit_Caption", captions->Name());
    captions->Model()->Add();
    EXPECT_EQ(1, price->GetCaptions()->Count());
    captions->Close();

    // Round trip: a fresh designer loads the stream into its root and must save the same string
    // again. A difference means something was lost or reordered.
    const std::string stream = designer->SaveToStream(nullptr);
    IKestrinClassInterface* copy = factory->CreateDesigner(nullptr);
    copy->LoadFromStream(stream, copy->GetRoot());
    EXPECT_EQ(stream, copy->SaveToStream(nullptr));
    auto* reread = dynamic_cast<objects::TFieldsContainer*>(copy->GetRoot());
    ASSERT_NE(nullptr, reread);
    ASSERT_EQ(2, reread->Fields()->Count());
    // The width of 12 survives the reload.
    EXPECT_EQ(12, reread->FindField("PRICE")->DisplayWidth());

    EXPECT_NE(nullptr, FindRegisteredFactory("SysAction"));
    EXPECT_TRUE(FindRegisteredFactory("SysAction")->CanCreate());
    // Frees both designers and the inspector so that none outlives the test.
    copy->Free();
    designer->Free();
    FreePropertyInspector();
}

// Fields chosen in the table assistant are dragged onto a grid designer's
// list: each becomes a column filled from the dictionary, before the row
// they are dropped on or after the last.
TEST_F(InspectorHostTest, TableAssistantFieldsAreDraggedOntoTheGridDesigner)
{
    Exec("create table PARTS_DOC (ID integer not null primary key, QTY integer, PRICE numeric(18,2))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID) values ('PARTS_DOC', 'ID')");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FIELDLEN) "
         "values (gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'PRICE', 'F', 1, 12)");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FIELDLEN) "
         "values (gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'QTY', 'F', 2, 6)");
    StartAndShow();
    IKestrinClassInterface* designer = FindRegisteredFactory("SYSFRAMEGRID")->CreateDesigner(nullptr);
    auto* grid = dynamic_cast<TGridDesigner*>(designer);
    ASSERT_NE(nullptr, grid);
    designer->PrepareEditor();
    designer->Show();
    auto* container = dynamic_cast<objects::TFieldsContainer*>(grid->Container());
    ASSERT_NE(nullptr, container);
    TCollectionEditorModel* model = grid->Editor()->Model();
    // Drops are sent to this tree's viewport, where the editor handles them.
    QTreeWidget* target = grid->Editor()->ListView1->List();

    config::rules::TfmTableAssistant* a = config::rules::ShowTableAssistant();
    // After the table is chosen, cbTableChange is called directly so that liFields is refilled
    // with the table's fields.
    const int table = a->cbTable->Items()->List().IndexOf("PARTS_DOC");
    ASSERT_GE(table, 0);
    a->cbTable->SetItemIndex(table);
    a->cbTableChange();
    ASSERT_GE(a->liFields->Items()->List().IndexOf("QTY"), 0);
    auto* fields = static_cast<QListWidget*>(a->liFields->Widget());
    // The data the list's own drag starts with, played onto the target row
    // (-1: below the rows).
    auto drop = [&](const std::vector<std::string>& selected, int row) {
        // Selects exactly the names in selected and clears every other item.
        for (int i = 0; i < a->liFields->Items()->Count(); ++i)
            a->liFields->SetSelected(i, std::count(selected.begin(), selected.end(), a->liFields->Items()->List()[i]) > 0);
        // Builds the data the list's own model would give its drag. For an empty selection, Qt
        // returns null, so an empty QMimeData marked with the list as its source is used instead.
        std::unique_ptr<QMimeData> mime(fields->model()->mimeData(fields->selectionModel()->selectedIndexes()));
        if (!mime) {
            mime = std::make_unique<QMimeData>();
            platform::ui::MarkDragData(*mime, a->liFields);
        }
        EXPECT_EQ(a->liFields, platform::ui::DragSourceOf(mime.get()));
        // For a row, the drop point is the centre of that row. For -1, it is 5 pixels above the
        // viewport's bottom, below any rows.
        const QPoint at = row >= 0 ? target->visualRect(target->model()->index(row, 0)).center()
                                   : QPoint(5, target->viewport()->height() - 5);
        // The enter event comes first so the viewport has accepted the drag before the drop
        // arrives.
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target->viewport(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target->viewport(), &e);
        return e.isAccepted();
    };
    // The cases run in order on the same designer. An empty selection is refused and adds nothing.
    // PRICE below the rows becomes row 0. QTY dropped on row 0 goes before PRICE, giving "0 - QTY"
    // and "1 - PRICE".
    struct Case
    {
        std::vector<std::string> selected;
        int row;
        bool accepted;
        std::vector<std::string> rows;
    } cases[] = {
        {{}, -1, false, {}},
        {{"PRICE"}, -1, true, {"0 - PRICE"}},
        {{"QTY"}, 0, true, {"0 - QTY", "1 - PRICE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        EXPECT_EQ(c.accepted, drop(c.selected, c.row));
        EXPECT_EQ(c.rows, model->Rows());
    }
    ASSERT_NE(nullptr, container->FindField("QTY"));
    // 6 is QTY's FIELDLEN.
    EXPECT_EQ(6, container->FindField("QTY")->DisplayWidth());
    EXPECT_EQ(2, target->topLevelItemCount()) << "the list shows the new rows";

    // Drags of other lists are not fields.
    platform::ui::TListBox other(nullptr);
    other.SetDragItems(true);
    QMimeData mime;
    platform::ui::MarkDragData(mime, &other);
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(2u, model->Rows().size());

    a->Close();
    // The assistant is deleted here after closing, so the test owns the pointer ShowTableAssistant
    // returned.
    delete a;
    designer->Free();
}

} // namespace
