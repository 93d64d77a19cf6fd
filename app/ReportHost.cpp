#include "app/ReportHost.h"

#include "core/ShellServices.h"
#include "core/Tdm.h"
#include "reports/FrEngine.h"
#include "reports/ReportGates.h"
#include "reports/ReportScript.h"
#include "reports/designer/TfrDesigner.h"
#include "reports/designer/TfrDesignerUnit.h"
#include "reports/filter/FilterScreenServices.h"
#include "reports/TfrIBReport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/TEditorForm.h"

#include "platform/base/Exception.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Form.h"

#include <memory>

namespace orv::app {

namespace {

class TReportHooks : public core::IReportHooks
{
public:
    platform::component::TComponent* CreateDesignerComponent(platform::component::TComponent* owner) override
    {
        auto* designer = new reports::designer::TfrDesigner(owner);
        designer->SetName("frDesigner");
        return designer;
    }
    void InitBandTypeNames() override { reports::InitBandTypeNames(); }
    void InitReportDesigner() override {}
    void SetReportTableSet(core::TTableSet* tableSet) override
    {
        reports::ReportTableSet() = tableSet;
        // The session is known now: "%" fields of generated band SQL show
        // the object's title in the session's current language.
        reports::ReportTitleSelect() = [](const std::string& idExpr) {
            if (!core::dm)
                throw platform::base::Exception("No session for object titles");
            return core::dm->ObjTitleSelect(idExpr, std::string());
        };
    }
    void SetReportDatabase(platform::db::TIBDatabase* database) override { reports::ReportDatabase() = database; }
    void DoneReportDesigner() override { reports::designer::DoneReportDesigner(); }
    void DoneReportEngine() override
    {
        reports::DoneReportEngine();
        reports::ReportDatabase() = nullptr;
        reports::ReportTableSet() = nullptr;
        reports::ReportTitleSelect() = nullptr;
    }
};

} // namespace

void RegisterReportServices()
{
    // After the application's script classes (the report's own derive from
    // them) and after the designer gateway took its registrar.
    reports::StartReportEngine();
    reports::InstallReportViews();
    // The grids' memo fields are edited in the report library's Text Editor.
    platform::grid::SetBlobFieldEditor([](platform::data::TDataSet& dataSet, platform::data::TField& field) {
        return reports::EditBlobFieldInEditor(&dataSet, &field) == platform::ui::mrOk;
    });
    reports::RegisterReportGates();
    // The transaction list's filter, the detail window's and report list's printing.
    reports::filter::RegisterFilterScreens();
    // A slot filled beforehand (tests note the calls) is kept.
    if (!core::ShellServices().Reports)
        core::ShellServices().Reports = std::make_unique<TReportHooks>();
}

} // namespace orv::app
