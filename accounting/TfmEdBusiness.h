#pragma once

// The transaction editor: enters a new manual entry of a document or
// replaces one, through the ledger service's staging and posting.

#include "accounting/LedgerService.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::ui {
class TButton;
class TComboBox;
class TDateTimePicker;
class TGroupBox;
}

namespace orv::core {
class TAskOnClose;
}

namespace orv::accounting {

class TfrAccountSum;

class TfmEdBusiness : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfmEdBusiness, core::TfmT2Def)

public:
    explicit TfmEdBusiness(platform::component::TComponent* owner);
    ~TfmEdBusiness() override;

    platform::ui::TDateTimePicker* edDate;
    platform::ui::TComboBox* cbAdd;
    platform::ui::TComboBox* cbBus;
    platform::ui::TGroupBox* gbDebit;
    TfrAccountSum* dr;
    platform::ui::TGroupBox* gbCredet;
    TfrAccountSum* cr;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    // Called with the editor after a successful save.
    std::function<void(TfmEdBusiness*)> OnOk;
    // The document whose entries are edited.
    int ObjID = 0;
    // The entry as the opener showed it; both accounts 0 for a new entry,
    // whose date is the default date.
    TEntry OldEntry;
    // The entry the last OK saved, for the caller to find it in its list.
    TEntry SavedEntry;

    void AfterFindOrCreate() override;
    // The OK button: saves, closes and notifies; a refusal or a database
    // error keeps the window open with the user's input.
    void Save();
    // Whether the person changed anything since the window was shown.
    bool HasUnsavedWork() const;
    bool SaveOrDropUnsavedWork() override;

protected:
    void DoShow() override;

private:
    std::string TypedState() const;

    std::string m_shownState;
    std::unique_ptr<core::TAskOnClose> m_ask;
};

} // namespace orv::accounting
