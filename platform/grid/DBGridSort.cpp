// The grid's titles: a click orders the rows by the column (Ctrl adds it
// to the order), and the markers show the order the rows are in.
#include "platform/grid/DBGrid.h"

#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/grid/GridModel.h"

#include <algorithm>

namespace orv::platform::grid {


// The title-click handler always runs, even when sort marking is off. A plain click sorts by this
// column alone. Ctrl toggles the column if it is already in the order, or else appends it as the
// last key.
void TDBGrid::TitleClick(TColumn* column, bool ctrl)
{
    OnTitleClick(this, column);
    if (!m_sortMarking || !column)
        return;
    // The marked columns in sort order, with the clicked one's new marker.
    std::vector<std::pair<TColumn*, TSortMarker>> marked;
    for (int i = 0; i < VisibleColumnCount(); ++i)
        if (VisibleColumn(i)->SortMarker() != smNone)
            marked.emplace_back(VisibleColumn(i), VisibleColumn(i)->SortMarker());
    // Ordered by SortIndex; stable, so ties keep visible-column order.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const auto& a, const auto& b) { return a.first->SortIndex() < b.first->SortIndex(); });
    // An unmarked or descending column turns ascending; an ascending one turns descending.
    const TSortMarker next = column->SortMarker() == smUp ? smDown : smUp;
    auto clicked = std::find_if(marked.begin(), marked.end(), [&](const auto& m) { return m.first == column; });
    if (!ctrl)
        marked.assign(1, {column, next});
    else if (clicked != marked.end())
        clicked->second = next;
    else
        marked.emplace_back(column, next);
    // With a data set, markers are not set here: ShowSortOrder reads them back from the data set's
    // order. Columns without a field name add no key.
    if (data::TDataSet* ds = DataSet()) {
        // The rows follow the markers; a refused post of the row being
        // edited leaves both as they were.
        std::vector<data::TSortKey> keys;
        for (const auto& [c, marker] : marked)
            if (!c->FieldName().empty())
                keys.push_back({c->FieldName(), marker == smDown});
        ds->SetSortOrder(std::move(keys));
        ShowSortOrder();
    } else {
        // Without a data set, markers are rewritten directly under m_rebuilding, and indexes run
        // 1..n in list order. Example: A up (1) and B down (2), then Ctrl-click on C gives A 1, B
        // 2 and C up at 3.
        m_rebuilding = true;
        for (int i = 0; i < VisibleColumnCount(); ++i)
            VisibleColumn(i)->SetSortMarker(smNone), VisibleColumn(i)->SetSortIndex(0);
        for (size_t i = 0; i < marked.size(); ++i)
            marked[i].first->SetSortMarker(marked[i].second), marked[i].first->SetSortIndex(static_cast<int>(i) + 1);
        m_rebuilding = false;
        m_model->TitlesChanged();
    }
    OnSortMarkingChanged(this);
}

std::string TDBGrid::SortOrderText() const
{
    std::string text;
    if (data::TDataSet* ds = DataSet())
        for (const data::TSortKey& k : ds->SortOrder())
            text += (text.empty() ? "" : ",") + k.FieldName + (k.Descending ? " DESC" : "");
    return text;
}

void TDBGrid::SetSortOrderText(const std::string& text)
{
    data::TDataSet* ds = DataSet();
    if (!ds)
        return;
    std::vector<data::TSortKey> keys;
    // The bound is <= so that the piece after the last comma is read; an empty text yields one
    // empty piece, which is skipped.
    for (size_t from = 0; from <= text.size();) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        std::string name = base::Trim(std::string_view(text).substr(from, comma - from));
        from = comma + 1;
        bool descending = false;
        // Anything after the first blank counts as descending only when it is "DESC" in any case.
        // Example: " date desc " gives date descending, and "date asc" gives date ascending.
        if (const size_t blank = name.find(' '); blank != std::string::npos) {
            descending = base::SameText(base::Trim(name.substr(blank + 1)), "DESC");
            name = name.substr(0, blank);
        }
        // On an active data set, unknown field names are dropped; while it is inactive, names are
        // kept unchecked.
        if (!name.empty() && (!ds->Active() || ds->FindField(name)))
            keys.push_back({name, descending});
    }
    ds->SetSortOrder(std::move(keys));
    ShowSortOrder();
}

void TDBGrid::ShowSortOrder()
{
    data::TDataSet* ds = DataSet();
    if (!ds)
        return;
    const std::vector<data::TSortKey>& keys = ds->SortOrder();
    m_rebuilding = true;
    // index counts only keys shown by some visible column, so hidden keys leave no gap. Example:
    // keys X (hidden), B and A DESC give B up at 1 and A down at 2. Columns sharing a field get
    // the same marker and index.
    int index = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        bool shown = false;
        for (int i = 0; i < VisibleColumnCount(); ++i) {
            TColumn* c = VisibleColumn(i);
            if (base::SameText(c->FieldName(), keys[k].FieldName)) {
                if (!shown)
                    ++index, shown = true;
                c->SetSortMarker(keys[k].Descending ? smDown : smUp);
                c->SetSortIndex(index);
            }
        }
    }
    for (int i = 0; i < VisibleColumnCount(); ++i) {
        TColumn* c = VisibleColumn(i);
        const bool keyed = std::any_of(keys.begin(), keys.end(),
                                       [&](const data::TSortKey& k) { return base::SameText(c->FieldName(), k.FieldName); });
        // Only columns still carrying a marker or index are cleared, so untouched columns are not
        // set again.
        if (!keyed && (c->SortMarker() != smNone || c->SortIndex() != 0))
            c->SetSortMarker(smNone), c->SetSortIndex(0);
    }
    m_rebuilding = false;
    m_model->TitlesChanged();
}

} // namespace orv::platform::grid
