/*
 * Shows a modal dialog for a registered table's properties: which column plays each role, the item
 * generator, notes and, within a master, the owner column and the export flag. Load reads the
 * properties, fills every role list from the table's columns and has m_ask remember the controls.
 * Choice copies the loaded properties and overwrites only the edited ones, and btOKClick saves
 * that copy. EditTableProperties makes a fresh dialog for each call and frees it on return.
 */
#include "config/rules/TfmEditTableProp.h"

#include "config/rules/ConfigControls.h"
#include "core/Tdm.h"
#include "core/AskOnClose.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"

#include <memory>

using namespace orv::platform;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;

namespace orv::config::rules {

ORV_IMPLEMENT_CLASS(TfmEditTableProp, core::TfmT2Def)

void TfmEditTableProp::DeclareProperties(component::TPropertyTable<TfmEditTableProp>&) {}

namespace {

// Role columns are chosen from the table's columns: a list with a blank
// first entry for "none".
void FillColumns(TComboBox* c, const std::vector<std::string>& names, const std::string& current)
{
    c->Items()->Clear();
    c->Items()->Add("");
    for (const std::string& n : names)
        c->Items()->Add(n);
    // A current column that is not listed selects the blank entry. For example, with columns
    // {"ID","CODE"} the items are "", "ID", "CODE", so "CODE" selects index 2 and "" selects index
    // 0.
    c->SetItemIndex(c->Items()->List().IndexOf(current) >= 0 ? c->Items()->List().IndexOf(current) : 0);
}

} // namespace

TfmEditTableProp::TfmEditTableProp(TComponent* owner) : core::TfmT2Def(owner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 380, 300);
    pc = Place<TPageControl>(this, this, "pc", 8, 8, 364, 240);
    tsObject = AddPage(this, pc, "tsObject", "As Object");
    tsItem = AddPage(this, pc, "tsItem", "As Item");
    tsNotes = AddPage(this, pc, "tsNotes", "Notes");
    // Returns the label together with the combo, so the language and owner rows can enable both at
    // once.
    auto combo = [&](TTabSheet* page, const std::string& name, const std::string& caption, int top,
                     TComboBoxStyle style = csDropDownList) {
        TLabel* l = StaticText(this, page, caption, 8, top, 130);
        auto* c = Place<TComboBox>(this, page, name, 140, top, 200, 21);
        c->SetStyle(style);
        return std::make_pair(l, c);
    };
    cbID = combo(tsObject, "cbID", "Object Identifier", 8).second;
    cbGID = combo(tsObject, "cbGID", "Object group", 34).second;
    cbFlags = combo(tsObject, "cbFlags", "Flags", 60).second;
    cbDate = combo(tsObject, "cbDate", "Date", 86).second;
    cbNumber = combo(tsObject, "cbNumber", "Number", 112).second;
    std::tie(lbLangID, cbLangID) = combo(tsObject, "cbLangID", "Language switch", 138);
    cbRecursive = Place<TCheckBox>(this, tsObject, "cbRecursive", 140, 166, 200, 19);
    cbRecursive->SetCaption("Recursive manipulation");
    // Kept hidden. Its checked state is still loaded and saved through Recursive.
    cbRecursive->SetVisible(false);
    std::tie(lbRefObj, cbRefObj) = combo(tsItem, "cbRefObj", "Owner object", 8);
    cbItemID = combo(tsItem, "cbItemID", "Item Identifier", 34).second;
    // The generator list is editable, so a name that is not listed can be typed in.
    cbGenerator = combo(tsItem, "cbGenerator", "Item Generator", 60, csDropDown).second;
    cbNoExport = Place<TCheckBox>(this, tsItem, "cbNoExport", 140, 90, 200, 19);
    cbNoExport->SetCaption("Do not export");
    mmNotes = Place<TMemo>(this, tsNotes, "mmNotes", 0, 0, 356, 212);
    mmNotes->SetAlign(alClient);
    AddOkCancel(this, 210, 258, [this] { btOKClick(); }, btOK, btCancel);
    // The first callback reports whether the controls differ from what Remember stored. The second
    // saves as OK does, and counts only when btOKClick reached EndDialog(mrOk).
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return m_ask->ControlsChanged(); },
                                                   [this] {
                                                       btOKClick();
                                                       return ModalResult() == mrOk;
                                                   });
}

TfmEditTableProp::~TfmEditTableProp() = default;

void TfmEditTableProp::Load(const std::string& tableName, const std::string& masterName)
{
    // m_loaded keeps every property, those without a control too, so Choice carries them back
    // unchanged.
    m_loaded = LoadTableProperties(*core::dm, tableName, masterName);
    const TTableProperties& p = m_loaded;
    SetCaption("Table property : " + tableName);
    FillColumns(cbID, p.Columns, p.FieldID);
    FillColumns(cbGID, p.Columns, p.FieldGID);
    FillColumns(cbFlags, p.Columns, p.FieldFlags);
    FillColumns(cbDate, p.Columns, p.FieldDate);
    FillColumns(cbNumber, p.Columns, p.FieldNumber);
    FillColumns(cbLangID, p.Columns, p.FieldLangID);
    FillColumns(cbRefObj, p.Columns, p.FieldRefObj);
    FillColumns(cbItemID, p.Columns, p.FieldItemID);
    cbGenerator->Items()->Clear();
    for (const std::string& g : p.Generators)
        cbGenerator->Items()->Add(g);
    cbGenerator->SetText(p.ItemGenerator);
    mmNotes->SetText(p.Notes);
    cbRecursive->SetChecked(p.Recursive);
    // The language switch applies only when the table has a source table.
    const bool lang = !p.SourceTable.empty();
    lbLangID->SetEnabled(lang);
    cbLangID->SetEnabled(lang);
    for (TControl* c : std::initializer_list<TControl*>{lbRefObj, cbRefObj, cbNoExport})
        c->SetEnabled(p.HasTreeRow);
    cbNoExport->SetChecked(p.DoNotExport);
    pc->SetActivePage(tsObject);
    SetActiveControl(cbID);
    // Remembered last, after every control is filled, so loading itself never counts as a change.
    m_ask->Remember();
}

TTableProperties TfmEditTableProp::Choice() const
{
    TTableProperties p = m_loaded;
    p.FieldID = cbID->Text();
    p.FieldGID = cbGID->Text();
    p.FieldFlags = cbFlags->Text();
    p.FieldDate = cbDate->Text();
    p.FieldNumber = cbNumber->Text();
    p.FieldLangID = cbLangID->Text();
    p.FieldRefObj = cbRefObj->Text();
    p.FieldItemID = cbItemID->Text();
    p.ItemGenerator = cbGenerator->Text();
    p.Recursive = cbRecursive->Checked();
    p.DoNotExport = cbNoExport->Checked();
    // A memo with no lines gives an empty string.
    p.Notes = mmNotes->Lines()->Count() == 0 ? std::string() : mmNotes->Text();
    return p;
}

void TfmEditTableProp::btOKClick()
{
    const TTableProperties p = Choice();
    // Asked before the save, so that a refused rebuild takes the
    // properties back with it.
    bool rebuild = false;
    // Asked only when OffersTriggerRebuild accepts the choice. Answering No still saves the
    // properties, without a rebuild.
    if (OffersTriggerRebuild(p))
        rebuild = TDialogService::MessageDlg("Are you want to recompile " + p.TableName + " table triggers?",
                                             mtConfirmation, mbYesNo) == mrYes;
    // If this throws, EndDialog is skipped and the dialog stays open.
    SaveTableProperties(*core::dm, p, rebuild);
    // A modal window ends with its result; Close would turn it into Cancel.
    EndDialog(mrOk);
}

bool EditTableProperties(const std::string& tableName, const std::string& masterName)
{
    // A new dialog for each call, freed by unique_ptr when the function returns.
    std::unique_ptr<TfmEditTableProp> dialog(new TfmEditTableProp(&Application()));
    dialog->Load(tableName, masterName);
    return dialog->ShowModal() == mrOk;
}

} // namespace orv::config::rules
