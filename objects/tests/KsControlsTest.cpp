/*
 * Tests for the Ks edit controls against a live session. They cover the object combo's ID and
 * title handling, its drop-down list and picker, typed titles, Enter handling, label captions per
 * language, number, date and text edits, typing on focus entry, published property sets and length
 * limits. The fixture creates the PICKS and CODES tables and a folder with two objects and a
 * shortcut. It then binds PICKS row 1 through a dataset and data source that each test edits,
 * posts and reads back with Stored. Several tests show a form and pump Qt events so focus and keys
 * behave as they would for a user.
 */
#include "objects/KsEdits.h"

#include "core/tests/SessionFixture.h"
#include "platform/base/Exception.h"
#include "platform/component/ComponentStream.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Registration.h"
#include "testsupport/DisplaySeparator.h"
#include "testsupport/TypeChars.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

using namespace orv;
using namespace orv::objects;
using namespace orv::platform;

namespace {

class KsControlsTest : public core::test::SessionTest
{
protected:
    void SetUp() override
    {
        // Tables and rows are made before Connect. The folder holds Bolt, Nut and a shortcut to
        // Bolt titled Bolt link.
        SessionTest::SetUp();
        ExecSQL("create table PICKS (ID integer not null primary key, OBJ integer, OBJ_TITLE varchar(80), "
                "PRICE numeric(18,2), WDAY date, NOTE varchar(200))");
        ExecSQL("insert into PICKS (ID, OBJ, OBJ_TITLE, PRICE, WDAY) values (1, 0, '', 1.5, '2024-02-29')");
        ExecSQL("create table CODES (ID integer not null primary key, CODE varchar(10), PRICE numeric(18,2))");
        ExecSQL("insert into CODES (ID) values (1)");
        folder = NewObject(0, true, "Parts");
        bolt = NewObject(folder, false, "Bolt");
        nut = NewObject(folder, false, "Nut");
        link = NewObject(folder, false, "Bolt link", bolt);
        session->Connect();
        // The transaction, dataset and source are owned here and released in reverse order in
        // TearDown.
        tr = std::make_unique<db::TIBTransaction>(session->DB.get());
        ds = std::make_unique<data::TIBDataSet>();
        ds->SetDatabase(session->DB.get());
        ds->SetTransaction(tr.get());
        ds->SelectSQL().SetText("select ID, OBJ, OBJ_TITLE, PRICE, WDAY, NOTE from PICKS");
        // The modify statement is keyed on OLD_ID, so Post writes back the single row the select
        // returned.
        ds->ModifySQL().SetText("update PICKS set OBJ = :OBJ, OBJ_TITLE = :OBJ_TITLE, PRICE = :PRICE, WDAY = :WDAY, "
                                "NOTE = :NOTE where ID = :OLD_ID");
        source = std::make_unique<data::TDataSource>();
        source->SetDataSet(ds.get());
        ds->Open();
    }
    void TearDown() override
    {
        // Source first, then dataset, then transaction: each goes before what it points at.
        source.reset();
        ds.reset();
        tr.reset();
        SessionTest::TearDown();
    }

    int NewObject(int parent, bool isFolder, const std::string& title, int linkTo = 0)
    {
        // IDs come from the gen_obj generator. FG marks a folder, and LINKTO holds the object a
        // shortcut stands for, or 0.
        const int id = ScalarInt("select gen_id(gen_obj, 1) from rdb$database");
        Exec("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(id) + ", " +
             (isFolder ? "1" : "0") + ", " + std::to_string(linkTo) + ", " + std::to_string(parent) + ", '" + title +
             "')");
        return id;
    }
    // Reads row 1 through the dataset's own transaction, so it sees what Post wrote; SQL null
    // comes back as <null>.
    std::string Stored(const std::string& column)
    {
        db::TIBSQL q(session->DB.get(), tr.get());
        q.SetSQL("select " + column + " from PICKS where ID = 1");
        q.ExecQuery();
        return q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString();
    }

    int folder = 0, bolt = 0, nut = 0, link = 0;
    std::unique_ptr<db::TIBTransaction> tr;
    std::unique_ptr<data::TIBDataSet> ds;
    std::unique_ptr<data::TDataSource> source;
};

} // namespace

TEST_F(KsControlsTest, SetObjectIdOnAnUnboundCombo)
{
    // Unbound, the combo only shows a title and keeps a current ID.
    TKsComboEdit combo(nullptr);
    const struct
    {
        const char* what;
        int id;
        const char* text;
        int current;
    } cases[] = {
        {"an object", bolt, "Bolt", bolt},
        {"a shortcut stands for its object", link, "Bolt link", bolt},
        {"no object", 0, "", 0},
        {"an id without an object", 987654, "", 0},
    };
    // Each case starts from other text to show that SetObjectID replaces it. A shortcut shows its
    // own title but makes its target current, and 0 or an ID with no row clears both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        combo.SetText("something");
        combo.SetObjectID(c.id);
        EXPECT_EQ(c.text, combo.Text());
        EXPECT_EQ(c.current, combo.CurrentID());
    }
    EXPECT_FALSE(session->qeRead->Open()) << "the shared statement is closed again";

    combo.SetObjectID(nut);
    // After LimitGroup -1, SetObjectID(bolt) leaves Nut in place.
    combo.SetLimitGroup(-1);
    combo.SetObjectID(bolt);
    EXPECT_EQ("Nut", combo.Text()) << "LimitGroup -1 switches SetObjectID off";
    EXPECT_EQ(nut, combo.CurrentID());
}

TEST_F(KsControlsTest, SetObjectIdOnABoundComboWritesIdAndTitle)
{
    TKsComboEdit combo(nullptr);
    combo.SetFieldName("OBJ");
    combo.SetDataSource(source.get());
    combo.SetDisplayField("OBJ_TITLE");

    // On a bound combo the shortcut puts the dataset in edit and writes Bolt's ID to OBJ. It
    // writes the shortcut's own title to OBJ_TITLE and to the text.
    combo.SetObjectID(link);
    EXPECT_EQ(data::TDataSetState::dsEdit, ds->State());
    EXPECT_EQ(bolt, ds->FieldByName("OBJ").AsInteger());
    EXPECT_EQ("Bolt link", ds->FieldByName("OBJ_TITLE").AsString());
    EXPECT_EQ("Bolt link", combo.Text());
    ds->Post();
    EXPECT_EQ(std::to_string(bolt), Stored("OBJ"));

    // ID 0 writes 0 and an empty title.
    combo.SetObjectID(0);
    EXPECT_EQ(0, ds->FieldByName("OBJ").AsInteger());
    EXPECT_EQ("", ds->FieldByName("OBJ_TITLE").AsString());
    ds->Cancel();

    // With LimitGroup -1 the call does nothing: the dataset stays in browse and OBJ keeps the
    // stored Bolt.
    combo.SetLimitGroup(-1);
    combo.SetObjectID(nut);
    EXPECT_EQ(data::TDataSetState::dsBrowse, ds->State()) << "neither text nor field changes";
    EXPECT_EQ(bolt, ds->FieldByName("OBJ").AsInteger());

    combo.SetLimitGroup(0);
    combo.SetFieldName("NO_SUCH");
    // A field name the dataset lacks fails when the call writes to it.
    EXPECT_THROW(combo.SetObjectID(nut), data::EDatabaseError);
}

TEST_F(KsControlsTest, DropDownListHoldsTheFoldersObjectsAndUpdatePicksFromIt)
{
    TKsComboEdit combo(nullptr);
    combo.SetFieldName("OBJ");
    combo.SetDataSource(source.get());
    combo.SetDisplayField("OBJ_TITLE");
    combo.SetLimitGroup(folder);
    // RefreshList fills the list from the folder's objects. The shortcut is listed with the ID of
    // the object it stands for, so the IDs read bolt, bolt, nut.
    combo.RefreshList();
    ASSERT_EQ(3, combo.Items()->Count());
    EXPECT_EQ("Bolt", combo.Items()->List()[0]);
    EXPECT_EQ((std::vector<int>{bolt, bolt, nut}), combo.ItemIds()) << "entries carry the real ids";

    int changed = -1;
    combo.OnObjectChanged.Set([&](component::TObject*, component::TObject* src, int id, std::string) {
        EXPECT_EQ(nullptr, src);
        changed = id;
    });
    // Choosing entry 2 fires OnObjectChanged with no source object and writes Nut's ID and title
    // to the row, which Post then stores.
    static_cast<QComboBox*>(combo.Widget())->setCurrentIndex(2); // as the user picks
    ds->Post();
    EXPECT_EQ(nut, changed);
    EXPECT_EQ(std::to_string(nut), Stored("OBJ"));
    EXPECT_EQ("Nut", Stored("OBJ_TITLE"));

    // Bolt is no folder, so the list is empty and UpdateData falls back to ID 0.
    combo.SetLimitGroup(bolt); // a document: no objects under it
    combo.RefreshList();
    EXPECT_EQ(0, combo.Items()->Count());
    ds->Edit();
    combo.UpdateData();
    EXPECT_EQ(0, changed) << "an empty list yields id 0";
    ds->Cancel();
}

// A title typed into a bound combo, rather than picked, becomes the one
// object it names when the row is stored; a title that names none is
// refused in words and the row keeps neither the old object nor stores.
TEST_F(KsControlsTest, ATitleTypedIntoABoundComboIsTakenOrRefused)
{
    // Each pass builds a fresh combo, binds it, shows and posts Nut, then types over the text and
    // posts again.
    const struct
    {
        const char* what;
        bool dropDown;
        const char* typed;
        bool refused;
        int stored;
    } cases[] = {
        {"picker: a title naming one object", false, "bolt", false, bolt},
        {"picker: a title naming none", false, "Washer", true, nut},
        {"picker: the title emptied", false, "", false, 0},
        {"picker: the shown title typed again", false, "Nut", false, nut},
        {"list: a title of an entry", true, "Bolt", false, bolt},
        {"list: a title of no entry", true, "Washer", true, nut},
    };
    // Picker matching ignores case (bolt finds Bolt). An emptied text stores 0, and retyping the
    // shown title keeps Nut.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKsComboEdit combo(nullptr);
        combo.SetFieldName("OBJ");
        combo.SetDataSource(source.get());
        combo.SetDisplayField("OBJ_TITLE");
        combo.SetLimitGroup(folder);
        combo.SetStyleDropDown(c.dropDown);
        // Only the list style loads its entries here.
        if (c.dropDown)
            combo.RefreshList();
        combo.SetObjectID(nut);
        ds->Post();
        ASSERT_EQ("Nut", combo.Text());
        // As the person types it.
        static_cast<QComboBox*>(combo.Widget())->setEditText(QString::fromUtf8(c.typed));
        // A refused title throws with the title in its message and leaves both the typed text and
        // the edit state. Cancel then brings the row back to the posted Nut.
        if (c.refused) {
            try {
                ds->Post();
                ADD_FAILURE() << "stored with the object it had";
            } catch (const base::Exception& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find("Washer")) << e.what();
            }
            EXPECT_EQ(c.typed, combo.Text()) << "the typing stays to be mended";
            EXPECT_TRUE(data::IsEditing(ds->State()));
            ds->Cancel();
        } else {
            ds->Post();
        }
        EXPECT_EQ(std::to_string(c.stored), Stored("OBJ"));
    }
}

TEST_F(KsControlsTest, EnterInAnObjectComboDoesNotPressTheDefaultButton)
{
    auto form = std::make_unique<ui::TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    // The combo, a plain edit and a default button share one shown form.
    auto* combo = new TKsComboEdit(form.get());
    combo->SetParent(form.get());
    auto* edit = new TKsEdit(form.get());
    edit->SetParent(form.get());
    edit->SetTop(40);
    auto* ok = new TKsButton(form.get());
    ok->SetParent(form.get());
    ok->SetTop(80);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick.Set([&](component::TObject*) { ++clicks; });
    form->Show();
    QApplication::processEvents();

    // Focuses a control, pumps events, and sends Return to the widget that holds the focus,
    // falling back to the control's own widget.
    auto enter = [](ui::TWinControl* c) {
        c->SetFocus();
        QApplication::processEvents();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : c->Widget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(target, &press);
    };
    // Return in the object combo is kept by the combo, so the default button neither fires nor
    // becomes active. In a plain edit, Return clicks it once.
    enter(combo);
    EXPECT_EQ(0, clicks);
    EXPECT_FALSE(ok->Active());
    enter(edit);
    EXPECT_EQ(1, clicks);
    EXPECT_TRUE(ok->Active());
}

TEST_F(KsControlsTest, LabelCaptionsFollowTheLanguageAndTravelInStreams)
{
    // Both registrations are needed for the text stream to rebuild the form's labels.
    ui::RegisterUiClasses();
    RegisterKsControls();
    auto form = std::make_unique<ui::TForm>(nullptr);
    form->SetName("fmCaptions");
    auto* label = new TKsLabel(form.get());
    label->SetName("lbAmount");
    label->SetParent(form.get());
    label->SetCaption("Amount");
    auto* plain = new TKsLabel(form.get());
    plain->SetName("lbPlain");
    plain->SetParent(form.get());
    auto* eng = label->Captions()->Add();
    eng->SetLanguage("ENG");
    eng->SetCaption("Amount");
    auto* rus = label->Captions()->Add();
    rus->SetLanguage("RUS");
    rus->SetCaption("Summa");
    // A caption item shows its language and text joined by a dash.
    EXPECT_EQ("ENG - Amount", eng->DisplayName());

    // Language codes match without regard to case. An unknown code leaves the caption of the last
    // match.
    label->SetLanguage("rus");
    EXPECT_EQ("Summa", label->Caption());
    label->SetLanguage("DEU");
    EXPECT_EQ("Summa", label->Caption()) << "an unknown language changes nothing";

    const std::string text = component::WriteComponentText(form.get());
    EXPECT_NE(std::string::npos, text.find("CaptionTranslate"));
    // Counts every occurrence by scanning on from one past each hit; only lbAmount writes one.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = text.find("CaptionTranslate"); at != std::string::npos; at = text.find("CaptionTranslate", at + 1))
            ++n;
        return n;
    }()) << "a label without captions writes none";

    auto copy = std::make_unique<ui::TForm>(nullptr);
    // The read form must hold both caption items, and switching to ENG picks the English text.
    component::ReadComponent(text, copy.get());
    auto* read = dynamic_cast<TKsLabel*>(copy->FindComponent("lbAmount"));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(2, read->Captions()->Count());
    read->SetLanguage("ENG");
    EXPECT_EQ("Amount", read->Caption());
}

TEST_F(KsControlsTest, NumberDateAndTextEditsShowAndWriteTheirFields)
{
    // Sets the shown decimal separator to a point while this object lives.
    const orv::testing::TDisplaySeparator point('.');
    TKsCurrEdit price(nullptr);
    // Two sections, positive then negative: 1234.5 shows as 1234.50 and -1234.5 as -1234.50, and
    // Value reads each back.
    price.SetDisplayFormat("0.00.;-0.00.");
    for (auto [value, shown] : {std::pair{1234.5, "1234.50"}, std::pair{-1234.5, "-1234.50"}}) {
        price.SetValue(value);
        EXPECT_EQ(shown, price.Text());
        EXPECT_DOUBLE_EQ(value, price.Value());
    }
    // A grouped format reads back as the amount it shows, not as 0.
    price.SetDisplayFormat("#,##0.00");
    price.SetValue(-1234567.25);
    EXPECT_DOUBLE_EQ(-1234567.25, price.Value()) << price.Text();
    price.SetDisplayFormat("0.00.;-0.00.");
    // Binding shows the stored 1.50, and typing text puts the dataset into edit.
    price.SetDataSource(source.get());
    price.SetDataField("PRICE");
    EXPECT_EQ("1.50", price.Text());
    price.SetText("12.5");
    EXPECT_EQ(data::TDataSetState::dsEdit, ds->State()) << "typing edits the record";

    TKsDateEdit day(nullptr);
    day.SetDataSource(source.get());
    day.SetDataField("WDAY");
    EXPECT_TRUE(day.HasDate());
    // ClearDate leaves the field null, which Post stores as SQL null.
    day.ClearDate();
    EXPECT_FALSE(day.HasDate());

    TKsEdit note(nullptr);
    std::string order;
    // OnChange runs before ChangeEvent. order is cleared after binding so that only the SetText
    // call counts.
    note.OnChange.Set([&](component::TObject*) { order += "change "; });
    note.ChangeEvent.Set([&](component::TObject*) { order += "second"; });
    note.SetDataSource(source.get());
    note.SetDataField("NOTE");
    order.clear();
    note.SetText("washer");
    EXPECT_EQ("change second", order);

    // One Post stores all three edits, and the price still shows 12.50 afterwards.
    ds->Post();
    EXPECT_EQ("12.50", Stored("PRICE"));
    EXPECT_EQ("<null>", Stored("WDAY")) << "a date edit can hold no date";
    EXPECT_EQ("washer", Stored("NOTE"));
    EXPECT_EQ("12.50", price.Text());
}

TEST_F(KsControlsTest, TypingIntoANumberOrDateFieldReplacesWhatItShows)
{
    // A shown form with a text, a number and a date edit, stacked 30 pixels apart and bound to row
    // 1.
    auto form = std::make_unique<ui::TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* note = new TKsEdit(form.get());
    auto* price = new TKsCurrEdit(form.get());
    price->SetDisplayFormat("0.00.;-0.00.");
    auto* day = new TKsDateEdit(form.get());
    int top = 0;
    for (ui::TEdit* edit : std::initializer_list<ui::TEdit*>{note, price, day}) {
        edit->SetParent(form.get());
        edit->SetTop(top += 30);
    }
    note->SetDataSource(source.get());
    note->SetDataField("NOTE");
    price->SetDataSource(source.get());
    price->SetDataField("PRICE");
    day->SetDataSource(source.get());
    day->SetDataField("WDAY");
    form->Show();
    QApplication::processEvents();

    // Ways the field gets the focus: a mouse click near its right end, Tab from the text edit, or
    // SetFocus.
    enum How { Click, Tab, Program };
    // Number and date edits select what they show however they are entered, so typing replaces it:
    // 1.50 becomes 75. The text edit keeps the caret where the click put it, so s is appended to
    // washer.
    struct Case
    {
        const char* name;
        ui::TEdit* edit;
        std::string shown;
        How how;
        const char* typed;
        std::string want;
    } cases[] = {
        {"a number, clicked", price, "1.50", Click, "75", "75"},
        {"a number, tabbed into", price, "1.50", Tab, "75", "75"},
        {"a number, focused by the program", price, "1.50", Program, "75", "75"},
        {"a date, clicked", day, day->Text(), Click, "01.03.2024", "01.03.2024"},
        // A text keeps the caret where the click put it.
        {"a text, clicked at its end", note, "washer", Click, "s", "washers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetText gives each case a known starting text.
        c.edit->SetText(c.shown);
        // Away from the field first, so that it takes the focus anew.
        note->SetFocus();
        // When the text edit is the target, the focus goes to the price edit first, so the click
        // moves it anew.
        if (c.edit == note)
            price->SetFocus();
        QApplication::processEvents();
        QWidget* field = c.edit->Widget();
        switch (c.how) {
        case Click:
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 4, field->height() / 2));
            break;
        case Tab:
            // Tab from the text edit must land on the price edit, as the assertion below checks.
            QTest::keyClick(note->Widget(), Qt::Key_Tab);
            break;
        case Program:
            c.edit->SetFocus();
            break;
        }
        QApplication::processEvents();
        // The step must have moved the focus to the target's widget before any keys are sent.
        ASSERT_EQ(field, QApplication::focusWidget());
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(c.want, c.edit->Text());
    }
    ds->Post();
    // 75 is stored with two decimals, and the typed 01.03.2024 as 2024-03-01.
    EXPECT_EQ("75.00", Stored("PRICE"));
    EXPECT_EQ("2024-03-01", Stored("WDAY"));
}

TEST_F(KsControlsTest, EditButtonGoesToTheActionItemThenThePickerOrTheList)
{
    // An action item that counts presses and after-edits and claims the press only while readOnly
    // is set.
    struct Action : IKsComboAction
    {
        bool readOnly = false;
        int downs = 0, afterEdits = 0;
        void DoButtonDown(TKsComboEdit*, bool& handled) override
        {
            ++downs;
            handled = readOnly;
        }
        void DoActiveAfterEdit() override { ++afterEdits; }
    } action;
    int pickerRoot = -1, pickerCurrent = -1;
    TPickCallback pick;
    // Replaces the global picker. It checks the field and kind and keeps the root, current ID and
    // callback for the test to call.
    SetObjectPicker([&](ui::TCustomForm*, const std::string& field, const TPickCallback& cb, int root, int current,
                        TPickKind kind) {
        EXPECT_EQ("OBJ", field);
        EXPECT_EQ(TPickKind::Object, kind) << "a reference takes an object, never its folder";
        pickerRoot = root;
        pickerCurrent = current;
        pick = cb;
    });

    TKsComboEdit combo(nullptr);
    combo.SetFieldName("OBJ");
    combo.SetLimitGroup(folder);
    combo.SetActionItem(&action);
    combo.SetObjectID(nut);
    // The default drop-down style asks the action item first, which does not claim the press, so
    // the list is requested.
    EXPECT_TRUE(combo.DropDownRequested()) << "the drop-down style opens its list";

    combo.SetStyleDropDown(false);
    action.readOnly = true;
    // With the ellipsis style, a claiming action stops the request: no list and no picker.
    EXPECT_FALSE(combo.DropDownRequested());
    EXPECT_EQ(-1, pickerRoot) << "a read-only item never opens the picker";

    action.readOnly = false;
    // An unclaimed press opens the picker on the LimitGroup folder with Nut current.
    EXPECT_FALSE(combo.DropDownRequested()) << "the ellipsis style opens the picker instead of a list";
    EXPECT_EQ(folder, pickerRoot);
    EXPECT_EQ(nut, pickerCurrent);
    int changedTo = 0;
    component::TObject* changedFrom = nullptr;
    combo.OnObjectChanged.Set([&](component::TObject*, component::TObject* src, int id, std::string) {
        changedFrom = src;
        changedTo = id;
    });
    component::TComponent explorer(nullptr);
    // The picker callback sets Bolt, fires OnObjectChanged with the explorer as source, and runs
    // the action's after-edit once. Each of the three DropDownRequested calls so far reached the
    // action.
    pick(&explorer, bolt, "OBJ");
    EXPECT_EQ("Bolt", combo.Text());
    EXPECT_EQ(bolt, changedTo);
    EXPECT_EQ(&explorer, changedFrom);
    EXPECT_EQ(1, action.afterEdits);
    EXPECT_EQ(3, action.downs);

    // A read-only combo returns false without asking the action or the picker.
    combo.SetReadOnly(true);
    EXPECT_FALSE(combo.DropDownRequested());
    EXPECT_EQ(3, action.downs) << "a read-only combo asks nobody";
    // Clearing the picker keeps later tests from reaching this test's lambda.
    SetObjectPicker({});
}

namespace {

// Names of a class's published properties, sorted so the lists compare regardless of declaration
// order.
std::vector<std::string> PublishedNames(const component::TClassInfo* cls)
{
    std::vector<std::string> names;
    for (const component::TPropInfo* p : cls->Properties())
        names.push_back(p->Name());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(KsControlsPublishingTest, EachControlOffersOnlyItsFixedSetOfProperties)
{
    // Every control publishes these; edits add focus, tab and change members.
    const std::vector<std::string> control{"Cursor", "Height", "Hint", "Left", "Name", "Tag", "Top", "Width"};
    std::vector<std::string> edit = control;
    edit.insert(edit.end(), {"OnChange", "OnEnter", "OnExit", "TabOrder", "TabStop"});
    struct Case
    {
        const char* what;
        const component::TClassInfo* cls;
        std::vector<std::string> base;
        std::vector<std::string> own;
    };
    // Each class must publish its base list plus its own names and nothing more. The button is
    // checked against the push button's full list.
    const Case cases[] = {
        {"label", TKsLabel::StaticClass(), control, {"Alignment", "Caption"}},
        {"object combo", TKsComboEdit::StaticClass(), edit,
         {"AutoLabel", "FieldName", "LimitGroup", "NameSpace", "StyleDropDown"}},
        {"text edit", TKsEdit::StaticClass(), edit, {"EditMask", "FieldName"}},
        {"number edit", TKsCurrEdit::StaticClass(), edit, {"FieldName"}},
        {"date edit", TKsDateEdit::StaticClass(), edit, {"FieldName"}},
        {"memo", TKsMemo::StaticClass(), edit, {"AutoLabel", "FieldName"}},
        // The button keeps everything the push button publishes.
        {"button", TKsButton::StaticClass(), PublishedNames(ui::TButton::StaticClass()), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sorted the same way as PublishedNames so the two vectors compare equal.
        std::vector<std::string> expected = c.base;
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, PublishedNames(c.cls));
    }
}

using orv::testing::TypeChars;

// A text edit bound to a sized text field takes no more characters than the
// column holds (counted as characters, Cyrillic too); a designed MaxLength
// that is tighter still holds, and an edit with no such field is not cut.
TEST_F(KsControlsTest, ABoundTextEditTakesNoMoreThanItsFieldHolds)
{
    // A second dataset over CODES, on the fixture's transaction, for the length checks.
    data::TIBDataSet codes;
    codes.SetDatabase(session->DB.get());
    codes.SetTransaction(tr.get());
    codes.SelectSQL().SetText("select ID, CODE, PRICE from CODES");
    codes.ModifySQL().SetText("update CODES set CODE = :CODE, PRICE = :PRICE where ID = :OLD_ID");
    data::TDataSource codeSource;
    codeSource.SetDataSet(&codes);
    codes.Open();

    TKsEdit code(nullptr);
    code.SetDataSource(&codeSource);
    code.SetDataField("CODE");
    auto* line = qobject_cast<QLineEdit*>(code.Widget());
    ASSERT_NE(nullptr, line);
    // Fifteen digits, then fifteen Cyrillic letters, typed into the varchar(10) CODE. Ten
    // characters stay each time, and Post stores those ten.
    for (const QString& typed : {QString(15, QLatin1Char('7')), QString::fromUtf8("Щ").repeated(15)}) {
        line->clear();
        TypeChars(line, typed);
        EXPECT_EQ(typed.left(10), line->text());
        codes.Post();
        db::TIBSQL q(session->DB.get(), tr.get());
        q.SetSQL("select CODE from CODES where ID = 1");
        q.ExecQuery();
        EXPECT_EQ(typed.left(10), ui::QStr(q.Fields(0).AsString())) << "the server took the row";
    }
    TKsEdit designed(nullptr);
    // A design MaxLength of 4 is below the column's 10, so the widget uses it and MaxLength still
    // reports 4.
    designed.SetMaxLength(4);
    designed.SetDataSource(&codeSource);
    designed.SetDataField("CODE");
    EXPECT_EQ(4, qobject_cast<QLineEdit*>(designed.Widget())->maxLength()) << "the tighter limit holds";
    EXPECT_EQ(4, designed.MaxLength()) << "the design keeps its own value";

    TKsEdit unbound(nullptr);
    // 32767 is the line edit's limit when no text column is bound. A numeric column leaves it
    // there, and unbinding brings it back.
    EXPECT_EQ(32767, qobject_cast<QLineEdit*>(unbound.Widget())->maxLength());
    TKsEdit price(nullptr);
    price.SetDataSource(&codeSource);
    price.SetDataField("PRICE");
    EXPECT_EQ(32767, qobject_cast<QLineEdit*>(price.Widget())->maxLength()) << "a number is not cut to its scale";
    code.SetDataField("");
    EXPECT_EQ(32767, line->maxLength()) << "unbinding lifts the field's limit";
}
