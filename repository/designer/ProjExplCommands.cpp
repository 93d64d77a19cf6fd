// The System Designer's commands on a class, a project or an object:
// check out, commit, undo, history, open, rename, delete, export, add.
#include "repository/designer/TfmOvProjExpl.h"

#include "core/ShellServices.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/ProjExplInternal.h"
#include "repository/designer/RepositoryExchange.h"
#include "repository/designer/SysDesigner.h"
#include "repository/designer/TfmOvEditor.h"

namespace orv::repository::designer {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::EAbort;
using base::Exception;

namespace {

// Runs a hub step; a Cancel there ends the command without a word.
template <class F>
bool HubAgrees(F step)
{
    try {
        step();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

} // namespace

// ------------------------------------------------------------------ commands

std::string TfmOvProjExpl::StoredHolder(const std::string& name)
{
    // Whoever's working copy comes first, also one whose published row is
    // gone (a class deleted while someone held it).
    std::unique_ptr<script::TDataLoader> cursor = m_repository->ReadClass(name, 2, 2 | 32);
    std::string holder;
    if (!cursor->Eof() && cursor->ReadInteger("ISLOCK") == 1)
        holder = base::Trim(cursor->ReadString("USNAME"));
    cursor->Close();
    // The read ends its snapshot: what a designer writes next (a commit
    // saves the open design first) must be seen by the store's own steps.
    m_repository->Commit();
    return holder;
}

void TfmOvProjExpl::RefuseIfHeld(const std::string& name)
{
    // Someone may have taken the class since the trees were read: said in
    // words, and shown, before anything is asked or let go.
    const std::string holder = StoredHolder(name);
    if (holder.empty())
        return;
    UpdateLockOwner(name, holder);
    RefreshLockList();
    throw Exception("Class " + name + " is checked out by " + holder);
}

void TfmOvProjExpl::RefuseUnlessMine(const std::string& name)
{
    // A node may show the user as holder of a copy that is another's, or
    // nobody's (a class just dropped on a project): that copy is never
    // published or thrown away from here.
    const std::string holder = StoredHolder(name);
    if (base::SameText(holder, CurUser()))
        return;
    UpdateLockOwner(name, holder);
    RefreshLockList();
    throw Exception(holder.empty() ? "Class " + name + " is not checked out"
                                   : "Class " + name + " is checked out by " + holder);
}

void TfmOvProjExpl::CheckOutClass(const std::string& name)
{
    RefuseIfHeld(name);
    if (!HubAgrees([&] {
            if (TCustomSysDesigner* hub = SysDesigner())
                hub->CloseClass(m_repository.get(), name);
        }))
        return;
    m_repository->CheckOut(name, CurUser(), 0);
    UpdateLockOwner(name, CurUser());
    RefreshLockList();
}

void TfmOvProjExpl::CommitClass(const std::string& name)
{
    RefuseUnlessMine(name);
    TfmOvCommitDlg dialog(nullptr);
    dialog.SetCaption(name + " " + dialog.Caption());
    if (dialog.ShowModal() != mrOk) {
        RefreshLockList();
        return;
    }
    const bool keepEdit = dialog.cbKeepEdit->Checked();
    TClassEditorCore* editor = fmOvEditor() ? &fmOvEditor()->Core() : nullptr;
    TMyObjText* open = editor ? editor->FindObjText(m_repository.get(), name) : nullptr;
    const bool wasReadOnly = open && open->ReadOnly;
    auto openCopyReadOnly = [&](bool readOnly) {
        if (!open || editor->FindObjText(m_repository.get(), name) != open)
            return;
        open->ReadOnly = readOnly;
        if (editor->View() && editor->Current() == open)
            editor->View()->ClassShown(open);
    };
    if (!HubAgrees([&] {
            if (TCustomSysDesigner* hub = SysDesigner())
                hub->PrepareCommit(m_repository.get(), name, keepEdit);
        }))
        return;
    try {
        m_repository->CheckIn(name, dialog.mmComment->Text(), 0);
    } catch (...) {
        // Nothing was published and the working copy is still the user's:
        // the open copy, made read-only for the commit, takes edits again.
        if (!wasReadOnly)
            openCopyReadOnly(false);
        throw;
    }
    if (keepEdit) {
        try {
            m_repository->CheckOut(name, "", 0);
        } catch (...) {
            // Published, but nobody's copy now: shown so, and the open copy
            // can no longer be saved.
            UpdateLockOwner(name, "");
            RefreshLockList();
            openCopyReadOnly(true);
            throw;
        }
    } else {
        UpdateLockOwner(name, "");
    }
    RefreshLockList();
    // Classes held open as parents follow what was just published.
    if (TfmOvEditor* editor = fmOvEditor())
        editor->Core().RefreshClass(m_repository.get(), name, keepEdit);
}

void TfmOvProjExpl::UndoEdit(const std::string& name)
{
    RefuseUnlessMine(name);
    // Asked before the class editor lets the class go: a Cancel here must
    // leave the open class and its unsaved edits as they were.
    if (TDialogService::MessageDlg("All changes will be lost. Undo Edit for\r\n" + name + "?", mtConfirmation,
                                   Btn(mbYes) | Btn(mbCancel)) != mrYes)
        return;
    if (!HubAgrees([&] {
            if (TCustomSysDesigner* hub = SysDesigner())
                hub->UndoClass(m_repository.get(), name);
        }))
        return;
    m_repository->UndoCheckOut(name);
    UpdateLockOwner(name, "");
    RefreshLockList();
    if (TfmOvEditor* editor = fmOvEditor())
        editor->Core().RefreshClass(m_repository.get(), name);
}

void TfmOvProjExpl::ShowHistory(const std::string& name)
{
    TfmPrHistory dialog(nullptr);
    dialog.Fill(*m_repository, name);
    dialog.ShowModal();
}

void TfmOvProjExpl::OpenClass(const std::string& name, bool readOnly)
{
    // A node may show the user as holder of a copy that is not the user's
    // (a class just dropped on a project, a stale lock row): its edits
    // could never be saved, so it opens read-only.
    if (!readOnly && !base::SameText(StoredHolder(name), CurUser()))
        readOnly = true;
    if (!fmOvEditor())
        fmOvEditor() = new TfmOvEditor(Owner());
    fmOvEditor()->OpenClass(m_repository, name, readOnly);
}

void TfmOvProjExpl::RenameClassDialog(const std::string& name)
{
    RefuseIfHeld(name);
    // Renaming a class the program itself defines would take it, and every
    // class below it, out of the running program and of the repository.
    {
        std::unique_ptr<script::TDataLoader> cursor = m_repository->ReadClass(name, 1, 2);
        const bool stored = !cursor->Eof();
        cursor->Close();
        if (!stored)
            throw Exception("Class " + name + " belongs to the program and cannot be renamed");
    }
    TfmOvDlgName* dialog = fmOvDlgName();
    dialog->cbReference->SetVisible(true);
    dialog->cbReference->SetEnabled(true);
    // A refused name is said while the dialog stays open with it.
    std::string newName;
    const auto rename = [&](const std::string& typed) {
        newName = base::Trim(typed);
        if (newName.empty())
            throw Exception("The class needs a name");
        if (newName == name)
            return;
        CheckClassName(newName);
        m_repository->RenameClass(name, newName, dialog->cbReference->Checked());
    };
    if (!dialog->Execute("Change class name", name, rename) || newName == name)
        return;
    for (TTreeView* tree : {tvMain, tvProj})
        for (TTreeNode* node : tree->Items().AllNodes())
            if (dynamic_cast<TClass_Item*>(ItemOf(node)) && node->Text() == name)
                node->SetText(newName);
}

void TfmOvProjExpl::RenameProjectDialog()
{
    auto* project = dynamic_cast<TProject_Item*>(m_currentItem);
    if (!project)
        return;
    if (project->IsReference())
        throw Exception(project->ReferenceRefusal());
    std::string newName;
    const auto rename = [&](const std::string& typed) {
        newName = base::Trim(typed);
        if (newName.empty())
            throw Exception("The project needs a name");
        m_repository->RenameProject(project->ProjectID, newName);
    };
    if (!fmOvDlgName()->ExecuteProject("Rename", project->Name(), rename))
        return;
    project->Node()->SetText(newName);
}

void TfmOvProjExpl::DeleteCurrent()
{
    if (!m_currentItem)
        return;
    if (TDialogService::MessageDlg("Delete item ?", mtWarning, mbYesNo) != mrYes)
        return;
    DeleteItem(m_currentItem);
}

void TfmOvProjExpl::DeleteItem(TDefaultItem* item)
{
    TTreeNode* node = item ? item->Node() : nullptr;
    if (!node)
        return;
    const std::string name = node->Text();
    auto deleteClass = [&] {
        // A class in someone's hands stays: the copy would come back at
        // its commit.
        RefuseIfHeld(name);
        // Children left without their parent could no longer be loaded.
        std::vector<std::string> children;
        {
            std::unique_ptr<script::TDataLoader> cursor = m_repository->GetChildClasses(name);
            for (; !cursor->Eof(); cursor->Next())
                children.push_back(cursor->ReadString("NAME"));
        }
        if (!children.empty()) {
            std::string list;
            for (const std::string& c : children)
                list += (list.empty() ? "" : ", ") + c;
            throw Exception("Class " + name + " cannot be deleted: its child classes " + list + " need it");
        }
        m_repository->DeleteClass(name);
    };
    if (node->TreeView() == tvMain) {
        deleteClass();
        node->Delete();
        return;
    }
    TDefaultItem* parentItem = ItemOf(node->Parent());
    auto* parentProject = dynamic_cast<TProject_Item*>(parentItem);
    const int parentID = parentProject ? parentProject->ProjectID : 0;
    if (auto* project = dynamic_cast<TProject_Item*>(item)) {
        // A project dropped onto another is read back without its own id:
        // deleting "project 0" would take every top-level project.
        if (project->ProjectID == 0)
            throw Exception("Project " + name + " cannot be deleted here");
        m_repository->DeleteProjectItem(project->ProjectID, name, 'P', -1);
    } else if (auto* object = dynamic_cast<TObject_Item*>(item)) {
        if (!parentProject)
            return;
        m_repository->DeleteProjectItem(parentID, name, item->GetKind(), object->ObjectID);
    } else if (dynamic_cast<TClass_Item*>(item)) {
        if (parentProject)
            m_repository->DeleteProjectItem(parentID, name, 'C', -1);
        else if (dynamic_cast<TClass_Item*>(parentItem))
            deleteClass();
        else
            return;
    } else if (parentProject && item->GetKind() != ' ') {
        m_repository->DeleteProjectItem(parentID, name, item->GetKind(), -1);
    } else {
        return;
    }
    node->Delete();
}

void TfmOvProjExpl::ExportCurrent()
{
    if (auto* c = dynamic_cast<TClass_Item*>(m_currentItem)) {
        ExportClasses(*m_repository, c->Name());
    } else if (auto* p = dynamic_cast<TProject_Item*>(m_currentItem)) {
        if (p->IsReference())
            throw Exception(p->ReferenceRefusal());
        IDesignerDataExchange* exchange = DesignerDataExchange().get();
        if (!exchange)
            throw Exception("The data manager is not available");
        if (exchange->EnsureDataFile())
            ExportProject(*m_store, *m_repository, p->ProjectID, true, *exchange);
    }
}

void TfmOvProjExpl::AddTo()
{
    if (m_currentItem)
        m_currentItem->Insert();
    else
        TProject_Item::InsertTop(this, tvProj);
}

void TfmOvProjExpl::Explore()
{
    auto* object = dynamic_cast<TObject_Item*>(m_currentItem);
    core::IExplorer* explorer = core::ShellServices().Explorer.get();
    if (!object || !explorer)
        return;
    explorer->OpenObjectInExplorer(object->ObjectID);
}

void TfmOvProjExpl::RunCommand(TDesignCommand command)
{
    TDefaultItem* item = m_currentItem;
    const std::string name = item ? item->Name() : std::string();
    switch (command) {
    case TDesignCommand::AddTo: AddTo(); break;
    case TDesignCommand::Rename: RenameClassDialog(name); break;
    case TDesignCommand::RenameProject: RenameProjectDialog(); break;
    case TDesignCommand::Delete: DeleteCurrent(); break;
    case TDesignCommand::Open:
        if (auto* c = dynamic_cast<TClass_Item*>(item))
            OpenClass(name, !c->HeldByMe());
        break;
    case TDesignCommand::History: ShowHistory(name); break;
    case TDesignCommand::Export: ExportCurrent(); break;
    case TDesignCommand::CheckOut: CheckOutClass(name); break;
    case TDesignCommand::CheckIn: CommitClass(name); break;
    case TDesignCommand::UndoCheckOut: UndoEdit(name); break;
    case TDesignCommand::Explore: Explore(); break;
    }
}

} // namespace orv::repository::designer
