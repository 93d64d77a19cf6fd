/*
 * Shows HTML help pages in one reusable top-level window and answers keyword and current-page
 * queries about them. ShowHelpWindow builds the window with a text browser on first use, then
 * points it at the file, scrolls to the anchor and brings it forward. HelpAnchor searches a page's
 * raw text for an id attribute matching a keyword, and its result can be passed to ShowHelpWindow
 * as the anchor. ShownHelpPage reads the browser's source back while the window is visible.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/os/Paths.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/TopLevelWindows.h"
#include "platform/ui/WindowPlacement.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace orv::platform::ui {

namespace {

// One window for the whole program, reused by every help command.
QPointer<QWidget>& Window()
{
    // A QPointer becomes null when its widget is deleted, which WA_DeleteOnClose causes on close,
    // so the next call builds a new window.
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void ShowHelpWindow(const std::string& fileName, const std::string& anchor)
{
    if (fileName.empty())
        throw base::Exception("No help file is set");
    if (!os::PathExists(fileName))
        throw base::Exception("Cannot open the help file \"" + fileName + "\"");
    // Both file checks come first, so a missing file raises before any window is built or changed.
    QPointer<QWidget>& window = Window();
    if (!window) {
        window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle("Help");
        window->resize(640, 480);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(window);
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
        TrackTopLevelWindow(window);
    }
    // The only QTextBrowser child is the one built above, so this finds that browser both on first
    // use and on reuse.
    auto* browser = window->findChild<QTextBrowser*>();
    // NativePath is UTF-8 already.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(os::NativePath(fileName)));
    if (!anchor.empty())
        url.setFragment(QStr(anchor));
    browser->setSource(url);
    // Scrolling again after setSource makes the anchor land in view even when the same file is
    // already loaded.
    if (!anchor.empty())
        browser->scrollToAnchor(QStr(anchor));
    const QString title = browser->documentTitle();
    window->setWindowTitle(title.isEmpty() ? QString("Help") : "Help - " + title);
    // Only a hidden window is fitted to the screen, so a window the user has moved or resized
    // keeps its place on later calls.
    if (!window->isVisible())
        FitWindowToScreen(window);
    window->show();
    window->raise();
    window->activateWindow();
}

std::string HelpAnchor(const std::string& fileName, const std::string& keyword)
{
    // A keyword of only blanks becomes empty here and yields an empty result without reading the
    // file.
    const std::string word = base::Trim(keyword);
    if (word.empty() || !os::PathExists(fileName))
        return {};
    const std::string page = base::ReadFileToString(os::NativePath(fileName));
    static const std::string attribute = " id=\"";
    // Each hit of ` id="` is tried in turn; the next search starts one past the hit. For `<h2
    // id="Print">` and keyword " print ", the text between the quotes, "Print", matches and is
    // returned with the page's own case.
    for (size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
        const size_t start = at + attribute.size();
        const size_t end = page.find('"', start);
        // An id with no closing quote ends the scan, since no later complete id can follow.
        if (end == std::string::npos)
            break;
        if (base::SameText(std::string_view(page).substr(start, end - start), word))
            return page.substr(start, end - start);
    }
    return {};
}

std::string ShownHelpPage()
{
    QPointer<QWidget>& window = Window();
    // A closed or hidden window gives an empty string, even though the browser may still have a
    // source.
    if (!window || !window->isVisible())
        return {};
    return window->findChild<QTextBrowser*>()->source().toString().toStdString();
}

} // namespace orv::platform::ui
