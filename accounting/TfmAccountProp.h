#pragma once

// The account properties dialog: name, description, up to three analytic
// levels with their type folders, whether each is required and which
// columns the detail views show, and the quantities an account counts.
// Creates an account (beside its siblings, or splitting a leaf account) or
// saves an existing one, restructuring what it holds when a level changes.

#include "accounting/AccountService.h"
#include "core/TfmT2Def.h"

#include <memory>

namespace orv::core {
class TAskOnClose;
}
namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TTabSheet;
}
namespace orv::objects {
class TKsComboEdit;
}

namespace orv::accounting {

class TfmAccountProp : public core::TfmT2Def
{
    ORV_CLASS(TfmAccountProp, core::TfmT2Def)

public:
    explicit TfmAccountProp(platform::component::TComponent* owner);
    ~TfmAccountProp() override;

    platform::ui::TEdit* edName;
    platform::ui::TEdit* edTitle;
    platform::ui::TPageControl* pc;
    platform::ui::TTabSheet* tsAmount;
    platform::ui::TTabSheet* ts[3];
    platform::ui::TTabSheet* tsGeneral;
    platform::ui::TEdit* edSaldo;
    objects::TKsComboEdit* cbType[3];
    platform::ui::TCheckBox* cbt[3];       // "Use level"
    platform::ui::TCheckBox* cbn[3];       // "Required"
    platform::ui::TCheckBox* cbsGroup[3];
    platform::ui::TCheckBox* cbsTitle[3];
    platform::ui::TCheckBox* cbsDate[3];
    platform::ui::TCheckBox* cbsNumber[3];
    platform::ui::TLabel* lb[3];
    objects::TKsComboEdit* edObj[3];
    platform::ui::TCheckBox* cbQty1;
    platform::ui::TCheckBox* cbQty2;
    platform::ui::TCheckBox* cbCNG;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    // A new account under parentId in the ledger. Under a leaf account the
    // dialog shows that account's levels, quantities and shown columns: it
    // becomes the first sub-account and keeps its levels.
    void InitNew(int parentId, int ledgerId);
    // The account behind a tree object; false when there is none. isLink
    // tells that the object is a shortcut to an account elsewhere.
    bool LoadAccount(int objectId, bool& isLink);

    // After OK on a new account: the account made, and the node that stands
    // for the parent (the folder copy after a split).
    int NewAccount() const { return m_newAccount; }
    int AccountField() const { return m_stored.id; }

    // The dialog's choice as it stands.
    TAccountChoice Choice() const;
    // The move-to object of a level (0-based): 0 without a type folder, 1
    // (the "NULL" object) when none is chosen.
    int MoveTarget(int level) const;

    // OK: saves; a failed check shows the level's page and focuses its
    // picker, a database error propagates with the dialog left open.
    void Ok();
    // The enabling rules, after any change of a level.
    void UpdateControls();

protected:
    void DoShow() override;
    void DoHide() override;

private:
    // What was typed into the level pickers, before OK reads them.
    void TakeTypedText();
    bool CheckLevelTypes();
    bool CheckMoveTargets();
    void TypeChanged(int level);

    TStoredAccount m_stored;
    bool m_isNew = false;
    bool m_split = false; // the new account is the parent itself, moved below a copy
    int m_newAccount = 0;
    std::unique_ptr<core::TAskOnClose> m_ask;
    bool m_updating = false;
};

// Registers the dialog with the account tree.
void RegisterAccountPropDialog();

} // namespace orv::accounting
