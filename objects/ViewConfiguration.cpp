/*
 * Keeps the per-object set of views, each holding its class configurations, and builds the frames
 * and the actions container those classes use. LoadViews reads the views and their classes from
 * the database for an object, reusing configurations already loaded so their frames survive a
 * reload. A configuration that leaves a view goes to the shared Trash with its frame still
 * attached; ReleaseOrphanFrames or the destructor later frees those frames. PrepareActions
 * rebuilds the action items from CurrentView and TableConf, and may hand the actions container to
 * a script object, after which Actions points into memory that object owns.
 */
#include "objects/ViewConfiguration.h"

#include "objects/FilterVariables.h"
#include "objects/KsContainers.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"

#include "core/CloseGuard.h"
#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/PageControl.h"
#include "script/EvalObjVMT.h"
#include "script/EvalVariables.h"
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"

#include <algorithm>

namespace orv::objects {

using namespace orv::platform;

// ------------------------------------------------------- TViewConfiguration

TViewConfiguration::~TViewConfiguration() = default;

// The returned pointer stays valid while the item lives in the view or later in the trash, since
// moving the unique_ptr does not move the object.
TClassConfiguration* TViewConfiguration::Add(int id)
{
    m_items.push_back(std::make_unique<TClassConfiguration>(this, id));
    return m_items.back().get();
}

// Moving the items out first leaves the view empty while each item is handed to the trash;
// CurrentClass is reset so it never points at a trashed item.
void TViewConfiguration::Clear()
{
    CurrentClass = nullptr;
    auto items = std::move(m_items);
    // A moved-from vector is valid but unspecified, so it is cleared to make it empty.
    m_items.clear();
    for (auto& item : items) {
        item->View = nullptr;
        Owner->MoveToTrash(std::move(item));
    }
}

// A pointer that is not among the view's items is ignored.
void TViewConfiguration::Remove(TClassConfiguration* item)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (it == m_items.end())
        return;
    if (CurrentClass == item)
        CurrentClass = nullptr;
    std::unique_ptr<TClassConfiguration> owned = std::move(*it);
    m_items.erase(it);
    owned->View = nullptr;
    Owner->MoveToTrash(std::move(owned));
}

// Returns the first item with that id; LoadViews gives id -1 to the default classes it adds.
TClassConfiguration* TViewConfiguration::FindClass(int viewClassID) const
{
    for (const auto& item : m_items)
        if (item->ViewClassID == viewClassID)
            return item.get();
    return nullptr;
}

// -------------------------------------------------------------- TSharedConf

TSharedConf::TSharedConf()
    : SharedVars(std::make_shared<script::TPrivateVariables>()),
      m_ownedActions(std::make_unique<TActionsContainer>(nullptr))
{
    // Actions points at the owned container until MakeActionsObject hands it to a script object.
    Actions = m_ownedActions.get();
    // Without the data module, Query, Transaction and SQL stay null.
    if (core::dm) {
        Query = std::make_unique<core::TGenSQL>(&core::dm->TableSet());
        Transaction = std::make_unique<db::TIBTransaction>(core::dm->DB.get());
        SQL = std::make_unique<db::TIBSQL>(core::dm->DB.get(), Transaction.get());
    }
}

// The actions object goes first, then every frame referenced from a view or from the trash is
// released exactly once, as several configurations can share one frame.
TSharedConf::~TSharedConf()
{
    DropActionsObject();
    // Frames still configured go with the views; no script object keeps a
    // pointer to one.
    std::vector<TfrGroupFrame*> frames;
    auto collect = [&](TClassConfiguration* c) {
        if (c->Frame && std::find(frames.begin(), frames.end(), c->Frame) == frames.end())
            frames.push_back(c->Frame);
    };
    for (auto& v : Views)
        for (int i = 0; i < v->Count(); ++i)
            collect(v->Items(i));
    for (auto& t : Trash)
        collect(t.get());
    for (TfrGroupFrame* f : frames)
        ReleaseFrame(f);
    // SQL was built over Transaction, so it is destroyed before the open transaction is committed.
    SQL.reset();
    if (Transaction && Transaction->InTransaction())
        Transaction->Commit();
}

// The item keeps its Frame, so that frame lives on until ReleaseOrphanFrames or the destructor
// releases it.
void TSharedConf::MoveToTrash(std::unique_ptr<TClassConfiguration> item) { Trash.push_back(std::move(item)); }

TViewConfiguration* TSharedConf::FindView(int viewID) const
{
    for (const auto& v : Views)
        if (v->ViewID == viewID)
            return v.get();
    return nullptr;
}

TViewConfiguration* TSharedConf::ViewByID(int viewID) const
{
    if (TViewConfiguration* v = FindView(viewID))
        return v;
    // For example a missing view 12 raises "View not found. (12)".
    throw base::Exception("View not found. (" + std::to_string(viewID) + ")");
}

// 0 when there is no current view or it has no current class.
int TSharedConf::CurrentFilterID() const
{
    return CurrentView && CurrentView->CurrentClass ? CurrentView->CurrentClass->FilterID : 0;
}

// With a script actions object, its FIELD variable follows the data set; clearing the data set
// empties FIELD only where that property exists.
void TSharedConf::SetMainDataSet(data::TDataSet* dataSet)
{
    MainDataSet = dataSet;
    if (!ActionsObject)
        return;
    if (dataSet) {
        ActionsObject->SetObjectVariable("FIELD", dataSet);
    } else if (script::TEvalVariable* v = ActionsObject->FindProperty("FIELD")) {
        script::TEvalValue none;
        v->SetValue(ActionsObject.get(), ActionsObject->Instance(), none, true);
    }
}

// The last argument marks key columns: the id, item id and, when set, the reference object field.
// An action with a LimitGroup also gets a title column built by ObjTitleSelect from the same
// column under the action's TitleField. Needs TableConf, Query and Actions set.
void TSharedConf::AddQueryField(const std::string& fieldName)
{
    core::TTableConf& t = *TableConf;
    const bool key = fieldName == t.IDField() || fieldName == t.ItemIDField() ||
                     (!RefObjField.empty() && fieldName == RefObjField);
    Query->AddField(fieldName, "M", "", key ? 1 : 0);
    if (TActionsCollectionItem* item = Actions->FindAction(fieldName); item && item->LimitGroup != 0)
        Query->AddField(core::dm->ObjTitleSelect("M." + fieldName, item->TitleField), "", "", 0);
}

// A no-op without a data set or while it already inserts or edits; otherwise InsertMode chooses
// Insert over Edit.
void TSharedConf::EnterEditState()
{
    if (!MainDataSet)
        return;
    const data::TDataSetState state = MainDataSet->State();
    if (state == data::TDataSetState::dsInsert || state == data::TDataSetState::dsEdit)
        return;
    if (InsertMode)
        MainDataSet->Insert();
    else
        MainDataSet->Edit();
}

// The object owns the container Actions points at, so Actions is repointed to a fresh container
// before the object is freed, and ActionsObject is already empty while Free runs.
void TSharedConf::DropActionsObject()
{
    if (!ActionsObject)
        return;
    // The object takes the container it owns along; the view gets a fresh
    // one, so nothing is left pointing into a freed object.
    std::shared_ptr<script::TEvalObject> obj = std::move(ActionsObject);
    m_ownedActions = std::make_unique<TActionsContainer>(nullptr);
    Actions = m_ownedActions.get();
    obj->Free();
}

void TSharedConf::MakeActionsObject(const std::string& className)
{
    script::TEvalObjVMT* vmt = nullptr;
    // A lookup failure and a class that does not derive from TActionsContainer both raise with the
    // class name put in front of the original message.
    try {
        vmt = script::FindEvalClass(className);
        if (!vmt->NativeClass || !vmt->NativeClass->InheritsFrom(TActionsContainer::StaticClass()))
            throw base::Exception("Invalid class typecast");
    } catch (const base::Exception& e) {
        throw base::Exception("invalid class \"" + className + "\"\r\n" + e.what());
    }
    // The form is read into the current container before the script object takes ownership of it;
    // Actions keeps pointing at the same container afterwards.
    vmt->ReadForm(Actions);
    std::shared_ptr<script::TEvalObject> obj = script::TEvalObject::Create(vmt);
    obj->SetInstance(std::move(m_ownedActions));
    obj->SharedData = SharedVars;
    ActionsObject = std::move(obj);
    ActionsObject->HookEvents();
}

// Any failure is raised again under a "Load actions classes" heading.
void TSharedConf::PrepareActions()
{
    try {
        DoPrepareActions();
    } catch (const base::Exception& e) {
        throw base::Exception(std::string("Load actions classes\r\n") + e.what());
    }
}

// Order matters: the old object is dropped and the items reset before a new object may take the
// container, and the table's fields are merged into whichever container Actions then names.
void TSharedConf::DoPrepareActions()
{
    DropActionsObject();
    Actions->ResetActions();
    if (CurrentView) {
        // The current view is found again by id, so this raises when it is no longer among the
        // loaded views.
        TViewConfiguration* shown = ViewByID(CurrentView->ViewID);
        for (int i = 0; i < shown->Count(); ++i) {
            TClassConfiguration* c = shown->Items(i);
            if (c->ClassMode != cmActions || c->ClassName.empty())
                continue;
            MakeActionsObject(c->ClassName);
            // Only the first actions-mode class with a class name is used.
            break;
        }
    }
    if (!TableConf)
        return;
    for (int i = 0; i < TableConf->FieldCount(); ++i) {
        core::TKsDicField* f = TableConf->GetField(i);
        TActionsCollectionItem* item = Actions->FindAction(f->Name);
        // Existing items are updated in place; only missing fields get a new one.
        if (!item)
            item = Actions->AddAction(f->Name);
        item->StyleDropDown = f->HasFlag(1);
        item->LimitGroup = f->GID;
        item->NameSpace = f->NameSpace;
        item->DecimalPlaces = f->FieldDec;
        item->DicField = f;
        if (item->LimitGroup != 0)
            item->TitleField = "KSN$TITLE$FIELD" + std::to_string(item->Index());
    }
    // The fields the folder and the filter fix are not edited.
    if (!RefObjField.empty())
        if (TActionsCollectionItem* item = Actions->FindAction(RefObjField))
            item->ReadOnly = true;
    if (FilterVariables)
        for (int i = 0; i < FilterVariables->Count(); ++i)
            if (auto* v = dynamic_cast<TFilterVariable*>(FilterVariables->Var(i)); v && v->FixesField())
                if (TActionsCollectionItem* item = Actions->FindAction(v->FieldName))
                    item->ReadOnly = true;
}

namespace {

// Reads a named column of the query's current row.
std::string Str(db::TIBSQL& q, const char* name) { return q.FieldByName(name).AsString(); }
int Int(db::TIBSQL& q, const char* name) { return q.FieldByName(name).AsInteger(); }

} // namespace

// Skipped when the object is already open; 0 drops every view. Two queries run: the views, in one
// of two forms chosen by EditViewID, then the classes of all those views. OpenedObjectID is set
// before anything can raise, so a later call for the same object returns at once even after
// "Nothing to open."
void TSharedConf::LoadViews(int objectID)
{
    if (objectID == OpenedObjectID)
        return;
    OpenedObjectID = objectID;
    if (objectID == 0) {
        CurrentView = nullptr;
        TableConf = nullptr;
        for (auto& v : Views)
            v->Clear();
        Views.clear();
        return;
    }
    core::Tdm& s = *core::dm;
    const std::string lang = std::to_string(s.Lang().ID());
    const std::string id = std::to_string(objectID);
    db::TIBSQL& q = *s.qeRead;
    core::CloseGuard guard{q};

    // Old views are taken aside; a row with a matching ViewID moves its view back, keeping its
    // class configurations and their frames.
    std::vector<std::unique_ptr<TViewConfiguration>> old = std::move(Views);
    Views.clear();
    if (EditViewID == 0)
        q.SetSQL("select G.GID, G.ViewID, V.TableName, G.StyleID,V.FIELD_REFOBJ LINK_REFOBJ, V.DEFAULT_GROUP,(select "
                 "TITLE from KSN$TRANSLATE_SYS where ID=V.ViewID and LangID=" +
                 lang +
                 ") TITLE"
                 ",(select count(*) from KSN$TableView where ParentView=V.ViewID) CHILDCOUNT"
                 ",(select T.FIELD_REFOBJ from KSN$TableList L, KSN$TableTree T"
                 " where V.MasterName=L.MasterName and V.TableName=T.TableName and T.ParentName=L.TableName) "
                 "FIELD_REFOBJ"
                 ",G.RealID, G.FG"
                 " from KSN$GetObjView(" +
                 id +
                 ") G"
                 " left outer join KSN$TableView V on V.ViewID=G.ViewID");
    else
        q.SetSQL("select (select TITLE from KSN$TRANSLATE_SYS where ID=V.ViewID and LangID=" + lang +
                 ") TITLE"
                 ",IIF_INT(V.LinkToView,V.LinkToView,V.ViewID) RealViewID, V.ViewID, V2.TableName"
                 ",V.FIELD_REFOBJ LINK_REFOBJ, V.DEFAULT_GROUP, V.StyleID"
                 ",(select count(*) from KSN$TableView where ParentView=V2.ViewID) CHILDCOUNT"
                 ",(select T.FIELD_REFOBJ from KSN$TableList L, KSN$TableTree T"
                 " where V.MasterName=L.MasterName and V2.TableName=T.TableName and T.ParentName=L.TableName) "
                 "FIELD_REFOBJ"
                 " from ksn$TableView V"
                 " left outer join ksn$TableView V2 on V2.ViewID=IIF_INT( V.LinkToView, V.LinkToView, V.ViewID )"
                 " where V.ParentView=" +
                 std::to_string(EditViewID) + " order by V.ViewPos, 1");
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const int viewID = Int(q, "VIEWID");
        TViewConfiguration* view = nullptr;
        for (auto& v : old)
            if (v && v->ViewID == viewID) {
                Views.push_back(std::move(v));
                view = Views.back().get();
                break;
            }
        if (!view) {
            // A view already added in this pass is found again, so a repeated ViewID updates the
            // same view instead of adding another.
            view = FindView(viewID);
            if (!view) {
                Views.push_back(std::make_unique<TViewConfiguration>(this));
                view = Views.back().get();
                view->ViewID = viewID;
            }
        }
        if (EditViewID == 0) {
            // The procedure's GID is the object's parent; a folder (or a
            // shortcut to one) shows its own content.
            ViewGroupID = Int(q, "FG") == 1 ? Int(q, "REALID") : Int(q, "GID");
            // Each row sets ViewGroupID, so the last row's value is the one kept.
            view->RealViewID = viewID;
            view->StyleID = Int(q, "STYLEID");
        } else {
            // In edit mode the object itself is the group, and a view that links to no other takes
            // EditStyleID.
            ViewGroupID = objectID;
            view->RealViewID = Int(q, "REALVIEWID");
            view->StyleID = viewID == view->RealViewID ? EditStyleID : Int(q, "STYLEID");
        }
        const std::string link = Str(q, "LINK_REFOBJ");
        // The view's own link field wins; the one found through the table tree is used only when
        // it is empty.
        view->RefObjField = !link.empty() ? link : Str(q, "FIELD_REFOBJ");
        view->TableName = Str(q, "TABLENAME");
        view->DefaultGroup = Int(q, "DEFAULT_GROUP");
        view->Title = Str(q, "TITLE");
        view->ChildCount = Int(q, "CHILDCOUNT");
    }
    q.Close();
    // Views no longer listed go, their classes to the trash.
    for (auto& v : old)
        if (v) {
            // A dropped view cannot stay current.
            if (CurrentView == v.get())
                CurrentView = nullptr;
            // Clear sends the view's classes to the trash, where their frames wait to be released.
            v->Clear();
        }
    old.clear();

    // Every class loaded before this pass starts as a candidate for removal; each one the class
    // query matches again is struck off, and those left are removed below.
    std::vector<TClassConfiguration*> candidates;
    for (auto& v : Views)
        for (int i = 0; i < v->Count(); ++i)
            candidates.push_back(v->Items(i));

    if (!Views.empty()) {
        std::string ids;
        for (auto& v : Views)
            ids += (ids.empty() ? "" : ",") + std::to_string(v->RealViewID);
        q.SetSQL("select C.ViewID, C.StyleID, C.ID ViewClassID, C.FilterID, C.ClassMode,FT.EXTRA1 FilterClass, "
                 "FT.TITLE FilterTitle,(select ID from ksn$TableLink where ViewID=C.ViewID and ViewClassID=C.ID and "
                 "ObjGroupID=" +
                 id +
                 ") VarSpace"
                 ",CT.TITLE, CT.EXTRA1 xClass"
                 ",(select EXTRA1 from KSN$TRANSLATE_SYS where LangID=0 and ID=C.ID) DEFCLASS"
                 // The name is what a script's Print(name) picks a form by and
                 // what the menus show for a class without a title.
                 ",C.Name"
                 " from KSN$TABLEVIEW_CLASS C"
                 " left outer join KSN$TRANSLATE_SYS CT on CT.ID=C.ID and CT.LangID=:LANGID"
                 " left outer join KSN$FILTER F on C.FilterID=F.ID"
                 " left outer join KSN$TRANSLATE_SYS FT on FT.ID=F.ID and FT.LangID=:LANGID"
                 " where C.ViewID in (" +
                 ids + ") order by C.ITEMPOS");
        q.ParamByName("LANGID").SetAsInteger(s.Lang().ID());
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            const int viewID = Int(q, "VIEWID");
            const int styleID = Int(q, "STYLEID");
            const int classID = Int(q, "VIEWCLASSID");
            for (auto& v : Views) {
                // A class row applies to every view with that real view id; a StyleID of 0 matches
                // any style, other values only views of that style. So a row for view 5 with style
                // 0 reaches two views linked to 5 with styles 2 and 3.
                if (v->RealViewID != viewID || (styleID != 0 && v->StyleID != styleID))
                    continue;
                TClassConfiguration* c = v->FindClass(classID);
                if (c)
                    candidates.erase(std::remove(candidates.begin(), candidates.end(), c), candidates.end());
                else
                    c = v->Add(classID);
                c->FilterID = Int(q, "FILTERID");
                c->FilterTitle = Str(q, "FILTERTITLE");
                c->FilterClass = Str(q, "FILTERCLASS");
                c->Title = Str(q, "TITLE");
                c->Name = Str(q, "NAME");
                const std::string mode = Str(q, "CLASSMODE");
                // An empty mode keeps the previous one and names no default class.
                if (!mode.empty() && mode[0] != ' ')
                    c->ClassMode = mode[0];
                c->VarSpace = Int(q, "VARSPACE");
                c->ClassName = Str(q, "XCLASS");
                // The class name falls back from the translated class to the default one, then to
                // a built-in frame for grid, edit and invisible modes; other modes may keep an
                // empty name.
                if (c->ClassName.empty())
                    c->ClassName = Str(q, "DEFCLASS");
                if (c->ClassName.empty()) {
                    if (c->ClassMode == cmGrid)
                        c->ClassName = "SysFrameObject";
                    else if (c->ClassMode == cmEdit || c->ClassMode == cmInvisible)
                        c->ClassName = "SysFrameEdit";
                }
            }
        }
        q.Close();
    }

    for (auto& v : Views) {
        TClassConfiguration* defaults[2] = {nullptr, nullptr};
        bool read[2] = {false, false};
        // Walking backwards keeps the indexes still to visit valid when Remove erases an item.
        for (int i = v->Count() - 1; i >= 0; --i) {
            TClassConfiguration* c = v->Items(i);
            // Slot 0 is grid mode, slot 1 edit mode, and -1 any other mode.
            const int slot = c->ClassMode == cmGrid ? 0 : c->ClassMode == cmEdit ? 1 : -1;
            // Default classes are never removal candidates; they are handled by the slot rules
            // below.
            if (c->ViewClassID == -1 && slot >= 0) {
                defaults[slot] = c;
                continue;
            }
            if (std::find(candidates.begin(), candidates.end(), c) != candidates.end()) {
                v->Remove(c);
                continue;
            }
            if (slot >= 0)
                read[slot] = true;
        }
        const char modes[2] = {cmGrid, cmEdit};
        const char* names[2] = {"SysFrameObject", "SysFrameEdit"};
        for (int k = 0; k < 2; ++k) {
            // A view with no class read for a slot gets a default with id -1; one that has both a
            // read class and a default drops the default. E.g. a view whose query gave a grid
            // class but no edit class gets a SysFrameEdit default, and an earlier default grid is
            // removed.
            if (!read[k] && !defaults[k]) {
                TClassConfiguration* c = v->Add(-1);
                c->ClassMode = modes[k];
                c->ClassName = names[k];
            } else if (read[k] && defaults[k]) {
                v->Remove(defaults[k]);
            }
        }
    }
    if (Views.empty())
        throw base::Exception("Nothing to open.");
}

// ------------------------------------------------------------------ frames

TfrGroupFrame* TSharedConf::CreateFrame(script::TEvalObjVMT* scriptClass, TClassConfiguration* conf,
                                        TExplTabContainer* container)
{
    // The native instance must be a TfrGroupFrame; otherwise the new script object is freed and
    // the call raises.
    std::shared_ptr<script::TEvalObject> obj = script::TEvalObject::Create(scriptClass);
    script::TNativeObject* inst = obj->GetInstance(script::MainEvaluator(), nullptr, nullptr);
    auto* frame = dynamic_cast<TfrGroupFrame*>(inst);
    if (!frame) {
        obj->Free();
        throw base::Exception("Invalid class typecast");
    }
    conf->Frame = frame;
    frame->ScriptObject = obj.get();
    // The raw pointer is for use, the shared one keeps the object alive until ReleaseFrame moves
    // it out.
    frame->ScriptHolder = obj;
    // The script constructor runs before the frame gets its parent, container, shared state and
    // owner form.
    obj->CallConstructor(script::MainEvaluator(), nullptr, nullptr);
    if (container && container->TabControl && container->TabControl->Parent())
        frame->SetParent(container->TabControl->Parent());
    frame->ViewContainer = container;
    frame->SharedConf = this;
    frame->OwnerForm = container ? container->Form : nullptr;
    obj->SharedData = SharedVars;
    return frame;
}

// Only live views count; a configuration in the trash does not hold its frame.
bool TSharedConf::FrameHeld(TfrGroupFrame* frame) const
{
    for (const auto& v : Views)
        for (int i = 0; i < v->Count(); ++i)
            if (v->Items(i)->Frame == frame)
                return true;
    return false;
}

void TSharedConf::ReleaseFrame(TfrGroupFrame* frame)
{
    if (!frame)
        return;
    // Every back-pointer is cleared and every configuration naming the frame is reset, so nothing
    // keeps a pointer to it after it is freed.
    frame->LinkData(nullptr);
    frame->SetParent(nullptr);
    frame->ViewContainer = nullptr;
    frame->SharedConf = nullptr;
    frame->OwnerForm = nullptr;
    for (auto& t : Trash)
        if (t->Frame == frame)
            t->Frame = nullptr;
    for (auto& v : Views)
        for (int i = 0; i < v->Count(); ++i)
            if (v->Items(i)->Frame == frame)
                v->Items(i)->Frame = nullptr;
    // The script object owns its frame: freeing the instance through it
    // leaves scripts that still hold the object with no native pointer.
    std::shared_ptr<script::TEvalObject> obj = std::move(frame->ScriptHolder);
    frame->ScriptObject = nullptr;
    if (obj)
        obj->SharedData = nullptr;
    // When the frame is still the object's instance, clearing the instance frees it; otherwise the
    // frame is deleted directly.
    if (obj && obj->Instance() == frame)
        obj->SetInstance(nullptr);
    else
        delete frame;
}

// The whole trash is taken at once, so the trashed configurations are destroyed when this call
// returns. A trashed frame still used by a live view is left to that view.
void TSharedConf::ReleaseOrphanFrames()
{
    auto trash = std::move(Trash);
    Trash.clear();
    for (auto& t : trash)
        if (TfrGroupFrame* f = t->Frame; f && !FrameHeld(f)) {
            // ReleaseFrame only scans the now empty Trash, so other trashed entries sharing the
            // frame are cleared here to keep it from being released twice.
            for (auto& other : trash)
                if (other->Frame == f)
                    other->Frame = nullptr;
            ReleaseFrame(f);
        }
}

} // namespace orv::objects
