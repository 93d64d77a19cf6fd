/*
 * The dialog for inserting or editing a view. Prepare sets the mode, the view id and the master,
 * fills the table choices and clears the state from any earlier showing. DoShow then either loads
 * the view through TViewService or blanks the controls; the Link tab with owner field, default
 * group and overload style is shown only when the view has a non-zero LinkToView. btOKClick packs
 * the controls into a TViewEdit for TViewService::SaveView. Translations load on the first visit
 * to the Translate tab and are cleared on close.
 */
#include "config/tables/TfmEditView.h"

#include "config/tables/MasterService.h"
#include "config/tables/ViewService.h"
#include "core/ColumnLength.h"
#include "core/Tdm.h"
#include "core/AskOnClose.h"
#include "objects/explorer/TranslateScroll.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/UpDown.h"

namespace orv::config::tables {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Trim;
using component::TObject;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfmEditView, TForm)

TfmEditView::TfmEditView(component::TComponent* owner) : TForm(owner)
{
    CreateComponents();
    // The first callback reports whether anything changed since DoShow; the second acts as OK when
    // the user keeps the changes on closing, and returns true only when btOKClick reached mrOk.
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return Typed(); }, [this] {
        // As OK, which a missing description keeps disabled.
        if (!btOK->Enabled()) {
            pc->SetActivePage(tsGeneral);
            SetActiveControl(edTitle);
            return false;
        }
        btOKClick();
        return ModalResult() == mrOk;
    });
}

TfmEditView::~TfmEditView() = default;

// ControlsChanged compares against the snapshot Remember takes at the end of DoShow; edits on the
// Translate tab count as changes too.
bool TfmEditView::Typed() const { return m_ask->ControlsChanged() || Translations->AnyModified(); }

void TfmEditView::CreateComponents()
{
    SetCaption("View properties");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 400, 330);
    platform::ui::TDialogButtons buttons = platform::ui::AddDialogButtons(this, 232);
    btOK = buttons.ok;
    btCancel = buttons.cancel;
    btOK->OnClick.Set([this](TObject*) { btOKClick(); });

    pc = new TPageControl(this);
    pc->SetParent(this);
    pc->SetAlign(alClient);
    // Each call adds one tab, so General, Link information and Translate keep this order.
    auto sheet = [&](const char* caption) { return platform::ui::AddTabSheet(this, pc, caption); };
    tsGeneral = sheet("&General");
    tsLink = sheet("Link information");
    tsTranslate = sheet("&Translate");
    pc->OnChange.Set([this](TObject*) { pcChange(); });

    int top = 12;
    TTabSheet* page = tsGeneral;
    // Places a label and its control at the current top and moves down 30 pixels, so the fifth row
    // (Table) sits at 12 + 4 * 30 = 132. Read-only only affects edits, which then take the
    // button-face colour.
    auto row = [&](const char* caption, TWinControl* c, bool readOnly) {
        auto* l = new TLabel(this);
        l->SetParent(page);
        l->SetCaption(caption);
        l->SetBounds(8, top + 3, 100, 16);
        c->SetParent(page);
        c->SetBounds(112, top, 260, 21);
        if (auto* e = dynamic_cast<TEdit*>(c); e && readOnly) {
            e->SetReadOnly(true);
            e->SetColor(clBtnFace);
        }
        top += 30;
    };
    row("Hard code", edHardCode = new TEdit(this), true);
    row("System name", edName = new TEdit(this), false);
    row("Description", edTitle = new TEdit(this), false);
    row("Position", edPosition = new TEdit(this), false);
    row("Table", cbTables = new TComboBox(this), false);
    // The arrows use the same -2000000..2000000 range that Position accepts, so stepping never
    // yields a value OK refuses.
    udPosition = new TUpDown(this);
    udPosition->SetMin(-2000000);
    udPosition->SetMax(2000000);
    udPosition->SetAssociate(edPosition);
    // UpdateOK looks at edTitle alone.
    edTitle->OnChange.Set([this](TObject*) { UpdateOK(); });
    cbTables->OnChange.Set([this](TObject*) { cbTablesChange(); });

    // The Link tab's rows start again at the top of their own page.
    top = 12;
    page = tsLink;
    row("Hard code", edLinkCode = new TEdit(this), true);
    row("System name", edLinkName = new TEdit(this), true);
    row("Description", edLinkTitle = new TEdit(this), true);
    row("Master name", edLinkMaster = new TEdit(this), true);
    row("Owner field", cbRefObj = new TComboBox(this), false);
    row("Default group", cbDefGroup = new TComboBox(this), false);
    row("Overload style", cbStyle = new TComboBox(this), false);
    // Drop-down lists accept only list entries, so ItemIndex always lines up with m_groups and
    // m_styles.
    cbDefGroup->SetStyle(csDropDownList);
    cbStyle->SetStyle(csDropDownList);
    edLinkTitle->OnChange.Set([this](TObject*) { UpdateOK(); });
    edLinkMaster->OnChange.Set([this](TObject*) { UpdateOK(); });

    Translations = new objects::TSysTranslateScroll(this);
    Translations->SetParent(tsTranslate);
    Translations->SetAlign(alClient);
}

void TfmEditView::UpdateOK()
{
    // A description of only spaces trims to empty and keeps OK disabled.
    btOK->SetEnabled(!Trim(edTitle->Text()).empty());
}

int TfmEditView::Position() const
{
    // Empty counts as 0; " 15 " gives 15, while "abc" or "3000000" throws, and that throw leaves
    // btOKClick before anything is saved.
    const std::string text = Trim(edPosition->Text());
    if (text.empty())
        return 0;
    int value = 0;
    if (!base::TryWholeNumber(text, -2000000, 2000000, value))
        throw base::Exception("The position must be a whole number from -2000000 to 2000000.");
    return value;
}

void TfmEditView::Prepare(bool isEdit, int viewID, const std::string& masterName)
{
    // Must run before the dialog shows, because DoShow reads IsEdit, ViewID and MasterName.
    // LinkToView and SavedViewID are reset so nothing carries over from an earlier showing.
    SetCaption(isEdit ? "View Properties" : "Insert View");
    IsEdit = isEdit;
    ViewID = viewID;
    MasterName = masterName;
    LinkToView = 0;
    SavedViewID = 0;
    cbTables->Items()->Clear();
    cbTables->SetText("");
    for (const std::string& name : TViewService(*core::dm).TableChoices(masterName))
        cbTables->Items()->Add(name);
    core::LimitToColumn(*edName, *core::dm->qeRead, "KSN$TABLEVIEW", "VIEWNAME");
    core::LimitToColumn(*edTitle, *core::dm->qeRead, "KSN$TRANSLATE_SYS", "TITLE");
    edPosition->SetText("0");
    // New mode starts with OK disabled until a description is typed; DoShow recomputes it anyway.
    btOK->SetEnabled(isEdit);
}

void TfmEditView::DoShow()
{
    TViewService service(*core::dm);
    if (IsEdit) {
        cbDefGroup->Items()->Clear();
        const TViewData d = service.ReadView(ViewID);
        const bool linked = d.LinkToView != 0;
        LinkToView = d.LinkToView;
        edHardCode->SetText(std::to_string(ViewID));
        edName->SetText(d.ViewName);
        edLinkName->SetText(d.LinkName);
        edLinkTitle->SetText(d.LinkTitle);
        edPosition->SetText(std::to_string(d.ViewPos));
        // A linked view shows the table of the view it links to, and that table cannot be changed.
        cbTables->SetText(linked ? d.LinkTable : d.TableName);
        cbTables->SetEnabled(!linked);
        cbRefObj->SetText(d.FieldRefObj);
        for (TWinControl* c : {static_cast<TWinControl*>(cbRefObj), static_cast<TWinControl*>(cbDefGroup),
                               static_cast<TWinControl*>(cbStyle)})
            c->SetEnabled(linked);
        tsLink->SetTabVisible(linked);
        edLinkCode->SetText(std::to_string(d.LinkToView));
        edLinkMaster->SetText(d.LinkMaster);
        cbStyle->Items()->Clear();
        // The blank first entry means no style, so m_styles[i] is combo entry i + 1.
        cbStyle->Items()->Add("");
        m_styles.clear();
        if (linked) {
            cbRefObj->Items()->Clear();
            for (const std::string& name : TMasterService(*core::dm).FieldNames(cbTables->Text()))
                cbRefObj->Items()->Add(name);
            FillDefaultGroups(cbTables->Text());
            // Selects the group whose id matches the stored one; if several match, the last one
            // wins.
            for (size_t i = 0; i < m_groups.size(); ++i)
                if (m_groups[i].second == d.DefaultGroup)
                    cbDefGroup->SetItemIndex(static_cast<int>(i));
            m_styles = service.Styles(d.LinkMaster);
            for (size_t i = 0; i < m_styles.size(); ++i) {
                cbStyle->Items()->Add(m_styles[i].first);
                if (m_styles[i].second == d.StyleID)
                    cbStyle->SetItemIndex(static_cast<int>(i) + 1);
            }
            // A linked view opens on the Link tab with the focus on the owner field.
            pc->SetActivePage(tsLink);
            SetActiveControl(cbRefObj);
        } else {
            // An unlinked view with a table gets its owner field from the tree rather than the
            // stored value.
            if (!cbTables->Text().empty())
                FillOwnerFieldFromTree();
            cbStyle->SetItemIndex(0);
            pc->SetActivePage(tsGeneral);
            SetActiveControl(edTitle);
        }
        // The description comes from the translations, not from the view's data.
        std::string title;
        Translations->GetTitle(ViewID, title);
        edTitle->SetText(title);
    } else {
        // New mode has no id to show yet, because ViewID holds the parent view.
        for (TEdit* e : {edName, edTitle, edHardCode})
            e->SetText("");
        cbRefObj->SetText("");
        cbDefGroup->Items()->Clear();
        cbStyle->Items()->Clear();
        for (TWinControl* c : {static_cast<TWinControl*>(cbRefObj), static_cast<TWinControl*>(cbDefGroup),
                               static_cast<TWinControl*>(cbStyle)})
            c->SetEnabled(false);
        cbTables->SetEnabled(true);
        tsLink->SetTabVisible(false);
        pc->SetActivePage(tsGeneral);
        SetActiveControl(edName);
    }
    // Runs after the title is filled, so OK reflects the loaded description.
    UpdateOK();
    TForm::DoShow();
    // Taken after everything above is filled, so only what the user changes afterwards counts as
    // typed.
    m_ask->Remember();
}

void TfmEditView::DoClose(TCloseAction& action)
{
    // The next showing reads the translations again.
    Translations->Clear();
    TForm::DoClose(action);
}

void TfmEditView::FillOwnerFieldFromTree()
{
    cbRefObj->SetText(TViewService(*core::dm).OwnerFieldFromTree(MasterName, cbTables->Text()));
}

// Choosing another table overwrites any owner field typed so far.
void TfmEditView::cbTablesChange()
{
    FillOwnerFieldFromTree();
}

void TfmEditView::FillDefaultGroups(const std::string& table)
{
    // Kept in the same order as the combo's entries, so ItemIndex picks the id.
    m_groups = TViewService(*core::dm).DefaultGroups(table);
    cbDefGroup->Items()->Clear();
    for (const auto& [text, id] : m_groups)
        cbDefGroup->Items()->Add(text);
}

void TfmEditView::pcChange()
{
    // Loads once per showing; DoClose clears the list so the next showing loads again.
    if (pc->ActivePage() == tsTranslate && !Translations->Loaded_())
        Translations->LoadTranslations(ViewID, !IsEdit, "");
}

void TfmEditView::btOKClick()
{
    TViewEdit e;
    e.IsEdit = IsEdit;
    e.ViewID = ViewID;
    e.Linked = LinkToView != 0;
    e.MasterName = MasterName;
    e.ViewName = edName->Text();
    e.Title = edTitle->Text();
    e.ViewPos = Position();
    e.TableName = cbTables->Text();
    e.FieldRefObj = cbRefObj->Text();
    const int group = cbDefGroup->ItemIndex();
    // Any index outside m_groups, such as -1 with nothing picked, stores group 0.
    e.DefaultGroup = group >= 0 && group < static_cast<int>(m_groups.size()) ? m_groups[group].second : 0;
    const int style = cbStyle->ItemIndex();
    // Index 0 (the blank) or -1 stores -1; index 2 stores m_styles[1].second.
    e.StyleID = style >= 1 && style <= static_cast<int>(m_styles.size()) ? m_styles[style - 1].second : -1;
    // Translations are saved only if their tab was opened, since an unloaded list holds no edits.
    const bool translated = Translations->Loaded_();
    // The callback gets the id the view was stored under, so a new view's translations attach to
    // its new id; SavedViewID keeps that id for the caller.
    SavedViewID = TViewService(*core::dm).SaveView(e, [this, translated](int saved) {
        if (translated)
            Translations->SaveTranslations("KSN$TABLEVIEW", saved);
    });
    // Reached only if SaveView returns; any throw above leaves the dialog open.
    SetModalResult(mrOk);
}

} // namespace orv::config::tables
