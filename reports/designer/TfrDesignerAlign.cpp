// The alignment palette: ten commands that line up, centre and space the
// selected objects, two of which pack a selected band's objects in a row.

#include "reports/designer/TfrDesignerForm.h"

#include "reports/TfrReport.h"

#include <algorithm>

namespace orv::reports::designer {

namespace {

int RightOf(const TfrView* v) { return v->x + v->dx; }
int BottomOf(const TfrView* v) { return v->y + v->dy; }

// Objects in position order: by the value itself, so negative positions and
// those from 10000 up take their place too; objects at the same position come
// in reverse page order.
void PositionOrder(std::vector<TfrView*>& views, bool byLeft)
{
    auto key = [byLeft](const TfrView* v) { return byLeft ? v->x : v->y; };
    std::reverse(views.begin(), views.end());
    std::stable_sort(views.begin(), views.end(),
                     [&](const TfrView* a, const TfrView* b) { return key(a) < key(b); });
}

} // namespace

void TfrDesignerForm::Align(int button)
{
    auto& objects = PageObjects();
    std::vector<TfrView*> selected;
    for (TfrView* v : objects)
        if (v->IsSelected())
            selected.push_back(v);
    TfrView* band = nullptr;
    const bool bandRow = (button == 1 || button == 5) && FindSelectedBand(band);
    static const int needs[11] = {0, 2, 2, 1, 3, 2, 2, 2, 1, 3, 2};
    if (button < 1 || button > 10 || (!bandRow && SelectedCount < needs[button]))
        return;

    // Extremes: start with the selected object of the highest index; every
    // selected one in page order with a strictly better value replaces it.
    auto extreme = [&](auto better) {
        TfrView* r = selected.back();
        for (TfrView* v : selected)
            if (better(v, r))
                r = v;
        return r;
    };
    auto leftmost = [&] { return extreme([](TfrView* a, TfrView* b) { return a->x < b->x; }); };
    auto rightmost = [&] { return extreme([](TfrView* a, TfrView* b) { return RightOf(a) > RightOf(b); }); };
    auto topmost = [&] { return extreme([](TfrView* a, TfrView* b) { return a->y < b->y; }); };
    auto bottommost = [&] { return extreme([](TfrView* a, TfrView* b) { return BottomOf(a) > BottomOf(b); }); };
    TfrView* ref = FirstPicked ? FirstPicked : objects[size_t(LastSelectedIndex())];

    BeforeChange();
    if (bandRow) {
        std::vector<TfrView*> row;
        for (TfrView* v : objects)
            if (v->Typ != gtBand && v->y >= band->y && BottomOf(v) <= BottomOf(band))
                row.push_back(v);
        PositionOrder(row, true);
        // The row moves the band's unselected objects too: undo puts them
        // back as well.
        AddToLastChange(row);
        if (button == 1) {
            int y = leftmost()->y;
            int x = Page->LeftMargin();
            for (TfrView* v : row) {
                v->x = x;
                v->y = y;
                x += v->dx;
            }
        } else {
            int y = rightmost()->y;
            int x = Page->RightMargin();
            for (auto it = row.rbegin(); it != row.rend(); ++it) {
                (*it)->x = x - (*it)->dx;
                (*it)->y = y;
                x -= (*it)->dx;
            }
        }
        CollectMultiSelection();
        RedrawPage();
        return;
    }

    switch (button) {
    case 1:
        for (TfrView* v : selected)
            v->x = ref->x;
        break;
    case 2: {
        int c = ref->x + ref->dx / 2;
        for (TfrView* v : selected)
            v->x = c - v->dx / 2;
        break;
    }
    case 3: {
        int l = leftmost()->x, r = RightOf(rightmost());
        int shift = l + ((r - l) - Page->PrnInfo.Pgw) / 2;
        for (TfrView* v : selected)
            v->x -= shift;
        break;
    }
    case 4:
    case 9: {
        bool byLeft = button == 4;
        std::vector<TfrView*> order = selected;
        PositionOrder(order, byLeft);
        auto& first = byLeft ? order.front()->x : order.front()->y;
        auto& last = byLeft ? order.back()->x : order.back()->y;
        int step = (last - first) / int(order.size() - 1);
        for (size_t i = 1; i + 1 < order.size(); ++i) {
            int prev = byLeft ? order[i - 1]->x : order[i - 1]->y;
            (byLeft ? order[i]->x : order[i]->y) = prev + step;
        }
        break;
    }
    case 5:
        for (TfrView* v : selected)
            v->x = RightOf(ref) - v->dx;
        break;
    case 6:
        for (TfrView* v : selected)
            v->y = ref->y;
        break;
    case 7: {
        int c = ref->y + ref->dy / 2;
        for (TfrView* v : selected)
            v->y = c - v->dy / 2;
        break;
    }
    case 8: {
        int t = topmost()->y, b = BottomOf(bottommost());
        // The whole surface, three pages high with unlimited height.
        const int height = Options.UnlimitedHeight ? 3 * Page->PrnInfo.Pgh : Page->PrnInfo.Pgh;
        int shift = t + ((b - t) - height) / 2;
        for (TfrView* v : selected)
            v->y -= shift;
        break;
    }
    case 10:
        for (TfrView* v : selected)
            v->y = BottomOf(ref) - v->dy;
        break;
    }
    CollectMultiSelection();
    RefreshInspector();
    RedrawPage();
}

} // namespace orv::reports::designer
