/*
 * Checks the session object against a test database. The tests cover what Connect reads and
 * writes, how it picks the user and language, the ids it takes from generators, the translations
 * and variables it stores, and the metadata lists. They also cover the periodic commit of the read
 * transaction, the shared registries and administration rights. Most tests connect first and then
 * compare a session accessor with a direct query through the fixture's Scalar, ScalarInt and Exec
 * helpers. The session's writes are started and committed on trWrite before those queries look.
 * The last fixture repeats a connect on a dialect 1 database.
 */
#include "core/tests/SessionFixture.h"

#include "core/TKsRegistry.h"
#include "core/TTableSet.h"

#include "platform/base/Exception.h"
#include "platform/base/Guid.h"

using namespace orv::core;
using namespace orv::core::test;
using namespace orv::platform::base;
using namespace orv::platform::db;

namespace {

// A subquery giving the object id of the LANGUAGE name in the SYS name group at GID 0; AddLanguage
// splices it in as the new language's GID.
const char* const LanguageFolder = "(select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                                   "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE')";

} // namespace

class SessionDbTest : public SessionTest
{
protected:
    // A language with its code; its id.
    int AddLanguage(const std::string& code)
    {
        // ID is passed as 0 and the id is read back as the highest in KSN$LANGUAGE, so the result
        // is the new row's id only while that row has the highest id.
        Exec(std::string("insert into vl_language (ID, GID, LANG_CODE, TITLE, LANGID) values (0, ") + LanguageFolder +
             ", '" + code + "', '" + code + "', 0)");
        return ScalarInt("select max(ID) from KSN$LANGUAGE");
    }
};

TEST_F(SessionDbTest, ConnectReadsTheSession)
{
    session->Connect();
    EXPECT_TRUE(session->DB->Connected());
    // After Connect only the read transaction is open; writes start their own transaction on
    // trWrite.
    EXPECT_TRUE(session->trRead->InTransaction());
    EXPECT_FALSE(session->trWrite->InTransaction());
    EXPECT_EQ(session->UserName(), "SYSDBA");
    EXPECT_EQ(session->UserID(), ScalarInt("select ID from KSN$USER where Name = 'SYSDBA'"));
    EXPECT_NE(session->UserID(), 0);
    EXPECT_EQ(session->UserGID(), ScalarInt("select GID from KSN$USER where Name = 'SYSDBA'"));
    EXPECT_EQ(session->UserHomeId(), ScalarInt("select USER_HOME from KSN$USER where Name = 'SYSDBA'"));
    EXPECT_EQ(session->UserMenuId(), ScalarInt("select coalesce(USER_MENU, 0) from KSN$USER where Name = 'SYSDBA'"));
    EXPECT_EQ(session->AccountRootId(),
              ScalarInt("select o.ID from ksn$group g, ksn$obj o where g.group_master = 'ACCOUNT' and o.gid = 0 and "
                        "o.id = g.id"));
    EXPECT_NE(session->Registry(), nullptr);
    ASSERT_NE(session->Users(), nullptr);
    // AddUsers fills name and id pairs; the fixture database has SYSDBA as its one user.
    TNameIdList users;
    session->Users()->AddUsers(users);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].first, "SYSDBA");
    EXPECT_EQ(users[0].second, session->UserID());
    EXPECT_EQ(session->DB->SQLDialect(), 3);
}

TEST_F(SessionDbTest, DatabaseGuidIsWrittenOnce)
{
    // A fresh database has no GUID yet; the first Connect writes one.
    ASSERT_EQ(Scalar("select DBGUID from KSN$DATABASE"), "");
    session->Connect();
    const std::string guid = session->DBGUID();
    EXPECT_TRUE(IsGuidString(guid)) << guid;
    // Destroying the session leaves the GUID stored in KSN$DATABASE.
    session.reset();
    EXPECT_EQ(Scalar("select DBGUID from KSN$DATABASE"), guid);

    session = NewSession();
    session->Connect();
    // The second connect reads the stored GUID instead of writing a new one.
    EXPECT_EQ(session->DBGUID(), guid);
    EXPECT_EQ(Scalar("select DBGUID from KSN$DATABASE"), guid);
}

TEST_F(SessionDbTest, VersionOtherThanTheProgramsIsRefused)
{
    // Version 0.96 is not the program's, so Connect must throw, leave the database disconnected
    // and write no GUID.
    Exec("update KSN$DATABASE set VERSION = '0.96', TITLE = 'Books'");
    try {
        session->Connect();
        FAIL() << "connected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Incorrect Orvenda version 0.96");
    }
    EXPECT_FALSE(session->DB->Connected());
    EXPECT_EQ(Scalar("select DBGUID from KSN$DATABASE"), "");
}

TEST_F(SessionDbTest, UserWithoutRowIsTheGuest)
{
    Exec("grant OVM_PUBLIC to VISITOR");
    session->Connect(); // the installing user's first connect writes the GUID
    session = NewSession("VISITOR");
    session->DB->SetRoleName("OVM_PUBLIC");
    session->Connect();
    // VISITOR has no KSN$USER row, so the session keeps the login name but takes the id and home
    // of the GUEST row.
    EXPECT_EQ(session->UserName(), "VISITOR");
    EXPECT_EQ(session->UserID(), ScalarInt("select ID from KSN$USER where Name = 'GUEST'"));
    EXPECT_EQ(session->UserHomeId(), ScalarInt("select USER_HOME from KSN$USER where Name = 'GUEST'"));
}

TEST_F(SessionDbTest, LanguageFallsBackToTheDatabaseDefault)
{
    const int eng = AddLanguage("ENG");
    const int rus = AddLanguage("RUS");
    // SYSDBA has no language of its own yet, so the database default ENG becomes the session's
    // language.
    Exec("update KSN$DATABASE set DEFAULT_LANGUAGE = " + std::to_string(eng));
    {
        session->Connect();
        EXPECT_EQ(session->Lang().ID(), eng);
        EXPECT_EQ(session->Lang().ShortName(), "ENG");
        EXPECT_EQ(session->Lang().DefaultLangID(), eng);
        EXPECT_EQ(session->Lang().DefaultLangName(), "ENG");
        EXPECT_EQ(session->Lang().CurLang(), "ENG");
    }
    // A user language set afterwards wins over the default, which DefaultLangName still reports.
    Exec("update KSN$USER set USER_LANG = " + std::to_string(rus) + " where Name = 'SYSDBA'");
    session = NewSession();
    session->Connect();
    EXPECT_EQ(session->Lang().ID(), rus);
    EXPECT_EQ(session->Lang().ShortName(), "RUS");
    EXPECT_EQ(session->Lang().DefaultLangName(), "ENG");
    std::string s;
    session->GetLangIdText(s);
    EXPECT_EQ(s, std::to_string(rus));
}

TEST_F(SessionDbTest, IdsComeFromTheGenerators)
{
    session->Connect();
    const int a = session->NewObjectId();
    const int b = session->NewObjectId();
    // Each call takes the next generator value, so two calls in a row differ by one; the same
    // holds for system ids.
    EXPECT_EQ(b, a + 1);
    const int s1 = session->NewSystemId();
    EXPECT_EQ(session->NewSystemId(), s1 + 1);
    // Reading gen_obj with step 0 shows it has reached at least the last id handed out.
    EXPECT_GE(ScalarInt("select gen_id(gen_obj, 0) from RDB$DATABASE"), b);
    // The generator query is left closed after use.
    EXPECT_FALSE(session->qeGenID->Open());
}

TEST_F(SessionDbTest, TitlesAndTranslationsPerLanguage)
{
    const int eng = AddLanguage("ENG");
    const int rus = AddLanguage("RUS");
    Exec("update KSN$USER set USER_LANG = " + std::to_string(rus) + " where Name = 'SYSDBA'");
    session->Connect();

    // System titles: written in the asked language, else the session's.
    session->trWrite->StartTransaction();
    // A second save for the same id and language replaces the first, and -1 writes in the
    // session's language, RUS: two rows remain, ENG holding the later title and extra text.
    session->SaveSysTranslation("KSN$TABLE", 7001, "Tables", "x1", eng);
    session->SaveSysTranslation("KSN$TABLE", 7001, "\xD2\xE0\xE1\xEB\xE8\xF6\xFB", "", -1);
    session->SaveSysTranslation("KSN$TABLE", 7001, "Tables 2", "x2", eng);
    session->trWrite->Commit();
    EXPECT_EQ(ScalarInt("select count(*) from KSN$TRANSLATE_SYS where ID = 7001"), 2);
    EXPECT_EQ(Scalar("select TITLE || '/' || EXTRA1 from KSN$TRANSLATE_SYS where ID = 7001 and LANGID = " +
                     std::to_string(eng)),
              "Tables 2/x2");
    EXPECT_EQ(Scalar("select TITLE from KSN$TRANSLATE_SYS where ID = 7001 and LANGID = " + std::to_string(rus)),
              "\xD2\xE0\xE1\xEB\xE8\xF6\xFB");
    // The subquery reads titles in the session's language, RUS, matched on the given id expression
    // and aliased TT.
    EXPECT_EQ(session->SysTitleSelect("T.ID", "TT"),
              "(select TITLE from KSN$TRANSLATE_SYS where ID=T.ID and LangID=" + std::to_string(rus) + ") TT");

    // Object titles.
    const int home = session->UserHomeId();
    session->trWrite->StartTransaction();
    // -1 again means the session's language, so the RUS title is what GetObjectTitle returns.
    session->UpdateTranslation(home, "Home RU", -1);
    session->UpdateTranslation(home, "Home EN", eng);
    session->trWrite->Commit();
    std::string title;
    session->GetObjectTitle(home, title);
    EXPECT_EQ(title, "Home RU");
    // An id with no object yields an empty title.
    session->GetObjectTitle(-12345, title);
    EXPECT_EQ(title, "");

    TNameIdList children;
    // The children of home's parent group must include home itself.
    session->GetChildTitles(ScalarInt("select GID from KSN$OBJ where ID = " + std::to_string(home)), children);
    bool found = false;
    for (const auto& [name, id] : children)
        found = found || id == home;
    EXPECT_TRUE(found);
    // The shared read query is closed after these calls.
    EXPECT_FALSE(session->qeRead->Open());
}

TEST_F(SessionDbTest, VariablesAreWrittenThroughTheProcedure)
{
    session->Connect();
    const int user = session->UserID();
    session->trWrite->StartTransaction();
    session->SetVarText(*session->qeWrite, 0, user, "Greeting", "hello");
    session->SetVarObject(*session->qeWrite, 0, user, "Home", session->UserHomeId());
    session->trWrite->Commit();
    // A text value is stored with type C in front of its data; an object value goes into ObjID.
    EXPECT_EQ(Scalar("select xType || xData from KSN$VAR where OwnerID = 0 and UpVarName = 'GREETING'"), "Chello");
    EXPECT_EQ(ScalarInt("select ObjID from KSN$VAR where OwnerID = 0 and UpVarName = 'HOME'"), session->UserHomeId());

    // A text longer than a piece goes on in the pieces that follow; a shorter
    // one written later drops them.
    const std::string longText = std::string(40, 'a') + std::string(40, 'b') + "tail";
    const std::string pieces = "select list(Number || ':' || char_length(xData), ',') from (select Number, xData "
                               "from KSN$VAR where OwnerID = 0 and UpVarName = 'NOTE' order by Number)";
    // Pieces hold up to 40 characters: the 84-character text takes pieces 0, 1 and 2 of 40, 40 and
    // 4; the 40-character text fits piece 0 alone and drops the rest; 'short' leaves a 5-character
    // piece 0.
    for (const auto& [text, want] : {std::pair<std::string, std::string>{longText, "0:40,1:40,2:4"},
                                     {std::string(40, 'c'), "0:40"},
                                     {"short", "0:5"}}) {
        SCOPED_TRACE(want);
        session->trWrite->StartTransaction();
        session->SetVarText(*session->qeWrite, 0, user, "Note", text);
        session->trWrite->Commit();
        EXPECT_EQ(Scalar(pieces), want);
        // KSN$GetVar returns the pieces, and joined in Number order they give back the text
        // written.
        EXPECT_EQ(Scalar("select list(xData, '') from (select xData from KSN$GetVar(0, " + std::to_string(user) +
                         ", 'Note', 0) order by Number)"),
                  text);
    }

    session->trWrite->StartTransaction();
    // Setting an object value of 0 removes the variable's row.
    session->SetVarObject(*session->qeWrite, 0, user, "Home", 0);
    session->trWrite->Commit();
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR where OwnerID = 0 and UpVarName = 'HOME'"), 0);
}

TEST_F(SessionDbTest, MetadataLists)
{
    session->Connect();
    TStringList tables;
    // Without system tables the list keeps KSN$OBJ and leaves out V_OBJ and RDB$RELATIONS; with
    // them RDB$RELATIONS is included.
    session->GetTableNames(tables, false);
    EXPECT_GE(tables.IndexOf("KSN$OBJ"), 0);
    EXPECT_LT(tables.IndexOf("V_OBJ"), 0);
    EXPECT_LT(tables.IndexOf("RDB$RELATIONS"), 0);
    TStringList all;
    session->GetTableNames(all, true);
    EXPECT_GE(all.IndexOf("RDB$RELATIONS"), 0);

    TStringList fields;
    session->GetTableFieldNames("KSN$REGTREE", fields);
    EXPECT_EQ(fields.CommaText(), "GID,ID,NAME,UPNAME");

    // TableMissing reports true for V_OBJ as well as for a name that exists nowhere.
    EXPECT_FALSE(session->TableMissing(*session->qeRead, "KSN$OBJ"));
    EXPECT_TRUE(session->TableMissing(*session->qeRead, "V_OBJ"));
    EXPECT_TRUE(session->TableMissing(*session->qeRead, "NO_SUCH"));

    TTableConf* conf = session->TableSet().FindTable("KSN$REGTREE");
    EXPECT_EQ(session->FieldTypeName(conf, "ID"), "INTEGER");
    // Field names are matched as written: Id finds nothing and yields an empty type.
    EXPECT_EQ(session->FieldTypeName(conf, "Id"), "");
    EXPECT_EQ(session->FieldTypeName(conf, "NAME"), "VARCHAR");
    EXPECT_EQ(session->FieldTypeName(session->TableSet().FindTable("KSN$DATABASE"), "INSTDATE"), "TIMESTAMP");
}

TEST_F(SessionDbTest, FieldTypeNameKnowsTheWideAndNewTypes)
{
    // The table is created and listed in KSN$TABLE before Connect, so TableSet has it.
    Exec("create table T_TYPES (B boolean, T time, N numeric(18,2), I bigint)");
    Exec("insert into KSN$TABLE (TableName) values ('T_TYPES')");
    session->Connect();
    TTableConf* conf = session->TableSet().FindTable("T_TYPES");
    const std::pair<const char*, const char*> cases[] = {
        {"B", "BOOLEAN"}, {"T", "TIME"}, {"N", "BIGINT"}, {"I", "BIGINT"}};
    for (auto [field, name] : cases) {
        SCOPED_TRACE(field);
        EXPECT_EQ(session->FieldTypeName(conf, field), name);
    }
    // Amounts of a dialect 3 database are stored as BIGINT.
    EXPECT_EQ(session->FieldTypeName(session->TableSet().FindTable("DETAIL"), "XSUM"), "BIGINT");
}

TEST_F(SessionDbTest, PeriodicCommitRefreshesTheReadSnapshot)
{
    session->Connect();
    session->tmCommitTimer(); // the connect's own reads
    TIBSQL& q = *session->qeRead;
    q.SetSQL("select count(*) from KSN$REGTREE");
    q.ExecQuery();
    // The count is taken in the read snapshot before another connection adds a row.
    const int before = q.Fields(0).AsInteger();
    q.Close();
    Exec("insert into KSN$REGTREE (ID, GID, NAME) values (900001, 0, 'Fresh')");
    // The timer commits the read transaction, so the next query runs in a snapshot that sees the
    // new row.
    session->tmCommitTimer();
    EXPECT_FALSE(session->ReadSQLChanged());
    q.SetSQL("select count(*) from KSN$REGTREE");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), before + 1);
    q.Close();
}

TEST_F(SessionDbTest, SharedRegistriesOpenTheirKeysOnce)
{
    session->Connect();
    TKsRegistry& windows = session->WindowSizeRegistry();
    // Each call returns the same registry object.
    EXPECT_EQ(&windows, &session->WindowSizeRegistry());
    // The registry is already opened on the root-level WINDOW SIZE key.
    EXPECT_EQ(windows.CurrentKey(), ScalarInt("select ID from KSN$REGTREE where GID = 0 and UPNAME = 'WINDOW SIZE'"));
    windows.WriteString("Main", "10\\20\\300\\400\\0");
    TKsRegistry& designer = session->DesignerRegistry();
    EXPECT_NE(designer.CurrentKey(), windows.CurrentKey());
    // The designer registry sits on a different key, so Main written under Window Size is not read
    // from it.
    EXPECT_EQ(designer.ReadString("Main"), "");
    EXPECT_EQ(windows.ReadString("Main"), "10\\20\\300\\400\\0");
}

TEST_F(SessionDbTest, AdministrationRightsComeFromTheServersRoles)
{
    // Three logins with different grants: the admin role, the public role, and a direct update
    // right on KSN$TABLE.
    ExecSQL("grant OVM_ADMIN to BOSS");
    ExecSQL("grant OVM_PUBLIC to CLERK");
    ExecSQL("grant update on KSN$TABLE to MAINTAINER");
    struct Case
    {
        const char* user;
        const char* role;
        bool admin;
    } cases[] = {
        {"SYSDBA", "", true},
        {"BOSS", "OVM_ADMIN", true},
        {"BOSS", "", false},           // granted, but not the role of this login
        {"CLERK", "OVM_PUBLIC", false},
        {"CLERK", "OVM_ADMIN", false}, // a role never granted is not taken
        {"MAINTAINER", "", true},      // the right itself, given to the user
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.role);
        std::unique_ptr<TIBDatabase> db = Connect(c.user, c.role);
        // Rights follow the role the connection was opened with, or a right granted to the user
        // directly; SYSDBA has them with no role.
        EXPECT_EQ(HasAdministrationRights(*db), c.admin);
    }
}

class SessionDialect1Test : public SessionTest
{
protected:
    // Makes the fixture create and connect a dialect 1 database.
    int Dialect() const override { return 1; }
};

TEST_F(SessionDialect1Test, ConnectTakesTheDatabasesDialect)
{
    session->Connect();
    EXPECT_EQ(session->DB->SQLDialect(), 1);
    EXPECT_NE(session->UserID(), 0);
    TTableConf* conf = session->TableSet().FindTable("KSN$DATABASE");
    EXPECT_EQ(conf->FieldByName("INSTDATE")->FieldType, 35);
    // In dialect 1 the same INSTDATE field reports DATE, where dialect 3 reports TIMESTAMP.
    EXPECT_EQ(session->FieldTypeName(conf, "INSTDATE"), "DATE");
}
