// Report designer: a font name typed into the tool bar's name box is what
// the box shows and, with Enter, what the picked text object takes.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"
#include "app/journeys/ReportSteps.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"
#include "reports/TfrMemoView.h"
#include "reports/designer/TfrDesignerWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace orv::app::journeys {

TEST_F(JourneyTest, TypedFontNameReachesTheTextObject)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QWidget* window = OpenNewReport(main, "FontReport", "font_report_menu");
    ASSERT_NE(nullptr, window);
    reports::designer::TfrDesignerWindow* designer = ReportDesigner(window);
    ASSERT_NE(nullptr, designer);
    QWidget* page = designer->Surface->Widget();

    reports::TfrMemoView* text = PlaceTextObject(d, window, designer, "Font name");
    ASSERT_NE(nullptr, text);
    ASSERT_TRUE(d.Click(page, QPoint(60, 48)));
    ASSERT_TRUE(text->IsSelected());
    auto* box = qobject_cast<QComboBox*>(designer->C2->Widget());
    ASSERT_NE(nullptr, box);
    std::string current = text->Font.Name;
    d.Shot(window, "font_name_before");

    // Each name typed over the one shown, key by key, then Enter.
    for (const char* name : {"Tahoma", "Courier New", "Arial"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(d.Type(box, name)) << "the box did not keep the keys typed";
        d.Shot(window, std::string("font_name_typed_") + name);
        EXPECT_EQ(current, text->Font.Name) << "typing alone changed the object";
        ASSERT_TRUE(d.Key(box->lineEdit(), Qt::Key_Return));
        EXPECT_EQ(name, text->Font.Name);
        EXPECT_EQ(name, designer->C2->Text());
        current = text->Font.Name;
    }
    d.Shot(window, "font_name_applied");

    d.WhenShown("Confirm", [&](QWidget& box) { d.ClickButton(&box, "No"); });
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
}

} // namespace orv::app::journeys
