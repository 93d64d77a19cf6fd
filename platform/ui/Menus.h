#pragma once

#include "platform/component/Component.h"
#include "platform/component/Event.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace orv::platform::ui {

class TAction;
class TCanvas;
class TCustomImageList;
class TMenu;
struct TRect;

// An owner-drawn item's state as it is drawn: bits.
enum TOwnerDrawStateBit : unsigned { odSelected = 1, odDisabled = 2, odChecked = 4 };
using TOwnerDrawState = unsigned;

// Shortcuts as stored designs keep them: the key code plus these flags.
using TShortCut = int;
constexpr int scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(int key, unsigned shift);
// "Ctrl+S", "Alt+F4", "F5", "Shift+Del"; 0 gives "".
std::string ShortCutToText(TShortCut shortCut);
// The reverse; 0 for a text it cannot read.
TShortCut TextToShortCut(const std::string& text);

// One command of a menu, possibly holding a sub-menu. The caption "-" makes
// a separator; '&' marks the access key. A parent item's OnClick runs just
// before its sub-menu opens.
class TMenuItem : public component::TComponent
{
    ORV_CLASS(TMenuItem, component::TComponent)

public:
    explicit TMenuItem(component::TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    bool Checked() const { return m_checked; }
    void SetChecked(bool v);
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool v) { m_radioItem = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    bool Default() const { return m_default; }
    void SetDefault(bool v);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& v) { m_hint = v; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int v) { m_groupIndex = v; }
    TAction* Action() const { return m_action; }
    void SetAction(TAction* action);
    bool IsLine() const { return m_caption == "-"; }

    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int index) const { return m_items.at(static_cast<size_t>(index)); }
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return m_parent; }
    void Add(TMenuItem* item);
    // Inserts at index (0 .. Count); other positions raise.
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // Frees the item at index.
    void Delete(int index);
    void Clear();
    // The sub-item whose caption, without '&', is caption (case-insensitive).
    TMenuItem* Find(const std::string& caption) const;
    // The menu that holds this item's tree.
    TMenu* GetParentMenu() const;

    virtual void Click();
    void ActionChanged();

    component::TNotifyEvent OnClick;

    // Platform side.
    QAction* QtAction() const { return m_qaction; }
    QMenu* SubMenu() const { return m_submenu; }
    bool HasParent() const override;
    component::TComponent* GetChildOwner() override { return Owner() ? Owner() : this; }
    component::TComponent* GetParentComponent() const override;
    void SetParentComponent(component::TComponent* parent) override;
    void GetChildren(const component::TGetChildProc& proc, component::TComponent* root) override;
    void SetChildOrder(component::TComponent* child, int order) override;
    void Notification(component::TComponent* component, component::TOperation operation) override;

private:
    friend class TMenu;
    void Attach(TMenuItem* item, int index);
    // The item and those below it, after their menu or its settings changed.
    void Refresh();
    QMenu* EnsureSubMenu();
    QWidget* Container() const;
    void UpdateAction();

    std::string m_caption;
    TShortCut m_shortCut = 0;
    bool m_checked = false;
    bool m_radioItem = false;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_default = false;
    int m_imageIndex = -1;
    int m_groupIndex = 0;
    std::string m_hint;
    TAction* m_action = nullptr;
    std::vector<TMenuItem*> m_items;
    TMenuItem* m_parent = nullptr;
    TMenu* m_menu = nullptr; // set on the root item of a menu
    QAction* m_qaction = nullptr;
    QMenu* m_submenu = nullptr;
};

// A named command added under parent and owned by owner, for windows that
// put their menus together in code rather than from a stored design.
TMenuItem* NewMenuItem(component::TComponent* owner, TMenuItem* parent, const std::string& name,
                       const std::string& caption, TShortCut shortCut, std::function<void()> action);

// The main form's menu answers its shortcuts in every window of the program,
// except a key that the active window's own menu holds. Runs by itself when
// the active window changes; the application and the forms call it when the
// main form or its menu changes.
void RefreshApplicationShortcuts();

// A menu: a tree of items under a root item that is not itself streamed.
class TMenu : public component::TComponent
{
    ORV_CLASS(TMenu, component::TComponent)

public:
    explicit TMenu(component::TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return m_items; }
    TCustomImageList* Images() const { return m_images; }
    void SetImages(TCustomImageList* images);
    // Owner drawing: every item of the menu's lists (the bar's own entries
    // excepted) is measured by OnMeasureItem and drawn by OnDrawItem. Items
    // of one caption measure alike; a list is as wide as its widest item.
    bool OwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool v);
    std::function<void(TMenuItem* item, TCanvas& canvas, int& width, int& height)> OnMeasureItem;
    std::function<void(TMenuItem* item, TCanvas& canvas, const TRect& rect, TOwnerDrawState state)> OnDrawItem;

    void GetChildren(const component::TGetChildProc& proc, component::TComponent* root) override;
    void SetChildOrder(component::TComponent* child, int order) override;
    void Notification(component::TComponent* component, component::TOperation operation) override;
    component::TComponent* GetChildOwner() override { return Owner() ? Owner() : this; }

    // Platform side: the widget that shows the top-level items.
    virtual QWidget* MenuWidget() const = 0;

private:
    TMenuItem* m_items;
    TCustomImageList* m_images = nullptr;
    bool m_ownerDraw = false;
};

class TMainMenu : public TMenu
{
    ORV_CLASS(TMainMenu, TMenu)

public:
    explicit TMainMenu(component::TComponent* owner);
    ~TMainMenu() override;

    QMenuBar* MenuBar() const { return m_bar; }
    QWidget* MenuWidget() const override;

private:
    QMenuBar* m_bar;
};

class TPopupMenu : public TMenu
{
    ORV_CLASS(TPopupMenu, TMenu)

public:
    explicit TPopupMenu(component::TComponent* owner);
    ~TPopupMenu() override;

    bool AutoPopup() const { return m_autoPopup; }
    void SetAutoPopup(bool v) { m_autoPopup = v; }
    component::TComponent* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(component::TComponent* c) { m_popupComponent = c; }
    // Runs OnPopup, then shows the menu at the screen point.
    void Popup(int x, int y);
    // The key as a shortcut of one of the menu's items (sub-menus too): the
    // item's states are brought up to date as when the menu opens (OnPopup),
    // and the item, when visible and enabled, is clicked. False when no item
    // takes the key.
    bool IsShortCut(int key, unsigned shift);

    component::TNotifyEvent OnPopup;

    QWidget* MenuWidget() const override;

private:
    QMenu* m_qmenu;
    bool m_autoPopup = true;
    component::TComponent* m_popupComponent = nullptr;
};

class TControl;
// The key of a focused control as a shortcut of the popup menu of the
// control or of one of its parents, nearest first; true when an item took it.
bool PopupMenuShortCut(TControl* control, int key, unsigned shift);

} // namespace orv::platform::ui
