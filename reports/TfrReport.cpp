/*
 * Implements a report's named variables and the report component itself: its published properties,
 * its two-way link to an embedded preview, the order in which design pages are written, loading
 * and saving of designs and prepared pages, printer selection, page-range parsing and deferred
 * release. Variables form a name-to-value list matched without regard to case. PageCarriers
 * decides which subreport view carries each page, and GetChildren hands the writer only the
 * top-level pages so each page is written once. LoadDesign and SetPrinterTo both end in
 * ReapplyPaper so the pages fit the current printer.
 */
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
    // Linear search comparing with SameText, so case is ignored; SetValue adds a name only when it
    // is absent, so the first match is the only one.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (platform::base::SameText(m_items[i].first, name))
            return int(i);
    return -1;
}

void TfrVariables::SetValue(const std::string& name, const TVariant& value)
{
    int i = IndexOf(name);
    // A new name is appended; an existing one keeps its position and only its value changes.
    if (i < 0)
        m_items.emplace_back(name, value);
    else
        m_items[size_t(i)].second = value;
}

TVariant TfrVariables::GetValue(const std::string& name) const
{
    int i = IndexOf(name);
    // An unknown name gives Null, whereas GetValueByIndex gives 0 for an index out of range.
    return i < 0 ? TVariant::Null() : m_items[size_t(i)].second;
}

void TfrVariables::SetValueByIndex(int index, const TVariant& value)
{
    // Indices out of range are ignored, as in the other index-based members below.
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

// ---- TfrReport

static const TTypeInfo* PreviewZoomType()
{
    // Built once on first call; the order of the names fixes the ordinals, so the property's
    // default 0 is pzDefault.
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
    // Default 0x7F sets bits 0 to 6, the first seven buttons pbZoom to pbExit, and leaves
    // pbPageSetup off.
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
    // Goes through SetPreview, so a loaded preview also gets the free-notification link.
    p.Object("Preview", &TfrReport::Preview, &TfrReport::SetPreview);
}

#undef FR_BOOL

TfrReport::TfrReport(TComponent* owner) : TComponent(owner), Pages(this), EMFPages(this) {}

void TfrReport::TellFreed()
{
    // The freed handler runs at most once per report.
    if (m_freedTold)
        return;
    m_freedTold = true;
    if (ReportFreedHandler())
        ReportFreedHandler()(this);
}

TfrReport::~TfrReport()
{
    // Told before Destroying and before pages and components are cleared.
    TellFreed();
    Destroying();
    auto& e = frEngine();
    DetachEvalObject();
    EMFPages.Clear();
    Pages.Clear();
    DestroyComponents();
    // Cleared last so the engine keeps no pointer to a destroyed report.
    if (e.CurReport == this)
        e.CurReport = nullptr;
    if (e.MasterReport == this)
        e.MasterReport = nullptr;
}

void TfrReport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The preview is being destroyed, so the link must not outlive it.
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
    // carrier[i] is the subreport view under which page i is written; it stays null for a page
    // written with the report.
    std::vector<TfrSubReportView*> carrier(size_t(n), nullptr);
    std::vector<bool> written(size_t(n), false), shownElsewhere(size_t(n), false);
    auto shown = [n](TfrView* v) {
        auto* sub = ObjectAs<TfrSubReportView>(v);
        return sub && sub->SubPage >= 0 && sub->SubPage < n ? sub : nullptr;
    };
    // Marks pages shown by a subreport view on another page; a view showing its own page does not
    // count, and SubPage values outside the page range are ignored by shown.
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
    // Example: page 0 shows page 1 and page 1 shows page 2; only page 0 is top level, carrier[1]
    // is the view on page 0 and carrier[2] the view on page 1.
    for (int i = 0; i < n; ++i)
        if (!shownElsewhere[size_t(i)])
            writeTop(i);
    // Catches pages reachable only from each other: if pages 1 and 2 show each other, page 1
    // becomes top level here and carries page 2.
    for (int i = 0; i < n; ++i)
        if (!written[size_t(i)])
            writeTop(i);
    return carrier;
}

void TfrReport::GetChildren(const TGetChildProc& proc, TComponent*)
{
    std::vector<int> top;
    PageCarriers(&top);
    // Only top-level pages go to the writer; the rest are written inside their carrier views.
    for (int i : top)
        proc(Pages[i]);
}

void TfrReport::SaveDesign(TStream& s, TfrReport* ancestor)
{
    // Stamps the global format version before writing.
    frVersion() = frCurrentVersion;
    s.WriteString(WriteComponentRes("Report", this, ancestor));
}

void TfrReport::LoadDesign(TStream& s, const std::function<void(TMethod&)>& findMethod)
{
    // Resets DocMode, which PrintPages sets to 1.
    frEngine().DocMode = 0;
    std::string data = s.ReadAll();
    // Strict reading; findMethod resolves event handler references found in the stream.
    TReadOptions options = TReadOptions::Strict();
    options.findMethod = findMethod;
    ReadComponent(data, this, options);
    // Loaded pages keep their stored paper but are fitted to the current printer.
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
    // Nothing changes, PrinterName included, when PrintToDefault is set, the name is empty or the
    // printer layer does not accept it.
    if (PrintToDefault || name.empty() || !ReportPrinter().SetPrinterByName(name))
        return;
    PrinterName = name;
    ReapplyPaper();
}

void TfrReport::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    const auto* ancestor = ObjectAs<TfrReport>(filer.Ancestor());
    // Against an ancestor the name is written only when it differs; without one, only when it is
    // not empty.
    const bool hasData = ancestor ? ancestor->PrinterName != PrinterName : !PrinterName.empty();
    filer.DefineProperty(
        "PrinterName",
        [this](TReader&, const TStreamValue& value) {
            // A value of any other type rejects the stream.
            if (value.type != TStreamValue::Type::String)
                throw Exception("Invalid property value");
            PrinterName = value.text;
        },
        [this](TWriter&) { return TStreamValue::String(PrinterName); }, hasData);
}

void TfrReport::LoadPrepared(TStream& s)
{
    EMFPages.LoadFromStream(s);
    // Pages loaded this way are marked as not rebuildable.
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
    // Both sides are upper-cased, so the match ignores case; the first match wins.
    std::string upper = platform::base::UpperCase(name);
    for (int i = 0; i < ComponentCount(); ++i)
        if (platform::base::UpperCase(Components(i)->Name()) == upper)
            return i;
    return -1;
}

int TfrReport::PageIndexOfName(const std::string& name)
{
    // Accepts "Page" in any case followed by one to five digits and returns a zero-based index:
    // "Page3" gives 2, while "Page0" and "Pagex" both give -1; five digits keep n from
    // overflowing.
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
    // A trailing dash runs to the last page: "2-" with 6 pages becomes "2-6".
    if (s.back() == '-')
        s += std::to_string(EMFPages.Count());
    // The closing comma makes the loop below flush the last number.
    s += ',';
    std::string number;
    int rangeStart = -1;
    auto toInt = [](const std::string& t) {
        long long n = 0;
        // Empty or non-digit text throws, so "-3", "3--5" or "a" fail; so does a value above the
        // int maximum.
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
    // Example with 4 pages: "1,3-5" becomes "1,3-5,", giving 1, then 3 and 4 because the range
    // stops at min(5, 4).
    for (char c : s) {
        if (c == '-') {
            rangeStart = toInt(number);
            number.clear();
        } else if (c == ',') {
            int n = toInt(number);
            number.clear();
            // A single number is listed as given, even beyond the page count; only ranges are
            // capped.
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
        // Inside message processing the object is not deleted: it is flagged for later freeing and
        // Terminated stops the running job.
        m_freeDeferred = true;
        Terminated = true;
        return;
    }
    delete this;
}

} // namespace orv::reports
