/*
 * Implements container and decoration controls over Qt widgets: a painted panel with bevels and a
 * caption, a group box, a scroll box, a drag splitter and a bevel shape. Controls that hold
 * children override AlignRect to give the area that aligned children fill. Setters that change
 * that area call Realign as well as Invalidate. The scroll box sizes an inner content widget from
 * its range and its children, and turns wheel notches into scroll steps. The splitter finds the
 * neighbour that touches it on its aligned side and resizes that neighbour as the mouse drags.
 */
#include "platform/ui/Containers.h"

#include "platform/ui/PaintWidget.h"
#include "platform/ui/QtBridge.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TPanel, TWinControl)
ORV_IMPLEMENT_CLASS(TGroupBox, TWinControl)
ORV_IMPLEMENT_CLASS(TScrollBox, TWinControl)
ORV_IMPLEMENT_CLASS(TSplitter, TControl)
ORV_IMPLEMENT_CLASS(TBevel, TControl)

const TTypeInfo* AlignmentType()
{
    // Created once; the panels here and the status panels share this type.
    static const TTypeInfo* t = NewEnumType("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return t;
}

static const TTypeInfo* BevelCutType()
{
    static const TTypeInfo* t = NewEnumType("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return t;
}

namespace {

// Draws top and left edges in one colour and bottom and right in the other; raised puts the light
// colour top-left. r's edges are inclusive, so the lines lie on r's outermost pixels.
void DrawBevel(QPainter& p, QRect r, bool raised)
{
    QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

// --- TPanel ---

void TPanel::DeclareProperties(TPropertyTable<TPanel>& p)
{
    p.String("Caption", &TPanel::Caption, &TPanel::SetCaption, types::TCaption());
    p.Enum("Alignment", AlignmentType(), &TPanel::Alignment, &TPanel::SetAlignment).Default(int64_t(taCenter));
    p.Enum("BevelInner", BevelCutType(), &TPanel::BevelInner, &TPanel::SetBevelInner).Default(int64_t(bvNone));
    p.Enum("BevelOuter", BevelCutType(), &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(int64_t(bvRaised));
    p.Integer("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(int64_t(1));
    p.Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(int64_t(0));
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner)
{
    auto* w = new TPaintWidget();
    w->paint = [this, w](QPainter& p) {
        // QRect right and bottom are inclusive, so shrinking by one keeps the edge lines inside
        // the widget.
        QRect r = w->rect().adjusted(0, 0, -1, -1);
        p.fillRect(w->rect(), ToQColor(Color()));
        // Each pass draws one pixel ring and moves r one pixel in, so BevelWidth 2 gives two
        // nested rings.
        if (m_bevelOuter == bvLowered || m_bevelOuter == bvRaised)
            for (int i = 0; i < m_bevelWidth; ++i, r.adjust(1, 1, -1, -1))
                DrawBevel(p, r, m_bevelOuter == bvRaised);
        // The border is a plain gap between the outer and inner bevels.
        r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
        if (m_bevelInner == bvLowered || m_bevelInner == bvRaised)
            for (int i = 0; i < m_bevelWidth; ++i, r.adjust(1, 1, -1, -1))
                DrawBevel(p, r, m_bevelInner == bvRaised);
        if (m_text.empty())
            return;
        p.setPen(ToQColor(Font()->Color()));
        int flags = Qt::AlignVCenter | (m_alignment == taCenter         ? Qt::AlignHCenter
                                        : m_alignment == taRightJustify ? Qt::AlignRight
                                                                        : Qt::AlignLeft);
        // The caption sits inside the bevels, inset 2 px horizontally.
        p.drawText(r.adjusted(2, 0, -2, 0), flags, QStr(m_text));
    };
    SetWidget(w);
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

TRect TPanel::AlignRect() const
{
    // The inset counts a bevel for any cut but bvNone, so bvSpace reserves room without drawing
    // anything. With BorderWidth 2, BevelWidth 1 and only an outer bevel, the inset is 3 and a
    // 185x41 client area becomes 3,3,182,38.
    int inset = m_borderWidth;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    TRect r = ClientRect();
    // The max keeps right and bottom from falling below left and top on a small panel.
    return Rect(r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
                std::max(r.Top + inset, r.Bottom - inset));
}

void TPanel::SetBevelInner(TBevelCut v)
{
    m_bevelInner = v;
    Invalidate();
    // Bevels and border change AlignRect, so the children are laid out again.
    Realign();
}

void TPanel::SetBevelOuter(TBevelCut v)
{
    m_bevelOuter = v;
    Invalidate();
    Realign();
}

void TPanel::SetBevelWidth(int v)
{
    // At least one pixel per bevel ring.
    m_bevelWidth = std::max(1, v);
    Invalidate();
    Realign();
}

void TPanel::SetBorderWidth(int v)
{
    m_borderWidth = std::max(0, v);
    Invalidate();
    Realign();
}

void TPanel::SetAlignment(TAlignment v)
{
    m_alignment = v;
    Invalidate();
}

void TPanel::TextChanged()
{
    // The caption is drawn by the paint handler, so a repaint shows the new text.
    Invalidate();
}

// --- TGroupBox ---

void TGroupBox::DeclareProperties(TPropertyTable<TGroupBox>& p)
{
    p.String("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption, types::TCaption());
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner)
{
    SetWidget(new QGroupBox());
    SetBounds(0, 0, 185, 105);
}

TRect TGroupBox::AlignRect() const
{
    // Below the caption line and inside the frame.
    int top = std::max(Font() ? std::abs(Font()->Height()) + 4 : 16, 16);
    // Leaves 2 px for the frame at the sides and bottom, and the caption space at the top is at
    // least 16 px.
    return Rect(2, top, std::max(2, Width() - 2), std::max(top, Height() - 2));
}

void TGroupBox::TextChanged()
{
    static_cast<QGroupBox*>(Widget())->setTitle(QStr(m_text));
}

// --- TScrollBox ---

void TScrollBox::DeclareProperties(TPropertyTable<TScrollBox>&) {}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner)
{
    auto* area = new QScrollArea();
    // Children live on this inner widget, which ClientWidget hands out, and the scroll area
    // scrolls it.
    m_inner = new QWidget();
    area->setWidget(m_inner);
    // The inner widget keeps the size that AfterRealign gives it, so scroll bars appear when it
    // outgrows the viewport.
    area->setWidgetResizable(false);
    SetWidget(area);
    SetBounds(0, 0, 185, 41);
    // A wheel over the contents reaches the view once the children leave it.
    new TEventHook(area->viewport(), [this](QEvent* e) {
        // Returns true only when Wheel used the event.
        return e->type() == QEvent::Wheel && Wheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
    });
}

bool TScrollBox::Wheel(int angle)
{
    // A step of zero or less turns wheel scrolling off, and returning false leaves the event to
    // the scroll area.
    if (m_wheelStep <= 0 || angle == 0)
        return false;
    // A fine wheel sends parts of a notch: they add up to whole notches.
    m_wheelRest += angle;
    // The remainder carries between events. Three events of 40 add up to one notch with a
    // remainder of 0. A total of -200 gives -1 notch with -80 carried, because integer division
    // truncates toward zero.
    const int notches = m_wheelRest / 120;
    m_wheelRest %= 120;
    // A positive angle moves the view up by m_wheelStep per notch.
    SetVertPosition(VertPosition() - notches * m_wheelStep);
    return true;
}

QWidget* TScrollBox::ClientWidget() const
{
    return m_inner;
}

TRect TScrollBox::AlignRect() const
{
    auto* area = static_cast<QScrollArea*>(Widget());
    // Uses the largest viewport size, with no space taken by scroll bars.
    QSize vp = area->maximumViewportSize();
    return Rect(0, 0, vp.width(), vp.height());
}

void TScrollBox::AfterRealign()
{
    // The content is at least the viewport and the set range, grown to cover each visible
    // unaligned child. A child at top 300 with height 50 makes the content at least 350 px tall.
    int w = std::max(AlignRect().Width(), m_horzRange), h = std::max(AlignRect().Height(), m_vertRange);
    for (TControl* c : ControlList())
        if (c->Visible() && c->Align() == alNone) {
            w = std::max(w, c->Left() + c->Width());
            h = std::max(h, c->Top() + c->Height());
        }
    m_inner->resize(w, h);
}

void TScrollBox::SetRange(int horz, int vert)
{
    // An unchanged range skips the realign.
    if (horz == m_horzRange && vert == m_vertRange)
        return;
    m_horzRange = horz;
    m_vertRange = vert;
    Realign();
}

void TScrollBox::ScrollInView(TControl* control)
{
    if (control && control->Widget())
        static_cast<QScrollArea*>(Widget())->ensureWidgetVisible(control->Widget());
}

int TScrollBox::VertBarWidth() const
{
    auto* area = static_cast<QScrollArea*>(Widget());
    // The bar's width comes from the current style.
    return area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area->verticalScrollBar());
}

void TScrollBox::SetHorzBarShown(bool shown)
{
    // When hidden, the horizontal bar never shows, even if the content is wider than the view.
    static_cast<QScrollArea*>(Widget())->setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded
                                                                             : Qt::ScrollBarAlwaysOff);
}

int TScrollBox::HorzPosition() const { return static_cast<QScrollArea*>(Widget())->horizontalScrollBar()->value(); }
int TScrollBox::VertPosition() const { return static_cast<QScrollArea*>(Widget())->verticalScrollBar()->value(); }
void TScrollBox::SetHorzPosition(int v) { static_cast<QScrollArea*>(Widget())->horizontalScrollBar()->setValue(v); }
void TScrollBox::SetVertPosition(int v) { static_cast<QScrollArea*>(Widget())->verticalScrollBar()->setValue(v); }

// --- TSplitter ---

void TSplitter::DeclareProperties(TPropertyTable<TSplitter>& p)
{
    p.Integer("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(int64_t(30));
    p.Event("OnMoved", types::TNotifyEvent(), &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent* owner) : TControl(owner)
{
    auto* w = new TPaintWidget();
    w->paint = [this](QPainter& p) { p.fillRect(Widget()->rect(), ToQColor(clBtnFace)); };
    SetWidget(w);
    // Defaults to a 3 px strip aligned left with a west-east resize cursor.
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crSizeWE);
}

TControl* TSplitter::FindControl() const
{
    if (!Parent())
        return nullptr;
    for (TControl* c : Parent()->ControlList()) {
        // Only a visible sibling with the same alignment can be the neighbour.
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        switch (Align()) {
        // A left splitter resizes the sibling whose right edge touches it. A sibling at Left 0
        // with Width 120 matches a splitter at Left 120.
        case alLeft: if (c->Left() + c->Width() == Left()) return c; break;
        case alRight: if (c->Left() == Left() + Width()) return c; break;
        case alTop: if (c->Top() + c->Height() == Top()) return c; break;
        case alBottom: if (c->Top() == Top() + Height()) return c; break;
        default: break;
        }
    }
    return nullptr;
}

void TSplitter::MoveBy(int delta)
{
    TControl* c = FindControl();
    if (!c || delta == 0)
        return;
    switch (Align()) {
    // Left and top neighbours grow with a positive delta; right and bottom ones shrink because
    // they lie beyond the splitter. Sizes never go below MinSize: width 120 with delta -100 and
    // MinSize 30 gives 30.
    case alLeft: c->SetWidth(std::max(m_minSize, c->Width() + delta)); break;
    case alRight: c->SetWidth(std::max(m_minSize, c->Width() - delta)); break;
    case alTop: c->SetHeight(std::max(m_minSize, c->Height() + delta)); break;
    case alBottom: c->SetHeight(std::max(m_minSize, c->Height() - delta)); break;
    default: return;
    }
    // OnMoved fires only after a neighbour was resized.
    OnMoved(this);
}

void TSplitter::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TControl::DoMouseDown(button, shift, x, y);
    if (button == mbLeft) {
        m_dragging = true;
        // The press point is in the splitter's own coordinates.
        m_start = {x, y};
    }
}

void TSplitter::DoMouseMove(TShiftState shift, int x, int y)
{
    TControl::DoMouseMove(shift, x, y);
    if (!m_dragging)
        return;
    bool vertical = Align() == alLeft || Align() == alRight;
    // The delta is the distance from the press point along the axis the splitter moves on.
    MoveBy(vertical ? x - m_start.X : y - m_start.Y);
}

void TSplitter::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TControl::DoMouseUp(button, shift, x, y);
    // Releasing any button ends the drag.
    m_dragging = false;
}

// --- TBevel ---

void TBevel::DeclareProperties(TPropertyTable<TBevel>& p)
{
    static const TTypeInfo* shape = NewEnumType(
        "TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"});
    static const TTypeInfo* style = NewEnumType("TBevelStyle", {"bsLowered", "bsRaised"});
    p.Enum("Shape", shape, &TBevel::Shape, &TBevel::SetShape).Default(int64_t(bsBox));
    p.Enum("Style", style, &TBevel::Style, &TBevel::SetStyle).Default(int64_t(bsLowered));
}

TBevel::TBevel(TComponent* owner) : TControl(owner)
{
    auto* w = new TPaintWidget();
    // Mouse events pass through the bevel to the controls beneath it.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->paint = [this, w](QPainter& p) {
        QRect r = w->rect().adjusted(0, 0, -1, -1);
        bool raised = m_style == bsRaised;
        QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
        // A two-pixel line, the first pixel in one colour and the second in the other, swapped
        // when raised.
        auto hline = [&](int y) {
            p.setPen(raised ? light : dark);
            p.drawLine(r.left(), y, r.right(), y);
            p.setPen(raised ? dark : light);
            p.drawLine(r.left(), y + 1, r.right(), y + 1);
        };
        auto vline = [&](int x) {
            p.setPen(raised ? light : dark);
            p.drawLine(x, r.top(), x, r.bottom());
            p.setPen(raised ? dark : light);
            p.drawLine(x + 1, r.top(), x + 1, r.bottom());
        };
        switch (m_shape) {
        case bsBox: DrawBevel(p, r, raised); break;
        case bsFrame:
            DrawBevel(p, r, raised);
            // The frame adds a reversed box one pixel inside the outer one.
            DrawBevel(p, r.adjusted(1, 1, -1, -1), !raised);
            break;
        case bsTopLine: hline(r.top()); break;
        // Starting one pixel up keeps both pixels of the line inside r; the right line does the
        // same.
        case bsBottomLine: hline(r.bottom() - 1); break;
        case bsLeftLine: vline(r.left()); break;
        case bsRightLine: vline(r.right() - 1); break;
        // bsSpacer draws nothing.
        default: break;
        }
    };
    SetWidget(w);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v)
{
    m_shape = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v)
{
    m_style = v;
    Invalidate();
}

} // namespace orv::platform::ui
