// Drops onto the System Designer's project tree: the lock list's rows,
// items of the class tree, nodes of the project tree and objects of the
// explorer.
#include "repository/designer/TfmOvProjExpl.h"

#include "platform/base/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/ProjExplInternal.h"

#include <algorithm>
#include <memory>

namespace orv::repository::designer {

using namespace orv::platform;
using namespace orv::platform::ui;

// ------------------------------------------------------------ drag and drop

bool TfmOvProjExpl::AcceptsDrop(TTreeNode* target) const
{
    // The root and references are taken too: the drop says why they hold
    // nothing.
    return dynamic_cast<TProject_Item*>(ItemOf(target)) != nullptr;
}

namespace {

// Whether the project holds the item already: an object by its id, the
// others by name. A second row would be deleted with the first, by name or
// id, and show twice meanwhile.
bool ProjectHolds(IDesignClassLoader& repository, int projectID, const std::string& name, char style, int objectID)
{
    bool held = false;
    const std::string upName = base::UpperCase(name);
    std::unique_ptr<script::TDataLoader> cursor = repository.GetProjectContents(projectID);
    // Read to the end: the store has one cursor.
    for (; !cursor->Eof(); cursor->Next()) {
        const std::string rowStyle = cursor->ReadString("OBJSTYLE");
        if (cursor->ReadInteger("OBJORDER") != 2 || rowStyle != std::string(1, style))
            continue;
        if (style == 'O' ? cursor->ReadInteger("ID") == objectID
                         : base::UpperCase(cursor->ReadString("NAME")) == upName)
            held = true;
    }
    return held;
}

} // namespace

void TfmOvProjExpl::AddToProject(TTreeNode* target, const std::string& name, char style, int objectID,
                                 const std::string& rootClass)
{
    auto* project = dynamic_cast<TProject_Item*>(ItemOf(target));
    if (!project || name.empty() || style == ' ')
        return;
    // An item row naming a project is read back without the project's id (a
    // name is unique only below its parent): it would stand for no project
    // and could never be deleted. Projects are made below others by "Add to".
    if (style == 'P') {
        TDialogService::MessageDlg("The project " + name + " cannot be dropped onto " + target->Text() +
                                       ": use \"Add to\" to make a project below another",
                                   mtInformation, Btn(mbOK));
        return;
    }
    // Items belong to a stored project: the root is none, and a reference
    // does not know its project.
    if (project->ProjectID == 0) {
        TDialogService::MessageDlg(project->IsReference()
                                       ? target->Text() + " only refers to a project: drop onto the project itself"
                                       : target->Text() + " holds projects only: drop onto a project",
                                   mtInformation, Btn(mbOK));
        return;
    }
    if (ProjectHolds(*m_repository, project->ProjectID, name, style, objectID)) {
        TDialogService::MessageDlg("The project " + target->Text() + " already holds " + name, mtInformation,
                                   Btn(mbOK));
        return;
    }
    m_repository->AddProjectItem(name, project->ProjectID, style, style == 'O' ? objectID : 0);
    if (style == 'C') {
        TDesignerFactory* f = rootClass.empty() ? nullptr : FindDesignerFactory(m_repository.get(), rootClass);
        auto* item = new TClass_Item(this, nullptr, target, name, f ? f->Kind() : 0);
        item->Holder = CurUser();
        item->UpdateImage();
    } else if (style == 'O') {
        auto* item = new TObject_Item(this, nullptr, target, name);
        item->ObjectID = objectID;
        item->UpdateImage();
    }
    // Rows of other kinds (masters, projects) show when the project is
    // read again.
}

void TfmOvProjExpl::DropLockRow(TTreeNode* target)
{
    TListItem* row = gdLock->Selected();
    if (!row)
        return;
    AddToProject(target, row->Caption(), 'C', 0, m_lockRoots.at(static_cast<size_t>(row->Index())));
}

void TfmOvProjExpl::DropItem(TTreeNode* target, TDefaultItem* item)
{
    if (!item)
        return;
    const char kind = item->GetKind();
    if (kind != 'C' && kind != 'M' && kind != 'P')
        return;
    AddToProject(target, item->Name(), kind, 0, std::string());
}

void TfmOvProjExpl::DropObject(TTreeNode* target, TKsObjDragObject& object)
{
    AddToProject(target, object.NodeText.substr(0, 31), 'O', object.ObjectID, std::string());
}

bool TfmOvProjExpl::AcceptsTreeDrag(TTreeNode* dragged, TTreeNode* target) const
{
    if (!dragged || !target || dragged == target || !AcceptsDrop(target))
        return false;
    TDefaultItem* item = ItemOf(dragged);
    if (!item)
        return false;
    const char kind = item->GetKind();
    return kind == 'C' || kind == 'M' || kind == 'P';
}

void TfmOvProjExpl::DropTreeNode(TTreeNode* dragged, TTreeNode* target)
{
    if (!AcceptsTreeDrag(dragged, target))
        return;
    if (dragged->Parent() == target) {
        TDialogService::MessageDlg("The project " + target->Text() + " already holds " + dragged->Text(),
                                   mtInformation, Btn(mbOK));
        return;
    }
    DropItem(target, ItemOf(dragged));
}

bool TfmOvProjExpl::AcceptsDragFrom(TControl* source, TTreeNode* target) const
{
    if (!source || !AcceptsDrop(target))
        return false;
    if (source == gdLock)
        return gdLock->Selected() != nullptr;
    if (TTreeView* tree = ItemTree(source)) {
        TDefaultItem* item = ItemOf(tree->Selected());
        const char kind = item ? item->GetKind() : ' ';
        return kind == 'C' || kind == 'M' || kind == 'P';
    }
    TKsObjDragObject object;
    return ObjectDragReader() && ObjectDragReader()(source, object) && object.ObjectID > 0;
}

void TfmOvProjExpl::DropFrom(TControl* source, TTreeNode* target)
{
    if (!AcceptsDragFrom(source, target))
        return;
    if (source == gdLock) {
        DropLockRow(target);
    } else if (TTreeView* tree = ItemTree(source)) {
        DropItem(target, ItemOf(tree->Selected()));
    } else {
        TKsObjDragObject object;
        if (ObjectDragReader()(source, object))
            DropObject(target, object);
    }
}

TTreeView* TfmOvProjExpl::ItemTree(TControl* source) const
{
    if (source == tvMain)
        return tvMain;
    for (TTreeView* tree : m_itemDragSources)
        if (source == tree)
            return tree;
    return nullptr;
}

void TfmOvProjExpl::AddItemDragSource(TTreeView* tree)
{
    if (tree && std::find(m_itemDragSources.begin(), m_itemDragSources.end(), tree) == m_itemDragSources.end())
        m_itemDragSources.push_back(tree);
}

std::string TfmOvProjExpl::DraggedClass(TControl* source) const
{
    TTreeView* tree = source == tvMain ? tvMain : source == tvProj ? tvProj : nullptr;
    // Only what "Edit" would check out: a held class has its copy already,
    // and a class of the program has none to take.
    auto* item = dynamic_cast<TClass_Item*>(tree ? ItemOf(tree->Selected()) : nullptr);
    return item && item->Holder.empty() && !item->IsSystem ? item->Name() : std::string();
}

TObjectDragReader& ObjectDragReader()
{
    static TObjectDragReader reader;
    return reader;
}

} // namespace orv::repository::designer
