/*
 * Prints a report's prepared pages through the print output that the drawing layer installs, and
 * switches that output's printer. PrintPrepared stores the page range, copies, collation and
 * odd/even choice, points the engine at this report, and detaches an embedded preview that has no
 * pages to show, reconnecting it on every exit. It may wrap the job in a progress display, then
 * calls PrintPages. PrintPages filters the pages, opens one document on the first page it prints,
 * and ends or aborts that document. ChangePrinter selects another printer and goes back to the old
 * one if the new one is rejected.
 */
#include "reports/TfrPrintOutput.h"

#include "reports/FrEngine.h"
#include "reports/TfrPreview.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"

#include <algorithm>

namespace orv::reports {

using platform::base::Exception;

static std::unique_ptr<TfrPrintOutput>& OutputHolder()
{
    // One output for the whole process; SetReportPrintOutput replaces it, and the unique_ptr
    // destroys the previous one.
    static std::unique_ptr<TfrPrintOutput> output;
    return output;
}

TfrPrintOutput* ReportPrintOutput() { return OutputHolder().get(); }
void SetReportPrintOutput(std::unique_ptr<TfrPrintOutput> output) { OutputHolder() = std::move(output); }

bool TfrReport::PrintPrepared(const std::string& pages, int copies, bool collate, int oddEven)
{
    auto& e = frEngine();
    e.CurReport = this;
    e.MasterReport = this;
    Terminated = false;
    m_printPages = pages;
    m_printCopies = copies;
    m_printCollate = collate;
    m_printOddEven = oddEven;
    // Without pages the embedded preview shows none while the job runs.
    TfrPreview* detached = m_preview && EMFPages.Count() == 0 && m_preview->Report() == this ? m_preview : nullptr;
    if (detached)
        detached->Connect(nullptr);
    struct TReconnect
    {
        TfrReport* report;
        TfrPreview* preview;
        ~TReconnect()
        {
            // Unless the control went meanwhile.
            if (preview && report->Preview() == preview)
                preview->Connect(report);
        }
    } reconnect{this, detached};
    // Without progress, PrintPages runs directly; the result is false when Terminated was set
    // during the job, as Release does.
    if (!ShowProgress) {
        PrintPages();
        return !Terminated;
    }
    std::string caption = "Report preparing";
    if (!Title.empty())
        caption += " - " + Title;
    m_passCaption = "Printing page:";
    ReportUI().ProgressBegin(caption, m_passCaption);
    // TEnd closes the progress display even when PrintPages throws.
    struct TEnd
    {
        ~TEnd() { ReportUI().ProgressEnd(); }
    } end;
    PrintPages();
    return !Terminated;
}

void TfrReport::PrintPages()
{
    TfrPrintOutput* out = ReportPrintOutput();
    if (!out)
        throw Exception("There is no printer to print on");
    std::vector<int> list = PrintPageList(m_printPages);
    // A blank or all-space range means every page, and the parsed list is then not consulted.
    bool all = m_printPages.find_first_not_of(' ') == std::string::npos;
    // A copy count below 1 still prints once.
    int copies = std::max(1, m_printCopies);
    std::string title = Title.empty() ? "Untitled" : Title;
    OnPrintReport();
    bool begun = false;
    auto& e = frEngine();
    e.DocMode = 1;
    // Collated: the whole range once per copy; else the device makes the copies.
    int rounds = m_printCollate ? copies : 1;
    // A page that cannot be unpacked or drawn ends the job: the device
    // must not be left with an open document.
    try {
        for (int round = 0; round < rounds && !Terminated; ++round) {
            for (int i = 0; i < EMFPages.Count() && !Terminated; ++i) {
                int no = i + 1;
                if (!all && std::find(list.begin(), list.end(), no) == list.end())
                    continue;
                // oddEven 1 keeps odd page numbers, 2 keeps even ones, and any other value keeps
                // all; with range "1-4" and oddEven 2, pages 2 and 4 print.
                if ((m_printOddEven == 1 && no % 2 == 0) || (m_printOddEven == 2 && no % 2 == 1))
                    continue;
                TfrEMFPage& rec = EMFPages[i];
                if (!begun) {
                    // Collated, the device gets one copy and the outer loop repeats the range (3
                    // copies give 1,2,3,1,2,3); uncollated, rounds is 1 and the device gets the
                    // copy count.
                    out->BeginDoc(title, m_printCollate ? 1 : copies, rec);
                    begun = true;
                } else {
                    // A page of other paper starts on a sheet of that paper.
                    out->NewPage(rec);
                }
                TfrPage* page = EMFPages.ObjectsToPage(i);
                e.CurPage = page;
                out->DrawPage(*page, rec);
                e.CurPage = nullptr;
                // The page object held in the record is dropped once drawn.
                rec.Page.reset();
                ProgressStep(no);
            }
        }
    } catch (...) {
        e.CurPage = nullptr;
        if (begun)
            out->Abort();
        throw;
    }
    // No page passed the range and odd/even filters, so no document was opened and there is
    // nothing to end.
    if (!begun)
        return;
    if (Terminated)
        out->Abort();
    else
        out->EndDoc();
}

bool TfrReport::ChangePrinter(int oldIndex, int newIndex)
{
    TfrPrintOutput* out = ReportPrintOutput();
    // Kept so the name can be restored when the new index is rejected.
    std::string oldName = PrinterName;
    try {
        if (!out)
            throw Exception("There is no printer to print on");
        out->SetPrinterIndex(newIndex);
        PrinterName = out->PrinterName();
        // Each page's paper is fitted again against the newly selected printer.
        ReapplyPaper();
        return true;
    } catch (const Exception&) {
        ReportUI().ShowError("Error", "Printer selected is not valid");
        if (out) {
            try {
                // A failure to restore the old index is swallowed, so the method still returns
                // false with the old name.
                out->SetPrinterIndex(oldIndex);
            } catch (const Exception&) {
                // the old printer is gone as well; the name still goes back
            }
        }
        PrinterName = oldName;
        return false;
    }
}

} // namespace orv::reports
