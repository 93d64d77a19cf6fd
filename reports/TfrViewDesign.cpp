#include "reports/FrEngine.h"
#include "reports/TfrView.h"

#include "platform/component/PropAccess.h"

#include <algorithm>

namespace orv::reports {

// A designer's copy (clipboard, undo) is the same object again: the record
// gives geometry, frame and the attributes only records carry; the published
// properties give visibility, format, highlight and events; the source text
// stays the source text and the flags stay as designed.
void CopyDesignAttributes(TfrView* to, const TfrView* from)
{
    platform::component::CopyPublishedProperties(*to, *from);
    to->Memo.List() = from->Memo.List();
    to->Memo1.List() = from->Memo1.List();
    to->Flags = from->Flags;
    to->Visible = from->Visible;
    to->Format = from->Format;
}

bool TfrView::IsSelected() const
{
    const auto& s = frEngine().Selection;
    return std::find(s.begin(), s.end(), this) != s.end();
}

void TfrView::SetSelected(bool selected)
{
    auto& s = frEngine().Selection;
    auto at = std::find(s.begin(), s.end(), this);
    if (selected && at == s.end())
        s.push_back(this);
    else if (!selected && at != s.end())
        s.erase(at);
}

} // namespace orv::reports
