// The data manager window imports a file with its log shown and saves it;
// the script class "DataManager" exports and imports through it.
#include "config/exchange/ConfigExport.h"
#include "config/exchange/ConfigImport.h"
#include "config/datamanager/DataManagerScript.h"
#include "config/datamanager/RepositorySection.h"
#include "config/datamanager/TfmDataMan.h"

#include "repository/IBaseRPSLoader.h"
#include "repository/designer/RepositoryExchange.h"

#include "script/bindings/tests/BindingsTestSupport.h"
#include "script/bindings/KsDbComponents.h"

#include "core/Tdm.h"
#include "core/TfmMainWait.h"
#include "platform/os/Paths.h"
#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "schema/testing/SchemaFixture.h"
#include "testsupport/WidgetShot.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ToolBar.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

namespace orv::config::test {
namespace {

class DataManagerTest : public script::test::SessionBindingsTest
{
protected:
    void SetUp() override
    {
        SessionBindingsTest::SetUp();
        InstallDataManagerScript(*session->DB);
        Exec("create table ITEMS (ID integer not null, GID integer, NAME varchar(40))");
        Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('ITEMS', 'ID', 'GID')");
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('GOODS', 'ITEMS')");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
             "(910, 0, 'GOODS', 'ITEMS', '{goods}')");
        m_folder = NewObject(0, true);
        Exec("update KSN$GROUP set ViewID = 910 where ID = " + std::to_string(m_folder));
        m_item = NewObject(m_folder, false);
        Exec("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(m_item) + ", " + std::to_string(m_folder) +
             ", 'a')");
    }
    void TearDown() override
    {
        UninstallDataManagerScript();
        SessionBindingsTest::TearDown();
    }
    int NewObject(int gid, bool folder)
    {
        const int id = std::stoi(Scalar("select gen_id(gen_obj, 1) from rdb$database"));
        Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(id) + (folder ? ", 1, 0, " : ", 0, 0, ") +
             std::to_string(gid) + ")");
        return id;
    }
    // A second registered table with its master, exported into a data file
    // at path and then taken out of the configuration again: importing the
    // file brings the table's role columns, texts of its generated triggers.
    void ExportForgottenTable(const std::string& path)
    {
        Exec("create table PARTS (ID integer not null, GID integer, NAME varchar(40))");
        Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, CalcText) values ('PARTS', 'ID', 'GID', "
             "'new.NAME = upper(new.NAME);')");
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('SPARES', 'PARTS')");
        {
            TDataFile file;
            file.OpenDataFile(path);
            platform::db::TIBTransaction tr(session->DB.get());
            tr.StartTransaction();
            TConfigExporter(file, tr).ExportTableMaster("SPARES");
            tr.Commit();
            file.SaveDataFile();
        }
        Exec("delete from KSN$TableMaster where NAME = 'SPARES'");
        Exec("delete from KSN$FIELDS where TableName = 'PARTS'");
        Exec("delete from KSN$TABLE where TableName = 'PARTS'");
    }
    int PartsTriggers()
    {
        return std::stoi(Scalar("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$PARTS$'"));
    }
    std::string PartsConf() { return Scalar("select FIELD_ID || '|' || CalcText from KSN$TABLE where TableName = 'PARTS'"); }
    static TSectionRegistry& WithConfiguration(TSectionRegistry& registry)
    {
        RegisterConfigSections(registry);
        return registry;
    }

    // Files are named as the program names them (single-byte), which is
    // what the window's dialog and scripts give; the test reads and writes
    // them by their native names.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(platform::os::NativePath(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void Title(int id, const std::string& title)
    {
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(id) + ", 0, '" + title + "'");
    }
    // A shop: the folder "Goods" (with a title text) under the folder
    // "Shop" in parent, two items with two prices each in the detail table
    // PRICES (numbered by the item's counter), and a posting rule of the
    // items naming the objects "Cash" and "Bank" of the shop.
    struct TShop
    {
        int Cash = 0, Bank = 0;
    };
    TShop BuildShop(int parent)
    {
        Exec("create table PRICES (ITEMID integer, LINENO integer, PRICE numeric(15,2), NOTE varchar(20))");
        Exec("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('PRICES', 'LINENO')");
        Exec("insert into KSN$TABLETREE (TableName, ParentName, FIELD_REFOBJ) values ('PRICES', 'ITEMS', 'ITEMID')");
        Exec("update KSN$DATABASE set DBGUID = '{SHOP-SOURCE}'");
        m_top = NewObject(parent, true);
        Title(m_top, "Shop");
        Exec("update KSN$OBJ set GID = " + std::to_string(m_top) + " where ID = " + std::to_string(m_folder));
        Exec("update KSN$GROUP set OBJTEXT = '%NAME' where ID = " + std::to_string(m_folder));
        Title(m_folder, "Goods");
        Title(m_item, "Apple");
        const int pear = NewObject(m_folder, false);
        Title(pear, "Pear");
        Exec("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(pear) + ", " + std::to_string(m_folder) +
             ", 'b')");
        // Numbers of this database, which do not travel.
        for (const auto& [item, line, price, note] :
             {std::tuple{m_item, 5, "1.50", "small"}, {m_item, 6, "2.50", "big"}, {pear, 5, "3.00", "small"},
              {pear, 6, "4.00", "big"}})
            Exec("insert into PRICES (ITEMID, LINENO, PRICE, NOTE) values (" + std::to_string(item) + ", " +
                 std::to_string(line) + ", " + price + ", '" + note + "')");
        TShop shop;
        shop.Cash = NewObject(m_top, false);
        shop.Bank = NewObject(m_top, false);
        Title(shop.Cash, "Cash");
        Title(shop.Bank, "Bank");
        Exec("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, DR, CR, ID_OD1, ID_OC1) "
             "values (" + std::to_string(m_folder) + ", 'ITEMS', 1, 0, 'current_date', '1', '0', '0', " +
             std::to_string(shop.Cash) + ", " + std::to_string(shop.Bank) + ")");
        return shop;
    }
    // The shop under the root, saved with the master's configuration.
    std::string ExportShop()
    {
        const TShop shop = BuildShop(0);
        const std::string path = m_folderOnDisk.ProgramFile("shop.xml");
        TSectionRegistry registry;
        TfmDataMan window(nullptr, *session->DB, WithConfiguration(registry));
        window.OpenFile(path);
        {
            platform::db::TIBTransaction tr(session->DB.get());
            tr.StartTransaction();
            TConfigExporter(window.Manager().File(), tr).ExportTableMaster("GOODS");
            tr.Commit();
        }
        for (int id : {m_folder, shop.Cash, shop.Bank})
            window.Manager().ExportData(id);
        window.Save();
        return path;
    }
    // A database of its own with the shop's tables, no configuration and
    // no object of the shop.
    std::unique_ptr<platform::db::TIBDatabase> NewDatabase(const std::string& name)
    {
        const std::string path = m_folderOnDisk.File(name + ".fdb");
        std::filesystem::copy_file(schema::test::SchemaTemplate(3), path);
        auto db = std::make_unique<platform::db::TIBDatabase>();
        db->SetDatabaseName(path);
        db->SetUserName("SYSDBA");
        db->SetCharacterSet("WIN1251");
        db->Open();
        const std::vector<std::string> tables = {
            "create table ITEMS (ID integer not null, GID integer, NAME varchar(40))",
            "create table PRICES (ITEMID integer, LINENO integer, PRICE numeric(15,2), NOTE varchar(20))",
            "update KSN$DATABASE set DBGUID = '{SHOP-" + name + "}'"};
        for (const std::string& sql : tables)
            EXPECT_EQ(schema::test::TryExec(*db, sql), "") << sql;
        return db;
    }
    // A database with the shop's tables and its top folder, known as the
    // shop's through a replication link, but no configuration.
    std::unique_ptr<platform::db::TIBDatabase> NewShopTarget(const std::string& name)
    {
        std::unique_ptr<platform::db::TIBDatabase> db = NewDatabase(name);
        const auto run = [&db](const std::string& sql) { EXPECT_EQ(schema::test::TryExec(*db, sql), "") << sql; };
        const std::string top = schema::test::RowsOf(*db, "select gen_id(gen_obj, 1) from rdb$database").at(0);
        run("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + top + ", 1, 0, 0)");
        run("insert into KSN$RPL_DATABASE (ID, GID, Title, DBGUID) values (null, 0, 'Shop', '{SHOP-SOURCE}')");
        run("insert into KSN$RPL_GENERATOR (DB, ID, NAME) values ((select ID from KSN$RPL_DATABASE), 500, "
            "'GEN_OBJ')");
        // Exchanged just now: neither side changed it since.
        run("insert into KSN$RPL_OBJ (DBGEN, OBJID, OBJGROUP, DBOBJID, DBDATE) values (500, " + top + ", 0, " +
            std::to_string(m_top) + ", current_timestamp)");
        return db;
    }
    // The file at path into db as a trusted configuration, without warnings.
    void ImportTrusted(platform::db::TIBDatabase& db, const std::string& path)
    {
        TSectionRegistry registry;
        TfmDataMan window(nullptr, db, WithConfiguration(registry));
        window.OpenFile(path);
        TImportOptions trusted;
        trusted.TrustConfiguration = true;
        EXPECT_TRUE(window.Import(trusted, false)) << window.Log()->Lines()->Text();
    }
    // What a shop database holds, objects named by their titles: ids
    // differ between databases.
    static std::vector<std::string> ShopContent(platform::db::TIBDatabase& db)
    {
        const char* const title = "(select TITLE from KSN$TRANSLATE where LangID = 0 and ObjID = ";
        std::vector<std::string> out;
        for (const std::string& sql :
             {std::string("select i.NAME, p.PRICE, p.NOTE from PRICES p join ITEMS i on i.ID = p.ITEMID order by 1, "
                          "2, 3"),
              "select " + std::string(title) + "i.ID), i.NAME, " + title + "i.GID) from ITEMS i order by 1",
              "select " + std::string(title) + "g.ID), g.OBJTEXT, v.ViewGUID from KSN$GROUP g join KSN$TABLEVIEW v "
                                               "on v.ViewID = g.ViewID order by 1",
              "select r.TableName, r.NumRule, " + std::string(title) + "r.GID), " + title + "r.ID_OD1), " + title +
                  "r.ID_OC1), r.xSum from KSN$TableRule r order by 1, 2",
              std::string("select TableName, FIELD_ID, FIELD_GID from KSN$TABLE where TableName in ('ITEMS', "
                          "'PRICES') order by 1"),
              std::string("select TableName, ParentName, FIELD_REFOBJ from KSN$TABLETREE order by 1, 2"),
              std::string("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with "
                          "'KSN$ITEMS$' order by 1")})
            for (const std::string& row : schema::test::RowsOf(db, sql))
                out.push_back(row);
        return out;
    }

    platform::db::test::TTempFolder m_folderOnDisk;
    int m_folder = 0, m_item = 0, m_top = 0;
};

TEST_F(DataManagerTest, ScriptExportsAndImportsThroughTheWindow)
{
    const std::string path = m_folderOnDisk.ProgramFile("out.xml");
    EXPECT_EQ(Display("DATAMANAGER.InitFile('" + path + "')"), ".T.");
    EXPECT_EQ(Display("DATAMANAGER.InitFile()"), ".T.");
    const std::string ref = Display("DATAMANAGER.ExportData(" + std::to_string(m_folder) + ")");
    EXPECT_EQ(ref.substr(ref.find('.')), "." + std::to_string(m_folder));
    Display("DATAMANAGER.SaveFile()");
    EXPECT_NE(Read(path).find("NAME=\"a\""), std::string::npos);
    EXPECT_NE(Outcome("DATAMANAGER.LimitDB := '{nowhere}'").find("DataBase not found."), std::string::npos);

    // The same file back into its own database changes nothing.
    const std::string objects = Scalar("select count(*) from KSN$OBJ");
    Display("DATAMANAGER.ImportData()");
    EXPECT_EQ(objects, Scalar("select count(*) from KSN$OBJ"));
    ASSERT_NE(DataManagerWindow(), nullptr);
    EXPECT_EQ(DataManagerWindow()->Manager().File().FileName(), path);
}

TEST_F(DataManagerTest, WindowOpensImportsWithItsLogAndSaves)
{
    const std::string path = m_folderOnDisk.ProgramFile("data.xml");
    {
        TfmDataMan window(nullptr, *session->DB);
        window.OpenFile(path);
        window.Manager().ExportData(m_folder);
        window.Save();
    }
    // A row that cannot be written: the log shows it and the result says so.
    std::string text = Read(path);
    const std::string name = "NAME=\"a\"";
    text.replace(text.find(name), name.size(), "NAME=\"" + std::string(50, 'x') + "\"");
    Exec("update KSN$OBJ set USDATE='2020-01-01' where ID=" + std::to_string(m_item));
    {
        std::ofstream out(platform::os::NativePath(path), std::ios::binary | std::ios::trunc);
        out << text;
    }
    TfmDataMan window(nullptr, *session->DB);
    window.Show();
    window.OpenFile(path);
    EXPECT_FALSE(window.Import());
    const std::string log = window.Log()->Lines()->Text();
    EXPECT_NE(log.find("Warning : 1 object(s) not imported: their rows were refused"), std::string::npos) << log;
    EXPECT_NE(log.find("table ITEMS, column NAME: the value has 50 characters; the column holds 40"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("1 object(s) were not imported"), std::string::npos) << log;
    EXPECT_NE(log.find("Objects left as they are here: 1 unchanged, 1 refused with their rows (above)."),
              std::string::npos)
        << log;
    EXPECT_EQ("a", Scalar("select NAME from ITEMS"));
    window.Save();
    EXPECT_TRUE(std::filesystem::exists(platform::os::NativePath(path)));
}

// A script's import whose objects the database partly refuses commits the
// rest and then raises, naming what was left out and why, for "ImportData"
// and for "Import" alike; the window's log says the same.
TEST_F(DataManagerTest, AScriptLearnsWhichObjectsTheDatabaseRefused)
{
    RegisterConfigSections(DataManagerSections());
    const std::string path = m_folderOnDisk.ProgramFile("refused.xml");
    const struct
    {
        const char* name;
        std::function<std::string()> import;
    } cases[] = {
        {"DATAMANAGER.ImportData",
         [&] {
             EXPECT_EQ(Display("DATAMANAGER.InitFile('" + path + "')"), ".T.");
             const std::string error = Outcome("DATAMANAGER.ImportData()");
             Display("DATAMANAGER.CloseFile()");
             return error;
         }},
        {"Import",
         [&] {
             std::unique_ptr<core::IDataManager> shell = NewShellDataManager();
             shell->OpenDataFile(path);
             std::string error;
             try {
                 shell->ImportForScript();
             } catch (const platform::base::Exception& e) {
                 error = e.what();
             }
             shell->CloseDataFile();
             return error;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two items of their own, newer in the file than here: one with a
        // name too long for its column, one with a name that fits.
        const std::string tag = c.name;
        const int folder = NewObject(0, true), apple = NewObject(folder, false), pear = NewObject(folder, false);
        Exec("update KSN$GROUP set ViewID = 910 where ID = " + std::to_string(folder));
        Title(apple, "Apple of " + tag);
        Title(pear, "Pear of " + tag);
        for (const auto& [id, name] : {std::pair{apple, "a"}, {pear, "b"}})
            Exec("insert into ITEMS (ID, GID, NAME) values (" + std::to_string(id) + ", " + std::to_string(folder) +
                 ", '" + name + "')");
        {
            TfmDataMan window(nullptr, *session->DB);
            window.OpenFile(path);
            window.Manager().ExportData(folder);
            window.Save();
        }
        std::string text = Read(path);
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"NAME=\"a\"", "NAME=\"" + std::string(50, 'x') + "\""},
                                       {"NAME=\"b\"", "NAME=\"bb\""}})
            text.replace(text.find(from), from.size(), to);
        {
            std::ofstream out(platform::os::NativePath(path), std::ios::binary | std::ios::trunc);
            out << text;
        }
        Exec("update KSN$OBJ set USDATE = '2020-01-01' where ID in (" + std::to_string(apple) + ", " +
             std::to_string(pear) + ")");

        const std::string error = c.import();
        EXPECT_NE(error.find("was imported without 1 object(s): the database refused their rows; the rest is "
                             "committed."),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("\"Apple of " + tag +
                             "\", table ITEMS, column NAME: the value has 50 characters; the column holds 40"),
                  std::string::npos)
            << error;
        EXPECT_EQ(error.find("Pear"), std::string::npos) << error;
        EXPECT_EQ("a", Scalar("select NAME from ITEMS where ID = " + std::to_string(apple)));
        EXPECT_EQ("bb", Scalar("select NAME from ITEMS where ID = " + std::to_string(pear))) << "the rest lands";
        const std::string log = DataManagerForm().Log()->Lines()->Text();
        EXPECT_NE(log.find("1 object(s) were not imported"), std::string::npos) << log;
        std::filesystem::remove(platform::os::NativePath(path));
    }
}

// The window says what it did when it did it: an export asks for the file
// to write into and says that Save writes it; an import gives its counts
// even when nothing changed; the log shows its newest line; a clean import
// of the installer's queue keeps its log.
TEST_F(DataManagerTest, TheWindowSaysWhatItDidWhenItDidIt)
{
    using platform::ui::TDialogService;
    TDialogService::Reset();
    TfmDataMan window(nullptr, *session->DB);
    window.Show();
    const std::string path = m_folderOnDisk.ProgramFile("told.xml");
    TDialogService::AnswerFile(true, path);
    ASSERT_TRUE(window.EnsureDataFile());
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ("Export to Data File", TDialogService::Shown().back().caption);
    EXPECT_EQ(platform::ui::TDialogKind::SaveFile, TDialogService::Shown().back().kind);

    window.Manager().ExportData(m_folder);
    std::string log = window.Log()->Lines()->Text();
    EXPECT_NE(std::string::npos, log.find("into the open file, which holds 2; Save writes it to disk.")) << log;
    EXPECT_FALSE(std::filesystem::exists(platform::os::NativePath(path)));
    window.Save();
    ASSERT_TRUE(std::filesystem::exists(platform::os::NativePath(path)));

    // Exported again into the open file, alone or in a batch, the objects
    // are written anew in place: they count though the file holds no more.
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in a batch" : "alone");
        if (batch)
            window.Manager().StartExportData();
        window.Manager().ExportData(m_folder);
        if (batch)
            window.Manager().FinishExportData();
        const std::string lines = window.Log()->Lines()->Text();
        const size_t last = lines.rfind("Exported ");
        EXPECT_EQ("Exported 2 object(s) into the open file, which holds 2; Save writes it to disk.",
                  last == std::string::npos ? lines : lines.substr(last, lines.find('\r', last) - last));
    }

    // The counts say which mode ran and why the objects stayed as they are.
    EXPECT_TRUE(window.Import());
    log = window.Log()->Lines()->Text();
    EXPECT_NE(std::string::npos,
              log.find("Mode: plain; texts of triggers and script classes stay as they are here.\r\n"
                       "Objects: 0 new, 0 updated.\r\nObjects left as they are here: 2 unchanged.\r\n"
                       "The import is finished."))
        << log;
    Exec("update KSN$OBJ set USDATE='2099-01-01' where ID=" + std::to_string(m_item));
    EXPECT_TRUE(window.Import());
    log = window.Log()->Lines()->Text();
    EXPECT_NE(std::string::npos,
              log.find("Objects left as they are here: 1 older in the file than here, 1 unchanged.")) << log;

    for (int i = 0; i < 200; ++i)
        window.Manager().File().Log("line " + std::to_string(i));
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(window.Log()->ShowsLastLine());
    EXPECT_TRUE(orv::testing::SaveShot(window.Widget(), "datamanager-log-at-its-end.png"));

    TfmDataMan queued(nullptr, *session->DB);
    queued.OpenFile(path);
    EXPECT_TRUE(queued.ImportQueued());
    queued.CloseFile();
    log = queued.Log()->Lines()->Text();
    EXPECT_NE(std::string::npos,
              log.find("Mode: trusted; texts of triggers and script classes could change (each change is listed above).\r\n"
                       "Objects: 0 new, 0 updated.\r\n"
                       "Objects left as they are here: 1 older in the file than here, 1 unchanged.\r\n"
                       "The import is finished."))
        << log;
}

TEST_F(DataManagerTest, ButtonsOpenSaveCloseAndImport)
{
    using platform::ui::TDialogService;
    TDialogService::Reset();
    TfmDataMan window(nullptr, *session->DB);
    window.Show();
    EXPECT_EQ(window.Caption(), "Data Manager");
    EXPECT_FALSE(window.btImport->Enabled());
    EXPECT_FALSE(window.btSave->Enabled());
    EXPECT_FALSE(window.btConnect->Enabled());

    // Open with a name that does not exist yet, then Save: a new, empty file.
    const std::string path = m_folderOnDisk.ProgramFile("new.xml");
    TDialogService::AnswerFile(true, path);
    window.btOpen->Click();
    EXPECT_EQ(window.edFileName->Text(), path);
    // A new file is imported as Save wrote it: before a Save, and after an
    // export that followed one, Import says why it does not import.
    EXPECT_TRUE(window.btSave->Enabled());
    EXPECT_TRUE(window.btImport->Enabled());
    EXPECT_TRUE(window.btImportTrusted->Enabled());
    const auto importRefused = [&](const char* when) {
        SCOPED_TRACE(when);
        const size_t shown = TDialogService::Shown().size();
        window.btImport->Click();
        ASSERT_EQ(TDialogService::Shown().size(), shown + 1);
        EXPECT_EQ(TDialogService::Shown().back().text,
                  "The data file \"" + path + "\" is new and not saved as it stands: Save it first; Import then takes "
                  "what was saved.");
        EXPECT_FALSE(window.Manager().File().WasRead());
    };
    importRefused("nothing saved");
    window.Manager().ExportData(m_folder);
    importRefused("exported, not saved");
    window.btSave->Click();
    EXPECT_NE(Read(path).find("NAME=\"a\""), std::string::npos);
    // Right after Save the file is imported, read back first.
    const size_t shown = TDialogService::Shown().size();
    window.btImport->Click();
    EXPECT_EQ(TDialogService::Shown().size(), shown)
        << (TDialogService::Shown().empty() ? std::string() : TDialogService::Shown().back().text);
    EXPECT_TRUE(window.Manager().File().WasRead());
    const std::string imported = window.Log()->Lines()->Text();
    EXPECT_NE(imported.find("Read: "), std::string::npos) << imported;
    EXPECT_NE(imported.find("The import is finished"), std::string::npos) << imported;
    // Opened again, the file is there to import.
    TDialogService::AnswerFile(true, path);
    window.btOpen->Click();
    EXPECT_TRUE(window.btImport->Enabled());
    EXPECT_TRUE(window.btImportTrusted->Enabled());

    // Close: the box is empty, its list offers the closed file, and the
    // file operations wait for the next one.
    window.btClose->Click();
    EXPECT_EQ(window.edFileName->Text(), "");
    EXPECT_EQ(window.edFileName->Items()->Text(), path + "\r\n");
    EXPECT_FALSE(window.btImport->Enabled());
    EXPECT_FALSE(window.btSave->Enabled());

    // A cancelled Open leaves no file open, so no export is made.
    TDialogService::AnswerFile(false);
    EXPECT_FALSE(window.EnsureDataFile());

    // Import from the button shows the file's log in the window.
    const std::string orphan = m_folderOnDisk.ProgramFile("orphan.xml");
    {
        std::ofstream out(platform::os::NativePath(orphan), std::ios::binary);
        out << "<xml><DATA_SECTION NAME=\"DATABASE\"><DB ID=\"1\" GUID=\"{C}\" GENERATOR=\"GEN_OBJ\" />"
               "</DATA_SECTION><DATA_SECTION NAME=\"OBJECT\"><OBJ GID=\"1.5\"><ID ID=\"6\" DB=\"1\" "
               "TITLE=\"Orphan\" /></OBJ></DATA_SECTION></xml>";
    }
    TDialogService::AnswerFile(true, orphan);
    window.btOpen->Click();
    const size_t before = TDialogService::Shown().size();
    window.btImport->Click();
    EXPECT_EQ(TDialogService::Shown().size(), before); // no error box
    const std::string log = window.Log()->Lines()->Text();
    EXPECT_NE(log.find("File " + orphan), std::string::npos) << log;
    EXPECT_NE(log.find("could not be placed (no parent here):"), std::string::npos) << log;
    EXPECT_NE(log.find("  Orphan"), std::string::npos) << log;
}

// The System Designer's table tree exports into the window's file; with
// none open, the window comes up and its Open lets the user name one.
TEST_F(DataManagerTest, DesignerExportsOpenAFileThroughTheWindow)
{
    using platform::ui::TDialogService;
    TDialogService::Reset();
    const std::unique_ptr<repository::designer::IDesignerDataExchange>& exchange =
        repository::designer::DesignerDataExchange();
    ASSERT_TRUE(exchange);

    // Cancelled: there is nothing to export into.
    TDialogService::AnswerFile(false);
    EXPECT_FALSE(exchange->EnsureDataFile());
    ASSERT_NE(DataManagerWindow(), nullptr);
    EXPECT_TRUE(DataManagerWindow()->Visible());

    const std::string path = m_folderOnDisk.ProgramFile("designer.xml");
    TDialogService::AnswerFile(true, path);
    ASSERT_TRUE(exchange->EnsureDataFile());
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    exchange->ExportTableMaster("GOODS");
    DataManagerWindow()->Save();
    EXPECT_NE(Read(path).find("<MASTER NAME=\"GOODS\""), std::string::npos) << Read(path);
    const std::string log = DataManagerWindow()->Log()->Lines()->Text();
    EXPECT_NE(log.find("Exported the configuration of the table master GOODS."), std::string::npos) << log;
}

TEST_F(DataManagerTest, ScriptImportOfABadFileChangesNothing)
{
    // The script class reaches the same window; a failed import leaves the
    // stored rows as they were.
    const std::string path = m_folderOnDisk.ProgramFile("bad.xml");
    {
        std::ofstream out(platform::os::NativePath(path), std::ios::binary);
        out << "<xml><DATA_SECTION NAME=\"NO SUCH SECTION\" /></xml>";
    }
    EXPECT_EQ(Display("DATAMANAGER.InitFile('" + path + "')"), ".T.");
    EXPECT_NE(Outcome("DATAMANAGER.ImportData()").find("NO SUCH SECTION"), std::string::npos);
    EXPECT_EQ("a", Scalar("select NAME from ITEMS"));
}

// Script classes travel in the "Repository" section: exported with their
// ancestors, imported ancestors first, a class held by somebody is refused.
TEST_F(DataManagerTest, ClassesTravelThroughTheRepositorySection)
{
    repository::TIBaseRPSLoader store(session->DB.get());
    std::shared_ptr<repository::IDesignClassLoader> main = store.OpenRepository("MAIN", 0);
    ASSERT_TRUE(main);
    // As the program has them once the class repository is open.
    std::shared_ptr<script::IEvalClassLoader> previous = script::EvalClassLoader();
    repository::TIBaseRPSLoader* previousStore = repository::RPSLoader();
    script::EvalClassLoader() = main;
    repository::RPSLoader() = &store;
    struct TRestore
    {
        std::shared_ptr<script::IEvalClassLoader> loader;
        repository::TIBaseRPSLoader* store;
        ~TRestore()
        {
            script::EvalClassLoader() = loader;
            repository::RPSLoader() = store;
        }
    } restore{previous, previousStore};
    auto make = [&](const std::string& name, const std::string& parent, const std::string& text) {
        main->CreateClass(name, parent);
        repository::TClassItems items;
        items.Functions.push_back({"", "Hello", text, "A, B"});
        main->SaveFunctions(name, items);
        main->CheckIn(name, "", 0);
    };
    make("TBASE", "KESTRINSYSLIB", "return 1");
    make("TCHILD", "TBASE", "return 2");
    auto functionText = [&](const std::string& name) {
        auto cursor = main->ReadMembers(name, 0, 1);
        std::string text = cursor->Eof() ? std::string() : cursor->ReadString("XTEXT");
        cursor->Close();
        return text;
    };

    TSectionRegistry registry;
    registry.Register("REPOSITORY", 64, ImportRepositorySection);
    TfmDataMan window(nullptr, *session->DB, registry);
    const std::string path = m_folderOnDisk.ProgramFile("classes.xml");
    window.OpenFile(path);
    ExportRepositoryClass(window.Manager(), "tchild");
    ExportRepositoryClass(window.Manager(), "TCHILD"); // once per class
    window.Save();
    const std::string text = Read(path);
    EXPECT_LT(text.find("NAME=\"TCHILD\""), text.find("NAME=\"TBASE\"")) << text;
    EXPECT_EQ(text.find("NAME=\"TCHILD\""), text.rfind("NAME=\"TCHILD\"")) << text;

    // Changed here, then imported: the file's version comes back.
    main->CheckOut("TBASE", "SYSDBA", 0);
    repository::TClassItems changed;
    changed.Functions.push_back({"", "Hello", "return 9", ""});
    main->SaveFunctions("TBASE", changed);
    main->CheckIn("TBASE", "", 0);
    ASSERT_NE(functionText("TBASE").find("9"), std::string::npos);
    // Code from a file runs inside the program: replacing it needs the
    // trusted import, which lists the class first.
    window.OpenFile(path);
    try {
        window.Import({}, false);
        ADD_FAILURE() << "imported";
    } catch (const platform::base::Exception& e) {
        EXPECT_NE(e.Message().find("replaces the code of script class TBASE"), std::string::npos) << e.Message();
    }
    EXPECT_NE(functionText("TBASE").find("return 9"), std::string::npos) << functionText("TBASE");
    platform::ui::TDialogService::Reset();
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrYes);
    window.OpenFile(path);
    EXPECT_TRUE(window.ImportTrusted(false));
    ASSERT_EQ(platform::ui::TDialogService::Shown().size(), 1u);
    EXPECT_NE(platform::ui::TDialogService::Shown()[0].text.find("Script class TBASE: its code is replaced"),
              std::string::npos);
    EXPECT_NE(functionText("TBASE").find("return 1"), std::string::npos) << functionText("TBASE");
    EXPECT_NE(window.Log()->Lines()->Text().find("Class replaced TBASE"), std::string::npos);

    // A class somebody holds stops the section.
    main->CheckOut("TCHILD", "SYSDBA", 0);
    window.OpenFile(path);
    EXPECT_THROW(window.Import({}, false), platform::base::Exception);
    EXPECT_NE(window.Log()->Lines()->Text().find("Class TCHILD is locked"), std::string::npos);
    main->UndoCheckOut("TCHILD");
}

// A configuration travels through the window only as a trusted import of
// the administration role: the texts it brings are listed and asked for.
TEST_F(DataManagerTest, TrustedImportListsWhatRunsInsideTheDatabaseAndAsks)
{
    using platform::ui::TDialogService;
    const std::string path = m_folderOnDisk.ProgramFile("spares.xml");
    ExportForgottenTable(path);
    TSectionRegistry registry;
    TfmDataMan window(nullptr, *session->DB, WithConfiguration(registry));
    window.Show();
    window.OpenFile(path);
    EXPECT_TRUE(window.btImportTrusted->Enabled());

    // The plain import refuses, and the error box says why.
    TDialogService::Reset();
    window.btImport->Click();
    ASSERT_EQ(TDialogService::Shown().size(), 1u);
    EXPECT_NE(TDialogService::Shown()[0].text.find("PARTS.FIELD_ID"), std::string::npos);
    EXPECT_NE(TDialogService::Shown()[0].text.find("trusted configuration"), std::string::npos);
    EXPECT_EQ(PartsConf(), "");

    // No: nothing is written, and the log says so after the list.
    TDialogService::Reset();
    TDialogService::AnswerMessage(platform::ui::mrNo);
    window.btImportTrusted->Click();
    ASSERT_EQ(TDialogService::Shown().size(), 1u); // the question, no error box
    const std::string question = TDialogService::Shown()[0].text;
    for (const char* listed : {"Trigger text PARTS.FIELD_ID: \"\" -> \"ID\"", "Trigger text PARTS.FIELD_GID",
                               "Trigger text PARTS.CALCTEXT: \"\" -> \"new.NAME = upper(new.NAME);\""})
        EXPECT_NE(question.find(listed), std::string::npos) << listed << "\n" << question;
    EXPECT_EQ(PartsConf(), "");
    EXPECT_EQ(PartsTriggers(), 0);
    std::string log = window.Log()->Lines()->Text();
    EXPECT_NE(log.find("  Trigger text PARTS.FIELD_ID"), std::string::npos) << log;
    EXPECT_NE(log.find("The import was cancelled; nothing was changed."), std::string::npos) << log;

    // Yes: the configuration arrives with its triggers, each text logged.
    TDialogService::Reset();
    TDialogService::AnswerMessage(platform::ui::mrYes);
    window.btImportTrusted->Click();
    EXPECT_EQ(TDialogService::Shown().size(), 1u);
    EXPECT_EQ(PartsConf(), "ID|new.NAME = upper(new.NAME);");
    EXPECT_GT(PartsTriggers(), 0);
    log = window.Log()->Lines()->Text();
    EXPECT_NE(log.rfind("Trigger text PARTS.CALCTEXT"), log.find("Trigger text PARTS.CALCTEXT")) << log;
    EXPECT_NE(log.find("Mode: trusted; texts of triggers and script classes could change"), std::string::npos)
        << log;

    // Once in, the same file changes nothing that needs trust: no question.
    TDialogService::Reset();
    window.btImportTrusted->Click();
    EXPECT_TRUE(TDialogService::Shown().empty());
    log = window.Log()->Lines()->Text();
    EXPECT_NE(log.find("Mode: plain; nothing in the file changes texts of triggers or script classes."),
              std::string::npos)
        << log;
}

TEST_F(DataManagerTest, OnlyTheAdministrationRoleGrantsTrust)
{
    const std::string path = m_folderOnDisk.ProgramFile("spares.xml");
    ExportForgottenTable(path);
    Exec("grant OVM_PUBLIC to CLERK");
    std::unique_ptr<platform::db::TIBDatabase> clerk = Connect("CLERK", "OVM_PUBLIC");
    {
        TSectionRegistry registry;
        TfmDataMan window(nullptr, *clerk, WithConfiguration(registry));
        window.OpenFile(path);
        EXPECT_TRUE(window.btImport->Enabled());
        EXPECT_FALSE(window.btImportTrusted->Enabled());
        try {
            window.ImportTrusted(false);
            ADD_FAILURE() << "imported";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(e.Message(), "A trusted import needs the administration role.");
        }
    }
    EXPECT_EQ(PartsConf(), "");
}

// The script's "ImportData", like its "Import", runs with its author's
// rights: a file that changes generated triggers is taken as a trusted
// configuration, unasked; what the file lacks is left as it is.
TEST_F(DataManagerTest, TheScriptsImportDataTakesTheFileAsATrustedConfiguration)
{
    const std::string path = m_folderOnDisk.ProgramFile("spares.xml");
    ExportForgottenTable(path);
    UninstallDataManagerScript();
    InstallDataManagerScript(*session->DB);
    RegisterConfigSections(DataManagerSections());
    platform::ui::TDialogService::Reset();
    EXPECT_EQ(Display("DATAMANAGER.InitFile('" + path + "')"), ".T.");
    EXPECT_EQ(Display("DATAMANAGER.ImportData()"), "NULL");
    EXPECT_EQ(PartsConf(), "ID|new.NAME = upper(new.NAME);");
    EXPECT_GT(PartsTriggers(), 0);
    EXPECT_TRUE(platform::ui::TDialogService::Shown().empty()) << "a question was asked";
    EXPECT_NE(DataManagerForm().Log()->Lines()->Text().find("Mode: trusted"), std::string::npos);
    Display("DATAMANAGER.CloseFile()");
}

// The script's "Import" runs with its author's rights: a file that changes
// generated triggers is taken as a trusted configuration, unasked.
TEST_F(DataManagerTest, TheScriptsImportTakesTheFileAsATrustedConfiguration)
{
    const std::string path = m_folderOnDisk.ProgramFile("spares.xml");
    ExportForgottenTable(path);
    UninstallDataManagerScript();
    InstallDataManagerScript(*session->DB);
    RegisterConfigSections(DataManagerSections());
    platform::ui::TDialogService::Reset();
    std::unique_ptr<core::IDataManager> shell = NewShellDataManager();
    shell->OpenDataFile(path);
    shell->ImportForScript();
    shell->CloseDataFile();
    EXPECT_EQ(PartsConf(), "ID|new.NAME = upper(new.NAME);");
    EXPECT_TRUE(platform::ui::TDialogService::Shown().empty()) << "a question was asked";
}

TEST_F(DataManagerTest, ImportNamesTheFileInTheWaitWindowAndWaitsForSQL)
{
    const std::string path = m_folderOnDisk.ProgramFile("Probe.XML");
    {
        std::ofstream out(platform::os::NativePath(path), std::ios::binary);
        out << "<xml><DATA_SECTION NAME=\"PROBE\" /></xml>";
    }
    std::string seenText;
    platform::ui::TCursor seenCursor = platform::ui::crDefault;
    TSectionRegistry registry;
    registry.Register("PROBE", 1, [&](TImportRun&, const std::string&, core::TXMLNode*) {
        core::fmMainWait->GetWaitText(seenText);
        seenCursor = platform::ui::Screen().Cursor();
    });
    TfmDataMan window(nullptr, *session->DB, registry);
    window.OpenFile(path);

    auto wait = std::make_unique<core::TfmMainWait>(nullptr);
    core::fmMainWait = wait.get();
    struct TForget
    {
        ~TForget() { core::fmMainWait = nullptr; }
    } forget;
    // Without a wait window on the screen the text is left alone.
    EXPECT_TRUE(window.Import({}, false));
    EXPECT_EQ(seenText, "");
    EXPECT_EQ(seenCursor, platform::ui::crSQLWait);

    wait->BeginText("Importing data...");
    ASSERT_TRUE(wait->Visible());
    const platform::ui::TCursor before = platform::ui::Screen().Cursor();
    EXPECT_TRUE(window.Import({}, false));
    // The file's name without its folder.
    EXPECT_EQ(seenText, "Importing data...\r\nprobe.xml");
    std::string after;
    wait->GetWaitText(after);
    EXPECT_EQ(after, "Importing data...");
    EXPECT_EQ(platform::ui::Screen().Cursor(), before);
    wait->EndWait();
}

// A long import lets messages through where its warnings are logged: the
// log shows them as they come, and what the user does meanwhile cannot
// start another import, close the file or the window, or use the window's
// commands: the wait window names the file and holds the other windows.
// Without that permission nothing gets through until the import ends.
TEST_F(DataManagerTest, ALongImportShowsItsLogAsItGoesAndKeepsItsFile)
{
    const std::string path = m_folderOnDisk.ProgramFile("Long.XML");
    {
        std::ofstream out(platform::os::NativePath(path), std::ios::binary);
        out << "<xml><DATA_SECTION NAME=\"PROBE\" /></xml>";
    }
    TSectionRegistry registry;
    std::unique_ptr<TfmDataMan> window;
    // What a message delivered during the import saw and got.
    struct TMeanwhile
    {
        bool Ran = false, DuringImport = false;
        std::string Log, WaitText, SecondImport, CloseFile;
        bool WaitShown = false, WindowUsable = true, AnyCommand = true;
    } meanwhile;
    bool stillThere = false, ranInside = false;
    registry.Register("PROBE", 1, [&](TImportRun& run, const std::string&, core::TXMLNode*) {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                meanwhile.Ran = true;
                meanwhile.DuringImport = window->Manager().File().Importing();
                if (!meanwhile.DuringImport)
                    return;
                meanwhile.Log = window->Log()->Lines()->Text();
                core::fmMainWait->GetWaitText(meanwhile.WaitText);
                meanwhile.WaitShown = core::fmMainWait->Visible();
                meanwhile.WindowUsable = window->Enabled();
                meanwhile.AnyCommand = false;
                for (auto* button : {window->btOpen, window->btClose, window->btSave, window->btImport,
                                     window->btImportTrusted})
                    meanwhile.AnyCommand = meanwhile.AnyCommand || button->Enabled();
                for (auto [what, message] : {std::pair{std::function<void()>([&] { window->Import(); }),
                                                       &meanwhile.SecondImport},
                                             {[&] { window->Manager().CloseDataFile(); }, &meanwhile.CloseFile}}) {
                    try {
                        what();
                    } catch (const std::exception& e) {
                        *message = e.what();
                    }
                }
                // The window system's close, as the title bar's button gives it.
                platform::ui::PostMessage(window->Handle(), platform::ui::WM_CLOSE);
            },
            Qt::QueuedConnection);
        run.LogWarning("step one is done", true);
        run.LogWarning("step two is done", true);
        stillThere = window->Visible() && run.File().IsOpen();
        ranInside = meanwhile.Ran;
    });
    window = std::make_unique<TfmDataMan>(nullptr, *session->DB, registry);
    window->Show();
    window->OpenFile(path);
    auto wait = std::make_unique<core::TfmMainWait>(nullptr);
    core::fmMainWait = wait.get();
    struct TForget
    {
        ~TForget() { core::fmMainWait = nullptr; }
    } forget;

    EXPECT_FALSE(window->Import());
    EXPECT_TRUE(ranInside);
    EXPECT_TRUE(meanwhile.DuringImport);
    EXPECT_NE(meanwhile.Log.find("step one is done"), std::string::npos) << meanwhile.Log;
    EXPECT_EQ(meanwhile.Log.find("step two is done"), std::string::npos) << meanwhile.Log;
    EXPECT_EQ(meanwhile.WaitText, "Importing\r\nlong.xml");
    EXPECT_TRUE(meanwhile.WaitShown);
    EXPECT_FALSE(meanwhile.WindowUsable);
    EXPECT_FALSE(meanwhile.AnyCommand);
    EXPECT_EQ(meanwhile.SecondImport, "The data file is being imported; wait until the import ends.");
    EXPECT_EQ(meanwhile.CloseFile, "The data file is being imported; wait until the import ends.");
    EXPECT_TRUE(stillThere);
    // Afterwards all is back, and the import's log is whole and in order.
    const std::string log = window->Log()->Lines()->Text();
    EXPECT_NE(log.find("step one is done\r\nstep two is done\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("The import is finished with warnings (above)."), std::string::npos) << log;
    EXPECT_EQ(log.find("The import failed"), std::string::npos) << log;
    EXPECT_FALSE(wait->Visible());
    EXPECT_TRUE(window->Enabled());
    EXPECT_TRUE(window->Visible());
    EXPECT_TRUE(window->btImport->Enabled());
    EXPECT_TRUE(window->Manager().File().IsOpen());

    // Not let through, nothing gets in before the import ends.
    meanwhile = {};
    EXPECT_FALSE(window->Import({}, false));
    EXPECT_FALSE(ranInside);
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(meanwhile.Ran);
    EXPECT_FALSE(meanwhile.DuringImport);
}

// A text file is no data file: it does not open as an empty one (which
// would import nothing and say nothing), and no file stays open.
TEST_F(DataManagerTest, ATextFileIsRefusedWhenOpened)
{
    const std::string path = m_folderOnDisk.ProgramFile("Reg.ini");
    {
        std::ofstream out(platform::os::NativePath(path), std::ios::binary);
        out << "; The new database's title.\r\n[DataBase]\r\nTitle=Orvenda\r\n";
    }
    std::unique_ptr<core::IDataManager> shell = NewShellDataManager();
    try {
        shell->OpenDataFile(path);
        ADD_FAILURE() << "opened";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message(), "\"" + path + "\" is not a data file. The text is no XML document: it has no root "
                               "element.");
    }
    TfmDataMan& window = DataManagerForm();
    EXPECT_FALSE(window.Manager().EnsureDataFile());
    EXPECT_FALSE(window.btImport->Enabled());
}

// An empty file, or one with the declaration alone, opens as a data file
// that holds nothing, and the log says so.
TEST_F(DataManagerTest, AnEmptyFileOpensAsADataFileWithNothingInIt)
{
    for (const char* content : {"", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"}) {
        SCOPED_TRACE(content);
        const std::string path = m_folderOnDisk.ProgramFile("empty.xml");
        std::ofstream(platform::os::NativePath(path), std::ios::binary | std::ios::trunc) << content;
        TfmDataMan window(nullptr, *session->DB);
        window.OpenFile(path);
        EXPECT_TRUE(window.btImport->Enabled());
        const std::string log = window.Log()->Lines()->Text();
        EXPECT_NE(log.find("Read: nothing in it."), std::string::npos) << log;
    }
}

// Queued start-up files are imported one after another; the log keeps the
// lines of each file, headed by the file's name, so the warnings the
// window is shown for are still there beside what the clean ones did.
TEST_F(DataManagerTest, TheLogKeepsEveryFileOfASeries)
{
    const std::string orphan = m_folderOnDisk.ProgramFile("orphan.xml"), plain = m_folderOnDisk.ProgramFile("plain.xml");
    {
        std::ofstream out(platform::os::NativePath(orphan), std::ios::binary);
        out << "<xml><DATA_SECTION NAME=\"DATABASE\"><DB ID=\"1\" GUID=\"{C}\" GENERATOR=\"GEN_OBJ\" />"
               "</DATA_SECTION><DATA_SECTION NAME=\"OBJECT\"><OBJ GID=\"1.5\"><ID ID=\"6\" DB=\"1\" "
               "TITLE=\"Orphan\" /></OBJ></DATA_SECTION></xml>";
        std::ofstream(platform::os::NativePath(plain), std::ios::binary) << "<xml><DATA_SECTION NAME=\"DATABASE\" /></xml>";
    }
    std::unique_ptr<core::IDataManager> shell = NewShellDataManager();
    for (const std::string& path : {orphan, plain}) {
        shell->OpenDataFile(path);
        EXPECT_EQ(shell->ImportData(false), path == orphan);
        shell->CloseDataFile();
    }
    TfmDataMan& window = DataManagerForm();
    window.Show();
    EXPECT_TRUE(orv::testing::SaveShot(window.Widget(), "datamanager-log-of-two-files.png"));
    const std::string log = window.Log()->Lines()->Text();
    const size_t first = log.find("File " + orphan), warning = log.find("  Orphan"), second = log.find("File " + plain);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_LT(first, warning) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(warning, second) << log;
}

// The window's trusted import (asked first, then imported) and the
// script's one write the same: objects, rows, detail rows, configuration
// and triggers.
TEST_F(DataManagerTest, TrustedImportWritesWhatTheScriptsTrustedImportWrites)
{
    using platform::ui::TDialogService;
    const std::string path = ExportShop();
    std::unique_ptr<platform::db::TIBDatabase> asked = NewShopTarget("ASKED"), switched = NewShopTarget("SWITCHED");

    TSectionRegistry registry;
    TfmDataMan window(nullptr, *asked, WithConfiguration(registry));
    window.OpenFile(path);
    TDialogService::Reset();
    TDialogService::AnswerMessage(platform::ui::mrYes);
    const bool clean = window.ImportTrusted(false);
    const std::string log = window.Log()->Lines()->Text();
    EXPECT_TRUE(clean) << log;
    EXPECT_EQ(TDialogService::Shown().size(), 1u);
    EXPECT_NE(log.find("\tPRICES"), std::string::npos) << log;

    UninstallDataManagerScript();
    InstallDataManagerScript(*switched);
    RegisterConfigSections(DataManagerSections());
    EXPECT_EQ(Display("DATAMANAGER.InitFile('" + path + "')"), ".T.");
    Display("DATAMANAGER.ImportData()");
    UninstallDataManagerScript();

    EXPECT_EQ(schema::test::RowsOf(*switched, "select count(*) from PRICES"), std::vector<std::string>{"4"});
    EXPECT_EQ(ShopContent(*asked), ShopContent(*switched));
    asked->Close();
    switched->Close();
}

// Detail rows that arrive with their table's configuration are numbered
// here as rows typed here are, though the table's triggers are built only
// once the import is done.
TEST_F(DataManagerTest, DetailRowsArrivingWithTheirConfigurationGetItemNumbers)
{
    const std::string path = ExportShop();
    std::unique_ptr<platform::db::TIBDatabase> target = NewShopTarget("TARGET");
    ImportTrusted(*target, path);
    const char* const numbers = "select i.NAME, p.NOTE, coalesce(p.LINENO, -1) from PRICES p join ITEMS i on "
                                "i.ID = p.ITEMID order by 1, 3";
    EXPECT_EQ(schema::test::RowsOf(*target, numbers),
              (std::vector<std::string>{"a|small|1", "a|big|2", "b|small|1", "b|big|2"}));
    // A row typed there now takes the next number of its item.
    const std::string apple = "(select ID from ITEMS where NAME = 'a')";
    EXPECT_EQ(schema::test::TryExec(*target, "insert into PRICES (ITEMID, PRICE) values (" + apple + ", 9)"), "");
    EXPECT_EQ(schema::test::RowsOf(*target, "select LINENO from PRICES where PRICE = 9"),
              std::vector<std::string>{"3"});
    target->Close();
}

// The table tree's "Export..." writes a master that a database which never
// saw this one takes: the objects its rows name (folders, default groups,
// the objects of its posting rules) go into the file alone, with their
// parents, and the script classes of its views go to the class export.
TEST_F(DataManagerTest, AMasterFromTheTableTreeImportsIntoADatabaseThatNeverSawItsSource)
{
    // The shop under the system folder "Goods", which every database has.
    const int goods = std::stoi(Scalar("select N.OBJID from KSN$OBJNAME N join KSN$OBJNAMEGROUP G on "
                                       "G.ID = N.GROUPID where G.NAME = 'SYS' and N.NAME = 'ITEM'"));
    BuildShop(goods);
    Exec("update KSN$TABLE set DEF_GROUP = " + std::to_string(m_folder) + " where TableName = 'ITEMS'");
    Exec("update KSN$TABLEVIEW set DEFAULT_GROUP = " + std::to_string(m_folder) + " where ViewID = 910");
    Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID, Name) values (911, 910, 0, "
         "'G', '{goods-grid}', 'GRID')");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LangID, TITLE, EXTRA1) values ('KSN$TABLEVIEW_CLASS', 911, "
         "0, 'Goods', 'TGoodsGrid')");

    platform::ui::TDialogService::Reset();
    const std::string path = m_folderOnDisk.ProgramFile("goods.xml");
    platform::ui::TDialogService::AnswerFile(true, path);
    const std::unique_ptr<repository::designer::IDesignerDataExchange>& exchange =
        repository::designer::DesignerDataExchange();
    ASSERT_TRUE(exchange->EnsureDataFile());
    std::vector<std::string> classes;
    DataManagerWindow()->Manager().OnExportClass = [&classes](const std::string& name) { classes.push_back(name); };
    exchange->ExportTableMaster("GOODS");
    DataManagerWindow()->Save();
    EXPECT_EQ(classes, std::vector<std::string>{"TGoodsGrid"});
    const std::string text = Read(path);
    for (const char* title : {"TITLE=\"Goods\"", "TITLE=\"Shop\"", "TITLE=\"Cash\"", "TITLE=\"Bank\""})
        EXPECT_NE(text.find(title), std::string::npos) << title << "\n" << text;
    // The items are no part of the configuration.
    EXPECT_EQ(text.find("TITLE=\"Apple\""), std::string::npos) << text;

    std::unique_ptr<platform::db::TIBDatabase> target = NewDatabase("FRESH");
    ImportTrusted(*target, path);
    const char* const title = "(select TITLE from KSN$TRANSLATE where LangID = 0 and ObjID = ";
    const auto rows = [&](const std::string& sql) { return schema::test::RowsOf(*target, sql); };
    EXPECT_EQ(rows("select " + std::string(title) + "r.GID), " + title + "r.ID_OD1), " + title + "r.ID_OC1) from "
                   "KSN$TableRule r where r.TableName = 'ITEMS'"),
              std::vector<std::string>{"Goods|Cash|Bank"});
    EXPECT_EQ(rows("select " + std::string(title) + "t.DEF_GROUP), " + title + "v.DEFAULT_GROUP) from KSN$TABLE t, "
                   "KSN$TABLEVIEW v where t.TableName = 'ITEMS' and v.ViewGUID = '{goods}'"),
              std::vector<std::string>{"Goods|Goods"});
    // The folders stand where they stood: Goods in Shop in the system's Goods.
    EXPECT_EQ(rows("select " + std::string(title) + "o.GID), " + title + "p.GID) from KSN$TableRule r join "
                   "KSN$OBJ o on o.ID = r.GID join KSN$OBJ p on p.ID = o.GID"),
              std::vector<std::string>{"Shop|Goods"});
    EXPECT_EQ(rows("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$ITEMS$'"),
              std::vector<std::string>{"5"});
    target->Close();
}

// A rolled-back import leaves nothing in the open document that keeps the
// next import of it from writing everything.
TEST_F(DataManagerTest, ImportingAgainAfterARollbackWritesEverything)
{
    const std::string path = ExportShop();
    std::unique_ptr<platform::db::TIBDatabase> target = NewShopTarget("TARGET");
    TSectionRegistry registry;
    int failures = 1;
    registry.Register("LAST", 70, [&failures](TImportRun&, const std::string&, core::TXMLNode*) {
        if (failures-- > 0)
            throw platform::base::Exception("stopped");
    });
    TfmDataMan window(nullptr, *target, WithConfiguration(registry));
    window.OpenFile(path);
    window.Manager().File().GetSection("LAST");
    TImportOptions trusted;
    trusted.TrustConfiguration = true;
    EXPECT_THROW(window.Import(trusted, false), platform::base::Exception);
    EXPECT_EQ(schema::test::RowsOf(*target, "select count(*) from PRICES"), std::vector<std::string>{"0"});
    EXPECT_TRUE(window.Import(trusted, false)) << window.Log()->Lines()->Text();
    EXPECT_EQ(schema::test::RowsOf(*target, "select count(*) from PRICES"), std::vector<std::string>{"4"});
    target->Close();
}

// The question names what it lists by what a person knows, and lists what
// the import then logs as changed, nothing else.
TEST_F(DataManagerTest, TrustQuestionNamesWhatTheImportChanges)
{
    using platform::ui::TDialogService;
    const std::string path = ExportShop();
    std::unique_ptr<platform::db::TIBDatabase> target = NewShopTarget("TARGET");
    TSectionRegistry registry;
    TfmDataMan window(nullptr, *target, WithConfiguration(registry));
    window.OpenFile(path);

    // Asked and refused: the survey behind the question left the document
    // as it was, working state of its elements included.
    TDialogService::Reset();
    TDialogService::AnswerMessage(platform::ui::mrNo);
    EXPECT_THROW(window.ImportTrusted(false), platform::base::EAbort);
    core::TXMLNode* objects = window.Manager().File().FindSection("OBJECT");
    ASSERT_NE(objects, nullptr);
    int detailTables = 0;
    for (core::TXMLNode* n : ChildrenTagged(objects, "OBJ")) {
        EXPECT_EQ(static_cast<TXMLObject*>(n)->LocalId, 0);
        for (core::TXMLNode* row : ChildrenTagged(n, "DATA"))
            for (core::TXMLNode* t : ChildrenTagged(row, "DATA_TABLE")) {
                auto* table = static_cast<TXMLDATA_TABLE*>(t);
                EXPECT_FALSE(table->LocalRowsRead);
                EXPECT_TRUE(table->Handled.empty());
                ++detailTables;
            }
    }
    EXPECT_EQ(detailTables, 2);
    const int refusedLines = window.Log()->Lines()->List().Count();

    TDialogService::Reset();
    TDialogService::AnswerMessage(platform::ui::mrYes);
    EXPECT_TRUE(window.ImportTrusted(false));
    ASSERT_EQ(TDialogService::Shown().size(), 1u);
    const std::string question = TDialogService::Shown()[0].text;
    for (const char* listed :
         {"Trigger text OBJTEXT of folder \"Goods\": \"\" -> \"%NAME\"",
          "Trigger text Posting rule 1 of table ITEMS ID_OD1: \"\" -> \"Cash\"",
          "Trigger text Posting rule 1 of table ITEMS ID_OC1: \"\" -> \"Bank\""})
        EXPECT_NE(question.find(listed), std::string::npos) << listed << "\n" << question;

    // The log holds the list asked about ("  Trigger text ...") and then
    // each change as the import made it.
    std::vector<std::string> asked, made;
    const platform::base::TStringList& lines = window.Log()->Lines()->List();
    for (int i = refusedLines; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("  Trigger text ", 0) == 0)
            asked.push_back(line.substr(2));
        else if (line.rfind("Trigger text ", 0) == 0)
            made.push_back(line);
    }
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(asked, made);
    target->Close();
}

} // namespace
} // namespace orv::config::test
