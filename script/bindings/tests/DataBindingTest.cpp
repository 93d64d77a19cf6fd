// SQL statements, data sets and transactions from scripts, against a real
// database: every column kind, parameters, navigation and editing, commit
// and rollback, and the field conversions other subsystems use.
#include "script/bindings/tests/BindingsTestSupport.h"

#include "script/bindings/KsDataBindings.h"
#include "script/bindings/KsDbComponents.h"
#include "platform/data/Field.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Form.h"

#include <gmock/gmock.h>

namespace orv::script::test {

// Each test gets a fresh T_SCRIPT table with three rows. Row 1 fills every column. Row 2 has a
// negative amount and a NULL date and note. Row 3 has only ID and NOTE.
class DataBindingTest : public SessionBindingsTest
{
protected:
    void SetUp() override
    {
        SessionBindingsTest::SetUp();
        Exec("create table T_SCRIPT (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,2), "
             "PAID_ON date, NOTE blob sub_type text, BIG bigint, QTY double precision)");
        Exec("insert into T_SCRIPT values (1, 'one', 1234.56, '2024-03-01', 'first note', 5000000000, 0.5)");
        Exec("insert into T_SCRIPT values (2, 'two', -0.01, null, null, 7, null)");
        Exec("insert into T_SCRIPT values (3, null, null, null, 'third', null, null)");
    }
};

TEST_F(DataBindingTest, SqlReadsEveryColumnKindRowByRow)
{
    // Each row: ID, then the kind of each column (C text, N number, D date,
    // U NULL), then the values; a COUNT(*) and a sum of amounts are 64-bit.
    const char* script =
        "_TRANSACTION.Start()\n"
        "Q := CREATE('SQL')\n"
        "Q.Text := 'select ID, NAME, AMOUNT, PAID_ON, NOTE, BIG from T_SCRIPT where ID >= :MINID order by ID'\n"
        "Q.Params->MINID := 1\n"
        "Q.Open()\n"
        "S := ''\n"
        "WHILE !Q.EOF\n"
        "  S := S + STR(Q->ID, 1) + VALTYPE(Q->NAME) + VALTYPE(Q->AMOUNT) + VALTYPE(Q->PAID_ON)\n"
        "  S := S + VALTYPE(Q->NOTE) + VALTYPE(Q->BIG) + ' '\n"
        "  IF Q->ID = 1\n"
        "    S := S + Q->NAME + '|' + STR(Q->AMOUNT, 7, 2) + '|' + DTOC(Q->PAID_ON) + '|' + Q->NOTE + '|'\n"
        "    S := S + STR(Q->BIG, 10) + ' '\n"
        "  ENDIF\n"
        "  Q.Next()\n"
        "ENDDO\n"
        "IF Q.Eof()\n"
        "  S := S + 'end '\n"
        "ENDIF\n"
        "Q.Close()\n"
        "Q.Text := 'select count(*) CNT, sum(AMOUNT) TOTAL from T_SCRIPT'\n"
        "Q.Open()\n"
        "S := S + STR(Q->CNT, 1) + '|' + STR(Q->TOTAL, 7, 2)\n"
        "Q.Close()\n"
        "Q.Free()\n"
        "_TRANSACTION.Commit()\n"
        "S";
    // Through Q->, a NULL column reads as U, so row 2 gives 2CNUUN and row 3 gives 3UUUCU. The
    // date is shown day first. The count is 3, and the total is 1234.56 + (-0.01) = 1234.55.
    EXPECT_EQ(Outcome(script),
              "1CNDCN one|1234.56|01.03.2024|first note|5000000000 2CNUUN 3UUUCU end 3|1234.55");
    // The script's Commit ends the session's user transaction.
    EXPECT_FALSE(session->trUSER->InTransaction());
}

TEST_F(DataBindingTest, ParametersAndStatementTransaction)
{
    // All cases share this started transaction, which is rolled back after them.
    Script("_TRANSACTION.Start()");
    // Parameter names match regardless of case: :ID is set as Params->id. An unknown parameter
    // name fails like an unknown field.
    const TextCase cases[] = {
        {"Q := CREATE('SQL'), Q.Text := 'select NAME from T_SCRIPT where ID = :ID', Q.Params->id := 2, "
         "Q.Open(), Q->NAME",
         "two"},
        {"Q := CREATE('SQL'), Q.Text := 'select NAME from T_SCRIPT where ID = :ID', Q.Params->ID := 2, Q.Params->ID",
         "2"},
        {"Q := CREATE('SQL'), Q.Text := 'select NAME from T_SCRIPT where ID = :ID', Q.Params->NOPE := 2",
         "Field not found \"NOPE\""},
        // before the first execution there is no row
        {"Q := CREATE('SQL'), Q.Eof()", ".T."},
        // NIL as second argument takes _TRANSACTION; any other leaves none
        {"Q := CREATE('SQL', NIL), Q.Transaction = _TRANSACTION", ".T."},
        {"Q := CREATE('SQL', 1), Q.Transaction", "NULL"},
        // errors of the database layer reach the script as they are
        {"Q := CREATE('SQL'), Q.Text := 'select NOPE from T_SCRIPT', Q.Open()",
         "Error in object function \"OPEN\"\nDynamic SQL Error\nSQL error code = -206\nColumn unknown\nNOPE\n"
         "At line 1, column 8"},
    };
    Check(cases);
    Script("_TRANSACTION.RollBack()");
    // a transaction variable that holds something else is refused
    platform::ui::TForm form(nullptr);
    // Once _TRANSACTION holds a form, CREATE('SQL') fails with a type error naming both classes.
    eval->DeclareObject("_TRANSACTION", &form);
    EXPECT_EQ(Outcome("CREATE('SQL')"),
              "Error in function arguments \"CREATE\"\nExpected \"TKsTransaction\", but is found \"TForm\"");
}

TEST_F(DataBindingTest, StatementOwnedThroughOwnerGoesWithIt)
{
    auto owner = std::make_unique<platform::component::TComponent>(nullptr);
    eval->DeclareObject("_OWNER", owner.get());
    // With _OWNER declared, a statement created by a script gets that component as its owner and
    // the session's user transaction.
    TEvalValue q = Script("Q := CREATE('SQL')");
    ASSERT_EQ(q.Type, evObjectRef);
    auto* statement = static_cast<TKsSQL*>(q.Native);
    EXPECT_EQ(statement->Owner(), owner.get());
    EXPECT_EQ(&statement->Transaction()->Transaction(), session->trUSER.get());
    // Resetting owner destroys it, and its owned statement goes with it. Q is then declared empty
    // and given the old value back through SetValue, and Free on it yields NULL without an error.
    owner.reset();
    // the script's reference no longer owns anything
    eval->DeclareObject("Q", nullptr);
    eval->Variables.Find("Q")->SetValue(nullptr, nullptr, q, false);
    EXPECT_EQ(Display("Q.Free()"), "NULL");
}

TEST_F(DataBindingTest, TransactionCommitsAndRollsBack)
{
    const char* insert = "Q := CREATE('SQL'), Q.Text := 'insert into T_SCRIPT (ID, NAME) values (:ID, :NAME)', "
                         "Q.Params->ID := %d, Q.Params->NAME := 'new', Q.Open(), Q.Free()";
    auto run = [&](int id) {
        char text[300];
        // The formatted insert text stays well under the 300-byte buffer.
        std::snprintf(text, sizeof text, insert, id);
        Script(text);
    };
    // Row 10 is rolled back. Row 11 is kept by CommitRetaining, which leaves the transaction open.
    // Row 12 is saved by the final Commit. So only 11 and 12 remain.
    Script("_TRANSACTION.Start()");
    run(10);
    Script("_TRANSACTION.RollBack()");
    Script("_TRANSACTION.Start()");
    run(11);
    Script("_TRANSACTION.CommitRetaining()");
    EXPECT_TRUE(session->trUSER->InTransaction());
    run(12);
    Script("_TRANSACTION.Commit()");
    EXPECT_FALSE(session->trUSER->InTransaction());
    EXPECT_EQ(Scalar("select list(ID) from (select ID from T_SCRIPT where ID >= 10 order by ID)"), "11,12");
    // A second Commit, with no transaction active, fails as an error of the object function.
    EXPECT_THAT(Outcome("_TRANSACTION.Commit()"), testing::HasSubstr("Error in object function \"COMMIT\""));
}

class DataSetBindingTest : public DataBindingTest
{
protected:
    // The data set reads T_SCRIPT ordered by ID and writes edits back through ModifySQL, which
    // matches the row by OLD_ID. Scripts reach it as DS.
    void SetUp() override
    {
        DataBindingTest::SetUp();
        ds = std::make_unique<TKsDataSet>(nullptr);
        ds->SetName("Goods");
        ds->SetDatabase(session->DB.get());
        ds->SelectSQL().SetText("select ID, NAME, AMOUNT, PAID_ON, BIG, QTY from T_SCRIPT order by ID");
        ds->ModifySQL().SetText("update T_SCRIPT set NAME = :NAME, AMOUNT = :AMOUNT, PAID_ON = :PAID_ON "
                                "where ID = :OLD_ID");
        eval->DeclareObject("DS", ds.get());
    }
    void TearDown() override
    {
        // The data set is freed before the base teardown stops the evaluator and closes the
        // session.
        ds.reset();
        DataBindingTest::TearDown();
    }
    std::unique_ptr<TKsDataSet> ds;
};

TEST_F(DataSetBindingTest, NavigatesFromScripts)
{
    // The cases run in order on one open data set, each starting where the previous one left the
    // cursor. For example, two NEXT calls from record 1 reach RECNO 3, and NEXT(-2) from there
    // returns to ID 1. Unlike SQL results, the fields give empty values for NULLs. RECNO cannot be
    // assigned.
    const TextCase cases[] = {
        {"DS.Active", ".F."},
        {"DS.Active := .T., DS.Active", ".T."},
        {"DS.BOF", ".T."},
        {"DS.RECNO", "1"},
        {"DS->NAME", "one"},
        {"DS->AMOUNT", "1234.56"},
        // a large integer that holds a value is a number
        {"DS->BIG", "5000000000"},
        {"DS.NEXT(), DS.NEXT(), DS.RECNO()", "3"},
        // NULLs read as the empty value of the field's kind; a date as NIL
        {"DS->NAME == ''", ".T."},
        {"DS->AMOUNT", "0"},
        {"DS->BIG", "0"},
        {"DS->PAID_ON", "NULL"},
        {"DS.NEXT(-2), DS->ID", "1"},
        {"DS.LAST(), DS->ID", "3"},
        {"DS.NEXT(), DS.EOF", ".T."},
        {"DS.RECORDCOUNT", "3"},
        {"DS.ISEMPTY", ".F."},
        {"DS.FIRST(), DS.BOF()", ".T."},
        {"DS.MOVEBY(1), DS->ID", "2"},
        {"DS.PRIOR(), DS->ID", "1"},
        {"DS.RECNO := 2", "Cannot replace types variable"},
        {"DS->NOPE", "Field not found \"NOPE\""},
        {"DS.Active := .F., DS.Active", ".F."},
    };
    Check(cases);
}

TEST_F(DataSetBindingTest, EditsPostsAndCancelsFromScripts)
{
    // POST writes through ModifySQL. Setting row 2's NAME to NIL stores NULL, which the database
    // shows as <null>, yet the field reads back as ''.
    const TextCase cases[] = {
        {"DS.OPEN(), DS.MODIFIED", ".F."},
        {"DS.EDIT(), DS->NAME := 'changed', DS.MODIFIED", ".T."},
        {"DS.CANCEL(), DS->NAME", "one"},
        {"DS.EDIT(), DS->NAME := 'edited', DS->AMOUNT := 7.25, DS->PAID_ON := CTOD('02.01.2025'), DS.POST(), "
         "DS.MODIFIED",
         ".F."},
        {"DS->AMOUNT", "7.25"},
        {"DS.NEXT(), DS.EDIT(), DS->NAME := NIL, DS.POST(), DS->NAME == ''", ".T."},
        {"DS.EDIT(), DS->NAME := {1}, DS.CANCEL()", "Cannot transform the type \"Array\""},
        {"DS.REFRESH(), DS.CLOSE(), DS.Active", ".F."},
    };
    Check(cases);
    // CTOD('02.01.2025') is stored as 2025-01-02, so CTOD reads the day first. Row 2 keeps its
    // original amount because only NAME was edited.
    EXPECT_EQ(Rows("select NAME, AMOUNT, PAID_ON from T_SCRIPT where ID <= 2 order by ID"),
              (std::vector<std::string>{"edited|7.25|2025-01-02", "<null>|-0.01|<null>"}));
}

TEST_F(DataSetBindingTest, FieldConversionsByKind)
{
    ds->Open();
    ds->Last();
    struct Case
    {
        const char* field;
        const char* toEval;  // FieldToEval on the third row (NULLs), then on the first
        const char* first;
    };
    // On row 3, FieldToEval gives the empty value of each kind: '' for text and BIG, 0 for
    // numbers, and the zero date for PAID_ON. On row 1 it gives the real values.
    const Case cases[] = {
        {"NAME", "", "one"},
        {"AMOUNT", "0", "1234.56"},
        {"PAID_ON", "30.12.1899", "01.03.2024"},  // the zero date
        // large integers keep their exact digits as text
        {"BIG", "", "5000000000"},
        {"QTY", "0", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TEvalValue v;
        // Each pass moves to the last row, then to the first, so every pass reads both rows
        // whatever the previous pass left.
        ds->Last();
        FieldToEval(ds->FieldByName(c.field), v);
        EXPECT_EQ(EvalToDisplay(v), c.toEval);
        ds->First();
        FieldToEval(ds->FieldByName(c.field), v);
        EXPECT_EQ(EvalToDisplay(v), c.first);
    }
    // After the loop the cursor is on row 1, so BIG holds 5000000000 and arrives as a string.
    TEvalValue big;
    FieldToEval(ds->FieldByName("BIG"), big);
    EXPECT_EQ(big.Type, evString);

    ds->Edit();
    // A string, a number and NIL (which clears the field to NULL) are accepted. A code block
    // raises "Unsupported type" with the type's name.
    EvalToField(TEvalValue::FromString("text"), ds->FieldByName("NAME"));
    EvalToField(TEvalValue::FromNumber(3.5), ds->FieldByName("AMOUNT"));
    EvalToField(TEvalValue(), ds->FieldByName("PAID_ON"));
    EXPECT_EQ(ds->FieldByName("NAME").AsString(), "text");
    EXPECT_EQ(ds->FieldByName("AMOUNT").AsFloat(), 3.5);
    EXPECT_TRUE(ds->FieldByName("PAID_ON").IsNull());
    try {
        EvalToField(TEvalValue::FromBlock("|1"), ds->FieldByName("NAME"));
        FAIL();
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message(), "Unsupported type " + EvalTypeName(evCodeBlock));
    }
    // Cancel discards the edit, so the table keeps its rows unchanged.
    ds->Cancel();
}

} // namespace orv::script::test
