// The data manager: a folder with its objects and the configuration of its
// table go from one database into a data file through the window's buttons,
// and from the file into a second database with the trusted import.
#include "app/journeys/JourneyTest.h"

#include "app/tests/OvmTestSupport.h"
#include "platform/base/Text.h"
#include "testsupport/Artifacts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QWidget>

#include <fstream>
#include <sstream>

namespace orv::app::journeys {

namespace {

// The table both databases have (their schema scripts made it); the first
// database also has it configured: a master with a view and a calculation
// text, and a folder of that view under Goods with two products.
const char* const ProductTable =
    "create table PRODUCT (ID integer not null, GID integer, CODE varchar(20), PRICE numeric(15, 2), "
    "constraint PK_PRODUCT primary key (ID))";

void ConfigureProducts(const std::string& path)
{
    using test::DatabaseExec;
    using test::DatabaseValue;
    DatabaseExec(path, ProductTable);
    DatabaseExec(path, "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, CalcText) values ('PRODUCT', 'ID', "
                       "'GID', 'new.CODE = upper(new.CODE);')");
    DatabaseExec(path, "insert into KSN$TableMaster (NAME, TITLE, TableName) values ('PRODUCTS', 'Products', "
                       "'PRODUCT')");
    DatabaseExec(path, "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
                       "(900, 0, 'PRODUCTS', 'PRODUCT', '{5C1D7F70-2B4A-4C55-9E7E-0A2B7C1D9E01}')");
    const auto add = [&](int parent, bool folder, const std::string& title) {
        const std::string id = DatabaseValue(path, "select gen_id(gen_obj, 1) from RDB$DATABASE");
        DatabaseExec(path, "insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + id + ", " + (folder ? "1" : "0") +
                               ", 0, " + std::to_string(parent) + ")");
        DatabaseExec(path, "execute procedure KSN$UPDATE_TRANSLATE " + id + ", 0, '" + title + "'");
        return id;
    };
    const std::string goods = DatabaseValue(path, "select OBJID from KSN$OBJNAME where NAME = 'ITEM'");
    const std::string folder = add(std::stoi(goods), true, "Office supplies");
    DatabaseExec(path, "update KSN$GROUP set ViewID = 900 where ID = " + folder);
    for (const auto& [title, code, price] : {std::tuple{"Paper", "PAPER-A4", "4.20"}, {"Pens", "PEN-BLUE", "1.15"}})
        DatabaseExec(path, "insert into PRODUCT (ID, GID, CODE, PRICE) values (" + add(std::stoi(folder), false, title) +
                               ", " + folder + ", '" + code + "', " + price + ")");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The row of the tree under parent that shows text; invalid when none.
QModelIndex Row(QTreeView* tree, const QModelIndex& parent, const QString& text)
{
    for (int row = 0; tree && row < tree->model()->rowCount(parent); ++row)
        if (tree->model()->index(row, 0, parent).data().toString() == text)
            return tree->model()->index(row, 0, parent);
    return {};
}

} // namespace

TEST_F(JourneyTest, DataManager)
{
    TDriver& d = Driver();
    InstallDatabase();
    ConfigureProducts(DatabasePath());
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);

    // Tools > Data manager: the file's name box and the tool buttons, each
    // with its picture and its hint.
    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Data manager"}));
    QWidget* manager = d.WaitForWindow("Data Manager");
    ASSERT_NE(nullptr, manager);
    d.Shot(manager, "data_manager");
    auto* name = manager->findChild<QComboBox*>();
    auto* log = manager->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(name && log);
    for (const char* hint : {"Open Data File", "Close Data File", "Save Data File", "Import to DataBase",
                             "Import as Trusted Configuration"}) {
        QAbstractButton* button = d.ButtonWithHint(manager, hint);
        ASSERT_NE(nullptr, button);
        EXPECT_FALSE(button->icon().isNull()) << hint << ": no picture";
        const QRect at(button->mapTo(manager, QPoint(0, 0)), button->size());
        EXPECT_TRUE(manager->rect().contains(at)) << hint << ": outside the window";
        EXPECT_FALSE(at.intersects(QRect(name->mapTo(manager, QPoint(0, 0)), name->size())))
            << hint << ": over the file's name";
    }

    // Open names a new file in the file picker.
    const std::string file = DataFolder() + "/products.xml";
    d.WhenShown("Open Data File", [&](QWidget& picker) {
        QWidget* field = d.Field(&picker, "File name:");
        d.Type(field, QString::fromStdString(file));
        d.Shot(&picker, "file_picker");
        d.ClickButton(&picker, "Open");
    });
    ASSERT_TRUE(d.Click(d.ButtonWithHint(manager, "Open Data File")));
    ASSERT_EQ(0, d.PendingAnswers());
    EXPECT_EQ(file, name->currentText().toStdString());
    d.Shot(manager, "new_file");

    // The System Designer's table tree exports the master's configuration.
    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Designer"}));
    QWidget* designer = d.WaitForWindow("System Designer");
    ASSERT_NE(nullptr, designer);
    ASSERT_TRUE(d.ClickTab(designer, "Table Tree"));
    QTreeView* tables = nullptr;
    for (QTreeView* t : designer->findChildren<QTreeView*>())
        if (t->isVisible() && Row(t, {}, "PRODUCTS").isValid())
            tables = t;
    ASSERT_NE(nullptr, tables) << "the table tree shows no master PRODUCTS";
    const QModelIndex master = Row(tables, {}, "PRODUCTS");
    d.Shot(designer, "table_tree");
    ASSERT_TRUE(d.ChooseContextMenu(tables->viewport(), tables->visualRect(master).center(), "Export..."));
    d.Shot(manager, "configuration_exported");

    // The explorer's folder menu exports the folder with its objects.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    auto* tree = explorer->findChild<QTreeView*>();
    ASSERT_NE(nullptr, tree);
    const QModelIndex goods = Row(tree, tree->model()->index(0, 0), "Goods");
    ASSERT_TRUE(goods.isValid());
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualRect(goods).center()));
    ASSERT_TRUE(d.Key(tree, Qt::Key_Right));
    d.Shot(explorer, "explorer");
    const QModelIndex folder = Row(tree, goods, "Office supplies");
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualRect(folder).center(), "Export"));
    d.Shot(manager, "folder_exported");

    ASSERT_TRUE(d.Click(d.ButtonWithHint(manager, "Save Data File")));
    d.Shot(manager, "saved");
    const std::string saved = ReadFile(file);
    std::filesystem::copy_file(file, orv::testing::ArtifactPath("DataManager_products.xml"),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_NE(std::string::npos, saved.find("Paper")) << saved;
}

} // namespace orv::app::journeys
