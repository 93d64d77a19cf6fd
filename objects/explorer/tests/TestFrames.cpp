/*
 * Implements two test frames for the explorer. One is a grid frame that builds its own editable
 * data set over VL_OBJ from the view's query; the other is an edit frame that only records the
 * data source linked to it. The grid is driven in order: PrepareFields builds the grid query,
 * PrepareData loads the SQL and claims the view's main data set, Activate sets parameters and
 * opens, and Deactivate releases and closes. State is shared through SharedConf: its transaction,
 * opened object ID, main data set and link source. Counters let tests see how often each step ran,
 * and RegisterTestFrames exposes both classes to scripts by name.
 */
#include "objects/explorer/tests/TestFrames.h"

#include "objects/GridQuery.h"
#include "objects/GroupCache.h"
#include "objects/KsFrameScript.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/TfmExplorer.h"

#include "core/TGenSQL.h"
#include "core/Tdm.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "script/EvalObjVMT.h"

namespace orv::objects::test {

using namespace orv::platform;

ORV_IMPLEMENT_CLASS(TfrTestGrid, TfrGroupFrame)
ORV_IMPLEMENT_CLASS(TfrTestEdit, TfrGroupFrame)

void TfrTestGrid::DeclareProperties(component::TPropertyTable<TfrTestGrid>&) {}
void TfrTestEdit::DeclareProperties(component::TPropertyTable<TfrTestEdit>&) {}

TfrTestGrid::TfrTestGrid(component::TComponent* owner) : TfrGroupFrame(owner)
{
    Data = new data::TIBDataSet(this);
    Source = new data::TDataSource(this);
    Source->SetDataSet(Data);
    // A new row gets a fresh object ID, the opened folder as GID and the current language, and
    // only then can an owning explorer fill in more.
    Data->OnNewRecord = [this](data::TDataSet* ds) {
        ++NewRecords;
        ds->FieldByName("ID").SetAsInteger(core::dm->NewObjectId());
        ds->FieldByName("GID").SetAsInteger(SharedConf->OpenedObjectID);
        ds->FieldByName("LANGID").SetAsInteger(core::dm->Lang().ID());
        if (auto* e = dynamic_cast<TfmExplorer*>(OwnerForm))
            e->InitNewRecord(ds);
    };
    // Each post and delete is committed with CommitRetaining, so the change is stored while the
    // transaction stays open for the data set.
    Data->AfterPost = [this](data::TDataSet*) { SharedConf->Transaction->CommitRetaining(); };
    Data->AfterDelete = [this](data::TDataSet*) { SharedConf->Transaction->CommitRetaining(); };
}

void TfrTestGrid::PrepareFields()
{
    BuildGridQuery(*SharedConf, *GetGroupInfo(SharedConf->OpenedObjectID), {});
}

void TfrTestGrid::PrepareData()
{
    // As the system's grid: the data set is the view's main one from here
    // on, so the filter screen can set its parameters before it opens.
    if (SharedConf->MainDataSet && SharedConf->MainDataSet != Data)
        return;
    std::string sql;
    SharedConf->Query->GetSelectSQL(sql);
    // The data set is closed before its database, transaction and SQL are swapped, and it is
    // opened again only in Activate.
    Data->Close();
    Data->SetDatabase(core::dm->DB.get());
    Data->SetTransaction(SharedConf->Transaction.get());
    Data->SelectSQL().Clear();
    Data->SelectSQL().Add(sql);
    Data->InsertSQL().Clear();
    // Insert and update both write FG=0, while update and delete key on :OLD_ID, the row's ID
    // before the edit.
    Data->InsertSQL().Add("insert into VL_OBJ (ID, GID, FG, LANGID, TITLE) values (:ID, :GID, 0, :LANGID, :TITLE)");
    Data->ModifySQL().Clear();
    Data->ModifySQL().Add("update VL_OBJ set TITLE=:TITLE, GID=:GID, FG=0, LANGID=:LANGID where ID=:OLD_ID");
    Data->DeleteSQL().Clear();
    Data->DeleteSQL().Add("delete from VL_OBJ where ID=:OLD_ID");
    // Once it is claimed here, a later PrepareData on another grid returns early at the check
    // above.
    SharedConf->SetMainDataSet(Data);
}

void TfrTestGrid::Activate()
{
    ++Activations;
    // A transaction is started only when none is running, since CommitRetaining after each post
    // leaves it open.
    if (!SharedConf->Transaction->InTransaction())
        SharedConf->Transaction->StartTransaction();
    Data->ParamByName("LANGID").SetAsInteger(core::dm->Lang().ID());
    Data->ParamByName("GID").SetAsInteger(SharedConf->OpenedObjectID);
    // Parameters are set on every activation, but only the frame that owns the main data set opens
    // it and publishes its source for linked edit views.
    if (SharedConf->MainDataSet == Data) {
        Data->Open();
        SharedConf->LinkSource = Source;
    }
}

void TfrTestGrid::Deactivate()
{
    ++Deactivations;
    TfrGroupFrame::Deactivate();
    // Only the frame that still owns the main data set clears it and the link source, so another
    // frame's claim is left untouched.
    if (SharedConf && SharedConf->MainDataSet == Data) {
        SharedConf->SetMainDataSet(nullptr);
        SharedConf->LinkSource = nullptr;
    }
    Data->Close();
}

int TfrTestGrid::GetCurrentID()
{
    // Returns 0 when the data set is closed or has no rows.
    return Data->Active() && !Data->IsEmpty() ? Data->FieldByName("ID").AsInteger() : 0;
}

void TfrTestGrid::InsertObject()
{
    // Does nothing unless the owner form is an explorer.
    if (auto* e = dynamic_cast<TfmExplorer*>(OwnerForm))
        e->InsertRecord();
}

void TfrTestGrid::EditObject()
{
    if (auto* e = dynamic_cast<TfmExplorer*>(OwnerForm))
        e->EditRecord();
}

void TfrTestGrid::DeleteObject(bool)
{
    // Deletes the current row without using the confirm flag, and AfterDelete then commits.
    if (Data->Active() && !Data->IsEmpty())
        Data->Delete();
}

void RegisterTestFrames()
{
    script::TEvalObjVMT::Create<TKsAbstObjectVMT>("TestGrid", TfrTestGrid::StaticClass());
    script::TEvalObjVMT::Create<TKsAbstObjectVMT>("TestEdit", TfrTestEdit::StaticClass());
}

} // namespace orv::objects::test
