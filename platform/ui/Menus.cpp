/*
 * Mirrors menu component trees onto Qt widgets. Each TMenuItem owns a QAction that carries a
 * pointer back to the item, and every setter stores its value and then calls UpdateAction to push
 * the whole state to that action. Attach places a child's action in its container, which is the
 * menu's bar or popup for top-level items and a sub-menu created on demand for deeper ones.
 * Shortcuts of the main form's menu apply in every window unless the active window's own menu bars
 * hold the same key; this list is rebuilt whenever the focus window changes. Owner-drawn lists
 * share one proxy style that routes measuring and drawing to the menu's handlers.
 */
#include "platform/ui/Menus.h"
#include "platform/ui/ComponentReference.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWindow>
#include <algorithm>

using namespace orv::platform::component;
using namespace orv::platform::base;

namespace orv::platform::ui {

namespace {

// Pairs a key code with the short name that ShortCutToText writes and TextToShortCut reads back.
struct KeyName
{
    int vk;
    const char* name;
};

const KeyName kKeyNames[] = {{VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
                             {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},   {VK_END, "End"},
                             {VK_HOME, "Home"},   {VK_LEFT, "Left"},   {VK_UP, "Up"},       {VK_RIGHT, "Right"},
                             {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},  {VK_DELETE, "Del"}};

// Tries the named keys first, then letters and digits, whose codes are their own upper-case
// characters, then F1 to F24 (VK_F1 + 4 gives "F5"). An empty result means the key has no text,
// and both conversions treat it as no key.
std::string KeyToText(int vk)
{
    for (const auto& k : kKeyNames)
        if (k.vk == vk)
            return k.name;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return "F" + std::to_string(vk - VK_F1 + 1);
    return {};
}

// Drops the access-key marks: "&File" gives "File" and "A&&B" gives "A&B". A lone '&' at the very
// end is kept, because neither test fires for it.
std::string StripAmpersands(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // A single '&' before an ordinary character is a mark, so it is skipped.
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&')
            continue;
        // "&&" stands for one literal '&': the first is skipped and the second is appended.
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        r += s[i];
    }
    return r;
}

// The keys of the active window's own menu bar, when that window is not the
// main form's: the main form's menu leaves them to it.
std::vector<QKeySequence>& ActiveWindowKeys()
{
    // Written only by RefreshApplicationShortcuts and read by ShortcutContextOf, which decides
    // each main-menu key against it.
    static std::vector<QKeySequence> keys;
    return keys;
}

// Walks into sub-menus recursively. When it is given a window, it also collects that window's own
// actions that are not in menus.
void CollectShortcuts(const QWidget* menu, std::vector<QKeySequence>& keys)
{
    for (QAction* a : menu->actions()) {
        if (!a->shortcut().isEmpty())
            keys.push_back(a->shortcut());
        if (a->menu())
            CollectShortcuts(a->menu(), keys);
    }
}

TMainMenu* ApplicationMenu()
{
    TCustomForm* main = Application().MainForm();
    return main ? main->Menu() : nullptr;
}

// The main form's menu answers its shortcuts from every window of the
// program, as an application's main menu does; other menus only in their
// own window.
Qt::ShortcutContext ShortcutContextOf(const TMenuItem* item, const QKeySequence& key)
{
    // Keys outside the main form's menu, and empty keys, stay window-wide. A main-menu key becomes
    // application-wide unless the active window already uses it: with Ctrl+S in both the main menu
    // and a dialog's bar, the main menu's Ctrl+S stays window-wide, so the dialog gets it.
    TMenu* menu = item->GetParentMenu();
    if (!menu || menu != ApplicationMenu() || key.isEmpty())
        return Qt::WindowShortcut;
    const std::vector<QKeySequence>& taken = ActiveWindowKeys();
    return std::find(taken.begin(), taken.end(), key) != taken.end() ? Qt::WindowShortcut : Qt::ApplicationShortcut;
}

// Recomputes the context of every item in the tree. It is needed because the active window's keys
// can change while the items themselves do not.
void ApplyShortcutContexts(TMenuItem* parent)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        item->QtAction()->setShortcutContext(ShortcutContextOf(item, item->QtAction()->shortcut()));
        ApplyShortcutContexts(item);
    }
}

TMenuItem* ItemOfAction(const QAction* action)
{
    // Reads back the pointer that the TMenuItem constructor stored. Actions that lack the
    // property, and null actions, give null.
    return action ? static_cast<TMenuItem*>(action->property("orvMenuItem").value<void*>()) : nullptr;
}

// The lists of owner-drawn menus: their items are measured and drawn by
// the menu's handlers, in the list's own font.
class TOwnerDrawStyle : public QProxyStyle
{
public:
    // Sizes are asked for before the list has laid out its items, so the item is looked up by
    // caption instead of by position. The handler starts from the size the style proposes and may
    // change the width and the height.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        TMenuItem* item = type == CT_MenuItem && menu && o ? Find(menu, *o) : nullptr;
        TMenu* owner = item ? item->GetParentMenu() : nullptr;
        if (!owner || !owner->OnMeasureItem)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        TCanvas canvas;
        FromQFont(menu->font(), canvas.Font());
        int width = size.width(), height = size.height();
        Guarded([&] { owner->OnMeasureItem(item, canvas, width, height); });
        return {width, height};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // At draw time the layout exists, so the action under the centre of the item's rectangle
        // identifies the item.
        TMenuItem* item =
            element == CE_MenuItem && menu && o ? ItemOfAction(menu->actionAt(o->rect.center())) : nullptr;
        TMenu* owner = item ? item->GetParentMenu() : nullptr;
        if (!owner || !owner->OnDrawItem) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        TOwnerDrawState state = 0;
        if (o->state & State_Selected)
            state |= odSelected;
        if (!(o->state & State_Enabled))
            state |= odDisabled;
        if (o->checked)
            state |= odChecked;
        // Saving and restoring the painter keeps any changes the handler makes to it from leaking
        // into the rest of the list's painting.
        painter->save();
        TCanvas canvas;
        canvas.AttachPainter(painter, TRect{0, 0, widget->width(), widget->height()});
        FromQFont(menu->font(), canvas.Font());
        // Qt's right() and bottom() are inclusive, so one is added to each. A rectangle at x 0
        // with width 100 has right() 99, and the handler receives 100.
        const TRect r{o->rect.left(), o->rect.top(), o->rect.right() + 1, o->rect.bottom() + 1};
        Guarded([&] { owner->OnDrawItem(item, canvas, r, state); });
        canvas.Detach();
        painter->restore();
    }

private:
    // Measured before the list has places: the item of that caption.
    static TMenuItem* Find(const QMenu* menu, const QStyleOptionMenuItem& o)
    {
        // A separator matches the first separator action. Any other item matches the first action
        // with the same text, which is why items that share a caption are measured alike.
        const bool line = o.menuItemType == QStyleOptionMenuItem::Separator;
        for (QAction* a : menu->actions())
            if (line ? a->isSeparator() : (!a->isSeparator() && a->text() == o.text))
                return ItemOfAction(a);
        return nullptr;
    }
};

QStyle* OwnerDrawStyle()
{
    // One style serves every owner-drawn list. Parenting it to qApp lets the application free it,
    // and the QPointer then reads null, so a later call makes a new one.
    static QPointer<TOwnerDrawStyle> style;
    if (!style) {
        style = new TOwnerDrawStyle();
        style->setParent(qApp);
    }
    return style;
}

void SetListOwnerDrawn(QMenu* list, bool ownerDrawn)
{
    // The style is changed only when the wanted state differs from the current one; null gives the
    // list back its default style.
    if (list && (list->style() == OwnerDrawStyle()) != ownerDrawn)
        list->setStyle(ownerDrawn ? OwnerDrawStyle() : nullptr);
}

} // namespace

// Keys are collected only when the active window is not the main menu's window. When the main form
// is active, the list stays empty and every main-menu key is application-wide.
void RefreshApplicationShortcuts()
{
    std::vector<QKeySequence>& keys = ActiveWindowKeys();
    keys.clear();
    TMainMenu* menu = ApplicationMenu();
    QWidget* active = qApp ? QApplication::activeWindow() : nullptr;
    if (active && !(menu && menu->MenuBar()->window() == active)) {
        // Only bars that belong directly to the active window count; bars inside child windows are
        // left out.
        for (const QMenuBar* bar : active->findChildren<QMenuBar*>())
            if (bar->window() == active)
                CollectShortcuts(bar, keys);
        // The keys of the window's own actions.
        CollectShortcuts(active, keys);
    }
    // Runs even when no keys were collected, so that contexts set earlier for another active
    // window are reset.
    if (menu)
        ApplyShortcutContexts(menu->Items());
}

TShortCut ShortCut(int key, unsigned shift)
{
    // Only the low byte of the key is kept, and each modifier becomes one flag. 'S' (0x53) with
    // Ctrl gives 0x4053.
    int sc = key & 0xFF;
    if (shift & (1u << ssShift)) sc |= scShift;
    if (shift & (1u << ssCtrl)) sc |= scCtrl;
    if (shift & (1u << ssAlt)) sc |= scAlt;
    return sc;
}

std::string ShortCutToText(TShortCut sc)
{
    // A key without text yields an empty string even when modifiers are set. Modifiers are written
    // in the order Shift, Ctrl, Alt, so 0x6053 gives "Shift+Ctrl+S".
    std::string key = KeyToText(sc & 0xFF);
    if (key.empty())
        return {};
    std::string r;
    if (sc & scShift) r += "Shift+";
    if (sc & scCtrl) r += "Ctrl+";
    if (sc & scAlt) r += "Alt+";
    return r + key;
}

TShortCut TextToShortCut(const std::string& text)
{
    std::string t = text;
    int mods = 0;
    // Strips the prefixes in any order and any case until none is left. A prefix with nothing
    // after it is not stripped, so "Ctrl+" stays whole and gives 0.
    for (bool again = true; again;) {
        again = false;
        for (auto [prefix, flag] : {std::pair{"SHIFT+", scShift}, {"CTRL+", scCtrl}, {"ALT+", scAlt}}) {
            std::string p(prefix);
            if (t.size() > p.size() && UpperCase(t.substr(0, p.size())) == p) {
                mods |= flag;
                t = t.substr(p.size());
                again = true;
            }
        }
    }
    // Reads the key name without regard to case, so "ctrl+shift+del" gives Del with Ctrl and
    // Shift. An unknown name gives 0 and the modifiers are dropped with it.
    for (int vk = 1; vk < 256; ++vk)
        if (!KeyToText(vk).empty() && SameText(KeyToText(vk), t))
            return vk | mods;
    return 0;
}

QKeySequence KeySequenceOf(TShortCut sc)
{
    // A code that QtKeyFromVirtual cannot map gives an empty sequence, and setting that on an
    // action clears its shortcut.
    int key = QtKeyFromVirtual(sc & 0xFF);
    if (!key)
        return {};
    int mods = 0;
    if (sc & scShift) mods |= Qt::SHIFT;
    if (sc & scCtrl) mods |= Qt::CTRL;
    if (sc & scAlt) mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

// --- TMenuItem ---

ORV_IMPLEMENT_CLASS(TMenuItem, TComponent)
ORV_IMPLEMENT_CLASS(TMenu, TComponent)
ORV_IMPLEMENT_CLASS(TMainMenu, TMenu)
ORV_IMPLEMENT_CLASS(TPopupMenu, TMenu)

void TMenuItem::DeclareProperties(TPropertyTable<TMenuItem>& p)
{
    // The range 0 to 65535 covers the key byte plus all three modifier flags (at most 0xE0FF).
    static const TTypeInfo* shortCut = NewIntegerType("TShortCut", 0, 65535);
    p.Object("Action", &TMenuItem::Action, &TMenuItem::SetAction);
    p.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, types::TCaption());
    p.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    p.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    p.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    p.Integer("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(int64_t(0));
    p.String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    p.Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(int64_t(-1));
    p.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    p.Integer("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, shortCut).Default(int64_t(0));
    p.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    p.Event("OnClick", types::TNotifyEvent(), &TMenuItem::OnClick);
}

// Only items without a sub-menu run Click on trigger. An item that has one runs Click when the
// sub-menu is about to show (see EnsureSubMenu).
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), m_qaction(new QAction())
{
    m_qaction->setProperty("orvMenuItem", QVariant::fromValue(static_cast<void*>(this)));
    QObject::connect(m_qaction, &QAction::triggered, [this] {
        if (!m_submenu)
            Guarded([this] { Click(); });
    });
}

// Children are taken from the back, unlinked and deleted whoever owns them. The item then leaves
// its action and its parent, and frees its sub-menu before the QAction that points to it.
TMenuItem::~TMenuItem()
{
    Destroying();
    while (!m_items.empty()) {
        TMenuItem* item = m_items.back();
        Remove(item);
        delete item;
    }
    if (m_action)
        m_action->RemoveClient(this);
    if (m_parent)
        m_parent->Remove(this);
    delete m_submenu;
    delete m_qaction;
}

void TMenuItem::UpdateAction()
{
    TMenu* menu = GetParentMenu();
    const bool ownerDrawn = menu && menu->OwnerDraw();
    // True for the entries of a main menu's bar itself. These never get the tab suffix, since the
    // bar is not owner-drawn.
    const bool barEntry = m_parent && m_parent->m_menu && ObjectAs<TMainMenu>(m_parent->m_menu);
    // A separator's "-" caption would be drawn as a section title. In an
    // owner-drawn list the empty text after the tab leaves the list no
    // short-cut column of its own: the handlers measure and draw it.
    m_qaction->setText(IsLine() ? QString() : QStr(m_caption) + (ownerDrawn && !barEntry ? "\t" : ""));
    SetListOwnerDrawn(m_submenu, ownerDrawn);
    m_qaction->setSeparator(IsLine());
    m_qaction->setShortcut(KeySequenceOf(m_shortCut));
    m_qaction->setShortcutContext(ShortcutContextOf(this, m_qaction->shortcut()));
    // An item is checkable only while it is checked or is a radio item, so unchecking a plain item
    // also removes its check box.
    m_qaction->setCheckable(m_checked || m_radioItem);
    m_qaction->setChecked(m_checked);
    m_qaction->setEnabled(m_enabled);
    m_qaction->setVisible(m_visible);
    QFont f = m_qaction->font();
    f.setBold(m_default);
    m_qaction->setFont(f);
    // The icon is shown only for an index inside the menu's image list; any other index clears it.
    if (menu && menu->Images() && m_imageIndex >= 0 && m_imageIndex < menu->Images()->Count())
        m_qaction->setIcon(QIcon(menu->Images()->Pixmap(m_imageIndex)));
    else
        m_qaction->setIcon(QIcon());
}

void TMenuItem::SetCaption(const std::string& caption)
{
    m_caption = caption;
    UpdateAction();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    m_shortCut = shortCut;
    UpdateAction();
}

void TMenuItem::SetChecked(bool v)
{
    m_checked = v;
    // Radio exclusivity is enforced by hand among siblings with the same GroupIndex. Checking B
    // among radio items A, B and C of group 1 unchecks A. Unchecking an item never checks another
    // one.
    if (v && m_radioItem && m_parent)
        for (TMenuItem* s : m_parent->m_items)
            if (s != this && s->m_radioItem && s->m_groupIndex == m_groupIndex && s->m_checked) {
                s->m_checked = false;
                s->UpdateAction();
            }
    UpdateAction();
}

void TMenuItem::SetEnabled(bool v)
{
    m_enabled = v;
    UpdateAction();
}

void TMenuItem::SetVisible(bool v)
{
    m_visible = v;
    UpdateAction();
}

void TMenuItem::SetDefault(bool v)
{
    m_default = v;
    UpdateAction();
}

void TMenuItem::SetImageIndex(int v)
{
    m_imageIndex = v;
    UpdateAction();
}

void TMenuItem::SetAction(TAction* action)
{
    // The item's state is copied from the action only when Link returns true.
    if (TAction::Link(this, m_action, action))
        ActionChanged();
}

void TMenuItem::ActionChanged()
{
    if (!m_action)
        return;
    // The action's values overwrite the item's own values. OnClick is not copied; Click falls back
    // to the action when OnClick is unset.
    m_caption = m_action->Caption();
    m_checked = m_action->Checked();
    m_enabled = m_action->Enabled();
    m_visible = m_action->Visible();
    m_imageIndex = m_action->ImageIndex();
    m_shortCut = m_action->ShortCut();
    m_hint = m_action->Hint();
    UpdateAction();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The root item shows its children in the menu's widget. Any other item turns into a sub-menu
// holder as soon as its container is asked for.
QWidget* TMenuItem::Container() const
{
    if (m_menu)
        return m_menu->MenuWidget();
    return const_cast<TMenuItem*>(this)->EnsureSubMenu();
}

QMenu* TMenuItem::EnsureSubMenu()
{
    if (!m_submenu) {
        m_submenu = new QMenu();
        m_qaction->setMenu(m_submenu);
        // Running Click before the sub-menu shows lets OnClick update the children first.
        QObject::connect(m_submenu, &QMenu::aboutToShow, [this] { Guarded([this] { Click(); }); });
    }
    return m_submenu;
}

void TMenuItem::Attach(TMenuItem* item, int index)
{
    // The check comes before any change, so a rejected item leaves the list untouched.
    if (item->m_parent)
        throw Exception("Menu inserted twice");
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
    // The action goes in before the next sibling's action, and a null 'before' appends. Inserting
    // B at index 1 into [A, C] places it before C's action.
    QAction* before = index + 1 < static_cast<int>(m_items.size()) ? m_items[index + 1]->m_qaction : nullptr;
    Container()->insertAction(before, item->m_qaction);
    // Refreshes the item and its subtree so they pick up the new menu's images and owner-draw
    // setting.
    item->Refresh();
}

void TMenuItem::Refresh()
{
    // The root item's action is never shown, so it is not updated.
    if (!m_menu)
        UpdateAction();
    for (TMenuItem* i : m_items)
        i->Refresh();
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    if (index < 0 || index > Count())
        throw Exception("Menu index out of range");
    Attach(item, index);
}

void TMenuItem::Remove(TMenuItem* item)
{
    int i = IndexOf(item);
    if (i < 0)
        throw Exception("Sub-menu is not in menu");
    m_items.erase(m_items.begin() + i);
    item->m_parent = nullptr;
    // Removing the item's action never creates a sub-menu. Remove only detaches the item and does
    // not free it.
    if (QWidget* c = m_menu ? m_menu->MenuWidget() : m_submenu)
        c->removeAction(item->m_qaction);
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw Exception("Menu index out of range");
    TMenuItem* item = m_items[static_cast<size_t>(index)];
    Remove(item);
    delete item;
}

void TMenuItem::Clear()
{
    // Deletes from the back, so the remaining indices never shift.
    while (Count() > 0)
        Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const std::string& caption) const
{
    // Returns the first match, and neither caption needs its '&' marks to match.
    for (TMenuItem* i : m_items)
        if (SameText(StripAmpersands(i->m_caption), StripAmpersands(caption)))
            return i;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* i = this;
    // Returns null when the tree's root is not the root item of a menu.
    while (i->m_parent)
        i = i->m_parent;
    return i->m_menu;
}

void TMenuItem::Click()
{
    // OnClick takes precedence, and the action runs only when no handler is set.
    if (OnClick.Assigned())
        OnClick(this);
    else if (m_action)
        m_action->Execute();
}

bool TMenuItem::HasParent() const
{
    return true;
}

TComponent* TMenuItem::GetParentComponent() const
{
    // Top-level items report their menu, not the hidden root item.
    if (m_parent && m_parent->m_menu)
        return m_parent->m_menu;
    return m_parent;
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    // The item is added at the end of its new parent. A parent that is neither a menu nor an item
    // leaves it detached.
    if (m_parent)
        m_parent->Remove(this);
    if (auto* menu = ObjectAs<TMenu>(parent))
        menu->Items()->Add(this);
    else if (auto* item = ObjectAs<TMenuItem>(parent))
        item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only direct children owned by root are reported.
    for (TMenuItem* i : m_items)
        if (i->Owner() == root)
            proc(i);
}

void TMenuItem::SetChildOrder(TComponent* child, int order)
{
    auto* item = ObjectAs<TMenuItem>(child);
    if (!item || item->m_parent != this)
        return;
    Remove(item);
    // Count is one lower after Remove, so the clamp allows the last place: with three children,
    // order 5 becomes index 2.
    Attach(item, std::clamp(order, 0, Count()));
}

void TMenuItem::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Forgets the action when it is freed, so later code never reaches a freed action.
    if (operation == opRemove && component == m_action)
        m_action = nullptr;
}

// --- TMenu ---

void TMenu::DeclareProperties(TPropertyTable<TMenu>& p)
{
    p.Object("Images", &TMenu::Images, &TMenu::SetImages);
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), m_items(new TMenuItem(nullptr))
{
    // The root item has no owner; m_menu marks it as the root, which is what GetParentMenu and
    // Container look for.
    m_items->m_menu = this;
}

TMenu::~TMenu()
{
    Destroying();
    delete m_items;
}

void TMenu::SetImages(TCustomImageList* images)
{
    SetComponentReference(this, m_images, images);
    // Refreshing updates the icons of every item to the new list.
    m_items->Refresh();
}

void TMenu::SetOwnerDraw(bool v)
{
    m_ownerDraw = v;
    // Only a popup's top-level widget is a QMenu, so a main menu's bar keeps its own style.
    // Sub-menus follow through Refresh.
    SetListOwnerDrawn(qobject_cast<QMenu*>(MenuWidget()), v);
    m_items->Refresh();
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    m_items->GetChildren(proc, root);
}

void TMenu::SetChildOrder(TComponent* child, int order)
{
    m_items->SetChildOrder(child, order);
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

void TMainMenu::DeclareProperties(TPropertyTable<TMainMenu>&) {}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), m_bar(new QMenuBar())
{
    // Which window is active decides which menu a shared key belongs to.
    static const bool following = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [] { RefreshApplicationShortcuts(); });
        return true;
    }();
    (void)following;
}

TMainMenu::~TMainMenu()
{
    // Items detach from the bar while the menu goes.
    Items()->Clear();
    delete m_bar;
}

QWidget* TMainMenu::MenuWidget() const
{
    return m_bar;
}

void TPopupMenu::DeclareProperties(TPropertyTable<TPopupMenu>& p)
{
    p.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    p.Event("OnPopup", types::TNotifyEvent(), &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), m_qmenu(new QMenu()) {}

TPopupMenu::~TPopupMenu()
{
    Items()->Clear();
    delete m_qmenu;
}

QWidget* TPopupMenu::MenuWidget() const
{
    return m_qmenu;
}

void TPopupMenu::Popup(int x, int y)
{
    // OnPopup runs first so that its handlers can update the items before the menu is shown.
    OnPopup(this);
    m_qmenu->popup(QPoint(x, y));
}

namespace {

TMenuItem* ItemOfShortCut(TMenuItem* parent, TShortCut shortCut)
{
    // Searches depth-first in menu order and returns the first match; a parent is tested before
    // its children.
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->ShortCut() == shortCut)
            return item;
        if (TMenuItem* inner = ItemOfShortCut(item, shortCut))
            return inner;
    }
    return nullptr;
}

} // namespace

bool TPopupMenu::IsShortCut(int key, unsigned shift)
{
    // Only the Shift, Ctrl and Alt bits count. A press with no key byte is never a shortcut.
    const TShortCut pressed = ShortCut(key, shift & ((1u << ssShift) | (1u << ssCtrl) | (1u << ssAlt)));
    // The first search keeps OnPopup from running for keys that no item holds.
    if ((pressed & 0xFF) == 0 || !ItemOfShortCut(Items(), pressed))
        return false;
    OnPopup(this);
    // The update may have made the menu anew: look again.
    TMenuItem* item = ItemOfShortCut(Items(), pressed);
    if (!item)
        return false;
    // The item and each of its parents up to the root must be visible and enabled. A hidden
    // sub-menu therefore blocks its items.
    for (TMenuItem* i = item; i && i != Items(); i = i->Parent())
        if (!i->Visible() || !i->Enabled())
            return false;
    item->Click();
    return true;
}

bool PopupMenuShortCut(TControl* control, int key, unsigned shift)
{
    // The nearest control's menu is asked first, and the first menu that takes the key ends the
    // search.
    for (TControl* c = control; c; c = c->Parent())
        if (TPopupMenu* menu = c->PopupMenu(); menu && menu->IsShortCut(key, shift))
            return true;
    return false;
}

TMenuItem* NewMenuItem(component::TComponent* owner, TMenuItem* parent, const std::string& name,
                       const std::string& caption, TShortCut shortCut, std::function<void()> action)
{
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    // The handler ignores its sender and just calls action.
    item->OnClick.Set([action = std::move(action)](component::TObject*) { action(); });
    // Added last, so Attach refreshes the item only after its caption and shortcut are set.
    parent->Add(item);
    return item;
}

} // namespace orv::platform::ui
