/*
 * Builds and drives two filter editors: a modal dialog that creates a filter or edits its title,
 * visual class and translations, and a pane whose grid edits a filter's items and their stored
 * values for a chosen group link and user. The dialog is one shared instance made by FilterDialog,
 * and each entry point calls Prepare before ShowModal; Prepare records the shown title and class
 * so that Typed can tell later edits. Translations are read only when their page is opened and are
 * saved inside SaveFilter's callback. The pane reaches the items data set of TFilterItems through
 * DataSource2; ShowFilter fills its lists and HideFilter posts and closes them.
 */
#include "config/rules/TfmEditFilter.h"

#include "config/rules/ConfigControls.h"
#include "core/Tdm.h"
#include "objects/KsControls.h"
#include "objects/explorer/TranslateScroll.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/Strings.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"

using namespace orv::platform;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;

namespace orv::config::rules {

ORV_IMPLEMENT_CLASS(TfmEditFilter, core::TfmT2Def)
ORV_IMPLEMENT_CLASS(TfrConfigFilter, ui::TFrame)

void TfmEditFilter::DeclareProperties(component::TPropertyTable<TfmEditFilter>&) {}
void TfrConfigFilter::DeclareProperties(component::TPropertyTable<TfrConfigFilter>&) {}

namespace {

// The shared dialog; its destructor resets this to null, so FilterDialog builds a new one after
// the old one is freed.
TfmEditFilter* g_filterDialog = nullptr;

} // namespace

TfmEditFilter::TfmEditFilter(TComponent* owner) : core::TfmT2Def(owner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 400, 260);
    pc = Place<TPageControl>(this, this, "pc", 8, 8, 384, 200);
    tsGeneral = AddPage(this, pc, "tsGeneral", "General");
    tsTranslate = AddPage(this, pc, "tsTranslate", "Translate");
    StaticText(this, tsGeneral, "Table", 8, 8, 100);
    edTable = Place<TEdit>(this, tsGeneral, "edTable", 110, 8, 250, 21);
    // The table is set by the caller for a new filter, or by Prepare from the stored filter; it is
    // shown here and cannot be edited.
    edTable->SetReadOnly(true);
    StaticText(this, tsGeneral, "Filter title", 8, 36, 100);
    edTitle = Place<TEdit>(this, tsGeneral, "edTitle", 110, 36, 250, 21);
    StaticText(this, tsGeneral, "Visual class", 8, 64, 100);
    cbClass = Place<TComboBox>(this, tsGeneral, "cbClass", 110, 64, 250, 21);
    StaticText(this, tsGeneral, "Hard code", 8, 92, 100);
    edHardCode = Place<TEdit>(this, tsGeneral, "edHardCode", 110, 92, 100, 21);
    // Prepare writes the filter's id here in edit mode and empties it for a new filter.
    edHardCode->SetReadOnly(true);
    Translate = Place<objects::TSysTranslateScroll>(this, tsTranslate, "Translate", 0, 0, 376, 172);
    Translate->SetAlign(alClient);
    // Translations are loaded the first time the Translate page is opened after a Clear. They get
    // m_filterId, which is -1 for a new filter, and m_new.
    pc->OnChange.Set([this](TObject*) {
        if (pc->ActivePage() == tsTranslate && !Translate->Loaded_())
            Translate->LoadTranslations(m_filterId, m_new, "Class");
    });
    AddOkCancel(this, 232, 222, [this] { btOKClick(); }, btOK, btCancel);
    // The button drops what was typed; Esc and the title bar's X ask.
    btCancel->SetCancel(false);
    // m_dropped is set before EndDialog, so OnCloseQuery lets the dialog go without asking about
    // typed changes.
    btCancel->OnClick.Set([this](TObject*) {
        m_dropped = true;
        EndDialog(mrCancel);
    });
    // OK and the Cancel button close at once. Esc and the title bar's X go to SaveOrDropTyped,
    // which asks only when something was typed.
    OnCloseQuery.Set([this](TObject*, bool& canClose) {
        canClose = ModalResult() == mrOk || m_dropped || SaveOrDropTyped();
    });
}

bool TfmEditFilter::Typed() const
{
    // Title and class are compared with the texts Prepare recorded, so typing the same text back
    // counts as no change. The translation scroll reports its own changes.
    return edTitle->Text() != m_shownTitle || cbClass->Text() != m_shownClass || Translate->AnyModified();
}

bool TfmEditFilter::SaveOrDropTyped()
{
    // Nothing typed: the dialog may close without a question.
    if (!Typed())
        return true;
    switch (TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel)) {
    // Guarded gives false when btOKClick throws, so a refused save keeps the dialog open. On
    // success btOKClick has already ended it with mrOk.
    case mrYes: return Guarded([this] { btOKClick(); });
    case mrNo: return true;
    // Cancel, or any other answer, keeps the dialog open.
    default: return false;
    }
}

bool TfmEditFilter::DoKeyDown(int& key, TShiftState shift)
{
    // Only a bare Esc is taken. It is swallowed and turned into Close, so it passes through
    // OnCloseQuery and may ask. Any other key, or Esc with a modifier, goes to the base form.
    if (key == VK_ESCAPE && shift == 0) {
        key = 0;
        Close();
        return true;
    }
    return core::TfmT2Def::DoKeyDown(key, shift);
}

TfmEditFilter::~TfmEditFilter()
{
    if (g_filterDialog == this)
        g_filterDialog = nullptr;
}

void TfmEditFilter::Prepare(int filterId, bool isNew)
{
    // Must run before every ShowModal because the dialog is reused. It resets m_dropped and drops
    // loaded translations. The shown title and class are recorded last, after the fields are
    // filled, so Typed starts out false.
    m_new = isNew;
    // A new filter always carries id -1 into SaveFilter, whatever id was passed. For example,
    // EditFilterDialog passes any negative id as it came.
    m_filterId = isNew ? -1 : filterId;
    m_dropped = false;
    Translate->Clear();
    if (isNew) {
        SetCaption("Create Filter");
        for (TControl* c : std::initializer_list<TControl*>{edTitle, cbClass, edTable, edHardCode})
            c->SetText("");
    } else {
        SetCaption("Filter Properties");
        // Reads the stored filter through the shared data module core::dm.
        const TFilterDef f = LoadFilter(*core::dm, filterId);
        edTitle->SetText(f.Title);
        cbClass->SetText(f.ClassName);
        edTable->SetText(f.TableName);
        // The hard code is the filter id itself, written as decimal text.
        edHardCode->SetText(std::to_string(filterId));
    }
    m_shownTitle = edTitle->Text();
    m_shownClass = cbClass->Text();
}

void TfmEditFilter::btOKClick()
{
    // Builds the definition from the fields with the current id, which is -1 when new. The id
    // SaveFilter returns replaces m_filterId, so FilterID gives the new filter's id after a
    // create.
    TFilterDef f;
    f.ID = m_filterId;
    f.TableName = edTable->Text();
    f.Title = edTitle->Text();
    f.ClassName = cbClass->Text();
    // Translations are saved only when their page was loaded, and under the id SaveFilter hands to
    // the callback.
    m_filterId = SaveFilter(*core::dm, f, [this](int id) {
        if (Translate->Loaded_())
            Translate->SaveTranslations("KSN$FILTER", id);
    });
    // A modal window ends with its result; Close would turn it into Cancel.
    EndDialog(mrOk);
}

void TfmEditFilter::DoShow()
{
    // Each showing starts on the General page with the focus in the title, whatever page was open
    // last time.
    core::TfmT2Def::DoShow();
    pc->SetActivePage(tsGeneral);
    SetActiveControl(edTitle);
}

void TfmEditFilter::DoHide()
{
    // Loaded translations are dropped on hide, so the next use reads them afresh.
    Translate->Clear();
    core::TfmT2Def::DoHide();
}

TfmEditFilter& FilterDialog()
{
    // Created on first call with the application as owner, then reused by every entry point below.
    if (!g_filterDialog)
        g_filterDialog = new TfmEditFilter(&Application());
    return *g_filterDialog;
}

int CreateFilter(const std::string& tableName)
{
    TfmEditFilter& d = FilterDialog();
    d.Prepare(-1, true);
    // Set after Prepare, because Prepare empties edTable in new mode.
    d.edTable->SetText(tableName);
    // Gives 0 on any result but mrOk. Otherwise it gives the id btOKClick stored from SaveFilter.
    return d.ShowModal() == mrOk ? d.FilterID() : 0;
}

bool EditFilter(int filterId)
{
    TfmEditFilter& d = FilterDialog();
    d.Prepare(filterId, false);
    return d.ShowModal() == mrOk;
}

bool EditFilterDialog(int filterId, const std::string& tableName, int& savedId, std::string& title)
{
    TfmEditFilter& d = FilterDialog();
    // A negative id means create: the table name is used, and Prepare turns the id into -1.
    const bool isNew = filterId < 0;
    d.Prepare(filterId, isNew);
    if (isNew)
        d.edTable->SetText(tableName);
    if (d.ShowModal() != mrOk)
        return false;
    savedId = d.FilterID();
    // Read after ShowModal from the shared dialog, which stays alive once hidden.
    title = d.edTitle->Text();
    return true;
}

// ------------------------------------------------------------ filter pane

TfrConfigFilter::TfrConfigFilter(TComponent* owner)
    : ui::TFrame(owner), m_items(std::make_unique<TFilterItems>(*core::dm))
{
    SetBounds(0, 0, 640, 360);
    // The grid reads m_items's items data set through this source. The destructor unbinds it
    // before m_items is destroyed.
    DataSource2 = new data::TDataSource(this);
    DataSource2->SetDataSet(&m_items->Items());
    auto* top = Place<TPanel>(this, this, "pnTop", 0, 0, 640, 30);
    top->SetAlign(alTop);
    top->SetCaption("");
    StaticText(this, top, "Group", 4, 4, 44);
    cbGroup = Place<TComboBox>(this, top, "cbGroup", 50, 4, 300, 21);
    cbGroup->SetStyle(csDropDownList);
    StaticText(this, top, "User", 360, 4, 40);
    cbUser = Place<TComboBox>(this, top, "cbUser", 400, 4, 200, 21);
    cbUser->SetStyle(csDropDownList);
    // Both lists share one handler. A change in either one posts the typed row and switches the
    // items to the chosen pair.
    cbGroup->OnChange.Set([this](TObject*) { cbGroupChange(); });
    cbUser->OnChange.Set([this](TObject*) { cbGroupChange(); });
    grid = Place<grid::TDBGrid>(this, this, "grid", 0, 30, 640, 330);
    grid->SetAlign(alClient);
    grid->SetDataSource(DataSource2);
    // Later code finds columns by position. ShowFilter fills the pick list of index 2, FIELDNAME,
    // so this order must hold.
    AddColumn(grid, "VARPOSITION", "#", 2);
    AddColumn(grid, "TITLE", "Title", 20);
    AddColumn(grid, "FIELDNAME", "Field Name", 15);
    AddColumn(grid, "TABLEALIAS", "Alias", 5);
    AddColumn(grid, "SOURCENAME", "Source Name", 15);
    AddColumn(grid, "FORUSER", "Per user");
    AddColumn(grid, "READONLY", "ReadOnly");
    AddColumn(grid, "REQUIRED", "Required");
    grid::TColumn* type = AddColumn(grid, "VARTYPE", "Type", 10);
    for (const char* t : {"String", "DateTime", "Object", "Numeric"})
        type->PickList().Add(t);
    grid::TColumn* op = AddColumn(grid, "XOPERATOR", "Operation", 10);
    for (const char* o : {"=", "<>", ">=", "<=", "Like"})
        op->PickList().Add(o);
    grid::TColumn* limit = AddColumn(grid, "GIDTITLE", "Limit Group", 20);
    limit->SetButtonStyle(grid::ebsEllipsis);
    limit->OnEditButtonDown.Set([this](TObject*, bool& handled) {
        // handled is set and the limit-group picker opens through gridEditButtonClick.
        handled = true;
        gridEditButtonClick("GIDTITLE");
    });
    AddColumn(grid, "IS_DROPDOWN", "DropDown");
    grid::TColumn* value = AddColumn(grid, "XDATA", "Value", 20);
    value->OnEditButtonDown.Set([this](TObject*, bool& handled) {
        handled = true;
        gridEditButtonClick("XDATA");
    });
    // Only an object item's value is picked; the others are typed.
    DataSource2->OnDataChange = [this, value](data::TDataSource*, data::TField*) {
        data::TDataSet& d = m_items->Items();
        // Runs on every data change, scrolling included. The value column gets an ellipsis only
        // when the current row's VARTYPE is "O". An inactive or empty data set gets none.
        const bool object = d.Active() && !d.IsEmpty() && d.FieldByName("VARTYPE").AsString() == "O";
        value->SetButtonStyle(object ? grid::ebsEllipsis : grid::ebsNone);
    };
    // Hidden until ShowFilter.
    SetVisible(false);
}

// Unbinds the source before m_items, and the data set it owns, is destroyed.
TfrConfigFilter::~TfrConfigFilter() { DataSource2->SetDataSet(nullptr); }

bool TfrConfigFilter::SaveOrDropUnsavedWork()
{
    // With no active items nothing can be in edit. Otherwise PostOrDropRow handles the row,
    // titling its question with the host form's caption or "Filter".
    if (!m_items->Items().Active())
        return true;
    return PostOrDropRow(grid, HostForm ? HostForm->Caption() : std::string("Filter"), "Close the program without it?");
}

bool TfrConfigFilter::PostOrSay() { return rules::PostOrSay(grid); }

void TfrConfigFilter::ShowFilter(int filterId)
{
    // A row still in edit from the previous filter is dealt with before the items switch.
    PostOrSayAndDrop(grid);
    SetVisible(true);
    const std::string title = m_items->ShowFilter(filterId);
    // The status bar is written only when it exists and has at least two panels.
    if (StatusBar && StatusBar->Panels()->Count() >= 2) {
        StatusBar->Panels()->Items(0)->SetText("FILTER");
        StatusBar->Panels()->Items(1)->SetText(title);
    }
    // Only the texts go into the combo. The ids stay in the TChoiceList, and cbGroupChange maps an
    // index back to them, so the order must match. Entry 0 is selected, which cbGroupChange reads
    // as no link or no user.
    auto fill = [](TComboBox* c, const TChoiceList& list) {
        c->Items()->Clear();
        for (const auto& [text, id] : list)
            c->Items()->Add(text);
        c->SetItemIndex(0);
    };
    fill(cbGroup, m_items->GroupLinks());
    fill(cbUser, m_items->Users());
    // Index 2 is FIELDNAME, by the constructor's column order.
    grid::TColumn* field = grid->Columns()->Items(2);
    field->PickList().Clear();
    for (const std::string& n : m_items->FieldNames())
        field->PickList().Add(n);
}

void TfrConfigFilter::HideFilter()
{
    // Every status panel is cleared, even when the pane is already hidden.
    if (StatusBar)
        for (int i = 0; i < StatusBar->Panels()->Count(); ++i)
            StatusBar->Panels()->Items(i)->SetText("");
    // Only a shown pane posts its row and closes its items, so a second call does no more than
    // clear the status bar.
    if (Visible()) {
        PostOrSayAndDrop(grid);
        m_items->HideFilter();
        SetVisible(false);
    }
}

void TfrConfigFilter::cbGroupChange()
{
    // The new indexes are read first. The row typed under the previous choice is then posted, and
    // the items move only where link or user differ from the current ones.
    const int g = cbGroup->ItemIndex(), u = cbUser->ItemIndex();
    const TChoiceList& links = m_items->GroupLinks();
    const TChoiceList& users = m_items->Users();
    // The typed value belongs to the group and user shown until now: it is
    // stored for them first. A refused item keeps them chosen, the row in
    // edit.
    try {
        if (m_items->Items().Active())
            grid->PostRow(true);
    } catch (...) {
        // Searches from entry 1, since entry 0 stands for none. An id that is not listed falls
        // back to 0.
        const auto indexOf = [](const TChoiceList& list, int id) {
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i].second == id)
                    return static_cast<int>(i);
            return 0;
        };
        // An owner equal to the filter itself counts as no link and is shown as entry 0. For
        // example, with FilterID 7 and ValueOwner 7, Group goes back to its first entry.
        const int owner = m_items->ValueOwner() == m_items->FilterID() ? 0 : m_items->ValueOwner();
        cbGroup->SetItemIndex(owner ? indexOf(links, owner) : 0);
        cbUser->SetItemIndex(m_items->ValueUser() ? indexOf(users, m_items->ValueUser()) : 0);
        // Rethrown so that the refusal is reported; the items stay on the previous choice.
        throw;
    }
    // Index 0, or one outside the list, gives id 0. For example, g = 2 takes links[2].second.
    const int link = g > 0 && g < static_cast<int>(links.size()) ? links[static_cast<size_t>(g)].second : 0;
    const int user = u > 0 && u < static_cast<int>(users.size()) ? users[static_cast<size_t>(u)].second : 0;
    // Uses the same rule as the catch, so picking entry 0 while the filter owns the values reloads
    // nothing.
    if (link != (m_items->ValueOwner() == m_items->FilterID() ? 0 : m_items->ValueOwner()))
        m_items->SetOwner(link);
    if (user != m_items->ValueUser())
        m_items->SetUser(user);
}

void TfrConfigFilter::gridEditButtonClick(const std::string& field)
{
    data::TDataSet& d = m_items->Items();
    // Without a current row neither picker opens.
    if (!d.Active() || d.IsEmpty())
        return;
    if (field == "GIDTITLE") {
        // The limit group is picked among objects or folders, starting at the row's GID, and
        // stored by PickLimitGroup.
        objects::SelectObjectForField(
            HostForm, "GID", d.FieldByName("GID").AsInteger(), 0,
            [this](TObject*, int id, const std::string&) { m_items->PickLimitGroup(id); },
            objects::TPickKind::ObjectOrFolder, {"EDIT_FILTERITEM_GROUP", true});
    } else if (d.FieldByName("VARTYPE").AsString() == "O") {
        // The value picker opens only for an object item. It starts at the row's OBJID within its
        // GID; for other types the click does nothing.
        objects::SelectObjectForField(
            HostForm, "OBJID", d.FieldByName("OBJID").AsInteger(), d.FieldByName("GID").AsInteger(),
            [this](TObject*, int id, const std::string&) { m_items->PickValueObject(id); },
            objects::TPickKind::ObjectOrFolder, {"EDIT_FILTERITEM_OBJECT"});
    }
}

} // namespace orv::config::rules
