#include "app/DesignerHost.h"
#include "app/TableConfigHost.h"

#include "config/tables/TableConfiguration.h"
#include "core/ShellServices.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmExplorer.h"
#include "platform/component/ComponentPtr.h"
#include "platform/ui/TreeView.h"
#include "platform/base/Stream.h"
#include "platform/ui/Dialogs.h"
#include "reports/ReportGates.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/TfrDesignerUnit.h"
#include "reports/designer/TfrHubDesignerHost.h"
#include "reports/designer/TfrInspectorEditors.h"
#include "reports/designer/TfrPreparedPageDesigner.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/DesignerService.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "repository/designer/form/FrameDesigner.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <QCoreApplication>

namespace orv::app {

using namespace orv::repository::designer;
using platform::component::TComponent;

namespace {

using reports::designer::TfrDesignerWindow;
using reports::designer::TfrHubDesignerHost;

// A report class opened from the repository shows the report designer
// window; the window asks the hub for names, the modified flag and saving.
class TReportClassDesigner : public TComponentDesigner
{
public:
    using TComponentDesigner::TComponentDesigner;
    // The window goes before the report it shows (unless the program's end
    // has freed it already).
    ~TReportClassDesigner() override { delete m_window.Get(); }

    void Show() override
    {
        auto* report = dynamic_cast<reports::TfrReport*>(m_root);
        if (!report)
            return;
        // One designer window for the program: the one open on another
        // report lets it go first, or stays when the person keeps it.
        if (!m_window && !reports::designer::ReleaseDesignerWindowFor(report))
            return;
        // The window's caption is the name of the class owning the report.
        if (m_ownerObject && Name() != m_ownerObject->Name)
            SetName(m_ownerObject->Name);
        report->SetPrinterTo(report->PrinterName);
        if (!m_window) {
            m_window.Reset(new TfrDesignerWindow(nullptr, report, Host()));
            // A closed designer leaves the inspector empty, not showing a
            // report nobody designs now.
            m_window->OnHide.Set([this](platform::component::TObject*) { ReleaseInspector(this); });
        }
        m_window->Show();
        m_window->BringToFront();
    }

    // Before the class is shown: the report becomes the current one, and
    // an empty one gets its first page, named through the hub.
    void PrepareEditor() override
    {
        if (auto* report = dynamic_cast<reports::TfrReport*>(m_root))
            reports::designer::PrepareReportForDesign(report, Host());
    }

    // The inspector's component list picked an object: the designer selects
    // that view (the report's own entry empties the selection).
    void SelectComponent(platform::component::TPersistent* component) override
    {
        if (m_window)
            m_window->Designer().SelectInspected(component);
    }

    TfrDesignerWindow* Window() const { return m_window.Get(); }

private:
    TfrHubDesignerHost* Host()
    {
        if (!m_host) {
            m_host = std::make_unique<TfrHubDesignerHost>(this);
            m_host->Question = [](const std::string& text) {
                using namespace platform::ui;
                switch (TDialogService::MessageDlg(text, mtConfirmation, mbYesNoCancel)) {
                case mrYes: return reports::designer::anYes;
                case mrNo: return reports::designer::anNo;
                default: return reports::designer::anCancel;
                }
            };
        }
        return m_host.get();
    }

    platform::component::TComponentPtr<TfrDesignerWindow> m_window;
    std::unique_ptr<TfrHubDesignerHost> m_host;
};

// The report keeps its design in a stream of its own; the gateway's
// designer reads and writes it through the report.
TDesignerCreator ReportDesignerCreator(reports::TDesignerCreate make)
{
    return [make = std::move(make)](TComponent* owner) -> IKestrinClassInterface* {
        TComponent* root = make(nullptr);
        if (!dynamic_cast<reports::TfrReport*>(root))
            return new TComponentDesigner(owner, root);
        auto* designer = new TReportClassDesigner(owner, root);
        {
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

reports::designer::TfrDesignerWindow* ReportDesignerWindow(IKestrinClassInterface* designer)
{
    auto* report = dynamic_cast<TReportClassDesigner*>(designer);
    return report ? report->Window() : nullptr;
}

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
    // Frame classes open in the frame designer (its frame and palette
    // classes come from the object layer, registered before this).
    form::RegisterFrameDesigner();
    // The report designer's own start-up: its property editors and the key
    // its options are kept under, from the program file's name.
    reports::designer::InitDesignerUnit(QCoreApplication::applicationFilePath().toStdString());
    reports::designer::RegisterReportPropertyEditors();
    // The preview's page editing opens the designer window on the page.
    reports::designer::RegisterPreparedPageDesigner();
    reports::SetDesignerRegistrar([](const reports::TDesignerFactoryEntry& e) {
        RegisterDesignerFactory(e.ClassName, e.Kind, e.Create ? ReportDesignerCreator(e.Create) : TDesignerCreator());
    });
    // The table tree, the table list and the view-classes pane.
    config::tables::RegisterTableConfiguration();
    RegisterTableConfigWindows();
    // The class editor's "Var Value" picks from the whole object tree.
    VarValuePicker() = [](platform::ui::TCustomForm* caller, const std::string& variable, int currentID,
                          std::function<void(const std::string&, int)> picked) {
        objects::SelectObjectForField(caller, variable, currentID, 0, std::move(picked));
    };
    // Objects dragged from an explorer's tree onto a project.
    ObjectDragReader() = [](platform::ui::TControl* source, TKsObjDragObject& object) {
        auto* tree = dynamic_cast<platform::ui::TTreeView*>(source);
        auto* explorer = tree ? dynamic_cast<objects::TfmExplorer*>(tree->Owner()) : nullptr;
        if (!explorer || explorer->tvMain != tree || !tree->Selected())
            return false;
        platform::ui::TTreeNode* node = tree->Selected();
        object.ObjectID = objects::TfmExplorer::NodeID(node);
        object.NodeText = node->Text();
        object.HasChildren = node->HasChildren();
        return object.ObjectID > 0;
    };
}

} // namespace orv::app
