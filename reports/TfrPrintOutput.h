#pragma once

// Where printed pages go: the printer list and the printer job. The drawing
// layer installs the real one; without it the engine cannot print.

#include <memory>
#include <string>

namespace orv::reports {

class TfrPage;
struct TfrEMFPage;

class TfrPrintOutput
{
public:
    virtual ~TfrPrintOutput() = default;
    virtual int PrinterIndex() const = 0;
    // Raises when there is no such printer.
    virtual void SetPrinterIndex(int index) = 0;
    virtual std::string PrinterName() const = 0;
    // A job; the first page is begun with the paper of `paper`.
    virtual void BeginDoc(const std::string& title, int copies, const TfrEMFPage& paper) = 0;
    // The next page, with its own paper.
    virtual void NewPage(const TfrEMFPage& paper) = 0;
    virtual void DrawPage(TfrPage& page, const TfrEMFPage& paper) = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
};

// Null until the drawing layer installs one.
TfrPrintOutput* ReportPrintOutput();
void SetReportPrintOutput(std::unique_ptr<TfrPrintOutput> output);

} // namespace orv::reports
