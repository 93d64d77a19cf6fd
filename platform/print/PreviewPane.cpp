/*
 * Shows a source's pages in a scroll area. Impl::Layout measures the largest page, picks a scale
 * from the zoom mode and the viewport, and sizes a grid of equal cells in one or two columns.
 * Painting goes from TPagesWidget::paintEvent through a callback into Impl::Paint, which has the
 * source draw each visible page onto a TPrintCanvas and then marks the current find match. The
 * current page follows the vertical scroll bar in both directions: ScrollToPage moves the bar
 * under the updating flag so that PageFromScroll ignores the echo, and both report through
 * OnChange. An event filter on the scroll area passes resizes and key presses back to the pane.
 */
#include "platform/print/PreviewPane.h"

#include "platform/ui/ExceptionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orv::platform::print {

namespace {

// Gap in widget pixels around and between page cells. Layout, PageRect, ScrollToPage and
// PageFromScroll all add it the same way, so their positions agree.
constexpr int kGap = 10;

class TPagesWidget : public QWidget
{
public:
    // Set by the pane to Impl::Paint. The pane's destructor clears it when the scroll area
    // survives, so a later paint of the surviving widget does nothing.
    std::function<void(QPainter&, const QRect&)> paint;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        if (paint)
            paint(p, e->rect());
    }
};

class TAreaFilter : public QObject
{
public:
    using QObject::QObject;
    std::function<void()> onResize;
    // True when the key was taken.
    std::function<bool(int key)> onKey;

protected:
    // A resize is passed on and never swallowed. A key press is swallowed only when onKey returns
    // true, so keys that are not taken still reach the scroll area. Both callbacks run through
    // ui::Guarded instead of throwing into Qt's event dispatch.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && onResize)
            ui::Guarded(onResize);
        bool taken = false;
        if (e->type() == QEvent::KeyPress && onKey)
            ui::Guarded([&] { taken = onKey(static_cast<QKeyEvent*>(e)->key()); });
        return taken;
    }
};

} // namespace

struct TPreviewPane::Impl
{
    TPreviewPane* self = nullptr;
    std::shared_ptr<TPreviewSource> source;
    // A QPointer turns null when Qt deletes the area along with its parent. The destructor checks
    // it before touching the area's children.
    QPointer<QScrollArea> scroll;
    TPagesWidget* pages = nullptr;
    TAreaFilter* filter = nullptr;
    TPreviewZoomMode mode = pzmPercent;
    double percent = 100;
    // Widget pixels per page unit, set by Layout and kept there at 0.05 or more.
    double scale = 1;
    int columns = 1;
    // One grid cell is the largest page's width and height at the current scale, so pages of mixed
    // sizes line up in rows and columns.
    int cellW = 0, cellH = 0;
    int page = 0; // 0-based
    // Set while ScrollToPage moves the scroll bar, so PageFromScroll does not work the page out
    // again from that move.
    bool updating = false;
    // Find state.
    std::string findText;
    bool matchCase = false;
    // The marked match: its page, and its index into that page's Find result, both -1 when there
    // is none. foundRect is in page units.
    int foundPage = -1, foundIndex = -1;
    TPreviewRect foundRect;

    int Count() const { return source ? source->PageCount() : 0; }
    void Layout();
    QRect PageRect(int index) const;
    void Paint(QPainter& p, const QRect& area);
    void ScrollToPage(int index);
    void PageFromScroll();
    void Changed()
    {
        if (self->OnChange)
            self->OnChange();
    }
    bool FindFrom(int startPage, int startIndex);
};

void TPreviewPane::Impl::Layout()
{
    int n = Count();
    // Starting at 1 keeps the scale divisions finite when there are no pages or a page has zero
    // size. Example: viewport 800×600, largest page 595×842. Page-width mode gives 780/595 ≈ 1.31.
    // One-page mode takes min(1.31, 580/842 ≈ 0.69), so percent becomes 69.
    int maxW = 1, maxH = 1;
    for (int i = 0; i < n; ++i) {
        int w, h;
        source->PageSize(i, w, h);
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
    }
    QSize view = scroll->viewport()->size();
    // The floor of 50 keeps fitted scales positive while the viewport has no real size yet.
    int vw = std::max(50, view.width()), vh = std::max(50, view.height());
    columns = mode == pzmTwoPages ? 2 : 1;
    switch (mode) {
    case pzmPageWidth: scale = double(vw - 2 * kGap) / maxW; break;
    case pzmOnePage: scale = std::min(double(vw - 2 * kGap) / maxW, double(vh - 2 * kGap) / maxH); break;
    // Two columns need three gaps across the width: left, middle and right.
    case pzmTwoPages: scale = std::min(double(vw - 3 * kGap) / (2.0 * maxW), double(vh - 2 * kGap) / maxH); break;
    default: scale = percent / 100.0; break;
    }
    scale = std::max(scale, 0.05);
    // In fitted modes, percent mirrors the computed scale so the zoom box can show it. In percent
    // mode it stays as chosen.
    if (mode != pzmPercent)
        percent = std::round(scale * 100);
    cellW = int(std::lround(maxW * scale));
    cellH = int(std::lround(maxH * scale));
    // Rows are rounded up: 5 pages in 2 columns make 3 rows. At least one row is sized, so an
    // empty source still shows a blank framed by the gap.
    int rows = (n + columns - 1) / columns;
    pages->resize(kGap + columns * (cellW + kGap), kGap + std::max(rows, 1) * (cellH + kGap));
    // Scrolls back to the same page because the cell sizes changed. This call also fires OnChange.
    ScrollToPage(page);
    pages->update();
}

QRect TPreviewPane::Impl::PageRect(int index) const
{
    int w, h;
    source->PageSize(index, w, h);
    // Each page sits at the top left of its cell at its own scaled size. Example: index 3 with two
    // columns is column 1, row 1, with left = 10 + (cellW + 10).
    int col = index % columns, row = index / columns;
    return QRect(kGap + col * (cellW + kGap), kGap + row * (cellH + kGap), int(std::lround(w * scale)),
                 int(std::lround(h * scale)));
}

void TPreviewPane::Impl::Paint(QPainter& p, const QRect& area)
{
    p.fillRect(area, QColor(128, 128, 128));
    for (int i = 0; i < Count(); ++i) {
        QRect r = PageRect(i);
        // Pages whose rectangle, plus its 3-pixel shadow, lies outside the dirty area are skipped,
        // so the source draws only the rest.
        if (!r.adjusted(0, 0, 3, 3).intersects(area))
            continue;
        p.fillRect(r.translated(3, 3), Qt::black);
        p.fillRect(r, Qt::white);
        // Saving the state and clipping keep a source's drawing inside its page, and keep its pen
        // and brush from carrying over to the next page.
        p.save();
        p.setClipRect(r);
        TPrintCanvas canvas(&p);
        source->DrawPage(i, canvas, r.left(), r.top(), scale);
        p.restore();
        if (i == foundPage) {
            QRect f(r.left() + int(foundRect.Left * scale), r.top() + int(foundRect.Top * scale),
                    int((foundRect.Right - foundRect.Left) * scale), int((foundRect.Bottom - foundRect.Top) * scale));
            // XOR with yellow inverts the red and green channels under the match, so the text
            // stays visible beneath the mark.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(f, QColor(255, 255, 0));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

void TPreviewPane::Impl::ScrollToPage(int index)
{
    int n = Count();
    // The index is clamped: -5 gives 0, and 99 with 10 pages gives 9. With no pages the page stays
    // 0.
    page = std::clamp(index, 0, std::max(0, n - 1));
    updating = true;
    if (n > 0)
        scroll->verticalScrollBar()->setValue(PageRect(page).top() - kGap);
    updating = false;
    Changed();
}

void TPreviewPane::Impl::PageFromScroll()
{
    if (updating || cellH <= 0)
        return;
    int y = scroll->verticalScrollBar()->value();
    // Rounds to the nearest row: with cellH 500 and a gap of 10, y = 260 gives (260 + 255) / 510 =
    // 1, the second row. The current page becomes that row's first page.
    int row = (y + (cellH + kGap) / 2) / (cellH + kGap);
    page = std::clamp(row * columns, 0, std::max(0, Count() - 1));
    Changed();
}

bool TPreviewPane::Impl::FindFrom(int startPage, int startIndex)
{
    int n = Count();
    for (int i = startPage; i < n; ++i) {
        auto found = source->Find(i, findText, matchCase);
        // Only the start page skips the matches before startIndex; later pages begin at their
        // first match. The search does not wrap past the last page.
        int from = i == startPage ? startIndex : 0;
        if (from < int(found.size())) {
            foundPage = i;
            foundIndex = from;
            foundRect = found[size_t(from)];
            // Making the match's page current means a later Find starts from there.
            ScrollToPage(i);
            pages->update();
            return true;
        }
    }
    return false;
}

TPreviewPane::TPreviewPane(std::shared_ptr<TPreviewSource> source, QWidget* parent) : m(std::make_unique<Impl>())
{
    m->self = this;
    m->source = std::move(source);
    // The scroll area takes the caller's parent, which owns it. The pages widget becomes the
    // area's child through setWidget.
    m->scroll = new QScrollArea(parent);
    m->scroll->setBackgroundRole(QPalette::Dark);
    m->scroll->setFocusPolicy(Qt::StrongFocus);
    m->pages = new TPagesWidget;
    m->pages->paint = [this](QPainter& p, const QRect& r) { m->Paint(p, r); };
    m->scroll->setWidget(m->pages);
    // The area is the connection's context, so the connection ends with the area. The lambda
    // captures this, and the destructor disconnects it for that reason.
    QObject::connect(m->scroll->verticalScrollBar(), &QScrollBar::valueChanged, m->scroll,
                     [this](int) { ui::Guarded([this] { m->PageFromScroll(); }); });
    // The filter goes with the area; it forgets this pane when the pane goes first.
    m->filter = new TAreaFilter(m->scroll);
    m->filter->onResize = [this] {
        // Percent mode keeps its scale on a resize; the fitted modes recompute it.
        if (m->mode != pzmPercent)
            m->Layout();
    };
    // The scroll area would otherwise only scroll on page keys.
    m->filter->onKey = [this](int key) { return TakeKey(key); };
    m->scroll->installEventFilter(m->filter);
    m->Layout();
}

TPreviewPane::~TPreviewPane()
{
    // When the area outlives the pane, every callback that captured this is cleared or
    // disconnected, so later events from the area cannot reach the freed pane.
    if (m->scroll) {
        m->filter->onResize = nullptr;
        m->filter->onKey = nullptr;
        QObject::disconnect(m->scroll->verticalScrollBar(), nullptr, m->scroll, nullptr);
        m->pages->paint = nullptr;
    }
}

QWidget* TPreviewPane::Widget() const { return m->scroll; }
const std::shared_ptr<TPreviewSource>& TPreviewPane::Source() const { return m->source; }

void TPreviewPane::SetSource(std::shared_ptr<TPreviewSource> source)
{
    m->source = std::move(source);
    Reload();
}

void TPreviewPane::SetZoomMode(TPreviewZoomMode mode)
{
    m->mode = mode;
    m->Layout();
}

void TPreviewPane::SetZoom(double percent)
{
    m->mode = pzmPercent;
    m->percent = std::clamp(percent, 5.0, 1000.0);
    m->Layout();
}

TPreviewZoomMode TPreviewPane::ZoomMode() const { return m->mode; }
double TPreviewPane::Zoom() const { return m->scale * 100; }
double TPreviewPane::ZoomPercent() const { return m->percent; }
int TPreviewPane::PageCount() const { return m->Count(); }
int TPreviewPane::PageNo() const { return m->Count() ? m->page + 1 : 0; }
void TPreviewPane::GoToPage(int pageNo) { m->ScrollToPage(pageNo - 1); }
void TPreviewPane::First() { GoToPage(1); }
// Steps by the column count, so in two-page mode Prior and Next move a whole spread. ScrollToPage
// clamps at both ends.
void TPreviewPane::Prior() { GoToPage(PageNo() - m->columns); }
void TPreviewPane::Next() { GoToPage(PageNo() + m->columns); }
void TPreviewPane::Last() { GoToPage(PageCount()); }

bool TPreviewPane::Find(const std::string& text, bool matchCase)
{
    m->findText = text;
    m->matchCase = matchCase;
    // The previous match is dropped first, so an empty or failed search leaves nothing found.
    m->foundPage = -1;
    m->foundIndex = -1;
    if (text.empty())
        return false;
    return m->FindFrom(m->page, 0);
}

bool TPreviewPane::FindNext()
{
    if (m->findText.empty())
        return false;
    if (m->foundPage < 0)
        return m->FindFrom(m->page, 0);
    // Continues after the last match: the next index on the same page, then the later pages. When
    // nothing follows, FindFrom fails and the previous match stays.
    return m->FindFrom(m->foundPage, m->foundIndex + 1);
}

bool TPreviewPane::HasFound(int& page, TPreviewRect& rect) const
{
    if (m->foundPage < 0)
        return false;
    page = m->foundPage + 1;
    rect = m->foundRect;
    return true;
}

const std::string& TPreviewPane::FindText() const { return m->findText; }

void TPreviewPane::Reload()
{
    m->foundPage = -1;
    // Goes back to the first page. Layout measures the pages again and fires OnChange through
    // ScrollToPage.
    m->page = 0;
    m->Layout();
}

void TPreviewPane::Redraw()
{
    // The mark is cleared because its rectangle may no longer fit the changed page.
    m->foundPage = -1;
    m->pages->update();
}

void TPreviewPane::Relayout() { m->Layout(); }

bool TPreviewPane::TakeKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageDown: Next(); return true;
    case Qt::Key_PageUp: Prior(); return true;
    case Qt::Key_Home: First(); return true;
    case Qt::Key_End: Last(); return true;
    case Qt::Key_F3: FindNext(); return true;
    // Other keys go to the owner's OnKey. The result is false when there is no OnKey, so the key
    // passes on.
    default: return OnKey && OnKey(qtKey);
    }
}

void TPreviewPane::PressKey(int qtKey)
{
    // The event is sent synchronously to the area. It goes through the same event filter as a real
    // key press and so reaches TakeKey.
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(m->scroll, &press);
}

} // namespace orv::platform::print
