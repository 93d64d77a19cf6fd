#pragma once
// The System Designer: the class tree and the project tree of one
// repository, the user's checked-out classes, and the commands of the
// repository (check out, commit, undo, history, open, rename, delete,
// export, add).

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/ui/Form.h"
#include "repository/designer/DesignItems.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::os {
class TTimer;
}
namespace orv::platform::ui {
class TAction;
class TActionList;
class TButton;
class TComboBox;
class TControl;
class TListView;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TTreeNode;
class TTreeView;
}

namespace orv::repository {
class TIBaseRPSLoader;
}

namespace orv::repository::designer {

struct TKsObjDragObject;

class TfmOvProjExpl : public core::TfmT2Def, public IDesignMainForm, public core::IUnsavedWork
{
    ORV_CLASS(TfmOvProjExpl, core::TfmT2Def)

public:
    // store: the repository store (the program's RPSLoader when nullptr).
    explicit TfmOvProjExpl(platform::component::TComponent* owner, TIBaseRPSLoader* store = nullptr);
    ~TfmOvProjExpl() override;

    platform::ui::TPanel* CoolBar1;
    platform::ui::TComboBox* cbxRPS;
    platform::ui::TButton* btnAddRps;
    platform::ui::TPageControl* pcLeft;
    platform::ui::TTabSheet* tsProject;
    platform::ui::TTreeView* tvProj;
    platform::ui::TPageControl* pcMain;
    platform::ui::TTabSheet* tsTree;
    platform::ui::TTreeView* tvMain;
    platform::ui::TSplitter* Splitter1;
    platform::ui::TSplitter* Splitter2;
    platform::ui::TPanel* pnBottom;
    platform::ui::TListView* gdLock;
    platform::ui::TStatusBar* StatusBar;
    platform::os::TTimer* tm;
    platform::ui::TActionList* ActionList1;
    platform::ui::TAction* acCheckOut;
    platform::ui::TAction* acCheckIn;
    platform::ui::TAction* acUndoCheckOut;
    platform::ui::TAction* acHistory;
    platform::ui::TAction* acOpen;
    platform::ui::TAction* acDelete;
    platform::ui::TAction* acExport;
    platform::ui::TAction* acAddTo;
    platform::ui::TPopupMenu* ppMain;
    platform::ui::TPopupMenu* ppProj;
    platform::ui::TPopupMenu* ppLockList;
    platform::ui::TMenuItem* imAdd_Right;
    platform::ui::TMenuItem* imRename;
    platform::ui::TMenuItem* imDel;
    platform::ui::TMenuItem* imOpen_Obj;
    platform::ui::TMenuItem* imCheckOut;
    platform::ui::TMenuItem* imCheckIn;
    platform::ui::TMenuItem* imUndoCheckOut;
    platform::ui::TMenuItem* imShowHistory;
    platform::ui::TMenuItem* imExport_Rps;
    platform::ui::TMenuItem* imAdd_Proj;
    platform::ui::TMenuItem* imDeleteProj;
    platform::ui::TMenuItem* imPJOpen;
    platform::ui::TMenuItem* imRenameProj;
    platform::ui::TMenuItem* imExplore;
    platform::ui::TMenuItem* imLC_Open;
    platform::ui::TMenuItem* imLC_Commit;
    platform::ui::TMenuItem* imLC_Undo;
    platform::ui::TMenuItem* imLC_History;
    platform::ui::TMenuItem* imLC_Export;

    // IDesignMainForm
    TDefaultItem* GetCurrentItem() override { return m_currentItem; }
    void SetCurrentItem(platform::component::TObject* sender, TDefaultItem* item) override;
    void SetStatus(platform::ui::TTreeNode* node) override;
    void RegisterItemKind(std::type_index itemClass, TItemStatus showStatus, TItemStatus hideStatus) override;
    bool IsDesignMode() override { return true; }
    IDesignClassLoader* Repository() override { return m_repository.get(); }
    const std::string& CurUser() override;
    void RefreshLockList() override;
    void SetStatusText(int panel, const std::string& text) override;
    void RegisterProjectItemKind(char style, TProjectItemCreator creator) override;
    TProjectItemCreator ProjectItemKind(char style) override;
    void ShowCommand(TDesignCommand command, bool visible, bool enabled) override;
    bool IsProjectTreeSender(platform::component::TObject* sender) override;
    platform::ui::TTreeView* ProjectTree() override { return tvProj; }
    using IDesignMainForm::RegisterItemKind;
    // The panes the extensions add (the table configuration's) are asked in
    // turn about what is typed into them.
    bool SaveOrDropUnsavedWork() override;

    const std::shared_ptr<IDesignClassLoader>& RepositoryPtr() const { return m_repository; }
    int CurrentRpsID() const { return m_currentRpsID; }

    void SelectRepository(const std::string& name, int id);
    void AddRepository();
    void CheckOutClass(const std::string& name);
    // Raises, naming the holder, when someone has the class checked out.
    std::string StoredHolder(const std::string& name);
    void RefuseIfHeld(const std::string& name);
    void RefuseUnlessMine(const std::string& name);
    void CommitClass(const std::string& name);
    void UndoEdit(const std::string& name);
    void ShowHistory(const std::string& name);
    void OpenClass(const std::string& name, bool readOnly);
    void UpdateLockOwner(const std::string& name, const std::string& holder);
    void RenameClassDialog(const std::string& name);
    void RenameProjectDialog();
    // Asks first ("Delete item ?").
    void DeleteCurrent();
    void DeleteItem(TDefaultItem* item);
    void ExportCurrent();
    void AddTo();
    void Explore();
    // What the current item's commands act on.
    void RunCommand(TDesignCommand command);

    // Drops onto a project node: the lock list's selected row, a tree item,
    // or an object of the explorer.
    bool AcceptsDrop(platform::ui::TTreeNode* target) const;
    void DropLockRow(platform::ui::TTreeNode* target);
    void DropItem(platform::ui::TTreeNode* target, TDefaultItem* item);
    void DropObject(platform::ui::TTreeNode* target, TKsObjDragObject& object);
    // A node of the project tree dragged onto another: classes and objects
    // go to a project other than the one they sit in.
    bool AcceptsTreeDrag(platform::ui::TTreeNode* dragged, platform::ui::TTreeNode* target) const;
    void DropTreeNode(platform::ui::TTreeNode* dragged, platform::ui::TTreeNode* target);
    // A drag from another control onto a project node: the class tree, the
    // lock list, or a window whose object ObjectDragReader reads.
    bool AcceptsDragFrom(platform::ui::TControl* source, platform::ui::TTreeNode* target) const;
    void DropFrom(platform::ui::TControl* source, platform::ui::TTreeNode* target);
    // A tree of another page whose nodes carry this window's items (the
    // table tree's masters): its selected item is dropped as from the class
    // tree. The tree must live as long as the window.
    void AddItemDragSource(platform::ui::TTreeView* tree);
    // The class a drag from either tree carries that "Edit" would check
    // out ("" for none); the lock list checks it out when dropped there.
    std::string DraggedClass(platform::ui::TControl* source) const;

    // The lock list's commands on its selected row.
    std::string LockListSelection() const;
    void LockListCommand(platform::ui::TMenuItem* item);

    // The tree's popup opened on node (nullptr: none): the current item is
    // set as a right click does.
    void PopupOn(platform::ui::TTreeView* tree, platform::ui::TTreeNode* node);
    // The status timer's tick.
    void ShowPendingStatus();

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    struct TItemKindRec
    {
        std::type_index ItemClass;
        TItemStatus ShowStatus;
        TItemStatus HideStatus;
    };

    void CreateComponents();
    void ClearTrees();
    void ExpandNode(platform::ui::TTreeNode* node);
    void CollapseNode(platform::ui::TTreeNode* node);
    void AddToProject(platform::ui::TTreeNode* target, const std::string& name, char style, int objectID,
                      const std::string& rootClass);
    void ShowClassStatus(TDefaultItem* item);
    void HideClassStatus(TDefaultItem* item);
    // The class tree or a tree added with AddItemDragSource; nullptr else.
    platform::ui::TTreeView* ItemTree(platform::ui::TControl* source) const;
    platform::ui::TMenuItem* MenuItem(platform::ui::TPopupMenu* menu, const std::string& caption,
                                      platform::ui::TAction* action = nullptr);
    // The bottom panel's height as its share of the window's.
    void FitBottomPanel();
    void NoteBottomShare();

    TIBaseRPSLoader* m_store;
    std::shared_ptr<IDesignClassLoader> m_repository;
    int m_currentRpsID = 0;
    std::vector<int> m_rpsIDs;  // beside cbxRPS's entries
    std::vector<std::string> m_lockRoots;  // beside gdLock's rows
    TDefaultItem* m_currentItem = nullptr;
    platform::ui::TTreeNode* m_statusNode = nullptr;
    TItemStatus m_hideStatus;
    std::vector<TItemKindRec> m_itemKinds;
    std::map<char, TProjectItemCreator> m_projectKinds;
    std::vector<platform::ui::TTreeView*> m_itemDragSources;
    std::vector<platform::ui::TMenuItem*> m_separators;
    bool m_closing = false;
    // The bottom panel (the lock list and the table frames, which hold
    // grids) keeps this share of the window's height as the window is
    // sized or maximized; the splitter sets it.
    double m_bottomShare = 0.55;
    bool m_fitting = false;
};

// The one System Designer, nullptr until made.
TfmOvProjExpl*& fmOvProjExpl();

// The object a drag from another window carries (the explorer's, set at
// start-up); false when source is not such a window's.
using TObjectDragReader = std::function<bool(platform::ui::TControl* source, TKsObjDragObject& object)>;
TObjectDragReader& ObjectDragReader();

} // namespace orv::repository::designer
