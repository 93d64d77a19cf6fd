/*
 * Tests TViewService against the fixture database: saving new and edited views together with their
 * translated titles, reading a view along with the view it links to, and filling the dialog's
 * lists of tables, owner fields, default groups and styles. The helper methods read back raw
 * KSN$TABLEVIEW and KSN$TRANSLATE_SYS rows, or add a style row, so results can be compared as
 * '|'-separated strings in which null shows as <null>. Each test first builds the master with
 * BuildMaster and then constructs the service over the fixture's session.
 */
#include "config/tables/tests/TablesFixture.h"

#include "config/tables/ViewService.h"
#include "platform/base/Exception.h"

namespace orv::config::tables::test {
namespace {

class ViewServiceTest : public TablesTest
{
protected:
    // Returns the first row found for the view, or an empty string when the id has no row. The
    // column order matches the expected strings in SavingNewAndEditedViews.
    std::string ViewRow(int id)
    {
        const std::vector<std::string> rows =
            Rows("select PARENTVIEW, VIEWPOS, MASTERNAME, VIEWNAME, TABLENAME, FIELD_REFOBJ, DEFAULT_GROUP, STYLEID, "
                 "LINKTOVIEW from KSN$TABLEVIEW where VIEWID=" +
                 std::to_string(id));
        return rows.empty() ? std::string() : rows[0];
    }
    // Reads the title in the session's current language, so the check follows whatever language
    // the fixture session uses.
    std::string Title(int id)
    {
        return Scalar("select TITLE from KSN$TRANSLATE_SYS where ID=" + std::to_string(id) +
                      " and LANGID=" + std::to_string(session->Lang().ID()));
    }
    // Takes a fresh id from KSN$GEN_SYSTEM and adds a style of master DOC under that id, which it
    // returns.
    int Style(const std::string& name)
    {
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('DOC', " + std::to_string(id) + ", '" +
             name + "')");
        return id;
    }
};

TEST_F(ViewServiceTest, SavingNewAndEditedViews)
{
    const int root = BuildMaster();
    const int style = Style("Red");
    const std::string s = std::to_string(style);
    // An unlinked view as an import leaves it: style, owner field, default group.
    const int imported = AddView("DOC", root, 2, "Imported");
    Exec("update KSN$TABLEVIEW set TABLENAME='DOCS', FIELD_REFOBJ='ID', DEFAULT_GROUP=0, STYLEID=" + s +
         " where VIEWID=" + std::to_string(imported));
    const int linked = AddView("DOC", root, 0, "Link", root);
    TViewService service(*session);

    struct Case
    {
        const char* name;
        // The first member is IsEdit; for a new view the second one holds root, for an edit it
        // holds the id of the view being edited.
        TViewEdit edit;
        std::string row; // of the saved view
        const char* title;
    } cases[] = {
        {"new view under a view",
         {false, root, false, "DOC", " Sub ", "Sub view", 4, " DOCLINE ", "", 0, -1},
         std::to_string(root) + "|4|DOC|Sub|DOCLINE|<null>|<null>|<null>|0",
         "Sub view"},
        {"edited unlinked view keeps its link columns",
         {true, imported, false, "DOC", "IMP", "Imported again", 5, "VDOCS", "", 0, -1},
         std::to_string(root) + "|5|DOC|IMP|VDOCS|ID|0|" + s + "|0",
         "Imported again"},
        {"edited linked view writes them and no table",
         {true, linked, true, "DOC", "LNK", "Link", 0, "DOCS", " num ", 0, style},
         std::to_string(root) + "|0|DOC|LNK||num|0|" + s + "|" + std::to_string(root),
         "Link"},
        {"linked view without style",
         {true, linked, true, "DOC", "LNK", "Link 2", 1, "", "", 0, -1},
         std::to_string(root) + "|1|DOC|LNK|||0|<null>|" + std::to_string(root),
         "Link 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int translated = 0;
        // The callback receives the id that was saved, and the test checks that it is the same id
        // SaveView returns.
        const int id = service.SaveView(c.edit, [&](int saved) { translated = saved; });
        EXPECT_EQ(id, translated);
        EXPECT_EQ(c.row, ViewRow(id));
        EXPECT_EQ(c.title, Title(id));
        if (!c.edit.IsEdit) {
            // A new view gets a VIEWGUID of 38 characters, the length of a GUID written in braces.
            EXPECT_EQ(38u, Scalar("select VIEWGUID from KSN$TABLEVIEW where VIEWID=" + std::to_string(id)).size());
        }
    }
    // Editing a view id that has no row must throw, and the write transaction must not be left
    // open.
    TViewEdit missing{true, 999999, false, "DOC", "X", "X", 0, "", "", 0, -1};
    EXPECT_THROW(service.SaveView(missing), platform::base::Exception);
    EXPECT_FALSE(session->trWrite->InTransaction());
}

TEST_F(ViewServiceTest, ReadsAViewWithWhatItLinksTo)
{
    const int root = BuildMaster();
    const int linked = AddView("DOC", root, 7, "Link", root);
    Exec("update KSN$TABLEVIEW set FIELD_REFOBJ='NUM' where VIEWID=" + std::to_string(linked));
    TViewService service(*session);
    const TViewData d = service.ReadView(linked);
    EXPECT_EQ(7, d.ViewPos);
    EXPECT_EQ(root, d.LinkToView);
    EXPECT_EQ("NUM", d.FieldRefObj);
    // A view without a style reads back with StyleID -1.
    EXPECT_EQ(-1, d.StyleID);
    // The Link fields describe root, the view it links to: its table, master, name and title as
    // BuildMaster created them.
    EXPECT_EQ("DOCS", d.LinkTable);
    EXPECT_EQ("DOC", d.LinkMaster);
    EXPECT_EQ("DOC", d.LinkName);
    EXPECT_EQ("Documents", d.LinkTitle);
    EXPECT_THROW(service.ReadView(999999), platform::base::Exception);
}

TEST_F(ViewServiceTest, ListsOfTheDialog)
{
    const int root = BuildMaster();
    TViewService service(*session);
    // The master's tables, then the view tables of its main table.
    EXPECT_EQ((std::vector<std::string>{"DOCLINE", "DOCS", "VDOCS"}), service.TableChoices("DOC"));
    // Only a child table in the master's tree has an owner field. The main table DOCS and an empty
    // table name both give an empty string.
    EXPECT_EQ("ID", service.OwnerFieldFromTree("DOC", "DOCLINE"));
    EXPECT_EQ("", service.OwnerFieldFromTree("DOC", "DOCS"));
    EXPECT_EQ("", service.OwnerFieldFromTree("DOC", ""));
    // A folder shown by the source table's view is offered for its view table.
    const int folder = ScalarInt("select gen_id(gen_obj, 1) from rdb$database");
    // FG 1 makes the object a folder, and pointing its KSN$GROUP row at root places it in the
    // source table's view.
    Exec("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(folder) + ", 1, 0, 0, 'Papers')");
    Exec("update KSN$GROUP set VIEWID=" + std::to_string(root) + " where ID=" + std::to_string(folder));
    // A shortcut to it in the same view is no folder of its own.
    const int shortcut = ScalarInt("select gen_id(gen_obj, 1) from rdb$database");
    Exec("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(shortcut) + ", 1, " +
         std::to_string(folder) + ", 0, 'Papers link')");
    Exec("update KSN$GROUP set VIEWID=" + std::to_string(root) + " where ID=" + std::to_string(shortcut));
    // Confirms the shortcut has a KSN$GROUP row, so the update above really moved it into the same
    // view.
    ASSERT_EQ(1, ScalarInt("select count(*) from KSN$GROUP where ID=" + std::to_string(shortcut)));
    // The first entry has id 0. The folder follows, labelled "id, title", and the shortcut is not
    // listed.
    const core::TNameIdList groups = service.DefaultGroups("VDOCS");
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(0, groups[0].second);
    EXPECT_EQ(folder, groups[1].second);
    EXPECT_EQ(std::to_string(folder) + ", Papers", groups[1].first);
    // Styles lists the master's styles as name and id pairs; only "Red" exists here.
    Style("Red");
    ASSERT_EQ(1u, service.Styles("DOC").size());
    EXPECT_EQ("Red", service.Styles("DOC")[0].first);
}

} // namespace
} // namespace orv::config::tables::test
