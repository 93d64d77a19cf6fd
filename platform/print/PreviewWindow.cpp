#include "platform/print/PreviewWindow.h"

#include "platform/base/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orv::platform::print {

namespace {

constexpr int kGap = 10;
const char* const kFilter = "Prepared reports (*.frp)|*.frp|All files (*.*)|*.*";

QString ToQ(const std::string& s) { return QString::fromStdString(base::ToUtf8(s)); }

class TPagesWidget : public QWidget
{
public:
    std::function<void(QPainter&, const QRect&)> paint;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        if (paint)
            paint(p, e->rect());
    }
};

class TCloseFilter : public QObject
{
public:
    std::function<void()> onClose, onResize;
    // True when the key was taken.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> onKey;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && onClose)
            onClose();
        if (e->type() == QEvent::Resize && onResize)
            onResize();
        if (e->type() == QEvent::KeyPress && onKey) {
            auto* k = static_cast<QKeyEvent*>(e);
            return onKey(k->key(), k->modifiers());
        }
        return false;
    }
};

} // namespace

struct TPreviewWindow::Impl
{
    TPreviewWindow* self = nullptr;
    std::shared_ptr<TPreviewSource> source;
    std::unique_ptr<QWidget> window;
    QScrollArea* scroll = nullptr;
    TPagesWidget* pages = nullptr;
    QComboBox* zoomBox = nullptr;
    QSpinBox* pageBox = nullptr;
    QLabel* ofLabel = nullptr;
    QLineEdit* findEdit = nullptr;
    QToolButton* editButton = nullptr;
    std::vector<std::pair<unsigned, QWidget*>> buttons;
    TCloseFilter filter;
    TPreviewZoomMode mode = pzmPercent;
    double percent = 100;
    double scale = 1;
    int columns = 1;
    int cellW = 0, cellH = 0;
    int page = 0; // 0-based
    bool updating = false;
    // Find state.
    std::string findText;
    bool matchCase = false;
    int foundPage = -1, foundIndex = -1;
    TPreviewRect foundRect;

    void Build();
    void Layout();
    QRect PageRect(int index) const;
    void Paint(QPainter& p, const QRect& area);
    void ScrollToPage(int index);
    void PageFromScroll();
    void SyncControls();
    bool FindFrom(int startPage, int startIndex);
};

void TPreviewWindow::Impl::Build()
{
    window = std::make_unique<QWidget>();
    window->setWindowTitle("Preview");
    auto* v = new QVBoxLayout(window.get());
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    auto button = [&](const char* text, std::function<void()> f, unsigned bit = 0) {
        auto* b = new QToolButton(window.get());
        b->setText(text);
        QObject::connect(b, &QToolButton::clicked, [f] { f(); });
        bar->addWidget(b);
        if (bit)
            buttons.push_back({bit, b});
        return b;
    };
    zoomBox = new QComboBox(window.get());
    zoomBox->addItems({"Page width", "Whole page", "Two pages", "50%", "75%", "100%", "150%", "200%"});
    zoomBox->setCurrentIndex(5);
    bar->addWidget(zoomBox);
    buttons.push_back({pvZoom, zoomBox});
    QObject::connect(zoomBox, &QComboBox::activated, [this](int i) {
        static const double percents[] = {50, 75, 100, 150, 200};
        if (i == 0)
            self->SetZoomMode(pzmPageWidth);
        else if (i == 1)
            self->SetZoomMode(pzmOnePage);
        else if (i == 2)
            self->SetZoomMode(pzmTwoPages);
        else
            self->SetZoom(percents[i - 3]);
    });
    button("|<", [this] { self->First(); });
    button("<", [this] { self->Prior(); });
    pageBox = new QSpinBox(window.get());
    bar->addWidget(pageBox);
    ofLabel = new QLabel(window.get());
    bar->addWidget(ofLabel);
    QObject::connect(pageBox, &QSpinBox::valueChanged, [this](int n) {
        if (!updating)
            self->GoToPage(n);
    });
    button(">", [this] { self->Next(); });
    button(">|", [this] { self->Last(); });
    findEdit = new QLineEdit(window.get());
    findEdit->setPlaceholderText("Find");
    bar->addWidget(findEdit);
    buttons.push_back({pvFind, findEdit});
    QObject::connect(findEdit, &QLineEdit::returnPressed, [this] {
        std::string text = base::FromUtf8(findEdit->text().toStdString());
        if (text == findText)
            self->FindNext();
        else
            self->Find(text);
    });
    button("Open", [this] { self->OpenFile(); }, pvLoad);
    button("Save", [this] { self->SaveFile(); }, pvSave);
    button("Print", [this] { self->Print(); }, pvPrint);
    editButton = button("Edit", [this] { self->EditPage(); });
    editButton->setToolTip("Edit page");
    editButton->setVisible(source->CanEditPage());
    button("Close", [this] { self->Close(); }, pvExit);
    bar->addStretch();

    scroll = new QScrollArea(window.get());
    scroll->setBackgroundRole(QPalette::Dark);
    pages = new TPagesWidget;
    pages->paint = [this](QPainter& p, const QRect& r) { Paint(p, r); };
    scroll->setWidget(pages);
    v->addWidget(scroll);
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, [this](int) { PageFromScroll(); });
    filter.onResize = [this] {
        if (mode != pzmPercent)
            Layout();
    };
    // Page keys page, F3 finds again, Escape closes; the scroll area would
    // otherwise only scroll.
    filter.onKey = [this](int key, Qt::KeyboardModifiers) {
        switch (key) {
        case Qt::Key_PageDown: self->Next(); return true;
        case Qt::Key_PageUp: self->Prior(); return true;
        case Qt::Key_Home: self->First(); return true;
        case Qt::Key_End: self->Last(); return true;
        case Qt::Key_F3: self->FindNext(); return true;
        case Qt::Key_Escape: self->Close(); return true;
        default: return false;
        }
    };
    window->installEventFilter(&filter);
    scroll->installEventFilter(&filter);
    window->resize(800, 600);
}

void TPreviewWindow::Impl::Layout()
{
    int n = source->PageCount();
    int maxW = 1, maxH = 1;
    for (int i = 0; i < n; ++i) {
        int w, h;
        source->PageSize(i, w, h);
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
    }
    QSize view = scroll->viewport()->size();
    int vw = std::max(50, view.width()), vh = std::max(50, view.height());
    columns = mode == pzmTwoPages ? 2 : 1;
    switch (mode) {
    case pzmPageWidth: scale = double(vw - 2 * kGap) / maxW; break;
    case pzmOnePage: scale = std::min(double(vw - 2 * kGap) / maxW, double(vh - 2 * kGap) / maxH); break;
    case pzmTwoPages: scale = std::min(double(vw - 3 * kGap) / (2.0 * maxW), double(vh - 2 * kGap) / maxH); break;
    default: scale = percent / 100.0; break;
    }
    scale = std::max(scale, 0.05);
    if (mode != pzmPercent)
        percent = std::round(scale * 100);
    cellW = int(std::lround(maxW * scale));
    cellH = int(std::lround(maxH * scale));
    int rows = (n + columns - 1) / columns;
    pages->resize(kGap + columns * (cellW + kGap), kGap + std::max(rows, 1) * (cellH + kGap));
    ScrollToPage(page);
    pages->update();
    SyncControls();
}

QRect TPreviewWindow::Impl::PageRect(int index) const
{
    int w, h;
    source->PageSize(index, w, h);
    int col = index % columns, row = index / columns;
    return QRect(kGap + col * (cellW + kGap), kGap + row * (cellH + kGap), int(std::lround(w * scale)),
                 int(std::lround(h * scale)));
}

void TPreviewWindow::Impl::Paint(QPainter& p, const QRect& area)
{
    p.fillRect(area, QColor(128, 128, 128));
    for (int i = 0; i < source->PageCount(); ++i) {
        QRect r = PageRect(i);
        if (!r.adjusted(0, 0, 3, 3).intersects(area))
            continue;
        p.fillRect(r.translated(3, 3), Qt::black);
        p.fillRect(r, Qt::white);
        p.save();
        p.setClipRect(r);
        TPrintCanvas canvas(&p);
        source->DrawPage(i, canvas, r.left(), r.top(), scale);
        p.restore();
        if (i == foundPage) {
            QRect f(r.left() + int(foundRect.Left * scale), r.top() + int(foundRect.Top * scale),
                    int((foundRect.Right - foundRect.Left) * scale), int((foundRect.Bottom - foundRect.Top) * scale));
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(f, QColor(255, 255, 0));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

void TPreviewWindow::Impl::ScrollToPage(int index)
{
    int n = source->PageCount();
    page = std::clamp(index, 0, std::max(0, n - 1));
    updating = true;
    if (n > 0)
        scroll->verticalScrollBar()->setValue(PageRect(page).top() - kGap);
    updating = false;
    SyncControls();
}

void TPreviewWindow::Impl::PageFromScroll()
{
    if (updating || cellH <= 0)
        return;
    int y = scroll->verticalScrollBar()->value();
    int row = (y + (cellH + kGap) / 2) / (cellH + kGap);
    page = std::clamp(row * columns, 0, std::max(0, source->PageCount() - 1));
    SyncControls();
}

void TPreviewWindow::Impl::SyncControls()
{
    updating = true;
    int n = source->PageCount();
    pageBox->setRange(n ? 1 : 0, n);
    pageBox->setValue(n ? page + 1 : 0);
    ofLabel->setText(QString("of %1").arg(n));
    int zi = mode == pzmPageWidth ? 0 : mode == pzmOnePage ? 1 : mode == pzmTwoPages ? 2 : -1;
    if (zi < 0)
        zoomBox->setEditText(QString("%1%").arg(percent));
    else
        zoomBox->setCurrentIndex(zi);
    updating = false;
}

bool TPreviewWindow::Impl::FindFrom(int startPage, int startIndex)
{
    int n = source->PageCount();
    for (int i = startPage; i < n; ++i) {
        auto found = source->Find(i, findText, matchCase);
        int from = i == startPage ? startIndex : 0;
        if (from < int(found.size())) {
            foundPage = i;
            foundIndex = from;
            foundRect = found[size_t(from)];
            ScrollToPage(i);
            pages->update();
            return true;
        }
    }
    return false;
}

TPreviewWindow::TPreviewWindow(std::shared_ptr<TPreviewSource> source) : m(std::make_unique<Impl>())
{
    m->self = this;
    m->source = std::move(source);
    m->Build();
    m->filter.onClose = [this] {
        if (OnClose)
            OnClose();
    };
    m->Layout();
}

TPreviewWindow::~TPreviewWindow()
{
    m->filter.onClose = nullptr;
    m->filter.onKey = nullptr;
    if (m->window) {
        m->window->removeEventFilter(&m->filter);
        m->scroll->removeEventFilter(&m->filter);
    }
}

void TPreviewWindow::SetCaption(const std::string& caption) { m->window->setWindowTitle(ToQ(caption)); }

void TPreviewWindow::SetButtons(unsigned buttons)
{
    for (auto& [bit, widget] : m->buttons)
        widget->setVisible((buttons & bit) != 0);
}

bool TPreviewWindow::ButtonVisible(unsigned button) const
{
    for (auto& [bit, widget] : m->buttons)
        if (bit == button)
            return !widget->isHidden();
    return false;
}
std::string TPreviewWindow::Caption() const { return base::FromUtf8(m->window->windowTitle().toStdString()); }

void TPreviewWindow::Show()
{
    // Placed as the program's windows are: on the screen, below the main strip.
    ui::FitWindowToScreen(m->window.get());
    m->window->show();
    m->Layout();
}

void TPreviewWindow::ShowModal()
{
    Show();
    if (ui::TDialogService::Unattended())
        return; // nobody can close it
    m->window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto previous = OnClose;
    OnClose = [&] {
        loop.quit();
        if (previous)
            previous();
    };
    loop.exec();
    OnClose = previous;
}

void TPreviewWindow::Close() { m->window->close(); }
bool TPreviewWindow::Visible() const { return m->window->isVisible(); }

void TPreviewWindow::Resize(int width, int height)
{
    m->window->resize(width, height);
    QApplication::processEvents();
    m->Layout();
}

void TPreviewWindow::SetZoomMode(TPreviewZoomMode mode)
{
    m->mode = mode;
    m->Layout();
}

void TPreviewWindow::SetZoom(double percent)
{
    m->mode = pzmPercent;
    m->percent = std::clamp(percent, 5.0, 1000.0);
    m->Layout();
}

TPreviewZoomMode TPreviewWindow::ZoomMode() const { return m->mode; }
double TPreviewWindow::Zoom() const { return m->scale * 100; }
int TPreviewWindow::PageCount() const { return m->source->PageCount(); }
int TPreviewWindow::PageNo() const { return m->source->PageCount() ? m->page + 1 : 0; }
void TPreviewWindow::GoToPage(int pageNo) { m->ScrollToPage(pageNo - 1); }
void TPreviewWindow::First() { GoToPage(1); }
void TPreviewWindow::Prior() { GoToPage(PageNo() - m->columns); }
void TPreviewWindow::Next() { GoToPage(PageNo() + m->columns); }
void TPreviewWindow::Last() { GoToPage(PageCount()); }

bool TPreviewWindow::Find(const std::string& text, bool matchCase)
{
    m->findText = text;
    m->matchCase = matchCase;
    m->foundPage = -1;
    m->foundIndex = -1;
    m->findEdit->setText(ToQ(text));
    if (text.empty())
        return false;
    return m->FindFrom(m->page, 0);
}

bool TPreviewWindow::FindNext()
{
    if (m->findText.empty())
        return false;
    if (m->foundPage < 0)
        return m->FindFrom(m->page, 0);
    return m->FindFrom(m->foundPage, m->foundIndex + 1);
}

bool TPreviewWindow::HasFound(int& page, TPreviewRect& rect) const
{
    if (m->foundPage < 0)
        return false;
    page = m->foundPage + 1;
    rect = m->foundRect;
    return true;
}

void TPreviewWindow::OpenFile()
{
    ui::TFileDialogOptions o;
    o.title = "Open prepared report";
    o.filter = kFilter;
    o.defaultExt = "frp";
    std::string file;
    if (!ui::TDialogService::OpenFile(o, file))
        return;
    m->source->LoadFromFile(file);
    Reload();
}

void TPreviewWindow::SaveFile()
{
    ui::TFileDialogOptions o;
    o.title = "Save prepared report";
    o.filter = kFilter;
    o.defaultExt = "frp";
    std::string file;
    if (!ui::TDialogService::SaveFile(o, file))
        return;
    m->source->SaveToFile(file);
}

void TPreviewWindow::Print() { m->source->Print(PageNo()); }

bool TPreviewWindow::EditOffered() const { return !m->editButton->isHidden(); }

void TPreviewWindow::EditPage()
{
    if (!m->source->CanEditPage() || PageCount() == 0)
        return;
    // A modal preview would keep the editor from any input, and a second
    // edit must not start while one runs: the window steps aside meanwhile.
    const bool shown = m->window->isVisible();
    m->window->hide();
    struct TShowAgain
    {
        QWidget* window;
        bool shown;
        ~TShowAgain()
        {
            if (shown)
                window->show();
        }
    } again{m->window.get(), shown};
    if (m->source->EditPage(m->page)) {
        m->foundPage = -1;
        m->pages->update();
    }
}

void TPreviewWindow::Reload()
{
    m->foundPage = -1;
    m->page = 0;
    m->Layout();
}

void TPreviewWindow::PressKey(int qtKey)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(m->scroll, &press);
}

void TPreviewWindow::SavePng(const std::string& fileName)
{
    QApplication::processEvents();
    QPixmap shot = m->window->grab();
    if (!shot.save(QString::fromStdString(fileName), "PNG"))
        throw base::Exception("Cannot write the image file " + fileName);
}

} // namespace orv::platform::print
