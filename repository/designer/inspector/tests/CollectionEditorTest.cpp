/*
 * Exercises the collection editor that a grid designer opens for a component's collection, using a
 * test container whose collection holds field items. The fixture wires the designer to the
 * container through TestAccess's callbacks, prepares the editor once and keeps its model. Each
 * test then drives the model directly, or the editor's Qt list through simulated mouse input. It
 * checks item order, the model's selection, what the property inspector shows and the owner
 * container's Modified flag. The inspector is created in SetUp and freed in TearDown, so every
 * test starts with a fresh one.
 */
#include "repository/designer/inspector/CollectionEditor.h"

#include "platform/component/Collection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ListView.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/tests/InspectorTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include "testsupport/WidgetShot.h"

namespace orv::repository::designer {
namespace {

using namespace platform::component;

// A grid column: named by its field, "Field" until it has one.
class TTestField : public TCollectionItem
{
    ORV_CLASS(TTestField, TCollectionItem)

public:
    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& v) { m_fieldName = v; }
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { m_caption = v; }
    // An empty field name falls back to "Field", which is why items dropped without InitItem
    // appear as Field in the order strings.
    std::string DisplayName() const override { return m_fieldName.empty() ? "Field" : m_fieldName; }

private:
    std::string m_fieldName;
    std::string m_caption;
};

ORV_IMPLEMENT_CLASS(TTestField, TCollectionItem)
void TTestField::DeclareProperties(TPropertyTable<TTestField>& p)
{
    // Both properties are plain strings; the inspector test edits FieldName through these
    // accessors and expects the editor's row text to follow.
    p.String("FieldName", &TTestField::FieldName, &TTestField::SetFieldName);
    p.String("Caption", &TTestField::Caption, &TTestField::SetCaption);
}

// An item without a display name of its own.
class TBareItem : public TCollectionItem
{
    ORV_CLASS(TBareItem, TCollectionItem)

public:
    // Returning an empty name makes the designer build a name from the container's design name and
    // the item index, as the naming test expects with PriceGrid.1.
    std::string DisplayName() const override { return {}; }
};
ORV_IMPLEMENT_CLASS_NO_PROPS(TBareItem, TCollectionItem)

class TTestContainer : public TComponent
{
    ORV_CLASS(TTestContainer, TComponent)

public:
    // The item class defaults to TTestField; the naming test passes TBareItem instead. The
    // container owns its collection through the unique_ptr.
    explicit TTestContainer(TComponent* owner, const TClassInfo* itemClass = TTestField::StaticClass())
        : TComponent(owner), m_items(std::make_unique<TCollection>(itemClass, this))
    {}
    TCollection* Items() const { return m_items.get(); }
    // Public field read by TestAccess's DesignName callback; the editor's caption and name and the
    // container's component name are all built from it.
    std::string DesignName = "PriceGrid";

private:
    std::unique_ptr<TCollection> m_items;
};
ORV_IMPLEMENT_CLASS_NO_PROPS(TTestContainer, TComponent)

TGridContainerAccess TestAccess(std::vector<std::string>* inits)
{
    TGridContainerAccess a;
    // Each callback casts the component to TTestContainer, so this access only fits containers of
    // that type.
    a.Collection = [](TComponent* c) { return static_cast<TTestContainer*>(c)->Items(); };
    a.DesignName = [](TComponent* c) { return static_cast<TTestContainer*>(c)->DesignName; };
    // Records each initialized field name in inits so tests can check the order of initialization;
    // the caption joins table and field, e.g. GOODS and QTY give GOODS.QTY.
    a.InitItem = [inits](TComponent*, TCollectionItem* item, const std::string& table, const std::string& field) {
        auto* f = static_cast<TTestField*>(item);
        f->SetFieldName(field);
        f->SetCaption(table + "." + field);
        inits->push_back(field);
    };
    return a;
}

class CollectionEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::RegisterInspectorTestClasses();
        CreatePropertyInspector();
        // The designer has no owner here and is deleted in TearDown, unless a test has already
        // deleted it and set the pointer to null.
        designer = new TGridDesigner(nullptr, TestAccess(&inits));
        container = NewClassContainer<TClassContainer>();
        container->Name = "MYGRID";
        // The owner object gets the Modified flag that edits set, and its Name supplies the first
        // half of the editor caption, as in MYGRID - PriceGrid.
        designer->SetOwnerObject(container.get());
        designer->SetContainer(new TTestContainer(nullptr));
        // PrepareEditor builds the editor window, so Editor and its model can only be read after
        // this call.
        designer->PrepareEditor();
        ASSERT_NE(nullptr, designer->Editor());
        model = designer->Editor()->Model();
    }
    void TearDown() override
    {
        delete designer;
        FreePropertyInspector();
    }

    TCollection* Items() const { return static_cast<TTestContainer*>(designer->Container())->Items(); }
    void AddFields(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            static_cast<TTestField*>(Items()->Add())->SetFieldName(n);
        // Items are added straight to the collection, bypassing the model, so FillList is called
        // to rebuild the model's rows from it.
        model->FillList();
    }
    // Joins display names in collection order with commas, e.g. A,C,D; the tests compare item
    // order through this string.
    std::string Order() const
    {
        std::string s;
        for (int i = 0; i < Items()->Count(); ++i)
            s += (i ? "," : "") + Items()->Items(i)->DisplayName();
        return s;
    }
    // Copies what the property inspector currently shows into a vector, in the inspector's
    // selection order.
    std::vector<TPersistent*> Inspected() const
    {
        TKestrinSelectionList list;
        PropertyInspector()->GetSelection(list);
        std::vector<TPersistent*> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Items(i));
        return out;
    }

    std::vector<std::string> inits;
    TGridDesigner* designer = nullptr;
    std::shared_ptr<TClassContainer> container;
    TCollectionEditorModel* model = nullptr;
};

TEST_F(CollectionEditorTest, AddShowsTheNewItemInTheInspector)
{
    EXPECT_EQ(0, model->RowCount());
    EXPECT_EQ("MYGRID - PriceGrid", designer->Editor()->Caption());
    EXPECT_EQ("ColnEdit_PriceGrid", designer->Editor()->Name());
    model->Add();
    // Row text is the index, " - " and the display name; the new item has no field name yet, so it
    // shows as Field.
    EXPECT_EQ((std::vector<std::string>{"0 - Field"}), model->Rows());
    EXPECT_EQ((std::vector<TPersistent*>{Items()->Items(0)}), Inspected());
    EXPECT_TRUE(model->Selected(0));
    EXPECT_TRUE(container->Modified);
    EXPECT_EQ(1, designer->Editor()->ListView1->Items().Count());

    // Through the window's command the new last row becomes the current one.
    for (int i = 0; i < 3; ++i)
        designer->Editor()->AddCmd->Execute();
    // After three more adds there are four items, so top-level item 3 is the last row.
    auto* list = qobject_cast<QTreeWidget*>(designer->Editor()->ListView1->Widget());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(list->topLevelItem(3), list->currentItem());
    EXPECT_EQ((std::vector<TPersistent*>{Items()->Items(3)}), Inspected());
}

TEST_F(CollectionEditorTest, TableFieldsDropAppendedOrBeforeTheRow)
{
    const TKsTableFieldsDragObject drag{"GOODS", {"PRICE", "QTY"}};
    // Dropping on -1 appends the fields at the end, in the order they were dragged, and calls
    // InitItem once per field.
    model->DropFields(drag, -1);
    EXPECT_EQ((std::vector<std::string>{"0 - PRICE", "1 - QTY"}), model->Rows());
    EXPECT_EQ("GOODS.QTY", static_cast<TTestField*>(Items()->Items(1))->Caption());
    EXPECT_EQ((std::vector<std::string>{"PRICE", "QTY"}), inits);
    EXPECT_TRUE(container->Modified);

    // Dropping on row 0 inserts each field before that row in turn, so NAME then CODE end up as
    // CODE,NAME ahead of PRICE,QTY.
    model->DropFields({"GOODS", {"NAME", "CODE"}}, 0);
    EXPECT_EQ("CODE,NAME,PRICE,QTY", Order());

    // Without InitItem the items stay empty.
    model->OnInitItem = nullptr;
    // With OnInitItem cleared the two items are still added, but keep empty names and display as
    // Field.
    model->DropFields(drag, -1);
    EXPECT_EQ("CODE,NAME,PRICE,QTY,Field,Field", Order());
}

TEST_F(CollectionEditorTest, MoveAndDropReorderTheSelectedItems)
{
    struct Case
    {
        const char* name;
        std::vector<int> selected;
        std::function<void(TCollectionEditorModel&)> run;
        const char* order;
    };
    // Each case starts from A to E with the given rows selected. An item already at an edge blocks
    // only its own move: up with rows 0 and 2 moves just C above B. Dropping from below onto row 1
    // (B) puts D,E before B, while dropping from above onto row 3 (D) puts A,B after D.
    const Case cases[] = {
        {"up", {2, 3}, [](auto& m) { m.MoveUp(); }, "A,C,D,B,E"},
        {"up at the top", {0, 2}, [](auto& m) { m.MoveUp(); }, "A,C,B,D,E"},
        {"down", {1, 2}, [](auto& m) { m.MoveDown(); }, "A,D,B,C,E"},
        {"down at the bottom", {2, 4}, [](auto& m) { m.MoveDown(); }, "A,B,D,C,E"},
        {"up with everything selected", {0, 1, 2, 3, 4}, [](auto& m) { m.MoveUp(); }, "A,B,C,D,E"},
        {"up with nothing selected", {}, [](auto& m) { m.MoveUp(); }, "A,B,C,D,E"},
        {"drop from below", {3, 4}, [](auto& m) { m.DropRows(1); }, "A,D,E,B,C"},
        {"drop from above", {0, 1}, [](auto& m) { m.DropRows(3); }, "C,D,A,B,E"},
        {"drop on a selected row", {1, 2}, [](auto& m) { m.DropRows(2); }, "A,B,C,D,E"},
        {"drop outside the rows", {1}, [](auto& m) { m.DropRows(-1); }, "A,B,C,D,E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items()->Clear();
        AddFields({"A", "B", "C", "D", "E"});
        model->SetSelection(c.selected);
        std::vector<TCollectionItem*> chosen;
        for (int r : c.selected)
            chosen.push_back(Items()->Items(r));
        c.run(*model);
        EXPECT_EQ(c.order, Order());
        // The moved items stay selected where they went.
        for (TCollectionItem* item : chosen)
            EXPECT_TRUE(model->Selected(item->Index())) << item->DisplayName();
        // SelCount must equal the number of moved items, so no other rows got selected along the
        // way.
        EXPECT_EQ(static_cast<int>(chosen.size()), model->SelCount());
    }
}

// The user picks rows with the mouse and drags them onto another row of
// the editor's own list.
TEST_F(CollectionEditorTest, SelectedRowsDraggedInsideTheListMoveToTheRowTheyAreDroppedOn)
{
    TCollectionEditor* editor = designer->Editor();
    // The window is shown so the Qt list lays out its rows and visualItemRect gives real positions
    // for the mouse input.
    designer->Show();
    QTreeWidget* list = editor->ListView1->List();
    QWidget* surface = list->viewport();
    auto row = [&](int i) { return list->visualItemRect(list->topLevelItem(i)).center(); };
    // Press, one move and release on the viewport, then processEvents so the resulting drop has
    // run before the order is checked.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
        QCoreApplication::processEvents();
    };
    struct Case
    {
        const char* name;
        int first, last; // the rows picked: a click and a Shift+click
        int from, onto;  // the drag: from a picked row onto this row (-1: below the rows)
        const char* order;
    };
    // Same outcomes as the model cases: dragging up places the rows before the target, dragging
    // down places them after it.
    const Case cases[] = {
        {"onto a row above", 3, 4, 4, 1, "A,D,E,B,C"},
        {"onto a row below", 0, 1, 0, 3, "C,D,A,B,E"},
        {"onto a row of its own", 1, 2, 1, 2, "A,B,C,D,E"},
        {"below the last row", 1, 1, 1, -1, "A,B,C,D,E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items()->Clear();
        AddFields({"A", "B", "C", "D", "E"});
        editor->UpdateList();
        std::vector<TCollectionItem*> picked;
        for (int r = c.first; r <= c.last; ++r)
            picked.push_back(Items()->Items(r));
        // A click and then a Shift+click pick the contiguous range from first to last.
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, row(c.first));
        QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, row(c.last));
        QCoreApplication::processEvents();
        ASSERT_EQ(static_cast<int>(picked.size()), model->SelCount());
        // A point 20 pixels under the last row's bottom edge, outside every row, used for the -1
        // case.
        const QPoint below(row(4).x(), list->visualItemRect(list->topLevelItem(4)).bottom() + 20);
        drag(row(c.from), c.onto < 0 ? below : row(c.onto));
        EXPECT_EQ(c.order, Order());
        // The moved rows stay picked where they went, in the list too.
        for (TCollectionItem* item : picked) {
            EXPECT_TRUE(model->Selected(item->Index())) << item->DisplayName();
            EXPECT_TRUE(list->topLevelItem(item->Index())->isSelected()) << item->DisplayName();
        }
    }
}

TEST_F(CollectionEditorTest, DeleteSelectsTheRowThatTookTheFocusedPlace)
{
    AddFields({"A", "B", "C", "D", "E"});
    // The second argument is the focused row. After B and E are deleted only three rows remain, so
    // focused row 4 is gone and the last row, index 2 (D), is selected.
    model->SetSelection({1, 4}, 4);
    model->Delete();
    EXPECT_EQ("A,C,D", Order());
    EXPECT_EQ((std::vector<int>{2}), model->SelectedRows());
    EXPECT_EQ((std::vector<TPersistent*>{Items()->Items(2)}), Inspected());
    model->SetSelection({0}, 0);
    // Deleting row 0 while it has the focus selects C, which now holds index 0.
    model->Delete();
    EXPECT_EQ("C,D", Order());
    EXPECT_EQ((std::vector<int>{0}), model->SelectedRows());
    // Deleting every item leaves nothing to select, and both CanDelete and CanSelectAll then
    // report false.
    model->SelectAll();
    model->Delete();
    EXPECT_EQ(0, Items()->Count());
    EXPECT_EQ(0, model->RowCount());
    // Nothing left: the inspector shows the container.
    EXPECT_EQ(0u, Inspected().size());
    EXPECT_FALSE(model->CanDelete());
    EXPECT_FALSE(model->CanSelectAll());
}

TEST_F(CollectionEditorTest, OneWindowPerCollectionAndNamesOfItems)
{
    TCollectionEditor* first = designer->Editor();
    // A second PrepareEditor reuses the open window, and OpenCollectionEditor, given pricegrid,
    // returns that same window too.
    designer->PrepareEditor();
    EXPECT_EQ(first, designer->Editor());
    EXPECT_EQ(first, OpenCollectionEditor(designer, designer->Container(), ceAdd, "pricegrid", Items()));
    // A working window of the program (its tab, its placement) with its
    // own help topic.
    EXPECT_NE(nullptr, dynamic_cast<core::TfmT2Def*>(first));
    EXPECT_EQ("topic26150", first->HelpKeyword());
    // One column of rows without a title above it.
    auto* list = qobject_cast<QTreeWidget*>(first->ListView1->Widget());
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->isHeaderHidden());

    AddFields({"PRICE"});
    std::string name;
    // An item with a field name is named by its display name, and the container by its design
    // name.
    designer->GetComponentName(Items()->Items(0), name);
    EXPECT_EQ("PRICE", name);
    designer->GetComponentName(designer->Container(), name);
    EXPECT_EQ("PriceGrid", name);

    // This container's items have empty display names, so item 1 is named PriceGrid.1 from the
    // design name and index, and the editor's rows use these names as well.
    auto* bare = new TTestContainer(nullptr, TBareItem::StaticClass());
    TGridDesigner other(nullptr, TestAccess(&inits));
    other.SetContainer(bare);
    bare->Items()->Add();
    bare->Items()->Add();
    other.GetComponentName(bare->Items()->Items(1), name);
    EXPECT_EQ("PriceGrid.1", name);
    other.PrepareEditor();
    EXPECT_EQ((std::vector<std::string>{"0 - PriceGrid.0", "1 - PriceGrid.1"}), other.Editor()->Model()->Rows());
}

TEST_F(CollectionEditorTest, InspectorEditsTheItemsAndTheRowFollows)
{
    AddFields({"A", "B"});
    TRAPropertyInspector* pi = PropertyInspector();
    pi->Show();
    // Selecting row 1 puts item B in the inspector; its FieldName row is then edited by typing and
    // committing.
    model->SetSelection({1});
    TInspectorModel& im = pi->Model();
    ASSERT_GE(im.IndexOfRow("FieldName"), 0);
    im.SelectRow(im.IndexOfRow("FieldName"));
    im.TypeText("PRICE");
    im.CommitEdit();
    EXPECT_EQ("1 - PRICE", model->Rows()[1]);
    // Both items together share their properties.
    model->SelectAll();
    EXPECT_EQ(2, im.Selection().Count());
    EXPECT_EQ("", im.RowValue(im.IndexOfRow("FieldName")));
    // The designer's SelectComponent selects that row alone.
    designer->SelectComponent(Items()->Items(0));
    EXPECT_EQ((std::vector<int>{0}), model->SelectedRows());
    pi->Hide();
}

TEST_F(CollectionEditorTest, DestroyingTheDesignerClosesItsEditorAndReleasesTheInspector)
{
    AddFields({"A"});
    model->SetSelection({0});
    EXPECT_EQ(designer, PropertyInspector()->Designer());
    // Counts the open editor windows, so deleting the designer must close exactly one.
    const size_t open = CollectionEditors().size();
    delete designer;
    // Cleared so that TearDown does not delete the designer a second time.
    designer = nullptr;
    EXPECT_EQ(open - 1, CollectionEditors().size());
    EXPECT_EQ(nullptr, PropertyInspector()->Designer());
}

TEST_F(CollectionEditorTest, ListSelectionReachesTheInspectorThroughOneDeferredMessage)
{
    AddFields({"A", "B", "C"});
    platform::ui::TListView* list = designer->Editor()->ListView1;
    // The model and inspector see the list's selection only after ProcessMessages; two Click calls
    // still lead to the single result checked below.
    list->Items().Item(0)->SetSelected(true);
    list->Items().Item(2)->SetSelected(true);
    list->Click();
    list->Click();
    platform::ui::Application().ProcessMessages();
    EXPECT_EQ((std::vector<int>{0, 2}), model->SelectedRows());
    EXPECT_EQ((std::vector<TPersistent*>{Items()->Items(0), Items()->Items(2)}), Inspected());
    EXPECT_TRUE(designer->Editor()->DeleteCmd->Enabled());
}

TEST_F(CollectionEditorTest, Picture)
{
    // Fills four fields and selects NAME and PRICE, then saves a shot of the editor at a fixed 260
    // by 220 size and checks that the inspector shows both items.
    model->DropFields({"GOODS", {"CODE", "NAME", "PRICE", "QTY"}}, -1);
    model->SetSelection({1, 2});
    TCollectionEditor* e = designer->Editor();
    e->SetBounds(0, 0, 260, 220);
    designer->Show();
    EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "collection-editor.png"));
    EXPECT_EQ((std::vector<TPersistent*>{Items()->Items(1), Items()->Items(2)}), Inspected());
}

} // namespace
} // namespace orv::repository::designer
