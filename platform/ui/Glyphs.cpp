#include "platform/ui/Glyphs.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ToolBar.h"

#include <QAbstractButton>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace orv::platform::ui {

namespace {

// Each glyph's icon in the theme's naming.
const std::pair<TGlyph, const char*> GlyphNames[] = {
    {TGlyph::Insert, "list-add"},
    {TGlyph::Edit, "document-edit"},
    {TGlyph::Delete, "list-remove"},
    {TGlyph::Print, "document-print"},
    {TGlyph::RunCommand, "system-run"},
    {TGlyph::Find, "edit-find"},
    {TGlyph::FindNext, "go-down"},
    {TGlyph::FindPrior, "go-up"},
    {TGlyph::Filter, "view-filter"},
    {TGlyph::Balance, "view-statistics"},
    {TGlyph::Transactions, "view-list-details"},
    {TGlyph::Open, "document-open"},
    {TGlyph::Save, "document-save"},
    {TGlyph::Import, "document-import"},
    {TGlyph::Export, "document-export"},
    {TGlyph::Preview, "document-print-preview"},
    {TGlyph::Cut, "edit-cut"},
    {TGlyph::Copy, "edit-copy"},
    {TGlyph::Paste, "edit-paste"},
    {TGlyph::Undo, "edit-undo"},
    {TGlyph::Redo, "edit-redo"},
    {TGlyph::SelectAll, "edit-select-all"},
    {TGlyph::BringToFront, "object-order-front"},
    {TGlyph::SendToBack, "object-order-back"},
    {TGlyph::AddPage, "document-new"},
    {TGlyph::DeletePage, "document-close"},
    {TGlyph::PageOptions, "document-properties"},
    {TGlyph::ShowGrid, "view-grid"},
    {TGlyph::SnapToGrid, "snap-nodes-cusp"},
    {TGlyph::FitToGrid, "transform-scale"},
    {TGlyph::Help, "help-contents"},
    {TGlyph::Close, "window-close"},
    {TGlyph::CloseFile, "document-close"},
    {TGlyph::Connect, "network-connect"},
    {TGlyph::ImportTrusted, "security-high"},
    {TGlyph::Bold, "format-text-bold"},
    {TGlyph::Italic, "format-text-italic"},
    {TGlyph::Underline, "format-text-underline"},
    {TGlyph::AlignLeft, "format-justify-left"},
    {TGlyph::AlignCenter, "format-justify-center"},
    {TGlyph::AlignRight, "format-justify-right"},
    {TGlyph::Justify, "format-justify-fill"},
    {TGlyph::Rotate, "object-rotate-left"},
    {TGlyph::AlignTop, "align-vertical-top"},
    {TGlyph::AlignMiddle, "align-vertical-center"},
    {TGlyph::AlignBottom, "align-vertical-bottom"},
    {TGlyph::FontColor, "format-text-color"},
    {TGlyph::Highlight, "format-fill-color"},
    {TGlyph::FrameTop, "format-border-set-top"},
    {TGlyph::FrameLeft, "format-border-set-left"},
    {TGlyph::FrameBottom, "format-border-set-bottom"},
    {TGlyph::FrameRight, "format-border-set-right"},
    {TGlyph::FrameAll, "format-border-set-all"},
    {TGlyph::FrameNone, "format-border-set-none"},
    {TGlyph::FillColor, "format-fill-color"},
    {TGlyph::LineColor, "format-stroke-color"},
    {TGlyph::LineStyle, "stroke-cap-round"},
    {TGlyph::AlignLeftEdges, "align-horizontal-left"},
    {TGlyph::AlignHorizontalCentres, "align-horizontal-center"},
    {TGlyph::CentreHorizontallyInPage, "distribute-horizontal-page"},
    {TGlyph::SpaceLeftEdges, "distribute-horizontal-left"},
    {TGlyph::AlignRightEdges, "align-horizontal-right"},
    {TGlyph::AlignTopEdges, "align-vertical-top"},
    {TGlyph::AlignVerticalCentres, "align-vertical-center"},
    {TGlyph::CentreVerticallyInPage, "distribute-vertical-page"},
    {TGlyph::SpaceTopEdges, "distribute-vertical-top"},
    {TGlyph::AlignBottomEdges, "align-vertical-bottom"},
    {TGlyph::Select, "tool-pointer"},
    {TGlyph::TextObject, "draw-text"},
    {TGlyph::Band, "view-split-top-bottom"},
    {TGlyph::Picture, "insert-image"},
    {TGlyph::SubReport, "x-office-document"},
    {TGlyph::Line, "draw-line"},
    {TGlyph::LabelControl, "label"},
    {TGlyph::ButtonControl, "dialog-ok-apply"},
    {TGlyph::EditControl, "edit-entry"},
    {TGlyph::ObjectComboControl, "view-list-text"},
    {TGlyph::DateEditControl, "view-calendar-day"},
    {TGlyph::NumberEditControl, "format-number-percent"},
    {TGlyph::MemoControl, "text-field"},
};

// The shared image list's indexes: the object and table images of the
// session (the flag rule's 2 to 10 and, for views, 34 more), and the System
// Designer's nodes (0 a project, 14 an object, 17 + 3 x kind a free class,
// 15 + 3 x kind one this user holds, 16 + 3 x kind one another user holds).
// The flag rule gives 0 only for flags it cannot read, which no table test
// returns; a project is what that index shows every day. A free class shows
// what its kind designs, as the view classes' tabs do.
const char* ObjectImageName(int index)
{
    switch (index) {
    case 0: return "project-development";
    case 1: return "folder";
    case 2: return "folder-green";
    case 3: return "emblem-unavailable";
    case 4: return "folder-table";
    case 5: return "folder";
    case 6: return "folder-documents";
    case 7: return "folder-documents";
    case 8: return "folder-table";
    case 9: return "folder-blue";
    case 10: return "folder-blue";
    case 14: return "code-block";
    default: break;
    }
    if (index >= 15 && index < 34) {
        switch ((index - 15) % 3) {
        case 0: return "object-locked";
        case 1: return "lock";
        default: break;
        }
        // Kinds: plain, edit frame, report, grid frame, action, shortcut.
        static const char* const free[] = {"code-class", "document-edit", "document-print", "table",
                                           "system-run", "go-jump", "code-class"};
        return free[(index - 15) / 3];
    }
    if (index >= 34 && index <= 44)
        return "folder-violet";
    return "";
}

// Finds the theme from wherever the program runs (the build folder, a
// bare X server, the offscreen platform): the desktop's own theme setting
// is often missing there, so the system's Breeze theme is named here.
void UseIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs;
    if (const char* xdg = std::getenv("XDG_DATA_DIRS"); xdg && *xdg)
        dataDirs = QString::fromLocal8Bit(xdg).split(':', Qt::SkipEmptyParts);
    dataDirs << "/usr/local/share" << "/usr/share";
    for (const QString& dir : dataDirs)
        if (!paths.contains(dir + "/icons"))
            paths << dir + "/icons";
    QIcon::setThemeSearchPaths(paths);
    for (const QString& path : paths)
        if (QDir(path + "/breeze").exists()) {
            QIcon::setThemeName("breeze");
            break;
        }
    QIcon::setFallbackThemeName("breeze");
}

QIcon ThemeIcon(const char* name)
{
    UseIconTheme();
    return name && *name ? QIcon::fromTheme(name) : QIcon();
}

} // namespace

const char* GlyphIconName(TGlyph glyph)
{
    for (const auto& [g, name] : GlyphNames)
        if (g == glyph)
            return name;
    return "";
}

const char* SystemImageIconName(int index)
{
    return ObjectImageName(index);
}

namespace {

// A frame line style's sample: a line across the middle in that style.
QIcon LineStyleIcon(TGlyph glyph)
{
    static const std::pair<TGlyph, Qt::PenStyle> styles[] = {
        {TGlyph::LineSolid, Qt::SolidLine},     {TGlyph::LineDash, Qt::DashLine},
        {TGlyph::LineDot, Qt::DotLine},         {TGlyph::LineDashDot, Qt::DashDotLine},
        {TGlyph::LineDashDotDot, Qt::DashDotDotLine}, {TGlyph::LineDouble, Qt::SolidLine},
    };
    for (const auto& [g, style] : styles) {
        if (g != glyph)
            continue;
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QPen pen(Qt::black, 2, style, Qt::FlatCap);
        painter.setPen(pen);
        if (glyph == TGlyph::LineDouble) {
            painter.drawLine(2, 9, 22, 9);
            painter.drawLine(2, 15, 22, 15);
        } else {
            painter.drawLine(2, 12, 22, 12);
        }
        return QIcon(pixmap);
    }
    return {};
}

} // namespace

QIcon GlyphIcon(TGlyph glyph)
{
    const QIcon drawn = LineStyleIcon(glyph);
    return drawn.isNull() ? ThemeIcon(GlyphIconName(glyph)) : drawn;
}

void SetGlyph(TControl* button, TGlyph glyph)
{
    // A tool button keeps its glyph through its own redrawing.
    if (auto* tool = dynamic_cast<TToolButton*>(button)) {
        tool->SetGlyph(glyph);
        return;
    }
    auto* w = button ? qobject_cast<QAbstractButton*>(button->Widget()) : nullptr;
    const QIcon icon = GlyphIcon(glyph);
    if (!w || icon.isNull())
        return;
    w->setIcon(icon);
    const int side = std::max(16, std::min(w->width(), w->height()) - 8);
    w->setIconSize(QSize(side, side));
    // The caption stays the button's name (for scripts, and the tip when
    // there is no hint); the picture takes its place on screen.
    w->setText(QString());
    if (w->toolTip().isEmpty())
        w->setToolTip(QStr(button->Caption()));
}

namespace {

// The list keeps opaque bitmaps with a mask colour: the icons are drawn on
// the white of the trees, lists and menus that show them, so their smoothed
// edges blend as they should there.
int AddIconImage(TCustomImageList& list, const QIcon& icon)
{
    const QSize size(list.Width(), list.Height());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!icon.isNull()) {
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(0, 0), size));
    }
    TBitmap bitmap;
    bitmap.SetPixels(image);
    return list.AddMasked(bitmap, clWhite);
}

} // namespace

void LoadSystemImages(TCustomImageList& list)
{
    list.Clear();
    for (int index = 0; index < 45; ++index)
        AddIconImage(list, ThemeIcon(SystemImageIconName(index)));
}

int AddGlyphImage(TCustomImageList& list, TGlyph glyph)
{
    return AddIconImage(list, GlyphIcon(glyph));
}

} // namespace orv::platform::ui
