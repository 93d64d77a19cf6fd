#include "reports/FrEngine.h"
#include "reports/TfrView.h"

#include "platform/component/PropAccess.h"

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

} // namespace orv::reports
