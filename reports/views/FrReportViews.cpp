/*
 * Installs the report engine's desktop services: text measuring on an offscreen canvas, printer
 * setup and output through the current device, the preview window with its page source, and
 * message boxes and progress windows. Report pixels are 3.6 per millimetre, and paper sizes in
 * tenths of a millimetre are converted to them. The output is scaled to the device's dpi when
 * printing. InstallReportViews registers every service with the engine, along with the PDF
 * rasterizer.
 */
#include "reports/views/FrReportViews.h"

#include "reports/FrStream.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPdfPicture.h"
#include "reports/views/FrPopupMenus.h"
#include "reports/views/FrViewDraw.h"

#include "platform/base/Text.h"
#include "platform/print/PaperNames.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/ProgressWindow.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

namespace orv::reports {

using namespace platform::print;
using platform::component::ObjectAs;
using platform::component::TComponent;

namespace {

// Report pixels per inch: 18 to 5 mm.
constexpr double kReportDpi = 18.0 / 5 * 25.4;

// Tenths of a millimetre to report pixels: 2100 (210 mm) gives 756.
int Mm10ToReport(int mm10) { return frRound(mm10 / 10.0 * 18 / 5); }

} // namespace

// ---- metrics

TfrCanvasTextMetrics::TfrCanvasTextMetrics()
    : m_image(std::make_unique<TPrintImage>(8, 8)), m_canvas(std::make_unique<TPrintCanvas>(*m_image))
{
}

TfrCanvasTextMetrics::~TfrCanvasTextMetrics()
{
    // The canvas is released while the image it draws on still exists.
    m_canvas.reset();
}

int TfrCanvasTextMetrics::TextWidth(const TfrFont& font, const std::string& text)
{
    const TPrintFont& cur = m_canvas->Font();
    int height = -FontHeight(font);
    // The font is set again only when name, height or style differ from the current one; colour
    // plays no part in measuring.
    if (cur.Name != font.Name || cur.Height != height || cur.Style != font.Style) {
        TPrintFont f;
        f.Name = font.Name;
        f.Height = height;
        f.Style = font.Style;
        m_canvas->SetFont(f);
    }
    return m_canvas->TextWidth(text);
}

// Size 8 gives 10.67, rounded to 11. This is the same 96/72 scale as the memo painter at scale 1.
int TfrCanvasTextMetrics::FontHeight(const TfrFont& font) { return frRound(font.Size * 96.0 / 72); }

// ---- printer

TPaper PaperOf(const TfrEMFPage& page)
{
    TPaper p;
    p.Width = page.pgWidth;
    p.Height = page.pgHeight;
    p.Landscape = page.pgOr == poLandscape;
    p.Bin = page.pgBin;
    return p;
}

std::string TfrDevicePrinter::PrinterName() const { return TPrinters::Instance().Current().Name(); }

const std::vector<TfrPaperName>& TfrDevicePrinter::PaperNames() const
{
    // Built once, on first call, from the platform's list; later changes to that list are not
    // seen.
    static const std::vector<TfrPaperName> names = [] {
        std::vector<TfrPaperName> out;
        for (const TPaperName& p : platform::print::PaperNames())
            out.push_back({p.Code, p.Name, p.Width, p.Height});
        return out;
    }();
    return names;
}

const std::vector<TfrPaperName>& TfrDevicePrinter::BinNames() const
{
    static const std::vector<TfrPaperName> bins = [] {
        std::vector<TfrPaperName> out;
        for (const TBinName& b : platform::print::BinNames())
            out.push_back({b.Code, b.Name});
        return out;
    }();
    return bins;
}

void TfrDevicePrinter::SetPrinterInfo(int& size, int& width, int& height, TPrinterOrientation& orientation, int& bin,
                                      TfrPrnInfo& info)
{
    // NormalizePaper may change any of the size arguments; the caller receives the adjusted
    // values.
    NormalizePaper(size, width, height, bin);
    TPrintDevice& device = TPrinters::Instance().Current();
    TPaper paper;
    paper.Width = width;
    paper.Height = height;
    paper.Landscape = orientation == poLandscape;
    int offLeft = 0, offTop = 0;
    device.Offsets(paper, offLeft, offTop);
    // Landscape swaps the sides. Offsets come in tenths of a millimetre, like the paper, and apply
    // on both sides.
    int w = paper.Landscape ? height : width, h = paper.Landscape ? width : height;
    info.Pgw = Mm10ToReport(w);
    info.Pgh = Mm10ToReport(h);
    info.Ofx = Mm10ToReport(offLeft);
    info.Ofy = Mm10ToReport(offTop);
    info.Pw = info.Pgw - 2 * info.Ofx;
    info.Ph = info.Pgh - 2 * info.Ofy;
    // Example, A4 portrait with 5 mm offsets on a 600 dpi device: Pgw 756, Ofx 18, Pw 720. k = 600
    // / 91.44 ≈ 6.56, so PPgw is 4961 and PPw is 4724.
    double k = device.Dpi() / kReportDpi;
    info.PPgw = frRound(info.Pgw * k);
    info.PPgh = frRound(info.Pgh * k);
    info.POfx = frRound(info.Ofx * k);
    info.POfy = frRound(info.Ofy * k);
    info.PPw = frRound(info.Pw * k);
    info.PPh = frRound(info.Ph * k);
}

bool TfrDevicePrinter::SetPrinterByName(const std::string& name)
{
    int i = TPrinters::Instance().IndexOf(name);
    // An unknown name leaves the current printer selected.
    if (i < 0)
        return false;
    TPrinters::Instance().SetIndex(i);
    return true;
}

int TfrDevicePrintOutput::PrinterIndex() const { return TPrinters::Instance().Index(); }
void TfrDevicePrintOutput::SetPrinterIndex(int index) { TPrinters::Instance().SetIndex(index); }
std::string TfrDevicePrintOutput::PrinterName() const { return TPrinters::Instance().Current().Name(); }

void TfrDevicePrintOutput::BeginDoc(const std::string& title, int copies, const TfrEMFPage& paper)
{
    TPrinters::Instance().Current().BeginDoc(title, copies, PaperOf(paper));
}

void TfrDevicePrintOutput::NewPage(const TfrEMFPage& paper) { TPrinters::Instance().Current().NewPage(PaperOf(paper)); }

void TfrDevicePrintOutput::DrawPage(TfrPage& page, const TfrEMFPage& paper)
{
    TPrintDevice& device = TPrinters::Instance().Current();
    double k = device.Dpi() / kReportDpi;
    // With margins, or with no printer info, the page is drawn at the device's dpi from the
    // paper's corner.
    if (paper.UseMargins || paper.PrnInfo.Pgw <= 0) {
        // The page's coordinates are the paper's own.
        DrawPreparedPage(page, device.Canvas(), k, 0, 0);
        return;
    }
    // Without margins the whole page goes into the printable area.
    const TfrPrnInfo& i = paper.PrnInfo;
    // Here the page width is fitted to the printable width: with the figures above, kx = 4724 /
    // 756 ≈ 6.25 instead of 6.56. The same factor applies vertically.
    double kx = i.PPw > 0 ? double(i.PPw) / i.Pgw : k;
    DrawPreparedPage(page, device.Canvas(), kx, i.POfx, i.POfy);
}

void TfrDevicePrintOutput::EndDoc() { TPrinters::Instance().Current().EndDoc(); }
void TfrDevicePrintOutput::Abort() { TPrinters::Instance().Current().Abort(); }

// ---- preview source

int TfrReportPreviewSource::PageCount() { return m_report.EMFPages.Count(); }

void TfrReportPreviewSource::PageSize(int index, int& width, int& height)
{
    const TfrPrnInfo& info = m_report.EMFPages[index].PrnInfo;
    // Without printer info the size comes from the stored paper size.
    width = info.Pgw > 0 ? info.Pgw : Mm10ToReport(m_report.EMFPages[index].pgWidth);
    height = info.Pgh > 0 ? info.Pgh : Mm10ToReport(m_report.EMFPages[index].pgHeight);
}

namespace {

// Unpacking a page sets the engine's stream version to the page's; the
// preview paints while a report may be writing pages, so it is put back.
struct TKeepVersion
{
    uint8_t saved = frVersion();
    ~TKeepVersion() { frVersion() = saved; }
};

} // namespace

void TfrReportPreviewSource::DrawPage(int index, TPrintCanvas& canvas, int x, int y, double scale)
{
    TKeepVersion keep;
    TfrEMFPage& rec = m_report.EMFPages[index];
    // A page set invisible is not drawn; what was unpacked of it goes.
    if (!rec.Visible) {
        // Each page is unpacked only for the call and its objects are freed afterwards, so at most
        // one page is held at a time.
        rec.Page.reset();
        return;
    }
    TfrPage* page = m_report.EMFPages.ObjectsToPage(index);
    DrawPreparedPage(*page, canvas, scale, x, y, true);
    rec.Page.reset();
}

std::vector<TPreviewRect> TfrReportPreviewSource::Find(int index, const std::string& text, bool matchCase)
{
    std::vector<TPreviewRect> found;
    TKeepVersion keep;
    TfrEMFPage& rec = m_report.EMFPages[index];
    TfrPage* page = m_report.EMFPages.ObjectsToPage(index);
    std::string needle = matchCase ? text : platform::base::UpperCase(text);
    for (TfrView* v : page->Objects) {
        if (!ObjectAs<TfrMemoView>(v) || !v->Visible)
            continue;
        std::string all;
        // The '\1' markers are dropped and lines are joined with '\n', so a search text may span
        // lines. Without matchCase, both sides are uppercased.
        for (const auto& line : v->Memo.List().Items()) {
            for (char c : line)
                if (c != '\1')
                    all += c;
            all += '\n';
        }
        if (!matchCase)
            all = platform::base::UpperCase(all);
        if (all.find(needle) != std::string::npos)
            found.push_back({v->x, v->y, v->x + v->dx, v->y + v->dy});
    }
    rec.Page.reset();
    return found;
}

void TfrReportPreviewSource::SaveToFile(const std::string& fileName) { m_report.SavePreparedFile(fileName); }
void TfrReportPreviewSource::LoadFromFile(const std::string& fileName) { m_report.LoadPreparedFile(fileName); }

bool TfrReportPreviewSource::CanEditPage()
{
    // Not under a designer that shows the design now: the page would take
    // the place of what it edits.
    return m_report.ModifyPrepared && !DesignerShowsReport(&m_report) && PreparedPageDesigner();
}

bool TfrReportPreviewSource::EditPage(int index) { return CanEditPage() && m_report.EditPreparedPage(index); }

void TfrReportPreviewSource::Print(int currentPage)
{
    if (m_report.EMFPages.Count() == 0)
        return;
    TPrinters& printers = TPrinters::Instance();
    // Without the dialog, the prepared pages print with the report's default copies and collation.
    if (!m_report.ShowPrintDialog) {
        m_report.PrintPrepared("", m_report.DefaultCopies, m_report.DefaultCollate, 0);
        return;
    }
    TPrintDialog d;
    d.PrinterIndex = printers.Index();
    d.Copies = m_report.DefaultCopies;
    d.Collate = m_report.DefaultCollate;
    if (!d.Execute(m_report.EMFPages.Count(), currentPage))
        return;
    // If the chosen printer cannot be switched to, nothing is printed.
    if (d.PrinterIndex != printers.Index() && !m_report.ChangePrinter(printers.Index(), d.PrinterIndex))
        return;
    m_report.PrintPrepared(d.PageList(), d.Copies, d.Collate, d.OddEven);
}

// ---- windows

namespace {

// Keeps a report's preview window; owned by the report, so the window goes
// when the report does.
class TfrPreviewHolder : public TComponent
{
public:
    explicit TfrPreviewHolder(TComponent* owner) : TComponent(owner) {}
    std::unique_ptr<TPreviewWindow> Window;
};

TfrPreviewHolder* HolderOf(TfrReport& report)
{
    // The holder is found among the report's components; at most one is created for each report.
    for (int i = 0; i < report.ComponentCount(); ++i)
        if (auto* h = dynamic_cast<TfrPreviewHolder*>(report.Components(i)))
            return h;
    return nullptr;
}

} // namespace

TPreviewWindow* ReportPreview(TfrReport& report)
{
    TfrPreviewHolder* h = HolderOf(report);
    return h ? h->Window.get() : nullptr;
}

TfrWindowsUI::TfrWindowsUI() : m_idle(std::make_unique<TProgressWindow>()) {}
TfrWindowsUI::~TfrWindowsUI() = default;

void TfrWindowsUI::ShowError(const std::string& caption, const std::string& text)
{
    platform::ui::TDialogService::MessageBox(text, caption, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
}

bool TfrWindowsUI::Confirm(const std::string& text, const std::string& caption)
{
    using namespace platform::ui;
    return TDialogService::MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// A report prepared while another one prepares gets a window of its own
// over the outer one, which is there again, with its Cancel, once it ends.
void TfrWindowsUI::ProgressBegin(const std::string& caption, const std::string& label)
{
    auto window = std::make_unique<TProgressWindow>();
    window->Begin(caption, label);
    m_open.push_back(std::move(window));
}

void TfrWindowsUI::ProgressLabel(const std::string& label) { Progress().SetLabel(label); }

void TfrWindowsUI::ProgressEnd()
{
    // Ending with no progress window open does nothing.
    if (m_open.empty())
        return;
    m_open.back()->End();
    m_open.pop_back();
}

bool TfrWindowsUI::ProcessMessages() { return Progress().ProcessMessages(); }
// Cancel is offered only while a progress window is open; otherwise Progress falls back to the
// idle window.
bool TfrWindowsUI::CanCancel() const { return !m_open.empty(); }
TProgressWindow& TfrWindowsUI::Progress() { return m_open.empty() ? *m_idle : *m_open.back(); }

void TfrWindowsUI::ShowPreview(TfrReport& report, const std::string& caption)
{
    TfrPreviewHolder* h = HolderOf(report);
    if (!h)
        h = new TfrPreviewHolder(&report);
    // Each call replaces the window, so an earlier preview of the same report is destroyed.
    h->Window = std::make_unique<TPreviewWindow>(std::make_shared<TfrReportPreviewSource>(report));
    h->Window->SetCaption(caption);
    h->Window->SetButtons(unsigned(report.PreviewButtons));
    switch (report.InitialZoom) {
    case pzPageWidth: h->Window->SetZoomMode(pzmPageWidth); break;
    case pzOnePage: h->Window->SetZoomMode(pzmOnePage); break;
    case pzTwoPages: h->Window->SetZoomMode(pzmTwoPages); break;
    // Any other zoom setting opens the preview at 100 percent.
    default: h->Window->SetZoom(100); break;
    }
    if (report.ModalPreview)
        h->Window->ShowModal();
    else
        h->Window->Show();
    Progress().ProcessMessages();
}

bool RasterizePicture(const TfrPicture& picture, int width, int height, platform::graphics::TRgbImage& out)
{
    platform::print::TPrintImage image(width, height);
    {
        // The canvas lives in its own scope, so drawing is finished before the pixels are read.
        TPrintCanvas canvas(image);
        canvas.DrawMetafile(0, 0, width, height, picture.Data);
    }
    out.Width = width;
    out.Height = height;
    out.Alpha.clear();
    out.Rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int32_t c = image.Pixel(x, y);
            size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            // Pixels hold red in the low byte, then green, then blue, and are written out as RGB
            // triples. No alpha is produced.
            out.Rgb[at] = char(c & 0xFF);
            out.Rgb[at + 1] = char((c >> 8) & 0xFF);
            out.Rgb[at + 2] = char((c >> 16) & 0xFF);
        }
    return true;
}

void InstallReportViews()
{
    // Each call replaces the engine's current services with new instances.
    SetReportTextMetrics(std::make_unique<TfrCanvasTextMetrics>());
    SetReportUI(std::make_unique<TfrWindowsUI>());
    SetReportPrinter(std::make_unique<TfrDevicePrinter>());
    SetReportPrintOutput(std::make_unique<TfrDevicePrintOutput>());
    // Metafiles with raster operations reach PDF documents as pixels.
    SetPdfPictureRasterizer(RasterizePicture);
}

} // namespace orv::reports
