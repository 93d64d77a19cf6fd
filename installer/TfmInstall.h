#pragma once

#include "installer/TCheckList.h"
#include "installer/TInstallFlow.h"
#include "platform/ui/Form.h"

#include <memory>
#include <string>

namespace orv::platform::ui {
class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TProgressBar;
class TRadioGroup;
class TTabSheet;
}

namespace orv::installer {

// The installer's one window: the connection fields and buttons on top,
// the installation settings on pages below, and the log of the last run.
class TfmInstall : public platform::ui::TForm
{
public:
    // folder: where the ini, script and data files are looked for.
    TfmInstall(platform::component::TComponent* owner, const std::string& folder,
        const std::string& localeAbbreviation);
    ~TfmInstall() override;

    TInstallFlow& Flow() { return *m_flow; }
    // Help context of a page; 0 for none.
    static int PageHelpContext(const platform::ui::TTabSheet* page);
    // F1: the help page at the active page's context; a plain message when
    // there is no help file.
    void ShowPageHelp();
    int HelpContext() const { return 101; }

    platform::ui::TPanel* pnTop;
    platform::ui::TComboBox* cbDatabase;
    platform::ui::TEdit* edUser;
    platform::ui::TEdit* edPassword;
    platform::ui::TLabel* laDatabase;
    platform::ui::TLabel* laUser;
    platform::ui::TLabel* laPassword;
    platform::ui::TButton* btCreate;
    platform::ui::TButton* btConnect;
    platform::ui::TButton* btInstall;

    platform::ui::TPageControl* pcMain;
    platform::ui::TTabSheet* tsDB;
    platform::ui::TTabSheet* tsDialect;
    platform::ui::TTabSheet* tsPackages;
    platform::ui::TTabSheet* tsSecurity;
    platform::ui::TTabSheet* tsLanguage;
    platform::ui::TTabSheet* tsLocation;
    platform::ui::TTabSheet* tsSQLOut;

    platform::ui::TEdit* edTitle;
    platform::ui::TGroupBox* gbInstaller;
    platform::ui::TEdit* edContact;
    platform::ui::TEdit* edPhone;
    platform::ui::TEdit* edEMail;

    platform::ui::TComboBox* cbDialect;
    platform::ui::TComboBox* cbAmount;
    platform::ui::TComboBox* cbQuantity;

    std::unique_ptr<TCheckList> clPackages;

    platform::ui::TEdit* edAppRoles;
    platform::ui::TEdit* edAdminRoles;

    std::unique_ptr<TCheckList> clTranslation;
    platform::ui::TComboBox* cbConnect;
    platform::ui::TEdit* edCollation;
    platform::ui::TEdit* edCharSet;

    platform::ui::TRadioGroup* rgSource;
    platform::ui::TMemo* meLog;

    // Under the pages: what Create is doing and how far it is, and Close.
    platform::ui::TPanel* pnProgress;
    platform::ui::TLabel* laProgress;
    platform::ui::TProgressBar* pbProgress;
    platform::ui::TButton* btClose;

    // The line under the pages: a step and, while it runs, its progress.
    void ShowProgress(const std::string& step, int percent);

private:
    void CreateControls();
    void ShowSettings();
    void ApplyDialect();
    void ShowPackageTicks();
    void CollectSettings();
    bool RequiredFields();
    void RecentListChanged();
    void CreateClick();
    void ConnectClick();
    void InstallClick();
    void RunInstallation();
    // True while Create or Install runs: no button acts, the window stays.
    struct TBusy;
    bool m_busy = false;

    std::unique_ptr<TInstallFlow> m_flow;
};

} // namespace orv::installer
