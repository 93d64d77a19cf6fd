/*
 * Keeps the class editor's variable list in step with the current class's Variables. FillVariables
 * rebuilds every row from the class, sorted by name, and the edit commands change Variables and
 * then rebuild the list. A row is tied to its variable only by its caption, which VariableIndex
 * looks up by exact name. A row just added for typing is held in m_newVariable and counts as no
 * variable until VariableNamed adds it, or until VariableNotNamed, DeleteVariable or a refill
 * drops it. Each change marks the class modified.
 */
#include "repository/designer/TfmOvEditor.h"

// The class editor's "Variables" list: adding, naming, deleting and giving
// a variable its object.

#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"

#include <algorithm>

namespace orv::repository::designer {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Exception;

TVarValuePicker& VarValuePicker()
{
    // There is one picker for the whole program; it stays empty until set, and VarValue does
    // nothing while it is empty.
    static TVarValuePicker picker;
    return picker;
}

void TfmOvEditor::FillVariables(TMyObjText* objText)
{
    // Rebuilding deletes every row, including one still waiting for a name, so the pending pointer
    // is cleared first.
    m_newVariable = nullptr;
    lvVars->Items().Clear();
    if (!objText)
        return;
    // The rows go by name; a row finds its variable by its caption.
    std::vector<const TContainerVariable*> rows;
    for (const TContainerVariable& v : objText->Variables)
        rows.push_back(&v);
    // The sort is stable, so variables whose names compare equal keep their order in Variables.
    std::stable_sort(rows.begin(), rows.end(), [](const TContainerVariable* a, const TContainerVariable* b) {
        return base::CompareText(a->Name, b->Name) < 0;
    });
    for (const TContainerVariable* v : rows) {
        TListItem* item = lvVars->Items().Add();
        item->SetCaption(v->Name);
        // The row's data holds the object id itself rather than a pointer; 0 means no object.
        item->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(v->ObjID)));
        std::string title;
        // With no object or no data module, the value column stays empty.
        if (v->ObjID != 0 && core::dm)
            core::dm->GetObjectTitle(v->ObjID, title);
        item->AddSubItem(title);
    }
}

int TfmOvEditor::VariableIndex(const TListItem* item) const
{
    TMyObjText* obj = Current();
    // Both the pending new row and a missing item give -1, which every caller here treats as no
    // variable.
    if (!obj || !item || item == m_newVariable)
        return -1;
    for (size_t i = 0; i < obj->Variables.size(); ++i)
        if (obj->Variables[i].Name == item->Caption())
            return static_cast<int>(i);
    return -1;
}

void TfmOvEditor::DropDownClasses()
{
    // Focus is given only where it can be, but the list drops down either way.
    if (cbClasses->CanFocus())
        cbClasses->SetFocus();
    cbClasses->SetDroppedDown(true);
}

void TfmOvEditor::NewVariable()
{
    TMyObjText* obj = Current();
    if (!obj || obj->ReadOnly)
        return;
    // Text typed in the source editor is committed before the list changes under it.
    CommitEditBuffer();
    if (TListItem* typing = lvVars->EditingItem())
        typing->CancelEdit();
    // The row becomes a variable once it has a name.
    TListItem* item = lvVars->Items().Add();
    item->AddSubItem(std::string());
    m_newVariable = item;
    lvVars->SetSelected(item);
    // The class counts as changed as soon as the row appears, even if the name is dropped later.
    obj->SetModified(true);
    item->EditCaption();
}

void TfmOvEditor::EditVariable()
{
    TMyObjText* obj = Current();
    TListItem* item = lvVars->Selected();
    if (!obj || obj->ReadOnly || !item || item == m_newVariable)
        return;
    CommitEditBuffer();
    item->EditCaption();
    obj->SetModified(true);
}

void TfmOvEditor::VariableNamed(TListItem* item, std::string& name)
{
    TMyObjText* obj = Current();
    const bool isNew = item == m_newVariable;
    // The row stops being pending before any return, so no later path can leave m_newVariable
    // pointing at a deleted row.
    if (isNew)
        m_newVariable = nullptr;
    // With no class or a read-only one, a new row is removed and nothing in Variables changes.
    if (!obj || obj->ReadOnly) {
        if (isNew)
            item->Delete();
        return;
    }
    // CheckVariableName gets -1 for a new row and the variable's own index for a renamed one.
    const int index = isNew ? -1 : VariableIndex(item);
    // A renamed row whose caption no longer matches any variable is left alone.
    if (!isNew && index < 0)
        return;
    try {
        TClassEditorCore::CheckVariableName(obj, name, index);
    } catch (const Exception& e) {
        // On a rejected name, a new row disappears, while a renamed row gets its old caption back
        // through name.
        if (isNew)
            item->Delete();
        else
            name = item->Caption();
        TDialogService::MessageDlg(e.Message(), mtError, Btn(mbOK));
        return;
    }
    // The name is trimmed only after the check: for example, " x " is checked as typed and stored
    // as "x".
    name = base::Trim(name);
    if (isNew)
        obj->Variables.push_back({name, 0});
    else
        obj->Variables.at(static_cast<size_t>(index)).Name = name;
    obj->SetModified(true);
    // The named row takes its place by name.
    FillVariables(obj);
    // Rows are found again by exact caption, so the trimmed name selects the row just named.
    for (int i = 0; i < lvVars->Items().Count(); ++i)
        if (lvVars->Items().Item(i)->Caption() == name)
            lvVars->SetSelected(lvVars->Items().Item(i));
}

void TfmOvEditor::VariableNotNamed(TListItem* item)
{
    // A new row whose name was never typed is no variable.
    if (item == m_newVariable) {
        m_newVariable = nullptr;
        item->Delete();
    }
}

void TfmOvEditor::DeleteVariable()
{
    TMyObjText* obj = Current();
    TListItem* item = lvVars->Selected();
    if (!obj || obj->ReadOnly || !item)
        return;
    CommitEditBuffer();
    // The confirmation is asked even for a row that was never named.
    if (TDialogService::MessageDlg("Delete Variable\r\n" + item->Caption() + "?", mtConfirmation, mbYesNo) != mrYes)
        return;
    // A row whose name was never typed holds no variable.
    if (const int index = VariableIndex(item); index >= 0)
        obj->Variables.erase(obj->Variables.begin() + index);
    // The refill also drops a pending unnamed row, for which nothing was erased above; the class
    // is marked changed either way.
    FillVariables(obj);
    obj->SetModified(true);
}

void TfmOvEditor::VarValue()
{
    TMyObjText* obj = Current();
    TListItem* item = lvVars->Selected();
    const int index = VariableIndex(item);
    // Nothing opens for a pending row, a read-only class, or while no picker is set.
    if (!obj || obj->ReadOnly || index < 0 || !VarValuePicker())
        return;
    const TContainerVariable& v = obj->Variables.at(static_cast<size_t>(index));
    // The picker keeps this window disabled while it is open; the class is
    // checked again in case it was closed meanwhile.
    VarValuePicker()(this, v.Name, v.ObjID, [this, obj](const std::string& name, int objectID) {
        // The editor or its current class may have changed by the time the picker answers, so only
        // the same editor and class take the value.
        if (fmOvEditor() == this && Current() == obj)
            SetVariableValue(name, objectID);
    });
}

void TfmOvEditor::SetVariableValue(const std::string& name, int objectID)
{
    TMyObjText* obj = Current();
    if (!obj || obj->ReadOnly)
        return;
    // The variable is looked up by exact name: the first match takes the id, and an unknown name
    // changes nothing.
    for (TContainerVariable& v : obj->Variables)
        if (v.Name == name) {
            v.ObjID = objectID;
            FillVariables(obj);
            obj->SetModified(true);
            return;
        }
}

} // namespace orv::repository::designer
