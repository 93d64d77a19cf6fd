/*
 * A dialog that edits a master's properties or adds a table under a master; PrepareNewMaster,
 * PrepareEditMaster or PrepareAddTable switch the same controls between these modes before it is
 * shown. In master mode the style rows are edited in a cached dataset opened lazily when the Style
 * tab shows, and SaveAll writes the master through TMasterService, then the styles through
 * SaveStyles in its callback, on the dialog's own transaction tr, before committing. If that
 * fails, the shown styles are laid back over the database as pending changes. In table mode OK
 * calls TTableTreeCommands::AddTable directly. TAskOnClose compares the controls with their state
 * at show time to ask before unsaved input is closed.
 */
#include "config/tables/TfmEditTableName.h"

#include "config/tables/MasterService.h"
#include "config/tables/TableTreeCommands.h"
#include "core/ColumnLength.h"
#include "core/Tdm.h"
#include "core/AskOnClose.h"
#include "platform/base/Text.h"
#include "platform/data/ControlsGuard.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <exception>

namespace orv::config::tables {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Trim;
using base::UpperCase;
using component::TObject;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfmEditTableName, TForm)

TfmEditTableName::TfmEditTableName(component::TComponent* owner) : TForm(owner)
{
    // The transaction is bound to the data manager's database, or to none when there is no data
    // manager.
    tr = std::make_unique<db::TIBTransaction>(core::dm ? core::dm->DB.get() : nullptr);
    CreateComponents();
    // Built after CreateComponents because it needs btCancel. On close it asks only when Typed is
    // true; choosing save runs btOKClick and counts as done only if that set mrOk.
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return Typed(); }, [this] {
        btOKClick();
        return ModalResult() == mrOk;
    });
}

TfmEditTableName::~TfmEditTableName()
{
    // Closing the dataset and rolling back drops style edits that were never saved.
    if (tb->Active())
        tb->Close();
    if (tr->InTransaction())
        tr->Rollback();
}

void TfmEditTableName::CreateComponents()
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 380, 300);
    platform::ui::TDialogButtons buttons = platform::ui::AddDialogButtons(this, 212);
    btOK = buttons.ok;
    btCancel = buttons.cancel;
    btOK->OnClick.Set([this](TObject*) { btOKClick(); });

    pc = new TPageControl(this);
    pc->SetParent(this);
    pc->SetAlign(alClient);
    auto sheet = [&](const char* caption) { return platform::ui::AddTabSheet(this, pc, caption); };
    tsGeneral = sheet("General");
    tsStyle = sheet("Style");
    tsNotes = sheet("Notes");
    pc->OnChange.Set([this](TObject*) {
        if (pc->ActivePage() == tsStyle)
            tsStyleShow();
    });

    int top = 12;
    auto label = [&](const char* caption) {
        auto* l = new TLabel(this);
        l->SetParent(tsGeneral);
        l->SetCaption(caption);
        l->SetBounds(8, top + 3, 90, 16);
        return l;
    };
    auto place = [&](TWinControl* c) {
        c->SetParent(tsGeneral);
        c->SetBounds(104, top, 250, 21);
        top += 30;
    };
    label("Master");
    edMaster = new TEdit(this);
    place(edMaster);
    edMaster->OnChange.Set([this](TObject*) { edMasterChange(); });
    label("Description");
    edTitle = new TEdit(this);
    place(edTitle);
    label("Table");
    cbTables = new TComboBox(this);
    place(cbTables);
    lbRefObj = label("Owner field");
    cbRefObj = new TComboBox(this);
    cbRefObj->OnEnter.Set([this](TObject*) { cbRefObjEnter(); });
    place(cbRefObj);
    // Where the owner field stands; the two are never shown together.
    cbPermissions = new TCheckBox(this);
    cbPermissions->SetParent(tsGeneral);
    cbPermissions->SetCaption("Use permissions");
    // Placed on the row the owner field took (top has moved 30 past it), since the two are never
    // visible together.
    cbPermissions->SetBounds(104, top - 30, 250, 21);

    tr->Params().Clear();
    tb = new data::TIBDataSet(this);
    if (core::dm)
        tb->SetDatabase(core::dm->DB.get());
    tb->SetTransaction(tr.get());
    // Cached updates keep style edits in the dataset until SaveStyles calls ApplyUpdates.
    tb->SetCachedUpdates(true);
    tb->SelectSQL().SetText("select MASTERNAME, ID, STYLENAME from KSN$TABLESTYLE where MASTERNAME=:MASTERNAME");
    tb->RefreshSQL().SetText("select MASTERNAME, ID, STYLENAME from KSN$TABLESTYLE where ID=:ID");
    tb->InsertSQL().SetText("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values (:MASTERNAME, :ID, "
                            ":STYLENAME)");
    // Update and delete are keyed on the old ID, so a row is found even if its ID field was
    // changed.
    tb->ModifySQL().SetText("update KSN$TABLESTYLE set STYLENAME=:STYLENAME where ID=:OLD_ID");
    tb->DeleteSQL().SetText("delete from KSN$TABLESTYLE where ID=:OLD_ID");
    tb->AfterOpen = [](data::TDataSet* set) {
        // ID and MASTERNAME are hidden and not required because SaveStyles fills them at save
        // time, which lets new rows be posted without them.
        for (const char* name : {"ID", "MASTERNAME"}) {
            set->FieldByName(name).SetRequired(false);
            set->FieldByName(name).SetVisible(false);
        }
    };
    dsStyle = new data::TDataSource(this);
    dsStyle->SetDataSet(tb);
    grdStyle = new grid::TDBGrid(this);
    grdStyle->SetParent(tsStyle);
    grdStyle->SetAlign(alClient);
    grdStyle->SetDataSource(dsStyle);

    mmNotes = new TMemo(this);
    mmNotes->SetParent(tsNotes);
    mmNotes->SetAlign(alClient);
}

void TfmEditTableName::DoShow()
{
    TForm::DoShow();
    // Remembering after the show makes the values set by the Prepare calls count as unchanged.
    m_ask->Remember();
}

bool TfmEditTableName::Typed() const
{
    // Input counts as typed when a control differs from its remembered state, or when style rows
    // are pending or an edited row has changes.
    return m_ask->ControlsChanged() ||
           (tb->Active() && (tb->UpdatesPending() || (data::IsEditing(tb->State()) && tb->Modified())));
}

void TfmEditTableName::FillTables()
{
    cbTables->Items()->Clear();
    for (const std::string& name : TMasterService(*core::dm).TableChoices())
        cbTables->Items()->Add(name);
}

void TfmEditTableName::PrepareMasterMode()
{
    IsMasterMode = true;
    // Discards a styles dataset left over from an earlier use, so the Style tab reopens for this
    // master.
    if (tb->Active())
        tb->Close();
    if (tr->InTransaction())
        tr->Rollback();
    SetCaption("Master properties");
    FillTables();
    // The edits are limited to the column widths of KSN$TABLEMASTER.
    core::LimitToColumn(*edMaster, *core::dm->qeRead, "KSN$TABLEMASTER", "NAME");
    core::LimitToColumn(*edTitle, *core::dm->qeRead, "KSN$TABLEMASTER", "TITLE");
    edMaster->SetText("");
    edMaster->SetReadOnly(false);
    edTitle->SetEnabled(true);
    edTitle->SetText("");
    cbTables->SetText("");
    tsStyle->SetTabVisible(true);
    lbRefObj->SetVisible(false);
    cbRefObj->SetVisible(false);
    cbPermissions->SetVisible(true);
    // It shows the flag; the flag is written back as shown.
    cbPermissions->SetEnabled(false);
    cbPermissions->SetChecked(false);
    mmNotes->Lines()->Clear();
    pc->SetActivePage(tsGeneral);
    // OK stays off until edMasterChange sees a non-empty name.
    btOK->SetEnabled(false);
    SetActiveControl(edMaster);
}

void TfmEditTableName::PrepareNewMaster()
{
    IsNewMaster = true;
    // A new master starts with Flags 0; the permissions bit then comes from the checkbox alone.
    Flags = 0;
    OldName.clear();
    PrepareMasterMode();
}

void TfmEditTableName::PrepareEditMaster(const std::string& masterName)
{
    IsNewMaster = false;
    OldName = masterName;
    PrepareMasterMode();
    const TMasterRec rec = TMasterService(*core::dm).ReadMaster(masterName);
    edMaster->SetText(OldName);
    edTitle->SetText(rec.TITLE);
    cbTables->SetText(rec.TABLENAME);
    cbPermissions->SetChecked(rec.FLAGS & MasterFlagPermissions);
    mmNotes->Lines()->SetText(rec.NOTES);
    // The full flags are kept so SaveEditedMaster can change only the permissions bit.
    Flags = rec.FLAGS;
}

void TfmEditTableName::PrepareAddTable(const std::string& masterName, const std::string& parentTable)
{
    IsMasterMode = false;
    ParentTable = parentTable;
    SetCaption("Table properties");
    FillTables();
    edMaster->SetText(masterName);
    edMaster->SetReadOnly(true);
    edTitle->SetText("");
    edTitle->SetEnabled(false);
    cbTables->SetText("");
    tsStyle->SetTabVisible(false);
    lbRefObj->SetVisible(true);
    cbRefObj->SetVisible(true);
    cbRefObj->SetText("");
    cbRefObj->Items()->Clear();
    // Clearing this makes the next cbRefObjEnter reload the field list.
    LastFieldsTable.clear();
    cbPermissions->SetVisible(false);
    cbPermissions->SetEnabled(false);
    mmNotes->Lines()->Clear();
    pc->SetActivePage(tsGeneral);
    btOK->SetEnabled(true);
    SetActiveControl(cbTables);
}

void TfmEditTableName::edMasterChange()
{
    // Master names are kept upper-cased: the edit shows them as stored.
    const std::string text = edMaster->Text();
    const std::string upper = UpperCase(text);
    if (upper != text) {
        // The caret position is kept so upper-casing mid-text does not move the cursor.
        const int caret = edMaster->SelStart();
        edMaster->SetText(upper);
        edMaster->SetSelStart(caret);
    }
    btOK->SetEnabled(!upper.empty());
}

std::string TfmEditTableName::NotesText() const
{
    // An empty memo gives an empty string.
    return mmNotes->Lines()->Count() == 0 ? std::string() : mmNotes->Lines()->Text();
}

void TfmEditTableName::cbRefObjEnter()
{
    // The field list is read again only when the table has changed since the last fill, so
    // entering twice on the same table reads once.
    if (cbTables->Text() == LastFieldsTable)
        return;
    LastFieldsTable = cbTables->Text();
    cbRefObj->Items()->Clear();
    for (const std::string& name : TMasterService(*core::dm).FieldNames(LastFieldsTable))
        cbRefObj->Items()->Add(name);
}

void TfmEditTableName::tsStyleShow()
{
    if (tb->Active())
        return;
    // Opened only the first time the Style tab shows, reading the styles stored under the
    // upper-cased, trimmed name in the edit.
    if (!tr->InTransaction())
        tr->StartTransaction();
    tb->ParamByName("MASTERNAME").SetAsString(UpperCase(Trim(edMaster->Text())));
    tb->Open();
}

bool TfmEditTableName::Fail(TWinControl* control)
{
    // Shows the General tab and focuses the control if it can take focus; it always returns false,
    // which the callers discard.
    pc->SetActivePage(tsGeneral);
    if (control->Visible() && control->Enabled())
        control->SetFocus();
    return false;
}

void TfmEditTableName::btOKClick()
{
    // An empty master name is refused in both modes.
    if (Trim(edMaster->Text()).empty())
        return (void)Fail(edMaster);
    if (!IsMasterMode) {
        const std::string table = Trim(cbTables->Text());
        if (table.empty())
            return (void)Fail(cbTables);
        // A view needs no owner field.
        if (Trim(cbRefObj->Text()).empty() && TMasterService(*core::dm).IsBaseTable(table))
            return (void)Fail(cbRefObj);
        // Stored here, as a master is: a refusal keeps the dialog with
        // what was typed.
        TTableTreeCommands(*core::dm).AddTable(table, ParentTable, cbRefObj->Text(), NotesText());
    } else if (IsNewMaster) {
        SaveNewMaster();
    } else {
        SaveEditedMaster();
    }
    // Reached only when nothing threw; an exception from a save leaves the dialog open with what
    // was typed.
    SetModalResult(mrOk);
}

void TfmEditTableName::SaveNewMaster()
{
    // The permissions checkbox alone gives the flags, 1 or 0.
    TMasterRec rec{edMaster->Text(), edTitle->Text(), Trim(cbTables->Text()), cbPermissions->Checked() ? 1 : 0,
                   NotesText()};
    // The styles are written in the callback on the same transaction tr, so the master and its
    // styles commit together.
    SaveAll([&] { TMasterService(*core::dm).CreateMaster(*tr, rec, [this](db::TIBTransaction&) { SaveStyles(); }); });
}

void TfmEditTableName::SaveEditedMaster()
{
    // Only the permissions bit is changed; every other bit keeps its read value.
    if (cbPermissions->Checked())
        Flags |= MasterFlagPermissions;
    else
        Flags &= ~MasterFlagPermissions;
    TMasterRec rec{edMaster->Text(), edTitle->Text(), Trim(cbTables->Text()), Flags, NotesText()};
    SaveAll([&] {
        TMasterService(*core::dm).EditMaster(*tr, OldName, rec, [this](db::TIBTransaction&) { SaveStyles(); });
    });
}

namespace {
// The column order of a TStyleRow; UndoSave reads rows by index 0, 1 and 2 in this order.
constexpr const char* StyleFields[] = {"ID", "MASTERNAME", "STYLENAME"};
}

void TfmEditTableName::SaveAll(const std::function<void()>& write)
{
    // The snapshot is taken before writing, because ApplyUpdates marks the rows stored.
    const std::vector<TStyleRow> styles = ShownStyles();
    try {
        write();
        // Committed only when a transaction was started, by the Style tab or by the write.
        if (tr->InTransaction())
            tr->Commit();
    } catch (...) {
        // The style rows were written, and marked stored, before the commit
        // failed: the rolled back transaction took them along, so they are
        // made pending again for the next OK.
        const std::exception_ptr failure = std::current_exception();
        UndoSave(styles);
        std::rethrow_exception(failure);
    }
}

std::vector<TfmEditTableName::TStyleRow> TfmEditTableName::ShownStyles()
{
    std::vector<TStyleRow> rows;
    if (!tb->Active())
        return rows;
    // An edit in progress is posted so the snapshot includes it.
    if (data::IsEditing(tb->State()))
        tb->Post();
    // Keeps the grid from following the cursor while the rows are walked.
    const data::ControlsGuard disabled(*tb);
    tb->First();
    while (!tb->Eof()) {
        TStyleRow& row = rows.emplace_back();
        for (const char* name : StyleFields)
            row.push_back(tb->FieldByName(name).Value());
        tb->Next();
    }
    // Back to the first row, so the grid shows the top.
    tb->First();
    return rows;
}

void TfmEditTableName::UndoSave(const std::vector<TStyleRow>& styles)
{
    const bool shown = tb->Active();
    if (tr->InTransaction()) {
        try {
            // Rollback errors are swallowed so the save's own exception is the one rethrown.
            tr->Rollback();
        } catch (...) {
            // The save's own error says what went wrong; the handle is gone.
        }
    }
    if (!shown)
        return;
    // The database holds the styles as they were before the save: the rows
    // shown are laid over them again as changes not yet stored.
    tb->Close();
    tr->StartTransaction();
    tb->Open();
    const data::ControlsGuard disabled(*tb);
    std::vector<base::TVariant> loaded;
    std::vector<base::TVariant> gone;
    // Each stored row missing from the snapshot is deleted later; one whose master or style name
    // differs is edited back to the snapshot values.
    for (tb->First(); !tb->Eof(); tb->Next()) {
        const base::TVariant id = tb->FieldByName("ID").Value();
        loaded.push_back(id);
        const auto kept = std::find_if(styles.begin(), styles.end(), [&](const TStyleRow& r) { return r[0] == id; });
        if (kept == styles.end()) {
            gone.push_back(id);
        } else if (!(tb->FieldByName("MASTERNAME").Value() == (*kept)[1]) ||
                   !(tb->FieldByName("STYLENAME").Value() == (*kept)[2])) {
            tb->Edit();
            tb->FieldByName("MASTERNAME").SetValue((*kept)[1]);
            tb->FieldByName("STYLENAME").SetValue((*kept)[2]);
            tb->Post();
        }
    }
    // Deletions wait until the walk ends, so deleting does not move the cursor past rows still to
    // check.
    for (const base::TVariant& id : gone)
        if (tb->Locate("ID", id, {}))
            tb->Delete();
    for (const TStyleRow& row : styles) {
        // A snapshot row is appended as new when its id is null or not among the stored ids, such
        // as an id SaveStyles gave it just before the failed commit.
        if (!row[0].IsNull() && std::find(loaded.begin(), loaded.end(), row[0]) != loaded.end())
            continue;
        tb->Append();
        for (size_t i = 0; i < row.size(); ++i)
            tb->FieldByName(StyleFields[i]).SetValue(row[i]);
        tb->Post();
    }
    tb->First();
}

void TfmEditTableName::SaveStyles()
{
    if (!tb->Active())
        return;
    // Every style row is stored under this name, matching how tsStyleShow reads them.
    const std::string master = UpperCase(Trim(edMaster->Text()));
    {
        const data::ControlsGuard disabled(*tb);
        tb->First();
        while (!tb->Eof()) {
            data::TField& id = tb->FieldByName("ID");
            // A row is written when it has no id yet or belongs to another name, e.g. after a
            // rename the rows read under the old name take the new one.
            if (id.IsNull() || id.AsInteger() == 0 || Trim(tb->FieldByName("MASTERNAME").AsString()) != master) {
                tb->Edit();
                if (id.IsNull() || id.AsInteger() == 0)
                    id.SetAsInteger(core::dm->NewSystemId());
                tb->FieldByName("MASTERNAME").SetAsString(master);
                tb->Post();
            }
            tb->Next();
        }
    }
    // Sends the cached inserts, updates and deletes over the dataset's transaction tr; the commit
    // is left to SaveAll.
    tb->ApplyUpdates();
}

} // namespace orv::config::tables
