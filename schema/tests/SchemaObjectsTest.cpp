#include "schema/testing/SchemaFixture.h"

namespace orv::schema::test {
namespace {

TEST_F(SchemaTest, FreshDatabaseHasVersionAndRoot)
{
    EXPECT_EQ("0.95", Value("select Version from KSN$DATABASE"));
    EXPECT_EQ(1, IntValue("select count(*) from KSN$DATABASE"));
}

} // namespace
} // namespace orv::schema::test

namespace orv::schema::test {
namespace {

TEST_F(SchemaDialect1Test, FreshDialect1DatabaseHasVersion)
{
    EXPECT_EQ("0.95", Value("select Version from KSN$DATABASE"));
    EXPECT_EQ(1, IntValue("select mon$sql_dialect from mon$database"));
}

} // namespace
} // namespace orv::schema::test
