// The table property dialog, the table repository window, the filter
// dialog and pane, and the table assistant on the offscreen platform.

#include "config/rules/TableAssistant.h"
#include "config/rules/TfmEditFilter.h"
#include "config/rules/TfmEditTableProp.h"
#include "config/rules/TfmTableProp.h"
#include "config/rules/TfrConfigTable.h"
#include "config/rules/tests/RulesFixture.h"
#include "testsupport/GridTyping.h"
#include "testsupport/PageVisits.h"

#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/UnsavedWork.h"
#include "objects/KsControls.h"
#include "objects/explorer/TfmExplorer.h"
#include "objects/explorer/TranslateScroll.h"
#include "platform/component/Strings.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QTableView>
#include <QScreen>
#include <QHeaderView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

namespace orv::config::rules::test {
namespace {

using platform::ui::TCustomForm;
using platform::ui::TDialogService;

class ConfigWindowsTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Each test gets its own forms registry, made after the base fixture's set-up. The tests
        // search `forms->Forms()` for open explorers and repository windows, so windows from an
        // earlier test cannot be found.
        forms = std::make_unique<core::TFormsControl>();
        // Clears the queued message answers and the record of shown messages, so `Shown()` and
        // `PendingAnswers()` count only what this test causes.
        TDialogService::Reset();
    }
    void TearDown() override
    {
        // Modal answers a failed test left unused are dropped here, so they cannot answer a dialog
        // of the next test.
        TCustomForm::ResetModalAnswers();
        TDialogService::Reset();
        // No object picker stays installed after a test, so a recording stub set by one test does
        // not catch another test's picks.
        objects::SetObjectPicker(nullptr);
        // The filter dialog that `FilterDialog()` gives is deleted before pending messages are
        // handled and before the forms registry is reset.
        for (TCustomForm* f : {static_cast<TCustomForm*>(&FilterDialog())})
            delete f;
        // Pending messages, such as the release of windows a test closed, are handled while the
        // forms registry still exists. The registry goes next, and the base fixture's tear-down
        // runs last.
        platform::ui::Application().ProcessMessages();
        forms.reset();
        RulesTest::TearDown();
    }
    // Gives the position of the text in the combo's item list. A negative value means the text is
    // not listed, which is how the assistant test checks that a hidden table dropped out.
    static int Index(platform::ui::TComboBox* c, const std::string& text)
    {
        return c->Items()->List().IndexOf(text);
    }
    // The registry of open forms. Tests walk it to find visible explorers and repository windows
    // by their dynamic type.
    std::unique_ptr<core::TFormsControl> forms;
};

TEST_F(ConfigWindowsTest, TablePropertiesChosenFromColumnsAndTriggersRebuilt)
{
    // A rule row for DOC with the date expression '%DDATE' gives the property dialog a date
    // column. Its date combo then shows DDATE, without the leading '%'.
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR) values (" +
            N("F") + ", 'DOC', 1, 0, '%DDATE', '%AMOUNT', " + N("CASH") + ", " + N("REV") + ")");
    // `AnswerModal` queues a handler that runs on the next modal form in place of a user.
    // `EditTableProperties` below opens that form, and the handler checks it and presses OK.
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditTableProp&>(form);
        EXPECT_EQ(d.Caption(), "Table property : DOC");
        EXPECT_EQ(d.cbDate->Style(), platform::ui::csDropDownList);
        EXPECT_EQ(d.cbDate->Text(), "DDATE");
        EXPECT_FALSE(d.cbRefObj->Enabled());
        EXPECT_FALSE(d.cbLangID->Enabled());
        // Item 0 of the number combo is "none". It stores NULL in FIELD_NUMBER, which the coalesce
        // below turns into '-'.
        d.cbNumber->SetItemIndex(0); // none
        d.mmNotes->SetText("documents");
        // The Yes is queued before OK is pressed because, with a master given, pressing OK asks
        // whether to recompile the table's triggers. The Yes answers that question.
        TDialogService::AnswerMessage(platform::ui::mrYes);
        d.btOK->Click();
    });
    EXPECT_TRUE(EditTableProperties("DOC", "SALES"));
    ASSERT_EQ(TDialogService::Shown().size(), 1u);
    EXPECT_EQ(TDialogService::Shown()[0].text, "Are you want to recompile DOC table triggers?");
    // A NULL number joined with the notes gives '-' followed by "documents", so one select checks
    // both edits.
    EXPECT_EQ(Value("select coalesce(FIELD_NUMBER, '-') || NOTES from KSN$TABLE where TableName = 'DOC'"),
              "-documents");
    // Answering Yes rebuilt the triggers. Five triggers whose names start with KSN$DOC$ are
    // expected afterwards.
    EXPECT_EQ(IntValue("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$DOC$'"), 5);

    // Outside a master: no owner column, no question.
    TDialogService::Reset();
    // With an empty master name the owner column is disabled. Pressing OK asks nothing, as the
    // empty `Shown()` list below checks.
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditTableProp&>(form);
        EXPECT_FALSE(d.cbNoExport->Enabled());
        d.btOK->Click();
    });
    EXPECT_TRUE(EditTableProperties("DOCLINE", ""));
    EXPECT_TRUE(TDialogService::Shown().empty());
}

// The table properties' X and Esc ask Save / Discard / Cancel when
// something was changed; its Cancel button drops the change unasked.
TEST_F(ConfigWindowsTest, TablePropertiesAskBeforeDroppingWhatWasChanged)
{
    using platform::ui::TModalResult;
    // `x` stands for the title bar's X: `Close` runs the dialog's close query, which may ask Save
    // / Discard / Cancel.
    const auto x = [](TfmEditTableProp& d) { d.Close(); };
    // `esc` sends Escape straight to the dialog's widget, as a key press with no control of the
    // dialog involved.
    const auto esc = [](TfmEditTableProp& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d.Widget(), &press);
    };
    // Each case gives the notes to type (nullptr types nothing), how the dialog is left, the
    // answers queued for its questions, what `EditTableProperties` must return, and the NOTES then
    // stored. The cases run in order on DOCLINE, so "lines" saved by the second case is what the
    // later cases must leave in place.
    const struct
    {
        const char* name;
        const char* notes; // typed; nullptr: nothing
        std::function<void(TfmEditTableProp&)> leave;
        std::vector<TModalResult> answers;
        bool ok;
        const char* stored;
    } cases[] = {
        {"nothing changed, Esc", nullptr, esc, {}, false, ""},
        {"notes, X, Save", "lines", x, {platform::ui::mrYes}, true, "lines"},
        {"notes, Esc, Discard", "rows", esc, {platform::ui::mrNo}, false, "lines"},
        {"notes, Cancel button", "rows", [](TfmEditTableProp& d) { d.btCancel->Click(); }, {}, false, "lines"},
        {"notes, X, Cancel keeps the dialog; then its Cancel button", "rows",
         [](TfmEditTableProp& d) {
             // With Cancel queued, the close query answers false and the dialog stays visible with
             // what was typed. Only the Cancel button then leaves it, and that drops the change.
             EXPECT_FALSE(d.CloseQuery());
             EXPECT_TRUE(d.Visible());
             d.btCancel->Click();
         },
         {platform::ui::mrCancel}, false, "lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message record is cleared for each case, so the count of shown questions belongs to
        // that case alone.
        TDialogService::Reset();
        for (TModalResult a : c.answers)
            TDialogService::AnswerMessage(a);
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            auto& d = dynamic_cast<TfmEditTableProp&>(form);
            if (c.notes)
                d.mmNotes->SetText(c.notes);
            c.leave(d);
        });
        // Only the case that answers Save reports a store. Esc or X with nothing typed, Discard,
        // and both Cancel paths all give false.
        EXPECT_EQ(c.ok, EditTableProperties("DOCLINE", ""));
        // Every queued answer was used, and no more messages were shown than were answered. The
        // dialog asked exactly as often as the case expects: zero times for Esc with nothing typed
        // and for the Cancel button.
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        EXPECT_EQ(c.stored, Value("select coalesce(NOTES, '') from KSN$TABLE where TableName = 'DOCLINE'"));
    }
}

TEST_F(ConfigWindowsTest, RepositoryWindowAndItsCommands)
{
    // Opening the repository of DOC gives a window titled after the table. Opening it a second
    // time returns that same window rather than a new one.
    TfmConfTable* w = OpenTableRepository("DOC");
    EXPECT_EQ(w->Caption(), "Table repository: DOC");
    EXPECT_EQ(OpenTableRepository("DOC"), w);
    TfrConfigTable& f = *w->Frame;
    // A table has three tabs, and the window opens on the middle one, the fields.
    EXPECT_EQ(f.tc->Tabs()->Count(), 3);
    EXPECT_EQ(f.tc->TabIndex(), 1);
    EXPECT_TRUE(f.Repository().Fields().Active());
    // By the time the window opened, the six fields of DOC stand in KSN$FIELDS with FieldMode 'F'.
    EXPECT_EQ(IntValue("select count(*) from KSN$FIELDS where TableName = 'DOC' and FieldMode = 'F'"), 6);
    // The rules command follows the tab: it is off on the fields tab and on once the groups tab,
    // with its row of master SALES, is shown.
    EXPECT_FALSE(w->btTransaction->Enabled());
    f.SelectTab(0);
    EXPECT_TRUE(w->btTransaction->Enabled());
    EXPECT_EQ(f.CurrentMaster(), "SALES");
    w->btTransaction->Click();
    // The rules window for the same group and table is one for DOC. It is closed before the pane
    // moves to its errors tab.
    TfmTableProp* rules = OpenTransactionRules(Id("F"), "DOC");
    EXPECT_EQ(rules->TableName(), "DOC");
    rules->Close();
    f.SelectTab(2);
    // DOC was registered without errors, so the errors tab shows empty text.
    EXPECT_EQ(f.mmErrors->Text(), "");
    // A master shows its groups only, without the rules command.
    f.ShowMaster("SALES");
    EXPECT_EQ(f.tc->Tabs()->Count(), 1);
    EXPECT_TRUE(f.imOpenGroup->Enabled());
    EXPECT_FALSE(f.imTransaction->Enabled());
    w->Close();
    platform::ui::Application().ProcessMessages();
    // After the window is closed and its messages handled, opening DOC again gives a window whose
    // frame is in table mode.
    TfmConfTable* again = OpenTableRepository("DOC");
    EXPECT_EQ(again->Frame->Mode(), TfrConfigTable::mdTable);
    again->Close();
}

// The groups grid names its columns in words, in either mode, and the tabs
// stand below what they switch.
TEST_F(ConfigWindowsTest, RepositoryGroupsGridIsLabelledAndItsTabsStandBelow)
{
    TfmConfTable* w = OpenTableRepository("DOC");
    TfrConfigTable& f = *w->Frame;
    w->Show();
    // Each mode gives the caption list the groups grid must show. A table lists the master column
    // first; a master does not, since every row belongs to it.
    const struct
    {
        const char* name;
        std::function<void()> show;
        std::vector<std::string> captions;
    } modes[] = {
        {"table", [&] { f.SelectTab(0); }, {"Master Table Name", "Group ID", "Title"}},
        {"master", [&] { f.ShowMaster("SALES"); }, {"Group ID", "Title"}},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        m.show();
        ASSERT_TRUE(f.Repository().Groups().Active());
        std::vector<std::string> captions;
        // Captions are read from the visible columns only, in order, and the TITLE column must be
        // 40 wide in either mode.
        for (int i = 0; i < f.gdGroup->VisibleColumnCount(); ++i) {
            platform::grid::TColumn* c = f.gdGroup->VisibleColumn(i);
            captions.push_back(c->Caption());
            if (c->FieldName() == "TITLE") {
                EXPECT_EQ(40, c->Width());
            }
        }
        EXPECT_EQ(m.captions, captions);
        // The same captions must reach the model header of the underlying `QTableView`, so the
        // words are what the user sees, not only what the column objects hold.
        QTableView* view = f.gdGroup->View();
        for (int i = 0; i < static_cast<int>(m.captions.size()); ++i)
            EXPECT_EQ(m.captions[i], view->model()->headerData(i, Qt::Horizontal).toString().toStdString());
    }
    // The tab strip stands at the bottom, so the content area starts 2 pixels from the top. The
    // grid's bottom edge stays above the row of tabs.
    EXPECT_EQ(platform::ui::tpBottom, f.tc->TabPosition());
    const platform::ui::TRect area = f.tc->DisplayRect();
    EXPECT_EQ(area.Top, 2) << "the grid starts at the top";
    EXPECT_LE(f.gdGroup->Top() + f.gdGroup->Height(), f.tc->Height() - f.tc->TabRowHeight());
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// A double click on a group's row opens the group in an explorer, as "Open
// Group" does; where no row names a group nothing opens.
TEST_F(ConfigWindowsTest, DoubleClickOnAGroupRowOpensTheGroup)
{
    // A master EMPTY for DOCLINE has no group rows, which gives a grid with no row naming a group
    // for the second half of the test.
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('EMPTY', 'DOCLINE')");
    // Collects the explorers in the forms registry that are visible. Closed ones may still be
    // listed until their messages are handled.
    const auto explorers = [this] {
        std::vector<objects::TfmExplorer*> found;
        for (core::TfmT2Def* form : forms->Forms())
            if (auto* e = dynamic_cast<objects::TfmExplorer*>(form); e && e->Visible())
                found.push_back(e);
        return found;
    };
    TfmConfTable* w = OpenTableRepository("DOC");
    TfrConfigTable& f = *w->Frame;
    w->Show();
    f.SelectTab(0);
    ASSERT_EQ(f.CurrentGroup(), Id("F"));
    QTableView* view = f.gdGroup->View();
    // Messages are handled first so the view lays out its rows. Without this, `visualRect` of row
    // 0 could be empty, and the click would land nowhere.
    platform::ui::Application().ProcessMessages();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    ASSERT_TRUE(cell.isValid());
    // A single click selects the cell before the double click, as a user's would, so the double
    // click acts on a current row that names the group.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    platform::ui::Application().ProcessMessages();
    ASSERT_EQ(explorers().size(), 1u) << "no explorer opened";
    objects::TfmExplorer* e = explorers()[0];
    ASSERT_GT(e->tvMain->Items().RootCount(), 0);
    EXPECT_EQ(e->tvMain->Items().Root(0)->Text(), "Invoices");
    e->Close();
    platform::ui::Application().ProcessMessages();

    // On master EMPTY the current group is 0. The double-click handler, fired directly, must then
    // open no explorer.
    f.ShowMaster("EMPTY");
    ASSERT_EQ(f.CurrentGroup(), 0);
    f.gdGroup->OnDblClick(f.gdGroup);
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(explorers().empty()) << "an explorer opened on no group";
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// "Explore" shows the whole tree in an explorer with the group selected,
// however deep it lies, and leaves the window it came from usable.
TEST_F(ConfigWindowsTest, ExploreShowsTheTreeOnTheGroup)
{
    // A new object titled Archive becomes the parent of the group (its GID is set to it), so the
    // group no longer lies at the top of the tree and must be found below a parent.
    const int archive = NewObject(0, true, "Archive");
    ExecSQL("update KSN$OBJ set GID = " + std::to_string(archive) + " where ID = " + N("F"));
    TfmConfTable* w = OpenTableRepository("DOC");
    TfrConfigTable& f = *w->Frame;
    w->Show();
    f.SelectTab(0);
    ASSERT_EQ(f.CurrentGroup(), Id("F"));
    w->btExplore->Click();
    platform::ui::Application().ProcessMessages();
    objects::TfmExplorer* e = nullptr;
    // Keeps the last visible explorer the registry lists. Only one is expected after Explore.
    for (core::TfmT2Def* form : forms->Forms())
        if (auto* x = dynamic_cast<objects::TfmExplorer*>(form); x && x->Visible())
            e = x;
    ASSERT_NE(e, nullptr) << "no explorer shown";
    EXPECT_TRUE(e->tvMain->Visible());
    ASSERT_NE(e->tvMain->Selected(), nullptr);
    // The explorer's selected node carries the group's ID even though the group sits under
    // Archive.
    EXPECT_EQ(objects::TfmExplorer::NodeID(e->tvMain->Selected()), Id("F"));
    // Unlike a double click, which makes the window wait for its explorer, Explore leaves the
    // repository window enabled while the explorer is open and after it closes.
    EXPECT_TRUE(w->Enabled());
    e->Close();
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(w->Enabled());
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// The repository window put away while it waits for the explorer it opened
// (Window, "Minimize all" hides a window that waits) comes back showing its
// table when the explorer closes: its tab, its groups and its commands; and
// opening the table again brings that window forward, not a second one.
TEST_F(ConfigWindowsTest, RepositoryWindowComesBackWithItsTableAfterWaitingHidden)
{
    // Returns the first visible explorer in the registry, or nullptr when none is shown.
    const auto explorer = [this]() -> objects::TfmExplorer* {
        for (core::TfmT2Def* form : forms->Forms())
            if (auto* e = dynamic_cast<objects::TfmExplorer*>(form); e && e->Visible())
                return e;
        return nullptr;
    };
    TfmConfTable* w = OpenTableRepository("DOC");
    TfrConfigTable& f = *w->Frame;
    f.SelectTab(0);
    ASSERT_EQ(f.CurrentGroup(), Id("F"));
    // The double-click handler is called directly. This path disables the repository window until
    // its explorer closes, as the next check expects.
    f.gdGroupDblClick();
    platform::ui::Application().ProcessMessages();
    objects::TfmExplorer* e = explorer();
    ASSERT_NE(nullptr, e) << "no explorer opened";
    EXPECT_FALSE(w->Enabled()) << "the repository window does not wait for its explorer";
    // What "Minimize all" does: the explorer minimized, the window that
    // waits for it hidden.
    e->SetWindowState(platform::ui::wsMinimized);
    w->Hide();
    // Opening DOC while its window is hidden must find that window rather than make a second one.
    EXPECT_EQ(OpenTableRepository("DOC"), w) << "a second window while the first is put away";
    // The window is hidden again, so that it is the explorer's close that has to bring it back.
    w->Hide();
    // The explorer is restored before it closes, and closing it must then show and re-enable the
    // repository window on the groups tab with the group current.
    e->SetWindowState(platform::ui::wsNormal);
    e->Close();
    platform::ui::Application().ProcessMessages();
    ASSERT_TRUE(w->Visible());
    EXPECT_TRUE(w->Enabled());
    EXPECT_EQ(TfrConfigTable::mdTable, f.Mode());
    EXPECT_EQ("DOC", f.TableName());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(0, f.tc->TabIndex());
    EXPECT_EQ(Id("F"), f.CurrentGroup());
    // The three host buttons follow the frame's commands, so after the return each is on for the
    // groups tab of a table.
    for (platform::ui::TButton* b : {w->btExplore, w->btOpenGroup, w->btTransaction})
        EXPECT_TRUE(b->Enabled()) << b->Caption();
    EXPECT_EQ("Table repository: DOC", w->Caption());
    EXPECT_EQ(OpenTableRepository("DOC"), w);
    // Minimized on its own, opening the table again restores it.
    w->SetWindowState(platform::ui::wsMinimized);
    EXPECT_EQ(OpenTableRepository("DOC"), w);
    EXPECT_EQ(platform::ui::wsNormal, w->WindowState()) << "the window stays minimized";
    EXPECT_TRUE(w->Visible());
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// The repository window opens with every column of its field grid whole
// and a screenful of rows: it asks for that size, and shown, keeps it as
// far as the screen lets it.
TEST_F(ConfigWindowsTest, RepositoryWindowOpensWithItsColumnsWholeAndAScreenfulOfRows)
{
    // Twenty rows is the height the window asks room for.
    constexpr int Screenful = 20;
    {
        // A window that was never shown already asks for its grid's size: wide enough for every
        // column whole and tall enough for 20 rows. The block destroys it before the real window
        // opens.
        auto asked = std::make_unique<TfmConfTable>(nullptr);
        asked->ShowTable("DOC");
        platform::grid::TDBGrid* g = asked->Frame->gdFields;
        EXPECT_GE(g->Width(), g->WholeColumnsWidth());
        EXPECT_GE(g->Height(), g->HeightForRows(Screenful));
    }
    TfmConfTable* w = OpenTableRepository("DOC");
    platform::ui::Application().ProcessMessages();
    QTableView* view = w->Frame->gdFields->View();
    // Adds up the widths of the columns the view shows; eight are expected.
    int columns = 0;
    int shown = 0;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        if (!view->isColumnHidden(i)) {
            columns += view->columnWidth(i);
            ++shown;
        }
    EXPECT_EQ(8, shown);
    // What the grid asks for covers what its columns take on the screen.
    EXPECT_GE(w->Frame->gdFields->WholeColumnsWidth(),
              columns + w->Frame->gdFields->Widget()->width() - view->viewport()->width());
    const QRect area = w->Widget()->screen()->availableGeometry();
    const QRect frame = w->Widget()->frameGeometry();
    // A screen narrower than the columns cuts them (the offscreen one is).
    if (frame.width() < area.width()) {
        EXPECT_LE(columns, view->viewport()->width()) << "a column is cut";
    }
    if (frame.height() < area.height()) {
        // Whole rows shown are the viewport height divided by the default row height. For example,
        // a 420-pixel viewport with 21-pixel rows holds 20, just a screenful.
        EXPECT_GE(view->viewport()->height() / view->verticalHeader()->defaultSectionSize(), Screenful);
    }
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// A title typed into a field's cell and not confirmed is kept on every way
// out of the repository: another tab, another node, the pane hidden, the
// window's X and the program's close.
TEST_F(ConfigWindowsTest, RepositoryKeepsTheFieldBeingTyped)
{
    // Reads the stored title of a field of DOC, mode 'F', in language 0, which is where a typed
    // title lands.
    const auto title = [this](const std::string& field) {
        return Value("select TITLE from KSN$VL_FIELDS where TableName = 'DOC' and FieldName = '" + field +
                     "' and FieldMode = 'F' and LangID = 0");
    };
    // Each way out types into a different field. A title typed and kept in an earlier step
    // therefore cannot make a later step pass.
    const struct
    {
        const char* name;
        const char* field;
        std::function<void(TfmConfTable&)> leave;
    } steps[] = {
        {"another tab", "GID", [](TfmConfTable& w) { w.Frame->SelectTab(0); }},
        {"another node", "ID", [](TfmConfTable& w) { w.Frame->ShowTable("DOCLINE"); }},
        {"pane hidden", "DDATE", [](TfmConfTable& w) { w.Frame->HideFrame(); }},
        {"program closed",
         "FLAGS",
         [](TfmConfTable& w) {
             // The window is reached through its form base and cast to `IUnsavedWork`, as the
             // program's close would find it. A null cast means the window is never asked.
             auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<TCustomForm*>(&w));
             ASSERT_NE(nullptr, holder) << "the window is not asked when the program closes";
             EXPECT_TRUE(holder->SaveOrDropUnsavedWork());
         }},
        {"X", "NUM", [](TfmConfTable& w) { w.Close(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Each step opens DOC on the fields tab and shows the window before typing, since an
        // earlier step may have moved to another tab or node or closed it.
        TfmConfTable* w = OpenTableRepository("DOC");
        w->Frame->SelectTab(1);
        w->Show();
        platform::data::TIBDataSet& f = w->Frame->Repository().Fields();
        ASSERT_TRUE(f.Locate("FIELDNAME", platform::base::TVariant(std::string(s.field))));
        // `TypeIntoCell` leaves the text in the title cell's editor, unconfirmed. The way out must
        // post it for the select below to find it.
        ASSERT_TRUE(orv::testing::TypeIntoCell(*w->Frame->gdFields, "TITLE", std::string("Typed ") + s.field));
        s.leave(*w);
        EXPECT_EQ(title(s.field), std::string("Typed ") + s.field);
        // The X step has closed the window already; every other step closes it here.
        if (std::string(s.name) != "X")
            w->Close();
        platform::ui::Application().ProcessMessages();
    }

    // A position that is no number cannot be kept: the program's close says
    // so and asks; No keeps the window and what is typed, Yes goes on.
    TfmConfTable* w = OpenTableRepository("DOC");
    w->Show();
    platform::data::TIBDataSet& f = w->Frame->Repository().Fields();
    ASSERT_TRUE(f.Locate("FIELDNAME", platform::base::TVariant(std::string("GID"))));
    // The stored NUMBER of GID is read before the typing, to show at the end that it was never
    // replaced.
    const std::string number =
        Value("select NUMBER from KSN$FIELDS where TableName = 'DOC' and FieldName = 'GID' and FieldMode = 'F'");
    // "many" is no number, so the row cannot be posted.
    ASSERT_TRUE(orv::testing::TypeIntoCell(*w->Frame->gdFields, "NUMBER", "many"));
    auto& holder = dynamic_cast<core::IUnsavedWork&>(static_cast<TCustomForm&>(*w));
    // The Ok dismisses the message that the row cannot be saved, and the No answers the question
    // after it. The close of the program is refused, and the window keeps the text.
    TDialogService::AnswerMessage(platform::ui::mrOk);
    TDialogService::AnswerMessage(platform::ui::mrNo);
    EXPECT_FALSE(holder.SaveOrDropUnsavedWork());
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    EXPECT_NE(std::string::npos, TDialogService::Shown().back().text.find("cannot be saved")) << TDialogService::Shown().back().text;
    // The window's X asks the same; Yes closes it without the row.
    TDialogService::AnswerMessage(platform::ui::mrOk);
    TDialogService::AnswerMessage(platform::ui::mrYes);
    w->Close();
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    EXPECT_NE(std::string::npos, TDialogService::Shown().back().text.find("Close the window without it?"));
    EXPECT_FALSE(w->Visible());
    platform::ui::Application().ProcessMessages();
    EXPECT_EQ(Value("select NUMBER from KSN$FIELDS where TableName = 'DOC' and FieldName = 'GID' and FieldMode = 'F'"),
              number);
}

TEST_F(ConfigWindowsTest, CtrlTabSwitchesTheRepositoryTabsBothWaysAndWraps)
{
    TfmConfTable* w = OpenTableRepository("DOC");
    TfrConfigTable& f = *w->Frame;
    // The window opens on the fields tab, index 1.
    ASSERT_EQ(f.tc->TabIndex(), 1);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shiftCtrl = Qt::ControlModifier | Qt::ShiftModifier;
    // Steps run in order from tab 1. Ctrl+Tab goes 1 to 2, then wraps 2 to 0; Ctrl+Shift+Tab wraps
    // 0 to 2, then goes 2 to 1; a plain Tab moves no tab. Each key goes to a different control,
    // the strip included, so the frame must catch it wherever the focus is.
    const struct
    {
        const char* name;
        QWidget* target;
        int key;
        Qt::KeyboardModifiers mods;
        int tab;
    } steps[] = {
        {"Ctrl+Tab in the fields", f.gdFields->View(), Qt::Key_Tab, ctrl, 2},
        {"Ctrl+Tab in the errors wraps", f.mmErrors->Widget(), Qt::Key_Tab, ctrl, 0},
        {"Ctrl+Shift+Tab in the groups wraps back", f.gdGroup->View(), Qt::Key_Backtab, shiftCtrl, 2},
        {"Ctrl+Shift+Tab on the strip", f.tc->Widget(), Qt::Key_Backtab, shiftCtrl, 1},
        {"Tab alone stays", f.gdFields->View(), Qt::Key_Tab, Qt::NoModifier, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(s.target, Qt::Key(s.key), s.mods);
        EXPECT_EQ(f.tc->TabIndex(), s.tab);
        // Only the control of the current tab is visible.
        EXPECT_EQ(f.gdGroup->Visible(), s.tab == 0);
        EXPECT_EQ(f.gdFields->Visible(), s.tab == 1);
        EXPECT_EQ(f.mmErrors->Visible(), s.tab == 2);
    }
    // Coming back to tab 1 loaded the fields again, so the dataset is open.
    EXPECT_TRUE(f.Repository().Fields().Active()) << "the repository tab loaded again";
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// "Is Lookup" is chosen or typed in the grid: "Yes" or its first letter in
// any case sets the lookup bit of the stored flags, anything else clears it,
// and the other bits stay.
TEST_F(ConfigWindowsTest, IsLookupIsEditedInTheFieldsGrid)
{
    TfmConfTable* w = OpenTableRepository("DOC");
    w->Show();
    TfrConfigTable& f = *w->Frame;
    // FLAGS starts at 4, so the expected values trace the lookup bit. Setting it gives 5 and
    // clearing it gives 4, which means the lookup bit is the one worth 1 and the bit worth 4 is
    // kept throughout.
    ExecSQL("update KSN$FIELDS set FLAGS = 4 where TableName = 'DOC' and FieldName = 'GID'");
    f.SelectTab(1);
    platform::data::TIBDataSet& d = f.Repository().Fields();
    ASSERT_TRUE(d.Locate("FIELDNAME", platform::base::TVariant(std::string("GID"))));
    // Finds the grid column of IS_DROPDOWN among the visible columns. If it is found nowhere, the
    // test stops.
    int column = -1;
    for (int i = 0; i < f.gdFields->VisibleColumnCount(); ++i)
        if (f.gdFields->VisibleColumn(i)->FieldName() == "IS_DROPDOWN")
            column = i;
    ASSERT_GE(column, 0);
    const struct
    {
        const char* name;
        const char* text;
        bool picked; // chosen from the pick list, else typed
        const char* flags;
        const char* shown;
    } cases[] = {
        {"picked Yes", "Yes", true, "5", "Yes"},
        {"picked No", "No", true, "4", "No"},
        {"first letter", "y", false, "5", "Yes"},
        {"other text", "maybe", false, "4", "No"},
        {"upper case", "YES", false, "5", "Yes"},
        {"typed No", "no", false, "4", "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTableView* view = f.gdFields->View();
        // Each case edits the IS_DROPDOWN cell of the current row. That row stays on GID, where
        // `Locate` put it.
        const QModelIndex cell = view->model()->index(d.CurrentIndex(), column);
        view->setCurrentIndex(cell);
        view->edit(cell);
        // Editing opens a combo with the two choices Yes and No. A missing combo means the cell is
        // not editable.
        auto* combo = qobject_cast<QComboBox*>(view->indexWidget(cell));
        ASSERT_NE(nullptr, combo) << "the cell cannot be edited";
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0).toStdString(), "Yes");
        EXPECT_EQ(combo->itemText(1).toStdString(), "No");
        // A picked case chooses the item from the list. A typed case sets the edit text, which
        // covers "y", "YES", "no" and text that is neither.
        if (c.picked)
            combo->setCurrentIndex(combo->findText(QString::fromUtf8(c.text)));
        else
            combo->setEditText(QString::fromUtf8(c.text));
        // Posting the row stores FLAGS at once; the cell then reads Yes or No from the stored bit.
        ASSERT_NO_THROW(f.gdFields->PostRow(true));
        EXPECT_EQ(Value("select FLAGS from KSN$FIELDS where TableName = 'DOC' and FieldName = 'GID' and "
                        "FieldMode = 'F'"),
                  c.flags);
        EXPECT_EQ(d.FieldByName("IS_DROPDOWN").DisplayText(), c.shown);
    }
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// A repository whose sync fails leaves no window behind: the error is
// passed on, and the next open gives a whole window with its fields.
TEST_F(ConfigWindowsTest, FailedRepositorySyncLeavesNoBrokenWindow)
{
    {
        // A window never shown has all three command buttons off. The block destroys it before the
        // failing open.
        TfmConfTable fresh(nullptr);
        for (platform::ui::TButton* b : {fresh.btExplore, fresh.btOpenGroup, fresh.btTransaction})
            EXPECT_FALSE(b->Enabled()) << b->Hint() << " enabled at first";
    }
    // A new column NOTE makes the sync insert a field row. The trigger makes that insert fail with
    // a division by zero.
    ExecSQL("alter table DOC add NOTE varchar(10)");
    ExecSQL("create trigger T_REFUSE_NOTE for KSN$FIELDS before insert as begin "
            "if (new.FieldName = 'NOTE') then new.FieldLen = 1 / 0; end");
    // The failure reaches the caller as an exception. The write transaction is not left open, and
    // no repository window is left in the registry once messages are handled.
    EXPECT_ANY_THROW(OpenTableRepository("DOC"));
    EXPECT_FALSE(session->trWrite->InTransaction());
    platform::ui::Application().ProcessMessages();
    for (core::TfmT2Def* form : forms->Forms())
        EXPECT_EQ(nullptr, dynamic_cast<TfmConfTable*>(form)) << "a repository window was left behind";
    // Without the trigger, the next open gives a whole, visible window whose fields include NOTE.
    // Its buttons are off on the fields tab until the groups tab is chosen.
    ExecSQL("drop trigger T_REFUSE_NOTE");
    TfmConfTable* w = OpenTableRepository("DOC");
    EXPECT_EQ(w->Caption(), "Table repository: DOC");
    EXPECT_TRUE(w->Visible());
    platform::data::TIBDataSet& d = w->Frame->Repository().Fields();
    ASSERT_TRUE(d.Active());
    EXPECT_TRUE(d.Locate("FIELDNAME", platform::base::TVariant(std::string("NOTE"))));
    for (platform::ui::TButton* b : {w->btExplore, w->btOpenGroup, w->btTransaction})
        EXPECT_FALSE(b->Enabled()) << b->Hint() << " enabled on the repository tab";
    w->Frame->SelectTab(0);
    EXPECT_TRUE(w->btExplore->Enabled());
    w->Close();
    platform::ui::Application().ProcessMessages();
}

// The frame keeps one index of the tab shown last: a table or view shows
// it again ("Repository" the first time), a master always its groups.
TEST_F(ConfigWindowsTest, RepositoryFrameShowsTheTabUsedLast)
{
    // A frame without a window is enough: the tab it shows is kept in the frame itself.
    TfrConfigTable frame(nullptr);
    // Steps run in order and each expects a tab index. The first table shows tab 1, and errors
    // chosen (2) stays through another table and a view. A master forces tab 0, which then becomes
    // the tab used last, so the next table shows 0, even after the frame was hidden.
    const struct
    {
        const char* name;
        std::function<void()> step;
        int tab;
    } steps[] = {
        {"first table", [&] { frame.ShowTable("DOC"); }, 1},
        {"errors chosen", [&] { frame.SelectTab(2); }, 2},
        {"another table", [&] { frame.ShowTable("DOCLINE"); }, 2},
        {"a view", [&] { frame.ShowView("DOC"); }, 2},
        {"a master", [&] { frame.ShowMaster("SALES"); }, 0},
        {"a table after the master", [&] { frame.ShowTable("DOC"); }, 0},
        {"hidden and shown again", [&] { frame.HideFrame(); frame.ShowTable("DOC"); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(frame.tc->TabIndex(), s.tab);
        EXPECT_EQ(frame.gdGroup->Visible(), s.tab == 0);
        EXPECT_EQ(frame.gdFields->Visible(), s.tab == 1);
        EXPECT_EQ(frame.mmErrors->Visible(), s.tab == 2);
    }
    frame.HideFrame();
}

TEST_F(ConfigWindowsTest, FilterCreatedInTheDialogAndItsValuesInThePane)
{
    // The create dialog opens on DOC; a title and a class are typed and OK pressed.
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditFilter&>(form);
        EXPECT_EQ(d.Caption(), "Create Filter");
        EXPECT_EQ(d.edTable->Text(), "DOC");
        d.edTitle->SetText("By date");
        d.cbClass->SetText("DateFilter");
        d.btOK->Click();
    });
    // `CreateFilter` gives the new filter's ID, which must be positive.
    const int filter = CreateFilter("DOC");
    ASSERT_GT(filter, 0);
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditFilter&>(form);
        EXPECT_EQ(d.Caption(), "Filter Properties");
        EXPECT_EQ(d.edTitle->Text(), "By date");
        // The properties dialog shows the same ID in its hard-code field. Cancel stores nothing,
        // and `EditFilter` gives false.
        EXPECT_EQ(d.edHardCode->Text(), std::to_string(filter));
        d.btCancel->Click();
    });
    EXPECT_FALSE(EditFilter(filter));
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditFilter&>(form);
        d.edTitle->SetText("By day");
        d.btOK->Click();
    });
    int saved = 0;
    std::string title;
    // `EditFilterDialog` gives true when stored and hands back the filter's ID and its new title.
    EXPECT_TRUE(EditFilterDialog(filter, "", saved, title));
    EXPECT_EQ(saved, filter);
    EXPECT_EQ(title, "By day");

    TfrConfigFilter pane(nullptr);
    ASSERT_NO_THROW(pane.ShowFilter(filter));
    EXPECT_TRUE(pane.Visible());
    // The pane opens on user item 0, the one whose values are shared.
    EXPECT_EQ(pane.cbUser->ItemIndex(), 0);
    // An item at position 1 for DDATE with a date value is appended and posted through the pane's
    // item dataset.
    platform::data::TIBDataSet& d = pane.Items().Items();
    ASSERT_NO_THROW(d.Append());
    d.FieldByName("VARPOSITION").SetAsInteger(1);
    ASSERT_NO_THROW(d.FieldByName("FIELDNAME").SetAsString("DDATE"));
    ASSERT_NO_THROW(d.FieldByName("XDATA").SetAsString("01.03.2026"));
    ASSERT_NO_THROW(d.Post());
    // The value's ellipsis is there while the item holds an object only.
    platform::grid::TColumn* value = pane.grid->Columns()->Items(12);
    EXPECT_EQ(value->ButtonStyle(), platform::grid::ebsNone);
    ASSERT_NO_THROW(d.Edit());
    d.FieldByName("VARTYPE").SetAsString("O");
    EXPECT_EQ(value->ButtonStyle(), platform::grid::ebsEllipsis);
    d.Cancel();
    EXPECT_EQ(value->ButtonStyle(), platform::grid::ebsNone);
    // Choosing user 1 sets the pane's value user to that user's ID. The date has no value stored
    // for that user, so XDATA reads empty; back on item 0 the date returns.
    pane.cbUser->SetItemIndex(1);
    ASSERT_NO_THROW(pane.cbGroupChange());
    EXPECT_EQ(pane.Items().ValueUser(), pane.Items().Users()[1].second);
    EXPECT_EQ(d.FieldByName("XDATA").AsString(), "");
    pane.cbUser->SetItemIndex(0);
    ASSERT_NO_THROW(pane.cbGroupChange());
    EXPECT_EQ(d.FieldByName("XDATA").AsString(), "01.03.2026");
    ASSERT_NO_THROW(pane.HideFilter());
    EXPECT_FALSE(pane.Visible());
    // Hiding the pane leaves the value stored in KSN$VAR under the filter.
    EXPECT_EQ(Value("select xData from KSN$VAR where OwnerID = " + std::to_string(filter)), "01.03.2026");
}

// A title or a value typed into an item's cell and not confirmed is kept
// when another node, another group or user is chosen, or the program closes;
// a value is stored for the group and user it was typed for.
TEST_F(ConfigWindowsTest, FilterPaneKeepsTheItemBeingTyped)
{
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditFilter&>(form);
        d.edTitle->SetText("By number");
        d.btOK->Click();
    });
    const int filter = CreateFilter("DOC");
    ASSERT_GT(filter, 0);
    TfrConfigFilter pane(nullptr);
    // The pane is given a size so its grid has cells to type into.
    pane.SetBounds(0, 0, 640, 360);
    pane.ShowFilter(filter);
    platform::data::TIBDataSet& d = pane.Items().Items();
    d.Append();
    d.FieldByName("VARPOSITION").SetAsInteger(1);
    d.FieldByName("FIELDNAME").SetAsString("NUM");
    d.Post();
    // At least two users are needed, since the steps type a value for user 1. `user` holds that
    // user's ID as text, for the KEYID of its stored value.
    ASSERT_GE(static_cast<int>(pane.Items().Users().size()), 2);
    const std::string user = std::to_string(pane.Items().Users()[1].second);
    const std::string item = "select TITLE from KSN$VL_FILTER_ITEM where FILTERID = " + std::to_string(filter);
    const std::string value = "select XDATA from KSN$VAR where OWNERID = " + std::to_string(filter) + " and KEYID = ";
    // Steps run in order on the first item. The title goes while switching to user 1. The value
    // "7" is typed on user 1 and must be stored under that user even though the switch is back to
    // all users. "8" is typed on all users and stored under KEYID 0.
    const struct
    {
        const char* name;
        const char* column;
        const char* typed;
        std::function<void()> leave;
        std::string stored; // select of the stored text
    } steps[] = {
        {"title, another user", "TITLE", "Number",
         [&] {
             pane.cbUser->SetItemIndex(1);
             pane.cbGroupChange();
         },
         item},
        {"value, back to all users: stored for the user it was typed for", "XDATA", "7",
         [&] {
             pane.cbUser->SetItemIndex(0);
             pane.cbGroupChange();
         },
         value + user},
        {"value, another node", "XDATA", "8", [&] { pane.ShowFilter(filter); }, value + "0"},
        {"title, pane hidden", "TITLE", "No.", [&] { pane.HideFilter(); }, item},
        {"title, program closed", "TITLE", "Doc number",
         [&] {
             auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TFrame*>(&pane));
             ASSERT_NE(nullptr, holder) << "the pane is not asked when the program closes";
             EXPECT_TRUE(holder->SaveOrDropUnsavedWork());
         },
         item},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The pane is shown on the filter again after a step hid it.
        if (!pane.Visible())
            pane.ShowFilter(filter);
        pane.Show();
        ASSERT_TRUE(d.Active());
        d.First();
        ASSERT_TRUE(orv::testing::TypeIntoCell(*pane.grid, s.column, s.typed));
        s.leave();
        EXPECT_EQ(Value(s.stored), s.typed);
    }
    // No step asked a question.
    EXPECT_EQ(0, TDialogService::PendingAnswers());
}

// The filter dialog's X and Esc ask Save / Discard / Cancel when something
// was typed, close at once when nothing was; its Cancel button stores
// nothing; a refused save keeps it open.
TEST_F(ConfigWindowsTest, FilterDialogAsksBeforeDroppingWhatWasTyped)
{
    TCustomForm::AnswerModal([](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditFilter&>(form);
        d.edTitle->SetText("By week");
        d.btOK->Click();
    });
    const int filter = CreateFilter("DOC");
    ASSERT_GT(filter, 0);
    // Reads the filter's title and EXTRA1 in the current language as "title|extra", so one value
    // covers both fields the dialog stores.
    const std::string stored = "select TITLE || '|' || coalesce(EXTRA1, '') from KSN$TRANSLATE_SYS where ID = " +
                               std::to_string(filter) + " and LANGID = " + std::to_string(core::dm->Lang().ID());
    using platform::ui::TModalResult;
    const auto x = [](TfmEditFilter& d) { d.Close(); };
    const auto esc = [](TfmEditFilter& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d.edTitle->Widget(), &press);
    };
    // Cases run in order on one filter, so "By month", saved by the second case, is what the later
    // cases must keep. `answers` queue the replies to questions and errors, and `saved` is what
    // `EditFilterDialog` must return.
    const struct
    {
        const char* name;
        const char* title;
        const char* cls;
        std::function<void(TfmEditFilter&)> leave;
        std::vector<TModalResult> answers;
        bool saved;
        std::string stored;
    } cases[] = {
        {"nothing typed, X", "By week", "", x, {}, false, "By week|"},
        {"title typed, X, Save", "By month", "", x, {platform::ui::mrYes}, true, "By month|"},
        {"class typed, Esc, Discard", "By month", "SysFilterFrame", esc, {platform::ui::mrNo}, false, "By month|"},
        {"title typed, Cancel button", "By year", "", [](TfmEditFilter& d) { d.btCancel->Click(); }, {}, false,
         "By month|"},
        {"title typed, X, Cancel keeps the dialog; then its Cancel button", "By year", "",
         [](TfmEditFilter& d) {
             EXPECT_FALSE(d.CloseQuery());
             EXPECT_EQ("By year", d.edTitle->Text());
             d.btCancel->Click();
         },
         {platform::ui::mrCancel}, false, "By month|"},
        {"refused save keeps the dialog", "", "", [](TfmEditFilter& d) {
             // A 400-character title is refused on save. The close query answers false and the
             // dialog keeps the text. After a short title, X saves it.
             d.edTitle->SetText(std::string(400, 'T'));
             EXPECT_FALSE(d.CloseQuery());
             EXPECT_EQ(std::string(400, 'T'), d.edTitle->Text());
             d.edTitle->SetText("By day");
             d.Close();
         },
         {platform::ui::mrYes, platform::ui::mrOk /* the error */, platform::ui::mrYes}, true, "By day|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        for (TModalResult a : c.answers)
            TDialogService::AnswerMessage(a);
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            auto& d = dynamic_cast<TfmEditFilter&>(form);
            if (*c.title)
                d.edTitle->SetText(c.title);
            if (*c.cls)
                d.cbClass->SetText(c.cls);
            c.leave(d);
        });
        int saved = 0;
        std::string title;
        EXPECT_EQ(c.saved, EditFilterDialog(filter, "", saved, title));
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        // Counts the "Save data changes?" questions shown. The Ok answers are error messages, so
        // they are subtracted from the answers: the refused-save case queues three answers, one of
        // them Ok, and expects two questions.
        size_t questions = 0;
        for (const auto& shown : TDialogService::Shown())
            questions += shown.text == "Save data changes?";
        EXPECT_EQ(c.answers.size() - static_cast<size_t>(std::count(c.answers.begin(), c.answers.end(),
                                                                    platform::ui::mrOk)),
                  questions);
        EXPECT_EQ(c.stored, Value(stored));
    }
}

// A page or tab merely opened is no typing: in a database of two languages,
// every window of the table configuration that asks on close, all its pages
// opened and nothing typed, closes by X (and a dialog by Esc) without a
// question and stores nothing.
TEST_F(ConfigWindowsTest, WindowsWithEveryPageOpenedAndNothingTypedCloseWithoutAQuestion)
{
    // A second language is added so that every translation grid has more than one row to open.
    ExecSQL("insert into VL_LANGUAGE (GID, LANG_CODE, LANGID, TITLE) values (0, 'QQ', 0, 'Other')");
    ASSERT_GE(IntValue("select count(*) from KSN$LANGUAGE"), 2);
    // A filter made by hand, with a title in each language, is there for the properties dialog to
    // load.
    const int filter = IntValue("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    ExecSQL("insert into KSN$FILTER (ID, TABLENAME, FILTERGUID) values (" + std::to_string(filter) +
            ", 'DOC', '{f}')");
    ExecSQL("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) select 'KSN$FILTER', " +
            std::to_string(filter) + ", ID, 'By week ' || ID from KSN$LANGUAGE");
    // One text holds every translation, the count of filters, each table's notes and the count of
    // rules. Comparing it before and after shows that nothing was stored.
    const std::string stored =
        "select (select list(TITLE || coalesce(EXTRA1, ''), ',') from KSN$TRANSLATE_SYS) || '|' || (select "
        "count(*) from KSN$FILTER) || '|' || (select list(TableName || coalesce(NOTES, ''), ',') from KSN$TABLE) "
        "|| '|' || (select count(*) from KSN$TABLERULE) from RDB$DATABASE";
    const std::string before = Value(stored);
    const auto x = [](TCustomForm& d) { d.Close(); };
    const auto esc = [](TCustomForm& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape goes to the dialog's active control when it has one, otherwise to the form, as a
        // key press would.
        QCoreApplication::sendEvent(d.ActiveControl() ? d.ActiveControl()->Widget() : d.Widget(), &press);
    };
    int saved = 0;
    std::string title;
    const struct
    {
        const char* name;
        std::function<void(TCustomForm&)> leave;
        std::function<bool()> open; // true when it stored
    } dialogs[] = {
        {"table properties, X", x, [] { return EditTableProperties("DOCLINE", "SALES"); }},
        {"table properties, Esc", esc, [] { return EditTableProperties("DOC", ""); }},
        {"new filter, X", x, [] { return CreateFilter("DOC") != 0; }},
        {"new filter, Esc", esc, [] { return CreateFilter("") != 0; }},
        {"filter properties, X", x, [&] { return EditFilterDialog(filter, "", saved, title); }},
        {"filter properties, Esc", esc, [&] { return EditFilterDialog(filter, "", saved, title); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        TDialogService::Reset();
        // Were the question asked all the same, No lets the window go.
        TDialogService::AnswerMessage(platform::ui::mrNo);
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            // Every page and tab of the dialog is opened, and nothing is typed. A filter dialog
            // must have loaded its translations, with at least one row.
            orv::testing::OpenEveryPage(form);
            if (auto* f = dynamic_cast<TfmEditFilter*>(&form)) {
                EXPECT_TRUE(f->Translate->Loaded_());
                EXPECT_GE(f->Translate->RowCount(), 1);
            }
            d.leave(form);
        });
        // Leaving by X or Esc after only looking stores nothing, so each opener returns false. The
        // modal answer was used, no question was shown, and the snapshot is unchanged.
        EXPECT_FALSE(d.open());
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        EXPECT_TRUE(TDialogService::Shown().empty())
            << "asked: " << (TDialogService::Shown().empty() ? "" : TDialogService::Shown().front().text);
        EXPECT_EQ(before, Value(stored));
    }
    const struct
    {
        const char* name;
        std::function<TCustomForm*()> open;
    } windows[] = {
        {"transaction rules", [&]() -> TCustomForm* { return OpenTransactionRules(Id("F"), "DOC"); }},
        {"table repository", []() -> TCustomForm* { return OpenTableRepository("DOC"); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        TDialogService::Reset();
        TDialogService::AnswerMessage(platform::ui::mrNo);
        // These windows are not modal. They are opened, shown, walked through every page and
        // closed, and then their messages are handled before the record of questions is read.
        TCustomForm* form = w.open();
        ASSERT_NE(nullptr, form);
        form->Show();
        orv::testing::OpenEveryPage(*form);
        form->Close();
        platform::ui::Application().ProcessMessages();
        EXPECT_TRUE(TDialogService::Shown().empty())
            << "asked: " << (TDialogService::Shown().empty() ? "" : TDialogService::Shown().front().text);
        EXPECT_EQ(before, Value(stored));
    }
    TDialogService::Reset();
}

// Each ellipsis that picks an object or a folder asks for a picker of its
// own size and place; the folder fields show the tree alone.
TEST_F(ConfigWindowsTest, EachPickerOfTheConfigurationWindowsHasItsOwnLayout)
{
    // Records one pick request: the field asked for, the layout's key, whether only the tree pane
    // shows, and the root.
    struct TAsked
    {
        std::string field, key;
        bool leftPaneOnly;
        int root;
        bool operator==(const TAsked&) const = default;
    };
    std::vector<TAsked> asked;
    // The stub records each request and picks nothing, so no window of a picker opens.
    objects::SetLaidOutObjectPicker([&](TCustomForm*, const std::string& field, const objects::TPickCallback&,
                                        int root, int, objects::TPickKind, const objects::TPickerLayout& layout) {
        asked.push_back({field, layout.Key, layout.LeftPaneOnly, root});
    });
    // Finds the column of a field and fires its edit-button handler, as a press on the cell's
    // ellipsis would. A missing column fails the test.
    const auto press = [](platform::grid::TDBGrid* grid, const std::string& field) {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (grid->Columns()->Items(i)->FieldName() == field) {
                bool handled = false;
                grid->Columns()->Items(i)->OnEditButtonDown(nullptr, handled);
                return;
            }
        ADD_FAILURE() << "no column " << field;
    };

    TfmConfTable* repository = OpenTableRepository("DOC");
    press(repository->Frame->gdFields, "GROUPTITLE");
    repository->Close();

    TfmTableProp* rules = OpenTransactionRules(Id("F"), "DOC");
    press(rules->dgVars, "TITLE");
    rules->Close();

    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& d = dynamic_cast<TfmEditFilter&>(form);
        d.edTitle->SetText("By customer");
        d.btOK->Click();
    });
    // A filter item of type 'O' with a group gives two ellipses. The group title asks for the tree
    // only; the value asks for an object under that group, with the group as its root.
    const int filter = CreateFilter("DOC");
    TfrConfigFilter pane(nullptr);
    pane.ShowFilter(filter);
    platform::data::TIBDataSet& d = pane.Items().Items();
    d.Append();
    d.FieldByName("VARPOSITION").SetAsInteger(1);
    d.FieldByName("FIELDNAME").SetAsString("GID");
    d.FieldByName("VARTYPE").SetAsString("O");
    d.FieldByName("GID").SetAsInteger(Id("F"));
    d.Post();
    press(pane.grid, "GIDTITLE");
    press(pane.grid, "XDATA");
    pane.HideFilter();
    platform::ui::Application().ProcessMessages();

    // The four requests arrive in the order pressed: the fields grid's group, the rules' variable
    // link, the filter item's group and the filter item's object.
    EXPECT_EQ(asked, (std::vector<TAsked>{{"GID", "EDIT_FIELD_GROUP", true, 0},
                                          {"GID", "EDIT_VAR_LINK", false, 0},
                                          {"GID", "EDIT_FILTERITEM_GROUP", true, 0},
                                          {"OBJID", "EDIT_FILTERITEM_OBJECT", false, Id("F")}}));
}

TEST_F(ConfigWindowsTest, TableAssistantListsTablesAndDragsFields)
{
    // The assistant's setting is seeded with five fields and no sixth, so stay on top starts off.
    core::dm->DesignerRegistry().WriteString(TfmTableAssistant::SettingName, "10\\20\\300\\400\\0");
    TfmTableAssistant* a = ShowTableAssistant();
    EXPECT_EQ(a->Caption(), "Table Assistant");
    EXPECT_FALSE(a->imStayOnTop->Checked());
    // "Open editor" is off until a table is chosen. The change handler is called after the index
    // is set.
    EXPECT_FALSE(a->imOpenEditor->Enabled());
    ASSERT_GE(Index(a->cbTable, "DOC"), 0);
    a->cbTable->SetItemIndex(Index(a->cbTable, "DOC"));
    a->cbTableChange();
    EXPECT_TRUE(a->imOpenEditor->Enabled());
    EXPECT_EQ(a->liFields->Items()->Count(), 6);
    // With no field selected there is nothing to drag.
    EXPECT_FALSE(a->StartDrag().has_value());
    // Fields 3 and 1 are selected in that order, but the drag lists them in list order: GID, then
    // DDATE.
    a->liFields->SetSelected(3, true);
    a->liFields->SetSelected(1, true);
    const auto drag = a->StartDrag();
    ASSERT_TRUE(drag.has_value());
    EXPECT_EQ(drag->TableName, "DOC");
    EXPECT_EQ(drag->FieldNames, (std::vector<std::string>{"GID", "DDATE"}));
    // Hidden meanwhile: refreshing drops it and leaves no table chosen.
    ExecSQL("update KSN$TABLE set HIDE_TABLE = 1 where TableName = 'DOC'");
    a->imRefresh->Click();
    EXPECT_LT(Index(a->cbTable, "DOC"), 0);
    EXPECT_EQ(a->cbTable->ItemIndex(), -1);
    EXPECT_EQ(a->liFields->Items()->Count(), 0);
    // Stay on top is switched on before closing. Closing writes the setting with a sixth field
    // that is present and on.
    a->imStayOnTop->Click();
    a->Close();
    const TAssistantSetting s =
        ParseAssistantSetting(core::dm->DesignerRegistry().ReadString(TfmTableAssistant::SettingName));
    EXPECT_TRUE(s.HasStayOnTop);
    EXPECT_TRUE(s.StayOnTop);
    delete a;
}

TEST(AssistantSettingTest, SixthFieldIsStayOnTop)
{
    struct Case
    {
        const char* text;
        const char* placement;
        bool has, on;
    };
    // The first five backslash-separated fields are the placement, kept as text. The sixth is stay
    // on top: "1" is on and "0" is off. An empty sixth after a trailing backslash counts as
    // absent, and so does an empty setting.
    const Case cases[] = {{"1\\2\\3\\4\\0", "1\\2\\3\\4\\0", false, false},
                          {"1\\2\\3\\4\\0\\1", "1\\2\\3\\4\\0", true, true},
                          {"1\\2\\3\\4\\1\\0", "1\\2\\3\\4\\1", true, false},
                          {"1\\2\\3\\4\\0\\", "1\\2\\3\\4\\0", false, false},
                          {"", "", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TAssistantSetting s = ParseAssistantSetting(c.text);
        EXPECT_EQ(s.Placement, c.placement);
        EXPECT_EQ(s.HasStayOnTop, c.has);
        EXPECT_EQ(s.StayOnTop, c.on);
    }
    // Formatting appends the stay-on-top flag as the sixth field after the placement.
    EXPECT_EQ(FormatAssistantSetting("1\\2\\3\\4\\0", true), "1\\2\\3\\4\\0\\1");
}

} // namespace
} // namespace orv::config::rules::test
