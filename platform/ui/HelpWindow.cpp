#include "platform/ui/HelpWindow.h"

#include "platform/base/Exception.h"
#include "platform/os/Paths.h"
#include "platform/ui/QtBridge.h"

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
    }
    auto* browser = window->findChild<QTextBrowser*>();
    QUrl url = QUrl::fromLocalFile(QStr(os::NativePath(fileName)));
    if (!anchor.empty())
        url.setFragment(QStr(anchor));
    browser->setSource(url);
    if (!anchor.empty())
        browser->scrollToAnchor(QStr(anchor));
    const QString title = browser->documentTitle();
    window->setWindowTitle(title.isEmpty() ? QString("Help") : "Help - " + title);
    window->show();
    window->raise();
    window->activateWindow();
}

std::string ShownHelpPage()
{
    QPointer<QWidget>& window = Window();
    if (!window || !window->isVisible())
        return {};
    return window->findChild<QTextBrowser*>()->source().toString().toStdString();
}

} // namespace orv::platform::ui
