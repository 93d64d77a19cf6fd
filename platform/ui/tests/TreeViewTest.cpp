#include "platform/ui/Form.h"
#include "platform/ui/TreeView.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace {

// A folder tree as the program's explorers keep it: opening a folder reads
// its children anew from a store, so their nodes are new each time.
struct TFolderTree
{
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TTreeView* tree = new TTreeView(form.get());
    std::vector<std::string> stored;
    std::vector<TTreeNode*> changes;

    TFolderTree()
    {
        tree->SetParent(form.get());
        form->SetBounds(0, 0, 200, 200);
        tree->SetBounds(0, 0, 200, 200);
        tree->OnExpanding.Set([this](TObject*, TTreeNode* node, bool& allow) {
            node->DeleteChildren();
            for (const std::string& name : stored)
                tree->Items().AddChild(node, name);
            allow = true;
        });
        tree->OnChange.Set([this](TObject*, TTreeNode* n) { changes.push_back(n); });
        form->Show();
    }
};

// Selecting a new child of a closed folder makes the view open the folder,
// which frees that child: the change still on its way names a freed item.
TEST(TreeViewTest, ANodeFreedWhileItsSelectionWasOnItsWayIsNeverReported)
{
    TFolderTree t;
    TTreeNode* folder = t.tree->Items().AddChild(nullptr, "folder");
    TTreeNode* other = t.tree->Items().AddChild(nullptr, "other");
    t.tree->SetSelected(other);
    t.changes.clear();

    t.stored = {"new"};
    TTreeNode* added = t.tree->Items().AddChild(folder, "new");
    t.tree->SetSelected(added);

    EXPECT_TRUE(folder->Expanded());
    ASSERT_EQ(1, folder->Count()) << "the folder as read again";
    TTreeNode* selected = t.tree->Selected();
    ASSERT_NE(nullptr, selected);
    ASSERT_FALSE(t.changes.empty());
    EXPECT_EQ(selected, t.changes.back()) << "the last change reported is not what is current";
    for (TTreeNode* n : t.changes)
        EXPECT_TRUE(n == folder || n == other || n == folder->Item(0)) << "a change named a freed node";

    // The tree goes on working on what it holds now.
    t.tree->SetSelected(folder->Item(0));
    EXPECT_EQ(folder->Item(0), t.tree->Selected());
    EXPECT_EQ(folder->Item(0), t.changes.back());
}

// Showing a new child of a closed folder opens the folder, which frees the
// child: the view is then asked to show the folder, never the freed item.
TEST(TreeViewTest, ShowingANodeItsFolderFreesOnOpeningShowsTheFolder)
{
    TFolderTree t;
    TTreeNode* folder = t.tree->Items().AddChild(nullptr, "folder");
    t.stored = {"new", "other"};
    t.tree->Items().AddChild(folder, "new")->MakeVisible();
    EXPECT_TRUE(folder->Expanded());
    ASSERT_EQ(2, folder->Count()) << "the folder as read again";
    EXPECT_EQ("other", folder->Item(1)->Text());
    EXPECT_TRUE(t.changes.empty()) << "showing is not selecting";
}

} // namespace
