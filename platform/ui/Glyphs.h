#pragma once

class QIcon;

namespace orv::platform::ui {

class TControl;
class TCustomImageList;

// The pictures of commands: tool buttons and palettes show them.
enum class TGlyph {
    // object views (explorer)
    Insert, Edit, Delete, Print, RunCommand, Find, FindNext, FindPrior, Filter, Balance, Transactions,
    // files, clipboard, editing
    Open, Save, Import, Export, Preview, Cut, Copy, Paste, Undo, Redo, SelectAll, BringToFront, SendToBack,
    AddPage, DeletePage, PageOptions, ShowGrid, SnapToGrid, FitToGrid, Help, Close,
    // data files
    CloseFile, Connect, ImportTrusted,
    // text and frame formatting
    Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, Justify, Rotate, AlignTop, AlignMiddle,
    AlignBottom, FontColor, Highlight, FrameTop, FrameLeft, FrameBottom, FrameRight, FrameAll, FrameNone,
    FillColor, LineColor, LineStyle,
    // lining objects up: edges, centre lines, the page's middle, equal steps
    AlignLeftEdges, AlignHorizontalCentres, CentreHorizontallyInPage, SpaceLeftEdges, AlignRightEdges,
    AlignTopEdges, AlignVerticalCentres, CentreVerticallyInPage, SpaceTopEdges, AlignBottomEdges,
    // frame line styles, drawn as a sample of the line (no theme has them)
    LineSolid, LineDash, LineDot, LineDashDot, LineDashDotDot, LineDouble,
    // tools that place objects and controls
    Select, TextObject, Band, Picture, SubReport, Line, LabelControl, ButtonControl, EditControl,
    ObjectComboControl, DateEditControl, NumberEditControl, MemoControl,
};

// The desktop icon theme's name of a glyph, and of an image index of the
// system's shared image list (objects, folders, tables, classes); empty for
// an index without a picture. The one place that names theme icons.
const char* GlyphIconName(TGlyph glyph);
const char* SystemImageIconName(int index);

// A push, speed or tool button shows the glyph instead of its caption; the
// caption is still shown when the theme has no such icon, and the hint
// stays what it was.
void SetGlyph(TControl* button, TGlyph glyph);
// Fills the shared image list with the system's images, at their indexes.
void LoadSystemImages(TCustomImageList& list);
// Adds the glyph's picture (blank when the theme lacks it); its index.
int AddGlyphImage(TCustomImageList& list, TGlyph glyph);

// Platform side: the glyph's icon, null when the theme lacks it.
QIcon GlyphIcon(TGlyph glyph);

} // namespace orv::platform::ui
