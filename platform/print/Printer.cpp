/*
 * Implements the three device kinds and the list that holds them. The PDF and system devices each
 * build an output object, a QPainter on it and a TPrintCanvas on that painter in BeginDoc, and
 * tear them down in reverse order in EndDoc; Canvas raises when nothing is open. The image device
 * appends a job on each BeginDoc and a fresh image on each page. TPrinters is a single shared list
 * with the PDF device first, then the system printers; it tracks the current index.
 */
#include "platform/print/Printer.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace orv::platform::print {

using base::Exception;

namespace {

// Tenths of a millimetre become millimetres: 2100 x 2970 gives 210 x 297 mm. ExactMatch keeps that
// size instead of snapping to a standard one, and zero margins place page coordinate 0 at the
// sheet's corner.
QPageLayout LayoutOf(const TPaper& paper)
{
    QPageSize size(QSizeF(paper.Width / 10.0, paper.Height / 10.0), QPageSize::Millimeter, {},
                   QPageSize::ExactMatch);
    return QPageLayout(size, paper.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

std::string Utf8Of(const std::string& s) { return base::ToUtf8(s); }

} // namespace

// By default a device prints to the paper's edge.
void TPrintDevice::Offsets(const TPaper&, int& left, int& top) const { left = top = 0; }

// ---- PDF

struct TPdfDevice::Impl
{
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<TPrintCanvas> canvas;
};

TPdfDevice::TPdfDevice() : m(std::make_unique<Impl>()) {}
TPdfDevice::~TPdfDevice() = default;

void TPdfDevice::BeginDoc(const std::string& title, int, const TPaper& paper)
{
    std::string file = FileName;
    if (file.empty()) {
        ui::TFileDialogOptions o;
        o.title = "Save as PDF";
        o.filter = "PDF files (*.pdf)|*.pdf";
        o.defaultExt = "pdf";
        if (!ui::TDialogService::SaveFile(o, file))
            base::Abort();
    }
    m->writer = std::make_unique<QPdfWriter>(QString::fromStdString(os::NativePath(file)));
    // The writer's resolution is tied to Dpi, so canvas pixels are 600 per inch.
    m->writer->setResolution(int(Dpi()));
    m->writer->setTitle(QString::fromStdString(Utf8Of(title)));
    m->writer->setCreator("Orvenda");
    m->writer->setPageLayout(LayoutOf(paper));
    m->painter = std::make_unique<QPainter>();
    // On failure both objects are released before raising, so Canvas keeps raising and a later
    // EndDoc has nothing to end.
    if (!m->painter->begin(m->writer.get())) {
        m->painter.reset();
        m->writer.reset();
        throw Exception("Cannot write the PDF file " + file);
    }
    // The canvas borrows the painter, so it must go before the painter does.
    m->canvas = std::make_unique<TPrintCanvas>(m->painter.get());
}

void TPdfDevice::NewPage(const TPaper& paper)
{
    // The layout is set before newPage so that the new page gets this paper.
    m->writer->setPageLayout(LayoutOf(paper));
    m->writer->newPage();
}

TPrintCanvas& TPdfDevice::Canvas()
{
    if (!m->canvas)
        throw Exception("The printer has no open document");
    return *m->canvas;
}

void TPdfDevice::EndDoc()
{
    // Teardown order: canvas, then painter end, which finishes the output, then the writer.
    m->canvas.reset();
    if (m->painter)
        m->painter->end();
    m->painter.reset();
    m->writer.reset();
}

void TPdfDevice::Abort() { EndDoc(); }

// ---- system printer

struct TSystemPrinterDevice::Impl
{
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<TPrintCanvas> canvas;
};

TSystemPrinterDevice::TSystemPrinterDevice(std::string name) : m_name(std::move(name)), m(std::make_unique<Impl>())
{
}

TSystemPrinterDevice::~TSystemPrinterDevice() = default;

// Before any job is open, the resolution is reported as 600.
double TSystemPrinterDevice::Dpi() const { return m->printer ? m->printer->resolution() : 600; }

void TSystemPrinterDevice::Offsets(const TPaper& paper, int& left, int& top) const
{
    // A temporary printer is used because no job need be open. The larger of the paint-rect corner
    // and the minimum margin, in mm times 10, is rounded to tenths: 4.23 mm gives 42.
    QPrinter probe(QPrinterInfo::printerInfo(QString::fromStdString(m_name)), QPrinter::HighResolution);
    probe.setPageLayout(LayoutOf(paper));
    QRectF paint = probe.pageLayout().paintRect(QPageLayout::Millimeter);
    QMarginsF min = probe.pageLayout().minimumMargins();
    left = int(std::lround(std::max(paint.left(), min.left()) * 10));
    top = int(std::lround(std::max(paint.top(), min.top()) * 10));
}

void TSystemPrinterDevice::BeginDoc(const std::string& title, int copies, const TPaper& paper)
{
    m->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(QString::fromStdString(m_name)),
                                            QPrinter::HighResolution);
    m->printer->setDocName(QString::fromStdString(title));
    m->printer->setCopyCount(std::max(1, copies));
    // Full-page mode measures coordinates from the paper's corner, not from the printable area,
    // which is why Offsets reports the margin.
    m->printer->setFullPage(true);
    m->printer->setPageLayout(LayoutOf(paper));
    m->painter = std::make_unique<QPainter>();
    if (!m->painter->begin(m->printer.get())) {
        m->painter.reset();
        m->printer.reset();
        throw Exception("Printer selected is not valid");
    }
    m->canvas = std::make_unique<TPrintCanvas>(m->painter.get());
}

void TSystemPrinterDevice::NewPage(const TPaper& paper)
{
    m->printer->setPageLayout(LayoutOf(paper));
    m->printer->newPage();
}

TPrintCanvas& TSystemPrinterDevice::Canvas()
{
    if (!m->canvas)
        throw Exception("The printer has no open document");
    return *m->canvas;
}

void TSystemPrinterDevice::EndDoc()
{
    m->canvas.reset();
    if (m->painter)
        m->painter->end();
    m->painter.reset();
    m->printer.reset();
}

void TSystemPrinterDevice::Abort()
{
    // The queued job is cancelled before the painter and printer are torn down.
    if (m->printer)
        m->printer->abort();
    EndDoc();
}

// ---- images

TImagePrintDevice::TImagePrintDevice(std::string name, double dpi) : m_name(std::move(name)), m_dpi(dpi) {}
TImagePrintDevice::~TImagePrintDevice() = default;

void TImagePrintDevice::StartPage(const TPaper& paper)
{
    m_canvas.reset();
    // Tenths of a millimetre divided by 254 gives inches, times dpi gives pixels: 2100 at 96 dpi
    // is 793.7, which rounds to 794; the result is at least 1.
    auto px = [&](int mm10) { return std::max(1, int(std::lround(mm10 / 254.0 * m_dpi))); };
    // The sheet as it lies: a landscape page is its paper turned.
    int w = px(paper.Landscape ? paper.Height : paper.Width), h = px(paper.Landscape ? paper.Width : paper.Height);
    // Pages go into the last job, the one BeginDoc appended.
    auto& job = Jobs.back();
    job.Papers.push_back(paper);
    // Papers and Pages grow together, so index i of each describes the same page.
    job.Pages.push_back(std::make_unique<TPrintImage>(w, h));
    m_canvas = std::make_unique<TPrintCanvas>(*job.Pages.back());
}

void TImagePrintDevice::BeginDoc(const std::string& title, int copies, const TPaper& paper)
{
    // Each job is added as a new entry, and earlier jobs are kept.
    Jobs.push_back({});
    Jobs.back().Title = title;
    Jobs.back().Copies = copies;
    m_open = true;
    StartPage(paper);
}

void TImagePrintDevice::NewPage(const TPaper& paper) { StartPage(paper); }

TPrintCanvas& TImagePrintDevice::Canvas()
{
    if (!m_canvas)
        throw Exception("The printer has no open document");
    return *m_canvas;
}

void TImagePrintDevice::EndDoc()
{
    m_canvas.reset();
    m_open = false;
}

void TImagePrintDevice::Abort()
{
    // The pages drawn so far stay in the job, which is only flagged as aborted.
    if (!Jobs.empty())
        Jobs.back().Aborted = true;
    EndDoc();
}

// ---- the list

TPrinters::TPrinters() { Refresh(); }

TPrinters& TPrinters::Instance()
{
    static TPrinters printers;
    return printers;
}

void TPrinters::Refresh()
{
    // Rebuilding discards any added devices and the PDF device's FileName, and makes the PDF
    // device current unless a default printer matches.
    m_devices.clear();
    m_devices.push_back(std::make_unique<TPdfDevice>());
    m_index = 0;
    QString def = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        m_devices.push_back(std::make_unique<TSystemPrinterDevice>(name.toStdString()));
        if (name == def)
            m_index = Count() - 1;
    }
}

std::string TPrinters::Name(int index) const
{
    // An index outside the list gives an empty name rather than raising.
    return index >= 0 && index < Count() ? m_devices[size_t(index)]->Name() : std::string();
}

int TPrinters::IndexOf(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_devices[size_t(i)]->Name() == name)
            return i;
    return -1;
}

void TPrinters::SetIndex(int index)
{
    if (index < 0 || index >= Count())
        throw Exception("Printer selected is not valid");
    m_index = index;
}

TPrintDevice& TPrinters::Current() { return *m_devices[size_t(m_index)]; }

void TPrinters::Add(std::unique_ptr<TPrintDevice> device)
{
    // A device with the same name is replaced in place and keeps its position in the list.
    int at = IndexOf(device->Name());
    if (at >= 0) {
        m_devices[size_t(at)] = std::move(device);
        m_index = at;
        return;
    }
    m_devices.push_back(std::move(device));
    m_index = Count() - 1;
}

// The cast relies on the first entry being the PDF device that Refresh puts there.
TPdfDevice& TPrinters::Pdf() { return static_cast<TPdfDevice&>(*m_devices.front()); }

} // namespace orv::platform::print
