#pragma once

#include "objects/TfrGridObject.h"

namespace orv::objects {

// The default grid of every folder view: balance, entries, print,
// recalculation and deletion of the rows.
class TfrGridDefault : public TfrGridObject
{
    ORV_CLASS(TfrGridDefault, TfrGridObject)

public:
    explicit TfrGridDefault(platform::component::TComponent* owner);

    platform::ui::TMenuItem* miBalance;
    platform::ui::TMenuItem* miTransactions;
    platform::ui::TMenuItem* miPrint;
    platform::ui::TMenuItem* miRecalc;

    void ShowBalance() override;
    void ShowTransactions() override;
    // Refused, without asking, when the view does not allow deleting or the
    // container is read-only (a picker).
    void DeleteObject(bool confirm) override;
    // Recalculates the selected rows, or the current one.
    void Recalc();
    // Touches one row so that its generated update trigger stages and posts
    // it again.
    void RecalcObject(int objectID);
    bool CanDelete() const;
};

// A list of reports; printing runs the selected report's filter screen.
class TfrGridReportAdmin : public TfrGridObject
{
    ORV_CLASS(TfrGridReportAdmin, TfrGridObject)

public:
    explicit TfrGridReportAdmin(platform::component::TComponent* owner);

    platform::ui::TMenuItem* miPrintReport;

    // True: the explorer shows no print menu of its own.
    bool Print() override;
    int32_t GetAllowedActions() override;
};

// The same list, read-only, printing on Enter.
class TfrGridReport : public TfrGridReportAdmin
{
    ORV_CLASS(TfrGridReport, TfrGridReportAdmin)

public:
    explicit TfrGridReport(platform::component::TComponent* owner);
    void SetReadOnly(bool value) override;
    void Activate() override;

protected:
    void tbAfterOpen(platform::data::TDataSet* ds) override;
};

#define ORV_GRID_VMT(Vmt, Frame, ScriptName)                                                                       \
    class Vmt : public TGridObjectVMT                                                                              \
    {                                                                                                              \
    public:                                                                                                        \
        explicit Vmt(const std::string& name = ScriptName, const script::TEvalNativeClass* nativeClass = nullptr,  \
                     script::TEvalInstanceFactory instanceClass = nullptr)                                         \
            : TGridObjectVMT(name, nativeClass ? nativeClass : Frame::StaticClass(), instanceClass)                \
        {                                                                                                          \
        }                                                                                                          \
        std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override                       \
        {                                                                                                          \
            return std::make_unique<Vmt>(name, NativeClass, InstanceClass);                                        \
        }                                                                                                          \
    };

ORV_GRID_VMT(TGridDefaultVMT, TfrGridDefault, "SysFrameObject")
ORV_GRID_VMT(TGridReportAdminVMT, TfrGridReportAdmin, "SysFrameReportAdmin")
ORV_GRID_VMT(TGridReportVMT, TfrGridReport, "SysFrameReport")

#undef ORV_GRID_VMT

} // namespace orv::objects
