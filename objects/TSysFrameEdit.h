#pragma once

#include "objects/KsFrameScript.h"
#include "objects/TfrGroupFrame.h"
#include "platform/ui/Containers.h"

#include <string>

namespace orv::platform::ui {
class TWinControl;
}

namespace orv::objects {

class IKsFormControl;
class TKsComboEdit;
class TKsDateEdit;
class TKsEdit;
class TKsLabel;

// The frame that edits one object's fields: designed, or laid out from the
// table dictionary as one labelled row per field while it is active. Its
// data controls bind to the view's data by their field names.
class TSysFrameEdit : public TfrGroupFrame
{
    ORV_CLASS(TSysFrameEdit, TfrGroupFrame)

public:
    explicit TSysFrameEdit(platform::component::TComponent* owner);

    // The width of a vertical scroll bar, which the layout leaves free.
    static constexpr int ScrollBarWidth = 16;

    int RowHeight = 0;
    int RowPos = 0;
    int LabelWidth = 0;

    int GetCurrentID() override;
    void Activate() override;
    void Deactivate() override;
    void PrepareFields() override;
    void LinkData(platform::data::TDataSource* dataSource) override;
    // The first field in tab order takes the keys, so typing goes into
    // the form at once.
    void FocusContent() override;

    void ClearControls();
    void BeginLayout(int rowHeight, double labelRatio);
    void AdvanceRow(double factor);
    TKsLabel* AddLabel(const std::string& caption, platform::ui::TAlignment alignment, int left, int width);
    TKsEdit* AddEdit(const std::string& caption, const std::string& fieldName, int maxLength);
    TKsDateEdit* AddDateEdit(const std::string& caption, const std::string& fieldName);
    TKsComboEdit* AddComboEdit(const std::string& caption, const std::string& fieldName, int limitGroup);
    // Size is accepted and not used.
    IKsFormControl* AddCurrencyEdit(const std::string& caption, const std::string& fieldName, int size,
                                    int decimals);
    void ApplyActionSettings();
    platform::ui::TWinControl* FirstControl();

private:
    void AutoLayout();
    // The common steps of a row; the control is already made.
    void StartRow(platform::ui::TWinControl* control, platform::component::TComponent* self,
                  const std::string& caption, const std::string& fieldName);
    void FinishRow(platform::ui::TWinControl* control, bool overlap, bool fillRowHeight);
    int UsableWidth() const;
};

// "SysFrameEdit": its frames are made with the tabs.
class TSysFrameEditVMT : public TKsAbstObjectVMT
{
public:
    explicit TSysFrameEditVMT(const std::string& name = "SysFrameEdit",
                              const script::TEvalNativeClass* nativeClass = nullptr,
                              script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    bool CreateWithTabs() const override { return true; }
};

} // namespace orv::objects
