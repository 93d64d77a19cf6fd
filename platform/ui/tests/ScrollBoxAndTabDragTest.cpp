/*
 * Tests a scroll box's wheel step and a tab control's drag-and-drop and images. It also checks
 * that the tab bar and combo box follow their items while a component being destroyed holds
 * events. The helpers send synthetic wheel and mouse events straight to a widget, so each result
 * can be checked at once without a running event loop. Each test builds a form that owns its
 * controls, shows it where geometry matters, and checks the Qt widgets underneath.
 */
#include "platform/ui/Containers.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace {

// Sends a vertical wheel turn of angle eighths of a degree at point (10, 10) of the widget; -120
// is one notch down.
void SendWheel(QWidget* to, int angle)
{
    QWheelEvent e(QPointF(10, 10), to->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(to, &e);
}

void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // Press and release carry the left button as their own button, while a move names none; held
    // tells which buttons are down.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

} // namespace

// A wheel step moves the contents that many pixels a notch, down further
// on; parts of a notch add up; without a step the platform's own applies.
TEST(ScrollBoxTest, TheWheelStepMovesTheContentsANotchAtATime)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetAlign(alClient);
    auto* tall = new TPaintBox(form.get());
    tall->SetParent(box);
    tall->SetBounds(0, 0, 200, 2000);
    form->Show();
    // The scroll area receives the wheel on its viewport, so turns are sent there.
    QWidget* view = static_cast<QScrollArea*>(box->Widget())->viewport();

    box->SetWheelStep(8);
    // The cases run in order and each position builds on the last. With a step of 8: -120 gives 8,
    // -240 adds 16 for 24, +120 takes it back to 16, and a half notch gives 16 while its second
    // half gives 24. Finally 600 is five notches up, which is -40 pixels and stops at 0.
    struct Case
    {
        const char* name;
        int angle;
        int want;
    } cases[] = {
        {"a notch down", -120, 8},   {"two notches in one", -240, 24}, {"a notch up", 120, 16},
        {"half a notch", -60, 16},   {"the other half", -60, 24},     {"up past the top", 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendWheel(view, c.angle);
        EXPECT_EQ(box->VertPosition(), c.want);
    }

    // A step of 0 leaves the wheel to Qt's scroll area, whose step differs from 8.
    box->SetWheelStep(0);
    SendWheel(view, -120);
    EXPECT_GT(box->VertPosition(), 0) << "the platform's own step";
    EXPECT_NE(box->VertPosition(), 8);
}

// Dragging a tab onto a tab reports both, the same tab included; a plain
// click, or a release beside the tabs, reports nothing; the tabs stay.
TEST(TabControlTest, TabsDraggedOntoATabReportTheDrop)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 200);
    auto* tabs = new TTabControl(form.get());
    tabs->SetParent(form.get());
    tabs->SetBounds(0, 0, 600, 100);
    tabs->SetStyle(tsButtons); // as wide as their captions: room beside them
    for (const char* t : {"First", "Second", "Third"})
        tabs->Tabs()->List().Add(t);
    // Items go in through List() and are then announced by Changed so the bar shows them.
    tabs->Tabs()->Changed();
    tabs->SetDragTabs(true);
    form->Show();
    auto* bar = tabs->Widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const auto centre = [bar](int i) { return bar->tabRect(i).center(); };
    // A point 40 pixels right of the last tab, on the tabs' row; the assertion proves no tab is
    // there.
    const QPoint beside(bar->tabRect(2).right() + 40, centre(2).y());
    ASSERT_EQ(bar->tabAt(beside), -1);

    std::optional<std::pair<int, int>> drop;
    tabs->OnTabDrop.Set([&](TObject*, int from, int to) { drop = std::make_pair(from, to); });
    const auto drag = [&](QPoint from, QPoint to) {
        drop.reset();
        SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The midway move is 12 pixels below the line, so even a drag onto the same tab leaves the
        // press point and comes back.
        SendMouse(bar, QEvent::MouseMove, (from + to) / 2 + QPoint(0, 12), Qt::LeftButton);
        SendMouse(bar, QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    struct Case
    {
        const char* name;
        QPoint from, to;
        std::optional<std::pair<int, int>> want;
    } cases[] = {
        {"second onto first", centre(1), centre(0), std::make_pair(1, 0)},
        {"first onto third", centre(0), centre(2), std::make_pair(0, 2)},
        {"onto itself", centre(1), centre(1), std::make_pair(1, 1)},
        {"beside the tabs", centre(1), beside, std::nullopt},
        {"from beside the tabs", beside, centre(0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(c.from, c.to);
        EXPECT_EQ(drop, c.want);
        EXPECT_EQ(tabs->Tabs()->List().Count(), 3);
        // The handler only records, so the tabs keep their order after every drop.
        EXPECT_EQ(bar->tabText(0).toStdString(), "First") << "the drop moves no tab by itself";
    }

    drop.reset();
    SendMouse(bar, QEvent::MouseButtonPress, centre(2), Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, centre(2), Qt::NoButton);
    EXPECT_FALSE(drop) << "a click is no drop";
    // A press and release on the third tab just selects it.
    EXPECT_EQ(tabs->TabIndex(), 2);

    tabs->SetDragTabs(false);
    drag(centre(1), centre(0));
    EXPECT_FALSE(drop) << "dragging is off";
}

// A tab shows the image of its own index unless OnGetImageIndex picks
// another (or none, -1); an image list that goes takes the icons with it.
TEST(TabControlTest, TabsShowTheImagesTheirHandlerPicks)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* images = new TImageList(nullptr);
    // Each image has its own colour, so a tab's icon can be matched to an image by its centre
    // pixel.
    const TColor colours[] = {clRed, clLime, clBlue};
    for (TColor c : colours) {
        TBitmap b(16, 16);
        b.Canvas().Brush().SetColor(c);
        b.Canvas().FillRect(Rect(0, 0, 16, 16));
        images->Add(b);
    }
    auto* tabs = new TTabControl(form.get());
    tabs->SetParent(form.get());
    for (const char* t : {"First", "Second", "Third"})
        tabs->Tabs()->List().Add(t);
    tabs->Tabs()->Changed();
    auto* bar = tabs->Widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // The image a tab shows, by its colour; -1 for no icon.
    const auto shown = [&](int tab) {
        const QIcon icon = bar->tabIcon(tab);
        if (icon.isNull())
            return -1;
        // Compares the centre pixel (8, 8) with each image's; -2 means the icon matches none of
        // them.
        const QColor at = icon.pixmap(16, 16).toImage().pixelColor(8, 8);
        for (int i = 0; i < 3; ++i)
            if (at == QColor(images->Pixmap(i).toImage().pixelColor(8, 8)))
                return i;
        return -2;
    };
    const auto all = [&] { return std::vector<int>{shown(0), shown(1), shown(2)}; };

    EXPECT_EQ(all(), (std::vector<int>{-1, -1, -1})) << "no image list, no icons";
    tabs->SetImages(images);
    EXPECT_EQ(all(), (std::vector<int>{0, 1, 2}));
    // Tab 1 gets -1 for no icon and tab 3 gets 7, past the three images; the others get 2 - tab,
    // so tab 0 shows image 2 and tab 2 shows image 0.
    tabs->OnGetImageIndex.Set([](TObject*, int tab, int& image) { image = tab == 1 ? -1 : tab == 3 ? 7 : 2 - tab; });
    tabs->UpdateTabImages();
    EXPECT_EQ(all(), (std::vector<int>{2, -1, 0}));
    // The new tab is tab 3, for which the handler picks 7, outside the list.
    tabs->Tabs()->List().Add("Fourth"); // out of the list: no icon
    tabs->Tabs()->Changed();
    EXPECT_EQ(all(), (std::vector<int>{2, -1, 0}));
    EXPECT_TRUE(bar->tabIcon(3).isNull());
    // Deleting the list clears the control's reference to it and its icons.
    delete images;
    EXPECT_EQ(nullptr, tabs->Images());
    EXPECT_EQ(all(), (std::vector<int>{-1, -1, -1}));
}

namespace {

// Changes a living control's lists from its destructor, where every event
// is held, as a closing window changes the main window's tab strip.
class TListChanger : public TComponent
{
public:
    TListChanger(TTabControl* tabs, TComboBox* combo) : TComponent(nullptr), m_tabs(tabs), m_combo(combo) {}
    ~TListChanger() override
    {
        // Destroying comes first, so the list changes below are made while this component is being
        // destroyed.
        Destroying();
        m_tabs->Tabs()->List().Delete(0);
        m_tabs->Tabs()->Changed();
        m_combo->Items()->Add("Added while held");
    }

private:
    TTabControl* m_tabs;
    TComboBox* m_combo;
};

} // namespace

TEST(TabControl, TheBarAndListsFollowTheirItemsAlsoWhileEventsAreHeld)
{
    TForm form(nullptr);
    auto* tabs = new TTabControl(&form);
    tabs->SetParent(&form);
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    for (const char* t : {"First", "Second"})
        tabs->Tabs()->Add(t);
    int changes = 0;
    tabs->Tabs()->OnChange.Set([&changes](TObject*) { ++changes; });
    auto* bar = tabs->Widget()->findChild<QTabBar*>();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(2, bar->count());

    // Makes a changer and frees it at once, so its destructor changes both controls.
    std::make_unique<TListChanger>(tabs, combo).reset();
    ASSERT_EQ(1, bar->count());
    EXPECT_EQ("Second", bar->tabText(0).toStdString());
    auto* box = qobject_cast<QComboBox*>(combo->Widget());
    ASSERT_NE(nullptr, box);
    // The combo box now shows the one item added from the destructor.
    EXPECT_EQ(1, box->count());
    // The handlers people bind are held all the same.
    EXPECT_EQ(0, changes);
}
