#include "reports/designer/TfrPreparedPageDesigner.h"

#include "reports/FrEngine.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/TfrInspectingHost.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orv::reports::designer {

namespace {

using platform::component::TComponent;
using platform::component::TPersistent;
using repository::designer::IKestrinClassInterface;
using repository::designer::TClassContainer;

// The report's designer interface while one prepared page is edited: the
// inspector shows and edits the page's views through it. No repository
// class holds a prepared page, so there is no container and nothing is
// stored through here; the report stays its owner's.
class TfrPreparedPageInterface : public IKestrinClassInterface
{
public:
    explicit TfrPreparedPageInterface(TfrReport* report) : m_report(report) {}
    ~TfrPreparedPageInterface()
    {
        // The inspector lets go of the page's views before they are freed.
        if (repository::designer::DesignerDestroyed())
            repository::designer::DesignerDestroyed()(this);
    }
    TfrPreparedPageInterface(const TfrPreparedPageInterface&) = delete;
    TfrPreparedPageInterface& operator=(const TfrPreparedPageInterface&) = delete;

    // The page's views, those unpacked from the prepared page (owned by no
    // one) and those added since.
    int GetComponentCount() override { return static_cast<int>(Views().size()); }
    TPersistent* GetComponent(int index) override { return Views().at(static_cast<size_t>(index)); }
    void SelectComponent(TPersistent* component) override
    {
        if (Window)
            Window->Designer().SelectInspected(component);
    }
    void ComponentChanged(TPersistent*) override {}
    // A prepared page keeps no names: an unnamed view is known by its place
    // on the page ("#2"), so that the inspector's list tells views apart.
    void GetComponentName(TPersistent* component, std::string& name) override
    {
        if (!name.empty())
            return;
        const std::vector<TfrView*>& views = Views();
        if (auto it = std::find(views.begin(), views.end(), component); it != views.end())
            name = "#" + std::to_string(it - views.begin() + 1);
    }
    void LoadFromStream(std::string_view, TComponent*) override {}
    std::string SaveToStream(const TComponent*) override { return {}; }
    void Show() override {}
    void PrepareEditor() override {}
    void Free() override {}
    TComponent* GetRoot() override { return m_report; }
    TClassContainer* GetOwnerObject() override { return nullptr; }
    void SetOwnerObject(TClassContainer*) override {}

    TfrDesignerWindow* Window = nullptr;

private:
    const std::vector<TfrView*>& Views() const
    {
        static const std::vector<TfrView*> none;
        return m_report->Pages.Count() > 0 ? m_report->Pages[0]->Objects : none;
    }

    TfrReport* m_report;
};

// The modified flag lives here. A change stays noted after Save, which
// clears the flag: the report still asks whether to keep it when the window
// closes.
class TfrPreparedPageHost : public TfrInspectingHost
{
public:
    using TfrInspectingHost::TfrInspectingHost;
    // The window runs modally: the inspector beside it takes input too,
    // and is in sight, as the window's "Object Inspector" tick says.
    void CreateInspector() override
    {
        TfrInspectingHost::CreateInspector();
        if (repository::designer::TRAPropertyInspector* pi = repository::designer::PropertyInspector()) {
            pi->WorkBesideModal();
            if (Window)
                repository::designer::KeepInspectorInSight(Window);
        }
    }
    void SetModified(bool value) override
    {
        TfrDesignerHost::SetModified(value);
        if (value)
            Changed = true;
    }
    bool Changed = false;
    platform::ui::TCustomForm* Window = nullptr;
};

bool EditInDesigner(TfrReport& report)
{
    TfrPreparedPageInterface designer(&report);
    TfrPreparedPageHost host(&designer);
    auto window = std::make_unique<TfrDesignerWindow>(nullptr, &report, &host, false);
    designer.Window = window.get();
    host.Window = window.get();
    window->ShowModal();
    designer.Window = nullptr;
    window.reset();
    return host.Changed;
}

} // namespace

void RegisterPreparedPageDesigner() { SetPreparedPageDesigner(EditInDesigner); }

} // namespace orv::reports::designer
