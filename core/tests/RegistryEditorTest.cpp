/*
 * Drives the registry editor form against a session database that SetUp fills with two string
 * values under a Window Size key, which also has an empty Inner subkey. Each test works the editor
 * through its public tree, list, status bar and popup members. Confirmation dialogs are answered
 * ahead of time through TDialogService, and the tests check both what the widgets show and which
 * KSN$VAR and KSN$REGTREE rows remain. Tree nodes load their keys only on Expand, and the value
 * list follows the selected node, so tests expand before they select. The last test goes through
 * the main form's Registry command to check that every click builds a fresh editor.
 */
#include "core/tests/SessionFixture.h"

#include "core/TKsRegistry.h"
#include "core/TOrvendaFormsControl.h"
#include "core/TfmMain.h"
#include "core/TfmRegistryEditor.h"

#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <vector>

using namespace orv::core;
using namespace orv::core::test;
using namespace orv::platform::ui;

class RegistryEditorTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session->Connect();
        // The rows are written through a registry object of their own, apart from the one handed
        // to the editor below, so the editor's registry starts at no key chosen by the writer.
        std::unique_ptr<TKsRegistry> writer = NewUserRegistry();
        // Opening with true creates Window Size and Inner below it; '..' then steps back up to
        // Window Size, so both values land there and Inner stays without values.
        writer->OpenKey("\\Window Size\\Inner", true);
        writer->OpenKey("..", false);
        writer->WriteString("Main", "1\\2\\3\\4\\0");
        writer->WriteString("Other", "x");
        editor = std::make_unique<TfmRegistryEditor>(nullptr);
        editor->Setup(NewUserRegistry(), session->Users());
    }
    void TearDown() override
    {
        // The editor is destroyed before SessionTest::TearDown, so the form and its registry go
        // away while the session they read from still exists.
        editor.reset();
        SessionTest::TearDown();
    }
    std::unique_ptr<TfmRegistryEditor> editor;
};

TEST_F(RegistryEditorTest, BrowsesKeysAndValuesAndDeletes)
{
    EXPECT_EQ(editor->Caption(), "Registry Editor");
    // cbUser lists the users from session->Users(); the fixture database has SYSDBA alone.
    ASSERT_EQ(editor->cbUser->Items()->Count(), 1);
    EXPECT_EQ(editor->cbUser->Items()->List()[0], "SYSDBA");

    // Before any Expand the root's single child reads TEMP; expanding replaces it with the keys
    // read from the registry.
    TTreeNode* root = editor->tvKeys->Items().Root(0);
    EXPECT_EQ(root->Text(), "Root");
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Item(0)->Text(), "TEMP");
    root->Expand();
    ASSERT_EQ(root->Count(), 1);
    TTreeNode* key = root->Item(0);
    EXPECT_EQ(key->Text(), "Window Size");
    key->Expand();
    ASSERT_EQ(key->Count(), 1);
    EXPECT_EQ(key->Item(0)->Text(), "Inner");
    EXPECT_EQ(0, key->Item(0)->Count()) << "a key without keys below shows an expand arrow";

    // Selecting a node puts its path in the status bar and its values in the list, Main first and
    // Other second.
    editor->tvKeys->SetSelected(key);
    EXPECT_EQ(editor->sbPath->SimpleText(), "Root\\Window Size");
    ASSERT_EQ(editor->lvValues->Items().Count(), 2);
    TListItem* first = editor->lvValues->Items().Item(0);
    // The sub-items hold name, type and data; a string value's type is C, as the xType column
    // stores it.
    EXPECT_EQ(first->SubItems().CommaText(), "Main,C,1\\2\\3\\4\\0");

    // No: nothing happens; Yes: the value is gone from the database too.
    editor->lvValues->SetSelected(first);
    // AnswerMessage queues the reply the next confirmation receives, so DeleteSelectedValue runs
    // without a real dialog.
    TDialogService::AnswerMessage(mrNo);
    editor->DeleteSelectedValue();
    EXPECT_EQ(editor->lvValues->Items().Count(), 2);
    TDialogService::AnswerMessage(mrYes);
    editor->DeleteSelectedValue();
    EXPECT_EQ(editor->lvValues->Items().Count(), 1);
    // UpVarName holds names upper-cased, so Main is looked up as MAIN, while Other under OTHER
    // stays.
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR where UpVarName = 'MAIN'"), 0);
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR where UpVarName = 'OTHER'"), 1);

    // Another user sees the values stored for that user only.
    editor->SelectUser(0);
    EXPECT_EQ(editor->lvValues->Items().Count(), 1);

    // The tree reports collapsing through its event.
    bool allow = false;
    // The handler is called directly with allow set to false, to check that it grants the
    // collapse.
    editor->tvKeys->OnCollapsing(editor->tvKeys, key, allow);
    EXPECT_TRUE(allow);
    // Collapsing drops the loaded keys and gives the node back its single TEMP child, so the next
    // Expand reads them again.
    ASSERT_EQ(key->Count(), 1);
    EXPECT_EQ(key->Item(0)->Text(), "TEMP");
}

TEST_F(RegistryEditorTest, ActionsUseTheSelectedKeyAfterAnotherNodeIsExpanded)
{
    // Main is also written under Inner, so a delete aimed at the wrong key would change which of
    // the two counts below drops to zero.
    std::unique_ptr<TKsRegistry> writer = NewUserRegistry();
    writer->OpenKey("\\Window Size\\Inner", false);
    writer->WriteString("Main", "inner");

    TTreeNode* root = editor->tvKeys->Items().Root(0);
    root->Expand();
    TTreeNode* key = root->Item(0);
    key->Expand();
    editor->tvKeys->SetSelected(key);
    // Expanding moves the registry to the expanded node's key; the list still
    // shows the selected one.
    key->Item(0)->Expand();
    ASSERT_EQ(editor->lvValues->Items().Count(), 2);
    TListItem* main = editor->lvValues->Items().Item(0);
    ASSERT_EQ(main->SubItems()[0], "Main");

    editor->lvValues->SetSelected(main);
    TDialogService::AnswerMessage(mrYes);
    editor->DeleteSelectedValue();
    // The join by OwnerID shows which key lost Main: the selected Window Size, not the expanded
    // Inner.
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR V join KSN$REGTREE K on K.ID = V.OwnerID "
                        "where V.UpVarName = 'MAIN' and K.UpName = 'WINDOW SIZE'"),
              0);
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR V join KSN$REGTREE K on K.ID = V.OwnerID "
                        "where V.UpVarName = 'MAIN' and K.UpName = 'INNER'"),
              1);
    ASSERT_EQ(editor->lvValues->Items().Count(), 1);
    EXPECT_EQ(editor->lvValues->Items().Item(0)->SubItems()[0], "Other");

    // Expanding Inner again and switching users both reload the list, which must still show the
    // selected key each time.
    key->Item(0)->Expand();
    editor->SelectUser(0);
    ASSERT_EQ(editor->lvValues->Items().Count(), 1);
    EXPECT_EQ(editor->lvValues->Items().Item(0)->SubItems()[0], "Other");
}

// At its first size the editor shows each column of the values whole, its
// caption and its values, beside the tree of keys.
TEST_F(RegistryEditorTest, TheFirstSizeShowsEveryColumnWhole)
{
    // Showing the form and processing events lets the widgets lay out at their first size before
    // anything is measured.
    editor->Show();
    QCoreApplication::processEvents();
    TTreeNode* root = editor->tvKeys->Items().Root(0);
    root->Expand();
    editor->tvKeys->SetSelected(root->Item(0));
    ASSERT_EQ(2, editor->lvValues->Items().Count());
    QCoreApplication::processEvents();
    QTreeWidget* list = editor->lvValues->List();
    QHeaderView* header = list->header();
    ASSERT_EQ(4, header->count());
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < header->count(); ++i) {
        SCOPED_TRACE(list->headerItem()->text(i).toStdString());
        // sectionSizeHint is the width the caption needs, so a smaller section cuts it.
        EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << "the caption is cut";
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            EXPECT_GT(header->sectionSize(i), metrics.horizontalAdvance(list->topLevelItem(row)->text(i)))
                << "a value is cut";
    }
    const int last = header->count() - 1;
    // The right edge of the last section, in viewport coordinates, must fit inside the visible
    // width.
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), list->viewport()->width())
        << "the last column runs past the list";
    // The tree must be at least as wide as the key name Window Size drawn in its font.
    EXPECT_GE(editor->tvKeys->Width(), QFontMetrics(editor->tvKeys->Widget()->font()).horizontalAdvance("Window Size"));
}

// Delete and Modify act on a row: they are offered only when one is chosen.
TEST_F(RegistryEditorTest, ValueCommandsNeedARow)
{
    // With the root selected there are no values, so the popup has no row to act on.
    TTreeNode* root = editor->tvKeys->Items().Root(0);
    editor->tvKeys->SetSelected(root);
    ASSERT_EQ(0, editor->lvValues->Items().Count());
    // OnPopup is invoked by hand, as opening the menu would, to update the items' enabled state.
    editor->pmValues->OnPopup(editor->pmValues);
    EXPECT_FALSE(editor->miDelete->Enabled());
    EXPECT_FALSE(editor->miModify->Enabled());

    root->Expand();
    editor->tvKeys->SetSelected(root->Item(0));
    ASSERT_EQ(2, editor->lvValues->Items().Count());
    editor->lvValues->SetSelected(editor->lvValues->Items().Item(0));
    editor->pmValues->OnPopup(editor->pmValues);
    EXPECT_TRUE(editor->miDelete->Enabled());
    EXPECT_TRUE(editor->miModify->Enabled());
}

// "Registry" opens a new editor each time, on a registry of its own: never a
// closed one again, which would still show the rows of its last visit.
TEST_F(RegistryEditorTest, TheRegistryCommandOpensANewEditorEachTime)
{
    TfmMain main(nullptr);
    Application().SetMainForm(&main);
    main.miRegistry->SetEnabled(true);
    // Collects the registry editors among the main form's forms, in list order.
    auto editors = [&main] {
        std::vector<TfmRegistryEditor*> found;
        for (TfmT2Def* form : main.Forms()->Forms())
            if (auto* e = dynamic_cast<TfmRegistryEditor*>(form))
                found.push_back(e);
        return found;
    };
    main.miRegistry->Click();
    ASSERT_EQ(editors().size(), 1u);
    TfmRegistryEditor* first = editors()[0];
    EXPECT_TRUE(first->Visible());
    first->tvKeys->Items().Root(0)->Expand();
    first->tvKeys->SetSelected(first->tvKeys->Items().Root(0)->Item(0));
    ASSERT_EQ(first->lvValues->Items().Count(), 2);
    first->Close();
    // Processing events lets the close finish before the forms list is read again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editors().empty()) << "a closed editor stays as a spare";

    // Third is added after the first editor closed; the next editor must list it, which it would
    // not if it kept the old rows.
    std::unique_ptr<TKsRegistry> writer = NewUserRegistry();
    writer->OpenKey("\\Window Size", false);
    writer->WriteString("Third", "3");
    main.miRegistry->Click();
    ASSERT_EQ(editors().size(), 1u);
    TfmRegistryEditor* second = editors()[0];
    EXPECT_TRUE(second->Visible());
    // A new editor starts with no key selected, so its list is empty and its root collapsed.
    EXPECT_EQ(second->lvValues->Items().Count(), 0);
    TTreeNode* root = second->tvKeys->Items().Root(0);
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Item(0)->Text(), "TEMP");
    root->Expand();
    second->tvKeys->SetSelected(root->Item(0));
    // Main, Other and Third.
    EXPECT_EQ(second->lvValues->Items().Count(), 3);

    // Another while one is open is another window.
    main.miRegistry->Click();
    ASSERT_EQ(editors().size(), 2u);
    EXPECT_NE(editors()[0], editors()[1]);
    EXPECT_TRUE(editors()[0]->Visible());
    EXPECT_TRUE(editors()[1]->Visible());
    // Both editors are closed, and after the events run neither remains in the forms list.
    for (TfmRegistryEditor* e : editors())
        e->Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editors().empty());
}
