// The generator's texts against texts written by hand, and how it creates,
// alters, drops and refuses triggers.

#include "config/triggers/TTriggerGenerator.h"
#include "config/tests/SalesFixture.h"

#include "core/TTableSet.h"

#include "platform/base/Exception.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <initializer_list>

using namespace orv::platform::db;

namespace orv::config::test {
namespace {

// Joins the lines with CRLF, with nothing before the first or after the last, which matches the
// generated texts: Lines({"a", "b"}) gives "a\r\nb".
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
        out += (out.empty() ? "" : "\r\n") + std::string(line);
    return out;
}

class TriggerGeneratorTest : public SalesTest
{
protected:
    // A trigger's text as the viewer shows it: read, built, nothing applied.
    std::string Text(const std::string& table, TTriggerKind kind)
    {
        // Uses its own transaction and follows the steps CheckNotView, LoadDefinition, Build.
        // Build returns the text without running it, and the rollback discards whatever was read.
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        TIBSQL query(&Db(), &tr);
        core::TTableSet dictionary(&query, [] { return 0; });
        TTriggerGenerator generator(tr, dictionary.FindTable(table));
        generator.CheckNotView();
        generator.LoadDefinition();
        std::string text = generator.Build(kind);
        tr.Rollback();
        return text;
    }
    // The message of a failed rebuild, "" when it succeeded. The
    // transaction is committed either way, so whatever ran would stay.
    std::string RebuildError(const std::string& table)
    {
        // Only platform::base::Exception is caught, so any other error fails the test. Because of
        // the commit, tests that compare trigger sources before and after a refused rebuild show
        // that nothing ran.
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        std::string message;
        try {
            RebuildTableTriggers(table, tr);
        } catch (const platform::base::Exception& e) {
            message = e.Message();
        }
        tr.Commit();
        return message;
    }
};

// TRIGGER_POS is written as null here, and every expected header says position 0. The
// before-insert trigger takes an ID from gen_obj when it is zero and a group from DEF_GROUP ({F})
// when none is given. It adds the KSN$OBJ row when the ID was generated or no row exists yet.
TEST_P(TriggerGeneratorTest, GoldenTextsOfAnObjectTable)
{
    BuildSales();
    ExecSQL("create table PLAINOBJ (ID integer, GID integer)");
    ExecSQL(Sub("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, TRIGGER_POS, DEF_GROUP) values "
                "('PLAINOBJ', 'ID', 'GID', null, {F})"));
    const char* c1 = "  /* It the automatically generated trigger. */";
    const char* c2 = "  /* Do not modify this trigger directly.    */";
    // Sub fills the {…} placeholders with the ids the fixture recorded, so golden texts that
    // mention ids pass through it. Texts without placeholders are compared directly.
    EXPECT_EQ(Sub(Lines({"create trigger KSN$PLAINOBJ$BI for PLAINOBJ before insert position 0", " as",
                         "declare variable KSN$VAR$ID_IS_GEN integer;", "begin", c1, c2,
                         "  if(NVLI(new.ID)=0)then begin", "    new.ID=gen_id(gen_obj,1);", "    KSN$VAR$ID_IS_GEN=1;",
                         "  end else KSN$VAR$ID_IS_GEN=0;", "  if(NVLI(new.GID)=0)then new.GID={F};",
                         "  if ( (KSN$VAR$ID_IS_GEN=1) or (not exists(select * from KSN$OBJ where ID=new.ID and "
                         "GID=new.GID)) ) then",
                         "    insert into KSN$OBJ (ID, GID) values ( new.ID, new.GID);", "end"})),
              Text("PLAINOBJ", TTriggerKind::BI));
    // Before update, the trigger drops the object's automatic entries (IsAuto 1 and 3), undoes
    // them, moves the object's group and flags it. After update, it clears that flag row.
    EXPECT_EQ(Lines({"create trigger KSN$PLAINOBJ$BU for PLAINOBJ before update position 0", " as", "begin", c1, c2,
                     "  delete from KSN$TRN where ObjID=new.ID and IsAuto in (1,3);",
                     "  execute procedure KSN$UndoTRN new.ID;", "  update KSN$OBJ set GID=new.GID where ID=new.ID;",
                     "  insert into KSN$objFlag (ID,SYS_FLAG,USER_FLAG) values (new.ID,6,0);", "end"}),
              Text("PLAINOBJ", TTriggerKind::BU));
    EXPECT_EQ(Lines({"create trigger KSN$PLAINOBJ$AU for PLAINOBJ after update position 0", "as begin", c1, c2,
                     "  delete from KSN$objFlag where ID=new.ID;", "end"}),
              Text("PLAINOBJ", TTriggerKind::AU));
    EXPECT_EQ(Lines({"create trigger KSN$PLAINOBJ$BD for PLAINOBJ before delete position 0", "as begin", c1, c2,
                     "  delete from TRN where ObjID=old.ID;", "end"}),
              Text("PLAINOBJ", TTriggerKind::BD));
    EXPECT_EQ(Lines({"create trigger KSN$PLAINOBJ$AD for PLAINOBJ after delete position 0", "as begin", c1, c2,
                     "  delete from KSN$OBJ where ID=old.ID;", "  delete from KSN$TRN where ObjID=old.ID;", "end"}),
              Text("PLAINOBJ", TTriggerKind::AD));

    // Once they exist they are altered in place.
    Rebuild("PLAINOBJ");
    // find(...) == 0 checks the prefix: once the triggers exist, Build emits "alter trigger ...
    // ACTIVE" instead of "create trigger".
    EXPECT_EQ(0u, Text("PLAINOBJ", TTriggerKind::AD).find(
                      "alter trigger KSN$PLAINOBJ$AD ACTIVE after delete position 0\r\nas begin"));
}

TEST_P(TriggerGeneratorTest, GoldenTextsOfDocumentAndLines)
{
    BuildSales();
    // A second folder of the master with texts and no rules.
    m_ids["F2"] = NewObject(0, true);
    ExecSQL(Sub("update KSN$GROUP set ViewID = 900, CalcText = 'VBONUS = 0;', ObjText = '''Held '' || %NUM' "
                "where ID = {F2}"));
    const char* c1 = "  /* It the automatically generated trigger. */";
    const char* c2 = "  /* Do not modify this trigger directly.    */";
    // The table's calculation text is pasted unindented with %AMOUNT rewritten to new.AMOUNT. Each
    // folder gets its own branch on new.GID. Rules are skipped while bit 1 of FLAGS is set, and
    // rule 3's condition becomes the if around the second entry. The doubled quotes of the stored
    // ObjText come out as the literal 'Held ' || new.NUM, which feeds ksn$update_translate.
    EXPECT_EQ(Sub(Lines({"create trigger KSN$DOC$BU for DOC before update position 10", " as",
                         "declare variable VBONUS numeric(15,2);", "declare variable KSN$VAR$TITLE    varchar(100);",
                         "begin", c1, c2, "  delete from KSN$TRN where ObjID=new.ID and IsAuto in (1,3);",
                         "  execute procedure KSN$UndoTRN new.ID;", "VBONUS = new.AMOUNT / 10;",
                         "  KSN$VAR$TITLE='Doc ' || new.NUM;", "  if (new.GID={F}) then begin", "",
                         "    if (BIT_AND(new.FLAGS,1)=0 ) then begin",
                         "      insert into KSN$TRN ( ObjID, IsAuto, xDate, xSum, DR, CR,OC1) values",
                         "        (new.ID,1,new.DDATE,new.AMOUNT,{CASH},{REV},{G1});",
                         "      if (new.AMOUNT > 100) then",
                         "      insert into KSN$TRN ( ObjID, IsAuto, xDate, xSum, DR, CR) values",
                         "        (new.ID,1,new.DDATE,:VBONUS,{COGS},{CASH});", "    end", "  end",
                         "  if (new.GID={F2}) then begin", "VBONUS = 0;", "    KSN$VAR$TITLE='Held ' || new.NUM;",
                         "  end",
                         "  update KSN$OBJ set GID=new.GID, xDate=new.DDATE, Number=new.NUM where ID=new.ID;",
                         "  execute procedure ksn$update_translate(new.ID,0,:KSN$VAR$TITLE);",
                         "  insert into KSN$objFlag (ID,SYS_FLAG,USER_FLAG) values (new.ID,6,new.FLAGS);",
                         "  new.FLAGS = BIT_AND(new.FLAGS,1);", "end"})),
              Text("DOC", TTriggerKind::BU));

    // An item table has no group of its own. It reads the document's date and group into variables
    // when DOCID is set, then chooses the folder branch by the document's group and checks the
    // document's user flag. The date variable takes its type from DOC.DDATE.
    EXPECT_EQ(Sub(Lines({"create trigger KSN$DOCSERV$BI for DOCSERV before insert position 10", " as",
                         "declare variable KSN$VAR$ID_IS_GEN integer;", "declare variable VOBJ integer;",
                         "declare variable KSN$VAR$0 type of column DOC.DDATE;",
                         "declare variable KSN$VAR$GROUP     integer;", "declare variable KSN$VAR$SYS_FLAG  integer;",
                         "declare variable KSN$VAR$USER_FLAG integer;", "begin", c1, c2, "  VOBJ = {G2};",
                         "  if( NVLI(new.ITEMID)=0 ) then begin", "    new.ITEMID=gen_id(GEN_SERV,1);", "  end",
                         "  if( NVLI(new.DOCID)<>0 ) then begin", "  select DDATE,GID from DOC where ID=new.DOCID",
                         "    into :KSN$VAR$0,:KSN$VAR$GROUP;", "  select SYS_FLAG,USER_FLAG from KSN$ObjFlag",
                         "    where ID=new.DOCID", "    into :KSN$VAR$SYS_FLAG, :KSN$VAR$USER_FLAG;",
                         "  KSN$VAR$SYS_FLAG =NVLI(:KSN$VAR$SYS_FLAG );", "  KSN$VAR$USER_FLAG=NVLI(:KSN$VAR$USER_FLAG);",
                         "  if (:KSN$VAR$GROUP={F}) then begin", "", "    if (BIT_AND(:KSN$VAR$USER_FLAG,1)=0 ) then begin",
                         "      insert into KSN$TRN ( ObjID, IsAuto, xDate, xSum, DR, CR,OD1) values",
                         "        (new.DOCID,1,:KSN$VAR$0,new.AMOUNT,{SERVACC},{CASH},:VOBJ);", "    end", "  end",
                         // The folder's texts reach every table of the master.
                         "  if (:KSN$VAR$GROUP={F2}) then begin", "VBONUS = 0;", "  end",
                         "  end", "  if (BIT_AND(new.FLAGS,2)=0) then  execute procedure KSN$ApplyTRN new.DOCID;",
                         "  update KSN$OBJ set GID=GID where ID=new.DOCID;", "  new.FLAGS = BIT_AND(new.FLAGS,1);",
                         "end"})),
              Text("DOCSERV", TTriggerKind::BI));

    // After an item changes, the trigger reapplies the document's entries unless bit 2 of SYS_FLAG
    // is set, and stamps the document by updating GID to itself. It does the same for the old
    // document when DOCID moved; "is distinct from" also catches a change to or from null.
    EXPECT_EQ(Lines({"create trigger KSN$DOCLINE$AU for DOCLINE after update position 10", "as begin", c1, c2,
                     "  if (not exists(select * from KSN$objFlag where ID=new.DOCID and BIT_AND(SYS_FLAG,2)<>0)) then"
                     "  execute procedure KSN$ApplyTRN new.DOCID;",
                     "  update KSN$OBJ set GID=GID where ID=new.DOCID;",
                     "  if (old.DOCID is distinct from new.DOCID) then begin",
                     "    if (not exists(select * from KSN$objFlag where ID=old.DOCID and BIT_AND(SYS_FLAG,2)<>0)) "
                     "then  execute procedure KSN$ApplyTRN old.DOCID;",
                     "    update KSN$OBJ set GID=GID where ID=old.DOCID;", "  end", "end"}),
              Text("DOCLINE", TTriggerKind::AU));
}

TEST_P(TriggerGeneratorTest, GoldenTextsOfItemNumbersAndLongNames)
{
    BuildSales();
    // This test keeps the default TRIGGER_POS, and its headers say position 10.
    ExecSQL("create table PLAINOBJ (ID integer, GID integer)");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('PLAINOBJ', 'ID', 'GID')");
    // Two parents through one column: one branch of the detail counter.
    ExecSQL("create table TWOPARENT (PID integer, ITEMID integer)");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('TWOPARENT', 'ITEMID')");
    // 'pid' and 'PID' resolve to the one column PID, so the two parent links yield a single
    // branch.
    ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('TWOPARENT', 'PLAINOBJ', 'pid')");
    ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('TWOPARENT', 'DOC', 'PID')");
    const char* c1 = "  /* It the automatically generated trigger. */";
    const char* c2 = "  /* Do not modify this trigger directly.    */";
    // The item number is the parent's DetailGen, raised by one and read back, and it is taken only
    // when ITEMID is zero and PID is set.
    EXPECT_EQ(Lines({"create trigger KSN$TWOPARENT$BI for TWOPARENT before insert position 10", " as",
                     "declare variable KSN$VAR$ID_IS_GEN integer;", "begin", c1, c2,
                     "  if( NVLI(new.ITEMID)=0 ) then begin", "    if( NVLI(new.PID)<>0 )then begin",
                     "      update KSN$OBJ set DetailGen=DetailGen+1 where ID=new.PID;",
                     "      select DetailGen from KSN$OBJ where ID=new.PID into new.ITEMID;", "    end", "  end",
                     "  update KSN$OBJ set GID=GID where ID=new.PID;", "end"}),
              Text("TWOPARENT", TTriggerKind::BI));
    // Without rules an item still stamps its object, once per column.
    EXPECT_EQ(Lines({"create trigger KSN$TWOPARENT$AU for TWOPARENT after update position 10", "as begin", c1, c2,
                     "  update KSN$OBJ set GID=GID where ID=new.PID;", "  if (old.PID is distinct from new.PID) then",
                     "    update KSN$OBJ set GID=GID where ID=old.PID;", "end"}),
              Text("TWOPARENT", TTriggerKind::AU));
    EXPECT_EQ(Lines({"create trigger KSN$TWOPARENT$BD for TWOPARENT before delete position 10", " as", "begin", c1,
                     c2, "  update KSN$OBJ set GID=GID where ID=old.PID;", "end"}),
              Text("TWOPARENT", TTriggerKind::BD));
    // A kind with nothing to do builds to "", and no trigger of that kind is made.
    for (TTriggerKind kind : {TTriggerKind::BU, TTriggerKind::AD})
        EXPECT_EQ("", Text("TWOPARENT", kind));

    // 27 characters: the name keeps what fits beside a digest of the table.
    ExecSQL("create table A_TABLE_NAME_LONGER_THAN_24 (FLAGS integer)");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_FLAGS) values ('A_TABLE_NAME_LONGER_THAN_24', 'FLAGS')");
    // The table name does not fit, so the trigger name keeps a shortened prefix and a suffix taken
    // from the table name. The name must hold the same on each rebuild for alter to find the
    // triggers.
    EXPECT_EQ(Lines({"create trigger KSN$A_TABLE_NAME_LONG_044B6C$BI for A_TABLE_NAME_LONGER_THAN_24 before insert "
                     "position 10",
                     " as", "declare variable KSN$VAR$ID_IS_GEN integer;", "begin", c1, c2,
                     "  new.FLAGS = BIT_AND(new.FLAGS,1);", "end"}),
              Text("A_TABLE_NAME_LONGER_THAN_24", TTriggerKind::BI));
    Rebuild("A_TABLE_NAME_LONGER_THAN_24");
    // Only BI and BU exist, because the other kinds built nothing for a table whose only role is
    // FLAGS.
    EXPECT_EQ((std::vector<std::string>{"KSN$A_TABLE_NAME_LONG_044B6C$BI", "KSN$A_TABLE_NAME_LONG_044B6C$BU"}),
              Rows("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$RELATION_NAME = "
                   "'A_TABLE_NAME_LONGER_THAN_24' order by 1"));
    // The second rebuild must find the shortened names it made and alter them. Then an insert with
    // FLAGS 3 keeps 3 AND 1 = 1.
    Rebuild("A_TABLE_NAME_LONGER_THAN_24");
    ExecSQL("insert into A_TABLE_NAME_LONGER_THAN_24 (FLAGS) values (3)");
    EXPECT_EQ(1, IntValue("select FLAGS from A_TABLE_NAME_LONGER_THAN_24"));
}

TEST_P(TriggerGeneratorTest, PercentSignsInsideQuotesStayText)
{
    ExecSQL("create table PCT (ID integer, GID integer, A varchar(20), B integer)");
    // The SQL doubling gives the CalcText %A = '5% of ' || %B || '%'. Only a % outside quotes is
    // turned into new., so the percent signs inside the literals stay.
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, CalcText) values ('PCT', 'ID', 'GID', "
            "'%A = ''5% of '' || %B || ''%''')");
    const std::string bi = Text("PCT", TTriggerKind::BI);
    EXPECT_NE(std::string::npos, bi.find("\r\nnew.A = '5% of ' || new.B || '%'\r\n")) << bi;
    // The first text is only built, never run. This one ends in ';', is rebuilt and is run by the
    // insert: B = 3 gives A = "5% of 3".
    ExecSQL("update KSN$TABLE set CalcText = '%A = ''5% of '' || %B;' where TableName = 'PCT'");
    Rebuild("PCT");
    ExecSQL("insert into PCT (GID, B) values (0, 3)");
    EXPECT_EQ("5% of 3", Value("select A from PCT"));
}

TEST_P(TriggerGeneratorTest, ReferencesShareOneVariableWhateverTheirCase)
{
    BuildSales();
    ExecSQL(Sub("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR, QD1) "
                "values ({F}, 'DOCLINE', 2, 0, 'Doc.DDate', '%QTY', {STOCK}, {COGS}, 'doc.num')"));
    TIBTransaction tr(&Db());
    tr.StartTransaction();
    TIBSQL query(&Db(), &tr);
    core::TTableSet dictionary(&query, [] { return 0; });
    TTriggerGenerator generator(tr, dictionary.FindTable("DOCLINE"));
    generator.CheckNotView();
    generator.LoadDefinition();
    const std::string bi = generator.BuildBeforeInsert();
    const std::string bu = generator.BuildBeforeUpdate();
    // 'Doc.DDate' shares KSN$VAR$0 with any other spelling of DOC.DDATE, and 'doc.num' adds a
    // second reference for NUM, so two references remain.
    ASSERT_EQ(2u, generator.References().size());
    EXPECT_EQ("KSN$VAR$0", generator.References()[0].Variable);
    EXPECT_EQ("NUM", generator.References()[1].Field);
    // Declared last to first, fetched from the document in the same order.
    EXPECT_NE(std::string::npos, bu.find("declare variable KSN$VAR$1 type of column DOC.NUM;\r\n"
                                         "declare variable KSN$VAR$0 type of column DOC.DDATE;\r\n"));
    // In the before-update trigger, the document's values are read through old.DOCID.
    EXPECT_NE(std::string::npos, bu.find("  select NUM,DDATE,GID from DOC where ID=old.DOCID\r\n"
                                         "    into :KSN$VAR$1,:KSN$VAR$0,:KSN$VAR$GROUP;\r\n"));
    // In the insert, the rule's date comes from the shared variable and %QTY becomes new.QTY.
    EXPECT_NE(std::string::npos, bi.find("(new.DOCID,1,:KSN$VAR$0,new.QTY,")) << bi;
    tr.Rollback();
}

TEST_P(TriggerGeneratorTest, RebuildingTwiceGivesTheSameSource)
{
    BuildSales();
    // Registered in lower case: the server's names are upper-case.
    ExecSQL("create table PLAINOBJ (ID integer, GID integer)");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('plainobj', 'id', 'gid')");
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV", "plainobj"}) {
        SCOPED_TRACE(table);
        Rebuild(table);
        // Trigger sources are looked up under the server's upper-case name, while Rebuild takes
        // the name as registered.
        const std::string stored = table == std::string("plainobj") ? "PLAINOBJ" : table;
        const auto first = TriggerSources(stored);
        EXPECT_FALSE(first.empty());
        Rebuild(table);
        // A second rebuild alters in place and must give the very same sources.
        EXPECT_EQ(first, TriggerSources(stored));
    }
}

TEST_P(TriggerGeneratorTest, RemovingRolesAndRulesDropsTheTriggers)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    // The counts before the removal show that the later zero comes from dropping triggers, not
    // from never having made them.
    ASSERT_EQ(5u, TriggerSources("DOC").size());
    ASSERT_EQ(4u, TriggerSources("DOCLINE").size());
    ExecSQL("delete from KSN$TableRule");
    ExecSQL("delete from KSN$FIELDS where FieldMode = 'V'");
    ExecSQL("delete from KSN$TableTree where ParentName = 'DOC'");
    // Clears every role, rule, variable field, parent link and text, which leaves the tables with
    // nothing to generate.
    ExecSQL("update KSN$TABLE set FIELD_ID = null, FIELD_GID = null, FIELD_FLAGS = null, FIELD_DATE = null, "
            "FIELD_NUMBER = null, FIELD_ITEMID = null, ITEM_GENERATOR = null, CalcText = null, ObjText = null "
            "where TableName in ('DOC', 'DOCLINE', 'DOCSERV')");
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"}) {
        SCOPED_TRACE(table);
        Rebuild(table);
        EXPECT_EQ(0u, TriggerSources(table).size());
        // Nothing left to drop a second time.
        Rebuild(table);
    }
}

TEST_P(TriggerGeneratorTest, ViewsAndUnknownNamesAreRefused)
{
    BuildSales();
    ExecSQL("create view DOCVIEW (ID, GID) as select ID, GID from DOC");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('DOCVIEW', 'ID', 'GID')");
    // A view and a name the dictionary does not know get the same message, and no trigger is left
    // on the view.
    EXPECT_EQ("Automated triggers for a views are not allowed.", RebuildError("DOCVIEW"));
    EXPECT_EQ("Automated triggers for a views are not allowed.", RebuildError("NOSUCHTABLE"));
    EXPECT_EQ(0, IntValue("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'DOCVIEW'"));
}

TEST_P(TriggerGeneratorTest, AFailingRuleLeavesTheOldTriggersOnRollback)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    const auto before = TriggerSources("DOC");
    // Rule 1's amount now names a column the table lacks. The local checks pass it, so only the
    // server's compile refuses it, as an EIBError.
    ExecSQL("update KSN$TableRule set xSum = '%NOSUCHCOLUMN' where TableName = 'DOC' and NumRule = 1");
    {
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        try {
            RebuildTableTriggers("DOC", tr);
            ADD_FAILURE() << "the server accepted an unknown column";
        } catch (const EIBError& e) {
            EXPECT_NE(std::string::npos, e.Message().find("NOSUCHCOLUMN")) << e.Message();
        }
        // Rolling back the failed rebuild must restore every trigger it had already replaced.
        tr.Rollback();
    }
    EXPECT_EQ(before, TriggerSources("DOC"));
    // The old triggers still post: the insert yields just the one entry they produce.
    ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 1, 20)"));
    EXPECT_EQ((std::vector<std::string>{"D1|1-10|CASH|-|REV|G1|0|0|2000"}), Entries());
}

// An item's change is a change of the object it belongs to, posting rules
// or not: typed in, changed, moved to another document or deleted, the
// item stamps its document (the data exchange's version rule reads it).
TEST_P(TriggerGeneratorTest, ChangedItemsStampTheirDocumentWithOrWithoutRules)
{
    BuildSales();
    // With DOCSERV's rules disabled, its triggers must still stamp the document.
    ExecSQL("update KSN$TableRule set Is_Disable = 1 where TableName = 'DOCSERV'");
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    for (const char* num : {"1", "2"})
        ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', ") + num + ", 20)");
    const struct
    {
        const char* name;
        const char* sql;
        std::vector<std::string> stamped;
    } cases[] = {
        {"a line with rules typed in", "insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G1}, 1, 5)", {"1"}},
        {"a service without rules typed in", "insert into DOCSERV (DOCID, AMOUNT) values ({D1}, 7)", {"1"}},
        {"changed", "update DOCSERV set AMOUNT = 8", {"1"}},
        {"moved to the other document", "update DOCSERV set DOCID = {D2}", {"1", "2"}},
        {"deleted", "delete from DOCSERV", {"2"}},
    };
    // Each round writes a new single-digit day, all below the threshold, so only rows that the
    // statement under test touched rise above it. This holds while there are at most nine cases.
    int day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Another date each time: writing the date a row has stamps it.
        ExecSQL("update KSN$OBJ set USDATE = '2020-01-0" + std::to_string(++day) +
                " 10:00:00' where ID in (select ID from DOC)");
        ExecSQL(Sub(c.sql));
        EXPECT_EQ(c.stamped, Rows("select D.NUM from DOC D join KSN$OBJ O on O.ID = D.ID where O.USDATE > "
                                  "'2020-01-10' order by D.NUM"));
    }
    // Without rules nothing is posted from the services.
    EXPECT_EQ(std::string::npos, Text("DOCSERV", TTriggerKind::BD).find("KSN$ApplyTRN"));
}

TEST_P(TriggerGeneratorTest, DefinitionsThatCannotBeWrittenAreRefusedBeforeAnythingRuns)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    struct TCase
    {
        const char* name;
        const char* table;
        std::vector<const char*> change;
        std::vector<const char*> undo;
        const char* message; // a piece of the refusal
    };
    const TCase cases[] = {
        {"empty debit",
         "DOC",
         {"update KSN$TableRule set ID_DR = null, DR = '' where TableName = 'DOC' and NumRule = 1"},
         {"update KSN$TableRule set ID_DR = {CASH} where TableName = 'DOC' and NumRule = 1"},
         "has no debit account"},
        {"empty credit",
         "DOCLINE",
         {"update KSN$TableRule set ID_CR = null where TableName = 'DOCLINE'"},
         {"update KSN$TableRule set ID_CR = {STOCK} where TableName = 'DOCLINE'"},
         "has no credit account"},
        {"empty amount",
         "DOCLINE",
         {"update KSN$TableRule set xSum = '  ' where TableName = 'DOCLINE'"},
         {"update KSN$TableRule set xSum = '%QTY*%PRICE' where TableName = 'DOCLINE'"},
         "has no amount"},
        {"group calculation in an item table without rules",
         "DOCSERV",
         {"update KSN$TableRule set Is_Disable = 1 where TableName = 'DOCSERV'",
          "update KSN$GROUP set CalcText = 'VBONUS = 1;' where ID = {F}"},
         {"update KSN$TableRule set Is_Disable = 0 where TableName = 'DOCSERV'",
          "update KSN$GROUP set CalcText = null where ID = {F}"},
         "has no posting rules"},
        {"parent without a reference column",
         "DOCLINE",
         {"update KSN$TableTree set FIELD_REFOBJ = null where TableName = 'DOCLINE'"},
         {"update KSN$TableTree set FIELD_REFOBJ = 'DOCID' where TableName = 'DOCLINE'"},
         "reference column"},
        {"child touch on a table without an ID",
         "DOCLINE",
         {"insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('DOCSERV', 'DOCLINE', 'DOCID')"},
         {"delete from KSN$TableTree where TableName = 'DOCSERV' and ParentName = 'DOCLINE'"},
         "ID (needed by the cascade"},
        {"role column not in the table",
         "DOC",
         {"update KSN$TABLE set FIELD_DATE = 'NODATE' where TableName = 'DOC'"},
         {"update KSN$TABLE set FIELD_DATE = 'DDATE' where TableName = 'DOC'"},
         "Field \"NODATE\" not found"},
        {"unknown item generator",
         "DOCSERV",
         {"update KSN$TABLE set ITEM_GENERATOR = 'GEN_NONE' where TableName = 'DOCSERV'"},
         {"update KSN$TABLE set ITEM_GENERATOR = 'GEN_SERV' where TableName = 'DOCSERV'"},
         "Generator \"GEN_NONE\" not found"},
        {"reference to a missing column",
         "DOCLINE",
         {"update KSN$TableRule set xDate = 'DOC.NOSUCH' where TableName = 'DOCLINE'"},
         {"update KSN$TableRule set xDate = 'DOC.DDATE' where TableName = 'DOCLINE'"},
         "Field \"NOSUCH\" not found in table \"DOC\""},
        {"dotted text that is no reference",
         "DOCLINE",
         {"update KSN$TableRule set xSum = '0.5*%QTY' where TableName = 'DOCLINE'"},
         {"update KSN$TableRule set xSum = '%QTY*%PRICE' where TableName = 'DOCLINE'"},
         "does not name a column"},
        {"rule text with a second statement",
         "DOCLINE",
         {"update KSN$TableRule set xSum = '%QTY; delete from TRN' where TableName = 'DOCLINE'"},
         {"update KSN$TableRule set xSum = '%QTY*%PRICE' where TableName = 'DOCLINE'"},
         "one expression"},
        {"rule text with a comment",
         "DOC",
         {"update KSN$TableRule set RuleValid = '1=1 /* x' where TableName = 'DOC' and NumRule = 3"},
         {"update KSN$TableRule set RuleValid = '%AMOUNT > 100' where TableName = 'DOC' and NumRule = 3"},
         "comment"},
        {"calculation text running dynamic SQL",
         "DOC",
         {"update KSN$TABLE set CalcText = 'execute statement ''delete from TRN'';' where TableName = 'DOC'"},
         {"update KSN$TABLE set CalcText = 'VBONUS = %AMOUNT / 10;' where TableName = 'DOC'"},
         "EXECUTE STATEMENT"},
        {"calculation text with DDL",
         "DOC",
         {"update KSN$GROUP set CalcText = 'drop table DOCLINE;' where ID = {F}"},
         {"update KSN$GROUP set CalcText = null where ID = {F}"},
         "DROP"},
        {"title text in an autonomous transaction",
         "DOC",
         {"update KSN$TABLE set ObjText = 'in autonomous transaction do' where TableName = 'DOC'"},
         {"update KSN$TABLE set ObjText = '''Doc '' || %NUM' where TableName = 'DOC'"},
         "AUTONOMOUS"},
        {"calculation text with an open quote",
         "DOC",
         {"update KSN$TABLE set CalcText = 'VBONUS = ''1;' where TableName = 'DOC'"},
         {"update KSN$TABLE set CalcText = 'VBONUS = %AMOUNT / 10;' where TableName = 'DOC'"},
         "quote"},
        {"variable name that is no identifier",
         "DOC",
         {"update KSN$FIELDS set FieldName = 'V X' where FieldName = 'VBONUS'"},
         {"update KSN$FIELDS set FieldName = 'VBONUS' where FieldName = 'V X'"},
         "not a plain identifier"},
        {"variable type with a statement",
         "DOC",
         {"update KSN$FIELDS set xType = 'integer; begin end' where FieldName = 'VBONUS'"},
         {"update KSN$FIELDS set xType = 'numeric(15,2)' where FieldName = 'VBONUS'"},
         "is not a data type"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = TriggerSources(c.table);
        for (const char* sql : c.change)
            ExecSQL(Sub(sql));
        const std::string message = RebuildError(c.table);
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        EXPECT_EQ(before, TriggerSources(c.table));
        for (const char* sql : c.undo)
            ExecSQL(Sub(sql));
        EXPECT_EQ("", RebuildError(c.table));
    }
}

// The server names a line of a text nobody wrote by hand; the message says
// which table, trigger and configuration text that line came from, and
// keeps the server's own message and codes.
TEST_P(TriggerGeneratorTest, ARefusedTriggerNamesTheTextThatFailed)
{
    BuildSales();
    // Gives folder F the title that the messages quote as group "Sales folder".
    ExecSQL(Sub("execute procedure KSN$UPDATE_TRANSLATE {F}, 0, 'Sales folder'"));
    const std::string group = Sub("group \"Sales folder\" ({F})");
    struct TCase
    {
        const char* name;
        const char* change;
        const char* undo;
        std::string culprit;
        const char* server; // a piece of the server's message
    };
    const TCase cases[] = {
        {"group calculation that is no statement", "update KSN$GROUP set CalcText = 'PRICE*2' where ID = {F}",
         "update KSN$GROUP set CalcText = null where ID = {F}",
         "at the calculation text of " + group + ": \"PRICE*2\"", "Token unknown"},
        {"rule amount naming a missing column",
         "update KSN$TableRule set xSum = '%AMOUNT + %NOSUCH' where TableName = 'DOC' and NumRule = 1",
         "update KSN$TableRule set xSum = '%AMOUNT' where TableName = 'DOC' and NumRule = 1",
         "at posting rule 1 of " + group + ", XSUM: \"%AMOUNT + %NOSUCH\"", "NOSUCH"},
        {"rule condition naming a missing column",
         "update KSN$TableRule set RuleValid = '%NOSUCH > 100' where TableName = 'DOC' and NumRule = 3",
         "update KSN$TableRule set RuleValid = '%AMOUNT > 100' where TableName = 'DOC' and NumRule = 3",
         "at posting rule 3 of " + group + ", RuleValid: \"%NOSUCH > 100\"", "NOSUCH"},
        {"table calculation naming a missing column",
         "update KSN$TABLE set CalcText = 'VBONUS = %NOSUCH / 10;' where TableName = 'DOC'",
         "update KSN$TABLE set CalcText = 'VBONUS = %AMOUNT / 10;' where TableName = 'DOC'",
         "at the calculation text of table DOC: \"VBONUS = %NOSUCH / 10;\"", "NOSUCH"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExecSQL(Sub(c.change));
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        try {
            RebuildTableTriggers("DOC", tr);
            ADD_FAILURE() << "the server accepted the trigger";
        } catch (const EIBError& e) {
            const std::string& message = e.Message();
            // rfind(..., 0) == 0 is a prefix test. The message opens with the table, the trigger
            // (KSN$DOC$BI in every case) and the configuration text it came from, ends that line
            // with CRLF, and keeps the server's text and negative SQLCODE after it.
            EXPECT_EQ(message.rfind("Table DOC: the server refused the generated trigger KSN$DOC$BI " + c.culprit +
                                        ".\r\n",
                                    0),
                      0u)
                << message;
            EXPECT_NE(message.find(c.server), std::string::npos) << message;
            EXPECT_LT(e.SQLCode(), 0);
        }
        // The rollback discards whatever the failed rebuild changed, and the undo restores the
        // configuration, so the final rebuild must succeed.
        tr.Rollback();
        ExecSQL(Sub(c.undo));
    }
    EXPECT_EQ("", RebuildError("DOC"));
}

// Runs every TEST_P once in dialect 3 and once in dialect 1, with DialectName giving each run its
// name.
INSTANTIATE_TEST_SUITE_P(Dialects, TriggerGeneratorTest, ::testing::Values(3, 1), DialectName);

// Dialect 3 keeps names in quotes as written; the generator quotes them.
class QuotedNamesTest : public schema::test::SchemaTest
{
};

TEST_F(QuotedNamesTest, NamesThatNeedQuotesAreQuoted)
{
    ExecSQL("create table \"Mixed Doc\" (\"Id\" integer, GID integer)");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('Mixed Doc', 'Id', 'GID')");
    TIBTransaction tr(&Db());
    tr.StartTransaction();
    RebuildTableTriggers("Mixed Doc", tr);
    tr.Commit();
    // All five trigger names keep the table's space and case, so the prefix and the table name are
    // passed through quoted.
    EXPECT_EQ(5, IntValue("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME = 'Mixed Doc' and "
                          "RDB$TRIGGER_NAME starting with 'KSN$Mixed Doc$'"));
    // The insert gives GID 0 and no Id, and the generated BI still adds the KSN$OBJ row matched
    // through the quoted "Id" column.
    ExecSQL("insert into \"Mixed Doc\" (GID) values (0)");
    EXPECT_EQ(1, IntValue("select count(*) from KSN$OBJ o join \"Mixed Doc\" d on d.\"Id\" = o.ID"));
}

} // namespace
} // namespace orv::config::test
