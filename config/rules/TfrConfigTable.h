#pragma once

// The pane of a selected master, table or view table: the groups that show
// its objects, the table's field repository and its registration errors;
// and the "Table repository:" window that holds the same pane for one
// table. The database work is TFieldRepository's.

#include "config/rules/FieldRepository.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/ui/Frame.h"

#include <memory>
#include <string>

namespace orv::platform::data {
class TDataSource;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
using TShiftState = unsigned;
class TButton;
class TCustomForm;
class TMemo;
class TMenuItem;
class TPopupMenu;
class TStatusBar;
class TTabControl;
} // namespace orv::platform::ui

namespace orv::config::rules {

class TfrConfigTable : public platform::ui::TFrame, public core::IUnsavedWork
{
    ORV_CLASS(TfrConfigTable, platform::ui::TFrame)

public:
    enum TMode { mdHidden, mdMaster, mdTable, mdView };

    explicit TfrConfigTable(platform::component::TComponent* owner);
    ~TfrConfigTable() override;

    void ShowMaster(const std::string& masterName);
    void ShowTable(const std::string& tableName);
    void ShowView(const std::string& tableName);
    void HideFrame();
    // Loads the tab shown now.
    void RefreshPage();
    void SelectTab(int index);
    // Gives a host button the frame's command; its enabled state follows.
    void BindExploreButton(platform::ui::TButton* button) { Bind(button, imExplore); }
    void BindOpenGroupButton(platform::ui::TButton* button) { Bind(button, imOpenGroup); }
    void BindTransactionButton(platform::ui::TButton* button) { Bind(button, imTransaction); }

    TMode Mode() const { return m_mode; }
    const std::string& TableName() const { return m_tableName; }
    const std::string& MasterName() const { return m_masterName; }
    TFieldRepository& Repository() { return *m_repo; }
    // The master of the groups grid's current row, "" when none.
    std::string CurrentMaster();
    int CurrentGroup();

    platform::ui::TCustomForm* HostForm = nullptr;
    platform::ui::TStatusBar* StatusBar = nullptr;

    platform::ui::TTabControl* tc = nullptr;
    platform::grid::TDBGrid* gdGroup = nullptr;
    platform::grid::TDBGrid* gdFields = nullptr;
    platform::ui::TMemo* mmErrors = nullptr;
    platform::ui::TPopupMenu* ppGroup = nullptr;
    platform::ui::TMenuItem* imOpenGroup = nullptr;
    platform::ui::TMenuItem* imExplore = nullptr;
    platform::ui::TMenuItem* imTransaction = nullptr;

    // "Open Group" on a row that names a group.
    void gdGroupDblClick();
    void imOpenGroupClick();
    void imExploreClick();
    void imTransactionClick();

    // The field row being typed (its cell editor too) is posted; a row the
    // database refuses is said and the question asked: Yes drops it, No
    // keeps it and gives false.
    bool PostOrAsk(const std::string& question);
    // Another node is chosen: the field row being typed is posted; one the
    // database refuses is said and kept in edit, and false is given.
    bool PostOrSay();
    // Closing the program.
    bool SaveOrDropUnsavedWork() override;

private:
    void SetMode(TMode mode, const std::string& master, const std::string& table);
    // Ctrl+Tab and Ctrl+Shift+Tab on the tab strip or a tab's control.
    void CycleTabs(int& key, platform::ui::TShiftState shift);
    void UpdateCommands();
    void Bind(platform::ui::TButton* button, platform::ui::TMenuItem* item);

    std::unique_ptr<TFieldRepository> m_repo;
    platform::data::TDataSource* dsGroup = nullptr;
    platform::data::TDataSource* dsFields = nullptr;
    TMode m_mode = mdHidden;
    std::string m_tableName;
    std::string m_masterName;
    // The tab shown last (-1 before the first load): a table or view shows
    // it again.
    int m_shownTab = -1;
    std::vector<std::pair<platform::ui::TButton*, platform::ui::TMenuItem*>> m_buttons;
};

class TfmConfTable : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfmConfTable, core::TfmT2Def)

public:
    explicit TfmConfTable(platform::component::TComponent* owner);
    ~TfmConfTable() override;

    TfrConfigTable* Frame = nullptr;
    platform::ui::TButton* btExplore = nullptr;
    platform::ui::TButton* btOpenGroup = nullptr;
    platform::ui::TButton* btTransaction = nullptr;
    platform::ui::TButton* btProperties = nullptr;

    bool SaveOrDropUnsavedWork() override;
    // The window's table: the frame shows it whenever the window shows.
    const std::string& TableName() const { return m_tableName; }
    void ShowTable(const std::string& tableName);

protected:
    void DoShow() override;
    void DoHide() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    void FitFields();

    std::string m_tableName;
};

// Brings forward the repository window of the table, or opens one.
TfmConfTable* OpenTableRepository(const std::string& tableName);

} // namespace orv::config::rules
