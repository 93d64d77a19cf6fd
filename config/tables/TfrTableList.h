#pragma once
// The table list: every user relation with its registration state, with
// commands to register and unregister one, edit its properties and open
// its table repository; and the "Select View" picker for linking views.

#include "platform/ui/Form.h"
#include "platform/ui/Frame.h"
#include "repository/designer/DesignItems.h"

#include <string>

namespace orv::platform::ui {
class TButton;
class TListView;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;
}

namespace orv::config::tables {

class TfrTableTree;

class TfrTableList : public platform::ui::TFrame
{
    ORV_CLASS(TfrTableList, platform::ui::TFrame)

public:
    explicit TfrTableList(platform::component::TComponent* owner);

    platform::ui::TListView* List;
    platform::ui::TPopupMenu* ppList;
    platform::ui::TMenuItem* imRegister;
    platform::ui::TMenuItem* imUnRegister;
    platform::ui::TMenuItem* imEditor;
    platform::ui::TMenuItem* imListTableProp;

    void SetTableTree(TfrTableTree* tree) { m_tree = tree; }
    void FillList();
    void ClearList();
    // The image of the items captioned table.
    void SetImageOf(const std::string& table, int image);
    std::string SelectedName() const;

    // Shows the chosen table in the table pane; the shown one stays chosen
    // while the pane's row cannot be stored.
    void ListClick();
    // Posts what the panes hold for the shown table; false when the database
    // refuses a row (said, and kept in edit).
    bool CanLeaveTable();
    void ppListPopup();
    void imRegisterClick();
    // Asks first: the registration takes the table's configuration along.
    void imUnRegisterClick();
    void imListTablePropClick();
    void imEditorClick();

private:
    void RefreshImages(const std::string& table);
    void SelectShownTable();

    TfrTableTree* m_tree = nullptr;
    // The table the pane shows for this list, empty when none.
    std::string m_shownTable;
};

// The "Select View" dialog: a table tree without commands in which only a
// view that is not linked itself can be chosen.
class TformTableTree : public platform::ui::TForm, public repository::designer::IDesignMainForm
{
    ORV_CLASS(TformTableTree, platform::ui::TForm)

public:
    explicit TformTableTree(platform::component::TComponent* owner);
    ~TformTableTree() override;

    platform::ui::TPageControl* pc;
    platform::ui::TTabSheet* tsTree;
    TfrTableTree* tree;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    repository::designer::TDefaultItem* GetCurrentItem() override { return m_current; }
    void SetCurrentItem(platform::component::TObject*, repository::designer::TDefaultItem* item) override
    {
        m_current = item;
    }
    void SetStatus(platform::ui::TTreeNode* node) override;
    void RegisterItemKind(std::type_index, repository::designer::TItemStatus,
                          repository::designer::TItemStatus) override
    {
    }
    bool IsDesignMode() override { return false; }
    repository::IDesignClassLoader* Repository() override { return nullptr; }
    const std::string& CurUser() override;
    void RefreshLockList() override {}
    void SetStatusText(int, const std::string&) override {}
    void RegisterProjectItemKind(char, repository::designer::TProjectItemCreator) override {}
    repository::designer::TProjectItemCreator ProjectItemKind(char) override { return {}; }
    void ShowCommand(repository::designer::TDesignCommand, bool, bool) override {}
    bool IsProjectTreeSender(platform::component::TObject*) override { return false; }
    platform::ui::TTreeView* ProjectTree() override { return nullptr; }
    using IDesignMainForm::RegisterItemKind;

    // The view of the selected node, 0 when none can be chosen.
    int SelectedViewID() const;
    int SelectedViewID(platform::ui::TTreeNode* node) const;

protected:
    void DoShow() override;

private:
    repository::designer::TDefaultItem* m_current = nullptr;
};

// Lets the user pick a view to link to; false on Cancel.
bool SelectLinkedView(int& viewID);

} // namespace orv::config::tables
