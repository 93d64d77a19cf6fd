/*
 * Builds the transaction-rules window for a folder and table, and a read-only view of the
 * generated trigger texts. TfmTableProp edits through TPostingRules. Its rules and variables data
 * sets feed two grids, field edits bound to the rules set show the current rule, and the trigger
 * texts are compared with what LoadTexts recorded. Each window is listed in g_rulesWindows while
 * open, so OpenTransactionRules reuses the window for the same folder and table. Closing frees a
 * window and unlists it. TriggerView is one shared window, made on first use.
 */
#include "config/rules/TfmTableProp.h"

#include "config/rules/ConfigControls.h"
#include "core/Tdm.h"
#include "objects/KsControls.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/editor/SourceEdit.h"
#include "platform/editor/SynHighlighter.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/UpDown.h"
#include "platform/ui/WinControl.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace orv::platform;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;

namespace orv::config::rules {

ORV_IMPLEMENT_CLASS(TfmTriggerView, core::TfmT2Def)
ORV_IMPLEMENT_CLASS(TfmTableProp, core::TfmT2Def)

void TfmTriggerView::DeclareProperties(component::TPropertyTable<TfmTriggerView>&) {}
void TfmTableProp::DeclareProperties(component::TPropertyTable<TfmTableProp>&) {}

namespace {

// Reset by the view's destructor, so TriggerView builds a new one after it is freed.
TfmTriggerView* g_triggerView = nullptr;
// Every rules window from construction until DoClose or destruction; OpenTransactionRules searches
// it.
std::vector<TfmTableProp*> g_rulesWindows;

// Makes a client-aligned SQL editor; callers set read-only and wrapping as needed.
editor::TSourceEdit* SqlEdit(TComponent* owner, TWinControl* parent, const std::string& name)
{
    auto* e = new editor::TSourceEdit(owner);
    e->SetName(name);
    e->SetParent(parent);
    e->SetAlign(alClient);
    // Highlighters keep no state of an edit: one serves every window.
    static editor::TSynSQLHighlighter sql;
    e->SetHighlighter(&sql);
    return e;
}

} // namespace

// ------------------------------------------------------------ trigger view

TfmTriggerView::TfmTriggerView(TComponent* owner) : core::TfmT2Def(owner)
{
    SetCaption("Trigger View");
    SetBounds(0, 0, 800, 600);
    SetWindowState(wsMaximized);
    auto* bottom = Place<TPanel>(this, this, "pnBottom", 0, 560, 800, 40);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("");
    btClose = Place<TButton>(this, bottom, "btClose", 710, 8, 80, 25);
    btClose->SetCaption("&Close");
    // Esc clicks Close, which ends the view with mrCancel.
    btClose->SetCancel(true);
    btClose->OnClick.Set([this](TObject*) {
        SetModalResult(mrCancel);
        Close();
    });
    pc = Place<TPageControl>(this, this, "pc", 0, 0, 800, 560);
    pc->SetAlign(alClient);
    // Page i shows text i, and SetTexts relies on the same order of the five trigger kinds.
    const char* pages[5] = {"Before Insert", "Before Update", "After Update", "Before Delete", "After Delete"};
    for (int i = 0; i < 5; ++i) {
        TTabSheet* t = AddPage(this, pc, "ts" + std::to_string(i), pages[i]);
        mm[i] = SqlEdit(this, t, "mm" + std::to_string(i));
        mm[i]->SetReadOnly(true);
        mm[i]->SetWordWrap(false);
    }
}

TfmTriggerView::~TfmTriggerView()
{
    if (g_triggerView == this)
        g_triggerView = nullptr;
}

void TfmTriggerView::SetTexts(const TTriggerTexts& t)
{
    const std::string* texts[5] = {&t.BeforeInsert, &t.BeforeUpdate, &t.AfterUpdate, &t.BeforeDelete,
                                   &t.AfterDelete};
    for (int i = 0; i < 5; ++i)
        mm[i]->SetText(*texts[i]);
    // Each new set of texts opens on the first page.
    pc->SetActivePageIndex(0);
}

TfmTriggerView& TriggerView()
{
    if (!g_triggerView)
        g_triggerView = new TfmTriggerView(&Application());
    return *g_triggerView;
}

// ------------------------------------------------------------ rules window

TfmTableProp::TfmTableProp(TComponent* owner)
    : core::TfmT2Def(owner), m_rules(std::make_unique<TPostingRules>(*core::dm))
{
    // Listed at once; DoClose and the destructor remove it.
    g_rulesWindows.push_back(this);
    SetCaption("Transactions Rules");
    SetBounds(0, 0, 640, 420);
    SetPosition(poScreenCenter);

    // dsPrvd feeds the rules grid and every rule edit; dsVars feeds the variables grid.
    dsPrvd = new data::TDataSource(this);
    dsPrvd->SetDataSet(&m_rules->Rules());
    dsVars = new data::TDataSource(this);
    dsVars->SetDataSet(&m_rules->Vars());

    // One menu serves every rule edit. FieldItemClick writes into whichever edit is its
    // PopupComponent.
    ppFields = new TPopupMenu(this);
    ppFields->SetName("ppFields");
    imFields = new TMenuItem(this);
    imFields->SetCaption("Fields");
    ppFields->Items()->Add(imFields);
    imOwner = new TMenuItem(this);
    imOwner->SetCaption("Owner");
    ppFields->Items()->Add(imOwner);

    auto* bottom = Place<TPanel>(this, this, "pnButtons", 0, 380, 640, 40);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("");
    auto button = [&](const std::string& name, const std::string& caption, int left) {
        auto* b = Place<TButton>(this, bottom, name, left, 8, 80, 25);
        b->SetCaption(caption);
        return b;
    };
    btView = button("btView", "View", 8);
    btApply = button("btApply", "Apply", 376);
    btOK = button("btOK", "&OK", 464);
    btCancel = button("btCancel", "&Cancel", 552);
    btView->OnClick.Set([this](TObject*) { btViewClick(); });
    btApply->OnClick.Set([this](TObject*) { btApplyClick(); });
    btOK->OnClick.Set([this](TObject*) { btOKClick(); });
    btCancel->OnClick.Set([this](TObject*) { btCancelClick(); });

    pc = Place<TPageControl>(this, this, "pc", 0, 0, 640, 380);
    pc->SetAlign(alClient);
    tsTransaction = AddPage(this, pc, "tsTransaction", "Transaction");
    tsProperties = AddPage(this, pc, "tsProperties", "Properties");
    tsVariables = AddPage(this, pc, "tsVariables", "Variables");
    tsGeneral = AddPage(this, pc, "tsGeneral", "General Calculation");
    tsGroup = AddPage(this, pc, "tsGroup", "Group Calculation");

    // Transaction: the rules and the current rule's texts.
    dgRules = Place<grid::TDBGrid>(this, tsTransaction, "dgRules", 4, 4, 250, 340);
    dgRules->SetDataSource(dsPrvd);
    AddColumn(dgRules, "NUMRULE", "#", 3);
    AddColumn(dgRules, "DR", "Debit", 17);
    AddColumn(dgRules, "CR", "Credit", 17);
    // Left edge of the edit column, right of the rules grid: 4 + 250 + 8.
    const int x = 262;
    auto edit = [&](const std::string& field, int l, int t, int w) {
        auto* e = Place<TFieldEdit>(this, tsTransaction, "ed" + field, l, t, w, 21);
        e->Bind(dsPrvd, field);
        e->SetPopupMenu(ppFields);
        return e;
    };
    StaticText(this, tsTransaction, "Date", x, 6, 60);
    edDate = edit("XDATE", x + 64, 6, 290);
    const char* sides[2] = {"Debit", "Credit"};
    for (int s = 0; s < 2; ++s) {
        const int top = 32 + s * 26;
        StaticText(this, tsTransaction, sides[s], x, top, 60);
        // edObj[0] and edObj[4] take the main debit and credit columns; indexes 1-3 and 5-7 are
        // filled in the group box below.
        edObj[s * 4] = edit(RuleObjectColumns[s * 4], x + 64, top, 250);
    }
    auto* gbDet = Place<TGroupBox>(this, tsTransaction, "gbDetalization", x, 86, 356, 100);
    gbDet->SetCaption("Detalization");
    for (int s = 0; s < 2; ++s)
        for (int k = 1; k <= 3; ++k) {
            // For example, credit (s = 1) with k = 2 gives edObj[6], at left 182 and top 44.
            const int i = s * 4 + k;
            auto* e = Place<TFieldEdit>(this, gbDet, std::string("ed") + RuleObjectColumns[i], 8 + s * 174, 18 + (k - 1) * 26,
                                        130, 21);
            e->Bind(dsPrvd, RuleObjectColumns[i]);
            e->SetPopupMenu(ppFields);
            edObj[i] = e;
        }
    for (int i = 0; i < 8; ++i) {
        TFieldEdit* e = edObj[i];
        TWinControl* parent = e->Parent();
        // Each ellipsis sits just right of its edit. The $ marker sits 22 pixels past the edit's
        // right edge, after the button.
        btObj[i] = Place<TButton>(this, parent, std::string("bt") + RuleObjectColumns[i], e->Left() + e->Width(), e->Top(),
                                  20, 21);
        btObj[i]->SetCaption("...");
        btObj[i]->OnClick.Set([this, e](TObject*) { ObjectButtonClick(e); });
        // Ctrl+Enter in the edit picks as its ellipsis does.
        e->OnKeyDown.Set([this, e](TObject*, int& key, TShiftState shift) {
            // Ctrl alone is needed; Ctrl+Shift+Enter passes through.
            if (key == VK_RETURN && shift == (1u << ssCtrl)) {
                key = 0;
                ObjectButtonClick(e);
            }
        });
        lbDollar[i] = Place<TLabel>(this, parent, std::string("lbDollar") + RuleObjectColumns[i], e->Left() + e->Width() + 22,
                                    e->Top() + 3, 10, 17);
        lbDollar[i]->SetCaption("$");
        // UpdateDollars shows the $ when the rule has an object for that column.
        lbDollar[i]->SetVisible(false);
    }
    StaticText(this, tsTransaction, "Amount", x, 194, 60);
    edSum = edit("XSUM", x + 64, 194, 290);
    auto* gbQty = Place<TGroupBox>(this, tsTransaction, "gbQuantity", x, 220, 356, 72);
    gbQty->SetCaption("Quantity");
    const char* qty[4] = {"QD1", "QC1", "QD2", "QC2"};
    for (int i = 0; i < 4; ++i) {
        edQty[i] = Place<TFieldEdit>(this, gbQty, std::string("ed") + qty[i], 8 + (i % 2) * 174, 18 + (i / 2) * 26, 150,
                                     21);
        edQty[i]->Bind(dsPrvd, qty[i]);
        edQty[i]->SetPopupMenu(ppFields);
    }
    StaticText(this, tsTransaction, "Validation", x, 300, 60);
    edValid = edit("RULEVALID", x + 64, 300, 260);
    btFields = Place<TButton>(this, tsTransaction, "btFields", x + 330, 300, 24, 21);
    btFields->SetCaption("%");
    // The menu for the edit that has the focus, not for the one last
    // right-clicked: none when the focus is elsewhere.
    btFields->OnClick.Set([this](TObject*) {
        // m_focusedEdit is null when no rule edit had the focus. FieldItemClick then finds no edit
        // and writes nothing.
        ppFields->SetPopupComponent(m_focusedEdit);
        // Under the button: the menu takes screen coordinates.
        const TPoint at = btFields->ClientToScreen({0, btFields->Height()});
        ppFields->Popup(at.X, at.Y);
    });
    // Kept so that the destructor can remove the listener.
    m_focusListener = AddFocusListener([this](TWinControl* focused) { FocusChanged(focused); });

    // Properties.
    StaticText(this, tsProperties, "Position", 8, 8, 80);
    edPosition = Place<TEdit>(this, tsProperties, "edPosition", 96, 8, 60, 21);
    udPosition = new platform::ui::TUpDown(this);
    udPosition->SetName("udPosition");
    // Matches the range that Texts accepts.
    udPosition->SetMax(32767);
    udPosition->SetAssociate(edPosition);
    edPosition->OnExit.Set([this](TObject*) {
        // An emptied position becomes 0 when the focus leaves, a value Texts accepts.
        if (platform::base::Trim(edPosition->Text()).empty())
            edPosition->SetText("0");
    });
    StaticText(this, tsProperties, "Title", 8, 36, 80);
    mmTitle = Place<TMemo>(this, tsProperties, "mmTitle", 96, 36, 520, 60);
    StaticText(this, tsProperties, "Default Title", 8, 104, 80);
    mmDefTitle = Place<TMemo>(this, tsProperties, "mmDefTitle", 96, 104, 520, 60);
    cbUseDef = Place<TCheckBox>(this, tsProperties, "cbUseDef", 96, 172, 200, 19);
    cbUseDef->SetCaption("Use group as default");
    // Checking makes this window's group the default. Unchecking sets 0, even when another group
    // had been the default.
    cbUseDef->OnClick.Set([this](TObject*) { m_defGroup = cbUseDef->Checked() ? m_rules->GroupID() : 0; });

    // Variables.
    dgVars = Place<grid::TDBGrid>(this, tsVariables, "dgVars", 0, 0, 630, 340);
    dgVars->SetAlign(alClient);
    dgVars->SetDataSource(dsVars);
    AddColumn(dgVars, "FIELDNAME", "Variable", 20);
    AddColumn(dgVars, "XTYPE", "Var Type", 10);
    AddColumn(dgVars, "FIELDLEN", "Var Len");
    grid::TColumn* link = AddColumn(dgVars, "TITLE", "Link", 40);
    link->SetButtonStyle(grid::ebsEllipsis);
    link->OnEditButtonDown.Set([this](TObject*, bool& handled) {
        handled = true;
        // Picks an object or folder for the current variable, starting at its GID; PickVarLink
        // stores it.
        objects::SelectObjectForField(
            this, "GID", m_rules->Vars().FieldByName("GID").AsInteger(), 0,
            [this](TObject*, int id, const std::string&) { m_rules->PickVarLink(id); },
            objects::TPickKind::ObjectOrFolder, {"EDIT_VAR_LINK"});
    });

    mmGeneral = SqlEdit(this, tsGeneral, "mmGeneral");
    mmGroup = SqlEdit(this, tsGroup, "mmGroup");

    // The title bar's X (the program's close asks on its own).
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = m_dropped || SaveOrDropUnsavedWork(); });

    // Every move or change of the current rule refreshes the bound edits and the $ markers.
    dsPrvd->OnDataChange = [this](data::TDataSource*, data::TField*) {
        RefreshEdits();
        UpdateDollars();
    };
}

TfmTableProp::~TfmTableProp()
{
    RemoveFocusListener(m_focusListener);
    // Erasing by value does nothing when DoClose already removed the window.
    g_rulesWindows.erase(std::remove(g_rulesWindows.begin(), g_rulesWindows.end(), this), g_rulesWindows.end());
    // The data sets belong to m_rules. Unbinding here means the sources no longer point at them
    // once m_rules is destroyed.
    dsPrvd->SetDataSet(nullptr);
    dsVars->SetDataSet(nullptr);
}

void TfmTableProp::Init(int groupId, const std::string& tableName)
{
    // Rules go first, because the menus, texts, edits and markers all read from them.
    m_rules->Init(groupId, tableName);
    FillFieldMenus();
    LoadTexts();
    RefreshEdits();
    UpdateDollars();
}

void TfmTableProp::FillFieldMenus()
{
    for (TMenuItem* menu : {imFields, imOwner}) {
        // Deletes the last item until none remain, emptying the menu before it is refilled.
        while (menu->Count() > 0)
            delete menu->Items(menu->Count() - 1);
    }
    auto fill = [this](TMenuItem* menu, const std::string& table, bool owner) {
        for (const std::string& name : m_rules->FieldNames(table)) {
            auto* item = new TMenuItem(this);
            item->SetCaption(name);
            // owner makes FieldItemClick write table.field instead of %field.
            item->OnClick.Set([this, item, owner](TObject*) { FieldItemClick(item, owner); });
            menu->Add(item);
        }
    };
    fill(imFields, m_rules->TableName(), false);
    const std::string& owner = m_rules->OwnerTable();
    // The Owner menu is disabled and left empty for a table without an owner table.
    imOwner->SetEnabled(!owner.empty());
    if (!owner.empty())
        fill(imOwner, owner, true);
}

void TfmTableProp::LoadTexts()
{
    const TRuleTexts t = m_rules->LoadTexts();
    mmGeneral->SetText(t.CalcText);
    mmDefTitle->SetText(t.ObjText);
    m_defGroup = t.DefGroup;
    edPosition->SetText(std::to_string(t.TriggerPos));
    mmGroup->SetText(t.GroupCalcText);
    mmTitle->SetText(t.GroupObjText);
    // Checked only when the stored default group is this window's own group.
    cbUseDef->SetChecked(m_defGroup != 0 && m_defGroup == m_rules->GroupID());
    // What the controls give back now is what Save compares with.
    m_rules->SetShownTexts(Texts());
}

TRuleTexts TfmTableProp::Texts() const
{
    TRuleTexts t;
    t.CalcText = mmGeneral->Text();
    t.ObjText = mmDefTitle->Text();
    t.DefGroup = m_defGroup;
    // An empty position leaves TriggerPos at TRuleTexts's default. For example, "12" is accepted,
    // while "40000" or "x" throws.
    const std::string pos = platform::base::Trim(edPosition->Text());
    // The server keeps a trigger's position as a small non-negative number.
    if (!pos.empty() && !platform::base::TryWholeNumber(pos, 0, 32767, t.TriggerPos))
        throw platform::base::Exception("The trigger position must be a whole number from 0 to 32767.");
    t.GroupCalcText = mmGroup->Text();
    t.GroupObjText = mmTitle->Text();
    return t;
}

void TfmTableProp::RefreshEdits()
{
    // Edits that report Writing are left alone; the others reread their field.
    for (TFieldEdit* e : RuleEdits())
        if (!e->Writing())
            e->Refresh();
}

void TfmTableProp::UpdateDollars()
{
    // A $ marks each object column whose rule object is not 0.
    for (int i = 0; i < 8; ++i)
        lbDollar[i]->SetVisible(m_rules->RuleObject(RuleObjectColumns[i]) != 0);
}

void TfmTableProp::FocusChanged(TWinControl* focused)
{
    // Walks up the parents to see whether the focus is inside this window. Focus in another window
    // leaves m_focusedEdit as it was.
    bool inside = false;
    for (TWinControl* c = focused; c && !inside; c = c->Parent())
        inside = c == this;
    // The button itself takes the focus when clicked: the edit it serves is
    // the one focused before.
    if (!inside || focused == btFields)
        return;
    // Focus on any other control in this window clears it, so the % button then opens the menu
    // with no target edit.
    m_focusedEdit = nullptr;
    for (TFieldEdit* e : RuleEdits())
        if (e == focused)
            m_focusedEdit = e;
}

std::vector<TFieldEdit*> TfmTableProp::RuleEdits() const
{
    // All 15 bound edits: date, amount, validation, the 8 object edits and the 4 quantity edits.
    std::vector<TFieldEdit*> edits{edDate, edSum, edValid};
    edits.insert(edits.end(), std::begin(edObj), std::end(edObj));
    edits.insert(edits.end(), std::begin(edQty), std::end(edQty));
    return edits;
}

void TfmTableProp::FieldItemClick(TMenuItem* item, bool owner)
{
    auto* e = dynamic_cast<TFieldEdit*>(ppFields->PopupComponent());
    if (!e)
        return;
    // The edit's whole text is replaced. An owner field is written as owner table, dot, field, and
    // a field of this table as %field; for example, QTY gives "%QTY".
    e->SetText(owner ? m_rules->OwnerTable() + "." + item->Caption() : "%" + item->Caption());
}

void TfmTableProp::ObjectButtonClick(TFieldEdit* edit)
{
    const std::string column = edit->FieldName();
    // DR and CR pick under the account root; other columns start from root 0.
    const bool account = column == "DR" || column == "CR";
    objects::SelectObjectForField(this, column, m_rules->RuleObject(column), account ? core::dm->AccountRootId() : 0,
                                  [this, column](TObject*, int id, const std::string&) {
                                      m_rules->PickRuleObject(column, id);
                                  });
}

// Texts runs first and throws on a bad position before anything is saved.
void TfmTableProp::Save() { m_rules->Save(Texts()); }

void TfmTableProp::btOKClick()
{
    // A failed Save throws before the result is set, so the window stays open.
    Save();
    SetModalResult(mrOk);
    Close();
}

void TfmTableProp::btApplyClick()
{
    Save();
    // After saving, the rules are read again so the edits and markers show what is stored.
    m_rules->LoadRules();
    RefreshEdits();
    UpdateDollars();
}

bool TfmTableProp::SaveOrDropUnsavedWork()
{
    // What is typed into a cell counts as changed; a text the cell refuses
    // is said and keeps the window.
    if (!Guarded([this] {
            dgRules->CommitEditor();
            dgVars->CommitEditor();
        }))
        return false;
    // Starts true, so a position that Texts refuses counts as a change and leads to the question.
    bool changed = true;
    try {
        changed = m_rules->HasChanges(Texts());
    } catch (const std::exception&) {
        // A position that is no number is a change Save will refuse.
    }
    if (!changed)
        return true;
    switch (TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel)) {
    // Either way the window reads the rules again: it may stay (another
    // window's Cancel keeps the program open) and then shows what is stored.
    case mrYes:
        return Guarded([this] { btApplyClick(); });
    case mrNo:
        // Pending changes are discarded first. Closing is then allowed even when the rereading
        // below fails.
        m_rules->Cancel();
        Guarded([this] {
            m_rules->LoadRules();
            LoadTexts();
            RefreshEdits();
            UpdateDollars();
        });
        return true;
    default:
        return false;
    }
}

void TfmTableProp::btCancelClick()
{
    // m_dropped lets OnCloseQuery close without asking.
    m_dropped = true;
    m_rules->Cancel();
    SetModalResult(mrCancel);
    Close();
}

void TfmTableProp::btViewClick()
{
    TfmTriggerView& view = TriggerView();
    // The shared view shows the triggers as m_rules builds them, modally.
    view.SetTexts(m_rules->ViewTriggers());
    view.ShowModal();
}

void TfmTableProp::DoShow()
{
    core::TfmT2Def::DoShow();
    pc->SetActivePage(tsTransaction);
}

void TfmTableProp::DoClose(TCloseAction& action)
{
    core::TfmT2Def::DoClose(action);
    // Pending changes are cancelled on every close, and caFree makes the window free itself.
    m_rules->Cancel();
    action = caFree;
    // Freed later: no longer found for its folder and table from now on.
    g_rulesWindows.erase(std::remove(g_rulesWindows.begin(), g_rulesWindows.end(), this), g_rulesWindows.end());
}

TfmTableProp* OpenTransactionRules(int groupId, const std::string& tableName)
{
    // A link to the folder opens the folder's rules: compare after loading.
    for (TfmTableProp* w : g_rulesWindows)
        if (w->GroupID() == groupId && w->TableName() == tableName) {
            w->Show();
            w->BringToFront();
            return w;
        }
    // Init may throw; the half-built window is then deleted and the error passes on.
    auto* w = new TfmTableProp(&Application());
    try {
        w->Init(groupId, tableName);
    } catch (...) {
        delete w;
        throw;
    }
    // After Init, GroupID may differ from groupId. If a window is already open for the resolved
    // group and table, it wins and the new one is deleted.
    for (TfmTableProp* other : g_rulesWindows)
        if (other != w && other->GroupID() == w->GroupID() && other->TableName() == tableName) {
            delete w;
            other->Show();
            other->BringToFront();
            return other;
        }
    // Shown without a modal loop; the window frees itself when closed.
    w->Show();
    return w;
}

} // namespace orv::config::rules
