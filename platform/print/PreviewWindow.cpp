/*
 * Builds a top-level preview window: a tool-bar row above a TPreviewPane that draws the source's
 * pages, and passes most of its public calls on to that pane. Control runs both ways. Tool-bar
 * widgets call the window's methods, and the pane's OnChange calls SyncControls to refresh the
 * page box, the page count and the zoom box. SyncControls does this under the updating flag so the
 * refresh does not come back as a command. A TCloseFilter on the window turns a close event into
 * OnClose and offers key presses to the pane's TakeKey; Escape closes the window through the
 * pane's OnKey. Open, save, print and page editing go to the source, using the dialog service for
 * files and questions.
 */
#include "platform/print/PreviewWindow.h"

#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/TopLevelWindows.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace orv::platform::print {

namespace {

// Label and pattern pairs separated by bars, used by both the open and the save dialog.
const char* const kFilter = "Prepared reports (*.frp)|*.frp|All files (*.*)|*.*";

// Converts program text with base::ToUtf8 before building a QString; base::FromUtf8 does the
// reverse for text that comes back from Qt.
QString ToQ(const std::string& s) { return QString::fromStdString(base::ToUtf8(s)); }

class TCloseFilter : public QObject
{
public:
    std::function<void()> onClose;
    // True when the key was taken.
    std::function<bool(int key)> onKey;

protected:
    // A close event is passed on, never consumed. A key press is consumed only when onKey returns
    // true.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && onClose)
            ui::Guarded(onClose);
        bool taken = false;
        if (e->type() == QEvent::KeyPress && onKey)
            ui::Guarded([&] { taken = onKey(static_cast<QKeyEvent*>(e)->key()); });
        return taken;
    }
};

} // namespace

struct TPreviewWindow::Impl
{
    TPreviewWindow* self = nullptr;
    std::shared_ptr<TPreviewSource> source;
    // The top-level window has no parent, so this pointer owns it.
    std::unique_ptr<QWidget> window;
    // Declared after the window: goes first, while its area still stands.
    std::unique_ptr<TPreviewPane> pane;
    QComboBox* zoomBox = nullptr;
    QSpinBox* pageBox = nullptr;
    QLabel* ofLabel = nullptr;
    QLineEdit* findEdit = nullptr;
    QToolButton* editButton = nullptr;
    // Pairs of tool-bar bit and widget for SetButtons. Widgets without a bit are not listed, and
    // SetButtons leaves them alone.
    std::vector<std::pair<unsigned, QWidget*>> buttons;
    // Held by value. The window's event filter is removed in the destructor because this member is
    // destroyed before the window.
    TCloseFilter filter;
    // True while SyncControls sets the page box, so its valueChanged signal does not move to
    // another page.
    bool updating = false;

    void Build();
    void SyncControls();
};

void TPreviewWindow::Impl::Build()
{
    window = std::make_unique<QWidget>();
    window->setWindowTitle("Preview");
    ui::TrackTopLevelWindow(window.get());
    auto* v = new QVBoxLayout(window.get());
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    // Adds a tool button to the bar and returns it. A nonzero bit also records the button for
    // SetButtons.
    auto button = [&](const char* text, std::function<void()> f, unsigned bit = 0) {
        auto* b = new QToolButton(window.get());
        b->setText(text);
        // Errors of a command (a PDF file that cannot be written, a
        // cancelled file dialog) go to the application, not through Qt.
        QObject::connect(b, &QToolButton::clicked, [f] { ui::Guarded(f); });
        bar->addWidget(b);
        if (bit)
            buttons.push_back({bit, b});
        return b;
    };
    zoomBox = new QComboBox(window.get());
    zoomBox->addItems({"Page width", "Whole page", "Two pages", "50%", "75%", "100%", "150%", "200%"});
    // Index 5 is "100%", which matches the pane's starting mode of percent at 100.
    zoomBox->setCurrentIndex(5);
    bar->addWidget(zoomBox);
    buttons.push_back({pvZoom, zoomBox});
    QObject::connect(zoomBox, &QComboBox::activated, [this](int i) {
        // Items 3 to 7 map onto this table: item 4 gives percents[1] = 75.
        static const double percents[] = {50, 75, 100, 150, 200};
        ui::Guarded([&] {
            if (i == 0)
                self->SetZoomMode(pzmPageWidth);
            else if (i == 1)
                self->SetZoomMode(pzmOnePage);
            else if (i == 2)
                self->SetZoomMode(pzmTwoPages);
            else
                self->SetZoom(percents[i - 3]);
        });
    });
    button("|<", [this] { self->First(); });
    button("<", [this] { self->Prior(); });
    pageBox = new QSpinBox(window.get());
    bar->addWidget(pageBox);
    ofLabel = new QLabel(window.get());
    bar->addWidget(ofLabel);
    // Fires both for typing and for the arrows. The updating check keeps SyncControls' own
    // setValue from moving to a page.
    QObject::connect(pageBox, &QSpinBox::valueChanged, [this](int n) {
        if (!updating)
            ui::Guarded([&] { self->GoToPage(n); });
    });
    button(">", [this] { self->Next(); });
    button(">|", [this] { self->Last(); });
    findEdit = new QLineEdit(window.get());
    findEdit->setPlaceholderText("Find");
    bar->addWidget(findEdit);
    buttons.push_back({pvFind, findEdit});
    QObject::connect(findEdit, &QLineEdit::returnPressed, [this] {
        std::string text = base::FromUtf8(findEdit->text().toStdString());
        ui::Guarded([&] {
            // Pressing Return again with the same text finds the next match. New text starts a
            // fresh search from the current page.
            if (text == pane->FindText())
                self->FindNext();
            else
                self->Find(text);
        });
    });
    button("Open", [this] { self->OpenFile(); }, pvLoad);
    button("Save", [this] { self->SaveFile(); }, pvSave);
    button("Print", [this] { self->Print(); }, pvPrint);
    editButton = button("Edit", [this] { self->EditPage(); });
    editButton->setToolTip("Edit page");
    // Shown only when the source allows editing. The edit button is not in buttons, so SetButtons
    // never changes it.
    editButton->setVisible(source->CanEditPage());
    button("Close", [this] { self->Close(); }, pvExit);
    bar->addStretch();

    // The pane is built after the tool bar so it sits below the bar in the vertical layout. Its
    // scroll area takes the window as parent.
    pane = std::make_unique<TPreviewPane>(source, window.get());
    v->addWidget(pane->Widget());
    pane->OnChange = [this] { SyncControls(); };
    // Escape closes; the pages take the page keys.
    pane->OnKey = [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        self->Close();
        return true;
    };
    // The keys work wherever the focus is in the window.
    filter.onKey = [this](int key) { return pane->TakeKey(key); };
    window->installEventFilter(&filter);
    // A starting size; Show then fits the window to the screen.
    window->resize(800, 600);
}

void TPreviewWindow::Impl::SyncControls()
{
    // The flag stays set while the controls are written, so their signals are not taken as
    // commands.
    updating = true;
    int n = pane->PageCount();
    // Without pages the range is 0 to 0 so the box can hold a PageNo of 0; otherwise it is 1 to n.
    pageBox->setRange(n ? 1 : 0, n);
    pageBox->setValue(pane->PageNo());
    ofLabel->setText(QString("of %1").arg(n));
    TPreviewZoomMode mode = pane->ZoomMode();
    // The fitted modes map to the first three combo items; -1 marks percent mode.
    int zi = mode == pzmPageWidth ? 0 : mode == pzmOnePage ? 1 : mode == pzmTwoPages ? 2 : -1;
    if (zi < 0)
        zoomBox->setEditText(QString("%1%").arg(pane->ZoomPercent()));
    else
        zoomBox->setCurrentIndex(zi);
    updating = false;
}

TPreviewWindow::TPreviewWindow(std::shared_ptr<TPreviewSource> source) : m(std::make_unique<Impl>())
{
    m->self = this;
    m->source = std::move(source);
    m->Build();
    // Set after Build. OnClose is read when the close happens, so ShowModal can wrap it for a
    // while.
    m->filter.onClose = [this] {
        if (OnClose)
            OnClose();
    };
    // Needed once here: the pane's first layout ran before OnChange was set, so nothing has filled
    // the controls yet.
    m->SyncControls();
}

TPreviewWindow::~TPreviewWindow()
{
    // Callbacks that capture this are cleared, and the filter is taken off the window, because the
    // filter member is destroyed before the pane and the window.
    m->filter.onClose = nullptr;
    m->filter.onKey = nullptr;
    m->pane->OnChange = nullptr;
    m->pane->OnKey = nullptr;
    if (m->window)
        m->window->removeEventFilter(&m->filter);
}

void TPreviewWindow::SetCaption(const std::string& caption) { m->window->setWindowTitle(ToQ(caption)); }

void TPreviewWindow::SetButtons(unsigned buttons)
{
    // Each recorded widget is shown only when its bit is set. Example: 1|8 shows zoom and print
    // and hides open, save, find and close.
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
    // Laid out again after showing, because the viewport has its real size only once shown, and
    // the fitted zooms depend on it.
    m->pane->Relayout();
}

void TPreviewWindow::ShowModal()
{
    Show();
    if (ui::TDialogService::Unattended())
        return; // nobody can close it
    // The window is modal for the whole application while a local event loop runs. OnClose is
    // wrapped to quit the loop and then call the previous handler, and the previous handler is
    // restored afterwards.
    m->window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto previous = OnClose;
    OnClose = [&] {
        loop.quit();
        if (previous)
            previous();
    };
    // Blocks here until the window's close event quits the loop.
    loop.exec();
    OnClose = previous;
    ui::Application().WaitEnded();
}

void TPreviewWindow::Close() { m->window->close(); }
bool TPreviewWindow::Visible() const { return m->window->isVisible(); }

void TPreviewWindow::Resize(int width, int height)
{
    m->window->resize(width, height);
    // Pending events are processed so the new size reaches the layouts before the pane measures
    // its viewport.
    QApplication::processEvents();
    m->pane->Relayout();
}

void TPreviewWindow::SetZoomMode(TPreviewZoomMode mode) { m->pane->SetZoomMode(mode); }
void TPreviewWindow::SetZoom(double percent) { m->pane->SetZoom(percent); }
TPreviewZoomMode TPreviewWindow::ZoomMode() const { return m->pane->ZoomMode(); }
double TPreviewWindow::Zoom() const { return m->pane->Zoom(); }
int TPreviewWindow::PageCount() const { return m->pane->PageCount(); }
int TPreviewWindow::PageNo() const { return m->pane->PageNo(); }
void TPreviewWindow::GoToPage(int pageNo) { m->pane->GoToPage(pageNo); }
void TPreviewWindow::First() { m->pane->First(); }
void TPreviewWindow::Prior() { m->pane->Prior(); }
void TPreviewWindow::Next() { m->pane->Next(); }
void TPreviewWindow::Last() { m->pane->Last(); }

bool TPreviewWindow::Find(const std::string& text, bool matchCase)
{
    // Putting the text in the find box means a later Return in the box counts as a repeat and goes
    // to FindNext.
    m->findEdit->setText(ToQ(text));
    return m->pane->Find(text, matchCase);
}

bool TPreviewWindow::FindNext() { return m->pane->FindNext(); }
bool TPreviewWindow::HasFound(int& page, TPreviewRect& rect) const { return m->pane->HasFound(page, rect); }

void TPreviewWindow::OpenFile()
{
    ui::TFileDialogOptions o;
    o.title = "Open prepared report";
    o.filter = kFilter;
    o.defaultExt = "frp";
    std::string file;
    if (!ui::TDialogService::OpenFile(o, file))
        return;
    // Loads, then reloads so the pane starts over at page 1 with the new pages.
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
    // Only prepared reports are saved here: a name of another kind (a
    // person typing "report.pdf") is not filled with one without a word.
    const size_t slash = file.find_last_of("/\\");
    const size_t dot = file.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExt && !base::SameText(file.substr(dot), ".frp")) {
        const std::string named = file.substr(0, dot) + ".frp";
        // Only the file names, without their folder, appear in the question.
        const std::string text = "\"" + file.substr(slash == std::string::npos ? 0 : slash + 1) +
                                 "\" is not a prepared report file (.frp); a PDF file comes from printing to the PDF "
                                 "printer.\n\nSave the prepared report as \"" +
                                 named.substr(slash == std::string::npos ? 0 : slash + 1) + "\"?";
        if (ui::TDialogService::MessageBox(text, o.title, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return;
        file = named;
    }
    m->source->SaveToFile(file);
}

// PageNo is 1-based, which is what the source's Print takes.
void TPreviewWindow::Print() { m->source->Print(PageNo()); }

bool TPreviewWindow::EditOffered() const { return !m->editButton->isHidden(); }

void TPreviewWindow::EditPage()
{
    // Nothing happens unless editing is allowed and there is a page, since PageNo() - 1 below
    // needs a page.
    if (!m->source->CanEditPage() || PageCount() == 0)
        return;
    // A modal preview would keep the editor from any input, and a second
    // edit must not start while one runs: the window steps aside meanwhile.
    const bool shown = m->window->isVisible();
    m->window->hide();
    // This guard shows the window again on every exit from EditPage, including an exception from
    // the source's editor, but only if the window was shown before.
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
    // Redraws only when the source reports that the page changed; Redraw also clears the find
    // mark.
    if (m->source->EditPage(PageNo() - 1))
        m->pane->Redraw();
}

void TPreviewWindow::Reload() { m->pane->Reload(); }

void TPreviewWindow::PressKey(int qtKey) { m->pane->PressKey(qtKey); }

void TPreviewWindow::SavePng(const std::string& fileName)
{
    // Pending events are processed first so the grab shows the current state of the window.
    QApplication::processEvents();
    QPixmap shot = m->window->grab();
    if (!shot.save(QString::fromStdString(fileName), "PNG"))
        throw base::Exception("Cannot write the image file " + fileName);
}

} // namespace orv::platform::print
