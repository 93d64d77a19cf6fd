// The benchmarks' shared table of 10^5 rows in a temporary database, made
// once per process.
#pragma once

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"

#include <string>

namespace orv::bench {

using namespace orv::platform;

// Rows the fill block inserts, with IDs 0 to kRows - 1.
constexpr int kRows = 100000;
const char* kSelect = "select ID, NAME, AMOUNT, QTY, XDATE from BENCH_ROWS order by ID";

struct Database
{
    // Declared before db so it is destroyed after it: members go in reverse order, so the database
    // closes before its folder is removed.
    db::test::TTempFolder folder;
    db::TIBDatabase db;
    // Takes &db, so it must stay declared after db.
    db::TIBTransaction tr{&db};

    Database()
    {
        db::test::CreateTestDatabase(db, folder.File("bench.fdb"));
        Exec("create table BENCH_ROWS (ID integer not null primary key, NAME varchar(40), "
             "AMOUNT numeric(18,2), QTY double precision, XDATE date)");
        // Fills the table in one statement; row 4, for instance, gets NAME 'row number 4', AMOUNT
        // 5.00 and a date 4 days past the base date.
        Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(kRows) +
             ") do begin insert into BENCH_ROWS values (:i, 'row number ' || :i, :i * 1.25, :i / 3.0, "
             "dateadd(mod(:i, 3650) day to date '2015-01-01')); i = i + 1; end end");
        tr.Params().SetText("read_committed\nrec_version\nnowait");
    }
    void Exec(const std::string& sql)
    {
        db::TIBTransaction t(&db);
        db::TIBSQL q(&db, &t);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        t.StartTransaction();
        q.ExecQuery();
        t.Commit();
    }
};

Database& Db()
{
    static Database database;
    return database;
}

} // namespace orv::bench
