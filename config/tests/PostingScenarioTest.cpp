// Documents posting themselves through their generated triggers: each step
// changes rows, and the posted entries are compared with rows written by
// hand. After every step the staging table and the document flags are empty
// (unless the step holds entries back) and the ledger's turnovers and
// balance snapshots agree with the posted entries.

#include "config/tests/SalesFixture.h"

namespace orv::config::test {
namespace {

struct TStep
{
    const char* name;
    std::vector<std::string> sql;
    std::vector<std::string> entries; // DOC|DATE|DR|OD1|CR|OC1|QD1|QC1|SUM
    bool held = false;                // entries stay staged
};

class PostingScenarioTest : public SalesTest
{
};

TEST_P(PostingScenarioTest, DocumentsAndLinesPostTheirRules)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);

    const std::vector<std::string> linesAt12 = {
        "D1|1-12|COGS|-|STOCK|G1|0|3000|3000",
        "D1|1-12|COGS|-|STOCK|G2|0|2000|1000",
        "D1|1-12|SERVACC|G2|CASH|-|0|0|700",
    };
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> linesAfterChange = {
        "D1|1-12|COGS|-|STOCK|G1|0|4000|4000",
        "D1|1-12|COGS|-|STOCK|G2|0|2000|1000",
        "D1|1-12|SERVACC|G2|CASH|-|0|0|700",
    };
    const std::vector<std::string> at300 =
        with({"D1|1-12|CASH|-|REV|G1|0|0|30000", "D1|1-12|COGS|-|CASH|-|0|0|3000"}, linesAfterChange);
    const std::vector<std::string> d2 = {"D2|2-1|CASH|-|REV|G1|0|0|5000"};

    const TStep steps[] = {
        {"insert a document",
         {"insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 1, 150)"},
         {"D1|1-10|CASH|-|REV|G1|0|0|15000", "D1|1-10|COGS|-|CASH|-|0|0|1500"}},
        {"add lines",
         {"insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G1}, 3, 10)",
          "insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G2}, 2, 5)",
          "insert into DOCSERV (DOCID, AMOUNT) values ({D1}, 7)"},
         {"D1|1-10|CASH|-|REV|G1|0|0|15000", "D1|1-10|COGS|-|CASH|-|0|0|1500",
          "D1|1-10|COGS|-|STOCK|G1|0|3000|3000", "D1|1-10|COGS|-|STOCK|G2|0|2000|1000",
          "D1|1-10|SERVACC|G2|CASH|-|0|0|700"}},
        {"change the document's amount and date",
         {"update DOC set AMOUNT = 200, DDATE = '12-JAN-2026' where NUM = 1"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|20000", "D1|1-12|COGS|-|CASH|-|0|0|2000"}, linesAt12)},
        {"change a line",
         {"update DOCLINE set QTY = 4 where GOOD = {G1}"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|20000", "D1|1-12|COGS|-|CASH|-|0|0|2000"}, linesAfterChange)},
        {"flags 2 stage without posting",
         {"update DOC set FLAGS = 2, AMOUNT = 300 where NUM = 1"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|20000", "D1|1-12|COGS|-|CASH|-|0|0|2000"}, linesAfterChange),
         true},
        {"flags 0 posts once", {"update DOC set FLAGS = 0 where NUM = 1"}, at300},
        {"flags 1 holds the document and its lines", {"update DOC set FLAGS = 1 where NUM = 1"}, {}},
        {"flags 0 again", {"update DOC set FLAGS = 0 where NUM = 1"}, at300},
        {"RuleValid false",
         {"update DOC set AMOUNT = 80 where NUM = 1"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|8000"}, linesAfterChange)},
        {"delete a line",
         {"delete from DOCLINE where GOOD = {G2}"},
         {"D1|1-12|CASH|-|REV|G1|0|0|8000", "D1|1-12|COGS|-|STOCK|G1|0|4000|4000",
          "D1|1-12|SERVACC|G2|CASH|-|0|0|700"}},
        {"a second document with its own id",
         {"insert into DOC (ID, GID, DDATE, NUM, AMOUNT) values (gen_id(gen_obj, 1), {F}, '01-FEB-2026', 2, 50)"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|8000", "D1|1-12|COGS|-|STOCK|G1|0|4000|4000",
               "D1|1-12|SERVACC|G2|CASH|-|0|0|700"},
              d2)},
        {"move a line to another document",
         {"update DOCLINE set DOCID = {D2} where GOOD = {G1}"},
         {"D1|1-12|CASH|-|REV|G1|0|0|8000", "D1|1-12|SERVACC|G2|CASH|-|0|0|700", "D2|2-1|CASH|-|REV|G1|0|0|5000",
          "D2|2-1|COGS|-|STOCK|G1|0|4000|4000"}},
        {"delete the document",
         {"delete from DOC where NUM = 1"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000"}},
        {"insert a document held back by flags 2",
         {"insert into DOC (GID, DDATE, NUM, AMOUNT, FLAGS) values ({F}, '03-FEB-2026', 3, 120, 2)"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000"},
         true},
        {"release it",
         {"update DOC set FLAGS = 0 where NUM = 3"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000", "D3|2-3|CASH|-|REV|G1|0|0|12000",
          "D3|2-3|COGS|-|CASH|-|0|0|1200"}},
        {"a line held back by its own flags",
         {"insert into DOCSERV (DOCID, AMOUNT, FLAGS) values ({D2}, 9, 2)"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000", "D3|2-3|CASH|-|REV|G1|0|0|12000",
          "D3|2-3|COGS|-|CASH|-|0|0|1200"},
         true},
        {"changing the held line posts its document",
         {"update DOCSERV set AMOUNT = 11 where DOCID = {D2}"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000", "D2|2-1|SERVACC|G2|CASH|-|0|0|1100",
          "D3|2-3|CASH|-|REV|G1|0|0|12000", "D3|2-3|COGS|-|CASH|-|0|0|1200"}},
    };

    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        for (const std::string& sql : step.sql)
            ExecSQL(Sub(sql));
        std::vector<std::string> expected = step.entries;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Entries());
        EXPECT_EQ(step.held, IntValue("select count(*) from KSN$TRN") > 0);
        EXPECT_EQ(0, IntValue("select count(*) from KSN$ObjFlag"));
        EXPECT_EQ("", LedgerMismatch());
        if (HasFailure())
            break;
    }
    // Only the bit of value 1 is kept in the flags column.
    EXPECT_EQ(0, IntValue("select count(*) from DOC where FLAGS <> 0"));
    // The deleted document took its lines and its object along.
    EXPECT_EQ(0, IntValue("select count(*) from DOCSERV where DOCID not in (select ID from DOC)"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$OBJ where ID not in (select ID from DOC) and ID in "
                          "(select ObjID from KSN$TRANSLATE where Title starting with 'Doc ')"));
}

TEST_P(PostingScenarioTest, RowsBecomeNumberedTitledObjects)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 7, 10)"));
    ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 8, 10)"));
    for (int i = 0; i < 2; ++i) {
        ExecSQL(Sub("insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D7}, {G1}, 1, 1)"));
        ExecSQL(Sub("insert into DOCSERV (DOCID, AMOUNT) values ({D7}, 1)"));
    }
    ExecSQL(Sub("insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D8}, {G1}, 1, 1)"));
    ExecSQL(Sub("insert into DOCSERV (DOCID, AMOUNT) values ({D8}, 1)"));
    // Lines count per document, services across all documents.
    EXPECT_EQ((std::vector<std::string>{"7|1", "7|2", "8|1"}),
              Rows("select d.NUM || '|' || l.ITEMID from DOCLINE l join DOC d on d.ID = l.DOCID order by 1"));
    EXPECT_EQ((std::vector<std::string>{"7|1", "7|2", "8|3"}),
              Rows("select d.NUM || '|' || s.ITEMID from DOCSERV s join DOC d on d.ID = s.DOCID order by 1"));
    EXPECT_EQ(Sub("{F}|7|Doc 7"), Value(Sub("select o.GID || '|' || o.NUMBER || '|' || t.TITLE from KSN$OBJ o join "
                                            "KSN$TRANSLATE t on t.ObjID = o.ID and t.LangID = 0 where o.ID = {D7}")));
    ExecSQL("update DOC set NUM = 70 where NUM = 7");
    EXPECT_EQ("70|Doc 70", Value(Sub("select o.NUMBER || '|' || t.TITLE from KSN$OBJ o join KSN$TRANSLATE t on "
                                     "t.ObjID = o.ID and t.LangID = 0 where o.ID = {D70}")));
}

INSTANTIATE_TEST_SUITE_P(Dialects, PostingScenarioTest, ::testing::Values(3, 1), DialectName);

} // namespace
} // namespace orv::config::test
