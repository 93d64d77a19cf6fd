#include "app/journeys/RussianMachine.h"

#include "testsupport/CommaLocale.h"

#include <cstdlib>
#include <filesystem>

namespace orv::app::journeys {

namespace {

// A folder named in Cyrillic under the temp folder, made once and removed at
// exit: the installed database the journeys copy is made once for the run,
// where the first of them asks for it.
const std::string& CyrillicFolder()
{
    struct TFolder
    {
        std::string Path;
        ~TFolder()
        {
            std::error_code ec;
            if (!Path.empty())
                std::filesystem::remove_all(Path, ec);
        }
    };
    static const TFolder folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/орвенда-XXXXXX";
        return TFolder{mkdtemp(pattern.data()) ? pattern : std::string()};
    }();
    return folder.Path;
}

} // namespace

TRussianMachine::TRussianMachine() = default;

TRussianMachine::~TRussianMachine()
{
    Leave();
}

std::string TRussianMachine::Enter(bool& skip)
{
    skip = false;
    const char* tmp = std::getenv("TMPDIR");
    m_previousTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    m_locale = std::make_unique<testing::TCommaLocale>();
    if (!m_locale->Set()) {
        skip = true;
        m_locale.reset();
        return "the locale ru_RU.UTF-8 is not generated (scripts/setup.sh generates it)";
    }
    m_qtLocale = QLocale();
    // The program reads its display formats from the user's locale once;
    // a Russian user's are a decimal comma and a blank between thousands.
    m_formats = platform::base::FormatSettings();
    m_evalSettings = script::EvalSettings();
    m_entered = true;
    if (!platform::base::ReadLocaleFormats(platform::base::FormatSettings(), "ru_RU.UTF-8"))
        return "the display formats of ru_RU.UTF-8 cannot be read";
    script::EvalSettings().DecimalSeparator = platform::base::FormatSettings().DecimalSeparator;
    script::EvalSettings().ShortDateFormat = platform::base::FormatSettings().ShortDateFormat;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const std::string& cyrillic = CyrillicFolder();
    if (cyrillic.empty())
        return "no folder named in Cyrillic could be made";
    setenv("TMPDIR", cyrillic.c_str(), 1);
    return std::string();
}

void TRussianMachine::Leave()
{
    if (!m_entered)
        return;
    m_entered = false;
    if (m_previousTmp)
        setenv("TMPDIR", m_previousTmp->c_str(), 1);
    else
        unsetenv("TMPDIR");
    m_previousTmp.reset();
    QLocale::setDefault(m_qtLocale);
    platform::base::FormatSettings() = m_formats;
    script::EvalSettings() = m_evalSettings;
    m_locale.reset();
}

} // namespace orv::app::journeys
