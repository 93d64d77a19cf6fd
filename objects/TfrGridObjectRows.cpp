/*
 * Keeps the grid's data set in step with its transaction and fills in the columns the program
 * owns. Reopen posts the grid's edited row and settles held cached updates. DoReopen then
 * remembers the current key and the query's parameters, closes the set, commits and restarts the
 * transaction, restores the parameters and locates the key again. tbBeforeOpen builds the field
 * list from the designed columns, adding definitions for calculated actions and hiding the rest.
 * tbNewRecord and tbBeforePost write fixed fields through SetFixed.
 */
#include "objects/TfrGridObject.h"

#include "objects/ExplorerWindow.h"
#include "objects/KsContainers.h"
#include "objects/TExplTabContainer.h"
#include "objects/ViewConfiguration.h"

#include "core/CloseGuard.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Dialogs.h"
#include "script/bindings/KsDbComponents.h"

#include <algorithm>

// The grid's rows: reopening the data set where the user stood, and the
// data set's events that fill in what the program owns before a row is
// stored and commit it after.

namespace orv::objects {

using namespace orv::platform;
using data::TDataSet;
using data::TField;

namespace {

// The current language's id, written into the language column of each inserted row.
int LangID() { return core::dm->Lang().ID(); }

// The program writes the fields the user may not: the folder's link and
// the row's keys.
void SetFixed(TField* field, const base::TVariant& value)
{
    // A null field, meaning the table lacks that column, is skipped. The read-only flag is lifted
    // only for the write, and Restore's destructor puts it back even when SetValue throws.
    if (!field)
        return;
    const bool readOnly = field->ReadOnly();
    field->SetReadOnly(false);
    struct Restore
    {
        TField* f;
        bool readOnly;
        ~Restore() { f->SetReadOnly(readOnly); }
    } restore{field, readOnly};
    field->SetValue(value);
}

} // namespace

// ------------------------------------------------------------ reopening

void TfrGridObject::Reopen(bool cachedUpdates, std::optional<base::TDateTime> date)
{
    if (tb->Active())
        Grid->PostRow(true);
    // When the user cancels the prompt about held changes, EAbort is thrown instead of reopening.
    if (!SaveOrDropHeld())
        throw base::EAbort();
    DoReopen(cachedUpdates, false, date);
}

bool TfrGridObject::SaveOrDropHeld()
{
    // There is nothing held when the set is inactive, not caching, or has no pending updates, so
    // this returns true without asking.
    if (!tb->Active() || !tb->CachedUpdates() || !tb->UpdatesPending())
        return true;
    // Yes applies the updates and No cancels them, both returning true; any other answer returns
    // false and leaves the updates held.
    switch (ui::TDialogService::MessageDlg("Save data changes?", ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes:
        tb->ApplyUpdates();
        // Stored for good: the frame may go before its next commit.
        if (db::TIBTransaction* tr = tb->Transaction(); tr && tr->InTransaction())
            tr->CommitRetaining();
        return true;
    case ui::mrNo:
        tb->CancelUpdates();
        return true;
    default:
        return false;
    }
}

void TfrGridObject::DropHeld()
{
    if (tb->Active() && tb->CachedUpdates())
        tb->CancelUpdates();
}

void TfrGridObject::DoReopen(bool cachedUpdates, bool cancel, std::optional<base::TDateTime> date)
{
    // The key to return to is the id column in an object table, otherwise the item id column. For
    // example, a row with ID 42 is located again after the reopen. Nothing is located when the set
    // was inactive or empty, or the table has no such column.
    core::TTableConf* t = SharedConf ? SharedConf->TableConf : nullptr;
    std::string keyField;
    if (t)
        keyField = IsObjectTable ? t->IDField() : t->ItemIDField();
    base::TVariant key = base::TVariant::Null();
    if (!keyField.empty() && tb->Active() && !tb->IsEmpty())
        if (TField* f = tb->FindField(keyField))
            key = f->Value();
    // Reopen passes false here because SaveOrDropHeld has already settled the held updates.
    if (cancel)
        tb->CancelUpdates();
    // Parameter values are saved by position and written back after the close, so values set on
    // the query survive the reopen.
    data::TParams& params = tb->Params();
    std::vector<base::TVariant> saved;
    for (int i = 0; i < params.Count(); ++i)
        saved.push_back(params[i].Value());
    tb->Close();
    // The reopened set runs on a fresh transaction, and the cached-updates mode is switched only
    // while the set is closed.
    db::TIBTransaction* tr = tb->Transaction();
    if (tr && tr->InTransaction())
        tr->Commit();
    tb->SetCachedUpdates(cachedUpdates);
    if (tr)
        tr->StartTransaction();
    for (int i = 0; i < params.Count() && i < static_cast<int>(saved.size()); ++i)
        params[i].SetValue(saved[i]);
    // A date sets the range before the set opens.
    if (date)
        ApplyDateRange(*date);
    tb->Open();
    if (!key.IsNull())
        tb->Locate(keyField, key);
}

// ------------------------------------------------------------ data events

void TfrGridObject::tbBeforeOpen()
{
    // With FieldsAutoCreation the data set makes its own fields and none of the steps below runs.
    if (FieldsAutoCreation || !SharedConf)
        return;
    TActionsContainer& a = *SharedConf->Actions;
    data::TFieldDefs& defs = tb->FieldDefs();
    // Every field definition starts out hidden; each designed column keeps its own name, and a
    // reference column also keeps its title field. The RefObjField column is skipped, so it stays
    // hidden.
    defs.Update();
    std::vector<std::string> hide;
    for (const data::TFieldDef& d : defs.Items())
        hide.push_back(d.Name);
    auto keep = [&](const std::string& name) {
        hide.erase(std::remove_if(hide.begin(), hide.end(),
                                  [&](const std::string& h) { return base::SameText(h, name); }),
                   hide.end());
    };
    TContainerCollection* cols = FieldsContainer->Fields();
    for (int i = 0; i < cols->Count(); ++i) {
        auto* col = static_cast<TFieldsCollectionItem*>(cols->Items(i));
        if (base::SameText(col->FieldName(), SharedConf->RefObjField))
            continue;
        TActionsCollectionItem* item = a.FindAction(col->FieldName());
        if (!item || !item->Calculated) {
            keep(col->FieldName());
            if (item && item->LimitGroup != 0)
                keep(item->TitleField);
            continue;
        }
        // A designed column whose action is Calculated gets a new definition whose type follows
        // the action's DataType code; any code not listed becomes boolean. A string takes the
        // action's Size, and a float takes its DecimalPlaces as precision.
        data::TFieldDef def;
        def.Name = item->FieldName();
        switch (item->DataType) {
        case 1: def.DataType = data::TFieldType::ftString; def.Size = item->Size; break;
        case 2: case 3: case 4: def.DataType = data::TFieldType::ftInteger; break;
        case 6: case 7: def.DataType = data::TFieldType::ftFloat; def.Precision = item->DecimalPlaces; break;
        case 9: case 10: case 11: def.DataType = data::TFieldType::ftDateTime; break;
        default: def.DataType = data::TFieldType::ftBoolean; break;
        }
        defs.Add(def);
    }
    tb->CreateFields();
    for (const std::string& name : hide)
        if (TField* f = tb->FindField(name))
            f->SetVisible(false);
    // Fields take the designed columns' order, with a reference placed by its title field. For
    // example, columns a and b, where b is a reference, give index 0 to a and index 1 to b's title
    // field; a column without a field uses no index.
    int index = 0;
    for (int i = 0; i < cols->Count(); ++i) {
        auto* col = static_cast<TFieldsCollectionItem*>(cols->Items(i));
        TActionsCollectionItem* item = a.FindAction(col->FieldName());
        const std::string name = item && item->LimitGroup != 0 ? item->TitleField : col->FieldName();
        TField* f = tb->FindField(name);
        if (!f)
            continue;
        f->SetIndex(index++);
        if (item && item->Calculated)
            f->SetCalculated(true);
    }
}

void TfrGridObject::tbAfterClose()
{
    // Pick ids belong to the closed set's columns, and the fields made in tbBeforeOpen are dropped
    // so that the next open builds them again.
    m_pickIds.clear();
    if (!FieldsAutoCreation)
        tb->ClearFields();
}


void TfrGridObject::tbBeforeInsert()
{
    // InsertMode is set only when an insert starts.
    SharedConf->InsertMode = true;
    tbBeforeEdit();
}

void TfrGridObject::tbBeforeEdit()
{
    // A detail container enters edit mode on any insert or edit and leaves it on cancel or post.
    if (ViewContainer && ViewContainer->Detail)
        ViewContainer->SetEditMode(true);
}

void TfrGridObject::tbAfterCancel()
{
    if (ViewContainer && ViewContainer->Detail)
        ViewContainer->SetEditMode(false);
}

void TfrGridObject::tbNewRecord()
{
    TSharedConf& s = *SharedConf;
    TActionsContainer& a = *s.Actions;
    // Action updates are held while the defaults are filled, and End's destructor releases them
    // even if a step throws.
    a.BeginUpdate();
    struct End
    {
        TActionsContainer& a;
        ~End() { a.EndUpdate(); }
    } end{a};
    // The link to the edited object is set first, then the explorer's defaults, then the actions'
    // OnNewRecord handler, which can overwrite both.
    if (!s.RefObjField.empty())
        SetFixed(tb->FindField(s.RefObjField), base::TVariant(ViewContainer ? ViewContainer->EditObjectID : 0));
    if (IExplorerWindow* e = Explorer())
        e->InitNewRecord(tb);
    if (a.OnNewRecord)
        a.OnNewRecord(&a);
}

void TfrGridObject::tbBeforePost(TDataSet*)
{
    // Keys are set only on inserted rows; an edited row keeps its own.
    if (tb->State() != data::TDataSetState::dsInsert)
        return;
    TSharedConf& s = *SharedConf;
    core::TTableConf& t = *s.TableConf;
    auto field = [&](const std::string& name) { return name.empty() ? nullptr : tb->FindField(name); };
    using base::TVariant;
    SetFixed(field(t.LangIDField()), TVariant(LangID()));
    const int editObjectID = ViewContainer ? ViewContainer->EditObjectID : 0;
    if (IsObjectTable) {
        // The object id is reserved once in NewRowID, so a post that fails and is retried reuses
        // the same id.
        if (NewRowID == 0)
            NewRowID = core::dm->NewObjectId();
        SetFixed(field(t.IDField()), TVariant(NewRowID));
        TField* gid = field(t.GIDField());
        // Without RefObjField the group id is the open folder's. With it, the row links to the
        // edited object, and its group is DefaultGroup, or null when DefaultGroup is 0.
        if (s.RefObjField.empty()) {
            SetFixed(gid, TVariant(GetGroupID()));
        } else {
            SetFixed(field(s.RefObjField), TVariant(editObjectID));
            SetFixed(gid, s.DefaultGroup != 0 ? TVariant(s.DefaultGroup) : TVariant::Null());
        }
    } else if (NewRowID == 0 && !t.ItemIDField().empty()) {
        if (!t.ItemGenerator().empty()) {
            NewRowID = core::dm->GenId(t.ItemGenerator());
        } else {
            db::TIBSQL& q = *s.SQL;
            if (!q.Transaction()->InTransaction())
                q.Transaction()->StartTransaction();
            core::CloseGuard guard{q};
            // Objects made through the object views carry no DetailGen yet:
            // counting from NULL would number every row 0.
            q.SetSQL("update KSN$OBJ set DetailGen=coalesce(DetailGen,0)+1 where ID=" + std::to_string(editObjectID));
            q.ExecQuery();
            q.Close();
            q.SetSQL("select DetailGen from KSN$OBJ where ID=" + std::to_string(editObjectID));
            q.ExecQuery();
            NewRowID = q.Eof() ? 0 : q.FieldByName("DETAILGEN").AsInteger();
        }
        SetFixed(field(t.ItemIDField()), TVariant(NewRowID));
    }
}

void TfrGridObject::tbAfterPost()
{
    // The reserved id has been used, so the next insert reserves a fresh one.
    NewRowID = 0;
    // Without cached updates each post is committed at once, retaining the open cursor.
    if (!tb->CachedUpdates() && SharedConf->Transaction->InTransaction())
        SharedConf->Transaction->CommitRetaining();
    if (ViewContainer)
        ViewContainer->SetEditMode(false);
}

void TfrGridObject::tbAfterDelete()
{
    // Deletes are committed the same way; with cached updates they wait for ApplyUpdates.
    if (!tb->CachedUpdates() && SharedConf->Transaction->InTransaction())
        SharedConf->Transaction->CommitRetaining();
}

} // namespace orv::objects
