/*
 * Runs the sales posting tests once per SQL dialect, 3 and 1, and names each instance with
 * DialectName. Each test builds the sales schema and configuration, then regenerates the triggers
 * of DOC, DOCLINE and DOCSERV. This order matters because Rebuild generates triggers from the
 * configuration rows that BuildSales writes. One test plays through the posting scenario; the
 * other checks item numbering and the numbered, titled objects made from document rows.
 */
#include "config/tests/SalesFixture.h"

namespace orv::config::test {
namespace {

// Adds nothing to SalesTest; it exists so the tests can be instantiated per dialect.
class PostingScenarioTest : public SalesTest
{
};

TEST_P(PostingScenarioTest, DocumentsAndLinesPostTheirRules)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    RunPostingScenario();
}

TEST_P(PostingScenarioTest, RowsBecomeNumberedTitledObjects)
{
    BuildSales();
    for (const char* table : {"DOC", "DOCLINE", "DOCSERV"})
        Rebuild(table);
    // {F} is the folder that view 900 shows, so each document becomes an object in that folder.
    ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 7, 10)"));
    ExecSQL(Sub("insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 8, 10)"));
    for (int i = 0; i < 2; ++i) {
        // Gives document 7 two lines and two services, and document 8 one of each.
        ExecSQL(Sub("insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D7}, {G1}, 1, 1)"));
        ExecSQL(Sub("insert into DOCSERV (DOCID, AMOUNT) values ({D7}, 1)"));
    }
    ExecSQL(Sub("insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D8}, {G1}, 1, 1)"));
    ExecSQL(Sub("insert into DOCSERV (DOCID, AMOUNT) values ({D8}, 1)"));
    // Lines count per document, services across all documents.
    EXPECT_EQ((std::vector<std::string>{"7|1", "7|2", "8|1"}),
              Rows("select d.NUM || '|' || l.ITEMID from DOCLINE l join DOC d on d.ID = l.DOCID order by 1"));
    // DOCSERV takes ITEMID from the gen_serv generator shared by all documents, so the service of
    // document 8 gets 3 where its line gets 1.
    EXPECT_EQ((std::vector<std::string>{"7|1", "7|2", "8|3"}),
              Rows("select d.NUM || '|' || s.ITEMID from DOCSERV s join DOC d on d.ID = s.DOCID order by 1"));
    // The document's object takes its folder from GID and its number from NUM, and gets the title
    // "Doc 7" from ObjText in language 0.
    EXPECT_EQ(Sub("{F}|7|Doc 7"), Value(Sub("select o.GID || '|' || o.NUMBER || '|' || t.TITLE from KSN$OBJ o join "
                                            "KSN$TRANSLATE t on t.ObjID = o.ID and t.LangID = 0 where o.ID = {D7}")));
    // Renumbering updates both the object number and the title. {D70} now resolves through Id to
    // the document whose NUM is 70.
    ExecSQL("update DOC set NUM = 70 where NUM = 7");
    EXPECT_EQ("70|Doc 70", Value(Sub("select o.NUMBER || '|' || t.TITLE from KSN$OBJ o join KSN$TRANSLATE t on "
                                     "t.ObjID = o.ID and t.LangID = 0 where o.ID = {D70}")));
}

// Parameter values are SQL dialects; DialectName turns them into Dialect3 and Dialect1.
INSTANTIATE_TEST_SUITE_P(Dialects, PostingScenarioTest, ::testing::Values(3, 1), DialectName);

} // namespace
} // namespace orv::config::test
