/*
 * Tests the explorer's folder tree and its object picker against a test database. The fixture
 * makes a chain of folders, Top holding Mid holding Low, plus a separate top-level Other. It then
 * starts the session and opens an explorer with its root shown. Find scans the loaded tree nodes
 * for an ID, and Open expands a found node if it is collapsed. Tests cover re-reading children,
 * drag-and-drop rules with shortcuts and group masters, shortcut handling, locating objects,
 * restoring layouts, and picker flows driven by calls or simulated clicks, where timer->Expire
 * runs the tree's delayed view opening at once.
 */
#include "objects/explorer/tests/ExplorerFixture.h"

#include "objects/GroupCache.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"

#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/TreeView.h"

#include "platform/os/Timer.h"
#include "testsupport/WidgetShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

using namespace orv;
using namespace orv::objects;
using platform::ui::TTreeNode;

namespace {

class ExplorerTreeTest : public test::ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // Parent 0 puts a folder at the top level. The data is created before Start, and the
        // explorer is made after it.
        top = NewObject(0, true, "Top");
        mid = NewObject(top, true, "Mid");
        low = NewObject(mid, true, "Low");
        other = NewObject(0, true, "Other");
        Start();
        e = NewExplorer();
        e->ShowRoot(true);
    }
    TTreeNode* Find(int id)
    {
        // Only nodes already in the tree are searched, which is why tests expand parents with Open
        // before looking up deeper folders.
        for (TTreeNode* n : e->tvMain->Items().AllNodes())
            if (TfmExplorer::NodeID(n) == id)
                return n;
        return nullptr;
    }
    TTreeNode* Open(int id)
    {
        TTreeNode* n = Find(id);
        if (n && !n->Expanded())
            n->Expand();
        return n;
    }

    int top = 0, mid = 0, low = 0, other = 0;
    TfmExplorer* e = nullptr;
};

TEST_F(ExplorerTreeTest, RootExpandsIntoTheFoldersWithTheirChildFlags)
{
    ASSERT_EQ(1, e->tvMain->Items().RootCount());
    TTreeNode* root = e->tvMain->Items().Root(0);
    EXPECT_EQ("Root", root->Text());
    EXPECT_TRUE(root->Expanded());
    TTreeNode* t = Find(top);
    ASSERT_NE(nullptr, t);
    // The child flag is known before expanding: Top holds Mid, while Other holds nothing.
    EXPECT_TRUE(t->HasChildren());
    EXPECT_FALSE(Find(other)->HasChildren());
    // Each expansion reads the children again.
    Open(top);
    ASSERT_EQ(1, t->Count());
    t->Collapse();
    // A second child folder (FG 1) is inserted straight into the table under Top, and the count of
    // 2 after expanding again shows the children were re-read.
    Exec("insert into obj (ID, FG, GID, TITLE) values (gen_id(gen_obj, 1), 1, " + std::to_string(top) + ", 'Mid2')");
    t->Expand();
    EXPECT_EQ(2, t->Count());
}

TEST_F(ExplorerTreeTest, DropOntoItselfOrADescendantIsRefused)
{
    Open(top);
    Open(mid);
    TTreeNode* t = Find(top);
    // Dropping Top onto itself, its child Mid or its grandchild Low is refused. DropNode throws
    // for Low too, and Top's GID stays 0.
    EXPECT_FALSE(e->DragOverNode(t, t));
    EXPECT_FALSE(e->DragOverNode(t, Find(mid)));
    EXPECT_FALSE(e->DragOverNode(t, Find(low)));
    EXPECT_THROW(e->DropNode(t, Find(low)), platform::base::Exception);
    EXPECT_EQ(0, ScalarInt("select GID from KSN$OBJ where ID=" + std::to_string(top)));
    // A shortcut to the descendant stands for it.
    const int link = NewObject(other, true, "Low link", low);
    // The group cache is cleared so the new shortcut is seen.
    ClearGroupCache();
    Open(other);
    // Dropping Top onto a shortcut to Low is refused as if it were Low, while Low onto Other is
    // allowed.
    EXPECT_FALSE(e->DragOverNode(Find(top), Find(link)));
    EXPECT_TRUE(e->DragOverNode(Find(low), Find(other)));
}

TEST_F(ExplorerTreeTest, DropMovesTheFolderAndItsNode)
{
    Open(top);
    Open(mid);
    TTreeNode* m = Find(mid);
    TTreeNode* o = Find(other);
    ASSERT_TRUE(e->DragOverNode(m, o));
    // After the drop, Mid's GID is Other and Top shows no children. Mid's node sits under Other,
    // keeps its child flag and expands to Low.
    e->DropNode(m, o);
    EXPECT_EQ(other, ScalarInt("select GID from KSN$OBJ where ID=" + std::to_string(mid)));
    EXPECT_EQ(0, Find(top)->Count());
    TTreeNode* moved = Find(mid);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(o, moved->Parent());
    EXPECT_TRUE(moved->HasChildren());
    moved->Expand();
    ASSERT_EQ(1, moved->Count());
    EXPECT_EQ(low, TfmExplorer::NodeID(moved->Item(0)));
}

TEST_F(ExplorerTreeTest, DropOntoAShortcutGoesToItsRealFolder)
{
    const int link = NewObject(top, true, "Other link", other);
    ClearGroupCache();
    Open(top);
    Open(mid);
    // The drop lands in Other, the folder the shortcut points to, not in the shortcut itself.
    e->DropNode(Find(low), Find(link));
    EXPECT_EQ(other, ScalarInt("select GID from KSN$OBJ where ID=" + std::to_string(low)));
}

TEST_F(ExplorerTreeTest, DragBetweenMastersIsRefusedAndWithoutTheirLoaderAccountFoldersStay)
{
    // Mid and Other get the ACCOUNT master while Top has none. So Mid onto Top is refused, but Mid
    // onto Other passes the drag check.
    Exec("update KSN$GROUP set GROUP_MASTER='ACCOUNT' where ID in (" + std::to_string(mid) + "," +
         std::to_string(other) + ")");
    ClearGroupCache();
    Open(top);
    EXPECT_FALSE(e->DragOverNode(Find(mid), Find(top))) << "different masters";
    ASSERT_TRUE(e->DragOverNode(Find(mid), Find(other)));
    // No accounting loader here: nothing can move an account folder.
    EXPECT_THROW(e->DropNode(Find(mid), Find(other)), platform::base::Exception);
    EXPECT_EQ(top, ScalarInt("select GID from KSN$OBJ where ID=" + std::to_string(mid)));
    // Mid's node must still be under Top after the failed drop.
    EXPECT_NE(nullptr, Find(mid)->Parent() == Find(top) ? Find(mid) : nullptr);
}

TEST_F(ExplorerTreeTest, ShortcutsAreCreatedCopiedAndDeleted)
{
    Open(top);
    e->tvMain->SetSelected(Find(mid));
    e->FolderMenuPopup();
    // A real folder offers "Create shortcut". The new shortcut becomes the selection, points at
    // Mid through LinkTo, sits in Top and copies the title.
    EXPECT_EQ("Create shortcut", e->imShorcut->Caption());
    e->ShortcutClick();
    TTreeNode* copy = e->tvMain->Selected();
    const int link = TfmExplorer::NodeID(copy);
    ASSERT_NE(mid, link);
    EXPECT_EQ(mid, ScalarInt("select LinkTo from KSN$OBJ where ID=" + std::to_string(link)));
    EXPECT_EQ(top, ScalarInt("select GID from KSN$OBJ where ID=" + std::to_string(link)));
    EXPECT_EQ("Mid", Scalar("select TITLE from obj where ID=" + std::to_string(link)));
    e->FolderMenuPopup();
    EXPECT_EQ("Copy shortcut", e->imShorcut->Caption());
    // A copy of a shortcut points at the same folder.
    const int copy2 = e->CreateShortcut(link, std::to_string(other));
    EXPECT_EQ(mid, ScalarInt("select LinkTo from KSN$OBJ where ID=" + std::to_string(copy2)));
    EXPECT_THROW(e->CreateShortcut(link, "0 or 1=1"), platform::base::Exception);

    // The confirmation is answered Yes in advance. Deleting removes the shortcut's row and node,
    // and the folder it pointed to remains.
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrYes);
    e->DeleteGroupClick();
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$OBJ where ID=" + std::to_string(link)));
    EXPECT_EQ(nullptr, Find(link));
    EXPECT_EQ(1, ScalarInt("select count(*) from KSN$OBJ where ID=" + std::to_string(mid)));
}

TEST_F(ExplorerTreeTest, LocateWalksThePathAndSelectsTheFolder)
{
    const int doc = NewObject(low, false, "Doc");
    e->Show();
    // Locating the object Doc selects Low, the folder that holds it.
    e->LocateObject(doc, 0);
    ASSERT_NE(nullptr, e->tvMain->Selected());
    EXPECT_EQ(low, TfmExplorer::NodeID(e->tvMain->Selected()));
}

} // namespace

namespace {

TEST_F(ExplorerTreeTest, PickerOKTakesTheTreeNodeOrAPositiveRowOnly)
{
    std::vector<std::pair<std::string, int>> picked;
    // With Low as the third argument the picker opens selected on Low, and its layout key is FLD$
    // followed by the field name.
    TfmExplorer* p = SelectObjectForField(nullptr, "SUPPLIER", low, 0,
                                          [&](const std::string& field, int id) { picked.emplace_back(field, id); });
    EXPECT_TRUE(p->PickerVisible());
    EXPECT_EQ("FLD$SUPPLIER", p->LayoutKey);
    ASSERT_NE(nullptr, p->tvMain->Selected()) << "positioned on the object";
    EXPECT_EQ(low, TfmExplorer::NodeID(p->tvMain->Selected()));
    // The grid had the focus last and shows no object: nothing is picked.
    p->PickSource = nullptr;
    EXPECT_TRUE(p->ClickPickOK());
    EXPECT_TRUE(picked.empty());
    p->PickSource = p->tvMain;
    EXPECT_TRUE(p->ClickPickOK());
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"SUPPLIER", low}}), picked);
}

TEST_F(ExplorerTreeTest, LayoutValuesFillMissingFieldsWithDefaults)
{
    // Layout values are backslash-separated. With only the first five, the left panel falls back
    // to 245 and the toolbar shows, while eight values set 300 and hide it. Width 600 comes from
    // the third value in both cases.
    const struct
    {
        const char* what;
        const char* value;
        int leftWidth;
        bool toolBar;
    } cases[] = {
        {"placement only", "10\\10\\600\\400\\0", 245, true},
        {"all eight fields", "10\\10\\600\\400\\0\\300\\1\\0", 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written to the session's window-size registry under the key that LoadLayout reads.
        session->WindowSizeRegistry().WriteString("TEST LAYOUT", c.value);
        TfmExplorer* x = NewExplorer();
        x->SetLayoutKey("TEST LAYOUT");
        x->LoadLayout();
        EXPECT_EQ(c.leftWidth, x->pnLeft->Width());
        EXPECT_EQ(c.toolBar, x->ToolBarVisible());
        EXPECT_EQ(600, x->Width());
        delete x;
    }
}

} // namespace

namespace {

// The user clicks a folder in the picker's tree, its view opens after the
// tree's pause, and OK hands the folder over.
TEST_F(ExplorerTreeTest, PickerHandsOverTheFolderClickedInTheTree)
{
    std::vector<int> picked;
    // The picker is rooted at Top. Clicking the centre of Mid's row selects it, Expire opens Mid's
    // view so the caption names it, and OK hands over Mid.
    TfmExplorer* p = SelectObjectForField(nullptr, "ACCOUNT", 0, top,
                                          [&](const std::string&, int id) { picked.push_back(id); });
    TTreeNode* m = nullptr;
    for (TTreeNode* n : p->tvMain->Items().AllNodes())
        if (TfmExplorer::NodeID(n) == mid)
            m = n;
    ASSERT_NE(nullptr, m);
    QTreeWidget* tree = p->tvMain->Tree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(m->Item()).center());
    ASSERT_EQ(m, p->tvMain->Selected());
    p->timer->Expire();
    EXPECT_EQ("Explorer - Mid", p->Caption());
    EXPECT_TRUE(orv::testing::SaveShot(p->Widget(), "explorer-picker.png"));
    QTest::mouseClick(p->btROK->Widget(), Qt::LeftButton);
    EXPECT_EQ(std::vector<int>{mid}, picked);
}

// A picker for a field that refers to an object hands over a row of the
// list, even with the folder chosen in the tree and the tree focused; while
// the list shows none its OK stays disabled.
TEST_F(ExplorerTreeTest, PickerForAnObjectTakesARowOfTheListNeverTheFolder)
{
    struct TCase
    {
        const char* what;
        bool withObject;
    };
    // OK stays disabled until Expire opens the folder's list. With Euro listed, OK hands over Euro
    // even though the tree is the pick source. For the empty folder, ClickPickOK returns false and
    // nothing is picked.
    const TCase cases[] = {{"a folder with an object", true}, {"an empty folder", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int folder = NewObject(top, true, c.withObject ? "Currency" : "Empty");
        const int euro = c.withObject ? NewObject(folder, false, "Euro") : 0;
        std::vector<int> picked;
        TfmExplorer* p = SelectObjectForField(
            nullptr, "CURRENCY", 0, folder, [&](const std::string&, int id) { picked.push_back(id); },
            TPickKind::Object);
        EXPECT_FALSE(p->btROK->Enabled()) << "nothing is listed before the folder opens";
        p->timer->Expire();
        p->PickSource = p->tvMain;
        ASSERT_NE(nullptr, p->tvMain->Selected());
        EXPECT_EQ(folder, TfmExplorer::NodeID(p->tvMain->Selected()));
        EXPECT_EQ(c.withObject, p->btROK->Enabled());
        EXPECT_EQ(c.withObject, p->ClickPickOK());
        EXPECT_EQ(c.withObject ? std::vector<int>{euro} : std::vector<int>{}, picked);
        // Closed so the next case starts from a fresh pick.
        p->Close();
    }
}

// A picker rooted at a folder without sub-folders lists that folder's
// objects without another click.
TEST_F(ExplorerTreeTest, PickerOfAFlatFolderOpensIt)
{
    const int doc = NewObject(low, false, "Doc");
    // Low has no sub-folders, so after Expire the main container's frame is already positioned on
    // Doc.
    TfmExplorer* p = SelectObjectForField(nullptr, "DOC", 0, low, [](const std::string&, int) {});
    ASSERT_NE(nullptr, p->tvMain->Selected());
    EXPECT_EQ(low, TfmExplorer::NodeID(p->tvMain->Selected()));
    p->timer->Expire();
    EXPECT_EQ("Explorer - Low", p->Caption());
    ASSERT_NE(nullptr, p->MainContainer->CurrentFrame);
    EXPECT_EQ(doc, p->MainContainer->CurrentFrame->GetCurrentID());
}

// A folder field's picker shows the tree alone under its own layout key and
// hands over the folder chosen there; the window, handed out again for an
// ordinary picker, lists the folder's objects once more.
TEST_F(ExplorerTreeTest, AFolderPickerShowsTheTreeAloneAndItsWindowListsAgainAfterwards)
{
    const int doc = NewObject(low, false, "Doc");
    std::vector<int> picked;
    // The layout key EDIT_FIELD_GROUP with true shows the tree alone, hiding the main and
    // left-view panels, and OK hands over the selected folder Low.
    TfmExplorer* p = SelectObjectForField(
        nullptr, "GID", low, 0, [&](const std::string&, int id) { picked.push_back(id); }, TPickKind::ObjectOrFolder,
        {"EDIT_FIELD_GROUP", true});
    EXPECT_EQ("EDIT_FIELD_GROUP", p->LayoutKey);
    EXPECT_FALSE(p->pnMain->Visible());
    EXPECT_FALSE(p->pnLeftView->Visible());
    EXPECT_TRUE(p->tvMain->Visible());
    EXPECT_TRUE(p->PickerVisible());
    ASSERT_NE(nullptr, p->tvMain->Selected());
    EXPECT_EQ(low, TfmExplorer::NodeID(p->tvMain->Selected()));
    EXPECT_TRUE(orv::testing::SaveShot(p->Widget(), "explorer-folder-picker.png"));
    EXPECT_TRUE(p->ClickPickOK());
    EXPECT_EQ(std::vector<int>{low}, picked);
    // Processing messages lets the close finish, so the next call hands out this same window. That
    // window gets the FLD$DOC key and shows its main panel again.
    platform::ui::Application().ProcessMessages();

    TfmExplorer* again = SelectObjectForField(nullptr, "DOC", 0, low, [](const std::string&, int) {});
    EXPECT_EQ(p, again) << "the closed picker is the one handed out";
    EXPECT_EQ("FLD$DOC", again->LayoutKey);
    EXPECT_TRUE(again->pnMain->Visible());
    again->timer->Expire();
    ASSERT_NE(nullptr, again->MainContainer->CurrentFrame);
    EXPECT_EQ(doc, again->MainContainer->CurrentFrame->GetCurrentID());
}

// The window that asked for the pick can be used again once the picker
// has closed, also for a second pick.
TEST_F(ExplorerTreeTest, PickerGivesItsCallerBackAfterEachPick)
{
    // The caller is disabled while a picker is up and enabled again once OK closes it, checked for
    // two picks in a row.
    auto* caller = forms->FindOrCreateForm<core::TfmT2Def>();
    caller->Show();
    std::vector<int> picked;
    for (int id : {mid, low}) {
        SCOPED_TRACE(id);
        TfmExplorer* p = SelectObjectForField(caller, "ACCOUNT", 0, top,
                                              [&](const std::string&, int got) { picked.push_back(got); });
        EXPECT_FALSE(caller->Enabled());
        ASSERT_TRUE(p->Visible()) << "the picker is on screen";
        // The window system brings the new window to the front.
        QApplication::setActiveWindow(p->Widget());
        // Low sits under Mid, so Mid is expanded first to bring Low's node into the tree.
        if (id == low)
            for (TTreeNode* n : p->tvMain->Items().AllNodes())
                if (TfmExplorer::NodeID(n) == mid && !n->Expanded())
                    n->Expand();
        TTreeNode* node = nullptr;
        for (TTreeNode* n : p->tvMain->Items().AllNodes())
            if (TfmExplorer::NodeID(n) == id)
                node = n;
        ASSERT_NE(nullptr, node);
        QTreeWidget* tree = p->tvMain->Tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(node->Item()).center());
        p->timer->Expire();
        QTest::mouseClick(p->btROK->Widget(), Qt::LeftButton);
        // Events are processed so the picker's close and the caller's re-enabling take effect
        // before the checks.
        QApplication::processEvents();
        EXPECT_FALSE(p->Visible());
        EXPECT_TRUE(caller->Enabled());
    }
    EXPECT_EQ((std::vector<int>{mid, low}), picked);
}

} // namespace
