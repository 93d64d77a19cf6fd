// The symbolic names of imported objects: a name travels with its object
// and follows its version rule, so only a newer object that did not change
// here too brings its names: a name changed there replaces the one here,
// and a name cleared there is cleared here.
#include "config/exchange/ObjectImport.h"

#include "config/exchange/TdmImp.h"

#include <set>

namespace orv::config {

int TObjectImport::NameGroupOf(TXMLObject* o, TXMLOBJECTNAME* n)
{
    const bool local = n->Str("SPACE") == "local";
    TPooled q = m_pool.Get("select ID from KSN$OBJNAMEGROUP where NAME=:GRP and GID=:GID");
    q->Str("GRP", local ? std::string() : n->Str("SPACE"));
    q->Int("GID", local ? o->GroupLocalId() : 0);
    return q->Open() ? q->I("ID") : 0;
}

void TObjectImport::ImportNames(TXMLObject* o)
{
    for (TXMLNode* child : ChildrenTagged(o, "OBJECT_NAME")) {
        auto* n = static_cast<TXMLOBJECTNAME*>(child);
        // No object is named by an empty text: such an element names nothing.
        if (n->Str("VALUE").empty())
            continue;
        // A name group missing here: the name goes into the common group 0.
        const int group = NameGroupOf(o, n);
        {
            TPooled taken = m_pool.Get("select count(*) from KSN$OBJNAME where GroupID=:G and NAME=:NAME");
            taken->Int("G", group).Str("NAME", n->Str("VALUE"));
            if (taken->Open() && taken->Sql().Fields(0).AsInteger() > 0)
                continue;
        }
        // An object has one name in a name group: a name changed there
        // replaces the one it has here when it is the later one, instead of
        // giving the object a second name.
        TPooled own = m_pool.Get("select NAME, USDATE from KSN$OBJNAME where ObjID=:ObjID and GROUPID=:GROUPID");
        own->Int("ObjID", o->LocalId).Int("GROUPID", group);
        if (own->Open()) {
            const bool later = Later(n->DateTime("DATE"), own->DT("USDATE"));
            const std::string name = own->S("NAME");
            own->Close();
            // A namesake found here by its name keeps its own name; its
            // next version from there is then a conflict, not a rename.
            if (o->FoundByName && name != n->Str("VALUE")) {
                m_keptOwnRows.insert(o);
                continue;
            }
            if (!later)
                continue;
            // Replaced, not updated: an update would take this moment as
            // the name's date, and the sender's next rename, made before
            // this import, would then count as older than it.
            TPooled del = m_pool.Get("delete from KSN$OBJNAME where ObjID=:ObjID and GROUPID=:GROUPID and NAME=:OLD");
            del->Int("ObjID", o->LocalId).Int("GROUPID", group).Str("OLD", name).Exec();
        } else
            own->Close();
        TPooled ins = m_pool.Get("insert into KSN$OBJNAME ( ObjID, NAME, GROUPID, USNAME, USDATE ) values "
                                 "(:ObjID,:NAME,:GROUPID,:USNAME,:USDATE )");
        ins->Int("ObjID", o->LocalId).Str("NAME", n->Str("VALUE")).Int("GROUPID", group);
        ins->StrOrNull("USNAME", n->Str("USER")).DateTimeOrNull("USDATE", n->DateTime("DATE"));
        ins->Exec();
    }
}

// A newer version of an object carries every name it has. One without a
// name in its folder's name groups (the folder's own and its name space,
// where the folder's grids keep codes) had it cleared there: it goes here
// too, unless it was given here after that version. Names in other groups
// may be known here only and stay.
bool TObjectImport::DropClearedNames(TXMLObject* o, bool keep)
{
    const int parent = o->GroupLocalId();
    if (!parent)
        return false;
    std::set<int> spaces{parent};
    {
        TPooled g = m_pool.Get("select NAMESPACE from KSN$GROUP where ID=:ID");
        g->Int("ID", parent);
        if (g->Open() && g->I("NAMESPACE") != 0)
            spaces.insert(g->I("NAMESPACE"));
    }
    for (TXMLNode* child : ChildrenTagged(o, "OBJECT_NAME")) {
        auto* n = static_cast<TXMLOBJECTNAME*>(child);
        if (!n->Str("VALUE").empty())
            spaces.erase(NameGroupOf(o, n));
    }
    const double version = o->DateTime("USDATE");
    bool found = false;
    for (const int space : spaces) {
        TPooled own = m_pool.Get("select NAME, USDATE from KSN$OBJNAME where ObjID=:ObjID and GROUPID=:GROUPID");
        own->Int("ObjID", o->LocalId).Int("GROUPID", space);
        if (!own->Open())
            continue;
        const std::string name = own->S("NAME");
        const bool givenHereLater = Later(own->DT("USDATE"), version);
        own->Close();
        if (givenHereLater)
            continue;
        found = true;
        if (keep)
            continue;
        TPooled del = m_pool.Get("delete from KSN$OBJNAME where ObjID=:ObjID and GROUPID=:GROUPID and NAME=:NAME");
        del->Int("ObjID", o->LocalId).Int("GROUPID", space).Str("NAME", name).Exec();
    }
    return found;
}

} // namespace orv::config
