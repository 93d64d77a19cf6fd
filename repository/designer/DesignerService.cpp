/*
 * Serves the shell's designer slot: it sets up the System Designer hub over the class editor's
 * core, opens the project explorer and the class editor on demand, and brings the editor or the
 * current designer forward. It also supplies the import handlers for the "REPOSITORY" and
 * "PROJECT" sections. Both handlers send references through the data manager's exchange when there
 * is one, else through a fallback that only logs. Extensions registered here are applied to each
 * project explorer window this service makes.
 */
#include "repository/designer/DesignerService.h"

#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "repository/IBaseRPSLoader.h"
#include "repository/designer/ClassEditorCore.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/RepositoryExchange.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "script/EvalClassLoader.h"

#include <algorithm>
#include <vector>

namespace orv::repository::designer {

using namespace orv::platform;

namespace {

// Without the data manager's exchange, references to objects cannot be
// mapped: each is logged and left out.
class TUnmappedExchange : public IDesignerDataExchange
{
public:
    // Each answer reports that nothing can be mapped: no data file, no section, local id 0, empty
    // export.
    bool EnsureDataFile() override { return false; }
    core::TXMLNode* GetSection(const std::string&) override { return nullptr; }
    std::string ExportObject(int, bool, bool) override { return {}; }
    int LocalObjectId(const std::string&) override { return 0; }
    // Plain lines and warnings both go to the same design log.
    void Log(const std::string& line) override { DesignLog(line); }
    void LogWarning(const std::string& line) override { DesignLog(line); }
    void ExportTableMaster(const std::string&) override {}
    // Only the data manager can grant the trust that replacing code needs.
    void ReplaceClassCode(const std::string& className) override
    {
        throw base::Exception("The data file replaces the code of script class " + className +
                              "; import it through the data manager as a trusted configuration.");
    }
};

IDesignerDataExchange& Exchange()
{
    // A single static fallback, built on first use and kept for the program's lifetime.
    static TUnmappedExchange fallback;
    IDesignerDataExchange* exchange = DesignerDataExchange().get();
    return exchange ? *exchange : fallback;
}

// Imports always go into "MAIN", the engine's class source.
std::shared_ptr<IDesignClassLoader> MainRepository()
{
    // The cast yields null when the engine's class loader is not a design loader; that case and a
    // missing repository loader both throw.
    auto main = std::dynamic_pointer_cast<IDesignClassLoader>(script::EvalClassLoader());
    if (!main || !RPSLoader())
        throw base::Exception("The class repository is not open");
    return main;
}

std::vector<TSystemDesignerExtension>& Extensions()
{
    // A function-local static is built on first use, so registrations made during other files'
    // static initialisation find it ready.
    static std::vector<TSystemDesignerExtension> extensions;
    return extensions;
}

class TDesignerService : public core::IDesigner
{
public:
    TDesignerService()
    {
        // The hub asks for the editor's core on each call, so it can exist before the editor
        // window and gets nullptr until then.
        SetSysDesigner(std::make_unique<TSysDesigner>(
            [] { return fmOvEditor() ? &fmOvEditor()->Core() : nullptr; }));
    }
    ~TDesignerService() override
    {
        // The windows and the name dialog go first; the hub is cleared last.
        delete fmOvEditor();
        delete fmOvProjExpl();
        FreeNameDialog();
        SetSysDesigner(nullptr);
    }

    void ShowDesigner() override
    {
        if (!fmOvProjExpl()) {
            auto* window = new TfmOvProjExpl(nullptr);
            // Run in registration order, and only on a window made just now.
            for (const TSystemDesignerExtension& extend : Extensions())
                extend(*window);
        }
        if (!fmOvEditor())
            fmOvEditor() = new TfmOvEditor(nullptr);
        fmOvProjExpl()->ShowRestored();
    }
    // F12: the class editor comes forward; when it is in front already, the
    // current class's designer does.
    void ToggleFormUnit() override
    {
        TfmOvEditor* editor = fmOvEditor();
        if (!editor)
            return;
        // Chosen from the main strip's menu, the strip is in front by now:
        // the window before it is the one the key goes from.
        const std::vector<ui::TCustomForm*>& forms = ui::Screen().FormList();
        // With the forms front first, e.g. [strip, editor, designer], front is the editor, so the
        // designer is shown; with [strip, designer, editor] the editor is restored.
        const auto front = std::find_if(forms.begin(), forms.end(),
                                        [](ui::TCustomForm* f) { return f != ui::Application().MainForm(); });
        if (front == forms.end() || *front != editor) {
            editor->ShowRestored();
            return;
        }
        // With no hub or no current designer, the key does nothing.
        if (TCustomSysDesigner* hub = SysDesigner())
            if (IKestrinClassInterface* designer = hub->GetCurrentDesigner())
                designer->Show();
    }
    // These three are no-ops in this service.
    void ShowPropertyInspector() override {}
    void ClosePropertyInspector() override {}
    void ShowTableAssistant() override {}
};

} // namespace

void RegisterSystemDesignerExtension(TSystemDesignerExtension extension)
{
    Extensions().push_back(std::move(extension));
}

void ClearSystemDesignerExtensions()
{
    // Only windows made after this call lose the extensions.
    Extensions().clear();
}

std::unique_ptr<core::IDesigner> NewDesignerService()
{
    return std::make_unique<TDesignerService>();
}

core::TSectionHandler DesignerSectionHandler(const std::string& target)
{
    // The target name is compared exactly; the repository is looked up when the section runs, so
    // it throws then if closed.
    if (target == "REPOSITORY")
        return [](const std::string&, core::TXMLNode* node) {
            ImportRepositorySection(*RPSLoader(), MainRepository(), node, Exchange());
        };
    if (target == "PROJECT")
        return [](const std::string&, core::TXMLNode* node) {
            ImportRepositoryProjects(*RPSLoader(), *MainRepository(), node, Exchange());
        };
    return {};
}

} // namespace orv::repository::designer
