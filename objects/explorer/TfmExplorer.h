#pragma once

#include "objects/ExplorerWindow.h"
#include "objects/PickKind.h"

#include "core/TfmMultiMain.h"
#include "core/UnsavedWork.h"
#include "platform/base/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::platform::data {
class TDataSet;
}
namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db
namespace orv::platform::os {
class TTimer;
}
namespace orv::script {
class TPrivateVariables;
}
namespace orv::platform::ui {
class TButton;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSplitter;
class TTabControl;
class TTreeNode;
class TTreeView;
} // namespace orv::platform::ui

namespace orv::objects {

class TClassConfiguration;
class TExplTabContainer;
class TSharedConf;
class TfrGroupFrame;
struct TGroupInfo;

class TfmExplorer;

// The filter-parameter window of the reports part, as the explorer drives
// it. The reports part registers a maker; without one a view's filter is
// not applied and printing offers nothing to run.
class IExplorerFilterScreen
{
public:
    virtual ~IExplorerFilterScreen() = default;
    virtual void Clear() = 0;
    // Loads the filter's variables; true when it asks the user for input.
    virtual bool LoadFilter(const TClassConfiguration& viewClass, int filterID, TSharedConf& conf,
                            platform::base::TDateTime date) = 0;
    // Shown non-modally; onOk runs on OK, onClose on every close.
    virtual void ShowFor(TfmExplorer* explorer, const std::string& caption, std::function<void()> onOk,
                         std::function<void(bool ok)> onClose) = 0;
    // Adds the filter's conditions to the shared query.
    virtual void ApplyToQuery(TSharedConf& conf) = 0;
    virtual void SetParams(platform::data::TDataSet& dataSet) = 0;
    virtual script::TPrivateVariables* Variables() = 0;
    // The "=" conditions on fields (variables of kind other than 1) that a
    // new record takes as its defaults.
    virtual std::vector<std::pair<std::string, platform::base::TVariant>> EqualValues() = 0;
    // Runs a print entry (a view class of mode 'P').
    virtual void RunReport(TfmExplorer* explorer, const TClassConfiguration& entry) = 0;
};
using TFilterScreenMaker = std::function<std::unique_ptr<IExplorerFilterScreen>()>;
void SetFilterScreenMaker(TFilterScreenMaker maker);

// The data file export of the folder menu; the data exchange part fills it.
using TObjectExporter = std::function<void(int objectID)>;
void SetObjectExporter(TObjectExporter exporter);
// The account transaction lists of the folder menu (debit: true).
using TTransactionsOpener =
    std::function<void(platform::ui::TForm* caller, int accountID, bool debit, platform::base::TDateTime from,
                       platform::base::TDateTime to)>;
void SetTransactionsOpener(TTransactionsOpener opener);
// The calendar's title of a ledger for the date label.
// What the print command says when the shown view has no print form.
inline constexpr const char* NoPrintFormsText =
    "The view has no print forms.\r\nPrint forms are made in Tools > Designer, page \"Table Tree\": "
    "select the folder's view and add a report class on its \"Print\" tab.";

using TLedgerTitle = std::function<std::string(int ledgerID)>;
void SetLedgerTitleSource(TLedgerTitle source);

// The object explorer: a folder tree on the left, the views of the selected
// folder on the right, a vertical tool bar of the current view's commands.
class TfmExplorer : public core::TfmMultiMain, public IExplorerWindow, public core::IUnsavedWork
{
    ORV_CLASS(TfmExplorer, core::TfmMultiMain)

public:
    explicit TfmExplorer(platform::component::TComponent* owner);
    ~TfmExplorer() override;

    static constexpr const char* FilterHint = "Object Filter (F4)";
    // What the filter button and F4 say on a view whose class names no
    // filter that asks for values.
    static constexpr const char* NoFilterText =
        "This view has no filter that asks for values.\r\nFilters are made in Tools > Designer, page \"Table "
        "Tree\": \"Add Filter\" on the table, with its items; then the filter is chosen in the \"Filter\" "
        "column of the view's class on its \"Grid\" tab.";

    // --- controls ---
    platform::ui::TPanel* pnBottom;
    platform::ui::TLabel* lbDATE;
    platform::ui::TPanel* pnRButton;
    platform::ui::TButton* btROK;
    platform::ui::TButton* btRCancel;
    platform::ui::TPanel* pnLButton;
    platform::ui::TButton* btLOK;
    platform::ui::TButton* btLCancel;
    platform::ui::TButton* btLNext;
    platform::ui::TPanel* pnLeft;
    platform::ui::TTreeView* tvMain;
    platform::ui::TPanel* pnLeftView;
    platform::ui::TTabControl* tbcLeft;
    platform::ui::TSplitter* Splitter;
    platform::ui::TPanel* pnMain;
    platform::ui::TTabControl* tbcView;
    platform::ui::TPanel* ToolsScroll;
    platform::ui::TButton* btPrint;
    platform::ui::TButton* btInsert;
    platform::ui::TButton* btEdit;
    platform::ui::TButton* btDelete;
    platform::ui::TButton* btAmnt;
    platform::ui::TButton* btTrn;
    platform::ui::TButton* btRunCmd;
    platform::ui::TButton* btFilter;
    platform::ui::TButton* btFind;
    platform::ui::TButton* btSearchNext;
    platform::ui::TButton* btSearchPrior;
    platform::ui::TPopupMenu* ppGroup;
    platform::ui::TMenuItem* imOpen;
    platform::ui::TMenuItem* imAddsub;
    platform::ui::TMenuItem* imEditSub;
    platform::ui::TMenuItem* imDeleteGroup;
    platform::ui::TMenuItem* imAccSeparator;
    platform::ui::TMenuItem* imAccDetail;
    platform::ui::TMenuItem* imDebitTransactions;
    platform::ui::TMenuItem* imCreditTransactions;
    platform::ui::TMenuItem* imCut;
    platform::ui::TMenuItem* imCopy;
    platform::ui::TMenuItem* imPaste;
    platform::ui::TMenuItem* imPasteShortcut;
    platform::ui::TMenuItem* imShorcut;
    platform::ui::TMenuItem* imNewShortcut;
    platform::ui::TMenuItem* imExport;
    platform::ui::TMenuItem* imProperties;
    platform::ui::TPopupMenu* ppTemp;
    platform::os::TTimer* timer;

    // --- own state ---
    std::unique_ptr<TSharedConf> SharedConf;
    bool ShowPending = false;
    bool FilterReloadPending = false;
    bool ViewsChanged = false;
    bool FilterApplyPending = false;
    std::string LayoutKey;
    bool LayoutLoaded = false;
    platform::ui::TTreeNode* PopupNode = nullptr;
    int CurrentLedgerID = 0;
    std::string PickTag;
    // Sender, explorer, pick tag, id.
    std::function<void(TfmExplorer* sender, TfmExplorer* explorer, const std::string& tag, int id)> OnPick;
    platform::component::TObject* PickSource = nullptr;
    // A picker for a field that refers to an object hands over a row of the
    // list only: OK stays disabled while the list shows none.
    TPickKind PickKind = TPickKind::ObjectOrFolder;
    std::unique_ptr<IExplorerFilterScreen> FilterScreen;
    std::unique_ptr<IExplorerFilterScreen> PrintScreen;
    std::unique_ptr<TExplTabContainer> LeftContainer_;
    std::unique_ptr<TExplTabContainer> MainContainer;
    TExplTabContainer* ActiveContainer = nullptr;

    // --- IExplorerWindow ---
    platform::base::TDateTime CurrentDate() const override { return m_currentDate; }
    int CurrentLedger() const override { return CurrentLedgerID; }
    bool EditMode() const override;
    void SetEditMode(bool value) override;
    void EnableFolderItems(bool enabled) override;
    void ShowOpenItem(bool shown) override;
    void ShowLeftPane(bool shown) override;
    TExplTabContainer* LeftContainer() override { return LeftContainer_.get(); }
    void PlacementChanged() override { NotePlacementChanged(); }

    // --- what other windows call ---
    void ShowRoot(bool showTree);
    void SetRootGroup(int groupID);
    platform::ui::TTreeNode* AddChildNode(platform::ui::TTreeNode* parent, int id);
    void ShowAsPicker(platform::ui::TCustomForm* callerForm,
                      std::function<void(TfmExplorer*, TfmExplorer*, const std::string&, int)> onPick);
    void LocateObject(int objectID, int groupID);
    void SetLayoutKey(const std::string& key);
    void LoadLayout();
    void ShowLeftPaneOnly();
    // The left pane alone, showing the folder tree rather than a view.
    void ShowTreeOnly();
    void HideLeftPane();
    void SetCurrentDate(platform::base::TDateTime date);
    void OpenObject(int id);
    void SetEditView(int editViewID, int editStyleID, platform::data::TDataSet* masterDataSet);
    void EditRecord() override { OpenEditRecord(); }
    void InsertRecord() override { OpenInsertRecord(); }
    // The explorer that edits the record, which may be this one.
    TfmExplorer* OpenEditRecord();
    TfmExplorer* OpenInsertRecord();
    void PostEdit();
    void CancelEdit();
    // Esc while an object is edited: "Save data changes?" when something
    // was typed (Yes as OK, No as Cancel, Cancel goes on editing), else
    // the edit ends; the Cancel button clicked drops the typing at once.
    void EscapeEdit();
    void DeleteCurrent(bool confirm);
    void ViewSwitch() override;
    void SetPickSource(TfrGroupFrame* frame) override;
    // Defaults of a record just inserted into the main data set.
    void InitNewRecord(platform::data::TDataSet* dataSet) override;
    bool PickerVisible() const override;
    bool ClickPickOK() override;
    bool ToolBarVisible() const override;
    void SetToolBarVisible(bool visible) override;
    void ClickPrint() override { PrintClick(); }
    int FindFieldIndex(const std::string& name);
    void GetFieldValue(int index, platform::base::TVariant& value);
    void SetFieldValue(int index, const platform::base::TVariant& value);
    void RequestShow() { ShowPending = true; }
    void RequestFilterReload() override { FilterReloadPending = true; }
    void SetTransaction(platform::db::TIBTransaction* transaction);
    void AfterEdit();
    platform::db::TIBSQL& SQL();
    bool InsertMode() const;
    bool IsPicker() const { return static_cast<bool>(OnPick); }
    void Reset();

    // --- steps the window's own controls run; public for scripts and tests ---
    void TimerStep();
    // The tree shows the folder whose views are open again.
    void SelectOpenedFolder();
    void ExpandNode(platform::ui::TTreeNode* node);
    void CollapseNode(platform::ui::TTreeNode* node);
    void SelectionChanged();
    void UpdateToolButtons();
    void PrintClick();
    // Fills ppTemp with the shown real view's classes of one mode.
    void FillClassMenu(char mode);
    // Pops ppTemp up at a tool button.
    void PopupAt(platform::ui::TControl* button);
    void RunPrintEntry(const TClassConfiguration& entry);
    void RunCommandEntry(const TClassConfiguration& entry);
    void FolderMenuPopup();
    void InsertSubClick();
    void EditSubClick();
    void DeleteGroupClick();
    void ShortcutClick();
    void NewShortcutClick();
    void PropertiesClick();
    void BalanceClick();
    void TransactionsClick(bool debit);
    void ExportClick();
    void PickOKClick();
    // OK of a picker for an object follows the list's current row.
    void UpdatePickOK();
    // False keeps the tab: the frames it would close hold a row that
    // cannot be saved or cached rows the person did not let go.
    bool TabChanging(TExplTabContainer* container);
    void TabChanged(TExplTabContainer* container);
    // Ctrl+Tab: the strip whose panel holds the focus moves by one tab.
    bool CycleTabs(bool forward);
    int CreateShortcut(int sourceID, const std::string& targetGIDText);

    // Tree drag and drop: the dragged node over a target node.
    bool DragOverNode(platform::ui::TTreeNode* dragged, platform::ui::TTreeNode* target);
    void DropNode(platform::ui::TTreeNode* dragged, platform::ui::TTreeNode* target);

    static int NodeID(const platform::ui::TTreeNode* node);
    // The object stored elsewhere (objects::ObjectChanged): its node's text
    // and the shown views read again.
    void ShowChangedObject(int objectID) override;
    // Folders, objects or views changed in bulk (an import): every explorer
    // reads its open folders and its shown view again, keeping its place.
    static void RefreshAll();
    void Refresh();
    // The node shows the glyph of its object's folder settings, as when
    // its folder is read.
    static void ShowNodeGlyph(platform::ui::TTreeNode* node);
    static void SetNodeGlyph(platform::ui::TTreeNode* node, int32_t flags);
    TExplTabContainer* OpenContainerForFields();

    bool SetActiveDate(int ledgerId, platform::base::TDateTime date) override;
    void AfterFindOrCreate() override;

    // The layout value: placement, left pane width, quick view, tool bar.
    std::string LayoutValue();

    // The row being edited, with a cell being typed, is saved as leaving it
    // saves it; when it cannot be, the user is asked whether to go on
    // without it. Cached rows are then asked about.
    bool SaveOrDropUnsavedWork() override;
    // The same for the window's own close; question is what the user is
    // asked when the row cannot be saved. False keeps the row and the window.
    bool SaveOrDropRow(const std::string& question);
    // The shown frames' held changes (cached rows), from container (the
    // main one when null) down its details, asked about; false when the
    // person cancels or storing them is refused.
    bool SaveOrDropHeld(TExplTabContainer* container = nullptr);
    // The row typed into in those frames posted, with the rows of the edit
    // pane's cards for the main frames (the side strip's card only hides),
    // then their held changes asked about; false keeps the frames as they
    // are.
    bool SettleFrames(TExplTabContainer* container);
    // The object's row, posted by postObject, then the rows of its cards'
    // own grids, which refer to it. What a card's row refuses of itself (a
    // field's check, a required value left empty) refuses before anything
    // is stored; a refused object stores none of them; a card row refused
    // as it is stored leaves the object stored with the pane still in edit
    // and the row typed, and its error says the object is saved. A new
    // object with a card row typed is posted even with nothing typed in its
    // own fields. Raises the refusal.
    void PostObjectAndCards(const std::function<void()>& postObject);
    // "The object is saved, but a row of its card ... cannot be saved."
    std::string CardRowRefusedText() const;

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;
    bool DoKeyDown(int& key, platform::ui::TShiftState shift) override;

private:
    void BuildControls();
    void BuildFolderMenu();
    void RefreshDateLabel();
    void PlaceEditButtons();
    void FilterStep(bool viewChanged, bool& stop);
    void FilterScreenClosed(bool ok);
    int ResolveTarget(platform::ui::TTreeNode* target) const;
    // The node's text as reading its folder gives it.
    std::string ReadNodeText(platform::ui::TTreeNode* node);
    // The caption names the folder open in the main pane.
    void ShowOpenedCaption(platform::ui::TTreeNode* node);
    bool IsSameOrDescendant(int draggedID, int targetID) const;
    void DoLocate();
    void ViewSwitchSteps();
    // A picker for an object follows the rows of the list now shown.
    void FollowPickRows();
    // The id a picker's OK hands over now; -1 for none.
    int PickedID();
    // The edit pane's frames: every tab's frame of the containers below the
    // active one, as a card made with its tabs keeps what was typed on it.
    std::vector<TfrGroupFrame*> PaneFrames() const;

    class TPickRowLink;
    std::unique_ptr<TPickRowLink> m_pickLink;

    platform::base::TDateTime m_currentDate = 0;
    bool m_quickViewFlag = true;
};

} // namespace orv::objects
