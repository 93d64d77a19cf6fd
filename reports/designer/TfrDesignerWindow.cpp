#include "reports/designer/TfrDesignerWindow.h"

#include "reports/FrEngine.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesigner.h"
#include "reports/designer/TfrDesignerPage.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ExtCtrls.h"

namespace orv::reports::designer {

using namespace platform::ui;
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

platform::ui::TCursor ScreenCursor(designer::TfrCursor c)
{
    switch (c) {
    case designer::crCross: return platform::ui::crCross;
    case designer::crPencil: return platform::ui::crCross;
    case designer::crSizeNWSE: return -8;
    case designer::crSizeNESW: return -6;
    case designer::crSizeWE: return platform::ui::crSizeWE;
    case designer::crSizeNS: return platform::ui::crSizeNS;
    case designer::crHSplit: return -14;
    default: return platform::ui::crDefault;
    }
}

} // namespace

ORV_IMPLEMENT_CLASS(TfrDesignerWindow, TForm)

void TfrDesignerWindow::DeclareProperties(TPropertyTable<TfrDesignerWindow>&) {}

TfrDesignerWindow::TfrDesignerWindow(TComponent* owner, TfrReport* report, TfrDesignerHost* host,
                                     TfrDesignerOptions options)
    : TForm(owner), m_designer(std::make_unique<TfrDesignerForm>(report, host, true, options)),
      m_image(*m_designer), m_bitmap(std::make_unique<TBitmap>())
{
    SetName("frDesignerForm");
    SetBounds(0, 0, 800, 600);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetName("ScrollBox1");
    ScrollBox1->SetParent(this);
    ScrollBox1->SetAlign(alClient);
    Surface = new TPaintBox(this);
    Surface->SetName("PageSurface");
    Surface->SetParent(ScrollBox1);
    Surface->OnPaint.Set([this](TObject*) { Paint(); });
    Surface->OnMouseDown.Set([this](TObject*, platform::ui::TMouseButton b, TShiftState s, int x, int y) {
        m_designer->Surface().PageMouseDown(SurfaceButton(b), SurfaceShift(s), x, y);
        AfterMouse();
    });
    Surface->OnMouseMove.Set([this](TObject*, TShiftState s, int x, int y) {
        m_designer->Surface().PageMouseMove(SurfaceShift(s), x, y);
        AfterMouse();
    });
    Surface->OnMouseUp.Set([this](TObject*, platform::ui::TMouseButton b, TShiftState s, int x, int y) {
        m_designer->Surface().PageMouseUp(SurfaceButton(b), SurfaceShift(s), x, y);
        AfterMouse();
    });
    Surface->OnDblClick.Set([this](TObject*) {
        m_designer->Surface().PageDblClick();
        AfterMouse();
    });
    m_designer->OnRepaint = [this] { Surface->Invalidate(); };
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = m_designer->CloseQuery(); });
}

TfrDesignerWindow::~TfrDesignerWindow() { m_designer->OnRepaint = nullptr; }

void TfrDesignerWindow::DoShow()
{
    m_designer->Show();
    SetCaption(m_designer->Caption());
    PlaceSurface();
    TForm::DoShow();
    if (TfrDesigner* component = DesignerComponent())
        component->OnShow(this);
}

void TfrDesignerWindow::PlaceSurface()
{
    if (!m_designer->Page)
        return;
    TfrRectI r = m_designer->Surface().PlacePage(ScrollBox1->ClientWidth());
    Surface->SetBounds(r.Left, r.Top, r.Right - r.Left, m_image.Height());
}

void TfrDesignerWindow::Preview()
{
    TfrDesignerForm& d = *m_designer;
    d.Unselect();
    d.Surface().PaintingSuspended = true;
    struct Resume
    {
        TfrDesignerForm& d;
        ~Resume()
        {
            d.Surface().PaintingSuspended = false;
            frEngine().DocMode = 0;
            frEngine().CurPage = d.Page;
            d.RedrawPage();
        }
    } resume{d};
    d.Report->Show();
}

void TfrDesignerWindow::AfterMouse()
{
    Surface->SetCursor(ScreenCursor(m_designer->Surface().Cursor));
    Surface->Invalidate();
}

void TfrDesignerWindow::Paint()
{
    if (m_designer->Surface().PaintingSuspended)
        return;
    auto& image = m_image.Compose();
    m_bitmap->SetPixels(image.Image());
    Surface->Canvas()->Draw(0, 0, *m_bitmap);
}

} // namespace orv::reports::designer
