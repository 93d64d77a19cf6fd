#pragma once

// The explorer's page of an account folder: its name and description and,
// for the month of a date, the opening balance, turnovers and closing
// balance, summed over the sub-accounts of the account's ledger when it has
// any.

#include "objects/TfrGroupFrame.h"

namespace orv::platform::ui {
class TEdit;
class TGroupBox;
class TLabel;
class TScrollBox;
}

namespace orv::accounting {

class TfrAccountFrame : public objects::TfrGroupFrame
{
    ORV_CLASS(TfrAccountFrame, objects::TfrGroupFrame)

public:
    explicit TfrAccountFrame(platform::component::TComponent* owner);

    platform::ui::TScrollBox* sb = nullptr;
    platform::ui::TEdit* edAccName = nullptr;
    platform::ui::TEdit* edTitle = nullptr;
    platform::ui::TGroupBox* grSaldo = nullptr;
    platform::ui::TEdit* edSaldo = nullptr;
    platform::ui::TEdit* edDebet = nullptr;
    platform::ui::TEdit* edKredit = nullptr;
    platform::ui::TEdit* edItogo = nullptr;
    platform::ui::TLabel* lb1 = nullptr;
    platform::ui::TLabel* lb2 = nullptr;

    // The folder shown when the frame has no explorer view state (a test,
    // or a host of its own); 0 takes the explorer's.
    int Folder = 0;

    // Fills the page for the month of date; hides it when the folder is no
    // account.
    void LoadAccount(platform::base::TDateTime date);
    // The balance box's layout for the frame's size.
    void LayOut();

    int GetCurrentID() override;
    void RefreshData() override;
    void SetWorkDate(int ledgerID, platform::base::TDateTime date) override;
    // Any object stored elsewhere may be the account, its title or a
    // balance of one of the accounts the page sums: the page reads again.
    void ObjectChanged(int objectID) override;
    void Activate() override;
    void ShowFrame() override;
    void FocusContent() override;
    int32_t GetAllowedActions() override;
    void ShowBalance() override {}

protected:
    void Resized() override;

private:
    int Shown() const;
};

} // namespace orv::accounting
