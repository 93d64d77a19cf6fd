/*
 * Builds the account properties dialog in code and carries one account through it. InitNew or
 * LoadAccount fill m_stored, DoShow copies it into the controls, and UpdateControls keeps the
 * enabling rules, guarded by m_updating against running inside itself. Ok takes the typed picker
 * text, checks the levels and passes Choice to TAccountService: Create for a new account, Save for
 * an existing one. It then ends the dialog with OK. RegisterAccountPropDialog hands the tree two
 * callbacks, and each runs the dialog modally.
 */
#include "accounting/TfmAccountProp.h"

#include "accounting/TAccountTreeLoader.h"
#include "accounting/TfrAccount.h"
#include "core/Tdm.h"
#include "core/AskOnClose.h"
#include "objects/KsControls.h"
#include "platform/component/PropertyTable.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/db/IBDatabase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

using namespace orv::platform::ui;
using namespace orv::platform::component;
using orv::objects::TKsComboEdit;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfmAccountProp, core::TfmT2Def)

void TfmAccountProp::DeclareProperties(TPropertyTable<TfmAccountProp>&) {}

namespace {

// Per level, the bit of m_stored.flags that marks the level as not required: DoShow checks
// Required only when this bit is clear. Bits 1 and 2 are the two quantities.
constexpr int kEmptyBit[3] = {4, 8, 16};

// Creates a control with the form as owner, names it and places it inside parent.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const std::string& name, int l, int t, int w, int h)
{
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

// An unnamed label with a fixed height of 17.
TLabel* StaticLabel(TComponent* owner, TWinControl* parent, const std::string& text, int l, int t, int w)
{
    auto* c = new TLabel(owner);
    c->SetParent(parent);
    c->SetCaption(text);
    c->SetBounds(l, t, w, 17);
    return c;
}

TCheckBox* Check(TComponent* owner, TWinControl* parent, const std::string& name, const std::string& text, int l,
                 int t, int w)
{
    auto* c = Make<TCheckBox>(owner, parent, name, l, t, w, 19);
    c->SetCaption(text);
    return c;
}

} // namespace

TfmAccountProp::TfmAccountProp(TComponent* owner) : TfmT2Def(owner)
{
    SetCaption("Account properties");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 360, 330);

    StaticLabel(this, this, "Name", 8, 11, 70);
    edName = Make<TEdit>(this, this, "edName", 80, 8, 120, 21);
    edName->SetMaxLength(20);
    StaticLabel(this, this, "Description", 8, 37, 70);
    edTitle = Make<TEdit>(this, this, "edTitle", 80, 34, 270, 21);
    pc = Make<TPageControl>(this, this, "pc", 8, 62, 344, 222);

    // Each call adds a tab sheet to pc, in this order: Amount, Level 1 to 3, then General.
    auto page = [&](const std::string& name, const std::string& caption) {
        auto* t = new TTabSheet(this);
        t->SetName(name);
        t->SetPageControl(pc);
        t->SetCaption(caption);
        return t;
    };
    tsAmount = page("tsAmount", "Amount");
    auto* gbAmount = Make<TGroupBox>(this, tsAmount, "gbAmount", 6, 6, 324, 60);
    StaticLabel(this, gbAmount, "Opening balance", 10, 24, 100);
    edSaldo = Make<TEdit>(this, gbAmount, "edSaldo", 120, 20, 120, 21);
    // Shown with two decimals once typed; a text that is no number stays
    // for OK to refuse by name.
    edSaldo->OnExit.Set([this](TObject*) {
        // ReadEntryNumber throws on text that is no number; the text is then left as typed.
        try {
            edSaldo->SetText(platform::base::FormatFloat("0.00", ReadEntryNumber(edSaldo->Text(), "Opening balance")));
        } catch (const platform::base::Exception&) {
        }
    });
    for (int k = 0; k < 3; ++k) {
        // Names count from 1: k = 2 gives ts3, cbType3 and "Level 3".
        const std::string n = std::to_string(k + 1);
        ts[k] = page("ts" + n, "Level " + n);
        auto* gb = Make<TGroupBox>(this, ts[k], "gbLevel" + n, 6, 6, 324, 180);
        StaticLabel(this, gb, "Detail level type", 10, 22, 110);
        cbType[k] = Make<TKsComboEdit>(this, gb, "cbType" + n, 120, 18, 196, 21);
        cbType[k]->SetStyleDropDown(false);
        cbType[k]->SetLimitGroup(0);
        cbt[k] = Check(this, gb, "cbt" + n, "Use level", 10, 46, 100);
        cbn[k] = Check(this, gb, "cbn" + n, "Required", 120, 46, 100);
        cbsGroup[k] = Check(this, gb, "cbsGroup" + n, "show Group", 10, 74, 100);
        cbsTitle[k] = Check(this, gb, "cbsTitle" + n, "show Title", 120, 74, 100);
        cbsDate[k] = Check(this, gb, "cbsDate" + n, "show Date", 10, 96, 100);
        cbsNumber[k] = Check(this, gb, "cbsNumber" + n, "show Number", 120, 96, 100);
        lb[k] = Make<TLabel>(this, gb, "lb" + n, 10, 130, 150, 17);
        lb[k]->SetCaption("Move amount to object");
        edObj[k] = Make<TKsComboEdit>(this, gb, "edObj" + n, 10, 148, 306, 21);
        edObj[k]->SetStyleDropDown(false);
        edObj[k]->SetCallerForm(this);
        cbType[k]->SetCallerForm(this);
        // k is captured by value, so each handler knows its own level.
        cbType[k]->OnObjectChanged.Set([this, k](TObject*, TObject*, int, const std::string&) { TypeChanged(k); });
        for (TKsComboEdit* picker : {cbType[k], edObj[k]})
            picker->OnExit.Set([picker](TObject*) { picker->TakeTypedText(); });
        // Required also goes through TypeChanged, so the move-to picker may be re-limited before
        // the rules run.
        cbn[k]->OnClick.Set([this, k](TObject*) { TypeChanged(k); });
        cbt[k]->OnClick.Set([this](TObject*) { UpdateControls(); });
        for (TCheckBox* c : {cbsGroup[k], cbsTitle[k], cbsDate[k], cbsNumber[k]})
            c->OnClick.Set([this](TObject*) { UpdateControls(); });
    }
    tsGeneral = page("tsGeneral", "General");
    cbQty1 = Check(this, tsGeneral, "cbQty1", "Quantity 1", 10, 12, 150);
    cbQty2 = Check(this, tsGeneral, "cbQty2", "Quantity 2", 10, 36, 150);
    cbCNG = Check(this, tsGeneral, "cbCNG", "Consignment", 10, 60, 150);
    // This lasts only until UpdateControls first runs; it then enables the box together with level
    // 1.
    cbCNG->SetEnabled(false);
    cbCNG->OnClick.Set([this](TObject*) { UpdateControls(); });

    btOK = Make<TButton>(this, this, "btOK", 196, 292, 75, 25);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    btOK->OnClick.Set([this](TObject*) { Ok(); });
    btCancel = Make<TButton>(this, this, "btCancel", 277, 292, 75, 25);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->OnClick.Set([this](TObject*) {
        SetModalResult(mrCancel);
        Close();
    });
    // Closing with changes asks first. The change test compares against what DoShow remembered.
    // The save answer runs Ok, and it counts only when Ok left the result at OK; a failed check
    // leaves mrNone.
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return m_ask->ControlsChanged(); },
                                                   [this] {
                                                       Ok();
                                                       return ModalResult() == mrOk;
                                                   });
}

TfmAccountProp::~TfmAccountProp() = default;

void TfmAccountProp::InitNew(int parentId, int ledgerId)
{
    // Every call starts clean, so a previous split or account does not carry over.
    m_isNew = true;
    m_split = false;
    m_stored = {};
    // Below a leaf account the account itself becomes the first
    // sub-account: it keeps its levels, so they are shown as they are and
    // cannot be changed here.
    TStoredAccount parent;
    // A split happens only when the parent loads, is not a shortcut and has no sub-accounts;
    // without a database no split is tried.
    if (core::dm && core::dm->DB && TAccountService(*core::dm->DB, core::dm->Lang().ID()).Load(parentId, parent) &&
        !parent.isLink && parent.subAccounts == 0) {
        m_split = true;
        for (int k = 0; k < 3; ++k)
            m_stored.gid[k] = parent.gid[k];
        m_stored.flags = parent.flags;
        m_stored.levelFields = parent.levelFields;
        m_stored.name = parent.name;
    }
    // For a new account m_stored.id is the parent, not the account itself; Create may replace it
    // with the folder copy.
    m_stored.id = parentId;
    m_stored.ledger = ledgerId;
    m_newAccount = 0;
}

bool TfmAccountProp::LoadAccount(int objectId, bool& isLink)
{
    TStoredAccount a;
    // m_stored stays as it was when the account cannot be loaded.
    if (!TAccountService(*core::dm->DB, core::dm->Lang().ID()).Load(objectId, a))
        return false;
    m_stored = a;
    m_isNew = false;
    m_split = false;
    m_newAccount = 0;
    isLink = a.isLink;
    edName->SetText(a.name);
    edTitle->SetText(a.title);
    return true;
}

void TfmAccountProp::DoShow()
{
    TfmT2Def::DoShow();
    // Clears a result left from an earlier showing.
    SetModalResult(mrNone);
    // Any UpdateControls reached while the controls are being filled returns at once; it runs once
    // after them.
    m_updating = true;
    pc->SetActivePage(ts[0]);
    for (int k = 0; k < 3; ++k) {
        // Four bits per level, with the lowest level in the lowest bits: levelFields 0xA1 gives
        // level 1 Group, and level 2 Title and Number.
        const int bits = m_stored.levelFields >> (4 * k);
        cbsGroup[k]->SetChecked(bits & 1);
        cbsTitle[k]->SetChecked(bits & 2);
        cbsDate[k]->SetChecked(bits & 4);
        cbsNumber[k]->SetChecked(bits & 8);
    }
    if (m_isNew) {
        // The name copied from a split parent is not shown; the new account starts blank.
        edName->SetText("");
        edTitle->SetText("");
    }
    // A new account opens with the balance typed here; an existing one shows
    // what it opened with, and its balances change in its balance window,
    // where the amount shown is known and the change is a difference to it.
    edSaldo->SetReadOnly(!m_isNew);
    edSaldo->SetText(platform::base::FormatFloat(
        "0.00", m_isNew ? 0 : TAccountService(*core::dm->DB, core::dm->Lang().ID()).OpeningBalance(m_stored.id)));
    cbQty1->SetChecked(m_stored.flags & 1);
    cbQty2->SetChecked(m_stored.flags & 2);
    // An account with sub-accounts cannot change its levels, nor can the
    // account that becomes the first sub-account.
    const bool free = m_isNew ? !m_split : m_stored.subAccounts == 0;
    for (int k = 0; k < 3; ++k) {
        cbt[k]->SetEnabled(free);
        // A new account that is no split has no stored levels, so all of them start unused.
        cbt[k]->SetChecked(m_stored.gid[k] != 0);
        cbType[k]->SetObjectID(m_stored.gid[k]);
        cbn[k]->SetChecked(m_stored.gid[k] != 0 && !(m_stored.flags & kEmptyBit[k]));
        // The move-to pickers start empty on every showing.
        edObj[k]->SetObjectID(0);
    }
    m_updating = false;
    UpdateControls();
    SetActiveControl(edName);
    // The baseline for the close question is taken after all controls are filled.
    m_ask->Remember();
}

void TfmAccountProp::DoHide()
{
    // Later showings without InitNew or LoadAccount then see no stored levels.
    m_stored.gid[0] = m_stored.gid[1] = m_stored.gid[2] = 0;
    TfmT2Def::DoHide();
}

void TfmAccountProp::UpdateControls()
{
    if (m_updating)
        return;
    m_updating = true;
    const bool used1 = cbt[0]->Checked();
    // The quantities and Consignment follow level 1: without it they are cleared and disabled.
    for (TCheckBox* c : {cbQty1, cbQty2, cbCNG}) {
        if (!used1)
            c->SetChecked(false);
        c->SetEnabled(used1);
    }
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        // One upward pass cascades: clearing level 1 clears level 2, which in turn clears level 3.
        if (k > 0 && !cbt[k - 1]->Checked())
            cbt[k]->SetChecked(false);
        const bool used = cbt[k]->Checked();
        any = any || used;
        // open means a level added now: only then can its type folder be picked, while a used
        // stored level has its folder put back.
        const bool open = m_stored.gid[k] == 0 && used;
        cbType[k]->SetEnabled(open);
        // On an existing account a move-to object is asked for when a level is being added, or
        // when a level stored as optional is now Required. In both cases a type folder must be
        // chosen first.
        const bool moves = (open || (cbn[k]->Checked() && (m_stored.flags & kEmptyBit[k]))) &&
            cbType[k]->CurrentID() != 0 && !m_isNew;
        edObj[k]->SetEnabled(moves);
        lb[k]->SetEnabled(moves);
        // During a split the Required boxes stay as the parent had them.
        cbn[k]->SetEnabled(used && !m_split);
        if (used && !open)
            cbType[k]->SetObjectID(m_stored.gid[k]);
        if (!used) {
            cbn[k]->SetChecked(false);
            cbType[k]->SetObjectID(0);
        }
        for (TCheckBox* c : {cbsGroup[k], cbsTitle[k], cbsDate[k], cbsNumber[k]})
            c->SetEnabled(used);
        // At least one column stays shown: when all four are cleared, Title is checked.
        if (!cbsGroup[k]->Checked() && !cbsTitle[k]->Checked() && !cbsDate[k]->Checked() &&
            !cbsNumber[k]->Checked())
            cbsTitle[k]->SetChecked(true);
    }
    // The Amount page shows only while no level is used; Choice reads the balance only when level
    // 1 has no folder.
    tsGeneral->SetTabVisible(any);
    tsAmount->SetTabVisible(!any);
    // Level 2's page follows Level 1's Use box, and Level 3's page follows Level 2's.
    ts[1]->SetTabVisible(cbt[0]->Checked());
    ts[2]->SetTabVisible(cbt[1]->Checked());
    m_updating = false;
}

void TfmAccountProp::TypeChanged(int level)
{
    const int folder = cbType[level]->CurrentID();
    // A cleared folder leaves the move-to picker as it is; a new folder empties the picker and
    // limits it to that folder.
    if (folder != 0 && edObj[level]->LimitGroup() != folder) {
        edObj[level]->SetObjectID(0);
        edObj[level]->SetLimitGroup(folder);
    }
    UpdateControls();
}

TAccountChoice TfmAccountProp::Choice() const
{
    TAccountChoice c;
    c.name = edName->Text();
    c.title = edTitle->Text();
    c.levelFields = 0;
    for (int k = 0; k < 3; ++k) {
        if (!cbt[k]->Checked())
            continue;
        c.gid[k] = cbType[k]->CurrentID();
        c.required[k] = cbn[k]->Checked();
        // Packs the columns as DoShow unpacks them: Group 1, Title 2, Date 4, Number 8, shifted
        // four bits per level.
        c.levelFields |= ((cbsGroup[k]->Checked() ? 1 : 0) | (cbsTitle[k]->Checked() ? 2 : 0) |
                             (cbsDate[k]->Checked() ? 4 : 0) | (cbsNumber[k]->Checked() ? 8 : 0))
            << (4 * k);
    }
    c.qty1 = cbQty1->Checked();
    c.qty2 = cbQty2->Checked();
    // Only a new account without a level-1 folder carries a balance; text that is no number throws
    // here, naming "Opening balance".
    if (m_isNew && c.gid[0] == 0)
        c.openingBalance = ReadEntryNumber(edSaldo->Text(), "Opening balance");
    return c;
}

int TfmAccountProp::MoveTarget(int level) const
{
    if (cbType[level]->CurrentID() == 0)
        return 0;
    const int obj = edObj[level]->CurrentID();
    return obj ? obj : 1;
}

bool TfmAccountProp::CheckLevelTypes()
{
    // The first used level without a type folder gets the focus; any later ones wait for the next
    // OK.
    for (int k = 0; k < 3; ++k)
        if (cbt[k]->Checked() && cbType[k]->CurrentID() == 0) {
            pc->SetActivePage(ts[k]);
            SetActiveControl(cbType[k]);
            return false;
        }
    return true;
}

bool TfmAccountProp::CheckMoveTargets()
{
    // Only a level stored as optional and now Required must name an object; a newly added level
    // passes without one.
    for (int k = 0; k < 3; ++k)
        if (cbt[k]->Checked() && cbn[k]->Checked() && (m_stored.flags & kEmptyBit[k]) &&
            edObj[k]->CurrentID() == 0) {
            pc->SetActivePage(ts[k]);
            SetActiveControl(edObj[k]);
            return false;
        }
    return true;
}

void TfmAccountProp::TakeTypedText()
{
    // An emptied picker stands for no object, a typed title for the one
    // object it names; other text is refused where it stands.
    for (int k = 0; k < 3; ++k)
        for (TKsComboEdit* picker : {cbType[k], edObj[k]})
            if (!picker->TakeTypedText()) {
                pc->SetActivePage(ts[k]);
                SetActiveControl(picker);
                throw platform::base::Exception(picker->TypedTextRefusal());
            }
}

void TfmAccountProp::Ok()
{
    // Typed text is taken first, so the checks and Choice see the objects it names.
    TakeTypedText();
    if (!CheckLevelTypes())
        return;
    const TBusyCursor busy(crSQLWait);
    TAccountService service(*core::dm->DB, core::dm->Lang().ID());
    if (m_isNew) {
        int parent = m_stored.id;
        // parent goes by reference: after a split Create leaves the folder copy there, and
        // AccountField then reports it.
        m_newAccount = service.Create(parent, m_stored.ledger, Choice());
        m_stored.id = parent;
    } else {
        if (!CheckMoveTargets())
            return;
        // Save gets each picker's object as it stands, 0 where none is chosen, rather than the 1
        // that MoveTarget gives.
        const int target[3] = {edObj[0]->CurrentID(), edObj[1]->CurrentID(), edObj[2]->CurrentID()};
        service.Save(m_stored, Choice(), target);
    }
    // Not Close: on a modal window it would turn the result into Cancel, and
    // the caller would take the saved account for a cancelled one.
    EndDialog(mrOk);
}

void RegisterAccountPropDialog()
{
    TAccountPropDialog d;
    d.New = [](int& parentId, int ledgerId, std::string& text) {
        // A fresh dialog without an owner for each call, gone when the callback returns.
        TfmAccountProp dialog(nullptr);
        dialog.InitNew(parentId, ledgerId);
        // Cancel, or closing without saving, gives 0 and leaves parentId unchanged.
        if (dialog.ShowModal() != mrOk)
            return 0;
        text = dialog.edName->Text() + "," + dialog.edTitle->Text();
        parentId = dialog.AccountField();
        return dialog.NewAccount();
    };
    d.Edit = [](int accountId, std::string& text) {
        TfmAccountProp dialog(nullptr);
        bool isLink = false;
        // LoadAccount fills isLink, but the result does not depend on it.
        if (!dialog.LoadAccount(accountId, isLink) || dialog.ShowModal() != mrOk)
            return false;
        text = dialog.edName->Text() + "," + dialog.edTitle->Text();
        return true;
    };
    SetAccountPropDialog(std::move(d));
}

} // namespace orv::accounting
