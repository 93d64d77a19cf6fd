#pragma once

// What the designer sets up once for the whole program: the property
// editors of the report's own property types, the designer window's slot,
// and the options' root key.

#include "platform/component/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::component {
class TTypeInfo;
}

namespace orv::reports::designer {

class TfrDesignerWindow;

// Attribute bits of a property editor, as the inspector reads them.
enum : int { paValueList = 1, paSubProperties = 2, paDialog = 4, paMultiSelect = 8, paAutoUpdate = 16,
             paSortList = 32, paReadOnly = 64, paRevertable = 128 };

// An editor of one property over the selected components. The property
// inspector (when there is one) asks the registry for the editor of a
// property's type, shows it by its attributes and runs Edit.
class TfrPropertyEditor
{
public:
    virtual ~TfrPropertyEditor() = default;
    std::vector<platform::component::TComponent*> Selection;
    std::string PropName;
    // Called after a value was written (the inspector marks the design
    // container modified and shows the values again).
    std::function<void()> OnModified;

    virtual int GetAttributes() const = 0;
    virtual void Edit() {}
    // The first selected component's value, and a value for every one.
    std::string GetStrValue() const;
    void SetStrValue(const std::string& value);
};

// Shown, never typed over (the page's PaperSize and Size).
class TfrReadOnlyIntegerProperty : public TfrPropertyEditor
{
public:
    int GetAttributes() const override { return paReadOnly; }
};

// A view's display format, edited in the format dialog.
class TfrFormatStringProperty : public TfrPropertyEditor
{
public:
    int GetAttributes() const override { return paDialog | paMultiSelect | paRevertable; }
    void Edit() override;
};

using TfrPropertyEditorFactory = std::function<std::unique_ptr<TfrPropertyEditor>()>;
void RegisterPropertyEditor(const platform::component::TTypeInfo* type, TfrPropertyEditorFactory factory);
// The editor of a type or of the type it aliases; null when none is registered.
std::unique_ptr<TfrPropertyEditor> PropertyEditorFor(const platform::component::TTypeInfo* type);

// Unit start-up, once when the program starts: the two property editors,
// the root key of the options from the program's file name.
void InitDesignerUnit(const std::string& programFile);
// Called by the main window when it is first shown; nothing to do.
void InitReportDesigner();
// Called by the main window when it closes: the designer window, when one
// exists, is freed and forgotten.
void DoneReportDesigner();
// The designer window open now (at most one), set by whoever opens it.
TfrDesignerWindow*& ReportDesignerWindow();

} // namespace orv::reports::designer
