// The designer window draws and measures the items of its menus itself.

#include "reports/designer/tests/DesignerWindowFixture.h"
#include "reports/designer/TfrDesignerMenuDraw.h"

#include "platform/ui/Bitmap.h"
#include "testsupport/WidgetShot.h"

#include <QFontMetrics>
#include <QImage>
#include <QMenu>

namespace orv::reports::designer::test {

namespace {

// Drops every '&' so the text measured is the caption as the menu shows it. For example, "&File"
// becomes "File", and a doubled "&&" loses both characters.
std::string Shown(const std::string& caption)
{
    std::string s;
    for (char c : caption)
        if (c != '&')
            s += c;
    return s;
}

} // namespace

// Items 19 pixels high, lines 10, every item of a list as wide as the
// widest caption + 31 plus the widest short-cut text + 15.
TEST_F(DesignerWindowTest, MenuItemsHaveTheDesignersMeasures)
{
    OpenWindow();
    window->UpdateControls();
    for (platform::ui::TMenuItem* list :
         {window->MenuItem("N_File"), window->MenuItem("N_Edit"), window->MenuItem("N_Tools"),
          window->MenuItem("N_Toolbars"), window->MenuItem("N_Help"), window->Popup1->Items(),
          window->TabPopup->Items()}) {
        // Lists with a submenu are measured in it; popup item lists have none, so their parent
        // menu's widget holds the actions.
        QMenu* menu = list->SubMenu() ? list->SubMenu() : static_cast<QMenu*>(list->GetParentMenu()->MenuWidget());
        SCOPED_TRACE(list->Name().empty() ? list->GetParentMenu()->Name() : list->Name());
        const QFontMetrics metrics(menu->font());
        // The first pass collects the widest caption and widest short-cut text over the non-line
        // items only, in the menu's own font.
        int caption = 0, shortCut = 0;
        for (int i = 0; i < list->Count(); ++i)
            if (!list->Items(i)->IsLine()) {
                const platform::ui::TMenuItem* item = list->Items(i);
                const auto width = [&metrics](const std::string& text) {
                    return metrics.horizontalAdvance(QString::fromStdString(text));
                };
                caption = std::max(caption, width(Shown(item->Caption())));
                shortCut = std::max(shortCut, width(platform::ui::ShortCutToText(item->ShortCut())));
            }
        for (int i = 0; i < list->Count(); ++i) {
            platform::ui::TMenuItem* item = list->Items(i);
            SCOPED_TRACE(item->Name());
            const QRect r = menu->actionGeometry(item->QtAction());
            // Lines and items differ only in height.
            EXPECT_EQ(r.height(), item->IsLine() ? 10 : 19);
            // Every entry, lines included, must share one width. For example, a widest caption of
            // 60 and short-cut of 40 give 60 + 31 + 40 + 15 = 146.
            EXPECT_EQ(r.width(), caption + 31 + shortCut + 15);
        }
    }
}

// Checked items show the check or radio mark, a disabled item embossed
// text, the selected one the highlight; the pictures are left to look at.
TEST_F(DesignerWindowTest, MenusAreDrawnByTheWindow)
{
    const platform::ui::TBitmap* check = DesignerBitmap("RP_CHECK");
    const platform::ui::TBitmap* radio = DesignerBitmap("RP_RADIO");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(radio, nullptr);
    // The check and radio glyphs are 16 pixels square, the width of the glyph column scanned
    // below.
    EXPECT_EQ(check->Width(), 16);
    EXPECT_EQ(radio->Height(), 16);
    // An unknown bitmap name yields null rather than a fallback picture.
    EXPECT_EQ(DesignerBitmap("RP_OTHER"), nullptr);

    OpenWindow();
    window->UpdateControls();
    window->UpdateToolbarChecks();
    QMenu* bars = window->MenuItem("N_Toolbars")->SubMenu();
    ASSERT_NE(bars, nullptr);
    // The menu is laid out before grabbing, so the action geometry read below matches the captured
    // image.
    bars->adjustSize();
    const QImage picture = bars->grab().toImage();
    ASSERT_TRUE(orv::testing::SaveShot(bars, "designer-menu-toolbars.png"));
    // The "Standard" bar is shown: its entry's glyph column holds the tick.
    platform::ui::TMenuItem* standard = window->MenuItem("N_Bar1");
    ASSERT_TRUE(standard->Checked());
    const QRect r = bars->actionGeometry(standard->QtAction());
    int dark = 0;
    // This scans the item's 19 rows across columns 2 to 17 from its left edge. Pixels with gray
    // below 64 count as dark, and more than 10 of them are taken as a drawn tick.
    for (int y = r.top(); y < r.top() + 19; ++y)
        for (int x = r.left() + 2; x < r.left() + 18; ++x)
            if (qGray(picture.pixel(x, y)) < 64)
                ++dark;
    EXPECT_GT(dark, 10) << "the check mark";

    QMenu* edit = window->MenuItem("N_Edit")->SubMenu();
    edit->adjustSize();
    ASSERT_FALSE(window->MenuItem("N_Cut")->Enabled());
    ASSERT_TRUE(orv::testing::SaveShot(edit, "designer-menu-edit.png"));
    // The popup is shown at 0,0 so it has geometry. It is then given an active action so the saved
    // picture shows the highlight.
    window->Popup1->Popup(0, 0);
    auto* popup = static_cast<QMenu*>(window->Popup1->MenuWidget());
    popup->setActiveAction(window->MenuItem("P_SelectAll")->QtAction());
    ASSERT_TRUE(orv::testing::SaveShot(popup, "designer-menu-objects.png"));
    // Hidden again so the popup does not stay open after the test.
    popup->hide();
}

} // namespace orv::reports::designer::test
