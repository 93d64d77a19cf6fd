#pragma once

// The table property dialog: role columns, item generator and notes of a
// registered table, and within a master its owner column and "Do not
// export". The database work is in TableProperties.

#include "config/rules/TableProperties.h"
#include "core/TfmT2Def.h"

#include <memory>

namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TMemo;
class TPageControl;
class TTabSheet;
} // namespace orv::platform::ui

namespace orv::core {
class TAskOnClose;
}

namespace orv::config::rules {

class TfmEditTableProp : public core::TfmT2Def
{
    ORV_CLASS(TfmEditTableProp, core::TfmT2Def)

public:
    explicit TfmEditTableProp(platform::component::TComponent* owner);
    ~TfmEditTableProp() override;

    void Load(const std::string& tableName, const std::string& masterName);
    // The dialog's choice as it stands.
    TTableProperties Choice() const;
    // Asks for the trigger rebuild where it applies, then saves properties
    // and rebuild in one transaction; an error leaves the dialog open.
    void btOKClick();

    platform::ui::TPageControl* pc = nullptr;
    platform::ui::TTabSheet* tsObject = nullptr;
    platform::ui::TTabSheet* tsItem = nullptr;
    platform::ui::TTabSheet* tsNotes = nullptr;
    platform::ui::TComboBox* cbID = nullptr;
    platform::ui::TComboBox* cbGID = nullptr;
    platform::ui::TComboBox* cbFlags = nullptr;
    platform::ui::TComboBox* cbDate = nullptr;
    platform::ui::TComboBox* cbNumber = nullptr;
    platform::ui::TLabel* lbLangID = nullptr;
    platform::ui::TComboBox* cbLangID = nullptr;
    platform::ui::TCheckBox* cbRecursive = nullptr;
    platform::ui::TLabel* lbRefObj = nullptr;
    platform::ui::TComboBox* cbRefObj = nullptr;
    platform::ui::TComboBox* cbItemID = nullptr;
    platform::ui::TComboBox* cbGenerator = nullptr;
    platform::ui::TCheckBox* cbNoExport = nullptr;
    platform::ui::TMemo* mmNotes = nullptr;
    platform::ui::TButton* btOK = nullptr;
    platform::ui::TButton* btCancel = nullptr;

private:
    TTableProperties m_loaded;
    std::unique_ptr<core::TAskOnClose> m_ask;
};

// Shows the dialog modally; true when it was closed with "&OK".
bool EditTableProperties(const std::string& tableName, const std::string& masterName);

} // namespace orv::config::rules
