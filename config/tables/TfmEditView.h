#pragma once
// The view dialog: a view's system name, title, position and table, and
// for a linked view the owner field, default group and overload style.

#include "core/Tdm.h"
#include "platform/ui/Form.h"

#include <memory>
#include <string>

namespace orv::objects {
class TSysTranslateScroll;
}
namespace orv::platform::ui {
class TButton;
class TComboBox;
class TEdit;
class TPageControl;
class TTabSheet;
class TUpDown;
}

namespace orv::core {
class TAskOnClose;
}

namespace orv::config::tables {

class TfmEditView : public platform::ui::TForm
{
    ORV_CLASS(TfmEditView, platform::ui::TForm)

public:
    explicit TfmEditView(platform::component::TComponent* owner);
    ~TfmEditView() override;

    platform::ui::TPageControl* pc;
    platform::ui::TTabSheet* tsGeneral;
    platform::ui::TTabSheet* tsLink;
    platform::ui::TTabSheet* tsTranslate;
    platform::ui::TEdit* edHardCode;
    platform::ui::TEdit* edName;
    platform::ui::TEdit* edTitle;
    platform::ui::TEdit* edPosition;
    platform::ui::TUpDown* udPosition;
    platform::ui::TComboBox* cbTables;
    platform::ui::TEdit* edLinkCode;
    platform::ui::TEdit* edLinkName;
    platform::ui::TEdit* edLinkTitle;
    platform::ui::TEdit* edLinkMaster;
    platform::ui::TComboBox* cbRefObj;
    platform::ui::TComboBox* cbDefGroup;
    platform::ui::TComboBox* cbStyle;
    objects::TSysTranslateScroll* Translations;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    bool IsEdit = false;
    int ViewID = 0; // the edited view, or in new mode the parent view
    int LinkToView = 0;
    std::string MasterName;
    int SavedViewID = 0;

    // In new mode viewID is the parent view (0 for a root view).
    void Prepare(bool isEdit, int viewID, const std::string& masterName);
    // The position as a whole number; anything else is refused.
    int Position() const;

    void btOKClick();
    void pcChange();
    void cbTablesChange();

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    void CreateComponents();
    void FillOwnerFieldFromTree();
    void FillDefaultGroups(const std::string& table);
    void UpdateOK();
    bool Typed() const;

    core::TNameIdList m_groups;
    core::TNameIdList m_styles; // beside cbStyle's entries after its blank
    std::unique_ptr<core::TAskOnClose> m_ask;
};

} // namespace orv::config::tables
