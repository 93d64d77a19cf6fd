/*
 * Adds three grid frames built on TfrGridObject. TfrGridDefault appends Balance, Transactions,
 * Print and Recalc items to the inherited popup menu and gives the inherited Delete item its
 * action; deletion and recalculation go through the grid's selected rows, or the current row when
 * none are selected. Recalc runs an update statement on each row's key inside the data module's
 * write transaction. TfrGridReportAdmin makes printing the default action of a report list, and
 * TfrGridReport is the same list made permanently read-only, with printing also on Enter.
 */
#include "objects/TfrGridDefault.h"

#include "objects/ExplorerWindow.h"
#include "objects/FrameServices.h"
#include "objects/KsContainers.h"
#include "objects/TExplTabContainer.h"
#include "objects/ViewConfiguration.h"

#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "core/TfmMainWait.h"
#include "platform/base/Exception.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/db/IBSQL.h"
#include "platform/db/SQLIdentifier.h"
#include "platform/db/WriteGuard.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "script/bindings/KsDbComponents.h"

namespace orv::objects {

using namespace orv::platform;
using ui::TMenuItem;

ORV_IMPLEMENT_CLASS(TfrGridDefault, TfrGridObject)
ORV_IMPLEMENT_CLASS(TfrGridReportAdmin, TfrGridObject)
ORV_IMPLEMENT_CLASS(TfrGridReport, TfrGridReportAdmin)

void TfrGridDefault::DeclareProperties(component::TPropertyTable<TfrGridDefault>&) {}
void TfrGridReportAdmin::DeclareProperties(component::TPropertyTable<TfrGridReportAdmin>&) {}
void TfrGridReport::DeclareProperties(component::TPropertyTable<TfrGridReport>&) {}

namespace {

// Flag bits of a document row that the user sets: held back from staging
// and from posting. A recalculation keeps them.
constexpr int UserFlagsMask = 1 | 2;
// What a recalculation asks of the row's update trigger.
constexpr int RecalcFlags = 12;

// Visits the grid's selected rows (or the current one) with the wait
// window's progress; the cursor comes back where it was.
template <class Work>
void ForRows(data::TDataSet& ds, grid::TDBGrid& grid, const std::string& waitText, Work&& work)
{
    // With no selection the work runs once, on the current row, and only if there is one; no
    // progress is shown and the cursor does not move.
    const std::vector<data::TBookmark> rows = grid.SelectedRows();
    if (rows.empty()) {
        if (!ds.IsEmpty())
            work();
        return;
    }
    core::TfmMainWait* wait = core::fmMainWait;
    const data::TBookmark here = ds.GetBookmark();
    ds.DisableControls();
    if (wait)
        wait->BeginProgress(waitText, static_cast<int>(rows.size()));
    // The destructor runs even if the work throws, so the cursor, the controls and the wait window
    // are always restored.
    struct Restore
    {
        data::TDataSet& ds;
        data::TBookmark here;
        core::TfmMainWait* wait;
        ~Restore()
        {
            if (ds.BookmarkValid(here))
                ds.GotoBookmark(here);
            ds.EnableControls();
            if (wait)
                wait->EndWait();
        }
    } restore{ds, here, wait};
    int done = 0;
    for (data::TBookmark b : rows) {
        // A row deleted since it was selected is skipped and not counted in the progress.
        if (!ds.BookmarkValid(b))
            continue;
        ds.GotoBookmark(b);
        work();
        if (wait) {
            wait->Progress(++done);
            // Cancel is only checked when a wait window exists, and it takes effect after the
            // current row is done.
            if (wait->Cancelled())
                break;
        }
    }
}

// Names from the configuration go into the statement text: only plain
// identifiers do.
std::string Identifier(const std::string& name)
{
    // Throws before any statement is built, so a bad name from the configuration never reaches the
    // SQL text.
    if (!db::IsPlainIdentifier(name))
        throw base::Exception("Invalid identifier \"" + name + "\"");
    return name;
}

} // namespace

// ------------------------------------------------------------ default grid

TfrGridDefault::TfrGridDefault(component::TComponent* owner) : TfrGridObject(owner)
{
    using ui::TextToShortCut;
    TMenuItem* root = ppObject->Items();
    // These items come after the base frame's menu items, behind a separator.
    AddItem(root, "miSeparator", "-");
    miBalance = AddItem(root, "miBalance", "Balance", TextToShortCut("Ctrl+1"), [this] {
        // An ID of 0 means there is no current object, so the click does nothing.
        if (const int id = CurrentObjectID())
            OpenObjectDetail(dynamic_cast<ui::TForm*>(ParentForm()), GetCurrentLedger(), GetCurrentDate(), id);
    });
    miTransactions = AddItem(root, "miTransactions", "Transactions", TextToShortCut("Ctrl+2"), [this] {
        // The service is an optional callback: when it is unset, the item does nothing.
        if (const int id = CurrentObjectID(); id != 0 && FrameServices().ShowTransactions)
            FrameServices().ShowTransactions(ParentForm(), id);
    });
    miPrint = AddItem(root, "miPrint", "&Print", TextToShortCut("Ctrl+P"), [this] {
        if (IExplorerWindow* e = Explorer())
            e->ClickPrint();
    });
    miRecalc = AddItem(miTools, "miRecalc", "Recalc", 0, [this] { Recalc(); });
    // The base frame creates miDelete with no action; here it is wired to a confirmed delete.
    miDelete->OnClick.Set([this](component::TObject*) { DeleteObject(true); });
}

void TfrGridDefault::ShowBalance()
{
    // Goes through the menu item, so a disabled item also blocks the call made from the explorer.
    if (miBalance->Enabled())
        miBalance->Click();
}

void TfrGridDefault::ShowTransactions()
{
    if (miTransactions->Enabled())
        miTransactions->Click();
}

bool TfrGridDefault::CanDelete() const
{
    // Each of these checks must pass: the view's actions allow deleting, the container is not
    // read-only, the grid is not read-only and the data set is open.
    if (!SharedConf || !SharedConf->Actions->Allows(alopDelete))
        return false;
    if (ViewContainer && ViewContainer->ReadOnly)
        return false;
    return !Grid->ReadOnly() && tb->Active();
}

void TfrGridDefault::DeleteObject(bool confirm)
{
    if (!CanDelete())
        return;
    const std::vector<data::TBookmark> rows = Grid->SelectedRows();
    if (!rows.empty()) {
        if (confirm && ui::TDialogService::MessageDlg("Delete all records", ui::mtConfirmation, ui::mbYesNo) !=
                           ui::mrYes)
            return;
        // Later rows keep their bookmarks while earlier ones go.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (tb->BookmarkValid(*it)) {
                tb->GotoBookmark(*it);
                tb->Delete();
            }
        // Bookmarks of deleted rows would be left in the selection otherwise.
        Grid->ClearSelection();
        return;
    }
    if (tb->IsEmpty())
        return;
    // A key pressed as the question closes may move the grid: the row
    // deleted is the row asked about, shown current as it goes.
    const data::TBookmark asked = tb->GetBookmark();
    if (confirm && ui::TDialogService::MessageDlg("Delete current record", ui::mtConfirmation, ui::mbYesNo) !=
                       ui::mrYes)
        return;
    // The row may have gone while the dialog was open; in that case nothing is deleted.
    if (!tb->BookmarkValid(asked))
        return;
    tb->GotoBookmark(asked);
    tb->Delete();
}

void TfrGridDefault::Recalc()
{
    // Only object tables have an ID to recalculate; without a shown table or an open data set this
    // does nothing, silently.
    if (!SharedConf || SharedConf->ShownTableName.empty() || !IsObjectTable || !tb->Active())
        return;
    ForRows(*tb, *Grid, "Calculation...", [this] {
        // A row whose ID reads 0 is skipped.
        if (const int id = GetCurrentID())
            RecalcObject(id);
    });
}

void TfrGridDefault::RecalcObject(int objectID)
{
    core::TTableConf& t = *SharedConf->TableConf;
    const std::string table = Identifier(t.Name);
    const std::string idField = Identifier(t.IDField());
    // The flags field is optional; an empty name selects the else branch below.
    const std::string flags = t.FlagsField();
    std::string sql = "update " + table + " set ";
    if (!flags.empty()) {
        const std::string f = Identifier(flags);
        // The user's hold bits stay: a held document is not staged or posted.
        sql += f + "=BIN_OR(BIN_AND(COALESCE(" + f + ",0)," + std::to_string(UserFlagsMask) + ")," +
               std::to_string(RecalcFlags) + ")";
    } else {
        // Without a flags field the key is assigned to itself, which still makes the row an
        // updated row.
        sql += idField + "=" + idField;
    }
    // For table DOC, key ID and object 42, with no flags field: "update DOC set ID=ID where
    // ID=42".
    sql += " where " + idField + "=" + std::to_string(objectID);
    core::Tdm& s = *core::dm;
    // The statement runs on the data module's shared write query, inside its write transaction.
    db::InWriteTransaction(*s.trWrite, [&] {
        s.qeWrite->SetSQL(sql);
        s.qeWrite->ExecQuery();
    });
}

// -------------------------------------------------------------- report list

TfrGridReportAdmin::TfrGridReportAdmin(component::TComponent* owner) : TfrGridObject(owner)
{
    miPrintReport = AddItem(ppObject->Items(), "miPrintReport", "Print report", ui::TextToShortCut("Ctrl+P"),
                            [this] { Print(); });
    // Makes printing the default item, the one a double-click stands for.
    miPrintReport->SetDefault(true);
    // A report list has no filter.
    miFilter->SetVisible(false);
    Grid->OnDblClick.Set([this](component::TObject*) { Print(); });
}

bool TfrGridReportAdmin::Print()
{
    if (tb->Active() && !tb->IsEmpty() && FrameServices().PrintReport) {
        // Passes the row's TITLE, FILTERID and PRINTCLASS fields and the current date to the print
        // service; nothing happens when the list is empty or closed.
        FrameServices().PrintReport(this, tb->FieldByName("TITLE").AsString(), tb->FieldByName("FILTERID").AsInteger(),
                                    tb->FieldByName("PRINTCLASS").AsString(), GetCurrentDate());
    }
    // Returns true even when nothing was printed.
    return true;
}

int32_t TfrGridReportAdmin::GetAllowedActions()
{
    // A fixed mask: unlike the base frame, it does not add the filter bits.
    return cmd::PrintVisible | cmd::InsertVisible | cmd::EditVisible | cmd::DeleteVisible | cmd::PrintEnabled;
}

TfrGridReport::TfrGridReport(component::TComponent* owner) : TfrGridReportAdmin(owner)
{
    miPrintReport->SetShortCut(ui::TextToShortCut("Enter"));
    Grid->OnKeyPress.Set([this](component::TObject*, char& key) {
        if (key == '\r') {
            // Clearing the key stops the grid from handling Enter itself after printing.
            key = 0;
            Print();
        }
    });
    SetReadOnly(true);
}

void TfrGridReport::SetReadOnly(bool)
{
    // The argument is ignored: this list is always read-only.
    TfrGridReportAdmin::SetReadOnly(true);
    Grid->SetAllowedOperations(0);
}

void TfrGridReport::Activate()
{
    TfrGridReportAdmin::Activate();
    // The inherited Activate sets the operations from the view's actions, so they are cleared
    // again afterwards.
    Grid->SetAllowedOperations(0);
}

void TfrGridReport::tbAfterOpen(data::TDataSet* ds)
{
    TfrGridReportAdmin::tbAfterOpen(ds);
    // Both fields are read by Print, so they stay in the data set but are hidden.
    for (const char* name : {"FILTERID", "PRINTCLASS"})
        if (data::TField* f = tb->FindField(name))
            f->SetVisible(false);
    // The columns follow the fields shown.
    grid::TDBGridColumns* cols = Grid->Columns();
    for (int i = cols->Count() - 1; i >= 0; --i) {
        const std::string& name = cols->Items(i)->FieldName();
        if (name == "FILTERID" || name == "PRINTCLASS")
            cols->Items(i)->SetVisible(false);
    }
}

} // namespace orv::objects
