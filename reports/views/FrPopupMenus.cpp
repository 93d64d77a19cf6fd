/*
 * Builds the designer's context menu items for a view and runs their commands. Commands go through
 * a process-wide registry of designer hooks, keyed by report. Each designer window installs hooks
 * for the report it shows and removes them when it goes; lookups return the most recent hooks for
 * that report, or an empty set. Flag and clear commands act on every selected view of the page and
 * are wrapped in the hooks' before- and after-change calls.
 */
#include "reports/views/FrPopupMenus.h"

#include "reports/FrEngine.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/views/TEditorForm.h"

#include "platform/component/Object.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <initializer_list>

namespace orv::reports {

using platform::component::ObjectAs;

namespace {

TfrMenuItem Separator()
{
    TfrMenuItem i;
    i.Kind = TfrMenuItem::miSeparator;
    i.Caption = "-";
    return i;
}

TfrMenuItem Flag(const TfrView& v, const char* caption, uint16_t bit)
{
    TfrMenuItem i;
    i.Caption = caption;
    i.Bit = bit;
    // The check shows the bit's current state on the view the menu was opened on.
    i.Checked = v.GetFlag(bit);
    return i;
}

void BaseItems(const TfrView& v, std::vector<TfrMenuItem>& items)
{
    items.push_back(Separator());
    items.push_back(Flag(v, "Stretched", flStretched));
}

bool In(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// A null page takes the whole selection; otherwise only views whose ParentPage is that page.
std::vector<TfrView*> SelectedOn(TfrPage* page)
{
    std::vector<TfrView*> views;
    for (TfrView* v : frEngine().Selection)
        if (!page || v->ParentPage == page)
            views.push_back(v);
    return views;
}

template <class F>
void AsChange(TfrPage* page, F change)
{
    // A null page or a report without a designer yields empty hooks, and the change then runs
    // without the before and after calls.
    const auto& h = frDesignerHooks(page ? page->Report() : nullptr);
    if (h.BeforeChange)
        h.BeforeChange();
    change();
    if (h.AfterChange)
        h.AfterChange();
}

} // namespace

namespace {

std::vector<std::pair<const TfrReport*, const TfrDesignerHooks*>>& InstalledHooks()
{
    // Pairs are kept in install order. A report can appear more than once when several designers
    // show it.
    static std::vector<std::pair<const TfrReport*, const TfrDesignerHooks*>> installed;
    return installed;
}

} // namespace

const TfrDesignerHooks& frDesignerHooks(const TfrReport* report)
{
    static const TfrDesignerHooks none;
    const auto& installed = InstalledHooks();
    // The search runs from the end, so the latest install for the report wins. A null report never
    // matches.
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if (report && it->first == report)
            return *it->second;
    return none;
}

void InstallDesignerHooks(const TfrReport* report, const TfrDesignerHooks* hooks)
{
    // Only the pointer is stored: the hooks must stay alive until RemoveDesignerHooks is called
    // with them.
    InstalledHooks().emplace_back(report, hooks);
}

void RemoveDesignerHooks(const TfrDesignerHooks* hooks)
{
    // Every entry holding this hooks pointer goes, whatever report it was installed for.
    std::erase_if(InstalledHooks(), [hooks](const auto& entry) { return entry.second == hooks; });
}

bool DesignerShowsReport(const TfrReport* report)
{
    const auto& installed = InstalledHooks();
    return std::any_of(installed.begin(), installed.end(), [report](const auto& e) { return e.first == report; });
}

TfrReport* ReportOfView(const TfrView* view)
{
    // The page's report is preferred. Without a page, or when the page has no report, the owner is
    // tried, and that may give null.
    if (view->ParentPage)
        if (TfrReport* r = view->ParentPage->Report())
            return r;
    return ObjectAs<TfrReport>(view->Owner());
}

std::vector<TfrMenuItem> BuildPopupMenu(TfrView& view)
{
    std::vector<TfrMenuItem> items;
    if (auto* m = ObjectAs<TfrMemoView>(&view)) {
        TfrMenuItem font;
        font.Kind = TfrMenuItem::miFont;
        font.Caption = "Font...";
        items.push_back(font);
        TfrMenuItem clear;
        clear.Kind = TfrMenuItem::miClearContents;
        clear.Caption = "Clear contents";
        items.push_back(clear);
        BaseItems(*m, items);
        items.push_back(Flag(*m, "Word wrap", TfrMemoView::flWordWrap));
        items.push_back(Flag(*m, "Auto size", TfrMemoView::flAutoWidth));
        items.push_back(Flag(*m, "Text only", TfrMemoView::flTextOnly));
        items.push_back(Flag(*m, "Suppress repeated values", TfrMemoView::flSuppress));
        items.push_back(Flag(*m, "Hide zeros", TfrMemoView::flHideZeros));
        items.push_back(Flag(*m, "Underlines", TfrMemoView::flUnderlines));
    } else if (auto* b = ObjectAs<TfrBandView>(&view)) {
        int k = b->BandType();
        // Band type lists decide which items appear. The page footer gets a bare separator instead
        // of "Stretched".
        if (In(k, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 21}))
            BaseItems(*b, items);
        else if (k == btPageFooter)
            items.push_back(Separator());
        if (In(k, {0, 1, 5, 6, 8, 9, 11, 12, 16}))
            items.push_back(Flag(*b, "Force new page", flBandNewPageAfter));
        if (In(k, {5, 8}))
            items.push_back(Flag(*b, "Print if detail empty", flBandPrintIfSubsetEmpty));
        if (In(k, {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 21}))
            items.push_back(Flag(*b, "Breaked", flBandBreaked));
        if (In(k, {2, 3}))
            items.push_back(Flag(*b, "On first page", flBandOnFirstPage));
        if (k == btPageFooter)
            items.push_back(Flag(*b, "On last page", flBandOnLastPage));
        if (In(k, {4, 7, 10, 16, 18}))
            items.push_back(Flag(*b, "Show on all pages", flBandRepeatHeader));
        // This item appears on every band type except the page footer.
        if (k != btPageFooter)
            items.push_back(Flag(*b, "Print childs if invisible", flBandPrintChildIfInvisible));
    } else if (auto* p = ObjectAs<TfrPictureView>(&view)) {
        BaseItems(*p, items);
        items.push_back(Flag(*p, "Center picture", TfrPictureView::flPictCenter));
        TfrMenuItem ratio = Flag(*p, "Keep aspect ratio", TfrPictureView::flPictRatio);
        // "Keep aspect ratio" can only be used on a stretched picture. When it is disabled it
        // shows unchecked even if its bit is set.
        ratio.Enabled = p->GetFlag(flStretched);
        ratio.Checked = ratio.Enabled && ratio.Checked;
        items.push_back(ratio);
    } else if (ObjectAs<TfrSubReportView>(&view)) {
        // nothing to offer
    } else {
        BaseItems(view, items);
    }
    return items;
}

void ToggleFlagClick(TfrMenuItem& item, TfrPage* page)
{
    AsChange(page, [&] {
        // The check flips once and every selected view takes the same new value, so views whose
        // bits differed end up alike.
        item.Checked = !item.Checked;
        for (TfrView* v : SelectedOn(page))
            v->SetFlag(item.Bit, item.Checked);
    });
}

void ClearContentsClick(TfrPage* page)
{
    AsChange(page, [&] {
        for (TfrView* v : SelectedOn(page))
            v->Memo.Clear();
    });
}

void MenuItemClick(TfrMenuItem& item, TfrPage* page)
{
    switch (item.Kind) {
    case TfrMenuItem::miFlag: ToggleFlagClick(item, page); break;
    case TfrMenuItem::miClearContents: ClearContentsClick(page); break;
    case TfrMenuItem::miFont:
        // The font item only calls the designer's Font hook; with no hook the click does nothing.
        if (const auto& h = frDesignerHooks(page ? page->Report() : nullptr); h.Font)
            h.Font();
        break;
    default: break;
    }
}

bool OpenEditor(TfrView& view)
{
    const auto& h = frDesignerHooks(ReportOfView(&view));
    if (ObjectAs<TfrMemoView>(&view))
        return h.MemoEditor ? h.MemoEditor(view) : EditViewText(&view) == platform::ui::mrOk;
    if (ObjectAs<TfrPictureView>(&view) && h.PictureEditor)
        return h.PictureEditor(view);
    return false;
}

} // namespace orv::reports
