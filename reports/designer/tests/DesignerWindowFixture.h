/*
 * A gtest fixture for the designer window, with a host that stands in for the repository. SetUp
 * clears the program-wide view clipboard and last-used attributes, installs the report views and
 * builds a report named "SalesReport" with one page. OpenWindow then opens the window on that
 * report with StoreHost as its host and a grid of 8. StoreHost gives fixed answers to the window's
 * questions, and it counts editor and inspector calls and keeps the design text it saves. The
 * mouse helpers call the surface's handlers directly, while DragTab sends real Qt mouse events to
 * the tab bar.
 */
#pragma once

// The designer window's test fixture: a report of one page, a host that keeps
// the design where the repository would, and the surface's own events.

#include "reports/designer/TfrBandTypesForm.h"
#include "reports/designer/TfrDesigner.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/TfrDesignerUnit.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "platform/component/ClassInfo.h"
#include "platform/component/PropInfo.h"

#include "reports/FrEngine.h"
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/TEditorForm.h"

#include "platform/base/Stream.h"
#include "platform/ui/HelpWindow.h"
#include "platform/print/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QIcon>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include "testsupport/Artifacts.h"

namespace orv::reports::designer::test {

using platform::ui::TShiftState;
using reports::test::ReportTest;

// Keeps the design where the repository would: saving writes the report's
// design stream.
class StoreHost : public TfrDesignerHost
{
public:
    // The host keeps a reference to the fixture's report pointer rather than a copy. The host is
    // built while that pointer is still null, so Save sees the report SetUp creates later.
    explicit StoreHost(TfrReport*& report) : m_report(report) {}
    // ChooseBandKind returns this as it is, whatever flags the window passes.
    std::optional<int> BandKind = btMasterData;
    std::string Stored;
    int Editors = 0;

    // What an editor does to the view it opens on.
    std::function<void(TfrView*)> Edit;

    std::optional<int> ChooseBandKind(const std::vector<bool>&) override { return BandKind; }
    // Counts every call and runs Edit on the view if Edit is set. It returns true only when Edit
    // is set, so with no Edit the window gets false.
    bool ShowEditor(TfrView* v) override
    {
        ++Editors;
        if (Edit)
            Edit(v);
        return bool(Edit);
    }
    // Works like ShowEditor but does not count the call.
    bool EditViewText(TfrView* v) override
    {
        if (Edit)
            Edit(v);
        return bool(Edit);
    }
    // Every question is answered yes, and every confirmation is accepted, so no prompt waits for a
    // user.
    TfrAnswer Ask(const std::string&) override { return anYes; }
    bool Confirm(const std::string&, const std::string&) override { return true; }
    // What the property inspector was last handed.
    std::vector<TfrView*> Inspected;
    TfrReport* InspectedReport = nullptr;
    int Inspections = 0;
    int Releases = 0;
    void InspectSelection(TfrReport* report, const std::vector<TfrView*>& selection) override
    {
        InspectedReport = report;
        Inspected = selection;
        ++Inspections;
    }
    void ReleaseInspector() override
    {
        InspectedReport = nullptr;
        Inspected.clear();
        ++Releases;
    }
    // Writes the design to a memory stream and keeps its bytes in Stored. It then clears the
    // modified flag, as a save to the repository would.
    void Save() override
    {
        platform::base::TMemoryStream s;
        m_report->SaveDesign(s);
        Stored = s.Data();
        SetModified(false);
    }

private:
    TfrReport*& m_report;
};

// Writes one line per view, page by page, with the page index, class, name, x,y,dx,dy, fill colour
// and frame width. Memo views also get their font name and size. For example, a memo at 40,40 with
// size 120×24 on the first page reads "0 TfrMemoView Memo1 40,40,120,24 fill … frame …".
inline std::string Describe(TfrReport& r)
{
    std::ostringstream out;
    for (int p = 0; p < r.Pages.Count(); ++p)
        for (TfrView* v : r.Pages[p]->Objects) {
            out << p << " " << v->ClassName() << " " << v->Name() << " " << v->x << "," << v->y << "," << v->dx
                << "," << v->dy << " fill " << v->FillColor << " frame " << v->FrameWidth;
            if (auto* m = platform::component::ObjectAs<TfrMemoView>(v))
                out << " font " << m->Font.Name << " " << m->Font.Size;
            out << "\n";
        }
    return out.str();
}

class DesignerWindowTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The clipboard and the last-used formatting are the program's:
        // what another test left is not here.
        ClearViewClipboard();
        LastUsedAttributes() = {};
        InstallReportViews();
        // The fixture owns the report from here and deletes it in TearDown.
        report = NewReport().release();
        report->SetName("SalesReport");
        AddPage(*report);
    }
    void TearDown() override
    {
        // The window is deleted before the report because it was opened on that report.
        delete window;
        delete report;
        ReportTest::TearDown();
    }
    void OpenWindow()
    {
        TfrDesignerOptions o;
        o.GridSize = 8;
        window = new TfrDesignerWindow(nullptr, report, &host, o);
        window->Show();
    }
    // The surface's own events, as the platform delivers them.
    void Down(int x, int y, TShiftState s = 0)
    {
        // Down and Move add the left-button bit to the shift state, so the handler sees the button
        // held. Hover passes no buttons at all.
        window->Surface->OnMouseDown(window->Surface, platform::ui::mbLeft, s | 1u << platform::ui::ssLeft, x, y);
    }
    void Move(int x, int y, TShiftState s = 0)
    {
        window->Surface->OnMouseMove(window->Surface, s | 1u << platform::ui::ssLeft, x, y);
    }
    void Hover(int x, int y) { window->Surface->OnMouseMove(window->Surface, 0, x, y); }
    // A page tab dragged onto another (or itself) through the tab row's own
    // mouse events.
    void DragTab(int from, int to)
    {
        auto* bar = window->Tab1->Widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        const QPoint a = bar->tabRect(from).center(), b = bar->tabRect(to).center();
        // A move carries NoButton as its own button and the held buttons as given. Press and
        // release use LeftButton.
        const auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, QPointF(at), bar->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, a, Qt::LeftButton);
        // The tab row gets a press, two moves and a release. The first move passes 20 pixels below
        // the midpoint between the two tabs.
        send(QEvent::MouseMove, (a + b) / 2 + QPoint(0, 20), Qt::LeftButton);
        send(QEvent::MouseMove, b, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    }
    void Up(int x, int y) { window->Surface->OnMouseUp(window->Surface, platform::ui::mbLeft, 0, x, y); }
    // The drag has just one move, straight to the end point, between the press and the release.
    void Drag(int x0, int y0, int x1, int y1)
    {
        Down(x0, y0);
        Move(x1, y1);
        Up(x1, y1);
    }

    TfrReport* report = nullptr;
    StoreHost host{report};
    TfrDesignerWindow* window = nullptr;
};

} // namespace orv::reports::designer::test
