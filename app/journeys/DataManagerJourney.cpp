// The data manager: a folder with its objects and the configuration of its
// table go from one database into a data file through the window's buttons,
// and from the file into a second database with the trusted import; the
// same on a Russian user's machine, where the file still carries a DOUBLE
// with a point and the second database reads back exactly what was written.
#include "app/journeys/DataManagerSteps.h"
#include "app/journeys/JourneyTest.h"
#include "app/journeys/RussianMachine.h"

#include "app/tests/OvmTestSupport.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "testsupport/Artifacts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

namespace orv::app::journeys {

namespace {

// The table both databases have (their schema scripts made it).
const char* const ProductTable =
    "create table PRODUCT (ID integer not null, GID integer, CODE varchar(20), PRICE numeric(15, 2), "
    "WEIGHT double precision, constraint PK_PRODUCT primary key (ID))";

// What the administrator of the first database made of it: a master with
// a view and a calculation text, and a folder of that view under Goods with
// two products.
void ConfigureProducts(const std::string& path)
{
    const int last = std::stoi(test::DatabaseValue(path, "select gen_id(gen_obj, 3) from RDB$DATABASE"));
    const std::string folder = std::to_string(last - 2);
    std::vector<std::string> sql = {
        ProductTable,
        "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, CalcText) values ('PRODUCT', 'ID', 'GID', "
        "'new.CODE = upper(new.CODE);')",
        "insert into KSN$TableMaster (NAME, TITLE, TableName) values ('PRODUCTS', 'Products', 'PRODUCT')",
        "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values (900, 0, 'PRODUCTS', "
        "'PRODUCT', '{5C1D7F70-2B4A-4C55-9E7E-0A2B7C1D9E01}')",
        "insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + folder +
            ", 1, 0, (select OBJID from KSN$OBJNAME where NAME = 'ITEM'))",
        "execute procedure KSN$UPDATE_TRANSLATE " + folder + ", 0, 'Office supplies'",
        "update KSN$GROUP set ViewID = 900 where ID = " + folder,
    };
    int id = last - 1;
    // Weights a writer or reader following a decimal-comma locale would
    // turn into "2,5" and "0,3", or read as 2 and 0.
    for (const auto& [title, code, price, weight] :
         {std::tuple{"Paper", "PAPER-A4", "4.20", "2.5"}, {"Pens", "PEN-BLUE", "1.15", "0.3"}}) {
        const std::string product = std::to_string(id++);
        sql.push_back("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + product + ", 0, 0, " + folder + ")");
        sql.push_back("execute procedure KSN$UPDATE_TRANSLATE " + product + ", 0, '" + title + "'");
        sql.push_back("insert into PRODUCT (ID, GID, CODE, PRICE, WEIGHT) values (" + product + ", " + folder +
                      ", '" + code + "', " + price + ", " + weight + ")");
    }
    test::DatabaseExec(path, sql);
}

// A posting rule of the products' folder: the amount is the price, the
// accounts are the product's columns, and the rule names a store among the
// departments as its first debit detail.
void AddPostingRule(const std::string& path)
{
    const std::string store = test::DatabaseValue(path, "select gen_id(gen_obj, 1) from RDB$DATABASE");
    test::DatabaseExec(
        path, {"alter table PRODUCT add DEBIT integer, add CREDIT integer",
               "insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + store +
                   ", 0, 0, (select OBJID from KSN$OBJNAME where NAME = 'DEPARTMENT'))",
               "execute procedure KSN$UPDATE_TRANSLATE " + store + ", 0, 'Main store'",
               "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, DR, CR, ID_OD1) values "
               "((select ObjID from KSN$TRANSLATE where LangID = 0 and TITLE = 'Office supplies'), 'PRODUCT', 1, 0, "
               "'current_date', '%PRICE', '%DEBIT', '%CREDIT', " + store + ")"});
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class DataManagerTest : public JourneyTest
{
protected:
    // The whole exchange, from configuring the first database to the second
    // database's explorer.
    void ExchangeProducts();
};

// On a plain machine.
TEST_F(DataManagerTest, DataManager)
{
    ExchangeProducts();
}

// On a Russian user's machine: a decimal comma in the C library's locale and
// the display formats, the data folder under a Cyrillic-named folder.
using DataManagerOnARussianMachine = TOnARussianMachine<DataManagerTest>;

TEST_F(DataManagerOnARussianMachine, DataManagerWithADecimalComma)
{
    ASSERT_NE(std::string::npos, DataFolder().find("орвенда")) << DataFolder();
    ExchangeProducts();
}

void DataManagerTest::ExchangeProducts()
{
    TDriver& d = Driver();
    InstallDatabase();
    ConfigureProducts(DatabasePath());
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);

    // Tools > Data manager: the file's name box and, beside it, the tool
    // buttons, each with its picture and its hint.
    TDataManagerSteps steps(d);
    ASSERT_TRUE(steps.Open(main));
    QWidget* manager = steps.Window();
    d.Shot(manager, "data_manager");
    QComboBox* name = steps.FileName();
    QPlainTextEdit* log = steps.Log();
    // The start-up import of the installer's queue went through cleanly, and
    // its log is kept for whoever opens the data manager.
    EXPECT_NE(std::string::npos, log->toPlainText().toStdString().find("The import is finished"))
        << log->toPlainText().toStdString();
    for (const char* hint : {"Open Data File", "Connect to Data Storage server", "Close Data File", "Save Data File",
                             "Import to DataBase", "Import as Trusted Configuration"}) {
        QAbstractButton* button = d.HintedButton(manager, hint);
        ASSERT_NE(nullptr, button);
        EXPECT_FALSE(button->icon().isNull()) << hint << ": no picture";
        const QRect at(button->mapTo(manager, QPoint(0, 0)), button->size());
        EXPECT_TRUE(manager->rect().contains(at)) << hint << ": outside the window";
        EXPECT_FALSE(at.intersects(QRect(name->mapTo(manager, QPoint(0, 0)), name->size())))
            << hint << ": over the file's name";
        // Without a file only Open does something.
        EXPECT_EQ(std::string(hint) == "Open Data File", button->isEnabled()) << hint;
    }

    // Open: the picker takes the name of a new file; the data files'
    // extension is added to a name without one.
    const std::string file = DataFolder() + "/products.xml";
    ASSERT_TRUE(steps.OpenFile(DataFolder() + "/products", "file_picker"));
    EXPECT_EQ(file, name->currentText().toStdString());
    EXPECT_EQ("A new data file: nothing in it yet.", steps.LastLine());
    EXPECT_TRUE(d.HintedButton(manager, "Save Data File")->isEnabled());
    // Import is there for any open file; a new one says it must be saved first.
    EXPECT_TRUE(d.HintedButton(manager, "Import to DataBase")->isEnabled());
    d.Shot(manager, "new_file");

    // The System Designer's table tree exports the configuration of the
    // master: its table, view and calculation text.
    ASSERT_TRUE(steps.ExportMaster(main, "PRODUCTS", "table_tree"));
    EXPECT_EQ("Exported the configuration of the table master PRODUCTS.", steps.LastLine());
    d.Shot(manager, "configuration_exported");

    // The explorer's folder menu exports the folder with its products.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    auto* tree = explorer->findChild<QTreeWidget*>();
    ASSERT_NE(nullptr, tree);
    // Goods opened with a click and its branch with the tree's key.
    const auto showFolder = [&]() -> QTreeWidgetItem* {
        QTreeWidgetItem* goods = tree->findItems("Goods", Qt::MatchExactly | Qt::MatchRecursive).value(0);
        if (!goods || !d.Click(tree->viewport(), tree->visualItemRect(goods).center()) ||
            !d.Key(tree, Qt::Key_Right) || !d.WaitUntil([&] { return goods->isExpanded(); }, "Goods to open"))
            return nullptr;
        for (int i = 0; i < goods->childCount(); ++i)
            if (goods->child(i)->text(0) == "Office supplies")
                return goods->child(i);
        return nullptr;
    };
    QTreeWidgetItem* folder = showFolder();
    ASSERT_NE(nullptr, folder) << "the explorer shows no folder \"Office supplies\" under Goods";
    d.Shot(explorer, "explorer");
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(folder).center(), "Export"));
    // The folder, its parent and its two products.
    EXPECT_EQ("Exported 4 object(s) into the open file, which holds 4; Save writes it to disk.", steps.LastLine());
    d.Shot(manager, "folder_exported");

    // Save writes it all.
    ASSERT_TRUE(steps.Save());
    EXPECT_EQ("Saved: DATABASE (1), Tables Tree (1), Tables Config (1), OBJECT (4).", steps.LastLine());
    d.Shot(manager, "saved");
    const std::string saved = ReadFile(file);
    std::filesystem::copy_file(file,
                               orv::testing::ArtifactPath(
                                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                   "_products.xml"),
                               std::filesystem::copy_options::overwrite_existing);
    for (const char* part : {"<MASTER TITLE=\"Products\" NAME=\"PRODUCTS\"", "CALCTEXT=\"new.CODE = upper(new.CODE);\"",
                             "TITLE=\"Office supplies\"", "<DATA CODE=\"PAPER-A4\" PRICE=\"4.20\" WEIGHT=\"2.5\"",
                             "<DATA CODE=\"PEN-BLUE\" PRICE=\"1.15\" WEIGHT=\"0.3\""})
        EXPECT_NE(std::string::npos, saved.find(part)) << part << "\n" << saved;

    // The second database, installed apart: the same schema, PRODUCT not
    // configured. ovm ends, with its windows, and logs in there.
    StopOvm();
    const std::string second = InstallSecondDatabase();
    test::DatabaseExec(second, ProductTable);
    const auto value = [&](const std::string& sql) { return platform::base::Trim(test::DatabaseValue(second, sql)); };
    const auto productOf = [&](const char* title) {
        return value("select P.CODE || ' ' || P.PRICE from PRODUCT P join KSN$TRANSLATE T on T.OBJID = P.ID and "
                     "T.LANGID = 0 where T.TITLE = '" + std::string(title) + "'");
    };
    main = StartOvm();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(steps.Open(main));
    manager = steps.Window();
    // An existing file opens without a question.
    ASSERT_TRUE(steps.OpenFile(file));
    EXPECT_EQ("Read: DATABASE (1), Tables Tree (1), Tables Config (1), OBJECT (4).", steps.LastLine());
    d.Shot(manager, "opened_in_second");

    // The plain import refuses what would run inside the database, and
    // nothing of the file arrives.
    // The program's error box, under the program's name.
    std::string refusal;
    d.WhenShown("Orvenda", [&](QWidget& box) {
        refusal = TDriver::Text(&box).toStdString();
        d.Shot(&box, "plain_import_refused");
        d.ClickButton(&box, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(manager, "Import to DataBase")));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_NE(std::string::npos, refusal.find("import it as a trusted configuration")) << refusal;
    EXPECT_EQ("0", value("select count(*) from KSN$TABLE where TABLENAME = 'PRODUCT'"));
    EXPECT_EQ("", productOf("Paper"));

    // The trusted import lists the trigger texts and asks; Yes takes it.
    std::string question;
    ASSERT_TRUE(steps.ImportTrusted(question, "trust_asked"));
    EXPECT_NE(std::string::npos, question.find("Trigger text PRODUCT.CALCTEXT: \"\" -> \"new.CODE = upper(new.CODE);\""))
        << question;
    EXPECT_EQ("The import is finished.", steps.LastLine());
    d.Shot(manager, "imported");
    EXPECT_EQ("new.CODE = upper(new.CODE);", value("select CALCTEXT from KSN$TABLE where TABLENAME = 'PRODUCT'"));
    EXPECT_NE("0", value("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$PRODUCT$'"));
    EXPECT_EQ("PRODUCTS ITEM", value("select V.MASTERNAME || ' ' || N.NAME from KSN$TRANSLATE T join KSN$OBJ O on "
                                     "O.ID = T.OBJID join KSN$GROUP G on G.ID = O.ID join KSN$TABLEVIEW V on "
                                     "V.VIEWID = G.VIEWID join KSN$OBJNAME N on N.OBJID = O.GID where "
                                     "T.TITLE = 'Office supplies'"));
    EXPECT_EQ("PAPER-A4 4.20", productOf("Paper"));
    EXPECT_EQ("PEN-BLUE 1.15", productOf("Pens"));
    // Exactly the weights written: a reader following the locale would have
    // taken 2 and 0 out of "2.5" and "0.3".
    const auto weightOf = [&](const char* title) {
        return value("select P.WEIGHT from PRODUCT P join KSN$TRANSLATE T on T.OBJID = P.ID and T.LANGID = 0 "
                     "where T.TITLE = '" + std::string(title) + "'");
    };
    EXPECT_EQ("2.5", weightOf("Paper"));
    EXPECT_EQ("0.3", weightOf("Pens"));

    // The explorer of the second database shows the folder under Goods and
    // its products in the folder's view.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    tree = explorer->findChild<QTreeWidget*>();
    ASSERT_NE(nullptr, tree);
    QTreeWidgetItem* imported = showFolder();
    ASSERT_NE(nullptr, imported) << "the second database shows no folder \"Office supplies\" under Goods";
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualItemRect(imported).center()));
    const auto listed = [&] {
        QTableView* grid = TDriver::Grid(explorer);
        return grid && TDriver::RowShowing(grid, "PAPER-A4") >= 0 && TDriver::RowShowing(grid, "PEN-BLUE") >= 0;
    };
    EXPECT_TRUE(d.WaitUntil(listed, "the folder's products in the explorer's grid"));
    d.Shot(explorer, "explorer_second");
    // The weights, shown with the program's decimal separator.
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_NE(nullptr, grid);
    const QAbstractItemModel* rows = grid->model();
    int weight = -1;
    for (int c = 0; c < rows->columnCount(); ++c)
        if (rows->headerData(c, Qt::Horizontal).toString() == "WEIGHT")
            weight = c;
    ASSERT_NE(-1, weight) << "the explorer's grid shows no column WEIGHT";
    const QString point(QChar(platform::base::DecimalSeparator()));
    for (const auto& [code, shown] : {std::pair{"PAPER-A4", "2" + point + "5"}, {"PEN-BLUE", "0" + point + "3"}}) {
        const int row = TDriver::RowShowing(grid, code);
        ASSERT_LE(0, row) << code;
        EXPECT_EQ(shown.toStdString(), rows->index(row, weight).data().toString().toStdString()) << code;
    }
}

// The table tree's "Export..." alone carries a master with a posting rule
// into a database that never saw the first one: the folder the rule belongs
// to and the store it names come along in the file, and the second
// database's rules window shows the rule with them.
TEST_F(DataManagerTest, AMasterWithAPostingRuleTravelsFromTheTableTree)
{
    TDriver& d = Driver();
    InstallDatabase();
    ConfigureProducts(DatabasePath());
    AddPostingRule(DatabasePath());
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);
    TDataManagerSteps steps(d);
    ASSERT_TRUE(steps.Open(main));
    const std::string file = DataFolder() + "/rules.xml";
    ASSERT_TRUE(steps.OpenFile(DataFolder() + "/rules"));
    ASSERT_TRUE(steps.ExportMaster(main, "PRODUCTS", "table_tree"));
    EXPECT_EQ("Exported the configuration of the table master PRODUCTS.", steps.LastLine());
    ASSERT_TRUE(steps.Save());
    // The folder and the store, each with the system folder it lies in.
    EXPECT_EQ("Saved: DATABASE (1), Tables Tree (1), OBJECT (4), Tables Config (1).", steps.LastLine());
    d.Shot(steps.Window(), "master_saved");
    const std::string saved = ReadFile(file);
    for (const char* part : {"<TABLERULE ", "XSUM=\"%PRICE\"", "TITLE=\"Office supplies\"", "TITLE=\"Main store\""})
        EXPECT_NE(std::string::npos, saved.find(part)) << part << "\n" << saved;

    StopOvm();
    const std::string second = InstallSecondDatabase();
    test::DatabaseExec(second,
                       std::vector<std::string>{ProductTable, "alter table PRODUCT add DEBIT integer, add CREDIT integer"});
    const auto value = [&](const std::string& sql) { return platform::base::Trim(test::DatabaseValue(second, sql)); };
    main = StartOvm();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(steps.Open(main));
    ASSERT_TRUE(steps.OpenFile(file));
    std::string question;
    ASSERT_TRUE(steps.ImportTrusted(question, "trust_asked"));
    EXPECT_NE(std::string::npos, question.find("Posting rule 1 of table PRODUCT")) << question;
    EXPECT_EQ("The import is finished.", steps.LastLine());
    d.Shot(steps.Window(), "imported");
    const char* const title = "(select TITLE from KSN$TRANSLATE where LangID = 0 and ObjID = ";
    EXPECT_EQ("Office supplies|Main store|%PRICE",
              value("select " + std::string(title) + "GID) || '|' || " + title + "ID_OD1) || '|' || XSUM from "
                    "KSN$TableRule where TableName = 'PRODUCT'"));
    EXPECT_EQ("5", value("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$PRODUCT$'"));

    // The rules of the folder for the table, from the table tree's pane of
    // the table: the store stands as the rule's first debit detail.
    ASSERT_NE(nullptr, steps.ShowMaster(main, "PRODUCTS", "table_tree_second"));
    QWidget* designer = d.WaitForWindow("System Designer");
    ASSERT_NE(nullptr, designer);
    QTreeView* tables = TDriver::TreeWithRoot(designer, "Shared Filters");
    ASSERT_NE(nullptr, tables);
    ASSERT_TRUE(d.OpenPath(tables, {"PRODUCTS", "PRODUCT"}).isValid());
    // The pane follows the selected node once the designer's status settles.
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QTabBar* bar : designer->findChildren<QTabBar*>())
                for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
                    if (bar->tabText(i) == "Used by groups")
                        return true;
            return false;
        },
        "the table's pane"));
    ASSERT_TRUE(d.ClickTab(designer, "Used by groups"));
    QTableView* groups = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QTableView* grid : designer->findChildren<QTableView*>())
                if (grid->isVisible() && TDriver::RowShowing(grid, "Office supplies") >= 0)
                    groups = grid;
            return groups != nullptr;
        },
        "the groups that show the table"));
    d.Shot(designer, "used_by_groups");
    ASSERT_TRUE(d.Click(groups->viewport(), TDriver::CellOf(groups, "Office supplies")));
    ASSERT_TRUE(d.ChooseContextMenu(groups->viewport(), TDriver::CellOf(groups, "Office supplies"),
                                    "Transaction rules"));
    QWidget* rules = d.WaitForWindow("Transactions Rules");
    ASSERT_NE(nullptr, rules);
    const auto shows = [&](const QString& text) {
        for (QLineEdit* edit : rules->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->text() == text)
                return true;
        return false;
    };
    EXPECT_TRUE(d.WaitUntil([&] { return shows("Main store") && shows("%PRICE"); }, "the imported rule"));
    d.Shot(rules, "rules_second");
    ASSERT_TRUE(d.ClickButton(rules, "Cancel"));
    EXPECT_TRUE(d.WaitUntilClosed(rules, "the rules window"));
}

} // namespace orv::app::journeys
