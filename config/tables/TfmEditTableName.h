#pragma once
// The master and table dialog: creating a master, editing one, or naming a
// detail or view table to add under a table of a master.

#include "platform/base/Variant.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::data {
class TDataSource;
class TIBDataSet;
}
namespace orv::platform::db {
class TIBTransaction;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TTabSheet;
}

namespace orv::core {
class TAskOnClose;
}

namespace orv::config::tables {

class TfmEditTableName : public platform::ui::TForm
{
    ORV_CLASS(TfmEditTableName, platform::ui::TForm)

public:
    explicit TfmEditTableName(platform::component::TComponent* owner);
    ~TfmEditTableName() override;

    platform::ui::TPageControl* pc;
    platform::ui::TTabSheet* tsGeneral;
    platform::ui::TTabSheet* tsStyle;
    platform::ui::TTabSheet* tsNotes;
    platform::ui::TEdit* edMaster;
    platform::ui::TEdit* edTitle;
    platform::ui::TComboBox* cbTables;
    platform::ui::TLabel* lbRefObj;
    platform::ui::TComboBox* cbRefObj;
    platform::ui::TCheckBox* cbPermissions;
    platform::grid::TDBGrid* grdStyle;
    platform::data::TIBDataSet* tb;
    platform::data::TDataSource* dsStyle;
    platform::ui::TMemo* mmNotes;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    int32_t Flags = 0;
    std::string OldName;
    bool IsMasterMode = false;
    bool IsNewMaster = false;
    std::string LastFieldsTable;
    std::string ParentTable;

    void PrepareNewMaster();
    void PrepareEditMaster(const std::string& masterName);
    // parentTable: the table the new one goes under; OK stores it there.
    void PrepareAddTable(const std::string& masterName, const std::string& parentTable);

    // The memo's lines as one text, "" when it has none.
    std::string NotesText() const;

    void btOKClick();
    void cbRefObjEnter();
    void edMasterChange();
    void tsStyleShow();

protected:
    void DoShow() override;

private:
    // Typed since the dialog showed: its boxes, or style rows not stored.
    bool Typed() const;
    void CreateComponents();
    void PrepareMasterMode();
    void FillTables();
    // Fails by switching to "General" with the focus on control.
    bool Fail(platform::ui::TWinControl* control);
    void SaveNewMaster();
    void SaveEditedMaster();
    void SaveStyles();
    // A style row as shown: ID, MASTERNAME, STYLENAME.
    using TStyleRow = std::vector<platform::base::TVariant>;
    // Runs write and commits; on failure nothing is stored and the style
    // rows shown stay pending.
    void SaveAll(const std::function<void()>& write);
    std::vector<TStyleRow> ShownStyles();
    void UndoSave(const std::vector<TStyleRow>& styles);

    std::unique_ptr<platform::db::TIBTransaction> tr;
    std::unique_ptr<core::TAskOnClose> m_ask;
};

} // namespace orv::config::tables
