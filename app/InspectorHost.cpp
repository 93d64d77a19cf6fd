#include "app/InspectorHost.h"


#include "config/rules/TableAssistant.h"
#include "core/ShellServices.h"
#include "objects/CaptionCollection.h"
#include "objects/KsContainers.h"
#include "objects/explorer/Explorer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "reports/designer/TfrInspectingHost.h"
#include "reports/views/TEditorForm.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/inspector/CollectionEditor.h"
#include "repository/designer/inspector/PropertyEditors.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <memory>

namespace orv::app {

using namespace orv::repository::designer;
using platform::component::TCollection;
using platform::component::TCollectionItem;
using platform::component::TComponent;

namespace {

// The designer slot of the main window with the inspector's two commands.
class TInspectingDesigner : public core::IDesigner
{
public:
    explicit TInspectingDesigner(std::unique_ptr<core::IDesigner> inner) : m_inner(std::move(inner)) {}
    // The inspector is made before the System Designer shows, so that it
    // is there for the designers from the start.
    void ShowDesigner() override
    {
        CreatePropertyInspector();
        m_inner->ShowDesigner();
    }
    void ToggleFormUnit() override { m_inner->ToggleFormUnit(); }
    void ShowPropertyInspector() override { repository::designer::ShowPropertyInspector(); }
    // The main window's close: the close writes a typed value and the
    // window's placement, then the window goes (its global with it), so
    // that the designers freed later find no inspector to tell.
    void ClosePropertyInspector() override
    {
        if (TRAPropertyInspector* pi = PropertyInspector()) {
            pi->Close();
            FreePropertyInspector();
        }
    }
    void ShowTableAssistant() override { config::rules::ShowTableAssistant(); }

private:
    std::unique_ptr<core::IDesigner> m_inner;
};

template <class Container>
TDesignerCreator GridDesignerCreator()
{
    return [](TComponent* owner) -> IKestrinClassInterface* {
        TGridContainerAccess access;
        access.Collection = [](TComponent* c) -> TCollection* { return static_cast<objects::TKsContainer*>(c)->Items(); };
        access.DesignName = [](TComponent* c) { return static_cast<objects::TKsContainer*>(c)->DesignName; };
        access.InitItem = [](TComponent* c, TCollectionItem* item, const std::string& table, const std::string& field) {
            static_cast<objects::TKsContainer*>(c)->InitItem(item, table, field);
        };
        auto* designer = new TGridDesigner(owner, std::move(access));
        designer->SetContainer(new Container(nullptr));
        return designer;
    };
}

} // namespace

void RegisterInspectorServices()
{
    core::TShellServices& services = core::ShellServices();
    if (services.Designer)
        services.Designer = std::make_unique<TInspectingDesigner>(std::move(services.Designer));
    RegisterStandardPropertyEditors();
    // The kinds are those the report gates register the names with.
    RegisterDesignerFactory("SYSFRAMEGRID", 3, GridDesignerCreator<objects::TFieldsContainer>());
    RegisterDesignerFactory("SysAction", 4, GridDesignerCreator<objects::TActionsContainer>());

    TPropertyEditorServices& editors = PropertyEditorServices();
    editors.EditStrings = [](platform::component::TStrings& strings) {
        return reports::EditStringsInEditor(&strings) == platform::ui::mrOk;
    };
    // Modal: while it is open nobody can select another object or close the
    // class, which would free the row whose editor takes the pick.
    editors.PickObject = [](int currentID, std::function<void(int)> picked) {
        objects::PickObjectModally(
            "EXPL_PROP_INSPECTOR", currentID, 0, [picked = std::move(picked)](const std::string&, int id) { picked(id); },
            objects::TPickKind::ObjectOrFolder, {"EXPL_PROP_INSPECTOR"});
    };
    editors.EditCaptions = [](TKsPropertyEditor& editor) {
        auto* translated = dynamic_cast<objects::ICaptionTranslate*>(editor.Entry(0).Instance);
        if (!translated)
            return;
        TCollectionEditor* e = OpenCollectionEditor(editor.Designer(), translated->GetCaptionOwner(),
                                                    ceAdd | ceDelete | ceMove, editor.GetName(),
                                                    translated->GetCaptions());
        e->Show();
        e->BringToFront();
        e->UpdateList();
    };
    reports::designer::RegisterReportInspectorHooks();
    // A view's text edited in the report designer's text editor: the
    // inspector reads its rows again.
    reports::frAfterViewTextEdited() = [] {
        if (TRAPropertyInspector* pi = PropertyInspector())
            pi->SetDesigner(pi->Designer());
    };
    // Fields dragged from the table assistant's field list onto the
    // collection editors and grid designers.
    TableFieldsDragReader() = [](platform::ui::TControl* source, TKsTableFieldsDragObject& fields) {
        auto* list = dynamic_cast<platform::ui::TListBox*>(source);
        auto* assistant = list ? dynamic_cast<config::rules::TfmTableAssistant*>(list->Owner()) : nullptr;
        if (!assistant || assistant->liFields != list)
            return false;
        std::optional<TKsTableFieldsDragObject> dragged = assistant->StartDrag();
        if (!dragged)
            return false;
        fields = std::move(*dragged);
        return true;
    };
}

} // namespace orv::app
