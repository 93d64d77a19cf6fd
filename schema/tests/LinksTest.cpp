/*
 * Checks, once for each of the parameter values 3 and 1, how the schema handles link types and
 * their rows in KSN$ASSIGNMENT and KSN$LINK. Fixture helpers create objects through the view obj,
 * turn an object into a link type through KSN$VL_LinkType, add assignment rows and read back the
 * main rows of a type as date ranges. Each test builds its objects first, then adds, moves or
 * deletes rows and compares what the schema made of them.
 */
#include "schema/testing/SchemaFixture.h"

namespace orv::schema::test {
namespace {

// A date column as yyyy-mm-dd in both dialects.
std::string DateText(const std::string& column)
{
    // Only the month and day get leading zeros and the year is not padded, so a date of 2020-3-1
    // reads as 2020-03-01.
    return "(extract(year from " + column + ") || '-' || lpad(extract(month from " + column + "), 2, '0') || '-' || "
        "lpad(extract(day from " + column + "), 2, '0'))";
}

class LinksTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    // Hands the suite parameter to the fixture as the dialect number, so each test runs under both
    // values listed at the end.
    int Dialect() const override { return GetParam(); }
    int NewObject(const std::string& title)
    {
        // Takes the next value of generator gen_obj first, so the caller knows the id without
        // reading it back.
        const int id = IntValue("select gen_id(gen_obj, 1) from rdb$database");
        // Creates a root, non-folder object with no shortcut target: FG, LINKTO and GID are all 0.
        ExecSQL("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(id) + ", 0, 0, 0, '"
            + title + "')");
        return id;
    }
    int NewLinkType(const std::string& title, bool cascade, bool autoTerm)
    {
        // A link type shares its id with an object, so the object row is created before the view
        // row that names it.
        const int id = NewObject(title);
        ExecSQL("insert into KSN$VL_LinkType (ID, GID, TITLE, CASCADE_LINK, AUTO_TERM, LangID) values ("
            + std::to_string(id) + ", 0, '" + title + "', " + (cascade ? "1" : "0") + ", " + (autoTerm ? "1" : "0")
            + ", 0)");
        return id;
    }
    void Assign(int type, int from, int vector, int to, const std::string& start, const std::string& end = "null")
    {
        // Only start is quoted here; end goes in as SQL text, so callers pass either null or a
        // quoted date such as '2020-06-01' with its quotes.
        ExecSQL("insert into KSN$ASSIGNMENT (LINK_TYPE, FROM_OBJ, VECTOR_OBJ, TO_OBJ, FROM_DATE, TO_DATE, AMOUNT) "
                "values (" + std::to_string(type) + ", " + std::to_string(from) + ", " + std::to_string(vector) + ", "
            + std::to_string(to) + ", '" + start + "', " + end + ", 1)");
    }
    // Main rows as "from..to" with dates as yyyy-mm-dd.
    std::vector<std::string> Periods(int type)
    {
        // Rows with CASCADE_ID 0 are the main rows, which leaves out copies made by a cascading
        // link; an open end prints as open.
        return Rows("select " + DateText("FROM_DATE") + " || '..' || coalesce(" + DateText("TO_DATE")
            + ", 'open') from KSN$ASSIGNMENT where CASCADE_ID = 0 and LINK_TYPE = " + std::to_string(type)
            + " order by FROM_DATE");
    }
};

TEST_P(LinksTest, AutoEndingRatesChainTheirPeriods)
{
    const int rate = NewLinkType("Rate", false, true);
    // Reading the row back through the view checks that both flags were stored as given: cascade
    // 0, auto-ending 1.
    EXPECT_EQ("Rate|0|1", Value("select TITLE || '|' || CASCADE_LINK || '|' || AUTO_TERM from KSN$VL_LinkType "
                                "where LangID = 0 and ID = " + std::to_string(rate)));
    const int usd = NewObject("USD");
    const int eur = NewObject("EUR");
    Assign(rate, usd, eur, 0, "2020-01-01");
    // A later start with the same from and vector objects ends the earlier row there, and the new
    // row stays open.
    Assign(rate, usd, eur, 0, "2020-03-01");
    EXPECT_EQ((std::vector<std::string>{"2020-01-01..2020-03-01", "2020-03-01..open"}), Periods(rate));
    // An earlier start is ended at the next existing start, 2020-01-01, instead of staying open.
    Assign(rate, usd, eur, 0, "2019-12-01");
    EXPECT_EQ((std::vector<std::string>{"2019-12-01..2020-01-01", "2020-01-01..2020-03-01", "2020-03-01..open"}),
        Periods(rate));
    // Another direction is another link.
    Assign(rate, usd, usd, 0, "2020-02-01");
    // The usd to usd chain is separate, so its only row stays open even though usd to eur rows
    // start on both sides of 2020-02-01.
    EXPECT_EQ("open", Value("select coalesce(cast(TO_DATE as varchar(30)), 'open') from KSN$ASSIGNMENT "
                            "where VECTOR_OBJ = FROM_OBJ"));
    // Removing it leaves only the usd to eur chain for the Periods checks below.
    ExecSQL("delete from KSN$ASSIGNMENT where VECTOR_OBJ = FROM_OBJ");

    // Moving a start closes the gap at the old place and cuts the rate before the new one.
    ExecSQL("update KSN$ASSIGNMENT set FROM_DATE = '2020-05-01' where FROM_DATE = '2020-01-01'");
    // The 2019-12-01 row now runs to the next start, 2020-03-01, and the 2020-03-01 row ends at
    // the moved start.
    EXPECT_EQ((std::vector<std::string>{"2019-12-01..2020-03-01", "2020-03-01..2020-05-01", "2020-05-01..open"}),
        Periods(rate));
    ExecSQL("delete from KSN$ASSIGNMENT where FROM_DATE = '2020-03-01'");
    // Deleting the middle row stretches the row before it to the following start.
    EXPECT_EQ((std::vector<std::string>{"2019-12-01..2020-05-01", "2020-05-01..open"}), Periods(rate));
    // One main row per start date of an auto-ending link.
    EXPECT_NE("", ExecError("insert into KSN$ASSIGNMENT (LINK_TYPE, FROM_OBJ, VECTOR_OBJ, TO_OBJ, FROM_DATE) values ("
                            + std::to_string(rate) + ", " + std::to_string(usd) + ", " + std::to_string(eur)
                            + ", 0, '2020-05-01')"));
}

TEST_P(LinksTest, CascadingLinkCopiesOverlappingAssignments)
{
    const int plain = NewLinkType("Plain", false, false);
    const int cascade = NewLinkType("Cascade", true, false);
    const int target = NewObject("Target");
    const int other = NewObject("Other");
    const int person = NewObject("Person");
    // Assignments of the cascading type itself.
    Assign(plain, cascade, 0, target, "2020-01-01", "'2020-06-01'");
    Assign(plain, cascade, 0, target, "2019-01-01", "'2019-06-01'");
    Assign(plain, cascade, 0, other, "2020-01-01");
    // Through the cascading type, person links to target from 2020-03-01 to 2020-12-01.
    Assign(cascade, person, 0, target, "2020-03-01", "'2020-12-01'");
    // Reading by link type alone works because only one row uses the cascading type.
    const int main = IntValue("select ID from KSN$ASSIGNMENT where LINK_TYPE = " + std::to_string(cascade));
    // Of the three rows from the cascading type, only the first both overlaps that period and
    // shares its TO_OBJ. The copy takes that row's link type, the cascading row's FROM_OBJ and the
    // overlap: the later start, 2020-03-01, and the earlier end, 2020-06-01.
    EXPECT_EQ((std::vector<std::string>{std::to_string(plain) + "|" + std::to_string(person) + "|2020-03-01|2020-06-01"}),
        Rows("select LINK_TYPE || '|' || FROM_OBJ || '|' || " + DateText("FROM_DATE") + " || '|' || "
            + DateText("TO_DATE") + " from KSN$ASSIGNMENT where CASCADE_ID = " + std::to_string(main)));
    // Zero means that every row, copies included, holds its own ID in KSN$INTERNAL.
    EXPECT_EQ(0, IntValue("select count(*) - sum(iif(KSN$INTERNAL = ID, 1, 0)) from KSN$ASSIGNMENT"));
    ExecSQL("delete from KSN$ASSIGNMENT where ID = " + std::to_string(main));
    // Deleting the main row takes its copy with it, which leaves the three plain rows.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$ASSIGNMENT where CASCADE_ID <> 0"));
    EXPECT_EQ(3, IntValue("select count(*) from KSN$ASSIGNMENT"));
}

TEST_P(LinksTest, PlainLinksFollowTheirObjects)
{
    const int type = NewLinkType("Plain", false, false);
    const int a = NewObject("A");
    const int b = NewObject("B");
    ExecSQL("insert into KSN$LINK (ID, LINK_TYPE, FROM_OBJ, TO_OBJ) values (1, " + std::to_string(type) + ", "
        + std::to_string(a) + ", " + std::to_string(b) + ")");
    // A second link with the same type, from object and to object is refused even under a new ID.
    EXPECT_NE("", ExecError("insert into KSN$LINK (ID, LINK_TYPE, FROM_OBJ, TO_OBJ) values (2, "
                            + std::to_string(type) + ", " + std::to_string(a) + ", " + std::to_string(b) + ")"));
    // Deleting the object at the to end removes the link.
    ExecSQL("delete from KSN$OBJ where ID = " + std::to_string(b));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$LINK"));
    // Deleting the link type through its view keeps its object.
    ExecSQL("delete from KSN$VL_LinkType where ID = " + std::to_string(type) + " and LangID = 0");
    EXPECT_EQ(0, IntValue("select count(*) from KSN$LinkType"));
    EXPECT_EQ(1, IntValue("select count(*) from KSN$OBJ where ID = " + std::to_string(type)));
}

// Each test runs with parameter 3 and then 1, and the name suffix, such as Dialect3, shows which.
INSTANTIATE_TEST_SUITE_P(Dialects, LinksTest, ::testing::Values(3, 1),
    [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });

} // namespace
} // namespace orv::schema::test
