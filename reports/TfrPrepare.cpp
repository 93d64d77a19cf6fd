// Preparation: the passes over the designed pages and the forming of one
// designed page into prepared pages.

#include "reports/TfrReport.h"

#include "reports/FrStream.h"
#include "reports/TfrBand.h"
#include "reports/TfrDataset.h"
#include "reports/TfrDesignKeeper.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPreview.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"

#include <algorithm>
#include <optional>

namespace orv::reports {

using platform::base::Exception;

namespace {

// Puts the design back however preparation ends: scripts may have changed
// views, bands and their SQL meanwhile.
class TDesignRestore
{
public:
    TDesignRestore(TfrReport& report, bool doublePass) : m_report(report), m_doublePass(doublePass), m_design(report)
    {
    }
    TDesignRestore(const TDesignRestore&) = delete;
    TDesignRestore& operator=(const TDesignRestore&) = delete;

    // The caller reports a failed reading, so Restore returns the error
    // instead of throwing it.
    bool Restore(std::string& errorText)
    {
        bool ok = m_design.Restore(errorText);
        Done();
        return ok;
    }
    // Only when an error unwinds past the explicit restore; that error is
    // the one that goes on, a second one here is shown and dropped.
    ~TDesignRestore()
    {
        if (m_done)
            return;
        m_design.RestoreShowingError();
        Done();
    }

private:
    void Done()
    {
        m_done = true;
        auto& e = frEngine();
        e.DocMode = 1;
        m_report.DoublePass = m_doublePass;
        m_report.FinalPass = false;
        e.FirstPass = false;
        e.CurBand = nullptr;
        e.CurPage = nullptr;
        e.CurView = nullptr;
    }

    TfrReport& m_report;
    bool m_doublePass;
    TfrDesignKeeper m_design;
    bool m_done = false;
};

class TAfterPrepare
{
public:
    explicit TAfterPrepare(TfrReport& report) : m_report(report) {}
    ~TAfterPrepare() noexcept(false)
    {
        // While an error unwinds, a second one from the commit must not end the program.
        if (std::uncaught_exceptions() > m_uncaught) {
            try {
                m_report.AfterPrepare();
            } catch (const Exception&) {
            }
        } else {
            m_report.AfterPrepare();
        }
    }

private:
    TfrReport& m_report;
    int m_uncaught = std::uncaught_exceptions();
};

class TProgressScope
{
public:
    TProgressScope(bool on, const std::string& caption, const std::string& label) : m_on(on)
    {
        if (m_on)
            ReportUI().ProgressBegin(caption, label);
    }
    ~TProgressScope()
    {
        if (m_on)
            ReportUI().ProgressEnd();
    }

private:
    bool m_on;
};

} // namespace

bool TfrReport::Prepare()
{
    auto& e = frEngine();
    if (m_preparing)
        throw Exception("The report is being prepared");
    // Another report prepared from inside this one's preparation (a script,
    // a progress step) gets the engine back as it found it: the outer one
    // goes on from its page, band and pass.
    std::optional<TfrEngineState> outer;
    if (e.CurReport && e.CurReport != this && e.CurReport->m_preparing)
        outer = e;
    SetPrinterTo(PrinterName);
    e.DocMode = 1;
    e.StartDateTime = platform::base::Now();
    e.CurPage = nullptr;
    e.CurBand = nullptr;
    TfrReport* savedCurrent = e.CurReport;
    TfrReport* savedMaster = e.MasterReport;
    e.CurReport = this;
    e.MasterReport = this;
    bool result = false;
    bool error = false;
    std::string errorText;
    m_preparing = true;
    {
        struct TFlag
        {
            bool& f;
            ~TFlag() { f = false; }
        } flag{m_preparing};
        TDesignRestore restore(*this, DoublePass);
        AlignViewsToPages();
        BeforePrepare();
        {
            TAfterPrepare after(*this);
            // Whatever fails while the pages are built (SQL, a data source's
            // event, a script) is the report's calculation error.
            try {
                OnBeginDoc();
                result = RunPasses();
                OnEndDoc();
            } catch (const std::exception& error) {
                ReportCalcError(error);
                result = false;
            }
        }
        error = e.ErrorFlag;
        errorText = e.ErrorText;
        std::string restoreError;
        if (!restore.Restore(restoreError)) {
            errorText = error ? errorText + "\r" + restoreError : restoreError;
            error = true;
        }
    }
    if (error) {
        ReportUI().ShowError("Error", errorText);
        EMFPages.Clear();
        result = false;
    }
    if (outer) {
        e = std::move(*outer);
    } else {
        e.CurReport = savedCurrent ? savedCurrent : this;
        e.MasterReport = savedMaster ? savedMaster : this;
    }
    if (m_freeDeferred) {
        delete this;
        return false;
    }
    return result;
}

void TfrReport::AlignViewsToPages()
{
    // Views placed by the page (left, right, centred, page width) take their
    // place on the page as this printer gives it, before any band moves them.
    auto& e = frEngine();
    for (int i = 0; i < Pages.Count(); ++i) {
        e.CurPage = Pages[i];
        e.CurBand = nullptr;
        for (TfrView* v : Pages[i]->Objects) {
            if (v->BandAlign == baNone)
                continue;
            // A cell of a cross band takes its column's width when it is
            // drawn; placed across the page it would leave its band.
            const TfrBandView* band = v->BandAlign == baWidth ? v->FindBandAt() : nullptr;
            if (band && band->BandType() >= btCrossHeader && band->BandType() <= btCrossFooter)
                continue;
            v->PrepareDraw();
        }
    }
    e.CurPage = nullptr;
    e.CurView = nullptr;
}

void TfrReport::ProgressStep(int pageNo)
{
    if (!ShowProgress || m_inMessages)
        return;
    auto& e = frEngine();
    std::string label = m_passCaption + "  " + std::to_string(pageNo);
    if (FinalPass && e.SecondPass)
        label += " from " + std::to_string(e.TotalPages);
    ReportUI().ProgressLabel(label);
    ProcessPendingMessages();
}

void TfrReport::ProcessPendingMessages()
{
    if (m_inMessages)
        return;
    m_inMessages = true;
    bool cancel = ReportUI().ProcessMessages();
    m_inMessages = false;
    // Only the progress window has a Cancel button.
    if (cancel && ShowProgress)
        Terminated = true;
}

bool TfrReport::RunPasses()
{
    auto& e = frEngine();
    Terminated = false;
    e.Append = false;
    e.FirstPass = false;
    e.SecondPass = false;
    FinalPass = true;
    e.PageNo = 0;
    EMFPages.Clear();
    std::string caption = "Report preparing";
    if (!Title.empty())
        caption += " - " + Title;
    if (DoublePass) {
        e.FirstPass = true;
        FinalPass = false;
        m_passCaption = "Performing 1st pass:";
    } else {
        m_passCaption = "Processing page:";
        e.TotalPages = 0;
    }
    TProgressScope progress(ShowProgress, caption, m_passCaption + "  1");
    BuildPages();
    if (e.FirstPass) {
        e.TotalPages = EMFPages.Count();
        DoublePass = false;
        if (Terminated) {
            EMFPages.Clear();
        } else {
            e.FirstPass = false;
            e.SecondPass = true;
            FinalPass = true;
            m_passCaption = "Processing page:";
            e.PageNo = 0;
            e.Append = false;
            EMFPages.Clear();
            BuildPages();
        }
        DoublePass = true;
    }
    return !Terminated;
}

void TfrReport::BuildPages()
{
    auto& e = frEngine();
    ProcessPendingMessages();
    CanRebuild = true;
    e.DocMode = 1;
    e.CurReport = this;
    e.ErrorFlag = false;
    e.ErrorText.clear();
    if (!e.SecondPass) {
        for (int i = 0; i < Pages.Count(); ++i)
            Pages[i]->Skip = false;
        // Every skip flag first: a page's bands drop "Force new page" and
        // "Breaked" by it, and a sub-report's page may come before the
        // page that shows it.
        for (int i = 0; i < Pages.Count(); ++i)
            Pages[i]->MarkSubReportPages();
        for (int i = 0; i < Pages.Count(); ++i)
            Pages[i]->InitReport();
        for (int i = 0; i < Pages.Count(); ++i)
            CollectAggregates(Pages[i]);
    } else {
        // Scripts of the first pass may have shown or hidden bands.
        for (int i = 0; i < Pages.Count(); ++i)
            for (auto& band : Pages[i]->BandStore)
                if (band->View)
                    band->View->Visible = band->StartVisible;
        // What a breaking band wrote on the first pass is gone with its
        // pages: a value is not left out for repeating it.
        for (int i = 0; i < Pages.Count(); ++i)
            for (TfrView* v : Pages[i]->Objects)
                if (auto* m = platform::component::ObjectAs<TfrMemoView>(v))
                    m->LastValue.clear();
    }
    // The final pass keeps the first pass's bands but counts its records
    // afresh, or "Current" would go on from where the first pass ended.
    for (int i = 0; i < Pages.Count(); ++i)
        Pages[i]->CurrentRecord = 0;
    ProgressStep(e.PageNo + 1);
    for (int i = 0; i < Pages.Count(); ++i) {
        TfrPage* page = Pages[i];
        CurPage = page;
        e.CurPage = page;
        if (!page->Skip) {
            page->SubReportMode = false;
            page->BuildPage();
            e.Append = false;
        }
        if (i < Pages.Count() - 1 && Pages[i + 1]->PrintToPrevPage) {
            e.PageNo = std::max(0, e.PageNo - 1);
            e.Append = true;
        } else {
            e.PageNo = EMFPages.Count();
            ProgressStep(e.PageNo + 1);
        }
        if (Terminated)
            break;
    }
    ProgressStep(e.PageNo);
    if (!e.FirstPass)
        for (int i = 0; i < Pages.Count(); ++i)
            Pages[i]->DoneReport();
}

void TfrReport::ShowPrepared()
{
    auto& e = frEngine();
    e.CurReport = this;
    e.MasterReport = this;
    e.DocMode = 1;
    if (EMFPages.Count() == 0)
        return;
    // A report read from a stream has no pages of its own yet to show there.
    if (m_preview && !HasState(platform::component::csLoading)) {
        m_preview->Connect(this);
        return;
    }
    std::string caption = "Preview";
    if (!Title.empty())
        caption += " - " + Title;
    ReportUI().ShowPreview(*this, caption);
}

void TfrReport::Show()
{
    Prepare();
    ShowPrepared();
}

// ---- forming a page

static int PageBottom(TfrPage* p)
{
    int bottom = p->BottomMargin();
    if (TfrBand* f = p->Bands[btPageFooter]; f && f->Visible())
        bottom -= f->dy;
    return bottom;
}

void TfrPage::ShowBand(TfrBand* band)
{
    if (!band)
        return;
    // A page formed inside a sub-report records its bands; the sub-report
    // view replays them beside its siblings.
    if (SubReportMode) {
        Actions.push_back({0, band});
        // The group it opens is open for the records recorded after it, as
        // drawing it would have said.
        frEngine().CurBand = band;
        band->SaveGroupValues();
        return;
    }
    band->Draw();
}

void TfrPage::ShowBandByType(int kind) { ShowBand(Bands[size_t(kind)]); }

void TfrPage::ResetRepeatedMemos(TfrBand* band)
{
    if (!band)
        return;
    for (TfrView* v : band->Objects)
        if (auto* m = platform::component::ObjectAs<TfrMemoView>(v))
            m->LastValue.clear();
}

void TfrPage::BuildPage()
{
    auto& e = frEngine();
    TfrReport* r = Report();
    if (!r->PrintIfEmpty) {
        bool empty = true;
        TfrBand* md = Bands[btMasterData];
        if (md && md->DataSet) {
            // A source that cannot even go to its first record counts as empty.
            try {
                md->DataSet->First();
                empty = md->DataSet->Eof();
            } catch (const Exception&) {
                empty = true;
            }
        }
        if (empty) {
            if (e.Append)
                e.PageNo++;
            return;
        }
    }
    if (!SubReportMode) {
        if (e.Append && e.PrevY == e.PrevBottomY) {
            e.Append = false;
            e.PageNo = r->EMFPages.Count();
        }
        CurBottomY = e.Append && e.FooterPrinted ? e.PrevBottomY : PageBottom(this);
        CurColumn = 0;
        XAdjust = LeftMargin();
        if (e.Append) {
            CurY = e.PrevY;
        } else {
            r->EMFPages.Add(this);
            e.PageNo = r->EMFPages.Count() - 1;
            CurY = TopMargin();
            ShowBandByType(btOverlay);
            ShowBandByType(btNone);
        }
        int before = r->EMFPages.Count();
        ShowBandByType(btReportTitle);
        if (r->EMFPages.Count() == before) {
            if (TfrBand* h = Bands[btPageHeader]; h && (h->Flags & flBandOnFirstPage))
                ShowBand(h);
            ColPos = CurY;
            ShowBandByType(btColumnHeader);
        }
    }
    DoLoop(1);
    if (!SubReportMode) {
        Finishing = true;
        ShowBandByType(btColumnFooter);
        TfrBand* cf = Bands[btColumnFooter];
        int cfh = cf ? cf->dy : 0;
        if (cf)
            cf->dy = 0;
        ShowBandByType(btReportSummary);
        if (cf)
            cf->dy = cfh;
        Finishing = false;
        int pageNo = e.PageNo;
        e.PrevY = CurColumn > 0 ? PageBottom(this) : CurY;
        e.PrevBottomY = CurBottomY;
        CurColumn = 0;
        XAdjust = LeftMargin();
        e.FooterPrinted = false;
        TfrBand* pf = Bands[btPageFooter];
        if (pf && ((e.PageNo == 0 && (pf->Flags & flBandOnFirstPage)) || (pf->Flags & flBandOnLastPage))) {
            uint16_t saved = pf->Flags;
            pf->Flags |= flBandOnFirstPage;
            e.FooterPrinted = true;
            FinishPages();
            pf->Flags = saved;
        }
        e.PageNo = pageNo + 1;
        LastBand = nullptr;
    }
}

void TfrPage::FinishPages()
{
    auto& e = frEngine();
    TfrReport* r = Report();
    CurColumn = 0;
    XAdjust = LeftMargin();
    TfrBand* pf = Bands[btPageFooter];
    if (e.PageNo == 0 && pf && !(pf->Flags & flBandOnFirstPage)) {
        e.PageNo = r->EMFPages.Count();
        return;
    }
    for (; e.PageNo < r->EMFPages.Count(); ++e.PageNo)
        if (!(e.Append && e.FooterPrinted))
            ShowBand(pf);
    e.PageNo = r->EMFPages.Count();
}

void TfrPage::NewPage()
{
    auto& e = frEngine();
    TfrReport* r = Report();
    r->ProgressStep(e.PageNo + 1);
    if (!Finishing)
        ShowBandByType(btColumnFooter);
    FinishPages();
    CurBottomY = PageBottom(this);
    r->EMFPages.Add(this);
    e.PageNo = r->EMFPages.Count() - 1;
    e.Append = false;
    ShowBandByType(btOverlay);
    ShowBandByType(btNone);
    CurY = TopMargin();
    ShowBandByType(btPageHeader);
    ColPos = CurY;
    ShowBandByType(btColumnHeader);
}

void TfrPage::NewColumn(TfrBand* band)
{
    if (CurColumn < std::max(Columns, 1) - 1) {
        ShowBandByType(btColumnFooter);
        CurColumn++;
        XAdjust += ColWidth + ColumnGap;
        CurY = ColPos;
        ShowBandByType(btColumnHeader);
    } else {
        NewPage();
    }
    if (Finishing)
        return;
    for (TfrBand* g = Bands[btGroupHeader]; g && g != band; g = g->Next)
        if (g->Flags & flBandRepeatHeader) {
            g->IsRepeat = true;
            ShowBand(g);
            g->IsRepeat = false;
        }
    if (band && band->DataSet && band->HeaderBand && (band->HeaderBand->Flags & flBandRepeatHeader)) {
        band->HeaderBand->IsRepeat = true;
        ShowBand(band->HeaderBand);
        band->HeaderBand->IsRepeat = false;
    }
}

void TfrPage::AddPendingBand(TfrBand* band)
{
    if (band)
        m_pending.push_back(band);
}

void TfrPage::ShowPending()
{
    std::vector<TfrBand*> pending;
    pending.swap(m_pending);
    for (TfrBand* b : pending)
        ShowBand(b);
}

void CheckCanEnd(TfrDataset& ds, TfrBand* band)
{
    // Records that nothing but a stop request ends need a Cancel button.
    TfrReport* r = band->Parent->Report();
    if (!ds.CanEnd() && !(r->ShowProgress && ReportUI().CanCancel()))
        throw Exception("Data band \"" + band->Name +
                        "\" has no end: give it SQL, a GetEOF handler or a record count");
}

void TfrPage::DoLoop(int level)
{
    static const int dataKinds[] = {btMasterData, btDetailData, btSubDetailData};
    TfrReport* r = Report();
    int deepest = 0;
    for (int l = 0; l < 3; ++l)
        if (Bands[size_t(dataKinds[l])])
            deepest = l + 1;
    for (TfrBand* b = Bands[size_t(dataKinds[level - 1])]; b && !r->Terminated; b = b->Next) {
        if (!b->DataSet)
            continue;
        TfrDataset& ds = *b->DataSet;
        CheckCanEnd(ds, b);
        ds.First();
        if (SubReportMode) {
            Actions.push_back({1, b});
        } else {
            b->Positions[0] = b->Positions[1] = 1;
            ResetRepeatedMemos(b);
        }
        for (TfrBand* g = b->FirstGroup; g; g = g->NextGroup) {
            g->Positions[0] = g->Positions[1] = 0;
            ResetRepeatedMemos(g);
        }
        if (ds.Eof())
            continue;
        for (TfrBand* g = b->FirstGroup; g; g = g->NextGroup) {
            g->Positions[0]++;
            g->Positions[1]++;
            AddPendingBand(g);
        }
        AddPendingBand(b->HeaderBand);
        if (b->FooterBand)
            b->FooterBand->ResetAggregates();
        while (!ds.Eof() && !r->Terminated) {
            AddPendingBand(b);
            bool counts = true;
            if (level < deepest) {
                DoLoop(level + 1);
                if (!m_pending.empty() && !b->PrintIfSubsetEmpty) {
                    auto it = std::find(m_pending.rbegin(), m_pending.rend(), b);
                    if (it != m_pending.rend())
                        m_pending.erase(std::next(it).base());
                    counts = false;
                } else {
                    ShowPending();
                }
            } else {
                ShowPending();
            }
            ds.Next();
            TfrBand* changed = nullptr;
            for (TfrBand* g = b->FirstGroup; g && !changed; g = g->NextGroup)
                if (ds.Eof() || !g->GroupValueSet || g->GroupCondition() != g->GroupValue.AsString())
                    changed = g;
            if (changed) {
                if (!ds.Eof())
                    ds.Prior();
                for (TfrBand* g = b->LastGroup; g && g != changed; g = g->PrevGroup) {
                    AddPendingBand(g->FooterBand);
                    g->Positions[0] = 0;
                    ResetRepeatedMemos(g);
                    if (g->FooterBand) {
                        g->FooterBand->Positions[0] = 0;
                        ResetRepeatedMemos(g->FooterBand);
                    }
                }
                AddPendingBand(changed->FooterBand);
                ShowPending();
                if (!ds.Eof()) {
                    ds.Next();
                    if ((changed->Flags & flBandNewPageAfter) && changed->Visible())
                        NewPage();
                    for (TfrBand* g = changed; g; g = g->NextGroup) {
                        g->Positions[0]++;
                        g->Positions[1]++;
                        AddPendingBand(g);
                    }
                    b->Positions[0] = 0;
                    ResetRepeatedMemos(b);
                }
            }
            if (SubReportMode) {
                Actions.push_back({2, b});
            } else if (counts) {
                CurrentRecord++;
                b->Positions[0]++;
                b->Positions[1]++;
                if (!ds.Eof() && b->NewPageAfter && b->Visible())
                    NewPage();
            }
        }
        if (!m_pending.empty())
            m_pending.pop_back();
        else
            ShowBand(b->FooterBand);
    }
}

} // namespace orv::reports
