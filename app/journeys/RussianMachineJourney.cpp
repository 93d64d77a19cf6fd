// A Russian user's machine: the C library's locale ru_RU.UTF-8 (a decimal
// comma), the user's language Russian and the data folder under a folder
// whose name holds Cyrillic letters. Installed there, the command window
// computes with decimal literals, and STR and VAL agree on the separator.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/WindowFrame.h"

#include "testsupport/CommaLocale.h"

#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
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
    EXPECT_EQ("10.5", QString::fromStdString(eval("10.5")).replace(',', '.').toStdString());
    // STR writes the engine's separator and VAL reads it back.
    EXPECT_EQ("3", eval("VAL(STR(3 / 2, 10, 2)) * 2"));
    d.Shot(command.Window, "command_window");
    ASSERT_TRUE(CloseBy(d, command.Window, "", "the command window"));
}

} // namespace orv::app::journeys
