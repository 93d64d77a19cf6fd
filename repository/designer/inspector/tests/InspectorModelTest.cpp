#include "repository/designer/inspector/InspectorModel.h"

#include "repository/designer/inspector/tests/InspectorTestSupport.h"

#include <gtest/gtest.h>

namespace orv::repository::designer {
namespace {

using namespace platform::component;
using test::SelectionOf;
using test::TTestDesigner;
using test::TTestThing;

// A line of a component's collection, as a translated caption is.
class TNoteItem : public TCollectionItem
{
    ORV_CLASS(TNoteItem, TCollectionItem)

public:
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& v) { m_text = v; }

private:
    std::string m_text;
};
ORV_IMPLEMENT_CLASS(TNoteItem, TCollectionItem)
void TNoteItem::DeclareProperties(TPropertyTable<TNoteItem>& p)
{
    p.String("Text", &TNoteItem::Text, &TNoteItem::SetText);
}

class InspectorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::RegisterInspectorTestClasses();
        designer = std::make_unique<TTestDesigner>();
        container = NewClassContainer<TClassContainer>();
        container->Name = "TESTFORM";
        designer->SetOwnerObject(container.get());
        a = designer->AddThing("ThingA");
        b = designer->AddThing("ThingB");
        model.OnError = [this](const std::string& m) { errors.push_back(m); };
    }
    void TearDown() override { designer->SetOwnerObject(nullptr); }

    void Select(std::initializer_list<TPersistent*> objects)
    {
        TKestrinSelectionList list = SelectionOf(objects);
        model.SetSelection(designer.get(), &list);
    }
    std::string RowNames() const
    {
        std::string s;
        for (int i = 0; i < model.RowCount(); ++i)
            s += (i ? "," : "") + std::string(model.Row(i).Level, '.') + model.Row(i).Name;
        return s;
    }
    std::string SelectedName() const { return model.ItemIndex() < 0 ? "" : model.Row(model.ItemIndex()).Name; }

    std::unique_ptr<TTestDesigner> designer;
    std::shared_ptr<TClassContainer> container;
    TTestThing* a = nullptr;
    TTestThing* b = nullptr;
    TInspectorModel model;
    std::vector<std::string> errors;
};

TEST_F(InspectorModelTest, RebuildSelectsNameFirstThenKeepsTheSelectedRow)
{
    Select({a});
    EXPECT_EQ("Name", SelectedName());
    EXPECT_EQ("ThingA", model.EditText());
    model.SelectRow(model.IndexOfRow("Width"));
    Select({b});
    EXPECT_EQ("Width", SelectedName());
    // The events tab has no "Name" row: nothing selected.
    model.SetTab(TInspectorModel::tabEvents);
    EXPECT_EQ("OnClick", RowNames());
    EXPECT_EQ(-1, model.ItemIndex());
    // An empty selection shows the designer's root.
    model.SetTab(TInspectorModel::tabProperties);
    Select({});
    EXPECT_EQ("Name,Tag,Width", RowNames());
    EXPECT_EQ(designer->Form(), model.Selection().Items(0));
}

TEST_F(InspectorModelTest, MultiSelectionShowsAValueOnlyWhenAllAgree)
{
    a->SetWidth(10);
    b->SetWidth(10);
    a->SetCaption("x");
    Select({a, b});
    EXPECT_EQ("10", model.RowValue(model.IndexOfRow("Width")));
    EXPECT_EQ("", model.RowValue(model.IndexOfRow("Caption")));
    EXPECT_EQ(-1, model.IndexOfRow("Name"));
    // The edit holds the first object's value, so Enter on it never writes
    // an empty text over every selected object.
    b->SetCaption("y");
    model.SelectRow(model.IndexOfRow("Caption"));
    EXPECT_EQ("x", model.EditText());
    model.CommitEdit();
    EXPECT_EQ("x", a->Caption());
    EXPECT_EQ("x", b->Caption());
}

TEST_F(InspectorModelTest, MovingOffARowCommitsTheTypedValue)
{
    Select({a});
    model.SelectRow(model.IndexOfRow("Width"));
    model.TypeText("77");
    EXPECT_TRUE(model.EditModified());
    model.SelectRow(model.ItemIndex() - 1);
    EXPECT_EQ(77, a->Width());
    EXPECT_EQ("Visible", SelectedName());
    EXPECT_FALSE(model.EditModified());
    // A new selection commits too, before the rows are rebuilt.
    model.SelectRow(model.IndexOfRow("Caption"));
    model.TypeText("typed");
    Select({b});
    EXPECT_EQ("typed", a->Caption());
    EXPECT_EQ("", b->Caption());

    // The designer deleted the edited object before handing the new
    // selection: the typed text is dropped, not written into it.
    model.SelectRow(model.IndexOfRow("Caption"));
    model.TypeText("lost");
    delete b;
    Select({a});
    EXPECT_EQ("typed", a->Caption());
    EXPECT_FALSE(model.EditModified());
}

// A typed value is written when the selection moves on, whoever hands
// the new one: another designer, or a collection's editor between two
// items of a component; a deleted item takes nothing.
TEST_F(InspectorModelTest, ATypedValueIsWrittenWhenAnotherDesignerOrItemTakesOver)
{
    Select({a});
    model.SelectRow(model.IndexOfRow("Caption"));
    model.TypeText("before the other designer");
    TTestDesigner other;
    TTestThing* c = other.AddThing("ThingC");
    TKestrinSelectionList list = SelectionOf({c});
    model.SetSelection(&other, &list);
    EXPECT_EQ("before the other designer", a->Caption());

    TCollection notes(TNoteItem::StaticClass(), a);
    auto* first = static_cast<TNoteItem*>(notes.Add());
    auto* second = static_cast<TNoteItem*>(notes.Add());
    Select({first});
    model.SelectRow(model.IndexOfRow("Text"));
    model.TypeText("first");
    Select({second});
    EXPECT_EQ("first", first->Text());
    model.SelectRow(model.IndexOfRow("Text"));
    model.TypeText("lost");
    notes.Delete(second->Index());
    Select({first});
    EXPECT_EQ("first", first->Text());
    EXPECT_FALSE(model.EditModified());
}

// A refused value stays as typed, still marked, so the user can mend it;
// moving off the row tries it again and, refused again, keeps the row.
TEST_F(InspectorModelTest, ARefusedValueKeepsTheTypedTextAndIsTriedAgainOnMovingOff)
{
    Select({a});
    const int row = model.IndexOfRow("Percent");
    model.SelectRow(row);
    model.TypeText("150");
    EXPECT_FALSE(model.CommitEdit());
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("Value must be between 0 and 100", errors[0]);
    EXPECT_EQ("150", model.EditText());
    EXPECT_TRUE(model.EditModified());

    model.SelectRow(row + 1);
    EXPECT_EQ(2u, errors.size()) << "moving off tries the text again";
    EXPECT_EQ(row, model.ItemIndex());
    EXPECT_EQ("150", model.EditText());
    model.SetTab(TInspectorModel::tabEvents);
    EXPECT_EQ(3u, errors.size());
    EXPECT_EQ(TInspectorModel::tabProperties, model.Tab());
    EXPECT_EQ(50, a->Percent());
    // Refused again when the designer hands a new selection: the rows and
    // the text stay.
    Select({b});
    EXPECT_EQ(4u, errors.size());
    EXPECT_EQ(a, model.Selection().Items(0));
    EXPECT_EQ("150", model.EditText());
    EXPECT_TRUE(model.EditModified());

    // Mended, it is written as the row is left.
    model.TypeText("70");
    model.SelectRow(row + 1);
    EXPECT_EQ(70, a->Percent());
    EXPECT_EQ(row + 1, model.ItemIndex());
    EXPECT_EQ(4u, errors.size());
}

TEST_F(InspectorModelTest, ExpandAndCollapseDoWhatTheySay)
{
    Select({a});
    const int sides = model.IndexOfRow("Sides");
    model.Expand(sides);
    model.Expand(sides);  // already expanded: no second set of rows
    EXPECT_TRUE(model.Row(sides).Expanded);
    const std::string expanded = RowNames();
    EXPECT_NE(std::string::npos, expanded.find("Sides,.sdLeft,.sdTop,.sdRight,.sdBottom,.sdCenter,TableName"));
    model.SelectRow(sides + 2);
    model.TypeText("True");
    model.SelectRow(sides + 3);
    EXPECT_EQ(0b10, a->Sides());
    EXPECT_EQ("[sdTop]", model.RowValue(sides));
    model.Collapse(sides);
    model.Collapse(sides);
    EXPECT_EQ("Sides", SelectedName());
    EXPECT_EQ(std::string::npos, RowNames().find("sdLeft"));
    // Toggle flips; a row without sub-properties does not expand.
    model.ToggleExpand(model.IndexOfRow("Font"));
    EXPECT_NE(std::string::npos, RowNames().find("Font,.FontName,.Size,Lines"));
    model.ToggleExpand(model.IndexOfRow("Width"));
    model.ToggleExpand(model.IndexOfRow("Font"));
    EXPECT_EQ(std::string::npos, RowNames().find(".Size"));
}

TEST_F(InspectorModelTest, ValueListAndButtons)
{
    Select({a});
    struct Case
    {
        const char* row;
        bool button;
        bool arrow;
        bool readOnly;
    };
    const Case cases[] = {
        {"Width", false, false, false}, {"Visible", true, true, false}, {"Color", true, true, false},
        {"Lines", true, false, true},   {"Sides", false, false, true},  {"ObjectID", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        model.SelectRow(model.IndexOfRow(c.row));
        EXPECT_EQ(c.button, model.ButtonVisible());
        EXPECT_EQ(c.arrow, model.ButtonIsArrow());
        EXPECT_EQ(c.readOnly, model.EditReadOnly());
    }
    model.SelectRow(model.IndexOfRow("Align"));
    EXPECT_EQ((std::vector<std::string>{"taBottom", "taLeft", "taNone", "taRight", "taTop"}), model.DropDownValues());
    EXPECT_TRUE(model.PickValue("taRight"));
    EXPECT_EQ(test::taRight, a->Align());
    EXPECT_EQ("taRight", model.EditText());
}

TEST_F(InspectorModelTest, ARowThatIsReadOnlyTakesNoTypedText)
{
    a->SetSides(0b10);
    a->SetObjectID(7);
    a->Lines()->Add("kept");
    a->Font()->SetSize(9);
    Select({a});
    container->SetModified(false);
    designer->Changed.clear();
    for (const char* row : {"Sides", "ObjectID", "Lines", "Font"}) {
        SCOPED_TRACE(row);
        model.SelectRow(model.IndexOfRow(row));
        ASSERT_TRUE(model.EditReadOnly());
        const std::string shown = model.EditText();
        model.TypeText("5");
        EXPECT_FALSE(model.EditModified());
        EXPECT_EQ(shown, model.EditText());
        model.CommitEdit();
        EXPECT_EQ(shown, model.EditText());
        // Moving off the row does not write either.
        model.SelectRow(model.IndexOfRow("Width"));
    }
    EXPECT_EQ(0b10, a->Sides());
    EXPECT_EQ(7, a->ObjectID());
    EXPECT_EQ("kept", a->Lines()->Text().substr(0, 4));
    EXPECT_EQ(9, a->Font()->Size());
    EXPECT_EQ(64, a->Width());
    EXPECT_FALSE(container->Modified);
    EXPECT_TRUE(designer->Changed.empty());
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

TEST_F(InspectorModelTest, ComponentListAndChoosingAnEntry)
{
    Select({a});
    EXPECT_EQ((std::vector<std::string>{"TESTFORM: TESTFORM", "ThingA: TTestThing", "ThingB: TTestThing"}),
              model.ComponentEntries());
    EXPECT_EQ("ThingA: TTestThing", model.PanelText());
    Select({a, b});
    EXPECT_EQ("", model.PanelText());
    Select({});
    EXPECT_EQ("TESTFORM: TESTFORM", model.PanelText());
    model.ChooseComponent("ThingB: TTestThing");
    model.ChooseComponent("TESTFORM: TESTFORM");
    EXPECT_EQ((std::vector<TPersistent*>{b, nullptr}), designer->Selected);
    // Names sort as people read them: a small first letter does not go last.
    designer->AddThing("apple");
    Select({a});
    EXPECT_EQ((std::vector<std::string>{"apple: TTestThing", "TESTFORM: TESTFORM", "ThingA: TTestThing",
                                        "ThingB: TTestThing"}),
              model.ComponentEntries());
}

// A designed frame's root has no name of its own: its Name row shows the
// designed class's name and takes no typing, so nothing new is stored.
TEST_F(InspectorModelTest, TheUnnamedRootShowsItsClassNameReadOnly)
{
    designer->Form()->SetName("");
    Select({});
    ASSERT_EQ("Name", SelectedName());
    EXPECT_EQ("TESTFORM", model.EditText());
    EXPECT_EQ("TESTFORM", model.RowValue(model.ItemIndex()));
    EXPECT_TRUE(model.EditReadOnly());
    model.TypeText("Other");
    model.CommitEdit();
    EXPECT_EQ("", designer->Form()->Name());
    EXPECT_TRUE(errors.empty());
    // A component's own name is still typed over.
    Select({a});
    model.TypeText("Renamed");
    EXPECT_TRUE(model.CommitEdit());
    EXPECT_EQ("Renamed", a->Name());
}

TEST_F(InspectorModelTest, HiddenInspectorOnlyKeepsTheSelection)
{
    TKestrinSelectionList list = SelectionOf({a});
    model.SetSelection(designer.get(), &list, false);
    EXPECT_EQ(0, model.RowCount());
    EXPECT_EQ(a, model.Selection().Items(0));
    model.SetSelection(nullptr, nullptr);
    EXPECT_EQ(0, model.RowCount());
    EXPECT_TRUE(model.ComponentEntries().empty());
}

} // namespace
} // namespace orv::repository::designer
