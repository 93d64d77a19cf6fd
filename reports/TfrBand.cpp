// The band structure of a page during preparation, and how a band is
// measured, stretched, split and drawn into the current prepared page.

#include "reports/TfrBand.h"

#include "reports/FrEngine.h"
#include "reports/TfrDataset.h"
#include "reports/TfrMemoView.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <map>

namespace orv::reports {

using platform::base::Exception;
using platform::component::ObjectAs;

TfrBand::TfrBand(int kind, TfrPage* page) : Parent(page), Typ(kind) {}
TfrBand::~TfrBand() = default;

static bool IsDataKind(int kind)
{
    return kind == btMasterData || kind == btDetailData || kind == btSubDetailData || kind == btCrossData;
}

static void SetupDataSource(TfrBand* band)
{
    if (band->Typ == btGroupHeader) {
        if (auto* g = ObjectAs<TfrGroupHeaderBandView>(band->View))
            band->OnGetCondition = &g->OnGetCondition;
        return;
    }
    auto* view = ObjectAs<TfrDataBandView>(band->View);
    if (!view)
        return;
    TfrReport* report = band->Parent->Report();
    script::TPrivateVariables* vars = report ? report->Variables : nullptr;
    if (view->Memo.Count() == 0 && !view->AutoCreateSQL) {
        band->DataSet = std::make_unique<TfrDataset>(view);
        band->DataSet->Open(vars, std::string());
        return;
    }
    std::string sql;
    if (view->AutoCreateSQL) {
        if (!BandSQLGenerator())
            throw Exception("No table dictionary for generated band SQL");
        sql = BandSQLGenerator()(view);
    } else {
        sql = view->Memo.List().Text();
        if (MakeCountedDataSource(platform::base::Trim(sql), band->DataSet, view, vars))
            return;
    }
    band->DataSet = DataSourceClass() ? DataSourceClass()(view) : std::make_unique<TfrDataset>(view);
    band->DataSet->Open(vars, sql);
}

void TfrPage::DoneReport()
{
    for (TfrView* v : Objects)
        v->Parent = nullptr;
    Bands.fill(nullptr);
    BandStore.clear();
    LastBand = nullptr;
    m_pending.clear();
    Actions.clear();
    InSubReportRun = false;
}

void TfrPage::MarkSubReportPages()
{
    TfrReport* report = Report();
    if (!report)
        return;
    for (TfrView* v : Objects)
        if (auto* sub = ObjectAs<TfrSubReportView>(v); sub && sub->SubPage >= 0 && sub->SubPage < report->Pages.Count())
            report->Pages[sub->SubPage]->Skip = true;
}

void TfrPage::InitReport()
{
    DoneReport();
    CurrentRecord = 0;
    std::vector<TfrView*> notPlaced;
    std::vector<bool> inCross(Objects.size(), false);
    std::map<TfrView*, size_t> index;
    for (size_t i = 0; i < Objects.size(); ++i)
        index[Objects[i]] = i;
    std::array<std::vector<TfrBandView*>, frBandKinds> views;
    for (TfrView* v : Objects) {
        if (auto* bv = ObjectAs<TfrBandView>(v)) {
            views[size_t(std::min(bv->BandType(), int(btNone)))].push_back(bv);
            continue;
        }
        v->Parent = nullptr;
        notPlaced.push_back(v);
    }
    MarkSubReportPages();
    auto makeBand = [&](TfrBandView* bv) {
        auto band = std::make_unique<TfrBand>(bv->BandType(), this);
        TfrBand* b = band.get();
        BandStore.push_back(std::move(band));
        b->View = bv;
        bv->Parent = b;
        b->Flags = bv->Flags;
        if (Skip)
            b->Flags &= ~(flBandNewPageAfter | flBandBreaked);
        b->Stretched = b->Flags & flBandStretched;
        b->NewPageAfter = b->Flags & flBandNewPageAfter;
        b->PrintIfSubsetEmpty = b->Flags & flBandPrintIfSubsetEmpty;
        b->Breaked = b->Flags & flBandBreaked;
        b->PrintChildIfInvisible = b->Flags & flBandPrintChildIfInvisible;
        b->Name = bv->Name();
        b->StartVisible = bv->Visible;
        b->CurColumn = 1;
        return b;
    };
    auto chain = [&](std::vector<TfrBand*>& list, int kind) {
        // Cross bands keep the order of their views.
        if (kind < btCrossHeader || kind > btCrossFooter)
            std::stable_sort(list.begin(), list.end(), [](TfrBand* a, TfrBand* b) { return a->y < b->y; });
        for (size_t i = 0; i < list.size(); ++i) {
            list[i]->Prev = i ? list[i - 1] : nullptr;
            list[i]->Next = i + 1 < list.size() ? list[i + 1] : nullptr;
        }
        if (!list.empty()) {
            Bands[size_t(kind)] = list.front();
            list.front()->LastBand = list.back();
        }
    };
    auto placed = [&](TfrView* v) { return std::find(notPlaced.begin(), notPlaced.end(), v) == notPlaced.end(); };
    // Cross bands take their views by horizontal extent.
    std::vector<TfrBand*> crossBands;
    for (int kind = btCrossHeader; kind <= btCrossFooter; ++kind) {
        std::vector<TfrBand*> list;
        for (TfrBandView* bv : views[size_t(kind)]) {
            TfrBand* b = makeBand(bv);
            b->x = bv->x;
            b->dx = bv->dx;
            list.push_back(b);
            crossBands.push_back(b);
        }
        chain(list, kind);
    }
    for (TfrBand* b : crossBands) {
        for (TfrView* v : notPlaced)
            if (!v->Parent && !ObjectAs<TfrSubReportView>(v) && v->x >= b->x && v->x + v->dx <= b->x + b->dx) {
                v->x -= b->x;
                v->Parent = b;
                b->Objects.push_back(v);
                inCross[index[v]] = true;
            }
        SetupDataSource(b);
    }
    for (int kind = 0; kind < frBandKinds; ++kind) {
        if (kind >= btCrossHeader && kind <= btCrossFooter)
            continue;
        std::vector<TfrBand*> list;
        for (TfrBandView* bv : views[size_t(kind)]) {
            if (kind == btNone)
                continue;
            TfrBand* b = makeBand(bv);
            b->y = bv->y;
            b->dy = bv->dy;
            list.push_back(b);
            auto take = [&](auto pred) {
                for (auto it = notPlaced.begin(); it != notPlaced.end();) {
                    TfrView* v = *it;
                    if (pred(v) && v->y >= b->y && v->y <= b->y + b->dy) {
                        v->y -= b->y;
                        if (!v->Parent)
                            v->Parent = b;
                        else
                            b->CrossCells.push_back(v);
                        b->Objects.push_back(v);
                        it = notPlaced.erase(it);
                    } else {
                        ++it;
                    }
                }
            };
            take([&](TfrView* v) { return !v->Parent && !ObjectAs<TfrSubReportView>(v); });
            take([&](TfrView* v) { return inCross[index[v]]; });
            take([&](TfrView* v) { return !v->Parent && ObjectAs<TfrSubReportView>(v); });
        }
        chain(list, kind);
    }
    for (auto& band : BandStore)
        if (band->Typ < btCrossHeader || band->Typ > btCrossFooter)
            SetupDataSource(band.get());
    // What lies on no band is shown at the top of every prepared page.
    auto none = std::make_unique<TfrBand>(btNone, this);
    for (TfrView* v : notPlaced)
        if (!inCross[index[v]]) {
            v->Parent = none.get();
            none->Objects.push_back(v);
        }
    (void)placed;
    Bands[btNone] = none.get();
    BandStore.push_back(std::move(none));
    // Headers and footers of the three data levels.
    for (int level = 0; level < 3; ++level) {
        int hk = btMasterHeader + 3 * level, dk = hk + 1, fk = hk + 2;
        for (TfrBand* h = Bands[size_t(hk)]; h; h = h->Next)
            for (TfrBand* d = Bands[size_t(dk)]; d; d = d->Next)
                if (h->y + h->dy < d->y) {
                    if (!d->HeaderBand) {
                        d->HeaderBand = h;
                        h->DataBand = d;
                    }
                    break;
                }
        for (TfrBand* f = Bands[size_t(fk)]; f; f = f->Next) {
            TfrBand* last = nullptr;
            for (TfrBand* d = Bands[size_t(dk)]; d; d = d->Next)
                if (d->y + d->dy <= f->y)
                    last = d;
            if (last && !last->FooterBand) {
                last->FooterBand = f;
                f->DataBand = last;
            }
        }
    }
    // Group headers pair with footers innermost first.
    if (TfrBand* gh = Bands[btGroupHeader]) {
        TfrBand* h = gh->LastBand;
        TfrBand* f = Bands[btGroupFooter];
        for (; h && f; h = h->Prev, f = f->Next) {
            h->FooterBand = f;
            f->DataBand = h;
        }
    }
    for (auto& band : BandStore)
        if (band->View && !band->View->ChildBand.empty())
            for (auto& other : BandStore)
                if (other->View && platform::base::SameText(other->Name, band->View->ChildBand)) {
                    band->Child = other.get();
                    break;
                }
    // Child bands are named freely and stored: a chain that comes back to a
    // band already in it ends there, so drawing and measuring end. The
    // chains of the bands drawn on their own are walked first, so theirs
    // keep the children they name.
    for (bool ofChildren : {false, true})
        for (auto& band : BandStore) {
            if ((band->Typ == btChild) != ofChildren)
                continue;
            std::vector<TfrBand*> seen{band.get()};
            for (TfrBand* b = band.get(); b->Child; b = b->Child) {
                if (std::find(seen.begin(), seen.end(), b->Child) != seen.end()) {
                    b->Child = nullptr;
                    break;
                }
                seen.push_back(b->Child);
            }
        }
    if (TfrBand* master = Bands[btMasterData]) {
        for (TfrBand* g = Bands[btGroupHeader]; g; g = g->Next) {
            // The named data band may be of any level; a group of a detail
            // band breaks over the details of each master record.
            TfrBand* d = master;
            if (!g->View->DataBand.empty())
                for (int kind : {btMasterData, btDetailData, btSubDetailData})
                    for (TfrBand* m = Bands[size_t(kind)]; m; m = m->Next)
                        if (platform::base::SameText(m->Name, g->View->DataBand))
                            d = m;
            g->DataBand = d;
            if (d->LastGroup) {
                d->LastGroup->NextGroup = g;
                g->PrevGroup = d->LastGroup;
            } else {
                d->FirstGroup = g;
            }
            d->LastGroup = g;
        }
    }
    if (Columns <= 0)
        Columns = 1;
    ColWidth = (RightMargin() - LeftMargin() - (Columns - 1) * ColumnGap) / Columns;
}

// ---- a band's height and drawing

bool TfrBand::HasCross() const { return !CrossCells.empty(); }

int TfrBand::LineNo(int which) const
{
    if (DataSet || !Parent->Bands[size_t(Typ)])
        return Positions[which];
    return Parent->Bands[size_t(Typ)]->Positions[which];
}

int TfrBand::StretchHeight()
{
    int h = dy;
    for (TfrView* v : Objects) {
        if (v->Parent != this)
            continue;
        if (auto* st = ObjectAs<TfrStretcheable>(v))
            h = std::max(h, v->y + st->MeasureHeight());
    }
    if (!HasCross() || Typ == btPageFooter)
        return h;
    // Cross cells count too: the header and footer cells once, the data
    // cells for every column of the cross source.
    auto& e = frEngine();
    TfrBand* saved = e.CurBand;
    auto measure = [&](TfrBand* cb) {
        e.CurBand = cb;
        e.CrossRowBand = cb->Typ == btCrossData ? this : nullptr;
        for (TfrView* v : CrossCells)
            if (v->Parent == cb)
                if (auto* st = ObjectAs<TfrStretcheable>(v)) {
                    h = std::max(h, v->y + st->MeasureHeight());
                    // Measured for another column: the cell prepares its text again.
                    st->StretchState = 0;
                }
        e.CrossRowBand = nullptr;
        e.CurBand = saved;
    };
    e.CrossColumn = 1;
    for (int kind : {btCrossHeader, btCrossFooter})
        if (TfrBand* cb = Parent->Bands[size_t(kind)]; cb && cb->Visible())
            measure(cb);
    TfrBand* data = Parent->Bands[btCrossData];
    if (data && data->Visible() && data->DataSet) {
        CheckCanEnd(*data->DataSet, data);
        data->DataSet->First();
        while (!data->DataSet->Eof() && !Parent->Report()->Terminated) {
            measure(data);
            e.CrossColumn++;
            data->DataSet->Next();
        }
    }
    return h;
}

int TfrBand::CalcHeight()
{
    if (!Child) {
        CalculatedHeight = Stretched ? StretchHeight() : dy;
        return CalculatedHeight;
    }
    int total = 0;
    for (TfrBand* b = this; b; b = b->Child)
        if (b->Visible())
            total += b->Stretched ? b->StretchHeight() : b->dy;
    CalculatedHeight = total;
    return total;
}

std::string TfrBand::GroupCondition()
{
    std::string condition;
    if (OnGetCondition && OnGetCondition->Assigned())
        (*OnGetCondition)(condition);
    return condition;
}

bool TfrBand::CheckPageBreak(int top, int height, bool pageBreak)
{
    if (Typ == btColumnFooter)
        return true;
    TfrBand* cf = Parent->Bands[btColumnFooter];
    int cfh = cf ? cf->dy : 0;
    if (top + height + cfh <= Parent->CurBottomY)
        return true;
    if (pageBreak)
        Parent->NewColumn(this);
    return false;
}

void TfrBand::DrawObject(TfrView* view, int dxOffset)
{
    auto& e = frEngine();
    e.CurBand = this;
    TfrReport* r = Parent->Report();
    if (e.FirstPass && !Breaked) {
        if (auto* st = ObjectAs<TfrStretcheable>(view))
            st->StretchState = 0;
        return;
    }
    int sx = view->x, sy = view->y;
    view->x += Parent->XAdjust - Parent->LeftMargin() + dxOffset;
    view->y += y;
    try {
        view->WritePrepared(r->EMFPages.StreamOf(e.PageNo));
    } catch (const std::exception& error) {
        ReportCalcError(error);
    }
    view->x = sx;
    view->y = sy;
}

void TfrBand::DrawObjects()
{
    // Going on with the sub-reports after the replay outside broke the
    // page: what lies before them is on the previous page already.
    if (m_subResume) {
        m_advanced = DrawSubReports(0);
        return;
    }
    for (size_t i = 0; i < Objects.size(); ++i) {
        TfrView* v = Objects[i];
        if (ObjectAs<TfrSubReportView>(v) && v->Visible) {
            if (DrawSubReports(i))
                m_advanced = true;
            return;
        }
        if (v->Parent != this)
            continue;
        DrawObject(v);
    }
}

void TfrBand::DrawBreaked()
{
    struct TState
    {
        TfrView* View;
        int x, y, dx, dy;
        bool Drawn = false, Started = false;
    };
    std::vector<TState> objs;
    for (TfrView* v : Objects)
        if (v->Parent == this)
            objs.push_back({v, v->x, v->y, v->dx, v->dy});
    if (CheckPageBreak(y, maxdy, false)) {
        DrawObjects();
        return;
    }
    for (auto& o : objs)
        if (auto* st = ObjectAs<TfrStretcheable>(o.View))
            st->MeasureHeight();
    TfrBand* cf = Parent->Bands[btColumnFooter];
    int last = 0;
    for (int round = 0; !Parent->Report()->Terminated; ++round) {
        int free = Parent->CurBottomY - (cf ? cf->dy : 0) - y - 2;
        int maxBottom = 0;
        // Objects continuing from the previous page first: where one ends
        // moves what lies below it before that is placed.
        for (auto& o : objs) {
            if (o.Drawn || !o.Started)
                continue;
            TfrView* v = o.View;
            auto* st = ObjectAs<TfrStretcheable>(v);
            int rest = st->RemainingHeight() + 2 * v->GapY + 1;
            int vy = v->y, vdy = v->dy;
            v->y = 0;
            v->dy = std::min(rest, free);
            st->StretchState = 2;
            DrawObject(v);
            maxBottom = std::max(maxBottom, v->dy);
            if (rest <= free) {
                o.Drawn = true;
                // Its last part: what lies below it and across it follows
                // its real end instead of the stretched one.
                int shift = v->dy - (vy + vdy);
                for (auto& below : objs)
                    if (!below.Drawn && !below.Started && below.View->y > vy &&
                        below.View->x < v->x + v->dx && v->x < below.View->x + below.View->dx)
                        below.View->y = std::max(0, below.View->y + shift);
            }
            v->y = vy;
            v->dy = vdy;
        }
        for (auto& o : objs) {
            if (o.Drawn || o.Started)
                continue;
            TfrView* v = o.View;
            auto* st = ObjectAs<TfrStretcheable>(v);
            if (v->y + v->dy <= free) {
                DrawObject(v);
                o.Drawn = true;
                maxBottom = std::max(maxBottom, v->y + v->dy);
            } else if (v->y < free) {
                if (st && st->MinimalHeight() < free - v->y + 1) {
                    int sdy = v->dy;
                    v->dy = free - v->y + 1;
                    st->StretchState = 2;
                    DrawObject(v);
                    v->dy = sdy;
                    o.Started = true;
                    maxBottom = free;
                } else if (!st && v->y <= 0 && (round > 0 || y <= Parent->TopMargin())) {
                    // At the top of a page and still taller than what is
                    // left: moved on it would never fit, so it is drawn cut
                    // at the page's bottom.
                    int sdy = v->dy;
                    v->dy = free - v->y;
                    DrawObject(v);
                    v->dy = sdy;
                    o.Drawn = true;
                    maxBottom = free;
                } else {
                    // Starts on the next page, at the band's top there; a
                    // part too small to show would be moved above the band.
                    v->y = free;
                }
            }
        }
        bool left = false;
        for (auto& o : objs)
            if (!o.Drawn) {
                left = true;
                o.View->y -= free;
            }
        last = maxBottom;
        if (!left)
            break;
        CheckPageBreak(y, 10000, true);
        y = Parent->CurY;
    }
    maxdy = last;
    for (auto& o : objs) {
        o.View->x = o.x;
        o.View->y = o.y;
        o.View->dx = o.dx;
        o.View->dy = o.dy;
    }
}

void TfrBand::DoDraw()
{
    auto& e = frEngine();
    TfrPage* p = Parent;
    int sy = y;
    bool own = Typ == btPageFooter || Typ == btOverlay || Typ == btNone;
    if (!own)
        y = p->CurY;
    m_advanced = false;
    std::vector<std::pair<TfrView*, int>> heights;
    if (Stretched) {
        int sh = StretchHeight();
        if (sh > dy) {
            auto stretch = [&](TfrView* v) {
                if (ObjectAs<TfrStretcheable>(v) && v->GetFlag(flStretched) && v->dy >= 1) {
                    heights.emplace_back(v, v->dy);
                    v->dy = sh - v->y;
                }
            };
            for (TfrView* v : Objects)
                if (v->Parent == this)
                    stretch(v);
            // The cells of a cross-tab row grow with it.
            for (TfrView* v : CrossCells)
                stretch(v);
        }
        maxdy = sh;
    } else {
        maxdy = dy;
    }
    if (!Breaked && !own && !p->Skip && !m_onNewPage) {
        CheckPageBreak(y, maxdy, true);
        y = p->CurY;
    }
    m_onNewPage = false;
    if (Breaked)
        DrawBreaked();
    else
        DrawObjects();
    if (!Breaked && HasCross() && Typ != btPageFooter)
        DrawCross();
    for (auto& [v, h] : heights)
        v->dy = h;
    if (!own && !m_advanced)
        p->CurY += maxdy;
    // Band columns: successive records side by side.
    if (p->LastBand != this)
        CurColumn = 1;
    p->LastBand = this;
    if (View && View->Columns > 1 && View->NewColumnAfter == 1 && !own) {
        if (CurColumn == 1)
            SaveXAdjust = p->XAdjust;
        CurColumn++;
        if (CurColumn <= View->Columns) {
            p->XAdjust = SaveXAdjust + (CurColumn - 1) * (View->ColumnWidth + View->ColumnGap);
            p->CurY -= maxdy;
        } else {
            p->XAdjust = SaveXAdjust;
            CurColumn = 1;
        }
    }
    y = sy;
    // A band handed over mid-way counts once, when it is shown to the end.
    if (IsDataKind(Typ) && !m_handedOver)
        DoAggregate();
    (void)e;
}

void TfrBand::SaveGroupValues()
{
    if (Typ != btGroupHeader || IsRepeat)
        return;
    // The shown header's value goes to the headers after it too; each of
    // them shown next puts its own in.
    const platform::base::TVariant value(GroupCondition());
    for (TfrBand* g = this; g; g = g->NextGroup) {
        g->GroupValue = value;
        g->GroupValueSet = true;
    }
}

bool TfrBand::Draw()
{
    auto& e = frEngine();
    TfrPage* p = Parent;
    TfrReport* r = p->Report();
    e.CurBand = this;
    e.CurView = View;
    CalculatedHeight = -1;
    if (TfrBand* last = p->LastBand; last && last != this && last->Visible() && last->CurColumn > 1) {
        p->XAdjust = last->SaveXAdjust;
        p->CurY += last->maxdy;
        last->CurColumn = 1;
    }
    if (r->Terminated)
        return false;
    bool result = false;
    if (Visible()) {
        if (Typ == btColumnHeader)
            p->ColPos = p->CurY;
        if (Typ == btPageFooter)
            y = p->CurBottomY;
        if (Typ != btPageFooter && Typ != btOverlay && Typ != btColumnFooter && Typ != btNone) {
            int h = CalcHeight();
            if (p->CurY + h > p->CurBottomY && !Breaked && p->Skip && p->FitAnyway) {
                p->FitAnyway = false;
            } else if (p->CurY + h > p->CurBottomY && !Breaked) {
                result = true;
                if (p->Skip)
                    return true;
                p->NewColumn(this);
                m_onNewPage = true;
                // The new page's own bands were current meanwhile; this
                // band's fields are what its stretched memos measure again.
                e.CurBand = this;
                e.CurView = View;
            }
        }
        DoDraw();
        if (m_handedOver) {
            m_handedOver = false;
            return true;
        }
        SaveGroupValues();
        if (Child)
            Child->Draw();
        if (!IsDataKind(Typ) && Typ != btGroupHeader && NewPageAfter)
            p->NewPage();
    } else {
        // A hidden header still opens its group: without its value every
        // record would look like a new group and close the old one.
        SaveGroupValues();
        if (PrintChildIfInvisible && Child)
            Child->Draw();
        if (IsDataKind(Typ))
            DoAggregate();
    }
    if (!IsRepeat && (Typ != btPageFooter || e.PageNo == r->EMFPages.Count() - 1))
        ResetAggregates();
    return result;
}

// ---- the data band a field name refers to

TfrBand* CurrentDataBand()
{
    auto& e = frEngine();
    TfrBand* b = e.CurBand;
    TfrPage* p = e.CurPage;
    if (!b || !p)
        return nullptr;
    // A data band reads its own record, and a header or footer the record of
    // the data band it belongs to: with two data bands of a level on a page,
    // the first one's source is at its end while the second one prints.
    auto linked = [&](TfrBand* band, int kind) {
        return band && band->DataBand ? band->DataBand : p->Bands[size_t(kind)];
    };
    switch (b->Typ) {
    case btMasterData:
    case btDetailData:
    case btSubDetailData: return b;
    case btMasterHeader:
    case btMasterFooter:
    case btGroupHeader: return linked(b, btMasterData);
    case btGroupFooter: return linked(b->DataBand, btMasterData);
    case btReportTitle:
    case btReportSummary:
    case btPageHeader:
    case btPageFooter: return p->Bands[btMasterData];
    case btDetailFooter: return linked(b, btDetailData);
    case btSubDetailFooter: return linked(b, btSubDetailData);
    case btCrossData:
    case btCrossFooter: return p->Bands[btCrossData];
    default: return nullptr;
    }
}

} // namespace orv::reports
