#include "reports/designer/TfrDesignerWindow.h"

#include "reports/FrEngine.h"
#include "reports/TfrPreview.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesigner.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/TfrDesignerUnit.h"
#include "reports/designer/dialogs/TfrDesOptionsForm.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"
#include "reports/views/FrPopupMenus.h"
#include "reports/views/FrViewDraw.h"

#include "platform/component/ComponentPtr.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ToolBar.h"

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::ObjectAs;
using platform::component::TComponent;
using platform::component::TObject;
using platform::component::TPropertyTable;

namespace {

unsigned SurfaceShift(TShiftState s)
{
    unsigned r = 0;
    if (s & (1u << platform::ui::ssShift))
        r |= designer::ssShift;
    if (s & (1u << platform::ui::ssAlt))
        r |= designer::ssAlt;
    if (s & (1u << platform::ui::ssCtrl))
        r |= designer::ssCtrl;
    if (s & (1u << platform::ui::ssLeft))
        r |= designer::ssLeft;
    if (s & (1u << platform::ui::ssRight))
        r |= designer::ssRight;
    if (s & (1u << platform::ui::ssMiddle))
        r |= designer::ssMiddle;
    return r;
}

designer::TfrMouseButton SurfaceButton(platform::ui::TMouseButton b)
{
    return b == platform::ui::mbRight ? designer::mbRight
                                      : b == platform::ui::mbMiddle ? designer::mbMiddle : designer::mbLeft;
}

// The line tool's pencil: the screen's cursor number 11, the program's own.
constexpr platform::ui::TCursor crPencilCursor = 11;

platform::ui::TCursor ScreenCursor(designer::TfrCursor c)
{
    switch (c) {
    case designer::crCross: return platform::ui::crCross;
    case designer::crPencil: return crPencilCursor;
    case designer::crSizeNWSE: return platform::ui::crSizeNWSE;
    case designer::crSizeNESW: return platform::ui::crSizeNESW;
    case designer::crSizeWE: return platform::ui::crSizeWE;
    case designer::crSizeNS: return platform::ui::crSizeNS;
    case designer::crHSplit: return platform::ui::crHSplit;
    default: return platform::ui::crDefault;
    }
}

// The pencil drawn lying from the bottom left up to the top right, its
// point (the hot spot) at the bottom left; white is left out.
void LoadPencilCursor()
{
    TBitmap pencil(32, 32);
    TCanvas& c = pencil.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(TRect{0, 0, 32, 32});
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clYellow);
    c.Polygon({{6, 21}, {22, 5}, {26, 9}, {10, 25}});
    c.Brush().SetColor(clRed);
    c.Polygon({{22, 5}, {25, 2}, {29, 6}, {26, 9}});
    c.Brush().SetColor(TColor(0x8CC8F0)); // bare wood
    c.Polygon({{6, 21}, {10, 25}, {2, 29}});
    c.Brush().SetColor(clBlack);
    c.Polygon({{3, 26}, {5, 28}, {1, 30}});
    pencil.SetTransparent(true);
    Screen().SetCursorImage(crPencilCursor, pencil, 1, 30);
}

} // namespace

ORV_IMPLEMENT_CLASS(TfrDesignerWindow, core::TfmT2Def)

void TfrDesignerWindow::DeclareProperties(TPropertyTable<TfrDesignerWindow>&) {}

TfrDesignerWindow::TfrDesignerWindow(TComponent* owner, TfrReport* report, TfrDesignerHost* host, bool reportMode)
    : TfrDesignerWindow(owner, report, host, LoadDesignerOptions(), reportMode)
{
    m_keepOptions = true;
    LoadPlaces();
}

TfrDesignerWindow::TfrDesignerWindow(TComponent* owner, TfrReport* report, TfrDesignerHost* host,
                                     TfrDesignerOptions options, bool reportMode)
    : core::TfmT2Def(owner), m_designer(std::make_unique<TfrDesignerForm>(report, host, reportMode, options)),
      m_image(*m_designer), m_bitmap(std::make_unique<TBitmap>())
{
    SetName("frDesignerForm");
    SetBounds(0, 0, 1000, 700);
    frShowBandTitles() = options.BandTitles;
    host->UnlimitedHeightOption = &m_designer->Options.UnlimitedHeight;
    Build();
    // A report (not a prepared page) offers its extra tool, which has no
    // action of its own.
    if (reportMode)
        RegisterTool("Insert DB fields", platform::ui::TGlyph::Insert, [] {});
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetName("ScrollBox1");
    ScrollBox1->SetParent(this);
    ScrollBox1->SetAlign(alClient);
    // The wheel moves the page by the designer's own small step, wherever
    // over the window it turns: tool bars, tabs and status bar too.
    ScrollBox1->SetWheelStep(8);
    OnMouseWheel.Set([this](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        handled = ScrollBox1->Wheel(delta);
    });
    // The page is placed again whenever the work area changes size, so a
    // centred page stays centred; a resized window starts unscrolled.
    OnResize.Set([this](TObject*) {
        ScrollBox1->SetHorzPosition(0);
        ScrollBox1->SetVertPosition(0);
        PlaceSurface();
    });
    ScrollBox1->OnResize.Set([this](TObject*) { PlaceSurface(); });
    Surface = new TPaintBox(this);
    Surface->SetName("PageSurface");
    Surface->SetParent(ScrollBox1);
    // An insertion tool shows its rectangle under the pointer, and the press
    // inserts where that rectangle stands: the surface follows every move.
    Surface->SetTrackMouse(true);
    Surface->OnPaint.Set([this](TObject*) { Paint(); });
    Surface->OnMouseDown.Set([this](TObject*, platform::ui::TMouseButton b, TShiftState s, int x, int y) {
        m_lastPress = b;
        m_designer->Surface().PageMouseDown(SurfaceButton(b), SurfaceShift(s), x, y);
        AfterMouse();
        // The context menu opens wherever the right button is pressed, an
        // empty spot included (Paste), at that point of the screen.
        if (b == platform::ui::mbRight) {
            m_designer->SelectionChanged();
            BuildObjectMenu();
            const TPoint at = Surface->ClientToScreen({x, y});
            Popup1->Popup(at.X, at.Y);
        }
    });
    Surface->OnMouseMove.Set([this](TObject*, TShiftState s, int x, int y) {
        m_designer->Surface().PageMouseMove(SurfaceShift(s), x, y);
        AfterMouse();
    });
    Surface->OnMouseUp.Set([this](TObject*, platform::ui::TMouseButton b, TShiftState s, int x, int y) {
        // The surface runs the updates each kind of release calls for.
        m_designer->Surface().PageMouseUp(SurfaceButton(b), SurfaceShift(s), x, y);
        AfterMouse();
    });
    Surface->OnDblClick.Set([this](TObject*) {
        // Only the left button edits: a double click of another one is its
        // own two presses.
        if (m_lastPress != platform::ui::mbLeft)
            return;
        m_designer->Surface().PageDblClick();
        // The second press of a double click arrives here as the double
        // click itself, not as a press after it: nothing is left to skip,
        // and the person's next press (a right click on another object)
        // must not be swallowed.
        m_designer->Surface().DoubleClickPending = false;
        AfterMouse();
        m_designer->SelectionChanged();
    });
    // Items dragged from a list box (the table assistant's fields) drop as
    // new text objects; leaving the surface hides the insertion rectangle.
    Surface->OnDragOver.Set([this](TObject*, TControl* source, int x, int y, bool& accept) {
        m_designer->Surface().PageDragOver(ObjectAs<TListBox>(source) != nullptr, x, y, accept);
        Surface->Invalidate();
    });
    Surface->OnDragDrop.Set([this](TObject*, TControl*, int x, int y) {
        m_designer->Surface().PageDragDrop(x, y);
        AfterMouse();
        m_designer->SelectionChanged();
    });
    Surface->OnMouseLeave.Set([this](TObject*) {
        m_designer->Surface().MouseLeave();
        Surface->Invalidate();
    });
    m_designer->OnRepaint = [this] {
        Surface->Invalidate();
        UpdateStatus();
    };
    m_designer->OnSelectionChanged = [this] {
        // The line styles and colours belong to the selection they were
        // opened for.
        if (LineStylePanel)
            LineStylePanel->SetVisible(false);
        if (ColorSelector)
            ColorSelector->Hide();
        UpdateControls();
        LeaveToolBars();
    };
    m_designer->OnEditorClosed = [this] { LeaveToolBars(); };
    m_designer->OnModified = [this](bool modified) {
        Button("FileBtn3")->SetEnabled(modified);
        MenuItem("N_Save")->SetEnabled(modified);
    };
    m_designer->OnAutoScroll = [this](int x, int y) { AutoScroll(x, y); };
    // Whoever switches the page (a tab, a sub-report's editor, a script
    // naming the page), the strip shows it and the new page starts at the
    // top left.
    m_designer->OnPagesChanged = [this](bool pageSwitched) {
        if (!Tab1 || !ScrollBox1)
            return;
        UpdateTabs();
        if (pageSwitched) {
            ScrollBox1->SetHorzPosition(0);
            ScrollBox1->SetVertPosition(0);
            PlaceSurface();
        }
    };
    m_designer->OnPageOptions = [this] { PageOptionsCommand(); };
    // After the inspector, the status bar and the position display.
    m_designer->OnInspector = [this] { UpdateStatus(); };
    m_designer->OnCommandsChanged = [this] {
        // Before the first showing there is no page to show commands for.
        if (m_designer->Page)
            UpdateControls();
    };
    m_designer->OnScroll = [this](int dy) { ScrollBox1->SetVertPosition(ScrollBox1->VertPosition() + dy); };
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = m_designer->CloseQuery(); });
    // The help tool captures the mouse: its next press comes to the window.
    OnMouseDown.Set([this](TObject*, platform::ui::TMouseButton, TShiftState, int x, int y) {
        if (m_helpTool)
            HelpToolPress(x, y);
    });
    OnKeyDown.Set([this](TObject*, int& key, TShiftState s) { PreviewKey(key, s); });
    ScrollBox1->OnKeyDown.Set([this](TObject*, int& key, TShiftState s) { PreviewKey(key, s); });
    m_hooks.BeforeChange = [this] { m_designer->BeforeChange(); };
    m_hooks.AfterChange = [this] { m_designer->AfterChange(); };
    m_hooks.Font = [this] { FontCommand(); };
    m_hooks.MemoEditor = [this](TfrView& v) { return m_designer->EditViewText(&v); };
    m_hooks.PictureEditor = [this](TfrView& v) { return m_designer->OpenViewEditor(&v); };
    m_hooks.HighlightEditor = [this] { HighlightCommand(); };
    m_hooks.TagEditor = [this] {
        // No data-field text is offered here, so no object changes; the
        // inspector and the page show the selection again.
        m_designer->RefreshInspector();
        m_designer->RedrawPage();
    };
    InstallDesignerHooks(report, &m_hooks);
    // The program's end frees the designer window that is open then.
    m_previousWindow.Reset(ReportDesignerWindow());
    ReportDesignerWindow() = this;
    ReportFreedHandler() = [](TfrReport* freed) {
        if (TfrDesignerWindow* w = ReportDesignerWindow())
            w->ReportDestroyed(freed);
    };
}

void TfrDesignerWindow::ReportDestroyed(TfrReport* report)
{
    // Whether or not another report is the engine's current one meanwhile
    // (a preview of it): the window must not outlive what it shows.
    if (report != m_designer->Report)
        return;
    m_designer->Unselect();
    Hide();
    m_designer->ReleaseInspector();
    // The window goes with its report: shown again it would show a freed one.
    // A prepared page's window is its edit's, which ends first.
    if (m_designer->ReportMode)
        delete this;
}

TfrDesignerWindow::~TfrDesignerWindow()
{
    if (ReportDesignerWindow() == this)
        ReportDesignerWindow() = m_previousWindow.Get();
    if (m_helpTool)
        SetMouseCapture(false);
    RestoreHelpFile();
    StoreOptions();
    RemoveDesignerHooks(&m_hooks);
    // Hiding the surface as the window goes sends it a last leave, after
    // the model is gone.
    Surface->OnMouseLeave.Set(nullptr);
    Surface->OnDragOver.Set(nullptr);
    Surface->OnDragDrop.Set(nullptr);
    m_designer->OnRepaint = nullptr;
    m_designer->OnSelectionChanged = nullptr;
    m_designer->OnScroll = nullptr;
    m_designer->OnAutoScroll = nullptr;
    m_designer->OnPagesChanged = nullptr;
    m_designer->OnPageOptions = nullptr;
    m_designer->OnInspector = nullptr;
    m_designer->OnCommandsChanged = nullptr;
    m_designer->OnEditorClosed = nullptr;
    m_designer->OnModified = nullptr;
    m_designer->Host->UnlimitedHeightOption = nullptr;
}

void TfrDesignerWindow::DoShow()
{
    // While the window is open the program's help is the designer's.
    if (!m_helpFileSet) {
        m_programHelpFile = Application().HelpFile();
        Application().SetHelpFile(ReportHelpFile(m_programHelpFile));
        m_helpFileSet = true;
    }
    LoadPencilCursor();
    // On a prepared page there is one page and no data: no page, band,
    // sub-report or preview commands. Save is offered; the modified flag,
    // cleared next, governs it from then on.
    const bool reportMode = m_designer->ReportMode;
    for (const char* name : {"FileBtn4", "N_Preview", "OB3", "OB5", "PgB1", "N_AddPage", "T_AddPage", "PgB2",
                             "N_DeletePage", "T_DeletePage", "PgB3", "N_PageOptions", "T_PageOptions", "N_AddDialog",
                             "T_AddDialog", "N8"})
        SetControlState(name, reportMode);
    SetControlState("FileBtn3", true);
    SetControlState("N_Save", true);
    m_designer->Host->CreateInspector();
    m_designer->Show();
    // Read again at every showing, after page 0 is set: another designer
    // window may have stored others meanwhile.
    if (m_keepOptions)
        m_designer->ApplyOptions(LoadDesignerOptions());
    SetCaption(m_designer->Caption());
    if (LineStylePanel)
        LineStylePanel->SetVisible(false);
    SetGrayedButtons(m_designer->Options.GrayButtons);
    UpdateToolbarChecks();
    PlaceSurface();
    UpdateTabs();
    m_designer->SelectionChanged();
    // The views' editors are this window's, whatever window had them last.
    RemoveDesignerHooks(&m_hooks);
    InstallDesignerHooks(m_designer->Report, &m_hooks);
    core::TfmT2Def::DoShow();
    if (TfrDesigner* component = DesignerComponent())
        component->OnShow(this);
}

void TfrDesignerWindow::StoreOptions()
{
    if (!m_keepOptions)
        return;
    TfrDesignerOptions o = m_designer->Options;
    o.Units = m_designer->Units;
    SaveDesignerOptions(o);
    SavePlaces();
}

void TfrDesignerWindow::DoHide()
{
    if (ColorSelector)
        ColorSelector->Hide();
    // Stored here as well as at the end, or the reading at the next showing
    // would take back what was changed in the window meanwhile.
    StoreOptions();
    core::TfmT2Def::DoHide();
    RestoreHelpFile();
}

void TfrDesignerWindow::RestoreHelpFile()
{
    if (!m_helpFileSet)
        return;
    Application().SetHelpFile(m_programHelpFile);
    m_helpFileSet = false;
}

std::string TfrDesignerWindow::ReportHelpFile(const std::string& programHelpFile)
{
    // "help/ovm_rus.html" gives "help/rpuser_rus.html" when there is one.
    std::string folder = platform::os::ExtractFilePath(programHelpFile);
    if (programHelpFile.empty())
        folder = platform::os::ProgramFolder() + "help/";
    std::string language = "eng";
    const std::string name = platform::os::ExtractFileName(programHelpFile);
    const size_t bar = name.find('_'), point = name.rfind('.');
    if (bar != std::string::npos && point != std::string::npos && point > bar + 1)
        language = name.substr(bar + 1, point - bar - 1);
    const std::string own = folder + "rpuser_" + language + ".html";
    return platform::os::PathExists(own) ? own : folder + "rpuser_eng.html";
}

void TfrDesignerWindow::HelpContentsCommand()
{
    Application().HelpContents();
}

void TfrDesignerWindow::HelpToolCommand()
{
    m_helpTool = true;
    m_updating = true;
    Button("HelpBtn")->SetDown(true);
    m_updating = false;
    SetCursor(platform::ui::crHelp);
    SetMouseCapture(true);
}

void TfrDesignerWindow::HelpToolPress(int x, int y)
{
    m_helpTool = false;
    SetMouseCapture(false);
    SetCursor(platform::ui::crDefault);
    m_updating = true;
    Button("HelpBtn")->SetDown(false);
    m_updating = false;
    TControl* control = ControlAt(ClientToScreen({x, y}));
    if (control && control != Button("HelpBtn"))
        Application().HelpContext(HelpContext(control));
}

int TfrDesignerWindow::HelpContext(const TControl* control) const
{
    // Topics from 400: the object tools from 430 (the objects beyond the
    // fifth share one), every other control at 400 plus its tag.
    const int tag = int(control->Tag());
    if (control->Parent() == Panel[4])
        return 430 + std::min(tag, 5);
    return 400 + tag;
}

TControl* TfrDesignerWindow::ControlAt(TPoint screen) const
{
    const auto inside = [&screen](const TControl* c) {
        const TPoint p = c->ScreenToClient(screen);
        return c->Showing() && p.X >= 0 && p.Y >= 0 && p.X < c->Width() && p.Y < c->Height();
    };
    if (!inside(this))
        return nullptr;
    // Where no control lies (the window's own area) the window answers.
    const TWinControl* parent = this;
    TControl* found = const_cast<TfrDesignerWindow*>(this);
    for (bool deeper = true; deeper;) {
        deeper = false;
        // Later children lie on top of earlier ones.
        const auto& children = parent->ControlList();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (inside(*it)) {
                found = *it;
                parent = ObjectAs<TWinControl>(found);
                deeper = parent != nullptr;
                break;
            }
    }
    return found;
}

void TfrDesignerWindow::PlaceSurface()
{
    if (!m_designer->Page || !Surface)
        return;
    TfrRectI r = m_designer->Surface().PlacePage(ScrollBox1->ClientWidth());
    Surface->SetBounds(r.Left, r.Top, r.Right - r.Left, m_image.Height());
    // Ten pixels of room beside and below the page, as above and left of it.
    // The vertical bar's width is not taken off the room: a bar wider than
    // ten pixels would leave the page's right edge under it, or against it.
    ScrollBox1->SetRange(Surface->Left() + Surface->Width() + 10, Surface->Top() + Surface->Height() + 10);
}

void TfrDesignerWindow::AutoScroll(int x, int y)
{
    // The point in the scroll box's contents against the part it shows.
    const int px = Surface->Left() + x, py = Surface->Top() + y;
    const int hx = ScrollBox1->HorzPosition(), vy = ScrollBox1->VertPosition();
    const int cw = ScrollBox1->ClientWidth(), ch = ScrollBox1->ClientHeight();
    int nx = hx, ny = vy;
    if (px > hx + cw)
        nx += px - (hx + cw);
    else if (px < hx)
        nx -= hx - px;
    if (py > vy + ch)
        ny += py - (vy + ch);
    else if (py < vy)
        ny -= vy - py;
    if (nx == hx && ny == vy)
        return;
    ScrollBox1->SetHorzPosition(nx);
    ScrollBox1->SetVertPosition(ny);
    Surface->Invalidate();
}

void TfrDesignerWindow::SetControlState(const std::string& name, bool value)
{
    if (TMenuItem* item = MenuItem(name)) {
        item->SetEnabled(value);
        return;
    }
    TToolButton* button = Button(name);
    TfrDesigner* component = DesignerComponent();
    if (component && component->HideDisabledButtons)
        button->SetVisible(value);
    else
        button->SetEnabled(value);
}

void TfrDesignerWindow::Preview()
{
    TfrDesignerForm& d = *m_designer;
    // The preview runs modally from here and the report's own setting
    // comes back. While it runs this window stands aside, so a prepared page
    // may be edited in place of the design, which is read back afterwards:
    // the window takes its page anew then.
    // What is queued (a repaint, a click's aftermath) runs against the design
    // still shown, not the report being prepared. A queued release may free
    // the window: then there is nothing to preview from.
    platform::component::TComponentPtr<TfrDesignerWindow> self(this);
    Application().ProcessMessages();
    if (!self)
        return;
    bool modal = d.Report->ModalPreview;
    d.Report->ModalPreview = true;
    RemoveDesignerHooks(&m_hooks);
    d.Unselect();
    d.RedrawPage();
    int page = d.CurPageIndex;
    struct Resume
    {
        TfrDesignerForm& d;
        TfrDesignerWindow& w;
        bool modal;
        int page;
        // The panel the report shows its pages in elsewhere, given back
        // afterwards unless it was freed meanwhile.
        platform::component::TComponentPtr<TfrPreview> preview{d.Report->Preview()};
        ~Resume()
        {
            d.Report->ModalPreview = modal;
            d.Report->SetPreview(preview.Get());
            // The designer is where the person works again.
            if (w.Visible() && w.Enabled()) {
                w.BringToFront();
                if (w.CanFocus())
                    w.SetFocus();
            }
            // Its edit hooks again: the views' editors are this window's.
            InstallDesignerHooks(d.Report, &w.m_hooks);
            d.Surface().PaintingSuspended = false;
            frEngine().DocMode = 0;
            d.SetCurrentPage(page);
            d.SelectionChanged();
            // Whatever busy cursor preparing or the preview left.
            Screen().SetCursor(crDefault);
        }
    };
    {
        Resume resume{d, *this, modal, page};
        // Preparing reads the design back into new views: the window holds no
        // page meanwhile, and shows nothing.
        d.Page = nullptr;
        d.Surface().PaintingSuspended = true;
        // The inspector shows the report itself meanwhile; the report stays.
        d.RefreshInspector();
        // The pages open in a window of their own here, not in a panel the
        // report may show them in elsewhere; the panel comes back after.
        d.Report->SetPreview(nullptr);
        if (d.Report->Caption.empty())
            d.Report->Caption = d.Host->ClassCaption();
        d.Report->Show();
    }
    // The designer is shown again, as when it opened.
    if (TfrDesigner* component = DesignerComponent())
        component->OnShow(this);
}

void TfrDesignerWindow::AfterMouse()
{
    Surface->SetCursor(ScreenCursor(m_designer->Surface().Cursor));
    Surface->Invalidate();
    if (!m_designer->Surface().ButtonDown)
        UpdateControls();
    UpdateStatus();
}

void TfrDesignerWindow::Paint()
{
    if (m_designer->Surface().PaintingSuspended)
        return;
    auto& image = m_image.Compose();
    m_bitmap->SetPixels(image.Image());
    Surface->Canvas()->Draw(0, 0, *m_bitmap);
}

void TfrDesignerWindow::PreviewKey(int& key, TShiftState shift)
{
    KeyDown(key, SurfaceShift(shift));
}

void TfrDesignerWindow::KeyDown(int& key, unsigned shift)
{
    const TfrKeyFocus focus = C2->Focused()   ? kfFontName
                              : C3->Focused() ? kfFontSize
                              : C4->Focused() ? kfFrameWidth
                                              : kfOther;
    if (focus == kfFontSize)
        m_designer->Bar.FontSize = C3->Text();
    if (focus == kfFrameWidth)
        m_designer->Bar.FrameWidth = C4->Text();
    m_designer->ScrollX = ScrollBox1->HorzPosition();
    m_designer->ScrollY = ScrollBox1->VertPosition();
    const int pressed = key;
    m_designer->KeyDown(key, shift, focus);
    // Esc in the font-name box gives up what was typed there.
    m_refreshFontName = focus == kfFontName && pressed == keyEscape;
    UpdateControls();
    m_refreshFontName = false;
    UpdateTabs();
}

} // namespace orv::reports::designer
