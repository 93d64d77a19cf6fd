#pragma once

// The balance editor: sets the balance of an account, or of one analytic
// path of it, by sending the difference between the typed and the shown
// values to the ledger's balance change.

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"

#include <memory>
#include <string>

namespace orv::platform::ui {
class TBevel;
class TButton;
}

namespace orv::core {
class TAskOnClose;
}

namespace orv::accounting {

class TfrAccountSum;

// Editing a row's amount changes the balance shown, which is that of the
// row's path: a deeper level picked there names another balance.
inline constexpr const char* kDeeperPathRefused =
    "The amount shown is the balance of the row's path; a deeper level names another balance. Clear the deeper "
    "level, or set that balance with \"Insert amount\".";

class TfmEditDetail : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfmEditDetail, core::TfmT2Def)

public:
    explicit TfmEditDetail(platform::component::TComponent* owner);
    ~TfmEditDetail() override;

    TfrAccountSum* fr;
    platform::ui::TBevel* Bevel1;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    // The account and the path objects (outermost first); 0 lets the user
    // pick it.
    int Account = 0;
    int Obj[3] = {0, 0, 0};
    // The consignment of the row whose balance is edited, 0 for none.
    int Cng = 0;
    double OldSum = 0, OldQty1 = 0, OldQty2 = 0;
    // The day whose closing balance the old values are; when set, the change
    // is refused if that balance moved meanwhile.
    double AsOf = 0;

    // The OK button: sends the differences, then closes with OK. An error
    // keeps the window open with the user's input.
    void Save();
    // Whether the person changed anything since the window was shown.
    bool HasUnsavedWork() const;
    bool SaveOrDropUnsavedWork() override;

protected:
    void DoShow() override;
    void DoHide() override;

private:
    std::string m_shownState;
    std::unique_ptr<core::TAskOnClose> m_ask;
};

} // namespace orv::accounting
