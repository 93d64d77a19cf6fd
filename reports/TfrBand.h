#pragma once

#include "reports/TfrReport.h"
#include "reports/TfrBandView.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::reports {

class TfrDataset;

// A band at preparation time: built from its band view, chained with the
// bands of its kind, holding the views that lie on it.
class TfrBand
{
public:
    TfrBand(int kind, TfrPage* page);
    ~TfrBand();

    TfrPage* Parent;
    TfrBandView* View = nullptr;
    uint16_t Flags = 0;
    TfrBand *Next = nullptr, *Prev = nullptr;
    TfrBand *FirstGroup = nullptr, *LastGroup = nullptr;
    TfrBand *NextGroup = nullptr, *PrevGroup = nullptr;
    TfrBand* Child = nullptr;
    TfrBand* AggrBand = nullptr;
    TfrBand *HeaderBand = nullptr, *FooterBand = nullptr, *DataBand = nullptr, *LastBand = nullptr;
    int Positions[2] = {0, 0}; // line within the group, line overall
    platform::base::TVariant GroupValue;
    bool GroupValueSet = false;
    TfrVariables Values;
    // Records added into each AVG slot since its footer last reset it: one
    // count per slot, as each footer resets only its own slots.
    std::map<std::string, int> AvgCounts;
    bool IsRepeat = false;
    int CalculatedHeight = -1;
    int CurColumn = 1, SaveXAdjust = 0;
    int MaxCrossRecords = 0;
    TStringConditionEvent* OnGetCondition = nullptr;
    int x = 0, y = 0, dx = 0, dy = 0, maxdy = 0;
    int Typ;
    std::string Name;
    // The view's own flag, read when it is needed: a script may show or hide
    // a band while the pages are built.
    bool Visible() const { return !View || View->Visible; }
    // The view's flag when the band was built: the final pass of a double
    // pass starts from it again.
    bool StartVisible = true;
    std::vector<TfrView*> Objects;
    std::unique_ptr<TfrDataset> DataSet;
    bool PrintIfSubsetEmpty = false, NewPageAfter = false, Stretched = false, Breaked = false,
         PrintChildIfInvisible = false;
    std::vector<TfrView*> CrossCells; // views of this band that lie on a cross band

    bool HasCross() const;
    // Shows the band; true when it did not fit.
    bool Draw();
    // The header and the headers after it keep the condition they were shown with.
    void SaveGroupValues();
    void DoDraw();
    int CalcHeight();
    int StretchHeight();
    // column 0: the band's own aggregates; above 0: those kept for that
    // cross-tab column (made from the column templates on first use).
    void DoAggregate(int column = 0);
    void ResetAggregates();
    std::string GroupCondition();
    // The band's own line counter, or its chain's first band's for a band
    // without records.
    int LineNo(int which) const;

private:
    void DrawObjects();
    void DrawBreaked();
    void DrawCross();
    bool DrawSubReports(size_t from);
    bool CheckPageBreak(int top, int height, bool pageBreak);
    void DrawObject(TfrView* view, int dxOffset = 0);
    bool m_advanced = false;
    // Draw has just opened a new page for the band: one is enough, even
    // when the band is taller than that page too.
    bool m_onNewPage = false;
    // Sub-reports of this band under replay: kept when the band lies on a
    // page that is itself a sub-report and hands its page break to the
    // replay outside, which shows the band again to go on with them.
    struct TSubRun
    {
        TfrSubReportView* View;
        TfrPage* Page;
        bool Done = false;
    };
    std::vector<TSubRun> m_subRuns;
    // Views still to show a page that a run of this band is showing.
    std::vector<TfrSubReportView*> m_subPending;
    // Takes the next views of m_subPending, one per page, and forms their
    // pages.
    std::vector<TSubRun> StartSubRuns();
    bool m_subResume = false, m_handedOver = false;
};

// Refuses records that nothing but a stop request could end when the user
// has no Cancel to give.
void CheckCanEnd(TfrDataset& ds, TfrBand* band);
// Records the error of a failed calculation as the report's error and stops it.
void ReportCalcError(const std::exception& error);

// The data band whose records field names in expressions refer to.
TfrBand* CurrentDataBand();

} // namespace orv::reports
