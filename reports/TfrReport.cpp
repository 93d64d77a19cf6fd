#include "reports/TfrReport.h"

#include "reports/FrStream.h"
#include "reports/TfrBand.h"
#include "reports/TfrBandView.h"
#include "reports/TfrDataset.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPreview.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/Filer.h"
#include "platform/component/Reader.h"
#include "platform/component/Writer.h"
#include "platform/os/Paths.h"

#include "script/EvalObjVMT.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace orv::reports {

using namespace platform::component;
using platform::base::Exception;
using platform::base::TMemoryStream;
using platform::base::TVariant;

// ---- TfrVariables

int TfrVariables::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (platform::base::SameText(m_items[i].first, name))
            return int(i);
    return -1;
}

void TfrVariables::SetValue(const std::string& name, const TVariant& value)
{
    int i = IndexOf(name);
    if (i < 0)
        m_items.emplace_back(name, value);
    else
        m_items[size_t(i)].second = value;
}

TVariant TfrVariables::GetValue(const std::string& name) const
{
    int i = IndexOf(name);
    return i < 0 ? TVariant::Null() : m_items[size_t(i)].second;
}

void TfrVariables::SetValueByIndex(int index, const TVariant& value)
{
    if (index >= 0 && index < Count())
        m_items[size_t(index)].second = value;
}

TVariant TfrVariables::GetValueByIndex(int index) const
{
    if (index >= 0 && index < Count())
        return m_items[size_t(index)].second;
    return TVariant(0);
}

std::string TfrVariables::Names(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].first : std::string();
}

void TfrVariables::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

// ---- printer layer

bool PaperSizeOf(int code, int& width, int& height)
{
    struct P
    {
        int code, w, h;
    };
    static const P sizes[] = {{1, 2159, 2794}, {5, 2159, 3556}, {8, 2970, 4200}, {9, 2100, 2970}, {11, 1480, 2100}};
    for (const auto& p : sizes)
        if (p.code == code) {
            width = p.w;
            height = p.h;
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
    info.Pgw = int(std::lround(w / 10.0 * 18 / 5));
    info.Pgh = int(std::lround(h / 10.0 * 18 / 5));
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

// ---- TfrPage

static const TTypeInfo* OrientationType()
{
    static const TTypeInfo* t = NewEnumType("TPrinterOrientation", {"poPortrait", "poLandscape"});
    return t;
}

ORV_IMPLEMENT_CLASS(TfrPage, TComponent)

void TfrPage::DeclareProperties(TPropertyTable<TfrPage>& p)
{
    p.Enum("Orientation", OrientationType(), [](const TfrPage& g) { return g.pgOr; },
           [](TfrPage& g, TPrinterOrientation o) { g.pgOr = o; });
    p.Bool("PrintToPrevPage", [](const TfrPage& g) { return g.PrintToPrevPage; },
           [](TfrPage& g, bool b) { g.PrintToPrevPage = b; })
        .Default(false);
    p.Bool("UseMargins", [](const TfrPage& g) { return g.UseMargins; }, [](TfrPage& g, bool b) { g.UseMargins = b; })
        .Default(true);
    p.Integer("Columns", [](const TfrPage& g) { return g.Columns; }, [](TfrPage& g, int c) { g.Columns = c; },
              FactorType());
    p.Integer("ColumnGap", [](const TfrPage& g) { return g.ColumnGap; }, [](TfrPage& g, int c) { g.ColumnGap = c; },
              CoordinateType());
    p.Integer("PaperSize", [](const TfrPage& g) { return g.pgSize; }, [](TfrPage& g, int s) { g.pgSize = s; },
              types::KS_READONLY_INTEGER());
    p.Integer("PaperWidth", [](const TfrPage& g) { return g.pgWidth; }, [](TfrPage& g, int w) { g.pgWidth = w; },
              CoordinateType());
    p.Integer("PaperHeight", [](const TfrPage& g) { return g.pgHeight; }, [](TfrPage& g, int h) { g.pgHeight = h; },
              CoordinateType());
    p.Integer("Left", [](const TfrPage& g) { return g.PageLeft; }, [](TfrPage& g, int v) { g.PageLeft = v; },
              CoordinateType())
        .Default(220);
    p.Integer("Top", [](const TfrPage& g) { return g.PageTop; }, [](TfrPage& g, int v) { g.PageTop = v; },
              CoordinateType())
        .Default(120);
    p.Integer("Width", &TfrPage::Width, &TfrPage::SetWidth).Stored(false);
    p.Integer("Height", &TfrPage::Height, &TfrPage::SetHeight).Stored(false);
    p.Integer("Size", [](const TfrPage& g) { return g.pgSize; }, nullptr, types::KS_READONLY_INTEGER()).Stored(false);
    // Margins and bin are set in the designer's page dialog: part of the design.
    p.Integer("Bin", [](const TfrPage& g) { return g.pgBin; }, [](TfrPage& g, int b) { g.pgBin = b; })
        .Default(65535);
    p.Integer("MarginLeft", [](const TfrPage& g) { return g.pgMargins.Left; },
              [](TfrPage& g, int v) { g.pgMargins.Left = v; }, CoordinateType())
        .Default(0);
    p.Integer("MarginTop", [](const TfrPage& g) { return g.pgMargins.Top; },
              [](TfrPage& g, int v) { g.pgMargins.Top = v; }, CoordinateType())
        .Default(0);
    p.Integer("MarginRight", [](const TfrPage& g) { return g.pgMargins.Right; },
              [](TfrPage& g, int v) { g.pgMargins.Right = v; }, CoordinateType())
        .Default(0);
    p.Integer("MarginBottom", [](const TfrPage& g) { return g.pgMargins.Bottom; },
              [](TfrPage& g, int v) { g.pgMargins.Bottom = v; }, CoordinateType())
        .Default(0);
}

TfrPage::TfrPage(TComponent* owner) : TComponent(owner)
{
    if (auto* report = ObjectAs<TfrReport>(owner))
        report->Pages.Attach(this);
}

TfrPage::~TfrPage()
{
    DoneReport();
    std::vector<TfrView*> objects;
    objects.swap(Objects);
    for (TfrView* v : objects) {
        v->ParentPage = nullptr;
        delete v;
    }
    if (auto* report = ObjectAs<TfrReport>(Owner()))
        report->Pages.Detach(this);
    if (frEngine().CurPage == this)
        frEngine().CurPage = nullptr;
}

int TfrPage::Width() const { return int(std::lround(pgWidth / 10.0 * 18 / 5)); }
int TfrPage::Height() const { return int(std::lround(pgHeight / 10.0 * 18 / 5)); }
void TfrPage::SetWidth(int value) { pgWidth = int(std::lround(value * 50.0 / 18)); }
void TfrPage::SetHeight(int value) { pgHeight = int(std::lround(value * 50.0 / 18)); }

void TfrPage::ChangePaper(int size, int width, int height, int bin, TPrinterOrientation orientation)
{
    ReportPrinter().SetPrinterInfo(size, width, height, orientation, bin, PrnInfo);
    pgSize = size;
    pgWidth = width;
    pgHeight = height;
    pgOr = orientation;
    pgBin = bin;
}

void TfrPage::Delete(int index)
{
    TfrView* v = Objects.at(size_t(index));
    delete v;
}

void TfrPage::Clear()
{
    while (!Objects.empty())
        delete Objects.back();
}

int TfrPage::FindObjectByID(int id) const
{
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i]->ID == id)
            return int(i);
    return -1;
}

TfrView* TfrPage::FindObject(const std::string& name) const
{
    for (TfrView* v : Objects)
        if (platform::base::SameText(v->Name(), name))
            return v;
    return nullptr;
}

TfrReport* TfrPage::Report() const { return ObjectAs<TfrReport>(Owner()); }

int TfrPage::LeftMargin() const
{
    if (!UseMargins)
        return 0;
    return pgMargins.Left ? pgMargins.Left : PrnInfo.Ofx;
}

int TfrPage::TopMargin() const
{
    if (!UseMargins)
        return 0;
    return pgMargins.Top ? pgMargins.Top : PrnInfo.Ofy;
}

int TfrPage::RightMargin() const
{
    if (!UseMargins)
        return PrnInfo.Pgw;
    return pgMargins.Right ? PrnInfo.Pgw - pgMargins.Right : PrnInfo.Ofx + PrnInfo.Pw;
}

int TfrPage::BottomMargin() const
{
    if (!UseMargins)
        return PrnInfo.Pgh;
    return pgMargins.Bottom ? PrnInfo.Pgh - pgMargins.Bottom : PrnInfo.Ofy + PrnInfo.Ph;
}

TComponent* TfrPage::GetParentComponent() const
{
    if (ShownBy)
        return ShownBy;
    return Owner();
}

void TfrPage::SetParentComponent(TComponent* parent)
{
    // A page read inside a sub-report view is the page that view shows.
    if (auto* sub = ObjectAs<TfrSubReportView>(parent)) {
        ShownBy = sub;
        if (TfrReport* report = Report())
            sub->SubPage = report->Pages.IndexOf(this);
    }
}

void TfrPage::GetChildren(const TGetChildProc& proc, TComponent*)
{
    for (TfrView* v : Objects)
        proc(v);
}

// ---- TfrPages

TfrPage* TfrPages::Add()
{
    auto* page = new TfrPage(m_report);
    page->ChangePaper(9, 0, 0, 65535, poPortrait);
    return page;
}

void TfrPages::Attach(TfrPage* page)
{
    if (IndexOf(page) < 0)
        m_list.push_back(page);
}

void TfrPages::Detach(TfrPage* page) { std::erase(m_list, page); }

void TfrPages::Delete(int index) { delete m_list.at(size_t(index)); }

void TfrPages::Move(int from, int to)
{
    TfrPage* p = m_list.at(size_t(from));
    m_list.erase(m_list.begin() + from);
    m_list.insert(m_list.begin() + std::clamp(to, 0, Count()), p);
}

void TfrPages::Clear()
{
    while (!m_list.empty())
        delete m_list.back();
}

int TfrPages::IndexOf(const TfrPage* page) const
{
    auto it = std::find(m_list.begin(), m_list.end(), page);
    return it == m_list.end() ? -1 : int(it - m_list.begin());
}

// ---- TfrEMFPages

std::unique_ptr<TfrEMFPage> TfrEMFPages::MakeRecord(TfrPage* page)
{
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
    m_pages.insert(m_pages.begin() + std::clamp(index, 0, Count()), MakeRecord(page));
}

void TfrEMFPages::Delete(int index) { m_pages.erase(m_pages.begin() + index); }

TfrPage* TfrEMFPages::ObjectsToPage(int index)
{
    TfrEMFPage& r = *m_pages.at(size_t(index));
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
            if (kind == gtAddIn)
                className = ReadFrString(s);
            TfrView* v = CreateViewByKind(kind, className, nullptr);
            if (!v)
                throw Exception("Invalid prepared page: object kind " + std::to_string(kind));
            v->ParentPage = page.get();
            page->Objects.push_back(v);
            v->LoadFromStream(s);
            if (auto* m = ObjectAs<TfrMemoView>(v); m && m->AutoWidthOutput())
                m->FitAutoWidth(m->Memo.List());
        }
    }
    r.Page = std::move(page);
    return r.Page.get();
}

void TfrEMFPages::PageToObjects(int index)
{
    TfrEMFPage& r = *m_pages.at(size_t(index));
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
    frVersion() = frCurrentVersion;
    WriteFrString(s, ReportPrinter().PrinterName());
    WriteI32(s, Count());
    for (auto& p : m_pages) {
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
    m_pages = std::move(pages);
}

void TfrEMFPages::ReadPages(TStream& s, TPageList& pages)
{
    int64_t base = s.Position();
    uint8_t version = ReadU8(s);
    if (version < 24 || version >= 32) {
        version = 0;
        s.SetPosition(base);
    }
    uint8_t compressed = ReadU8(s);
    if (compressed != 0 && compressed != 1 && compressed != 255) {
        LoadMetafileLayout(s, base, pages);
        return;
    }
    frVersion() = version;
    std::string printer = ReadFrString(s);
    if (m_report)
        m_report->SetPrinterTo(printer);
    int32_t count = ReadPageCount(s);
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<TfrEMFPage>();
        int32_t next = ReadPaper(s, *p);
        p->pgBin = version > 23 ? ReadI32(s) : 65535;
        p->UseMargins = ReadU8(s) != 0;
        if (version > 23) {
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
        s.SetPosition(next);
        pages.push_back(std::move(p));
    }
}

// ---- TfrReport

static const TTypeInfo* PreviewZoomType()
{
    static const TTypeInfo* t = NewEnumType("TfrPreviewZoom", {"pzDefault", "pzPageWidth", "pzOnePage", "pzTwoPages"});
    return t;
}
static const TTypeInfo* ReportTypeType()
{
    static const TTypeInfo* t = NewEnumType("TfrReportType", {"rtSimple", "rtMultiple"});
    return t;
}
static const TTypeInfo* PreviewButtonsType()
{
    static const TTypeInfo* t = NewSetType(
        "TfrPreviewButtons", NewEnumType("TfrPreviewButton", {"pbZoom", "pbLoad", "pbSave", "pbPrint", "pbFind",
                                                              "pbHelp", "pbExit", "pbPageSetup"}));
    return t;
}

ORV_IMPLEMENT_CLASS(TfrReport, TComponent)

#define FR_BOOL(Name, Dflt)                                                                                         \
    p.Bool(#Name, [](const TfrReport& r) { return r.Name; }, [](TfrReport& r, bool b) { r.Name = b; }).Default(Dflt)

void TfrReport::DeclareProperties(TPropertyTable<TfrReport>& p)
{
    p.Integer("DefaultCopies", [](const TfrReport& r) { return r.DefaultCopies; },
              [](TfrReport& r, int c) { r.DefaultCopies = c; }, FactorType())
        .Default(1);
    FR_BOOL(DefaultCollate, true);
    FR_BOOL(GrayedButtons, false);
    p.Enum("InitialZoom", PreviewZoomType(), [](const TfrReport& r) { return r.InitialZoom; },
           [](TfrReport& r, TfrPreviewZoom z) { r.InitialZoom = z; })
        .Default(0);
    FR_BOOL(MDIPreview, false);
    FR_BOOL(ModalPreview, true);
    FR_BOOL(ModifyPrepared, true);
    p.Set("PreviewButtons", PreviewButtonsType(), [](const TfrReport& r) { return r.PreviewButtons; },
          [](TfrReport& r, int b) { r.PreviewButtons = b; })
        .Default(0x7F);
    FR_BOOL(PrintIfEmpty, true);
    p.Enum("ReportType", ReportTypeType(), [](const TfrReport& r) { return r.ReportType; },
           [](TfrReport& r, TfrReportType t) { r.ReportType = t; })
        .Default(0);
    FR_BOOL(ShowPrintDialog, true);
    FR_BOOL(ShowProgress, true);
    p.String("Title", [](const TfrReport& r) { return r.Title; }, [](TfrReport& r, std::string t) { r.Title = t; });
    p.Event("OnBeginDoc", types::TProcedureEvent(), &TfrReport::OnBeginDoc);
    p.Event("OnEndDoc", types::TProcedureEvent(), &TfrReport::OnEndDoc);
    p.Event("OnPrintReport", types::TProcedureEvent(), &TfrReport::OnPrintReport);
    p.Bool("PrintToDefault", [](const TfrReport& r) { return r.PrintToDefault; },
           [](TfrReport& r, bool b) { r.PrintToDefault = b; });
    p.Bool("DoublePass", [](const TfrReport& r) { return r.DoublePass; },
           [](TfrReport& r, bool b) { r.DoublePass = b; });
    p.Object("Preview", &TfrReport::Preview, &TfrReport::SetPreview);
}

#undef FR_BOOL

TfrReport::TfrReport(TComponent* owner) : TComponent(owner), Pages(this), EMFPages(this) {}

TfrReport::~TfrReport()
{
    Destroying();
    auto& e = frEngine();
    DetachEvalObject();
    EMFPages.Clear();
    Pages.Clear();
    DestroyComponents();
    if (e.CurReport == this)
        e.CurReport = nullptr;
    if (e.MasterReport == this)
        e.MasterReport = nullptr;
}

void TfrReport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_preview)
        m_preview = nullptr;
}

void TfrReport::SetPreview(TfrPreview* preview)
{
    if (preview == m_preview)
        return;
    // The link goes both ways: it stays while the control shows this report.
    if (m_preview && m_preview->Report() != this)
        m_preview->RemoveFreeNotification(this);
    m_preview = preview;
    if (m_preview)
        m_preview->FreeNotification(this);
}

std::vector<TfrSubReportView*> TfrReport::PageCarriers(std::vector<int>* topLevel) const
{
    // Follows the writer's order: the report's pages in turn, each page's
    // views in turn, a view's page before the next view. A page goes inside
    // the first view that reaches it, so each page is written once, and a
    // page that no written page reaches (pages showing each other) is written
    // with the report.
    const int n = Pages.Count();
    std::vector<TfrSubReportView*> carrier(size_t(n), nullptr);
    std::vector<bool> written(size_t(n), false), shownElsewhere(size_t(n), false);
    auto shown = [n](TfrView* v) {
        auto* sub = ObjectAs<TfrSubReportView>(v);
        return sub && sub->SubPage >= 0 && sub->SubPage < n ? sub : nullptr;
    };
    for (int j = 0; j < n; ++j)
        for (TfrView* v : Pages[j]->Objects)
            if (auto* sub = shown(v); sub && sub->SubPage != j)
                shownElsewhere[size_t(sub->SubPage)] = true;
    std::function<void(int)> visit = [&](int i) {
        written[size_t(i)] = true;
        for (TfrView* v : Pages[i]->Objects)
            if (auto* sub = shown(v); sub && !written[size_t(sub->SubPage)]) {
                carrier[size_t(sub->SubPage)] = sub;
                visit(sub->SubPage);
            }
    };
    auto writeTop = [&](int i) {
        if (topLevel)
            topLevel->push_back(i);
        visit(i);
    };
    for (int i = 0; i < n; ++i)
        if (!shownElsewhere[size_t(i)])
            writeTop(i);
    for (int i = 0; i < n; ++i)
        if (!written[size_t(i)])
            writeTop(i);
    return carrier;
}

void TfrReport::GetChildren(const TGetChildProc& proc, TComponent*)
{
    std::vector<int> top;
    PageCarriers(&top);
    for (int i : top)
        proc(Pages[i]);
}

void TfrReport::SaveDesign(TStream& s, TfrReport* ancestor)
{
    frVersion() = frCurrentVersion;
    s.WriteString(WriteComponentRes("Report", this, ancestor));
}

void TfrReport::LoadDesign(TStream& s, const std::function<void(TMethod&)>& findMethod)
{
    frEngine().DocMode = 0;
    std::string data = s.ReadAll();
    TReadOptions options = TReadOptions::Strict();
    options.findMethod = findMethod;
    ReadComponent(data, this, options);
    ReapplyPaper();
}

void TfrReport::ReapplyPaper()
{
    for (int i = 0; i < Pages.Count(); ++i) {
        TfrPage* p = Pages[i];
        p->ChangePaper(p->pgSize, p->pgWidth, p->pgHeight, p->pgBin, p->pgOr);
    }
}

void TfrReport::SetPrinterTo(const std::string& name)
{
    if (PrintToDefault || name.empty() || !ReportPrinter().SetPrinterByName(name))
        return;
    PrinterName = name;
    ReapplyPaper();
}

void TfrReport::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    const auto* ancestor = ObjectAs<TfrReport>(filer.Ancestor());
    const bool hasData = ancestor ? ancestor->PrinterName != PrinterName : !PrinterName.empty();
    filer.DefineProperty(
        "PrinterName",
        [this](TReader&, const TStreamValue& value) {
            if (value.type != TStreamValue::Type::String)
                throw Exception("Invalid property value");
            PrinterName = value.text;
        },
        [this](TWriter&) { return TStreamValue::String(PrinterName); }, hasData);
}

void TfrReport::LoadPrepared(TStream& s)
{
    EMFPages.LoadFromStream(s);
    CanRebuild = false;
}

void TfrReport::SavePreparedFile(const std::string& fileName)
{
    TMemoryStream m;
    SavePrepared(m);
    m.SaveToFile(platform::os::NativePath(fileName));
}

void TfrReport::LoadPreparedFile(const std::string& fileName)
{
    TMemoryStream m;
    m.LoadFromFile(platform::os::NativePath(fileName));
    LoadPrepared(m);
}

TfrView* TfrReport::FindView(const std::string& name) const
{
    for (int i = 0; i < Pages.Count(); ++i)
        if (TfrView* v = Pages[i]->FindObject(name))
            return v;
    return nullptr;
}

int TfrReport::ComponentIndexOf(const std::string& name) const
{
    std::string upper = platform::base::UpperCase(name);
    for (int i = 0; i < ComponentCount(); ++i)
        if (platform::base::UpperCase(Components(i)->Name()) == upper)
            return i;
    return -1;
}

int TfrReport::PageIndexOfName(const std::string& name)
{
    if (name.size() < 5 || name.size() > 9 || !platform::base::SameText(name.substr(0, 4), "Page"))
        return -1;
    int n = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n - 1;
}

std::vector<int> TfrReport::PrintPageList(const std::string& pagesText) const
{
    std::vector<int> list;
    std::string s;
    for (char c : pagesText)
        if (c != ' ')
            s += c;
    if (s.empty())
        return list;
    if (s.back() == '-')
        s += std::to_string(EMFPages.Count());
    s += ',';
    std::string number;
    int rangeStart = -1;
    auto toInt = [](const std::string& t) {
        long long n = 0;
        if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
            throw Exception("'" + t + "' is not a valid integer value");
        for (char c : t) {
            n = n * 10 + (c - '0');
            if (n > std::numeric_limits<int>::max())
                throw Exception("'" + t + "' is not a valid integer value");
        }
        return int(n);
    };
    // Only pages that exist are listed: a range up to a huge number would
    // otherwise fill the memory.
    const int count = EMFPages.Count();
    for (char c : s) {
        if (c == '-') {
            rangeStart = toInt(number);
            number.clear();
        } else if (c == ',') {
            int n = toInt(number);
            number.clear();
            if (rangeStart < 0)
                list.push_back(n);
            else
                for (int i = rangeStart; i <= std::min(n, count); ++i)
                    list.push_back(i);
            rangeStart = -1;
        } else {
            number += c;
        }
    }
    return list;
}

void TfrReport::Release()
{
    // Freed at once unless its progress step is processing messages: then
    // after the preparation returns.
    if (m_inMessages) {
        m_freeDeferred = true;
        Terminated = true;
        return;
    }
    delete this;
}

} // namespace orv::reports
