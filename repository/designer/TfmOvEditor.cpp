/*
 * Implements the class editor window. It has a combo of open classes and a tree of procedures,
 * grouped under their variable names below a "Variables" node. Beside these are an argument line,
 * a source editor and a variables list. TClassEditorCore, built with this window, keeps the open
 * classes; the window shows what the core reports through ClassShown, ClassListChanged and the
 * other methods of the core's view. Tree node data tells the kinds apart: null for group nodes,
 * VariablesSentinel for the Variables node, and a TFunctionRec pointer for a procedure. m_filling
 * blocks the change handlers while the window fills its own controls. Typed text reaches the shown
 * record only through CommitEditBuffer.
 */
#include "repository/designer/TfmOvEditor.h"

#include "core/ShellServices.h"
#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "core/TfmMain.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/editor/SourceEdit.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/DesignerWindowPlaces.h"
#include "script/debugger/EvalHighlighter.h"

#include <algorithm>
#include <cstdio>

namespace orv::repository::designer {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Exception;
using base::UpperCase;
using component::TComponent;
using component::TObject;

namespace {

// The data of the "Variables" node: neither nothing nor a procedure.
char VariablesSentinelStorage;
// The address of a static char is non-null and never the address of a TFunctionRec, so it marks
// the Variables node unambiguously.
void* const VariablesSentinel = &VariablesSentinelStorage;

// True only for procedure nodes: group nodes carry null and the Variables node carries the
// sentinel.
bool IsProcData(void* data)
{
    return data && data != VariablesSentinel;
}

} // namespace

TfmOvEditor*& fmOvEditor()
{
    // Cleared by the destructor when it points at the window being destroyed.
    static TfmOvEditor* editor = nullptr;
    return editor;
}

ORV_IMPLEMENT_CLASS(TfmOvEditor, core::TfmT2Def)
void TfmOvEditor::DeclareProperties(component::TPropertyTable<TfmOvEditor>&) {}

TfmOvEditor::TfmOvEditor(TComponent* owner)
    : core::TfmT2Def(owner), m_core(std::make_unique<TClassEditorCore>(this)),
      m_highlighter(std::make_unique<script::TEvalHighlighter>())
{
    SetName("fmOvEditor");
    SetCaption("Class Editor");
    SetClientWidth(597);
    SetClientHeight(416);
    if (core::dm)
        m_helpFile = core::dm->LocaleHelpFile("lang");

    cbClasses = new TComboBox(this);
    cbClasses->SetParent(this);
    cbClasses->SetAlign(alTop);
    cbClasses->SetStyle(csDropDownList);
    // The combo's order is the order of the core's Classes list, as ClassListChanged fills it, so
    // the index maps straight onto it.
    cbClasses->OnChange.Set([this](TObject*) { SelectClass(cbClasses->ItemIndex()); });

    StatusBar = new TStatusBar(this);
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    for (int i = 0; i < 3; ++i)
        StatusBar->Panels()->Add()->SetWidth(80);

    pnLeft = new TPanel(this);
    pnLeft->SetParent(this);
    pnLeft->SetAlign(alLeft);
    pnLeft->SetWidth(170);
    pnLeft->SetBevelOuter(bvNone);
    tvProcs = new TTreeView(this);
    tvProcs->SetParent(pnLeft);
    tvProcs->SetAlign(alClient);
    tvProcs->SetReadOnly(true);
    tvProcs->SetHideSelection(false);
    tvProcs->OnChange.Set([this](TObject*, TTreeNode* node) {
        // While the window fills or clears the tree itself, a selection change must neither store
        // text nor show another procedure.
        if (m_filling)
            return;
        // Stores what was typed into the procedure being left before ShowProc replaces the
        // editor's text with the new one.
        CommitEditBuffer();
        ShowProc(node ? node->Data() : nullptr);
    });
    spLeft = new TSplitter(this);
    spLeft->SetParent(this);
    spLeft->SetAlign(alLeft);
    spLeft->SetWidth(4);

    pnArgs = new TPanel(this);
    pnArgs->SetParent(this);
    pnArgs->SetAlign(alTop);
    pnArgs->SetHeight(22);
    pnArgs->SetBevelOuter(bvNone);
    edArgs = new TEdit(this);
    edArgs->SetParent(pnArgs);
    edArgs->SetAlign(alClient);
    edArgs->SetEnabled(false);
    edArgs->OnChange.Set([this](TObject*) {
        // A changed argument line does not set the source editor's Modified flag, so it marks the
        // class directly.
        if (!m_filling && Current())
            Current()->SetModified(true);
    });

    seText = new editor::TSourceEdit(this);
    seText->SetParent(this);
    seText->SetAlign(alClient);
    seText->SetTabWidth(3);
    seText->SetFixedGutterWidth(15);
    seText->SetHighlighter(m_highlighter.get());
    seText->SetVisible(false);
    seText->OnStatusChange.Set([this](TObject*) { EditorStatusChanged(); });

    lvVars = new TListView(this);
    lvVars->SetParent(this);
    lvVars->SetAlign(alClient);
    lvVars->SetViewStyle(vsReport);
    lvVars->SetRowSelect(true);
    lvVars->SetVisible(false);
    TListColumn* c = lvVars->Columns()->Add();
    c->SetCaption("Variable");
    c->SetWidth(180);
    c = lvVars->Columns()->Add();
    c->SetCaption("Value");
    c->SetWidth(200);

    alMain = new TActionList(this);
    // Each action belongs to the window and to alMain; run is copied into the handler, so the
    // lambda's temporaries can go.
    auto action = [&](const char* caption, std::function<void()> run) {
        auto* a = new TAction(this);
        a->SetCaption(caption);
        a->SetActionList(alMain);
        a->OnExecute.Set([run](TObject*) { run(); });
        return a;
    };
    acNewProc = action("New Procedure", [this] { NewProcedure(); });
    acDeleteProc = action("Delete Procedure", [this] { DeleteProcedure(tvProcs->Selected()); });
    acSave = action("Save", [this] { Save(); });
    acNewProc->SetShortCut(ShortCut(VK_INSERT, 1u << ssCtrl));
    acDeleteProc->SetShortCut(ShortCut(VK_DELETE, 1u << ssCtrl));
    acSave->SetShortCut(ShortCut('S', 1u << ssCtrl));
    // The source editor's popup: the procedure commands and the bookmarks.
    ppEditor = new TPopupMenu(this);
    for (TAction* a : {acNewProc, acDeleteProc, acSave}) {
        auto* item = new TMenuItem(this);
        item->SetAction(a);
        ppEditor->Items()->Add(item);
    }
    auto* toggle = new TMenuItem(this);
    toggle->SetCaption("Toggle bookmarks");
    auto* go = new TMenuItem(this);
    go->SetCaption("Go to bookmarks");
    // Ctrl+Shift+digit sets bookmark n at the caret's row less one (row 12 stores 11); Ctrl+digit
    // jumps back to it.
    for (int n = 0; n <= 9; ++n) {
        auto* set = action(("Bookmark " + std::to_string(n)).c_str(),
                           [this, n] { seText->SetBookmark(n, seText->CaretXY().Y - 1); });
        set->SetShortCut(ShortCut('0' + n, (1u << ssCtrl) | (1u << ssShift)));
        auto* item = new TMenuItem(this);
        item->SetAction(set);
        toggle->Add(item);
        auto* jump = action(("Bookmark " + std::to_string(n)).c_str(), [this, n] { seText->GotoBookmark(n); });
        jump->SetShortCut(ShortCut('0' + n, 1u << ssCtrl));
        item = new TMenuItem(this);
        item->SetAction(jump);
        go->Add(item);
    }
    // Language help for the word at the caret (or the selection).
    auto* help = action("Help", [this] { Application().HelpKeyword(seText->WordAtCaret(), m_helpFile); });
    help->SetShortCut(ShortCut(VK_F1, 0));
    help->SetVisible(false);
    auto* helpItem = new TMenuItem(this);
    helpItem->SetAction(help);
    ppEditor->Items()->Add(helpItem);
    ppEditor->Items()->Add(toggle);
    ppEditor->Items()->Add(go);
    seText->SetPopupMenu(ppEditor);
    ppEditor->OnPopup.Set([this](TObject*) { UpdateProcActions(tvProcs->Selected()); });
    ppTree = new TPopupMenu(this);
    // The tree's menu deletes the node it was opened on; the source
    // editor's menu and the key Ctrl+Del the procedure shown.
    auto* treeDelete = new TMenuItem(this);
    // A plain menu item rather than acDeleteProc, because the action deletes the selected node
    // while this item deletes m_popupNode, the node the menu was opened on.
    treeDelete->SetCaption(acDeleteProc->Caption());
    treeDelete->OnClick.Set([this](TObject*) { DeleteProcedure(m_popupNode); });
    for (TAction* a : {acNewProc, acDeleteProc, acSave}) {
        TMenuItem* item = treeDelete;
        if (a != acDeleteProc) {
            item = new TMenuItem(this);
            item->SetAction(a);
        }
        ppTree->Items()->Add(item);
    }
    ppTree->OnPopup.Set([this, treeDelete](TObject*) {
        // The enabled state is copied from acDeleteProc after UpdateProcActions has judged the
        // node under the menu.
        m_popupNode = tvProcs->Selected();
        UpdateProcActions(m_popupNode);
        treeDelete->SetEnabled(acDeleteProc->Enabled());
    });
    tvProcs->OnDeletion.Set([this](TObject*, TTreeNode* node) {
        // A node deleted while the menu's node is kept must not leave m_popupNode dangling for a
        // later click.
        if (node == m_popupNode)
            m_popupNode = nullptr;
    });
    tvProcs->SetPopupMenu(ppTree);
    ppVars = new TPopupMenu(this);
    for (const auto& [caption, run] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"New Variable", [this] { NewVariable(); }},
             {"Edit Variable", [this] { EditVariable(); }},
             {"Delete Variable", [this] { DeleteVariable(); }},
             {"Var Value", [this] { VarValue(); }}}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        item->OnClick.Set([run](TObject*) { run(); });
        ppVars->Items()->Add(item);
    }
    // The last item added is "Var Value"; being the default it matches what a double click on a
    // row does.
    imVarValue = ppVars->Items()->Items(ppVars->Items()->Count() - 1);
    imVarValue->SetDefault(true);  // as the double click on a row
    ppVars->OnPopup.Set([this](TObject*) {
        // Shown only when a value picker exists, and usable only on a selected row of a writable
        // class.
        imVarValue->SetVisible(static_cast<bool>(VarValuePicker()));
        imVarValue->SetEnabled(Current() && !Current()->ReadOnly && lvVars->Selected());
    });
    lvVars->SetPopupMenu(ppVars);
    lvVars->OnEdited.Set([this](TObject*, TListItem* item, std::string& name) { VariableNamed(item, name); });
    lvVars->OnCancelEdit.Set([this](TObject*, TListItem* item) { VariableNotNamed(item); });
    // Shortcuts are set by position, so they follow the order of the vector above: New, Edit,
    // Delete.
    ppVars->Items()->Items(0)->SetShortCut(ShortCut(VK_INSERT, 0));
    ppVars->Items()->Items(1)->SetShortCut(ShortCut(VK_F2, 0));
    ppVars->Items()->Items(2)->SetShortCut(ShortCut(VK_DELETE, 1u << ssCtrl));
    // The variables list's keys, and F4 ("Combo") anywhere in the window.
    lvVars->OnKeyDown.Set([this](TObject*, int& key, TShiftState shift) {
        if (key == VK_INSERT && shift == 0)
            NewVariable();
        else if (key == VK_F2 && shift == 0)
            EditVariable();
        else if (key == VK_DELETE && shift == (1u << ssCtrl))
            DeleteVariable();
        else if (key == VK_RETURN && shift == 0)
            VarValue();
        else if (key == VK_F4 && shift == 0)
            DropDownClasses();
        else
            return;
        // Zeroing the key stops the list from also handling a key that was used; unmatched keys
        // return before this and pass on.
        key = 0;
    });
    // F4 opens the class list from the tree, argument line and source editor too, so it works
    // wherever the focus is.
    for (TWinControl* c : std::initializer_list<TWinControl*>{tvProcs, edArgs, seText})
        c->OnKeyDown.Set([this](TObject*, int& key, TShiftState shift) {
            if (key == VK_F4 && shift == 0) {
                DropDownClasses();
                key = 0;
            }
        });
    lvVars->OnDblClick.Set([this](TObject*) { VarValue(); });
}

TfmOvEditor::~TfmOvEditor()
{
    if (fmOvEditor() == this)
        fmOvEditor() = nullptr;
    // Set before the tree is cleared so that its change events neither commit text nor show a
    // procedure during teardown, and so AllClassesClosed does not hide.
    m_filling = true;
    tvProcs->Items().Clear();
    // Containers may outlive this window as someone's parents.
    for (const std::shared_ptr<TClassContainer>& c : ClassContainerList())
        if (auto obj = std::dynamic_pointer_cast<TMyObjText>(c))
            obj->OnChanged = nullptr;
    // The core goes last, after every handler that could reach it through this window has been
    // quietened.
    m_core.reset();
}

void TfmOvEditor::OpenClass(const std::shared_ptr<IDesignClassLoader>& repository, const std::string& className,
                            bool readOnly)
{
    Show();
    BringToFront();
    // A null result from the core means nothing was opened, so no designer is shown.
    if (TMyObjText* obj = m_core->OpenClass(repository, className, readOnly))
        ShowClassDesigner(obj);
}

void TfmOvEditor::ShowClassDesigner(TMyObjText* objText)
{
    // Without a designer only the core's view of the class is shown.
    if (IKestrinClassInterface* designer = objText->Designer()) {
        designer->PrepareEditor();
        // The inspector edits what the designer selects.
        if (core::IDesigner* shell = core::ShellServices().Designer.get())
            shell->ShowPropertyInspector();
        designer->Show();
    }
    m_core->ShowClass(objText);
}

void TfmOvEditor::SelectClass(int index)
{
    const auto& classes = m_core->Classes();
    // Guards against -1 (no selection) and against an index outside the core's list.
    if (index >= 0 && index < static_cast<int>(classes.size()))
        ShowClassDesigner(classes[static_cast<size_t>(index)].Obj.get());
}

// -------------------------------------------------------------- procedures

TTreeNode* TfmOvEditor::AddProcNode(TFunctionRec* rec)
{
    TTreeNodes& nodes = tvProcs->Items();
    // A record with no VarName goes to the root. Otherwise it goes under the root group whose text
    // matches VarName, ignoring case, and that group is created if missing. For example,
    // "Button1Click" with VarName "Button1" lands under "Button1".
    if (rec->VarName.empty())
        return nodes.AddObject(nullptr, rec->Name, rec);
    TTreeNode* group = nullptr;
    for (int i = 0; i < nodes.RootCount() && !group; ++i) {
        TTreeNode* n = nodes.Root(i);
        // Only null-data nodes are groups, so neither the Variables node nor a root procedure of
        // the same name is taken as the group.
        if (!n->Data() && UpperCase(n->Text()) == UpperCase(rec->VarName))
            group = n;
    }
    if (!group)
        group = nodes.Add(nullptr, rec->VarName);
    return nodes.AddChildObject(group, rec->Name, rec);
}

TTreeNode* TfmOvEditor::FindProcNode(const std::string& name, const std::string& varName)
{
    const std::string n = UpperCase(name), v = UpperCase(varName);
    for (TTreeNode* node : tvProcs->Items().AllNodes()) {
        if (!IsProcData(node->Data()) || UpperCase(node->Text()) != n)
            continue;
        // A name without a variable is looked for at the root; one with a variable only as a child
        // of the group with that text.
        if (v.empty() ? node->Level() == 0 : (node->Level() == 1 && UpperCase(node->Parent()->Text()) == v))
            return node;
    }
    return nullptr;
}

TTreeNode* TfmOvEditor::NewProc(const std::string& name, const std::string& varName, const std::string& args,
                                const std::string& text, TComponent* component)
{
    TMyObjText* obj = Current();
    if (!obj)
        return nullptr;
    // The core creates and keeps the record; an Exception from it reaches NewProcedure's handler
    // before any node is added.
    TFunctionRec* rec = m_core->NewProc(obj, name, varName, args, text, component);
    TTreeNode* node = AddProcNode(rec);
    UpdateStatus();
    return node;
}

void TfmOvEditor::NewProcedure()
{
    TMyObjText* obj = Current();
    if (!obj || obj->ReadOnly)
        return;
    std::string name;
    if (!TDialogService::InputQuery("New procedure", "Name", name))
        return;
    // An Exception from the core is reported as an error message and leaves the tree unchanged.
    try {
        if (TTreeNode* node = NewProc(name, "", "", "", nullptr))
            SelectNode(node);
    } catch (const Exception& e) {
        TDialogService::MessageDlg(e.Message(), mtError, Btn(mbOK));
    }
}

void TfmOvEditor::DeleteProcedure(TTreeNode* node)
{
    TMyObjText* obj = Current();
    if (!obj || obj->ReadOnly || !node || !IsProcData(node->Data()))
        return;
    if (TDialogService::MessageDlg("Delete current procedure?", mtConfirmation, mbYesNo) != mrYes)
        return;
    auto* rec = static_cast<TFunctionRec*>(node->Data());
    // Clears m_currentProc while the record still exists, so the CommitEditBuffer in SelectNode
    // below never writes into a removed record.
    if (rec == m_currentProc)
        ShowProc(nullptr);
    TTreeNode* parent = node->Parent();
    // The tree moves its selection as nodes go; m_filling keeps that from committing or showing
    // anything.
    m_filling = true;
    node->Delete();
    // A group left with no procedures is removed with its last child.
    if (parent && parent->Count() == 0)
        parent->Delete();
    m_filling = false;
    obj->Functions.Remove(rec);
    // Brings the editor in line with whatever node the tree now selects.
    SelectNode(tvProcs->Selected());
    obj->SetModified(true);
}

void TfmOvEditor::SelectNode(TTreeNode* node)
{
    tvProcs->SetSelected(node);
    CommitEditBuffer();
    ShowProc(node ? node->Data() : nullptr);
}

void TfmOvEditor::ShowProc(void* data)
{
    m_filling = true;
    // Without a current class, the editors are read-only too.
    const bool readOnly = !Current() || Current()->ReadOnly;
    if (IsProcData(data)) {
        auto* rec = static_cast<TFunctionRec*>(data);
        seText->SetText(rec->Text);
        seText->SetReadOnly(readOnly);
        seText->SetModified(false);
        seText->SetVisible(true);
        edArgs->SetText(rec->Args);
        edArgs->SetEnabled(!readOnly);
        lvVars->SetVisible(false);
    } else {
        seText->SetText("");
        seText->SetVisible(false);
        edArgs->SetText("");
        edArgs->SetEnabled(false);
        // Group nodes and an empty selection show nothing; only the sentinel shows the variables
        // list.
        lvVars->SetVisible(data == VariablesSentinel);
    }
    // CommitEditBuffer later writes back to whatever record this names.
    m_currentProc = data;
    m_filling = false;
    // The keys work wherever the focus is (argument line, class list), not
    // only where a menu opened last.
    UpdateProcActions(tvProcs->Selected());
}

void TfmOvEditor::UpdateProcActions(TTreeNode* node)
{
    const bool editable = Current() && !Current()->ReadOnly;
    acNewProc->SetEnabled(editable);
    acSave->SetEnabled(editable);
    // Delete is offered only on a procedure node, never on a group or the Variables node.
    acDeleteProc->SetEnabled(editable && node && IsProcData(node->Data()));
}

void TfmOvEditor::Save()
{
    if (Current() && !Current()->ReadOnly) {
        m_core->SaveClass(false, Current());
        UpdateStatus();
    }
}

// ------------------------------------------------------------ core's view

void TfmOvEditor::CommitEditBuffer()
{
    // A variable name still being typed is taken as Enter takes it: a save
    // or commit by its key never leaves the list's editor.
    if (TListItem* typing = lvVars->EditingItem())
        typing->EndEdit();
    TMyObjText* obj = Current();
    if (IsProcData(m_currentProc)) {
        auto* rec = static_cast<TFunctionRec*>(m_currentProc);
        // The record is written only when the text or the arguments changed, so merely switching
        // procedures leaves it untouched.
        if (seText->Modified() || edArgs->Text() != rec->Args) {
            rec->Text = seText->Text();
            rec->Args = edArgs->Text();
        }
    }
    // The class is marked modified once; an already-modified class is left as it is.
    if (obj && seText->Modified() && !obj->Modified)
        obj->SetModified(true);
}

void TfmOvEditor::ClassShown(TMyObjText* objText)
{
    m_filling = true;
    tvProcs->Items().Clear();
    m_filling = false;
    // Resets m_currentProc, so a record of the previously shown class is never committed after the
    // switch.
    ShowProc(nullptr);
    const auto& classes = m_core->Classes();
    int index = -1;
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i].Obj.get() == objText)
            index = static_cast<int>(i);
    m_filling = true;
    cbClasses->SetItemIndex(index);
    m_filling = false;
    FillVariables(objText);
    if (!objText) {
        UpdateStatus();
        return;
    }
    // Unhooked by the destructor, since it captures this window.
    objText->OnChanged = [this] { UpdateStatus(); };
    seText->SetReadOnly(objText->ReadOnly);
    m_filling = true;
    // The Variables node comes first at the root, before the procedures.
    tvProcs->Items().AddObject(nullptr, "Variables", VariablesSentinel);
    for (int i = 0; i < objText->Functions.Count(); ++i)
        AddProcNode(objText->Functions.Items(i));
    m_filling = false;
    UpdateProcActions(tvProcs->Selected());
    UpdateStatus();
}

void TfmOvEditor::ClassListChanged()
{
    // The rebuild fires the combo's change event; m_filling keeps it from showing a class.
    m_filling = true;
    cbClasses->Items()->Clear();
    int index = -1;
    const auto& classes = m_core->Classes();
    for (size_t i = 0; i < classes.size(); ++i) {
        cbClasses->Items()->Add(classes[i].Caption);
        if (classes[i].Obj.get() == Current())
            index = static_cast<int>(i);
    }
    cbClasses->SetItemIndex(index);
    m_filling = false;
}

void TfmOvEditor::AllClassesClosed()
{
    // Not hidden while the window fills itself or is being destroyed, where m_filling is set.
    if (!m_filling)
        Hide();
}

void TfmOvEditor::ProcedureGroupsRenamed(TMyObjText* objText)
{
    if (objText != Current())
        return;
    // Only the group nodes take the new names: the procedure shown stays
    // open with what is being typed in it.
    for (TTreeNode* node : tvProcs->Items().AllNodes())
        if (IsProcData(node->Data()) && node->Parent()) {
            const std::string& varName = static_cast<TFunctionRec*>(node->Data())->VarName;
            if (node->Parent()->Text() != varName)
                node->Parent()->SetText(varName);
        }
}

TSaveAnswer TfmOvEditor::AskSave(const std::string& question)
{
    switch (TDialogService::MessageDlg(question, mtConfirmation, mbYesNoCancel)) {
    case mrYes:
        return TSaveAnswer::Yes;
    case mrNo:
        return TSaveAnswer::No;
    // Closing the dialog, or any answer other than Yes or No, counts as Cancel.
    default:
        return TSaveAnswer::Cancel;
    }
}

bool TfmOvEditor::Confirm(const std::string& question)
{
    return TDialogService::MessageDlg(question, mtConfirmation, Btn(mbYes) | Btn(mbCancel)) == mrYes;
}

void TfmOvEditor::ShowError(const std::string& text)
{
    TDialogService::MessageDlg(text, mtError, Btn(mbOK));
}

void TfmOvEditor::UpdateStatus()
{
    TMyObjText* obj = Current();
    StatusBar->Panels()->Items(1)->SetText(obj && obj->Modified ? "Modified" : "");
    // Keeps the editor's flag equal to the class's, so a save clears both. m_filling keeps the
    // status change this causes from marking the class again.
    if (obj && seText->Modified() != obj->Modified) {
        m_filling = true;
        seText->SetModified(obj->Modified);
        m_filling = false;
    }
}

void TfmOvEditor::EditorStatusChanged()
{
    const TPoint caret = seText->CaretXY();
    char position[32];
    // Caret row 12, column 5 gives "     12:  5 ".
    std::snprintf(position, sizeof position, " %6d:%3d ", caret.Y, caret.X);
    StatusBar->Panels()->Items(0)->SetText(position);
    // The first edit in the source editor marks the class modified.
    if (!m_filling && Current() && seText->Modified() && !Current()->Modified)
        Current()->SetModified(true);
    UpdateStatus();
    StatusBar->Panels()->Items(2)->SetText(seText->ReadOnly() ? "Read Only"
                                                              : (seText->InsertMode() ? "Insert" : "Overwrite"));
}

// ------------------------------------------------------------------ window

namespace {

void ShowDesignerMenuItems(bool on)
{
    for (TMenuItem* item : {core::DesignerMenuItems.ToggleFormUnit, core::DesignerMenuItems.ObjectInspector})
        if (item) {
            item->SetVisible(on);
            item->SetEnabled(on);
        }
}

} // namespace

void TfmOvEditor::DoShow()
{
    core::TfmT2Def::DoShow();
    ShowDesignerMenuItems(true);
    // A stored placement always wins; without one, the designer slot is used only on the first
    // showing.
    const std::string placement = core::dm && core::FormsControl()
                                      ? core::dm->DesignerRegistry().ReadString("Source Editor")
                                      : std::string();
    if (!placement.empty())
        core::FormsControl()->ApplyFormPlacement(this, placement);
    else if (!m_placed)
        PlaceInDesignerSlot(this, TDesignerSlot::ClassEditor);
    m_placed = true;
}

void TfmOvEditor::DoHide()
{
    // Hidden when its last class closes (also at the program's end, which
    // closes the classes first): a place the user gave it is kept.
    if (core::dm && core::FormsControl() && PlacementChanged()) {
        core::dm->DesignerRegistry().WriteString("Source Editor", core::FormsControl()->GetFormPlacement(this));
        ClearPlacementChanged();
    }
    ShowDesignerMenuItems(false);
    core::TfmT2Def::DoHide();
}

void TfmOvEditor::ShowBusy(bool on)
{
    // The old busy cursor is released before any new one is made.
    m_busy.reset();
    if (on)
        m_busy = std::make_unique<TBusyCursor>(crSQLWait);
}

bool TfmOvEditor::SaveOrDropUnsavedWork()
{
    return m_core->CloseAll();
}

void TfmOvEditor::DoClose(TCloseAction& action)
{
    // Taken while the window is still up: removing the last class hides it.
    // Kept only when the user moved or sized the window.
    const std::string placement = core::FormsControl() && Visible() && PlacementChanged()
                                      ? core::FormsControl()->GetFormPlacement(this)
                                      : std::string();
    if (!m_core->CloseAll()) {
        // caNone keeps the window open when the user refused to close a class; nothing is written
        // then.
        action = caNone;
        return;
    }
    action = caHide;
    if (core::dm && !placement.empty()) {
        core::dm->DesignerRegistry().WriteString("Source Editor", placement);
        ClearPlacementChanged();
    }
    core::TfmT2Def::DoClose(action);
}

} // namespace orv::repository::designer
