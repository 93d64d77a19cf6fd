#include "reports/designer/TfrDesignerForm.h"

#include "reports/FrEngine.h"
#include "reports/FrStream.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrBandTypesForm.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/TfrDesignerPaint.h"
#include "reports/designer/dialogs/TfrPgoptForm.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"
#include "reports/views/FrPopupMenus.h"
#include "reports/views/TEditorForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "platform/print/PrintCanvas.h"
#include "platform/base/Text.h"

#include "platform/base/Exception.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ClassInfo.h"
#include "platform/component/StreamFormat.h"
#include "platform/component/Writer.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace orv::reports::designer {

using platform::component::ObjectAs;

void NormalizeRectangle(TfrRectI& r)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
}

void NormalizeViewSize(TfrView* v)
{
    if (v->dx < 0) {
        v->dx = -v->dx;
        v->x -= v->dx;
    }
    if (v->dy < 0) {
        v->dy = -v->dy;
        v->y -= v->dy;
    }
}

// The script class name the hub names a component after.
static std::string ScriptClassBase(TComponent* component)
{
    const script::TEvalObjVMT* d = script::FindObjVMT(component);
    return d && !d->Name.empty() ? d->Name : std::string("Obj");
}

std::string TfrDesignerHost::UniqueComponentName(TfrReport* report, TComponent* component)
{
    const std::string base = ScriptClassBase(component);
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!report->FindComponent(name))
            return name;
    }
}

std::optional<int> TfrDesignerHost::ChooseBandKind(const std::vector<bool>& enabled)
{
    return designer::ChooseBandKind(enabled);
}

bool TfrDesignerHost::PageOptions(TfrPage* page, const std::function<void()>& accepted)
{
    // The window's option is taken even when a later entry fails.
    bool none = false;
    bool& unlimited = UnlimitedHeightOption ? *UnlimitedHeightOption : none;
    return RunPageOptionsDialog(page, unlimited, [&] {
        SetModified(true);
        if (accepted)
            accepted();
    });
}

bool TfrDesignerHost::ShowEditor(TfrView* view)
{
    if (auto* p = ObjectAs<TfrPictureView>(view))
        return RunPictureEditor(p);
    if (ObjectAs<TfrMemoView>(view))
        return EditViewText(view);
    return false;
}

bool TfrDesignerHost::EditViewText(TfrView* view) { return reports::EditViewText(view) == platform::ui::mrOk; }

TfrDesignerForm::TfrDesignerForm(TfrReport* report, TfrDesignerHost* host, bool reportMode,
                                 TfrDesignerOptions options)
    : Report(report), Host(host), ReportMode(reportMode), Options(options), Current(LastUsedAttributes()),
      DesignerClipboard(ViewClipboard()),
      m_surface(std::make_unique<TfrDesignerPage>(*this))
{
    Units = Options.Units;
}

TfrDesignerForm::~TfrDesignerForm()
{
    Unselect();
    if (frEngine().CurPage == Page)
        frEngine().CurPage = nullptr;
}

std::string DefaultFontName(const std::vector<std::string>& fonts)
{
    // Where "Arial" is not installed, pages draw and print it with the
    // metric-compatible family that stands in for it: having that family is
    // having Arial.
    const std::string standIn = platform::print::MapFontName("Arial");
    for (const std::string& name : fonts)
        if (platform::base::SameText(name, "Arial") || platform::base::SameText(name, standIn))
            return "Arial";
    return fonts.empty() ? "Arial" : fonts.front();
}

void PrepareReportForDesign(TfrReport* report, TfrDesignerHost* host)
{
    frEngine().CurReport = report;
    if (report->Pages.Count() == 0) {
        TfrPage* page = report->Pages.Add();
        page->SetName(host->UniqueComponentName(report, page));
    }
}

void TfrDesignerForm::Show()
{
    // The report is the current one for as long as it is designed.
    PrepareReportForDesign(Report, Host);
    ClearUndoBuffer();
    ClearRedoBuffer();
    // The flag is the class's: code edited while the window was hidden is
    // still unsaved, and clearing it would close the class without asking.
    m_unsavedBeforeShow = GetModified();
    SetModified(m_changesKept || m_unsavedBeforeShow);
    frEngine().DocMode = 0;
    Current.FontName = DefaultFontName(platform::ui::Screen().Fonts());
    Current.FontSize = 10;
    SetCurrentPage(0);
    Unselect();
    m_surface->ResetState();
    Tool = toolSelect;
    // A window shown again starts with black swatches, whatever the last
    // selection showed.
    Bar.FillColor = Bar.FontColor = Bar.FrameColor = clBlack;
    TellUnreadablePictures();
}

void TfrDesignerForm::TellUnreadablePictures()
{
    std::string lines;
    for (int i = 0; i < Report->Pages.Count(); ++i)
        for (TfrView* v : Report->Pages[i]->Objects)
            if (auto* p = ObjectAs<TfrPictureView>(v))
                if (std::string error = p->PictureError(); !error.empty())
                    lines += "\n" + error;
    if (!lines.empty())
        Host->Tell("These pictures could not be read and show empty; each keeps what is stored until "
                   "another picture is loaded into it:" +
                   lines);
}

std::string TfrDesignerForm::Caption() const
{
    // The repository class holding the report owns it; the host knows its
    // name as the user wrote it.
    if (std::string shown = Host->ClassCaption(); !shown.empty())
        return shown;
    if (Report->Owner())
        return Report->Owner()->Name();
    return Report->Name();
}

bool TfrDesignerForm::CloseQuery()
{
    if (!Host->CommitInspectorEdit())
        return false;
    // A prepared page is kept or dropped by the report once the window is
    // closed; asking here too would ask twice.
    if (!ReportMode || !GetModified())
        return true;
    switch (Host->Ask("Save changes?")) {
    case anYes: SaveDesign(); return true;
    case anNo: DropChanges(); return true;
    default: return false;
    }
}

void TfrDesignerForm::DropChanges()
{
    // The views are about to be read anew: nothing may list or show them.
    Unselect();
    ReleaseInspector();
    ClearUndoBuffer();
    ClearRedoBuffer();
    try {
        m_changesKept = !Host->ReadStoredDesign(Report);
    } catch (...) {
        // The host may have freed the pages before it failed: the window
        // takes a page that exists, and what is left is not offered for
        // saving over the stored design. The error still goes to the user.
        m_changesKept = false;
        SetModified(false);
        SetCurrentPage(0);
        throw;
    }
    if (m_changesKept)
        return;
    SetModified(m_unsavedBeforeShow);
    SetCurrentPage(0);
    TellUnreadablePictures();
}

// ---- pages

void TfrDesignerForm::SetCurrentPage(int index)
{
    if (Report->Pages.Count() == 0)
        NameByHub(Report->Pages.Add());
    index = std::clamp(index, 0, Report->Pages.Count() - 1);
    CurPageIndex = index;
    Page = Report->Pages[index];
    frEngine().CurPage = Page;
    UpdatePageTabs();
    ResetSelection();
    OrderBandsBelow();
    MeasureAllViews(*this);
    RedrawPage();
    if (OnPagesChanged)
        OnPagesChanged(true);
}

void TfrDesignerForm::UpdatePageTabs()
{
    std::vector<std::string> tabs;
    for (int i = 0; i < Report->Pages.Count(); ++i) {
        std::string caption = "Page" + std::to_string(i + 1);
        bool found = false;
        for (int p = 0; p < Report->Pages.Count() && !found; ++p)
            for (TfrView* v : Report->Pages[p]->Objects)
                if (auto* s = ObjectAs<TfrSubReportView>(v); s && s->SubPage == i) {
                    caption = s->Name();
                    found = true;
                    break;
                }
        tabs.push_back(caption);
    }
    const bool changed = tabs != PageTabs;
    PageTabs = std::move(tabs);
    if (changed && OnPagesChanged)
        OnPagesChanged(false);
}

bool TfrDesignerForm::AddPage()
{
    TfrPage* page = Report->Pages.Add();
    // The dialog works on the current page; the new one is shown only once
    // it is confirmed.
    Page = page;
    NameByHub(page);
    bool accepted = false;
    try {
        accepted = Host->PageOptions(page);
    } catch (...) {
        // A bad entry in the dialog must not leave a half-made page that
        // would be saved with the design.
        Report->Pages.Delete(Report->Pages.IndexOf(page));
        SetCurrentPage(CurPageIndex);
        throw;
    }
    if (accepted) {
        SetModified(true);
        SetCurrentPage(Report->Pages.Count() - 1);
        return true;
    }
    Report->Pages.Delete(Report->Pages.IndexOf(page));
    SetCurrentPage(CurPageIndex);
    return false;
}

void TfrDesignerForm::FixSubReportsAfterDelete(int index)
{
    for (int p = 0; p < Report->Pages.Count(); ++p) {
        auto objects = Report->Pages[p]->Objects;
        for (TfrView* v : objects)
            if (auto* s = ObjectAs<TfrSubReportView>(v)) {
                if (s->SubPage == index)
                    delete s;
                else if (s->SubPage > index)
                    --s->SubPage;
            }
    }
}

void TfrDesignerForm::RemovePage(int index)
{
    SetModified(true);
    if (index >= 0 && index < Report->Pages.Count()) {
        ReleaseInspector();
        if (Report->Pages.Count() == 1) {
            Unselect();
            Report->Pages[0]->Clear();
            RedrawPage();
        } else {
            Unselect();
            Report->Pages.Delete(index);
            FixSubReportsAfterDelete(index);
            SetCurrentPage(0);
        }
    }
    ClearUndoBuffer();
    ClearRedoBuffer();
}

bool TfrDesignerForm::PageUsedBySubReport(int pageIndex) const
{
    for (int p = 0; p < Report->Pages.Count(); ++p)
        for (TfrView* v : Report->Pages[p]->Objects)
            if (auto* s = ObjectAs<TfrSubReportView>(v); s && s->SubPage == pageIndex)
                return true;
    return false;
}

static bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

void TfrDesignerForm::SelectByName(const std::string& name)
{
    for (TfrView* v : PageObjects())
        if (SameText(v->Name(), name)) {
            SelectAlone(v);
            return;
        }
    if (name.rfind("Page", 0) == 0) {
        // A page number outside the report leaves the page as it is.
        std::string rest = name.substr(4);
        size_t used = 0;
        int n = 0;
        try {
            n = std::stoi(rest, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (rest.empty() || used != rest.size())
            throw platform::base::Exception("'" + rest + "' is not a valid integer value");
        if (n >= 1 && n <= Report->Pages.Count())
            SetCurrentPage(n - 1);
    }
}

void TfrDesignerForm::SelectAlone(TfrView* view)
{
    Unselect();
    Select(view, true);
    RedrawPage();
    CollectMultiSelection();
    // Tool bars and the inspector follow the new selection.
    SelectionChanged();
}

void TfrDesignerForm::SelectInspected(platform::component::TPersistent* component)
{
    // A view of the page is taken as it is: those of a prepared page have
    // no names to look them up by.
    const auto& objects = PageObjects();
    if (auto it = std::find(objects.begin(), objects.end(), component); component && it != objects.end()) {
        SelectAlone(*it);
        return;
    }
    auto* object = static_cast<platform::component::TObject*>(component);
    if (auto* v = ObjectAs<TfrView>(object)) {
        // A view of another page: looked up by its name, as the engine does.
        if (!v->Name().empty())
            SelectByName(v->Name());
        return;
    }
    // Pages and other parts of the report select nothing: a page named
    // "PageX" would otherwise be read as a page number.
    if (component && component != Report)
        return;
    Unselect();
    RedrawPage();
    SelectionChanged();
}

// ---- options

void TfrDesignerForm::SetGridSize(int value)
{
    if (value == Options.GridSize)
        return;
    Options.GridSize = value;
    RedrawPage();
}

void TfrDesignerForm::SetShowGrid(bool value)
{
    if (value == Options.GridShow)
        return;
    Options.GridShow = value;
    RedrawPage();
    CommandsChanged();
}

void TfrDesignerForm::SetGridAlign(bool value)
{
    if (value == Options.GridAlign)
        return;
    Options.GridAlign = value;
    CommandsChanged();
}

double TfrDesignerForm::PixelsToUnits(double pixels) const
{
    switch (Units) {
    case 1: return pixels / 18 * 5;
    case 2: return pixels / 18 * 5 / 25.4;
    default: return pixels;
    }
}

void TfrDesignerForm::GetDefaultSize(int& w, int& h) const
{
    w = Options.GridSize == 18 ? 108 : 96;
    h = 18;
    if (Current.FontSize >= 12 && Current.FontSize <= 13)
        h = 20;
    else if (Current.FontSize >= 14 && Current.FontSize <= 16)
        h = 24;
}

// ---- objects and selection

std::vector<TfrView*>& TfrDesignerForm::PageObjects() const
{
    if (Page)
        return Page->Objects;
    m_noObjects.clear();
    return m_noObjects;
}

int TfrDesignerForm::LastSelectedIndex() const
{
    const auto& objects = PageObjects();
    for (int i = int(objects.size()) - 1; i >= 0; --i)
        if (objects[size_t(i)]->IsSelected())
            return i;
    return int(objects.size()) - 1;
}

bool TfrDesignerForm::FindSelectedBand(TfrView*& view) const
{
    for (TfrView* v : PageObjects())
        if (v->IsSelected() && v->Typ == gtBand) {
            view = v;
            return true;
        }
    return false;
}

bool TfrDesignerForm::BandKindPresent(int kind) const
{
    for (TfrView* v : PageObjects())
        if (auto* b = ObjectAs<TfrBandView>(v); b && b->BandType() == kind)
            return true;
    return false;
}

void TfrDesignerForm::OrderBandsBelow()
{
    auto& objects = PageObjects();
    std::stable_partition(objects.begin(), objects.end(), [](TfrView* v) { return v->Typ == gtBand; });
    int bands = int(std::count_if(objects.begin(), objects.end(), [](TfrView* v) { return v->Typ == gtBand; }));
    auto kindOf = [](TfrView* v) { return static_cast<TfrBandView*>(v)->BandType(); };
    for (int i = 0; i < bands; ++i)
        if (kindOf(objects[size_t(i)]) == btOverlay) {
            TfrView* v = objects[size_t(i)];
            objects.erase(objects.begin() + i);
            objects.insert(objects.begin(), v);
            break;
        }
    // Cross bands go to the end of the band block, in their list order.
    std::vector<TfrView*> cross;
    for (int i = 0; i < bands; ++i)
        if (int k = kindOf(objects[size_t(i)]); k >= btCrossHeader && k <= btCrossFooter)
            cross.push_back(objects[size_t(i)]);
    for (TfrView* v : cross) {
        auto at = std::find(objects.begin(), objects.end(), v);
        objects.erase(at);
        objects.insert(objects.begin() + (bands - 1), v);
    }
}

void TfrDesignerForm::CollectMultiSelection()
{
    OriginX = OriginY = 10000;
    RightBottomIndex = -1;
    MultiRectValid = false;
    if (SelectedCount <= 1)
        return;
    RecordedRect.clear();
    const auto& objects = PageObjects();
    int right = 0, bottom = 0;
    int maxRight = 0, maxBottom = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        TfrView* v = objects[i];
        if (!v->IsSelected())
            continue;
        RecordedRect[v] = {v->x, v->y, v->dx, v->dy};
        int r = v->x + v->dx, b = v->y + v->dy;
        // Both the right edge and the bottom are compared from 0, so a view
        // ending exactly at the page's left edge can still be the anchor.
        if (r > right || (r == right && b > bottom)) {
            right = r;
            bottom = b;
            RightBottomIndex = int(i);
        }
        maxRight = std::max(maxRight, r);
        maxBottom = std::max(maxBottom, b);
        OriginX = std::min(OriginX, v->x);
        OriginY = std::min(OriginY, v->y);
    }
    if (RightBottomIndex < 0) {
        // Every right edge at or left of 0: the page's left edge anchors
        // the bounds, the largest bottom edge their height.
        right = 0;
        bottom = maxBottom;
    }
    (void)maxRight;
    FeedbackRect = {OriginX, OriginY, right, bottom};
    SavedRect = FeedbackRect;
    MultiRectValid = true;
}

void TfrDesignerForm::Select(TfrView* v, bool on)
{
    if (v->IsSelected() == on)
        return;
    v->SetSelected(on);
    SelectedCount += on ? 1 : -1;
}

void TfrDesignerForm::ClearSelectionList()
{
    // Only this report's views: another designer's selection stays.
    std::erase_if(frEngine().Selection, [this](TfrView* v) { return ReportOfView(v) == Report; });
}

void TfrDesignerForm::Unselect()
{
    SelectedCount = 0;
    ClearSelectionList();
    FirstPicked = nullptr;
    RightBottomIndex = -1;
    MultiRectValid = false;
}

void TfrDesignerForm::ResetSelection()
{
    Unselect();
    CommandsChanged();
    RefreshInspector();
}

void TfrDesignerForm::SelectAll()
{
    SelectedCount = 0;
    ClearSelectionList();
    for (TfrView* v : PageObjects())
        Select(v, true);
}

TfrDrawingAttributes& LastUsedAttributes()
{
    static TfrDrawingAttributes attributes;
    return attributes;
}

std::vector<std::string>& ViewClipboard()
{
    static std::vector<std::string> clipboard;
    return clipboard;
}

void ClearViewClipboard() { ViewClipboard().clear(); }

void TfrDesignerForm::CopyToClipboard()
{
    ClearViewClipboard();
    for (TfrView* v : PageObjects()) {
        if (!v->IsSelected())
            continue;
        platform::base::TMemoryStream s;
        uint8_t kind = v->Typ;
        s.Write(&kind, 1);
        const std::string& cls = v->ClassName();
        uint16_t n = uint16_t(cls.size());
        uint8_t len[2] = {uint8_t(n & 0xFF), uint8_t(n >> 8)};
        s.Write(len, 2);
        s.Write(cls.data(), cls.size());
        uint8_t zero = 0;
        s.Write(&zero, 1);
        v->SaveToStream(s);
        // The name follows the record, so a paste into another report
        // can keep it.
        const std::string& name = v->Name();
        uint8_t nameLen[2] = {uint8_t(name.size() & 0xFF), uint8_t(name.size() >> 8)};
        s.Write(nameLen, 2);
        s.Write(name.data(), name.size());
        // What the record leaves out (word wrap, events, formats): the
        // view's published values, without its name or the objects it holds.
        platform::component::TStreamObject design = platform::component::TWriter(v).WriteRoot();
        design.name.clear();
        design.children.clear();
        const std::string bytes = platform::component::EncodeBinary(design);
        WriteI32(s, int32_t(uint32_t(bytes.size())));
        s.Write(bytes.data(), bytes.size());
        DesignerClipboard.push_back(s.Data());
    }
}

void TfrDesignerForm::RedrawPage()
{
    ++m_pageVersion;
    m_redraws.clear();
    m_surface->HandlesOn = !m_surface->ButtonDown && SelectedCount > 0;
    m_surface->OutlinesOn = false;
    Host->Repaint();
    if (OnRepaint)
        OnRepaint();
}

void TfrDesignerForm::RepaintShapes()
{
    Host->Repaint();
    if (OnRepaint)
        OnRepaint();
}

// ---- insertion

void TfrDesignerForm::NameByHub(TComponent* c)
{
    if (c->Name().empty())
        c->SetName(Host->UniqueComponentName(Report, c));
}

TfrView* TfrDesignerForm::CreateViewOfKind(int kind)
{
    TfrView* v = CreateViewByKind(uint8_t(kind), "", Report);
    v->SetParentComponent(Page);
    NameByHub(v);
    return v;
}

TfrView* TfrDesignerForm::InsertBandView()
{
    bool sub = PageUsedBySubReport(CurPageIndex);
    std::vector<bool> enabled(22, true);
    for (int k : {0, 1, 2, 3, 13, 14, 15})
        if (BandKindPresent(k))
            enabled[size_t(k)] = false;
    if (sub)
        for (int k : {0, 1, 2, 3, 14, 15, 16, 17})
            enabled[size_t(k)] = false;
    int kind = Host->ChooseBandKind(enabled).value_or(-1);
    if (kind < 0 || kind >= 22 || !enabled[size_t(kind)])
        return nullptr;
    TfrBandView* b = CreateBandViewByKind(kind, Report);
    b->SetParentComponent(Page);
    NameByHub(b);
    OrderBandsBelow();
    return b;
}

TfrView* TfrDesignerForm::InsertSubReportView()
{
    auto* s = static_cast<TfrSubReportView*>(CreateViewOfKind(gtSubReport));
    s->SubPage = Report->Pages.Count();
    TfrPage* page = Report->Pages.Add();
    NameByHub(page);
    return s;
}

} // namespace orv::reports::designer
