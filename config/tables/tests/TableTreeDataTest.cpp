/*
 * Tests `TTableTreeData` against rows that the `TablesTest` helpers write through the session.
 * Each test first builds a master, views, filters or repository classes, then constructs
 * `TTableTreeData` over the session and compares its query results with the expected names, texts,
 * image indexes or class lists.
 */
#include "config/tables/tests/TablesFixture.h"

#include "config/tables/TableTreeData.h"
#include "core/Tdm.h"
#include "platform/base/Text.h"
#include "repository/IBaseRPSLoader.h"

#include <algorithm>

namespace orv::config::tables::test {
namespace {

// Keeps each row's display text in order, so a whole tree level is checked with one vector
// comparison.
std::vector<std::string> Texts(const std::vector<TViewRow>& rows)
{
    std::vector<std::string> out;
    for (const TViewRow& r : rows)
        out.push_back(r.Text());
    return out;
}

std::vector<std::string> Names(const std::vector<TTableRow>& rows)
{
    std::vector<std::string> out;
    for (const TTableRow& r : rows)
        out.push_back(r.Name);
    return out;
}

using TableTreeDataTest = TablesTest;

TEST_F(TableTreeDataTest, MastersExpandToTablesViewsAndFilters)
{
    const int root = BuildMaster();
    // The view gets position 3, which is why its text reads "3, Sales" below.
    const int sales = AddView("DOC", root, 3, "Sales");
    AddView("DOC", root, 0, "Archive");
    // The last argument links this view to root, so the row is expected to carry `LinkToView ==
    // root` and no children.
    AddView("DOC", sales, 0, "Linked", root);
    AddFilter("DOCS", "Open documents");
    // With an empty table name the filter belongs to no table and is listed only by
    // `SharedFilters`.
    AddFilter("", "Shared one");
    TTableTreeData data(*session);

    const std::vector<TMasterRow> masters = data.Masters();
    EXPECT_TRUE(std::any_of(masters.begin(), masters.end(), [](const TMasterRow& m) { return m.Name == "DOC"; }));
    EXPECT_EQ((std::vector<std::string>{"DOCS"}), Names(data.MasterTables("DOC")));
    const std::vector<TViewRow> roots = data.RootViews("DOC");
    // Three views were added, but only root has no parent view; Archive and Sales hang under root,
    // and Linked under Sales.
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ("Documents", roots[0].Text());
    EXPECT_TRUE(roots[0].HasChildren);
    // Position 0 shows the title alone, others "pos, title", at every level.
    EXPECT_EQ((std::vector<std::string>{"Archive", "3, Sales"}), Texts(data.SubViews(root)));
    const std::vector<TViewRow> linked = data.SubViews(sales);
    ASSERT_EQ(1u, linked.size());
    EXPECT_EQ(root, linked[0].LinkToView);
    EXPECT_FALSE(linked[0].HasChildren);

    EXPECT_EQ((std::vector<std::string>{"DOCLINE"}), Names(data.DetailTables("DOCS")));
    EXPECT_EQ((std::vector<std::string>{"VDOCS"}), Names(data.ViewTables("DOCS")));
    ASSERT_EQ(1u, data.TableFilters("DOCS").size());
    EXPECT_EQ("Open documents", data.TableFilters("DOCS")[0].Title);
    ASSERT_EQ(1u, data.SharedFilters().size());
    EXPECT_EQ("Shared one", data.SharedFilters()[0].Title);
}

TEST_F(TableTreeDataTest, TableImagesFollowTheirFlags)
{
    BuildMaster();
    TTableTreeData data(*session);
    struct Case
    {
        const char* table;
        int image;
    } cases[] = {
        {"LOOSE", 3},    // not registered, whatever else is set
        {"DOCS", 4},     // a master's main table
        {"DOCLINE", 2},  // has parent tables
        {"VDOCS", 36},   // a registered view that is no master's main table
        {"DOCSERV", 5},  // registered, nothing else
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The image index is derived only from the flags that `TableFlags` returns for the table.
        EXPECT_EQ(c.image, core::Tdm::ObjectImageIndex(data.TableFlags(c.table)));
    }
}

TEST_F(TableTreeDataTest, ClassListsHoldTheDescendantsOfEachModesClass)
{
    {
        // The loader lives only in this block, so the classes are committed before
        // `TTableTreeData` reads them.
        repository::TIBaseRPSLoader store(session->DB.get());
        std::shared_ptr<repository::IDesignClassLoader> rps = store.OpenRepository("MAIN");
        for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{
                 {"RepDocs", "Report"}, {"RepLines", "RepDocs"}, {"EditDoc", "SysFrameEdit"}, {"Other", "Object"}})
            rps->CreateClass(name, parent);
        store.Commit();
    }
    TTableTreeData data(*session);
    const TClassLists lists = data.ClassLists();
    // Five modes have a list, and 'I' is not among them; 'G' is present but has no classes.
    EXPECT_EQ(5u, lists.size());
    EXPECT_EQ(0u, lists.count('I'));
    // RepLines counts for 'P' through RepDocs, which descends from Report. Names are upper-cased,
    // so their stored case does not matter, and each ends with "\r\n".
    EXPECT_EQ("REPDOCS\r\nREPLINES\r\n", platform::base::UpperCase(lists.at('P')));
    EXPECT_EQ("EDITDOC\r\n", platform::base::UpperCase(lists.at('E')));
    EXPECT_EQ("", lists.at('G'));
}

} // namespace
} // namespace orv::config::tables::test
