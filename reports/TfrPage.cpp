/*
 * Implements report pages and the list a report keeps of them. A page owned by a report attaches
 * itself to that report's Pages when built, and detaches itself when destroyed, after deleting its
 * views. Attach and Detach keep each page's m_heldBy pointing at the list's report, so Report()
 * finds a report for pages owned elsewhere. Margins come from the page's own margins when they are
 * non-zero and from the printer offsets in PrnInfo otherwise.
 */
#include "reports/TfrReport.h"

#include "reports/FrEngine.h"
#include "reports/TfrBand.h"
#include "reports/TfrDataset.h"
#include "reports/TfrView.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"

#include <algorithm>
#include <cmath>

namespace orv::reports {

using namespace platform::component;
using platform::base::Exception;

// ---- TfrPage

static const TTypeInfo* OrientationType()
{
    static const TTypeInfo* t = NewEnumType("TPrinterOrientation", {"poPortrait", "poLandscape"});
    return t;
}

ORV_IMPLEMENT_CLASS(TfrPage, TComponent)

void TfrPage::DeclareProperties(TPropertyTable<TfrPage>& p)
{
    p.Enum("Orientation", OrientationType(), [](const TfrPage& g) { return g.pgOr; },
           [](TfrPage& g, TPrinterOrientation o) { g.pgOr = o; });
    p.Bool("PrintToPrevPage", [](const TfrPage& g) { return g.PrintToPrevPage; },
           [](TfrPage& g, bool b) { g.PrintToPrevPage = b; })
        .Default(false);
    p.Bool("UseMargins", [](const TfrPage& g) { return g.UseMargins; }, [](TfrPage& g, bool b) { g.UseMargins = b; })
        .Default(true);
    p.Integer("Columns", [](const TfrPage& g) { return g.Columns; }, [](TfrPage& g, int c) { g.Columns = c; },
              FactorType());
    p.Integer("ColumnGap", [](const TfrPage& g) { return g.ColumnGap; }, [](TfrPage& g, int c) { g.ColumnGap = c; },
              CoordinateType());
    p.Integer("PaperSize", [](const TfrPage& g) { return g.pgSize; }, [](TfrPage& g, int s) { g.pgSize = s; },
              types::KS_READONLY_INTEGER());
    p.Integer("PaperWidth", [](const TfrPage& g) { return g.pgWidth; }, [](TfrPage& g, int w) { g.pgWidth = w; },
              CoordinateType());
    p.Integer("PaperHeight", [](const TfrPage& g) { return g.pgHeight; }, [](TfrPage& g, int h) { g.pgHeight = h; },
              CoordinateType());
    p.Integer("Left", [](const TfrPage& g) { return g.PageLeft; }, [](TfrPage& g, int v) { g.PageLeft = v; },
              CoordinateType())
        .Default(220);
    p.Integer("Top", [](const TfrPage& g) { return g.PageTop; }, [](TfrPage& g, int v) { g.PageTop = v; },
              CoordinateType())
        .Default(120);
    p.Integer("Width", &TfrPage::Width, &TfrPage::SetWidth).Stored(false);
    p.Integer("Height", &TfrPage::Height, &TfrPage::SetHeight).Stored(false);
    // Size is a read-only, unstored alias of PaperSize.
    p.Integer("Size", [](const TfrPage& g) { return g.pgSize; }, nullptr, types::KS_READONLY_INTEGER()).Stored(false);
    // Margins and bin are set in the designer's page dialog: part of the design.
    p.Integer("Bin", [](const TfrPage& g) { return g.pgBin; }, [](TfrPage& g, int b) { g.pgBin = b; })
        .Default(65535);
    p.Integer("MarginLeft", [](const TfrPage& g) { return g.pgMargins.Left; },
              [](TfrPage& g, int v) { g.pgMargins.Left = v; }, CoordinateType())
        .Default(0);
    p.Integer("MarginTop", [](const TfrPage& g) { return g.pgMargins.Top; },
              [](TfrPage& g, int v) { g.pgMargins.Top = v; }, CoordinateType())
        .Default(0);
    p.Integer("MarginRight", [](const TfrPage& g) { return g.pgMargins.Right; },
              [](TfrPage& g, int v) { g.pgMargins.Right = v; }, CoordinateType())
        .Default(0);
    p.Integer("MarginBottom", [](const TfrPage& g) { return g.pgMargins.Bottom; },
              [](TfrPage& g, int v) { g.pgMargins.Bottom = v; }, CoordinateType())
        .Default(0);
}

TfrPage::TfrPage(TComponent* owner) : TComponent(owner)
{
    if (auto* report = ObjectAs<TfrReport>(owner))
        report->Pages.Attach(this);
}

TfrPage::~TfrPage()
{
    // Clear loops until Objects is empty, so deleting a view takes it out of Objects. Here the
    // list is first swapped into a local vector and each view's ParentPage cleared, so the loop
    // walks a copy that nothing else changes.
    DoneReport();
    std::vector<TfrView*> objects;
    objects.swap(Objects);
    for (TfrView* v : objects) {
        v->ParentPage = nullptr;
        delete v;
    }
    if (auto* report = ObjectAs<TfrReport>(Owner()))
        report->Pages.Detach(this);
    // The engine's current page is cleared so it does not point at a deleted page.
    if (frEngine().CurPage == this)
        frEngine().CurPage = nullptr;
}

// Width and Height scale pgWidth and pgHeight by 18/50, and the setters scale back: pgWidth 2100
// gives 2100 / 10 × 18 / 5 = 756, and SetWidth(756) gives 756 × 50 / 18 = 2100.
int TfrPage::Width() const { return frRound(pgWidth / 10.0 * 18 / 5); }
int TfrPage::Height() const { return frRound(pgHeight / 10.0 * 18 / 5); }
void TfrPage::SetWidth(int value) { pgWidth = frRound(value * 50.0 / 18); }
void TfrPage::SetHeight(int value) { pgHeight = frRound(value * 50.0 / 18); }

void TfrPage::ChangePaper(int size, int width, int height, int bin, TPrinterOrientation orientation)
{
    // The printer info is updated from the new paper before the page's own fields are set.
    ReportPrinter().SetPrinterInfo(size, width, height, orientation, bin, PrnInfo);
    pgSize = size;
    pgWidth = width;
    pgHeight = height;
    pgOr = orientation;
    pgBin = bin;
}

void TfrPage::Delete(int index)
{
    // An out-of-range index throws from at(); removing the view from Objects is left to its
    // deletion.
    TfrView* v = Objects.at(size_t(index));
    delete v;
}

void TfrPage::Clear()
{
    while (!Objects.empty())
        delete Objects.back();
}

int TfrPage::FindObjectByID(int id) const
{
    // The first view with the id wins, and -1 means none has it.
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i]->ID == id)
            return int(i);
    return -1;
}

TfrView* TfrPage::FindObject(const std::string& name) const
{
    // Names are compared without regard to case, and the first match is returned.
    for (TfrView* v : Objects)
        if (platform::base::SameText(v->Name(), name))
            return v;
    return nullptr;
}

TfrReport* TfrPage::Report() const
{
    // The owning report comes first; otherwise the page falls back to the report whose list holds
    // it.
    if (auto* owner = ObjectAs<TfrReport>(Owner()))
        return owner;
    return m_heldBy;
}

int TfrPage::LeftMargin() const
{
    if (!UseMargins)
        return 0;
    // Example: with UseMargins on and a MarginRight of 100 on a page 2100 wide, the right edge is
    // 2000; with that margin at 0 it is Ofx + Pw. With UseMargins off the page runs from 0 to the
    // full Pgw and Pgh.
    return pgMargins.Left ? pgMargins.Left : PrnInfo.Ofx;
}

int TfrPage::TopMargin() const
{
    if (!UseMargins)
        return 0;
    return pgMargins.Top ? pgMargins.Top : PrnInfo.Ofy;
}

int TfrPage::RightMargin() const
{
    if (!UseMargins)
        return PrnInfo.Pgw;
    return pgMargins.Right ? PrnInfo.Pgw - pgMargins.Right : PrnInfo.Ofx + PrnInfo.Pw;
}

int TfrPage::BottomMargin() const
{
    if (!UseMargins)
        return PrnInfo.Pgh;
    return pgMargins.Bottom ? PrnInfo.Pgh - pgMargins.Bottom : PrnInfo.Ofy + PrnInfo.Ph;
}

TComponent* TfrPage::GetParentComponent() const
{
    // A page shown by a sub-report view reports that view as its parent instead of its owner.
    if (ShownBy)
        return ShownBy;
    return Owner();
}

void TfrPage::SetParentComponent(TComponent* parent)
{
    // A page read inside a sub-report view is the page that view shows.
    if (auto* sub = ObjectAs<TfrSubReportView>(parent)) {
        ShownBy = sub;
        if (TfrReport* report = Report())
            sub->SubPage = report->Pages.IndexOf(this);
    }
}

void TfrPage::GetChildren(const TGetChildProc& proc, TComponent*)
{
    for (TfrView* v : Objects)
        proc(v);
}

// ---- TfrPages

TfrPage* TfrPages::Add()
{
    // The page is owned by the list's report, so its constructor attaches it; it starts with paper
    // size 9, zero width and height, bin 65535 and portrait orientation.
    auto* page = new TfrPage(m_report);
    page->ChangePaper(9, 0, 0, 65535, poPortrait);
    return page;
}

void TfrPages::Attach(TfrPage* page)
{
    // A page is added only once, but its m_heldBy is set even when it was already listed.
    if (IndexOf(page) < 0)
        m_list.push_back(page);
    page->m_heldBy = m_report;
}

void TfrPages::Detach(TfrPage* page)
{
    std::erase(m_list, page);
    // m_heldBy is cleared only when this list's report was the one holding the page.
    if (page->m_heldBy == m_report)
        page->m_heldBy = nullptr;
}

// The page's destructor removes it from the list.
void TfrPages::Delete(int index) { delete m_list.at(size_t(index)); }

void TfrPages::Move(int from, int to)
{
    TfrPage* p = m_list.at(size_t(from));
    m_list.erase(m_list.begin() + from);
    // The target is clamped to 0..Count() after the removal, so Move(0, 99) puts the page last.
    m_list.insert(m_list.begin() + std::clamp(to, 0, Count()), p);
}

void TfrPages::Clear()
{
    // Each deleted page detaches itself, which shrinks the list until it is empty.
    while (!m_list.empty())
        delete m_list.back();
}

int TfrPages::IndexOf(const TfrPage* page) const
{
    auto it = std::find(m_list.begin(), m_list.end(), page);
    return it == m_list.end() ? -1 : int(it - m_list.begin());
}

} // namespace orv::reports
