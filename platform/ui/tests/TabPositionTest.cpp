// The row of a tab control stands on the side it is told, and what the
// program lays out in the control takes the rest, whichever side that is.
#include "platform/component/PropAccess.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"

#include <QTabBar>
#include <gtest/gtest.h>

#include <memory>

using namespace orv::platform::ui;

TEST(TabPositionTest, TheTabsStandOnTheirSideAndTheContentsBesideThem)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* tabs = new TTabControl(form.get());
    tabs->SetParent(form.get());
    tabs->SetBounds(0, 0, 320, 240);
    tabs->Tabs()->Add("Used by groups");
    tabs->Tabs()->Add("Repository");
    auto* contents = new TPanel(form.get());
    contents->SetParent(tabs);
    contents->SetAlign(alClient);
    form->Show();
    auto* bar = tabs->Widget()->findChild<QTabBar*>();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(tpTop, tabs->TabPosition()) << "tabs stand above unless told";

    const struct
    {
        const char* name;
        const char* value; // as a stream or the inspector names it
        TTabPosition position;
        QTabBar::Shape shape;
    } cases[] = {
        {"bottom", "tpBottom", tpBottom, QTabBar::RoundedSouth},
        {"left", "tpLeft", tpLeft, QTabBar::RoundedWest},
        {"right", "tpRight", tpRight, QTabBar::RoundedEast},
        {"top again", "tpTop", tpTop, QTabBar::RoundedNorth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orv::platform::component::SetEnumProp(*tabs, "TabPosition", c.value);
        ASSERT_EQ(c.position, tabs->TabPosition());
        EXPECT_EQ(c.shape, bar->shape());
        const QRect row = bar->geometry();
        const int depth = tabs->TabRowHeight();
        EXPECT_GT(depth, 0);
        switch (c.position) {
        case tpTop: EXPECT_EQ(QRect(0, 0, 320, depth), row); break;
        case tpBottom: EXPECT_EQ(QRect(0, 240 - depth, 320, depth), row); break;
        case tpLeft: EXPECT_EQ(QRect(0, 0, depth, 240), row); break;
        case tpRight: EXPECT_EQ(QRect(320 - depth, 0, depth, 240), row); break;
        }
        // The contents fill what the row leaves, without reaching under it.
        const QRect area(contents->Left(), contents->Top(), contents->Width(), contents->Height());
        EXPECT_FALSE(area.intersects(row)) << "contents under the tabs";
        EXPECT_GE(area.width() + (c.position == tpLeft || c.position == tpRight ? depth : 0), 320 - 8);
        EXPECT_GE(area.height() + (c.position == tpTop || c.position == tpBottom ? depth : 0), 240 - 8);
        const TRect display = tabs->DisplayRect();
        EXPECT_EQ(QRect(display.Left, display.Top, display.Width(), display.Height()), area);
    }

    // The row keeps its side as the control is resized.
    tabs->SetTabPosition(tpBottom);
    tabs->SetBounds(0, 0, 360, 280);
    EXPECT_EQ(280, bar->geometry().bottom() + 1);
    EXPECT_EQ(contents->Top(), 2);
    EXPECT_LE(contents->Top() + contents->Height(), bar->geometry().top());
}
