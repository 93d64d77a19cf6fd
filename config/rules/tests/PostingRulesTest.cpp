// The posting rules of a folder for a table, saved with the triggers
// rebuilt in the same transaction, on a fresh database.

#include "config/rules/PostingRules.h"
#include "config/rules/tests/RulesFixture.h"

#include "platform/base/Exception.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

namespace orv::config::rules::test {
namespace {

using platform::data::TIBDataSet;

class PostingRulesTest : public RulesTest
{
protected:
    // Rule 1 of DOC: CASH against REV for the document's amount.
    void AddRule(TPostingRules& r, int num = 1)
    {
        TIBDataSet& d = r.Rules();
        d.Append();
        d.FieldByName("NUMRULE").SetAsInteger(num);
        d.FieldByName("XSUM").SetAsString("%AMOUNT");
        r.PickRuleObject("DR", Id("CASH"));
        r.PickRuleObject("CR", Id("REV"));
        d.Post();
    }
    // The current rule's amount, posted.
    void SetSum(TPostingRules& r, const std::string& text)
    {
        r.Rules().Edit();
        r.Rules().FieldByName("XSUM").SetAsString(text);
        r.Rules().Post();
    }
    std::string Error(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const platform::base::Exception& e) {
            return e.Message();
        }
        return "";
    }
};

TEST_F(PostingRulesTest, SavedRuleIsPostedByTheRebuiltTriggers)
{
    TPostingRules r(*session);
    r.Init(Id("F"), "DOC");
    TRuleTexts texts = r.LoadTexts();
    EXPECT_EQ(r.OwnerTable(), "");
    AddRule(r);
    EXPECT_EQ(r.Rules().FieldByName("XDATE").AsString(), "%DDATE");
    EXPECT_EQ(r.Rules().FieldByName("DR").DisplayText(), "CASH");
    texts.GroupObjText = "'Invoice ' || %NUM";
    texts.GroupCalcText = "";
    r.Save(texts);
    EXPECT_FALSE(r.Transaction().InTransaction());
    EXPECT_EQ(IntValue("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$DOC$'"), 5);
    ExecSQL("insert into DOC (GID, DDATE, NUM, AMOUNT) values (" + N("F") + ", '2026-03-01', 7, 125)");
    EXPECT_EQ(Rows("select DR, CR, xSum from TRN"),
              std::vector<std::string>{N("CASH") + "|" + N("REV") + "|125.00"});
    // The group's title text reaches the object registry.
    EXPECT_EQ(Value("select TITLE from obj where ID = (select ID from DOC)"), "Invoice 7");
    EXPECT_EQ(Value("select ObjText from KSN$GROUP where ID = " + N("F")), "'Invoice ' || %NUM");
}

TEST_F(PostingRulesTest, LoadingAndEditingCases)
{
    // A link to the folder edits the folder's rules.
    const int link = IntValue("select gen_id(gen_obj, 1) from rdb$database");
    ExecSQL("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(link) + ", 1, " + N("F") + ", 0)");
    {
        TPostingRules r(*session);
        r.Init(link, "DOCLINE");
        EXPECT_EQ(r.GroupID(), Id("F"));
        EXPECT_EQ(r.OwnerTable(), "DOC");
        // Typing over a fixed account clears it.
        AddRule(r);
        r.Rules().Edit();
        EXPECT_EQ(r.RuleObject("DR"), Id("CASH"));
        r.Rules().FieldByName("DR").SetText("%GOOD");
        EXPECT_EQ(r.RuleObject("DR"), 0);
        r.Rules().Post();
        // Renumbering keeps the row.
        r.Rules().Edit();
        r.Rules().FieldByName("NUMRULE").SetAsInteger(5);
        r.Rules().Post();
        r.Cancel();
    }
    EXPECT_EQ(IntValue("select count(*) from KSN$TABLERULE"), 0);
    const int plain = NewObject(Id("F"), false, "Not a folder");
    TPostingRules r(*session);
    EXPECT_EQ(Error([&] { r.Init(plain, "DOC"); }), "Group expected.");
}

TEST_F(PostingRulesTest, RenumberedRuleIsStoredOnce)
{
    TPostingRules r(*session);
    r.Init(Id("F"), "DOC");
    AddRule(r, 1);
    r.Rules().Edit();
    r.Rules().FieldByName("NUMRULE").SetAsInteger(4);
    r.Rules().Post();
    r.Save(r.LoadTexts());
    EXPECT_EQ(Rows("select NumRule, ID_DR, ID_CR from KSN$TABLERULE"),
              std::vector<std::string>{"4|" + N("CASH") + "|" + N("REV")});
}

TEST_F(PostingRulesTest, RefusedRebuildKeepsTheTransactionForCorrection)
{
    TPostingRules r(*session);
    r.Init(Id("F"), "DOC");
    AddRule(r);
    SetSum(r, "%NOSUCH");
    TRuleTexts texts = r.LoadTexts();
    texts.GroupObjText = "'x'";
    EXPECT_NE(Error([&] { r.Save(texts); }), "");
    EXPECT_TRUE(r.Transaction().InTransaction());
    // Corrected and saved again.
    SetSum(r, "%AMOUNT");
    r.Save(texts);
    EXPECT_EQ(Value("select ObjText from KSN$GROUP where ID = " + N("F")), "'x'");
    EXPECT_EQ(IntValue("select count(*) from KSN$TABLERULE"), 1);

    // A refusal then Cancel stores nothing of the second attempt.
    TPostingRules again(*session);
    again.Init(Id("F"), "DOC");
    again.Rules().Edit();
    again.Rules().FieldByName("XSUM").SetAsString("%NOSUCH");
    texts.GroupObjText = "'y'";
    EXPECT_NE(Error([&] { again.Save(texts); }), "");
    again.Cancel();
    EXPECT_EQ(Value("select XSUM from KSN$TABLERULE"), "%AMOUNT");
    EXPECT_EQ(Value("select ObjText from KSN$GROUP where ID = " + N("F")), "'x'");
}

// A refused Save leaves its writes in the open transaction. A value put back
// to what the window loaded before the corrected Save must be written again:
// the commit stores what the window shows. A value another window saved
// meanwhile, which this one never touched, still stays.
TEST_F(PostingRulesTest, AValuePutBackAfterARefusedSaveIsStoredAsShown)
{
    const int other = NewObject(Id("F"), true, "F2");
    const std::string row = "select coalesce(T.CalcText, '-') || '|' || coalesce(T.ObjText, '-') || '|' || "
                            "coalesce(T.DEF_GROUP, 0) || '|' || coalesce(T.TRIGGER_POS, 0) || '|' || "
                            "coalesce(G.CalcText, '-') || '|' || coalesce(G.ObjText, '-') from KSN$TABLE T, "
                            "KSN$GROUP G where T.TableName = 'DOC' and G.ID = " +
                            N("F");
    struct TCase
    {
        const char* Name;
        void (*Change)(TRuleTexts&, int);
        // What a second window of the table saves meanwhile.
        void (*Other)(TRuleTexts&);
        std::string Expected;
    };
    auto calc = [](TRuleTexts& t) { t.CalcText = "%NUM = %NUM + 1;"; };
    const std::string calcSaved = "%NUM = %NUM + 1;|-|0|0|-|-";
    const TCase cases[] = {
        {"general calculation", [](TRuleTexts& t, int) { t.CalcText = "%NUM = %NUM;"; },
         [](TRuleTexts& t) { t.ObjText = "'Doc ' || %NUM"; }, "-|'Doc ' || %NUM|0|0|-|-"},
        {"default title", [](TRuleTexts& t, int) { t.ObjText = "'Doc ' || %NUM"; }, calc, calcSaved},
        {"default group", [](TRuleTexts& t, int g) { t.DefGroup = g; }, calc, calcSaved},
        {"position", [](TRuleTexts& t, int) { t.TriggerPos = 5; }, calc, calcSaved},
        {"group calculation", [](TRuleTexts& t, int) { t.GroupCalcText = "/* folder */"; }, calc, calcSaved},
        {"group title", [](TRuleTexts& t, int) { t.GroupObjText = "'x'"; }, calc, calcSaved},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExecSQL("delete from KSN$TABLERULE");
        ExecSQL("update KSN$TABLE set CalcText = null, ObjText = null, DEF_GROUP = null, TRIGGER_POS = 0 "
                "where TableName = 'DOC'");
        ExecSQL("update KSN$GROUP set CalcText = null, ObjText = null where ID = " + N("F"));
        TPostingRules second(*session), r(*session);
        second.Init(other, "DOC");
        TRuleTexts secondTexts = second.LoadTexts();
        r.Init(Id("F"), "DOC");
        const TRuleTexts loaded = r.LoadTexts();
        c.Other(secondTexts);
        second.Save(secondTexts);

        AddRule(r);
        SetSum(r, "(%AMOUNT");
        TRuleTexts texts = loaded;
        c.Change(texts, Id("F"));
        ASSERT_NE(Error([&] { r.Save(texts); }), "");
        ASSERT_TRUE(r.Transaction().InTransaction());

        SetSum(r, "%AMOUNT");
        r.Save(loaded);
        EXPECT_EQ(Value(row), c.Expected);
        EXPECT_EQ(Rows("select distinct RDB$TRIGGER_SEQUENCE from RDB$TRIGGERS where RDB$TRIGGER_NAME starting "
                       "with 'KSN$DOC$'"),
                  std::vector<std::string>{"0"});
    }
}

// The folder's title and calculation texts are shared by the rules windows
// of its tables: a window writes them only when it changed them, so the
// OK of a second window does not put back the text it read at its start.
TEST_F(PostingRulesTest, AWindowWritesOnlyTheGroupTextsItChanged)
{
    ExecSQL("update KSN$GROUP set ObjText = '''old''' where ID = " + N("F"));
    const std::string title = "select ObjText from KSN$GROUP where ID = " + N("F");
    TPostingRules docs(*session), lines(*session);
    docs.Init(Id("F"), "DOC");
    lines.Init(Id("F"), "DOCLINE");
    TRuleTexts docTexts = docs.LoadTexts();
    TRuleTexts lineTexts = lines.LoadTexts();
    AddRule(docs);
    docTexts.GroupObjText = "'Invoice ' || %NUM";
    docs.Save(docTexts);
    ASSERT_EQ(Value(title), "'Invoice ' || %NUM");

    // The lines' window saves what it read: the title saved by the other
    // window stays, and so do the triggers of DOC built with it.
    lines.Save(lineTexts);
    EXPECT_EQ(Value(title), "'Invoice ' || %NUM");
    ExecSQL("insert into DOC (GID, DDATE, NUM, AMOUNT) values (" + N("F") + ", '2026-03-01', 7, 125)");
    EXPECT_EQ(Value("select TITLE from obj where ID = (select ID from DOC)"), "Invoice 7");
    EXPECT_EQ(Value("select coalesce(CalcText, '-') from KSN$GROUP where ID = " + N("F")), "-");

    // A text the window changed is written; saved, it is what the window
    // compares against next.
    lines.LoadRules();
    lineTexts.GroupObjText = "'Bill ' || %NUM";
    lines.Save(lineTexts);
    EXPECT_EQ(Value(title), "'Bill ' || %NUM");
    docs.LoadRules();
    docs.Save(docTexts);
    EXPECT_EQ(Value(title), "'Bill ' || %NUM");
    lines.LoadRules();
    lines.Save(lineTexts);
    EXPECT_EQ(Value(title), "'Bill ' || %NUM");
}

// A folder's texts go into the triggers of every table of its master: a
// title changed in the lines' window takes effect on the documents too.
TEST_F(PostingRulesTest, AGroupTextRebuildsEveryTableOfTheMaster)
{
    {
        TPostingRules docs(*session);
        docs.Init(Id("F"), "DOC");
        TRuleTexts texts = docs.LoadTexts();
        AddRule(docs);
        texts.GroupObjText = "'Invoice ' || %NUM";
        docs.Save(texts);
    }
    TPostingRules lines(*session);
    lines.Init(Id("F"), "DOCLINE");
    TRuleTexts texts = lines.LoadTexts();
    texts.GroupObjText = "'Bill ' || %NUM";
    lines.Save(texts);
    ExecSQL("insert into DOC (GID, DDATE, NUM, AMOUNT) values (" + N("F") + ", '2026-03-01', 7, 125)");
    EXPECT_EQ(Value("select TITLE from obj where ID = (select ID from DOC)"), "Bill 7");
    EXPECT_EQ(Rows("select DR, CR, xSum from TRN"),
              std::vector<std::string>{N("CASH") + "|" + N("REV") + "|125.00"});

    // The lines have no rules: a folder calculation saved from the
    // documents' window does not go into their triggers, and saves.
    TPostingRules docs(*session);
    docs.Init(Id("F"), "DOC");
    TRuleTexts docTexts = docs.LoadTexts();
    docTexts.GroupCalcText = "/* folder */";
    docs.Save(docTexts);
    EXPECT_EQ(Value("select CalcText from KSN$GROUP where ID = " + N("F")), "/* folder */");
}

// The table's own texts are shared by the rules windows of its folders:
// each window writes only the values it changed, so a second window's OK
// does not put back what it read before the first one saved.
TEST_F(PostingRulesTest, TableValuesAreWrittenOnlyWhenChanged)
{
    const int other = NewObject(Id("F"), true, "F2");
    const std::string row = "select coalesce(CalcText, '-') || '|' || coalesce(ObjText, '-') || '|' || "
                            "coalesce(DEF_GROUP, 0) || '|' || coalesce(TRIGGER_POS, 0) from KSN$TABLE "
                            "where TableName = 'DOC'";
    struct TCase
    {
        const char* Name;
        void (*Change)(TRuleTexts&, int);
        std::string Expected;
    };
    const TCase cases[] = {
        {"general calculation", [](TRuleTexts& t, int) { t.CalcText = "%NUM = %NUM;"; }, "%NUM = %NUM;|-|0|0"},
        {"default title", [](TRuleTexts& t, int) { t.ObjText = "'Doc ' || %NUM"; }, "-|'Doc ' || %NUM|0|0"},
        {"default group", [](TRuleTexts& t, int g) { t.DefGroup = g; }, "-|-|" + std::to_string(other) + "|0"},
        {"position", [](TRuleTexts& t, int) { t.TriggerPos = 7; }, "-|-|0|7"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExecSQL("update KSN$TABLE set CalcText = null, ObjText = null, DEF_GROUP = null, TRIGGER_POS = 0 "
                "where TableName = 'DOC'");
        TPostingRules first(*session), second(*session);
        first.Init(other, "DOC");
        second.Init(Id("F"), "DOC");
        TRuleTexts changed = first.LoadTexts();
        const TRuleTexts read = second.LoadTexts();
        c.Change(changed, other);
        first.Save(changed);
        ASSERT_EQ(Value(row), c.Expected);
        second.Save(read);
        EXPECT_EQ(Value(row), c.Expected);
        // The other side: what the second window changes is written, beside
        // the first one's value.
        second.LoadRules();
        TRuleTexts titled = read;
        titled.GroupObjText = "'G ' || %NUM";
        titled.CalcText = "%NUM = %NUM + 1;";
        second.Save(titled);
        EXPECT_EQ(Value(row), "%NUM = %NUM + 1;" + c.Expected.substr(c.Expected.find('|')));
        EXPECT_EQ(Value("select ObjText from KSN$GROUP where ID = " + N("F")), "'G ' || %NUM");
    }
}

TEST_F(PostingRulesTest, VariablesAndTheirLinks)
{
    TPostingRules r(*session);
    r.Init(Id("F"), "DOC");
    TIBDataSet& v = r.Vars();
    v.Append();
    v.FieldByName("FIELDNAME").SetAsString("vbonus");
    v.FieldByName("XTYPE").SetAsString("numeric(15,2)");
    v.FieldByName("FIELDLEN").SetAsInteger(0);
    r.PickVarLink(Id("CASH"));
    EXPECT_EQ(v.FieldByName("TITLE").AsString(), "CASH");
    EXPECT_EQ(Error([&] { r.TypeVarLink("Nowhere"); }), "Object \"Nowhere\" not found.");
    v.Post();
    r.Save(r.LoadTexts());
    EXPECT_EQ(Rows("select FieldName, GID from KSN$FIELDS where FieldMode = 'V'"),
              std::vector<std::string>{"VBONUS|" + N("CASH")});
    r.LoadRules();
    r.Vars().Edit();
    r.TypeVarLink("");
    r.Vars().Post();
    r.Save(r.LoadTexts());
    EXPECT_EQ(Value("select GID from KSN$FIELDS where FieldMode = 'V'"), "0");
}

TEST_F(PostingRulesTest, ViewShowsTheUncommittedDefinitionAndRunsNothing)
{
    struct Case
    {
        const char* table;
        bool withRule;
        bool insertEmpty; // no before-insert trigger at all
    };
    ExecSQL("create table MEMO (X integer)");
    ExecSQL("insert into KSN$TABLE (TableName) values ('MEMO')");
    const Case cases[] = {{"DOC", false, false}, {"DOC", true, false}, {"DOCLINE", false, false}, {"MEMO", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.withRule ? " with a rule" : ""));
        TPostingRules r(*session);
        r.Init(Id("F"), c.table);
        if (c.withRule)
            AddRule(r);
        const TTriggerTexts t = r.ViewTriggers();
        EXPECT_EQ(t.BeforeInsert.empty(), c.insertEmpty);
        EXPECT_EQ(t.BeforeInsert.find("KSN$TRN") != std::string::npos, c.withRule);
        if (c.insertEmpty) {
            EXPECT_EQ(t.BeforeUpdate + t.AfterUpdate + t.BeforeDelete + t.AfterDelete, "");
        }
        r.Cancel();
        EXPECT_EQ(IntValue("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$DOC'"), 0);
        EXPECT_EQ(IntValue("select count(*) from KSN$TABLERULE"), 0);
    }
}

} // namespace
} // namespace orv::config::rules::test
