// Prepared reports of older files, whose pages are pictures: each page
// becomes a prepared page with one picture view over its printable area.
// The paper of a page reads alike in both layouts.

#include "reports/FrStream.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"

namespace orv::reports {

using platform::base::Exception;

int32_t TfrEMFPages::ReadPageCount(TStream& s)
{
    int32_t count = ReadI32(s);
    // The count must be non-negative and no larger than the stream size, so a corrupt count fails
    // before any page is allocated.
    if (count < 0 || count > s.Size())
        throw Exception("Invalid prepared report");
    return count;
}

int32_t TfrEMFPages::ReadPaper(TStream& s, TfrEMFPage& p)
{
    // The first value is the stream offset where the next page starts; size, width, height and
    // orientation follow, with both dimensions range-checked.
    int32_t next = ReadI32(s);
    p.pgSize = int16_t(ReadU16(s));
    p.pgWidth = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "paper width");
    p.pgHeight = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "paper height");
    p.pgOr = ReadU8(s);
    if (p.pgOr > poLandscape)
        InvalidReportValue("page orientation", std::to_string(p.pgOr));
    return next;
}

void TfrEMFPages::CheckNextPage(TStream& s, int32_t next)
{
    // The next offset may not lie before the current position or past the end, so next minus
    // position is a valid byte count for the page's picture.
    if (next < s.Position() || next > s.Size())
        throw Exception("Invalid prepared report");
}

void TfrEMFPages::ApplyPaper(TfrEMFPage& p)
{
    int size = p.pgSize, w = p.pgWidth, h = p.pgHeight, bin = p.pgBin;
    auto orientation = TPrinterOrientation(p.pgOr);
    ReportPrinter().SetPrinterInfo(size, w, h, orientation, bin, p.PrnInfo);
}


void TfrEMFPages::LoadMetafileLayout(TStream& s, int64_t base, TPageList& pages)
{
    s.SetPosition(base);
    // The printer list is in the old string format of those files.
    frVersion() = 0;
    platform::base::TStringList lines;
    ReadFrStrings(s, lines);
    frVersion() = frCurrentVersion;
    if (m_report && lines.Count() > 0)
        m_report->SetPrinterTo(lines[0]);
    int32_t count = ReadPageCount(s);
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<TfrEMFPage>();
        int32_t next = ReadPaper(s, *p);
        p->UseMargins = ReadU8(s) != 0;
        CheckNextPage(s, next);
        ApplyPaper(*p);

        // Each page becomes one stretched picture view over the printable area, written as a
        // version byte, the gtPicture tag and the view's record.
        TfrPictureView view(nullptr);
        view.SetBounds(p->PrnInfo.Ofx, p->PrnInfo.Ofy, p->PrnInfo.Pw, p->PrnInfo.Ph);
        view.Flags = flStretched;
        std::string bytes(size_t(next - s.Position()), '\0');
        if (!bytes.empty())
            s.ReadBuffer(bytes.data(), int64_t(bytes.size()));
        std::string page = "Page " + std::to_string(i + 1);
        if (!bytes.empty()) {
            try {
                view.Picture.LoadFromBytes(std::move(bytes));
            } catch (const Exception& e) {
                // Load errors are raised again with the one-based page number in front, as in
                // "Page 3: " followed by the message.
                throw Exception(page + ": " + e.what());
            }
        }
        WriteU8(p->Stream, frCurrentVersion);
        WriteU8(p->Stream, gtPicture);
        view.SaveToStream(p->Stream);
        // The stream seeks to the stored offset, so each page is read from its own start.
        s.SetPosition(next);
        pages.push_back(std::move(p));
    }
}

} // namespace orv::reports
