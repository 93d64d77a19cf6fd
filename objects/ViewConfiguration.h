#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::data {
class TDataSet;
class TDataSource;
} // namespace orv::platform::data
namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db
namespace orv::core {
class TGenSQL;
class TTableConf;
} // namespace orv::core
namespace orv::script {
class TEvalObject;
class TEvalObjVMT;
class TPrivateVariables;
} // namespace orv::script

namespace orv::objects {

class TActionsContainer;
class TExplTabContainer;
class TFilterVariables;
class TfrGroupFrame;
class TSharedConf;
class TViewConfiguration;

// Modes of a view class.
enum : char {
    cmGrid = 'G',      // a frame in the folder's main tabs
    cmEdit = 'E',      // a frame in the object's edit tabs
    cmInvisible = 'I', // named like 'E' by default, listed by no tab strip
    cmActions = 'A',
    cmPrint = 'P',
    cmRun = 'S',
};

// One view class of a view.
class TClassConfiguration
{
public:
    explicit TClassConfiguration(TViewConfiguration* view, int id = -1) : View(view), ViewClassID(id) {}

    TViewConfiguration* View;
    // -1: a default entry the program made.
    int ViewClassID;
    char ClassMode = 0;
    int FilterID = 0;
    std::string FilterTitle;
    std::string FilterClass;
    std::string Title;
    std::string ClassName;
    std::string Name;
    int VarSpace = 0;
    TfrGroupFrame* Frame = nullptr;
};

// One view of a folder: its table and its view classes.
class TViewConfiguration
{
public:
    explicit TViewConfiguration(TSharedConf* owner) : Owner(owner) {}
    ~TViewConfiguration();

    TSharedConf* Owner;
    TClassConfiguration* CurrentClass = nullptr;
    int RealViewID = 0;
    int ViewID = 0;
    int StyleID = 0;
    int DefaultGroup = 0;
    // Empty: the default object view.
    std::string TableName;
    std::string RefObjField;
    std::string Title;
    int ChildCount = 0;

    int Count() const { return static_cast<int>(m_items.size()); }
    TClassConfiguration* Items(int i) const { return m_items[i].get(); }
    TClassConfiguration* Add(int id = -1);
    // Moves every class to the owner's trash.
    void Clear();
    // Moves one class to the owner's trash.
    void Remove(TClassConfiguration* item);
    TClassConfiguration* FindClass(int viewClassID) const;

private:
    std::vector<std::unique_ptr<TClassConfiguration>> m_items;
};

// The view state of one explorer, shared by its containers and frames.
class TSharedConf
{
public:
    TSharedConf();
    ~TSharedConf();
    TSharedConf(const TSharedConf&) = delete;
    TSharedConf& operator=(const TSharedConf&) = delete;

    // Class configurations removed from the views; their frames wait here
    // to be reused or released.
    std::vector<std::unique_ptr<TClassConfiguration>> Trash;
    platform::data::TDataSet* MainDataSet = nullptr;
    int LocateObjectID = 0;
    bool InsertMode = false;
    int EditViewID = 0;
    int EditStyleID = 0;
    platform::data::TDataSet* MasterDataSet = nullptr;
    std::vector<std::unique_ptr<TViewConfiguration>> Views;
    TViewConfiguration* CurrentView = nullptr;
    int ShownViewID = -1;
    int ShownStyleID = 0;
    int ShownRealViewID = 0;
    int DefaultGroup = 0;
    int ShownFilterID = 0;
    std::string ShownTableName;
    std::string RefObjField;
    core::TTableConf* TableConf = nullptr;
    // Shared by the script objects of all frames and of the actions object.
    std::shared_ptr<script::TPrivateVariables> SharedVars;
    bool FilterNeedsInput = false;
    std::unique_ptr<core::TGenSQL> Query;
    std::unique_ptr<platform::db::TIBTransaction> Transaction;
    platform::data::TDataSource* LinkSource = nullptr;
    std::unique_ptr<platform::db::TIBSQL> SQL;
    int ViewGroupID = 0;
    int OpenedObjectID = 0;
    // The view's actions. While the view has an actions object, that
    // object owns them (a script object owns its native instance).
    TActionsContainer* Actions = nullptr;
    std::shared_ptr<script::TEvalObject> ActionsObject;
    // The variables of the explorer's filter screen, while a filter applies.
    std::shared_ptr<TFilterVariables> FilterVariables;

    // Reads the views and view classes of a folder (or, in edit mode, the
    // edit views of an object), keeping the class configurations and frames
    // that are configured before and after.
    void LoadViews(int objectID);
    // Makes the frame of a script class for a class configuration.
    TfrGroupFrame* CreateFrame(script::TEvalObjVMT* scriptClass, TClassConfiguration* conf,
                               TExplTabContainer* container);
    // Unlinks and frees a frame; its script object loses its native instance.
    void ReleaseFrame(TfrGroupFrame* frame);
    void ReleaseOrphanFrames();
    TViewConfiguration* FindView(int viewID) const;
    TViewConfiguration* ViewByID(int viewID) const;
    int CurrentFilterID() const;
    void SetMainDataSet(platform::data::TDataSet* dataSet);
    // Puts the main data set into insert (InsertMode) or edit state for an
    // editing explorer. A data set already inserting or editing is left as
    // it is, so a record the caller has just inserted is not inserted again
    // and its new-record events run once.
    void EnterEditState();
    // Sets up the shown view's actions: the designed actions class, then one
    // item per table field with what the dictionary says of it.
    void PrepareActions();
    void MoveToTrash(std::unique_ptr<TClassConfiguration> item);
    // Adds a column of the shown table to the shared query, as a key when
    // it is the id, item-id or folder-link column; an object reference adds
    // its title in the user's language under the alias "KSN$TITLE$FIELD" + n.
    void AddQueryField(const std::string& fieldName);

private:
    void DropActionsObject();
    void MakeActionsObject(const std::string& className);
    void DoPrepareActions();
    std::unique_ptr<TActionsContainer> m_ownedActions;
    bool FrameHeld(TfrGroupFrame* frame) const;
};

} // namespace orv::objects
