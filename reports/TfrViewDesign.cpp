#include "reports/FrEngine.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/TfrView.h"

#include "platform/component/PropAccess.h"
#include "platform/data/Field.h"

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

TfrBandView* TfrView::FindBandAt() const
{
    TfrPage* page = frEngine().CurPage;
    if (!page)
        return nullptr;
    TfrBandView* found = nullptr;
    for (TfrView* v : page->Objects)
        if (auto* b = platform::component::ObjectAs<TfrBandView>(v))
            if (x >= b->x && x <= b->x + b->dx && y >= b->y && y <= b->y + b->dy)
                found = b;
    return found;
}

// In the designer a view follows the band it lies on: its width for a cross
// band, its top or bottom edge.
void TfrView::ApplyDesignBandAlign(int left, int right)
{
    TfrBandView* band = BandAlign == baWidth || BandAlign == baBottom || BandAlign == baTop ? FindBandAt() : nullptr;
    switch (BandAlign) {
    case baWidth:
        if (band && band->BandType() >= btCrossHeader && band->BandType() <= btCrossFooter) {
            x = band->x;
            dx = band->dx;
        } else {
            x = left;
            dx = right - left;
        }
        break;
    case baBottom:
        if (band)
            y = band->y + band->dy - dy;
        break;
    case baTop:
        if (band)
            y = band->y;
        break;
    default: break;
    }
}

void TfrMemoView::LoadFromField(platform::data::TField* field) { Memo1.List().SetText(field->AsString()); }

void TfrPictureView::LoadFromField(platform::data::TField* field)
{
    static const uint8_t kinds[] = {TfrPicture::pkBitmap, TfrPicture::pkJpeg, TfrPicture::pkMetafile,
                                    TfrPicture::pkIcon};
    Picture.Clear();
    if (field->IsNull())
        return;
    Picture.ImageKind = kinds[BlobType];
    Picture.Data = field->AsString();
    Picture.Check(PictureLabel());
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
