/*
 * Defines the items behind the designer's tree nodes: how they fill their nodes, label them and
 * enable commands for them. Each item is created together with its node and stored as the node's
 * data, so code holding a node gets back to its item through Data(). Class items list subclasses
 * from the repository, plus program classes for system classes, and resolve each child's designer
 * kind only after reading. Project items list a project's contents by row style and resolve class
 * kinds the same way. Commands are switched through the host interface, and inserting runs the
 * name dialog before the new node is added.
 */
#include "repository/designer/DesignItems.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Component.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/DesignerGate.h"
#include "script/EvalObjVMT.h"

#include <algorithm>
#include <vector>

namespace orv::repository::designer {

using namespace orv::platform;
using base::UpperCase;
using component::TObject;
using ui::TTreeNode;
using ui::TTreeView;

// There are three images per designer kind. For kind 2, a class held by nobody gives 17 + 6 = 23,
// one held by the current user gives 21, and one held by another user gives 22.
int ClassImageIndex(int kind, const std::string& holder, const std::string& curUser)
{
    if (holder.empty())
        return 17 + 3 * kind;
    return (holder == curUser ? 15 : 16) + 3 * kind;
}

// ------------------------------------------------------------- TDefaultItem

TDefaultItem::TDefaultItem(IDesignMainForm* host, TTreeView* tree, TTreeNode* parentNode, const std::string& text)
    : m_host(host)
{
    // With no tree given, the parent node's tree is used.
    if (!tree && parentNode)
        tree = parentNode->TreeView();
    // The item itself is stored as the node's data; this is how tree events and parent lookups
    // find it.
    m_node = parentNode ? tree->Items().AddChildObject(parentNode, text, this)
                        : tree->Items().AddObject(nullptr, text, this);
}

TDefaultItem::~TDefaultItem()
{
    // The host must not keep a current item that is being deleted, so that item is cleared first.
    if (m_host && m_host->GetCurrentItem() == this)
        m_host->SetCurrentItem(nullptr, nullptr);
}

const std::string& TDefaultItem::Name() const
{
    // A detached item has no node, so a static empty string serves as its name and the returned
    // reference stays valid.
    static const std::string none;
    return m_node ? m_node->Text() : none;
}

void TDefaultItem::UpdateImage()
{
    if (!m_node)
        return;
    const int image = GetImageIndex();
    // The same image is used for the selected state, so selecting a node does not change its icon.
    m_node->SetImageIndex(image);
    m_node->SetSelectedIndex(image);
    m_node->SetHasChildren(HasChildren());
}

// --------------------------------------------------------------- TClass_Item

TClass_Item::TClass_Item(IDesignMainForm* host, TTreeView* tree, TTreeNode* parentNode, const std::string& name,
                         int kind)
    : TDefaultItem(host, tree, parentNode, name), Kind(kind)
{
    // Called here, after the base has made the node, so the image reflects Kind; Holder is still
    // empty at this point.
    UpdateImage();
}

bool TClass_Item::HeldByMe()
{
    // An empty holder never matches, even when CurUser is also empty.
    return !Holder.empty() && Host() && Holder == Host()->CurUser();
}

int TClass_Item::GetImageIndex()
{
    return ClassImageIndex(Kind, Holder, Host() ? Host()->CurUser() : std::string());
}

void TClass_Item::EnableActions(TObject* sender, bool enable)
{
    IDesignMainForm* host = Host();
    if (!host)
        return;
    const bool free = Holder.empty();
    bool inProject = false;
    // The class counts as in a project when its parent node's item is a TProject_Item; a root node
    // has no parent and counts as outside.
    if (TTreeNode* parent = Node() ? Node()->Parent() : nullptr)
        inProject = dynamic_cast<TProject_Item*>(static_cast<TDefaultItem*>(parent->Data())) != nullptr;
    // Each command is visible whenever enable is true, and enabled only when its condition also
    // holds.
    auto show = [&](TDesignCommand c, bool cond) { host->ShowCommand(c, enable, enable && cond); };
    show(TDesignCommand::AddTo, true);
    // A program's own class has no stored row to rename.
    show(TDesignCommand::Rename, free && !IsSystem);
    // Any class must be free to be deleted. A system class may be deleted only when the command
    // comes from the project tree's menu and the class sits in a project.
    show(TDesignCommand::Delete, free && (!IsSystem || (host->IsProjectTreeSender(sender) && inProject)));
    show(TDesignCommand::Open, !IsSystem);
    show(TDesignCommand::History, !IsSystem);
    show(TDesignCommand::Export, !IsSystem);
    show(TDesignCommand::CheckOut, free && !IsSystem);
    // Check-in and undo need the class held by this user, so a class held by someone else offers
    // neither.
    show(TDesignCommand::CheckIn, HeldByMe());
    show(TDesignCommand::UndoCheckOut, HeldByMe());
}

void TClass_Item::Expand(TTreeNode* node)
{
    IDesignClassLoader* rps = Host() ? Host()->Repository() : nullptr;
    if (!rps)
        return;
    struct TRow
    {
        std::string Name, Holder;
        bool System = false;
    };
    std::vector<TRow> rows;
    {
        // The end of this block destroys the cursor before the registry and factory lookups below.
        std::unique_ptr<script::TDataLoader> cursor = rps->GetChildClasses(node->Text());
        for (; !cursor->Eof(); cursor->Next())
            rows.push_back({cursor->ReadString("NAME"), cursor->ReadString("USNAME")});
    }
    if (IsSystem) {
        const std::string upper = UpperCase(node->Text());
        script::TEvalObjVMT* found = nullptr;
        // There is no break, so the last registry entry whose name matches without regard to case
        // wins.
        for (script::TEvalObjVMT* d : script::EvalRegistry())
            if (UpperCase(d->Name) == upper)
                found = d;
        if (found)
            for (script::TEvalObjVMT* d : script::EvalRegistry())
                if (d != found && IsProgramClass(d) && !d->Name.empty() && ParentClassDescriptor(d) == found)
                    rows.push_back({d->Name, {}, true});
    }
    // In the database's collation, as every other list of names: Ё after Е.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow& a, const TRow& b) { return base::CompareCollated(a.Name, b.Name, true) < 0; });
    std::vector<TClass_Item*> children;
    for (const TRow& r : rows) {
        // Children start with this class's Kind until a factory lookup gives them their own.
        auto* item = new TClass_Item(Host(), nullptr, node, r.Name, Kind);
        item->Holder = r.Holder;
        item->IsSystem = r.System;
        children.push_back(item);
    }
    // The store's one cursor is read to its end before the lookups read again.
    for (TClass_Item* item : children) {
        if (TDesignerFactory* f = FindDesignerFactory(rps, item->Name()))
            item->Kind = f->Kind();
        item->UpdateImage();
    }
}

void CheckClassName(const std::string& name)
{
    // A class becomes a component of its designer and a name in scripts:
    // both take identifiers only. Refused now, not when the designer opens.
    if (!platform::component::IsValidIdent(name))
        throw base::Exception("\"" + name +
                              "\" is not a valid class name: a class name starts with a Latin letter or '_' and "
                              "holds only Latin letters, digits and '_'.");
}

std::string InsertClassDialog(IDesignClassLoader& repository, const std::string& parent)
{
    std::string name;
    const auto create = [&](const std::string& typed) {
        // Runs inside the dialog's close query, so a throw from the check or from CreateClass
        // keeps the dialog open. A name that trims to empty creates nothing and leaves name empty,
        // so the caller sees "" even though OK was pressed.
        name = base::Trim(typed);
        if (name.empty())
            return;
        CheckClassName(name);
        repository.CreateClass(name, parent);
    };
    if (!fmOvDlgName()->ExecuteWithParent("Insert Class", parent, "", create))
        return {};
    return name;
}

void TClass_Item::Insert()
{
    IDesignClassLoader* rps = Host() ? Host()->Repository() : nullptr;
    if (!rps)
        return;
    // This class's node text becomes the parent of the new class.
    const std::string name = InsertClassDialog(*rps, Name());
    if (name.empty())
        return;
    // The store creates the class checked out by this user: the node says so,
    // or "Edit" would be offered and check it out a second time.
    auto* item = new TClass_Item(Host(), nullptr, Node(), name, Kind);
    // The holder is set before the image, so the node shows the held-by-me image, 15 + 3 * Kind.
    item->Holder = Host()->CurUser();
    item->UpdateImage();
    Host()->RefreshLockList();
}

// ------------------------------------------------------------- TProject_Item

bool TProject_Item::IsReference() const
{
    // Only a non-root node can be a reference; the root also has id 0 but is not one.
    return ProjectID == 0 && Node() && Node()->Level() > 0;
}

std::string TProject_Item::ReferenceRefusal() const
{
    return Name() + " only refers to a project: rename, export or add to the project where it stands itself";
}

void TProject_Item::EnableActions(TObject* sender, bool enable)
{
    IDesignMainForm* host = Host();
    if (!host)
        return;
    const bool below = Node() && Node()->Level() > 0;
    // stored is false both for the root and for references.
    const bool stored = below && !IsReference();
    // The root is no stored project: a new name would not be kept.
    host->ShowCommand(TDesignCommand::RenameProject, enable, enable && stored);
    // Delete is offered for any non-root project, references included.
    host->ShowCommand(TDesignCommand::Delete, enable, enable && below);
    host->ShowCommand(TDesignCommand::Export, enable, enable && stored);
    // A reference cannot take new children; the root can.
    host->ShowCommand(TDesignCommand::AddTo, enable, enable && !IsReference());
}

void TProject_Item::Expand(TTreeNode* node)
{
    IDesignClassLoader* rps = Host() ? Host()->Repository() : nullptr;
    // Contents of project 0 would be the top-level projects.
    if (!rps || IsReference())
        return;
    struct TRow
    {
        int ID;
        std::string Name, Style, RootClass, Holder;
    };
    std::vector<TRow> rows;
    {
        std::unique_ptr<script::TDataLoader> cursor = rps->GetProjectContents(ProjectID);
        for (; !cursor->Eof(); cursor->Next())
            rows.push_back({cursor->ReadInteger("ID"), cursor->ReadString("NAME"), cursor->ReadString("OBJSTYLE"),
                            cursor->ReadString("ROOTCLASS"), cursor->ReadString("USNAME")});
    }
    std::vector<std::pair<TClass_Item*, std::string>> classes;
    for (const TRow& r : rows) {
        // Only the first character of OBJSTYLE chooses the item kind. An empty style becomes a
        // space and goes to the host's registered creators.
        const char style = r.Style.empty() ? ' ' : r.Style[0];
        if (style == 'P') {
            auto* item = new TProject_Item(Host(), nullptr, node, r.Name);
            item->ProjectID = r.ID;
            item->UpdateImage();
        } else if (style == 'C') {
            // Kind stays 0 until the loop below finds the designer from the row's ROOTCLASS.
            auto* item = new TClass_Item(Host(), nullptr, node, r.Name, 0);
            item->Holder = r.Holder;
            classes.emplace_back(item, r.RootClass);
        } else if (style == 'O') {
            auto* item = new TObject_Item(Host(), nullptr, node, r.Name);
            item->ObjectID = r.ID;
            item->UpdateImage();
        } else if (TProjectItemCreator make = Host()->ProjectItemKind(style)) {
            make(r.Name, r.ID, node);
        }
    }
    for (auto& [item, root] : classes) {
        // An empty root class gives kind 0 without a lookup.
        TDesignerFactory* f = root.empty() ? nullptr : FindDesignerFactory(rps, root);
        item->Kind = f ? f->Kind() : 0;
        // A class that is no repository class is its own root.
        item->IsSystem = item->Name() == root;
        item->UpdateImage();
    }
}

void TProject_Item::Insert()
{
    IDesignClassLoader* rps = Host() ? Host()->Repository() : nullptr;
    if (!rps)
        return;
    // A project made here would be a top-level one.
    if (IsReference())
        throw base::Exception(ReferenceRefusal());
    TfmOvDlgName* dialog = fmOvDlgName();
    // No accept callback is given, so the dialog closes on any OK and the name is checked here,
    // after the dialog has closed.
    if (!dialog->ExecuteProject("Insert Project", ""))
        return;
    const std::string name = base::Trim(dialog->Name());
    if (name.empty())
        return;
    // The new project is made below this one; at the root, ProjectID is 0.
    const int id = rps->NewProject(name, ProjectID);
    auto* item = new TProject_Item(Host(), nullptr, Node(), name);
    item->ProjectID = id;
    item->UpdateImage();
}

void TProject_Item::InsertTop(IDesignMainForm* host, TTreeView* projectTree)
{
    // An empty tree has no root to insert under.
    if (projectTree->Items().RootCount() == 0)
        return;
    // The first root's data is its item, and Insert on the root project adds a project below it.
    auto* root = static_cast<TDefaultItem*>(projectTree->Items().Root(0)->Data());
    if (root)
        root->Insert();
}

// -------------------------------------------------------------- TObject_Item

void TObject_Item::EnableActions(TObject* sender, bool enable)
{
    if (IDesignMainForm* host = Host()) {
        // An object's two commands, Delete and Explore, need no condition beyond enable.
        host->ShowCommand(TDesignCommand::Delete, enable, enable);
        host->ShowCommand(TDesignCommand::Explore, enable, enable);
    }
}

} // namespace orv::repository::designer
