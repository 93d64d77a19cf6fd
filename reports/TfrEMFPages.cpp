/*
 * Keeps a report's prepared pages as compact records: each holds a page's paper settings and a
 * memory stream of its serialized views, led by a version byte. ObjectsToPage unpacks a record
 * into a live TfrPage owned by the record, and PageToObjects writes an unpacked page's views back
 * into the stream. SaveToStream and LoadFromStream move the whole list to and from a file, each
 * page record starting with the position of the next. Reading sets the shared frVersion so the
 * view loaders know which format the records are in.
 */
#include "reports/TfrReport.h"

#include "reports/FrStream.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrView.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <algorithm>

namespace orv::reports {

using namespace platform::component;
using platform::base::Exception;
using platform::base::TMemoryStream;

// ---- TfrEMFPages

std::unique_ptr<TfrEMFPage> TfrEMFPages::MakeRecord(TfrPage* page)
{
    // A new record carries no views: its stream holds only the current version byte, which
    // ObjectsToPage reads first.
    auto r = std::make_unique<TfrEMFPage>();
    r->pgSize = int16_t(page->pgSize);
    r->pgWidth = page->pgWidth;
    r->pgHeight = page->pgHeight;
    r->pgOr = uint8_t(page->pgOr);
    r->pgBin = page->pgBin;
    r->UseMargins = page->UseMargins;
    r->pgMargins = page->pgMargins;
    r->PrnInfo = page->PrnInfo;
    WriteU8(r->Stream, frCurrentVersion);
    return r;
}

void TfrEMFPages::Add(TfrPage* page) { m_pages.push_back(MakeRecord(page)); }

void TfrEMFPages::Insert(int index, TfrPage* page)
{
    // An out-of-range index is clamped, so -1 inserts at the front and an index past the end
    // appends.
    m_pages.insert(m_pages.begin() + std::clamp(index, 0, Count()), MakeRecord(page));
}

void TfrEMFPages::Delete(int index) { m_pages.erase(m_pages.begin() + index); }

TfrPage* TfrEMFPages::ObjectsToPage(int index)
{
    TfrEMFPage& r = *m_pages.at(size_t(index));
    // A page unpacked earlier from this record is dropped before the stream is read again, so its
    // edits are lost unless PageToObjects wrote them back.
    r.Page.reset();
    auto page = std::make_unique<TfrPage>(nullptr);
    page->pgSize = r.pgSize;
    page->pgWidth = r.pgWidth;
    page->pgHeight = r.pgHeight;
    page->pgOr = TPrinterOrientation(r.pgOr);
    page->pgBin = r.pgBin;
    page->pgMargins = r.pgMargins;
    page->UseMargins = r.UseMargins;
    page->PrnInfo = r.PrnInfo;
    TMemoryStream& s = r.Stream;
    s.SetPosition(0);
    if (s.Size() > 0) {
        // The version read is the one the records below are in.
        frVersion() = ReadU8(s);
        while (s.Position() < s.Size()) {
            uint8_t kind = ReadU8(s);
            std::string className;
            // Add-in views are created by class name, stored after their kind byte; other kinds
            // need only the byte.
            if (kind == gtAddIn)
                className = ReadFrString(s);
            TfrView* v = CreateViewByKind(kind, className, nullptr);
            // An unknown kind stops the read with an exception; the record's earlier Page is
            // already gone by then.
            if (!v)
                throw Exception("Invalid prepared page: object kind " + std::to_string(kind));
            v->ParentPage = page.get();
            page->Objects.push_back(v);
            v->LoadFromStream(s);
            // A page file whose picture cannot be read is refused, naming it.
            if (auto* pic = ObjectAs<TfrPictureView>(v))
                pic->Picture.Check(pic->PictureLabel());
            if (auto* m = ObjectAs<TfrMemoView>(v); m && m->AutoWidthOutput())
                m->FitAutoWidth(m->Memo.List());
        }
    }
    // The record owns the page; the raw pointer returned stays valid until this record's Page is
    // reset or replaced.
    r.Page = std::move(page);
    return r.Page.get();
}

void TfrEMFPages::PageToObjects(int index)
{
    TfrEMFPage& r = *m_pages.at(size_t(index));
    // A record never unpacked keeps its stream as it is.
    if (!r.Page)
        return;
    r.Stream.Clear();
    WriteU8(r.Stream, frCurrentVersion);
    for (TfrView* v : r.Page->Objects) {
        WriteU8(r.Stream, v->Typ);
        if (v->Typ == gtAddIn)
            WriteFrString(r.Stream, v->ClassName());
        v->Memo1.List() = v->Memo.List();
        v->SaveToStream(r.Stream);
    }
}

void TfrEMFPages::SaveToStream(TStream& s)
{
    WriteU8(s, frCurrentVersion);
    WriteU8(s, 0); // not compressed
    // The shared frVersion follows the version byte just written.
    frVersion() = frCurrentVersion;
    WriteFrString(s, ReportPrinter().PrinterName());
    WriteI32(s, Count());
    for (auto& p : m_pages) {
        // Each page record starts with a 32-bit slot later overwritten with the absolute stream
        // position just past the record; e.g. a record starting at 100 whose data ends at 180 gets
        // 180, letting a reader jump to the next page.
        int64_t at = s.Position();
        WriteI32(s, 0);
        WriteU16(s, uint16_t(p->pgSize));
        WriteI32(s, p->pgWidth);
        WriteI32(s, p->pgHeight);
        WriteU8(s, p->pgOr);
        WriteI32(s, p->pgBin);
        WriteU8(s, p->UseMargins ? 1 : 0);
        WriteI32(s, p->pgMargins.Left);
        WriteI32(s, p->pgMargins.Top);
        WriteI32(s, p->pgMargins.Right);
        WriteI32(s, p->pgMargins.Bottom);
        // The view data goes out as the raw bytes of the record's stream, its version byte
        // included.
        s.WriteString(p->Stream.Data());
        int64_t end = s.Position();
        s.SetPosition(at);
        WriteI32(s, int32_t(end));
        s.SetPosition(end);
    }
}

void TfrEMFPages::LoadFromStream(TStream& s)
{
    // A damaged file leaves the pages there were (those being shown).
    TPageList pages;
    ReadPages(s, pages);
    // The list is replaced only when ReadPages returns without throwing.
    m_pages = std::move(pages);
}

void TfrEMFPages::ReadPages(TStream& s, TPageList& pages)
{
    int64_t base = s.Position();
    uint8_t version = ReadU8(s);
    // A first byte outside 24..31 is not a version: the file is taken as version 0 and the byte is
    // read again as the compression flag.
    if (version < 24 || version >= 32) {
        version = 0;
        s.SetPosition(base);
    }
    uint8_t compressed = ReadU8(s);
    // A flag other than 0, 1 or 255 marks the other layout, which LoadMetafileLayout reads from
    // the start position base.
    if (compressed != 0 && compressed != 1 && compressed != 255) {
        LoadMetafileLayout(s, base, pages);
        return;
    }
    frVersion() = version;
    std::string printer = ReadFrString(s);
    // The report, when there is one, switches to the printer named in the file.
    if (m_report)
        m_report->SetPrinterTo(printer);
    int32_t count = ReadPageCount(s);
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<TfrEMFPage>();
        int32_t next = ReadPaper(s, *p);
        // Version 0 files carry no bin or margins: the bin gets 65535 and the margins stay as the
        // new record has them.
        p->pgBin = version > 23 ? ReadI32(s) : 65535;
        p->UseMargins = ReadU8(s) != 0;
        if (version > 23) {
            // Each margin is read with the bounds -frMaxCoordinate..frMaxCoordinate and its name,
            // passed to ReadI32In for its range check.
            p->pgMargins.Left = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "left margin");
            p->pgMargins.Top = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "top margin");
            p->pgMargins.Right = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "right margin");
            p->pgMargins.Bottom = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "bottom margin");
        }
        CheckNextPage(s, next);
        // The compressor does nothing: a compressed page reads as empty.
        if (compressed == 0)
            p->Stream.CopyFrom(s, next - s.Position());
        ApplyPaper(*p);
        // Seeking to next skips whatever was not copied, e.g. a compressed page's data, so each
        // record is read from its own start.
        s.SetPosition(next);
        pages.push_back(std::move(p));
    }
}

} // namespace orv::reports
