/*
 * Holds the report engine's process-wide parts: the text metrics, the UI for errors, progress,
 * previews and confirmations, the prepared page designer, the freed-report handler, the engine
 * state and the band type names. Each lives in a function-local static made on first use, and most
 * can be replaced through a setter. The defaults are fixed-width metrics and a headless UI that
 * logs instead of showing anything. InitBandTypeNames fills the names that BandTypeName returns.
 */
#include "reports/FrEngine.h"

#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"

#include <array>
#include <cmath>

namespace orv::reports {

// Rounds in the current rounding mode; under the default, halves go to even, so 2.5 gives 2 and
// 3.5 gives 4.
int frRound(double value) { return static_cast<int>(std::nearbyint(value)); }

int TfrFixedTextMetrics::TextWidth(const TfrFont&, const std::string& text)
{
    // Every character has the same advance and the font is ignored: five characters with an
    // advance of 7 give 35.
    return m_advance * static_cast<int>(text.size());
}

int TfrFixedTextMetrics::FontHeight(const TfrFont& font)
{
    // Converts points to pixels at 96 per inch: 10 points is 13.33, giving 13.
    return frRound(font.Size * 96.0 / 72);
}

static std::unique_ptr<TfrTextMetrics>& MetricsHolder()
{
    static std::unique_ptr<TfrTextMetrics> metrics = std::make_unique<TfrFixedTextMetrics>();
    return metrics;
}

TfrTextMetrics& ReportTextMetrics() { return *MetricsHolder(); }
void SetReportTextMetrics(std::unique_ptr<TfrTextMetrics> metrics) { MetricsHolder() = std::move(metrics); }

void TfrHeadlessUI::ShowError(const std::string& caption, const std::string& text)
{
    LastError = text;
    Log.Add(caption + ": " + text);
}

void TfrHeadlessUI::ProgressBegin(const std::string& caption, const std::string& label)
{
    Log.Add("progress " + caption + " | " + label);
}

void TfrHeadlessUI::ProgressLabel(const std::string& label) { Log.Add("label " + label); }
void TfrHeadlessUI::ProgressEnd() { Log.Add("progress end"); }

bool TfrHeadlessUI::ProcessMessages()
{
    ++Steps;
    if (OnMessages)
        OnMessages();
    // Returns true, meaning cancel, once Steps passes CancelAfterSteps. With 2, the third call
    // cancels, and a negative value never cancels.
    return CancelAfterSteps >= 0 && Steps > CancelAfterSteps;
}

void TfrHeadlessUI::ShowPreview(TfrReport& report, const std::string& caption)
{
    Log.Add("preview " + caption + " " + std::to_string(report.EMFPages.Count()));
}

bool TfrHeadlessUI::Confirm(const std::string& text, const std::string& caption)
{
    Log.Add("confirm " + caption + ": " + text);
    // No question is shown; the preset answer is returned.
    return ConfirmAnswer;
}

static std::unique_ptr<TfrReportUI>& UIHolder()
{
    static std::unique_ptr<TfrReportUI> ui = std::make_unique<TfrHeadlessUI>();
    return ui;
}

TfrReportUI& ReportUI() { return *UIHolder(); }
void SetReportUI(std::unique_ptr<TfrReportUI> ui) { UIHolder() = std::move(ui); }

static TfrPageDesigner& PageDesignerHolder()
{
    static TfrPageDesigner designer;
    return designer;
}

void SetPreparedPageDesigner(TfrPageDesigner designer) { PageDesignerHolder() = std::move(designer); }
const TfrPageDesigner& PreparedPageDesigner() { return PageDesignerHolder(); }

TfrReportFreed& ReportFreedHandler()
{
    static TfrReportFreed handler;
    return handler;
}

TfrEngineState& frEngine()
{
    static TfrEngineState state;
    return state;
}

static std::array<std::string, 23>& BandNames()
{
    static std::array<std::string, 23> names;
    return names;
}

void InitBandTypeNames()
{
    BandNames() = {"Report title",     "Report summary",  "Page header",     "Page footer",   "Master header",
                   "Master data",      "Master footer",   "Detail header",   "Detail data",   "Detail footer",
                   "Subdetail header", "Subdetail data",  "Subdetail footer", "Overlay",      "Column header",
                   "Column footer",    "Group header",    "Group footer",    "Cross header",  "Cross data",
                   "Cross footer",     "Child",           "None"};
}

void DoneReportEngine() {}

const std::string& BandTypeName(int kind)
{
    static const std::string empty;
    // Any kind outside 0..22 gives an empty string, and so does every kind until InitBandTypeNames
    // has run.
    return kind >= 0 && kind < 23 ? BandNames()[size_t(kind)] : empty;
}

} // namespace orv::reports
