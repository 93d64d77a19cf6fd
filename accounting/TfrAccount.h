#pragma once

// The frames that name one side of a ledger entry: an account with its
// analytic objects (TfrAccount) and the same with an amount and two
// quantities (TfrAccountSum). Only what the account uses is shown.

#include "accounting/AccountSide.h"
#include "platform/ui/Frame.h"

#include <string>

namespace orv::platform::ui {
class TCustomForm;
class TLabel;
}
namespace orv::objects {
class TKsComboEdit;
class TKsCurrEdit;
}

namespace orv::accounting {

class TfrAccount : public platform::ui::TFrame
{
    ORV_CLASS(TfrAccount, platform::ui::TFrame)

public:
    explicit TfrAccount(platform::component::TComponent* owner);

    platform::ui::TLabel* lbAccount;
    objects::TKsComboEdit* ceObj1;
    objects::TKsComboEdit* ceObj2;
    objects::TKsComboEdit* ceAccount;
    objects::TKsComboEdit* ceObj3;
    platform::ui::TLabel* lb1;
    platform::ui::TLabel* lb2;
    platform::ui::TLabel* lb3;
    objects::TKsComboEdit* ceCNG;

    platform::ui::TCustomForm* PickerOwner() const { return m_pickerOwner; }
    void SetPickerOwner(platform::ui::TCustomForm* form);

    // Loads the account's structure; an id that names no account acts as 0.
    void SetAccount(int accountId);
    void ClearAccount();
    // 1..3: the level objects, 4: the consignment.
    void SetItem(int index, int objectId);
    // 0: the account, 1..3: the level objects, 4: the consignment.
    int GetItem(int index) const;
    int AccountID() const { return m_side.AccountID(); }
    int RID() const { return m_side.Info().rid; }
    const TAccountSide& Side() const { return m_side; }
    // The picker of index 0 (account) to 4 (consignment).
    objects::TKsComboEdit* Picker(int index) const { return m_pickers[index]; }

    virtual void UpdateControls();
    // A picker's notification that the user picked an object.
    void ItemChanged(platform::component::TObject* sender, int id);
    // The account picker takes a typed account code as if the account was
    // picked: the code is looked up in the session's current ledger. An
    // emptied text clears the account; the text shown for the account keeps
    // it. False, changing nothing, when no account has the code typed.
    bool TakeTypedAccount();
    // The level pickers' typed text (TKsComboEdit::TakeTypedText), then the
    // account's; what hosts call before they read the frame. The first
    // picker whose text could not be taken, or null.
    objects::TKsComboEdit* TakeTypedText();
    // Why that picker's text could not be taken.
    std::string TypedTextRefusal(const objects::TKsComboEdit* picker) const;
    // What the frame's inputs show, for a host to see whether the person
    // changed anything since it filled them.
    virtual std::string TypedState() const;

protected:
    objects::TKsComboEdit* NewPicker(const char* name, int top);

    static constexpr int kRowHeight = 23;
    static constexpr int kPickerLeft = 102;

private:
    platform::ui::TCustomForm* m_pickerOwner = nullptr;
    objects::TKsComboEdit* m_pickers[5] = {};
    TAccountSide m_side;
    // What the account picker showed for the account last set.
    std::string m_accountText;
};

class TfrAccountSum : public TfrAccount
{
    ORV_CLASS(TfrAccountSum, TfrAccount)

public:
    explicit TfrAccountSum(platform::component::TComponent* owner);

    objects::TKsCurrEdit* edQty1 = nullptr;
    objects::TKsCurrEdit* edQty2 = nullptr;
    objects::TKsCurrEdit* edSum = nullptr;
    platform::ui::TLabel* lbSum = nullptr;
    platform::ui::TLabel* lbQty2 = nullptr;
    platform::ui::TLabel* lbQty1 = nullptr;

    // The edits' values. The edits show two decimals while a quantity has
    // three, so a value set is kept as set until the user types into its
    // edit; then the text is read, and a text that is no number raises a
    // clear error naming the field.
    double Sum() const;
    double Qty1() const;
    double Qty2() const;
    void SetSum(double v);
    void SetQty1(double v);
    void SetQty2(double v);

    void UpdateControls() override;
    std::string TypedState() const override;

private:
    static double ReadValue(const objects::TKsCurrEdit& edit, double put, const std::string& what);

    double m_sum = 0, m_qty1 = 0, m_qty2 = 0;
};

// Reads a number as the entry edits show it (thousands grouped by blanks);
// an empty text is 0. Raises naming what when the text is no number.
double ReadEntryNumber(const std::string& text, const std::string& what);

} // namespace orv::accounting
