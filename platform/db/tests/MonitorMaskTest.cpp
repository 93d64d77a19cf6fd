#include "platform/db/IBSQLMonitor.h"

#include <gtest/gtest.h>

using namespace orv::platform::db;

namespace {

TEST(MonitorSQLText, MasksEveryFormOfAPassword)
{
    const struct
    {
        const char* name;
        const char* sql;
        const char* masked;
    } cases[] = {
        {"plain", "create user U password 'abc'", "create user U password '***'"},
        {"lower case", "alter user u set password 'abc' firstname 'F'", "alter user u set password '***' firstname 'F'"},
        {"doubled quote inside", "create user U password 'a''b c' grant admin role",
         "create user U password '***' grant admin role"},
        {"comment before", "create user U password /* pw */ 'abc'", "create user U password /* pw */ '***'"},
        {"line comment before", "create user U password -- pw\r\n 'abc'", "create user U password -- pw\r\n '***'"},
        {"double quotes of dialect 1", "create user U password \"a\"\"b\"", "create user U password '***'"},
        {"alternative quoting", "create user U password q'{a'b}'", "create user U password '***'"},
        {"assignment", "update users set password = 'abc' where id = 1",
         "update users set password = '***' where id = 1"},
        {"never closed", "create user U password 'abc", "create user U password '***'"},
        {"two in one statement", "create user A password 'x'; create user B password 'y'",
         "create user A password '***'; create user B password '***'"},
        {"word inside a literal is no keyword", "insert into t values ('password', 'abc')",
         "insert into t values ('password', 'abc')"},
        {"part of a longer name", "select old_password from t where x = 'abc'",
         "select old_password from t where x = 'abc'"},
        {"parameter", "create user U password :PW", "create user U password :PW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.masked, MonitorSQLText(c.sql));
    }
}

} // namespace
