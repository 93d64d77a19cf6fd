#pragma once

#include "platform/base/DateTime.h"

#include <cstdint>
#include <string>

namespace orv::platform::db {
class TIBSQL;
}
namespace orv::platform::ui {
class TForm;
}

namespace orv::objects {

struct TGroupInfo;
class TfrGroupFrame;

// Fills, extends and edits one kind of sub-tree of the explorer's folder
// tree. Loaders hold no data: the cache names one shared instance per kind.
class TTreeLoader
{
public:
    virtual ~TTreeLoader() = default;

    // Opens the object detail window of the object at that ledger and date.
    virtual void ShowBalance(platform::ui::TForm* callerForm, int ledgerID, platform::base::TDateTime date,
                             int objectID);
    virtual void UpdateMenu(platform::ui::TForm* explorer, bool hasNode, const TGroupInfo& info);
    // Each row must carry ID, CHILDCOUNT, REALID, GROUP_MASTER and FLAGS.
    virtual void PrepareChildQuery(platform::db::TIBSQL& sql, int parentID, int ledgerID,
                                   platform::base::TDateTime date) = 0;
    virtual void GetNodeText(platform::db::TIBSQL& sql, std::string& text, int id) = 0;
    // The id of the new child folder, 0 when nothing was made. parent is
    // the explorer's copy of the node's record; its ID changes when another
    // folder now stands where the parent stood (an account split).
    virtual int InsertNode(int ledgerID, platform::ui::TForm* explorer, platform::base::TDateTime date,
                           TGroupInfo& parent, std::string& text);
    virtual bool EditNode(platform::ui::TForm* explorer, const TGroupInfo& info, TfrGroupFrame* frame,
                          std::string& text);
    virtual bool DeleteNode(int& parentID, int id);
    // Moves the folder dragged (not a shortcut) below target itself; false
    // leaves the move to the explorer. target changes when another folder
    // now stands where the target stood.
    virtual bool MoveNode(int draggedID, int& targetID);
};

// Flag bits of a cached group that the cache computes itself.
enum : int32_t {
    gfShortcut = 0x20,
    gfRealIsFolder = 0x40,
    gfHasChildren = 0x80,
    gfCacheBits = gfShortcut | gfRealIsFolder | gfHasChildren,
};

// What the object layer keeps of one object id for the whole run.
struct TGroupInfo
{
    int ID = 0;
    std::string GroupMaster;
    int32_t Flags = 0;
    TTreeLoader* LoaderClass = nullptr;
    TGroupInfo* Next = nullptr;
};

// The record of id, read from the database on the first lookup. Records stay
// at their address until the cache is cleared. An id without an object row
// is not cached: the result is a neutral record (no flags, the grid loader)
// that the next lookup reads again.
TGroupInfo* GetGroupInfo(int id);
// Stores what a child query has already read, without a statement.
TGroupInfo* PutGroupInfo(int id, int32_t flags, int childCount, int fg, const std::string& groupMaster, int realID);
// Reads a cached id again; does nothing for an id not cached.
void RefreshGroupInfo(int id);
void MakeGroupInfo(TGroupInfo& rec, int id, int32_t flags, int fg, const std::string& groupMaster, int realID,
                   int childCount);
// False when the id has no object row.
bool LoadGroupInfo(TGroupInfo& rec);
// Forgets every record (a new session, or a test's fresh database).
void ClearGroupCache();
// The number of cached records.
int GroupCacheSize();

// The loader of account folders lives with the accounting windows, which
// register it at start-up; until then account folders use the grid loader.
void RegisterAccountTreeLoader(TTreeLoader* loader);
TTreeLoader* AccountTreeLoader();
TTreeLoader* GridTreeLoader();

} // namespace orv::objects
