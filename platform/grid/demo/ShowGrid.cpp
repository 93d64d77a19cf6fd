// Saves a picture of a data grid over a small table: the indicator column, a
// pick-list cell with its list open and a footer. Usage: grid_showcase [file.png]

#include "platform/data/DataSource.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/grid/DBGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include <cstdio>
#include <cstdlib>

using namespace orv::platform;

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform the caller already set; otherwise the offscreen
    // platform lets the picture be made without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const char* out = argc > 1 ? argv[1] : "grid.png";

    // The database file lives in the temporary folder for the length of the run.
    db::test::TTempFolder folder;
    db::TIBDatabase database;
    db::test::CreateTestDatabase(database, folder.File("show.fdb"));
    // Each statement runs and commits in its own transaction, so later statements and the data set
    // see it.
    auto exec = [&](const std::string& sql) {
        db::TIBTransaction t(&database);
        db::TIBSQL q(&database, &t);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        t.StartTransaction();
        q.ExecQuery();
        t.Commit();
    };
    exec("create table GOODS (ID integer not null primary key, NAME varchar(30), GRP integer, "
         "PRICE numeric(18,2), ACTIVE smallint)");
    const char* names[] = {"Bolt M6", "Nut M6", "Washer 6", "Screw 4x20", "Hinge", "Bracket", "Dowel"};
    for (int i = 0; i < 7; ++i)
        exec("insert into GOODS values (" + std::to_string(i + 1) + ", '" + names[i] + "', " +
             std::to_string(i % 3 + 1) + ", " + std::to_string((i + 1) * 2.5) + ", " + std::to_string(i % 2) + ")");

    db::TIBTransaction tr(&database);
    data::TIBDataSet ds;
    ds.SetDatabase(&database);
    ds.SetTransaction(&tr);
    ds.SelectSQL().SetText("select ID, NAME, GRP, PRICE, ACTIVE from GOODS order by ID");
    ds.ModifySQL().SetText("update GOODS set NAME = :NAME, GRP = :GRP, PRICE = :PRICE, ACTIVE = :ACTIVE "
                           "where ID = :OLD_ID");
    data::TDataSource source;
    source.SetDataSet(&ds);

    grid::TDBGrid g(nullptr);
    auto column = [&](const char* field, const char* caption, int width) {
        grid::TColumn* c = g.Columns()->Add();
        c->SetFieldName(field);
        c->SetCaption(caption);
        c->SetWidth(width);
        return c;
    };
    column("ID", "No", 4)->SetAlignment(ui::taRightJustify);
    column("NAME", "Name", 16);
    grid::TColumn* group = column("GRP", "Group", 12);
    group->AddPick("Fasteners", 1);
    group->AddPick("Fittings", 2);
    group->AddPick("Sundries", 3);
    grid::TColumn* price = column("PRICE", "Price", 9);
    price->SetAlignment(ui::taRightJustify);
    // The footer text is set by hand; it equals the prices' sum, 2.5 × (1 + … + 7) = 70.
    price->SetFooterText("70.00");
    column("ACTIVE", "Active", 6)->SetYesNo(true);
    // A hidden column is left out of the visible columns, so it neither shows nor takes a
    // position.
    column("NAME", "Total", 0)->SetVisible(false);
    g.SetFooterRowCount(1);
    g.SetDataSource(&source);
    ds.Open();
    g.SetBounds(0, 0, 560, 260);
    g.Widget()->show();
    QApplication::processEvents();

    // The third row's group cell, being edited with its list open.
    ds.SetRecNo(3);
    g.SetSelectedIndex(2);
    QTableView* view = g.View();
    // Editing the current cell opens the delegate's editor, which for a pick-list column is a
    // combo box.
    view->edit(view->currentIndex());
    QApplication::processEvents();
    auto* combo = view->viewport()->findChild<QComboBox*>();
    if (!combo) {
        std::fprintf(stderr, "no pick list editor\n");
        return 1;
    }
    combo->showPopup();
    QApplication::processEvents();

    QWidget* window = g.Widget();
    // The open list is a window of its own, so grabbing the grid alone would leave it out.
    QWidget* popup = combo->view()->window();
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QRect popupRect(popup->mapToGlobal(QPoint(0, 0)) - origin, popup->size());
    // The canvas grows to hold the list where it hangs past the grid's edge; the gaps stay white.
    const QRect all = QRect(QPoint(0, 0), window->size()).united(popupRect);
    QPixmap picture(all.size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(-all.topLeft(), window->grab());
    painter.drawPixmap(popupRect.topLeft() - all.topLeft(), popup->grab());
    painter.end();
    if (!picture.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("%s\n", out);
    return 0;
}
