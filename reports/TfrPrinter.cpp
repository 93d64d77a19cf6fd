#include "reports/TfrReport.h"

#include "reports/FrEngine.h"

#include <memory>

namespace orv::reports {

// ---- printer layer

const std::vector<TfrPaperName>& TfrPrinter::PaperNames() const
{
    static const std::vector<TfrPaperName> names = {{9, "A4", 2100, 2970},
                                                    {8, "A3", 2970, 4200},
                                                    {11, "A5", 1480, 2100},
                                                    {1, "Letter", 2159, 2794},
                                                    {5, "Legal", 2159, 3556}};
    return names;
}

const std::vector<TfrPaperName>& TfrPrinter::BinNames() const
{
    static const std::vector<TfrPaperName> bins = {{65535, "Default"}, {1, "Upper tray"}, {2, "Lower tray"}};
    return bins;
}

bool PaperSizeOf(int code, int& width, int& height)
{
    if (code == 256)
        return false;
    for (const TfrPaperName& p : ReportPrinter().PaperNames())
        if (p.Code == code) {
            width = p.Width;
            height = p.Height;
            return true;
        }
    // A4 is known to every printer layer: it is what an unusable paper becomes.
    if (code == 9) {
        width = 2100;
        height = 2970;
        return true;
    }
    return false;
}

void NormalizePaper(int& size, int& width, int& height, int& bin)
{
    // A paper the printer layer does not name keeps the size stored with
    // it (B5, A6, envelopes): A4 in its place would change the design.
    if (size != 256 && !PaperSizeOf(size, width, height) && (width <= 0 || height <= 0)) {
        size = 9;
        PaperSizeOf(9, width, height);
    }
    if (size == 256 && (width <= 0 || height <= 0)) {
        size = 9;
        PaperSizeOf(9, width, height);
    }
    if ((bin & 0xFFFF) == 0xFFFF)
        bin = 65535;
}

void TfrFakePrinter::SetPrinterInfo(int& size, int& width, int& height, TPrinterOrientation& orientation, int& bin,
                                    TfrPrnInfo& info)
{
    NormalizePaper(size, width, height, bin);
    int w = orientation == poLandscape ? height : width;
    int h = orientation == poLandscape ? width : height;
    info.Pgw = frRound(w / 10.0 * 18 / 5);
    info.Pgh = frRound(h / 10.0 * 18 / 5);
    info.Ofx = info.Ofy = Offset;
    info.Pw = info.Pgw - 2 * Offset;
    info.Ph = info.Pgh - 2 * Offset;
    // The device is four times finer than report pixels.
    info.PPgw = info.Pgw * 4;
    info.PPgh = info.Pgh * 4;
    info.POfx = info.POfy = Offset * 4;
    info.PPw = info.Pw * 4;
    info.PPh = info.Ph * 4;
}

static std::unique_ptr<TfrPrinter>& PrinterHolder()
{
    static std::unique_ptr<TfrPrinter> printer = std::make_unique<TfrFakePrinter>();
    return printer;
}

TfrPrinter& ReportPrinter() { return *PrinterHolder(); }
void SetReportPrinter(std::unique_ptr<TfrPrinter> printer) { PrinterHolder() = std::move(printer); }

} // namespace orv::reports
