/*
 * Checks how TSharedConf::LoadViews builds view configurations from the rows of the PARTS master:
 * which views a folder or an object gets, which classes each view lists, where default classes
 * stand in, and what a reload keeps. Each test first inserts its views, classes and folders
 * through NewView, NewClass and NewObject, then calls Start(), and only then loads. Classes
 * flattens a view's class list into strings, so a whole list compares in one assertion.
 */
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"
#include "objects/tests/ObjectsFixture.h"

#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::objects;

namespace {

// Shared setup: a PARTS master with one table style, 9001 named 'Short', and a folder whose ViewID
// points at mainView, so every test starts with one folder that has a view.
class ViewConfigurationTest : public test::ObjectsTest
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
        Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('PARTS', 9001, 'Short')");
        mainView = NewView(0, "Parts view");
        folder = NewObject(0, true, "Parts");
        // Ties the folder to mainView; without this update LoadViews(folder) would take the
        // default-view path shown at the end of the first test.
        Exec("update KSN$GROUP set ViewID = " + std::to_string(mainView) + " where ID = " + std::to_string(folder));
    }

    int NewView(int parent, const std::string& title, int linkTo = 0)
    {
        // Ids come from the system generator and double as ViewPos, so views sort in the order
        // they were created.
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, LinkToView, ViewGUID, ViewPos) values (" +
             std::to_string(id) + ", " + std::to_string(parent) + ", 'PARTS', " + std::to_string(linkTo) + ", " + Guid + ", " +
             std::to_string(id) + ")");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW', " +
             std::to_string(id) + ", 0, '" + title + "')");
        return id;
    }
    int NewClass(int view, char mode, const std::string& title, const std::string& className, int style = 0)
    {
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID, STYLEID) values (" +
             std::to_string(id) + ", " + std::to_string(view) + ", " + std::to_string(id) + ", '" +
             std::string(1, mode) + "', " + Guid + ", " + (style ? std::to_string(style) : "null") + ")");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', " + (className.empty() ? "null" : "'" + className + "'") +
             ")");
        return id;
    }
    // Each class of a view as "mode:class:title", defaults marked with "*".
    static std::vector<std::string> Classes(const TViewConfiguration& v)
    {
        std::vector<std::string> out;
        for (int i = 0; i < v.Count(); ++i) {
            const TClassConfiguration* c = v.Items(i);
            // A ViewClassID of -1 marks a default class, shown with a leading "*"; a zero
            // ClassMode is shown as '-'.
            out.push_back(std::string(c->ViewClassID == -1 ? "*" : "") + (c->ClassMode ? c->ClassMode : '-') + ":" +
                          c->ClassName + ":" + c->Title);
        }
        return out;
    }

    // An SQL expression pasted into the inserts, so the database makes a fresh braced GUID for
    // each row.
    static constexpr const char* Guid = "'{' || uuid_to_char(gen_uuid()) || '}'";
    int mainView = 0;
    int folder = 0;
};

using Lines = std::vector<std::string>;

TEST_F(ViewConfigurationTest, FolderViewsGetTheirClassesAndDefaults)
{
    NewClass(mainView, 'G', "List", "MyGrid");
    NewClass(mainView, 'E', "Card", "");
    NewClass(mainView, 'A', "", "MyActions");
    const int other = NewObject(0, true, "No view");
    // Clears the ViewID of the second folder so it has no view of its own.
    Exec("update KSN$GROUP set ViewID = null where ID = " + std::to_string(other));
    Start();

    TSharedConf conf;
    conf.LoadViews(folder);
    ASSERT_EQ(1u, conf.Views.size());
    const TViewConfiguration& v = *conf.Views[0];
    EXPECT_EQ(mainView, v.ViewID);
    EXPECT_EQ(mainView, v.RealViewID);
    EXPECT_EQ("Parts view", v.Title);
    EXPECT_EQ(folder, conf.ViewGroupID) << "a folder shows its own content, not its parent's";
    // The tested view already has a 'G' and an 'E' class, so no default is added; the 'E' class
    // without a class name still gets SysFrameEdit.
    EXPECT_EQ((Lines{"G:MyGrid:List", "E:SysFrameEdit:Card", "A:MyActions:"}), Classes(v));
    EXPECT_FALSE(session->qeRead->Open());

    // A folder without a view shows the default object view with default classes.
    conf.LoadViews(other);
    ASSERT_EQ(1u, conf.Views.size());
    EXPECT_EQ(0, conf.Views[0]->ViewID);
    EXPECT_EQ("", conf.Views[0]->TableName);
    // With no view, both grid and edit classes are defaults, marked "*".
    EXPECT_EQ((Lines{"*G:SysFrameObject:", "*E:SysFrameEdit:"}), Classes(*conf.Views[0]));
}

TEST_F(ViewConfigurationTest, ReloadKeepsClassesConfiguredInBoth)
{
    const int grid = NewClass(mainView, 'G', "List", "MyGrid");
    const int edit = NewClass(mainView, 'E', "Card", "MyEdit");
    const int second = NewObject(0, true, "Parts 2");
    Exec("update KSN$GROUP set ViewID = " + std::to_string(mainView) + " where ID = " + std::to_string(second));
    Start();

    TSharedConf conf;
    conf.LoadViews(folder);
    TViewConfiguration* view = conf.Views[0].get();
    TClassConfiguration* gridConf = view->FindClass(grid);
    ASSERT_NE(nullptr, gridConf);
    // Set so the test can check that the current class survives the reload below.
    view->CurrentClass = gridConf;

    conf.LoadViews(folder); // the same id: nothing read
    EXPECT_EQ(view, conf.Views[0].get());

    // The edit class goes away before the other folder is opened.
    Exec("delete from KSN$TABLEVIEW_CLASS where ID = " + std::to_string(edit));
    // Runs the session's commit timer handler before the other folder is loaded.
    session->tmCommitTimer();
    conf.LoadViews(second);
    ASSERT_EQ(1u, conf.Views.size());
    EXPECT_EQ(view, conf.Views[0].get()) << "the view is kept";
    EXPECT_EQ(gridConf, view->FindClass(grid)) << "its class configuration too";
    EXPECT_EQ(gridConf, view->CurrentClass);
    // The deleted edit class is replaced by a default 'E' class, while the grid's configuration
    // object stays the same.
    EXPECT_EQ((Lines{"G:MyGrid:List", "*E:SysFrameEdit:"}), Classes(*view));
    ASSERT_EQ(1u, conf.Trash.size());
    EXPECT_EQ(edit, conf.Trash[0]->ViewClassID);
    // The removed class configuration is moved to Trash and detached from its view.
    EXPECT_EQ(nullptr, conf.Trash[0]->View);

    conf.ReleaseOrphanFrames();
    EXPECT_TRUE(conf.Trash.empty());
}

TEST_F(ViewConfigurationTest, StyledClassesApplyOnlyToTheirStyle)
{
    NewClass(mainView, 'G', "All styles", "MyGrid");
    NewClass(mainView, 'G', "Short only", "ShortGrid", 9001);
    const int styled = NewObject(0, true, "Styled");
    Exec("update KSN$GROUP set ViewID = " + std::to_string(mainView) + ", STYLEID = 9001 where ID = " +
         std::to_string(styled));
    Start();

    TSharedConf conf;
    conf.LoadViews(folder);
    // The plain folder has no style, so the class limited to style 9001 is left out.
    EXPECT_EQ((Lines{"G:MyGrid:All styles", "*E:SysFrameEdit:"}), Classes(*conf.Views[0]));
    conf.LoadViews(styled);
    EXPECT_EQ(9001, conf.Views[0]->StyleID);
    // The kept view appends what is new to it.
    EXPECT_EQ((Lines{"G:MyGrid:All styles", "*E:SysFrameEdit:", "G:ShortGrid:Short only"}),
              Classes(*conf.Views[0]));
}

TEST_F(ViewConfigurationTest, EditViewsComeFromTheChildViews)
{
    const int card = NewView(mainView, "Card view");
    // Links to the card view, so the test expects its RealViewID and its classes to be those of
    // the card.
    const int linked = NewView(mainView, "Linked view", card);
    NewClass(card, 'E', "Main", "MyEdit");
    const int object = NewObject(folder, false, "Bolt");
    Start();

    TSharedConf conf;
    // For an object, the test expects the child views of EditViewID to be loaded; EditStyleID
    // reaches only the view that is not linked.
    conf.EditViewID = mainView;
    conf.EditStyleID = 9001;
    conf.LoadViews(object);
    ASSERT_EQ(2u, conf.Views.size());
    EXPECT_EQ(object, conf.ViewGroupID);
    const struct
    {
        int viewID, realViewID, styleID;
        const char* title;
    } want[] = {{card, card, 9001, "Card view"}, {linked, card, 0, "Linked view"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(want[i].title);
        EXPECT_EQ(want[i].viewID, conf.Views[i]->ViewID);
        EXPECT_EQ(want[i].realViewID, conf.Views[i]->RealViewID);
        EXPECT_EQ(want[i].styleID, conf.Views[i]->StyleID);
        EXPECT_EQ(want[i].title, conf.Views[i]->Title);
        // Each view lists the card's edit class, followed by a default grid class.
        EXPECT_EQ((Lines{"E:MyEdit:Main", "*G:SysFrameObject:"}), Classes(*conf.Views[i]));
    }

    TSharedConf empty;
    // card has no child views, so LoadViews is expected to throw "Nothing to open.".
    empty.EditViewID = card; // no child views
    try {
        empty.LoadViews(object);
        FAIL();
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("Nothing to open.", e.what());
    }
    try {
        conf.ViewByID(12345);
        FAIL();
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("View not found. (12345)", e.what());
    }
}

} // namespace
