#include "core/TfmMain.h"

#include "core/CloseGuard.h"
#include "core/ShellServices.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "core/TfmAbout.h"
#include "core/TfmImageWait.h"
#include "core/TfmMainWait.h"
#include "core/TfmRegistryEditor.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

using namespace orv::platform::base;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;
using orv::platform::db::TIBSQL;

namespace orv::core {

TfmMain* fmMain = nullptr;
TDesignerMenuItems DesignerMenuItems;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfmMain, TForm)

namespace {

const char* const QueueName = "Install_XML_Data";

// Runs a closing step however the steps before it end. While an error is
// already on its way, that error is the one reported, so a second one from
// the closing step is dropped.
template <class F> struct Finally
{
    F f;
    int pending = std::uncaught_exceptions();
    ~Finally() noexcept(false)
    {
        if (std::uncaught_exceptions() == pending) {
            f();
            return;
        }
        try {
            f();
        } catch (...) {
        }
    }
};
template <class F> Finally(F) -> Finally<F>;

} // namespace

// ------------------------------------------------------------- form registry

TOrvendaFormsControl::TOrvendaFormsControl(platform::ui::TTabControl* tabs) : m_tabs(tabs)
{
    platform::ui::SetTopLevelWindowListener(
        [this](int window, platform::ui::TTopLevelChange change) { WindowChanged(window, change); });
}

TOrvendaFormsControl::~TOrvendaFormsControl() { platform::ui::SetTopLevelWindowListener(nullptr); }

void TOrvendaFormsControl::FormShown(TfmT2Def* form)
{
    int at = TabOf(form);
    if (at < 0) {
        // A window back from waiting for its child takes its old place.
        at = static_cast<int>(m_tabForms.size());
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
            if (it->first.Get() == form) {
                at = std::min(it->second, at);
                m_waiting.erase(it);
                break;
            }
        m_tabForms.insert(m_tabForms.begin() + at, TTab{platform::component::TComponentPtr<TfmT2Def>(form), 0});
        m_tabs->Tabs()->List().Insert(at, form->Caption());
        ShowTabTexts();
    }
    m_tabs->SetTabIndex(at);
}

void TOrvendaFormsControl::FormHidden(TfmT2Def* form)
{
    const int at = TabOf(form);
    if (at < 0)
        return;
    // Still on screen, disabled: it waits for a window it opened.
    std::erase_if(m_waiting, [form](const auto& w) { return !w.first || w.first.Get() == form; });
    if (form->Visible() && !form->Enabled())
        m_waiting.emplace_back(form, at);
    m_tabForms.erase(m_tabForms.begin() + at);
    m_tabs->Tabs()->List().Delete(at);
    ShowTabTexts();
}

void TOrvendaFormsControl::CaptionChanged(TfmT2Def* form)
{
    if (TabOf(form) >= 0)
        ShowTabTexts();
}

void TOrvendaFormsControl::WindowChanged(int window, platform::ui::TTopLevelChange change)
{
    const int at = TabOfWindow(window);
    switch (change) {
    case platform::ui::TTopLevelChange::Shown:
        if (at < 0) {
            m_tabForms.push_back(TTab{{}, window});
            m_tabs->Tabs()->List().Add(platform::ui::TopLevelWindowTitle(window));
            ShowTabTexts();
        }
        m_tabs->SetTabIndex(TabOfWindow(window));
        break;
    case platform::ui::TTopLevelChange::Hidden:
        if (at >= 0) {
            m_tabForms.erase(m_tabForms.begin() + at);
            m_tabs->Tabs()->List().Delete(at);
            ShowTabTexts();
        }
        break;
    case platform::ui::TTopLevelChange::Renamed:
        if (at >= 0)
            ShowTabTexts();
        break;
    }
}

// A tab reads its window's caption; one that an earlier tab reads already
// gets a number, so that two windows of one title (two explorers) can be
// told apart.
void TOrvendaFormsControl::ShowTabTexts()
{
    TStringList& texts = m_tabs->Tabs()->List();
    std::map<std::string, int> seen;
    for (size_t i = 0; i < m_tabForms.size(); ++i) {
        const TTab& tab = m_tabForms[i];
        std::string caption = tab.window ? platform::ui::TopLevelWindowTitle(tab.window) : std::string();
        if (const TfmT2Def* form = tab.form.Get())
            caption = form->Caption();
        else if (!tab.window)
            caption = texts[static_cast<int>(i)];
        const int nth = ++seen[caption];
        texts[static_cast<int>(i)] = nth == 1 ? caption : caption + " (" + std::to_string(nth) + ")";
    }
    m_tabs->Tabs()->Changed();
}

void TOrvendaFormsControl::FormActivated(TfmT2Def* form)
{
    const int at = TabOf(form);
    if (at >= 0)
        m_tabs->SetTabIndex(at);
}

TfmT2Def* TOrvendaFormsControl::TabForm(int index) const
{
    return index >= 0 && index < static_cast<int>(m_tabForms.size()) ? m_tabForms[static_cast<size_t>(index)].form.Get()
                                                                     : nullptr;
}

int TOrvendaFormsControl::TabWindow(int index) const
{
    return index >= 0 && index < static_cast<int>(m_tabForms.size()) ? m_tabForms[static_cast<size_t>(index)].window
                                                                     : 0;
}

int TOrvendaFormsControl::TabOf(const TfmT2Def* form) const
{
    for (size_t i = 0; i < m_tabForms.size(); ++i)
        if (!m_tabForms[i].window && m_tabForms[i].form.Get() == form)
            return static_cast<int>(i);
    return -1;
}

int TOrvendaFormsControl::TabOfWindow(int window) const
{
    for (size_t i = 0; i < m_tabForms.size(); ++i)
        if (m_tabForms[i].window == window)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- creation

TfmMain::TfmMain(TComponent* owner) : TForm(owner)
{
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
        if (index == tcWin->TabIndex())
            TabChange();
    });
    CreateMenu();

    // A strip across the top that cannot be resized vertically: the menu
    // and the row of window tabs, which keeps its height while no window is
    // open. The window system's frame is not part of Height here, so the
    // row is not trimmed by the frame's allowance.
    SetBounds(0, 0, Screen().Width(), 100);
    tcWin->Tabs()->Clear();
    const int height = (Height() - ClientHeight()) + tcWin->DisplayRect().Top;
    const int stripHeight = height > 0 ? height : Height();
    SetHeight(stripHeight);
    Constraints()->SetMinHeight(stripHeight);
    Constraints()->SetMaxHeight(stripHeight);

    DesignerMenuItems = {miToggle, miInspector};
    if (IReportHooks* reports = ShellServices().Reports.get())
        frDesigner = reports->CreateDesignerComponent(this);
    m_formsControl = std::make_unique<TOrvendaFormsControl>(tcWin);
    SetMessageHandler(WM_FINISH_STARTUP, [this](TMessage&) { FinishStartUp(); });
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = AskUnsavedWork(); });
    DataFolder = platform::os::DataFolder();
}

TfmMain::~TfmMain()
{
    m_mainEvaluator.reset();
    m_formsControl.reset();
    if (DesignerMenuItems.ToggleFormUnit == miToggle)
        DesignerMenuItems = {};
    if (fmMain == this)
        fmMain = nullptr;
}

TMenuItem* TfmMain::AddItem(TMenuItem* parent, const std::string& caption, const std::string& shortCut)
{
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
    miTableAssistant->SetEnabled(false);
    miTableAssistant->OnClick.Set([this](TObject*) {
        if (IDesigner* d = ShellServices().Designer.get())
            d->ShowTableAssistant();
        else
            NotAvailable("The table assistant");
    });
    AddItem(miTools, "-");
    miRegistry = AddItem(miTools, "Registry");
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

void TfmMain::Note(const std::string& text)
{
    m_notes.push_back(text);
    std::fprintf(stderr, "ovm: %s\n", text.c_str());
}

void TfmMain::NotAvailable(const std::string& what)
{
    TDialogService::MessageDlg(what + " is not available in this build.", mtInformation, Btn(mbOK));
}

// ---------------------------------------------------------------- start-up

void TfmMain::DoShow()
{
    TForm::DoShow();
    FirstShow();
}

void TfmMain::FirstShow()
{
    if (!dm || !dm->DB->Connected() || m_started)
        return;
    m_started = true;
    TShellServices& services = ShellServices();
    PostMessage(Handle(), WM_FINISH_STARTUP);

    if (IReportHooks* reports = services.Reports.get()) {
        reports->InitBandTypeNames();
        reports->InitReportDesigner();
        reports->SetReportTableSet(&dm->TableSet());
    }
    if (IScriptHost* script = services.Script.get())
        script->OpenClassRepository(*dm->DB);
    else
        Note("the script engine is not available: no class repository is opened");
    if (IReportHooks* reports = services.Reports.get())
        reports->SetReportDatabase(dm->DB.get());
    if (IScriptHost* script = services.Script.get())
        script->SetHostSwitch();
    RegisterSections();
    ImportInstallData();
    if (fmMainWait)
        fmMainWait->SetWaitText("Loading classes...");
    LoadLedgers();
    dm->SetWorkDate(std::floor(Now()));
    CreateMainEvaluator();
}

void TfmMain::RegisterSections()
{
    IDataManager* manager = ShellServices().DataManager.get();
    if (!manager)
        return;
    // Each handler finds its target when a file is read, so a subsystem
    // that registers its target later is still reached.
    auto forward = [](const std::string& target) -> TSectionHandler {
        return [target](const std::string& section, TXMLNode* node) {
            TShellServices& services = ShellServices();
            TSectionHandler handler = services.SectionTarget ? services.SectionTarget(target) : TSectionHandler();
            if (!handler)
                throw Exception("No handler is available for the section \"" + section + "\" (" + target + ")");
            handler(section, node);
        };
    };
    manager->RegisterSection("Tables Config", 17, forward("ImportTablesConfig"));
    manager->RegisterSection("Filter", 19, forward("ImportFilters"));
    manager->RegisterSection("Tables Tree", 20, forward("ImportTablesTree"));
    manager->RegisterSection("REGISTRY", 21, [](const std::string&, TXMLNode*) {});
    manager->RegisterSection("Tables Config", 60, forward("ImportTablesConfigLinks"));
    manager->RegisterSection("Tables Tree", 61, forward("ImportTablesTreeRules"));
    manager->RegisterSection("Filter", 63, forward("ImportFilterValues"));
    manager->RegisterSection("REPOSITORY", 64, forward("REPOSITORY"));
    manager->RegisterSection("PROJECT", 65, forward("PROJECT"));
}

void TfmMain::ImportInstallData()
{
    struct TQueued
    {
        int Number;
        std::string Name;
    };
    std::vector<TQueued> queue;
    {
        TIBSQL& q = *dm->qeRead;
        CloseGuard guard{q};
        q.SetSQL("select Number, xData from KSN$VAR where OwnerID=0 and ObjID=0 and KeyID=0 and "
                 "VarName=:VARNAME order by Number");
        q.ParamByName("VARNAME").SetAsString(QueueName);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            queue.push_back({q.FieldByName("NUMBER").AsInteger(), Trim(q.FieldByName("XDATA").AsString())});
        q.Close();
    }
    if (queue.empty())
        return;
    IDataManager* manager = ShellServices().DataManager.get();
    if (!manager) {
        // Nothing is lost: the rows wait for a build that can import them.
        Note("the data manager is not available: " + std::to_string(queue.size()) +
             " queued data file(s) stay queued for a later start");
        return;
    }
    const std::string folder = platform::os::IncludeTrailingBackslash(DataFolder) + "DataBase\\";
    bool logged = false;
    for (const TQueued& item : queue) {
        if (!platform::os::StaysInFolder(item.Name))
            throw Exception("The queued data file name \"" + item.Name +
                            "\" leaves the DataBase folder.\r\nSystem not Started.");
        const std::string path = folder + item.Name;
        if (!platform::os::PathExists(path))
            throw Exception("Unable to open file \"" + path + "\".\r\nSystem not Started.");
        if (fmMainWait)
            fmMainWait->SetWaitText("Installation continues...");
        manager->OpenDataFile(path);
        {
            Finally close{[manager] { manager->CloseDataFile(); }};
            // A failed import raises here, so its row stays queued and the
            // next start does not take half-imported data for new.
            logged = manager->ImportData(false) || logged;
        }
        InWriteTransaction(*dm->trWrite, [&] {
            TIBSQL& w = *dm->qeWrite;
            w.SetSQL("delete from KSN$VAR where OwnerID=0 and ObjID=0 and KeyID=0 and VarName=:VARNAME and "
                     "Number=:NUMBER");
            w.ParamByName("VARNAME").SetAsString(QueueName);
            w.ParamByName("NUMBER").SetAsInteger(item.Number);
            w.ExecQuery();
        });
    }
    if (logged && manager->WindowExists())
        manager->ShowWindow();
}

void TfmMain::LoadLedgers()
{
    ICalendar* calendar = ShellServices().Calendar.get();
    if (!dm->OnSelectReflection)
        dm->OnSelectReflection = [this](int id) {
            if (ICalendar* c = ShellServices().Calendar.get())
                return c->SelectLedger(id);
            return std::find(m_ledgers.begin(), m_ledgers.end(), id) != m_ledgers.end();
        };
    TIBSQL& q = *dm->qeRead;
    CloseGuard guard{q};
    q.SetSQL("select ID, TITLE from VL_REFLECTION where LangID=" + std::to_string(dm->Lang().ID()) +
             " order by TITLE");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("ID").AsInteger();
        m_ledgers.push_back(id);
        if (calendar)
            calendar->AddLedger(q.FieldByName("TITLE").AsString(), id);
        if (dm->ReflectionId() == 0)
            dm->SetReflection(id);
    }
    q.Close();
}

void TfmMain::CreateMainEvaluator()
{
    IScriptHost* script = ShellServices().Script.get();
    if (!script)
        return;
    std::string className = "SysLib";
    if (!ShellServices().DataManager && !script->ClassExists(className)) {
        // Its class comes with the queued data files; until they can be
        // imported the engine's own evaluator class stands in.
        Note("the script class \"SysLib\" is not in the repository yet: a stand-in class takes its place");
        className.clear();
    }
    m_mainEvaluator = script->CreateMainEvaluator(className, dm->trUSER.get(), &dm->Lang(), this,
                                                  [this](const std::string& name) { return ScriptImport(name); });
}

void TfmMain::FinishStartUp()
{
    Finally finish{[this] {
        if (fmMainWait) {
            fmMainWait->EndWait();
            fmMainWait->SetRelayWindow(0);
        }
        if (m_splash) {
            delete m_splash;
            m_splash = nullptr;
        }
    }};
    miTableAssistant->SetEnabled(true);
    miRegistry->SetEnabled(IsAdministrator());
    if (!dm->DBTitle().empty())
        SetCaption(Caption() + " \\ " + dm->DBTitle());
    if (!m_mainEvaluator)
        return;
    m_mainEvaluator->CallConstructor();
    miExplorer->SetEnabled(true);
    miHome->SetEnabled(dm->UserHomeId() != 0);
    if (dm->UserMenuId() != 0)
        BuildUserMenu(MainMenu->Items(), dm->UserMenuId(), true);
}

bool TfmMain::IsAdministrator()
{
    return HasAdministrationRights(*dm->DB);
}

// --------------------------------------------------------------- user menu

void TfmMain::BuildUserMenu(TMenuItem* parentItem, int groupId, bool recurse)
{
    const int langId = dm->Lang().ID();
    std::string titleColumn = "O.";
    std::string join;
    if (langId != 0) {
        titleColumn = "T.";
        join = " left outer join KSN$TRANSLATE T on O.ID=T.OBJID and T.LANGID=" + std::to_string(langId);
    }
    std::vector<TMenuItem*> withChildren;
    {
        TIBSQL& q = *dm->qeRead;
        CloseGuard guard{q};
        q.SetSQL("select O.ID, " + titleColumn + "TITLE, G.ChildCount from obj o" +
                 " left outer join KSN$GROUP G on G.ID=O.RealID" + join + " where O.FG=1 and O.GID=" +
                 std::to_string(groupId) + " order by O.TITLE DESC");
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            auto* item = new TMenuItem(this);
            item->SetCaption(q.FieldByName("TITLE").AsString());
            item->SetTag(q.FieldByName("ID").AsInteger());
            item->OnClick.Set([this, item](TObject*) { UserMenuClick(item); });
            parentItem->Insert(0, item);
            if (q.FieldByName("CHILDCOUNT").AsInteger() > 0)
                withChildren.push_back(item);
        }
        q.Close();
    }
    if (recurse)
        for (TMenuItem* item : withChildren)
            BuildUserMenu(item, item->Tag(), false);
}

void TfmMain::UserMenuClick(TMenuItem* item)
{
    const int old = item->Count();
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
    if (active) {
        TDateTime date = calendar->Date();
        int ledger = 0;
        active->GetActiveDate(date, ledger);
        calendar->SetDate(date);
    }
    if (!calendar->Execute())
        return;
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
    if (active && active != this && !active->HelpKeyword().empty())
        Application().HelpKeyword(active->HelpKeyword());
    else
        Application().HelpContents();
}

void TfmMain::RegistryClick()
{
    auto* editor = m_formsControl->FindOrCreateForm<TfmRegistryEditor>();
    auto registry = std::make_unique<TKsRegistry>(*dm);
    registry->SetUser(dm->UserName(), dm->UserID());
    editor->Setup(std::move(registry), dm->Users());
    editor->Show();
}

bool TfmMain::ScriptImport(const std::string& fileName)
{
    if (!platform::os::PathExists(fileName))
        return false;
    IDataManager* manager = ShellServices().DataManager.get();
    if (!manager)
        throw Exception("The data manager is not available in this build; \"" + fileName + "\" was not imported");
    if (fmMainWait)
        fmMainWait->SetWaitText("Importing data...");
    manager->OpenDataFile(fileName);
    Finally close{[manager] { manager->CloseDataFile(); }};
    // Imported: warnings are in the data manager's log, a failure raises.
    manager->ImportData(true);
    return true;
}

// ------------------------------------------------------------- Window menu

void TfmMain::WindowMenuOpen()
{
    m_windowLinks.clear();
    while (imWindow->Count() > 2)
        imWindow->Delete(imWindow->Count() - 1);
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || !form->Enabled() || !form->Visible())
            continue;
        if (m_windowLinks.empty())
            AddItem(imWindow, "-");
        TMenuItem* item = AddItem(imWindow, form->Caption());
        item->OnClick.Set([this, item](TObject*) { WindowItemClick(item); });
        m_windowLinks.emplace_back(item, platform::component::TComponentPtr<TfmT2Def>(form));
    }
    m_otherWindowLinks.clear();
    for (int window : platform::ui::ShownTopLevelWindows()) {
        if (m_windowLinks.empty() && m_otherWindowLinks.empty())
            AddItem(imWindow, "-");
        TMenuItem* item = AddItem(imWindow, platform::ui::TopLevelWindowTitle(window));
        item->OnClick.Set([this, item](TObject*) { WindowItemClick(item); });
        m_otherWindowLinks.emplace_back(item, window);
    }
    miMinimizeAll->SetEnabled(!m_windowLinks.empty());
}

void TfmMain::WindowItemClick(TMenuItem* item)
{
    for (const auto& [linked, form] : m_windowLinks)
        if (linked == item) {
            // Only a window that is still open: the entry may have outlived it.
            if (form && form->Visible())
                form->ShowRestored();
            return;
        }
    for (const auto& [linked, window] : m_otherWindowLinks)
        if (linked == item) {
            platform::ui::RestoreTopLevelWindow(window);
            return;
        }
}

void TfmMain::MinimizeAll()
{
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || form->BorderStyle() == bsDialog)
            continue;
        // A window that waits for a modal child cannot be minimized alone.
        if (form->Enabled())
            form->SetWindowState(wsMinimized);
        else
            form->Hide();
    }
}

void TfmMain::NextWindow()
{
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || !form->Enabled() || !form->Visible())
            continue;
        form->ShowRestored();
        return;
    }
}

void TfmMain::TabChange()
{
    if (!m_formsControl || tcWin->Tabs()->Count() == 0)
        return;
    if (TfmT2Def* form = m_formsControl->TabForm(tcWin->TabIndex()))
        form->ShowRestored();
    else
        platform::ui::RestoreTopLevelWindow(m_formsControl->TabWindow(tcWin->TabIndex()));
}


// ------------------------------------------------------------------- close

bool TfmMain::AskUnsavedWork()
{
    // Each window asked is brought up first, so that its question is read
    // beside the work it is about. A window freed by an earlier answer is
    // not asked.
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (TCustomForm* form : forms) {
        const std::vector<TCustomForm*>& now = Screen().FormList();
        if (form == this || std::find(now.begin(), now.end(), form) == now.end())
            continue;
        auto* holder = dynamic_cast<IUnsavedWork*>(form);
        if (!holder)
            continue;
        if (form->Visible())
            form->ShowRestored();
        if (!holder->SaveOrDropUnsavedWork())
            return false;
    }
    return true;
}

void TfmMain::DoClose(TCloseAction& action)
{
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
