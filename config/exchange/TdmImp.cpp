/*
 * Turns the object references and identities of an import data file into ids of this database, and
 * writes the rows that an import needs: objects, replication links, translations, dictionary
 * fields and table styles. The constructor reads this database's GUID, and every later decision
 * compares against it. FindDatabase stores a foreign database's local generator id on its DB
 * element, and LocalObjectId and FindLocalObject read it back. Own-database ids are checked
 * directly in KSN$OBJ, while foreign ids go through KSN$RPL_OBJ. All statements run on the one
 * transaction, either through the query pool or through queries built on that transaction.
 */
#include "config/exchange/TdmImp.h"

#include "config/exchange/ExchangeTables.h"

#include "config/exchange/ExchangeQuery.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/os/Locale.h"

#include <algorithm>
#include <set>

using namespace orv::platform::base;
using namespace orv::platform::db;
using orv::core::TXMLNode;

namespace orv::config {

// If KSN$DATABASE yields no row, guid and title keep whatever the caller passed in. The GUID is
// trimmed and the title is not, so only the GUID is ready for comparison with the GUIDs of DB
// elements.
void ReadDatabaseIdentity(TIBTransaction& transaction, std::string& guid, std::string& title)
{
    TExchangeQuery q(transaction, "select DBGUID, TITLE from KSN$DATABASE");
    if (q.Open()) {
        guid = Trim(q.S("DBGUID"));
        title = q.S("TITLE");
    }
}

TExchangeLanguages ReadExchangeLanguages(TIBTransaction& transaction)
{
    TExchangeLanguages out;
    {
        // Maps each language code to its VL_LANGUAGE id. Blank codes are skipped. If two rows
        // share a code, the later row overwrites the earlier one.
        TExchangeQuery q(transaction, "select ID, LANG_CODE from VL_LANGUAGE");
        for (q.Open(); !q.Eof(); q.Next()) {
            const std::string code = Trim(q.S("LANG_CODE"));
            if (!code.empty())
                out.Ids[code] = q.I("ID");
        }
    }
    // The subquery looks up the code of the database's default language among the LANGID=0 rows.
    // The code stays empty when there is no such row or no KSN$DATABASE row.
    TExchangeQuery d(transaction, "select (select LANG_CODE from VL_LANGUAGE where ID=D.DEFAULT_LANGUAGE and "
                                  "LANGID=0) LANG_CODE from KSN$DATABASE D");
    if (d.Open())
        out.DefaultCode = Trim(d.S("LANG_CODE"));
    // Fallback: the locale's abbreviation, upper-cased so that it compares with the stored codes.
    if (out.DefaultCode.empty())
        out.DefaultCode = UpperCase(platform::os::DefaultLanguageAbbreviation());
    return out;
}

// m_languages only refers to the caller's object, so that object must outlive this one. If the
// GUID cannot be read, m_ownGUID stays empty, and then no DB element is ever treated as this
// database.
TdmImp::TdmImp(TIBTransaction& transaction, TXMLNode* databaseSection, const TExchangeLanguages& languages,
               TWarning warning)
    : m_transaction(transaction), m_pool(std::make_unique<TQueryPool>(transaction)),
      m_databaseSection(databaseSection), m_languages(languages), m_warning(std::move(warning))
{
    std::string title;
    ReadDatabaseIdentity(transaction, m_ownGUID, title);
}

TdmImp::~TdmImp() = default;

int TdmImp::NewObjectId()
{
    // Each call advances gen_obj by one, so two calls never return the same id.
    auto q = m_pool->Get("select gen_id(gen_obj,1) newid from rdb$database");
    q->Open();
    return q->I("NEWID");
}

int TdmImp::NewSystemId()
{
    auto q = m_pool->Get("select gen_id(KSN$GEN_SYSTEM,1) newid from rdb$database");
    q->Open();
    return q->I("NEWID");
}

// Scans the section's children in order and takes the first TXMLDB whose ID equals number;
// children of other types are skipped. With no section or no match it throws. The generator checks
// that follow run only on the element's first lookup, because GeneratorLookedUp is set at the end
// whatever they found.
TXMLDB* TdmImp::FindDatabase(int number)
{
    TXMLDB* found = nullptr;
    if (m_databaseSection)
        for (int i = 0; i < m_databaseSection->GetChildCount() && !found; ++i) {
            auto* db = dynamic_cast<TXMLDB*>(m_databaseSection->GetChild(i));
            if (db && db->Int("ID") == number)
                found = db;
        }
    if (!found)
        throw Exception("DataBase " + std::to_string(number) + " ID not found.");
    const bool own = !m_ownGUID.empty() && found->Str("GUID") == m_ownGUID;
    // An element that carries this database's GUID but names a generator other than GEN_OBJ cannot
    // be mapped either way. It is marked OwnGUIDClash, and LocalObjectId and FindLocalObject then
    // skip it. The warning is given once per element.
    if (!found->GeneratorLookedUp && own && found->Str("GENERATOR") != "GEN_OBJ") {
        found->OwnGUIDClash = true;
        if (m_warning)
            m_warning("DataBase " + std::to_string(number) + " of the data file (generator " +
                      found->Str("GENERATOR") + ") has the GUID of this database; its references are not mapped.");
    }
    // Only a foreign element is looked up, by its GUID and generator name in the replication
    // tables. If no row is found, LocalGeneratorId stays 0, which LocalObjectId reads as "no link
    // possible".
    if (!found->GeneratorLookedUp && found->LocalGeneratorId == 0 && !own) {
        auto q = m_pool->Get("select G.ID from KSN$RPL_DATABASE D, KSN$RPL_GENERATOR G where "
                                        "G.DB=D.ID and D.DBGUID=:GUID and G.NAME=:NAME");
        q->Str("GUID", found->Str("GUID")).Str("NAME", found->Str("GENERATOR"));
        if (q->Open())
            found->LocalGeneratorId = q->I("ID");
    }
    found->GeneratorLookedUp = true;
    return found;
}

// A reference such as "1.17" parses to database number 1 and id 17. The whole document is searched
// from its root, so objects in any section count. Without a database section the search gets a
// null root.
TXMLObject* TdmImp::FileObject(const std::string& ref) const
{
    if (ref.empty())
        return nullptr;
    int number = 0, id = 0;
    ParseObjectRef(ref, number, id);
    return FindObjectIdentity(number, id, m_databaseSection ? RootOf(m_databaseSection) : nullptr);
}

// Resolution order: an object of the file first, taking the LocalId it already holds; then a
// reference with a zero part gives 0; then this database's own ids; then foreign ids. For example,
// "2.40" with DB 2 foreign and LocalGeneratorId 500 reads OBJID where DBGEN=500 and DBOBJID=40.
// FindDatabase throws for an unknown number.
int TdmImp::LocalObjectId(const std::string& ref)
{
    if (ref.empty())
        return 0;
    int number = 0, id = 0;
    ParseObjectRef(ref, number, id);
    if (TXMLObject* obj = FindObjectIdentity(number, id, m_databaseSection ? RootOf(m_databaseSection) : nullptr))
        return obj->LocalId;
    if (number == 0 || id == 0)
        return 0;
    TXMLDB* db = FindDatabase(number);
    if (db->OwnGUIDClash)
        return 0;
    // An id of this database is kept as it is, but only when KSN$OBJ has that row. Otherwise a
    // warning is given and the result is 0.
    if (!m_ownGUID.empty() && db->Str("GUID") == m_ownGUID) {
        auto q = m_pool->Get("select ID from KSN$OBJ where ID=:ID");
        q->Int("ID", id);
        if (q->Open())
            return id;
        if (m_warning)
            m_warning("Object " + ref + " of this database not found.");
        return 0;
    }
    if (db->LocalGeneratorId == 0)
        return 0;
    auto q = m_pool->Get("select OBJID from KSN$RPL_OBJ where DBGEN=:DBGEN and DBOBJID=:ID");
    q->Int("DBGEN", db->LocalGeneratorId).Int("ID", id);
    return q->Open() ? q->I("OBJID") : 0;
}

namespace {

// A KSN$OBJ row whose ID differs from its RealID is a link. The file object matches only when its
// non-empty LINKTO agrees with that. For example, id 10 with realId 7 matches only an object with
// LINKTO, and id 10 with realId 10 matches only one without.
bool LinkKindMatches(const TXMLObject* obj, int id, int realId)
{
    const bool isLink = !obj->Str("LINKTO").empty();
    return (id != realId && isLink) || (id == realId && !isLink);
}

} // namespace

// Tries three passes in order and stops at the first hit. The first pass uses this database's own
// identities, the second uses foreign identities through replication links, and the third uses
// object names. FoundByName is cleared first and is set only by the name pass, so callers can tell
// which kind of match they got.
bool TdmImp::FindLocalObject(TXMLObject* obj)
{
    obj->FoundByName = false;
    const auto identities = ChildrenTagged(obj, "ID");
    for (TXMLNode* n : identities) {
        auto* ident = static_cast<TXMLID*>(n);
        TXMLDB* db = FindDatabase(ident->DbValue());
        // The first pass takes only identities whose DB has this database's GUID and no clash.
        if (m_ownGUID.empty() || db->Str("GUID") != m_ownGUID || db->OwnGUIDClash)
            continue;
        auto q = m_pool->Get("select RealID from KSN$OBJ where ID=:ID");
        q->Int("ID", ident->IdValue());
        if (q->Open() && LinkKindMatches(obj, ident->IdValue(), q->I("REALID"))) {
            obj->LocalId = ident->IdValue();
            return true;
        }
    }
    for (TXMLNode* n : identities) {
        auto* ident = static_cast<TXMLID*>(n);
        TXMLDB* db = FindDatabase(ident->DbValue());
        // The second pass skips every own-GUID identity, clashing ones included, so they reach
        // neither id pass.
        if (!m_ownGUID.empty() && db->Str("GUID") == m_ownGUID)
            continue;
        auto q = m_pool->Get("select O.RealID, L.ObjID from KSN$RPL_OBJ L, KSN$OBJ O where O.ID=L.ObjID "
                                        "and L.DBGEN=:DBGEN and L.DBOBJID=:ID");
        q->Int("DBGEN", db->LocalGeneratorId).Int("ID", ident->IdValue());
        if (q->Open() && LinkKindMatches(obj, q->I("OBJID"), q->I("REALID"))) {
            obj->LocalId = q->I("OBJID");
            return true;
        }
    }
    // A name whose SPACE is "local" is looked up in the unnamed group under the object's own
    // group, mapped through LocalObjectId. Any other space is the group's name with GID 0.
    for (TXMLNode* n : ChildrenTagged(obj, "OBJECT_NAME")) {
        auto* name = static_cast<TXMLOBJECTNAME*>(n);
        auto q = m_pool->Get(
                         "select O.RealID, N.ObjID from KSN$OBJNAME N, KSN$OBJNAMEGROUP G, KSN$OBJ O where "
                         "O.ID=N.ObjID and N.GROUPID=G.ID and G.NAME=:GROUP and G.GID=:GID and N.NAME=:NAME");
        q->Str("NAME", name->Str("VALUE"));
        if (name->Str("SPACE") != "local")
            q->Str("GROUP", name->Str("SPACE")).Int("GID", 0);
        else
            q->Str("GROUP", "").Int("GID", LocalObjectId(obj->Str("GID")));
        if (q->Open() && LinkKindMatches(obj, q->I("OBJID"), q->I("REALID"))) {
            obj->LocalId = q->I("OBJID");
            obj->FoundByName = true;
            return true;
        }
    }
    return false;
}

// GID and LINKTO are mapped through LocalObjectId, so an object they name must already be
// resolvable, or the column gets 0; an empty LINKTO gives 0 directly. obj->LocalId is not set
// here; the caller receives the id.
int TdmImp::InsertObject(TXMLObject* obj)
{
    const int id = NewObjectId();
    auto q = m_pool->Get("insert into KSN$OBJ ( ID, FG, GID, LINKTO, XDATE, NUMBER ) values "
                                    "(:ID,:FG,:GID,:LINKTO,:XDATE,:NUMBER )");
    q->Int("ID", id)
        .Int("FG", obj->Bool("FG") ? 1 : 0)
        .Int("GID", LocalObjectId(obj->Str("GID")))
        .DateTimeOrNull("XDATE", obj->DateTime("DATE"))
        .Int("LINKTO", obj->Str("LINKTO").empty() ? 0 : LocalObjectId(obj->Str("LINKTO")))
        .StrOrNull("NUMBER", obj->Str("NUMBER"));
    q->Exec();
    return id;
}

// Binds the named parameters that InsertLink and UpdateLink both use. The object's LocalId must
// already be set.
void TdmImp::LinkParams(TExchangeQuery& q, TXMLObject* obj, TXMLID* identity, TXMLDB* database)
{
    q.Int("OBJGROUP", LocalObjectId(obj->Str("GID")))
        .Int("DBGEN", database->LocalGeneratorId)
        .Int("OBJID", obj->LocalId)
        .Str("DBTITLE", identity->Str("TITLE"))
        .StrOrNull("DBUSER", identity->Str("USER"))
        .DateTimeOrNull("DBDATE", identity->DateTime("DATE"))
        .Int("DBOBJID", identity->IdValue());
}

bool TdmImp::InsertLink(TXMLObject* obj, TXMLID* identity, TXMLDB* database)
{
    // An existing link is the normal reason for a refusal: the caller then
    // updates it. Checked first instead of swallowing the server's error,
    // which would leave the transaction's work in doubt.
    {
        auto probe = m_pool->Get("select 1 from KSN$RPL_OBJ where DBGEN=:DBGEN and DBOBJID=:DBOBJID");
        probe->Int("DBGEN", database->LocalGeneratorId).Int("DBOBJID", identity->IdValue());
        if (probe->Open())
            return false;
    }
    // Reached only when no link exists yet for this generator and foreign id, so the insert is not
    // expected to collide.
    auto q = m_pool->Get("insert into KSN$RPL_OBJ ( dbgen, objid, objgroup, dbtitle, dbuser, dbdate, "
                                    "dbobjid)values (:dbgen,:objid,:objgroup,:dbtitle,:dbuser,:dbdate,:dbobjid)");
    LinkParams(*q, obj, identity, database);
    q->Exec();
    return true;
}

bool TdmImp::UpdateLink(TXMLObject* obj, TXMLID* identity, TXMLDB* database)
{
    // Re-points the link at the object and resets is_send to 0. The result is false when no link
    // matched dbgen and dbobjid.
    auto q = m_pool->Get("update KSN$RPL_OBJ set objid=:objid, dbtitle=:dbtitle, dbuser=:dbuser, "
                                    "dbdate=:dbdate, objgroup=:objgroup, is_send=0 where dbgen=:dbgen and "
                                    "dbobjid=:dbobjid");
    LinkParams(*q, obj, identity, database);
    q->Exec();
    return q->RowsAffected() > 0;
}

// Uses only TRANSLATE children whose LANG is a known code. The language with id 0 takes its title
// from the default-language translation when the file has one. For example, with ids A→0 and B→1,
// default B, and translations A "x" and B "y", the result is (0,"y") and (1,"y"). A repeated LANG
// yields two entries.
std::vector<TdmImp::TTitle> TdmImp::CountingTitles(const TXMLNode* node) const
{
    const TXMLTranslate* def = nullptr;
    for (TXMLNode* n : ChildrenTagged(node, "TRANSLATE")) {
        auto* t = static_cast<TXMLTranslate*>(n);
        if (t->Str("LANG") == m_languages.DefaultCode && m_languages.Has(t->Str("LANG"))) {
            def = t;
            break;
        }
    }
    std::vector<TTitle> out;
    for (TXMLNode* n : ChildrenTagged(node, "TRANSLATE")) {
        auto* t = static_cast<TXMLTranslate*>(n);
        const auto lang = m_languages.Ids.find(t->Str("LANG"));
        if (lang == m_languages.Ids.end())
            continue;
        const TXMLTranslate* source = lang->second == 0 && def ? def : t;
        out.push_back({lang->second, source->Str("TITLE"), source->Str("EXTRA1")});
    }
    return out;
}

// Sends one procedure call per counted title, so obj->LocalId must be set before this runs.
void TdmImp::ImportObjectTranslations(TXMLObject* obj)
{
    for (const TTitle& t : CountingTitles(obj)) {
        auto q = m_pool->Get("execute procedure KSN$UPDATE_TRANSLATE ( :OBJID, :LANGID, :TITLE)");
        q->Int("OBJID", obj->LocalId).Int("LANGID", t.LangId).Str("TITLE", t.Title);
        q->Exec();
    }
}

// Checks both values against their column sizes before writing each title. It then tries an update
// matched on ID and LANGID alone, and inserts a row with tableName only when no row was updated.
void TdmImp::ImportSysTranslations(const TXMLNode* node, int id, const std::string& tableName)
{
    for (const TTitle& t : CountingTitles(node)) {
        CheckFits(m_transaction, "KSN$TRANSLATE_SYS", "TITLE", t.Title);
        CheckFits(m_transaction, "KSN$TRANSLATE_SYS", "EXTRA1", t.Extra1);
        TExchangeQuery up(m_transaction,
                          "update KSN$TRANSLATE_SYS set TITLE=:TITLE, EXTRA1=:EXTRA1 where ID=:ID and LANGID=:LANGID");
        up.Str("TITLE", t.Title).Str("EXTRA1", t.Extra1).Int("ID", id).Int("LANGID", t.LangId);
        up.Exec();
        if (up.RowsAffected() > 0)
            continue;
        auto ins = m_pool->Get("insert into KSN$TRANSLATE_SYS ( TABLE_NAME, ID, LANGID, TITLE, EXTRA1 ) "
                                          "values (:TABLE_NAME,:ID,:LangID,:TITLE,:EXTRA1)");
        ins->Str("TABLE_NAME", tableName).Int("ID", id).Int("LANGID", t.LangId).Str("TITLE", t.Title).Str(
            "EXTRA1", t.Extra1);
        ins->Exec();
    }
}

// Collects the existing fields of tableName as "mode.name" keys, for example "F.AMOUNT". Each
// FIELD element then has Inserted reset, and an empty FIELDMODE becomes "F" in the element itself.
// Only fields whose key is missing are inserted, with a new system id.
void TdmImp::ImportTableFields(TXMLTABLECONF* tableConf, const std::string& tableName)
{
    std::set<std::string> have;
    {
        auto q = m_pool->Get("select FIELDNAME, FieldMode from KSN$FIELDS where TABLENAME=:TABLENAME");
        q->Str("TABLENAME", tableName);
        for (q->Open(); !q->Eof(); q->Next())
            have.insert(Trim(q->S("FIELDMODE")) + "." + Trim(q->S("FIELDNAME")));
    }
    for (TXMLNode* n : ChildrenTagged(tableConf, "FIELD")) {
        auto* field = static_cast<TXMLFIELD*>(n);
        field->Inserted = false;
        if (field->Str("FIELDMODE").empty())
            field->SetStr("FIELDMODE", "F");
        const std::string key = Trim(field->Str("FIELDMODE")) + "." + Trim(field->Str("NAME"));
        if (have.count(key))
            continue;
        const int id = NewSystemId();
        auto q = m_pool->Get(
                         "insert into KSN$FIELDS ( ID, TABLENAME, FIELDNAME, FIELDMODE, NUMBER, FIELDLEN, FIELDDEC, "
                         "GID, XTYPE, FLAGS, NAME_SPACE) values (:ID, :TABLENAME, :FIELDNAME, :FIELDMODE, :NUMBER, "
                         ":FIELDLEN, :FIELDDEC, :GID, :XTYPE,:FLAGS, :NAME_SPACE)");
        q->Int("ID", id)
            .Str("TABLENAME", tableName)
            .Str("FIELDNAME", Trim(field->Str("NAME")))
            .Str("FIELDMODE", field->Str("FIELDMODE"))
            .IntOrNull("NUMBER", field->Int("NUMBER"))
            .IntText("FIELDLEN", field->Str("LEN"))
            .IntText("FIELDDEC", field->Str("DEC"))
            .Int("GID", field->Str("GID").empty() ? 0 : 1)
            .StrOrNull("XTYPE", field->Str("XTYPE"))
            .IntText("FLAGS", field->Str("FLAGS"))
            .StrOrNull("NAME_SPACE", field->Str("NAME_SPACE"));
        q->Exec();
        // Adding the key here means a second FIELD with the same mode and name in the same
        // TABLECONF is skipped.
        have.insert(key);
        field->Inserted = true;
        // Only newly inserted fields get their titles written; existing fields keep theirs.
        ImportSysTranslations(field, id, "KSN$FIELDS");
    }
}

// An empty style name gives 0. An existing style of the master is reused. A found row whose ID is
// 0 counts as missing, so a new style is inserted with a fresh system id.
int TdmImp::StyleId(const std::string& styleName, const std::string& masterName)
{
    if (styleName.empty())
        return 0;
    {
        TExchangeQuery q(m_transaction,
                         "select ID from KSN$TABLESTYLE where MASTERNAME=:MASTERNAME and STYLENAME=:STYLENAME");
        q.Str("MASTERNAME", masterName).Str("STYLENAME", styleName);
        if (q.Open() && q.I("ID") != 0)
            return q.I("ID");
    }
    const int id = NewSystemId();
    TExchangeQuery q(m_transaction,
                     "insert into KSN$TABLESTYLE ( MASTERNAME, ID, STYLENAME ) values (:MASTERNAME,:ID,:STYLENAME )");
    q.Str("MASTERNAME", masterName).Int("ID", id).Str("STYLENAME", styleName);
    q.Exec();
    return id;
}

} // namespace orv::config
