/*
 * Implements tool buttons as auto-raised QToolButtons and the tool bar that places them. The bar
 * lays its buttons out itself after each realign: left to right in child order, each at the bar's
 * button width and height, while a separator keeps its own width. Almost every setter ends in
 * UpdateLook, which rebuilds the widget's enabled state, text, icon, style and check state from
 * the button's fields, the bar's image list and the bar's caption setting. Clicks come back
 * through the widget's clicked signal and are ignored while m_updating is set.
 */
#include "platform/ui/ToolBar.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ComponentReference.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TToolButton, TControl)
ORV_IMPLEMENT_CLASS(TToolBar, TWinControl)

void TToolButton::DeclareProperties(TPropertyTable<TToolButton>& p)
{
    // The names are in the same order as TToolButtonStyle.
    static const TTypeInfo* style =
        NewEnumType("TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    p.Object("Action", &TToolButton::Action, &TToolButton::SetAction);
    p.String("Caption", &TToolButton::Caption, &TToolButton::SetCaption, types::TCaption());
    p.Bool("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    p.Object("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    p.Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    // -1 means no picture; UpdateLook uses the image list only for an index from 0 to the list's
    // count minus one.
    p.Integer("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(int64_t(-1));
    p.Enum("Style", style, &TToolButton::Style, &TToolButton::SetStyle).Default(int64_t(tbsButton));
}

TToolButton::TToolButton(TComponent* owner) : TControl(owner)
{
    auto* w = new QToolButton();
    w->setAutoRaise(true);
    SetWidget(w);
    // 23 by 22 matches the bar's default ButtonWidth and ButtonHeight.
    SetBounds(0, 0, 23, 22);
    QObject::connect(w, &QToolButton::clicked, [this](bool checked) {
        if (m_updating)
            return;
        Guarded([&] {
            // One button of a group is always down: clicking it again
            // leaves it so.
            if (m_style == tbsCheck) {
                // Example: a grouped button that is already down and is clicked again arrives with
                // checked false; checked || m_grouped keeps it down. An ungrouped button goes up.
                SetDown(checked || m_grouped);
                // Needed even when SetDown changed nothing and returned early: it writes m_down
                // back to the widget, undoing Qt's own toggle.
                UpdateLook();
            }
            Click();
        });
    });
}

namespace {

// Grey at rest, in colour under the pointer (the auto-raised button draws
// its icon's active pictures then).
QIcon GrayedUntilHovered(const QIcon& icon)
{
    QIcon grey;
    // Pictures are prepared at these four sides only.
    for (int side : {16, 22, 24, 32}) {
        const QPixmap colour = icon.pixmap(side, side);
        // Converted to ARGB32 so that pixel and setPixel carry full colour with alpha, whatever
        // format the source had.
        QImage image = colour.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The alpha is kept, so transparent edges stay transparent in the grey picture.
                const int g = qGray(p);
                image.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
            }
        grey.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        grey.addPixmap(colour, QIcon::Active);
        // The disabled picture comes from the original icon, so a disabled button looks the same
        // whether or not it is grayed.
        grey.addPixmap(icon.pixmap(side, side, QIcon::Disabled), QIcon::Disabled);
    }
    return grey;
}

// The glyph with a bar of the colour across its foot, at each size the
// button may draw; a missing glyph leaves the bar alone on the button.
QIcon WithSwatch(const QIcon& icon, TColor colour)
{
    QIcon result;
    for (int side : {16, 22, 24, 32}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        if (!icon.isNull())
            painter.drawPixmap(0, 0, icon.pixmap(side, side));
        // Example at side 16: unit is 1 and height is max(3, 3) = 3, so the bar is 14 by 3 at (1,
        // 13). At side 32: unit is 2 and height is 6, so the bar is 28 by 6 at (2, 26).
        const int unit = side / 16, height = std::max(3, side / 5);
        const QRect bar(unit, side - height, side - 2 * unit, height);
        // None: the bar in the button's face colour, framed so it still reads
        // as a colour sample.
        painter.fillRect(bar, ToQColor(colour == clNone ? clBtnFace : colour));
        if (colour == clNone) {
            painter.setPen(ToQColor(clBtnShadow));
            // Shrunk by one at the right and bottom so the one-pixel outline falls inside the
            // filled bar.
            painter.drawRect(bar.adjusted(0, 0, -1, -1));
        }
        painter.end();
        result.addPixmap(picture, QIcon::Normal);
    }
    return result;
}

} // namespace

void TToolButton::SetSwatch(TColor colour)
{
    if (colour == m_swatch)
        return;
    m_swatch = colour;
    UpdateLook();
}

void TToolButton::SetGrayedInactive(bool v)
{
    if (v == m_grayedInactive)
        return;
    m_grayedInactive = v;
    UpdateLook();
}

TToolBar* TToolButton::ToolBar() const
{
    return ObjectAs<TToolBar>(Parent());
}

void TToolButton::UpdateLook()
{
    auto* w = static_cast<QToolButton*>(Widget());
    // A button with no tool bar as its parent gets no image list and no captions.
    TToolBar* bar = ToolBar();
    TCustomImageList* images = bar ? bar->Images() : nullptr;
    bool separator = m_style == tbsSeparator || m_style == tbsDivider;
    // A separator is disabled and gets no text or picture, so it takes no clicks.
    w->setEnabled(Enabled() && !separator);
    w->setText(separator ? QString() : QStr(m_text));
    // The bar's image list comes first; the theme glyph is used only when the list has no picture
    // at the index.
    if (images && m_imageIndex >= 0 && m_imageIndex < images->Count() && !separator)
        w->setIcon(QIcon(images->Pixmap(m_imageIndex)));
    else if (m_glyph >= 0 && !separator)
        w->setIcon(GlyphIcon(static_cast<TGlyph>(m_glyph)));
    else
        w->setIcon(QIcon());
    // Read before the swatch is added, so a button with no picture of its own still counts as
    // glyphless even though the swatch gives it an icon.
    const bool glyphless = w->icon().isNull();
    if (m_swatch != clDefault && !separator)
        w->setIcon(WithSwatch(w->icon(), m_swatch));
    if (m_grayedInactive && !w->icon().isNull())
        w->setIcon(GrayedUntilHovered(w->icon()));
    bool captions = bar && bar->ShowCaptions();
    Qt::ToolButtonStyle look = Qt::ToolButtonIconOnly;
    // Captions on the bar put text under the icon of every button. Otherwise a glyphless button
    // shows its text alone, or beside the swatch bar when it has one, and any other button shows
    // only its icon.
    if (captions)
        look = Qt::ToolButtonTextUnderIcon;
    else if (glyphless)
        look = w->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon;
    w->setToolButtonStyle(look);
    // The click handler ignores any click that arrives while this flag is set.
    m_updating = true;
    w->setCheckable(m_style == tbsCheck);
    w->setChecked(m_down);
    m_updating = false;
}

void TToolButton::SetStyle(TToolButtonStyle v)
{
    m_style = v;
    // AfterRealign gives a separator this width of its own instead of ButtonWidth.
    if (v == tbsSeparator || v == tbsDivider)
        SetWidth(8);
    UpdateLook();
    // The bar places its buttons again, so the buttons after this one move to fit the new width.
    if (Parent())
        Parent()->Realign();
}

void TToolButton::SetImageIndex(int v)
{
    m_imageIndex = v;
    UpdateLook();
}

void TToolButton::SetGlyph(TGlyph glyph)
{
    m_glyph = static_cast<int>(glyph);
    // The hint names the command the picture stands for.
    if (Hint().empty())
        SetHint(Caption());
    UpdateLook();
}

void TToolButton::SetDown(bool v)
{
    // The early return also bounds the loop below: a sibling that is already up returns at once.
    if (v == m_down)
        return;
    m_down = v;
    // Example: pressing one of three grouped buttons sets the other two up; grouped buttons under
    // a different parent are not affected.
    if (v && m_grouped && Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* b = ObjectAs<TToolButton>(c); b && b != this && b->m_grouped)
                b->SetDown(false);
    UpdateLook();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu)
{
    // Notification clears m_dropdownMenu when the menu is removed.
    SetComponentReference(this, m_dropdownMenu, menu);
    auto* w = static_cast<QToolButton*>(Widget());
    w->setMenu(menu ? static_cast<QMenu*>(menu->MenuWidget()) : nullptr);
    // MenuButtonPopup splits the button: the main part clicks and the arrow opens the menu.
    w->setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TToolButton::Click()
{
    TControl::Click();
}

void TToolButton::ActionChanged()
{
    TControl::ActionChanged();
    if (Action()) {
        // Both fields are set directly, not through SetImageIndex and SetDown, so grouped siblings
        // are not released; one UpdateLook then draws both.
        m_imageIndex = Action()->ImageIndex();
        m_down = Action()->Checked();
        UpdateLook();
    }
}

void TToolButton::TextChanged()
{
    UpdateLook();
}

void TToolButton::EnabledChanged()
{
    UpdateLook();
}

void TToolButton::Notification(TComponent* component, TOperation operation)
{
    TControl::Notification(component, operation);
    if (operation == opRemove && component == m_dropdownMenu)
        m_dropdownMenu = nullptr;
}

// --- TToolBar ---

void TToolBar::DeclareProperties(TPropertyTable<TToolBar>& p)
{
    // The defaults equal the fields' starting values.
    p.Integer("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(int64_t(22));
    p.Integer("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(int64_t(23));
    p.Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(true);
    p.Object("Images", &TToolBar::Images, &TToolBar::SetImages);
    p.Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner)
{
    // A plain QWidget with no Qt layout: AfterRealign sets each button's position.
    SetWidget(new QWidget());
    SetAlign(alTop);
    SetBounds(0, 0, 150, 29);
}

bool TToolBar::LaysOut(const TControl* control) const
{
    // Tool buttons are kept out of the general alignment and placed by AfterRealign; any other
    // child is laid out as usual.
    return !ObjectAs<TToolButton>(control);
}

void TToolBar::AfterRealign()
{
    int x = 0;
    for (TControl* c : ControlList()) {
        auto* b = ObjectAs<TToolButton>(c);
        // Invisible buttons and other controls take no space in the row.
        if (!b || !b->Visible())
            continue;
        bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
        // Example with ButtonWidth 23: a button, a separator and a button go to x 0, 23 and 31,
        // each at y 2.
        int w = separator ? b->Width() : m_buttonWidth;
        // Refreshed before placing, so the look follows the bar's current images and captions.
        b->UpdateLook();
        b->PlaceByLayout(Bounds(x, 2, w, m_buttonHeight));
        x += w;
    }
}

int TToolBar::ButtonCount() const
{
    int n = 0;
    for (TControl* c : ControlList())
        n += ObjectAs<TToolButton>(c) ? 1 : 0;
    return n;
}

TToolButton* TToolBar::Buttons(int index) const
{
    for (TControl* c : ControlList())
        if (auto* b = ObjectAs<TToolButton>(c); b && index-- == 0)
            return b;
    return nullptr;
}

void TToolBar::SetButtonWidth(int v)
{
    m_buttonWidth = v;
    Realign();
}

void TToolBar::SetButtonHeight(int v)
{
    m_buttonHeight = v;
    Realign();
}

void TToolBar::SetShowCaptions(bool v)
{
    // Only the look changes here; the buttons keep ButtonWidth even with captions shown.
    m_showCaptions = v;
    for (TControl* c : ControlList())
        if (auto* b = ObjectAs<TToolButton>(c))
            b->UpdateLook();
}

void TToolBar::SetImages(TCustomImageList* images)
{
    // Each button redraws, taking its picture from the new list or, with no list, from its glyph.
    SetComponentReference(this, m_images, images);
    for (TControl* c : ControlList())
        if (auto* b = ObjectAs<TToolButton>(c))
            b->UpdateLook();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Cleared so UpdateLook stops reading the removed list; the buttons keep their current icons
    // until their next update.
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

} // namespace orv::platform::ui
