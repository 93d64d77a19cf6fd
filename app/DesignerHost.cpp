#include "app/DesignerHost.h"

#include "core/ShellServices.h"
#include "platform/base/Stream.h"
#include "reports/ReportGates.h"
#include "reports/TfrReport.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/DesignerService.h"

namespace orv::app {

using namespace orv::repository::designer;
using platform::component::TComponent;

namespace {

// The report keeps its design in a stream of its own; the gateway's
// designer reads and writes it through the report.
TDesignerCreator ReportDesignerCreator(reports::TDesignerCreate make)
{
    return [make = std::move(make)](TComponent* owner) -> IKestrinClassInterface* {
        TComponent* root = make(nullptr);
        auto* designer = new TComponentDesigner(owner, root);
        if (dynamic_cast<reports::TfrReport*>(root)) {
            designer->LoadHook = [](TComponent* r, std::string_view data) {
                platform::base::TMemoryStream s{std::string(data)};
                static_cast<reports::TfrReport*>(r)->LoadDesign(s);
            };
            designer->SaveHook = [](TComponent* r, const TComponent* ancestor) {
                platform::base::TMemoryStream s;
                static_cast<reports::TfrReport*>(r)->SaveDesign(
                    s, const_cast<reports::TfrReport*>(dynamic_cast<const reports::TfrReport*>(ancestor)));
                return s.Data();
            };
        }
        return designer;
    };
}

} // namespace

void RegisterDesignerServices()
{
    core::TShellServices& services = core::ShellServices();
    services.Designer = NewDesignerService();
    auto previous = services.SectionTarget;
    services.SectionTarget = [previous](const std::string& target) {
        if (core::TSectionHandler handler = DesignerSectionHandler(target))
            return handler;
        return previous ? previous(target) : core::TSectionHandler();
    };
    reports::SetDesignerRegistrar([](const reports::TDesignerFactoryEntry& e) {
        RegisterDesignerFactory(e.ClassName, e.Kind, e.Create ? ReportDesignerCreator(e.Create) : TDesignerCreator());
    });
}

} // namespace orv::app
