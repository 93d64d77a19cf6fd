#pragma once

// What the report engine needs from the screen and the printer: text
// metrics of real fonts, the progress window, the preview, the printer job.
// InstallReportViews() puts them in place of the engine's headless ones.

#include "platform/graphics/Dib.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/Printer.h"
#include "platform/print/ProgressWindow.h"
#include "reports/FrEngine.h"
#include "reports/TfrPrintOutput.h"
#include "reports/TfrReport.h"

#include <memory>
#include <vector>

namespace orv::reports {

// Widths and heights of the fonts as the page canvas draws them.
class TfrCanvasTextMetrics : public TfrTextMetrics
{
public:
    TfrCanvasTextMetrics();
    ~TfrCanvasTextMetrics() override;
    int TextWidth(const TfrFont& font, const std::string& text) override;
    int FontHeight(const TfrFont& font) override;

private:
    std::unique_ptr<platform::print::TPrintImage> m_image;
    std::unique_ptr<platform::print::TPrintCanvas> m_canvas;
};

// The paper of a prepared page for a printer.
platform::print::TPaper PaperOf(const TfrEMFPage& page);

// The engine's printer: paper information from the current printer of the
// printer list.
class TfrDevicePrinter : public TfrPrinter
{
public:
    std::string PrinterName() const override;
    // Every standard paper of the printer layer, and its sources.
    const std::vector<TfrPaperName>& PaperNames() const override;
    const std::vector<TfrPaperName>& BinNames() const override;
    void SetPrinterInfo(int& size, int& width, int& height, TPrinterOrientation& orientation, int& bin,
                        TfrPrnInfo& info) override;
    bool SetPrinterByName(const std::string& name) override;
};

// Printer jobs on the current printer of the printer list.
class TfrDevicePrintOutput : public TfrPrintOutput
{
public:
    int PrinterIndex() const override;
    void SetPrinterIndex(int index) override;
    std::string PrinterName() const override;
    void BeginDoc(const std::string& title, int copies, const TfrEMFPage& paper) override;
    void NewPage(const TfrEMFPage& paper) override;
    void DrawPage(TfrPage& page, const TfrEMFPage& paper) override;
    void EndDoc() override;
    void Abort() override;
};

// The prepared pages of a report as the preview shows them.
class TfrReportPreviewSource : public platform::print::TPreviewSource
{
public:
    explicit TfrReportPreviewSource(TfrReport& report) : m_report(report) {}
    int PageCount() override;
    void PageSize(int index, int& width, int& height) override;
    void DrawPage(int index, platform::print::TPrintCanvas& canvas, int x, int y, double scale) override;
    std::vector<platform::print::TPreviewRect> Find(int index, const std::string& text, bool matchCase) override;
    void SaveToFile(const std::string& fileName) override;
    void LoadFromFile(const std::string& fileName) override;
    void Print(int currentPage) override;
    // As the report allows.
    bool CanEditPage() override;
    bool EditPage(int index) override;

private:
    TfrReport& m_report;
};

// Error boxes, the progress window and the preview window.
class TfrWindowsUI : public TfrReportUI
{
public:
    TfrWindowsUI();
    ~TfrWindowsUI() override;
    void ShowError(const std::string& caption, const std::string& text) override;
    void ProgressBegin(const std::string& caption, const std::string& label) override;
    void ProgressLabel(const std::string& label) override;
    void ProgressEnd() override;
    bool ProcessMessages() override;
    bool CanCancel() const override;
    void ShowPreview(TfrReport& report, const std::string& caption) override;
    bool Confirm(const std::string& text, const std::string& caption) override;

    // The progress window of the innermost job running (tests press its
    // Cancel); a closed one when none runs.
    platform::print::TProgressWindow& Progress();

private:
    std::unique_ptr<platform::print::TProgressWindow> m_idle;
    // The jobs' windows, the outermost first.
    std::vector<std::unique_ptr<platform::print::TProgressWindow>> m_open;
};

// The preview window a report shows its pages in; null when none is open.
platform::print::TPreviewWindow* ReportPreview(TfrReport& report);

void InstallReportViews();
// A picture drawn into pixels on white: for PDF documents that cannot say a
// metafile's raster operations as shapes, and for showing it in a window.
bool RasterizePicture(const TfrPicture& picture, int width, int height, platform::graphics::TRgbImage& out);

} // namespace orv::reports
