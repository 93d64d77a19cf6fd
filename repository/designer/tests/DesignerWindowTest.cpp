#include "repository/designer/tests/DesignerTestSupport.h"

#include "core/TfmMain.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/editor/SourceEdit.h"
#include "platform/os/Timer.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Containers.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WindowPlacement.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/DesignerWindowPlaces.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <QPixmap>
#include <QWidget>
#include "testsupport/WidgetShot.h"

namespace orv::repository::designer::test {
namespace {

using namespace orv::platform;
using namespace orv::platform::ui;

class DesignerWindowTest : public DesignerTestBase
{
protected:
    void SetUp() override
    {
        DesignerTestBase::SetUp();
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
        SetSysDesigner(std::make_unique<TSysDesigner>([] { return fmOvEditor() ? &fmOvEditor()->Core() : nullptr; }));
        TClassItems items;
        items.Functions.push_back({"", "Value", "RETURN 1", ""});
        Define("Base", "Object", items);
        Define("Child", "Base");
        Define("Grid1", "SysFrameGrid");
        Define("Other", "Object", {}, false);
        const int top = rps->NewProject("Top", 0);
        rps->NewProject("Sub", top);
        rps->AddProjectItem("Child", top, 'C', 0);
        rps->AddProjectItem("Grid1", top, 'C', 0);
        store->Commit();
        RPSLoader() = store.get();
        window = std::make_unique<TfmOvProjExpl>(nullptr, store.get());
        window->SetBounds(0, 0, 720, 480);
        window->Show();
    }
    void TearDown() override
    {
        delete fmOvEditor();
        window.reset();
        FreeNameDialog();
        RPSLoader() = nullptr;
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
        DesignerTestBase::TearDown();
    }
    TTreeNode* Find(TTreeView* tree, const std::string& text)
    {
        for (TTreeNode* node : tree->Items().AllNodes())
            if (node->Text() == text)
                return node;
        return nullptr;
    }
    std::vector<std::string> ChildTexts(TTreeNode* node)
    {
        std::vector<std::string> out;
        for (int i = 0; i < node->Count(); ++i)
            out.push_back(node->Item(i)->Text());
        return out;
    }
    std::vector<std::string> LockRows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < window->gdLock->Items().Count(); ++i)
            out.push_back(window->gdLock->Items().Item(i)->Caption());
        return out;
    }
    void Commit(const std::string& name, const std::string& comment, bool keepEdit)
    {
        TCustomForm::AnswerModal([=](TCustomForm& f) {
            auto& d = static_cast<TfmOvCommitDlg&>(f);
            EXPECT_EQ(name + " Commit", d.Caption());
            d.mmComment->SetText(comment);
            d.cbKeepEdit->SetChecked(keepEdit);
            d.btOK->Click();
        });
        window->CommitClass(name);
    }
    void Shot(QWidget* widget, const char* file) { EXPECT_TRUE(orv::testing::SaveShot(widget, file)); }
    struct TNameRefusal
    {
        const char* name;
        const char* said;
    };
    // The name dialog's next showing: each refused name is typed and OK
    // pressed, the dialog must stay open with it and say why; then the
    // accepted name closes it.
    static void AnswerNameDialog(std::vector<TNameRefusal> refusals, const std::string& accepted)
    {
        TCustomForm::AnswerModal([=](TCustomForm& f) {
            auto& d = static_cast<TfmOvDlgName&>(f);
            for (const TNameRefusal& r : refusals) {
                SCOPED_TRACE(r.name);
                d.edName->SetText(r.name);
                TDialogService::AnswerMessage(mrOk);
                d.btOK->Click();
                EXPECT_FALSE(d.CloseQuery()) << "the dialog closed on a refused name";
                EXPECT_EQ(r.name, d.edName->Text());
                const auto& shown = TDialogService::Shown();
                EXPECT_TRUE(!shown.empty() && shown.back().text.find(r.said) != std::string::npos)
                    << (shown.empty() ? std::string("nothing said") : shown.back().text);
            }
            d.edName->SetText(accepted);
            d.btOK->Click();
        });
    }
    // Base checked out and open, its procedure Value typed over, not saved.
    TfmOvEditor* EditBase(const std::string& text)
    {
        window->CheckOutClass("Base");
        window->OpenClass("Base", false);
        TfmOvEditor* editor = fmOvEditor();
        TTreeNode* value = editor ? editor->FindProcNode("Value", "") : nullptr;
        if (!value)
            return nullptr;
        editor->SelectNode(value);
        editor->seText->SetText(text);
        editor->seText->SetModified(true);
        return editor;
    }
    std::unique_ptr<TfmOvProjExpl> window;
};

TEST_F(DesignerWindowTest, TreesLoadOnExpandAndReloadAfterCollapse)
{
    // Its parts are found by their names.
    EXPECT_EQ(window->tvMain, window->FindComponent("tvMain"));
    EXPECT_EQ(window->imLC_Export, window->FindComponent("imLC_Export"));
    // Every item of the trees' popups is found by its name, in menu order.
    const std::pair<TPopupMenu*, std::vector<std::string>> menus[] = {
        {window->ppMain,
         {"imAdd_Right", "imRename", "imDel", "imOpen_Obj", "", "imCheckOut", "imCheckIn", "imUndoCheckOut",
          "imShowHistory", "", "imExport_Rps"}},
        {window->ppProj, {"imExplore", "imAdd_Proj", "imRenameProj", "imDeleteProj", "imPJOpen"}},
    };
    for (const auto& [menu, names] : menus)
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            TMenuItem* item = menu->Items()->Items(static_cast<int>(i));
            EXPECT_EQ(names[i], item->Name());
            if (!names[i].empty()) {
                EXPECT_EQ(item, window->FindComponent(names[i]));
            }
        }
    TTreeNode* object = window->tvMain->Items().Root(0);
    EXPECT_EQ("Object", object->Text());
    ASSERT_NE(nullptr, Find(window->tvMain, "Base"));
    TTreeNode* base = Find(window->tvMain, "Base");
    base->Expand();
    EXPECT_EQ((std::vector<std::string>{"Child"}), ChildTexts(base));

    // Children sort as the database collates, whatever their case: Ё
    // after Е (its code would put it before А), Latin before Cyrillic.
    Define("child2", "Base");
    for (const char* name : {"Ёлка", "ель", "Ангар", "Ежи"})
        Define(platform::base::FromUtf8(name), "Base");
    store->Commit();
    base->Collapse();
    base->Expand();
    std::vector<std::string> shown;
    for (const std::string& text : ChildTexts(base))
        shown.push_back(platform::base::ToUtf8(text));
    EXPECT_EQ((std::vector<std::string>{"Child", "child2", "Ангар", "Ежи", "ель", "Ёлка"}), shown);

    TTreeNode* root = window->tvProj->Items().Root(0);
    EXPECT_EQ("Project root", root->Text());
    EXPECT_EQ((std::vector<std::string>{"Top"}), ChildTexts(root));
    TTreeNode* top = root->Item(0);
    top->Expand();
    EXPECT_EQ((std::vector<std::string>{"Sub", "Child", "Grid1"}), ChildTexts(top));
    auto* grid = dynamic_cast<TClass_Item*>(static_cast<TDefaultItem*>(Find(window->tvProj, "Grid1")->Data()));
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(3, grid->Kind);
    EXPECT_EQ(17 + 9, Find(window->tvProj, "Grid1")->ImageIndex());

    // Another user's change shows after collapsing and expanding again.
    rps->NewProject("Added", top == nullptr ? 0 : static_cast<TProject_Item*>(top->Data())->ProjectID);
    store->Commit();
    top->Collapse();
    top->Expand();
    EXPECT_EQ((std::vector<std::string>{"Added", "Sub", "Child", "Grid1"}), ChildTexts(top));

    // A current item that goes with its collapsed project takes its
    // commands along: none acts on the project by the class's name.
    auto* child = Find(window->tvProj, "Child");
    ASSERT_NE(nullptr, child);
    window->PopupOn(window->tvProj, child);
    EXPECT_TRUE(window->acHistory->Visible());
    top->Collapse();
    EXPECT_EQ(nullptr, window->GetCurrentItem());
    EXPECT_FALSE(window->acHistory->Visible());
    EXPECT_FALSE(window->acOpen->Enabled());

    // The status of a class node shows after the timer, with the lock list,
    // also when the node was expanded meanwhile (a double click).
    window->SetStatus(base);
    base->Collapse();
    base->Expand();
    window->tm->Expire();
    EXPECT_EQ("", window->StatusBar->Panels()->Items(0)->Text());
    EXPECT_TRUE(window->gdLock->Visible());
    window->SetStatus(object);
    EXPECT_FALSE(window->gdLock->Visible());
    window->tm->Expire();
    EXPECT_EQ("System object", window->StatusBar->Panels()->Items(0)->Text());
}

// The roots open at the window's creation; a repository chosen later shows
// its roots closed.
TEST_F(DesignerWindowTest, OnlyTheFirstRepositoryOpensItsRoots)
{
    EXPECT_TRUE(window->tvMain->Items().Root(0)->Expanded());
    EXPECT_TRUE(window->tvProj->Items().Root(0)->Expanded());
    // The store takes a new repository only outside its own transaction.
    store->Commit();
    const int second = store->CreateRepository("SECOND");
    ASSERT_GT(second, 0);
    window->SelectRepository("SECOND", second);
    for (TTreeView* tree : {window->tvMain, window->tvProj}) {
        ASSERT_EQ(1, tree->Items().RootCount());
        EXPECT_FALSE(tree->Items().Root(0)->Expanded()) << tree->Items().Root(0)->Text();
        EXPECT_TRUE(tree->Items().Root(0)->HasChildren()) << tree->Items().Root(0)->Text();
    }
}

// The bottom panel holds the table frames' grids: it opens with a good share
// of the window's height, keeps that share as the window is sized or
// maximized, and the share the splitter gives it.
TEST_F(DesignerWindowTest, TheBottomPanelKeepsItsShareOfTheHeight)
{
    const auto share = [&] { return double(window->pnBottom->Height()) / window->ClientHeight(); };
    EXPECT_NEAR(0.55, share(), 0.01) << window->pnBottom->Height() << " of " << window->ClientHeight();
    const int trees = window->ClientHeight() - window->pnBottom->Height();
    EXPECT_GE(trees, 120) << "the trees keep room above the panel";
    window->SetBounds(0, 0, 1280, 1000);
    EXPECT_NEAR(0.55, share(), 0.01) << "maximized or sized, the grids get the room";
    EXPECT_GE(window->pnBottom->Height(), 500);
    // Still stacked: splitter, panel, status bar.
    EXPECT_EQ(window->Splitter1->Top() + window->Splitter1->Height(), window->pnBottom->Top());
    EXPECT_EQ(window->pnBottom->Top() + window->pnBottom->Height(), window->StatusBar->Top());
    window->Splitter1->MoveBy(window->ClientHeight() / 10);
    const double moved = share();
    EXPECT_NEAR(0.45, moved, 0.02);
    window->SetBounds(0, 0, 900, 600);
    EXPECT_NEAR(moved, share(), 0.01) << "the splitter's share stays";
    window->SetBounds(0, 0, 900, 200);
    EXPECT_GE(window->ClientHeight() - window->pnBottom->Height(), 60) << "a small window keeps the trees in sight";
}

// The lock list dates are in the program's date format, as in the history
// and every other window, not in the machine's short date and long time.
TEST_F(DesignerWindowTest, LockListDatesShowTheProgramsDateFormat)
{
    base::TFormatSettings& formats = base::FormatSettings();
    const base::TFormatSettings saved = formats;
    formats.ShortDateFormat = "yyyy-mm-dd";
    formats.LongTimeFormat = "hh.nn.ss";
    rps->CheckOut("Other", "", 46000.5 + (3 * 3600 + 4 * 60 + 5) / 86400.0);
    store->Commit();
    window->RefreshLockList();
    formats = saved;
    ASSERT_EQ(1, window->gdLock->Items().Count());
    EXPECT_EQ("09.12.2025 15:04:05", window->gdLock->Items().Item(0)->SubItems()[0]);
}

// The session's image list gives project nodes a project's picture (once
// an error sign stood at their index).
TEST_F(DesignerWindowTest, ProjectNodesShowAProjectsPicture)
{
    TImageList images(nullptr);
    LoadSystemImages(images);
    window->tvMain->SetImages(&images);
    window->tvProj->SetImages(&images);
    TTreeNode* root = window->tvProj->Items().Root(0);
    root->Expand();
    TTreeNode* top = Find(window->tvProj, "Top");
    ASSERT_NE(nullptr, top);
    top->Expand();
    for (TTreeNode* node : {root, top, Find(window->tvProj, "Sub")}) {
        ASSERT_NE(nullptr, node);
        SCOPED_TRACE(node->Text());
        EXPECT_EQ(0, node->ImageIndex());
        EXPECT_STREQ("project-development", SystemImageIconName(node->ImageIndex()));
        EXPECT_FALSE(node->Item()->icon(0).isNull());
    }
    EXPECT_STREQ("code-class", SystemImageIconName(Find(window->tvProj, "Child")->ImageIndex()));
    window->pcMain->SetActivePage(window->tsProject);
    Shot(window->Widget(), "designer-project-tree.png");
    window->tvMain->SetImages(nullptr);
    window->tvProj->SetImages(nullptr);
}

// Which commands a class item enables, by holder and kind.
TEST_F(DesignerWindowTest, ClassItemEnablesCommandsByHolder)
{
    auto other = Attach("OTHERUSER");
    other.Rps->CheckOut("Other", "", 0);
    other.Store->Commit();
    rps->CheckOut("Child", "", 0);
    store->Commit();
    window->tvMain->Items().Root(0)->Collapse();
    window->tvMain->Items().Root(0)->Expand();
    Find(window->tvMain, "Base")->Expand();

    const struct
    {
        const char* node;
        bool addTo, rename, del, open, checkOut, checkIn;
    } cases[] = {
        {"Object", true, false, false, false, false, false},
        {"Base", true, true, true, true, true, false},
        {"Child", true, false, false, true, false, true},
        {"Other", true, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        TTreeNode* node = Find(window->tvMain, c.node);
        ASSERT_NE(nullptr, node);
        window->PopupOn(window->tvMain, node);
        EXPECT_EQ(c.addTo, window->acAddTo->Enabled());
        EXPECT_EQ(c.rename, window->imRename->Enabled());
        EXPECT_EQ(c.del, window->acDelete->Enabled());
        EXPECT_EQ(c.open, window->acOpen->Enabled());
        EXPECT_EQ(c.open, window->acHistory->Enabled());
        EXPECT_EQ(c.checkOut, window->acCheckOut->Enabled());
        EXPECT_EQ(c.checkIn, window->acCheckIn->Enabled());
        EXPECT_EQ(c.checkIn, window->acUndoCheckOut->Enabled());
        EXPECT_TRUE(window->acCheckIn->Visible());
    }
    EXPECT_EQ(16, Find(window->tvMain, "Other")->ImageIndex());
    EXPECT_EQ(15, Find(window->tvMain, "Child")->ImageIndex());
    // Taken by another user since the tree was read: "Edit" says who has it
    // and the tree shows it.
    other.Rps->CheckOut("Base", "", 0);
    other.Store->Commit();
    store->Commit();  // the store's idle second
    try {
        window->CheckOutClass("Base");
        ADD_FAILURE() << "checked out twice";
    } catch (const base::Exception& e) {
        EXPECT_EQ("Class Base is checked out by OTHERUSER", e.Message());
    }
    EXPECT_EQ("OTHERUSER", static_cast<TClass_Item*>(Find(window->tvMain, "Base")->Data())->Holder);
    // Rename and delete, by keys or a stale tree, refuse it as well.
    for (const char* name : {"Base", "Other"}) {
        SCOPED_TRACE(name);
        const std::string refusal = std::string("Class ") + name + " is checked out by OTHERUSER";
        try {
            window->RenameClassDialog(name);
            ADD_FAILURE() << "renamed";
        } catch (const base::Exception& e) {
            EXPECT_EQ(refusal, e.Message());
        }
        try {
            window->DeleteItem(static_cast<TDefaultItem*>(Find(window->tvMain, name)->Data()));
            ADD_FAILURE() << "deleted";
        } catch (const base::Exception& e) {
            EXPECT_EQ(refusal, e.Message());
        }
    }
    // Another's copy is neither published nor thrown away from here, though
    // a node (a class just dropped on a project) may show it as the user's.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "undo");
        try {
            if (commit)
                window->CommitClass("Base");
            else
                window->UndoEdit("Base");
            ADD_FAILURE() << "done";
        } catch (const base::Exception& e) {
            EXPECT_EQ("Class Base is checked out by OTHERUSER", e.Message());
        }
    }
    // A held copy whose published row went (deleted meanwhile elsewhere)
    // is still seen held: not checked out over it.
    const std::string published = std::to_string(
        IntValue("select ID from KSN$RPS_OBJ where Name = 'Base' and IsLock = 0 and History = 0"));
    ExecSQL("update KSN$RPS_OBJ set History = 999 where ID = " + published + " and History = 0 and IsLock = 0");
    try {
        window->CheckOutClass("Base");
        ADD_FAILURE() << "checked out over another's copy";
    } catch (const base::Exception& e) {
        EXPECT_EQ("Class Base is checked out by OTHERUSER", e.Message());
    }
    ExecSQL("update KSN$RPS_OBJ set History = 0 where ID = " + published + " and History = 999");
    // A class of the program itself has no stored row: never renamed, by
    // keys or a stale menu, and nothing is asked.
    try {
        window->RenameClassDialog("Object");
        ADD_FAILURE() << "renamed";
    } catch (const base::Exception& e) {
        EXPECT_EQ("Class Object belongs to the program and cannot be renamed", e.Message());
    }
    EXPECT_EQ("Object", window->tvMain->Items().Root(0)->Text());
    store->Commit();
    EXPECT_EQ(2, IntValue("select count(*) from KSN$RPS_OBJ where Name in ('Base', 'Other') and History=0 and "
                          "IsLock=0"));
    other.Rps->UndoCheckOut("Base");
    other.Store->Commit();
    // Leaving the tree hides the item's commands.
    window->SetCurrentItem(nullptr, nullptr);
    EXPECT_FALSE(window->acCheckIn->Visible());

    // Projects: the root cannot be deleted or exported, those below can.
    TTreeNode* root = window->tvProj->Items().Root(0);
    window->PopupOn(window->tvProj, root);
    EXPECT_FALSE(window->imRenameProj->Enabled());
    EXPECT_FALSE(window->acDelete->Enabled());
    window->PopupOn(window->tvProj, root->Item(0));
    EXPECT_TRUE(window->acDelete->Enabled() && window->acExport->Enabled() && window->imRenameProj->Enabled());
}

// The Open command's key: Enter on a class in the tree opens it.
TEST_F(DesignerWindowTest, EnterOnAClassOpensIt)
{
    TTreeNode* node = Find(window->tvMain, "Base");
    ASSERT_NE(nullptr, node);
    window->tvMain->SetFocus();
    // Another node first, so choosing the class is a change of selection
    // whether or not the focus has arrived yet.
    window->tvMain->SetSelected(Find(window->tvMain, "Other"));
    window->tvMain->SetSelected(node);
    ASSERT_TRUE(window->acOpen->Enabled());
    QTest::keyClick(window->tvMain->Widget(), Qt::Key_Return);
    ASSERT_NE(nullptr, fmOvEditor());
    EXPECT_TRUE(fmOvEditor()->Visible());
}

TEST_F(DesignerWindowTest, EditCommitHistoryAndUndoThroughTheWindows)
{
    window->CheckOutClass("Base");
    EXPECT_EQ((std::vector<std::string>{"Base"}), LockRows());
    auto* base = static_cast<TClass_Item*>(Find(window->tvMain, "Base")->Data());
    EXPECT_EQ("SYSDBA", base->Holder);

    window->OpenClass("Base", false);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(editor->Visible());
    ASSERT_NE(nullptr, editor->Current());
    EXPECT_NE(nullptr, editor->FindProcNode("value", ""));

    // A new procedure, its text typed in the source editor, saved.
    TDialogService::AnswerInput(true, "Greet");
    editor->NewProcedure();
    TTreeNode* greet = editor->FindProcNode("Greet", "");
    ASSERT_NE(nullptr, greet);
    EXPECT_EQ(greet, editor->tvProcs->Selected());
    EXPECT_TRUE(editor->seText->Visible());
    // A narrow gutter without line numbers, however long the text.
    EXPECT_EQ(15, editor->seText->GutterWidth());
    editor->seText->SetText(std::string(120, '\n'));
    EXPECT_EQ(15, editor->seText->GutterWidth());
    editor->seText->SetText("x := 'hi'\t\nRETURN x  ");
    editor->seText->SetBookmark(1, 1);
    Shot(editor->Widget(), "class-editor-source.png");
    editor->seText->SetModified(true);
    editor->edArgs->SetText("");
    EXPECT_TRUE(editor->Current()->Modified);
    EXPECT_EQ("Modified", editor->StatusBar->Panels()->Items(1)->Text());
    // Taken names are refused with a message.
    TDialogService::AnswerInput(true, "greet");
    editor->NewProcedure();
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ("Procedure greet already exists", TDialogService::Shown().back().text);
    // A save the inspector's refused value stops leaves the class modified
    // and says so; a save that ran leaves the state panel empty.
    PendingDesignEdits() = [] { return false; };
    editor->Save();
    PendingDesignEdits() = nullptr;
    EXPECT_TRUE(editor->Current()->Modified);
    EXPECT_EQ("Modified", editor->StatusBar->Panels()->Items(1)->Text()) << "a stopped save said otherwise";
    editor->Save();
    EXPECT_FALSE(editor->Current()->Modified);
    EXPECT_EQ("", editor->StatusBar->Panels()->Items(1)->Text());
    // Another class shown says nothing of a save it did not have.
    window->OpenClass("Child", true);
    TMyObjText* child = editor->Current();
    ASSERT_EQ("CHILD", child->Name);
    EXPECT_EQ("", editor->StatusBar->Panels()->Items(1)->Text());
    editor->SelectClass(0);
    ASSERT_EQ("BASE", editor->Current()->Name);
    editor->Core().RemoveClass(child);
    store->Commit();
    EXPECT_EQ("x := 'hi'\t\r\nRETURN x  ", Value("select xText from KSN$RPS_FUNC where Name='Greet' and IsLock=1"));
    editor->SetBounds(0, 0, 640, 420);
    Shot(editor->Widget(), "class_editor.png");
    window->tvProj->Items().Root(0)->Item(0)->Expand();
    TTreeNode* baseNode = Find(window->tvMain, "Base");
    baseNode->Expand();
    window->tvMain->SetSelected(baseNode);
    window->SetStatus(baseNode);
    window->tm->Expire();
    Shot(window->Widget(), "system_designer.png");

    // Commit keeping the class checked out, then commit letting it go.
    Commit("Base", "first version\r\nmore", true);
    EXPECT_EQ((std::vector<std::string>{"Base"}), LockRows());
    EXPECT_EQ("SYSDBA", base->Holder);
    EXPECT_FALSE(editor->Current()->ReadOnly);
    editor->seText->SetText("RETURN 2");
    editor->seText->SetModified(true);
    TDialogService::AnswerMessage(mrYes);  // "Save changes to BASE?"
    Commit("Base", "", false);
    EXPECT_TRUE(LockRows().empty());
    EXPECT_EQ("", base->Holder);
    EXPECT_TRUE(editor->Current()->ReadOnly);
    EXPECT_TRUE(editor->seText->ReadOnly());

    std::vector<std::string> versions;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        auto& h = static_cast<TfmPrHistory&>(f);
        EXPECT_EQ("History of Base", h.Caption());
        for (int i = 0; i < h.lvMain->Items().Count(); ++i) {
            TListItem* item = h.lvMain->Items().Item(i);
            versions.push_back(item->Caption() + "|" + item->SubItems()[0] + "|" + item->SubItems()[2]);
        }
        // Versions are chosen as a person does, several at a time.
        QTreeWidget* rows = h.lvMain->List();
        QCoreApplication::processEvents();
        for (const auto& [row, keys] : {std::pair{0, Qt::KeyboardModifiers{}}, std::pair{2, Qt::KeyboardModifiers{Qt::ControlModifier}}})
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, keys, rows->visualRect(rows->model()->index(row, 0)).center());
        std::vector<bool> selected;
        for (int i = 0; i < h.lvMain->Items().Count(); ++i)
            selected.push_back(h.lvMain->Items().Item(i)->Selected());
        EXPECT_EQ((std::vector<bool>{true, false, true}), selected);
        h.btClose->Click();
    });
    window->ShowHistory("Base");
    ASSERT_EQ(3u, versions.size());
    EXPECT_EQ("3|SYSDBA|", versions[0]);
    EXPECT_EQ("2|SYSDBA|first version", versions[1]);

    // Check out again: the open read-only copy closes; undo gives it back.
    window->CheckOutClass("Base");
    EXPECT_TRUE(editor->Core().Classes().empty());
    EXPECT_FALSE(editor->Visible());
    TDialogService::AnswerMessage(mrCancel);
    window->UndoEdit("Base");
    EXPECT_EQ((std::vector<std::string>{"Base"}), LockRows());
    TDialogService::AnswerMessage(mrYes);
    window->UndoEdit("Base");
    EXPECT_TRUE(LockRows().empty());
    EXPECT_EQ("All changes will be lost. Undo Edit for\r\nBase?", TDialogService::Shown().back().text);
}

// Committing or undoing a parent shows the derived class anew: a procedure
// typed into it and not yet left keeps its text.
TEST_F(DesignerWindowTest, TextTypedInADerivedClassOutlivesItsParentsCommitOrUndo)
{
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "Undo Edit" : "Commit");
        window->CheckOutClass("Base");
        window->CheckOutClass("Child");
        window->OpenClass("Child", false);
        TfmOvEditor* editor = fmOvEditor();
        ASSERT_NE(nullptr, editor);
        TTreeNode* node = editor->NewProc("Typed", "", "", "", nullptr);
        ASSERT_NE(nullptr, node);
        editor->SelectNode(node);
        editor->seText->SetText("RETURN 7");
        editor->seText->SetModified(true);
        if (undo) {
            TDialogService::AnswerMessage(mrYes);
            window->UndoEdit("Base");
        } else {
            Commit("Base", "", false);
        }
        TMyObjText* child = editor->Current();
        ASSERT_NE(nullptr, child);
        ASSERT_EQ("CHILD", child->Name);
        EXPECT_TRUE(child->Modified);
        TFunctionRec* typed = child->Functions.Find("Typed", "");
        ASSERT_NE(nullptr, typed);
        EXPECT_EQ("RETURN 7", typed->Text) << "the typed text was dropped";
        editor->Save();
        EXPECT_EQ("RETURN 7", Value("select F.xText from KSN$RPS_FUNC F join KSN$RPS_OBJ O on O.ID=F.ObjID and "
                                    "O.RpsID=F.RpsID and O.IsLock=F.IsLock and O.History=F.History where "
                                    "upper(O.Name)='CHILD' and O.IsLock=1 and F.Name='Typed'"));
        editor->Core().RemoveClass(child);
        TDialogService::AnswerMessage(mrYes);
        window->UndoEdit("Child");
    }
}

TEST_F(DesignerWindowTest, UndoEditCancelledLeavesTheOpenClassAndItsEdits)
{
    TfmOvEditor* editor = EditBase("RETURN 3");
    ASSERT_NE(nullptr, editor);

    // Cancel at the warning: nothing is asked or closed before it.
    TDialogService::AnswerMessage(mrCancel);
    window->UndoEdit("Base");
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("All changes will be lost. Undo Edit for\r\nBase?", TDialogService::Shown().back().text);
    ASSERT_NE(nullptr, editor->Current());
    EXPECT_TRUE(editor->Current()->Modified);
    EXPECT_EQ("RETURN 3", editor->seText->Text());
    EXPECT_EQ((std::vector<std::string>{"Base"}), LockRows());

    // Yes, then no save: the copy goes and the editor lets the class go.
    TDialogService::AnswerMessage(mrYes);
    TDialogService::AnswerMessage(mrNo);  // "Save changes to BASE?"
    window->UndoEdit("Base");
    EXPECT_EQ("Save changes to BASE?", TDialogService::Shown().back().text);
    EXPECT_TRUE(editor->Core().Classes().empty());
    EXPECT_TRUE(LockRows().empty());
}

TEST_F(DesignerWindowTest, ACommitTheStoreRefusesLeavesTheOpenClassEditable)
{
    ExecSQL("create exception E_NO_PUBLISH 'no publishing today'");
    ExecSQL("create trigger T_NO_PUBLISH for KSN$RPS_OBJ before update as begin if (old.IsLock = 1 and "
            "new.IsLock = 0) then exception E_NO_PUBLISH; end");
    TfmOvEditor* editor = EditBase("RETURN 3");
    ASSERT_NE(nullptr, editor);

    // Not saved first; the store then refuses to publish.
    TDialogService::AnswerMessage(mrNo);  // "Save changes to BASE?"
    EXPECT_THROW(Commit("Base", "", false), base::Exception);
    EXPECT_EQ((std::vector<std::string>{"Base"}), LockRows());
    // Still the user's working copy: the edits can be saved.
    ASSERT_NE(nullptr, editor->Current());
    EXPECT_FALSE(editor->Current()->ReadOnly);
    EXPECT_FALSE(editor->seText->ReadOnly());
    EXPECT_TRUE(editor->Current()->Modified);
    editor->Save();
    store->Commit();
    EXPECT_EQ("RETURN 3", Value("select xText from KSN$RPS_FUNC where upper(Name)='VALUE' and IsLock=1"));
}

TEST_F(DesignerWindowTest, AKeptEditTheStoreRefusesShowsTheClassPublishedAndFree)
{
    TfmOvEditor* editor = EditBase("RETURN 3");
    ASSERT_NE(nullptr, editor);
    ExecSQL("create exception E_NO_COPY 'no copies today'");
    ExecSQL("create trigger T_NO_COPY for KSN$RPS_OBJ before insert as begin if (new.IsLock = 1) then exception "
            "E_NO_COPY; end");
    TDialogService::AnswerMessage(mrYes);  // "Save changes to BASE?"
    EXPECT_THROW(Commit("Base", "kept", true), base::Exception);
    store->Commit();
    EXPECT_EQ("RETURN 3", Value("select xText from KSN$RPS_FUNC where upper(Name)='VALUE' and IsLock=0 and "
                                "History=0"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_OBJ where IsLock=1"));
    EXPECT_TRUE(LockRows().empty());
    EXPECT_EQ("", static_cast<TClass_Item*>(Find(window->tvMain, "Base")->Data())->Holder);
    ASSERT_NE(nullptr, editor->Current());
    EXPECT_TRUE(editor->Current()->ReadOnly);
}

TEST_F(DesignerWindowTest, DeletingRefusesParentsAndTakesSubProjects)
{
    TTreeNode* base = Find(window->tvMain, "Base");
    try {
        window->DeleteItem(static_cast<TDefaultItem*>(base->Data()));
        ADD_FAILURE() << "no error";
    } catch (const base::Exception& e) {
        EXPECT_EQ("Class Base cannot be deleted: its child classes Child need it", e.Message());
    }
    EXPECT_NE(nullptr, Find(window->tvMain, "Base"));

    TTreeNode* top = window->tvProj->Items().Root(0)->Item(0);
    top->Expand();
    window->PopupOn(window->tvProj, top);
    TDialogService::AnswerMessage(mrYes);
    window->DeleteCurrent();
    store->Commit();
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_PROJ"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_ITEM"));
    EXPECT_EQ(0, window->tvProj->Items().Root(0)->Count());
    EXPECT_EQ(nullptr, window->GetCurrentItem());
}

// A name refused on OK (not an identifier, or a class that exists) is said
// and keeps "Insert Class" open with the name to correct; the corrected name
// makes the class.
TEST_F(DesignerWindowTest, ARefusedClassNameKeepsTheInsertDialogOpen)
{
    TTreeNode* base = Find(window->tvMain, "Base");
    base->Expand();
    window->PopupOn(window->tvMain, base);
    AnswerNameDialog({{"Fresh copy", "is not a valid class name"}, {"Child", "Duplicate Class Name"}}, "Fresh");
    window->AddTo();
    EXPECT_EQ((std::vector<std::string>{"Child", "Fresh"}), ChildTexts(base));
    EXPECT_EQ("1", Value("select count(*) from KSN$RPS_OBJ where upper(Name)='CHILD' and History=0")) << "a second Child was made";
}

// A new name refused on OK (blank, not an identifier, taken) is said while
// the rename dialog stays open with the typed name; the corrected name is
// taken. The name left as it was renames nothing.
TEST_F(DesignerWindowTest, ARefusedNewNameKeepsTheRenameDialogOpen)
{
    const std::string versions = "select count(*) from KSN$RPS_OBJ where upper(Name)='OTHER'";
    const int before = IntValue(versions);
    AnswerNameDialog({}, " Other ");
    window->RenameClassDialog("Other");
    store->Commit();
    EXPECT_EQ(before, IntValue(versions)) << "an unchanged name was stored again";

    AnswerNameDialog({{"  ", "The class needs a name"},
            {"Other copy", "is not a valid class name"},
            {"Child", "Duplicate Class Name"}},
           "Renamed");
    window->RenameClassDialog("Other");
    EXPECT_NE(nullptr, Find(window->tvMain, "Renamed"));
    EXPECT_EQ(nullptr, Find(window->tvMain, "Other"));
    store->Commit();
    EXPECT_EQ("Renamed", Value("select Name from KSN$RPS_OBJ where upper(Name)='RENAMED' and History=0 and IsLock=0"));

    TTreeNode* top = window->tvProj->Items().Root(0)->Item(0);
    window->PopupOn(window->tvProj, top);
    AnswerNameDialog({{"", "The project needs a name"}, {"   ", "The project needs a name"}}, "Top two");
    window->RenameProjectDialog();
    EXPECT_EQ("Top two", top->Text());
    store->Commit();
    EXPECT_EQ((std::vector<std::string>{"Sub", "Top two"}), Rows("select Name from KSN$RPS_PROJ order by Name"));
}

TEST_F(DesignerWindowTest, ClassesAndProjectsAreAddedRenamedAndDropped)
{
    TTreeNode* base = Find(window->tvMain, "Base");
    base->Expand();
    window->PopupOn(window->tvMain, base);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmOvDlgName&>(f);
        EXPECT_EQ("Insert Class", d.Caption());
        EXPECT_TRUE(d.cbTop->Visible());
        EXPECT_EQ("Base", d.cbTop->Text());
        d.edName->SetText("Fresh");
        d.btOK->Click();
    });
    window->AddTo();
    EXPECT_EQ((std::vector<std::string>{"Child", "Fresh"}), ChildTexts(base));
    EXPECT_EQ((std::vector<std::string>{"Fresh"}), LockRows());
    // A new class is the user's working copy: committed, never checked out again.
    TTreeNode* fresh = Find(window->tvMain, "Fresh");
    window->PopupOn(window->tvMain, fresh);
    EXPECT_EQ(store->CurUser(), static_cast<TClass_Item*>(fresh->Data())->Holder);
    EXPECT_FALSE(window->acCheckOut->Enabled());
    EXPECT_TRUE(window->acCheckIn->Enabled());

    rps->CheckIn("Fresh", "", 0);
    store->Commit();
    // The class tree stays in name order: a new class takes its place.
    window->PopupOn(window->tvMain, base);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        static_cast<TfmOvDlgName&>(f).edName->SetText("Apex");
        static_cast<TfmOvDlgName&>(f).btOK->Click();
    });
    window->AddTo();
    EXPECT_EQ((std::vector<std::string>{"Apex", "Child", "Fresh"}), ChildTexts(base));
    rps->CheckIn("Apex", "", 0);
    store->Commit();
    // The rename shows no parent box.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmOvDlgName&>(f);
        EXPECT_FALSE(d.cbTop->Visible());
        EXPECT_TRUE(d.cbReference->Visible());
        d.edName->SetText("Renamed");
        d.btOK->Click();
    });
    window->RenameClassDialog("Fresh");
    EXPECT_NE(nullptr, Find(window->tvMain, "Renamed"));
    // A renamed class moves to its new name's place.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        static_cast<TfmOvDlgName&>(f).edName->SetText("Zulu");
        static_cast<TfmOvDlgName&>(f).btOK->Click();
    });
    window->RenameClassDialog("Apex");
    EXPECT_EQ((std::vector<std::string>{"Child", "Renamed", "Zulu"}), ChildTexts(base));

    // Dropping a class item and the lock list's row on a project.
    TTreeNode* top = window->tvProj->Items().Root(0)->Item(0);
    top->Expand();
    EXPECT_TRUE(window->AcceptsDrop(top));
    EXPECT_FALSE(window->AcceptsDrop(Find(window->tvProj, "Child")));
    window->DropItem(top, static_cast<TDefaultItem*>(Find(window->tvMain, "Renamed")->Data()));
    window->CheckOutClass("Grid1");
    window->gdLock->SetSelected(window->gdLock->Items().Item(0));
    TTreeNode* sub = Find(window->tvProj, "Sub");
    ASSERT_NE(nullptr, sub);
    window->DropLockRow(sub);
    TKsObjDragObject dragged{1, "An object with a rather long title beyond the limit", false};
    window->DropObject(top, dragged);
    store->Commit();
    auto items = [&](const char* project) {
        return Rows("select ObjName, ObjStyle from KSN$RPS_ITEM I join KSN$RPS_PROJ P on P.ID=I.ProjID where "
                    "P.Name='"
                    + std::string(project) + "' order by ItemPos");
    };
    EXPECT_EQ((std::vector<std::string>{"Child|C", "Grid1|C", "Renamed|C", "An object with a rather long ti|O"}),
              items("Top"));
    EXPECT_EQ((std::vector<std::string>{"Grid1|C"}), items("Sub"));
    auto* dropped = static_cast<TClass_Item*>(sub->Item(sub->Count() - 1)->Data());
    EXPECT_EQ(3, dropped->Kind) << "the lock list knows the root class";
    // The class dropped from the tree shows the user as holder until the
    // project is read again, but the user holds no copy: it opens read-only.
    TTreeNode* renamed = nullptr;
    for (int i = 0; i < top->Count(); ++i)
        if (top->Item(i)->Text() == "Renamed")
            renamed = top->Item(i);
    ASSERT_NE(nullptr, renamed);
    window->PopupOn(window->tvProj, renamed);
    window->RunCommand(TDesignCommand::Open);
    ASSERT_NE(nullptr, fmOvEditor());
    ASSERT_NE(nullptr, fmOvEditor()->Current());
    EXPECT_TRUE(fmOvEditor()->Current()->ReadOnly);
}

} // namespace
} // namespace orv::repository::designer::test

namespace orv::repository::designer::test {
namespace {

using namespace orv::platform::ui;

// Variables get their names typed into their row; F4 opens the class list.
TEST_F(DesignerWindowTest, VariablesAreNamedInTheirRowAndF4OpensTheClassList)
{
    window->CheckOutClass("Base");
    window->OpenClass("Base", false);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    TMyObjText* obj = editor->Current();
    editor->SelectNode(editor->tvProcs->Items().Root(0));
    ASSERT_TRUE(editor->lvVars->Visible());
    QWidget* list = editor->lvVars->List();
    auto key = [](QWidget* w, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::processEvents();
    };
    // Ins (or F2) and then what is typed, ended by Enter or Esc.
    auto type = [&](int command, const char* text, int end) {
        key(list, command);
        TListItem* row = editor->lvVars->EditingItem();
        ASSERT_NE(nullptr, row);
        auto* line = qobject_cast<QLineEdit*>(editor->lvVars->List()->itemWidget(row->Item(), 0));
        ASSERT_NE(nullptr, line);
        line->setText(text);
        key(line, end);
    };
    auto names = [&] {
        std::vector<std::string> out;
        for (const TContainerVariable& v : obj->Variables)
            out.push_back(v.Name);
        for (int i = 0; i < editor->lvVars->Items().Count(); ++i)
            out.push_back("row " + editor->lvVars->Items().Item(i)->Caption());
        return out;
    };
    obj->SetModified(false);
    type(Qt::Key_Insert, " Rate ", Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"Rate", "row Rate"}), names());
    EXPECT_TRUE(obj->Modified);
    // Abandoned, empty and taken names make no variable.
    type(Qt::Key_Insert, "Other", Qt::Key_Escape);
    EXPECT_EQ((std::vector<std::string>{"Rate", "row Rate"}), names());
    type(Qt::Key_Insert, "rate", Qt::Key_Return);
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ("Variable rate already exists", TDialogService::Shown().back().text);
    type(Qt::Key_Insert, "", Qt::Key_Return);
    EXPECT_EQ("The variable needs a name", TDialogService::Shown().back().text);
    EXPECT_EQ((std::vector<std::string>{"Rate", "row Rate"}), names());
    // F2 renames the selected one; a refused name keeps the old one.
    editor->lvVars->SetSelected(editor->lvVars->Items().Item(0));
    type(Qt::Key_F2, "Price", Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"Price", "row Price"}), names());
    type(Qt::Key_F2, "", Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"Price", "row Price"}), names());
    editor->Save();
    store->Commit();
    EXPECT_EQ("Price", Value("select list(VarName) from KSN$RPS_FUNC where IsProp=2 and IsLock=1"));
    // A name still being typed when the save's key is pressed is saved.
    key(list, Qt::Key_Insert);
    ASSERT_NE(nullptr, editor->lvVars->EditingItem());
    auto* line =
        qobject_cast<QLineEdit*>(editor->lvVars->List()->itemWidget(editor->lvVars->EditingItem()->Item(), 0));
    ASSERT_NE(nullptr, line);
    line->setText("Volume");
    editor->Save();
    store->Commit();
    EXPECT_EQ(nullptr, editor->lvVars->EditingItem());
    EXPECT_EQ("1", Value("select count(*) from KSN$RPS_FUNC where IsProp=2 and IsLock=1 and VarName='Volume'"));

    EXPECT_FALSE(editor->cbClasses->DroppedDown());
    key(editor->tvProcs->Widget(), Qt::Key_F4);
    EXPECT_TRUE(editor->cbClasses->DroppedDown());
    editor->cbClasses->SetDroppedDown(false);
    EXPECT_FALSE(editor->cbClasses->DroppedDown());
}

// The tree's menu deletes the procedure it was opened on, the source
// editor's menu the one it shows; "Var Value" is the variables' default.
TEST_F(DesignerWindowTest, DeleteProcedureTakesTheNodeOfTheMenuUsed)
{
    TfmOvEditor* editor = EditBase("RETURN 1");
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(editor->imVarValue->Default());
    editor->NewProc("Second", "", "", "RETURN 2", nullptr);
    editor->NewProc("Third", "", "", "RETURN 3", nullptr);
    TMenuItem* treeDelete = editor->ppTree->Items()->Items(1);
    TMenuItem* editorDelete = editor->ppEditor->Items()->Items(1);
    ASSERT_EQ("Delete Procedure", treeDelete->Caption());
    ASSERT_EQ("Delete Procedure", editorDelete->Caption());

    editor->SelectNode(editor->FindProcNode("Value", ""));
    editor->ppTree->OnPopup(editor->ppTree);
    editor->SelectNode(editor->FindProcNode("Second", ""));
    TDialogService::AnswerMessage(mrYes);
    treeDelete->Click();
    EXPECT_EQ(nullptr, editor->FindProcNode("Value", ""));
    ASSERT_NE(nullptr, editor->FindProcNode("Second", ""));
    EXPECT_EQ("RETURN 2", editor->seText->Text());

    // The key (the window's Ctrl+Del) acts on the procedure shown,
    // whatever the menu saw last.
    editor->SelectNode(editor->FindProcNode("Third", ""));
    editor->ppTree->OnPopup(editor->ppTree);
    editor->SelectNode(editor->FindProcNode("Second", ""));
    TDialogService::AnswerMessage(mrYes);
    EXPECT_TRUE(editor->acDeleteProc->Execute());
    EXPECT_EQ(nullptr, editor->FindProcNode("Second", ""));
    ASSERT_NE(nullptr, editor->FindProcNode("Third", ""));

    editor->SelectNode(editor->FindProcNode("Third", ""));
    editor->ppEditor->OnPopup(editor->ppEditor);
    TDialogService::AnswerMessage(mrYes);
    editorDelete->Click();
    EXPECT_EQ(nullptr, editor->FindProcNode("Third", ""));
    EXPECT_EQ(0, editor->Current()->Functions.Count());
}

// The class is written under the SQL-wait cursor; the cursor before comes
// back when the writing ends, also when the store refuses it.
TEST_F(DesignerWindowTest, SavingAClassShowsTheWaitCursorUntilItEnds)
{
    window->CheckOutClass("Grid1");
    window->OpenClass("Grid1", false);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    TMyObjText* obj = editor->Current();
    ASSERT_NE(nullptr, obj);
    ASSERT_NE(nullptr, obj->Designer());
    AddControl(obj->Designer(), "Edit1");
    std::vector<TCursor> seen;
    TTestControl::ReadingObjectId = [&] { seen.push_back(Screen().Cursor()); };
    struct TForget
    {
        ~TForget() { TTestControl::ReadingObjectId = nullptr; }
    } forget;
    Screen().SetCursor(crHandPoint);
    obj->SetModified(true);
    editor->Save();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::vector<TCursor>(seen.size(), crSQLWait), seen);
    EXPECT_EQ(crHandPoint, Screen().Cursor());
    EXPECT_FALSE(obj->Modified);

    // Someone else undid the check-out: the save fails, the cursor returns.
    rps->UndoCheckOut("Grid1");
    store->Commit();
    obj->SetModified(true);
    EXPECT_THROW(editor->Save(), base::Exception);
    EXPECT_EQ(crHandPoint, Screen().Cursor());
    EXPECT_TRUE(obj->Modified);
    Screen().SetCursor(crDefault);
}

// The procedure commands follow the class whose menu or keys are used: a
// read-only class shown before leaves nothing disabled in one the user holds.
TEST_F(DesignerWindowTest, SaveAndNewProcedureKeysFollowTheClassInTheSourceEditor)
{
    window->OpenClass("Other", true);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->Current()->ReadOnly);
    editor->ppTree->OnPopup(editor->ppTree);
    EXPECT_FALSE(editor->acSave->Enabled());
    EXPECT_FALSE(editor->acNewProc->Enabled());

    ASSERT_NE(nullptr, EditBase("RETURN 2"));
    TMyObjText* base = editor->Current();
    ASSERT_FALSE(base->ReadOnly);
    QWidget* text = editor->seText->Widget();
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QCoreApplication::sendEvent(text, &press);
        QCoreApplication::processEvents();
    };
    key(Qt::Key_S);
    EXPECT_FALSE(base->Modified) << "Ctrl+S saved the class";
    store->Commit();
    EXPECT_EQ("RETURN 2", Value("select XText from KSN$RPS_FUNC where Name='Value' and IsLock=1"));
    TDialogService::AnswerInput(true, "Added");
    key(Qt::Key_Insert);
    EXPECT_NE(nullptr, editor->FindProcNode("Added", "")) << "Ctrl+Ins made the procedure";

    // The source editor's menu sets them too: a check-in without "Keep
    // Edit" makes the open copy read-only.
    base->ReadOnly = true;
    editor->ppEditor->OnPopup(editor->ppEditor);
    EXPECT_FALSE(editor->acSave->Enabled());
    EXPECT_FALSE(editor->acNewProc->Enabled());
    EXPECT_FALSE(editor->acDeleteProc->Enabled());
    base->ReadOnly = false;
    editor->ppEditor->OnPopup(editor->ppEditor);
    EXPECT_TRUE(editor->acSave->Enabled());
    EXPECT_TRUE(editor->acDeleteProc->Enabled()) << "the tree's selected node is a procedure";
    base->SetModified(false);
}

// The argument line and the class list have no menu of their own: the
// procedure commands follow the current class, and its selected node, as
// soon as either changes.
TEST_F(DesignerWindowTest, SaveAndNewProcedureFollowTheCurrentClassWhereverTheFocusIs)
{
    window->OpenClass("Other", true);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    // A menu opened on the read-only class set the commands off.
    editor->ppTree->OnPopup(editor->ppTree);
    ASSERT_FALSE(editor->acSave->Enabled());

    ASSERT_NE(nullptr, EditBase("RETURN 5"));
    TMyObjText* base = editor->Current();
    EXPECT_TRUE(editor->acSave->Enabled());
    EXPECT_TRUE(editor->acNewProc->Enabled());
    EXPECT_TRUE(editor->acDeleteProc->Enabled()) << "the procedure Value is selected";
    QWidget* form = editor->Widget();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const struct
    {
        const char* name;
        TWinControl* focus;
        const char* args;
    } places[] = {{"the argument line", editor->edArgs, "a"}, {"the class list", editor->cbClasses, "a, b"}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        editor->edArgs->SetText(place.args);
        ASSERT_TRUE(base->Modified);
        place.focus->Widget()->setFocus();
        QTest::keyClick(place.focus->Widget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(base->Modified) << "Ctrl+S saved the class";
        store->Commit();
        EXPECT_EQ(place.args, Value("select XArgs from KSN$RPS_FUNC where Name='Value' and IsLock=1"));
        EXPECT_EQ("RETURN 5", Value("select XText from KSN$RPS_FUNC where Name='Value' and IsLock=1"));
    }

    // Delete follows the selected node; the read-only class shown again
    // takes every command off without a menu being opened.
    editor->SelectNode(editor->tvProcs->Items().Root(0));
    EXPECT_FALSE(editor->acDeleteProc->Enabled()) << "Variables is no procedure";
    EXPECT_TRUE(editor->acSave->Enabled());
    window->OpenClass("Other", true);
    ASSERT_TRUE(editor->Current()->ReadOnly);
    EXPECT_FALSE(editor->acSave->Enabled());
    EXPECT_FALSE(editor->acNewProc->Enabled());
    EXPECT_FALSE(editor->acDeleteProc->Enabled());
}

TEST(DesignDialogsTest, NameDialogModesResetAndCommitKeys)
{
    TCustomForm::ResetModalAnswers();
    TfmOvDlgName dialog(nullptr);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmOvDlgName&>(f);
        EXPECT_TRUE(d.ProjectMode());
        EXPECT_TRUE(d.cbTop->Visible());
        EXPECT_FALSE(d.cbTop->Enabled());
        EXPECT_EQ("Project", d.cbTop->Text());
        EXPECT_EQ(2, d.cbTop->Items()->Count());
        d.edName->SetText("Reports");
        d.btOK->Click();
    });
    EXPECT_TRUE(dialog.ExecuteProject("Insert Project", ""));
    EXPECT_EQ("Reports", dialog.Name());
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmOvDlgName&>(f);
        EXPECT_FALSE(d.ProjectMode()) << "hiding resets the mode";
        EXPECT_FALSE(d.cbTop->Visible());
        EXPECT_EQ("Old", d.edName->Text());
        d.btCancel->Click();
    });
    EXPECT_FALSE(dialog.Execute("Rename", "Old"));

    // Ctrl+Enter closes the commit dialog with OK, Esc with Cancel; a
    // shifted Esc does nothing.
    const struct
    {
        int key;
        TShiftState shift;
        TModalResult result;
    } keys[] = {{VK_RETURN, 1u << ssCtrl, mrOk}, {VK_ESCAPE, 0, mrCancel}, {VK_ESCAPE, 1u << ssShift, mrNone},
                {VK_RETURN, 0, mrNone}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        TfmOvCommitDlg commit(nullptr);
        int key = k.key;
        commit.OnKeyDown(&commit, key, k.shift);
        EXPECT_EQ(k.result, commit.ModalResult());
        EXPECT_EQ(k.result == mrNone ? k.key : 0, key);
    }
    EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
}

// An item of another kind shown in the project tree (a table master).
class TMasterItem : public TDefaultItem
{
public:
    using TDefaultItem::TDefaultItem;
    bool HasChildren() override { return false; }
    int GetImageIndex() override { return 0; }
    char GetKind() override { return 'M'; }
};

TEST_F(DesignerWindowTest, ProjectTreeNodesAreDraggedOntoProjects)
{
    window->RegisterProjectItemKind('M', [](const std::string& name, int, TTreeNode* node) {
        return static_cast<TDefaultItem*>(new TMasterItem(fmOvProjExpl(), nullptr, node, name));
    });
    rps->AddProjectItem("Master1", std::stoi(Value("select ID from KSN$RPS_PROJ where Name='Top'")), 'M', 0);
    store->Commit();
    TTreeView* tree = window->tvProj;
    TTreeNode* top = tree->Items().Root(0)->Item(0);
    top->Expand();
    TTreeNode* sub = Find(tree, "Sub");
    ASSERT_NE(nullptr, sub);
    QTreeWidget* w = tree->Tree();
    // Drags the selected node to the row of target through the widget, as
    // the mouse does; answers whether the drop was taken.
    auto drag = [&](TTreeNode* dragged, TTreeNode* target) {
        tree->SetSelected(dragged);
        const QPointF at = w->visualItemRect(target->Item()).center();
        QMimeData mime;
        mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &drop);
        return drop.isAccepted();
    };
    TKsObjDragObject object{7, "An object", false};
    window->DropObject(top, object);
    const int topCount = top->Count();

    // A drop onto a project that cannot take the item lands and says why.
    struct Case
    {
        const char* dragged;
        const char* target;
        bool taken;
        const char* said;
    } const cases[] = {
        {"Child", "Top", true, "The project Top already holds Child"},  // its own parent
        {"Child", "Grid1", false, nullptr},                             // not a project
        {"Sub", "Top", true, "The project Top already holds Sub"},      // its own parent
        {"Top", "Project root", true, "The project Project root already holds Top"},
        {"Child", "Project root", true, "Project root holds projects only: drop onto a project"},
        {"An object", "Sub", false, nullptr},  // objects come from the explorer
        {"Child", "Sub", true, nullptr},
        {"Master1", "Sub", true, nullptr},
        // A project below another is made by "Add to", not by a drop.
        {"Top", "Sub", true, "The project Top cannot be dropped onto Sub: use \"Add to\" to make a project below another"},
        {"Sub", "Project root", true,
         "The project Sub cannot be dropped onto Project root: use \"Add to\" to make a project below another"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
        TTreeNode* dragged = Find(tree, c.dragged);
        TTreeNode* target = Find(tree, c.target);
        ASSERT_NE(nullptr, dragged) << c.dragged;
        ASSERT_NE(nullptr, target) << c.target;
        const size_t shown = TDialogService::Shown().size();
        EXPECT_EQ(c.taken, drag(dragged, target));
        ASSERT_EQ(shown + (c.said ? 1 : 0), TDialogService::Shown().size());
        if (c.said) {
            EXPECT_EQ(c.said, TDialogService::Shown().back().text);
        }
    }
    store->Commit();
    const std::string subItems = "select ObjName, ObjStyle, ObjID from KSN$RPS_ITEM I join KSN$RPS_PROJ P on "
                                 "P.ID=I.ProjID where P.Name='Sub' order by ItemPos";
    EXPECT_EQ((std::vector<std::string>{"Child|C|0", "Master1|M|0"}), Rows(subItems));
    EXPECT_EQ((std::vector<std::string>{"Top|Sub", "Project root|Top"}),
              Rows("select coalesce(G.Name, 'Project root'), P.Name from KSN$RPS_PROJ P left join KSN$RPS_PROJ G on "
                   "G.ID=P.GID where P.Name in ('Top', 'Sub') order by P.Name"))
        << "a refused drop moved a project";
    // Only a class shows at once; the other rows when the project is read.
    EXPECT_EQ((std::vector<std::string>{"Child"}), ChildTexts(sub));
    EXPECT_EQ(topCount, top->Count()) << "the dragged nodes stay where they were";
    sub->Collapse();
    sub->Expand();
    EXPECT_EQ((std::vector<std::string>{"Child", "Master1"}), ChildTexts(sub));

    // A row naming a project, as drops of earlier versions stored it, reads
    // back as a reference that stands for no project row of its own:
    // deleting it takes no project.
    rps->AddProjectItem("Top", std::stoi(Value("select ID from KSN$RPS_PROJ where Name='Sub'")), 'P', 0);
    store->Commit();
    sub->Collapse();
    sub->Expand();
    ASSERT_EQ((std::vector<std::string>{"Child", "Master1", "Top"}), ChildTexts(sub));
    const std::vector<std::string> projects = Rows("select Name from KSN$RPS_PROJ order by Name");
    EXPECT_THROW(window->DeleteItem(static_cast<TDefaultItem*>(sub->Item(2)->Data())), base::Exception);
    store->Commit();
    EXPECT_EQ(projects, Rows("select Name from KSN$RPS_PROJ order by Name"));
    EXPECT_EQ(3, sub->Count());

    // Nor does it know which project it names: it lists nothing below it,
    // takes no drop, and renaming, exporting or adding to it is refused.
    TTreeNode* reference = sub->Item(2);
    auto* referenceItem = static_cast<TProject_Item*>(reference->Data());
    EXPECT_TRUE(referenceItem->IsReference());
    EXPECT_FALSE(referenceItem->HasChildren());
    reference->Expand();
    EXPECT_EQ(0, reference->Count()) << "the top-level projects were listed below it";
    const std::vector<std::string> items = Rows("select ProjID, ObjName from KSN$RPS_ITEM order by 1, 2");
    const size_t shown = TDialogService::Shown().size();
    EXPECT_TRUE(drag(Find(tree, "Grid1"), reference));
    ASSERT_EQ(shown + 1, TDialogService::Shown().size());
    EXPECT_EQ("Top only refers to a project: drop onto the project itself", TDialogService::Shown().back().text);
    window->PopupOn(tree, reference);
    EXPECT_FALSE(window->acExport->Enabled());
    EXPECT_FALSE(window->acAddTo->Enabled());
    EXPECT_FALSE(window->imRenameProj->Enabled());
    for (const auto& command : std::vector<std::function<void()>>{[&] { window->RenameProjectDialog(); },
                                                                 [&] { window->ExportCurrent(); },
                                                                 [&] { window->AddTo(); }}) {
        try {
            command();
            ADD_FAILURE() << "not refused";
        } catch (const base::Exception& e) {
            EXPECT_EQ(referenceItem->ReferenceRefusal(), e.Message());
        }
    }
    store->Commit();
    EXPECT_EQ(items, Rows("select ProjID, ObjName from KSN$RPS_ITEM order by 1, 2"));
    EXPECT_EQ(projects, Rows("select Name from KSN$RPS_PROJ order by Name"));
    EXPECT_EQ(0, reference->Count());
}

// A project holds an item once: a second drop of it, from any source, is
// refused with a message and adds neither a row nor a node. An object is
// the same object under another title.
TEST_F(DesignerWindowTest, ASecondDropOfAnItemTheProjectHoldsIsRefused)
{
    TTreeView* tree = window->tvProj;
    tree->Items().Root(0)->Item(0)->Expand();
    TTreeNode* top = Find(tree, "Top");
    TTreeNode* sub = Find(tree, "Sub");
    ASSERT_NE(nullptr, sub);
    TTreeNode* base = Find(window->tvMain, "Base");
    ASSERT_NE(nullptr, base);
    base->Expand();
    window->CheckOutClass("Other");
    auto items = [&](const char* project) {
        store->Commit();
        return Rows("select ObjName, ObjStyle, ObjID from KSN$RPS_ITEM I join KSN$RPS_PROJ P on P.ID=I.ProjID "
                    "where P.Name='"
                    + std::string(project) + "' order by ItemPos");
    };
    const std::vector<std::string> topBefore = items("Top");
    const int topNodes = top->Count();

    const struct
    {
        const char* name;
        TTreeNode* target;
        std::function<void()> drop;
        const char* refusal;
    } drops[] = {
        {"a class from the class tree", sub, [&] {
             window->tvMain->SetSelected(base);
             window->DropFrom(window->tvMain, sub);
         }, "The project Sub already holds Base"},
        {"a class held already since the start", top, [&] {
             window->tvMain->SetSelected(Find(window->tvMain, "Child"));
             window->DropFrom(window->tvMain, top);
         }, "The project Top already holds Child"},
        {"a row of the lock list", sub, [&] {
             window->gdLock->SetSelected(window->gdLock->Items().Item(0));
             window->DropFrom(window->gdLock, sub);
         }, "The project Sub already holds Other"},
        {"an object", sub, [&] {
             TKsObjDragObject object{7, "An object", false};
             window->DropObject(sub, object);
         }, "The project Sub already holds An object"},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        const size_t shown = TDialogService::Shown().size();
        const int nodes = d.target->Count();
        if (d.target == sub) {
            d.drop();
            EXPECT_EQ(shown, TDialogService::Shown().size()) << "the first drop is taken";
            EXPECT_EQ(nodes + 1, d.target->Count());
        }
        const std::vector<std::string> rows = items(d.target->Text().c_str());
        const int held = d.target->Count();
        d.drop();
        ASSERT_EQ(shown + 1, TDialogService::Shown().size());
        EXPECT_EQ(d.refusal, TDialogService::Shown().back().text);
        EXPECT_EQ(rows, items(d.target->Text().c_str()));
        EXPECT_EQ(held, d.target->Count());
    }
    TKsObjDragObject renamed{7, "Renamed since", false};
    window->DropObject(sub, renamed);
    EXPECT_EQ("The project Sub already holds Renamed since", TDialogService::Shown().back().text);
    EXPECT_EQ((std::vector<std::string>{"Base|C|0", "Other|C|0", "An object|O|7"}), items("Sub"));
    EXPECT_EQ(topBefore, items("Top"));
    EXPECT_EQ(topNodes, top->Count());
}

// Classes come from the class tree and the lock list, objects from another
// window whose drags the object reader knows.
TEST_F(DesignerWindowTest, DragsFromOtherTreesAndWindowsReachTheProjectTree)
{
    TTreeView* tree = window->tvProj;
    TTreeNode* sub = Find(tree, "Sub");
    if (!sub) {
        tree->Items().Root(0)->Item(0)->Expand();
        sub = Find(tree, "Sub");
    }
    ASSERT_NE(nullptr, sub);
    QTreeWidget* w = tree->Tree();
    auto drop = [&](TControl* source, TTreeNode* target) {
        const QPointF at = w->visualItemRect(target->Item()).center();
        QMimeData mime;
        mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
        MarkDragData(mime, source);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &enter);
        QDropEvent e(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &e);
        return e.isAccepted();
    };
    // Another window's tree whose selected node stands for object 42.
    TForm other(nullptr);
    auto* objects = new TTreeView(&other);
    objects->SetParent(&other);
    objects->SetDragNodes(true);
    objects->SetSelected(objects->Items().AddChild(nullptr, "Customer"));
    ObjectDragReader() = [&](TControl* source, TKsObjDragObject& o) {
        if (source != objects)
            return false;
        o = {42, objects->Selected()->Text(), false};
        return true;
    };
    window->CheckOutClass("Other");
    window->gdLock->SetSelected(window->gdLock->Items().Item(0));
    TTreeNode* base = Find(window->tvMain, "Base");
    ASSERT_NE(nullptr, base);
    window->tvMain->SetSelected(base);

    EXPECT_FALSE(drop(window->tvMain, Find(tree, "Child"))) << "not a project";
    EXPECT_TRUE(drop(window->tvMain, sub));
    EXPECT_TRUE(drop(window->gdLock, sub));
    EXPECT_TRUE(drop(objects, sub));
    ObjectDragReader() = nullptr;
    EXPECT_FALSE(drop(objects, sub)) << "without a reader other windows' drags are refused";
    store->Commit();
    EXPECT_EQ((std::vector<std::string>{"Base|C|0", "Other|C|0", "Customer|O|42"}),
              Rows("select ObjName, ObjStyle, ObjID from KSN$RPS_ITEM I join KSN$RPS_PROJ P on P.ID=I.ProjID where "
                   "P.Name='Sub' order by ItemPos"));
    EXPECT_EQ((std::vector<std::string>{"Base", "Other", "Customer"}), ChildTexts(sub));

    // A class dropped on the lock list is checked out; other drags are not
    // taken there.
    auto dropOnLocks = [&](TControl* source) {
        QWidget* viewport = window->gdLock->List()->viewport();
        const QPointF at(5, 5);
        QMimeData mime;
        MarkDragData(mime, source);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent e(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(dropOnLocks(objects));
    window->tvMain->SetSelected(Find(window->tvMain, "Base"));
    EXPECT_TRUE(dropOnLocks(window->tvMain));
    EXPECT_EQ((std::vector<std::string>{"Base", "Other"}), LockRows());
    // Only a class that "Edit" would check out: not one held already, nor
    // one of the program's own classes, which has no copy to take.
    EXPECT_FALSE(dropOnLocks(window->tvMain)) << "Base is held now";
    TTreeNode* object = window->tvMain->Items().Root(0);
    window->tvMain->SetSelected(object);
    EXPECT_FALSE(dropOnLocks(window->tvMain)) << "a program class";
    EXPECT_EQ("", static_cast<TClass_Item*>(object->Data())->Holder);
    EXPECT_EQ((std::vector<std::string>{"Base", "Other"}), LockRows());
}

} // namespace
} // namespace orv::repository::designer::test

namespace orv::repository::designer::test {
namespace {

TEST_F(DesignerWindowTest, TheNewRepositoryCaptionIsSingleByteText)
{
    // The caption in the program's code page, so the window shows it in Cyrillic.
    const std::string caption = "\xC4\xEE\xE1\xE0\xE2\xEB\xE5\xED\xE8\xE5 \xF0\xE5\xEF\xEE\xE7\xE8\xF2\xE0\xF0\xE8\xFF";
    std::string shown;
    QString title;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        shown = f.Caption();
        title = f.Widget()->windowTitle();
        EXPECT_TRUE(orv::testing::SaveShot(f.Widget(), "designer_new_repository.png"));
        static_cast<TfmOvDlgName&>(f).btCancel->Click();
    });
    window->AddRepository();
    EXPECT_EQ(caption, shown);
    EXPECT_EQ(QString::fromUtf8("Добавление репозитария"), title);
    EXPECT_EQ(1, window->cbxRPS->Items()->Count());
}

TEST_F(DesignerWindowTest, TheProgramsCloseAsksTheClassEditorAboutItsChangedClasses)
{
    window->CheckOutClass("Base");
    window->OpenClass("Base", false);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    // The main window reaches it through the interface it knows.
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<TCustomForm*>(editor));
    ASSERT_NE(nullptr, holder);
    TTreeNode* value = editor->FindProcNode("Value", "");
    ASSERT_NE(nullptr, value);
    editor->SelectNode(value);
    editor->seText->SetText("RETURN 3");
    editor->seText->SetModified(true);

    // Cancel: the class stays open with its change, nothing is written.
    TDialogService::AnswerMessage(mrCancel);
    EXPECT_FALSE(holder->SaveOrDropUnsavedWork());
    EXPECT_EQ("Save changes to BASE?", TDialogService::Shown().back().text);
    ASSERT_NE(nullptr, editor->Current());
    EXPECT_TRUE(editor->Current()->Modified);
    EXPECT_FALSE(editor->Core().Classes().empty());

    // Yes: saved, and the class closes with the program.
    TDialogService::AnswerMessage(mrYes);
    EXPECT_TRUE(holder->SaveOrDropUnsavedWork());
    store->Commit();
    EXPECT_EQ("RETURN 3", Value("select xText from KSN$RPS_FUNC where upper(Name)='VALUE' and IsLock=1"));
    EXPECT_TRUE(editor->Core().Classes().empty());

    // Nothing changed: nothing is asked.
    const size_t shown = TDialogService::Shown().size();
    EXPECT_TRUE(holder->SaveOrDropUnsavedWork());
    EXPECT_EQ(shown, TDialogService::Shown().size());
}

} // namespace
} // namespace orv::repository::designer::test

namespace orv::repository::designer::test {
namespace {

// The inspector, a frame designer and the class editor first open side by
// side, none over another where the screen has room for them, and never
// over the inspector.
TEST(DesignerWindowPlaces, TheFirstPlacesDoNotCoverOneAnother)
{
    const TRect frame{4, 24, 4, 4};
    const auto outer = [&](const TRect& r) {
        return Rect(r.Left - frame.Left, r.Top - frame.Top, r.Right + frame.Right, r.Bottom + frame.Bottom);
    };
    const auto overlap = [](const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    const struct
    {
        const char* name;
        TRect area;
        int inspectorWidth; // widened for its caption
        bool roomForAll;
    } cases[] = {{"a desktop below the main strip", Rect(0, 90, 1280, 1024), InspectorFirstWidth, true},
                 {"a caption wider than the inspector", Rect(0, 90, 1280, 1024), 232, true},
                 {"a second screen to the right", Rect(1280, 0, 2560, 1024), 232, true},
                 {"a narrow screen", Rect(0, 0, 800, 600), 232, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect inspector = outer(DesignerSlotBounds(TDesignerSlot::Inspector, c.inspectorWidth,
                                                         InspectorFirstHeight, c.area, frame, c.inspectorWidth));
        const TRect designer = outer(DesignerSlotBounds(TDesignerSlot::FrameDesigner, FrameDesignerFirstWidth,
                                                        FrameDesignerFirstHeight, c.area, frame, c.inspectorWidth));
        const TRect editor =
            outer(DesignerSlotBounds(TDesignerSlot::ClassEditor, 597, 436, c.area, frame, c.inspectorWidth));
        for (const TRect& r : {inspector, designer, editor}) {
            EXPECT_GE(r.Left, c.area.Left);
            EXPECT_GE(r.Top, c.area.Top);
            EXPECT_LE(r.Right, c.area.Right);
            EXPECT_LE(r.Bottom, c.area.Bottom);
        }
        EXPECT_EQ(c.area.Left, inspector.Left);
        EXPECT_FALSE(overlap(inspector, designer));
        EXPECT_FALSE(overlap(inspector, editor));
        EXPECT_EQ(!c.roomForAll, overlap(designer, editor));
    }
}

// The class editor opening with no place of its own takes its column, not
// the next step of the cascade over the System Designer.
TEST_F(DesignerWindowTest, TheClassEditorOpensInItsColumn)
{
    window->CheckOutClass("Base");
    window->OpenClass("Base", false);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->Visible());
    // Right of the inspector's column (as wide as its caption needs), at
    // the top of the screen.
    const TRect area = WorkArea(editor->BoundsRect(), editor);
    EXPECT_GE(editor->Left(),
              area.Left + std::max(InspectorFirstWidth, TitleFitWidth(InspectorCaption)) + DesignerSlotGap);
    EXPECT_LE(editor->Top(), area.Top + WindowFrame(editor->Widget()).Top);
}

TEST_F(DesignerWindowTest, TheDesignersWindowsHaveTabsAndComeBackThroughThem)
{
    TForm strip(nullptr);
    auto* tabs = new TTabControl(&strip);
    tabs->SetParent(&strip);
    auto registry = std::make_unique<core::TOrvendaFormsControl>(tabs);
    const auto tabTexts = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < tabs->Tabs()->Count(); ++i)
            texts.push_back(tabs->Tabs()->List()[i]);
        return texts;
    };
    window->Hide();
    window->Show();
    window->CheckOutClass("Base");
    window->OpenClass("Base", false);
    ASSERT_NE(nullptr, fmOvEditor());
    EXPECT_EQ((std::vector<std::string>{"System Designer", "Class Editor"}), tabTexts());

    // Minimized by the program or by the window system, the System Designer
    // comes back through its tab in the state it had: a maximized one
    // maximized.
    const struct
    {
        const char* name;
        TWindowState before;
        bool bySystem;
    } cases[] = {{"normal", wsNormal, false},
                 {"maximized", wsMaximized, false},
                 {"normal, by the window system", wsNormal, true},
                 {"maximized, by the window system", wsMaximized, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetWindowState(c.before);
        if (c.bySystem)
            window->Widget()->setWindowState(window->Widget()->windowState() | Qt::WindowMinimized);
        else
            window->SetWindowState(wsMinimized);
        ASSERT_EQ(wsMinimized, window->WindowState());
        const int at = registry->TabOf(window.get());
        ASSERT_GE(at, 0);
        registry->TabForm(at)->ShowRestored();
        EXPECT_EQ(c.before, window->WindowState());
    }
    window->SetWindowState(wsNormal);

    // Its classes closed, the class editor's tab goes.
    ASSERT_TRUE(fmOvEditor()->SaveOrDropUnsavedWork());
    EXPECT_EQ((std::vector<std::string>{"System Designer"}), tabTexts());
    registry.reset();
}

} // namespace
} // namespace orv::repository::designer::test
