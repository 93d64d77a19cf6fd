/*
 * Builds the main window as a fixed-height strip holding the menu and a tab row, and wires each
 * menu command to an optional subsystem from ShellServices. A missing subsystem gets a
 * NotAvailable message instead. The user menu is read from the object groups in the database and
 * filled one level ahead of what is open. Closing first asks every other open window to save or
 * drop its unsaved work. Only then are the designer and report services shut down and the
 * application terminated.
 */
#include "core/TfmMain.h"

#include "core/CloseGuard.h"
#include "core/ShellServices.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "core/TfmAbout.h"
#include "core/TfmRegistryEditor.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"

#include "platform/base/DateTime.h"
#include "platform/db/IBSQL.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdio>

using orv::platform::base::TDateTime;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;
using orv::platform::db::TIBSQL;

namespace orv::core {

// Set only by the first TfmMain constructed and cleared only by that same window's destructor.
TfmMain* fmMain = nullptr;
TDesignerMenuItems DesignerMenuItems;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfmMain, TForm)

// ---------------------------------------------------------------- creation

TfmMain::TfmMain(TComponent* owner) : TForm(owner)
{
    // A second main window leaves the global naming the first one.
    if (!fmMain)
        fmMain = this;
    SetCaption(Application().Title().empty() ? "Orvenda" : Application().Title());
    tcWin = new TTabControl(this);
    tcWin->SetParent(this);
    tcWin->SetAlign(alClient);
    tcWin->SetStyle(tsButtons);
    tcWin->SetTabStop(false);
    tcWin->OnChange.Set([this](TObject*) { TabChange(); });
    // A click on the tab already selected changes nothing, yet its window
    // (minimized, or behind others) is still the one the user asks for.
    tcWin->OnTabClick.Set([this](TObject*, int index) {
        // When the index differs, OnChange already calls TabChange, so only the same-index click
        // calls it here; this avoids a double call.
        if (index == tcWin->TabIndex())
            TabChange();
    });
    CreateMenu();

    // A strip across the top that cannot be resized vertically: the menu
    // and the row of window tabs, which keeps its height while no window is
    // open. The window system's frame is not part of Height here, so the
    // row is not trimmed by the frame's allowance.
    SetBounds(0, 0, Screen().Width(), 100);
    // The tabs are cleared before measuring, so DisplayRect describes an empty tab row.
    tcWin->Tabs()->Clear();
    // The non-client part (menu) plus the top of the tab page area. For example, Height 100,
    // ClientHeight 80 and DisplayRect.Top 24 give 44. A result of zero or less falls back to the
    // whole Height.
    const int height = (Height() - ClientHeight()) + tcWin->DisplayRect().Top;
    const int stripHeight = height > 0 ? height : Height();
    SetHeight(stripHeight);
    // Equal minimum and maximum pin the height, so the strip cannot be resized vertically.
    Constraints()->SetMinHeight(stripHeight);
    Constraints()->SetMaxHeight(stripHeight);

    // Exposes this window's two items to the class editor; the destructor clears them only while
    // they are still these.
    DesignerMenuItems = {miToggle, miInspector};
    if (IReportHooks* reports = ShellServices().Reports.get())
        frDesigner = reports->CreateDesignerComponent(this);
    // Needs tcWin, so it is made after the tab control exists.
    m_formsControl = std::make_unique<TOrvendaFormsControl>(tcWin);
    // FirstShow posts this message, so the finish runs after the window is on screen.
    SetMessageHandler(WM_FINISH_STARTUP, [this](TMessage&) { FinishStartUp(); });
    // A false answer keeps the program open.
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = AskUnsavedWork(); });
    // ImportInstallData looks for queued files under this folder plus "DataBase\\".
    DataFolder = platform::os::DataFolder();
}

TfmMain::~TfmMain()
{
    // Freed here, the evaluator before the forms control, while fmMain and DesignerMenuItems still
    // name this window.
    m_mainEvaluator.reset();
    m_formsControl.reset();
    // A later main window may have taken the shared items; its own are left alone.
    if (DesignerMenuItems.ToggleFormUnit == miToggle)
        DesignerMenuItems = {};
    if (fmMain == this)
        fmMain = nullptr;
}

TMenuItem* TfmMain::AddItem(TMenuItem* parent, const std::string& caption, const std::string& shortCut)
{
    // Owned by this form, so the items are freed with it; an empty shortCut leaves the item
    // without a key.
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    if (!shortCut.empty())
        item->SetShortCut(TextToShortCut(shortCut));
    parent->Add(item);
    return item;
}

void TfmMain::CreateMenu()
{
    MainMenu = new TMainMenu(this);
    SetMenu(MainMenu);
    TMenuItem* top = MainMenu->Items();

    miInfo = AddItem(top, "&Info");
    miCalendar = AddItem(miInfo, "&Calendar", "Alt+1");
    miCalendar->OnClick.Set([this](TObject*) { CalendarClick(); });
    miHome = AddItem(miInfo, "Home folder", "Alt+2");
    // Home and Explorer stay disabled until FinishStartUp has run the evaluator's constructor.
    miHome->SetEnabled(false);
    miHome->OnClick.Set([this](TObject*) { HomeClick(); });
    miExplorer = AddItem(miInfo, "&Explorer", "Alt+3");
    miExplorer->SetEnabled(false);
    miExplorer->OnClick.Set([this](TObject*) { ExplorerClick(); });
    AddItem(miInfo, "-");
    miExit = AddItem(miInfo, "Exit");
    miExit->SetHint("Exit the application");
    miExit->OnClick.Set([this](TObject*) { Close(); });

    miTools = AddItem(top, "Tools");
    miDesigner = AddItem(miTools, "Designer");
    miDesigner->OnClick.Set([this](TObject*) {
        if (IDesigner* d = ShellServices().Designer.get())
            d->ShowDesigner();
        else
            NotAvailable("The System Designer");
    });
    miToggle = AddItem(miTools, "To&ggle Form/Unit", "F12");
    // Hidden and disabled here; the class editor changes both through DesignerMenuItems. Without a
    // designer a click does nothing.
    miToggle->SetVisible(false);
    miToggle->SetEnabled(false);
    miToggle->OnClick.Set([](TObject*) {
        if (IDesigner* d = ShellServices().Designer.get())
            d->ToggleFormUnit();
    });
    miInspector = AddItem(miTools, "&Object Inspector", "F11");
    miInspector->SetVisible(false);
    miInspector->SetEnabled(false);
    miInspector->OnClick.Set([](TObject*) {
        if (IDesigner* d = ShellServices().Designer.get())
            d->ShowPropertyInspector();
    });
    miTableAssistant = AddItem(miTools, "Table Assistant", "F9");
    // Enabled by FinishStartUp.
    miTableAssistant->SetEnabled(false);
    miTableAssistant->OnClick.Set([this](TObject*) {
        if (IDesigner* d = ShellServices().Designer.get())
            d->ShowTableAssistant();
        else
            NotAvailable("The table assistant");
    });
    AddItem(miTools, "-");
    miRegistry = AddItem(miTools, "Registry");
    // Enabled only by EnableRegistry, for administrators.
    miRegistry->SetEnabled(false);
    miRegistry->OnClick.Set([this](TObject*) { RegistryClick(); });
    miDataManager = AddItem(miTools, "Data manager");
    miDataManager->OnClick.Set([this](TObject*) {
        if (IDataManager* d = ShellServices().DataManager.get())
            d->ShowWindow();
        else
            NotAvailable("The data manager");
    });
    AddItem(miTools, "-");
    miCommandWindow = AddItem(miTools, "Command window");
    miCommandWindow->OnClick.Set([this](TObject*) {
        if (IScriptHost* s = ShellServices().Script.get())
            s->ShowCommandWindow(m_mainEvaluator.get());
        else
            NotAvailable("The command window");
    });

    imWindow = AddItem(top, "&Window");
    imWindow->SetHint("Window related commands such as Tile and Cascade");
    // A parent item's click runs as its menu opens.
    imWindow->OnClick.Set([this](TObject*) { WindowMenuOpen(); });
    miMinimizeAll = AddItem(imWindow, "Minimize all");
    miMinimizeAll->SetHint("Minimize all windows");
    miMinimizeAll->OnClick.Set([this](TObject*) { MinimizeAll(); });
    miNextWindow = AddItem(imWindow, "Next window", "Alt+F1");
    miNextWindow->OnClick.Set([this](TObject*) { NextWindow(); });

    miHelp = AddItem(top, "&Help");
    miHelp->SetHint("Help topics");
    miHelpContents = AddItem(miHelp, "Help", "F1");
    miHelpContents->OnClick.Set([this](TObject*) { HelpClick(); });
    miAbout = AddItem(miHelp, "About");
    // Filled from the session as it is shown.
    miAbout->OnClick.Set([](TObject*) { TfmAbout::Execute(ReadAboutInfo(*dm)); });
}

// Kept for StartUpNotes and echoed to standard error with the "ovm: " prefix.
void TfmMain::Note(const std::string& text)
{
    m_notes.push_back(text);
    std::fprintf(stderr, "ovm: %s\n", text.c_str());
}

void TfmMain::NotAvailable(const std::string& what)
{
    TDialogService::MessageDlg(what + " is not available in this build.", mtInformation, Btn(mbOK));
}

// --------------------------------------------------------------- user menu

void TfmMain::BuildUserMenu(TMenuItem* parentItem, int groupId, bool recurse)
{
    // A language other than 0 takes each title from KSN$TRANSLATE for that language; language 0
    // uses the object's own title.
    const int langId = dm->Lang().ID();
    std::string titleColumn = "O.";
    std::string join;
    if (langId != 0) {
        titleColumn = "T.";
        join = " left outer join KSN$TRANSLATE T on O.ID=T.OBJID and T.LANGID=" + std::to_string(langId);
    }
    // Items with children are recursed into only after the query closes, because the recursion
    // reuses dm->qeRead.
    std::vector<TMenuItem*> withChildren;
    {
        TIBSQL& q = *dm->qeRead;
        CloseGuard guard{q};
        // Rows come in descending title order and each is inserted at index 0. So titles C, B, A
        // end up at the front as A, B, C, ahead of any items already there.
        q.SetSQL("select O.ID, " + titleColumn + "TITLE, G.ChildCount from obj o" +
                 " left outer join KSN$GROUP G on G.ID=O.RealID" + join + " where O.FG=1 and O.GID=" +
                 std::to_string(groupId) + " order by O.TITLE DESC");
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            auto* item = new TMenuItem(this);
            item->SetCaption(q.FieldByName("TITLE").AsString());
            // The object ID doubles as the group ID when this item's own children are read.
            item->SetTag(q.FieldByName("ID").AsInteger());
            item->OnClick.Set([this, item](TObject*) { UserMenuClick(item); });
            parentItem->Insert(0, item);
            if (q.FieldByName("CHILDCOUNT").AsInteger() > 0)
                withChildren.push_back(item);
        }
        q.Close();
    }
    // Children are built without recursion, so an item's contents are filled one level below what
    // is open. Opening an item rebuilds it with recursion, so the next level is ready before it is
    // reached.
    if (recurse)
        for (TMenuItem* item : withChildren)
            BuildUserMenu(item, item->Tag(), false);
}

void TfmMain::UserMenuClick(TMenuItem* item)
{
    const int old = item->Count();
    // An item with no subitems opens its object in the explorer instead of being rebuilt.
    if (old == 0) {
        if (IExplorer* explorer = ShellServices().Explorer.get())
            explorer->OpenObjectInExplorer(item->Tag());
        else
            NotAvailable("The object explorer");
        return;
    }
    // Read afresh each time the folder opens; the new items go in front,
    // then the old ones, at the end, are dropped.
    BuildUserMenu(item, item->Tag(), true);
    // For example, 3 old items plus 4 rebuilt in front make 7; deleting the last 3 leaves the 4
    // new ones.
    for (int i = 0; i < old; ++i)
        item->Delete(item->Count() - 1);
}

// ---------------------------------------------------------------- commands

void TfmMain::CalendarClick()
{
    ICalendar* calendar = ShellServices().Calendar.get();
    if (!calendar) {
        NotAvailable("The system calendar");
        return;
    }
    TfmT2Def* active = m_formsControl ? m_formsControl->ActiveForm() : nullptr;
    // The active working window presets the calendar's date before it is shown.
    if (active) {
        TDateTime date = calendar->Date();
        int ledger = 0;
        active->GetActiveDate(date, ledger);
        calendar->SetDate(date);
    }
    // A cancelled calendar changes neither the session nor the window.
    if (!calendar->Execute())
        return;
    // The chosen date and ledger are set for the whole session first, then passed to the active
    // window.
    dm->SetWorkDate(calendar->Date());
    dm->SetReflection(calendar->SelectedLedger());
    if (active)
        active->SetActiveDate(calendar->SelectedLedger(), calendar->Date());
}

void TfmMain::HomeClick()
{
    if (IExplorer* explorer = ShellServices().Explorer.get())
        explorer->ShowUserHome(dm->UserHomeId());
    else
        NotAvailable("The object explorer");
}

void TfmMain::ExplorerClick()
{
    if (IExplorer* explorer = ShellServices().Explorer.get())
        explorer->ShowRoot();
    else
        NotAvailable("The object explorer");
}

void TfmMain::HelpClick()
{
    // F1 in a window opens its own section of the help; from the strip,
    // the contents.
    TCustomForm* active = Screen().ActiveForm();
    // The strip itself, or a window without a keyword, gets the contents.
    if (active && active != this && !active->HelpKeyword().empty())
        Application().HelpKeyword(active->HelpKeyword());
    else
        Application().HelpContents();
}

void TfmMain::RegistryClick()
{
    // A new window on a new registry each time: a spare would come back
    // showing the keys and rows of its last visit.
    auto* editor = Application().CreateForm<TfmRegistryEditor>();
    auto registry = std::make_unique<TKsRegistry>(*dm);
    registry->SetUser(dm->UserName(), dm->UserID());
    // The editor takes ownership of the registry, which is set up for the current user.
    editor->Setup(std::move(registry), dm->Users());
    editor->Show();
}

// ------------------------------------------------------------------- close

namespace {

// What in a window answers for work not saved yet: the window itself, or
// else the parts of it that hold work of their own (panes, frames, at any
// depth). Windows owned by a window are asked as windows.
void CollectUnsavedWork(TComponent& owner, std::vector<IUnsavedWork*>& holders)
{
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* part = owner.Components(i);
        // Owned forms are skipped here, since AskUnsavedWork asks each form from the screen list
        // on its own.
        if (dynamic_cast<TCustomForm*>(part))
            continue;
        // The search stops at a holder: parts inside a holder are not collected separately.
        if (auto* holder = dynamic_cast<IUnsavedWork*>(part))
            holders.push_back(holder);
        else
            CollectUnsavedWork(*part, holders);
    }
}

} // namespace

std::vector<IUnsavedWork*> UnsavedWorkOf(TCustomForm& form)
{
    std::vector<IUnsavedWork*> holders;
    // A form that is itself a holder answers for all its parts.
    if (auto* holder = dynamic_cast<IUnsavedWork*>(&form))
        holders.push_back(holder);
    else
        CollectUnsavedWork(form, holders);
    return holders;
}

bool TfmMain::AskUnsavedWork()
{
    // Each window asked is brought up first, so that its question is read
    // beside the work it is about. A window freed by an earlier answer is
    // not asked.
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (TCustomForm* form : forms) {
        const std::vector<TCustomForm*>& now = Screen().FormList();
        // The check against the current list skips a window that an earlier answer freed.
        if (form == this || std::find(now.begin(), now.end(), form) == now.end())
            continue;
        const std::vector<IUnsavedWork*> holders = UnsavedWorkOf(*form);
        if (holders.empty())
            continue;
        // A hidden window is still asked, just not brought up.
        if (form->Visible())
            form->ShowRestored();
        // The first cancel stops at once: later windows are not asked, and earlier answers stand.
        for (IUnsavedWork* holder : holders)
            if (!holder->SaveOrDropUnsavedWork())
                return false;
    }
    // Also true when no window holds any work.
    return true;
}

void TfmMain::DoClose(TCloseAction& action)
{
    // The base runs first. The shutdown and Terminate then follow whatever action it set.
    TForm::DoClose(action);
    TShellServices& services = ShellServices();
    if (services.Designer)
        services.Designer->ClosePropertyInspector();
    if (services.Reports) {
        services.Reports->DoneReportDesigner();
        services.Reports->DoneReportEngine();
    }
    Application().Terminate();
}

} // namespace orv::core
