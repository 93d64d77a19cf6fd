/*
 * Builds the entry-side frames in code: an account picker, three level-object pickers with their
 * labels and a hidden consignment picker, plus, in the sum frame, three numeric edits. The
 * account's structure, read by ReadAccountInfo into m_side, decides which level pickers and
 * quantity edits show and which group each level picker is limited to. Picks come back through
 * ItemChanged, which passes the account to SetAccount and the levels to SetItem. Typed text is
 * taken when a picker is left, or when a host calls TakeTypedText before it reads the frame.
 * m_pickers indexes the pickers from 0 (account) to 4 (consignment), the same numbering GetItem
 * and SetItem use.
 */
#include "accounting/TfrAccount.h"

#include "core/Tdm.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/db/IBDatabase.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;
using orv::objects::TKsComboEdit;
using orv::objects::TKsCurrEdit;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfrAccount, TFrame)
ORV_IMPLEMENT_CLASS(TfrAccountSum, TfrAccount)

void TfrAccount::DeclareProperties(TPropertyTable<TfrAccount>&) {}
void TfrAccountSum::DeclareProperties(TPropertyTable<TfrAccountSum>&) {}

namespace {

// A right-justified caption in the label column, placed 3 pixels lower than the picker on its row
// so the two texts line up.
TLabel* NewLabel(TWinControl* parent, const char* name, const std::string& caption, int top, int width)
{
    auto* l = new TLabel(parent);
    l->SetName(name);
    l->SetParent(parent);
    l->SetAutoSize(false);
    l->SetAlignment(taRightJustify);
    l->SetCaption(caption);
    l->SetBounds(2, top + 3, width, 17);
    return l;
}

} // namespace

// Every blank is stripped before TryStrToFloat, so a grouped "1 250.50" is read as "1250.50". An
// all-blank text becomes 0 rather than an error. The error message quotes the text as it was
// typed, blanks included.
double ReadEntryNumber(const std::string& text, const std::string& what)
{
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    if (digits.empty())
        return 0;
    double v = 0;
    if (!base::TryStrToFloat(digits, v))
        throw base::Exception("'" + text + "' is not a valid number for " + what + ".");
    return v;
}

TfrAccount::TfrAccount(TComponent* owner) : TFrame(owner)
{
    SetBounds(0, 0, 285, 117);
    // A width of kPickerLeft - 6 (96) leaves a 6-pixel gap before the pickers, which start at 102.
    lbAccount = NewLabel(this, "lbAccount", "Account", 0, kPickerLeft - 6);
    // The pickers are created out of index order, and m_pickers below sets the order the frame
    // uses. Their rows are 0 for the account, then 23, 46 and 69 for the levels and 92 for the
    // consignment.
    ceObj1 = NewPicker("ceObj1", kRowHeight);
    ceObj2 = NewPicker("ceObj2", 2 * kRowHeight);
    ceAccount = NewPicker("ceAccount", 0);
    ceObj3 = NewPicker("ceObj3", 3 * kRowHeight);
    lb1 = NewLabel(this, "lb1", "", kRowHeight, kPickerLeft - 6);
    lb2 = NewLabel(this, "lb2", "", 2 * kRowHeight, kPickerLeft - 6);
    lb3 = NewLabel(this, "lb3", "", 3 * kRowHeight, kPickerLeft - 6);
    ceCNG = NewPicker("ceCNG", 4 * kRowHeight);
    // The level labels start hidden; UpdateControls shows each one together with its picker once
    // an account names that level.
    for (TLabel* l : {lb1, lb2, lb3})
        l->SetVisible(false);

    m_pickers[0] = ceAccount;
    m_pickers[1] = ceObj1;
    m_pickers[2] = ceObj2;
    m_pickers[3] = ceObj3;
    m_pickers[4] = ceCNG;
    // Tab walks the pickers top down: the account first, then its levels.
    for (int i = 0; i < 5; ++i)
        m_pickers[i]->SetTabOrder(i);
    // Every picker reports to ItemChanged with itself as sender, which is how the one handler
    // tells them apart; the field-name argument is dropped.
    for (TKsComboEdit* p : m_pickers)
        p->OnObjectChanged.Set(
            [this](TObject* sender, TObject*, int id, const std::string&) { ItemChanged(sender, id); });
    // Without a data module, the account picker keeps the group 0 that NewPicker gave it.
    if (core::dm)
        ceAccount->SetLimitGroup(core::dm->AccountRootId());
    // A code typed in is taken when the picker is left; one that names no
    // account stays for the host to refuse.
    ceAccount->OnExit.Set([this](TObject*) { TakeTypedAccount(); });
    // A title typed into a level picker is taken when the picker is left;
    // one that names no single object stays for the host to refuse.
    for (TKsComboEdit* p : {ceObj1, ceObj2, ceObj3})
        p->OnExit.Set([p](TObject*) { p->TakeTypedText(); });
    // The consignment is set and read by the host only.
    ceCNG->SetVisible(false);
    UpdateControls();
}

TKsComboEdit* TfrAccount::NewPicker(const char* name, int top)
{
    auto* p = new TKsComboEdit(this);
    p->SetName(name);
    p->SetParent(this);
    p->SetStyleDropDown(false);
    // Group 0 lasts only until SetAccount gives each level picker the group its account names.
    p->SetLimitGroup(0);
    // The picker fills the frame's width minus the label column and a 4-pixel margin, and the
    // right anchor keeps it stretching when the frame is resized.
    p->SetBounds(kPickerLeft, top, Width() - kPickerLeft - 4, 21);
    p->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));
    return p;
}

void TfrAccount::SetPickerOwner(TCustomForm* form)
{
    m_pickerOwner = form;
    // Every picker, the hidden consignment one included, gets the same caller form.
    for (TKsComboEdit* p : m_pickers)
        p->SetCallerForm(form);
}

void TfrAccount::SetAccount(int accountId)
{
    TAccountInfo info;
    // The account counts as found only when the id is nonzero, a data module exists and
    // ReadAccountInfo succeeds; otherwise m_side receives no info.
    const bool found = accountId != 0 && core::dm &&
        ReadAccountInfo(*core::dm->DB, accountId, core::dm->Lang().ID(), info);
    // The old structure is copied before m_side changes, so a level is cleared only when its group
    // changes. For example, going from groups {5,0,0} to {5,7,0} keeps the level-1 object, while
    // level 2 is cleared and limited to group 7.
    const TAccountInfo before = m_side.Info();
    m_side.SetAccount(accountId, found ? &info : nullptr);
    if (found) {
        for (int n = 0; n < 3; ++n) {
            if (info.gid[n] != before.gid[n])
                m_pickers[n + 1]->SetObjectID(0);
            m_pickers[n + 1]->SetLimitGroup(info.gid[n]);
        }
        lb1->SetCaption(info.gidTitle[0]);
        lb2->SetCaption(info.gidTitle[1]);
        lb3->SetCaption(info.gidTitle[2]);
    }
    UpdateControls();
    ceAccount->SetObjectID(found ? accountId : 0);
    // This records the text the picker now shows, so TakeTypedAccount can tell an untouched text
    // from a typed one.
    m_accountText = ceAccount->Text();
}

void TfrAccount::ClearAccount()
{
    m_side.ClearAccount();
    UpdateControls();
    m_accountText = ceAccount->Text();
}

bool TfrAccount::TakeTypedAccount()
{
    const std::string text = base::Trim(ceAccount->Text());
    // Both texts are trimmed, so blanks added around the shown text do not count as typing.
    if (text == base::Trim(m_accountText))
        return true;
    int id = 0;
    if (!text.empty()) {
        // Without a data module, any typed code is refused.
        id = core::dm ? FindAccountByCode(*core::dm->DB, text, core::dm->ReflectionId()) : 0;
        if (id == 0)
            return false;
    }
    // The host's own notification runs as for a pick.
    ceAccount->SetObjectID(id);
    // With the handler the constructor sets, this reaches ItemChanged and then SetAccount, which
    // also updates m_accountText so the same text is not taken again.
    ceAccount->OnObjectChanged(ceAccount, nullptr, ceAccount->CurrentID(), ceAccount->FieldName());
    return true;
}

TKsComboEdit* TfrAccount::TakeTypedText()
{
    // The account first: a new one sets which levels there are.
    if (!TakeTypedAccount())
        return ceAccount;
    // Hidden and read-only level pickers are skipped. The loop stops at the first refusal, so the
    // pickers after it are left untaken.
    for (TKsComboEdit* p : {ceObj1, ceObj2, ceObj3})
        if (p->Visible() && !p->ReadOnly() && !p->TakeTypedText())
            return p;
    return nullptr;
}

std::string TfrAccount::TypedTextRefusal(const TKsComboEdit* picker) const
{
    return picker == ceAccount ? NoAccountWithCode(ceAccount->Text()) : picker->TypedTextRefusal();
}

std::string TfrAccount::TypedState() const
{
    std::string state;
    // One line per picker in index order, each ending in a newline.
    for (TKsComboEdit* p : m_pickers)
        state += p->Text() + '\n';
    return state;
}

void TfrAccount::SetItem(int index, int objectId)
{
    // Index 0 is refused here; the account changes only through SetAccount.
    if (index < 1 || index > 4)
        return;
    m_side.SetItem(index, objectId);
    // The consignment picker never shows, and what the host passes comes
    // back unchanged; a level picker keeps the object its id stands for.
    if (index < 4)
        m_pickers[index]->SetObjectID(objectId);
}

int TfrAccount::GetItem(int index) const
{
    if (index == 0)
        return AccountID();
    // The levels are read from the pickers' current ids, not from m_side. Index 4 and anything
    // beyond it is answered by m_side.
    if (index >= 1 && index <= 3)
        return m_pickers[index]->CurrentID();
    return m_side.GetItem(index);
}

void TfrAccount::UpdateControls()
{
    // With no account, the picker's text is emptied so that a stale code does not stay on show.
    if (AccountID() == 0)
        ceAccount->SetText("");
    lb1->SetVisible(m_side.LevelVisible(1));
    ceObj1->SetVisible(m_side.LevelVisible(1));
    lb2->SetVisible(m_side.LevelVisible(2));
    ceObj2->SetVisible(m_side.LevelVisible(2));
    lb3->SetVisible(m_side.LevelVisible(3));
    ceObj3->SetVisible(m_side.LevelVisible(3));
}

void TfrAccount::ItemChanged(TObject* sender, int id)
{
    // An id of 0 clears the account. A consignment pick matches no branch and changes nothing.
    if (sender == ceAccount)
        // A picked shortcut stands for the account it points to.
        SetAccount(id != 0 ? ceAccount->CurrentID() : 0);
    else if (sender == ceObj1)
        SetItem(1, id);
    else if (sender == ceObj2)
        SetItem(2, id);
    else if (sender == ceObj3)
        SetItem(3, id);
}

TfrAccountSum::TfrAccountSum(TComponent* owner) : TfrAccount(owner)
{
    SetBounds(0, 0, 286, 191);
    auto edit = [this](const char* name, int top) {
        auto* e = new TKsCurrEdit(this);
        e->SetName(name);
        e->SetParent(this);
        // Two decimals with thousands grouping, and a minus sign for negative values.
        e->SetDisplayFormat(",0.00;-,0.00");
        e->SetBounds(kPickerLeft, top, Width() - kPickerLeft - 4, 21);
        e->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));
        return e;
    };
    // These go on rows 5 to 7 (115, 138 and 161 pixels), below the consignment row.
    edQty1 = edit("edQty1", 5 * kRowHeight);
    edQty2 = edit("edQty2", 6 * kRowHeight);
    edSum = edit("edSum", 7 * kRowHeight);
    lbSum = NewLabel(this, "lbSum", "Amount", 7 * kRowHeight, kPickerLeft - 6);
    lbQty2 = NewLabel(this, "lbQty2", "Second Quantity", 6 * kRowHeight, kPickerLeft - 6);
    lbQty1 = NewLabel(this, "lbQty1", "Quantity", 5 * kRowHeight, kPickerLeft - 6);
    // Each setter fills both the kept value and the edit's display.
    SetSum(0);
    SetQty1(0);
    SetQty2(0);
    // Only from here on do the quantity edits and their labels follow the account's visibility.
    UpdateControls();
}

double TfrAccountSum::ReadValue(const TKsCurrEdit& edit, double put, const std::string& what)
{
    // Typed, even to the very text shown: the text is what the user wants.
    return edit.Modified() ? ReadEntryNumber(edit.Text(), what) : put;
}

double TfrAccountSum::Sum() const { return ReadValue(*edSum, m_sum, "Amount"); }
double TfrAccountSum::Qty1() const { return ReadValue(*edQty1, m_qty1, "Quantity"); }
double TfrAccountSum::Qty2() const { return ReadValue(*edQty2, m_qty2, "Second Quantity"); }
void TfrAccountSum::SetSum(double v)
{
    m_sum = v;
    edSum->SetValue(v);
}
void TfrAccountSum::SetQty1(double v)
{
    m_qty1 = v;
    edQty1->SetValue(v);
}
void TfrAccountSum::SetQty2(double v)
{
    m_qty2 = v;
    edQty2->SetValue(v);
}

std::string TfrAccountSum::TypedState() const
{
    // The quantities and the amount are added after the pickers' lines, with the amount last and
    // no newline after it.
    return TfrAccount::TypedState() + edQty1->Text() + '\n' + edQty2->Text() + '\n' + edSum->Text();
}

void TfrAccountSum::UpdateControls()
{
    TfrAccount::UpdateControls();
    // The base constructor runs this before the edits exist.
    if (!edQty1)
        return;
    // The amount edit and its label stay visible; only the two quantities follow the account's
    // structure.
    edQty1->SetVisible(Side().Qty1Visible());
    lbQty1->SetVisible(Side().Qty1Visible());
    edQty2->SetVisible(Side().Qty2Visible());
    lbQty2->SetVisible(Side().Qty2Visible());
}

} // namespace orv::accounting
