/*
 * Tests the filter screen by what it adds to the windows and statements around it. The cases cover
 * the condition and parameter each variable kind and operator gives, the checks on stored names
 * before they reach SQL, and loading items and stored values into controls. They also cover
 * running reports with or without asking, storing values after OK, the program's close, required
 * and refused values, a kept screen's release, and the view-class menu. Each test writes its
 * filter through the fixture helpers and drives the screen through its controls and buttons. It
 * judges the result by the rows a statement finds or the pages the capturing UI kept.
 */
#include "reports/filter/tests/FilterScreenFixture.h"

#include "core/TGenSQL.h"
#include "platform/base/Exception.h"

#include <QCoreApplication>

namespace orv::reports::filter::test {

using namespace orv::platform;

// ---------------------------------------------------------------- conditions

TEST_F(FilterScreenTest, ConditionsAndParametersPerVariableKind)
{
    // The date case and its parameter check both compare with this value.
    const double jan31 = base::EncodeDate(2024, 1, 31);
    // A text parameter is as wide as any text a user may type, not as its
    // column: a longer value is then compared, not refused by the server.
    const std::string num = "CAST(:NUM AS VARCHAR(8191))";
    // A text of 25 characters, 5 more than NUMBER holds.
    auto Long = [](std::string head, char fill = 'Z', std::size_t size = 25) {
        // Long pads head with fill up to size, so Long("D-1") is "D-1" followed by 22 Z's, 25
        // characters in all.
        head.resize(size, fill);
        return head;
    };
    // Each case gives a variable's stored shape and the value set on it. It then states what the
    // condition, the select list, the parameter and the found rows must be.
    struct Case
    {
        const char* name;
        const char* type;
        const char* op;
        const char* alias;
        const char* field;
        script::TEvalValue value;
        std::string condition; // "" none
        bool selectField;      // the field joins the select list
        std::string param;     // the parameter's text, "" unset
        const char* rows;      // NUMBERs the statement finds
    };
    // For example, U_LIKE with "d-" sends "%D-%", upper-cased and wrapped in percent signs, so D-1
    // and D-2 match and X-3 does not. LIKE passes "%-2" as typed. An empty alias leaves NUMBER
    // without a prefix. A date of 0 or an object of 0 gives no condition.
    const Case cases[] = {
        {"NUM", "C", "=", "M", "NUMBER", Text("D-1"), "M.NUMBER = " + num, true, "D-1", "D-1"},
        {"NUM", "C", "U_LIKE", "M", "NUMBER", Text("d-"), "UPPER(M.NUMBER) LIKE " + num, false, "%D-%", "D-1,D-2"},
        {"NUM", "C", "u_like", "M", "NUMBER", Text("x"), "UPPER(M.NUMBER) LIKE " + num, false, "%X%", "X-3"},
        {"NUM", "C", "LIKE", "M", "NUMBER", Text("%-2"), "M.NUMBER LIKE " + num, false, "%-2", "D-2"},
        {"NUM", "C", "STARTING", "", "NUMBER", Text("X"), "NUMBER STARTING " + num, false, "X", "X-3"},
        {"NUM", "C", "CONTAINING", "M", "NUMBER", Text("-1"), "M.NUMBER CONTAINING " + num, false, "-1", "D-1"},
        // No text: no condition, but an "=" on M still selects its field.
        {"NUM", "C", "=", "M", "NUMBER", Text(""), "", true, "", "D-1,D-2,X-3"},
        {"NUM", "C", "=", "M", "NUMBER", script::TEvalValue(), "", false, "", "D-1,D-2,X-3"},
        {"TILL", "D", "<=", "M", "DDATE", Date(jan31), "M.DDATE <= :TILL", false, "date", "D-1,D-2"},
        {"TILL", "D", "<=", "M", "DDATE", Date(0), "", false, "", "D-1,D-2,X-3"},
        {"WHO", "O", "=", "M", "CLIENT", Number(7), "M.CLIENT = :WHO", true, "7", "D-1,X-3"},
        {"WHO", "O", "<>", "M", "CLIENT", Number(7), "M.CLIENT <> :WHO", false, "7", "D-2"},
        {"WHO", "O", "=", "M", "CLIENT", Number(0), "", true, "", "D-1,D-2,X-3"},
        // Texts longer than the column (varchar(20)) match nothing or act as
        // patterns; the server must not refuse them.
        {"NUM", "C", "=", "M", "NUMBER", Text(Long("D-1")), "M.NUMBER = " + num, true, Long("D-1"), ""},
        {"NUM", "C", "LIKE", "M", "NUMBER", Text(Long("D-1", '%')), "M.NUMBER LIKE " + num, false,
         Long("D-1", '%'), "D-1"},
        {"NUM", "C", "U_LIKE", "M", "NUMBER", Text(Long("d", '_', 19)), "UPPER(M.NUMBER) LIKE " + num, false,
         ("%" + Long("D", '_', 19) + "%"), ""},
        {"NUM", "C", "STARTING", "M", "NUMBER", Text(Long("D-")), "M.NUMBER STARTING " + num, false,
         Long("D-"), ""},
        {"NUM", "C", "CONTAINING", "M", "NUMBER", Text(Long("-")), "M.NUMBER CONTAINING " + num, false,
         Long("-"), ""},
    };
    // Each case builds its own variables and generator, so nothing carries over from one case to
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.op + " " + c.param);
        TFilterVariables vars;
        TFilterVariable* v = vars.AddFilterVariable(c.name);
        v->VarType = c.type;
        v->xOperator = c.op;
        v->TableAlias = c.alias;
        v->FieldName = c.field;
        script::TEvalValue value = c.value;
        v->SetValue(nullptr, nullptr, value, false);

        // FilterCondition gives the text alone; AddFilterConditions must then add that one where,
        // or none at all when the text is empty.
        EXPECT_EQ(FilterCondition(*v), c.condition);
        core::TGenSQL gen(tableSet.get());
        gen.AddTable("RDOC", "M", 0);
        gen.AddField("ID", "M", "", 0);
        // The check reads the schema through the read transaction, and the next test shows what it
        // refuses.
        TFilterNameCheck check(*session->trRead);
        AddFilterConditions(vars, gen, check);
        ASSERT_EQ(gen.Wheres().size(), c.condition.empty() ? 0u : 1u);
        if (!gen.Wheres().empty()) {
            EXPECT_EQ(gen.Wheres()[0]->Condition, c.condition);
        }
        // Only an '=' on alias M puts its field into the select list, even when the value (an
        // empty text, object 0) gives no condition. A null value does not.
        EXPECT_EQ(gen.FindField(c.field, "M", "") != nullptr, c.selectField);

        // The statement runs as generated, with the parameters set.
        gen.AddOrderBy("M.ID");
        // NUMBER is added when the case did not select it, so the rows can always be read.
        if (!gen.FindField("NUMBER", "M", ""))
            gen.AddField("NUMBER", "M", "", 0);
        std::string sql;
        gen.GetSelectSQL(sql);
        data::TIBDataSet ds;
        ds.SetDatabase(session->DB.get());
        ds.SelectSQL().SetText(sql);
        // FindParam gives null when the condition used no parameter, and then only the rows are
        // checked.
        SetFilterParams(vars, ds.Params());
        if (data::TParam* p = ds.Params().FindParam(c.name)) {
            const std::string expected = c.param;
            // "date" marks the one case whose parameter is compared as a date.
            if (expected == "date")
                EXPECT_EQ(p->Value().AsDateTime(), jan31);
            else
                EXPECT_EQ(p->Value().AsString(), expected);
        }
        std::string rows;
        // A server error fails only this case, with its SQL, and the loop goes on to the next
        // case.
        try {
            ds.Open();
            for (; !ds.Eof(); ds.Next())
                rows += (rows.empty() ? "" : ",") + ds.FieldByName("NUMBER").AsString();
            ds.Close();
        } catch (const base::Exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql;
            continue;
        }
        // The long cases show the parameter's width: "=" with 25 characters finds nothing, while
        // LIKE with "D-1" followed by 22 percent signs still finds D-1.
        EXPECT_EQ(rows, c.rows) << sql;
    }
}

TEST_F(FilterScreenTest, StoredNamesAndOperatorsAreCheckedBeforeTheyReachSQL)
{
    struct Case
    {
        const char* name;
        const char* op;
        const char* alias;
        const char* field;
        const char* error;
    };
    // The operator must be a known one, and the alias and field must be plain identifiers. The
    // field must also be a column of the aliased table, and the variable's name must be a plain
    // identifier. TITLE is not an RDOC column, and an empty alias leaves nothing to find the
    // column in.
    const Case cases[] = {
        {"NUM", "= 1 or 1=", "M", "NUMBER", "unknown operator"},
        {"NUM", "=", "M", "NUMBER) or (1=1", "is not a plain identifier"},
        {"NUM", "=", "M;", "NUMBER", "is not a plain identifier"},
        {"NUM", "=", "M", "TITLE", "is not a column of RDOC"},
        {"NUM", "=", "", "NO_SUCH_COLUMN", "there is no column"},
        {"N UM", "=", "M", "NUMBER", "its name is not a plain identifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TFilterVariables vars;
        TFilterVariable* v = vars.AddFilterVariable(c.name);
        v->VarType = "C";
        v->xOperator = c.op;
        v->TableAlias = c.alias;
        v->FieldName = c.field;
        script::TEvalValue value = Text("D-1");
        v->SetValue(nullptr, nullptr, value, false);
        core::TGenSQL gen(tableSet.get());
        gen.AddTable("RDOC", "M", 0);
        TFilterNameCheck check(*session->trRead);
        // Every case must throw, so reaching the next line fails the test.
        try {
            AddFilterConditions(vars, gen, check);
            ADD_FAILURE() << "accepted";
        } catch (const base::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // A refused condition leaves the generator without any where.
        EXPECT_TRUE(gen.Wheres().empty());
    }
}

// A selectable procedure's output column is no stored column, yet it is
// what a report over the procedure filters on.
class ProcedureFilterTest : public FilterScreenTest
{
protected:
    void BeforeConnect() override
    {
        // The procedure returns (5, 'a') and then (7, 'b'), so a filter of 7 on TOTAL_SUM leaves
        // only 'b'.
        Exec("create procedure RTOTALS returns (TOTAL_SUM integer, LABEL varchar(10)) as begin "
             "TOTAL_SUM = 5; LABEL = 'a'; suspend; TOTAL_SUM = 7; LABEL = 'b'; suspend; end");
    }
};

TEST_F(ProcedureFilterTest, OutputColumnOfASelectableProcedureFilters)
{
    TFilterVariables vars;
    TFilterVariable* v = vars.AddFilterVariable("WHO");
    v->VarType = "O";
    v->xOperator = "=";
    v->TableAlias = "P";
    v->FieldName = "TOTAL_SUM";
    script::TEvalValue value = Number(7);
    v->SetValue(nullptr, nullptr, value, false);
    core::TGenSQL gen(tableSet.get());
    gen.AddTable("RTOTALS", "P", 0);
    gen.AddField("LABEL", "P", "", 0);
    TFilterNameCheck check(*session->trRead);
    // The check accepts TOTAL_SUM as an output of RTOTALS even though no table stores it.
    AddFilterConditions(vars, gen, check);
    ASSERT_EQ(gen.Wheres().size(), 1u);
    std::string sql;
    gen.GetSelectSQL(sql);
    data::TIBDataSet ds;
    ds.SetDatabase(session->DB.get());
    ds.SelectSQL().SetText(sql);
    SetFilterParams(vars, ds.Params());
    ds.Open();
    std::string rows;
    for (; !ds.Eof(); ds.Next())
        rows += ds.FieldByName("LABEL").AsString();
    EXPECT_EQ(rows, "b") << sql;

    // A name the procedure does not return is still refused.
    v->FieldName = "NO_SUCH_OUTPUT";
    // A fresh generator keeps the refused check apart from the condition added above.
    core::TGenSQL other(tableSet.get());
    other.AddTable("RTOTALS", "P", 0);
    EXPECT_THROW(AddFilterConditions(vars, other, check), base::Exception);
}

// ---------------------------------------------------------------- loading

TEST_F(FilterScreenTest, LoadingBuildsControlsFromStoredItemsAndValues)
{
    // The operator is stored with spaces around it, and loading trims them, as the xOperator check
    // shows. The flags of 1 on Who give the combo whose drop-down style is checked below.
    AddItem(1, "Num", 0, "C", " U_LIKE ", "NUMBER", "Number");
    AddItem(2, "Till", 0, "D", "<=", "DDATE", "Till");
    AddItem(3, "Who", 1, "O", "=", "CLIENT", "Client");
    AddItem(4, "Old", 0, "C", "=", "NUMBER", "Old");
    // The user's own value, a value for everybody under the filter, and one
    // of a type the item no longer has.
    StoreVar(500, session->UserID(), "NUM", "C", "d-", 0);
    StoreVar(500, 0, "WHO", "O", "", 7);
    // OLD is stored as an object while its item is a text, so loading leaves its text empty.
    StoreVar(500, session->UserID(), "OLD", "O", "", 8);

    // varSpace 0 makes the screen use the filter id, 500, as its VarSpace.
    screen->LoadFilter("", 500, 0, base::EncodeDate(2024, 2, 14), nullptr);
    ASSERT_TRUE(screen->Frame);
    EXPECT_EQ(screen->VarSpace, 500);
    TFilterVariable* num = screen->Variables->FindFilterVariable("NUM");
    ASSERT_TRUE(num);
    EXPECT_EQ(num->xOperator, "U_LIKE");
    EXPECT_EQ(num->TITLE, "Number");
    EXPECT_EQ(num->Cell().Text, "d-");
    // A loaded value does not count as a change.
    EXPECT_FALSE(num->Changed);
    auto* edit = ControlOf<objects::TKsEdit>("NUM");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Text(), "d-");
    EXPECT_EQ(edit->MaxLength(), 35);
    EXPECT_TRUE(ControlOf<objects::TKsDateEdit>("TILL"));
    auto* combo = ControlOf<objects::TKsComboEdit>("WHO");
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->StyleDropDown());
    EXPECT_EQ(screen->Variables->FindFilterVariable("WHO")->Cell().Number, 7);
    EXPECT_EQ(screen->Variables->FindFilterVariable("OLD")->Cell().Text, "");
    // The first row starts 17 pixels down.
    EXPECT_EQ(edit->Top(), 17);
    // NUM can be edited, so the screen has something to ask.
    EXPECT_TRUE(screen->NeedsInput());

    // The dates of the work date's month, the language.
    auto date = [&](const char* name) { return screen->Variables->Find(name); };
    script::TEvalValue v;
    date("FROM_DATE")->GetValue(nullptr, nullptr, v);
    EXPECT_EQ(v.Number, base::EncodeDate(2024, 2, 1));
    date("TO_DATE")->GetValue(nullptr, nullptr, v);
    // 2024 is a leap year, so February's TO_DATE is the 29th.
    EXPECT_EQ(v.Number, base::EncodeDate(2024, 2, 29));
    date("DATE")->GetValue(nullptr, nullptr, v);
    EXPECT_EQ(v.Number, base::EncodeDate(2024, 2, 14));
    ASSERT_TRUE(date("LANGID"));

    // The same filter again keeps the frame and rebuilds its controls; a
    // bad frame class leaves everything as it was.
    objects::TSysFrameEdit* frame = screen->Frame;
    // The same filter and frame class keep the frame object.
    screen->LoadFilter("", 500, 0, base::EncodeDate(2024, 2, 14), nullptr);
    EXPECT_EQ(screen->Frame, frame);
    EXPECT_TRUE(ControlOf<objects::TKsEdit>("NUM"));
    // The failing load throws before it changes the frame or FilterID.
    EXPECT_THROW(screen->LoadFilter("NoSuchFrameClass", 0, 0, 0, nullptr), base::Exception);
    EXPECT_EQ(screen->Frame, frame);
    EXPECT_EQ(screen->FilterID, 500);

    screen->SetCaption("Documents");
    screen->Show();
    Shot(*screen, "filter-screen.png");
    screen->Close();
}

TEST_F(FilterScreenTest, ReadOnlyVariablesTakeTheCallersRowAndAskNothing)
{
    AddItem(1, "Who", 4, "O", "=", "CLIENT", "Client");
    AddItem(2, "Num", 4, "C", "=", "NUMBER", "Number");
    data::TIBDataSet row;
    row.SetDatabase(session->DB.get());
    row.SelectSQL().SetText("select 8 as WHO, 'D-2' as NUM, 3 as OTHER from rdb$database");
    row.Open();
    // The row is read during the load, so it can be closed right after.
    screen->LoadFilter("", 500, 0, base::EncodeDate(2024, 1, 10), &row);
    row.Close();
    // The WHO and NUM columns of the caller's row fill the variables of those names.
    EXPECT_EQ(screen->Variables->FindFilterVariable("WHO")->Cell().Number, 8);
    EXPECT_EQ(screen->Variables->FindFilterVariable("NUM")->Cell().Text, "D-2");
    auto* combo = ControlOf<objects::TKsComboEdit>("WHO");
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->Enabled());
    // Nothing on the screen can be edited, so NeedsInput is false and RunFilterReport would run
    // the report without showing it.
    EXPECT_FALSE(screen->NeedsInput());
}

TEST_F(FilterScreenTest, NamesTheScreenSetsItselfAndFramesAcrossLoads)
{
    // These items use names the screen also sets itself. Their names are upper-cased, and the item
    // FROM_DATE still gets the work month's first day.
    AddItem(1, "From_Date", 0, "D", ">=", "DDATE", "From");
    AddItem(2, "LangID", 0, "C", "=", "NUMBER", "Language");
    StoreVar(500, session->UserID(), "LANGID", "C", "7", 0);
    Exec("insert into KSN$FILTER (ID, FilterGUID) values (501, '{' || uuid_to_char(gen_uuid()) || '}')");
    AddItem(1, "Num", 0, "C", "=", "NUMBER", "Number", 501);
    const base::TDateTime work = base::EncodeDate(2024, 3, 14);

    screen->LoadFilter("", 500, 0, work, nullptr);
    TFilterVariable* from = screen->Variables->FindFilterVariable("FROM_DATE");
    ASSERT_TRUE(from);
    // For a work date of 14 March 2024, that is 1 March, and the control shows it too.
    EXPECT_EQ(from->Cell().Number, base::EncodeDate(2024, 3, 1));
    ASSERT_TRUE(ControlOf<objects::TKsDateEdit>("FROM_DATE"));
    EXPECT_EQ(ControlOf<objects::TKsDateEdit>("FROM_DATE")->Date(), base::EncodeDate(2024, 3, 1));
    // The stored value stays; the language id does not replace it.
    EXPECT_EQ(screen->Variables->FindFilterVariable("LANGID")->Cell().Text, "7");

    // Another filter with the default frame class: the same frame, its
    // controls rebuilt for the new items.
    objects::TSysFrameEdit* frame = screen->Frame;
    // Filter 501 has only NUM, so the rebuilt frame holds one form control and filter 500's LANGID
    // is gone.
    screen->LoadFilter("", 501, 0, work, nullptr);
    EXPECT_EQ(screen->Frame, frame);
    EXPECT_TRUE(ControlOf<objects::TKsEdit>("NUM"));
    EXPECT_FALSE(screen->Variables->FindFilterVariable("LANGID"));
    // Only children that implement IKsFormControl are counted.
    int edits = 0;
    for (int i = 0; i < frame->ControlCount(); ++i)
        edits += dynamic_cast<objects::IKsFormControl*>(frame->Controls(i)) != nullptr;
    EXPECT_EQ(edits, 1);

    // No filter after another one: an empty frame; no filter again: none.
    screen->LoadFilter("", 0, 0, work, nullptr);
    ASSERT_TRUE(screen->Frame);
    EXPECT_FALSE(screen->NeedsInput());
    // A second load with no filter drops the frame; only the four variables the screen sets itself
    // remain.
    screen->LoadFilter("", 0, 0, work, nullptr);
    EXPECT_FALSE(screen->Frame);
    EXPECT_EQ(screen->Variables->Count(), 4);
}

// ---------------------------------------------------------------- reports

TEST_F(FilterScreenTest, FilterZeroRunsTheReportAtOnce)
{
    // With a work date of 20 January, FROM_DATE and TO_DATE cover January, so D-1 (the 5th) and
    // D-2 (the 31st) print and X-3 (1 February) does not.
    AddReportClass("DocList", "select NUMBER from RDOC where DDATE between :FROM_DATE and :TO_DATE order by ID");
    RunFilterReport("Documents", "", 0, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    // Filter 0 asks nothing, so the screen is never shown.
    EXPECT_FALSE(screen->Visible());
    ASSERT_EQ(captured->Pages.size(), 1u);
    EXPECT_EQ(captured->Pages[0], "page 1\n  0 0,12 100x16 D-1\n  0 0,32 100x16 D-2\n");
    // No filter: only the variables the screen adds itself.
    for (const char* name : {"DATE", "FROM_DATE", "TO_DATE", "LANGID"})
        EXPECT_TRUE(screen->Variables->Find(name)) << name;
    EXPECT_EQ(screen->Variables->Count(), 4);
}

// The caller's shared variables (an explorer's) reach the report's scripts.
TEST_F(FilterScreenTest, TheReportSeesTheCallersSharedVariables)
{
    // The memo "NUMBER + SIGNER" appends the shared variable's text to each number.
    AddReportClass("SignedList", "select NUMBER from RDOC where DDATE between :FROM_DATE and :TO_DATE order by ID",
                   "NUMBER + SIGNER");
    auto vars = std::make_shared<script::TPrivateVariables>();
    vars->AddVariable("SIGNER")->Cell() = script::TEvalValue::FromString(" by X");
    RunFilterReport("Documents", "", 0, "SignedList", vars, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    ASSERT_EQ(captured->Pages.size(), 1u);
    EXPECT_EQ(captured->Pages[0], "page 1\n  0 0,12 100x16 D-1 by X\n  0 0,32 100x16 D-2 by X\n");
}

TEST_F(FilterScreenTest, ReadOnlyFilterRunsWithoutTheScreenWithItsStoredValue)
{
    AddItem(1, "Who", 4, "O", "=", "CLIENT", "Client");
    // The value is stored for everybody as object 8. The item cannot be edited, so nothing is
    // asked and the generated SQL keeps CLIENT = 8, which leaves D-2.
    StoreVar(500, 0, "WHO", "O", "", 8);
    AddReportClass("DocList");
    RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    EXPECT_FALSE(screen->Visible());
    ASSERT_EQ(captured->Pages.size(), 1u);
    EXPECT_EQ(captured->Pages[0], "page 1\n  0 0,12 100x16 D-2\n");
}

TEST_F(FilterScreenTest, ValuesAreStoredAfterTheReportRan)
{
    AddItem(1, "Num", 0, "C", "U_LIKE", "NUMBER", "Number");
    AddItem(2, "Till", 0, "D", "<=", "DDATE", "Till");
    AddReportClass("DocList");
    AddReportClass("Broken", "select NO_SUCH_COLUMN from RDOC");
    // This selects this user's rows under filter 500.
    const std::string mine = "OwnerID = 500 and KeyID = " + std::to_string(session->UserID());

    // A failing report: the error shows, nothing is stored, the screen stays.
    RunFilterReport("Broken", "", 500, "Broken", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr, *screen);
    ASSERT_TRUE(screen->Visible());
    ControlOf<objects::TKsEdit>("NUM")->SetText("x");
    // The report fails on its SQL, and OK throws EAbort after the error is shown. Values are
    // stored only after the report has run, so none are stored here.
    EXPECT_THROW(screen->btOK->Click(), base::EAbort);
    EXPECT_NE(captured->LastError, "");
    EXPECT_TRUE(screen->Visible());
    EXPECT_EQ(StoredRows(mine), 0);
    screen->btCancel->Click();
    EXPECT_FALSE(screen->Visible());

    RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    ASSERT_TRUE(screen->Visible());
    EXPECT_TRUE(captured->Pages.empty());
    ControlOf<objects::TKsEdit>("NUM")->SetText("d-");
    ControlOf<objects::TKsDateEdit>("TILL")->SetDate(base::EncodeDate(2024, 1, 10));
    // "d-" becomes %D-% and matches D-1 and D-2; TILL on 10 January then drops D-2, dated the
    // 31st, which leaves D-1.
    screen->btOK->Click();
    EXPECT_FALSE(screen->Visible());
    ASSERT_EQ(captured->Pages.size(), 1u);
    EXPECT_EQ(captured->Pages[0], "page 1\n  0 0,12 100x16 D-1\n");
    // The text is stored for this user under the filter; dates never are.
    EXPECT_EQ(StoredText("NUM"), "d-");
    // Only NUM has a row, because TILL is a date.
    EXPECT_EQ(StoredRows(mine), 1);

    // The next run starts from the stored text.
    RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    EXPECT_EQ(ControlOf<objects::TKsEdit>("NUM")->Text(), "d-");
    screen->btCancel->Click();

    // A text longer than one stored piece comes back whole.
    const std::string longText = "d-" + std::string(45, 'x') + "-end";
    session->trWrite->StartTransaction();
    // It is written in its own write transaction, without the screen.
    session->SetVarText(*session->qeWrite, 500, session->UserID(), "NUM", longText);
    session->trWrite->Commit();
    RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    ASSERT_NE(screen->Variables->FindFilterVariable("NUM"), nullptr);
    EXPECT_EQ(screen->Variables->FindFilterVariable("NUM")->xData, longText);
    screen->btCancel->Click();

    // A report stopped without an error (cancelled, or by its script):
    // the screen closes and keeps what was entered.
    AddReportClass("Stopped", {}, "[StopReport()]");
    captured->LastError.clear();
    RunFilterReport("Stopped", "", 500, "Stopped", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    ASSERT_TRUE(screen->Visible());
    ControlOf<objects::TKsEdit>("NUM")->SetText("stopped");
    screen->btOK->Click();
    EXPECT_FALSE(screen->Visible());
    EXPECT_EQ(captured->LastError, "");
    EXPECT_EQ(StoredText("NUM"), "stopped") << "the values are kept";
}

// The program's close asks about values typed on a shown screen that OK
// would store; Yes stores them without running the report, No drops them,
// Cancel keeps the program open with them. A date is never stored: it is
// not asked about.
TEST_F(FilterScreenTest, TheProgramsCloseAsksAboutTypedValuesThatWouldBeStored)
{
    AddItem(1, "Num", 0, "C", "U_LIKE", "NUMBER", "Number");
    AddItem(2, "Till", 0, "D", "<=", "DDATE", "Till");
    AddReportClass("DocList");
    const struct
    {
        const char* what;
        const char* typed; // into Number; nullptr: a date only
        std::vector<platform::ui::TModalResult> answers;
        bool mayClose;
        const char* stored;
    } cases[] = {
        {"nothing typed", "", {}, true, ""},
        {"a date", nullptr, {}, true, ""},
        {"a number typed, No", "d-", {platform::ui::mrNo}, true, ""},
        {"a number typed, Cancel", "d-", {platform::ui::mrCancel}, false, ""},
        {"a number typed, Yes", "d-", {platform::ui::mrYes}, true, "d-"},
    };
    // Each case resets the answers and then queues its own. A PendingAnswers of zero afterwards
    // shows that a message was asked exactly when an answer had been queued.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ui::TDialogService::Reset();
        for (platform::ui::TModalResult a : c.answers)
            platform::ui::TDialogService::AnswerMessage(a);
        RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                        *screen);
        ASSERT_TRUE(screen->Visible());
        // A null typed sets only the date, and an empty one types nothing.
        if (!c.typed)
            ControlOf<objects::TKsDateEdit>("TILL")->SetDate(base::EncodeDate(2024, 1, 10));
        else if (*c.typed)
            ControlOf<objects::TKsEdit>("NUM")->SetText(c.typed);
        auto* work = dynamic_cast<core::IUnsavedWork*>(screen);
        ASSERT_NE(nullptr, work) << "the screen is not asked when the program closes";
        // Only Cancel keeps the program from closing.
        EXPECT_EQ(c.mayClose, work->SaveOrDropUnsavedWork());
        EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers());
        EXPECT_EQ(c.stored, StoredText("NUM"));
        EXPECT_TRUE(captured->Pages.empty()) << "the report ran";
        if (c.typed && *c.typed) {
            EXPECT_EQ(c.typed, ControlOf<objects::TKsEdit>("NUM")->Text());
        }
        // Cancel hides the screen before the next case runs it again.
        screen->btCancel->Click();
    }
}

TEST_F(FilterScreenTest, RequiredValueKeepsOkFromRunning)
{
    // A value of spaces alone counts as empty, so OK runs nothing and focuses NUM's edit; a real
    // value then lets the report run.
    AddItem(1, "Num", 8, "C", "=", "NUMBER", "Number");
    AddReportClass("DocList");
    RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                    *screen);
    ControlOf<objects::TKsEdit>("NUM")->SetText("   ");
    screen->btOK->Click();
    EXPECT_TRUE(screen->Visible());
    EXPECT_TRUE(captured->Pages.empty());
    EXPECT_EQ(screen->ActiveControl(), ControlOf<objects::TKsEdit>("NUM"));
    ControlOf<objects::TKsEdit>("NUM")->SetText("D-2");
    screen->btOK->Click();
    EXPECT_FALSE(screen->Visible());
    ASSERT_EQ(captured->Pages.size(), 1u);
}

TEST_F(FilterScreenTest, KeptScreenTellsItsCallerOncePerShowing)
{
    TEditScreenHold hold;
    // On first use the hold gets a kept screen with its next-control button hidden.
    TfmEditScreen::PrepareScreen(hold);
    ASSERT_TRUE(hold.Screen);
    EXPECT_TRUE(hold.Screen->Kept);
    EXPECT_FALSE(hold.Screen->btNext->Visible());
    int closed = 0;
    hold.Screen->LoadFilter("", 0, 0, base::EncodeDate(2024, 1, 20), nullptr);
    // There is no OK action here, only the close callback.
    hold.Screen->ShowScreen(nullptr, nullptr, [&](TfmEditScreen*) { ++closed; });
    hold.Screen->Close();
    // Closing a screen that is already hidden does not call OnClose again.
    hold.Screen->Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(hold.Screen->Visible());
    // The caller's release frees the screen through its message.
    const platform::ui::HWND handle = hold.Handle;
    // Release only posts the message, so the screen is still a message target until posted events
    // run.
    hold.Release();
    EXPECT_TRUE(platform::ui::FindMessageTarget(handle));
    // Posted events run several times before the deferred deletes, so the release is handled
    // before the check that the screen is gone.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(platform::ui::FindMessageTarget(handle));
}

// ---------------------------------------------------------------- menus

TEST_F(FilterScreenTest, ViewClassMenuListsTheModesClassesAndRunsASingleOne)
{
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('DOCS', '')");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (900, 0, 'DOCS', '{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (901, 0, 'DOCS', '{' || uuid_to_char(gen_uuid()) || '}')");
    auto addClass = [&](int view, int id, int pos, char mode, const std::string& name, const std::string& title,
                        const std::string& cls, int filter) {
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, Name, FilterID, ClassGUID) values (" +
             std::to_string(id) + ", " + std::to_string(view) + ", " + std::to_string(pos) + ", '" +
             std::string(1, mode) + "', '" + name + "', " + (filter ? std::to_string(filter) : "null") + ", '{' || uuid_to_char(gen_uuid()) || '}')");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', '" + cls + "')");
    };
    // Filter 500's translation row gives the title and frame class that the Totals item carries.
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
         "('KSN$FILTER', 500, 0, 'Period', 'SysFrameEdit')");
    // View 900 has three print classes and one 'S' class. The menu lists the print classes by
    // ItemPos: 911, 912, then 910. The caption is the title, else the name, else the class name,
    // as with ListReport.
    addClass(900, 910, 3, 'P', "", "", "ListReport", 0);
    addClass(900, 911, 1, 'P', "Totals", "", "TotalsReport", 500);
    addClass(900, 912, 2, 'P', "Day", "Day book", "DayReport", 0);
    addClass(900, 913, 4, 'S', "Run", "Run it", "SomeShortcut", 0);
    addClass(901, 914, 1, 'P', "Only", "Only one", "OnlyReport", 0);

    TViewClassMenu menu(nullptr);
    std::vector<std::string> clicked;
    auto onClick = [&](const objects::TClassConfiguration& c) { clicked.push_back(c.ClassName); };
    menu.Fill(900, cmPrint, onClick);
    ASSERT_EQ(menu.Count(), 3);
    platform::ui::TMenuItem* root = menu.Menu()->Items();
    EXPECT_EQ(root->Items(0)->Caption(), "Totals");
    EXPECT_EQ(root->Items(1)->Caption(), "Day book");
    EXPECT_EQ(root->Items(2)->Caption(), "ListReport");
    const objects::TClassConfiguration* totals = menu.Configuration(root->Items(0));
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->FilterID, 500);
    EXPECT_EQ(totals->FilterTitle, "Period");
    EXPECT_EQ(totals->FilterClass, "SysFrameEdit");
    EXPECT_EQ(totals->Name, "Totals");
    EXPECT_EQ(totals->ViewClassID, -1);
    // Several items: the menu pops up, nothing runs.
    menu.Popup(true, nullptr);
    EXPECT_TRUE(clicked.empty());
    root->Items(1)->Click();
    EXPECT_EQ(clicked, std::vector<std::string>{"DayReport"});

    clicked.clear();
    menu.Fill(901, cmPrint, onClick);
    ASSERT_EQ(menu.Count(), 1);
    // A single item runs as soon as the menu pops up.
    menu.Popup(true, nullptr);
    EXPECT_EQ(clicked, std::vector<std::string>{"OnlyReport"});

    // View 901 has no classes of this mode, so the menu is empty and popping it up runs nothing.
    menu.Fill(901, cmShortcut, onClick);
    EXPECT_EQ(menu.Count(), 0);
    menu.Popup(true, nullptr);
    EXPECT_EQ(clicked.size(), 1u);
}

} // namespace orv::reports::filter::test

namespace orv::reports::filter::test {
namespace {

// An object filter whose text the person emptied means no object, in both
// of its styles; a title typed there that names no object, and a date
// filter's text that is no date, are refused by OK, which then runs
// nothing.
TEST_F(FilterScreenTest, AnEmptiedObjectFilterMeansNoObjectAndANonDateIsRefused)
{
    // The test runs once with the object picker and once with the drop-down list style.
    for (const int flags : {0, int(TFilterVariable::DropDown)}) {
        SCOPED_TRACE(flags ? "a list of objects" : "the object picker");
        // Each round clears the items and stored values so that it starts from filter 500 alone.
        Exec("delete from KSN$FILTER_ITEM where FilterID = 500");
        Exec("delete from KSN$VAR where OwnerID = 500");
        AddItem(1, "Who", flags, "O", "=", "CLIENT", "Client");
        AddItem(2, "Till", 0, "D", "<=", "DDATE", "Till");
        StoreVar(500, session->UserID(), "WHO", "O", "", 8);
        AddReportClass("DocList");
        captured->Pages.clear();
        RunFilterReport("Documents", "", 500, "DocList", nullptr, base::EncodeDate(2024, 1, 20), nullptr, nullptr,
                        *screen);
        ASSERT_TRUE(screen->Visible());
        auto* combo = ControlOf<objects::TKsComboEdit>("WHO");
        ASSERT_TRUE(combo);
        TFilterVariable* who = screen->Variables->FindFilterVariable("WHO");
        ASSERT_EQ(8, who->Cell().Number);

        // A text that names no object makes OK throw and run nothing.
        combo->SetText("No such client");
        EXPECT_THROW(screen->btOK->Click(), base::Exception);
        EXPECT_TRUE(screen->Visible());
        EXPECT_TRUE(captured->Pages.empty());

        combo->SetText("");
        auto* till = ControlOf<objects::TKsDateEdit>("TILL");
        ASSERT_TRUE(till);
        // February has no 31st, so this text is no date and OK refuses it the same way.
        till->SetText("31.02.2024");
        EXPECT_THROW(screen->btOK->Click(), base::Exception);
        EXPECT_TRUE(screen->Visible());
        EXPECT_TRUE(captured->Pages.empty());
        till->SetText("31.01.2024");
        // With WHO emptied the value becomes null and gives no client condition, so TILL on 31
        // January lets D-1 and D-2 both print.
        screen->btOK->Click();
        EXPECT_FALSE(screen->Visible());
        EXPECT_EQ(script::evNull, who->Cell().Type);
        ASSERT_EQ(captured->Pages.size(), 1u);
        EXPECT_NE(std::string::npos, captured->Pages[0].find("D-1")) << captured->Pages[0];
        EXPECT_NE(std::string::npos, captured->Pages[0].find("D-2")) << captured->Pages[0];
    }
}

} // namespace
} // namespace orv::reports::filter::test
