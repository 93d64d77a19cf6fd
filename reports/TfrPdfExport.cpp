#include "reports/TfrPdfExport.h"

#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"

#include "platform/base/Stream.h"

#include <cstdio>
#include <vector>

namespace orv::reports {

using platform::component::ObjectAs;

namespace {

// Report pixels are 3.6 to the millimetre; PDF points 72 to the inch.
constexpr double kPt = 72.0 / 25.4 / 3.6;

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string PdfString(const std::string& s)
{
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        if (c != '\1')
            out += c;
    }
    return out + ")";
}

std::string Rgb(int32_t color)
{
    auto ch = [&](int shift) { return Num(((color >> shift) & 0xFF) / 255.0); };
    return ch(0) + " " + ch(8) + " " + ch(16);
}

std::string PageContent(TfrPage& page, double height)
{
    std::string c;
    auto y = [&](double ry) { return height - ry * kPt; };
    for (TfrView* v : page.Objects) {
        double x0 = v->x * kPt, x1 = (v->x + v->dx) * kPt, y0 = y(v->y), y1 = y(v->y + v->dy);
        if (v->FillColor != clNone && v->Typ != gtLine)
            c += Rgb(v->FillColor) + " rg " + Num(x0) + " " + Num(y1) + " " + Num(x1 - x0) + " " + Num(y0 - y1) +
                 " re f\n";
        if (v->FrameType & 15) {
            c += Rgb(v->FrameColor) + " RG " + Num(v->FrameWidth * kPt) + " w\n";
            auto line = [&](double ax, double ay, double bx, double by) {
                c += Num(ax) + " " + Num(ay) + " m " + Num(bx) + " " + Num(by) + " l S\n";
            };
            if (v->FrameType & 1)
                line(x1, y0, x1, y1);
            if (v->FrameType & 4)
                line(x0, y0, x0, y1);
            if (v->FrameType & 2)
                line(x0, y1, x1, y1);
            if (v->FrameType & 8)
                line(x0, y0, x1, y0);
        }
        auto* m = ObjectAs<TfrMemoView>(v);
        if (!m)
            continue;
        double size = m->Font.Size;
        double lineStep = (ReportTextMetrics().FontHeight(m->Font) + m->LineSpacing) * kPt;
        double ty = y0 - (m->GapY * kPt) - size;
        c += "BT /F1 " + Num(size) + " Tf " + Rgb(m->Font.Color) + " rg\n";
        for (const auto& text : m->Memo.List().Items()) {
            c += "1 0 0 1 " + Num(x0 + m->GapX * kPt) + " " + Num(ty) + " Tm " + PdfString(text) + " Tj\n";
            ty -= lineStep;
        }
        c += "ET\n";
    }
    return c;
}

} // namespace

std::string PreparedToPdf(TfrReport& report)
{
    std::vector<std::string> objects; // bodies, numbered from 1
    auto add = [&](std::string body) {
        objects.push_back(std::move(body));
        return int(objects.size());
    };
    int catalog = add("");
    int pagesObj = add("");
    int font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::vector<int> kids;
    for (int i = 0; i < report.EMFPages.Count(); ++i) {
        TfrEMFPage& rec = report.EMFPages[i];
        TfrPage* page = report.EMFPages.ObjectsToPage(i);
        // The paper itself, from its size in tenths of a millimetre.
        double pw = rec.pgWidth / 254.0 * 72, ph = rec.pgHeight / 254.0 * 72;
        double w = rec.pgOr == poLandscape ? ph : pw, h = rec.pgOr == poLandscape ? pw : ph;
        std::string content = PageContent(*page, h);
        int stream = add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        kids.push_back(add("<< /Type /Page /Parent " + std::to_string(pagesObj) + " 0 R /MediaBox [0 0 " + Num(w) +
                           " " + Num(h) + "] /Resources << /Font << /F1 " + std::to_string(font) +
                           " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R >>"));
        rec.Page.reset();
    }
    std::string kidList;
    for (int k : kids)
        kidList += std::to_string(k) + " 0 R ";
    objects[size_t(catalog - 1)] = "<< /Type /Catalog /Pages " + std::to_string(pagesObj) + " 0 R >>";
    objects[size_t(pagesObj - 1)] =
        "<< /Type /Pages /Kids [" + kidList + "] /Count " + std::to_string(kids.size()) + " >>";
    int info = add("<< /Title " + PdfString(report.Title) + " /Producer (Orvenda) >>");
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        out += buf;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(catalog) +
           " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void SavePreparedPdf(TfrReport& report, const std::string& fileName)
{
    platform::base::WriteStringToFile(fileName, PreparedToPdf(report));
}

} // namespace orv::reports
