#pragma once

// The table assistant: a small tool window listing the visible registered
// tables and the chosen table's fields, whose selected fields are dragged
// onto the designers, and from which a table's repository window opens.

#include "core/TfmT2Def.h"
#include "repository/designer/DesignerGate.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::core {
class Tdm;
}
namespace orv::platform::ui {
class TComboBox;
class TListBox;
class TMenuItem;
class TPopupMenu;
} // namespace orv::platform::ui

namespace orv::config::rules {

// Registered tables not hidden, by name.
std::vector<std::string> VisibleTables(core::Tdm& session);
// A table's fields in the dictionary's order.
std::vector<std::string> TableFieldNames(core::Tdm& session, const std::string& tableName);

// The stored setting: the window placement (five backslash-separated
// fields), a backslash and 1 or 0 for "Stay on Top".
struct TAssistantSetting
{
    std::string Placement;
    bool HasStayOnTop = false; // a sixth field was there and not empty
    bool StayOnTop = false;
};
TAssistantSetting ParseAssistantSetting(const std::string& text);
std::string FormatAssistantSetting(const std::string& placement, bool stayOnTop);

// The drag of the selected fields, none without a table or a selection.
std::optional<repository::designer::TKsTableFieldsDragObject>
FieldsDragObject(const std::string& tableName, const std::vector<std::string>& selected);

class TfmTableAssistant : public core::TfmT2Def
{
    ORV_CLASS(TfmTableAssistant, core::TfmT2Def)

public:
    static constexpr const char* SettingName = "Table Assistant";

    explicit TfmTableAssistant(platform::component::TComponent* owner);
    ~TfmTableAssistant() override;

    void FillTables();
    void cbTableChange();
    void imStayOnTopClick();
    void imOpenEditorClick();
    // What a drag started now carries.
    std::optional<repository::designer::TKsTableFieldsDragObject> StartDrag() const;

    platform::ui::TComboBox* cbTable = nullptr;
    platform::ui::TListBox* liFields = nullptr;
    platform::ui::TPopupMenu* ppMain = nullptr;
    platform::ui::TMenuItem* imRefresh = nullptr;
    platform::ui::TMenuItem* imStayOnTop = nullptr;
    platform::ui::TMenuItem* imOpenEditor = nullptr;

protected:
    void Resized() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    int m_gapWidth = 0;
    int m_gapHeight = 0;
};

// Shows the one table assistant, creating it first.
TfmTableAssistant* ShowTableAssistant();
// Frees it with the session whose tables it lists.
void FreeTableAssistant();

} // namespace orv::config::rules
