/*
 * The transaction editor's dialog: a date, an insert/edit choice, a transaction/link choice and
 * two account-sum frames, one for the debit side and one for the credit side. DoShow copies
 * OldEntry into the controls and takes a snapshot of the typed state. HasUnsavedWork compares the
 * controls against that snapshot, and the close guard built in the constructor uses it before the
 * window closes. Save checks both sides and builds a TEntry from the frames, taking the credit
 * frame's sum as the amount. It hands the entry to the ledger service, as a replacement of
 * OldEntry when editing, then refreshes the snapshot, closes and calls OnOk.
 */
#include "accounting/TfmEdBusiness.h"

#include "accounting/TfrAccount.h"
#include "core/AskOnClose.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/SaveOrDrop.h"
#include "platform/ui/Label.h"
#include "core/Tdm.h"
#include "platform/base/FormatText.h"
#include "platform/component/PropertyTable.h"
#include "platform/db/IBDatabase.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Lists.h"

#include <string>
#include <utility>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfmEdBusiness, core::TfmT2Def)

void TfmEdBusiness::DeclareProperties(TPropertyTable<TfmEdBusiness>&) {}

namespace {

// Item indices of cbAdd and cbBus, in the order the constructor adds their items.
enum { AddInsert = 0, AddEdit = 1 };
enum { BusTransaction = 0, BusLink = 1 };

// Frame items 1 to 3 are the path objects obj[0..2], outermost first; item 4 is the consignment.
TEntrySide ReadSide(const TfrAccountSum& f)
{
    TEntrySide s;
    s.account = f.AccountID();
    for (int n = 0; n < 3; ++n)
        s.obj[n] = f.GetItem(n + 1);
    s.cng = f.GetItem(4);
    s.qty1 = f.Qty1();
    s.qty2 = f.Qty2();
    return s;
}

// The inverse of ReadSide, so an entry shown and read back unchanged gives the same side.
void ShowSide(TfrAccountSum& f, const TEntrySide& s)
{
    f.SetAccount(s.account);
    for (int n = 0; n < 3; ++n)
        f.SetItem(n + 1, s.obj[n]);
    f.SetItem(4, s.cng);
    f.SetQty1(s.qty1);
    f.SetQty2(s.qty2);
}

} // namespace

TfmEdBusiness::TfmEdBusiness(TComponent* owner) : TfmT2Def(owner)
{
    SetCaption("Edit Transaction");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 606, 300);

    edDate = new TDateTimePicker(this);
    edDate->SetName("edDate");
    edDate->SetParent(this);
    edDate->SetBounds(8, 8, 110, 21);
    cbAdd = new TComboBox(this);
    cbAdd->SetName("cbAdd");
    cbAdd->SetParent(this);
    cbAdd->SetStyle(csDropDownList);
    cbAdd->SetTabStop(false);
    cbAdd->Items()->Add("Insert");
    cbAdd->Items()->Add("Edit");
    cbAdd->SetBounds(126, 8, 100, 21);
    cbBus = new TComboBox(this);
    cbBus->SetName("cbBus");
    cbBus->SetParent(this);
    cbBus->SetStyle(csDropDownList);
    cbBus->SetTabStop(false);
    cbBus->Items()->Add("Transaction");
    cbBus->Items()->Add("Link");
    cbBus->SetBounds(234, 8, 110, 21);

    gbDebit = new TGroupBox(this);
    gbDebit->SetName("gbDebit");
    gbDebit->SetParent(this);
    gbDebit->SetCaption("Debit");
    gbDebit->SetBounds(8, 36, 292, 214);
    dr = new TfrAccountSum(this);
    dr->SetName("dr");
    dr->SetParent(gbDebit);
    dr->SetBounds(2, 16, 286, 191);
    // The debit side has no amount of its own: the credit amount is the entry's.
    dr->edSum->SetVisible(false);
    dr->lbSum->SetVisible(false);

    gbCredet = new TGroupBox(this);
    gbCredet->SetName("gbCredet");
    gbCredet->SetParent(this);
    gbCredet->SetCaption("Credit");
    gbCredet->SetBounds(306, 36, 292, 214);
    cr = new TfrAccountSum(this);
    cr->SetName("cr");
    cr->SetParent(gbCredet);
    cr->SetBounds(2, 16, 286, 191);

    btOK = new TButton(this);
    btOK->SetName("btOK");
    btOK->SetParent(this);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    btOK->SetBounds(440, 258, 75, 25);
    btOK->OnClick.Set([this](TObject*) { Save(); });
    btCancel = new TButton(this);
    btCancel->SetName("btCancel");
    btCancel->SetParent(this);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->SetBounds(523, 258, 75, 25);
    btCancel->OnClick.Set([this](TObject*) { Close(); });

    dr->SetPickerOwner(this);
    cr->SetPickerOwner(this);
    cbAdd->SetItemIndex(AddInsert);
    cbBus->SetItemIndex(BusTransaction);
    // Save closes the window itself: nothing more to close then.
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return HasUnsavedWork(); }, [this] {
        Save();
        return Visible();
    });
}

TfmEdBusiness::~TfmEdBusiness() = default;

void TfmEdBusiness::AfterFindOrCreate()
{
    // A window found again still holds the last opener's fields. Clearing them means a caller that
    // sets nothing gets a new entry with no document and no callback.
    TfmT2Def::AfterFindOrCreate();
    OnOk = nullptr;
    ObjID = 0;
    OldEntry = TEntry{};
}

void TfmEdBusiness::DoShow()
{
    TfmT2Def::DoShow();
    edDate->SetDate(OldEntry.date);
    // Only the link bit of isAuto picks the Link item; any other value shows Transaction.
    cbBus->SetItemIndex((OldEntry.isAuto & EntryLink) ? BusLink : BusTransaction);
    // Both accounts 0 marks a new entry, such as the one InsertClick passes; any account set means
    // editing.
    cbAdd->SetItemIndex(OldEntry.dr.account == 0 && OldEntry.cr.account == 0 ? AddInsert : AddEdit);
    ShowSide(*dr, OldEntry.dr);
    ShowSide(*cr, OldEntry.cr);
    cr->SetSum(OldEntry.sum);
    SetActiveControl(dr->ceAccount);
    // The snapshot is taken after every control is filled, so showing the entry counts as no
    // change.
    m_shownState = TypedState();
}

std::string TfmEdBusiness::TypedState() const
{
    // The date as shown: one being typed is a change too, whole or not.
    return edDate->Text() + '\n' + std::to_string(cbAdd->ItemIndex()) + std::to_string(cbBus->ItemIndex()) + '\n' +
           dr->TypedState() + cr->TypedState();
}

// A hidden window never reports unsaved work, whatever its controls still hold.
bool TfmEdBusiness::HasUnsavedWork() const { return Visible() && TypedState() != m_shownState; }

bool TfmEdBusiness::SaveOrDropUnsavedWork()
{
    if (!HasUnsavedWork())
        return true;
    return objects::AskSaveOrDrop(Caption(), [this] { Save(); }, nullptr);
}

void TfmEdBusiness::Save()
{
    // Only changing an automatic entry is refused; inserting is allowed even when OldEntry carries
    // the automatic bit.
    if (cbAdd->ItemIndex() != AddInsert && (OldEntry.isAuto & EntryAutomatic))
        throw ELedgerError(kAutomatedEntry);
    // A date typed and not left yet is the entry's; a text that is no date
    // is refused here, before anything is stored.
    const base::TDateTime date = edDate->Date();
    // An entry goes to the server with both accounts or not at all.
    for (const auto& [side, name] : {std::pair<TfrAccountSum*, const char*>{dr, "debit"}, {cr, "credit"}}) {
        // A side's text typed but not taken as an object is refused, and focus goes to that
        // control so the user can correct it.
        if (objects::TKsComboEdit* untaken = side->TakeTypedText()) {
            SetActiveControl(untaken);
            throw ELedgerError(side->TypedTextRefusal(untaken));
        }
        if (side->AccountID() == 0) {
            SetActiveControl(side->ceAccount);
            throw ELedgerError(std::string("Choose the ") + name + " account.");
        }
    }
    TEntry entry;
    entry.doc = ObjID;
    entry.date = date;
    entry.isAuto = 0;
    entry.dr = ReadSide(*dr);
    entry.cr = ReadSide(*cr);
    entry.sum = cr->Sum();
    // A copy, so OldEntry keeps what the opener gave even when the save fails.
    TEntry old = OldEntry;
    old.doc = ObjID;
    // Edit replaces only an entry that had both accounts; Edit chosen for a new entry still
    // inserts.
    const bool edit = cbAdd->ItemIndex() != AddInsert && old.dr.account != 0 && old.cr.account != 0;
    TLedgerService service(*core::dm->DB);
    service.SaveEntry(entry, edit ? &old : nullptr);
    SavedEntry = entry;
    // Stored: the close that follows has nothing to ask about.
    m_shownState = TypedState();
    // Closing first lets the notification open the editor again.
    auto notify = OnOk;
    Close();
    if (notify)
        notify(this);
}

} // namespace orv::accounting
