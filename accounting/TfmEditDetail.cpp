#include "accounting/TfmEditDetail.h"

#include "accounting/LedgerService.h"
#include "accounting/TfrAccount.h"
#include "core/Tdm.h"
#include "core/AskOnClose.h"
#include "objects/ExplorerWindow.h"
#include "objects/KsControls.h"
#include "objects/SaveOrDrop.h"
#include "platform/component/PropertyTable.h"
#include "platform/db/IBDatabase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfmEditDetail, core::TfmT2Def)

void TfmEditDetail::DeclareProperties(TPropertyTable<TfmEditDetail>&) {}

TfmEditDetail::TfmEditDetail(TComponent* owner) : TfmT2Def(owner)
{
    SetCaption("Account amount changing");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 300, 250);

    fr = new TfrAccountSum(this);
    fr->SetName("fr");
    fr->SetParent(this);
    fr->SetBounds(6, 6, 286, 191);
    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsTopLine);
    Bevel1->SetBounds(6, 200, 286, 4);
    btOK = new TButton(this);
    btOK->SetName("btOK");
    btOK->SetParent(this);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    btOK->SetBounds(134, 208, 75, 25);
    btOK->OnClick.Set([this](TObject*) { Save(); });
    btCancel = new TButton(this);
    btCancel->SetName("btCancel");
    btCancel->SetParent(this);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->SetBounds(215, 208, 75, 25);
    btCancel->OnClick.Set([this](TObject*) {
        SetModalResult(mrCancel);
        Close();
    });
    fr->SetPickerOwner(this);
    // The levels the opener fixed belong to the balance being changed: the
    // account the user picks for them does not clear them.
    auto frameHandler = fr->ceAccount->OnObjectChanged.GetHandler();
    fr->ceAccount->OnObjectChanged.Set(
        [this, frameHandler](TObject* sender, TObject* source, int id, const std::string& field) {
            if (frameHandler)
                frameHandler(sender, source, id, field);
            for (int n = 0; n < 3; ++n)
                if (Obj[n] != 0)
                    fr->SetItem(n + 1, Obj[n]);
        });
    // Save closes the window itself: nothing more to close then.
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return HasUnsavedWork(); }, [this] {
        Save();
        return Visible();
    });
}

TfmEditDetail::~TfmEditDetail() = default;

void TfmEditDetail::DoShow()
{
    TfmT2Def::DoShow();
    SetModalResult(mrNone);
    fr->ceAccount->SetReadOnly(Account != 0);
    fr->SetAccount(Account);
    for (int n = 0; n < 3; ++n) {
        fr->Picker(n + 1)->SetReadOnly(Obj[n] != 0);
        fr->SetItem(n + 1, Obj[n]);
    }
    // The row's consignment goes back with the change, not 0.
    fr->SetItem(4, Cng);
    fr->SetSum(OldSum);
    fr->SetQty1(OldQty1);
    fr->SetQty2(OldQty2);
    SetActiveControl(fr->ceAccount);
    m_shownState = fr->TypedState();
}

bool TfmEditDetail::HasUnsavedWork() const { return Visible() && fr->TypedState() != m_shownState; }

bool TfmEditDetail::SaveOrDropUnsavedWork()
{
    if (!HasUnsavedWork())
        return true;
    return objects::AskSaveOrDrop(Caption(), [this] { Save(); }, nullptr);
}

void TfmEditDetail::DoHide()
{
    Account = 0;
    Obj[0] = Obj[1] = Obj[2] = 0;
    Cng = 0;
    AsOf = 0;
    TfmT2Def::DoHide();
}

void TfmEditDetail::Save()
{
    // A balance goes to the server for an account or not at all.
    if (objects::TKsComboEdit* untaken = fr->TakeTypedText()) {
        SetActiveControl(untaken);
        throw ELedgerError(fr->TypedTextRefusal(untaken));
    }
    if (fr->AccountID() == 0)
        throw ELedgerError("Choose the account.");
    TLedgerService::TBalance wanted{fr->Sum(), fr->Qty1(), fr->Qty2()};
    TLedgerService::TBalance shown{OldSum, OldQty1, OldQty2};
    const int obj[3] = {fr->GetItem(1), fr->GetItem(2), fr->GetItem(3)};
    if (AsOf != 0)
        for (int n = 0; n < 3; ++n)
            if (Obj[n] == 0 && obj[n] != 0)
                throw ELedgerError(kDeeperPathRefused);
    const int account = fr->AccountID();
    TLedgerService(*core::dm->DB).ChangeBalance(account, obj, fr->GetItem(4), wanted, shown, AsOf);
    SetModalResult(mrOk);
    Close();
    // The explorers' pages of the account, and of the accounts summing it,
    // show what is stored; after the close, so that a failing read cannot
    // leave the change to be sent twice.
    objects::ObjectChanged(account);
}

} // namespace orv::accounting
