#pragma once
// The data manager window: the one open data file with its name, open,
// close, save and import for the user, and the log of imports and exports.
// Scripts, the start-up import and the main menu reach the file through it.
#include "config/TDataManager.h"

#include "core/TfmT2Def.h"

#include <memory>

namespace orv::platform::ui {
class TComboBox;
class TMemo;
class TPanel;
class TSaveDialog;
class TStatusBar;
class TToolBar;
class TToolButton;
} // namespace orv::platform::ui

namespace orv::core {
class TfmMainWait;
}

namespace orv::config {

class TfmDataMan : public core::TfmT2Def
{
public:
    TfmDataMan(platform::component::TComponent* owner, platform::db::TIBDatabase& db,
               TSectionRegistry& registry = RegisteredSections());
    ~TfmDataMan() override;

    TDataManager& Manager() { return *m_manager; }
    platform::ui::TMemo* Log() const { return mmLog; }

    void OpenFile(const std::string& fileName);
    // Shows the window; without an open file runs Open. True when a file is
    // open afterwards.
    bool EnsureDataFile();
    // Bracket a series of exports (grids, explorer) into the open file.
    void StartExportData() { m_manager->StartExportData(); }
    void FinishExportData() { m_manager->FinishExportData(); }
    // Shows every line of the import in the log; false when warnings occurred.
    // The wait window, when shown, names the file meanwhile.
    bool Import(const TImportOptions& options = {}, bool processMessages = true);
    // The trusted import of the administration role: the trigger texts and
    // script classes the file adds or changes are listed in the log and
    // asked for first; No cancels with nothing changed.
    bool ImportTrusted(bool processMessages = true);
    // The installer's queued file at start-up: trusted, and a clean import
    // leaves nothing in the log, which nobody asked for.
    bool ImportQueued();
    void Save();
    void CloseFile();

    platform::ui::TPanel* CoolBar1 = nullptr;
    platform::ui::TComboBox* edFileName = nullptr;
    platform::ui::TToolBar* ToolBar1 = nullptr;
    platform::ui::TToolButton* btOpen = nullptr;
    platform::ui::TToolButton* btConnect = nullptr;
    platform::ui::TToolButton* btClose = nullptr;
    platform::ui::TToolButton* btSave = nullptr;
    platform::ui::TToolButton* ToolButton2 = nullptr;
    platform::ui::TToolButton* btImport = nullptr;
    platform::ui::TToolButton* btImportTrusted = nullptr;
    platform::ui::TMemo* mmLog = nullptr;
    platform::ui::TStatusBar* StatusBar1 = nullptr;
    platform::ui::TSaveDialog* SaveDlg = nullptr;

private:
    void OpenClick();
    void UpdateButtons();
    bool ConfirmTrust(const std::vector<TTrustedChange>& changes);

    std::unique_ptr<TDataManager> m_manager;
    // The running import's own wait: its text until the log first lets
    // messages through, then the wait window it showed.
    std::string m_waitText;
    core::TfmMainWait* m_waitShown = nullptr;
    // The log's line count when the open file was opened.
    bool m_quietClose = false;
};

} // namespace orv::config
