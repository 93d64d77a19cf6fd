// The rows of imported objects against the rows already here: what pairs,
// what is updated in place, what a change here keeps, and the item numbers
// and folder titles the import finds.

#include "config/exchange/tests/DataExchangeFixture.h"

#include <algorithm>
#include <map>

namespace orv::config::test {
namespace {

class ObjectRowImportTest : public DataExchangeTest
{
protected:
    // A's item a with the lines 1 'one' and 2 'two', taken by B, whose
    // ITEMLINES has a column SHELF of its own, set to 'top' on both lines
    // as if before the version taken (no change of the object here).
    int ExchangedItem()
    {
        UseDatabase(m_target.get());
        ExecSQL("alter table ITEMLINES add SHELF varchar(10)");
        UseDatabase(nullptr);
        const int id = NewItem("a", "'x', 1, 1, null");
        AddLines(id, {"1, 1, 'one'", "2, 2, 'two'"});
        ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(id));
        Import(*m_target, Export(Db(), {id}));
        UseDatabase(m_target.get());
        ExecSQL("update ITEMLINES set SHELF='top'");
        ExecSQL(NotChangedHere);
        UseDatabase(nullptr);
        return id;
    }
    // The object changed at A later than B's version, then sent to B.
    std::vector<std::string> SendNewer(int id, const std::string& stamp = "2020-01-05 10:00:00")
    {
        UseDatabase(nullptr);
        ExecSQL("update KSN$OBJ set USDATE='" + stamp + "' where ID=" + std::to_string(id));
        auto log = Import(*m_target, Export(Db(), {id}));
        UseDatabase(m_target.get());
        return log;
    }
    // B's lines with their own record, by which a line kept in place is
    // told from one replaced.
    std::map<std::string, std::string> Records()
    {
        std::map<std::string, std::string> byLine;
        for (const std::string& row :
             Rows("select LINENO, coalesce(NOTE, '-'), uuid_to_char(RDB$DB_KEY || x'0000000000000000') from "
                  "ITEMLINES"))
            byLine[row.substr(0, row.rfind('|'))] = row.substr(row.rfind('|') + 1);
        return byLine;
    }
    // B's object back to a time before the version it took (a stamp to the
    // same time would be taken as a change now).
    static constexpr const char* NotChangedHere =
        "update KSN$OBJ set USDATE='2019-12-31 10:00:00' where ID=(select ID from ITEMS where NAME='a')";
    static bool Warned(const std::vector<std::string>& log, const std::string& text)
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    }
};

// A reference to no object travels as no value; the rows here holding it
// still pair, so a change of the object alone replaces none of its lines.
TEST_P(ObjectRowImportTest, LinesReferringToNoObjectStayPaired)
{
    // P1 NOT NULL holding 0 on both lines; P2 holding 0 on one and NULL on
    // the other.
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("alter table ITEMLINES add P1 integer default 0 not null");
        ExecSQL("alter table ITEMLINES add P2 integer");
        for (const char* column : {"P1", "P2"})
            ExecSQL(std::string("insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, GID) values (null, "
                                "'ITEMLINES', '") +
                    column + "', 'F', " + std::to_string((db ? m_b : m_a).Folder) + ")");
    }
    UseDatabase(nullptr);
    const int id = ExchangedItem();
    UseDatabase(m_target.get());
    ExecSQL("update ITEMLINES set P2=0 where NOTE='one'");
    ExecSQL(NotChangedHere);
    ASSERT_EQ((std::vector<std::string>{"1.000|one|top|0|0", "2.000|two|top|0|<null>"}),
              Rows("select QTY, NOTE, coalesce(SHELF, '-'), P1, P2 from ITEMLINES order by QTY"));
    const auto before = Records();
    UseDatabase(nullptr);
    ExecSQL("update KSN$TRANSLATE set TITLE='renamed' where ObjID=" + std::to_string(id));
    const auto log = SendNewer(id);
    EXPECT_EQ("renamed", Value("select TITLE from KSN$TRANSLATE T join ITEMS I on I.ID=T.ObjID where LangID=0"));
    EXPECT_EQ((std::vector<std::string>{"1.000|one|top|0|0", "2.000|two|top|0|<null>"}),
              Rows("select QTY, NOTE, coalesce(SHELF, '-'), P1, P2 from ITEMLINES order by QTY"));
    EXPECT_EQ(before, Records());
    EXPECT_FALSE(Warned(log, "arning")) << ::testing::PrintToString(log);
}

// A line changed there is updated in place: its number and what only this
// database holds in it stay. A line gone there goes; a new one there comes
// without taking anything of a line gone.
TEST_P(ObjectRowImportTest, ALineChangedThereKeepsWhatOnlyThisDatabaseHolds)
{
    const int id = ExchangedItem();
    UseDatabase(m_target.get());
    const auto before = Records();
    UseDatabase(nullptr);
    ExecSQL("update ITEMLINES set QTY=20 where NOTE='two'");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(id) + ", 3, 3, 'three')");
    SendNewer(id);
    EXPECT_EQ((std::vector<std::string>{"1|1.000|one|top", "3|3.000|three|-", "2|20.000|two|top"}),
              Rows("select LINENO, QTY, NOTE, coalesce(SHELF, '-') from ITEMLINES order by QTY"));
    EXPECT_EQ(before.at("2|two"), Records().at("2|two"));

    // One line gone and another new there: the new one shares no value
    // with the one gone, so it is no change of it.
    UseDatabase(nullptr);
    ExecSQL("delete from ITEMLINES where NOTE='one'");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(id) + ", 4, 4, 'four')");
    SendNewer(id, "2020-01-06 10:00:00");
    EXPECT_EQ((std::vector<std::string>{"3.000|three|-", "4.000|four|-", "20.000|two|top"}),
              Rows("select QTY, NOTE, coalesce(SHELF, '-') from ITEMLINES order by QTY"));
}

// A line changed in the database an object came from, the object changed
// later in the other one and sent back: the first way back finds no link
// to the other database here, yet the file says which version it took from
// here; the change here is newer than that, so it is a conflict that keeps
// it. An object changed only there arrives.
TEST_P(ObjectRowImportTest, TheWayBackKeepsAChangeMadeAtTheOrigin)
{
    Rebuild("ITEMLINES"); // A's lines mark their object
    std::vector<int> ids;
    for (const char* name : {"a", "b"}) {
        ids.push_back(NewItem(name, "'x', 1, 1, null"));
        AddLines(ids.back(), {"1, 1, 'one'", "2, 2, 'two'"});
    }
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID in (" + std::to_string(ids[0]) + ", " +
            std::to_string(ids[1]) + ")");
    Import(*m_target, Export(Db(), ids));
    ExecSQL("update ITEMLINES set QTY=5 where NOTE='two' and ITEMID=" + std::to_string(ids[0]));
    UseDatabase(m_target.get());
    ExecSQL("update KSN$TRANSLATE set TITLE=TITLE || ', renamed in B' where ObjID in (select ID from ITEMS)");
    ExecSQL("update KSN$OBJ set USDATE=dateadd(1 day to current_timestamp) where ID in (select ID from ITEMS)");
    const std::string back = Export(*m_target, {IntValue("select ID from ITEMS where NAME='a'"),
                                                IntValue("select ID from ITEMS where NAME='b'")});
    UseDatabase(nullptr);
    const auto log = Import(Db(), back);
    EXPECT_TRUE(Warned(log, "Object Version conflict in ID:" + std::to_string(ids[0]))) << ::testing::PrintToString(log);
    EXPECT_FALSE(Warned(log, "Object Version conflict in ID:" + std::to_string(ids[1])));
    EXPECT_EQ((std::vector<std::string>{"Title a|1.000|one", "Title a|5.000|two", "Title b, renamed in B|1.000|one",
                                        "Title b, renamed in B|2.000|two"}),
              Lines());
}

// A namesake found here only by its name, with no link to the sender and
// no identity of this database, is no version of the sender's object: the
// lines entered here stay, none is replaced, the file's come beside them,
// and the next version from there is a conflict, not a whole set that
// would drop them then. An object linked to the sender takes the whole set.
TEST_P(ObjectRowImportTest, ANamesakesOwnLinesStayBesideTheFilesOnes)
{
    const auto named = [this](int id, const std::string& name) {
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID) values (" + std::to_string(id) + ", '" + name +
                "', (select ID from KSN$OBJNAMEGROUP where NAME='TEST'))");
    };
    const auto addLines = [this](int id, const std::vector<std::string>& lines) {
        ExecSQL("delete from ITEMLINES where ITEMID=" + std::to_string(id));
        AddLines(id, lines);
    };
    const std::vector<std::string> ownLines{"1, 1, 'one'", "2, 2, 'zwei'", "3, 7, 'b-only'"};
    // y came to B from A and is linked; x was entered in B as well.
    const int y = NewItem("y", "'x', 1, 1, null");
    addLines(y, ownLines);
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(y));
    Import(*m_target, Export(Db(), {y}));
    UseDatabase(m_target.get());
    Rebuild("ITEMLINES"); // a line changed here marks its object
    const int bx = NewObject(m_b.Folder, false);
    ExecSQL("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(bx) + ", " + std::to_string(m_b.Folder) +
            ", 'x')");
    named(bx, "X");
    // A code in the folder's own names, given here only.
    ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID, USDATE) values (" + std::to_string(bx) + ", 'BCODE', " +
            std::to_string(m_b.Folder) + ", '2020-01-01 10:00:00')");
    addLines(bx, ownLines);
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(bx));

    UseDatabase(nullptr);
    const int x = NewItem("x", "'x', 1, 1, null");
    named(x, "X");
    for (int id : {x, y})
        addLines(id, {"1, 1, 'one'", "2, 2, 'two'"});
    ExecSQL("update KSN$OBJ set USDATE='2020-01-05 10:00:00' where ID in (" + std::to_string(x) + ", " +
            std::to_string(y) + ")");
    const auto log = Import(*m_target, Export(Db(), {x, y}));
    UseDatabase(m_target.get());
    const auto lines = [this] {
        return Rows("select I.NAME, L.QTY, L.NOTE from ITEMLINES L join ITEMS I on I.ID=L.ITEMID order by 1, 2, 3");
    };
    EXPECT_EQ((std::vector<std::string>{"x|1.000|one", "x|2.000|two", "x|2.000|zwei", "x|7.000|b-only",
                                        "y|1.000|one", "y|2.000|two"}),
              lines())
        << ::testing::PrintToString(log);
    EXPECT_EQ(bx, IntValue("select ID from ITEMS where NAME='x'"));
    EXPECT_EQ(1, IntValue("select count(*) from KSN$OBJNAME where NAME='BCODE' and ObjID=" + std::to_string(bx)))
        << "a name the sender's object never had is kept";
    EXPECT_FALSE(Warned(log, "arning")) << ::testing::PrintToString(log);

    // A newer x from A: B's x holds what A's never had.
    UseDatabase(nullptr);
    addLines(x, {"1, 1, 'one'"});
    const auto next = SendNewer(x, "2020-01-06 10:00:00");
    EXPECT_TRUE(Warned(next, "Object Version conflict in ID:" + std::to_string(bx))) << ::testing::PrintToString(next);
    EXPECT_EQ((std::vector<std::string>{"x|1.000|one", "x|2.000|two", "x|2.000|zwei", "x|7.000|b-only",
                                        "y|1.000|one", "y|2.000|two"}),
              lines());
}

// A namesake with nothing of its own but its names keeps them too, also
// against a later name in the same group and through the sender's next
// version, which is then a conflict.
TEST_P(ObjectRowImportTest, ANamesakesOwnNamesStayThroughTheSendersNextVersion)
{
    // The code there: none, later than the one here, or earlier.
    for (const char* there : {"", "2020-01-03 10:00:00", "2019-12-01 10:00:00"}) {
        SCOPED_TRACE(*there ? there : "no code there");
        const std::string suffix = !*there ? "1" : there[3] == '0' ? "2" : "3";
        const auto name = [this](int id, const std::string& value, const std::string& group, const char* date) {
            ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID, USDATE) values (" + std::to_string(id) + ", '" +
                    value + "', " + group + ", '" + date + "')");
        };
        const std::string test = "(select ID from KSN$OBJNAMEGROUP where NAME='TEST')";
        UseDatabase(m_target.get());
        const int bx = NewObject(m_b.Folder, false);
        ExecSQL("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(bx) + ", " +
                std::to_string(m_b.Folder) + ", 'n" + suffix + "')");
        name(bx, "N" + suffix, test, "2020-01-01 10:00:00");
        name(bx, "BCODE" + suffix, std::to_string(m_b.Folder), "2020-01-01 10:00:00");
        ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(bx));

        UseDatabase(nullptr);
        const int x = NewItem("n" + suffix, "'x', 1, 1, null");
        name(x, "N" + suffix, test, "2020-01-01 10:00:00");
        if (*there)
            name(x, "ACODE" + suffix, std::to_string(m_a.Folder), there);
        const auto codes = [&] {
            return Rows("select NAME from KSN$OBJNAME where GROUPID=" + std::to_string(m_b.Folder) +
                        " and ObjID=" + std::to_string(bx));
        };
        SendNewer(x);
        EXPECT_EQ((std::vector<std::string>{"BCODE" + suffix}), codes());
        const auto next = SendNewer(x, "2020-01-06 10:00:00");
        EXPECT_EQ((std::vector<std::string>{"BCODE" + suffix}), codes()) << ::testing::PrintToString(next);
        EXPECT_TRUE(Warned(next, "Object Version conflict in ID:" + std::to_string(bx)))
            << ::testing::PrintToString(next);
    }
}

// A line table whose triggers do not mark its object (an earlier build's,
// or never built) cannot show a change made here: its whole set is taken
// as a limited one, deleting and replacing nothing, with a warning, and its
// triggers are built, so that the next import can tell.
TEST_P(ObjectRowImportTest, ALineTableThatCannotShowAChangeHereLosesNothing)
{
    UseDatabase(nullptr);
    const int id = NewItem("a", "'x', 1, 1, null");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(id) + ", 1, 1, 'one')");
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(id));
    const std::string first = Export(Db(), {id});
    UseDatabase(m_target.get());
    ASSERT_EQ(std::vector<std::string>{}, TriggerSources("ITEMLINES"));
    Import(*m_target, first);
    const std::string stamps = "update KSN$OBJ set GID=GID";
    const auto sources = TriggerSources("ITEMLINES");
    EXPECT_TRUE(std::any_of(sources.begin(), sources.end(),
                            [&](const std::string& s) { return s.find(stamps) != s.npos; }));
    // Now as if the triggers had never been there: a line typed in here.
    for (const std::string& trigger : Rows("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where "
                                           "RDB$RELATION_NAME='ITEMLINES'"))
        ExecSQL("drop trigger " + trigger);
    ExecSQL("update ITEMLINES set NOTE='one, here'");
    UseDatabase(nullptr);
    ExecSQL("update ITEMLINES set QTY=2");
    const auto log = SendNewer(id);
    EXPECT_TRUE(Warned(log, "the triggers of ITEMLINES do not mark")) << ::testing::PrintToString(log);
    EXPECT_EQ((std::vector<std::string>{"1.000|one, here", "2.000|one"}),
              Rows("select QTY, NOTE from ITEMLINES order by QTY"));

    // Built again by that import: a change here now marks the object, and
    // the next whole set replaces what changed there.
    ExecSQL("delete from ITEMLINES where QTY=1");
    ExecSQL(NotChangedHere);
    UseDatabase(nullptr);
    ExecSQL("update ITEMLINES set QTY=3");
    const auto next = SendNewer(id, "2020-01-07 10:00:00");
    EXPECT_FALSE(Warned(next, "arning")) << ::testing::PrintToString(next);
    EXPECT_EQ((std::vector<std::string>{"3.000|one"}), Rows("select QTY, NOTE from ITEMLINES order by QTY"));
}

// Lines of a limited set compare by every value the export writes, a
// filter by its GUID as well: a line changed there only in its filter
// arrives beside the old one.
TEST_P(ObjectRowImportTest, ALimitedSetComparesFiltersToo)
{
    std::map<std::string, std::string> filters;
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("alter table ITEMLINES add FLT KSN$DM_FILTER_ID");
        for (const char* guid : {"{f1}", "{f2}"}) {
            const int filter = IntValue("select gen_id(gen_obj, 1) from rdb$database");
            ExecSQL("insert into KSN$FILTER (ID, TableName, FILTERGUID) values (" + std::to_string(filter) +
                    ", 'ITEMLINES', '" + guid + "')");
            if (!db)
                filters[guid] = std::to_string(filter);
        }
    }
    UseDatabase(nullptr);
    const int id = NewItem("a", "'x', 1, 1, null");
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE, FLT) values (" + std::to_string(id) + ", 1, 1, 'one', " +
            filters["{f1}"] + ")");
    ExecSQL("update KSN$OBJ set USDATE='2020-01-01 10:00:00' where ID=" + std::to_string(id));
    Import(*m_target, Export(Db(), {id}));
    ExecSQL("update ITEMLINES set FLT=" + filters["{f2}"]);
    ExecSQL("update KSN$OBJ set USDATE='2020-01-02 10:00:00' where ID=" + std::to_string(id));
    Import(*m_target, ExportLimited(Db(), id, {{"ITEMLINES", "QTY > 0"}}));
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"one|{f1}", "one|{f2}"}),
              Rows("select L.NOTE, F.FILTERGUID from ITEMLINES L join KSN$FILTER F on F.ID=L.FLT order by 2"));
}

// The table's item generator is found as its triggers find it: by its
// name as written, else upper-cased.
TEST_P(ObjectRowImportTest, ItemGeneratorsAreFoundAsWritten)
{
    const struct
    {
        const char* Name;
        const char* Create;
        const char* Configured;
    } cases[] = {
        {"a quoted mixed-case name", "create sequence \"Gen_Lines\"", "Gen_Lines"},
        {"a plain name written in lower case", "create sequence GEN_LINES", "gen_lines"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        UseDatabase(m_target.get());
        ExecSQL(c.Create);
        ExecSQL(std::string("update KSN$TABLE set ITEM_GENERATOR='") + c.Configured +
                "' where TABLENAME='ITEMLINES'");
        UseDatabase(nullptr);
        const std::string name = "n" + std::to_string(++n);
        const int id = NewItem(name, "'x', 1, 1, null");
        AddLines(id, {"7, 1, 'one'", "9, 2, 'two'"});
        const auto log = Import(*m_target, Export(Db(), {id}));
        UseDatabase(m_target.get());
        EXPECT_EQ((std::vector<std::string>{"1", "2"}),
                  Rows("select coalesce(L.LINENO, -1) from ITEMLINES L join ITEMS I on I.ID=L.ITEMID where I.NAME='" +
                       name + "' order by L.QTY"))
            << ::testing::PrintToString(log);
    }
}

// A line that refers to an object whose row is written only in a later
// pass fails in the first and is written in that later pass with the item
// number it took in the first: the numbers have no gap.
TEST_P(ObjectRowImportTest, ALineWrittenInALaterPassKeepsItsNumber)
{
    for (TIBDatabase* db : {static_cast<TIBDatabase*>(nullptr), m_target.get()}) {
        UseDatabase(db);
        ExecSQL("alter table ITEMS add PEER integer");
        ExecSQL("alter table ITEMLINES add PARTNER integer");
        for (const char* field : {"'ITEMS', 'PEER'", "'ITEMLINES', 'PARTNER'"})
            ExecSQL(std::string("insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, GID) values (null, ") +
                    field + ", 'F', " + std::to_string((db ? m_b : m_a).Folder) + ")");
    }
    // Here the references are checked: p's row needs q's, a's line p's.
    UseDatabase(m_target.get());
    ExecSQL("alter table ITEMS add constraint UQ_ITEMS_ID unique (ID)");
    ExecSQL("alter table ITEMS add constraint FK_ITEMS_PEER foreign key (PEER) references ITEMS (ID)");
    ExecSQL("alter table ITEMLINES add constraint FK_LINES_PARTNER foreign key (PARTNER) references ITEMS (ID)");
    UseDatabase(nullptr);
    const int q = NewItem("q", "'x', 1, 1, null");
    const int p = NewItem("p", "'x', 1, 1, null");
    const int a = NewItem("a", "'x', 1, 1, null");
    ExecSQL("update ITEMS set PEER=" + std::to_string(q) + " where ID=" + std::to_string(p));
    ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE, PARTNER) values (" + std::to_string(a) + ", 1, 1, "
            "'one', " + std::to_string(p) + ")");
    const auto log = Import(*m_target, Export(Db(), {p, a, q}));
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"1|one|p"}),
              Rows("select L.LINENO, L.NOTE, I.NAME from ITEMLINES L join ITEMS I on I.ID=L.PARTNER"))
        << ::testing::PrintToString(log);
}

// The folder of a changed master is named by its title in the user's
// language: without a session, the database's default one.
TEST_P(ObjectRowImportTest, AChangedMasterNamesTheFolderInTheDefaultLanguage)
{
    const int i1 = NewItem("a", "'x', 1, 1, null");
    std::string file = Export(Db(), {i1});
    const std::string sent = "MASTER=\"GOODS\"";
    ASSERT_NE(std::string::npos, file.find(sent)) << file;
    file.replace(file.find(sent), sent.size(), "MASTER=\"WARES\"");

    UseDatabase(m_target.get());
    ExecSQL("insert into VL_LANGUAGE (GID, LANG_CODE, LANGID, TITLE) values (0, 'QQ', 0, 'Other')");
    const std::string other = Value("select ID from VL_LANGUAGE where LANG_CODE='QQ' and LANGID=0");
    ExecSQL("update KSN$DATABASE set DEFAULT_LANGUAGE=" + other);
    ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(m_b.Folder) + ", 0, 'Goods')");
    ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(m_b.Folder) + ", " + other +
            ", 'Товары')");
    const auto log = Import(*m_target, file);
    EXPECT_TRUE(Warned(log, "warning: Group Master was changed \"(" + std::to_string(m_b.Folder) +
                                ")Товары\",GOODS # WARES"))
        << ::testing::PrintToString(log);
}

INSTANTIATE_TEST_SUITE_P(Dialects, ObjectRowImportTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::config::test
