#pragma once

#include <QString>

#include <string>

class QComboBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orv::app::journeys {

class TDriver;

// What a person does to move configuration and data between databases:
// the data manager opened from the main menu, a data file named in its
// picker, a master exported from the System Designer's table tree, the file
// saved and imported as a trusted configuration. Failures are reported to
// the test; a step that failed answers false (or null).
class TDataManagerSteps
{
public:
    explicit TDataManagerSteps(TDriver& driver) : m_driver(driver) {}

    // Tools > Data manager from main: the window with its file's name box
    // and its log.
    bool Open(QWidget* main);
    QWidget* Window() const { return m_window; }
    QComboBox* FileName() const { return m_name; }
    QPlainTextEdit* Log() const { return m_log; }
    // The log's last line.
    std::string LastLine() const;

    // Open Data File with the picker, the name typed (a new file's name
    // without its extension takes the data files' one); the picker pictured
    // as shot unless that is empty.
    bool OpenFile(const std::string& typed, const std::string& shot = "");
    // Tools > Designer, tab "Table Tree": the tree's item of the master
    // (the designer pictured as shot), null when a step failed.
    QTreeWidgetItem* ShowMaster(QWidget* main, const QString& master, const std::string& shot);
    // "Export..." in the master's popup menu of the table tree.
    bool ExportMaster(QWidget* main, const QString& master, const std::string& shot);
    bool Save();
    // "Import as Trusted Configuration", the question answered Yes (and
    // pictured as shot): its text in question.
    bool ImportTrusted(std::string& question, const std::string& shot);

private:
    TDriver& m_driver;
    QWidget* m_window = nullptr;
    QComboBox* m_name = nullptr;
    QPlainTextEdit* m_log = nullptr;
};

} // namespace orv::app::journeys
