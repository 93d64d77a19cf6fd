#pragma once
// The items behind the nodes of the System Designer's trees and the host
// interface through which items, and the kinds other windows add (the table
// configuration's), reach the window.

#include "repository/DesignClassLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace orv::platform::component {
class TObject;
}
namespace orv::platform::ui {
class TTreeNode;
class TTreeView;
}

namespace orv::repository::designer {

class TDefaultItem;

// Refuses a name the designers and scripts cannot take as a class name,
// saying the rule.
void CheckClassName(const std::string& name);
// "Insert Class" under parent: the name dialog, then the class made in the
// repository. A name refused (not an identifier, or taken) keeps the dialog
// open to correct it. The new class's name; "" when none was made.
std::string InsertClassDialog(IDesignClassLoader& repository, const std::string& parent);

using TItemStatus = std::function<void(TDefaultItem* item)>;
// Makes the item of a project row of another style ('M': a table master)
// as the last child of node.
using TProjectItemCreator = std::function<TDefaultItem*(const std::string& name, int objID,
                                                         platform::ui::TTreeNode* node)>;

// The window's commands that the current item shows and enables.
enum class TDesignCommand { AddTo, Rename, RenameProject, Delete, Open, History, Export, CheckOut, CheckIn, UndoCheckOut, Explore };

class IDesignMainForm
{
public:
    virtual TDefaultItem* GetCurrentItem() = 0;
    // The old item's commands go, the new one's come.
    virtual void SetCurrentItem(platform::component::TObject* sender, TDefaultItem* item) = 0;
    // Clears the status and shows node's a moment later.
    virtual void SetStatus(platform::ui::TTreeNode* node) = 0;
    // Status callbacks for items of exactly that class.
    virtual void RegisterItemKind(std::type_index itemClass, TItemStatus showStatus, TItemStatus hideStatus) = 0;
    virtual bool IsDesignMode() = 0;

    // What items and the table configuration read and do through the host.
    virtual IDesignClassLoader* Repository() = 0;
    virtual const std::string& CurUser() = 0;
    virtual void RefreshLockList() = 0;
    virtual void SetStatusText(int panel, const std::string& text) = 0;
    virtual void RegisterProjectItemKind(char style, TProjectItemCreator creator) = 0;
    virtual TProjectItemCreator ProjectItemKind(char style) = 0;
    virtual void ShowCommand(TDesignCommand command, bool visible, bool enabled) = 0;
    // The sender is the project tree's popup menu.
    virtual bool IsProjectTreeSender(platform::component::TObject* sender) = 0;
    virtual platform::ui::TTreeView* ProjectTree() = 0;

    template <class T>
    void RegisterItemKind(TItemStatus showStatus, TItemStatus hideStatus)
    {
        RegisterItemKind(std::type_index(typeid(T)), std::move(showStatus), std::move(hideStatus));
    }

protected:
    ~IDesignMainForm() = default;
};

// The image of a class node: 15, 16, 17 for held by the user, by another,
// by nobody; three more per designer kind.
int ClassImageIndex(int kind, const std::string& holder, const std::string& curUser);

// The data of one tree node; the node owns it (deleting the node frees it).
class TDefaultItem
{
public:
    // Adds a node with text as the last child of parentNode (a root when
    // nullptr) of tree (parentNode's tree when nullptr).
    TDefaultItem(IDesignMainForm* host, platform::ui::TTreeView* tree, platform::ui::TTreeNode* parentNode,
                 const std::string& text);
    virtual ~TDefaultItem();
    TDefaultItem(const TDefaultItem&) = delete;
    TDefaultItem& operator=(const TDefaultItem&) = delete;

    IDesignMainForm* Host() const { return m_host; }
    platform::ui::TTreeNode* Node() const { return m_node; }
    const std::string& Name() const;

    virtual bool HasChildren() { return true; }
    virtual int GetImageIndex() = 0;
    virtual void EnableActions(platform::component::TObject* sender, bool enable) {}
    // Fills the node's children.
    virtual void Expand(platform::ui::TTreeNode* node) {}
    // "Add to" below this item.
    virtual void Insert() {}
    virtual char GetKind() { return ' '; }
    // Sets the node's image and children flag from the item (after the
    // derived constructor has set its fields).
    void UpdateImage();
    // The node is being freed: the item goes with it without touching it.
    void Detach() { m_node = nullptr; }

private:
    IDesignMainForm* m_host;
    platform::ui::TTreeNode* m_node = nullptr;
};

class TClass_Item : public TDefaultItem
{
public:
    TClass_Item(IDesignMainForm* host, platform::ui::TTreeView* tree, platform::ui::TTreeNode* parentNode,
                const std::string& name, int kind);

    int Kind = 0;
    std::string Holder;
    bool IsSystem = false;

    bool HeldByMe();
    int GetImageIndex() override;
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    void Expand(platform::ui::TTreeNode* node) override;
    void Insert() override;
    char GetKind() override { return 'C'; }
};

class TProject_Item : public TDefaultItem
{
public:
    using TDefaultItem::TDefaultItem;
    int ProjectID = 0;

    // A project dropped onto another is kept there as an item naming it;
    // read back it has no project id, and a project name is unique only
    // below its own parent, so the project it stands for is not known.
    // Renaming, exporting, adding to or opening it would act on some other
    // project: a reference only shows the name.
    bool IsReference() const;
    // Why a command cannot act on a reference.
    std::string ReferenceRefusal() const;

    bool HasChildren() override { return !IsReference(); }
    int GetImageIndex() override { return 0; }
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    void Expand(platform::ui::TTreeNode* node) override;
    void Insert() override;
    char GetKind() override { return 'P'; }
    // A new project below the project tree's root.
    static void InsertTop(IDesignMainForm* host, platform::ui::TTreeView* projectTree);
};

class TObject_Item : public TDefaultItem
{
public:
    using TDefaultItem::TDefaultItem;
    int ObjectID = 0;

    bool HasChildren() override { return false; }
    int GetImageIndex() override { return 14; }
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    char GetKind() override { return 'O'; }
};

// A tree item being dragged.
struct TDesignerDragObject
{
    TDefaultItem* Item = nullptr;
};

} // namespace orv::repository::designer
