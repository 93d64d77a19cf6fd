// A Russian user's machine: the C library's locale ru_RU.UTF-8 (a decimal
// comma), the user's language Russian and the data folder under a folder
// whose name holds Cyrillic letters. Installed there, the command window
// computes with decimal literals, and an amount typed with a comma posts.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include "testsupport/CommaLocale.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace orv::app::journeys {

namespace {

// The journey's folders (data folder, settings) are made under a folder
// named in Cyrillic, with the Russian locale in force while it runs.
class RussianMachineTest : public JourneyTest
{
protected:
    void SetUp() override
    {
        m_locale = std::make_unique<testing::TCommaLocale>();
        if (!m_locale->Set())
            GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated (scripts/setup.sh generates it)";
        m_qtLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const char* tmp = std::getenv("TMPDIR");
        m_previousTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/орвенда-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_cyrillic = pattern;
        setenv("TMPDIR", m_cyrillic.c_str(), 1);
        JourneyTest::SetUp();
    }
    void TearDown() override
    {
        JourneyTest::TearDown();
        if (m_previousTmp)
            setenv("TMPDIR", m_previousTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (!m_cyrillic.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_cyrillic, ec);
        }
        if (m_locale && m_locale->Set())
            QLocale::setDefault(m_qtLocale);
        m_locale.reset();
    }

private:
    std::unique_ptr<testing::TCommaLocale> m_locale;
    QLocale m_qtLocale;
    std::optional<std::string> m_previousTmp;
    std::string m_cyrillic;
};

// The text of the command window's last result for text.
std::string Evaluated(TDriver& d, QWidget* window, QPlainTextEdit* source, QListWidget* results, const QString& text)
{
    source->clear();
    if (!d.Type(source, text) || !d.ClickButton(window, "Eval") || results->count() == 0)
        return "<nothing>";
    return results->item(results->count() - 1)->text().toStdString();
}

} // namespace

TEST_F(RussianMachineTest, InstallComputeAndPostWithADecimalComma)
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
    EXPECT_EQ("10.5", QString::fromStdString(eval("10.5")).replace(',', '.').toStdString());
    // STR writes the engine's separator and VAL reads it back.
    EXPECT_EQ("3", eval("VAL(STR(3 / 2, 10, 2)) * 2"));
    d.Shot(command.Window, "command_window");
    ASSERT_TRUE(CloseBy(d, command.Window, "", "the command window"));

    // A ledger, two accounts and an entry of 1234,56 typed with a comma.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.MakeLedger(main, "Рубль", "RUB", "Основная книга"));
    const std::string ledger = Value("select ID from KSN$REFLECTION");
    ASSERT_NE("", ledger);
    QTreeWidget* tree = steps.Tree();
    QTreeWidgetItem* accounts = tree->findItems("Accounts", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, accounts);
    for (const auto& [name, description] : {std::pair<QString, QString>{"50", "Касса"}, {"51", "Банк"}}) {
        d.WhenShown("Account properties", [&, name = name, description = description](QWidget& w) {
            d.Type(d.Field(&w, "Name"), name);
            d.Type(d.Field(&w, "Description"), description);
            d.ClickButton(&w, "OK");
        });
        tree->scrollToItem(accounts);
        ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(accounts).center(), "Insert"));
    }
    const std::string cash = Value("select ID from ACCOUNT where NAME='50' and RID=" + ledger);
    const std::string bank = Value("select ID from ACCOUNT where NAME='51' and RID=" + ledger);
    ASSERT_NE("", cash);
    ASSERT_NE("", bank);

    ASSERT_TRUE(steps.Open("Documents"));
    ASSERT_TRUE(steps.AddObject({{"Title", "Приход 1"}}));
    QTableView* documents = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return documents && TDriver::RowShowing(documents, "Приход 1") >= 0; },
                            "the receipt in its folder"));
    ASSERT_TRUE(d.ChooseRow(documents, "Приход 1"));
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Object transactions")));
    QWidget* list = d.WaitForWindow("Transactions of Приход 1");
    ASSERT_TRUE(WaitPlaced(d, list, "the transactions"));
    ASSERT_TRUE(d.Click(d.HintedButton(list, "Insert transaction (Ins)")));
    QWidget* editor = d.WaitForWindow("Edit Transaction");
    ASSERT_TRUE(WaitPlaced(d, editor, "the transaction editor"));
    QGroupBox* debit = Group(editor, "Debit");
    QGroupBox* credit = Group(editor, "Credit");
    ASSERT_TRUE(debit && credit);
    ASSERT_TRUE(steps.Pick(d.Field(debit, "Account"), "50,Касса", false, "debit_account"));
    ASSERT_TRUE(steps.Pick(d.Field(credit, "Account"), "51,Банк", false, "credit_account"));
    ASSERT_TRUE(d.Type(d.Field(credit, "Amount"), "1234,56"));
    d.Shot(nullptr, "entry_with_comma");
    ASSERT_TRUE(CloseBy(d, editor, "OK", "the transaction editor"));
    EXPECT_EQ(cash + "|" + bank + "|1234.56",
              Value("select DR || '|' || CR || '|' || cast(XSUM as numeric(18,2)) from TRN where DR=" + cash));
    d.Shot(nullptr, "entries");
    ASSERT_TRUE(CloseBy(d, list, "", "the transactions"));
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));
}

} // namespace orv::app::journeys
