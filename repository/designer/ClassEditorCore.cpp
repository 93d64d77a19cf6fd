#include "repository/designer/ClassEditorCore.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "script/EvalClassLoader.h"

#include <algorithm>
#include <set>

namespace orv::repository::designer {

using namespace orv::platform;
using base::EAbort;
using base::Exception;
using base::UpperCase;

namespace {

std::string UnsavedLossQuestion(const std::string& className)
{
    return "Unsaved changes to " + UpperCase(className) + " will be lost. Continue?";
}

// Script text is kept with CR LF line ends; TABs and trailing blanks stay.
std::string ScriptLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool DerivesFrom(const TClassContainer* c, const TClassContainer* ancestor)
{
    // Renames that leave their references behind can make two classes name
    // each other as parent: such a chain is followed once round.
    std::set<const TClassContainer*> seen;
    for (const TClassContainer* p = c->Parent.get(); p && seen.insert(p).second; p = p->Parent.get())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

TClassEditorCore::TClassEditorCore(IClassEditorView* view) : m_view(view) {}

TClassEditorCore::~TClassEditorCore()
{
    // Last first, as the window closes them.
    m_current = nullptr;
    while (!m_classes.empty())
        m_classes.pop_back();
}

TMyObjText* TClassEditorCore::OpenClass(const std::shared_ptr<IDesignClassLoader>& repository,
                                        const std::string& className, bool readOnly)
{
    const std::string upper = UpperCase(className);
    for (const TEntry& e : m_classes)
        if (UpperCase(e.Caption) == upper && e.Obj->Repository == repository) {
            ShowClass(e.Obj.get());
            return e.Obj.get();
        }
    std::shared_ptr<TMyObjText> obj = LoadClass(repository, upper, readOnly);
    if (!obj)
        return nullptr;
    // A class held so far only as a parent is now open in its own right.
    obj->ReadOnly = readOnly;
    obj->ShownName = className;
    m_classes.push_back({className, obj});
    if (m_view)
        m_view->ClassListChanged();
    ShowClass(obj.get());
    return obj.get();
}

std::shared_ptr<TMyObjText> TClassEditorCore::LoadClass(const std::shared_ptr<IDesignClassLoader>& repository,
                                                        const std::string& name, bool readOnly)
{
    for (const std::shared_ptr<TClassContainer>& c : ClassContainerList())
        if (c->Name == name)
            if (auto obj = std::dynamic_pointer_cast<TMyObjText>(c); obj && obj->Repository == repository)
                return obj;
    {
        std::unique_ptr<script::TDataLoader> probe = repository->ReadClass(name, 0, 0);
        const bool exists = probe && !probe->Eof();
        if (probe)
            probe->Close();
        if (!exists)
            return nullptr;
    }
    std::shared_ptr<TMyObjText> obj = NewClassContainer<TMyObjText>();
    obj->Name = name;
    obj->Repository = repository;
    ReadInto(*obj, readOnly);
    return obj;
}

void TClassEditorCore::ReadInto(TMyObjText& obj, bool readOnly)
{
    IDesignClassLoader& repository = *obj.Repository;
    std::unique_ptr<script::TDataLoader> cursor = repository.ReadClass(obj.Name, 0, 1 | 8);
    if (!cursor || cursor->Eof())
        return;
    obj.ParentName = cursor->ReadString("PARENTNAME");
    obj.Notes = cursor->ReadString("OBJNOTES");
    base::TMemoryStream form;
    cursor->ReadStream("FORMDATA", form, true);
    cursor->Close();
    cursor.reset();

    obj.ReadOnly = readOnly;
    obj.FreeDesigner();
    obj.Functions.Clear();
    obj.Variables.clear();
    obj.DesignStream = form.Data();

    if (TDesignerFactory* factory = FindDesignerFactory(&repository, obj.Name))
        obj.SetDesigner(factory->CreateDesigner(nullptr));

    std::unique_ptr<script::TDataLoader> members = repository.ReadMembers(obj.Name, 0, 4);
    for (; members && !members->Eof(); members->Next()) {
        const int kind = members->ReadInteger("ISPROP");
        if (kind == 0)
            obj.Functions.Add(members->ReadString("NAME"), members->ReadString("VARNAME"),
                              members->ReadString("XARGS"), members->ReadString("XTEXT"));
        else if (kind == 2)
            obj.Variables.push_back({members->ReadString("VARNAME"), members->ReadInteger("OBJVALUE")});
    }
    members.reset();

    const std::string parent = UpperCase(obj.ParentName);
    obj.Parent = parent.empty() || parent == obj.Name ? nullptr : LoadClass(obj.Repository, parent, readOnly);
    if (IKestrinClassInterface* designer = obj.Designer()) {
        obj.LoadDesign(designer->GetRoot());
        BindComponents(obj);
    }
    obj.Modified = false;
}

void TClassEditorCore::BindComponents(TMyObjText& obj)
{
    // After the design is read, so the components exist; a procedure whose
    // component is gone keeps its VarName.
    for (int i = 0; i < obj.Functions.Count(); ++i) {
        TFunctionRec* rec = obj.Functions.Items(i);
        rec->Component = nullptr;
        if (!rec->VarName.empty())
            rec->Component = component::ObjectAs<component::TComponent>(
                TCustomSysDesigner::FindComponent(obj.Designer(), rec->VarName));
    }
}

void TClassEditorCore::ShowClass(TMyObjText* objText)
{
    if (objText == m_current)
        return;
    if (m_current && m_view)
        m_view->CommitEditBuffer();
    m_current = objText;
    if (m_view)
        m_view->ClassShown(objText);
}

TSaveAnswer TClassEditorCore::SaveClass(bool ask, TMyObjText* objText)
{
    if (!objText)
        return TSaveAnswer::No;
    if (!CommitPendingDesignEdits())
        return TSaveAnswer::Cancel;
    if (objText == m_current && m_view)
        m_view->CommitEditBuffer();
    if (objText->Modified && objText->ReadOnly && ask) {
        if (m_view)
            m_view->ShowError("Text Read Only");
        return TSaveAnswer::No;
    }
    if (!ask) {
        SaveClassToRepository(objText);
        return TSaveAnswer::Yes;
    }
    if (!objText->Modified)
        return TSaveAnswer::No;
    const TSaveAnswer answer =
        m_view ? m_view->AskSave("Save changes to " + UpperCase(objText->Name) + "?") : TSaveAnswer::Cancel;
    if (answer == TSaveAnswer::Yes)
        SaveClassToRepository(objText);
    return answer;
}

void TClassEditorCore::SaveClassToRepository(TMyObjText* objText)
{
    // A read-only class has no working copy of this user: the store would
    // write the published version or another user's working copy.
    if (objText->ReadOnly)
        throw Exception("Text Read Only");
    if (objText == m_current && m_view)
        m_view->CommitEditBuffer();
    IDesignClassLoader& repository = *objText->Repository;
    struct TBusy
    {
        IClassEditorView* View;
        explicit TBusy(IClassEditorView* view) : View(view)
        {
            if (View)
                View->ShowBusy(true);
        }
        ~TBusy()
        {
            if (View)
                View->ShowBusy(false);
        }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;
    } busy(m_view);

    for (int i = 0; i < objText->Functions.Count(); ++i) {
        TFunctionRec* rec = objText->Functions.Items(i);
        rec->Text = ScriptLineEnds(rec->Text);
    }
    IKestrinClassInterface* designer = objText->Designer();
    // Without a designer (its factory missing, say from a build without
    // that designer) the stored design stays as it was read: saving the
    // procedures must not wipe a form nobody could show.
    const std::string design = designer ? objText->SaveDesign() : objText->DesignStream;

    TClassItems items;
    for (int i = 0; i < objText->Functions.Count(); ++i) {
        const TFunctionRec* rec = objText->Functions.Items(i);
        items.Functions.push_back({rec->VarName, rec->Name, rec->Text, rec->Args});
    }
    for (const TContainerVariable& v : objText->Variables)
        if (!v.Name.empty())
            items.Variables.push_back({v.Name, v.ObjID});

    {
        TRepositoryWrite write(repository);
        base::TMemoryStream form(design);
        repository.SaveFormData(objText->Name, design.empty() ? nullptr : &form, objText->Notes);
        repository.SaveFunctions(objText->Name, items);
        // The object-id values belong to that form's components: without a
        // designer they stay as stored too, for the same reason.
        if (designer) {
            std::vector<TPropertyValue> props;
            for (const TObjectIDProp& p : TCustomSysDesigner::GetObjectIDProps(designer)) {
                CheckObjectIDKey(p.Key);
                props.push_back({p.Key, p.ObjID});
            }
            repository.SaveProperties(objText->Name, props);
        }
        write.Commit();
    }
    objText->DesignStream = design;
    objText->SetModified(false);
    script::ReloadEvalClass(objText->Name);
}

void TClassEditorCore::RemoveClass(TMyObjText* objText)
{
    auto it = std::find_if(m_classes.begin(), m_classes.end(), [&](const TEntry& e) { return e.Obj.get() == objText; });
    if (it == m_classes.end())
        return;
    // Held until the end of this call: a class derived from it keeps it alive
    // as its parent afterwards.
    std::shared_ptr<TMyObjText> keep = it->Obj;
    if (objText == m_current) {
        TMyObjText* next = nullptr;
        for (const TEntry& e : m_classes)
            if (e.Obj.get() != objText) {
                next = e.Obj.get();
                break;
            }
        if (next) {
            ShowClass(next);
        } else {
            m_current = nullptr;
            if (m_view)
                m_view->ClassShown(nullptr);
        }
    }
    m_classes.erase(std::find_if(m_classes.begin(), m_classes.end(),
                                 [&](const TEntry& e) { return e.Obj.get() == objText; }));
    // Its designer goes with it. A class derived from it still needs it as
    // its parent, designer included (the ancestor form it loads over and
    // saves its differences against): that one gets a fresh, unshown one
    // read from the store, so no window of the closed class stays up.
    objText->FreeDesigner();
    if (keep.use_count() > 1) {
        try {
            ReadInto(*objText, objText->ReadOnly);
        } catch (const Exception&) {
            // The class is closed all the same (also at the program's end);
            // the derived class then lays out and saves its whole form.
        }
    }
    if (m_view) {
        m_view->ClassListChanged();
        if (m_classes.empty())
            m_view->AllClassesClosed();
    }
}

bool TClassEditorCore::CloseAll()
{
    for (size_t i = 0; i < m_classes.size(); ++i) {
        TMyObjText* obj = m_classes[i].Obj.get();
        if (obj == m_current && m_view)
            m_view->CommitEditBuffer();
        // Edits kept in a copy a commit made read-only have nowhere to go:
        // they are dropped only when the user says so.
        if (obj->Modified && obj->ReadOnly) {
            if (!m_view || !m_view->Confirm(UnsavedLossQuestion(obj->Name)))
                return false;
            continue;
        }
        if (SaveClass(true, obj) == TSaveAnswer::Cancel)
            return false;
    }
    while (!m_classes.empty())
        RemoveClass(m_classes.back().Obj.get());
    return true;
}

TMyObjText* TClassEditorCore::FindObjText(const IDesignClassLoader* repository, const std::string& className) const
{
    const std::string upper = UpperCase(className);
    for (const TEntry& e : m_classes)
        if (e.Obj->Repository.get() == repository && UpperCase(e.Caption) == upper)
            return e.Obj.get();
    return nullptr;
}

TMyObjText* TClassEditorCore::FindObjTextByDesigner(const IKestrinClassInterface* designer) const
{
    if (!designer)
        return nullptr;
    for (const TEntry& e : m_classes)
        if (e.Obj->Designer() == designer)
            return e.Obj.get();
    return nullptr;
}

void TClassEditorCore::ReloadClass(TMyObjText* objText)
{
    KeepTypedText();
    ReadInto(*objText, objText->ReadOnly);
    ReloadDescendants(objText, true);
}

void TClassEditorCore::KeepTypedText()
{
    // Before any class is read again: what is typed into the procedure shown
    // goes into its class (which then counts as modified and is not read
    // again), or showing the class anew would drop it.
    if (m_current && m_view)
        m_view->CommitEditBuffer();
}

void TClassEditorCore::ReloadDescendants(TMyObjText* objText, bool itselfChanged)
{
    for (const std::shared_ptr<TClassContainer>& c : ClassContainerList()) {
        auto child = std::dynamic_pointer_cast<TMyObjText>(c);
        if (child && !child->Modified && DerivesFrom(child.get(), objText))
            ReadInto(*child, child->ReadOnly);
    }
    if (m_view && m_current) {
        TMyObjText* current = m_current;
        if ((itselfChanged && current == objText) || DerivesFrom(current, objText)) {
            m_current = nullptr;
            m_view->ClassShown(nullptr);
            m_current = current;
            m_view->ClassShown(current);
        }
    }
}

void TClassEditorCore::RefreshClass(const IDesignClassLoader* repository, const std::string& className,
                                    bool stillEditing)
{
    KeepTypedText();
    const std::string name = UpperCase(className);
    TMyObjText* open = stillEditing ? FindObjText(repository, className) : nullptr;
    for (const std::shared_ptr<TClassContainer>& c : ClassContainerList()) {
        auto obj = std::dynamic_pointer_cast<TMyObjText>(c);
        if (!obj || obj->Name != name || obj->Repository.get() != repository || obj->Modified)
            continue;
        // Kept checked out, the open class holds what was just published:
        // reading it again would only close and reopen its designer and
        // the inspector. Otherwise it is read again as read-only.
        if (obj.get() == open)
            ReloadDescendants(obj.get(), false);
        else
            ReloadClass(obj.get());
    }
}

TFunctionRec* TClassEditorCore::NewProc(TMyObjText* objText, const std::string& name, const std::string& varName,
                                        const std::string& args, const std::string& text,
                                        component::TComponent* component)
{
    const std::string trimmed = base::Trim(name);
    if (trimmed.empty())
        throw Exception("The procedure needs a name");
    if (objText->Functions.Find(trimmed, varName))
        throw Exception("Procedure " + trimmed + " already exists");
    const int index = objText->Functions.Add(trimmed, varName, args, text, component);
    objText->SetModified(true);
    return objText->Functions.Items(index);
}

void TClassEditorCore::CheckVariableName(const TMyObjText* objText, const std::string& name, int ownIndex)
{
    const std::string upper = UpperCase(base::Trim(name));
    if (upper.empty())
        throw Exception("The variable needs a name");
    for (size_t i = 0; i < objText->Variables.size(); ++i)
        if (static_cast<int>(i) != ownIndex && UpperCase(objText->Variables[i].Name) == upper)
            throw Exception("Variable " + base::Trim(name) + " already exists");
}

// --------------------------------------------------------------- TSysDesigner

void TSysDesigner::ComponentsRenamed(IKestrinClassInterface* designer)
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    TMyObjText* obj = editor ? editor->FindObjTextByDesigner(designer) : nullptr;
    if (!obj)
        return;
    std::vector<TFunctionRec*> work;
    for (int i = 0; i < obj->Functions.Count(); ++i)
        work.push_back(obj->Functions.Items(i));
    bool renamed = false;
    const int count = designer->GetComponentCount();
    for (int i = 0; i < count; ++i) {
        component::TPersistent* c = designer->GetComponent(i);
        std::string name;
        if (auto* comp = component::ObjectAs<component::TComponent>(c))
            name = comp->Name();
        designer->GetComponentName(c, name);
        for (size_t j = work.size(); j-- > 0;) {
            if (work[j]->Component != c)
                continue;
            if (work[j]->VarName != name) {
                work[j]->VarName = name;
                renamed = true;
            }
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    if (renamed && editor->View())
        editor->View()->ProcedureGroupsRenamed(obj);
}

void TSysDesigner::PrepareCommit(IDesignClassLoader* repository, const std::string& className, bool keepEdit)
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    TMyObjText* obj = editor ? editor->FindObjText(repository, className) : nullptr;
    if (!obj)
        return;
    // A value typed for the class's objects counts among its changes.
    if (!CommitPendingDesignEdits())
        throw EAbort();
    if (obj->Modified && editor->SaveClass(true, obj) == TSaveAnswer::Cancel)
        throw EAbort();
    if (keepEdit)
        return;
    // Unsaved edits stay in the now read-only copy: closing it asks before
    // they go, and the text can still be copied out.
    obj->ReadOnly = true;
    if (editor->View() && editor->Current() == obj)
        editor->View()->ClassShown(obj);
}

void TSysDesigner::CloseClass(IDesignClassLoader* repository, const std::string& className)
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    TMyObjText* obj = editor ? editor->FindObjText(repository, className) : nullptr;
    if (!obj)
        return;
    if (!CommitPendingDesignEdits())
        throw EAbort();
    if (obj->Modified) {
        if (obj->ReadOnly) {
            // Nowhere to save them: the user decides whether they go.
            if (!editor->View() || !editor->View()->Confirm(UnsavedLossQuestion(className)))
                throw EAbort();
        } else if (editor->SaveClass(true, obj) == TSaveAnswer::Cancel) {
            throw EAbort();
        }
    }
    editor->RemoveClass(obj);
}

void TSysDesigner::UndoClass(IDesignClassLoader* repository, const std::string& className)
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    if (TMyObjText* obj = editor ? editor->FindObjText(repository, className) : nullptr)
        CloseObjText(obj);
}

void TSysDesigner::CloseObjText(TClassContainer* objText)
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    auto* obj = dynamic_cast<TMyObjText*>(objText);
    if (!editor || !obj)
        return;
    if (!CommitPendingDesignEdits())
        throw EAbort();
    if (obj->Modified && editor->SaveClass(true, obj) == TSaveAnswer::Cancel)
        throw EAbort();
    editor->RemoveClass(obj);
}

void TSysDesigner::SaveDesigner(IKestrinClassInterface* designer)
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    // A refused value kept to mend in the inspector saves nothing.
    if (TMyObjText* obj = editor ? editor->FindObjTextByDesigner(designer) : nullptr)
        if (editor->SaveClass(false, obj) == TSaveAnswer::Cancel)
            throw EAbort();
}

void TSysDesigner::RefreshDesigner(IKestrinClassInterface* designer)
{
    if (TClassEditorCore* editor = m_editor ? m_editor() : nullptr)
        editor->ShowClass(editor->FindObjTextByDesigner(designer));
}

IKestrinClassInterface* TSysDesigner::GetCurrentDesigner()
{
    TClassEditorCore* editor = m_editor ? m_editor() : nullptr;
    return editor && editor->Current() ? editor->Current()->Designer() : nullptr;
}

} // namespace orv::repository::designer
