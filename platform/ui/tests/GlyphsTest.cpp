#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ToolBar.h"

#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace orv::platform::ui;

// The icon theme is found wherever the tests run (the build folder, the
// offscreen platform), and a button keeps its glyph and its hint.
TEST(GlyphsTest, ButtonsShowTheThemesGlyphsAndKeepTheirHints)
{
    for (TGlyph glyph : {TGlyph::Insert, TGlyph::Print, TGlyph::Save, TGlyph::Band, TGlyph::LabelControl}) {
        SCOPED_TRACE(GlyphIconName(glyph));
        EXPECT_FALSE(GlyphIcon(glyph).isNull()) << "the icon theme lacks it or was not found";
    }

    auto form = std::make_unique<TForm>(nullptr);
    auto* push = new TButton(form.get());
    push->SetParent(form.get());
    push->SetBounds(0, 0, 26, 26);
    push->SetCaption("P");
    push->SetHint("Print document (Ctrl+P)");
    SetGlyph(push, TGlyph::Print);
    auto* q = static_cast<QPushButton*>(push->Widget());
    EXPECT_FALSE(q->icon().isNull());
    EXPECT_TRUE(q->text().isEmpty()) << "the letter is drawn beside the glyph";
    EXPECT_EQ("Print document (Ctrl+P)", push->Hint());

    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    auto* tool = new TToolButton(form.get());
    tool->SetParent(bar);
    tool->SetCaption("Save");
    SetGlyph(tool, TGlyph::Save);
    // Enabling and disabling redraw the button: the glyph stays.
    tool->SetEnabled(false);
    tool->SetEnabled(true);
    auto* t = static_cast<QToolButton*>(tool->Widget());
    EXPECT_FALSE(t->icon().isNull());
    EXPECT_EQ(Qt::ToolButtonIconOnly, t->toolButtonStyle());
    EXPECT_EQ("Save", tool->Hint()) << "a glyph without a hint is named by its caption";
}

TEST(GlyphsTest, TheSharedImageListHoldsAPictureAtEachSystemIndex)
{
    TImageList list(nullptr);
    LoadSystemImages(list);
    ASSERT_GE(list.Count(), 39);
    // A folder (flags 0 give 5) and a view that is no master's table (36).
    for (int index : {5, 36}) {
        SCOPED_TRACE(index);
        EXPECT_NE('\0', *SystemImageIconName(index));
        const QImage image = list.Pixmap(index).toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << "an empty picture";
    }
}

// A colour button's glyph carries the colour it applies in a bar at its
// foot; none leaves the bar in the button's face colour; the glyph stays.
TEST(GlyphsTest, AColourButtonShowsItsColourInABarUnderTheGlyph)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    auto* button = new TToolButton(form.get());
    button->SetParent(bar);
    button->SetCaption("Fill");
    SetGlyph(button, TGlyph::FillColor);
    auto* q = static_cast<QToolButton*>(button->Widget());
    auto foot = [&] { return q->icon().pixmap(16, 16).toImage().pixelColor(8, 14); };
    auto top = [&] { return q->icon().pixmap(16, 16).toImage().pixelColor(8, 2); };
    const QColor glyphTop = top();

    struct Row { const char* name; TColor colour; QColor expected; };
    const Row rows[] = {
        {"red", clRed, QColor(255, 0, 0)},
        {"a mixed colour", RGB(10, 120, 200), QColor(10, 120, 200)},
        {"black", clBlack, QColor(0, 0, 0)},
        {"none", clNone, ToQColor(clBtnFace)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        button->SetSwatch(row.colour);
        EXPECT_EQ(row.colour, button->Swatch());
        EXPECT_EQ(row.expected.rgb(), foot().rgb());
        EXPECT_EQ(glyphTop, top()) << "the glyph above the bar is kept";
        EXPECT_EQ(Qt::ToolButtonIconOnly, q->toolButtonStyle());
    }
    // Disabling redraws the button: the bar stays.
    button->SetSwatch(clBlue);
    button->SetEnabled(false);
    button->SetEnabled(true);
    EXPECT_EQ(QColor(0, 0, 255).rgb(), foot().rgb());
}

// A free class's picture tells its kind (plain, edit frame, report, grid
// frame, action, shortcut): no two kinds look alike.
TEST(GlyphsTest, FreeClassesOfEachKindHaveTheirOwnPicture)
{
    TImageList list(nullptr);
    LoadSystemImages(list);
    const int kinds[] = {17, 20, 23, 26, 29, 32};
    for (int a : kinds)
        for (int b : kinds)
            if (a < b) {
                SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
                EXPECT_NE(list.Pixmap(a).toImage(), list.Pixmap(b).toImage());
            }
}
