// Export of a folder of documents with lines into a data file, and import
// of that file into a fresh database: rows per second and peak memory.
// Usage: bench_dataexchange [documents]  (default 20000)
#include "config/exchange/DataExchange.h"

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "schema/testing/SchemaFixture.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace orv;
using platform::db::TIBDatabase;
using platform::db::TIBSQL;
using platform::db::TIBTransaction;

namespace {

// Copies the schema template to path and opens the copy as SYSDBA in WIN1251; the caller owns the
// result, and copy_file fails if path already exists.
std::unique_ptr<TIBDatabase> OpenCopy(const std::string& path)
{
    std::filesystem::copy_file(schema::test::SchemaTemplate(3), path);
    auto db = std::make_unique<TIBDatabase>();
    db->SetDatabaseName(path);
    db->SetUserName("SYSDBA");
    db->SetCharacterSet("WIN1251");
    db->Open();
    return db;
}

// Runs one statement in a transaction of its own and commits it; for text beginning with lowercase
// "select" it returns the first column of the first row as a string, otherwise an empty string.
std::string Exec(TIBDatabase& db, const std::string& sql)
{
    TIBTransaction tr(&db);
    tr.StartTransaction();
    TIBSQL q(&db, &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    try {
        q.ExecQuery();
    } catch (const std::exception& e) {
        // The failing SQL is printed before the error goes on to the caller.
        std::fprintf(stderr, "%s\n%s\n", sql.c_str(), e.what());
        throw;
    }
    std::string value = sql.rfind("select", 0) == 0 && !q.Eof() ? q.Fields(0).AsString() : std::string();
    q.Close();
    tr.Commit();
    return value;
}

// Creates DOC and DOCLINE with their indexes and describes them in the KSN$ tables: DOC as master
// SALES keyed by ID and GID, DOCLINE as its child through DOCID, view 900 over it, and folder as
// an object tied to that view and named SALES. Each statement commits on its own, so the last one
// finds the BENCH group inserted just before it.
void Prepare(TIBDatabase& db, int folder)
{
    for (const std::string& sql : {
             std::string("create table DOC (ID integer not null, GID integer, DDATE timestamp, NUM integer, "
                         "AMOUNT numeric(18,2), NOTE varchar(60))"),
             std::string("create table DOCLINE (DOCID integer, ITEMID integer, QTY numeric(15,3), "
                         "PRICE numeric(15,2), NOTE varchar(40))"),
             std::string("create index DOCLINE_DOC on DOCLINE (DOCID)"),
             std::string("create unique index DOC_ID on DOC (ID)"),
             std::string("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('DOC', 'ID', 'GID')"),
             std::string("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('DOCLINE', 'ITEMID')"),
             std::string("insert into KSN$TableMaster (NAME, TableName) values ('SALES', 'DOC')"),
             std::string("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('DOCLINE', "
                         "'DOC', 'DOCID')"),
             std::string("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
                         "(900, 0, 'SALES', 'DOC', '{sales}')"),
             "insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(folder) + ", 1, 0, 0)",
             "update KSN$GROUP set ViewID = 900 where ID = " + std::to_string(folder),
             std::string("insert into KSN$OBJNAMEGROUP (ID, NAME, GID) values (gen_id(gen_obj, 1), 'BENCH', 0)"),
             "insert into KSN$OBJNAME (ObjID, NAME, GROUPID) select " + std::to_string(folder) +
                 ", 'SALES', ID from KSN$OBJNAMEGROUP where NAME='BENCH'",
         })
        Exec(db, sql);
}

// ru_maxrss is in kilobytes on Linux, so 2048 gives 2.0; it is the peak over the whole process and
// is never reset between phases.
double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument gives atoi's 0 documents.
    const int documents = argc > 1 ? std::atoi(argv[1]) : 20000;
    platform::db::test::TTempFolder folder;
    auto a = OpenCopy(folder.File("a.fdb"));
    Exec(*a, "update KSN$DATABASE set DBGUID = '{BENCH-A}'");
    // The source folder; the target is prepared with folderId + 1, so its own folder has a
    // different ID from the imported one.
    const int folderId = 900000000;
    Prepare(*a, folderId);
    // Each pass adds one document: a KSN$OBJ row numbered i in the folder, a DOC row with the same
    // id, and three DOCLINE rows.
    Exec(*a, "execute block as declare i integer = 0; declare id integer; begin while (i < " +
                 std::to_string(documents) +
                 ") do begin id = gen_id(gen_obj, 1); insert into KSN$OBJ (ID, FG, LinkTo, GID, NUMBER) values "
                 "(:id, 0, 0, " +
                 std::to_string(folderId) +
                 ", :i); insert into DOC values (:id, " + std::to_string(folderId) +
                 ", dateadd(:i second to timestamp '2026-01-01 00:00:00'), :i, :i * 1.25, 'document ' || :i); "
                 "insert into DOCLINE values (:id, 1, 1.5, 2.25, 'first line'); "
                 "insert into DOCLINE values (:id, 2, 3, 4.5, 'second line'); "
                 "insert into DOCLINE values (:id, 3, 7.125, 1.05, null); i = i + 1; end end");
    // One DOC row and three DOCLINE rows per document: 20000 documents make 80000 rows.
    const long rows = documents * 4L;

    auto start = std::chrono::steady_clock::now();
    config::TDataFile file;
    file.OpenDataFile(folder.File("data.xml"));
    {
        TIBTransaction tr(a.get());
        tr.StartTransaction();
        config::TDataExporter exporter(file, tr);
        exporter.ExportObject(folderId, true, true);
        tr.Commit();
    }
    // The export time runs up to the save and leaves out closing the file.
    file.SaveDataFile();
    const double exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the import, so this peak covers setup and export only; the import's later figure
    // includes them too.
    const double exportPeak = PeakMB();
    file.CloseDataFile();
    const double megabytes = std::filesystem::file_size(folder.File("data.xml")) / 1048576.0;

    auto b = OpenCopy(folder.File("b.fdb"));
    Exec(*b, "update KSN$DATABASE set DBGUID = '{BENCH-B}'");
    Prepare(*b, folderId + 1);
    config::TSectionRegistry registry;
    config::RegisterDataSections(registry);
    start = std::chrono::steady_clock::now();
    config::TDataFile in;
    in.OpenDataFile(folder.File("data.xml"));
    // Timing starts after the target is prepared and the sections are registered, so it covers
    // only reading and importing the file.
    in.ImportData(*b, {}, false, registry);
    const double importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read after the import timer stops; each imported document brings three lines.
    const std::string imported = Exec(*b, "select count(*) from DOCLINE");

    std::printf("File: %d documents, %ld rows (documents and lines), %.1f MB\n", documents, rows, megabytes);
    std::printf("Export: %.2f s, %.0f rows/s, process peak %.1f MB\n", exportSeconds, rows / exportSeconds,
                exportPeak);
    std::printf("Import: %.2f s, %.0f rows/s, process peak %.1f MB; lines in the target: %s\n", importSeconds,
                rows / importSeconds, PeakMB(), imported.c_str());
    b->Close();
    a->Close();
    return 0;
}
