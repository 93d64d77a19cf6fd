// Sub-reports placed side by side on a band, and cross-tab cells.

#include "reports/TfrBand.h"

#include "reports/FrEngine.h"
#include "reports/TfrDataset.h"

#include <algorithm>

namespace orv::reports {

using platform::component::ObjectAs;

std::vector<TfrBand::TSubRun> TfrBand::StartSubRuns()
{
    auto& e = frEngine();
    TfrReport* r = Parent->Report();
    // One run per page at a time: a page shown by two views of the band is
    // formed again for the second once the first is done.
    std::vector<TSubRun> runs;
    std::vector<TfrSubReportView*> later;
    for (TfrSubReportView* sub : m_subPending) {
        TfrPage* page = r->Pages[sub->SubPage];
        if (std::any_of(runs.begin(), runs.end(), [&](const TSubRun& run) { return run.Page == page; }))
            later.push_back(sub);
        else
            runs.push_back({sub, page});
    }
    m_subPending = std::move(later);
    // Record each sub-report's band actions.
    for (auto& run : runs) {
        TfrPage* sp = run.Page;
        sp->UseMargins = false;
        sp->Columns = 1;
        sp->CurColumn = 0;
        sp->Actions.clear();
        sp->ActionPos = 0;
        sp->InSubReportRun = true;
        sp->SubReportMode = true;
        e.CurPage = sp;
        sp->BuildPage();
        sp->SubReportMode = false;
    }
    e.CurPage = Parent;
    return runs;
}

bool TfrBand::DrawSubReports(size_t from)
{
    auto& e = frEngine();
    TfrPage* p = Parent;
    TfrReport* r = p->Report();
    bool first = !m_subResume;
    m_subResume = false;
    std::vector<TSubRun> runs;
    if (first) {
        m_subPending.clear();
        for (size_t i = from; i < Objects.size(); ++i)
            if (auto* sub = ObjectAs<TfrSubReportView>(Objects[i]);
                sub && sub->Visible && sub->SubPage >= 0 && sub->SubPage < r->Pages.Count() &&
                !r->Pages[sub->SubPage]->InSubReportRun && r->Pages[sub->SubPage] != p)
                m_subPending.push_back(sub);
        runs = StartSubRuns();
    } else {
        runs = std::move(m_subRuns);
        m_subRuns.clear();
    }
    auto endRuns = [&] {
        for (auto& run : runs) {
            run.Page->Actions.clear();
            run.Page->InSubReportRun = false;
        }
        runs.clear();
    };
    int bandBottom = y + maxdy;
    int maxBottom = first ? bandBottom : 0;
    bool fitAnyway = false;
    while (!r->Terminated) {
        bool allDone = true, movedOn = false;
        for (auto& run : runs) {
            if (run.Done)
                continue;
            TfrPage* sp = run.Page;
            e.CurPage = sp;
            sp->CurY = first ? y + run.View->y : p->CurY;
            sp->CurBottomY = p->CurBottomY;
            sp->XAdjust = p->XAdjust - p->LeftMargin() + run.View->x;
            const int startPos = sp->ActionPos;
            sp->FitAnyway = fitAnyway;
            while (sp->ActionPos < int(sp->Actions.size()) && !r->Terminated) {
                auto action = sp->Actions[size_t(sp->ActionPos)];
                TfrBand* b = action.Band;
                if (action.Kind == 0) {
                    if (b->Draw())
                        break;
                } else if (action.Kind == 1) {
                    b->DataSet->First();
                    b->Positions[0] = 1;
                    // The repeated-value memory starts afresh each run, as
                    // the data loop does outside sub-reports.
                    sp->ResetRepeatedMemos(b);
                    for (TfrBand* g = b->FirstGroup; g; g = g->NextGroup)
                        sp->ResetRepeatedMemos(g);
                } else {
                    b->DataSet->Next();
                    sp->CurrentRecord++;
                    b->Positions[0]++;
                    b->Positions[1]++;
                }
                sp->ActionPos++;
            }
            sp->FitAnyway = false;
            movedOn = movedOn || sp->ActionPos != startPos;
            if (sp->ActionPos >= int(sp->Actions.size())) {
                run.Done = true;
                maxBottom = std::max(maxBottom, sp->CurY);
            } else {
                allDone = false;
            }
        }
        e.CurPage = p;
        e.CurBand = this;
        if (allDone) {
            endRuns();
            if (m_subPending.empty())
                break;
            // The next views of pages already shown: beside the others
            // while the page is the one the band started on, else below
            // what the others printed on this page.
            if (!first)
                p->CurY = std::max(p->CurY, maxBottom);
            runs = StartSubRuns();
            continue;
        }
        if (p->Skip) {
            // This page is shown only through a sub-report: the replay
            // outside starts the new page and shows this band again.
            m_subRuns = std::move(runs);
            m_subResume = true;
            m_handedOver = true;
            return true;
        }
        // Nothing moved on on a fresh page: a band is taller than the page
        // and would ask for one page after another. It goes on this page.
        if (!first && !movedOn && !fitAnyway) {
            fitAnyway = true;
            continue;
        }
        fitAnyway = false;
        first = false;
        maxBottom = 0;
        p->NewPage();
    }
    endRuns();
    m_subPending.clear();
    e.CurPage = p;
    p->CurY = std::max(maxBottom, first ? bandBottom : p->CurY);
    return true;
}

void TfrBand::DrawCross()
{
    auto& e = frEngine();
    TfrPage* p = Parent;
    TfrReport* r = p->Report();
    int startPage = e.PageNo;
    int left = p->LeftMargin(), right = p->RightMargin();
    e.CrossColumn = 1;
    TfrBand* header = p->Bands[btCrossHeader];
    TfrBand* data = p->Bands[btCrossData];
    TfrBand* footer = p->Bands[btCrossFooter];
    TfrBand* saved = e.CurBand;
    auto cell = [&](TfrBand* cb, int cx) {
        cb->Positions[0] = Positions[0];
        cb->Positions[1] = Positions[1];
        if (cb->Typ == btCrossData)
            cb->AggrBand = this;
        for (TfrView* v : CrossCells)
            if (v->Parent == cb && !e.FirstPass) {
                e.CurBand = cb;
                e.CrossRowBand = cb->Typ == btCrossData ? this : nullptr;
                int sx = v->x, sy = v->y;
                v->x = cx + sx;
                v->y = sy + y;
                try {
                    v->WritePrepared(r->EMFPages.StreamOf(e.PageNo));
                } catch (const std::exception& error) {
                    ReportCalcError(error);
                }
                e.CrossRowBand = nullptr;
                v->x = sx;
                v->y = sy;
            }
        e.CurBand = saved;
    };
    auto continuation = [&](int& cx, int width) {
        if (cx + width <= right)
            return;
        cx = left;
        e.PageNo++;
        if (e.PageNo >= r->EMFPages.Count()) {
            r->EMFPages.Add(p);
            // The continuation page gets its header at the top; the row goes on at its own y.
            int curY = p->CurY;
            p->ShowBandByType(btOverlay);
            TfrBand* ph = p->Bands[btPageHeader];
            if (ph && !(startPage == 0 && !(ph->Flags & flBandOnFirstPage))) {
                p->CurY = p->TopMargin();
                ph->Draw();
            }
            p->CurY = curY;
            e.CurBand = saved;
            r->ProgressStep(e.PageNo + 1);
        }
        if (header && header->Visible() && (header->Flags & flBandRepeatHeader)) {
            cell(header, cx);
            cx += header->dx;
        }
    };
    int cx = -1;
    if (header && header->Visible()) {
        cx = header->x;
        cell(header, cx);
        cx += header->dx;
    }
    if (data && data->Visible() && data->DataSet) {
        if (cx < 0)
            cx = data->x;
        CheckCanEnd(*data->DataSet, data);
        // Under an empty master the cross-tab has no columns.
        TfrDataset* source = data->DataSet.get();
        source->First();
        // A totals row under the master: its source (filtered by a master
        // past its last record) is empty by now, yet each column seen above
        // still wants its total.
        std::unique_ptr<TfrDataset> counted;
        auto* view = ObjectAs<TfrDataBandView>(data->View);
        if (Typ == btMasterFooter && source->Eof() && data->MaxCrossRecords > 0 && view) {
            counted = std::make_unique<TfrDataset>(view);
            counted->Count = data->MaxCrossRecords;
            source = counted.get();
            source->First();
        }
        int records = 0;
        while (!source->Eof() && !r->Terminated) {
            e.CurView = data->View;
            continuation(cx, data->dx);
            cell(data, cx);
            data->DoAggregate();
            if (Typ == btMasterData || Typ == btDetailData || Typ == btSubDetailData)
                DoAggregate(e.CrossColumn);
            cx += data->dx;
            e.CrossColumn++;
            records++;
            source->Next();
        }
        data->MaxCrossRecords = std::max(data->MaxCrossRecords, records);
    }
    if (footer && footer->Visible()) {
        if (cx < 0)
            cx = footer->x;
        continuation(cx, footer->dx);
        cell(footer, cx);
        footer->ResetAggregates();
    }
    e.PageNo = startPage;
}

} // namespace orv::reports
