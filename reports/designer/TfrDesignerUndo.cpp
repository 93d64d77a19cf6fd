// The designer's undo and redo: bounded histories of copies of the objects
// a command changes, replayed into the page and turned into their inverse.

#include "reports/designer/TfrDesignerForm.h"

#include "reports/FrEngine.h"
#include "reports/TfrBandView.h"
#include "reports/TfrReport.h"

#include "platform/component/ClassInfo.h"
#include "platform/component/ClassRegistry.h"

#include <algorithm>

namespace orv::reports::designer {

using platform::component::ObjectAs;

// Makes a new object of the view's class by class name, with no owner, which the caller owns. It
// copies the view into it with the engine's DocMode set to 0 and then restores the previous mode.
// The copy keeps the original's ID, so later lookups by number (FindObjectByID, the checks in
// AddToLastChange) match it to the live view.
std::unique_ptr<TfrView> CopyViewForUndo(TfrView* view)
{
    // A design-mode copy takes the record and every published property,
    // the same attributes the design stream saves.
    auto* obj = platform::component::CreateObject(view->ClassName(), nullptr);
    std::unique_ptr<TfrView> copy(static_cast<TfrView*>(obj));
    auto& e = frEngine();
    int mode = e.DocMode;
    e.DocMode = 0;
    copy->AssignView(view);
    e.DocMode = mode;
    copy->ID = view->ID;
    return copy;
}

void TfrDesignerForm::ClearUndoBuffer()
{
    m_undo.clear();
    CommandsChanged();
}

void TfrDesignerForm::ClearRedoBuffer()
{
    m_redo.clear();
    CommandsChanged();
}

// Any redo history goes first. For a z-order change every page object is recorded with its list
// index; for any other action only the selected ones are. With nothing recorded the design is only
// marked modified, and no entry is pushed.
void TfrDesignerForm::AddUndoAction(TfrUndoActionKind action)
{
    ClearRedoBuffer();
    std::vector<std::pair<TfrView*, int>> objects;
    const auto& list = PageObjects();
    for (size_t i = 0; i < list.size(); ++i)
        if (action == acZOrder || list[i]->IsSelected())
            objects.emplace_back(list[i], int(i));
    if (objects.empty())
        SetModified(true);
    else
        AddAction(m_undo, action, objects);
}

void TfrDesignerForm::AddToLastChange(const std::vector<TfrView*>& views)
{
    // Only an edit entry of the current page can be extended; any other last entry leaves the call
    // doing nothing.
    if (m_undo.empty() || m_undo.back().Action != acEdit || m_undo.back().Page != CurPageIndex)
        return;
    TfrUndoEntry& entry = m_undo.back();
    const auto& list = PageObjects();
    for (TfrView* v : views) {
        const bool recorded = std::any_of(entry.Records.begin(), entry.Records.end(),
                                          [v](const TfrUndoRecord& r) { return r.ObjectId == v->ID; });
        const auto at = std::find(list.begin(), list.end(), v);
        // A view already in the entry (same ID) keeps its earlier, older copy; a view not on the
        // page has no index to return to.
        if (recorded || at == list.end())
            continue;
        TfrUndoRecord rec;
        rec.ObjectId = v->ID;
        rec.Copy = CopyViewForUndo(v);
        rec.Index = int(at - list.begin());
        entry.Records.push_back(std::move(rec));
    }
}

void TfrDesignerForm::AddAction(std::deque<TfrUndoEntry>& buffer, TfrUndoActionKind action,
                                const std::vector<std::pair<TfrView*, int>>& objects)
{
    TfrUndoEntry entry;
    entry.Action = action;
    entry.Page = CurPageIndex;
    for (const auto& [v, index] : objects) {
        TfrUndoRecord rec;
        rec.ObjectId = v->ID;
        // Only delete and edit need a copy to restore from. An insert is undone by finding the
        // object again by ID, and a z-order change keeps the raw pointer as a fallback for that
        // lookup.
        if (action == acDelete || action == acEdit)
            rec.Copy = CopyViewForUndo(v);
        if (action == acZOrder)
            rec.Self = v;
        rec.Index = index;
        entry.Records.push_back(std::move(rec));
    }
    PushEntry(buffer, std::move(entry));
}

void TfrDesignerForm::PushEntry(std::deque<TfrUndoEntry>& buffer, TfrUndoEntry entry)
{
    // The history is bounded: once it holds frMaxUndoEntries entries, the oldest one is dropped
    // from the front before the new one goes on.
    if (buffer.size() >= frMaxUndoEntries)
        buffer.pop_front();
    buffer.push_back(std::move(entry));
    SetModified(true);
    // The buffer's command turns on now: the commands were refreshed while
    // the redo buffer was cleared, before this entry existed.
    CommandsChanged();
}

bool TfrDesignerForm::EditRecorded(TfrView* view, const std::function<bool()>& editor)
{
    // The copy is taken before the editor runs, because that is the state to restore. If the
    // editor reports no change, the copy is simply dropped.
    std::unique_ptr<TfrView> before = CopyViewForUndo(view);
    if (!editor())
        return false;
    const auto& list = PageObjects();
    auto at = std::find(list.begin(), list.end(), view);
    // A view that left the page during the edit has no place to restore to, so only the modified
    // flag is set.
    if (at == list.end()) {
        SetModified(true);
        return true;
    }
    ClearRedoBuffer();
    TfrUndoEntry entry;
    entry.Action = acEdit;
    entry.Page = CurPageIndex;
    TfrUndoRecord rec;
    rec.ObjectId = view->ID;
    rec.Copy = std::move(before);
    rec.Index = int(at - list.begin());
    entry.Records.push_back(std::move(rec));
    PushEntry(m_undo, std::move(entry));
    return true;
}

void TfrDesignerForm::Replay(std::deque<TfrUndoEntry>& buffer, std::deque<TfrUndoEntry>& other)
{
    // Only the newest entry is replayed, and only while its page is the current one; otherwise the
    // call does nothing.
    if (buffer.empty() || buffer.back().Page != CurPageIndex)
        return;
    TfrUndoEntry entry = std::move(buffer.back());
    buffer.pop_back();
    auto& list = PageObjects();
    auto byId = [&](int id) -> std::pair<TfrView*, int> {
        int i = Page->FindObjectByID(id);
        return {i >= 0 ? list[size_t(i)] : nullptr, i};
    };
    std::vector<std::pair<TfrView*, int>> inverse;
    // Edit and z-order changes invert to themselves, while insert and delete swap. For example,
    // undoing an insert pushes an acDelete entry holding copies of those objects, and redoing it
    // puts them back at their indexes.
    TfrUndoActionKind inverseKind = entry.Action;
    for (auto& rec : entry.Records) {
        switch (entry.Action) {
        case acInsert:
            if (auto p = byId(rec.ObjectId); p.first)
                inverse.push_back(p);
            inverseKind = acDelete;
            break;
        case acDelete:
            inverse.emplace_back(rec.Copy.get(), rec.Index);
            inverseKind = acInsert;
            break;
        case acEdit:
            if (rec.Index >= 0 && rec.Index < int(list.size()))
                inverse.emplace_back(list[size_t(rec.Index)], rec.Index);
            break;
        case acZOrder:
            if (auto p = byId(rec.ObjectId); p.first)
                inverse.push_back(p);
            break;
        }
    }
    // The inverse is built before anything changes, so its edit copies hold the current state.
    // Later steps rely on other.back() being this new entry.
    AddAction(other, inverseKind, inverse);
    // Replaying takes the objects out of the selection first, so none is
    // freed while still listed or shown in the inspector.
    ReleaseInspector();
    Unselect();
    for (auto& rec : entry.Records) {
        switch (entry.Action) {
        case acInsert:
            if (auto p = byId(rec.ObjectId); p.first) {
                // A removed child band takes its masters' links along, as a
                // deletion does; the inverse entry keeps them to tie again.
                UnlinkChildBand(p.first, other.back().ChildLinks);
                delete p.first;
            }
            break;
        case acDelete: {
            TfrView* v = rec.Copy.release();
            Report->InsertComponent(v);
            v->ParentPage = Page;
            // The index is clamped to the list, so an index beyond the current end appends.
            list.insert(list.begin() + std::clamp(rec.Index, 0, int(list.size())), v);
            break;
        }
        case acEdit:
            // The copy is assigned to whichever view now stands at the recorded index; an index
            // outside the list is skipped.
            if (rec.Index >= 0 && rec.Index < int(list.size())) {
                auto& e = frEngine();
                int mode = e.DocMode;
                e.DocMode = 0;
                list[size_t(rec.Index)]->AssignView(rec.Copy.get());
                e.DocMode = mode;
            }
            break;
        case acZOrder: {
            // By number first: a view read anew (by a preview) keeps its
            // number but is another object.
            TfrView* v = byId(rec.ObjectId).first;
            if (!v)
                v = rec.Self;
            auto at = std::find(list.begin(), list.end(), v);
            if (at == list.end())
                break;
            list.erase(at);
            // The clamp uses the size after the view was taken out, so the view lands within the
            // shortened list.
            list.insert(list.begin() + std::clamp(rec.Index, 0, int(list.size())), v);
            break;
        }
        }
    }
    // A link is tied again only on a master that still exists and has no child band, so a link
    // made since is not overwritten.
    for (const auto& [masterId, childName] : entry.ChildLinks)
        if (auto* master = ObjectAs<TfrBandView>(byId(masterId).first); master && master->ChildBand.empty())
            master->ChildBand = childName;
    ResetSelection();
    RedrawPage();
}

} // namespace orv::reports::designer
