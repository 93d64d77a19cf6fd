#pragma once

// Menus of a view's further view classes (reports to print, commands to
// run): filled from the view's classes of one class mode, each item carrying
// its class configuration, run at once when there is a single item.

#include <functional>
#include <memory>
#include <vector>

namespace orv::platform::component {
class TComponent;
}
namespace orv::platform::ui {
class TControl;
class TMenuItem;
class TPopupMenu;
} // namespace orv::platform::ui
namespace orv::objects {
class TClassConfiguration;
}

namespace orv::reports::filter {

// Class modes of view classes.
constexpr char cmPrint = 'P';
constexpr char cmShortcut = 'S';

class TViewClassMenu
{
public:
    using TClick = std::function<void(const objects::TClassConfiguration& conf)>;

    explicit TViewClassMenu(platform::component::TComponent* owner);
    ~TViewClassMenu();
    TViewClassMenu(const TViewClassMenu&) = delete;
    TViewClassMenu& operator=(const TViewClassMenu&) = delete;

    platform::ui::TPopupMenu* Menu() const { return m_menu; }
    int Count() const;

    // One item per view class of the view in that mode, in their order;
    // a click hands the item's configuration to onClick.
    void Fill(int viewID, char classMode, TClick onClick);
    // Frees the items and their configurations.
    void Clear();
    // Nothing without items; the single item is clicked when runSingle;
    // otherwise the menu pops up at control's top-left corner.
    void Popup(bool runSingle, platform::ui::TControl* control);
    // The configuration an item carries; nullptr for any other item.
    const objects::TClassConfiguration* Configuration(const platform::ui::TMenuItem* item) const;

private:
    platform::ui::TPopupMenu* m_menu;
    std::vector<std::unique_ptr<objects::TClassConfiguration>> m_confs;
};

} // namespace orv::reports::filter
