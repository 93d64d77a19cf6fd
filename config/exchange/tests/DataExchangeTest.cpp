// Objects travel between two databases through a data file: their rows,
// titles, names and identities; a second import changes nothing; the way
// back links instead of creating; a change on both sides is a conflict.

#include "config/exchange/tests/DataExchangeFixture.h"
#include "config/exchange/DataExchange.h"
#include "config/exchange/ExchangeQuery.h"
#include "config/TDataManager.h"
#include "config/tests/SalesFixture.h"
#include "testsupport/CommaLocale.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace orv::config::test {
namespace {

TEST_P(DataExchangeTest, ObjectsTravelAndComeBackLinked)
{
    const int i1 = NewItem("a", "null, 12345678901234.56, 0.1, '2026-01-02 03:04:05.6789'");
    const int i2 = NewItem("b", "'', -0.01, 1e300, null");
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TExchangeQuery q(tr, "update ITEMS set PIC=:PIC where ID=:ID");
        q.Sql().ParamByName("PIC").SetAsBlob(bytes);
        q.Int("ID", i1).Exec();
        tr.Commit();
    }
    for (const char* line : {"1, 2.5, 'x'", "2, 2.5, 'x'", "3, null, null"})
        ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(i1) + ", " + line + ")");
    const auto source = Items();
    const auto lines = Lines();
    ASSERT_EQ(2u, source.size());
    EXPECT_NE(std::string::npos, source[0].find("|<null>|12345678901234.56|")) << source[0];
    EXPECT_NE(std::string::npos, source[1].find("b||-0.01|")) << source[1];

    const std::string file = Export(Db(), {i1, i2});
    EXPECT_EQ(std::string::npos, file.find("NOTE=\"\" AMOUNT=\"12345678901234.56\"")) << "NULL written as empty";

    Import(*m_target, file);
    UseDatabase(m_target.get());
    EXPECT_EQ(source, Items());
    EXPECT_EQ(lines, Lines());
    EXPECT_EQ(bytes, Value("select PIC from ITEMS where NAME='a'"));
    EXPECT_EQ("0", Value("select count(*) from ITEMS where NOTE is null and NAME='b'"));
    // The two items and the folder found by name are linked to A.
    EXPECT_EQ(3, IntValue("select count(*) from KSN$RPL_OBJ"));
    const int objects = IntValue("select count(*) from KSN$OBJ");

    // A second import finds everything and changes nothing.
    const auto log = Import(*m_target, file);
    EXPECT_EQ(source, Items());
    EXPECT_EQ(lines, Lines());
    EXPECT_EQ(objects, IntValue("select count(*) from KSN$OBJ"));
    EXPECT_EQ(3, IntValue("select count(*) from KSN$RPL_OBJ"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("arning") != l.npos; }));

    // Back to A: nothing is created, B's identities link to A's objects.
    const std::vector<int> inB = {IntValue("select ID from ITEMS where NAME='a'"),
                                  IntValue("select ID from ITEMS where NAME='b'")};
    const std::string back = Export(*m_target, inB);
    UseDatabase(nullptr);
    // Only B's own database row is new in A.
    const char* const plainObjects = "select count(*) from KSN$OBJ where ID not in (select ID from KSN$RPL_DATABASE)";
    const int objectsA = IntValue(plainObjects);
    Import(Db(), back);
    EXPECT_EQ(objectsA, IntValue(plainObjects));
    EXPECT_EQ("B", Value("select TITLE from KSN$RPL_DATABASE"));
    EXPECT_EQ(source, Items());
    EXPECT_EQ(std::to_string(i1), Value("select OBJID from KSN$RPL_OBJ where DBOBJID=" + std::to_string(inB[0])));
}

TEST_P(DataExchangeTest, ChangesOnBothSidesConflictAndNewerOnesUpdate)
{
    const int i1 = NewItem("a", "'x', 1, 1, null");
    const int i2 = NewItem("b", "'y', 2, 2, null");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-01 10:00:00' where ID in (" + std::to_string(i1) + ", " +
            std::to_string(i2) + ")");
    Import(*m_target, Export(Db(), {i1, i2}));

    // a changed in both databases, b only in A.
    ExecSQL("update ITEMS set NOTE='from A' where ID in (" + std::to_string(i1) + ", " + std::to_string(i2) + ")");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-03 10:00:00' where ID in (" + std::to_string(i1) + ", " +
            std::to_string(i2) + ")");
    UseDatabase(m_target.get());
    ExecSQL("update ITEMS set NOTE='from B', RATE=9 where NAME='a'");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-02 10:00:00' where ID=(select ID from ITEMS where NAME='a')");
    // A column the sender does not know: the row has no value for it, so
    // an update clears it, as a value cleared there would be.
    ExecSQL("alter table ITEMS add EXTRA integer");
    ExecSQL("update ITEMS set EXTRA=7 where NAME='b'");
    UseDatabase(nullptr);
    // A detail row changed there replaces the one here; unchanged ones pair.
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY) values (" + std::to_string(i2) + ", 1, 1)");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY) values (" + std::to_string(i2) + ", 2, 2)");
    Import(*m_target, Export(Db(), {i2}));
    ExecSQL("update ITEMLINES set QTY=3 where QTY=2");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-04 10:00:00' where ID=" + std::to_string(i2));

    const auto log = Import(*m_target, Export(Db(), {i1, i2}));
    UseDatabase(m_target.get());
    const int localA = IntValue("select ID from ITEMS where NAME='a'");
    EXPECT_EQ(1, std::count_if(log.begin(), log.end(), [&](const std::string& l) {
                  return l.find("Object Version conflict in ID:" + std::to_string(localA) + " TITLE:Title a") !=
                         l.npos;
              }));
    EXPECT_EQ((std::vector<std::string>{"a|from B|9", "b|from A|<null>"}),
              Rows("select NAME, NOTE, cast(RATE as integer) from ITEMS where NAME='a' union all "
                   "select NAME, NOTE, EXTRA from ITEMS where NAME='b'"));
    EXPECT_EQ((std::vector<std::string>{"Title b|1.000|<null>", "Title b|3.000|<null>"}), Lines());

    // An export limited by a condition carries some of the rows: none is
    // taken away here, a changed one arrives beside the old one.
    UseDatabase(nullptr);
    ExecSQL("update ITEMLINES set QTY=4 where QTY=3");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-05 10:00:00' where ID=" + std::to_string(i2));
    Import(*m_target, ExportLimited(Db(), i2, {{"ITEMLINES", "QTY > 1"}}));
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"Title b|1.000|<null>", "Title b|3.000|<null>", "Title b|4.000|<null>"}),
              Lines());

    // Every row deleted there: none stays here.
    UseDatabase(nullptr);
    ExecSQL("delete from ITEMLINES where ITEMID=" + std::to_string(i2));
    ExecSQL("update KSN$OBJ set USDATE='2026-01-06 10:00:00' where ID=" + std::to_string(i2));
    Import(*m_target, Export(Db(), {i2}));
    UseDatabase(m_target.get());
    EXPECT_EQ(std::vector<std::string>{}, Lines());
}

// A change of an object's lines here is a change of the object: the lines'
// triggers stamp it, so an import of a version changed there meanwhile is a
// conflict that keeps the lines typed here, not a newer version replacing
// them without a word.
TEST_P(DataExchangeTest, LinesChangedHereAreAChangeOfTheirObject)
{
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        Rebuild("ITEMLINES");
    }
    UseDatabase(nullptr);
    const int id = NewItem("a", "'x', 1, 1, null");
    for (const char* line : {"1, 'one'", "2, 'two'"})
        ExecSQL("insert into ITEMLINES (ITEMID, QTY, NOTE) values (" + std::to_string(id) + ", " + line + ")");
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(id));
    Import(*m_target, Export(Db(), {id}));
    UseDatabase(m_target.get());
    const std::string stamped =
        "select count(*) from KSN$OBJ O join ITEMS I on I.ID=O.ID where O.USDATE > '2020-01-02'";
    ASSERT_EQ(0, IntValue(stamped));
    ExecSQL("update ITEMLINES set QTY=5 where NOTE='two'");
    EXPECT_EQ(1, IntValue(stamped));

    // Later there, its title changed.
    UseDatabase(nullptr);
    ExecSQL("update KSN$TRANSLATE set TITLE='Title a, renamed' where ObjID=" + std::to_string(id));
    ExecSQL("update KSN$OBJ set USDATE=dateadd(1 day to current_timestamp) where ID=" + std::to_string(id));
    const auto log = Import(*m_target, Export(Db(), {id}));
    UseDatabase(m_target.get());
    EXPECT_EQ(1, std::count_if(log.begin(), log.end(), [](const std::string& l) {
                  return l.find("Object Version conflict in ID:") != l.npos;
              }));
    EXPECT_EQ((std::vector<std::string>{"Title a|1.000|one", "Title a|5.000|two"}), Lines());

    // Deleting a line stamps the object as well.
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=(select ID from ITEMS)");
    ExecSQL("delete from ITEMLINES where NOTE='one'");
    EXPECT_EQ(1, IntValue(stamped));
}

// The rows of a whole set compare by the columns the sender has: a column
// only this database has keeps what was entered in it, also on a row
// changed there; a value cleared there is cleared here.
TEST_P(DataExchangeTest, AColumnOnlyThisDatabaseHasKeepsTheLinesPaired)
{
    UseDatabase(m_target.get());
    ExecSQL("alter table ITEMLINES add SHELF varchar(10)");
    UseDatabase(nullptr);
    const int id = NewItem("a", "'x', 1, 1, null");
    AddLines(id, {"1, 1, 'one'", "2, 2, 'two'", "3, 3, 'three'"});
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(id));
    Import(*m_target, Export(Db(), {id}));
    UseDatabase(m_target.get());
    ExecSQL("update ITEMLINES set SHELF='top'");
    // As if entered before the version taken (the lines mark their object
    // once the import built their triggers).
    ExecSQL("update KSN$OBJ set USDATE='2019-12-31 10:00:00' where ID=(select ID from ITEMS where NAME='a')");

    UseDatabase(nullptr);
    ExecSQL("update ITEMLINES set QTY=20 where NOTE='two'");
    ExecSQL("update ITEMLINES set NOTE=null where NOTE='three'");
    ExecSQL("update KSN$OBJ set USDATE='2020-01-05 10:00:00' where ID=" + std::to_string(id));
    const std::string text = Export(Db(), {id});
    EXPECT_NE(std::string::npos, text.find("COLUMNS=\"QTY,NOTE\"")) << text;
    Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"1.000|one|top", "3.000|-|top", "20.000|two|top"}),
              Rows("select QTY, coalesce(NOTE, '-'), coalesce(SHELF, '-') from ITEMLINES order by QTY"));

    // A file without the list of columns (an earlier build's) compares by
    // those its rows carry.
    UseDatabase(nullptr);
    ExecSQL("update ITEMLINES set QTY=30 where QTY=20");
    ExecSQL("update KSN$OBJ set USDATE='2020-01-06 10:00:00' where ID=" + std::to_string(id));
    std::string earlier = Export(Db(), {id});
    const std::string list = " COLUMNS=\"QTY,NOTE\"";
    ASSERT_NE(std::string::npos, earlier.find(list)) << earlier;
    earlier.erase(earlier.find(list), list.size());
    Import(*m_target, earlier);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"1.000|one|top", "3.000|-|top", "30.000|two|top"}),
              Rows("select QTY, coalesce(NOTE, '-'), coalesce(SHELF, '-') from ITEMLINES order by QTY"));
}

// Imported lines get their item numbers here as lines typed here do: from
// the object's counter or the table's generator, once, whether the table's
// triggers are built yet or not.
TEST_P(DataExchangeTest, ImportedLinesGetTheirItemNumbersHere)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Setup;
        std::vector<std::string> Numbers;
    };
    const std::vector<TCase> cases = {
        {"by the object's counter", {}, {"1", "2"}},
        {"by the object's counter, triggers built", {"rebuild"}, {"1", "2"}},
        {"by the table's generator",
         {"create sequence GEN_LINES", "alter sequence GEN_LINES restart with 100",
          "update KSN$TABLE set ITEM_GENERATOR='gen_lines' where TABLENAME='ITEMLINES'"},
         {"101", "102"}},
        {"by the table's generator, triggers built", {"rebuild"}, {"103", "104"}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UseDatabase(m_target.get());
        for (const std::string& sql : c.Setup)
            sql == "rebuild" ? Rebuild("ITEMLINES") : ExecSQL(sql);
        UseDatabase(nullptr);
        const std::string name = "n" + std::to_string(++n);
        const int id = NewItem(name, "'x', 1, 1, null");
        AddLines(id, {"7, 1, 'one'", "9, 2, 'two'"});
        Import(*m_target, Export(Db(), {id}));
        UseDatabase(m_target.get());
        EXPECT_EQ(c.Numbers, Rows("select coalesce(L.LINENO, -1) from ITEMLINES L join ITEMS I on I.ID=L.ITEMID "
                                  "where I.NAME='" + name + "' order by L.QTY"));
        UseDatabase(nullptr);
    }
}

TEST_P(DataExchangeTest, FolderContentTravelsWithSubFolders)
{
    NewItem("a", "'x', 1, 1, null");
    const int sub = NewObject(m_a.Folder, true);
    ExecSQL("update KSN$GROUP set ViewID = 910, FLAGS = 3 where ID = " + std::to_string(sub));
    ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(sub) + ", 0, 'Sub')");
    const int inSub = NewObject(sub, false);
    ExecSQL("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(inSub) + ", " + std::to_string(sub) +
            ", 'c')");
    const std::string onlyFolder = Export(Db(), {m_a.Folder});
    EXPECT_EQ(std::string::npos, onlyFolder.find("NAME=\"c\""));
    // Its objects without sub-folders: neither the sub-folder nor what it holds.
    {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter(file, tr).ExportObject(m_a.Folder, true, false);
        tr.Commit();
        const std::string objectsOnly = file.SaveToString();
        EXPECT_NE(std::string::npos, objectsOnly.find("NAME=\"a\"")) << objectsOnly;
        EXPECT_EQ(std::string::npos, objectsOnly.find("TITLE=\"Sub\"")) << objectsOnly;
        EXPECT_EQ(std::string::npos, objectsOnly.find("NAME=\"c\"")) << objectsOnly;
    }

    TDataFile file;
    file.OpenDataText("");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.ExportObject(m_a.Folder, true, true);
        EXPECT_THROW(exporter.SetTargetDatabase("{nowhere}"), std::exception);
        tr.Commit();
    }
    Import(*m_target, file.SaveToString());
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), Rows("select NAME from ITEMS order by NAME"));
    EXPECT_EQ("910|3|Sub", Value("select G.ViewID || '|' || G.FLAGS || '|' || T.TITLE from KSN$GROUP G join "
                                 "KSN$TRANSLATE T on T.ObjID=G.ID and T.LangID=0 join KSN$OBJ O on O.ID=G.ID where "
                                 "O.GID=" + std::to_string(m_b.Folder)));
}

// A folder whose master here is not the sender's: one warning for the
// folder, however many rows, and the rows still go into the local table.
TEST_P(DataExchangeTest, AChangedFolderMasterIsReportedOnce)
{
    const int i1 = NewItem("a", "'x', 1, 1, null");
    const int i2 = NewItem("b", "'y', 2, 2, null");
    std::string file = Export(Db(), {i1, i2});
    const std::string sent = "MASTER=\"GOODS\"";
    const size_t at = file.find(sent);
    ASSERT_NE(std::string::npos, at) << file;
    file.replace(at, sent.size(), "MASTER=\"WARES\"");

    UseDatabase(m_target.get());
    ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(m_b.Folder) + ", 0, 'Goods')");
    const auto log = Import(*m_target, file);
    const std::string expected =
        "warning: Group Master was changed \"(" + std::to_string(m_b.Folder) + ")Goods\",GOODS # WARES";
    EXPECT_EQ(1, std::count(log.begin(), log.end(), expected)) << ::testing::PrintToString(log);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Rows("select NAME from ITEMS order by NAME"));
}

// What cannot be placed or does not travel yet is reported with counts and
// titles, and the import says that warnings occurred.
TEST_P(DataExchangeTest, WhatIsNotImportedIsReported)
{
    const std::string file = R"(<xml><DATA_SECTION NAME="DATABASE">)"
                             R"(<DB ID="1" GUID="{C}" GENERATOR="GEN_OBJ" /></DATA_SECTION>)"
                             R"(<DATA_SECTION NAME="OBJECT">)"
                             R"(<OBJ GID="1.5"><ID ID="6" DB="1" TITLE="Orphan" /></OBJ>)"
                             R"(<OBJ FG="True"><ID ID="7" DB="1" TITLE="Chart" /><OBJECT_NAME VALUE="F" SPACE="TEST" />)"
                             R"(<OBJECT_GROUP GROUP_MASTER="ACCOUNT" /></OBJ>)"
                             R"(<OBJ GID="1.7" FG="True"><ID ID="8" DB="1" TITLE="Cash" /><OBJECT_GROUP GROUP_MASTER="ACCOUNT" />)"
                             R"(<ACCOUNT NAME="50" RID="1.99" /></OBJ>)"
                             R"(</DATA_SECTION></xml>)";
    const int objects = IntValue("select count(*) from KSN$OBJ where ID not in (select ID from KSN$RPL_DATABASE)");
    TDataFile in;
    std::vector<std::string> log;
    in.OnLog = [&log](const std::string& line, bool) { log.push_back(line); };
    in.OpenDataText(file);
    in.ImportData(Db(), {}, false, m_registry);
    EXPECT_TRUE(in.WarningLogged());
    std::string all;
    for (const std::string& line : log)
        all += line + "\n";
    EXPECT_NE(std::string::npos, all.find("Warning : 1 object(s) could not be placed (no parent here):\n  Orphan"))
        << all;
    EXPECT_NE(std::string::npos, all.find("Warning : Account not inserted.\n  Cash")) << all;
    // The account's folder object came in; its account row could not.
    EXPECT_EQ(objects + 1, IntValue("select count(*) from KSN$OBJ where ID not in (select ID from KSN$RPL_DATABASE)"));
    EXPECT_EQ("0", Value("select count(*) from ACCOUNT where NAME='50'"));
}

TEST_P(DataExchangeTest, AccountsTravelWithTheirLevelsAndBalances)
{
    const int cash = NewAccount(m_a.AccountsRoot, "50", 0, 32);
    const int stock = NewAccount(m_a.AccountsRoot, "41", m_a.Folder, 1);
    const int sub1 = NewAccount(stock, "41.1", m_a.Folder, 1);
    NewAccount(stock, "41.2", m_a.Folder, 1);
    const int item = NewItem("a", "'x', 1, 1, null");
    // A manual entry on the item: the balances follow from it on both sides.
    ExecSQL("insert into KSN$TRN (ObjID, IsAuto, xDate, xSum, DR, OD1, OD2, OD3, CR, OC1, OC2, OC3, QD1, QD2, QC1, "
            "QC2) values (" + std::to_string(item) + ", 0, '2026-01-15', 125.50, " + std::to_string(sub1) + ", " +
            std::to_string(item) + ", 0, 0, " + std::to_string(cash) + ", 0, 0, 0, 2, 0, 0, 0)");
    ExecSQL("execute procedure KSN$APPLYTRN(" + std::to_string(item) + ")");
    const auto accounts = Accounts();
    const auto balances = Balances();
    ASSERT_EQ(4u, accounts.size());
    ASSERT_FALSE(balances.empty());

    TDataFile file;
    file.OpenDataText("");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.ExportObject(m_a.AccountsRoot, true, true);
        exporter.ExportObject(item);
        tr.Commit();
    }
    const std::string text = file.SaveToString();
    EXPECT_NE(std::string::npos, text.find("<ACCOUNT NAME=\"41.1\"")) << text;

    const auto log = Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ(accounts, Accounts());
    EXPECT_EQ(balances, Balances());
    // Every account has its zero balance row at the ledger's date; the
    // parent's went to its first sub-account.
    EXPECT_EQ("3", Value("select count(*) from DETAIL where XDATE='2026-02-01' and OBJ1=0"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("arning") != l.npos; }));

    // The same file again changes nothing.
    const int rows = IntValue("select count(*) from DETAIL");
    Import(*m_target, text);
    EXPECT_EQ(accounts, Accounts());
    EXPECT_EQ(balances, Balances());
    EXPECT_EQ(rows, IntValue("select count(*) from DETAIL"));
}

TEST_P(DataExchangeTest, ClassVariablesAndFiltersFollowTheirFolder)
{
    const int item = NewItem("a", "'x', 1, 1, null");
    const int sub = NewObject(m_a.Folder, true);
    ExecSQL("update KSN$GROUP set ViewID = 910 where ID = " + std::to_string(sub));
    const std::string link = "(select L.ID from KSN$TableLink L join KSN$TABLEVIEW_CLASS C on C.ID=L.ViewClassID "
                             "where C.ClassGUID='{cls}' and L.ObjGroupID=";
    ExecSQL("insert into KSN$VAR (OwnerID, KeyID, xType, VarName, Number, xData, ObjID) values (" + link +
            std::to_string(sub) + "), 0, 'C', 'RATE', 0, '5', 0)");
    ExecSQL("insert into KSN$VAR (OwnerID, KeyID, xType, VarName, Number, xData, ObjID) values (" + link +
            std::to_string(sub) + "), 0, 'O', 'HOME', 0, '', " + std::to_string(item) + ")");
    // A filter named by a row travels in the "Filter" section.
    ExecSQL("alter table ITEMS add FLT KSN$DM_FILTER_ID");
    UseDatabase(m_target.get());
    ExecSQL("alter table ITEMS add FLT KSN$DM_FILTER_ID");
    UseDatabase(nullptr);
    ExecSQL("insert into KSN$FILTER (ID, TableName, FilterGUID) values (gen_id(KSN$GEN_SYSTEM, 1), 'ITEMS', '{flt}')");
    ExecSQL("update ITEMS set FLT=(select ID from KSN$FILTER) where ID=" + std::to_string(item));

    const std::string text = Export(Db(), {sub, item});
    EXPECT_NE(std::string::npos, text.find("<GROUP_CLASS CLASS_GUID=\"{cls}\"")) << text;
    EXPECT_NE(std::string::npos, text.find("FILTERGUID=\"{flt}\"")) << text;

    Import(*m_target, text);
    UseDatabase(m_target.get());
    const std::string localSub = Value("select O.ID from KSN$OBJ O where O.FG=1 and O.GID=" +
                                       std::to_string(m_b.Folder));
    ASSERT_NE("", localSub);
    EXPECT_EQ((std::vector<std::string>{"HOME||Title a", "RATE|5|<null>"}),
              Rows("select V.VarName, V.xData, (select TITLE from KSN$TRANSLATE where ObjID=V.ObjID and LangID=0 and "
                   "V.ObjID<>0) from KSN$VAR V where V.OwnerID=" + link + localSub + ") order by V.VarName"));
    EXPECT_EQ("{flt}", Value("select F.FilterGUID from ITEMS I join KSN$FILTER F on F.ID=I.FLT"));
    // Again: the variables are there already and stay as they are.
    const auto log = Import(*m_target, text);
    EXPECT_EQ("2", Value("select count(*) from KSN$VAR V where V.OwnerID=" + link + localSub + ")"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("arning") != l.npos; }));
}

// Detail tables below the first level refer to the object as well; their
// rows travel under the object's row and land in the same tables there.
TEST_P(DataExchangeTest, DeeperDetailRowsTravelUnderTheirObject)
{
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("create table ITEMPARTS (ITEMID integer, PARTNO integer, SERIAL varchar(20), WEIGHT numeric(15,3))");
        ExecSQL("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('ITEMPARTS', 'PARTNO')");
        ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('ITEMPARTS', 'ITEMLINES', "
                "'ITEMID')");
        ExecSQL("create table ITEMMARKS (ITEMREF integer, MARK varchar(10))");
        ExecSQL("insert into KSN$TABLE (TableName) values ('ITEMMARKS')");
        ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('ITEMMARKS', 'ITEMPARTS', "
                "'ITEMREF')");
    }
    UseDatabase(nullptr);
    const int i1 = NewItem("a", "'x', 1, 1, null");
    const int i2 = NewItem("b", "'y', 2, 2, null");
    const int sub = NewObject(m_a.Folder, true);
    ExecSQL("update KSN$GROUP set ViewID = 910 where ID = " + std::to_string(sub));
    const int inSub = NewObject(sub, false);
    ExecSQL("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(inSub) + ", " + std::to_string(sub) +
            ", 'c')");
    ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(inSub) + ", 0, 'Title c')");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY) values (" + std::to_string(i1) + ", 1, 1)");
    // Equal rows stay two rows (a multiset); a NULL stays NULL.
    for (const auto& [item, values] : std::vector<std::pair<int, std::string>>{{i1, "1, 'S1', 0.5"},
                                                                                {i1, "2, 'S1', 0.5"},
                                                                                {i1, "3, null, 2.25"},
                                                                                {i2, "1, 'S9', 9"},
                                                                                {inSub, "1, 'S3', 3"}})
        ExecSQL("insert into ITEMPARTS (ITEMID, PARTNO, SERIAL, WEIGHT) values (" + std::to_string(item) + ", " +
                values + ")");
    for (int item : {i1, inSub})
        ExecSQL("insert into ITEMMARKS (ITEMREF, MARK) values (" + std::to_string(item) + ", 'M" +
                std::to_string(item == i1 ? 1 : 3) + "')");
    const auto parts = [this] {
        auto rows = Rows("select T.TITLE, P.SERIAL, P.WEIGHT from ITEMPARTS P join KSN$TRANSLATE T on "
                         "T.ObjID=P.ITEMID and T.LangID=0");
        auto marks = Rows("select T.TITLE, M.MARK from ITEMMARKS M join KSN$TRANSLATE T on T.ObjID=M.ITEMREF and "
                          "T.LangID=0");
        rows.insert(rows.end(), marks.begin(), marks.end());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto source = parts();
    ASSERT_EQ(7u, source.size());

    // The folder with its content: the rows of its objects are read per
    // folder, with every level of their detail tables.
    TDataFile file;
    file.OpenDataText("");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.ExportObject(m_a.Folder, true, true);
        tr.Commit();
    }
    const std::string text = file.SaveToString();
    EXPECT_NE(std::string::npos, text.find("<DATA_TABLE TABLENAME=\"ITEMPARTS\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<DATA_TABLE TABLENAME=\"ITEMMARKS\"")) << text;

    const auto log = Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ(source, parts());
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("arning") != l.npos; }))
        << ::testing::PrintToString(log);
    // Again: every row pairs with the one there, nothing is added.
    Import(*m_target, text);
    EXPECT_EQ(source, parts());

    // A limitation on a deeper table limits that table only.
    UseDatabase(nullptr);
    TDataFile limited;
    limited.OpenDataText("");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(limited, tr);
        exporter.ExportObject(i1, false, false, {{"ITEMPARTS", "WEIGHT > 1"}});
        tr.Commit();
    }
    const std::string one = limited.SaveToString();
    EXPECT_EQ(std::string::npos, one.find("SERIAL=\"S1\"")) << one;
    EXPECT_NE(std::string::npos, one.find("WEIGHT=\"2.250\"")) << one;
    EXPECT_NE(std::string::npos, one.find("MARK=\"M1\"")) << one;
}

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The table tree's export of a master goes through the data manager: the
// objects its posting rules name travel in the same file, with the folders
// above them, and a database that never saw them takes the rule with them.
// The master's own rows stay out.
TEST_P(DataExchangeTest, AMastersExportCarriesTheObjectsItsPostingRulesName)
{
    const auto title = [this](int id, const std::string& text) {
        ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(id) + ", 0, '" + text +
                "')");
    };
    // Under the folder both databases know, one of them a folder deeper.
    const int money = NewObject(m_a.Folder, true);
    title(money, "Money");
    const int cash = NewObject(money, false);
    title(cash, "Cash");
    const int bank = NewObject(m_a.Folder, false);
    title(bank, "Bank");
    NewItem("a", "'x', 1, 1, null");
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, DR, CR, ID_OD1, ID_OC1) "
            "values (" + std::to_string(m_a.Folder) + ", 'ITEMS', 1, 0, 'current_date', '1', '0', '0', " +
            std::to_string(cash) + ", " + std::to_string(bank) + ")");

    TDataManager manager(Db(), m_registry);
    manager.OpenDataFile(m_targetFolder->ProgramFile("goods.xml"));
    manager.ExportTableMaster("GOODS");
    manager.SaveDataFile();
    const std::string text = manager.File().Document().SaveToString();
    EXPECT_NE(std::string::npos, text.find("<MASTER NAME=\"GOODS\"")) << text;
    for (const char* object : {"TITLE=\"Money\"", "TITLE=\"Cash\"", "TITLE=\"Bank\""})
        EXPECT_NE(std::string::npos, text.find(object)) << object << "\n" << text;
    EXPECT_EQ(std::string::npos, text.find("TITLE=\"Title a\"")) << text;

    TImportOptions trusted;
    trusted.TrustConfiguration = true;
    const auto log = Import(*m_target, text, trusted);
    UseDatabase(m_target.get());
    const std::string titleOf = "(select TITLE from KSN$TRANSLATE where LangID=0 and ObjID=";
    EXPECT_EQ((std::vector<std::string>{std::to_string(m_b.Folder) + "|Cash|Money|Bank"}),
              Rows("select R.GID, " + titleOf + "R.ID_OD1), " + titleOf + "O.GID), " + titleOf +
                   "R.ID_OC1) from KSN$TableRule R join KSN$OBJ O on O.ID=R.ID_OD1 where R.TableName='ITEMS'"))
        << ::testing::PrintToString(log);
    EXPECT_EQ("0", Value("select count(*) from ITEMS"));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("arning") != l.npos; }))
        << ::testing::PrintToString(log);
}

// The objects a master's posting rules name go with the filters and script
// classes their rows name, as any exported object's do: a filter of a table
// outside the master, a class no view of it names.
TEST_P(DataExchangeTest, AMastersExportCarriesTheFiltersAndClassesItsRuleObjectsRowsName)
{
    ExecSQL("alter table ITEMS add FLT KSN$DM_FILTER_ID");
    ExecSQL("alter table ITEMS add CLS KSN$DM_CLASS");
    ExecSQL("insert into KSN$FILTER (ID, FilterGUID) values (gen_id(KSN$GEN_SYSTEM, 1), '{shop-flt}')");
    const int item = NewItem("b", "'x', 1, 1, null");
    ExecSQL("update ITEMS set FLT=(select ID from KSN$FILTER where FilterGUID='{shop-flt}'), CLS='ShopClass' where "
            "ID=" + std::to_string(item));
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, DR, CR, ID_OD1) values (" +
            std::to_string(m_a.Folder) + ", 'ITEMS', 1, 0, 'current_date', '1', '0', '0', " + std::to_string(item) +
            ")");

    TDataManager manager(Db(), m_registry);
    std::vector<std::string> classes;
    manager.OnExportClass = [&classes](const std::string& name) { classes.push_back(name); };
    manager.OpenDataFile(m_targetFolder->ProgramFile("rules.xml"));
    manager.ExportTableMaster("GOODS");
    const std::string text = manager.File().Document().SaveToString();
    EXPECT_NE(std::string::npos, text.find("TITLE=\"Title b\"")) << text;
    EXPECT_NE(std::string::npos, text.find("FILTERGUID=\"{shop-flt}\"")) << "the filter stayed out\n" << text;
    EXPECT_NE(classes.end(), std::find(classes.begin(), classes.end(), "ShopClass"))
        << ::testing::PrintToString(classes);
}

// A series of exports shares one batch; unbalanced calls are refused.
TEST_P(DataExchangeTest, ExportsOfABatchShareItsReads)
{
    const int i1 = NewItem("a", "'x', 1, 1, null");
    const int i2 = NewItem("b", "'y', 2, 2, null");
    TDataManager manager(Db(), m_registry);
    manager.OpenDataFile(m_targetFolder->ProgramFile("batch.xml"));
    manager.StartExportData();
    manager.StartExportData();
    const std::string r1 = manager.ExportData(i1);
    manager.FinishExportData();
    const std::string r2 = manager.ExportData(i2);
    manager.FinishExportData();
    EXPECT_EQ("FinishExportData", ErrorOf([&] { manager.FinishExportData(); }));
    manager.SaveDataFile();
    const std::string text = manager.File().Document().SaveToString();
    for (const char* name : {"NAME=\"a\"", "NAME=\"b\""})
        EXPECT_NE(std::string::npos, text.find(name)) << name;
    EXPECT_NE(r1, r2);

    // Closing the file inside a batch leaves the batch for its caller to
    // finish; a file opened again gets fresh reads.
    manager.StartExportData();
    manager.CloseDataFile();
    manager.OpenDataFile(m_targetFolder->ProgramFile("again.xml"));
    EXPECT_EQ(r1, manager.ExportData(i1));
    manager.FinishExportData();

    TDataFile file;
    file.OpenDataText("");
    TIBTransaction tr(&Db());
    tr.StartTransaction();
    TDataExporter exporter(file, tr);
    EXPECT_EQ("FinishExportData", ErrorOf([&] { exporter.FinishExportData(); }));
    exporter.StartExportData();
    EXPECT_TRUE(exporter.InExportBatch());
    exporter.ExportObject(i1);
    EXPECT_TRUE(exporter.InExportBatch());
    exporter.FinishExportData();
    EXPECT_FALSE(exporter.InExportBatch());
    tr.Commit();
}

// A row that its table cannot take: the object stays out with all its rows,
// the log names the file, the object, the table and the column, the import
// says so, and the corrected file brings the object whole; a refused update
// leaves the object here as it was.
TEST_P(DataExchangeTest, AnObjectLandsWithItsRowsOrNotAtAll)
{
    struct TCase
    {
        const char* Name;
        std::string Sent, Bad, Why;
    };
    const std::vector<TCase> cases = {
        {"note longer than its column", "NOTE=\"note\"", "NOTE=\"" + std::string(200, 'n') + "\"",
         "table ITEMS, column NOTE: the value has 200 characters; the column holds 40"},
        {"note one character longer than its column", "NOTE=\"note\"", "NOTE=\"" + std::string(41, 'n') + "\"",
         "table ITEMS, column NOTE: the value has 41 characters; the column holds 40"},
        {"amount that is no number", "AMOUNT=\"1.00\"", "AMOUNT=\"12a\"", "table ITEMS, column AMOUNT: '12a' is not a number"},
        {"amount too large", "AMOUNT=\"1.00\"", "AMOUNT=\"99999999999999999999\"",
         "table ITEMS, column AMOUNT: the value 99999999999999999999 is too large for the column"},
        {"date that does not exist", "STAMP=\"20260102T03:04:05\"", "STAMP=\"20261302T03:04:05\"",
         "table ITEMS, column STAMP: "},
        {"line note longer than its column", "NOTE=\"line\"", "NOTE=\"" + std::string(30, 'l') + "\"",
         "table ITEMLINES, column NOTE: the value has 30 characters; the column holds 20"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = "r" + std::to_string(++n);
        UseDatabase(nullptr);
        const int id = NewItem(name, "'note', 1, 1, '2026-01-02 03:04:05'");
        ExecSQL("update KSN$OBJ set USDATE='2026-01-01 10:00:00' where ID=" + std::to_string(id));
        ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(id) + ", 1, 2, 'line')");
        const std::string good = Export(Db(), {id});
        std::string bad = good;
        const size_t at = bad.find(c.Sent);
        ASSERT_NE(std::string::npos, at) << good;
        bad.replace(at, c.Sent.size(), c.Bad);
        // Written natively; the data file takes, and names, the program's name.
        const std::string path = m_targetFolder->File(name + ".xml");
        const std::string fileName = m_targetFolder->ProgramFile(name + ".xml");

        const auto importFile = [&](const std::string& text, int& refused) {
            {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << text;
            }
            TDataFile file;
            std::vector<std::string> log;
            file.OnLog = [&log](const std::string& line, bool) { log.push_back(line); };
            file.OpenDataFile(fileName);
            file.ImportData(*m_target, {}, false, m_registry);
            refused = file.RefusedObjects();
            std::string all;
            for (const std::string& line : log)
                all += line + "\n";
            return all;
        };
        const std::string objects = "select count(*) from KSN$TRANSLATE where TITLE='Title " + name + "'";
        const std::string rows = "select count(*) from ITEMS where NAME='" + name + "'";
        const std::string lines = "select count(*) from ITEMLINES L join ITEMS I on I.ID=L.ITEMID where I.NAME='" +
                                  name + "'";
        int refused = 0;
        std::string log = importFile(bad, refused);
        UseDatabase(m_target.get());
        EXPECT_EQ(1, refused);
        EXPECT_NE(std::string::npos, log.find("Warning : 1 object(s) not imported: their rows were refused\n  file \"" +
                                              fileName + "\", object \"Title " + name + "\", " + c.Why))
            << log;
        EXPECT_EQ(0, IntValue(objects));
        EXPECT_EQ(0, IntValue(rows));

        log = importFile(good, refused);
        EXPECT_EQ(0, refused) << log;
        EXPECT_EQ(1, IntValue(objects));
        EXPECT_EQ(1, IntValue(rows));
        EXPECT_EQ(1, IntValue(lines));
        const std::string stamp = Value("select O.USDATE from KSN$OBJ O join ITEMS I on I.ID=O.ID where I.NAME='" +
                                        name + "'");

        // A newer version with the same fault changes nothing of the object.
        UseDatabase(nullptr);
        ExecSQL("update KSN$OBJ set USDATE='2026-01-05 10:00:00' where ID=" + std::to_string(id));
        ExecSQL("update ITEMS set RATE=7 where ID=" + std::to_string(id));
        std::string newer = Export(Db(), {id});
        const std::string newerGood = newer;
        newer.replace(newer.find(c.Sent), c.Sent.size(), c.Bad);
        log = importFile(newer, refused);
        UseDatabase(m_target.get());
        EXPECT_EQ(1, refused) << log;
        EXPECT_EQ(stamp, Value("select O.USDATE from KSN$OBJ O join ITEMS I on I.ID=O.ID where I.NAME='" + name + "'"));
        EXPECT_EQ("1", Value("select cast(RATE as integer) from ITEMS where NAME='" + name + "'"));
        EXPECT_EQ(1, IntValue(lines));

        importFile(newerGood, refused);
        EXPECT_EQ(0, refused);
        EXPECT_EQ("7", Value("select cast(RATE as integer) from ITEMS where NAME='" + name + "'"));
    }
}

// The rows an import counted are logged also when it fails or is taken
// back, and the log then says that nothing of that run is kept: a later
// section that fails, and a run taken back for a refused object, which
// then runs again and counts anew.
TEST_P(DataExchangeTest, RowsCountedAreLoggedAlsoWhenTheRunIsNotKept)
{
    m_registry.Register("LATER", 70, [](TImportRun&, const std::string&, core::TXMLNode*) {
        throw platform::base::Exception("the later section fails");
    });
    const int a = NewItem("a", "'note', 1, 1, null");
    const int b = NewItem("b", "'note', 1, 1, null");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(a) + ", 1, 2, 'line')");
    const std::string sent = Export(Db(), {a, b});
    const std::string bNote = "NAME=\"b\" NOTE=\"note\"";
    ASSERT_NE(std::string::npos, sent.find(bNote)) << sent;
    const auto counts = [](const std::string& items) {
        return "Insert\tUpdate\tDelete\tTable\n1\t0\t0\tITEMLINES\n" + items + "\t0\t0\tITEMS\n";
    };
    const std::string again = "-- Nothing of the run above is kept: the import runs again without the refused objects.\n";
    const struct
    {
        const char* Name;
        std::function<std::string(std::string)> Change;
        bool Fails;
        std::string Log;
    } cases[] = {
        {"a later section fails",
         [](std::string text) { return text + "<DATA_SECTION NAME=\"LATER\" />\r\n"; }, true,
         counts("2")},
        {"an object's rows are refused",
         [&](std::string text) {
             return text.replace(text.find(bNote), bNote.size(), "NAME=\"b\" NOTE=\"" + std::string(50, 'n') + "\"");
         },
         false, counts("1") + again},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDataFile file;
        std::string log;
        file.OnLog = [&log](const std::string& line, bool) { log += line + "\n"; };
        file.OpenDataText(c.Change(sent));
        if (c.Fails)
            EXPECT_THROW(file.ImportData(*m_target, {}, false, m_registry), platform::base::Exception);
        else
            file.ImportData(*m_target, {}, false, m_registry);
        EXPECT_NE(std::string::npos, log.find(c.Log)) << log;
        UseDatabase(m_target.get());
        EXPECT_EQ(c.Fails ? 0 : 1, IntValue("select count(*) from ITEMS"));
        UseDatabase(nullptr);
    }
}

// A refused object leaves out only what cannot stand without it: a document
// whose entry names a new refused customer is refused too and named, the
// rest lands; a customer that is here already keeps the entries' link.
TEST_P(DataExchangeTest, ARefusedObjectTakesOnlyItsDependantsAlong)
{
    const int cash = NewAccount(m_a.AccountsRoot, "50", 0, 32);
    const int stock = NewAccount(m_a.AccountsRoot, "41", m_a.Folder, 1);
    const int c = NewItem("c", "'note', 1, 1, null");
    const int d = NewItem("d", "'x', 1, 1, null");
    const int e = NewItem("e", "'y', 1, 1, null");
    const std::string ids = std::to_string(c) + ", " + std::to_string(d) + ", " + std::to_string(e);
    ExecSQL("insert into KSN$TRN (ObjID, IsAuto, xDate, xSum, DR, OD1, OD2, OD3, CR, OC1, OC2, OC3, QD1, QD2, QC1, "
            "QC2) values (" + std::to_string(d) + ", 0, '2026-02-15', 10, " + std::to_string(stock) + ", " +
            std::to_string(c) + ", 0, 0, " + std::to_string(cash) + ", 0, 0, 0, 0, 0, 0, 0)");
    ExecSQL("execute procedure KSN$APPLYTRN(" + std::to_string(d) + ")");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-01 10:00:00' where ID in (" + ids + ")");
    const auto exportAll = [&] {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.ExportObject(m_a.AccountsRoot, true, true);
        for (int id : {c, d, e})
            exporter.ExportObject(id);
        tr.Commit();
        return file.SaveToString();
    };
    const auto spoil = [](std::string text) {
        const size_t at = text.find("NOTE=\"note\"");
        EXPECT_NE(std::string::npos, at) << text;
        if (at != std::string::npos)
            text.replace(at, 11, "NOTE=\"" + std::string(41, 'n') + "\"");
        return text;
    };
    const auto importText = [&](const std::string& text, int& refused) {
        TDataFile file;
        std::string all;
        file.OnLog = [&all](const std::string& line, bool) { all += line + "\n"; };
        file.OpenDataText(text);
        file.ImportData(*m_target, {}, false, m_registry);
        refused = file.RefusedObjects();
        return all;
    };
    const char* const items = "select NAME from ITEMS order by NAME";
    const char* const entries = "select (select TITLE from KSN$TRANSLATE where ObjID=T.ObjID and LangID=0), "
                                "(select TITLE from KSN$TRANSLATE where ObjID=T.OD1 and LangID=0), T.XSUM from TRN T";

    int refused = 0;
    std::string log = importText(spoil(exportAll()), refused);
    UseDatabase(m_target.get());
    EXPECT_EQ(2, refused) << log;
    EXPECT_NE(std::string::npos, log.find("object \"Title c\", table ITEMS, column NOTE: the value has 41 "
                                          "characters; the column holds 40")) << log;
    EXPECT_NE(std::string::npos, log.find("object \"Title d\", its entry names object \"Title c\", which was not "
                                          "imported")) << log;
    EXPECT_EQ((std::vector<std::string>{"e"}), Rows(items));
    EXPECT_EQ("2", Value("select count(*) from ACCOUNT where NAME in ('50', '41')"));
    EXPECT_TRUE(Rows(entries).empty());

    log = importText(exportAll(), refused);
    EXPECT_EQ(0, refused) << log;
    EXPECT_EQ((std::vector<std::string>{"c", "d", "e"}), Rows(items));
    EXPECT_EQ((std::vector<std::string>{"Title d|Title c|10.00"}), Rows(entries));

    // c is here now: its refused update leaves the document's link to it.
    UseDatabase(nullptr);
    ExecSQL("update ITEMS set RATE=7 where ID in (" + ids + ")");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-02 10:00:00' where ID in (" + ids + ")");
    log = importText(spoil(exportAll()), refused);
    UseDatabase(m_target.get());
    EXPECT_EQ(1, refused) << log;
    EXPECT_EQ((std::vector<std::string>{"c|1", "d|7", "e|7"}),
              Rows("select NAME, cast(RATE as integer) from ITEMS order by NAME"));
    EXPECT_EQ((std::vector<std::string>{"Title d|Title c|10.00"}), Rows(entries));
}

// A value as long as its column travels; one character more is refused
// (above) before it reaches the server.
TEST_P(DataExchangeTest, AValueAsLongAsItsColumnTravels)
{
    const int id = NewItem("a", "'" + std::string(40, 'n') + "', 1, 1, null");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(id) + ", 1, 2, '" +
            std::string(20, 'l') + "')");
    Import(*m_target, Export(Db(), {id}));
    UseDatabase(m_target.get());
    EXPECT_EQ("40|20", Value("select char_length(I.NOTE) || '|' || char_length(L.NOTE) from ITEMS I join ITEMLINES L "
                             "on L.ITEMID=I.ID"));
}

// An error of the objects' pass names the file it comes from.
TEST_P(DataExchangeTest, AnUnknownDatabaseNumberNamesTheFile)
{
    const std::string path = m_targetFolder->File("unknown.xml");
    std::ofstream(path, std::ios::binary) << R"(<xml><DATA_SECTION NAME="DATABASE" /><DATA_SECTION NAME="OBJECT">)"
                                             R"(<OBJ GID="7.5"><ID ID="6" DB="7" TITLE="Lost" /></OBJ>)"
                                             R"(</DATA_SECTION></xml>)";
    TDataFile file;
    file.OpenDataFile(m_targetFolder->ProgramFile("unknown.xml"));
    try {
        file.ImportData(*m_target, {}, false, m_registry);
        ADD_FAILURE() << "imported";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        EXPECT_NE(std::string::npos, message.find("DataBase 7 ID not found.")) << message;
        EXPECT_NE(std::string::npos, message.find("file \"" + m_targetFolder->ProgramFile("unknown.xml") + "\""))
            << message;
    }
}

// A value cleared at the source is cleared at the target: the export
// leaves a NULL column out, and a row without a column's attribute sets it
// to NULL, or a NOT NULL column to its type's empty value (a date column to
// today's date).
TEST_P(DataExchangeTest, AClearedValueIsClearedAtTheTarget)
{
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("alter table ITEMS add DUE date default '2026-01-01' not null");
    }
    UseDatabase(nullptr);
    const int a = NewItem("a", "'note', 5, 2.5, '2026-01-02 03:04:05'");
    ExecSQL("update ITEMS set QTY=3, DUE='2026-02-03' where ID=" + std::to_string(a));
    ExecSQL("update KSN$OBJ set USDATE='2026-01-01 10:00:00' where ID=" + std::to_string(a));
    const auto exportFolder = [this] {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.ExportObject(m_a.Folder, true, true);
        tr.Commit();
        return file.SaveToString();
    };
    Import(*m_target, exportFolder());
    const char* const values = "select NOTE, AMOUNT, RATE, STAMP, QTY, DUE from ITEMS where NAME='a'";
    UseDatabase(m_target.get());
    ASSERT_EQ((std::vector<std::string>{"note|5.00|2.5|2026-01-02 03:04:05|3|2026-02-03"}), Rows(values));

    UseDatabase(nullptr);
    ExecSQL("update ITEMS set NOTE=null, AMOUNT=null, RATE=null, STAMP=null where ID=" + std::to_string(a));
    ExecSQL("update KSN$OBJ set USDATE='2026-01-02 10:00:00' where ID=" + std::to_string(a));
    std::string text = exportFolder();
    EXPECT_EQ(std::string::npos, text.find("NOTE=")) << text;
    Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"<null>|<null>|<null>|<null>|3|2026-02-03"}), Rows(values));

    // NOT NULL columns that a row lacks (a file of a table without them).
    UseDatabase(nullptr);
    ExecSQL("update KSN$OBJ set USDATE='2026-01-03 10:00:00' where ID=" + std::to_string(a));
    NewItem("b", "'b', 1, 1, null");
    text = exportFolder();
    for (const char* attribute : {" QTY=\"3\"", " QTY=\"0\"", " DUE=\"20260203T00:00:00\"", " DUE=\"20260101T00:00:00\""}) {
        const size_t at = text.find(attribute);
        ASSERT_NE(std::string::npos, at) << attribute << text;
        text.erase(at, std::string(attribute).size());
    }
    Import(*m_target, text);
    UseDatabase(m_target.get());
    const std::string today = Value("select current_date from rdb$database");
    EXPECT_EQ((std::vector<std::string>{"0|" + today}), Rows("select QTY, DUE from ITEMS where NAME='a'"));
    EXPECT_EQ((std::vector<std::string>{"0|" + today}), Rows("select QTY, DUE from ITEMS where NAME='b'"));
}

// A detail table sent whole ends at the target as the source holds it: a
// value cleared in a row is cleared there, and a column that names another
// object pairs and changes by the object it names, whatever its id here.
TEST_P(DataExchangeTest, AWholeDetailTableArrivesAsTheSourceHoldsIt)
{
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("alter table ITEMLINES add PARTNER integer");
        ExecSQL("insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, GID) values (null, 'ITEMLINES', "
                "'PARTNER', 'F', " + std::to_string((db ? m_b : m_a).Folder) + ")");
    }
    UseDatabase(nullptr);
    const int p = NewItem("p", "'x', 1, 1, null");
    const int q = NewItem("q", "'x', 1, 1, null");
    const int item = NewItem("a", "'x', 1, 1, null");
    const std::string partner[] = {std::to_string(p), std::to_string(q)};
    for (const std::string& line :
         std::vector<std::string>{"1, 1, 'one', " + partner[0], "2, 2, 'two', " + partner[1], "3, 3, 'three', null"})
        ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE, PARTNER) values (" + std::to_string(item) + ", " +
                line + ")");
    ExecSQL("update KSN$OBJ set USDATE='2026-01-01 10:00:00' where ID in (" + partner[0] + ", " + partner[1] + ", " +
            std::to_string(item) + ")");
    // The lines of a with the title of the object each names; with each
    // line's own record, by which a line kept is told from one replaced.
    const auto read = [this](const std::string& record) {
        return Rows("select L.QTY, L.NOTE, (select TITLE from KSN$TRANSLATE where ObjID=L.PARTNER and LangID=0)" +
                    record + " from ITEMLINES L join ITEMS I on I.ID=L.ITEMID where I.NAME='a' order by L.QTY");
    };
    const auto lines = [&] { return read(""); };
    const auto records = [&] {
        std::map<std::string, std::string> byLine;
        for (const std::string& row : read(", uuid_to_char(L.RDB$DB_KEY || x'0000000000000000')")) {
            const size_t bar = row.rfind('|');
            byLine[row.substr(0, bar)] = row.substr(bar + 1);
        }
        return byLine;
    };
    Import(*m_target, Export(Db(), {p, q, item}));
    const auto first = lines();
    UseDatabase(m_target.get());
    ASSERT_EQ((std::vector<std::string>{"1.000|one|Title p", "2.000|two|Title q", "3.000|three|<null>"}), first);
    ASSERT_EQ(first, lines());

    const struct
    {
        const char* name;
        std::string change;
    } cases[] = {
        {"a note cleared", "update ITEMLINES set NOTE=null where QTY=3"},
        {"a note cleared beside a partner", "update ITEMLINES set NOTE=null where QTY=1"},
        {"a partner cleared", "update ITEMLINES set PARTNER=null where QTY=2"},
        {"a partner given", "update ITEMLINES set PARTNER=" + partner[1] + " where QTY=3"},
        {"a partner changed", "update ITEMLINES set PARTNER=" + partner[1] + " where QTY=1"},
        {"a note given and a quantity changed", "update ITEMLINES set NOTE='new', QTY=4 where QTY=2"},
        {"a row gone", "delete from ITEMLINES where QTY=3"},
        {"nothing changed", ""},
    };
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDatabase(nullptr);
        if (!c.change.empty())
            ExecSQL(c.change);
        ExecSQL("update KSN$OBJ set USDATE='2026-01-02 10:" + std::to_string(10 + ++minute) + ":00' where ID=" +
                std::to_string(item));
        const auto source = lines();
        const std::string file = Export(Db(), {item});
        EXPECT_NE(std::string::npos, file.find("WHOLE=")) << file;
        UseDatabase(m_target.get());
        const auto before = records();
        const auto log = Import(*m_target, file);
        EXPECT_EQ(source, lines());
        // A line that did not change stays as it is.
        for (const auto& [line, record] : records()) {
            if (before.count(line)) {
                EXPECT_EQ(before.at(line), record) << line << " was replaced";
            }
        }
        EXPECT_TRUE(
            std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("arning") != l.npos; }));
    }
}

// A file written on a decimal-comma machine reads on a decimal-point one and
// back, every DOUBLE exactly; one an earlier build wrote with a comma reads
// the same.
TEST_P(DataExchangeTest, NumbersTravelBetweenACommaAndAPointMachine)
{
    NewItem("a", "'x', 1234.56, 0.1, null");
    NewItem("b", "'y', -0.01, 2.5e-7, null");
    const char* const values = "select NAME, AMOUNT, RATE, RATE * 10 from ITEMS order by NAME";
    const auto source = Rows(values);
    const auto exportFolder = [this](TIBDatabase& db, int folder) {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&db);
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.ExportObject(folder, true, true);
        tr.Commit();
        return file.SaveToString();
    };
    std::string text;
    {
        ORV_IN_COMMA_LOCALE(comma);
        text = exportFolder(Db(), m_a.Folder);
    }
    EXPECT_NE(std::string::npos, text.find(" RATE=\"0.1\"")) << text;
    EXPECT_NE(std::string::npos, text.find(" RATE=\"2.5e-07\"")) << text;
    Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ(source, Rows(values));

    // Changed at the point machine, back to the comma one.
    ExecSQL("update ITEMS set RATE = 1.0 / 3 where NAME = 'a'");
    ExecSQL("update KSN$OBJ set USDATE = USDATE + 1 where ID in (select ID from ITEMS)");
    const auto changed = Rows(values);
    text = exportFolder(*m_target, IntValue("select GID from ITEMS where NAME = 'a'"));
    UseDatabase(nullptr);
    {
        ORV_IN_COMMA_LOCALE(comma);
        Import(Db(), text);
    }
    EXPECT_EQ(changed, Rows(values));

    // A comma where the point belongs, as earlier builds wrote on such a machine.
    const std::string written = " RATE=\"2.5e-07\"";
    const size_t at = text.find(written);
    ASSERT_NE(std::string::npos, at) << text;
    text.replace(at, written.size(), " RATE=\"2,5e-06\"");
    ExecSQL("update KSN$OBJ set USDATE = USDATE - 2 where ID in (select ID from ITEMS)");
    Import(Db(), text);
    EXPECT_EQ("2.5e-06", Value("select RATE from ITEMS where NAME = 'b'"));
}

// A new row takes NULL for a nullable column the file leaves out, as the
// source held it, not the column's default.
TEST_P(DataExchangeTest, ANewRowTakesNullNotTheDefaultForAnAbsentValue)
{
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("alter table ITEMS add KIND varchar(10) default 'std'");
    }
    UseDatabase(nullptr);
    const int a = NewItem("a", "'note', 1, 1, null");
    ExecSQL("update ITEMS set KIND=null where ID=" + std::to_string(a));
    const std::string text = Export(Db(), {a});
    EXPECT_EQ(std::string::npos, text.find("KIND=")) << text;
    Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"a|<null>"}), Rows("select NAME, KIND from ITEMS"));
}

// Sent to a database that has them in their present version, a folder's
// objects stay out of its content; a changed one travels, and one that a
// row names still follows by reference.
TEST_P(DataExchangeTest, AnIncrementalExportLeavesOutWhatTheTargetHas)
{
    const int a = NewItem("a", "'x', 1, 1, null");
    NewItem("b", "'y', 2, 2, null");
    auto exportFolder = [](TIBDatabase& db, int folder, const std::string& target) {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&db);
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        exporter.SetTargetDatabase(target);
        exporter.ExportObject(folder, true, true);
        tr.Commit();
        return file.SaveToString();
    };
    Import(*m_target, exportFolder(Db(), m_a.Folder, ""));
    UseDatabase(m_target.get());
    ASSERT_EQ(2, IntValue("select count(*) from ITEMS"));
    const int bInB = IntValue("select ID from ITEMS where NAME='b'");
    const std::string unchanged = exportFolder(*m_target, m_b.Folder, "{A}");
    EXPECT_EQ(std::string::npos, unchanged.find("NAME=\"a\"")) << unchanged;
    EXPECT_EQ(std::string::npos, unchanged.find("NAME=\"b\"")) << unchanged;

    ExecSQL("update ITEMS set NOTE='changed' where ID=" + std::to_string(bInB));
    ExecSQL("update KSN$OBJ set USDATE = USDATE + 1 where ID=" + std::to_string(bInB));
    const std::string changed = exportFolder(*m_target, m_b.Folder, "{A}");
    EXPECT_EQ(std::string::npos, changed.find("NAME=\"a\"")) << changed;
    EXPECT_NE(std::string::npos, changed.find("NOTE=\"changed\"")) << changed;
    UseDatabase(nullptr);
    Import(Db(), changed);
    EXPECT_EQ("changed", Value("select NOTE from ITEMS where NAME='b'"));
    EXPECT_EQ("x", Value("select NOTE from ITEMS where ID=" + std::to_string(a)));
}

// A condition limits only the detail table it names, and such a partial
// set of rows adds to the rows there instead of replacing them.
TEST_P(DataExchangeTest, ALimitationNarrowsOnlyItsOwnDetailTable)
{
    const int a = NewItem("a", "'x', 1, 1, null");
    AddLines(a, {"1, 0, 'none'", "2, 5, 'five'"});
    TDataFile file;
    file.OpenDataText("");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TDataExporter(file, tr).ExportObject(m_a.Folder, true, true, {{"ITEMLINES", "QTY > 0"}, {"ITEMS", "1=0"}});
        tr.Commit();
    }
    const std::string text = file.SaveToString();
    EXPECT_NE(std::string::npos, text.find("NAME=\"a\"")) << text;
    EXPECT_NE(std::string::npos, text.find("NOTE=\"five\"")) << text;
    EXPECT_EQ(std::string::npos, text.find("NOTE=\"none\"")) << text;
    Import(*m_target, text);
    UseDatabase(m_target.get());
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) select ID, 7, 1, 'here' from ITEMS");
    UseDatabase(nullptr);
    Import(*m_target, text);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"Title a|1.000|here", "Title a|5.000|five"}), Lines());
}

INSTANTIATE_TEST_SUITE_P(Dialects, DataExchangeTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::config::test
