// A Russian user's machine: the C library's locale ru_RU.UTF-8 (a decimal
// comma), the user's language Russian and the data folder under a folder
// whose name holds Cyrillic letters. Installed there, the command window
// computes with decimal literals and shows its numbers with the comma, and
// STR writes it and VAL reads it back; amounts typed with either separator
// post exactly and show with the comma in the lists and the balances, and a
// report of them prints the amount into a PDF file.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/ReportDesignerFinder.h"
#include "app/journeys/ReportSteps.h"
#include "app/journeys/RussianMachine.h"
#include "app/journeys/WindowFrame.h"

#include "platform/base/FormatText.h"
#include "platform/ui/ExtCtrls.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>

namespace orv::app::journeys {

namespace {

// The journey's folders (data folder, settings) are made under a folder
// named in Cyrillic, with the Russian locale in force while it runs.
using RussianMachineTest = TOnARussianMachine<JourneyTest>;

// The text of the command window's last result for text.
std::string Evaluated(TDriver& d, QWidget* window, QPlainTextEdit* source, QListWidget* results, const QString& text)
{
    source->clear();
    if (!d.Type(source, text) || !d.ClickButton(window, "Eval") || results->count() == 0)
        return "<nothing>";
    return results->item(results->count() - 1)->text().toStdString();
}

} // namespace

TEST_F(RussianMachineTest, InstallAndComputeWithADecimalComma)
{
    TDriver& d = Driver();
    ASSERT_NE(std::string::npos, DataFolder().find("орвенда")) << DataFolder();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    d.Shot(nullptr, "installed_in_cyrillic_folder");

    // Decimal literals of the script's source read whatever the locale.
    const TCommandWindow command = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command.Window);
    const auto eval = [&](const QString& text) {
        return Evaluated(d, command.Window, command.Text, command.Results, text);
    };
    EXPECT_EQ("3", eval("0.3 * 10"));
    EXPECT_EQ("10,5", eval("10.5"));
    // STR writes the user's separator and VAL reads it back.
    EXPECT_EQ("      5,50", eval("STR(5.5, 10, 2)"));
    EXPECT_EQ("3", eval("VAL(STR(3 / 2, 10, 2)) * 2"));
    d.Shot(command.Window, "command_window");
    ASSERT_TRUE(CloseBy(d, command.Window, "", "the command window"));
}

// The amount of an entry is typed as the user writes it, with the decimal
// comma, or with a point as on a keypad; it posts exactly, and the list and
// the account's balance show it with the comma.
TEST_F(RussianMachineTest, LedgerEntryWithADecimalComma)
{
    TDriver& d = Driver();
    QWidget* main = nullptr;
    QWidget* explorer = OpenExplorerOnInstalledDatabase(&main);
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.MakeLedger(main, "Rouble", "RUB", "Main ledger"));
    const std::string ledger = Value("select ID from VL_REFLECTION where TITLE='Main ledger' and LANGID=0");
    ASSERT_NE("", ledger);
    ASSERT_TRUE(steps.AddAccount("50", "Cash"));
    ASSERT_TRUE(steps.AddAccount("51", "Bank"));
    const std::string cash = Value("select ID from ACCOUNT where NAME='50' and RID=" + ledger);
    ASSERT_NE("", cash) << "no account 50 in the ledger";

    const struct
    {
        const char* document;
        const char* typed;
        const char* stored;
        const char* shown;
    } receipts[] = {{"Receipt 1", "1234,56", "1234.56", "1234,56"}, {"Receipt 2", "100.25", "100.25", "100,25"}};
    for (const auto& r : receipts) {
        SCOPED_TRACE(r.typed);
        QWidget* list = steps.PostEntry(r.document, "50,Cash", "51,Bank", r.typed);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(r.stored, Value("select cast(XSUM as numeric(18,2)) from TRN t join obj o on o.ID=t.ObjID "
                                  "where o.TITLE='" + std::string(r.document) + "'"));
        QTableView* entries = TDriver::Grid(list);
        ASSERT_TRUE(
            d.WaitUntil([&] { return entries && entries->model()->rowCount() == 1; }, "the entry in the list"));
        EXPECT_EQ(r.shown, TDriver::Cell(entries, 0, "Amount"));
        d.Shot(nullptr, "entries");
        ASSERT_TRUE(CloseBy(d, list, "", "the transactions"));
    }

    EXPECT_EQ("1334.81", Value("select cast(XSUM as numeric(18,2)) from GetDetailAmount(" + cash +
                               ", dateadd(1 day to current_date), 0, 0, 0, 0)"));
    EXPECT_TRUE(steps.ShowsBalance("50,Cash", "1334,81"));
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));

    // A report of the entries: a new report class whose master data band
    // reads them and whose text object prints the amount, printed from its
    // preview to a PDF file; the file's text holds the amount.
    QWidget* window = OpenNewReport(main, "EntryReport", "report_menu");
    ASSERT_NE(nullptr, window) << "no report designer captioned with the report's name";
    reports::designer::TfrDesignerWindow* report = ReportDesigner(window);
    ASSERT_NE(nullptr, report);
    QWidget* page = report->Surface->Widget();
    ASSERT_TRUE(page && page->isVisible());
    d.WhenShown("New band", [&](QWidget& dialog) {
        ASSERT_TRUE(d.ClickButton(&dialog, "Master data"));
        d.Shot(&dialog, "band_kind");
        d.ClickButton(&dialog, "OK");
    });
    // The new data band asks for its statement at once.
    d.WhenShown("CommandText Editor", [&](QWidget& editor) {
        // The database's tables listed beside the statement.
        QListWidget* tables = editor.findChild<QListWidget*>();
        EXPECT_TRUE(d.WaitUntil([&] { return tables && tables->findItems("TRN", Qt::MatchExactly).size() == 1; },
                                "the tables listed in the statement's editor"));
        ASSERT_TRUE(d.Type(d.Field(&editor, "SQL:"), "select XSUM from TRN"));
        d.Shot(&editor, "band_statement");
        d.ClickButton(&editor, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Band")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(100, 60)));
    EXPECT_EQ(0, d.PendingAnswers()) << "the click on the page inserted no data band";
    d.Shot(window, "data_band");
    d.WhenShown("Text Editor", [&](QWidget& editor) {
        ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), "[XSUM]"));
        d.ClickButton(&editor, "ОК");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Text")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(40, 64)));
    EXPECT_EQ(0, d.PendingAnswers()) << "the click on the page inserted no text object";
    d.Shot(window, "report_design");

    const std::string pdf = DataFolder() + "/entries.pdf";
    d.WhenShown("Preview", [&](QWidget& preview) {
        d.Shot(&preview, "report_preview");
        PrintToPdf(d, preview, pdf, false);
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Print preview")));
    EXPECT_EQ(0, d.PendingAnswers());
    const std::string text = PdfText(pdf, "LedgerEntryWithADecimalComma_pdf_page");
    // Printed for a reader, the amount takes the reader's (the locale's)
    // decimal comma.
    EXPECT_NE(std::string::npos, text.find("1234,56")) << text;

    // Saved, the designer closes without a question.
    ASSERT_TRUE(d.Key(window, Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
}

} // namespace orv::app::journeys
