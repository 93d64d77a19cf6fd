#pragma once

// The small text editor of the report designer, the property inspector's
// string lists and the grids' memo fields.

#include "platform/ui/Form.h"

#include <functional>
#include <memory>

namespace orv::platform::ui {
class TMemo;
class TButton;
}
namespace orv::platform::component {
class TStrings;
}
namespace orv::platform::base {
class TStringList;
}
namespace orv::core {
class TAskOnClose;
}
namespace orv::platform::data {
class TDataSet;
class TField;
}

namespace orv::reports {

class TfrView;

class TEditorForm : public platform::ui::TForm
{
    ORV_CLASS(TEditorForm, platform::ui::TForm)

public:
    explicit TEditorForm(platform::component::TComponent* owner);
    ~TEditorForm() override;
    // The text to edit; what differs from it when the window goes is asked about.
    void Load(const platform::base::TStringList& lines);
    platform::ui::TMemo* M1 = nullptr;
    platform::ui::TButton* Button1 = nullptr;
    platform::ui::TButton* Button2 = nullptr;

protected:
    void Activate() override;

private:
    std::unique_ptr<core::TAskOnClose> m_ask;
};

// Each opens a new editor modally and gives its modal result.
int EditViewText(TfrView* view);
int EditStringsInEditor(platform::component::TStrings* strings);
int EditBlobFieldInEditor(platform::data::TDataSet* dataSet, platform::data::TField* field);

// Run after a view's text was edited with OK: the designer binds its
// property inspector again.
std::function<void()>& frAfterViewTextEdited();

} // namespace orv::reports
