#include "reports/designer/TfrDesignerUnit.h"

#include "reports/TfrView.h"
#include "reports/designer/TfrDesignerSettings.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include "platform/component/PropAccess.h"
#include "platform/component/TypeInfo.h"

#include <map>

namespace orv::reports::designer {

using platform::component::TTypeInfo;

namespace {

std::map<const TTypeInfo*, TfrPropertyEditorFactory>& Editors()
{
    static std::map<const TTypeInfo*, TfrPropertyEditorFactory> editors;
    return editors;
}

} // namespace

std::string TfrPropertyEditor::GetStrValue() const
{
    return Selection.empty() ? std::string() : platform::component::GetStrProp(*Selection.front(), PropName);
}

void TfrPropertyEditor::SetStrValue(const std::string& value)
{
    for (auto* c : Selection)
        platform::component::SetStrProp(*c, PropName, value);
    if (OnModified)
        OnModified();
}

void TfrFormatStringProperty::Edit()
{
    if (auto text = RunFormatDialog(GetStrValue()))
        SetStrValue(*text);
}

void RegisterPropertyEditor(const TTypeInfo* type, TfrPropertyEditorFactory factory)
{
    Editors()[type] = std::move(factory);
}

std::unique_ptr<TfrPropertyEditor> PropertyEditorFor(const TTypeInfo* type)
{
    auto& editors = Editors();
    if (auto it = editors.find(type); it != editors.end())
        return it->second();
    return nullptr;
}

void InitDesignerUnit(const std::string& programFile)
{
    RegisterPropertyEditor(platform::component::types::KS_READONLY_INTEGER(),
                           [] { return std::make_unique<TfrReadOnlyIntegerProperty>(); });
    RegisterPropertyEditor(FormatStringType(), [] { return std::make_unique<TfrFormatStringProperty>(); });
    // The title at this moment is still the one made from the file name.
    SetDesignerRegistryRoot("Software\\OrvendaReport\\" + DefaultApplicationTitle(programFile) + "\\");
}

void InitReportDesigner() {}

TfrDesignerWindow*& ReportDesignerWindow()
{
    static TfrDesignerWindow* window = nullptr;
    return window;
}

void DoneReportDesigner()
{
    TfrDesignerWindow*& w = ReportDesignerWindow();
    delete w;
    w = nullptr;
}

} // namespace orv::reports::designer
