/*
 * Drives the data manager window for the journey tests through its menu, its hinted tool buttons
 * and the dialogs they raise. Open must run first: it finds the window and keeps its file-name box
 * and log, which OpenFile, Save, ImportTrusted and LastLine use. Each dialog answer is registered
 * with WhenShown before the click that raises the dialog, and PendingAnswers() == 0 then confirms
 * it was used.
 */
#include "app/journeys/DataManagerSteps.h"

#include "app/journeys/JourneyTest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::app::journeys {

bool TDataManagerSteps::Open(QWidget* main)
{
    if (!m_driver.ChooseMenu(main, {"Tools", "Data manager"}))
        return false;
    m_window = m_driver.WaitForWindow("Data Manager");
    m_name = m_window ? m_window->findChild<QComboBox*>() : nullptr;
    m_log = m_window ? m_window->findChild<QPlainTextEdit*>() : nullptr;
    // EXPECT records the failure in the running test, and the return value lets callers stop with
    // ASSERT.
    EXPECT_TRUE(m_window && m_name && m_log) << "no data manager with its file's name and log";
    return m_window && m_name && m_log;
}

std::string TDataManagerSteps::LastLine() const
{
    // SkipEmptyParts drops blank lines, so a log ending in "Saved: ...\n\n" still yields "Saved:
    // ...".
    const QStringList lines = m_log ? m_log->toPlainText().split('\n', Qt::SkipEmptyParts) : QStringList();
    return lines.isEmpty() ? std::string() : lines.back().trimmed().toStdString();
}

bool TDataManagerSteps::OpenFile(const std::string& typed, const std::string& shot)
{
    // Registered before the click because the picker shows while Click is still running.
    m_driver.WhenShown("Open Data File", [&](QWidget& picker) {
        m_driver.Type(m_driver.Field(&picker, "File name:"), QString::fromStdString(TypedFileName(picker, typed)));
        if (!shot.empty())
            m_driver.Shot(&picker, shot);
        m_driver.ClickButton(&picker, "Open");
    });
    // A picker that never appeared leaves its answer pending, so this returns false even when the
    // click succeeded.
    return m_driver.Click(m_driver.HintedButton(m_window, "Open Data File")) && m_driver.PendingAnswers() == 0;
}

QTreeWidgetItem* TDataManagerSteps::ShowMaster(QWidget* main, const QString& master, const std::string& shot)
{
    if (!m_driver.ChooseMenu(main, {"Tools", "Designer"}))
        return nullptr;
    QWidget* designer = m_driver.WaitForWindow("System Designer");
    if (!designer || !m_driver.ClickTab(designer, "Table Tree"))
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    // The first visible tree holding the master wins, and `!item` keeps later trees from replacing
    // it.
    for (QTreeWidget* t : designer->findChildren<QTreeWidget*>())
        if (t->isVisible() && !item)
            item = t->findItems(master, Qt::MatchExactly).value(0);
    EXPECT_NE(nullptr, item) << "the table tree shows no master " << master.toStdString();
    m_driver.Shot(designer, shot);
    return item;
}

bool TDataManagerSteps::ExportMaster(QWidget* main, const QString& master, const std::string& shot)
{
    // Opens the designer through ShowMaster, which also takes the picture.
    QTreeWidgetItem* item = ShowMaster(main, master, shot);
    if (!item)
        return false;
    QTreeWidget* tree = item->treeWidget();
    return m_driver.ChooseContextMenu(tree->viewport(), tree->visualItemRect(item).center(), "Export...");
}

bool TDataManagerSteps::Save() { return m_driver.Click(m_driver.HintedButton(m_window, "Save Data File")); }

bool TDataManagerSteps::ImportTrusted(std::string& question, const std::string& shot)
{
    m_driver.WhenShown("Confirm", [&](QWidget& box) {
        question = TDriver::Text(&box).toStdString();
        m_driver.Shot(&box, shot);
        m_driver.ClickButton(&box, "Yes");
    });
    return m_driver.Click(m_driver.HintedButton(m_window, "Import as Trusted Configuration")) &&
           m_driver.PendingAnswers() == 0;
}

} // namespace orv::app::journeys
