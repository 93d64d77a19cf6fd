#pragma once

// The posting-rules window ("Transactions Rules") of one folder and one
// registered table, and the trigger viewer that shows what the window's
// definition would generate. The database work is TPostingRules'.

#include "config/rules/PostingRules.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::data {
class TDataSource;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::editor {
class TSourceEdit;
}
namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;
class TUpDown;
class TWinControl;
} // namespace orv::platform::ui

namespace orv::config::rules {

class TFieldEdit;

class TfmTriggerView : public core::TfmT2Def
{
    ORV_CLASS(TfmTriggerView, core::TfmT2Def)

public:
    explicit TfmTriggerView(platform::component::TComponent* owner);
    ~TfmTriggerView() override;

    void SetTexts(const TTriggerTexts& texts);

    platform::ui::TPageControl* pc = nullptr;
    platform::editor::TSourceEdit* mm[5] = {};
    platform::ui::TButton* btClose = nullptr;
};

// The one trigger viewer, made on first use and kept.
TfmTriggerView& TriggerView();

class TfmTableProp : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfmTableProp, core::TfmT2Def)

public:
    explicit TfmTableProp(platform::component::TComponent* owner);
    ~TfmTableProp() override;

    void Init(int groupId, const std::string& tableName);
    TPostingRules& Rules() { return *m_rules; }
    int GroupID() const { return m_rules->GroupID(); }
    const std::string& TableName() const { return m_rules->TableName(); }

    // The texts of the properties and calculation pages as they stand.
    TRuleTexts Texts() const;
    void Save();
    void btOKClick();
    void btApplyClick();
    void btCancelClick();
    void btViewClick();
    // The edit's fixed object picked through the explorer.
    void ObjectButtonClick(TFieldEdit* edit);
    // A "Fields" or "Owner" item for the edit that owns the popup.
    void FieldItemClick(platform::ui::TMenuItem* item, bool owner);
    void UpdateDollars();
    // Asks Save / Discard / Cancel when anything changed: Yes saves (a
    // refused save keeps the window, false), No rolls back, Cancel gives
    // false.
    bool SaveOrDropUnsavedWork() override;

    platform::ui::TPageControl* pc = nullptr;
    platform::ui::TTabSheet* tsTransaction = nullptr;
    platform::ui::TTabSheet* tsProperties = nullptr;
    platform::ui::TTabSheet* tsVariables = nullptr;
    platform::ui::TTabSheet* tsGeneral = nullptr;
    platform::ui::TTabSheet* tsGroup = nullptr;
    platform::grid::TDBGrid* dgRules = nullptr;
    platform::grid::TDBGrid* dgVars = nullptr;
    TFieldEdit* edDate = nullptr;
    TFieldEdit* edSum = nullptr;
    TFieldEdit* edValid = nullptr;
    // DR, OD1, OD2, OD3, CR, OC1, OC2, OC3 (RuleObjectColumns' order).
    TFieldEdit* edObj[8] = {};
    platform::ui::TButton* btObj[8] = {};
    platform::ui::TLabel* lbDollar[8] = {};
    TFieldEdit* edQty[4] = {}; // QD1, QC1, QD2, QC2
    platform::ui::TButton* btFields = nullptr;
    platform::ui::TEdit* edPosition = nullptr;
    platform::ui::TUpDown* udPosition = nullptr;
    platform::ui::TMemo* mmTitle = nullptr;
    platform::ui::TMemo* mmDefTitle = nullptr;
    platform::ui::TCheckBox* cbUseDef = nullptr;
    platform::editor::TSourceEdit* mmGeneral = nullptr;
    platform::editor::TSourceEdit* mmGroup = nullptr;
    platform::ui::TButton* btApply = nullptr;
    platform::ui::TButton* btOK = nullptr;
    platform::ui::TButton* btCancel = nullptr;
    platform::ui::TButton* btView = nullptr;
    platform::ui::TPopupMenu* ppFields = nullptr;
    platform::ui::TMenuItem* imFields = nullptr;
    platform::ui::TMenuItem* imOwner = nullptr;

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    void FillFieldMenus();
    void LoadTexts();
    void RefreshEdits();
    // Every edit of the current rule, which the fields menu fills.
    std::vector<TFieldEdit*> RuleEdits() const;
    void FocusChanged(platform::ui::TWinControl* focused);

    std::unique_ptr<TPostingRules> m_rules;
    platform::data::TDataSource* dsPrvd = nullptr;
    platform::data::TDataSource* dsVars = nullptr;
    int m_defGroup = 0;
    // The rule edit that has, or last had, the focus in this window; null
    // when another control of the window took it.
    TFieldEdit* m_focusedEdit = nullptr;
    // "&Cancel" closes without asking: what it drops is dropped already.
    bool m_dropped = false;
    int m_focusListener = 0;
};

// Shows the rules window of a folder and table: an open one for the same
// pair is brought forward, else a new one is made. The window frees itself
// when closed.
TfmTableProp* OpenTransactionRules(int groupId, const std::string& tableName);

} // namespace orv::config::rules
