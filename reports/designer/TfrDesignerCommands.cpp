// The window's command layer: the key map, neighbour navigation, moving,
// deleting, the clipboard, stacking, fit to grid and the editors.

#include "reports/designer/TfrDesignerForm.h"
#include "reports/views/FrViewDraw.h"

#include "reports/FrEngine.h"
#include "reports/FrStream.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/views/FrPopupMenus.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/component/ClassInfo.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentStream.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orv::reports::designer {

using platform::component::ObjectAs;

namespace {

// A band is recognised by its kind code, text by its class, so any TfrMemoView subclass counts as
// text.
bool IsBand(const TfrView* v) { return v->Typ == gtBand; }
bool IsText(const TfrView* v) { return ObjectAs<TfrMemoView>(const_cast<TfrView*>(v)) != nullptr; }

// Band kinds that a page may hold more than once (data, group and column
// bands); the others stay single when pasted.
bool MayRepeat(int kind) { return (kind >= 4 && kind <= 12) || kind == 16 || kind == 17; }

} // namespace

// The defaults are a 4-unit grid that is shown and aligned to, units 0, editing right after
// insertion, band titles shown and a page of limited height.
TfrDesignerOptions DefaultDesignerOptions()
{
    TfrDesignerOptions o;
    o.GridSize = 4;
    o.GridAlign = true;
    o.GridShow = true;
    o.Units = 0;
    o.GrayButtons = false;
    o.EditAfterInsert = true;
    o.Selection = 1;
    o.PagePosition = 5;
    o.BandTitles = true;
    o.UnlimitedHeight = false;
    return o;
}

// The low bits describe the selection: one band, one text, one other object, or several.
// selClipboard is or-ed on when the clipboard holds entries. For example, one memo selected with a
// filled clipboard gives selText | selClipboard.
int TfrDesignerForm::GetSelectionStatus() const
{
    int status = 0;
    if (SelectedCount == 1) {
        TfrView* v = PageObjects()[size_t(LastSelectedIndex())];
        status = IsBand(v) ? selBand : IsText(v) ? selText : selOther;
    } else if (SelectedCount > 1)
        status = selMultiple;
    if (!DesignerClipboard.empty())
        status |= selClipboard;
    return status;
}

// Frame controls need anything but a lone band, text styling needs a memo or several objects, Edit
// needs exactly one object, and Paste depends only on the clipboard.
TfrControlState TfrDesignerForm::EnableControls() const
{
    int s = GetSelectionStatus();
    TfrControlState c;
    c.Frame = s & (selText | selOther | selMultiple);
    c.Text = s & (selText | selMultiple);
    c.ZOrder = s & (selBand | selText | selOther | selMultiple);
    c.CutCopyDelete = c.ZOrder;
    c.Paste = s & selClipboard;
    c.Edit = s & (selBand | selText | selOther);
    return c;
}

void TfrDesignerForm::ShowContent()
{
    StatusText.clear();
    // The status line is left empty unless exactly one object is selected.
    if (SelectedCount != 1)
        return;
    TfrView* v = PageObjects()[size_t(LastSelectedIndex())];
    StatusText = v->Name();
    if (auto* b = ObjectAs<TfrBandView>(v))
        StatusText += ": " + BandTypeName(b->BandType());
    else if (v->Memo.Count() > 0) {
        // A prepared text carries marker characters the status bar would
        // draw as boxes.
        std::string line = v->Memo.List()[0];
        std::erase_if(line, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
        StatusText += ": " + line;
    }
}

void TfrDesignerForm::RefreshInspector()
{
    // ComponentsChanged sets InspectorBusy while it triggers SelectionChanged, so the inspector is
    // not refreshed from inside that call.
    if (InspectorBusy)
        return;
    std::vector<TfrView*> selected;
    for (TfrView* v : PageObjects())
        if (v->IsSelected())
            selected.push_back(v);
    Host->InspectSelection(Report, selected);
    if (OnInspector)
        OnInspector();
}

void TfrDesignerForm::DrawViews(int maxIndex, std::vector<TfrRectI> region)
{
    // An empty region asks for a repaint of the whole page instead of a queued partial one.
    if (region.empty()) {
        RedrawPage();
        return;
    }
    // Steps queued before the next paint that draw up to the same view are
    // drawn in one pass (each pixel is drawn from the background up).
    if (!m_redraws.empty() && m_redraws.back().MaxIndex == maxIndex)
        m_redraws.back().Region.insert(m_redraws.back().Region.end(), region.begin(), region.end());
    else
        m_redraws.push_back({maxIndex, std::move(region)});
    // Selection handles are drawn only while no mouse button is held and something is selected.
    m_surface->HandlesOn = !m_surface->ButtonDown && SelectedCount > 0;
    m_surface->OutlinesOn = false;
    Host->Repaint();
    if (OnRepaint)
        OnRepaint();
}

std::vector<TfrRectI> TfrDesignerForm::SelectedViewsRegion() const
{
    std::vector<TfrRectI> region;
    for (TfrView* v : PageObjects())
        if (v->IsSelected())
            for (const TfrDrawRect& r : GetClipRegion(*v, true))
                region.push_back({r.Left, r.Top, r.Right, r.Bottom});
    return region;
}

void TfrDesignerForm::CaptureSelectionRegion()
{
    // The region that the selected views covered is kept so that a later repaint can include where
    // they were.
    SelectionRegion = SelectedViewsRegion();
    m_surface->FirstChangePending = false;
}

void TfrDesignerForm::SetUnits(int value)
{
    Units = value;
    // Before the first showing no page, and nothing inspected, is there.
    if (Page)
        RefreshInspector();
}

void TfrDesignerForm::ApplyOptions(const TfrDesignerOptions& o)
{
    // Grid and units go through their setters so that the surface and the inspector follow. The
    // remaining options are copied as they are, and band titles are also pushed to the engine-wide
    // switch.
    SetShowGrid(o.GridShow);
    SetGridAlign(o.GridAlign);
    SetGridSize(o.GridSize);
    SetUnits(o.Units);
    Options.Selection = o.Selection;
    Options.PagePosition = o.PagePosition;
    Options.GrayButtons = o.GrayButtons;
    Options.EditAfterInsert = o.EditAfterInsert;
    Options.BandTitles = o.BandTitles;
    Options.UnlimitedHeight = o.UnlimitedHeight;
    Options.Units = o.Units;
    frShowBandTitles() = o.BandTitles;
}

// ---- keys

bool TfrDesignerForm::KeyDown(int& key, unsigned shift, TfrKeyFocus focus)
{
    const bool sh = shift & ssShift, ctrl = shift & ssCtrl, alt = shift & ssAlt;
    auto handled = [&] {
        key = 0;
        return true;
    };
    // Escape, unless a drag is in progress, drops the insert tool, the repeat insert and the size
    // display, and clears the selection.
    if (key == keyEscape && !Surface().ButtonDown) {
        Tool = toolSelect;
        RepeatInsert = false;
        ShowSizes = false;
        Surface().MouseLeave();
        Surface().ResetState();
        Unselect();
        RedrawPage();
        SelectionChanged();
        return handled();
    }
    // Enter in the font size or frame width box applies the box's text through that box's toolbar
    // command.
    if (key == keyEnter && (focus == kfFontSize || focus == kfFrameWidth)) {
        DoClick(focus == kfFontSize ? tagFontSize : tagFrameWidth);
        return handled();
    }
    // A plain Insert is swallowed. Ctrl and Shift with Insert are handled further down.
    if (key == keyInsert && !sh && !ctrl && !alt)
        return handled();
    // Delete in a formatting box edits the box's text.
    if (key == keyDelete && !sh && SelectedCount > 0 && focus == kfOther) {
        DeleteObjects();
        return handled();
    }
    // Enter opens the object's editor, and Ctrl+Enter opens the text editor of the last selected
    // object.
    if (key == keyEnter && SelectedCount == 1) {
        if (ctrl)
            EditViewText(nullptr);
        else
            ShowEditor();
        return handled();
    }
    // Ctrl+digit writes that digit into the frame width box and applies it. For example, Ctrl+3
    // gives a width of "3".
    if (ctrl && key >= '1' && key <= '9' && SelectedCount > 0) {
        Bar.FrameWidth = std::string(1, char(key));
        DoClick(tagFrameWidth);
        return handled();
    }
    if (ctrl && (key == 'F' || key == 'D') && SelectedCount > 0) {
        DoClick(key == 'F' ? tagFrameAll : tagFrameNone);
        return handled();
    }
    if (ctrl && key == 'G') {
        SetShowGrid(!Options.GridShow);
        return handled();
    }
    if (ctrl && (key == 'B' || key == 'I' || key == 'U') && SelectedCount == 1) {
        // The toolbar flag is toggled first so that DoClick applies the new state.
        bool& button = key == 'B' ? Bar.Bold : key == 'I' ? Bar.Italic : Bar.Underline;
        button = !button;
        DoClick(key == 'B' ? tagBold : key == 'I' ? tagItalic : tagUnderline);
        return handled();
    }
    // Shift+Delete cuts. The plain Delete branch above needs Shift released, so this branch is
    // reached.
    if (sh && key == keyDelete && SelectedCount > 0) {
        CutToClipboard();
        return handled();
    }
    if (ctrl && key == keyInsert && SelectedCount > 0) {
        Copy();
        return handled();
    }
    if (sh && key == keyInsert && !DesignerClipboard.empty()) {
        Paste();
        return handled();
    }
    // Page Up and Page Down ask the host to scroll by 200; the key counts as handled even without
    // a handler.
    if (key == keyPageUp || key == keyPageDown) {
        if (OnScroll)
            OnScroll(key == keyPageUp ? -200 : 200);
        return handled();
    }
    // This relies on the four arrow codes being consecutive. Ctrl moves the selection by one unit,
    // Shift resizes it by one, and a plain arrow with a single selection jumps to the neighbour.
    if (key >= keyLeft && key <= keyDown && SelectedCount > 0) {
        int dx = key == keyLeft ? -1 : key == keyRight ? 1 : 0;
        int dy = key == keyUp ? -1 : key == keyDown ? 1 : 0;
        if (ctrl) {
            MoveObjects(dx, dy, false);
            return handled();
        }
        if (sh) {
            MoveObjects(dx, dy, true);
            return handled();
        }
        if (SelectedCount == 1) {
            TfrView* s = PageObjects()[size_t(LastSelectedIndex())];
            // With no neighbour in that direction the key is still consumed.
            if (TfrView* c = Neighbour(key)) {
                if (alt) {
                    // Touch the neighbour; not recorded for undo, yet a
                    // change of the design all the same.
                    const int sx = s->x, sy = s->y;
                    // Alt+arrow butts the object against the neighbour only when the neighbour
                    // lies wholly beyond it. For example, s at x = 10 with dx = 20 and c at x = 50
                    // gives, for Right, x = 30.
                    if (key == keyRight && s->x + s->dx <= c->x)
                        s->x = c->x - s->dx;
                    else if (key == keyDown && s->y + s->dy < c->y)
                        s->y = c->y - s->dy;
                    else if (key == keyLeft && c->x + c->dx <= s->x)
                        s->x = c->x + c->dx;
                    else if (key == keyUp && c->y + c->dy <= s->y)
                        s->y = c->y + c->dy;
                    if (s->x != sx || s->y != sy)
                        SetModified(true);
                    RedrawPage();
                } else {
                    // Any object whose flag survived Unselect is cleared too, so that only the
                    // neighbour ends up selected.
                    Unselect();
                    for (TfrView* v : PageObjects())
                        if (v->IsSelected())
                            v->SetSelected(false);
                    Select(c, true);
                    RedrawPage();
                }
                SelectionChanged();
            }
            return handled();
        }
    }
    return false;
}

TfrView* TfrDesignerForm::Neighbour(int key) const
{
    const TfrView* s = PageObjects()[size_t(LastSelectedIndex())];
    const bool horizontal = key == keyLeft || key == keyRight;
    // Along the arrow: a0..a1; across it: b0..b1.
    auto along0 = [&](const TfrView* v) { return horizontal ? v->x : v->y; };
    auto along1 = [&](const TfrView* v) { return horizontal ? v->x + v->dx : v->y + v->dy; };
    auto across0 = [&](const TfrView* v) { return horizontal ? v->y : v->x; };
    auto across1 = [&](const TfrView* v) { return horizontal ? v->y + v->dy : v->x + v->dx; };
    const bool forward = key == keyRight || key == keyDown;
    const int L = along0(s), R = along1(s), T = across0(s), B = across1(s);
    TfrView* best = nullptr;
    int bestScore = 10000;
    for (TfrView* c : PageObjects()) {
        if (c->IsSelected() || IsBand(c))
            continue;
        const int cL = along0(c), cR = along1(c), cT = across0(c), cB = across1(c);
        int offset;
        // The offset across the arrow is the gap when c lies wholly to one side. It is 0 when c
        // spans s, and otherwise the signed distance between their starting edges.
        if (cB < T)
            offset = T - cB;
        else if (cT > B)
            offset = cT - B;
        else if (cT <= T && cB >= B)
            offset = 0;
        else
            offset = cT - T;
        bool inDirection = forward ? cL > L : cR < R;
        // Objects not ahead in the arrow's direction get a penalty of 10000.
        if (!inDirection)
            offset = 10000;
        // Going forward, the distance is measured from s's far edge when c starts past it, and
        // otherwise from s's near edge. Going backward the same is done from the other side.
        int score = forward ? offset + (cL >= R ? cL - R : cL - L) : offset + (cR <= L ? L - cR : R - cR);
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// ---- moving, deleting, clipboard

void TfrDesignerForm::MoveObjects(int dx, int dy, bool resize)
{
    // The undo entry is taken before the change. Neither moves nor resizes are snapped to the grid
    // or clamped.
    AddUndoAction(acEdit);
    for (TfrView* v : PageObjects())
        if (v->IsSelected()) {
            if (resize) {
                v->dx += dx;
                v->dy += dy;
            } else {
                v->x += dx;
                v->y += dy;
            }
        }
    RefreshInspector();
    CollectMultiSelection();
    RedrawPage();
}

void TfrDesignerForm::DeleteObjects()
{
    // The delete entry is recorded while the objects still exist. The inspector is released before
    // any of them is freed.
    AddUndoAction(acDelete);
    ReleaseInspector();
    std::vector<std::pair<int, std::string>> links;
    auto& objects = PageObjects();
    // Walks from the last index down, deleting each selected view and first detaching it as a
    // child band.
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        TfrView* v = objects[size_t(i)];
        if (!v->IsSelected())
            continue;
        UnlinkChildBand(v, links);
        v->SetSelected(false);
        delete v;
    }
    // The child-band links that were broken go into the entry just added, so undo can restore
    // them.
    if (!links.empty() && !m_undo.empty())
        m_undo.back().ChildLinks = std::move(links);
    UpdatePageTabs();
    ResetSelection();
    RedrawPage();
}

// Deleting a child band clears ChildBand on every other band that named it. Each pair of band ID
// and old name is kept for undo.
void TfrDesignerForm::UnlinkChildBand(TfrView* v, std::vector<std::pair<int, std::string>>& links)
{
    auto* b = ObjectAs<TfrBandView>(v);
    if (!b || b->BandType() != btChild)
        return;
    for (TfrView* other : PageObjects())
        if (auto* ob = ObjectAs<TfrBandView>(other); ob && ob != b && ob->ChildBand == b->Name()) {
            links.emplace_back(ob->ID, ob->ChildBand);
            ob->ChildBand.clear();
        }
}

void TfrDesignerForm::CutToClipboard()
{
    if (SelectedCount == 0)
        return;
    // Deleting is what a cut does after the copy: child-band links and the
    // page tabs of a cut sub-report follow, and the undo entry is one.
    CopyToClipboard();
    DeleteObjects();
    // The first-picked object may have been among those deleted.
    FirstPicked = nullptr;
    SelectionChanged();
}

void TfrDesignerForm::Copy()
{
    CopyToClipboard();
    SelectionChanged();
}

namespace {

// A view read back from a clipboard entry: kind, class name, zero, record,
// then the name the copied view had.
struct TfrClipEntry
{
    uint8_t Kind = 0;
    std::string ClassName, Name;
    std::unique_ptr<TfrView> View;
};

// A view whose flag word has this bit is one of a kind on its page: a copy
// of its class is not pasted beside it. Stored designs can carry the bit.
constexpr uint16_t flSingleOnPage = 8192;

// The header is one kind byte, then a two-byte little-endian length, then the class name. For
// example, the bytes 5,0 give a name of 5 characters.
void ReadClipHeader(platform::base::TStream& s, TfrClipEntry& e)
{
    s.Read(&e.Kind, 1);
    uint8_t len[2];
    s.Read(len, 2);
    e.ClassName.resize(size_t(len[0] | len[1] << 8));
    s.Read(e.ClassName.data(), e.ClassName.size());
}

// After the header and a zero byte, a registered class is created by name, and anything else is
// created by kind. The view takes the next object number and reads its record. An optional name
// and an optional design block, preceded by a four-byte size, follow.
TfrClipEntry ReadClipEntry(const std::string& data, TComponent* owner)
{
    platform::base::TMemoryStream s;
    s.Write(data.data(), data.size());
    s.SetPosition(0);
    TfrClipEntry e;
    ReadClipHeader(s, e);
    uint8_t len[2];
    uint8_t zero;
    s.Read(&zero, 1);
    TfrView* v = nullptr;
    if (platform::component::FindClass(e.ClassName))
        v = static_cast<TfrView*>(platform::component::CreateObject(e.ClassName, owner));
    else
        v = CreateViewByKind(e.Kind, e.ClassName, owner);
    if (!v)
        throw platform::base::Exception("Unknown object in the clipboard: " + e.ClassName);
    // Numbers are drawn from the global counter even for Paste's first pass, whose views are
    // thrown away.
    v->ID = frObjectCounter()++;
    e.View.reset(v);
    uint8_t version = frVersion();
    // The record is read as version 24 whatever the open report's version is, and the old value is
    // put back afterwards.
    frVersion() = 24;
    v->LoadFromStream(s);
    frVersion() = version;
    // Each trailing part is read only if enough bytes remain, so a short entry keeps an empty name
    // and no design values.
    if (s.Position() + 2 <= s.Size()) {
        s.Read(len, 2);
        e.Name.resize(size_t(len[0] | len[1] << 8));
        s.Read(e.Name.data(), e.Name.size());
    }
    if (s.Position() + 4 <= s.Size()) {
        const size_t size = uint32_t(ReadI32(s));
        // The declared size is checked against the bytes left before anything is allocated. A
        // larger one counts as damage.
        if (s.Position() + int64_t(size) > s.Size())
            throw platform::base::Exception("Damaged object in the clipboard: " + e.ClassName);
        std::string design(size, '\0');
        s.Read(design.data(), size);
        // The record turned word wrap off; the design values that follow
        // leave out what is at its default, word wrap on among them.
        if (auto* memo = ObjectAs<TfrMemoView>(v))
            memo->SetFlag(TfrMemoView::flWordWrap, true);
        platform::component::ReadComponent(design, v);
    }
    return e;
}

} // namespace

// Clears the selection except for one selected band, which becomes the paste target. A first pass
// reads each entry without an owner to find the group's top left corner. A second pass creates the
// views in the report, places them relative to that corner and selects them.
void TfrDesignerForm::Paste()
{
    TfrView* band = nullptr;
    for (TfrView* v : PageObjects())
        if (v->IsSelected() && !IsBand(v))
            v->SetSelected(false);
    SelectedCount = 0;
    if (FindSelectedBand(band))
        band->SetSelected(false);
    ClearSelectionList();
    // Entries whose kind and class match an object on the page that carries flSingleOnPage are
    // skipped in both passes.
    auto passedOver = [this](const std::string& data) {
        platform::base::TMemoryStream s;
        s.Write(data.data(), data.size());
        s.SetPosition(0);
        TfrClipEntry e;
        ReadClipHeader(s, e);
        return std::ranges::any_of(PageObjects(), [&](const TfrView* v) {
            return v->Typ == e.Kind && v->ClassName() == e.ClassName && v->GetFlag(flSingleOnPage);
        });
    };
    int minLeft = 32767, minTop = 32767;
    for (const std::string& data : DesignerClipboard) {
        if (passedOver(data))
            continue;
        // This view has no owner, and the entry's unique_ptr frees it at the end of the iteration.
        TfrClipEntry e = ReadClipEntry(data, nullptr);
        minLeft = std::min(minLeft, e.View->x);
        minTop = std::min(minTop, e.View->y);
    }
    int step = std::max(1, Options.GridSize);
    std::vector<TfrView*> pasted;
    for (const std::string& data : DesignerClipboard) {
        if (passedOver(data))
            continue;
        TfrClipEntry e = ReadClipEntry(data, Report);
        TfrView* v = e.View.get();
        // A single-kind band already on the page is skipped, and its view is freed with the entry
        // because it was never released.
        if (auto* b = ObjectAs<TfrBandView>(v); b && !MayRepeat(b->BandType()) && BandKindPresent(b->BandType()))
            continue;
        // From here the report, given as owner, keeps the view.
        e.View.release();
        std::string name = e.Name;
        // The copied name is kept unless it is empty or already taken in the report.
        if (name.empty() || Report->FindComponent(name))
            name = Host->UniqueComponentName(Report, v);
        v->SetName(name);
        // The scroll offset is rounded down to the grid, then the group's relative layout is
        // added. For example, with ScrollX = 103, grid 4, x = 50 and minLeft = 40, x becomes 100 +
        // 10 = 110.
        v->x = (ScrollX > 0 ? ScrollX / step * step : 0) + v->x - minLeft;
        v->y = (ScrollY > 0 ? ScrollY / step * step : 0) + v->y - minTop;
        // With a band selected, every pasted object is moved to the band's top.
        if (band)
            v->y = band->y;
        v->SetParentComponent(Page);
        Select(v, true);
        pasted.push_back(v);
    }
    SelectionChanged();
    OrderBandsBelow();
    CollectMultiSelection();
    RedrawPage();
    // Recorded as inserted: only the pasted objects are selected now. A
    // paste that inserted nothing changed nothing.
    if (!pasted.empty())
        AddUndoAction(acInsert);
}

void TfrDesignerForm::SelectAllCommand()
{
    SelectAll();
    CollectMultiSelection();
    RedrawPage();
    SelectionChanged();
}

// ---- stacking and grid

void TfrDesignerForm::BringToFront() { MoveSelectedInStack(true); }

void TfrDesignerForm::SendToBack() { MoveSelectedInStack(false); }

void TfrDesignerForm::MoveSelectedInStack(bool toFront)
{
    // The selected objects keep their mutual order and move as a block to the end of the page list
    // (front) or its start (back).
    AddUndoAction(acZOrder);
    auto& objects = PageObjects();
    std::vector<TfrView*> moved;
    for (TfrView* v : objects)
        if (v->IsSelected())
            moved.push_back(v);
    std::erase_if(objects, [](TfrView* v) { return v->IsSelected(); });
    objects.insert(toFront ? objects.end() : objects.begin(), moved.begin(), moved.end());
    OrderBandsBelow();
    RedrawPage();
}

void TfrDesignerForm::FitToGrid()
{
    AddUndoAction(acEdit);
    // A grid size below 1 is taken as 1.
    const int g = std::max(1, Options.GridSize);
    // Rounds to the nearest grid multiple. For example, with g = 4, 11 becomes 12, and a dx of 1
    // rounds to 0 and so becomes 4.
    auto fit = [g](int v) { return frRound(double(v) / g) * g; };
    for (TfrView* v : PageObjects())
        if (v->IsSelected()) {
            v->x = fit(v->x);
            v->y = fit(v->y);
            // An extent that rounds to nothing keeps one step.
            v->dx = fit(v->dx) == 0 ? g : fit(v->dx);
            v->dy = fit(v->dy) == 0 ? g : fit(v->dy);
        }
    RedrawPage();
    RefreshInspector();
    CollectMultiSelection();
}

// ---- editors and the inspector link

void TfrDesignerForm::ShowEditor()
{
    if (SelectedCount == 0)
        return;
    TfrView* v = PageObjects()[size_t(LastSelectedIndex())];
    // A sub-report view opens its page instead of an editor.
    if (auto* s = ObjectAs<TfrSubReportView>(v)) {
        SetCurrentPage(s->SubPage);
        if (OnEditorClosed)
            OnEditorClosed();
        return;
    }
    if (auto* b = ObjectAs<TfrBandView>(v)) {
        int k = b->BandType();
        // Only data bands have an editor, the SQL one, and the undo entry is taken only if that
        // editor reports a change. Other band kinds open nothing.
        if (k == btMasterData || k == btDetailData || k == btSubDetailData || k == btCrossData) {
            std::string sql = b->Memo.Text();
            if (Host->EditSQL(b, sql)) {
                AddUndoAction(acEdit);
                platform::base::TStringList lines;
                lines.SetText(sql);
                // Data band views take the SQL through SetSQL, while other band views of these
                // kinds store it as source text.
                if (auto* d = ObjectAs<TfrDataBandView>(b))
                    d->SetSQL(lines);
                else
                    b->Memo.SetText(sql);
                SetModified(true);
            }
        }
    } else {
        OpenViewEditor(v);
    }
    RedrawPage();
    ShowContent();
    RefreshInspector();
    if (OnEditorClosed)
        OnEditorClosed();
}

bool TfrDesignerForm::OpenViewEditor(TfrView* view)
{
    return EditRecorded(view, [&] { return Host->ShowEditor(view); });
}

bool TfrDesignerForm::EditViewText(TfrView* view)
{
    if (!view) {
        if (SelectedCount == 0)
            return false;
        view = PageObjects()[size_t(LastSelectedIndex())];
    }
    // The page is always repainted, but the status line and the inspector refresh only after a
    // change.
    const bool changed = EditRecorded(view, [&] { return Host->EditViewText(view); });
    RedrawPage();
    if (changed) {
        ShowContent();
        RefreshInspector();
    }
    return changed;
}

// Callers pair this with AfterChange around a direct edit of the selected objects.
void TfrDesignerForm::BeforeChange() { AddUndoAction(acEdit); }

void TfrDesignerForm::AfterChange()
{
    RedrawPage();
    RefreshInspector();
}

void TfrDesignerForm::ComponentsChanged()
{
    // The flag makes RefreshInspector return early while SelectionChanged runs.
    InspectorBusy = true;
    RedrawPage();
    SelectionChanged();
    InspectorBusy = false;
}

void TfrDesignerForm::SaveDesign()
{
    // If the inspector's pending edit cannot be committed, saving aborts silently and nothing is
    // written.
    if (!Host->CommitInspectorEdit())
        throw platform::base::EAbort();
    Host->Save();
    SetModified(false);
    m_changesKept = false;
    m_unsavedBeforeShow = false;
}

void TfrDesignerForm::DeletePageCommand()
{
    // The last remaining page cannot be removed.
    if (Report->Pages.Count() <= 1)
        return;
    if (Host->Confirm("Remove this page?", "Confirm"))
        RemovePage(CurPageIndex);
}

// ---- page tabs

void TfrDesignerForm::MovePage(int from, int to)
{
    const int n = Report->Pages.Count();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    // Sub-report views follow their pages.
    std::vector<TfrSubReportView*> ofMoved;
    // Renumbers sub-report links for the page move. For example, with 4 pages and a move from 1 to
    // 3, links to 1 become 3, links to 2 and 3 become 1 and 2, and a link to 0 stays.
    for (int p = 0; p < n; ++p)
        for (TfrView* v : Report->Pages[p]->Objects)
            if (auto* s = ObjectAs<TfrSubReportView>(v)) {
                if (s->SubPage == from) {
                    ofMoved.push_back(s);
                    // Views of the moved page are parked at -1 and set to the target only after
                    // the loop.
                    s->SubPage = -1;
                } else if (from < to && s->SubPage > from && s->SubPage <= to)
                    --s->SubPage;
                else if (to < from && s->SubPage >= to && s->SubPage < from)
                    ++s->SubPage;
            }
    for (auto* s : ofMoved)
        s->SubPage = to;
    Report->Pages.Move(from, to);
    UpdatePageTabs();
    // Both histories are dropped, so a page move cannot be undone.
    ClearUndoBuffer();
    ClearRedoBuffer();
    SetModified(true);
    // The moved page becomes the current one, in the form and in the engine.
    CurPageIndex = to;
    Page = Report->Pages[to];
    frEngine().CurPage = Page;
    RedrawPage();
}

} // namespace orv::reports::designer
