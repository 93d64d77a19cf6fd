#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv::platform::component {
class TComponent;
}
namespace orv::platform::ui {
class TCheckBox;
class TScrollBox;
class TWinControl;
}

namespace orv::installer {

// A list of captions with a tick box each, in a scrolling box. The boxes
// belong to the owner given at construction, as the window's other controls.
class TCheckList
{
public:
    TCheckList(platform::component::TComponent* owner, platform::ui::TWinControl* parent);

    platform::ui::TScrollBox* Box() const { return m_box; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Add(const std::string& caption, bool checked);
    bool Checked(int index) const;
    // Changes the tick without calling OnClickCheck.
    void SetChecked(int index, bool checked);
    std::string Caption(int index) const;
    platform::ui::TCheckBox* Item(int index) const { return m_items.at(static_cast<size_t>(index)); }

    // The user ticked or unticked the item at the index.
    std::function<void(int index)> OnClickCheck;

private:
    platform::component::TComponent* m_owner;
    platform::ui::TScrollBox* m_box;
    std::vector<platform::ui::TCheckBox*> m_items;
    bool m_updating = false;
};

} // namespace orv::installer
