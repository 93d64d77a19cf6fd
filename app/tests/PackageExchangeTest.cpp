// Objects of the shipped packages' tables travel between two databases that
// the installer made: a change made where the user makes it reaches the other
// database on the next exchange.

#include "app/tests/OvmTestSupport.h"

#include "config/exchange/ConfigImport.h"
#include "config/exchange/DataExchange.h"
#include "config/exchange/TDataFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::app::test;
using platform::db::TIBDatabase;
using platform::db::TIBTransaction;

namespace {

class PackageExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<platform::db::test::TTempFolder>();
        for (const char* name : {"a", "b"}) {
            const std::string path = m_folder->File(std::string(name) + ".fdb");
            std::filesystem::copy_file(InstalledTemplate(), path);
            DatabaseExec(path, "update KSN$DATABASE set DBGUID = '{" + std::string(name) + "}', TITLE = '" + name +
                                   "'");
        }
        m_a = m_folder->File("a.fdb");
        m_b = m_folder->File("b.fdb");
        // Other ids in B than in A.
        DatabaseExec(m_b, "execute block as declare variable i integer; begin i = gen_id(gen_obj, 50); end");
        config::RegisterDataSections(m_registry);
        config::RegisterConfigSections(m_registry);
    }

    static std::unique_ptr<TIBDatabase> Open(const std::string& path)
    {
        auto db = std::make_unique<TIBDatabase>();
        db->SetDatabaseName(path);
        db->SetUserName("SYSDBA");
        db->Open();
        return db;
    }

    std::string Export(const std::string& path, int id)
    {
        const auto db = Open(path);
        config::TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(db.get());
        tr.StartTransaction();
        config::TDataExporter(file, tr).ExportObject(id);
        tr.Commit();
        return file.SaveToString();
    }

    std::vector<std::string> Import(const std::string& path, const std::string& text)
    {
        const auto db = Open(path);
        config::TDataFile file;
        std::vector<std::string> log;
        file.OnLog = [&log](const std::string& line, bool) { log.push_back(line); };
        file.OpenDataText(text);
        file.ImportData(*db, {}, false, m_registry);
        return log;
    }

    static int SysFolder(const std::string& path, const std::string& name)
    {
        return std::stoi(DatabaseValue(path, "select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on "
                                             "g.ID = n.GroupID where g.GID = 0 and g.Name = 'SYS' and n.Name = '" +
                                                 name + "'"));
    }

    std::unique_ptr<platform::db::test::TTempFolder> m_folder;
    std::string m_a, m_b;
    config::TSectionRegistry m_registry;
};

// Currencies and ledgers are rows of the package's tables, edited through
// their views: an edit stamps the object, so the next export carries it.
TEST_F(PackageExchangeTest, AChangedCurrencyAndLedgerReachTheSecondDatabase)
{
    const int currencies = SysFolder(m_a, "CURRENCY");
    const int ledgers = SysFolder(m_a, "REFLECTION");
    DatabaseExec(m_a, {"insert into vl_currency (ID, GID, CURRENCY_NAME, TITLE, LANGID) values (0, " +
                           std::to_string(currencies) + ", 'EUR', 'Euro', 0)",
                       "insert into vl_currency (ID, GID, CURRENCY_NAME, TITLE, LANGID) values (0, " +
                           std::to_string(currencies) + ", 'USD', 'Dollar', 0)"});
    const int euro = std::stoi(DatabaseValue(m_a, "select ID from vl_currency where CURRENCY_NAME = 'EUR'"));
    const std::string dollar = DatabaseValue(m_a, "select ID from vl_currency where CURRENCY_NAME = 'USD'");
    DatabaseExec(m_a, "insert into vl_reflection (ID, GID, CURRENCY, NAME, TITLE, LANGID) values (0, " +
                          std::to_string(ledgers) + ", " + std::to_string(euro) + ", 'MAIN', 'Main', 0)");
    const int ledger = std::stoi(DatabaseValue(m_a, "select ID from vl_reflection where NAME = 'MAIN'"));
    // Made a while ago: the edits below are later whatever the clock's grain.
    DatabaseExec(m_a, "update KSN$OBJ set USDATE = '2026-01-01 10:00:00' where ID in (" + std::to_string(euro) +
                          ", " + dollar + ", " + std::to_string(ledger) + ")");
    // Their names too (an update of a name stamps it now, so the stamp is
    // switched off for this one).
    DatabaseExec(m_a, "alter trigger KSN$$ObjName$BU inactive");
    DatabaseExec(m_a, "update KSN$OBJNAME set USDATE = '2026-01-01 10:00:00' where ObjID in (" +
                          std::to_string(euro) + ", " + dollar + ", " + std::to_string(ledger) + ")");
    DatabaseExec(m_a, "alter trigger KSN$$ObjName$BU active");
    Import(m_b, Export(m_a, ledger));
    const char* const inB = "select r.NAME || '|' || r.TITLE || '|' || c.CURRENCY_NAME from vl_reflection r join "
                            "vl_currency c on c.ID = r.CURRENCY and c.LANGID = r.LANGID where r.LANGID = 0";
    ASSERT_EQ("MAIN|Main|EUR", DatabaseValue(m_b, inB)) << "the ledger brings its currency";

    // The code of the euro changed, and the ledger moved to the dollar.
    DatabaseExec(m_a, {"update vl_currency set CURRENCY_NAME = 'EUX' where ID = " + std::to_string(euro),
                       "update vl_reflection set CURRENCY = " + dollar + " where ID = " + std::to_string(ledger)});
    EXPECT_EQ("1", DatabaseValue(m_a, "select count(*) from KSN$OBJ where USDATE > '2026-01-01 10:00:00' and ID = " +
                                          std::to_string(euro)))
        << "an edit of the currency stamps its object";
    Import(m_b, Export(m_a, euro));
    Import(m_b, Export(m_a, ledger));
    EXPECT_EQ("MAIN|Main|USD", DatabaseValue(m_b, inB));
    EXPECT_EQ("EUX", DatabaseValue(m_b, "select CURRENCY_NAME from vl_currency where TITLE = 'Euro' and LANGID = 0"));
}

// A code cleared where the user cleared it is cleared in the other database
// too; a code given there after the sender's change stays.
TEST_F(PackageExchangeTest, AClearedCodeIsClearedInTheSecondDatabase)
{
    const int currencies = SysFolder(m_a, "CURRENCY");
    DatabaseExec(m_a, {"insert into vl_currency (ID, GID, CURRENCY_NAME, TITLE, LANGID) values (0, " +
                           std::to_string(currencies) + ", 'EUR', 'Euro', 0)",
                       "insert into vl_currency (ID, GID, CURRENCY_NAME, TITLE, LANGID) values (0, " +
                           std::to_string(currencies) + ", 'USD', 'Dollar', 0)"});
    const std::string euro = DatabaseValue(m_a, "select ID from vl_currency where CURRENCY_NAME = 'EUR'");
    const std::string dollar = DatabaseValue(m_a, "select ID from vl_currency where CURRENCY_NAME = 'USD'");
    // Made a while ago: the edits below are later whatever the clock's grain.
    DatabaseExec(m_a, {"update KSN$OBJ set USDATE = '2026-01-01 10:00:00' where ID in (" + euro + ", " + dollar + ")",
                       "alter trigger KSN$$ObjName$BU inactive"});
    DatabaseExec(m_a, "update KSN$OBJNAME set USDATE = '2026-01-01 10:00:00' where ObjID in (" + euro + ", " +
                          dollar + ")");
    DatabaseExec(m_a, "alter trigger KSN$$ObjName$BU active");
    Import(m_b, Export(m_a, std::stoi(euro)));
    Import(m_b, Export(m_a, std::stoi(dollar)));
    const char* const codes = "select list(coalesce(CURRENCY_NAME, '-') || '=' || TITLE, ',') from (select "
                              "CURRENCY_NAME, TITLE from vl_currency where LANGID = 0 order by TITLE)";
    ASSERT_EQ("USD=Dollar,EUR=Euro", DatabaseValue(m_b, codes));

    // Both codes cleared at A; B then gives the dollar a code of its own,
    // later than A's change.
    DatabaseExec(m_a, {"update vl_currency set CURRENCY_NAME = null where ID = " + euro,
                       "update vl_currency set CURRENCY_NAME = '' where ID = " + dollar,
                       // The dollar's change dated before B's new code below.
                       "update KSN$OBJ set USDATE = '2026-06-01 10:00:00' where ID = " + dollar});
    const std::string dollarInB = DatabaseValue(m_b, "select ID from vl_currency where CURRENCY_NAME = 'USD'");
    DatabaseExec(m_b, "update vl_currency set CURRENCY_NAME = 'USB' where LANGID = 0 and ID = " + dollarInB);
    DatabaseExec(m_b, "update KSN$OBJ set USDATE = '2026-01-01 10:00:00' where ID = " + dollarInB);
    const std::string euroFile = Export(m_a, std::stoi(euro));
    EXPECT_EQ(std::string::npos, euroFile.find("\"EUR\"")) << "a cleared code is not in the file";
    Import(m_b, euroFile);
    Import(m_b, Export(m_a, std::stoi(dollar)));
    EXPECT_EQ("USB=Dollar,-=Euro", DatabaseValue(m_b, codes)) << "cleared: the euro's; kept: the dollar's later one";

    // A code given again travels again. B's last take of the euro is dated
    // a while ago, so A's new code is later whatever the clock's grain.
    DatabaseExec(m_b, "update KSN$OBJ set USDATE = '2026-01-01 10:00:00' where ID = (select ID from vl_currency "
                      "where TITLE = 'Euro' and LANGID = 0)");
    DatabaseExec(m_a, "update vl_currency set CURRENCY_NAME = 'EUR' where ID = " + euro);
    Import(m_b, Export(m_a, std::stoi(euro)));
    EXPECT_EQ("USB=Dollar,EUR=Euro", DatabaseValue(m_b, codes));
}

} // namespace
