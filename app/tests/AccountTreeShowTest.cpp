// The chart of accounts in the explorer of a started ovm on a database made
// by the installer from the shipped data: the account page, and accounts
// split, folded back and moved through the folder tree.

#include "app/tests/OvmTestSupport.h"

#include "accounting/AccountService.h"
#include "accounting/LedgerService.h"
#include "accounting/TfmAccountProp.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfrAccount.h"
#include "accounting/TfrAccountFrame.h"
#include "objects/GroupCache.h"
#include "objects/TExplTabContainer.h"
#include "objects/explorer/TfmExplorer.h"
#include "objects/explorer/TfmObjectProperty.h"

#include "core/TFormsControl.h"
#include "core/Tdm.h"
#include "platform/base/FormatText.h"
#include "core/TfmMain.h"
#include "platform/os/Timer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

#include <string>

using namespace orv;
using namespace orv::app::test;
using namespace orv::objects;
using platform::ui::TDialogService;
using platform::ui::TTreeNode;

namespace {

class AccountTreeShowTest : public OvmTest
{
protected:
    // Below a leaf account the account is split: parent then names the
    // folder made in its place.
    int NewAccount(int& parent, const std::string& name)
    {
        accounting::TAccountChoice choice;
        choice.name = name;
        choice.title = name + " title";
        return accounting::TAccountService(*core::dm->DB, core::dm->Lang().ID())
            .Create(parent, core::dm->ReflectionId(), choice);
    }
    int Gid(int account) { return Int("select GID from ACCOUNT where ID=" + std::to_string(account)); }
    // ovm started in a ledger with the account 50 under the accounts root,
    // and an explorer with that root expanded: the explorer, or null.
    TfmExplorer* StartWithAccount50(int& account)
    {
        AddLedger();
        StartAndShow();
        int parent = core::dm->AccountRootId();
        account = NewAccount(parent, "50");
        ClearGroupCache();
        TfmExplorer* e = OpenExplorer();
        TTreeNode* root = e ? Node(e, core::dm->AccountRootId()) : nullptr;
        if (!root) {
            ADD_FAILURE() << "no explorer showing the accounts root";
            return nullptr;
        }
        root->Expand();
        if (!Node(e, account)) {
            ADD_FAILURE() << "the account is not shown under the root";
            return nullptr;
        }
        return e;
    }
};

TEST_F(AccountTreeShowTest, AccountsOpenOnTheirPageAndSplitFoldAndMoveInTheTree)
{
    AddLedger();
    StartAndShow();
    ASSERT_NE(0, core::dm->ReflectionId());
    const int root = core::dm->AccountRootId();
    ASSERT_NE(0, root);
    int parent = root;
    const int cash = NewAccount(parent, "50");
    int bank = NewAccount(parent, "51");
    const int bank1 = NewAccount(bank, "51.1");
    ClearGroupCache();

    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, root));
    Node(e, root)->Expand();
    ASSERT_NE(nullptr, Node(e, cash));

    // The shipped view shows the account page without any configuration;
    // the accounts root itself shows none.
    Select(e, Node(e, cash));
    auto* page = dynamic_cast<accounting::TfrAccountFrame*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, page) << "the Accounts folder's view opens the account page";
    EXPECT_TRUE(page->Visible());
    EXPECT_EQ("50", page->edAccName->Text());
    Select(e, Node(e, root));
    page = dynamic_cast<accounting::TfrAccountFrame*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(page->Visible());

    // A first sub-account splits the leaf account: its node now stands for
    // the folder made in its place, the account itself below it.
    TTreeNode* cashNode = Node(e, cash);
    e->tvMain->SetSelected(cashNode);
    e->FolderMenuPopup();
    platform::ui::TCustomForm::AnswerModal([](platform::ui::TCustomForm& form) {
        auto& dialog = dynamic_cast<accounting::TfmAccountProp&>(form);
        dialog.edName->SetText("50.1");
        dialog.edTitle->SetText("Cash desk");
        dialog.btOK->Click();
    });
    e->imAddsub->Click();
    const int folder = TfmExplorer::NodeID(cashNode);
    ASSERT_NE(cash, folder);
    EXPECT_EQ(folder, Gid(cash));
    ASSERT_NE(nullptr, Node(e, cash));
    EXPECT_EQ(cashNode, Node(e, cash)->Parent());
    EXPECT_EQ("50.1,Cash desk", Node(e, cash)->Text());

    // Deleting that only sub-account folds it back into the folder's place.
    e->tvMain->SetSelected(Node(e, cash));
    e->FolderMenuPopup();
    TDialogService::AnswerMessage(platform::ui::mrYes);
    e->imDeleteGroup->Click();
    EXPECT_EQ(cash, TfmExplorer::NodeID(cashNode)) << "the node stands for the account again";
    EXPECT_EQ(0, cashNode->Count());
    EXPECT_EQ(root, Gid(cash));
    EXPECT_EQ("0", Value("select count(*) from ACCOUNT where ID=" + std::to_string(folder)));
    EXPECT_EQ("50", Value("select NAME from ACCOUNT where ID=" + std::to_string(cash)));

    // Dragging 51.1 onto 50 moves it there; 51 becomes an account without
    // sub-accounts again.
    ASSERT_NE(nullptr, Node(e, bank));
    Node(e, bank)->Expand();
    ASSERT_NE(nullptr, Node(e, bank1));
    ASSERT_TRUE(e->DragOverNode(Node(e, bank1), cashNode));
    e->DropNode(Node(e, bank1), cashNode);
    EXPECT_EQ(cash, Gid(bank1));
    ASSERT_NE(nullptr, Node(e, bank1));
    EXPECT_EQ(cashNode, Node(e, bank1)->Parent());
    EXPECT_EQ(0, Node(e, bank)->Count());
    EXPECT_EQ(Value("select count(*) from DateRange where RID=" + std::to_string(core::dm->ReflectionId())),
              Value("select count(*) from Detail where ACCN=" + std::to_string(bank) +
                    " and Obj1=0 and Obj2=0 and Obj3=0 and CNG=0"));

    // Dragging 50 onto 51, which now holds an entry, splits 51: its node
    // stands for the folder made in its place, with 51 and 50 below it.
    {
        accounting::TEntry entry;
        entry.doc = AddObject(0, false, "Receipt");
        entry.date = core::dm->WorkDate();
        entry.dr.account = bank;
        entry.cr.account = bank1;
        entry.sum = 12;
        accounting::TLedgerService(*core::dm->DB).SaveEntry(entry);
    }
    TTreeNode* bankNode = Node(e, bank);
    ASSERT_TRUE(e->DragOverNode(cashNode, bankNode));
    e->DropNode(cashNode, bankNode);
    const int bankFolder = TfmExplorer::NodeID(bankNode);
    ASSERT_NE(bank, bankFolder);
    EXPECT_EQ(bankFolder, Gid(bank));
    EXPECT_EQ(bankFolder, Gid(cash));
    ASSERT_NE(nullptr, Node(e, bank));
    EXPECT_EQ(bankNode, Node(e, bank)->Parent());
    ASSERT_NE(nullptr, Node(e, cash));
    EXPECT_EQ(bankNode, Node(e, cash)->Parent());
    EXPECT_EQ("1", Value("select count(*) from TRN where DR=" + std::to_string(bank))) << "the entry stays on 51";
    e->Close();
}

TEST_F(AccountTreeShowTest, AccountsAddedThroughTheTreeShowTheGlyphsOfAccountsReadFromIt)
{
    int cash = 0;
    TfmExplorer* e = StartWithAccount50(cash);
    ASSERT_NE(nullptr, e);
    const int root = core::dm->AccountRootId();
    auto add = [&](int under, const std::string& name) {
        e->tvMain->SetSelected(Node(e, under));
        e->FolderMenuPopup();
        platform::ui::TCustomForm::AnswerModal([name](platform::ui::TCustomForm& form) {
            auto& dialog = dynamic_cast<accounting::TfmAccountProp&>(form);
            dialog.edName->SetText(name);
            dialog.edTitle->SetText(name + " title");
            dialog.btOK->Click();
        });
        e->imAddsub->Click();
        return Int("select ID from ACCOUNT where NAME='" + name + "'");
    };
    // Beside an account under the expanded root, and below a leaf account,
    // which the new one splits into a folder.
    const int bank = add(root, "51");
    const int desk = add(cash, "50.1");
    const int cashFolder = TfmExplorer::NodeID(Node(e, desk)->Parent());
    struct Shown
    {
        int image, selected;
        bool operator==(const Shown&) const = default;
    };
    auto shown = [&](int id) {
        TTreeNode* node = Node(e, id);
        return node ? Shown{node->ImageIndex(), node->SelectedIndex()} : Shown{-2, -2};
    };
    const Shown added[] = {shown(bank), shown(cashFolder), shown(desk)};

    // What the tree shows once it reads the accounts again.
    Node(e, root)->Collapse();
    Node(e, root)->Expand();
    ASSERT_NE(nullptr, Node(e, cashFolder));
    Node(e, cashFolder)->Expand();
    const Shown read[] = {shown(bank), shown(cashFolder), shown(desk)};
    const char* names[] = {"51, beside", "50, split into a folder", "50.1, below"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_GE(read[i].image, 0);
        EXPECT_EQ(read[i].image, added[i].image);
        EXPECT_EQ(read[i].selected, added[i].selected);
    }
    e->Close();
}

// The account's page follows what is stored elsewhere, without the node
// chosen again: an amount set in the balance editor of the account's
// detail window (opened by the tree's "Balance"), and the title changed in
// the account's Object properties (opened by the tree's "Properties").
TEST_F(AccountTreeShowTest, TheAccountPageFollowsABalanceAndATitleStoredElsewhere)
{
    int cash = 0;
    TfmExplorer* e = StartWithAccount50(cash);
    ASSERT_NE(nullptr, e);
    Select(e, Node(e, cash));
    auto* page = dynamic_cast<accounting::TfrAccountFrame*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, page);
    const auto amount = [](double v) { return platform::base::FormatFloat("0.00", v); };
    EXPECT_EQ(amount(0), page->edItogo->Text());
    EXPECT_EQ("50 title", page->edTitle->Text());

    e->tvMain->SetSelected(Node(e, cash));
    e->FolderMenuPopup();
    e->imAccDetail->Click();
    accounting::TfmDetail* detail = nullptr;
    accounting::TfmEditDetail* editor = nullptr;
    for (core::TfmT2Def* f : core::FormsControl()->Forms())
        if (auto* d = dynamic_cast<accounting::TfmDetail*>(f); d && d->Visible())
            detail = d;
    ASSERT_NE(nullptr, detail) << "the tree's Balance opens no detail window";
    detail->btInsert->Click();
    for (core::TfmT2Def* f : core::FormsControl()->Forms())
        if (auto* d = dynamic_cast<accounting::TfmEditDetail*>(f); d && d->Visible())
            editor = d;
    ASSERT_NE(nullptr, editor) << "the detail's Insert opens no balance editor";
    editor->fr->SetSum(999);
    editor->btOK->Click();
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(amount(999), page->edSaldo->Text()) << "the page shows the balance it read before";
    EXPECT_EQ(amount(999), page->edItogo->Text());
    detail->Close();

    e->tvMain->SetSelected(Node(e, cash));
    e->FolderMenuPopup();
    e->imProperties->Click();
    TfmObjectProperty* properties = nullptr;
    for (TfmObjectProperty* w : OpenPropertyWindows())
        if (w->ObjectID() == cash)
            properties = w;
    ASSERT_NE(nullptr, properties) << "the tree's Properties opens no properties window";
    properties->edCaption->SetText("Petty cash");
    properties->btOK->Click();
    EXPECT_EQ("Petty cash", page->edTitle->Text()) << "the page shows the title it read before";
    EXPECT_EQ("50,Petty cash", Node(e, cash)->Text());
    EXPECT_EQ(amount(999), page->edItogo->Text());
    e->Close();
}

} // namespace
