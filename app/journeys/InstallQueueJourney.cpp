// A start whose queued data file the database partly refuses: the person
// is told which file and how many objects, sees the data manager's log,
// and the file leaves the queue but stays in the DataBase folder.
#include "app/journeys/JourneyTest.h"

#include "app/tests/OvmTestSupport.h"
#include "config/TDataManager.h"
#include "config/datamanager/DataManagerScript.h"
#include "config/datamanager/TfmDataMan.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"

#include <QPlainTextEdit>
#include <QWidget>

namespace orv::app::journeys {

// Builds a folder whose items live in a table of their own, exports it to a data file, queues a
// copy with one over-long value for install at the next start, then restarts and checks the
// warning, the data manager's log, the emptied queue and the untouched row.
TEST_F(JourneyTest, AQueuedFileWithRefusedObjectsIsToldAndLeavesTheQueue)
{
    TDriver& d = Driver();
    InstallDatabase();
    const std::string db = DatabasePath();
    // QITEMS is registered as a table and given the view 9910, which the folder takes below, so
    // that the folder's items are read from and written to QITEMS.
    test::DatabaseExec(db, {"create table QITEMS (ID integer not null, GID integer, NAME varchar(40))",
                            "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('QITEMS', 'ID', 'GID')",
                            "insert into KSN$TableMaster (NAME, TableName) values ('QGOODS', 'QITEMS')",
                            "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
                            "(9910, 0, 'QGOODS', 'QITEMS', '{qgoods}')"});
    // Takes the next id from gen_obj, inserts the object under parent (FG 1 for a folder, 0 for an
    // item), sets its title through KSN$UPDATE_TRANSLATE and returns the id as an int.
    const auto newObject = [&](int parent, bool folder, const std::string& title) {
        const std::string id = Value("select gen_id(gen_obj, 1) from RDB$DATABASE");
        test::DatabaseExec(db, {"insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + id + ", " +
                                    (folder ? "1" : "0") + ", 0, " + std::to_string(parent) + ")",
                                "execute procedure KSN$UPDATE_TRANSLATE " + id + ", 0, '" + title + "'"});
        return std::stoi(id);
    };
    const int folder = newObject(0, true, "Goods");
    const int item = newObject(folder, false, "Apple");
    // Apple's QITEMS row gets NAME 'a', the text the refused copy replaces.
    test::DatabaseExec(db, {"update KSN$GROUP set ViewID = 9910 where ID = " + std::to_string(folder),
                            "insert into QITEMS (ID, GID, NAME) values (" + std::to_string(item) + ", " +
                                std::to_string(folder) + ", 'a')"});
    // The export below runs inside a started program; it is stopped again once the queue entry is
    // written, so that the next start finds the entry.
    ASSERT_NE(nullptr, StartOvm());
    // The folder as a data file, and a copy whose item's name is longer
    // than its column holds; the item here is older than the files'.
    const std::string wholePath = DataFolder() + "/DataBase/whole.xml";
    {
        // The export goes into the file opened first, and Save writes it there before CloseFile.
        config::TfmDataMan& window = config::DataManagerForm();
        window.OpenFile(platform::base::FromUtf8(wholePath));
        window.Manager().ExportData(folder);
        window.Save();
        window.CloseFile();
    }
    std::string refused = platform::base::ReadFileToString(wholePath);
    const std::string name = "NAME=\"a\"";
    ASSERT_NE(std::string::npos, refused.find(name));
    // 50 characters against the varchar(40) column: the database refuses that one object when the
    // copy is imported.
    refused.replace(refused.find(name), name.size(), "NAME=\"" + std::string(50, 'x') + "\"");
    platform::base::WriteStringToFile(DataFolder() + "/DataBase/refused.xml", refused);
    // The KSN$VAR row named Install_XML_Data queues refused.xml to be installed at the next start.
    test::DatabaseExec(db, {"update KSN$OBJ set USDATE = '2020-01-01' where ID = " + std::to_string(item),
                            "insert into KSN$VAR (OwnerID, KeyID, VarName, xType, Number, xData) values (0, 0, "
                            "'Install_XML_Data', 'C', 1, 'refused.xml')"});
    StopOvm();

    std::string told;
    // Registered before the start, since the warning comes while StartOvm has not yet come back.
    d.WhenShown("Warning", [&](QWidget& box) {
        told = TDriver::Text(&box).toStdString();
        d.Shot(&box, "refused_objects");
        d.ClickButton(&box, "OK");
    });
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);
    // No answers pending means the Warning box was shown and answered.
    EXPECT_EQ(0, d.PendingAnswers()) << "the start told nothing of the refused objects";
    EXPECT_NE(std::string::npos, told.find("refused.xml\" was imported without 1 object(s)")) << told;
    EXPECT_NE(std::string::npos, told.find("can be imported again from the data manager once mended")) << told;
    // The data manager's log names the object and why.
    QWidget* manager = d.WaitForWindow("Data Manager");
    ASSERT_NE(nullptr, manager);
    d.Shot(manager, "data_manager_log");
    auto* log = manager->findChild<QPlainTextEdit*>();
    ASSERT_NE(nullptr, log);
    const std::string logText = TDriver::Text(log).toStdString();
    EXPECT_NE(std::string::npos, logText.find("table QITEMS, column NAME")) << logText;
    // No Install_XML_Data rows remain, yet the file stays on disk and QITEMS keeps 'a': the
    // refused object was not written.
    EXPECT_EQ("", Value("select list(xData) from KSN$VAR where VarName = 'Install_XML_Data'"));
    EXPECT_TRUE(platform::base::FileExists(DataFolder() + "/DataBase/refused.xml"));
    EXPECT_EQ("a", Value("select NAME from QITEMS"));
    // A null window takes the whole screen.
    d.Shot(nullptr, "started");
}

} // namespace orv::app::journeys
