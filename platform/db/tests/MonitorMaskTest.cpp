/*
 * Table-driven checks of the monitor's two password-masking functions. MonitorSQLText must replace
 * the value after the word password with '***' in every literal form the cases list, leaving other
 * literals, longer names and parameters as they are. MaskSQLError uses the statement that drew a
 * server message to mask the password wherever that message repeats it.
 */
#include "platform/db/IBSQLMonitor.h"

#include <gtest/gtest.h>

using namespace orv::platform::db;

namespace {

TEST(MonitorSQLText, MasksEveryFormOfAPassword)
{
    // Several forms change the literal itself: a doubled quote, double quotes, q'...' literals,
    // hexadecimal and national literals all come out as one plain '***' in single quotes. A
    // character set introducer such as _utf8 stays in front of the mask.
    const struct
    {
        const char* name;
        const char* sql;
        // Inside a string that a statement runs, each level of nesting doubles the quotes, and the
        // mask keeps that doubling, as the two-strings-deep case shows.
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
        {"character set introducer", "create user U password _utf8 'abc'", "create user U password _utf8 '***'"},
        {"introducer without blank", "alter user U password=_WIN1251'abc'", "alter user U password=_WIN1251'***'"},
        {"hexadecimal literal", "create user U password x'616263'", "create user U password '***'"},
        {"hexadecimal after introducer", "create user U password _octets X'616263'",
         "create user U password _octets '***'"},
        {"national literal", "create user U password n'abc'", "create user U password '***'"},
        {"inside a string a statement runs",
         "execute block as begin execute statement 'create user U password ''abc'''; end",
         "execute block as begin execute statement 'create user U password ''***'''; end"},
        {"inside a string with alternative quoting", "execute statement q'{create user U password 'abc'}'",
         "execute statement q'{create user U password '***'}'"},
        {"two strings deep",
         "execute statement 'execute statement ''create user U password ''''abc'''''''",
         "execute statement 'execute statement ''create user U password ''''***'''''''"},
        {"a word ending in x is no prefix", "select max'abc' from t", "select max'abc' from t"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE puts the case name into any failure report, since every case shares one
        // loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.masked, MonitorSQLText(c.sql));
    }
}

// A server's message quotes the password as the statement has it, as a string
// the statement runs has it, or its bare text; none of them shows.
TEST(MaskSQLError, MasksThePasswordInEveryFormTheServerQuotes)
{
    // The message may quote the password as the statement writes it, as a string the statement
    // runs holds it, or as bare text; every form in the message is masked.
    const struct
    {
        const char* name;
        const char* sql;
        const char* message;
        const char* masked;
    } cases[] = {
        {"token", "create user U password 'secret' x", "Token unknown - 'secret'", "Token unknown - '***'"},
        {"bare text", "create user U password 'secret' x", "near secret", "near ***"},
        {"introducer", "create user U password _utf8 'secret' x", "Token unknown - 'secret'",
         "Token unknown - '***'"},
        {"hexadecimal digits and bytes", "create user U password x'73656372657421'",
         "bad x'73656372657421' = secret!", "bad '***' = ***"},
        {"inside a string a statement runs", "execute statement 'create user U password ''secret'' x'",
         "Execute statement error: create user U password 'secret' x", "Execute statement error: create user U password '***' x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement comes first, so the password is located in it before the message is
        // searched.
        EXPECT_EQ(c.masked, MaskSQLError(c.sql, c.message));
    }
}

} // namespace
