// A configuration travels from one database to another through a data
// file: exported from the sales database with a second master, views, view
// classes, a filter with per-user values and posting rules, and imported
// into a database that has the tables and objects but no configuration.

#include "config/exchange/ConfigExport.h"
#include "config/exchange/ConfigImport.h"
#include "config/exchange/DataExchange.h"
#include "config/exchange/tests/TwoDatabaseFixture.h"

#include "platform/os/Paths.h"
#include "platform/base/Exception.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace orv::config::test {
namespace {

using orv::core::TXMLNode;
using orv::platform::base::Exception;
using orv::platform::db::TIBDatabase;
using orv::platform::db::TIBSQL;
using orv::platform::db::TIBTransaction;

// The two GUIDs let the import tell the source database's DB element apart from the target's own.
const char* const SourceGUID = "{A0000000-0000-0000-0000-00000000000A}";
const char* const TargetGUID = "{B0000000-0000-0000-0000-00000000000B}";
// An SQL list of the tables under test, spliced into the NaturalKeys queries.
const char* const Tables = "('DOC', 'DOCLINE', 'DOCSERV', 'PURCH')";

class ConfigExchangeTest : public TwoDatabaseTest
{
protected:
    // Builds the sales database and gives it a known GUID. It then adds a second master,
    // sub-views, a style, a filter with per-user values and a view class, and rebuilds every
    // table's triggers so that the source posts as configured.
    void BuildSource()
    {
        BuildSales();
        // U1 is created before the extras run because the per-user KSN$VAR rows name it as {U1}.
        m_ids["U1"] = NewObject(0, false);
        ExecSQL(std::string("update KSN$DATABASE set DBGUID = '") + SourceGUID + "', TITLE = 'Source'");
        const char* extras[] = {
            // Ids written into rule texts cannot be mapped: the account is named instead.
            "update KSN$TableRule set DR = '(select ID from ACCOUNT where Name = ''COGS'')' where TableName = 'DOC' "
            "and NumRule = 3",
            // A second master with its own table and rule, and a view linked to the first master's view.
            "create table PURCH (ID integer, GID integer, FLAGS integer default 0, PDATE date, "
            "AMOUNT numeric(15,2))",
            "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_FLAGS, FIELD_DATE, Notes) values "
            "('PURCH', 'ID', 'GID', 'FLAGS', 'PDATE', 'Purchases of goods')",
            "insert into KSN$TableMaster (NAME, Title, TableName, Flags) values ('PURCH', 'Purchases', 'PURCH', 4)",
            "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, RuleDesc, xDate, xSum, ID_DR, ID_CR) "
            "values ({F}, 'PURCH', 1, 0, 'Stock from cash', '%PDATE', '%AMOUNT', {STOCK}, {CASH})",
            "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID, ViewName) values "
            "(910, 0, 'PURCH', 'PURCH', '{purch}', 'Purchases')",
            "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, LinkToView, ViewGUID, ViewName) values "
            "(911, 910, 'PURCH', 900, '{purch-link}', 'Sales here')",
            // Sub-views of the sales view: one with style, default group and class; one without GUID.
            "insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('SALES', 950, 'Wide')",
            "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID, ViewName, ViewPos, "
            "StyleID, DEFAULT_GROUP, FIELD_REFOBJ) values (901, 900, 'SALES', 'DOCLINE', '{sales-lines}', "
            "'Lines', 1, 950, {F}, 'DOCID')",
            "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewName, ViewPos, ViewGUID) "
            "values (902, 900, 'SALES', 'DOCSERV', 'Plain', 2, '{plain}')",
            "insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title) values ('KSN$TABLEVIEW', 901, 0, "
            "'Document lines')",
            // A filter with items and values of every user and of one user, one of them longer than a piece.
            "insert into KSN$FILTER (ID, TableName, FilterGUID) values (970, 'DOC', '{filter-1}')",
            "insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title, Extra1) values ('KSN$FILTER', 970, 0, "
            "'Document filter', 'TDocFilter')",
            "insert into KSN$FILTER_ITEM (ID, FilterID, VarPosition, SourceName, VarType, xOperator, FieldName, "
            "TableAlias, FLAGS) values (971, 970, 1, 'Amount', 'N', '>=', 'AMOUNT', 'D', 2)",
            "insert into KSN$FILTER_ITEM (ID, FilterID, VarPosition, SourceName, VarType, xOperator, FieldName, "
            "TableAlias, GID) values (972, 970, 2, 'Folder', 'O', '=', 'GID', 'D', {F})",
            "insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title) values ('KSN$FILTER_ITEM', 972, 0, "
            "'Folder')",
            "insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xType, xData, ObjID) values "
            "(970, 0, 'Amount', 'AMOUNT', 0, 'N', '100', 0)",
            "insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xType, xData, ObjID) values "
            "(970, {U1}, 'Amount', 'AMOUNT', 0, 'C', '1234567890123456789012345678901234567890', 0)",
            "insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xType, xData, ObjID) values "
            "(970, {U1}, 'Amount', 'AMOUNT', 1, 'C', 'and the rest', 0)",
            "insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xType, xData, ObjID) values "
            "(970, 0, 'Folder', 'FOLDER', 0, 'O', '', {G1})",
            // A class of the lines view that uses the filter.
            "insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, Name, STYLEID, FilterID, ClassGUID) "
            "values (960, 901, 1, 'E', 'LineForm', 950, 970, '{class-1}')",
            "insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title, Extra1) values ('KSN$TABLEVIEW_CLASS', "
            "960, 0, 'Line form', 'TLineForm')",
        };
        for (const char* sql : extras)
            ExecSQL(Sub(sql));
        // The source's own generated triggers exist before export, so the posting scenario has
        // something to compare against.
        for (const char* table : {"DOC", "DOCLINE", "DOCSERV", "PURCH"})
            Rebuild(table);
    }

    // Exports both masters into a file in a temporary folder and returns its text. Each class name
    // the exporter reports is added to classes when a set is given.
    std::string Export(std::set<std::string>* classes = nullptr)
    {
        TDataFile file;
        platform::db::test::TTempFolder folder;
        file.OpenDataFile(folder.ProgramFile("export.xml"));
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TConfigExporter exporter(file, tr);
        exporter.OnExportClass = [classes](const std::string& name) {
            if (classes)
                classes->insert(name);
        };
        exporter.ExportTableMaster("SALES");
        exporter.ExportTableMaster("PURCH");
        tr.Commit();
        return file.SaveToString();
    }

    // A fresh database with the tables and the objects (under other ids),
    // linked to the source's objects as an object import leaves them.
    void OpenTarget()
    {
        // Keeps the source ids, because NaturalKeys and the links below need both sets of ids.
        m_sourceIds = m_ids;
        TwoDatabaseTest::OpenTarget("target.fdb");
        UseDatabase(m_target.get());
        m_ids.clear();
        // Five throwaway objects shift the target's ids away from the source's, so an id that is
        // not mapped cannot pass as correct.
        for (int i = 0; i < 5; ++i)
            NewObject(0, false);
        BuildObjects();
        ExecSQL("create table PURCH (ID integer, GID integer, FLAGS integer default 0, PDATE date, "
                "AMOUNT numeric(15,2))");
        m_ids["U1"] = NewObject(0, false);
        ExecSQL(std::string("update KSN$DATABASE set DBGUID = '") + TargetGUID + "', TITLE = 'Target'");
        // The source becomes a known replication database, with its ID left null so that the
        // database fills it in. It is read back below, so there must be exactly one row.
        ExecSQL(std::string("insert into KSN$RPL_DATABASE (ID, GID, Title, DBGUID) values (null, 0, 'Source', '") +
                SourceGUID + "')");
        const int db = IntValue("select ID from KSN$RPL_DATABASE");
        // Generator 500 named GEN_OBJ is what TdmImp::FindDatabase finds for the source GUID.
        // Every source id is then mapped through DBGEN 500.
        ExecSQL("insert into KSN$RPL_GENERATOR (DB, ID, NAME) values (" + std::to_string(db) + ", 500, 'GEN_OBJ')");
        // Links every named source object to the target object of the same name, as an object
        // import would. at() throws if the target lacks a name.
        for (const auto& [name, id] : m_sourceIds)
            ExecSQL("insert into KSN$RPL_OBJ (DBGEN, OBJID, OBJGROUP, DBOBJID) values (500, " +
                    std::to_string(m_ids.at(name)) + ", 0, " + std::to_string(id) + ")");
    }

    // Runs a configuration import with the config sections, a DATABASE section whose handler does
    // nothing, and a "Tables Tree" handler at priority 50. log, changedConfs and confirm are
    // optional. A non-empty path makes the file come from disk, so that messages can name it.
    void Import(const std::string& text, bool trust, std::vector<std::string>* log = nullptr,
                std::vector<std::string>* changedConfs = nullptr,
                std::function<bool(const std::vector<TTrustedChange>&)> confirm = {}, const std::string& path = {})
    {
        TSectionRegistry registry;
        RegisterConfigSections(registry);
        registry.Register("DATABASE", 0, [](TImportRun&, const std::string&, TXMLNode*) {});
        // The folder's definition (its view) comes with the folder in the
        // objects' pass, between the two configuration passes.
        registry.Register("Tables Tree", 50, [this](TImportRun& run, const std::string&, TXMLNode*) {
            TIBSQL q(run.Transaction().DefaultDatabase(), &run.Transaction());
            // Points folder F at the view with GUID {sales}, so that the folder's texts have a
            // view and tables to land in.
            q.SetSQL(Sub("update KSN$GROUP set ViewID = (select ViewID from KSN$TABLEVIEW where ViewGUID = "
                         "'{sales}') where ID = {F}"));
            q.ExecQuery();
        });
        TDataFile file;
        file.OnLog = [log](const std::string& line, bool) {
            if (log)
                log->push_back(line);
        };
        file.OnTableConfChanged = [changedConfs](const std::string& table) {
            if (changedConfs)
                changedConfs->push_back(table);
        };
        if (path.empty()) {
            file.OpenDataText(text);
        } else {
            // path is the program's name of the file, as the data file takes it.
            std::ofstream(platform::os::NativePath(path), std::ios::binary | std::ios::trunc) << text;
            file.OpenDataFile(path);
        }
        TImportOptions options;
        options.TrustConfiguration = trust;
        options.ConfirmTrust = std::move(confirm);
        file.ImportData(Current(), options, false, registry);
    }

    // The configuration with object ids replaced by names and row ids by
    // natural keys, sorted.
    std::vector<std::string> NaturalKeys()
    {
        // Maps each object id, as text, to its name. "0" stays "0" and a null cell becomes "-", so
        // rows of both databases compare by names alone.
        std::map<std::string, std::string> names{{"0", "0"}, {"<null>", "-"}};
        for (const auto& [name, id] : m_ids)
            names[std::to_string(id)] = name;
        const std::string in = Tables;
        // Each query is paired with the zero-based positions of its object-id columns. For
        // example, {16} is DEF_GROUP, the seventeenth column of the KSN$TABLE query. Row ids are
        // replaced by parent names, GUIDs and style names inside the SQL.
        const std::pair<std::string, std::vector<int>> queries[] = {
            {"select TableName, HIDE_TABLE, FLAGS, FIELD_ID, FIELD_GID, FIELD_FLAGS, FIELD_DATE, FIELD_NUMBER, "
             "FIELD_ITEMID, FIELD_LANGID, ITEM_GENERATOR, TRIGGER_POS, CalcText, ObjText, Notes, SOURCE_TABLE, "
             "DEF_GROUP from KSN$TABLE where TableName in " + in, {16}},
            {"select TableName, FieldName, FieldMode, Number, FieldLen, FieldDec, xType, FLAGS, Name_Space, GID "
             "from KSN$FIELDS where TableName in " + in, {9}},
            {"select NAME, TITLE, TableName, FLAGS, Notes from KSN$TABLEMASTER where NAME in ('SALES', 'PURCH')", {}},
            {"select TableName, ParentName, FIELD_REFOBJ, FLAGS, Notes from KSN$TABLETREE where ParentName in " + in,
             {}},
            {"select MASTERNAME, STYLENAME from KSN$TABLESTYLE where MASTERNAME in ('SALES', 'PURCH')", {}},
            {"select v.MasterName, coalesce((select ViewName from KSN$TABLEVIEW where ViewID = v.ParentView), '-'), "
             "v.ViewName, v.ViewPos, v.TableName, v.FIELD_REFOBJ, iif(v.ViewName = 'Plain', '', v.ViewGUID), "
             "(select ViewGUID from KSN$TABLEVIEW where ViewID = v.LinkToView), "
             "(select STYLENAME from KSN$TABLESTYLE where ID = v.StyleID), v.DEFAULT_GROUP, "
             "(select Title from KSN$TRANSLATE_SYS where ID = v.ViewID and LANGID = 0) "
             "from KSN$TABLEVIEW v where v.MasterName in ('SALES', 'PURCH')", {9}},
            {"select v.ViewGUID, c.ItemPos, c.ClassMode, c.Name, c.ClassGUID, f.FilterGUID, s.STYLENAME, t.Title, "
             "t.Extra1 from KSN$TABLEVIEW_CLASS c join KSN$TABLEVIEW v on v.ViewID = c.ViewID left join KSN$FILTER f "
             "on f.ID = c.FilterID left join KSN$TABLESTYLE s on s.ID = c.StyleID left join KSN$TRANSLATE_SYS t on "
             "t.ID = c.ID and t.LANGID = 0", {}},
            {"select f.FilterGUID, f.TableName, t.Title, t.Extra1 from KSN$FILTER f left join KSN$TRANSLATE_SYS t "
             "on t.ID = f.ID where f.TableName in " + in, {}},
            {"select f.FilterGUID, i.VarPosition, i.SourceName, i.FLAGS, i.VarType, i.xOperator, i.FieldName, "
             "i.TableAlias, i.GID, t.Title from KSN$FILTER_ITEM i join KSN$FILTER f on f.ID = i.FilterID left join "
             "KSN$TRANSLATE_SYS t on t.ID = i.ID", {8}},
            {"select f.FilterGUID, v.KeyID, v.VarName, v.Number, v.xType, v.xData, v.ObjID from KSN$VAR v join "
             "KSN$FILTER f on f.ID = v.OwnerID", {1, 6}},
            {"select TableName, NumRule, GID, Is_Disable, RuleDesc, RuleValid, xDate, xSum, DR, ID_DR, OD1, ID_OD1, "
             "CR, ID_CR, OC1, ID_OC1, QC1 from KSN$TABLERULE where TableName in " + in, {2, 9, 11, 13, 15}},
        };
        std::vector<std::string> out;
        for (const auto& [sql, idColumns] : queries)
            for (const std::string& row : Rows(sql)) {
                std::vector<std::string> cells;
                std::stringstream ss(row);
                for (std::string cell; std::getline(ss, cell, '|');)
                    cells.push_back(cell);
                std::string line;
                for (size_t i = 0; i < cells.size(); ++i) {
                    std::string cell = cells[i];
                    if (std::find(idColumns.begin(), idColumns.end(), static_cast<int>(i)) != idColumns.end()) {
                        const auto n = names.find(cell);
                        // An id with no name is kept visible as "#id", so a mapping that failed
                        // shows up in the comparison.
                        cell = n == names.end() ? "#" + cell : n->second;
                    }
                    line += (i ? "|" : "") + cell;
                }
                out.push_back(line);
            }
        // Sorting makes the result independent of row order and insertion ids.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every row of the configuration tables and the generated triggers, ids
    // and dates included.
    std::vector<std::string> RawState()
    {
        std::vector<std::string> out;
        for (const char* sql :
             {"select * from KSN$TABLE order by TableName", "select * from KSN$FIELDS order by ID",
              "select * from KSN$TABLEMASTER order by NAME", "select * from KSN$TABLETREE order by 1, 2",
              "select * from KSN$TABLESTYLE order by ID", "select * from KSN$TABLEVIEW order by ViewID",
              "select * from KSN$TABLEVIEW_CLASS order by ID", "select * from KSN$FILTER order by ID",
              "select * from KSN$FILTER_ITEM order by ID", "select * from KSN$VAR order by 1, 2, 4, 6",
              "select * from KSN$TABLERULE order by 1, 2, 3", "select * from KSN$TRANSLATE_SYS order by 2, 3",
              "select RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$SYSTEM_FLAG = 0 order by 1"})
            for (const std::string& row : Rows(sql))
                out.push_back(row);
        return out;
    }

    std::map<std::string, int> m_sourceIds;
};

TEST_P(ConfigExchangeTest, AConfigurationArrivesWholeAndPostsAsAtHome)
{
    BuildSource();
    std::set<std::string> classes;
    std::string text = Export(&classes);
    // Files of older exporters carry views without GUID.
    const std::string guid = " GUID=\"{plain}\"";
    ASSERT_NE(text.find(guid), std::string::npos);
    text.erase(text.find(guid), guid.size());
    // The expected set is the class names as the exporter reports them to OnExportClass.
    EXPECT_EQ(classes, (std::set<std::string>{"TDOCFILTER", "TLineForm"}));
    const std::vector<std::string> source = NaturalKeys();

    OpenTarget();
    std::vector<std::string> log, confs;
    // A trusted import must reproduce the source's natural keys and report every table whose
    // configuration changed.
    Import(text, true, &log, &confs);
    EXPECT_EQ(NaturalKeys(), source);
    std::sort(confs.begin(), confs.end());
    EXPECT_EQ(confs, (std::vector<std::string>{"DOC", "DOCLINE", "DOCSERV", "PURCH"}));
    // Every trigger text the file brought in is in the log.
    const auto logged = [&log](const std::string& part) {
        return std::any_of(log.begin(), log.end(), [&part](const std::string& l) { return l.find(part) != l.npos; });
    };
    EXPECT_TRUE(logged("DOC.CALCTEXT")) << ::testing::PrintToString(log);
    EXPECT_TRUE(logged("Posting rule 3 of table DOC RuleValid"));

    // The same file again changes nothing, and needs no trust for that.
    const std::vector<std::string> before = RawState();
    confs.clear();
    // An untrusted import of the same file succeeds because nothing would change, and it reports
    // no changed configuration.
    Import(text, false, nullptr, &confs);
    EXPECT_EQ(RawState(), before);
    EXPECT_EQ(confs, std::vector<std::string>{});

    RunPostingScenario();
}

TEST_P(ConfigExchangeTest, TriggerTextsNeedTheTrustSwitch)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    const std::vector<std::string> before = RawState();
    try {
        // The file carries trigger texts, so an untrusted import must refuse before writing
        // anything.
        Import(text, false);
        FAIL() << "imported";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("trusted configuration"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(RawState(), before);
}

// Which class a view runs is code that runs here: a plain file can neither
// give a view class another class or another role (the actions class), nor
// add a class to a view; a trusted one can.
TEST_P(ConfigExchangeTest, WhichClassAViewRunsNeedsTheTrustSwitch)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    Import(text, true);
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Edits;
        const char* After;
    };
    // The edits accumulate in edited. After the second case the mode stays A, so the class added
    // in the third case also reads "A|TOther", which the query finds as the highest ItemPos.
    const TCase cases[] = {
        {"another class", {{"EXTRA1=\"TLineForm\"", "EXTRA1=\"TOther\""}}, "E|TOther"},
        {"the actions class", {{"MODE=\"E\"", "MODE=\"A\""}}, "A|TOther"},
        {"a new class",
         {{"GUID=\"{class-1}\"", "GUID=\"{class-2}\""}, {"<VIEW_CLASS POS=\"1\" NAME=\"LineForm\"", "<VIEW_CLASS POS=\"5\" NAME=\"New\""}},
         "A|TOther"},
    };
    std::string edited = text;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [from, to] : c.Edits) {
            const size_t at = edited.find(from);
            ASSERT_NE(std::string::npos, at) << from << "\n" << edited;
            edited.replace(at, from.size(), to);
        }
        const std::vector<std::string> before = RawState();
        try {
            // Each edit is first refused without trust, with RawState unchanged. It is then
            // accepted with trust, which sets the state for the next case.
            Import(edited, false);
            ADD_FAILURE() << "imported";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("trusted configuration"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("view class"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(RawState(), before);
        Import(edited, true);
        EXPECT_EQ(c.After, Value("select first 1 c.ClassMode || '|' || t.Extra1 from KSN$TABLEVIEW_CLASS c join "
                                 "KSN$TRANSLATE_SYS t on t.ID = c.ID and t.LANGID = 0 order by c.ItemPos desc"));
    }
}

// A filter's visual class runs as a view class does: a file that changes
// it lands only as a trusted configuration.
TEST_P(ConfigExchangeTest, WhichClassAFilterRunsNeedsTheTrustSwitch)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    Import(text, true);
    std::string edited = text;
    const size_t at = edited.find("EXTRA1=\"TDocFilter\"");
    ASSERT_NE(std::string::npos, at) << edited;
    // 19 is the length of EXTRA1="TDocFilter".
    edited.replace(at, 19, "EXTRA1=\"TOther\"");
    const std::vector<std::string> before = RawState();
    try {
        Import(edited, false);
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("trusted configuration"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("{filter-1}"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(RawState(), before);
    Import(edited, true);
    EXPECT_EQ("TOther", Value("select t.Extra1 from KSN$TRANSLATE_SYS t join KSN$FILTER f on f.ID = t.ID where "
                              "f.FilterGUID = '{filter-1}' and t.LANGID = 0"));
}

// A table of a file that does not say whether it is hidden is registered
// visible, as the column's default has it.
TEST_P(ConfigExchangeTest, ATableWithoutItsHiddenFlagIsRegisteredVisible)
{
    BuildSource();
    std::string text = Export();
    // 15 is the length of the text HIDE_TABLE="0" with its leading space. The loop removes every
    // occurrence.
    for (size_t at; (at = text.find(" HIDE_TABLE=\"0\"")) != std::string::npos;)
        text.erase(at, 15);
    OpenTarget();
    Import(text, true);
    EXPECT_EQ("0", Value("select HIDE_TABLE from KSN$TABLE where TableName = 'PURCH'"));
}

// A master is found by its upper-cased name, as it is stored: a file that
// names it in small letters updates it.
TEST_P(ConfigExchangeTest, AMasterNamedInSmallLettersIsTheStoredOne)
{
    BuildSource();
    std::string text = Export();
    OpenTarget();
    Import(text, true);
    const std::string sent = "<MASTER TITLE=\"Purchases\" NAME=\"PURCH\"";
    const size_t at = text.find(sent);
    ASSERT_NE(std::string::npos, at) << text;
    // The master is sent with a lower-case name and a new title, and it must update the stored
    // PURCH row rather than add a row.
    text.replace(at, sent.size(), "<MASTER TITLE=\"Bought\" NAME=\"purch\"");
    Import(text, true);
    EXPECT_EQ((std::vector<std::string>{"PURCH|Bought"}),
              Rows("select NAME, TITLE from KSN$TABLEMASTER where upper(NAME) = 'PURCH'"));
}

// A class of the file with a GUID of its own is not the local class that
// stands at its place: that one keeps its name and title.
TEST_P(ConfigExchangeTest, AClassWithItsOwnGUIDDoesNotTakeAnotherOnesPlace)
{
    BuildSource();
    std::string text = Export();
    OpenTarget();
    Import(text, true);
    // The class keeps its mode and position but gets another GUID, name and title. The local class
    // must stay as it is, and the log must explain why.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"GUID=\"{class-1}\"", "GUID=\"{other}\""},
             {"NAME=\"LineForm\"", "NAME=\"Other\""},
             {"TITLE=\"Line form\"", "TITLE=\"Other title\""}}) {
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from << "\n" << text;
        text.replace(at, from.size(), to);
    }
    std::vector<std::string> log;
    Import(text, true, &log);
    EXPECT_EQ((std::vector<std::string>{"LineForm|{class-1}|Line form|TLineForm"}),
              Rows("select c.Name, c.ClassGUID, t.Title, t.Extra1 from KSN$TABLEVIEW_CLASS c left join "
                   "KSN$TRANSLATE_SYS t on t.ID = c.ID and t.LANGID = 0"));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("The view class \"Other\" {other} of master SALES is not imported: its place (mode E, position 1) "
                      "holds another class here.") != l.npos;
    })) << ::testing::PrintToString(log);
}

// A rebuild list naming a view or a table this database does not have is
// no reason to refuse the import: each is passed over with a warning, and
// the tables that have triggers get them.
TEST_P(ConfigExchangeTest, ViewsAndUnknownTablesAreLeftOutOfTheRebuild)
{
    BuildSource();
    std::string text = Export();
    OpenTarget();
    // VDOC exists only in the target. Masters and TABLECONFs for VDOC and for the missing NOSUCH
    // are inserted right after their section openings.
    ExecSQL("create view VDOC as select * from DOC");
    const std::string section = "<DATA_SECTION NAME=\"Tables Tree\">";
    const size_t at = text.find(section);
    ASSERT_NE(std::string::npos, at) << text;
    text.insert(at + section.size(), "<MASTER NAME=\"OVERVIEW\" TITLE=\"Overview\" TABLENAME=\"VDOC\" />"
                                     "<MASTER NAME=\"GONE\" TITLE=\"Gone\" TABLENAME=\"NOSUCH\" />");
    const std::string tables = "<DATA_SECTION NAME=\"Tables Config\">";
    const size_t confs = text.find(tables);
    ASSERT_NE(std::string::npos, confs) << text;
    text.insert(confs + tables.size(), "<TABLECONF NAME=\"VDOC\" HIDE_TABLE=\"0\" TABLEFLAGS=\"0\" TRIGGER_POS=\"0\" ID=\"ID\" />"
                                       "<TABLECONF NAME=\"NOSUCH\" HIDE_TABLE=\"0\" TABLEFLAGS=\"0\" TRIGGER_POS=\"0\" ID=\"ID\" />");
    std::vector<std::string> log;
    Import(text, true, &log);
    std::string all;
    for (const std::string& line : log)
        all += line + "\n";
    for (const char* table : {"VDOC", "NOSUCH"})
        EXPECT_NE(std::string::npos,
                  all.find(std::string("-- TABLE : ") + table + "\r\nAutomated triggers for a views are not allowed.\n"))
            << all;
    // Both masters are still registered, although neither table gets triggers.
    EXPECT_EQ((std::vector<std::string>{"GONE|NOSUCH", "OVERVIEW|VDOC"}),
              Rows("select NAME, TABLENAME from KSN$TABLEMASTER where NAME in ('GONE', 'OVERVIEW') order by NAME"));
    EXPECT_FALSE(TriggerSources("DOC").empty());
}

// A name longer than its column is refused with a message that names the
// file, the element and the column; a filter item on a column that its
// table does not have is reported with the filter and the column.
TEST_P(ConfigExchangeTest, RefusalsNameTheFileTheElementAndTheColumn)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    // Import writes the file at this program path, so each refusal can be checked for the file
    // name.
    const std::string path = m_targetFolder->ProgramFile("config.xml");
    const std::string longName(200, 'x');
    struct TCase
    {
        const char* Name;
        std::string From, To, Message;
    };
    // Each case lengthens a different value to 200 characters, one past any size the messages
    // expect. The refusal must name the column and its table.
    const TCase cases[] = {
        {"view name", "NAME=\"Lines\"", "NAME=\"" + longName + "\"",
         "has 200 characters; column VIEWNAME of KSN$TABLEVIEW holds"},
        {"master title", "TITLE=\"Purchases\"", "TITLE=\"" + longName + "\"",
         "has 200 characters; column TITLE of KSN$TABLEMASTER holds"},
        {"filter title", "TITLE=\"Document filter\"", "TITLE=\"" + longName + "\"",
         "has 200 characters; column TITLE of KSN$TRANSLATE_SYS holds"},
        {"filter source name", "SOURCENAME=\"Amount\"", "SOURCENAME=\"" + longName + "\"",
         "has 200 characters; column SOURCENAME of KSN$FILTER_ITEM holds"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string edited = text;
        const size_t at = edited.find(c.From);
        ASSERT_NE(std::string::npos, at) << edited;
        edited.replace(at, c.From.size(), c.To);
        const std::vector<std::string> before = RawState();
        try {
            Import(edited, true, nullptr, nullptr, {}, path);
            ADD_FAILURE() << "imported";
        } catch (const Exception& e) {
            EXPECT_NE(std::string::npos, e.Message().find(c.Message)) << e.Message();
            EXPECT_NE(std::string::npos, e.Message().find("file \"" + path + "\"")) << e.Message();
            // The element named is either a master or the filter, depending on where the long
            // value sits.
            EXPECT_TRUE(e.Message().find("MASTER \"") != std::string::npos ||
                        e.Message().find("FILTER {filter-1}") != std::string::npos)
                << e.Message();
        }
        EXPECT_EQ(RawState(), before);
    }

    std::string edited = text;
    // 18 is the length of FIELDNAME="AMOUNT". An unknown column is only logged; the import goes
    // on.
    edited.replace(edited.find("FIELDNAME=\"AMOUNT\""), 18, "FIELDNAME=\"NOSUCH\"");
    std::vector<std::string> log;
    Import(edited, true, &log, nullptr, {}, path);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
        return l.find("Filter {filter-1} of table DOC: item \"Amount\" names column NOSUCH, which the table does not "
                      "have here (file \"" + path + "\").") != l.npos;
    })) << ::testing::PrintToString(log);
}

// Asked first, the import lists every text the trusted import would log,
// writes nothing when refused, and lands as the trusted import does.
TEST_P(ConfigExchangeTest, ConfirmedImportListsFirstAndLandsAsTrusted)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    const std::vector<std::string> before = RawState();
    std::vector<std::string> listed, log;
    // Builds a confirm callback that records the text of every listed change and returns answer.
    const auto ask = [&listed](bool answer) {
        return [&listed, answer](const std::vector<TTrustedChange>& changes) {
            listed.clear();
            for (const TTrustedChange& c : changes)
                listed.push_back(TrustedChangeText(c));
            return answer;
        };
    };
    // A refusal aborts with nothing written, and the log holds only the file line and the
    // cancellation line.
    EXPECT_THROW(Import(text, false, &log, nullptr, ask(false)), platform::base::EAbort);
    EXPECT_EQ(RawState(), before);
    EXPECT_EQ(log, (std::vector<std::string>{"File ", "The import was cancelled; nothing was changed."}));
    ASSERT_FALSE(listed.empty());

    log.clear();
    std::vector<std::string> confs;
    // Once confirmed, the trusted lines in the log must match what was listed, so the question
    // shows exactly what the import does.
    Import(text, false, &log, &confs, ask(true));
    std::vector<std::string> logged;
    for (const std::string& line : log)
        if (line.rfind("Trigger text ", 0) == 0 || line.rfind("View class ", 0) == 0)
            logged.push_back(line);
    std::sort(logged.begin(), logged.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(logged, listed);
    std::sort(confs.begin(), confs.end());
    EXPECT_EQ(confs, (std::vector<std::string>{"DOC", "DOCLINE", "DOCSERV", "PURCH"}));
    RunPostingScenario();

    // Nothing left to trust: no question, nothing changed.
    const std::vector<std::string> after = RawState();
    // The callback fails the test if it is called. Nothing is left to trust, so nothing must be
    // asked.
    Import(text, false, nullptr, nullptr, [](const std::vector<TTrustedChange>&) -> bool {
        ADD_FAILURE() << "asked";
        return false;
    });
    EXPECT_EQ(RawState(), after);
}

TEST_P(ConfigExchangeTest, ARuleThatDoesNotCompileRollsTheWholeImportBack)
{
    BuildSource();
    std::string text = Export();
    // The search text includes ID_DR to anchor on the rule's XSUM rather than another %AMOUNT
    // text.
    const std::string rule = "XSUM=\"%AMOUNT\" ID_DR";
    ASSERT_NE(text.find(rule), std::string::npos);
    text.replace(text.find(rule), rule.size(), "XSUM=\"NO_SUCH_FUNCTION(%AMOUNT)\" ID_DR");
    OpenTarget();
    const std::vector<std::string> before = RawState();
    try {
        Import(text, true);
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        // The user mends the source: the message names what to mend.
        EXPECT_EQ(e.Message().rfind("Table DOCSERV: the server refused the generated trigger KSN$DOCSERV$BI at "
                                    "posting rule 1 of group ",
                                    0),
                  0u)
            << e.Message();
        EXPECT_NE(e.Message().find(", XSUM: \"NO_SUCH_FUNCTION(%AMOUNT)\".\r\n"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(RawState(), before);
}

TEST_P(ConfigExchangeTest, ARuleWhoseGroupDoesNotMapIsReported)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    // Removing F's link leaves the rule's group reference unmappable, which must refuse the whole
    // import.
    ExecSQL("delete from KSN$RPL_OBJ where OBJID = " + std::to_string(m_ids.at("F")));
    const std::vector<std::string> before = RawState();
    try {
        Import(text, true);
        FAIL() << "imported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Posting rule 1 of table DOCLINE, group: object ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(RawState(), before);
}

TEST_P(ConfigExchangeTest, ExportingAgainReplacesAMastersElements)
{
    BuildSource();
    ExecSQL("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (961, 901, 2, 'E', "
            "'{class-2}')");
    TDataFile file;
    file.OpenDataText("<xml />");
    TIBTransaction tr(&Db());
    tr.StartTransaction();
    TConfigExporter exporter(file, tr);
    // SALES is exported twice. The checks below show one element per master, so a second export
    // replaces elements instead of adding them.
    for (const char* master : {"SALES", "PURCH", "SALES"})
        exporter.ExportTableMaster(master);
    // A master this database does not have leaves no element behind that
    // an import would take for a master without title or table.
    EXPECT_THROW(exporter.ExportTableMaster("NOSUCH"), Exception);
    tr.Commit();

    auto names = [](TXMLNode* section, const char* tag, const char* attribute) {
        std::vector<std::string> out;
        for (TXMLNode* n : ChildrenTagged(section, tag))
            out.push_back(n->GetAttribute(attribute));
        return out;
    };
    EXPECT_EQ(names(file.FindSection("Tables Tree"), "MASTER", "NAME"), (std::vector<std::string>{"SALES", "PURCH"}));
    std::vector<std::string> tables = names(file.FindSection("Tables Config"), "TABLECONF", "NAME");
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<std::string>{"DOC", "DOCLINE", "DOCSERV", "PURCH"}));
    EXPECT_EQ(names(file.FindSection("Filter"), "FILTER", "FILTERGUID"), (std::vector<std::string>{"{filter-1}"}));

    const std::string text = file.SaveToString();
    // The source itself is DB element 1, which is why its references in the file read "1.id".
    const int own = file.DatabaseNumber(SourceGUID, "GEN_OBJ", "Source");
    EXPECT_EQ(own, 1);
    // A linked view has neither sub-views nor classes; a class without a name has no NAME.
    EXPECT_NE(text.find(R"(<VIEW NAME="Sales here" GUID="{purch-link}" LINKVIEW="{sales}" />)"), std::string::npos);
    EXPECT_NE(text.find(R"(<VIEW_CLASS POS="2" MODE="E" GUID="{class-2}" />)"), std::string::npos);
    // Object ids travel as references; per-user values with their user and piece.
    EXPECT_NE(text.find(Sub(R"(GID="1.{F}" XDATE="%DDATE" XSUM="%AMOUNT" ID_DR="1.{CASH}")")), std::string::npos);
    EXPECT_NE(text.find(Sub(R"(<VAR VARNAME="Amount" XDATA="and the rest" XTYPE="C" KEYID="1.{U1}" NUMBER="1" />)")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(Sub(R"(<VAR VARNAME="Folder" XDATA="1.{G1}" XTYPE="O" />)")), std::string::npos);
}

TEST_P(ConfigExchangeTest, AnExistingConfigurationKeepsItsOwnValues)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    // The target already has parts of the configuration with its own values. The import must keep
    // those values, fill what is empty, and add what is missing.
    const char* local[] = {
        "insert into KSN$TABLE (TableName, HIDE_TABLE, FLAGS, FIELD_ID, TRIGGER_POS, DEF_GROUP) values "
        "('DOC', 1, 7, 'ID', 20, {F})",
        "insert into KSN$TableMaster (NAME, TableName) values ('SALES', 'DOC')",
        "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID, ViewName, ViewPos) values "
        "(5000, 0, 'SALES', 'DOC', '{sales}', 'Local name', 9)",
        "insert into KSN$FILTER (ID, TableName, FilterGUID) values (5001, 'DOC', '{filter-1}')",
        "insert into KSN$FILTER_ITEM (ID, FilterID, SourceName, FieldName) values (5002, 5001, 'AMOUNT', 'X')",
    };
    for (const char* sql : local)
        ExecSQL(Sub(sql));
    std::vector<std::string> log;
    Import(text, true, &log);
    EXPECT_EQ(Value("select HIDE_TABLE || '|' || FLAGS || '|' || TRIGGER_POS || '|' || DEF_GROUP || '|' || FIELD_ID "
                    "|| '|' || FIELD_DATE || '|' || CALCTEXT from KSN$TABLE where TableName = 'DOC'"),
              Sub("1|7|20|{F}|ID|DDATE|VBONUS = %AMOUNT / 10;"));
    // Only the empty FIELD_DATE is filled, and the change is logged as a trigger text.
    EXPECT_TRUE(std::find(log.begin(), log.end(), "Trigger text DOC.FIELD_DATE: \"\" -> \"DDATE\"") != log.end());
    EXPECT_EQ(Rows("select ViewName || '|' || ViewPos from KSN$TABLEVIEW where ViewGUID = '{sales}'"),
              (std::vector<std::string>{"Local name|9"}));
    // The file's sub-view is attached under the local view 5000, which carries the same GUID.
    EXPECT_EQ(Value("select ParentView from KSN$TABLEVIEW where ViewGUID = '{sales-lines}'"), "5000");
    EXPECT_EQ(Rows("select SourceName || '|' || FieldName from KSN$FILTER_ITEM where FilterID = 5001 order by 1"),
              (std::vector<std::string>{"AMOUNT|X", "Folder|GID"}));
}

TEST_P(ConfigExchangeTest, AChangedRuleIsUpdatedInPlace)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    Import(text, true);
    std::string changed = text;
    const std::string from = R"(XDATE="%DDATE" XSUM="%AMOUNT")";
    ASSERT_NE(changed.find(from), std::string::npos);
    changed.replace(changed.find(from), from.size(), R"(XDATE="%DDATE" XSUM="%AMOUNT * 2")");

    const std::vector<std::string> before = RawState();
    // A changed XSUM is a trigger text, so without trust the import throws and nothing changes.
    EXPECT_THROW(Import(changed, false), Exception);
    EXPECT_EQ(RawState(), before);

    std::vector<std::string> log;
    Import(changed, true, &log);
    EXPECT_EQ(Rows("select xSum from KSN$TABLERULE where TableName = 'DOC' and NumRule = 1"),
              (std::vector<std::string>{"%AMOUNT * 2"}));
    EXPECT_TRUE(std::find(log.begin(), log.end(),
                          "Trigger text Posting rule 1 of table DOC XSUM: \"%AMOUNT\" -> \"%AMOUNT * 2\"") !=
                log.end())
        << ::testing::PrintToString(log);
    // The document's triggers post the new amount.
    EXPECT_GT(IntValue("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'DOC' and RDB$TRIGGER_SOURCE "
                       "containing 'new.AMOUNT * 2'"),
              0);
}

// The line table is no master's table: only its changed rule says that its
// triggers are out of date.
TEST_P(ConfigExchangeTest, AChangedRuleOfALineTableRebuildsItsTriggers)
{
    BuildSource();
    const std::string text = Export();
    OpenTarget();
    Import(text, true);
    std::string changed = text;
    const std::string from = R"(XSUM="%QTY*%PRICE")";
    // The text must occur exactly once, so that only the DOCLINE rule is edited.
    ASSERT_EQ(changed.find(from), changed.rfind(from));
    ASSERT_NE(changed.find(from), std::string::npos);
    changed.replace(changed.find(from), from.size(), R"(XSUM="%QTY*%PRICE*2")");
    const std::string table = "select TableName, FIELD_ID, FIELD_GID, FIELD_ITEMID, CalcText, ObjText, "
                              "ITEM_GENERATOR from KSN$TABLE order by 1";
    const std::vector<std::string> definitions = Rows(table);

    Import(changed, true);
    // Only the rule changes. The table definitions stay, yet the DOCLINE triggers must still be
    // rebuilt.
    EXPECT_EQ(Rows(table), definitions);
    EXPECT_EQ(Rows("select xSum from KSN$TABLERULE where TableName = 'DOCLINE' and NumRule = 1"),
              (std::vector<std::string>{"%QTY*%PRICE*2"}));
    EXPECT_GT(IntValue("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'DOCLINE' and "
                       "RDB$TRIGGER_SOURCE containing 'new.QTY*new.PRICE*2'"),
              0)
        << ::testing::PrintToString(TriggerSources("DOCLINE"));
    // A document posted now follows the new rule.
    ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 1, 50)"));
    ExecSQL(Sub("insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G1}, 3, 10)"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"D1|1-10|CASH|-|REV|G1|0|0|5000",
                                                   "D1|1-10|COGS|-|STOCK|G1|0|3000|6000"}));
    EXPECT_EQ("", LedgerMismatch());
}

// The configuration first, then the documents: the target's own generated
// triggers post them again, manual entries travel as they are, and a second
// import of the documents changes nothing.
TEST_P(ConfigExchangeTest, DocumentsTravelAndTheTargetPostsThemAgain)
{
    BuildSource();
    // Two documents with lines, one manual entry applied to the second document, and a GOOD field
    // whose group is the goods folder, so that the goods travel as references.
    for (const char* sql : {
             "insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 1, 150)",
             "insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G1}, 3, 10)",
             "insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G2}, 2, 5)",
             "insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '01-FEB-2026', 2, 50)",
             "insert into KSN$TRN (ObjID, IsAuto, xDate, xSum, DR, OD1, OD2, OD3, CR, OC1, OC2, OC3, QD1, QD2, QC1, "
             "QC2) values ({D2}, 0, '2026-02-01', 12.34, {CASH}, 0, 0, 0, {REV}, {G2}, 0, 0, 0, 0, 0, 0)",
             "execute procedure KSN$APPLYTRN({D2})",
             // The lines' goods travel as references: their column names a folder.
             "insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, xType, FieldLen, GID) values (null, "
             "'DOCLINE', 'GOOD', 'F', 'integer', 0, (select GID from KSN$OBJ where ID = {G1}))",
         })
        ExecSQL(Sub(sql));
    const std::vector<std::string> entries = Entries();
    // Exactly one entry is manual; the others come from the triggers.
    ASSERT_EQ(1, std::count_if(entries.begin(), entries.end(),
                               [](const std::string& e) { return e.find("IsAuto=0") != e.npos; }));
    const std::string config = Export();
    TDataFile data;
    data.OpenDataText("");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(data, tr);
        exporter.ExportObject(Id("F"), true, true);
        tr.Commit();
    }
    const std::string documents = data.SaveToString();
    // The chart and the goods folder are unnamed: link them as the objects.
    const std::string parents = "select GID from KSN$OBJ where ID in ({CASH}, {G1}) order by ID";
    const std::vector<std::string> sourceParents = Rows(Sub(parents));

    OpenTarget();
    const std::vector<std::string> targetParents = Rows(Sub(parents));
    ASSERT_EQ(2u, targetParents.size());
    for (size_t i = 0; i < targetParents.size(); ++i)
        ExecSQL("insert into KSN$RPL_OBJ (DBGEN, OBJID, OBJGROUP, DBOBJID) values (500, " + targetParents[i] +
                ", 0, " + sourceParents[i] + ")");
    // As an exchange leaves them: each link dated with what it took over.
    ExecSQL("update KSN$RPL_OBJ set DBDATE = (select USDATE from KSN$OBJ where ID = OBJID)");
    Import(config, true);
    auto importDocuments = [&] {
        TSectionRegistry registry;
        RegisterDataSections(registry);
        TDataFile in;
        std::vector<std::string> log;
        in.OnLog = [&log](const std::string& line, bool) { log.push_back(line); };
        in.OpenDataText(documents);
        in.ImportData(Current(), {}, false, registry);
        EXPECT_FALSE(in.WarningLogged()) << ::testing::PrintToString(log);
    };
    // The target's triggers must post the same entries, and a second import must add neither
    // entries nor lines.
    importDocuments();
    EXPECT_EQ(entries, Entries());
    EXPECT_EQ("", LedgerMismatch());
    const int rows = IntValue("select count(*) from DOCLINE");
    EXPECT_EQ(2, rows);

    importDocuments();
    EXPECT_EQ(entries, Entries());
    EXPECT_EQ(rows, IntValue("select count(*) from DOCLINE"));
    EXPECT_EQ("", LedgerMismatch());
}

// A file of objects alone brings a folder of the purchases view with a
// calculation text: the master's triggers carry it once the import has
// committed, as do the folder's later changes, and a text the server
// refuses takes the whole import back.
TEST_P(ConfigExchangeTest, AFolderOfAnObjectsOnlyFileRebuildsItsViewsTriggers)
{
    BuildSource();
    const std::string config = Export();
    OpenTarget();
    Import(config, true);

    // Back on the source: a new folder under F is pointed at the PURCH view, with a calculation
    // text.
    UseDatabase(nullptr);
    const int source = NewObject(m_sourceIds.at("F"), true);
    ExecSQL("update KSN$GROUP set ViewID = 910, CALCTEXT = '%AMOUNT = %AMOUNT * 3;' where ID = " +
            std::to_string(source));
    const auto exportFolder = [this, source] {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter(file, tr).ExportObject(source);
        tr.Commit();
        return file.SaveToString();
    };
    const std::string objects = exportFolder();
    ASSERT_EQ(std::string::npos, objects.find("MASTER NAME=")) << objects;
    UseDatabase(m_target.get());
    const auto importObjects = [this](const std::string& text) {
        TSectionRegistry registry;
        RegisterDataSections(registry);
        TDataFile file;
        file.OpenDataText(text);
        TImportOptions options;
        bool asked = false;
        // The callback records that it was asked and approves, so importObjects reports whether
        // the import needed trust.
        options.ConfirmTrust = [&asked](const std::vector<TTrustedChange>&) { return asked = true; };
        file.ImportData(Current(), options, false, registry);
        return asked;
    };

    const std::string calc = "%AMOUNT = %AMOUNT * 3;";
    ASSERT_NE(objects.find(calc), std::string::npos);
    std::string refused = objects;
    refused.replace(refused.find(calc), calc.size(), "NO_SUCH_PROCEDURE(%AMOUNT);");
    const std::vector<std::string> before = RawState();
    const int objectCount = IntValue("select count(*) from KSN$OBJ");
    // A calculation text the server refuses rolls back everything, including the objects that the
    // file would have added.
    EXPECT_THROW(importObjects(refused), Exception);
    EXPECT_EQ(RawState(), before);
    EXPECT_EQ(objectCount, IntValue("select count(*) from KSN$OBJ"));

    EXPECT_TRUE(importObjects(objects));
    EXPECT_GT(IntValue("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'PURCH' and "
                       "RDB$TRIGGER_SOURCE containing 'new.AMOUNT = new.AMOUNT * 3;'"),
              0)
        << ::testing::PrintToString(TriggerSources("PURCH"));

    // Changed there later, the folder's new text replaces the old one here.
    UseDatabase(nullptr);
    ExecSQL("update KSN$GROUP set CALCTEXT = '%AMOUNT = %AMOUNT * 5;' where ID = " + std::to_string(source));
    // A later USDATE makes the target take the changed folder over the copy it already has.
    ExecSQL("update KSN$OBJ set USDATE = cast('tomorrow' as date) where ID = " + std::to_string(source));
    const std::string changed = exportFolder();
    UseDatabase(m_target.get());
    EXPECT_TRUE(importObjects(changed));
    const int folder = IntValue("select OBJID from KSN$RPL_OBJ where DBOBJID = " + std::to_string(source));
    // The rebuilt trigger must multiply by 5, so an AMOUNT of 10 is stored as 50.
    ExecSQL("insert into PURCH (GID, PDATE, AMOUNT) values (" + std::to_string(folder) + ", '10-JAN-2026', 10)");
    EXPECT_EQ(50, IntValue("select cast(AMOUNT as integer) from PURCH"))
        << ::testing::PrintToString(TriggerSources("PURCH"));
}

// A rule that differs only by its disabled flag is updated, and its table's
// triggers follow.
TEST_P(ConfigExchangeTest, ARuleDisabledThereIsDisabledHere)
{
    BuildSource();
    std::string text = Export();
    OpenTarget();
    Import(text, true);
    const char* const flag = "select Is_Disable from KSN$TABLERULE where TableName = 'PURCH' and NumRule = 1";
    ASSERT_EQ("0", Value(flag));
    const auto triggers = TriggerSources("PURCH");
    const std::string sent = "Is_Disable=\"0\"";
    // The search starts at the PURCH master, so the rule found is PURCH's rule 1 and not DOC's.
    const size_t rule = text.find("NUMRULE=\"1\"", text.find("NAME=\"PURCH\" TABLENAME=\"PURCH\""));
    ASSERT_NE(std::string::npos, rule) << text;
    const size_t at = text.find(sent, rule);
    ASSERT_NE(std::string::npos, at) << text;
    text.replace(at, sent.size(), "Is_Disable=\"1\"");
    Import(text, true);
    EXPECT_EQ("1", Value(flag));
    EXPECT_NE(triggers, TriggerSources("PURCH"));
}

// A folder's texts live in the triggers of its view's tables: a change of
// its title text alone rebuilds them, and a folder that moves to another
// master's view takes its texts out of the old master's triggers.
TEST_P(ConfigExchangeTest, AFoldersTextsFollowItIntoTheTriggers)
{
    BuildSource();
    const std::string config = Export();
    OpenTarget();
    Import(config, true);

    UseDatabase(nullptr);
    const int source = NewObject(m_sourceIds.at("F"), true);
    ExecSQL("update KSN$GROUP set ViewID = 910, OBJTEXT = '''Paid A''' where ID = " + std::to_string(source));
    // Each journey moves USDATE one more day ahead, so every export is newer than the copy in the
    // target.
    int day = 0;
    const auto travel = [this, source, &day] {
        UseDatabase(nullptr);
        ExecSQL("update KSN$OBJ set USDATE = dateadd(" + std::to_string(++day) + " day to current_timestamp) where "
                "ID = " + std::to_string(source));
        TDataFile out;
        out.OpenDataText("");
        {
            TIBTransaction tr(&Db());
            tr.StartTransaction();
            TDataExporter(out, tr).ExportObject(source);
            tr.Commit();
        }
        UseDatabase(m_target.get());
        TSectionRegistry registry;
        RegisterDataSections(registry);
        TDataFile in;
        in.OpenDataText(out.SaveToString());
        TImportOptions options;
        options.TrustConfiguration = true;
        in.ImportData(Current(), options, false, registry);
    };
    const auto holds = [this](const std::string& table, const std::string& text) {
        return IntValue("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = '" + table +
                        "' and RDB$TRIGGER_SOURCE containing '" + text + "'") > 0;
    };
    travel();
    EXPECT_TRUE(holds("PURCH", "Paid A")) << ::testing::PrintToString(TriggerSources("PURCH"));

    UseDatabase(nullptr);
    ExecSQL("update KSN$GROUP set OBJTEXT = '''Paid B''' where ID = " + std::to_string(source));
    travel();
    // A changed title text alone must replace the old text in the PURCH triggers.
    EXPECT_TRUE(holds("PURCH", "Paid B")) << ::testing::PrintToString(TriggerSources("PURCH"));
    EXPECT_FALSE(holds("PURCH", "Paid A"));

    UseDatabase(nullptr);
    // View 900 belongs to the SALES master. After the move the text must leave PURCH and appear in
    // DOC.
    ExecSQL("update KSN$GROUP set ViewID = 900 where ID = " + std::to_string(source));
    travel();
    EXPECT_TRUE(holds("DOC", "Paid B")) << ::testing::PrintToString(TriggerSources("DOC"));
    EXPECT_FALSE(holds("PURCH", "Paid B")) << ::testing::PrintToString(TriggerSources("PURCH"));
}

// Every test runs once for each of the two SQL dialects, 3 and 1.
INSTANTIATE_TEST_SUITE_P(Dialects, ConfigExchangeTest, ::testing::Values(3, 1), DialectName);

} // namespace
} // namespace orv::config::test
