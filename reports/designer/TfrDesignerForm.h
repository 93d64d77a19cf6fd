#pragma once

// The report designer window's model: the report and the page it shows, the
// selection, the options, page tabs, object insertion helpers and the undo
// and redo buffers. It holds no widget: the designer widget forwards mouse
// events to the surface (TfrDesignerPage) and paints what this model says.

#include "reports/TfrMemoView.h"
#include "reports/TfrView.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::reports {
class TfrReport;
class TfrPage;
} // namespace orv::reports

namespace orv::reports::designer {

// A length in millimetres or inches as the windows show it: four significant
// digits, two decimals, the display decimal separator.
std::string UnitsDisplayText(double value);
// A frame width as the frame width box shows it: two significant digits,
// the display decimal separator ("1", "1.5", "12").
std::string FrameWidthText(double width);

class TfrDesignerPage;

struct TfrRectI
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TfrRectI&) const = default;
};

// Swaps edges so that Left <= Right and Top <= Bottom.
void NormalizeRectangle(TfrRectI& r);
// A negative extent becomes positive, the edge moving by it.
void NormalizeViewSize(TfrView* v);

// Options read once, when the window is made.
struct TfrDesignerOptions
{
    int GridSize = 8; // 4, 8 or 18
    bool GridShow = true;
    bool GridAlign = true;
    int Selection = 1;    // 0 outlines while dragging, 1 contents
    int PagePosition = 3; // 3 left, 4 right, 5 centre
    bool UnlimitedHeight = false;
    bool EditAfterInsert = false;
    int Units = 0; // 0 pixels, 1 millimetres, 2 inches
    bool GrayButtons = false;
    bool BandTitles = true;
};

// The options a user who never changed them has (what missing stored
// values fall back to).
TfrDesignerOptions DefaultDesignerOptions();

// Attributes every inserted object takes.
struct TfrDrawingAttributes
{
    uint16_t FrameType = 0;
    float FrameWidth = 1.0f;
    int32_t FrameColor = clBlack;
    int32_t FillColor = clNone;
    float LineWidth = 2.0f;
    std::string FontName = "Arial";
    int FontSize = 10;
    int32_t FontColor = clBlack;
    int FontStyle = 0;
    int FontCharset = 1;
    int Alignment = 0;
};

// The font name new text objects start with, from the system's font list:
// "Arial" where it can be drawn, else the list's first name.
std::string DefaultFontName(const std::vector<std::string>& fonts);

enum TfrAnswer { anYes, anNo, anCancel };

// What the window needs from outside: the designer hub, dialogs, editors.
// The defaults answer as nobody would (no band chosen, no dialog accepted).
class TfrDesignerHost
{
public:
    virtual ~TfrDesignerHost() = default;
    // A name no other component of the report has: the script class name of
    // the component's class (or "Obj") followed by the first unused number.
    virtual std::string UniqueComponentName(TfrReport* report, TComponent* component);
    // The band-kind dialog: kinds 0..21, enabled[k] whether k may be picked.
    virtual std::optional<int> ChooseBandKind(const std::vector<bool>& enabled);
    // The page-options dialog; true when confirmed and applied. On OK the
    // design is marked modified and accepted runs, before the page is set.
    virtual bool PageOptions(TfrPage* page, const std::function<void()>& accepted = {});
    // The view's own editor (text, picture) and the plain text editor; each
    // answers whether it was left with OK. The window records the change.
    virtual bool ShowEditor(TfrView* view);
    virtual bool EditViewText(TfrView* view);
    // The name of the class the report is designed in, for the window's
    // caption; empty where the report stands alone.
    virtual std::string ClassCaption() const { return {}; }
    // The window's unlimited-height option, which the page dialog shows.
    bool* UnlimitedHeightOption = nullptr;
    // The design container's modified flag, kept by the hub.
    virtual bool GetModified() const { return m_modified; }
    virtual void SetModified(bool value) { m_modified = value; }
    // The surface must be painted again.
    virtual void Repaint() {}
    // The question asked on close of a modified design, and saving it.
    virtual TfrAnswer Ask(const std::string& text) { return anCancel; }
    virtual void Save() {}
    // The report's changes are dropped: its design is read back as it is
    // stored. False where no stored design can be read back.
    virtual bool ReadStoredDesign(TfrReport* report) { return false; }
    // The SQL text of a data band (the system's SQL editor); false on Cancel.
    virtual bool EditSQL(TfrView* band, std::string& sql) { return false; }
    // A question with Yes and No ("Remove this page?").
    virtual bool Confirm(const std::string& text, const std::string& caption) { return false; }
    // Something the person is told, with OK.
    virtual void Tell(const std::string& text) {}
    // The property inspector: the selected views are shown (none: the
    // report); it lets go of every view before views are freed; the tool-bar
    // menu shows and hides it.
    virtual void InspectSelection(TfrReport* report, const std::vector<TfrView*>& selection) {}
    virtual void ReleaseInspector() {}
    // A value typed into the inspector and not confirmed goes into the
    // views before the design is saved or asked about; false when the user
    // keeps a refused value to mend it.
    virtual bool CommitInspectorEdit() { return true; }
    virtual bool InspectorVisible() const { return false; }
    virtual void ShowInspector(bool show) {}
    // Makes the inspector window when the program has none (not shown).
    virtual void CreateInspector() {}

private:
    bool m_modified = false;
};

// Bits of GetSelectionStatus.
enum : int { selBand = 1, selText = 2, selOther = 4, selMultiple = 8, selClipboard = 16 };

// Which command controls are enabled, from the selection status.
struct TfrControlState
{
    bool Frame = false;    // frame lines, fill and frame colour, frame width, line style
    bool Text = false;     // font colour, name, size, style, alignment, highlight
    bool ZOrder = false;   // bring to front, send to back, fit to grid
    bool CutCopyDelete = false;
    bool Paste = false;
    bool Edit = false;
    bool operator==(const TfrControlState&) const = default;
};

// The formatting tool bars as values: what the buttons and boxes show and
// what a formatting command applies.
struct TfrFormatBar
{
    bool FrameLine[4] = {false, false, false, false}; // top, left, bottom, right
    std::string FrameWidth = "1";
    std::string FontName, FontSize;
    bool Bold = false, Italic = false, Underline = false;
    int HAlign = 0;     // 0 left, 1 right, 2 centre, 3 justified
    bool Rotated = false;
    int VAlign = 0;     // 0 top, 8 middle, 16 bottom; vaNone: no button of the group down
    // The colour buttons' swatches: black until a selection shows its own.
    int32_t FillColor = clBlack, FrameColor = clBlack, FontColor = clBlack;
    int LineStyle = 0;  // 0 solid ... 5 double
};

// Tags of the formatting controls.
enum TfrFormatTag : int {
    tagFrameTop = 1, tagFrameLeft = 2, tagFrameBottom = 3, tagFrameRight = 4, tagFillColor = 5,
    tagFrameWidth = 6, tagFontName = 7, tagFontSize = 8, tagBold = 9, tagItalic = 10, tagAlignLeft = 11,
    tagAlignRight = 12, tagAlignCenter = 13, tagRotated = 14, tagVAlign = 15, tagFontColor = 17,
    tagUnderline = 18, tagFrameColor = 19, tagFrameAll = 20, tagFrameNone = 21, tagJustify = 22,
    tagLineStyle0 = 25 // 25-30: solid, dash, dot, dash-dot, dash-dot-dot, double
};

// Keys of the window, as the platform delivers them.
enum : int { keyEnter = 13, keyEscape = 27, keyPageUp = 33, keyPageDown = 34, keyLeft = 37, keyUp = 38,
             keyRight = 39, keyDown = 40, keyInsert = 45, keyDelete = 46 };
// Where the keyboard focus is when a key arrives.
enum { vaNone = -1 };
enum TfrKeyFocus { kfOther, kfFontSize, kfFrameWidth, kfFontName };

enum TfrUndoActionKind : uint8_t { acInsert = 0, acDelete = 1, acEdit = 2, acZOrder = 3 };

// One object of an undo entry.
struct TfrUndoRecord
{
    int ObjectId = 0;
    std::unique_ptr<TfrView> Copy; // actions 1 and 2
    TfrView* Self = nullptr;       // action 3 after an undo
    int Index = -1;
};

struct TfrUndoEntry
{
    TfrUndoActionKind Action = acEdit;
    int Page = 0;
    std::vector<TfrUndoRecord> Records;
    // Master bands (object number) whose link to a child band (name) the
    // removal of that band cut: undoing the removal ties them again.
    std::vector<std::pair<int, std::string>> ChildLinks;
};

inline constexpr size_t frMaxUndoEntries = 100;

// Tools of the objects tool bar: the select tool and one per kind.
enum TfrTool { toolSelect = -1, toolText = gtMemo, toolPicture = gtPicture, toolBand = gtBand,
               toolSubReport = gtSubReport, toolLine = gtLine };

// Readies a report for the designer: it becomes the engine's current report,
// and one without pages gets a page named through the host.
void PrepareReportForDesign(TfrReport* report, TfrDesignerHost* host);

class TfrDesignerForm
{
public:
    // The options are taken here, once.
    TfrDesignerForm(TfrReport* report, TfrDesignerHost* host, bool reportMode = true,
                    TfrDesignerOptions options = {});
    ~TfrDesignerForm();
    TfrDesignerForm(const TfrDesignerForm&) = delete;
    TfrDesignerForm& operator=(const TfrDesignerForm&) = delete;

    TfrReport* Report;
    TfrDesignerHost* Host;
    const bool ReportMode;
    TfrPage* Page = nullptr;
    int CurPageIndex = 0;
    TfrDesignerOptions Options;
    // The last-used formatting values, one set for the program: a new
    // designer window goes on with what the last one left.
    TfrDrawingAttributes& Current;
    int Units = 0; // 0 pixels, 1 millimetres, 2 inches
    std::vector<std::string> PageTabs;
    TfrTool Tool = toolSelect;
    bool RepeatInsert = false;

    // Selection state shared with the surface.
    int SelectedCount = 0;
    TfrView* FirstPicked = nullptr;
    bool MultiRectValid = false;
    int RightBottomIndex = -1;
    int OriginX = 10000, OriginY = 10000;
    TfrRectI FeedbackRect, SavedRect;
    bool ShowSizes = false;
    std::map<const TfrView*, TfrRectI> RecordedRect; // left, top, width, height
    // The program's designer clipboard (ViewClipboard).
    std::vector<std::string>& DesignerClipboard;
    // The scroll box's positions (paste puts objects at the visible top left).
    int ScrollX = 0, ScrollY = 0;
    bool InspectorBusy = false;
    bool ToolbarUpdating = false;
    bool PageOptionsAccepted = false;
    TfrFormatBar Bar;
    std::string StatusText; // status-bar panel 2
    // The window shows the selection in its tool bars, scrolls, changes the
    // grid shown and hands the selection to the inspector.
    std::function<void()> OnSelectionChanged;
    std::function<void(int dy)> OnScroll;
    std::function<void()> OnInspector;
    // A drag reached (x, y) of the surface: the window scrolls it in view.
    std::function<void(int x, int y)> OnAutoScroll;
    // Another page is shown (true), or the page tabs changed (false): the
    // window's tab strip and the page's placement follow.
    std::function<void(bool pageSwitched)> OnPagesChanged;
    // The window's page-options command (a double click on an empty spot
    // runs it); without a window the host's dialog alone.
    std::function<void()> OnPageOptions;
    // What the commands may do changed (the selection emptied, Undo or Redo
    // cleared, the grid shown or aligned): the window's tool bars and menus
    // follow at once, whichever command did it.
    std::function<void()> OnCommandsChanged;
    // An object's editor closed: no control of the window stays active, so
    // the page takes the keys again.
    std::function<void()> OnEditorClosed;

    TfrDesignerPage& Surface() { return *m_surface; }
    // Called when the surface must be painted again (the window's part).
    std::function<void()> OnRepaint;

    // Showing: undo cleared, not modified, design mode, page 0.
    void Show();
    std::string Caption() const;
    // Closing a modified design asks first (a prepared page is asked for by
    // the report afterwards); False keeps the window open. No drops the
    // changes: the stored design is read back, or, where none can be, the
    // design stays marked modified, so showing it again does not pass the
    // changes off as saved.
    bool CloseQuery();

    // Pages.
    void SetCurrentPage(int index);
    void UpdatePageTabs();
    bool AddPage();
    void RemovePage(int index);
    bool PageUsedBySubReport(int pageIndex) const;
    void SelectByName(const std::string& name);
    // The inspector's component list picked an object: a view of the page
    // alone is selected, another view goes to SelectByName, other parts of
    // the report do nothing; the report itself (or nothing, the report's
    // own entry) empties the selection.
    void SelectInspected(platform::component::TPersistent* component);
    // That view alone becomes the selection.
    void SelectAlone(TfrView* view);

    // Option setters.
    void SetGridSize(int value);
    void SetShowGrid(bool value);
    void SetGridAlign(bool value);
    // The inspector shows sizes in the units: it is refreshed.
    void SetUnits(int value);
    // Every option at once, through the setters above (the options dialog,
    // and the stored options read again when the window is shown).
    void ApplyOptions(const TfrDesignerOptions& options);
    double PixelsToUnits(double pixels) const;
    void GetDefaultSize(int& w, int& h) const;

    // Objects of the current page and the selection.
    std::vector<TfrView*>& PageObjects() const;
    int LastSelectedIndex() const;
    bool FindSelectedBand(TfrView*& view) const;
    bool BandKindPresent(int kind) const;
    void OrderBandsBelow();
    void CollectMultiSelection();
    void Unselect();
    // Takes this report's views out of the engine's selection list.
    void ClearSelectionList();
    // Unselect, and the commands and the inspector follow at once: nothing
    // acts on views no longer selected.
    void ResetSelection();
    void SelectAll();
    void Select(TfrView* v, bool on);
    void CopyToClipboard();

    // Modified flag of the design container.
    bool GetModified() const { return Host->GetModified(); }
    // Save follows the flag at once, whichever command set it.
    void SetModified(bool value)
    {
        Host->SetModified(value);
        if (OnModified)
            OnModified(value);
    }
    std::function<void(bool modified)> OnModified;
    // The whole page is painted again.
    void RedrawPage();
    // Only the shapes over the page changed (outlines while dragging).
    void RepaintShapes();
    // The page drawn again within a region: views above maxIndex stay as
    // they are (they still cover what lies beneath them), an unselected view
    // is drawn only where it meets the region, a selected one wherever it
    // lies now. No region: the whole page (RedrawPage).
    void DrawViews(int maxIndex, std::vector<TfrRectI> region);
    // Only these parts of the page changed (views moved or resized while
    // their contents show): they alone are drawn again.
    void RedrawRegion(const std::vector<TfrRectI>& region) { DrawViews(10000, region); }
    // The partial redraws waiting to be done, handed over once; a whole
    // redraw since covers them.
    struct TPartialRedraw
    {
        int MaxIndex = 10000;
        std::vector<TfrRectI> Region;
    };
    std::vector<TPartialRedraw> TakeRedraws() { return std::exchange(m_redraws, {}); }
    // The area the selection covers now (its views' wide regions), kept as
    // SelectionRegion when a change begins; the release draws it again.
    std::vector<TfrRectI> SelectedViewsRegion() const;
    void CaptureSelectionRegion();
    std::vector<TfrRectI> SelectionRegion;
    // Bumped at every change of what the page shows; the widget's cached
    // page image is made again when it differs.
    int PageVersion() const { return m_pageVersion; }

    // Undo and redo.
    void AddUndoAction(TfrUndoActionKind action);
    // Views that join a change already recorded (a band's contents taken
    // along by its drag) are restored by the same undo.
    void AddToLastChange(const std::vector<TfrView*>& views);
    void Undo() { Replay(m_undo, m_redo); }
    void Redo() { Replay(m_redo, m_undo); }
    void ClearUndoBuffer();
    void ClearRedoBuffer();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    size_t UndoCount() const { return m_undo.size(); }

    // Inserting objects (the surface calls these at a release).
    TfrView* CreateViewOfKind(int kind);
    TfrView* InsertBandView();
    TfrView* InsertSubReportView();
    void NameByHub(TComponent* c);

    // ---- window commands
    int GetSelectionStatus() const;
    TfrControlState EnableControls() const;
    void SelectionChanged();
    void ShowContent();
    void RefreshInspector();
    // Before views are freed or replaced, so the inspector never shows a
    // freed object.
    void ReleaseInspector() { Host->ReleaseInspector(); }
    // The key map; a handled key becomes 0. Returns whether it was handled.
    bool KeyDown(int& key, unsigned shift, TfrKeyFocus focus = kfOther);
    // The object the arrow key (keyLeft..keyDown) reaches from the one
    // selected object; null when none scores.
    TfrView* Neighbour(int key) const;
    void MoveObjects(int dx, int dy, bool resize);
    void DeleteObjects();
    void CutToClipboard();
    void Copy();
    void Paste();
    void SelectAllCommand();
    void BringToFront();
    void SendToBack();
    void FitToGrid();
    void ShowEditor();
    // The text editor on the view (the last selected one when null), and the
    // view's own editor: a change made there is recorded for undo and marks
    // the design modified. True when the editor was left with OK.
    bool EditViewText(TfrView* view);
    bool OpenViewEditor(TfrView* view);
    void BeforeChange();
    void AfterChange();
    void ComponentsChanged();
    void SaveDesign();
    void DeletePageCommand();

    // ---- alignment palette: buttons 1..10
    void Align(int button);

    // ---- formatting (the tool bars' values in Bar)
    void DoClick(int tag);
    // Attributes of the font dialog; applied where they differ from start.
    void ApplyFont(const TfrFont& start, const TfrFont& chosen);
    // Highlight attributes of every selected text object.
    void ApplyHighlight(int32_t fontColor, int32_t fillColor, bool bold, bool italic, bool underline);
    // The status bar's position display text.
    std::string PositionText() const;

    // ---- page tabs and units
    void MovePage(int from, int to);
    void NextUnits() { SetUnits((Units + 1) % 3); }

private:
    // Names the pictures of the report that cannot be read, if any.
    void TellUnreadablePictures();
    // Bring to front / send to back: the selected views keep their order.
    void MoveSelectedInStack(bool toFront);
    void AddAction(std::deque<TfrUndoEntry>& buffer, TfrUndoActionKind action,
                   const std::vector<std::pair<TfrView*, int>>& objects);
    void PushEntry(std::deque<TfrUndoEntry>& buffer, TfrUndoEntry entry);
    // Runs an editor on one view; when it is left with OK, the view as it
    // was before is recorded as a change.
    bool EditRecorded(TfrView* view, const std::function<bool()>& editor);
    void Replay(std::deque<TfrUndoEntry>& buffer, std::deque<TfrUndoEntry>& other);
    void FixSubReportsAfterDelete(int index);
    // Clears the link of every master band of the page to child band b;
    // the links cut are added to links.
    void UnlinkChildBand(TfrView* b, std::vector<std::pair<int, std::string>>& links);

    void DropChanges();
    void CommandsChanged()
    {
        if (OnCommandsChanged)
            OnCommandsChanged();
    }

    std::unique_ptr<TfrDesignerPage> m_surface;
    std::deque<TfrUndoEntry> m_undo, m_redo;
    // Changes dropped with No that could not be undone by reading the
    // stored design back.
    bool m_changesKept = false;
    // The class was unsaved already when the window was shown (its code
    // edited meanwhile): dropping the design's changes leaves it so.
    bool m_unsavedBeforeShow = false;
    int m_pageVersion = 0;
    std::vector<TPartialRedraw> m_redraws;
    // What PageObjects gives while no page is held (a preview runs).
    mutable std::vector<TfrView*> m_noObjects;
};

// The designer's last-used formatting values, one set for the program from
// its start to its end; new objects take them.
TfrDrawingAttributes& LastUsedAttributes();

// The designer clipboard, one for the program, so that what is copied in one
// report can be pasted into another: one entry per copied view (kind, class
// name, the view's record, its name). It lives until the program ends.
std::vector<std::string>& ViewClipboard();
void ClearViewClipboard();

// A separate copy of a view with every attribute and the same object number.
std::unique_ptr<TfrView> CopyViewForUndo(TfrView* view);

} // namespace orv::reports::designer
