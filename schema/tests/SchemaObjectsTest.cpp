/*
 * Checks that a freshly built database holds the expected user objects and seed rows. The name
 * sets below list what must exist for each object kind, and the Ledger sets add names that may
 * exist without being required. CheckObjectNames reads each kind from the rdb$ system tables,
 * trims the names with Names and compares them both ways with Missing, so a missing object and an
 * undeclared one both fail. It runs once against a dialect 3 fixture and once against a dialect 1
 * fixture. A third test reads the rows the schema seeds.
 */
#include "schema/testing/SchemaFixture.h"

#include <algorithm>
#include <set>

namespace orv::schema::test {
namespace {

// Tables that must exist. It already holds most ledger tables, so of LedgerTables only
// KSN$TRN_MERGE, KSN$TRN_NET and KSN$TRN_REBUILD are allowed without being required.
const std::set<std::string> Tables = {
    "KSN$RPS", "KSN$RPS_PROJ", "KSN$RPS_OBJ", "KSN$RPS_ITEM", "KSN$RPS_FUNC", "KSN$DATABASE", "KSN$IMAGE",
    "KSN$GROUP", "KSN$OBJ", "KSN$TABLE", "KSN$TABLEMASTER", "KSN$TABLESTYLE", "KSN$FIELDS", "KSN$OBJNOTE",
    "KSN$OBJDELETED", "KSN$OBJNAMEGROUP", "KSN$OBJNAME", "KSN$TABLETREE", "KSN$TABLELIST", "KSN$FILTER",
    "KSN$TABLEVIEW", "KSN$TABLEVIEW_CLASS", "KSN$TABLELINK", "KSN$LINKTYPE", "KSN$LINK", "KSN$ASSIGNMENT",
    "KSN$LANGUAGE", "KSN$TRANSLATE", "KSN$TRANSLATE_SYS", "KSN$USER", "KSN$SRT", "KSN$SRT$DATE",
    "KSN$FILTER_ITEM", "KSN$REGTREE", "KSN$VAR", "KSN$RPL_DATABASE", "KSN$RPL_GENERATOR", "KSN$RPL_OBJ",
    "KSN$REPORT", "KSN$REPORT_STORED", "KSN$CNG_TYPE", "CNG", "KSN$CURRENCY", "KSN$REFLECTION",
    "ACCOUNT", "DATERANGE", "DETAIL", "TRO", "TRN", "KSN$TRN", "KSN$TABLERULE", "KSN$OBJFLAG"};
// Made by the ledger part of the schema.
const std::set<std::string> LedgerTables = {"KSN$CNG_TYPE", "CNG", "KSN$CURRENCY", "KSN$REFLECTION", "ACCOUNT",
    "DATERANGE", "DETAIL", "TRO", "TRN", "KSN$TRN", "KSN$TABLERULE", "KSN$OBJFLAG", "KSN$TRN_MERGE", "KSN$TRN_NET",
    "KSN$TRN_REBUILD"};
// Views that must exist; together with LedgerViews they are also the only user views allowed.
const std::set<std::string> Views = {"VL_OBJ", "V_OBJ", "OBJ", "KSN$VL_FIELDS", "KSN$VL_TABLEVIEW_CLASS",
    "KSN$NAME", "KSN$VL_LINKTYPE", "VL_LANGUAGE", "KSN$VL_FILTER_ITEM", "KSN$VL_REPORT"};
// Allowed but not required: these names only widen the reverse check on views.
const std::set<std::string> LedgerViews = {"KSN$SUMTRN", "VL_CURRENCY", "VT_CURRENCYRATE", "VL_REFLECTION"};
// Procedures are checked one way only: each one must exist, but an extra procedure does not fail
// the test.
const std::set<std::string> Procedures = {"KSN$GETCLASSID", "KSN$CLASSTREE", "KSN$CLASSROOT", "KSN$SETVAR",
    "KSN$GETVAR", "KSN$UPDATE_TRANSLATE", "KSN$UPDATE_OBJNAME", "KSN$TABLETEST"};
// Functions must exist, and no user function outside this set may exist.
const std::set<std::string> Functions = {"ROUND", "IIF_FLOAT", "IIF_INT", "BIT_AND", "BIT_OR", "BIT_NOT",
    "MONITOR", "NVLI"};
const std::set<std::string> Generators = {"KSN$GEN_SYSTEM", "GEN_OBJ", "KSN$GEN_RPS", "KSN$GEN_RPS_PROJ",
    "KSN$GEN_OBJNOTE", "KSN$GEN_LINK", "KSN$GEN_RPL"};
// Allowed but not required, like LedgerViews.
const std::set<std::string> LedgerGenerators = {"KSN$GEN_CNG"};
const std::set<std::string> Exceptions = {"EX_MODI", "KSN$EX_READONLY", "EX$$RPS_DUPLICATECLASS"};
// Triggers, like procedures, are only required: an extra user trigger is not reported.
const std::set<std::string> Triggers = {
    "KSN$$RPS$BI", "KSN$$RPS$BU", "KSN$$RPS_OBJ$BI", "KSN$$RPS_OBJ$BU", "KSN$$RPS_PROJ$BI", "KSN$$RPS_PROJ$BU",
    "KSN$$RPS_ITEM$BI", "KSN$$RPS_FUNC$BI", "KSN$$RPS_FUNC$BU",
    "KSN$$NOBJ$BI", "KSN$$NOBJ$AI", "KSN$$NOBJ$BU", "KSN$$NOBJ$BD", "KSN$$NOBJ$AD", "KSN$$GROUP$BI",
    "KSN$$GROUP$AI", "KSN$$GROUP$BU", "KSN$$GROUP$AU", "KSN$$GROUP$BD", "KSN$$GROUP$AD", "KSN$$IMAGE$BI",
    "KSN$$OBJNAMEGROUP$BI", "KSN$$OBJNAME$BI", "KSN$$OBJNAME$BU", "KSN$$VL_OBJ$AI", "KSN$$VL_OBJ$AU",
    "KSN$$VL_OBJ$AD", "KSN$$VOBJ$AI", "KSN$$VOBJ$AU", "KSN$$VOBJ$AD", "KSN$KSN$LANGUAGE$BI",
    "KSN$$VL_LANGUAGE$AI", "KSN$$VL_LANGUAGE$AU", "KSN$$VL_LANGUAGE$AD",
    "KSN$$TABLEMASTER$BI", "KSN$$TABLEMASTER$BU", "KSN$$TABLEMASTER$AI", "KSN$$TABLEMASTER$AU",
    "KSN$$TABLETREE$BI", "KSN$$TABLETREE$BU", "KSN$$TABLETREE$AI", "KSN$$TABLETREE$AD", "KSN$$TABLELIST$AI",
    "KSN$$TABLELIST$AD", "KSN$$FIELDS$BI", "KSN$$FIELDS$AD", "KSN$$VL_FIELDS$AI", "KSN$$VL_FIELDS$AU",
    "KSN$$VL_FIELDS$AD", "KSN$$FILTER$AD", "KSN$$FILTER_ITEM$BI", "KSN$$FILTER_ITEM$BU", "KSN$$FILTER_ITEM$BD",
    "KSN$$VL_FILTER_ITEM$AI", "KSN$$VL_FILTER_ITEM$AU", "KSN$$VL_FILTER_ITEM$AD", "KSN$$TABLEVIEW$BI",
    "KSN$$TABLEVIEW$AI", "KSN$$TABLEVIEW$AD", "KSN$$TABLEVIEW_CLASS$BI", "KSN$$TABLEVIEW_CLASS$AI",
    "KSN$$TABLEVIEW_CLASS$AD", "KSN$$VL_TABLEVIEW_CLASS$AI", "KSN$$VL_TABLEVIEW_CLASS$AU",
    "KSN$$VL_TABLEVIEW_CLASS$AD", "KSN$$TABLELINK$BI",
    "KSN$ASSIGNMENT$BI", "KSN$ASSIGNMENT$AI", "KSN$ASSIGNMENT$BU", "KSN$ASSIGNMENT$AU", "KSN$ASSIGNMENT$AD",
    "KSN$VL_LINKTYPE$AI", "KSN$VL_LINKTYPE$AU", "KSN$VL_LINKTYPE$AD", "KSN$KSN$RPL_DATABASE$BI",
    "KSN$$RPL_GENERATOR$BI", "KSN$$RPL_GENERATOR$BU", "KSN$$VL_REPORT$AI", "KSN$$VL_REPORT$AU",
    "KSN$$VL_REPORT$AD",
    "KSN$$TABLERULE$BU", "KSN$$VAR$BI", "KSN$$VAR$BU", "KSN$$REGTREE$BI", "KSN$$REGTREE$BU", "KSN$$REGTREE$BD", "KSN$$USER$BI",
    "KSN$KSN$USER$BI", "KSN$$USER$AI", "KSN$$USER$BU"};

// Turns query rows into a set of names and cuts the trailing blanks that fixed-width system name
// columns carry, so 'TRO   ' compares equal to 'TRO'. For an all-blank row find_last_not_of gives
// npos, npos + 1 wraps to 0 and the whole string is erased. Duplicate rows fold into one entry.
std::set<std::string> Names(const std::vector<std::string>& rows)
{
    std::set<std::string> out;
    for (const std::string& r : rows) {
        std::string s = r;
        s.erase(s.find_last_not_of(' ') + 1);
        out.insert(s);
    }
    return out;
}

// Lists the names in expected that are absent from actual. std::set_difference needs both ranges
// sorted, which std::set provides, and its result comes out sorted, so a failing EXPECT_EQ against
// an empty vector prints exactly the offending names in order.
std::vector<std::string> Missing(const std::set<std::string>& expected, const std::set<std::string>& actual)
{
    std::vector<std::string> out;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(out));
    return out;
}

// a is taken by value, so the union is built on a copy and the const global sets stay untouched.
std::set<std::string> Join(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The fixture is a template parameter so the same checks serve both fixture classes; the only
// thing it needs is an accessible Rows.
template <class Fixture>
void CheckObjectNames(Fixture& t)
{
    // coalesce counts a null rdb$system_flag as a user object, and a null rdb$view_blr separates
    // tables from views, which share rdb$relations.
    const auto tables = Names(t.Rows("select rdb$relation_name from rdb$relations "
                                     "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
    const auto views = Names(t.Rows("select rdb$relation_name from rdb$relations "
                                    "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is not null"));
    const auto generators = Names(t.Rows("select rdb$generator_name from rdb$generators "
                                         "where coalesce(rdb$system_flag, 0) = 0"));
    // Unlike the other kinds, exceptions are read without a system-flag filter.
    const auto exceptions = Names(t.Rows("select rdb$exception_name from rdb$exceptions"));
    const auto functions = Names(t.Rows("select rdb$function_name from rdb$functions "
                                        "where coalesce(rdb$system_flag, 0) = 0"));
    const auto procedures = Names(t.Rows("select rdb$procedure_name from rdb$procedures "
                                         "where coalesce(rdb$system_flag, 0) = 0"));
    const auto triggers = Names(t.Rows("select rdb$trigger_name from rdb$triggers "
                                       "where coalesce(rdb$system_flag, 0) = 0"));

    // First direction: every declared name is present. Each EXPECT_EQ is non-fatal, so a single
    // run reports the gaps in every kind.
    EXPECT_EQ(std::vector<std::string>{}, Missing(Tables, tables));
    EXPECT_EQ(std::vector<std::string>{}, Missing(Views, views));
    EXPECT_EQ(std::vector<std::string>{}, Missing(Generators, generators));
    EXPECT_EQ(std::vector<std::string>{}, Missing(Exceptions, exceptions));
    EXPECT_EQ(std::vector<std::string>{}, Missing(Functions, functions));
    EXPECT_EQ(std::vector<std::string>{}, Missing(Procedures, procedures));
    EXPECT_EQ(std::vector<std::string>{}, Missing(Triggers, triggers));
    // Nothing the schema does not describe.
    EXPECT_EQ(std::vector<std::string>{}, Missing(tables, Join(Tables, LedgerTables)));
    EXPECT_EQ(std::vector<std::string>{}, Missing(views, Join(Views, LedgerViews)));
    EXPECT_EQ(std::vector<std::string>{}, Missing(generators, Join(Generators, LedgerGenerators)));
    // Exceptions and functions are compared against their own sets with no ledger extension, and
    // procedures and triggers get no reverse check at all.
    EXPECT_EQ(std::vector<std::string>{}, Missing(exceptions, Exceptions));
    EXPECT_EQ(std::vector<std::string>{}, Missing(functions, Functions));
}

// Brings Rows into the public section so the free template CheckObjectNames can call it through
// the fixture reference.
class SchemaObjects : public SchemaTest
{
public:
    using SchemaTest::Rows;
};
// Does the same for the dialect 1 fixture. It names SchemaTest::Rows, so the Rows it lifts is
// SchemaTest's.
class SchemaObjectsDialect1 : public SchemaDialect1Test
{
public:
    using SchemaTest::Rows;
};

TEST_F(SchemaObjects, DatabaseHoldsTheSchemaObjects)
{
    CheckObjectNames(*this);
    // A dialect 3 database cuts no dates to the day.
    EXPECT_EQ(0, IntValue("select count(*) from rdb$triggers where rdb$trigger_name like '%D1%' "
                          "and coalesce(rdb$system_flag, 0) = 0"));
}

TEST_F(SchemaObjectsDialect1, Dialect1DatabaseHoldsTheSchemaObjects)
{
    CheckObjectNames(*this);
    // Confirms through the monitoring table that the fixture really built a dialect 1 database, so
    // the shared checks above ran against one.
    EXPECT_EQ(1, IntValue("select mon$sql_dialect from mon$database"));
}

// Reads the seed rows of the default fixture. Several columns are joined with '|' into one string
// so that a single EXPECT_EQ compares them together.
TEST_F(SchemaTest, SeedRowsOfAFreshDatabase)
{
    EXPECT_EQ("0.95", Value("select Version from KSN$DATABASE"));
    EXPECT_EQ("", Value("select DBGUID from KSN$DATABASE"));
    EXPECT_EQ("MAIN|1", Value("select Name || '|' || ID from KSN$RPS"));
    // Object 1 stands for an empty level: name 'NULL', base title '***'.
    EXPECT_EQ("NULL|***", Value("select n.Name || '|' || t.Title from KSN$ObjName n join KSN$TRANSLATE t "
                                "on t.OBJID = n.ObjID and t.LANGID = 0 where n.ObjID = 1 and n.GroupID = 0"));
    // Language 0, read in language 0 through vl_language, carries the same '***' code as the base
    // title of object 1.
    EXPECT_EQ("***", Value("select LANG_CODE from vl_language where ID = 0 and LANGID = 0"));
    EXPECT_EQ("", Value("select TITLE from vl_language where ID = 0 and LANGID = 0"));

    // Lists every folder (o.FG = 1) that has a name in the 'SYS' name group at GID 0, along with
    // its base-language title and its parent's SYS name. The left join leaves pn.Name null for a
    // parent without such a name, and coalesce turns that into ROOT.
    const std::vector<std::string> folders = Rows(
        "select n.Name || '|' || t.Title || '|' || coalesce(pn.Name, 'ROOT') from KSN$ObjName n "
        "join KSN$ObjNameGroup s on s.ID = n.GroupID and s.GID = 0 and s.Name = 'SYS' "
        "join KSN$OBJ o on o.ID = n.ObjID join KSN$TRANSLATE t on t.OBJID = o.ID and t.LANGID = 0 "
        "left join KSN$ObjName pn on pn.ObjID = o.GID and pn.GroupID = s.ID where o.FG = 1 order by n.Name");
    // Sorted by name to match the query's order by. For example, LANGUAGE sits under
    // REFERENCE_DATA, which itself sits at ROOT.
    const std::vector<std::string> expected = {
        "ACCOUNT|Accounts|ROOT", "CURRENCY|Currency|ROOT", "CUSTOMER|Customer|ROOT",
        "DEPARTMENT|Departments|ROOT", "DOCUMENT|Documents|ROOT", "ITEM|Goods|ROOT",
        "LANGUAGE|Language|REFERENCE_DATA", "LINKDATABASE|Link Databases|SYSTEM_DATA",
        "REFERENCE_DATA|Reference books|ROOT", "REPORT|Reports|ROOT", "START_MENU|Start Menu|SYSTEM_DATA",
        "SYSTEM_DATA|System data|REFERENCE_DATA", "USER|System Users|ROOT", "USER_HOME|User Home|SYSTEM_DATA"};
    EXPECT_EQ(expected, folders);
    // The ACCOUNT folder's KSN$GROUP row names ACCOUNT as its GROUP_MASTER. The subquery pins the
    // lookup to the SYS name group, so a same-named entry in another group cannot match.
    EXPECT_EQ("ACCOUNT", Value("select g.GROUP_MASTER from KSN$GROUP g join KSN$ObjName n on n.ObjID = g.ID "
                               "where n.Name = 'ACCOUNT' and n.GroupID = (select ID from KSN$ObjNameGroup "
                               "where GID = 0 and Name = 'SYS')"));

    // The three root views keep their GUIDs and are shown by their folders.
    EXPECT_EQ((std::vector<std::string>{"{43E99544-929D-11D5-A87F-C958BF76817B}|USER|KSN$USER|USER",
                  "{BED7FBC7-8B83-11D5-A87F-444553540000}|LANGUAGE|VL_LANGUAGE|LANGUAGE",
                  "{FE4CA944-B14E-11D5-A87F-BAFA5866E2B0}|LINKDATABASE|KSN$RPL_DATABASE|LINKDATABASE"}),
        Rows("select v.ViewGUID || '|' || v.MasterName || '|' || v.TableName || '|' || n.Name "
             "from KSN$TABLEVIEW v join KSN$GROUP g on g.ViewID = v.ViewID join KSN$ObjName n on n.ObjID = g.ID "
             "order by v.ViewGUID"));

    // Two users, each with a home folder under 'USER_HOME' and the common menu.
    EXPECT_EQ((std::vector<std::string>{"GUEST|GUEST|START_MENU|USER", "SYSDBA|SYSDBA|START_MENU|USER"}),
        Rows("select u.Name || '|' || h.Title || '|' || m.Name || '|' || g.Name from KSN$USER u "
             "join KSN$TRANSLATE h on h.OBJID = u.User_Home and h.LANGID = 0 "
             "join KSN$OBJ ho on ho.ID = u.User_Home "
             "join KSN$ObjName hr on hr.ObjID = ho.GID and hr.Name = 'USER_HOME' "
             "join KSN$ObjName m on m.ObjID = u.User_Menu join KSN$ObjName g on g.ObjID = u.GID "
             "order by u.Name"));

    // KSN$USER is registered as visible (HIDE_TABLE 0), with ID and GID as its role columns,
    // trigger position 10 and the USER folder as its default group.
    EXPECT_EQ("KSN$USER|0|ID|GID|10|USER", Value(
        "select t.TableName || '|' || t.HIDE_TABLE || '|' || t.FIELD_ID || '|' || t.FIELD_GID || '|' || "
        "t.TRIGGER_POS || '|' || n.Name from KSN$TABLE t join KSN$ObjName n on n.ObjID = t.DEF_GROUP "
        "where t.TableName = 'KSN$USER'"));
    // Only the three tables behind the root views are unhidden.
    EXPECT_EQ((std::vector<std::string>{"KSN$RPL_DATABASE", "KSN$USER", "VL_LANGUAGE"}),
        Rows("select TableName from KSN$TABLE where HIDE_TABLE = 0 order by TableName"));
    // Total of registered rows, hidden ones included, so adding or dropping a registration changes
    // this count.
    EXPECT_EQ(53, IntValue("select count(*) from KSN$TABLE"));
    // V_OBJ is registered with KSN$OBJ as its source table.
    EXPECT_EQ("KSN$OBJ", Value("select SOURCE_TABLE from KSN$TABLE where TableName = 'V_OBJ'"));
    // No seeded object carries a UsDate other than 1900-01-01.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$OBJ where UsDate <> '1900-01-01'"));
    // Every registered name but the empty one is a table or view of the database.
    EXPECT_EQ(std::vector<std::string>{}, Rows("select TableName from KSN$TABLE t where TableName <> '' and not exists "
                                               "(select 1 from rdb$relations r where r.rdb$relation_name = t.TableName)"));
}

} // namespace
} // namespace orv::schema::test
