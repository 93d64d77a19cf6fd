/*
 * Holds the session's database connection and the work done on it. It owns one database, a
 * read-only read transaction with statements for reads and generator values, a write transaction
 * and statement, a table dictionary, a commit timer, images and lazily opened registries. Connect
 * opens the database and calls ReadSession, which checks the schema, gives the database a GUID
 * when it lacks one, reads the user through ReadUser and settles the language. Most lookups share
 * qeRead and close it when done, so they must not run while qeRead is open elsewhere. The timer
 * commits and restarts the read transaction once read SQL has changed and no registered cursor on
 * it is open.
 */
#include "core/Tdm.h"

#include "platform/db/SQLIdentifier.h"

#include "core/CloseGuard.h"
#include "core/TKsRegistry.h"
#include "core/TTableSet.h"

#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBSQLMonitor.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Locale.h"
#include "platform/os/Timer.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"

#include <algorithm>

using namespace orv::platform::base;
using namespace orv::platform::component;
using namespace orv::platform::db;

namespace orv::core {

// Set by the first Tdm constructed and cleared only by that instance's destructor.
Tdm* dm = nullptr;

namespace {


// Right-aligned in width, thousands separated, with decimals: the
// separators of the format settings.
std::string FormatNumber(double value, int decimals, const platform::base::TFormatSettings& settings)
{
    // Two decimals give the pattern "#,##0.00", so 1234.5 becomes "1,234.50" with the separators
    // taken from settings.
    std::string s = platform::base::FormatFloat("#,##0." + std::string(decimals, '0'), value, settings);
    // Padding fills the left side up to 15 characters, so "1,234.50" gets seven leading spaces; a
    // longer result is returned whole.
    if (s.size() < 15)
        s.insert(0, 15 - s.size(), ' ');
    return s;
}

} // namespace

bool HasAdministrationRights(TIBDatabase& db)
{
    // A private transaction keeps the check apart from the module's own transactions.
    TIBTransaction tr(&db);
    TIBSQL q(&db, &tr);
    tr.StartTransaction();
    // Counting over RDB$DATABASE yields one row, 1 or 0: 1 when the user is SYSDBA, owns
    // KSN$TABLE, or holds the update privilege on it directly or through the current role.
    q.SetSQL("select count(*) from RDB$DATABASE where CURRENT_USER = 'SYSDBA' "
             "or exists (select * from RDB$RELATIONS where RDB$RELATION_NAME = 'KSN$TABLE' and "
             "RDB$OWNER_NAME = CURRENT_USER) "
             "or exists (select * from RDB$USER_PRIVILEGES P where P.RDB$RELATION_NAME = 'KSN$TABLE' and "
             "P.RDB$PRIVILEGE = 'U' and (P.RDB$USER = CURRENT_USER or P.RDB$USER = CURRENT_ROLE))");
    q.ExecQuery();
    const bool admin = q.Fields(0).AsInteger() > 0;
    q.Close();
    tr.Commit();
    return admin;
}

std::string FormatAmount(double value, const platform::base::TFormatSettings& settings)
{
    return FormatNumber(value, 2, settings);
}

std::string FormatQty(double value, const platform::base::TFormatSettings& settings)
{
    return FormatNumber(value, 3, settings);
}

std::string DrCrText(double value)
{
    if (value > 0)
        return "Dr";
    if (value < 0)
        return "Cr";
    // Zero gets no marker.
    return {};
}

ORV_IMPLEMENT_CLASS(TEvalLanguage, TPersistent)

void TEvalLanguage::DeclareProperties(TPropertyTable<TEvalLanguage>& p)
{
    // Every property is registered with a null setter, so all of them are read-only here.
    p.Integer("ID", &TEvalLanguage::ID, nullptr);
    p.String("ShortName", [](const TEvalLanguage& l) { return l.ShortName(); }, nullptr);
    p.Integer("DefaultLangID", &TEvalLanguage::DefaultLangID, nullptr);
    p.String("DefaultLangName", [](const TEvalLanguage& l) { return l.DefaultLangName(); }, nullptr);
    // CurLang caches its result on the first read, hence the const_cast.
    p.String("CurLang", [](const TEvalLanguage& l) { return const_cast<TEvalLanguage&>(l).CurLang(); }, nullptr);
}

const std::string& TEvalLanguage::CurLang()
{
    // Worked out once, so later changes to the short or default name don't alter it. Fallback
    // order: the user's short name, then the database default name, then the locale language in
    // upper case.
    if (!m_curLangSet) {
        if (!m_shortName.empty())
            m_curLang = m_shortName;
        else if (!m_defaultLangName.empty())
            m_curLang = m_defaultLangName;
        else
            m_curLang = UpperCase(LocaleLanguage ? LocaleLanguage() : platform::os::DefaultLanguageAbbreviation());
        m_curLangSet = true;
    }
    return m_curLang;
}

// ---------------------------------------------------------------------- Tdm

Tdm::Tdm()
{
    DB = std::make_unique<TIBDatabase>();
    DB->SetName("DB");
    DB->SetSQLDialect(1);
    DB->SetTraceFlags(AllTraceFlags); // every event goes to the SQL monitor
    trRead = std::make_unique<TIBTransaction>(DB.get());
    trRead->SetName("trRead");
    for (const char* p : {"read_committed", "rec_version", "read", "nowait"})
        trRead->Params().Add(p);
    trWrite = std::make_unique<TIBTransaction>(DB.get());
    trWrite->SetName("trWrite");
    trUSER = std::make_unique<TIBTransaction>(DB.get());
    trUSER->SetName("trUSER");
    // trRead becomes the default for any work that is given no transaction of its own.
    DB->SetDefaultTransaction(trRead.get());
    qeGenID = std::make_unique<TIBSQL>(DB.get(), trRead.get());
    qeGenID->SetName("qeGenID");
    qeRead = std::make_unique<TIBSQL>(DB.get(), trRead.get());
    qeRead->SetName("qeRead");
    // Any change of qeRead's SQL marks the read transaction for the next timed commit.
    qeRead->OnSQLChanging = [this] { m_readSQLChanged = true; };
    qeWrite = std::make_unique<TIBSQL>(DB.get(), trWrite.get());
    qeWrite->SetName("qeWrite");
    // The language is asked through the lambda at each use, so the dictionary follows a language
    // set after construction.
    m_tableSet = std::make_unique<TTableSet>(qeRead.get(), [this] { return m_lang.ID(); });
    // Only these statements, and those added later with AddReadCursor, can hold off the timed
    // commit.
    m_readCursors = {qeRead.get(), qeGenID.get()};
    tmCommit = std::make_unique<platform::os::TTimer>(nullptr);
    tmCommit->SetName("tmCommit");
    tmCommit->SetInterval(CommitInterval);
    tmCommit->OnTimer.Set([this](TObject*) { tmCommitTimer(); });
    ilMain = std::make_unique<platform::ui::TImageList>(nullptr);
    ilMain->SetName("ilMain");
    platform::ui::LoadSystemImages(*ilMain);
    if (!dm)
        dm = this;
}

Tdm::~Tdm()
{
    // The timer goes first so no tick runs during teardown; the registries, built on *this, are
    // released while the connection is still open.
    tmCommit.reset();
    m_windowSizeRegistry.reset();
    m_designerRegistry.reset();
    m_registry.reset();
    Disconnect();
    if (dm == this)
        dm = nullptr;
}

void Tdm::Disconnect()
{
    if (DB && DB->Connected())
        DB->Close();
}

void Tdm::SetHelpFile()
{
    m_helpFile = LocaleHelpFile("ovm");
}

std::string Tdm::LocaleHelpFile(const std::string& kind)
{
    std::string folder = ProgramFolder;
    // An empty folder leaves the path relative, as "help/...".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string lang =
        UpperCase(m_lang.LocaleLanguage ? m_lang.LocaleLanguage() : platform::os::DefaultLanguageAbbreviation());
    // The help pages are HTML, which every desktop can show.
    const std::string file = folder + "help/" + kind + "_" + LowerCase(lang) + ".html";
    // Example: folder "/app", kind "ovm" and language "DEU" give "/app/help/ovm_deu.html"; if that
    // is absent, "/app/help/ovm_eng.html" is returned without being checked.
    return FileExists(file) ? file : folder + "help/" + kind + "_eng.html";
}

void Tdm::Connect()
{
    // The help file is set before login, so it is there even when login fails.
    SetHelpFile();
    // A handler that refuses stops the connect before the database is touched; with no handler the
    // connect goes on.
    if (OnLogin && !OnLogin(*DB))
        Abort();
    try {
        if (!DB->Connected())
            DB->Open();
        // The module's dialect starts at 1 and follows the database's dialect once the database is
        // open.
        DB->SetSQLDialect(DB->DBSQLDialect());
        if (!trRead->InTransaction())
            trRead->StartTransaction();
        ReadSession();
    } catch (...) {
        Disconnect();
        throw;
    }
}

void Tdm::ReadSession()
{
    TIBSQL& q = *qeRead;
    {
        CloseGuard guard{q};
        try {
            q.SetSQL("select D.DBGUID, D.VERSION, D.TITLE, D.DEFAULT_LANGUAGE, (select LANG_CODE from vl_language "
                     "where ID=D.DEFAULT_LANGUAGE and LANGID=0) LANG_CODE from KSN$DATABASE D");
            q.ExecQuery();
        } catch (Exception& e) {
            // The original error text stays after the added line.
            e.SetMessage("Orvenda database not found.\r\n\r\n" + e.Message());
            throw;
        }
        const std::string version = Trim(q.FieldByName("VERSION").AsString());
        // The trimmed version must equal SchemaVersion exactly; any other value refuses the
        // session.
        if (version != SchemaVersion) {
            q.Close();
            throw Exception("Incorrect Orvenda version " + version);
        }
        m_dbTitle = q.FieldByName("TITLE").AsString();
        m_dbGUID = Trim(q.FieldByName("DBGUID").AsString());
        m_lang.SetDefaultLangID(q.FieldByName("DEFAULT_LANGUAGE").AsInteger());
        m_lang.SetDefaultLangName(Trim(q.FieldByName("LANG_CODE").AsString()));
        q.Close();
    }

    // A database without a GUID gets one written through the write transaction, so later sessions
    // all read the same value.
    if (m_dbGUID.empty()) {
        const std::string guid = NewGuidString();
        InWriteTransaction(*trWrite, [&] {
            qeWrite->SetSQL("update KSN$DATABASE set DBGUID=:DBGUID");
            qeWrite->ParamByName("DBGUID").SetAsString(guid);
            qeWrite->ExecQuery();
        });
        m_dbGUID = guid;
    }

    // USER goes into the SQL unquoted, so it matches the connection's user name; only when that
    // gives ID 0 is the literal 'GUEST' row tried.
    ReadUser("USER");
    if (m_userID == 0)
        ReadUser("'GUEST'");

    {
        CloseGuard guard{q};
        q.SetSQL("select o.ID from ksn$group g, ksn$obj o where g.group_master = 'ACCOUNT' and o.gid = 0 and o.id = "
                 "g.id");
        q.ExecQuery();
        // Only the first matching row counts, and the result is 0 when there is none.
        m_accountRootId = q.Eof() ? 0 : q.Fields(0).AsInteger();
        q.Close();
    }

    // A user with no language of its own, or with no user row, takes the database default.
    if (m_lang.ID() == 0) {
        m_lang.SetID(m_lang.DefaultLangID());
        m_lang.SetShortName(m_lang.DefaultLangName());
    }
    // Both are created only once the user and the language are known.
    m_users = std::make_unique<TKestrinUsers>(*this);
    m_registry = std::make_unique<TKsRegistry>(*this);
}

void Tdm::ReadUser(const char* whereName)
{
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    q.SetSQL(std::string("select U.ID, U.GID, USER USERNAME, U.USER_MENU, U.USER_HOME, U.USER_ROOT, U.USER_LANG ,"
                         "(select LANG_CODE from VL_LANGUAGE where ID=U.USER_LANG and LANGID=0) LANG_CODE from "
                         "KSN$USER U where U.Name = ") +
             whereName);
    q.ExecQuery();
    const bool row = !q.Eof();
    // With no row every integer reads 0 and every text reads empty, so the language ID 0 sends
    // ReadSession to the default.
    auto integer = [&](const char* name) { return row ? q.FieldByName(name).AsInteger() : 0; };
    auto text = [&](const char* name) { return row ? Trim(q.FieldByName(name).AsString()) : std::string(); };
    m_userName = text("USERNAME");
    m_userID = integer("ID");
    m_userGID = integer("GID");
    m_userMenuId = integer("USER_MENU");
    m_userHomeId = integer("USER_HOME");
    m_userRootId = integer("USER_ROOT");
    m_lang.SetID(integer("USER_LANG"));
    m_lang.SetShortName(text("LANG_CODE"));
    q.Close();
    if (!row && m_userName.empty()) {
        // Without a row the connection's own name still names the user.
        q.SetSQL("select USER from RDB$DATABASE");
        q.ExecQuery();
        m_userName = Trim(q.Fields(0).AsString());
        q.Close();
    }
}

int Tdm::GenId(const std::string& generatorName)
{
    // The name is pasted into the SQL text, so only a plain identifier gets through.
    if (!platform::db::IsPlainIdentifier(generatorName))
        throw Exception("Invalid generator name \"" + generatorName + "\"");
    TIBSQL& q = *qeGenID;
    CloseGuard guard{q};
    // gen_id with step 1 advances the generator and returns the new value; it runs on qeGenID, so
    // qeRead stays free.
    q.SetSQL("select gen_id(" + generatorName + ",1) NEWID from RDB$DATABASE");
    q.ExecQuery();
    // The 64-bit value is narrowed to int.
    const int id = static_cast<int>(q.FieldByName("NEWID").AsInt64());
    q.Close();
    return id;
}

void Tdm::SetReflection(int id)
{
    // The id is kept only when a handler exists and accepts it.
    if (OnSelectReflection && OnSelectReflection(id))
        m_reflectionId = id;
}

int Tdm::ObjectImageIndex(int32_t flags)
{
    // Worked cases: flags 2 or 3 give 3; 0 gives 5; 8 gives 2; 48 gives 8; 4 gives 2 + 34 = 36; 20
    // gives 4 + 34 = 38; any negative value gives 0.
    if (flags < 0)
        return 0;
    if (flags & 2)
        return 3;
    const bool b16 = flags & 16, b32 = flags & 32;
    int base;
    if (b16 && b32)
        base = 8;
    else if (b32)
        base = 6;
    else if (b16)
        base = 4;
    else if (flags & (4 | 8))
        base = 2;
    else
        base = 5;
    if (flags & 4)
        base += 34;
    return base;
}

void Tdm::GetTableFieldNames(const std::string& tableName, TStringList& list)
{
    // The list is cleared first; the names come back trimmed and in name order.
    list.Clear();
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    q.SetSQL("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME=:TableName order by 1");
    q.ParamByName("TABLENAME").SetAsString(tableName);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.Add(Trim(q.Fields(0).AsString()));
    q.Close();
}

void Tdm::GetTableNames(TStringList& list, bool withSystem)
{
    list.Clear();
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    std::string sql = "SELECT RDB$RELATION_NAME as Table_Name FROM RDB$RELATIONS WHERE\r\n";
    // Views are always left out; system relations are left out unless withSystem is set.
    if (!withSystem)
        sql += " (RDB$SYSTEM_FLAG <> 1 or RDB$SYSTEM_FLAG IS NULL) AND\r\n";
    sql += " (RDB$VIEW_SOURCE IS NULL) order by 1";
    q.SetSQL(sql);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.Add(Trim(q.Fields(0).AsString()));
    q.Close();
}

std::string Tdm::SysTitleSelect(const std::string& idExpr, const std::string& alias) const
{
    // idExpr and alias are pasted in as SQL. With language 3, ("T.ID", "TITLE") gives "(select
    // TITLE from KSN$TRANSLATE_SYS where ID=T.ID and LangID=3) TITLE".
    return "(select TITLE from KSN$TRANSLATE_SYS where ID=" + idExpr + " and LangID=" + std::to_string(m_lang.ID()) +
           ") " + alias;
}

std::string Tdm::ObjTitleSelect(const std::string& idExpr, const std::string& alias) const
{
    return "(select TITLE from V_OBJ where ID=" + idExpr + " and LangID=" + std::to_string(m_lang.ID()) + ") " +
           alias;
}

void Tdm::GetLangIdText(std::string& s) const { s = std::to_string(m_lang.ID()); }

void Tdm::GetChildTitles(int objectId, TNameIdList& list)
{
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    // Unlike the name readers above, this appends to list without clearing it. The children are
    // the language-0 rows whose GID is the object's RealID, ordered by title.
    q.SetSQL("select O2.RealID ID, O2.TITLE from V_OBJ O2 where O2.LangID=0 and O2.GID= ( select O1.RealID from "
             "KSN$OBJ O1 where O1.ID=" +
             std::to_string(objectId) + " ) order by O2.TITLE");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.emplace_back(q.FieldByName("TITLE").AsString(), q.FieldByName("ID").AsInteger());
    q.Close();
}

void Tdm::GetObjectTitle(int objectId, std::string& title)
{
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    q.SetSQL("select " + ObjTitleSelect("O.ID", "TITLE") + " from ksn$obj O where O.ID = " + std::to_string(objectId));
    q.ExecQuery();
    // When there is no object row, the title is empty.
    title = q.Eof() ? std::string() : q.FieldByName("TITLE").AsString();
    q.Close();
}

void Tdm::GetAccountName(int accountId, std::string& name)
{
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    q.SetSQL("select NAME from account where ID = " + std::to_string(accountId));
    q.ExecQuery();
    name = q.Eof() ? std::string() : q.FieldByName("NAME").AsString();
    q.Close();
}

void Tdm::GetTableStyles(const std::string& masterName, TNameIdList& list)
{
    TIBSQL& q = *qeRead;
    CloseGuard guard{q};
    q.SetSQL("select S.ID, S.STYLENAME from KSN$TABLESTYLE S where S.MASTERNAME = :MASTERNAME");
    q.ParamByName("MASTERNAME").SetAsString(masterName);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        list.emplace_back(q.FieldByName("STYLENAME").AsString(), q.FieldByName("ID").AsInteger());
    q.Close();
}

bool Tdm::TableMissing(TIBSQL& query, const std::string& tableName)
{
    CloseGuard guard{query};
    query.SetSQL("SELECT 1 FROM RDB$RELATIONS T where RDB$VIEW_SOURCE IS NULL and RDB$RELATION_NAME=:TABLE");
    query.ParamByName("TABLE").SetAsString(tableName);
    query.ExecQuery();
    // Runs on the caller's statement; a view of that name counts as missing.
    const bool missing = query.Eof();
    query.Close();
    return missing;
}

std::string Tdm::FieldTypeName(TTableConf* table, const std::string& fieldName)
{
    TKsDicField* f = table ? table->FindField(fieldName) : nullptr;
    if (!f)
        return {};
    // An unknown table or field gives an empty string, while a code not listed gives the text
    // "error - type not found".
    switch (f->FieldType) {
    case 7: return "SMALLINT";
    case 8: return "INTEGER";
    case 9: return "QUAD";
    case 10: return "FLOAT";
    case 11: return "D_FLOAT";
    case 12: return "DATE";
    case 13: return "TIME";
    case 14: return "CHAR";
    case 16: return "BIGINT"; // also the storage of dialect 3 amounts and quantities
    case 23: return "BOOLEAN";
    case 27: return "DOUBLE";
    // This code reads as TIMESTAMP above dialect 1 and as DATE in dialect 1.
    case 35: return DB->SQLDialect() > 1 ? "TIMESTAMP" : "DATE";
    case 37: return "VARCHAR";
    case 261: return "BLOB";
    default: return "error - type not found";
    }
}

void Tdm::ResetTableConf(const std::string& tableName)
{
    // Only a table already in the dictionary is cleared, and none is created for this. Fixed
    // configurations rebuild their fields at once; the others reload on their next use.
    if (TTableConf* t = m_tableSet->FindLoadedTable(tableName))
        t->ClearFields();
}

void Tdm::PrepareSetVar(TIBSQL& query, int ownerID, int keyID, const std::string& varName)
{
    // Only the key parameters and NUMBER 0 are set here; OBJID, XTYPE and XDATA are left to the
    // caller.
    query.SetSQL("execute procedure ksn$setvar( :OWNERID, :KEYID, :VARNAME, :OBJID, :XTYPE, :XDATA, :NUMBER )");
    query.ParamByName("OWNERID").SetAsInteger(ownerID);
    query.ParamByName("KEYID").SetAsInteger(keyID);
    query.ParamByName("VARNAME").SetAsString(varName);
    query.ParamByName("NUMBER").SetAsInteger(0);
}

void Tdm::SetVarText(TIBSQL& query, int ownerID, int keyID, const std::string& varName, const std::string& text)
{
    // A variable's piece holds 40 characters: a longer text goes on in the
    // pieces that follow, as the settings registry keeps its values.
    constexpr size_t piece = TUserVar::PieceLength;
    PrepareSetVar(query, ownerID, keyID, varName);
    // The p == 0 test writes one empty piece for an empty text. With 40-character pieces, a
    // 95-character text goes as pieces 0, 1 and 2, holding 40, 40 and 15 characters.
    for (size_t p = 0; p == 0 || p < text.size(); p += piece) {
        query.ParamByName("NUMBER").SetAsInteger(static_cast<int>(p / piece));
        query.ParamByName("OBJID").SetAsInteger(0);
        query.ParamByName("XDATA").SetAsString(text.substr(p, piece));
        query.ParamByName("XTYPE").SetAsString("C");
        // Each piece is executed at once on the caller's statement; committing is left to the
        // caller.
        query.ExecQuery();
    }
}

void Tdm::SetVarObject(TIBSQL& query, int ownerID, int keyID, const std::string& varName, int objID)
{
    PrepareSetVar(query, ownerID, keyID, varName);
    query.ParamByName("OBJID").SetAsInteger(objID);
    query.ParamByName("XDATA").SetAsString("");
    // An object variable stores its id with empty data in piece 0.
    query.ParamByName("XTYPE").SetAsString("O");
    query.ExecQuery();
}

void Tdm::WriteSysTranslation(TIBSQL& query, const std::string& tableName, int id, const std::string& title,
                              const std::string& extra1, int langId)
{
    // A negative langId means the current language.
    const int lang = langId >= 0 ? langId : m_lang.ID();
    query.SetSQL("update KSN$TRANSLATE_SYS set TITLE=:TITLE, EXTRA1=:EXTRA1 where ID=" + std::to_string(id) +
                 " and LANGID=:LangID");
    query.ParamByName("LANGID").SetAsInteger(lang);
    query.ParamByName("TITLE").SetAsString(title);
    query.ParamByName("EXTRA1").SetAsString(extra1);
    query.ExecQuery();
    // An update that hit a row is enough; only when none was hit is a row inserted, carrying the
    // table name that the update leaves unchanged.
    if (query.RowsAffected() > 0)
        return;
    query.SetSQL("insert into KSN$TRANSLATE_SYS ( TABLE_NAME, ID, LANGID, TITLE, EXTRA1 ) values (:TABLE_NAME," +
                 std::to_string(id) + ",:LANGID,:TITLE,:EXTRA1)");
    query.ParamByName("LANGID").SetAsInteger(lang);
    query.ParamByName("TITLE").SetAsString(title);
    query.ParamByName("EXTRA1").SetAsString(extra1);
    query.ParamByName("TABLE_NAME").SetAsString(tableName);
    query.ExecQuery();
}

void Tdm::SaveSysTranslation(const std::string& tableName, int id, const std::string& title, const std::string& extra1,
                             int langId)
{
    // Runs on qeWrite inside whatever transaction trWrite holds; nothing here starts or commits
    // it.
    WriteSysTranslation(*qeWrite, tableName, id, title, extra1, langId);
}

void Tdm::UpdateTranslation(int objId, const std::string& title, int langId)
{
    qeWrite->SetSQL("execute procedure KSN$UPDATE_TRANSLATE (:OBJID,:LANGID,:TITLE)");
    qeWrite->ParamByName("OBJID").SetAsInteger(objId);
    // As above, a negative langId means the current language.
    qeWrite->ParamByName("LANGID").SetAsInteger(langId >= 0 ? langId : m_lang.ID());
    qeWrite->ParamByName("TITLE").SetAsString(title);
    qeWrite->ExecQuery();
}

void Tdm::AddReadCursor(TIBSQL* statement)
{
    // A statement is listed at most once.
    if (std::find(m_readCursors.begin(), m_readCursors.end(), statement) == m_readCursors.end())
        m_readCursors.push_back(statement);
}

void Tdm::RemoveReadCursor(TIBSQL* statement)
{
    // Removes every entry for the statement; a statement that is not listed is ignored.
    m_readCursors.erase(std::remove(m_readCursors.begin(), m_readCursors.end(), statement), m_readCursors.end());
}

void Tdm::tmCommitTimer()
{
    // Nothing happens until qeRead's SQL has changed since the last commit.
    if (!m_readSQLChanged || !trRead->InTransaction())
        return;
    // Any listed statement that is open on trRead puts the commit off to a later tick, so a fetch
    // in progress keeps its cursor.
    for (TIBSQL* s : m_readCursors)
        if (s->Open() && s->Transaction() == trRead.get())
            return;
    trRead->Commit();
    // The transaction restarts at once so reads always have one; the flag is cleared only after a
    // commit.
    trRead->StartTransaction();
    m_readSQLChanged = false;
}

TKsRegistry& Tdm::OpenSharedRegistry(std::unique_ptr<TKsRegistry>& registry, const char* key)
{
    // Built once, with the user known at that moment and the key created if missing; later calls
    // return the same object.
    if (!registry) {
        auto r = std::make_unique<TKsRegistry>(*this);
        r->SetUser(m_userName, m_userID);
        r->OpenKey(key, true);
        registry = std::move(r);
    }
    return *registry;
}

TKsRegistry& Tdm::WindowSizeRegistry() { return OpenSharedRegistry(m_windowSizeRegistry, "Window Size"); }
TKsRegistry& Tdm::DesignerRegistry() { return OpenSharedRegistry(m_designerRegistry, "Designer"); }

} // namespace orv::core
