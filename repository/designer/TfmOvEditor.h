#pragma once
// The class editor: the open classes, their procedures in a tree with the
// source of the chosen one, their object variables, and their designers.

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Form.h"
#include "repository/designer/ClassEditorCore.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::editor {
class TSourceEdit;
class TSynHighlighter;
}
namespace orv::platform::ui {
class TAction;
class TActionList;
class TComboBox;
class TEdit;
class TListItem;
class TListView;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSplitter;
class TStatusBar;
class TTreeNode;
class TTreeView;
}

namespace orv::repository::designer {

// The object picker "Var Value" opens (the explorer's, set at start-up):
// caller, variable name, its current object; picked(name, id) runs on OK.
using TVarValuePicker = std::function<void(platform::ui::TCustomForm* caller, const std::string& variable,
                                           int currentID, std::function<void(const std::string&, int)> picked)>;
TVarValuePicker& VarValuePicker();

class TfmOvEditor : public core::TfmT2Def, public IClassEditorView, public core::IUnsavedWork
{
    ORV_CLASS(TfmOvEditor, core::TfmT2Def)

public:
    explicit TfmOvEditor(platform::component::TComponent* owner);
    ~TfmOvEditor() override;

    platform::ui::TComboBox* cbClasses;
    platform::ui::TPanel* pnLeft;
    platform::ui::TTreeView* tvProcs;
    platform::ui::TSplitter* spLeft;
    platform::ui::TPanel* pnArgs;
    platform::ui::TEdit* edArgs;
    platform::editor::TSourceEdit* seText;
    platform::ui::TListView* lvVars;
    platform::ui::TStatusBar* StatusBar;
    platform::ui::TActionList* alMain;
    platform::ui::TAction* acNewProc;
    platform::ui::TAction* acDeleteProc;
    platform::ui::TAction* acSave;
    platform::ui::TPopupMenu* ppEditor;
    platform::ui::TPopupMenu* ppTree;
    platform::ui::TPopupMenu* ppVars;
    platform::ui::TMenuItem* imVarValue;

    TClassEditorCore& Core() { return *m_core; }

    void OpenClass(const std::shared_ptr<IDesignClassLoader>& repository, const std::string& className,
                   bool readOnly);
    TSaveAnswer SaveClass(bool ask, TMyObjText* objText) { return m_core->SaveClass(ask, objText); }
    TMyObjText* Current() const { return m_core->Current(); }
    void SelectClass(int index);

    // "New Procedure": asks for the name.
    void NewProcedure();
    // "Delete Procedure" on the node (asks first).
    void DeleteProcedure(platform::ui::TTreeNode* node);
    platform::ui::TTreeNode* FindProcNode(const std::string& name, const std::string& varName);
    platform::ui::TTreeNode* NewProc(const std::string& name, const std::string& varName, const std::string& args,
                                     const std::string& text, platform::component::TComponent* component);
    void SelectNode(platform::ui::TTreeNode* node);
    // "Save" on the current class.
    void Save();
    // "Combo": focuses the class list and opens it.
    void DropDownClasses();
    // "New Variable" and "Edit Variable" edit the row's caption in place;
    // "Delete Variable" asks first.
    void NewVariable();
    void EditVariable();
    void DeleteVariable();
    // "Var Value": the object picker for the selected variable; the chosen
    // object goes to SetVariableValue.
    void VarValue();
    // The chosen object of a variable (the explorer's picker calls it).
    void SetVariableValue(const std::string& name, int objectID);

    // Before the program ends: each changed class is saved or dropped as
    // the user answers, and the open classes close; false on Cancel, with
    // the classes not yet answered still open.
    bool SaveOrDropUnsavedWork() override;

protected:
    void DoShow() override;
    void DoHide() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    // IClassEditorView
    void CommitEditBuffer() override;
    void ClassShown(TMyObjText* objText) override;
    void ClassListChanged() override;
    void AllClassesClosed() override;
    void ProcedureGroupsRenamed(TMyObjText* objText) override;
    void ShowBusy(bool on) override;
    TSaveAnswer AskSave(const std::string& question) override;
    bool Confirm(const std::string& question) override;
    void ShowError(const std::string& text) override;

    void ShowProc(void* data);
    // "New Procedure", "Delete Procedure" and "Save" for the current class
    // and the node "Delete Procedure" would take.
    void UpdateProcActions(platform::ui::TTreeNode* node);
    platform::ui::TTreeNode* AddProcNode(TFunctionRec* rec);
    void FillVariables(TMyObjText* objText);
    // The variable of a row of the list; -1 for a row not yet named.
    int VariableIndex(const platform::ui::TListItem* item) const;
    void UpdateStatus();
    void EditorStatusChanged();
    void ShowClassDesigner(TMyObjText* objText);
    void VariableNamed(platform::ui::TListItem* item, std::string& name);
    void VariableNotNamed(platform::ui::TListItem* item);

    std::unique_ptr<TClassEditorCore> m_core;
    std::unique_ptr<platform::editor::TSynHighlighter> m_highlighter;
    void* m_currentProc = nullptr;
    std::unique_ptr<platform::ui::TBusyCursor> m_busy;
    // The node the tree's menu was last opened on.
    platform::ui::TTreeNode* m_popupNode = nullptr;
    bool m_filling = false;
    // Given its first place (when the user has kept none).
    bool m_placed = false;
    // The row of a variable whose name is being typed; not a variable yet.
    platform::ui::TListItem* m_newVariable = nullptr;
    // The script language's help, which F1 searches by keyword.
    std::string m_helpFile;
};

// The one class editor, nullptr until made.
TfmOvEditor*& fmOvEditor();

} // namespace orv::repository::designer
