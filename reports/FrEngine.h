#pragma once

// The process-wide state of the report engine: one report is prepared,
// shown or printed at a time, and every part of the engine reads the current
// report, page, band and view from here.

#include "platform/base/StringList.h"
#include "platform/base/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::reports {

class TfrReport;
class TfrPage;
class TfrBand;
class TfrView;
class TfrFont;

// The engine's one rounding rule for geometry (positions, sizes, paper and
// device measures): halves go to the even neighbour, round(0.5) = 0 and
// round(1.5) = 2.
int frRound(double value);

// Text widths and heights for layout. Injectable so that layout gives the
// same pages on every machine in tests; the drawing layer installs font
// metrics of its own.
class TfrTextMetrics
{
public:
    virtual ~TfrTextMetrics() = default;
    virtual int TextWidth(const TfrFont& font, const std::string& text) = 0;
    // Height of one line of the font in report pixels (positive).
    virtual int FontHeight(const TfrFont& font) = 0;
};

// Every character advances by a fixed amount; the line height is the point
// size at 96 pixels per inch.
class TfrFixedTextMetrics : public TfrTextMetrics
{
public:
    explicit TfrFixedTextMetrics(int advance = 7) : m_advance(advance) {}
    int TextWidth(const TfrFont& font, const std::string& text) override;
    int FontHeight(const TfrFont& font) override;

private:
    int m_advance;
};

TfrTextMetrics& ReportTextMetrics();
void SetReportTextMetrics(std::unique_ptr<TfrTextMetrics> metrics);

// Everything that asks the user something during preparation and output.
class TfrReportUI
{
public:
    virtual ~TfrReportUI() = default;
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
    // The progress window: the pass runs inside it; the label changes per page.
    virtual void ProgressBegin(const std::string& caption, const std::string& label) = 0;
    virtual void ProgressLabel(const std::string& label) = 0;
    virtual void ProgressEnd() = 0;
    // Processes pending window messages; true when the user asked to cancel.
    virtual bool ProcessMessages() = 0;
    // Whether the user can cancel at all (a progress window with Cancel).
    virtual bool CanCancel() const = 0;
    // Shows prepared pages (the preview window).
    virtual void ShowPreview(TfrReport& report, const std::string& caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
};

// Records what would be shown; never waits. Tests answer cancel in advance.
class TfrHeadlessUI : public TfrReportUI
{
public:
    void ShowError(const std::string& caption, const std::string& text) override;
    void ProgressBegin(const std::string& caption, const std::string& label) override;
    void ProgressLabel(const std::string& label) override;
    void ProgressEnd() override;
    bool ProcessMessages() override;
    bool CanCancel() const override { return CancelAfterSteps >= 0; }
    void ShowPreview(TfrReport& report, const std::string& caption) override;
    // Nobody is there to say Yes unless a test does.
    bool Confirm(const std::string& text, const std::string& caption) override;

    platform::base::TStringList Log;
    bool ConfirmAnswer = false;
    std::string LastError;
    // Answer Cancel after this many message steps; -1: no Cancel button.
    int CancelAfterSteps = -1;
    int Steps = 0;
    // Stands for window messages delivered while a step processes them.
    std::function<void()> OnMessages;
};

TfrReportUI& ReportUI();
void SetReportUI(std::unique_ptr<TfrReportUI> ui);

// The designer the engine opens on one prepared page; the designer unit
// registers it. While it runs that page is the report's only designed page;
// it answers whether the page was changed. Unset: prepared pages cannot be
// edited.
using TfrPageDesigner = std::function<bool(TfrReport& report)>;
void SetPreparedPageDesigner(TfrPageDesigner designer);
const TfrPageDesigner& PreparedPageDesigner();

// Told first when a report is freed: the designer window showing it closes
// and lets go of it. Set by the designer unit.
using TfrReportFreed = std::function<void(TfrReport* report)>;
TfrReportFreed& ReportFreedHandler();

struct TfrEngineState
{
    TfrReport* CurReport = nullptr;
    TfrReport* MasterReport = nullptr;
    TfrPage* CurPage = nullptr;
    TfrBand* CurBand = nullptr;
    TfrView* CurView = nullptr;
    platform::base::TVariant CurValue;
    int DocMode = 0; // 0 design or loading, 1 output
    bool FirstPass = false;
    int TotalPages = 0;
    int PageNo = 0;
    bool Append = false;
    bool AggrCollecting = false;
    TfrBand* AggrBand = nullptr;
    std::string NameUnderResolution;
    double StartDateTime = 0;
    bool ErrorFlag = false;
    std::string ErrorText;
    int CrossColumn = 0;
    // While a cross data cell is drawn: the band of its row (its aggregates
    // are kept per column); while aggregates are collected: a cross data
    // cell is being evaluated, so its aggregates are column templates.
    TfrBand* CrossRowBand = nullptr;
    bool AggrCrossTemplate = false;
    // The last formed page's end, for a page that continues on it.
    int PrevY = 0, PrevBottomY = 0;
    bool FooterPrinted = false;
    bool SecondPass = false;
    platform::base::TStringList WorkLines;
    int TextHeight = 0;
    // The designer's selected views; a view leaves it when it is destroyed.
    std::vector<TfrView*> Selection;
};

TfrEngineState& frEngine();

// Band-kind names shown by the designer.
void InitBandTypeNames();
// The main window calls it when it closes; the engine keeps nothing to free.
void DoneReportEngine();
const std::string& BandTypeName(int kind);

} // namespace orv::reports
