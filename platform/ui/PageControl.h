#pragma once

#include "platform/component/Strings.h"
#include "platform/ui/WinControl.h"

#include <memory>

class QEvent;
class QTabBar;

namespace orv::platform::ui {

class TPageControl;
class TCustomImageList;

using TTabChangingEvent = component::TEvent<component::TObject*, bool&>;

// One page of a page control; its caption is the tab's text.
class TTabSheet : public TWinControl
{
    ORV_CLASS(TTabSheet, TWinControl)

public:
    explicit TTabSheet(component::TComponent* owner);

    TPageControl* PageControl() const;
    void SetPageControl(TPageControl* pageControl) ;
    int PageIndex() const;
    void SetPageIndex(int index);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    bool ExternallyPlaced() const override { return true; }

protected:
    void TextChanged() override;

private:
    bool m_tabVisible = true;
    int m_imageIndex = -1;
};

// Pages with tabs; only the active page shows.
class TPageControl : public TWinControl
{
    ORV_CLASS(TPageControl, TWinControl)

public:
    explicit TPageControl(component::TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TTabSheet* Pages(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TCustomImageList* Images() const { return m_images; }
    void SetImages(TCustomImageList* images);
    void SelectNextPage(bool forward);

    component::TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    void Notification(component::TComponent* component, component::TOperation operation) override;
    void Loaded() override;

protected:
    friend class TTabSheet;
    void InsertControl(TControl* control) override;
    void RemoveControl(TControl* control) override;
    bool LaysOut(const TControl* control) const override;
    void UpdateTab(TTabSheet* sheet);
    void MovePage(TTabSheet* sheet, int index);

private:
    std::vector<TTabSheet*> m_pages;
    TCustomImageList* m_images = nullptr;
    TTabSheet* m_pendingActive = nullptr;
    bool m_updating = false;
    int m_lastIndex = -1;
};

// A new last page of the page control, with its tab's caption.
TTabSheet* AddTabSheet(component::TComponent* owner, TPageControl* pages, const std::string& caption);

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
// The side of the control the row of tabs stands on.
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

// A row of tabs beside a client area (above it unless told), without pages:
// the program shows what the selected tab stands for.
class TTabControl : public TWinControl
{
    ORV_CLASS(TTabControl, TWinControl)

public:
    explicit TTabControl(component::TComponent* owner);
    ~TTabControl() override;

    component::TStrings* Tabs() const { return m_tabs.get(); }
    void SetTabs(component::TStrings* tabs);
    int TabIndex() const;
    void SetTabIndex(int index);
    // Replaces the caption of one tab; the other tabs and the selection
    // stay as they are.
    void SetTabCaption(int index, const std::string& caption);
    TTabStyle Style() const { return m_style; }
    void SetStyle(TTabStyle v);
    TTabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(TTabPosition v);
    // The area beside the tabs, in the control's coordinates.
    TRect DisplayRect() const { return AlignRect(); }
    // The depth of the row of tabs (its height, or its width when the tabs
    // stand at a side), also while there is no tab.
    int TabRowHeight() const;
    TRect AlignRect() const override;
    // The tabs' icons come from Images: tab i shows image i unless
    // OnGetImageIndex picks another one (-1: no icon).
    TCustomImageList* Images() const { return m_images; }
    void SetImages(TCustomImageList* images);
    int GetImageIndex(int tabIndex);
    // Shows the icons anew, for a handler that now answers differently.
    void UpdateTabImages();

    component::TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    component::TEvent<component::TObject*, int, int&> OnGetImageIndex;
    void Notification(component::TComponent* component, component::TOperation operation) override;
    // Tabs the user may drag onto a tab: a left press on a tab marks it,
    // moving on drags it, and the release over a tab fires OnTabDrop with
    // the dragged tab and the one it was dropped on, the same tab included.
    // A release beside the tabs fires nothing. The tabs stay as they are:
    // the program decides what a drop does.
    void SetDragTabs(bool v) { m_dragTabs = v; }
    component::TEvent<component::TObject*, int, int> OnTabDrop;
    // Every click on a tab, the selected one included (which changes
    // nothing and so fires no OnChange); it comes before OnChange.
    component::TEvent<component::TObject*, int> OnTabClick;

protected:
    void Resized() override;

private:
    void TabsChanged();
    bool TabDragEvent(QEvent* e);

    std::unique_ptr<component::TStrings> m_tabs;
    QTabBar* m_bar;
    TCustomImageList* m_images = nullptr;
    TTabStyle m_style = tsTabs;
    TTabPosition m_tabPosition = tpTop;
    bool m_updating = false;
    int m_lastIndex = -1;
    bool m_dragTabs = false;
    int m_dragFrom = -1; // the tab a left press marked, -1 when none
    bool m_dragging = false;
    bool m_passRelease = false;
    int m_pressX = 0, m_pressY = 0;
};

// Ctrl+Tab and Ctrl+Shift+Tab move a tab strip to its next and previous
// tab, wrapping at the ends. The index key leads to, or -1 when key is no
// such key (other modifiers held, or no tabs).
int CycledTabIndex(int key, TShiftState shift, int index, int count);

} // namespace orv::platform::ui
