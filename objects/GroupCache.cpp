/*
 * Caches per-object folder facts (group master, flags, tree loader) for the explorer. Each fact is
 * read once from the database and kept at a stable address. Records are owned by g_records and
 * chained from g_head: Find walks the chain, Add puts a new record at its front, and Remove
 * unlinks and frees it. GetGroupInfo reads through LoadGroupInfo on a miss, and PutGroupInfo
 * stores rows a child query has already read. Both go through MakeGroupInfo, which derives the
 * cache's own flag bits and picks the loader. The base TTreeLoader gives do-nothing defaults that
 * concrete loaders override.
 */
#include "objects/GroupCache.h"

#include "objects/ExplorerWindow.h"
#include "objects/TGridTreeLoader.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/db/IBSQL.h"
#include "platform/ui/Form.h"

#include <memory>
#include <utility>

namespace orv::objects {

using namespace orv::platform;

namespace {

// Records are linked newest first, as lookups favour recent ids; each one
// is owned by the list so that addresses stay put.
TGroupInfo* g_head = nullptr;
std::vector<std::unique_ptr<TGroupInfo>> g_records;
TTreeLoader* g_accountLoader = nullptr;

// Walks the chain from the newest record; the first record with that id wins, and the result is
// null when there is none.
TGroupInfo* Find(int id)
{
    for (TGroupInfo* p = g_head; p; p = p->Next)
        if (p->ID == id)
            return p;
    return nullptr;
}

TGroupInfo* Add(int id)
{
    g_records.push_back(std::make_unique<TGroupInfo>());
    TGroupInfo* rec = g_records.back().get();
    rec->ID = id;
    rec->LoaderClass = GridTreeLoader();
    rec->Next = g_head;
    g_head = rec;
    return rec;
}

// Unlinks before erasing, because erasing frees the record and its Next could no longer be read.
void Remove(TGroupInfo* rec)
{
    for (TGroupInfo** p = &g_head; *p; p = &(*p)->Next)
        if (*p == rec) {
            *p = rec->Next;
            break;
        }
    for (auto it = g_records.begin(); it != g_records.end(); ++it)
        if (it->get() == rec) {
            g_records.erase(it);
            break;
        }
}

// One shared neutral record serves every id without an object row; each such lookup overwrites it.
TGroupInfo g_missing;

} // namespace

void TTreeLoader::ShowBalance(ui::TForm* callerForm, int ledgerID, base::TDateTime date, int objectID)
{
    OpenObjectDetail(callerForm, ledgerID, date, objectID);
}

void TTreeLoader::UpdateMenu(ui::TForm* explorer, bool hasNode, const TGroupInfo& info)
{
    // Folder items are enabled only for a selected node whose id is not 0.
    if (IExplorerWindow* e = AsExplorer(explorer))
        e->EnableFolderItems(hasNode && info.ID != 0);
}

// The base loader makes, edits, deletes and moves nothing; 0 and false tell the caller that
// nothing was done.
int TTreeLoader::InsertNode(int, ui::TForm*, base::TDateTime, TGroupInfo&, std::string&) { return 0; }
bool TTreeLoader::EditNode(ui::TForm*, const TGroupInfo&, TfrGroupFrame*, std::string&) { return false; }
bool TTreeLoader::DeleteNode(int&, int) { return false; }
bool TTreeLoader::MoveNode(int, int&) { return false; }

void MakeGroupInfo(TGroupInfo& rec, int id, int32_t flags, int fg, const std::string& groupMaster, int realID,
                   int childCount)
{
    rec.ID = id;
    rec.GroupMaster = groupMaster;
    // Cache bits in the incoming flags are dropped and recomputed. Example: flags 0x21 with 3
    // children, realID equal to id and fg 0 give 0x01 | 0x80 = 0x81.
    int32_t f = flags & ~gfCacheBits;
    if (childCount > 0)
        f |= gfHasChildren;
    if (realID != id)
        f |= gfShortcut;
    if (fg != 0)
        f |= gfRealIsFolder;
    rec.Flags = f;
    rec.LoaderClass = groupMaster == "ACCOUNT" ? AccountTreeLoader() : GridTreeLoader();
}

bool LoadGroupInfo(TGroupInfo& rec)
{
    db::TIBSQL& q = *core::dm->qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select G.GROUP_MASTER, G.FLAGS, G.ChildCount, O2.FG, O2.ID as RealID from ksn$obj O left outer join "
             "KSN$GROUP G on G.ID=O.RealID left outer join ksn$obj O2 on O2.ID=O.RealID where O.ID=" +
             std::to_string(rec.ID));
    q.ExecQuery();
    // Eof means the id has no object row; the outer joins still give a row when only the group or
    // the real object is absent.
    if (q.Eof())
        return false;
    const int childCount = q.FieldByName("CHILDCOUNT").AsInteger();
    const int realID = q.FieldByName("REALID").AsInteger();
    const std::string master = q.FieldByName("GROUP_MASTER").AsString();
    const int fg = q.FieldByName("FG").AsInteger();
    const int32_t flags = q.FieldByName("FLAGS").AsInteger();
    // All fields are read into locals before the statement is closed.
    q.Close();
    MakeGroupInfo(rec, rec.ID, flags, fg, master, realID, childCount);
    return true;
}

TGroupInfo* GetGroupInfo(int id)
{
    if (TGroupInfo* rec = Find(id))
        return rec;
    // The record is linked before the read, so a successful load fills it in place.
    TGroupInfo* rec = Add(id);
    bool found = false;
    try {
        found = LoadGroupInfo(*rec);
    } catch (...) {
        Remove(rec); // a failed read caches nothing
        throw;
    }
    if (found)
        return rec;
    // A missing row is no shortcut: it gets a neutral answer and a later
    // lookup (the row may be made meanwhile) reads again.
    Remove(rec);
    g_missing = TGroupInfo{};
    g_missing.ID = id;
    g_missing.LoaderClass = GridTreeLoader();
    return &g_missing;
}

TGroupInfo* PutGroupInfo(int id, int32_t flags, int childCount, int fg, const std::string& groupMaster, int realID)
{
    TGroupInfo* rec = Find(id);
    if (!rec)
        rec = Add(id);
    MakeGroupInfo(*rec, id, flags, fg, groupMaster, realID, childCount);
    return rec;
}

void RefreshGroupInfo(int id)
{
    TGroupInfo* rec = Find(id);
    if (!rec)
        return;
    // Callers may hold the record, so a row gone meanwhile leaves it in
    // place with neutral values instead of freeing it.
    if (!LoadGroupInfo(*rec))
        MakeGroupInfo(*rec, id, 0, 0, {}, id, 0);
}

void ClearGroupCache()
{
    g_head = nullptr;
    g_records.clear();
}

int GroupCacheSize() { return static_cast<int>(g_records.size()); }

void RegisterAccountTreeLoader(TTreeLoader* loader) { g_accountLoader = loader; }

TTreeLoader* AccountTreeLoader() { return g_accountLoader ? g_accountLoader : GridTreeLoader(); }

TTreeLoader* GridTreeLoader()
{
    static TGridTreeLoader loader;
    return &loader;
}

} // namespace orv::objects
