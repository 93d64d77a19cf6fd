// What the entry list and the balance detail show in their columns, read
// from the drawn grid: every value whole, every title once, no column that
// nothing fills.

#include "accounting/LedgerService.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfmTransactions.h"

#include "accounting/tests/AccountingWindowsFixture.h"

#include "platform/base/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "testsupport/WidgetShot.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

class ListColumnsTest : public test::AccountingWindowsFixture
{
protected:
    void SetUp() override
    {
        AccountingWindowsFixture::SetUp();
        // Title and date on every level, as for an account made new.
        TLedgerSession s(Db());
        s.Exec("update ACCOUNT set LevelFields = null");
        s.Commit();
    }
    // An entry of the document: A3 with a full path on the debit side.
    void Post(double date, int o1, int o2, int o3, double sum)
    {
        TEntry e;
        e.doc = doc;
        e.date = date;
        e.dr = {Account(3), {o1, o2, o3}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        TLedgerService(*session->DB).SaveEntry(e);
    }

    // The column titles as the header draws them.
    static std::vector<std::string> Titles(const platform::grid::TDBGrid& grid)
    {
        std::vector<std::string> titles;
        QAbstractItemModel* m = grid.View()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            titles.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
        return titles;
    }
    // Cells and titles that need more room than their column has.
    static std::vector<std::string> Cut(const platform::grid::TDBGrid& grid)
    {
        std::vector<std::string> cut;
        QTableView* view = grid.View();
        QAbstractItemModel* m = view->model();
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.font = view->font();
        for (int c = 0; c < m->columnCount(); ++c) {
            const int width = view->columnWidth(c);
            if (view->horizontalHeader()->sectionSizeHint(c) > width)
                cut.push_back("title " + m->headerData(c, Qt::Horizontal).toString().toStdString());
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex i = m->index(r, c);
                if (view->itemDelegate()->sizeHint(option, i).width() > width)
                    cut.push_back(m->data(i).toString().toStdString());
            }
        }
        return cut;
    }
};

TEST_F(ListColumnsTest, EntryListShowsDatesNamesAndAmountsWhole)
{
    Post(DayOf(2026, 12, 14), Obj(1, 0), Obj(2, 0), Obj(3, 0), 1234567.5);
    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
    ASSERT_FALSE(list->tb->IsEmpty());
    const std::vector<std::string> titles = Titles(*list->Grid);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ("Date", titles.front());
    EXPECT_EQ("14.12.2026", list->Grid->View()->model()->index(0, 0).data().toString().toStdString());
    for (int c = 0; c < list->Grid->VisibleColumnCount(); ++c)
        EXPECT_NE(list->Grid->VisibleColumn(c)->FieldName(), titles[static_cast<size_t>(c)]) << "a raw field name";
    EXPECT_EQ(std::vector<std::string>{}, Cut(*list->Grid));
    EXPECT_TRUE(orv::testing::SaveShot(list->Widget(), "transaction-list-columns.png"));
}

// The date and the outer path show whenever the statement has them, the
// outer path's two columns both titled "Detail"; every other title once.
TEST_F(ListColumnsTest, BalanceDetailShowsTheColumnsOfItsStatement)
{
    Post(DayOf(2026, 5, 12), Obj(1, 0), Obj(2, 0), Obj(3, 0), 100);
    const double may = DayOf(2026, 5, 20);
    auto visible = [](TfmDetail* w, const char* field) {
        platform::data::TField* f = w->AccDetail->tb->FindField(field);
        return f && f->Visible();
    };
    auto titledOnce = [](const std::vector<std::string>& titles) {
        std::map<std::string, int> seen;
        for (const std::string& t : titles) {
            if (t != "Detail") {
                EXPECT_EQ(1, ++seen[t]) << "title twice: " << t;
            }
        }
    };
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        TfmDetail* w = TfmDetail::ShowObjectDetail(nullptr, chart.ledger, Obj(level, 0), may);
        ASSERT_EQ(1, w->AccDetail->tb->RecordCount());
        EXPECT_TRUE(visible(w, "TITLE2"));
        EXPECT_TRUE(visible(w, "TITLE3"));
        EXPECT_EQ("Detail", w->AccDetail->tb->FieldByName("TITLE3").DisplayLabel());
        titledOnce(Titles(*w->AccDetail->Grid));
        if (level == 3) {
            EXPECT_EQ("Goods 0", w->AccDetail->tb->FieldByName("TITLE3").AsString());
            EXPECT_TRUE(orv::testing::SaveShot(w->Widget(), "balance-detail-object.png"));
        }
        w->Close();
    }

    // Account mode: "Show Date" gives a Date column, dated objects or not.
    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, may);
    ASSERT_TRUE(w->AccDetail->Query.ShowDate);
    EXPECT_TRUE(visible(w, "OBJ_DATE"));
    EXPECT_TRUE(visible(w, "TITLE"));
    {
        TLedgerSession s(Db());
        s.Exec("update KSN$OBJ set xDate = ? where ID = ?", {Day(DayOf(2026, 5, 2)), Int(Obj(1, 0))});
        s.Commit();
    }
    w->AccDetail->RefreshData();
    const std::vector<std::string> titles = Titles(*w->AccDetail->Grid);
    titledOnce(titles);
    EXPECT_EQ("Date", titles.front());
    EXPECT_EQ("02.05.2026", w->AccDetail->Grid->View()->model()->index(0, 0).data().toString().toStdString());
    EXPECT_EQ(std::vector<std::string>{}, Cut(*w->AccDetail->Grid));
    EXPECT_TRUE(orv::testing::SaveShot(w->Widget(), "balance-detail-account.png"));
}

} // namespace
} // namespace orv::accounting
