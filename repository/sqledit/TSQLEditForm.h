#pragma once

#include "platform/base/StringList.h"
#include "platform/editor/SynHighlighter.h"
#include "platform/ui/Form.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orv::platform::editor {
class TSourceEdit;
}
namespace orv::platform::ui {
class TButton;
class TLabel;
class TListBox;
class TPanel;
class TSplitter;
}
namespace orv::platform::os {
class TTimer;
}
namespace orv::core {
class TAskOnClose;
}

namespace orv::repository {

// Fill a list with the database's table names (the editor passes false for
// the system tables), or with the field names of one table.
using TableNamesCallback = std::function<void(platform::base::TStringList& list, bool systemTables)>;
using FieldNamesCallback = std::function<void(const std::string& tableName, platform::base::TStringList& list)>;

// Runs one job on a thread of its own, started at creation. Terminate asks
// the job to stop where it tests Terminated.
class TPopulateThread
{
public:
    explicit TPopulateThread(std::function<void(TPopulateThread&)> job);
    ~TPopulateThread();
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }
    bool Finished() const { return m_finished; }
    void WaitFor();

private:
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// The window that edits an SQL text with the table and field lists beside
// it. The table list is filled on a worker thread, so the window shows at
// once; the results reach the lists on the window's own thread. X and Esc
// ask about a changed text; the Cancel button drops it.
class TSQLEditForm : public platform::ui::TForm
{
    ORV_CLASS(TSQLEditForm, platform::ui::TForm)

public:
    TSQLEditForm(platform::component::TComponent* owner, TableNamesCallback tableNames,
                 FieldNamesCallback fieldNames);
    ~TSQLEditForm() override;

    platform::ui::TPanel* pnTop;
    platform::ui::TLabel* lbTables;
    platform::ui::TLabel* lbSQL;
    platform::ui::TPanel* pnLeft;
    platform::ui::TPanel* pnTables;
    platform::ui::TListBox* TableList;
    platform::ui::TButton* btAddTable;
    platform::ui::TSplitter* spFields;
    platform::ui::TLabel* lbFields;
    platform::ui::TListBox* FieldList;
    platform::ui::TButton* btAddField;
    platform::ui::TSplitter* spLeft;
    platform::editor::TSourceEdit* SQLMemo;
    platform::ui::TPanel* pnBottom;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;
    platform::ui::TButton* btHelp;

    // Inserts text at the caret with the separator the text before it needs.
    void InsertSQLText(std::string text, bool addComma);
    void AddTable();
    void AddFields();
    // A click on the table list: the fields of the selected table.
    void FillFieldList();
    // Waits for the worker's job, then puts its lists into the window.
    void WaitForPopulate();
    bool Populating() const;
    // The worker while it exists (nullptr before the window was shown).
    TPopulateThread* PopulateThread() const { return m_thread.get(); }
    // The memo's text as the caller gets it back.
    std::string SQLText() const;
    void SetSQLText(const std::string& text);

    // Starts the worker; showing the window does it.
    void StartPopulate();

protected:
    void DoShow() override;

private:
    void PopulateJob(TPopulateThread& thread);
    void TakePopulateResults();

    TableNamesCallback m_tableNames;
    FieldNamesCallback m_fieldNames;
    platform::editor::TSynSQLHighlighter m_highlighter;
    std::unique_ptr<TPopulateThread> m_thread;
    platform::os::TTimer* m_pickup = nullptr;
    std::unique_ptr<core::TAskOnClose> m_ask;
    std::string m_shownSQL;
    std::mutex m_mutex;
    platform::base::TStringList m_loadedTables;
    platform::base::TStringList m_loadedFields;
    bool m_loaded = false;
};

// Edits SQL in the window, modally; on OK SQL takes the edited text.
bool EditSQL(std::string& sql, TableNamesCallback tableNames, FieldNamesCallback fieldNames);
bool EditSQLStrings(platform::base::TStringList& lines, TableNamesCallback tableNames,
                    FieldNamesCallback fieldNames);

} // namespace orv::repository
