// The explorer on a database just made by the schema scripts, driven through
// its tree with the mouse and the keyboard as a user does.
#include "objects/explorer/tests/ExplorerFixture.h"

#include "core/UnsavedWork.h"
#include "objects/TExplTabContainer.h"
#include "objects/KsEdits.h"
#include "objects/TfrGridObject.h"
#include "objects/ViewConfiguration.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"

#include "script/bindings/KsDbComponents.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/data/DataSource.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/os/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "testsupport/WidgetShot.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::objects;
using platform::ui::TDialogService;
using platform::ui::TTreeNode;

namespace {

// Each test opens its explorer once, through Open or through OpenFrenchInLanguages, which calls
// Open.
class FreshTreeTest : public test::ExplorerTest
{
protected:
    void Open()
    {
        Start();
        e = NewExplorer();
        e->ShowRoot(true);
    }
    QTreeWidget* Tree() const { return e->tvMain->Tree(); }
    void Click(TTreeNode* node)
    {
        // The item is scrolled into view first. visualItemRect gives viewport coordinates, so a
        // click aimed at an item outside the viewport would land elsewhere.
        Tree()->scrollToItem(node->Item());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Tree()->visualItemRect(node->Item()).center());
    }
    // The tree's own key for opening a branch.
    void Expand(TTreeNode* node)
    {
        Click(node);
        QTest::keyClick(Tree(), Qt::Key_Right);
    }
    // Joins the text of every dialog shown since the last Reset, one per line. An empty string
    // means none was shown, and that is what the tests compare against.
    std::string Errors() const
    {
        std::string text;
        for (const auto& shown : TDialogService::Shown())
            text += shown.text + "\n";
        return text;
    }
    // Two languages added as the installer adds them; the explorer shown
    // on the folder of languages with the French one current. Its id.
    // prepare runs on the database first, given the folder's id.
    int OpenFrenchInLanguages(const std::function<void(int)>& prepare = {})
    {
        // The languages folder is found through its system name: the object named LANGUAGE in the
        // SYS name group of GID 0.
        const int languages = ScalarInt("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on "
                                        "g.ID = n.GroupID where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE'");
        // Each insert passes ID 0 and LANGID 0. The French row's id is read back by its code
        // afterwards rather than taken from the insert.
        for (const char* code : {"DEU", "FRA"})
            Exec("insert into VL_LANGUAGE (ID, GID, LANG_CODE, IB_CP_NAME, WIN_CP_NAME, TITLE, LANGID) values (0, " +
                 std::to_string(languages) + ", '" + code + "', 'WIN1252', 'cp1252', '" + code + "', 0)");
        const int french = ScalarInt("select ID from VL_LANGUAGE where LANG_CODE = 'FRA' and LANGID = 0");
        // prepare runs after the rows exist but before Open, so whatever it writes is read when
        // the explorer first loads.
        if (prepare)
            prepare(languages);
        Open();
        e->Show();
        // As after every folder click in these tests, the folder's rows are brought in by firing
        // the explorer's timer at once with Expire.
        e->LocateObject(french, languages);
        e->timer->Expire();
        return french;
    }

    // Null until Open. The fixture's TearDown deletes the window through the registry.
    TfmExplorer* e = nullptr;
};

TEST_F(FreshTreeTest, RootListsEachFolderOnceWithItsTitle)
{
    Open();
    ASSERT_EQ(1, e->tvMain->Items().RootCount());
    TTreeNode* root = e->tvMain->Items().Root(0);
    ASSERT_TRUE(root->Expanded());
    std::set<int> ids;
    std::set<std::string> titles;
    for (int i = 0; i < root->Count(); ++i) {
        TTreeNode* child = root->Item(i);
        SCOPED_TRACE(child->Text());
        EXPECT_NE(0, TfmExplorer::NodeID(child)) << "the root is not its own child";
        EXPECT_FALSE(child->Text().empty());
        // insert reports false for an id already seen, so a folder listed twice fails here.
        EXPECT_TRUE(ids.insert(TfmExplorer::NodeID(child)).second);
        titles.insert(child->Text());
    }
    // titles is a set, so each check is only that the title is present; uniqueness was checked by
    // id above.
    for (const char* folder : {"Accounts", "Reference books", "Reports", "System Users"})
        EXPECT_EQ(1u, titles.count(folder)) << folder;
}

TEST_F(FreshTreeTest, EveryFolderOpensWithoutAnErrorAndTitledColumns)
{
    // A language as the installer adds one, into the languages folder.
    const int languages = ScalarInt("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                                    "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE'");
    Exec("insert into VL_LANGUAGE (ID, GID, LANG_CODE, IB_CP_NAME, WIN_CP_NAME, TITLE, LANGID) values (0, " +
         std::to_string(languages) + ", 'DEU', 'WIN1252', 'cp1252', 'Deutsch', 0)");
    // The language row is inserted before Open, so the languages folder's grid reads it when
    // clicked.
    Open();
    // A breadth-first walk. The root's children are queued first, and each clicked node with
    // children is expanded and its children queued behind the rest, so every level is visited in
    // turn.
    std::deque<TTreeNode*> pending;
    TTreeNode* root = e->tvMain->Items().Root(0);
    for (int i = 0; i < root->Count(); ++i)
        pending.push_back(root->Item(i));
    std::set<std::string> opened;
    while (!pending.empty()) {
        TTreeNode* node = pending.front();
        pending.pop_front();
        const std::string title = node->Text();
        SCOPED_TRACE(title);
        // The click must select exactly this node; firing the timer then loads its rows.
        Click(node);
        ASSERT_EQ(node, e->tvMain->Selected());
        EXPECT_NO_THROW(e->timer->Expire());
        // Errors are judged per folder: the record is read here and cleared before the next node
        // is clicked.
        EXPECT_EQ("", Errors());
        TDialogService::Reset();
        // For example, clicking the Reports folder must give the caption "Explorer - Reports".
        EXPECT_EQ("Explorer - " + title, e->Caption());
        auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
        ASSERT_NE(nullptr, grid) << "every fresh folder shows a grid";
        ASSERT_TRUE(grid->Grid->DataSource()->DataSet()->Active());
        // What the header shows, not what the program meant to show.
        QAbstractItemModel* model = grid->Grid->View()->model();
        ASSERT_GT(model->columnCount(), 0);
        // Visible column c of the grid is matched with column c of the view's model, and each
        // header must differ from that column's field name.
        for (int c = 0; c < model->columnCount(); ++c) {
            const std::string caption = model->headerData(c, Qt::Horizontal).toString().toStdString();
            EXPECT_NE(grid->Grid->VisibleColumn(c)->FieldName(), caption) << "a raw field name as column title";
        }
        // Only the languages folder holds the row inserted above; it is found by its code and
        // checked by its title.
        if (TfmExplorer::NodeID(node) == languages) {
            EXPECT_TRUE(grid->tb->Locate("LANG_CODE", platform::base::TVariant(std::string("DEU"))));
            EXPECT_EQ("Deutsch", grid->tb->FieldByName("TITLE").AsString());
            EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "explorer-fresh-language.png"));
        }
        if (title == "System Users") {
            EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "explorer-fresh-users.png"));
        }
        opened.insert(title);
        // Expand uses the tree's Right key, and the children are read only after the branch is
        // open.
        if (node->HasChildren()) {
            Expand(node);
            EXPECT_TRUE(node->Expanded());
            for (int i = 0; i < node->Count(); ++i)
                pending.push_back(node->Item(i));
        }
    }
    // opened is a set, so each check is that the title was reached at all; these names are reached
    // only through expanded branches.
    for (const char* deep : {"Language", "Link Databases", "Start Menu", "SYSDBA"})
        EXPECT_EQ(1u, opened.count(deep)) << deep << " was reached";
}

} // namespace

namespace {

// A plain folder's view names no filter: the filter button is there but
// cannot be pressed, and both it and F4 say how a view gets a filter.
TEST_F(FreshTreeTest, WithoutAFilterTheButtonAndF4SayHowToMakeOne)
{
    Open();
    TTreeNode* root = e->tvMain->Items().Root(0);
    // The System Users folder is picked by its title among the root's children. users stays null,
    // and the test stops, when no such title is listed.
    TTreeNode* users = nullptr;
    for (int i = 0; i < root->Count(); ++i)
        if (root->Item(i)->Text() == "System Users")
            users = root->Item(i);
    ASSERT_NE(nullptr, users);
    e->Show();
    Click(users);
    e->timer->Expire();
    auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, grid);
    // The button is visible but disabled while the view has no filter, and its hint carries the
    // same text that F4 shows.
    EXPECT_TRUE(e->btFilter->Visible());
    EXPECT_FALSE(e->btFilter->Enabled());
    EXPECT_EQ(TfmExplorer::NoFilterText, e->btFilter->Hint());

    TDialogService::Reset();
    // F4 is expected to show one message box. Its OK is queued before the key, so the box is
    // answered and the test goes on.
    TDialogService::AnswerMessage(platform::ui::mrOk);
    // The key is sent to the grid's view with the focus there, as when F4 is pressed over the
    // grid.
    grid->Grid->View()->setFocus();
    QTest::keyClick(grid->Grid->View(), Qt::Key_F4);
    ASSERT_EQ(1u, TDialogService::Shown().size()) << "F4 did nothing: " << Errors();
    EXPECT_EQ(TfmExplorer::NoFilterText, TDialogService::Shown()[0].text);
}

} // namespace

namespace {

// The program closing while a cell is being typed into (not confirmed):
// the row is saved with the typed text; a row that cannot be saved is said,
// and the close asks whether to go on without it.
TEST_F(FreshTreeTest, ARowBeingTypedIsSavedOrAskedAboutWhenTheProgramCloses)
{
    // The explorer stands on the languages folder with the French row current, and each step below
    // edits that row.
    const int french = OpenFrenchInLanguages();
    auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, grid);
    // The explorer is reached through its form base and cross-cast to the unsaved-work interface,
    // which the program's close asks.
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(e));
    ASSERT_NE(nullptr, holder) << "the explorer's rows are not asked about when the program closes";

    // Steps run in order, each starting from what the step before left. The second leaves the row
    // in edit with DEU typed, and the third types nothing and answers about that same row.
    struct Step
    {
        const char* what;
        const char* typed;
        std::vector<platform::ui::TModalResult> answers; // the error's OK, then the question's
        bool closes;
        const char* stored;
        bool editing;
    };
    // Step one: ITA is free, so it is saved with no dialog and the close goes on. Step two: DEU is
    // the German row's code, so saving fails; OK answers the error and No keeps the row in edit,
    // with ITA still stored. Step three: OK answers the same error again, then Yes lets the close
    // go on without the row.
    const Step steps[] = {
        {"a free code is saved", "ITA", {}, true, "ITA", false},
        {"a code another language has: No keeps the row", "DEU", {platform::ui::mrOk, platform::ui::mrNo}, false,
         "ITA", true},
        {"asked again, Yes goes on without it", nullptr, {platform::ui::mrOk, platform::ui::mrYes}, true, "ITA",
         false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        TDialogService::Reset();
        if (s.typed) {
            ASSERT_TRUE(grid->tb->Locate("ID", platform::base::TVariant(french)));
            QTableView* view = grid->Grid->View();
            // The LANG_CODE column is found among the visible columns. The last match wins, and -1
            // stays when the column is not visible.
            int column = -1;
            for (int i = 0; i < grid->Grid->VisibleColumnCount(); ++i)
                if (grid->Grid->VisibleColumn(i)->FieldName() == "LANG_CODE")
                    column = i;
            ASSERT_LE(0, column);
            // The model row is the data set's current index, which is the row Locate moved to.
            const QModelIndex cell = view->model()->index(grid->tb->CurrentIndex(), column);
            view->setCurrentIndex(cell);
            view->edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
            ASSERT_NE(nullptr, editor) << "no cell editor";
            // The text is set in the open editor and not committed, so only the close itself can
            // carry it into the row.
            editor->setText(s.typed);
        }
        for (platform::ui::TModalResult answer : s.answers)
            TDialogService::AnswerMessage(answer);
        // PendingAnswers of zero shows that a dialog took each queued answer. The stored code and
        // the edit state then show what the close did with the row.
        EXPECT_EQ(s.closes, holder->SaveOrDropUnsavedWork());
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(s.stored, Scalar("select LANG_CODE from VL_LANGUAGE where LANGID = 0 and ID = " +
                                   std::to_string(french)));
        EXPECT_EQ(s.editing, platform::data::IsEditing(grid->tb->State()));
    }
}

} // namespace

namespace {

// The window of its own that edits the list's row: what is typed into its
// fields and not confirmed is kept on every way out. Its X and the
// program's close save it as its OK does; a row that cannot be saved is
// said and the close asks whether to go on without it. The list's X while
// it waits for the window closes nothing and brings the window forward.
TEST_F(FreshTreeTest, AnEditingWindowKeepsItsTypedFieldsOnEveryWayOut)
{
    const int french = OpenFrenchInLanguages();
    auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, grid);

    // X closes the editing window through its widget. ProgramClose asks the window's unsaved work
    // and then closes it. ListX closes the list while the editor is open.
    enum class TWay { X, ProgramClose, ListX };
    struct Step
    {
        const char* what;
        bool open;                                         // a new editing window
        const char* field;                                 // typed into
        const char* typed;
        TWay way;
        std::vector<platform::ui::TModalResult> answers; // the error's OK, then the question's
        bool closed;
        const char* title;
        const char* code;
    };
    // Steps build on each other. The title becomes Francais, then French. The third step's DEU
    // clashes with the German row, so No leaves the window open with French and FRA stored. The
    // fourth answers the same clash with Yes and closes without the row. The fifth types Francaise
    // and closes only the list, storing nothing, and the sixth saves it through the window's X.
    const Step steps[] = {
        {"X saves the typed title", true, "TITLE", "Francais", TWay::X, {}, true, "Francais", "FRA"},
        {"the program's close saves it", true, "TITLE", "French", TWay::ProgramClose, {}, true, "French", "FRA"},
        {"X with a code another language has: No keeps the window", true, "LANG_CODE", "DEU", TWay::X,
         {platform::ui::mrOk, platform::ui::mrNo}, false, "French", "FRA"},
        {"X again, Yes closes it without the row", false, nullptr, nullptr, TWay::X,
         {platform::ui::mrOk, platform::ui::mrYes}, true, "French", "FRA"},
        {"the list's X brings the window forward and closes nothing", true, "TITLE", "Francaise", TWay::ListX, {},
         false, "French", "FRA"},
        {"the window's X then saves what was typed before", false, nullptr, nullptr, TWay::X, {}, true, "Francaise",
         "FRA"},
    };
    // editor keeps the last window opened, so a step with open false acts on the window left by
    // the step before.
    TfmExplorer* editor = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        TDialogService::Reset();
        if (s.open) {
            ASSERT_TRUE(grid->tb->Locate("ID", platform::base::TVariant(french)));
            // The list opens its row in a window of its own, not in the explorer itself, and the
            // list is disabled while that window is open.
            editor = e->OpenEditRecord();
            ASSERT_NE(e, editor) << "the list has no pane beside it";
            ASSERT_TRUE(editor->Visible());
            ASSERT_FALSE(e->Enabled()) << "the list waits for its editing window";
            auto* frame = editor->LeftContainer()->CurrentFrame;
            ASSERT_NE(nullptr, frame);
            TKsEdit* edit = nullptr;
            // The edit box is found among the frame's components by its field name, and the first
            // match ends the search.
            for (int i = 0; i < frame->ComponentCount() && !edit; ++i)
                if (auto* c = dynamic_cast<TKsEdit*>(frame->Components(i)); c && c->GetFieldName() == s.field)
                    edit = c;
            ASSERT_NE(nullptr, edit) << "no field " << s.field;
            edit->SetText(s.typed);
        }
        for (platform::ui::TModalResult answer : s.answers)
            TDialogService::AnswerMessage(answer);
        switch (s.way) {
        case TWay::X:
            editor->Widget()->close();
            break;
        case TWay::ProgramClose:
            EXPECT_TRUE(dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(editor))
                            ->SaveOrDropUnsavedWork());
            editor->Close();
            break;
        case TWay::ListX:
            e->Widget()->close();
            break;
        }
        EXPECT_EQ(0, TDialogService::PendingAnswers()) << Errors();
        // The list is enabled exactly when the editing window has closed, and it stays visible
        // either way.
        EXPECT_EQ(!s.closed, editor->Visible());
        EXPECT_EQ(s.closed, e->Enabled());
        EXPECT_TRUE(e->Visible());
        EXPECT_EQ(s.title, Scalar("select TITLE from VL_LANGUAGE where LANGID = 0 and ID = " + std::to_string(french)));
        EXPECT_EQ(s.code, Scalar("select LANG_CODE from VL_LANGUAGE where LANGID = 0 and ID = " +
                                 std::to_string(french)));
        // A closed editor must leave the list's row out of edit, whether the row was saved or
        // dropped.
        if (s.closed) {
            EXPECT_FALSE(platform::data::IsEditing(grid->tb->State()));
        }
    }
}

} // namespace

namespace {

// Rows changed in "Cached Updates" mode live only in the grid's data set:
// another folder clicked, the program's close and the explorer's X ask
// "Save data changes?" before they would go. Cancel keeps the folder, the
// window and the cache; No drops the changes, Yes stores them.
TEST_F(FreshTreeTest, CachedChangesAreAskedAboutOnEveryWayOut)
{
    const int french = OpenFrenchInLanguages();
    auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, grid);
    // The folder on show is taken from the shared configuration. other is its parent node in the
    // tree, the folder a user would click to leave it.
    const int languages = e->SharedConf->OpenedObjectID;
    TTreeNode* other = nullptr;
    for (TTreeNode* n : e->tvMain->Items().AllNodes())
        if (TfmExplorer::NodeID(n) == languages)
            other = n->Parent();
    ASSERT_NE(nullptr, other);
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(e));
    ASSERT_NE(nullptr, holder);
    const std::string stored =
        "select TITLE from VL_LANGUAGE where LANGID = 0 and ID = " + std::to_string(french);

    enum class TWay { Folder, ProgramClose, X };
    // The three Cancels keep the same change pending, so the later two type nothing. No then drops
    // it with FRA still stored. Yes stores a newly typed Francais. The last step types French,
    // changes folder and answers Yes, which stores it.
    const struct
    {
        const char* what;
        const char* typed;
        TWay way;
        platform::ui::TModalResult answer;
        bool kept; // the folder, the window and the cache stay
        const char* stored;
    } steps[] = {
        {"another folder, Cancel", "Francais", TWay::Folder, platform::ui::mrCancel, true, "FRA"},
        {"the program's close, Cancel", nullptr, TWay::ProgramClose, platform::ui::mrCancel, true, "FRA"},
        {"the explorer's X, Cancel", nullptr, TWay::X, platform::ui::mrCancel, true, "FRA"},
        {"the program's close, No", nullptr, TWay::ProgramClose, platform::ui::mrNo, false, "FRA"},
        {"the program's close, Yes", "Francais", TWay::ProgramClose, platform::ui::mrYes, false, "Francais"},
        {"another folder, Yes", "French", TWay::Folder, platform::ui::mrYes, false, "French"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        TDialogService::Reset();
        // The menu item is clicked only when the mode is off, so every step starts with cached
        // updates on.
        if (!grid->tb->CachedUpdates())
            grid->miCachedUpdates->Click();
        ASSERT_TRUE(grid->tb->CachedUpdates());
        if (s.typed) {
            ASSERT_TRUE(grid->tb->Locate("ID", platform::base::TVariant(french)));
            // Edit, set and Post put the new title into the cache; the table keeps FRA until the
            // cache is stored.
            grid->tb->Edit();
            grid->tb->FieldByName("TITLE").SetAsString(s.typed);
            grid->tb->Post();
        }
        ASSERT_TRUE(grid->tb->UpdatesPending());
        TDialogService::AnswerMessage(s.answer);
        // closes tells whether the way out went through. For a folder click it is whether the
        // opened object changed, for the program's close it is that call's answer, and for X it is
        // whether the window hid.
        bool closes = true;
        switch (s.way) {
        case TWay::Folder:
            e->tvMain->SetSelected(other);
            e->timer->Expire();
            closes = e->SharedConf->OpenedObjectID != languages;
            break;
        case TWay::ProgramClose:
            closes = holder->SaveOrDropUnsavedWork();
            break;
        case TWay::X:
            e->Widget()->close();
            closes = !e->Visible();
            break;
        }
        EXPECT_EQ(0, TDialogService::PendingAnswers()) << Errors();
        // Whatever the answer, each way asks exactly one question.
        ASSERT_EQ(1u, TDialogService::Shown().size()) << Errors();
        EXPECT_EQ("Save data changes?", TDialogService::Shown().front().text);
        EXPECT_EQ(s.kept, !closes);
        EXPECT_EQ(s.stored, Scalar(stored));
        // After a folder click the tree's selection must match the folder whose rows are shown:
        // languages on Cancel, the parent folder otherwise.
        if (s.way == TWay::Folder) {
            EXPECT_EQ(s.kept ? languages : TfmExplorer::NodeID(other), e->SharedConf->OpenedObjectID);
            EXPECT_EQ(s.kept ? languages : TfmExplorer::NodeID(other), TfmExplorer::NodeID(e->tvMain->Selected()))
                << "the tree shows the folder whose rows are shown";
        }
        // The folder step that goes on is the last step, so no later step uses grid after the
        // folder has changed. The other ways that go on must leave no update pending.
        if (s.kept) {
            EXPECT_TRUE(grid->tb->UpdatesPending());
        } else if (s.way != TWay::Folder) {
            EXPECT_FALSE(grid->tb->UpdatesPending());
        }
    }
}

} // namespace

namespace {

// Another view tab closes the grid with its cached rows: "Save data
// changes?" is asked before the tab changes. Cancel keeps the old tab with
// its grid shown and the cache; Yes and No go on to the new tab.
TEST_F(FreshTreeTest, CachedChangesAreAskedAboutBeforeAnotherViewTab)
{
    // The languages' list and a second view of them, as a designer adds
    // one (the view's own classes replace its default list).
    const int french = OpenFrenchInLanguages([this](int languages) {
        // Two view classes are added to the languages folder's view. Each takes a new generator
        // value as both its ID and its position, plus a title in language 0, and the explorer then
        // shows one tab per class.
        for (const char* title : {"Languages", "Second"}) {
            const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
            Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) select first 1 " +
                 std::to_string(id) + ", ViewID, " + std::to_string(id) +
                 ", 'G', '{' || uuid_to_char(gen_uuid()) || '}' from KSN$GetObjView(" + std::to_string(languages) +
                 ")");
            Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW_CLASS', " +
                 std::to_string(id) + ", 0, '" + title + "')");
        }
    });
    ASSERT_EQ(2, e->tbcView->Tabs()->Count()) << Errors();
    // The tab strip is the QTabBar inside the tab control's widget. Clicks go to it, so the tab
    // changes as it does for a user.
    auto* bar = e->tbcView->Widget()->findChild<QTabBar*>();
    ASSERT_NE(nullptr, bar);
    const std::string stored =
        "select TITLE from VL_LANGUAGE where LANGID = 0 and ID = " + std::to_string(french);

    const struct
    {
        const char* what;
        const char* typed;
        platform::ui::TModalResult answer;
        bool kept; // the old tab, its grid shown, the cache
        const char* stored;
    } steps[] = {
        {"Cancel", "Francais", platform::ui::mrCancel, true, "FRA"},
        {"then No", nullptr, platform::ui::mrNo, false, "FRA"},
        {"Yes", "French", platform::ui::mrYes, false, "French"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        TDialogService::Reset();
        // A step that follows one which moved on first goes back to the first tab. The cache was
        // settled by then, so no question may come.
        if (e->tbcView->TabIndex() != 0) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
            ASSERT_EQ(0, e->tbcView->TabIndex());
            ASSERT_TRUE(TDialogService::Shown().empty()) << Errors();
        }
        // The grid is read again each step, because a tab change that goes on replaces the frame
        // shown, as the check against CurrentFrame below shows.
        auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
        ASSERT_NE(nullptr, grid);
        if (!grid->tb->CachedUpdates())
            grid->miCachedUpdates->Click();
        ASSERT_TRUE(grid->tb->CachedUpdates());
        if (s.typed) {
            ASSERT_TRUE(grid->tb->Locate("ID", platform::base::TVariant(french)));
            grid->tb->Edit();
            grid->tb->FieldByName("TITLE").SetAsString(s.typed);
            grid->tb->Post();
        }
        ASSERT_TRUE(grid->tb->UpdatesPending());
        TDialogService::AnswerMessage(s.answer);
        // The answer is queued before the click on the second tab, so the question is answered as
        // soon as it shows.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        EXPECT_EQ(0, TDialogService::PendingAnswers()) << Errors();
        ASSERT_EQ(1u, TDialogService::Shown().size()) << Errors();
        EXPECT_EQ("Save data changes?", TDialogService::Shown().front().text);
        // The tab index and the strip must agree. On Cancel both stay on the first tab, with the
        // same grid frame still shown.
        EXPECT_EQ(s.kept ? 0 : 1, e->tbcView->TabIndex());
        EXPECT_EQ(s.kept ? 0 : 1, bar->currentIndex()) << "the strip shows the tab whose frame is shown";
        EXPECT_EQ(s.kept, e->MainContainer->CurrentFrame == grid);
        if (s.kept) {
            EXPECT_TRUE(grid->Visible());
            EXPECT_TRUE(grid->tb->Active());
            EXPECT_TRUE(grid->tb->UpdatesPending());
        }
        EXPECT_EQ(s.stored, Scalar(stored));
    }
}

} // namespace
