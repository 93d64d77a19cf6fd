/*
 * Implements tab sheets, a page control that keeps a vector of sheets in the same order as the
 * tabs of a QTabWidget, and a tab control that draws a QTabBar from a string list over a plain
 * widget. Both controls route the Qt currentChanged signal through TabChanged, which asks
 * OnChanging and either records the new index or reselects the previous one. Every change of the
 * current tab made by the code itself sets m_updating around it, so those changes fire neither
 * OnChanging nor OnChange. Sheets push caption, visibility and image changes to their page control
 * through UpdateTab. The tab control also turns a drag of one tab onto another into OnTabDrop, and
 * lays out its bar and client area by tab position.
 */
#include "platform/ui/PageControl.h"
#include "platform/ui/ComponentReference.h"

#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <functional>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TTabSheet, TWinControl)
ORV_IMPLEMENT_CLASS(TPageControl, TWinControl)
ORV_IMPLEMENT_CLASS(TTabControl, TWinControl)

static const TTypeInfo* TabChangingEventType()
{
    // Static, so the event type is created once and shared by the OnChanging of both controls.
    static const TTypeInfo* t = NewEventType<TTabChangingEvent>("TTabChangingEvent");
    return t;
}

// Asks OnChanging; a refusal puts the previous tab back without events.
static void TabChanged(TControl* sender, int index, int& lastIndex, bool& updating, TTabChangingEvent& changing,
                       TNotifyEvent& change, const std::function<void(int)>& select)
{
    // Set while the code itself moves the current tab, including the reselect below.
    if (updating)
        return;
    Guarded([&] {
        bool allow = true;
        changing(sender, allow);
        if (!allow) {
            // select re-enters through currentChanged; the flag makes that inner call return at
            // once, so putting the old tab back fires nothing.
            updating = true;
            select(lastIndex);
            updating = false;
            return;
        }
        // Recorded only for an accepted change, so it is the tab a later refusal returns to:
        // moving from 0 to 2 and refused, select(0) restores tab 0.
        lastIndex = index;
        change(sender);
    });
}

// --- TTabSheet ---

void TTabSheet::DeclareProperties(TPropertyTable<TTabSheet>& p)
{
    p.String("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption, types::TCaption());
    // -1 means no icon: UpdateTab only looks up non-negative indices.
    p.Integer("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(int64_t(-1));
    p.Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    // Pages keep their places through the stream order, not these.
    p.Integer("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    // This widget becomes the tab's page when the sheet is inserted into a page control.
    SetWidget(new QWidget());
}

TPageControl* TTabSheet::PageControl() const
{
    // Null while the parent is not a page control.
    return ObjectAs<TPageControl>(Parent());
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    SetParent(pageControl);
}

int TTabSheet::PageIndex() const
{
    TPageControl* pc = PageControl();
    if (!pc)
        return -1;
    auto it = std::find(pc->m_pages.begin(), pc->m_pages.end(), this);
    // The position in m_pages, which MovePage keeps in the same order as the tabs.
    return static_cast<int>(it - pc->m_pages.begin());
}

void TTabSheet::SetPageIndex(int index)
{
    if (TPageControl* pc = PageControl())
        pc->MovePage(this, index);
}

void TTabSheet::SetTabVisible(bool v)
{
    // Stored even without a page control, so it takes effect when InsertControl later calls
    // UpdateTab.
    m_tabVisible = v;
    if (TPageControl* pc = PageControl())
        pc->UpdateTab(this);
}

void TTabSheet::SetImageIndex(int v)
{
    m_imageIndex = v;
    if (TPageControl* pc = PageControl())
        pc->UpdateTab(this);
}

void TTabSheet::TextChanged()
{
    // A caption change retitles the sheet's tab.
    if (TPageControl* pc = PageControl())
        pc->UpdateTab(this);
}

// --- TPageControl ---

void TPageControl::DeclareProperties(TPropertyTable<TPageControl>& p)
{
    p.Object("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    p.Object("Images", &TPageControl::Images, &TPageControl::SetImages);
    p.Event("OnChange", types::TNotifyEvent(), &TPageControl::OnChange);
    p.Event("OnChanging", TabChangingEventType(), &TPageControl::OnChanging);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QTabWidget();
    SetWidget(w);
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    // Captures this; the destructor disconnects it before the members it uses are gone.
    QObject::connect(w, &QTabWidget::currentChanged, [this, w](int index) {
        TabChanged(this, index, m_lastIndex, m_updating, OnChanging, OnChange, [w](int i) { w->setCurrentIndex(i); });
    });
}

// The pages removed while the base class frees them change the current
// tab: no event may run once this control's own members are gone.
TPageControl::~TPageControl()
{
    QObject::disconnect(static_cast<QTabWidget*>(Widget()), &QTabWidget::currentChanged, nullptr, nullptr);
}

void TPageControl::InsertControl(TControl* control)
{
    // The base inserts every child; only tab sheets also become tabs, and other children stay
    // ordinary children.
    TWinControl::InsertControl(control);
    auto* sheet = ObjectAs<TTabSheet>(control);
    if (!sheet)
        return;
    m_pages.push_back(sheet);
    auto* w = static_cast<QTabWidget*>(Widget());
    // Adding the first tab can make it current and emit currentChanged; the flag keeps that from
    // reaching OnChanging and OnChange.
    m_updating = true;
    w->addTab(sheet->Widget(), QStr(sheet->Caption()));
    // Only set while no tab has been recorded (-1), so later pages don't move the remembered tab.
    if (m_lastIndex < 0)
        m_lastIndex = w->currentIndex();
    m_updating = false;
    // addTab sets only the text; this applies the sheet's visibility and icon.
    UpdateTab(sheet);
}

void TPageControl::RemoveControl(TControl* control)
{
    auto* sheet = ObjectAs<TTabSheet>(control);
    if (sheet) {
        auto* w = static_cast<QTabWidget*>(Widget());
        m_updating = true;
        // Removing a tab can move the current tab, so the flag is up before removeTab.
        int i = w->indexOf(sheet->Widget());
        if (i >= 0)
            w->removeTab(i);
        m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), sheet), m_pages.end());
        // Takes whatever tab Qt selected after the removal, so a later refusal returns to a tab
        // that still exists.
        m_lastIndex = w->currentIndex();
        m_updating = false;
    }
    TWinControl::RemoveControl(control);
}

bool TPageControl::LaysOut(const TControl* control) const
{
    // Sheets are placed by the tab widget, so the base layout skips them.
    return !ObjectAs<TTabSheet>(control);
}

void TPageControl::UpdateTab(TTabSheet* sheet)
{
    auto* w = static_cast<QTabWidget*>(Widget());
    int i = w->indexOf(sheet->Widget());
    // Nothing to update when the sheet's widget is not one of this control's tabs.
    if (i < 0)
        return;
    w->setTabText(i, QStr(sheet->Caption()));
    w->setTabVisible(i, sheet->TabVisible());
    // An index outside the list clears the icon: ImageIndex 5 with 3 images shows none.
    if (m_images && sheet->ImageIndex() >= 0 && sheet->ImageIndex() < m_images->Count())
        w->setTabIcon(i, QIcon(m_images->Pixmap(sheet->ImageIndex())));
    else
        w->setTabIcon(i, QIcon());
}

void TPageControl::MovePage(TTabSheet* sheet, int index)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), sheet);
    if (it == m_pages.end())
        return;
    // An index out of range lands at an end: 10 with 4 pages becomes 3, and -1 becomes 0.
    index = std::clamp(index, 0, PageCount() - 1);
    m_pages.erase(it);
    m_pages.insert(m_pages.begin() + index, sheet);
    auto* w = static_cast<QTabWidget*>(Widget());
    m_updating = true;
    // Read before the move and reselected after it, so moving a tab keeps the same page active.
    TTabSheet* active = ActivePage();
    // The tab's position before the move; m_pages has already been reordered.
    int from = w->indexOf(sheet->Widget());
    w->tabBar()->moveTab(from, index);
    if (active)
        w->setCurrentWidget(active->Widget());
    m_lastIndex = w->currentIndex();
    m_updating = false;
}

TTabSheet* TPageControl::ActivePage() const
{
    auto* w = static_cast<QTabWidget*>(Widget());
    // Matches the sheet by widget; null when there are no tabs.
    QWidget* cur = w->currentWidget();
    for (TTabSheet* s : m_pages)
        if (s->Widget() == cur)
            return s;
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // While loading, the page may not be inserted yet; Loaded applies it.
    if (HasState(csLoading)) {
        m_pendingActive = page;
        return;
    }
    // A page of another control is ignored.
    if (page && page->PageControl() != this)
        return;
    auto* w = static_cast<QTabWidget*>(Widget());
    m_updating = true;
    // A null page leaves the current tab alone but still resyncs m_lastIndex.
    if (page)
        w->setCurrentWidget(page->Widget());
    m_lastIndex = w->currentIndex();
    m_updating = false;
}

int TPageControl::ActivePageIndex() const
{
    TTabSheet* p = ActivePage();
    return p ? p->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    // An out-of-range index passes null, which changes nothing.
    SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TPageControl::SelectNextPage(bool forward)
{
    if (m_pages.empty())
        return;
    int n = PageCount();
    // -1 when no page is active; going forward the first candidate is then page 0.
    int i = ActivePageIndex();
    for (int k = 1; k <= n; ++k) {
        // Wraps both ways: with n = 4 and i = 0, going back with k = 1 gives ((0 - 1) % 4 + 4) % 4
        // = 3. Hidden tabs are skipped, and at k = n the active page itself is reached.
        int j = ((i + (forward ? k : -k)) % n + n) % n;
        if (Pages(j)->TabVisible()) {
            auto* w = static_cast<QTabWidget*>(Widget());
            w->setCurrentWidget(Pages(j)->Widget()); // runs the change events
            return;
        }
    }
}

void TPageControl::SetImages(TCustomImageList* images)
{
    // Every tab is then redrawn with the new list, or without icons when it is null.
    SetComponentReference(this, m_images, images);
    for (TTabSheet* s : m_pages)
        UpdateTab(s);
}

void TPageControl::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Clearing these on removal keeps the control from holding a pointer to a freed component.
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
    if (operation == opRemove && component == m_pendingActive)
        m_pendingActive = nullptr;
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    // After the base has loaded, so the sheets have been inserted and SetActivePage no longer
    // defers.
    if (m_pendingActive) {
        SetActivePage(m_pendingActive);
        m_pendingActive = nullptr;
    }
}

// --- TTabControl ---

void TTabControl::DeclareProperties(TPropertyTable<TTabControl>& p)
{
    p.Object("Tabs", [](const TTabControl& c) { return c.Tabs(); }, &TTabControl::SetTabs);
    // Static, so each enum type is created once for all tab controls.
    static const TTypeInfo* style = NewEnumType("TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"});
    p.Enum("Style", style, &TTabControl::Style, &TTabControl::SetStyle).Default(int64_t(tsTabs));
    static const TTypeInfo* position = NewEnumType("TTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"});
    p.Enum("TabPosition", position, &TTabControl::TabPosition, &TTabControl::SetTabPosition)
        .Default(int64_t(tpTop));
    p.Integer("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(int64_t(-1));
    p.Object("Images", &TTabControl::Images, &TTabControl::SetImages);
    p.Event("OnChange", types::TNotifyEvent(), &TTabControl::OnChange);
    p.Event("OnChanging", TabChangingEventType(), &TTabControl::OnChanging);
}

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner), m_tabs(std::make_unique<TStrings>())
{
    auto* w = new QWidget();
    // A child of the plain widget, placed by hand in Resized.
    m_bar = new QTabBar(w);
    SetWidget(w);
    SetBounds(0, 0, 289, 193);
    // Any change to the tab list rebuilds the bar.
    m_tabs->SetShower([this] { TabsChanged(); });
    QObject::connect(m_bar, &QTabBar::currentChanged, [this](int index) {
        TabChanged(this, index, m_lastIndex, m_updating, OnChanging, OnChange,
                   [this](int i) { m_bar->setCurrentIndex(i); });
    });
    // A click outside every tab gives -1 and fires nothing, as does a click during a change made
    // by the code itself.
    QObject::connect(m_bar, &QTabBar::tabBarClicked, [this](int index) {
        if (index >= 0 && !m_updating)
            Guarded([&] { OnTabClick(this, index); });
    });
    new TEventHook(m_bar, [this](QEvent* e) { return TabDragEvent(e); });
}

bool TTabControl::TabDragEvent(QEvent* e)
{
    const auto type = e->type();
    // Lets everything through while dragging is off, while a release is being handed back to the
    // bar, and for every non-mouse event.
    if (!m_dragTabs || m_passRelease ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint at = me->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        if (me->button() == Qt::LeftButton) {
            // tabAt gives -1 off the tabs, so a press beside them marks nothing.
            m_dragFrom = m_bar->tabAt(at);
            m_dragging = false;
            m_pressX = at.x();
            m_pressY = at.y();
        }
        // Not consumed, so the bar still selects the pressed tab as usual.
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (m_dragFrom >= 0 && !m_dragging && (me->buttons() & Qt::LeftButton) &&
            (at - QPoint(m_pressX, m_pressY)).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_bar->setCursor(Qt::DragMoveCursor);
        }
        return false;
    }
    // Releases of other buttons pass through without ending the drag.
    if (me->button() != Qt::LeftButton)
        return false;
    const bool dropped = m_dragging;
    const int from = m_dragFrom, to = m_bar->tabAt(at);
    // Reset before the drop is handled, whatever it does.
    m_dragFrom = -1;
    m_dragging = false;
    // A release without a drag is an ordinary click.
    if (!dropped)
        return false;
    m_bar->unsetCursor();
    // The bar ends its press first: what the drop does may replace its tabs.
    m_passRelease = true;
    // The flag makes this hook let the resent release through instead of handling it again.
    QCoreApplication::sendEvent(m_bar, e);
    m_passRelease = false;
    // A release beside the tabs gives -1 and fires nothing.
    if (to >= 0)
        Guarded([&] { OnTabDrop(this, from, to); });
    // Consumed, because the bar has already received this release.
    return true;
}

TTabControl::~TTabControl()
{
    // Detaches the list, so no later change of it calls back into this control while it is being
    // destroyed.
    m_tabs->SetShower(nullptr);
}

void TTabControl::SetTabs(TStrings* tabs)
{
    // A null list, or this control's own list, changes nothing; any other list has its contents
    // copied.
    if (tabs && tabs != m_tabs.get())
        m_tabs->Assign(tabs);
}

void TTabControl::SetTabCaption(int index, const std::string& caption)
{
    if (index < 0 || index >= m_tabs->List().Count())
        return;
    m_tabs->List()[index] = caption;
    // The bar can hold fewer tabs than the list until it is rebuilt.
    if (index < m_bar->count())
        m_bar->setTabText(index, QStr(caption));
}

void TTabControl::TabsChanged()
{
    m_updating = true;
    // Kept across the rebuild. If 3 tabs remain where tab 4 was selected, tab 2 is selected; with
    // no tabs, -1.
    int keep = m_bar->currentIndex();
    while (m_bar->count() > 0)
        m_bar->removeTab(0);
    for (const auto& t : m_tabs->List().Items())
        m_bar->addTab(QStr(t));
    m_bar->setCurrentIndex(keep < m_bar->count() ? keep : m_bar->count() - 1);
    // Resynced so a refusal in OnChanging returns to a tab of the new list.
    m_lastIndex = m_bar->currentIndex();
    m_updating = false;
    UpdateTabImages();
}

void TTabControl::SetImages(TCustomImageList* images)
{
    SetComponentReference(this, m_images, images);
    UpdateTabImages();
}

int TTabControl::GetImageIndex(int tabIndex)
{
    int index = tabIndex;
    // The tab's own index unless the handler picks another, -1 for no icon.
    if (OnGetImageIndex)
        Guarded([&] { OnGetImageIndex(this, tabIndex, index); });
    return index;
}

void TTabControl::UpdateTabImages()
{
    for (int i = 0; i < m_bar->count(); ++i) {
        // Without an image list the index is -1, so Count below is only reached when m_images is
        // set.
        const int index = m_images ? GetImageIndex(i) : -1;
        if (index >= 0 && index < m_images->Count())
            m_bar->setTabIcon(i, QIcon(m_images->Pixmap(index)));
        else
            m_bar->setTabIcon(i, QIcon());
    }
    Resized(); // icons may make the row of tabs taller
}

void TTabControl::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_images) {
        m_images = nullptr;
        // Redraws the tabs without icons now that the list is gone.
        UpdateTabImages();
    }
}

void TTabControl::SetStyle(TTabStyle v)
{
    m_style = v;
    // Button tabs draw without the page frame under them.
    m_bar->setDocumentMode(v != tsTabs);
    m_bar->setDrawBase(v == tsTabs);
    // Buttons are as wide as their captions, not spread over the row.
    m_bar->setExpanding(v == tsTabs);
    // The style changes the depth of the row, so the bar is placed again.
    Resized();
}

namespace {

QTabBar::Shape BarShape(TTabPosition position)
{
    switch (position) {
    case tpBottom: return QTabBar::RoundedSouth;
    case tpLeft: return QTabBar::RoundedWest;
    case tpRight: return QTabBar::RoundedEast;
    // tpTop, and any other value, puts the tabs on top.
    default: return QTabBar::RoundedNorth;
    }
}

} // namespace

void TTabControl::SetTabPosition(TTabPosition v)
{
    m_tabPosition = v;
    m_bar->setShape(BarShape(v));
    // Bar shape and row depth change with the side, so the layout is redone.
    Resized();
}

int TTabControl::TabIndex() const
{
    return m_bar->currentIndex();
}

void TTabControl::SetTabIndex(int index)
{
    m_updating = true;
    // An out-of-range index clears the selection; the flag keeps OnChanging and OnChange from
    // firing.
    m_bar->setCurrentIndex(index >= 0 && index < m_bar->count() ? index : -1);
    m_lastIndex = m_bar->currentIndex();
    m_updating = false;
}

int TTabControl::TabRowHeight() const
{
    const bool side = m_tabPosition == tpLeft || m_tabPosition == tpRight;
    if (m_bar->count() > 0)
        return side ? m_bar->sizeHint().width() : m_bar->sizeHint().height();
    // An empty bar asks for no room, but the row of tabs keeps its depth
    // (what is laid out beside it must not move when the first tab comes).
    QTabBar probe;
    probe.setFont(m_bar->font());
    probe.setDocumentMode(m_bar->documentMode());
    probe.setShape(m_bar->shape());
    // One probe tab with the same font, mode and shape measures the depth a real tab would have.
    probe.addTab("Xg");
    return side ? probe.sizeHint().width() : probe.sizeHint().height();
}

TRect TTabControl::AlignRect() const
{
    const int row = TabRowHeight(), w = Width(), h = Height();
    switch (m_tabPosition) {
    // A 2-pixel margin on every side; the max calls make a control smaller than its row give an
    // empty area, not an inverted one. With tpTop, row 24 and height 20, the bottom is max(26, 18)
    // = 26.
    case tpBottom: return Rect(2, 2, std::max(2, w - 2), std::max(2, h - row - 2));
    case tpLeft: return Rect(row + 2, 2, std::max(row + 2, w - 2), std::max(2, h - 2));
    case tpRight: return Rect(2, 2, std::max(2, w - row - 2), std::max(2, h - 2));
    default: return Rect(2, row + 2, std::max(2, w - 2), std::max(row + 2, h - 2));
    }
}

void TTabControl::Resized()
{
    const int row = TabRowHeight(), w = Width(), h = Height();
    switch (m_tabPosition) {
    // Held at 0 when the control is shallower than the row.
    case tpBottom: m_bar->setGeometry(0, std::max(0, h - row), w, row); break;
    case tpLeft: m_bar->setGeometry(0, 0, row, h); break;
    case tpRight: m_bar->setGeometry(std::max(0, w - row), 0, row, h); break;
    default: m_bar->setGeometry(0, 0, w, row); break;
    }
    // The bar is placed first, then the base lays out the client area.
    TWinControl::Resized();
}

TTabSheet* AddTabSheet(component::TComponent* owner, TPageControl* pages, const std::string& caption)
{
    auto* sheet = new TTabSheet(owner);
    // InsertControl appends, so the sheet becomes the last page; the caption is set once its tab
    // exists.
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
    return sheet;
}

int CycledTabIndex(int key, TShiftState shift, int index, int count)
{
    const TShiftState ctrl = 1u << ssCtrl, shiftCtrl = ctrl | (1u << ssShift);
    // Only Ctrl, Shift and Alt count; other modifier bits are ignored, and Alt held rejects the
    // key.
    const TShiftState mods = shift & (shiftCtrl | (1u << ssAlt));
    if (key != VK_TAB || (mods != ctrl && mods != shiftCtrl) || count <= 0)
        return -1;
    // Adding count - 1 steps back without going negative: with count 5, Ctrl from 4 gives 0 and
    // Ctrl+Shift from 0 gives 4. Ctrl from -1 gives 0.
    return (index + (mods == ctrl ? 1 : count - 1)) % count;
}

} // namespace orv::platform::ui
