#pragma once

#include "core/TOrvendaFormsControl.h"

#include "platform/component/ComponentPtr.h"
#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::ui {
class TMainMenu;
class TMenuItem;
class TTabControl;
} // namespace orv::platform::ui

namespace orv::core {

class IMainEvaluator;
class TfmImageWait;

// WM_USER+1: the rest of the start-up, once the window is on screen.
constexpr unsigned WM_FINISH_STARTUP = platform::ui::WM_USER + 1;

// The administration program's main window: a strip across the top of the
// screen with the main menu and a tab per open working window. Its first
// showing finishes the start-up; closing it ends the program.
class TfmMain : public platform::ui::TForm
{
    ORV_CLASS(TfmMain, platform::ui::TForm)

public:
    explicit TfmMain(platform::component::TComponent* owner);
    ~TfmMain() override;

    platform::ui::TTabControl* tcWin;
    platform::ui::TMainMenu* MainMenu;
    platform::ui::TMenuItem* miInfo;
    platform::ui::TMenuItem* miCalendar;
    platform::ui::TMenuItem* miHome;
    platform::ui::TMenuItem* miExplorer;
    platform::ui::TMenuItem* miExit;
    platform::ui::TMenuItem* miTools;
    platform::ui::TMenuItem* miDesigner;
    platform::ui::TMenuItem* miToggle;
    platform::ui::TMenuItem* miInspector;
    platform::ui::TMenuItem* miTableAssistant;
    platform::ui::TMenuItem* miRegistry;
    platform::ui::TMenuItem* miDataManager;
    platform::ui::TMenuItem* miCommandWindow;
    platform::ui::TMenuItem* imWindow;
    platform::ui::TMenuItem* miMinimizeAll;
    platform::ui::TMenuItem* miNextWindow;
    platform::ui::TMenuItem* miHelp;
    platform::ui::TMenuItem* miHelpContents;
    platform::ui::TMenuItem* miAbout;

    // The report designer component, one per program, made by the report
    // hooks when they are there.
    platform::component::TComponent* frDesigner = nullptr;

    bool Started() const { return m_started; }
    IMainEvaluator* MainEvaluator() const { return m_mainEvaluator.get(); }
    TOrvendaFormsControl* Forms() const { return m_formsControl.get(); }
    // The splash, freed when the start-up finishes.
    void SetSplash(TfmImageWait* splash) { m_splash = splash; }
    TfmImageWait* Splash() const { return m_splash; }
    // What the start-up left unfinished (a subsystem missing, a queued file
    // whose refused objects were left out), in the order it was met (also
    // written to standard error).
    const std::vector<std::string>& StartUpNotes() const { return m_notes; }
    // Queued data files imported without some of their objects (the
    // database refused their rows), as found on disk, in queue order.
    struct TPartlyImported
    {
        std::string File;
        int Refused = 0;
    };
    const std::vector<TPartlyImported>& PartlyImported() const { return m_partlyImported; }

    // The steps, callable on their own for tests.
    void FirstShow();
    void ImportInstallData();
    void FinishStartUp();
    void BuildUserMenu(platform::ui::TMenuItem* parentItem, int groupId, bool recurse);
    void UserMenuClick(platform::ui::TMenuItem* item);
    // The script method "Import": true when the file existed and was
    // imported (as a trusted configuration; warnings go to the log).
    bool ScriptImport(const std::string& fileName);
    void WindowMenuOpen();
    void MinimizeAll();
    void NextWindow();
    void CalendarClick();
    void HomeClick();
    void ExplorerClick();
    void RegistryClick();
    void HelpClick();
    // Asks every open window that can hold unsaved work (IUnsavedWork);
    // false when the user cancelled in one, so the program stays open.
    bool AskUnsavedWork();
    // True for the administration role (changes the settings of every user).
    bool IsAdministrator();

    // Folder that holds "DataBase" (the program's data folder).
    std::string DataFolder;

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    // "Registry" for administrators, once the start-up steps have run.
    void EnableRegistry();
    platform::ui::TMenuItem* AddItem(platform::ui::TMenuItem* parent, const std::string& caption,
                                     const std::string& shortCut = {});
    void CreateMenu();
    void Note(const std::string& text);
    void LoadLedgers();
    void CreateMainEvaluator();
    void RegisterSections();
    void WindowItemClick(platform::ui::TMenuItem* item);
    void TabChange();
    void NotAvailable(const std::string& what);

    bool m_started = false;
    std::unique_ptr<TOrvendaFormsControl> m_formsControl;
    std::unique_ptr<IMainEvaluator> m_mainEvaluator;
    TfmImageWait* m_splash = nullptr;
    std::vector<std::string> m_notes;
    std::vector<TPartlyImported> m_partlyImported;
    std::vector<int> m_ledgers;
    // Window menu items and the windows they stand for: a form, or a
    // top-level window that is none (window not 0).
    struct TWindowLink
    {
        platform::ui::TMenuItem* item;
        platform::component::TComponentPtr<TfmT2Def> form;
        int window;
    };
    std::vector<TWindowLink> m_windowLinks;
};

// The program's main window while it exists.
extern TfmMain* fmMain;

// The two Tools items the class editor shows, hides, enables and disables.
struct TDesignerMenuItems
{
    platform::ui::TMenuItem* ToggleFormUnit = nullptr;
    platform::ui::TMenuItem* ObjectInspector = nullptr;
};
extern TDesignerMenuItems DesignerMenuItems;

} // namespace orv::core
