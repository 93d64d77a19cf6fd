/*
 * Shows a table's field-repository data in a frame with a bottom tab control: groups (or, in
 * master mode, a master's groups), the repository's fields and the table's errors, all loaded
 * through one TFieldRepository over core::dm. SetMode picks the mode and builds the tabs, then
 * RefreshPage posts any typed field row, closes the repository and loads only what the current tab
 * shows. UpdateCommands then enables the group menu items, and every button bound to an item
 * follows that item. TfmConfTable hosts the frame in a window with bound toolbar buttons, and
 * OpenTableRepository finds open windows in g_repositoryWindows so a table name already shown is
 * brought back instead of opened twice.
 */
#include "config/rules/TfrConfigTable.h"

#include "config/rules/ConfigControls.h"
#include "config/rules/TfmEditTableProp.h"
#include "config/rules/TfmTableProp.h"
#include "objects/KsControls.h"
#include "objects/explorer/Explorer.h"
#include "core/Tdm.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/Strings.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <vector>

using namespace orv::platform;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;

namespace orv::config::rules {

ORV_IMPLEMENT_CLASS(TfrConfigTable, ui::TFrame)
ORV_IMPLEMENT_CLASS(TfmConfTable, core::TfmT2Def)

void TfrConfigTable::DeclareProperties(component::TPropertyTable<TfrConfigTable>&) {}
void TfmConfTable::DeclareProperties(component::TPropertyTable<TfmConfTable>&) {}

namespace {

// In master mode only TabGroups exists, since SetMode adds the other two tabs just for table and
// view modes.
constexpr int TabGroups = 0, TabRepository = 1, TabErrors = 2;
// Filled by the TfmConfTable constructor and emptied by DoClose and the destructor, so it holds
// only windows not yet closed.
std::vector<TfmConfTable*> g_repositoryWindows;

} // namespace

TfrConfigTable::TfrConfigTable(TComponent* owner)
    : ui::TFrame(owner), m_repo(std::make_unique<TFieldRepository>(*core::dm))
{
    SetBounds(0, 0, 500, 360);
    dsGroup = new data::TDataSource(this);
    // The data sources point into datasets that m_repo owns; the destructor detaches them again.
    dsGroup->SetDataSet(&m_repo->Groups());
    dsFields = new data::TDataSource(this);
    dsFields->SetDataSet(&m_repo->Fields());

    ppGroup = new TPopupMenu(this);
    // Each item goes into ppGroup, and its OnClick drops the sender and runs the given callback.
    auto item = [this](const std::string& caption, std::function<void()> click) {
        auto* i = new TMenuItem(this);
        i->SetCaption(caption);
        i->OnClick.Set([click](TObject*) { click(); });
        ppGroup->Items()->Add(i);
        return i;
    };
    imOpenGroup = item("Open Group", [this] { imOpenGroupClick(); });
    imOpenGroup->SetDefault(true);
    imExplore = item("&Explore", [this] { imExploreClick(); });
    imTransaction = item("Transaction &rules", [this] { imTransactionClick(); });

    tc = Place<TTabControl>(this, this, "tc", 0, 0, 500, 360);
    tc->SetAlign(alClient);
    tc->SetTabPosition(tpBottom);
    tc->OnChange.Set([this](TObject*) { RefreshPage(); });
    gdGroup = Place<grid::TDBGrid>(this, tc, "gdGroup", 0, 0, 500, 330);
    gdGroup->SetAlign(alClient);
    gdGroup->SetReadOnly(true);
    gdGroup->SetDataSource(dsGroup);
    gdGroup->SetPopupMenu(ppGroup);
    gdGroup->OnDblClick.Set([this](TObject*) { gdGroupDblClick(); });
    gdFields = Place<grid::TDBGrid>(this, tc, "gdFields", 0, 0, 500, 330);
    gdFields->SetAlign(alClient);
    gdFields->SetDataSource(dsFields);
    // Rows can only be updated here, never inserted or deleted, because the mask has just the
    // alopUpdate bit.
    gdFields->SetAllowedOperations(1u << grid::alopUpdate);
    mmErrors = Place<TMemo>(this, tc, "mmErrors", 0, 0, 500, 330);
    mmErrors->SetAlign(alClient);
    mmErrors->SetReadOnly(true);
    AddColumn(gdFields, "FIELDNAME", "Field", 20)->SetReadOnly(true);
    AddColumn(gdFields, "NUMBER", "Position", 7);
    AddColumn(gdFields, "TITLE", "Title", 20);
    grid::TColumn* group = AddColumn(gdFields, "GROUPTITLE", "Group", 20);
    group->SetButtonStyle(grid::ebsEllipsis);
    // The picker starts at the row's current GID, and the id picked is handed to PickFieldGroup;
    // handled is set true before the picker opens.
    group->OnEditButtonDown.Set([this](TObject*, bool& handled) {
        handled = true;
        objects::SelectObjectForField(
            HostForm, "GID", m_repo->Fields().FieldByName("GID").AsInteger(), 0,
            [this](TObject*, int id, const std::string&) { m_repo->PickFieldGroup(id); },
            objects::TPickKind::ObjectOrFolder, {"EDIT_FIELD_GROUP", true});
    });
    AddColumn(gdFields, "FIELDLEN", "Length", 7);
    AddColumn(gdFields, "FIELDDEC", "Decimal", 7);
    grid::TColumn* lookup = AddColumn(gdFields, "IS_DROPDOWN", "Is Lookup");
    lookup->PickList().Add("Yes");
    lookup->PickList().Add("No");
    AddColumn(gdFields, "NAME_SPACE", "Name Space");
    // "Is Lookup" is calculated from FLAGS, and typed into all the same:
    // its text sets or clears the lookup bit.
    gdFields->OnCellReadOnly.Set([](TObject*, grid::TColumn* column, bool& readOnly) {
        if (column && column->FieldName() == "IS_DROPDOWN")
            readOnly = false;
    });
    dsGroup->OnDataChange = [this](data::TDataSource*, data::TField*) { UpdateCommands(); };
    // Every control of the frame forwards its key-downs, so the tab-switching keys work from
    // whichever one has the focus.
    for (TWinControl* c : std::initializer_list<TWinControl*>{tc, gdGroup, gdFields, mmErrors})
        c->OnKeyDown.Set([this](TObject*, int& key, TShiftState shift) { CycleTabs(key, shift); });
    UpdateCommands();
    SetVisible(false);
}

TfrConfigTable::~TfrConfigTable()
{
    // m_repo is destroyed with the members after this body, so the data sources, owned by the
    // frame, are cut loose from its datasets first.
    dsGroup->SetDataSet(nullptr);
    dsFields->SetDataSet(nullptr);
}

void TfrConfigTable::SetMode(TMode mode, const std::string& master, const std::string& table)
{
    // A field row still being typed is posted, or reported and dropped, before the mode changes
    // under it.
    PostOrSayAndDrop(gdFields);
    m_mode = mode;
    m_masterName = master;
    m_tableName = table;
    tc->Tabs()->Clear();
    tc->Tabs()->Add(mode == mdMaster ? "Groups" : "Used by groups");
    if (mode != mdMaster) {
        tc->Tabs()->Add("Repository");
        tc->Tabs()->Add("Errors");
    }
    // Panel 0 gets the mode and panel 1 the name, so both are written only when the bar has at
    // least two panels.
    if (StatusBar && StatusBar->Panels()->Count() >= 2) {
        StatusBar->Panels()->Items(0)->SetText(mode == mdMaster ? "MASTER" : mode == mdTable ? "TABLE" : "VIEW");
        StatusBar->Panels()->Items(1)->SetText(mode == mdMaster ? master : table);
    }
    if (mode == mdMaster)
        tc->SetTabIndex(TabGroups);
    else
        tc->SetTabIndex(m_shownTab < 0 || m_shownTab >= tc->Tabs()->Count() ? TabRepository : m_shownTab);
    SetVisible(true);
    RefreshPage();
}

void TfrConfigTable::ShowMaster(const std::string& masterName) { SetMode(mdMaster, masterName, ""); }
void TfrConfigTable::ShowTable(const std::string& tableName) { SetMode(mdTable, "", tableName); }
void TfrConfigTable::ShowView(const std::string& tableName) { SetMode(mdView, "", tableName); }

void TfrConfigTable::SelectTab(int index)
{
    tc->SetTabIndex(index);
    RefreshPage();
}

void TfrConfigTable::CycleTabs(int& key, TShiftState shift)
{
    const int next = CycledTabIndex(key, shift, tc->TabIndex(), tc->Tabs()->Count());
    if (next < 0)
        return;
    // The key is consumed, and the pending row is posted and the transaction committed before the
    // switch, so the new tab loads committed data.
    key = 0;
    if (m_repo->Fields().Active())
        gdFields->PostRow(true);
    if (m_repo->Transaction().InTransaction())
        m_repo->Transaction().Commit();
    SelectTab(next);
}

void TfrConfigTable::RefreshPage()
{
    // The tab control has already switched; if posting throws, it is set back to m_shownTab and
    // the error goes up with the row still in edit.
    const int tab = tc->TabIndex();
    // The tab has moved already: a field row the database refuses keeps
    // the pane on the repository, the row in edit.
    try {
        if (m_repo->Fields().Active())
            gdFields->PostRow(true);
    } catch (...) {
        tc->SetTabIndex(m_shownTab);
        throw;
    }
    m_shownTab = tab;
    TWinControl* pages[] = {gdGroup, gdFields, mmErrors};
    // The focus follows to the new tab's control when the old one had it,
    // so that the keys go on switching.
    const bool focused = std::any_of(std::begin(pages), std::end(pages),
                                     [](TWinControl* c) { return c->Visible() && c->Focused(); });
    // Only the control at the new tab index stays visible.
    for (int i = 0; i < 3; ++i)
        pages[i]->SetVisible(i == tab);
    if (focused && tab >= 0 && tab < 3 && pages[tab]->CanFocus())
        pages[tab]->SetFocus();
    // With the repository closed, CurrentGroup gives 0, so this UpdateCommands turns the group
    // commands off until a load succeeds.
    m_repo->Close();
    // A load that fails leaves the commands as they are without data.
    UpdateCommands();
    if (tab == TabGroups) {
        if (m_mode == mdMaster)
            m_repo->LoadMasterGroups(m_masterName);
        else
            m_repo->LoadTableGroups(m_tableName);
    } else if (tab == TabRepository) {
        m_repo->SyncRepository(m_tableName);
        // The last column is NAME_SPACE, added last in the constructor; its pick list is rebuilt
        // on every visit from NameSpaces.
        grid::TColumn* ns = gdFields->Columns()->Items(gdFields->Columns()->Count() - 1);
        ns->PickList().Clear();
        for (const std::string& n : m_repo->NameSpaces())
            ns->PickList().Add(n);
    } else {
        mmErrors->SetText(m_repo->LoadErrors(m_tableName));
    }
    UpdateCommands();
}

int TfrConfigTable::CurrentGroup()
{
    data::TDataSet& g = m_repo->Groups();
    // 0 stands for "no group": callers test it before acting.
    if (!g.Active() || g.IsEmpty())
        return 0;
    return g.FieldByName("ID").AsInteger();
}

std::string TfrConfigTable::CurrentMaster()
{
    data::TDataSet& g = m_repo->Groups();
    // The loaded group query may lack MASTERNAME, and then the result is empty, as it is with no
    // data.
    if (!g.Active() || g.IsEmpty() || !g.FindField("MASTERNAME"))
        return "";
    return g.FieldByName("MASTERNAME").AsString();
}

void TfrConfigTable::UpdateCommands()
{
    // Group commands need a visible mode, the groups tab and a current group; rules also need a
    // table, which master mode has none of.
    const bool group = m_mode != mdHidden && tc->TabIndex() == TabGroups && CurrentGroup() != 0;
    imOpenGroup->SetEnabled(group);
    imExplore->SetEnabled(group);
    imTransaction->SetEnabled(group && m_mode != mdMaster);
    for (auto& [button, item] : m_buttons)
        button->SetEnabled(item->Enabled());
}

void TfrConfigTable::Bind(TButton* button, TMenuItem* item)
{
    button->SetHint(item->Caption());
    // The item is checked again at click time, because the button's own enabled state only follows
    // UpdateCommands.
    button->OnClick.Set([item](TObject*) {
        if (item->Enabled())
            item->Click();
    });
    m_buttons.emplace_back(button, item);
    button->SetEnabled(item->Enabled());
}

bool TfrConfigTable::PostOrAsk(const std::string& question)
{
    // With the field dataset closed there is no row to post, so leaving is allowed.
    if (!m_repo->Fields().Active())
        return true;
    // The host window's caption titles the question; without a host the title is "Repository".
    return PostOrDropRow(gdFields, HostForm ? HostForm->Caption() : std::string("Repository"), question);
}

bool TfrConfigTable::SaveOrDropUnsavedWork()
{
    return PostOrAsk("Close the program without it?");
}

bool TfrConfigTable::PostOrSay() { return rules::PostOrSay(gdFields); }

void TfrConfigTable::HideFrame()
{
    PostOrSayAndDrop(gdFields);
    m_tableName.clear();
    m_masterName.clear();
    m_repo->Close();
    if (StatusBar)
        for (int i = 0; i < StatusBar->Panels()->Count(); ++i)
            StatusBar->Panels()->Items(i)->SetText("");
    // mdHidden makes UpdateCommands turn every group command off.
    m_mode = mdHidden;
    UpdateCommands();
    SetVisible(false);
}

void TfrConfigTable::gdGroupDblClick()
{
    if (CurrentGroup() != 0)
        imOpenGroupClick();
}

void TfrConfigTable::imOpenGroupClick()
{
    if (const int id = CurrentGroup())
        objects::OpenGroupInExplorer(id, HostForm);
}

void TfrConfigTable::imExploreClick()
{
    if (const int id = CurrentGroup())
        objects::LocateInExplorer(id);
}

void TfrConfigTable::imTransactionClick()
{
    // Both guards are repeated here because the menu item can be clicked while its enabled state
    // is stale.
    if (const int id = CurrentGroup(); id && m_mode != mdMaster)
        OpenTransactionRules(id, m_tableName);
}

// ------------------------------------------------------ repository window

TfmConfTable::TfmConfTable(TComponent* owner) : core::TfmT2Def(owner)
{
    // Registered at once, so OpenTableRepository can find the window as soon as it shows a table.
    g_repositoryWindows.push_back(this);
    SetCaption("Table repository:");
    SetBounds(0, 0, 560, 400);
    auto* bar = Place<TPanel>(this, this, "pnTools", 0, 0, 560, 30);
    bar->SetAlign(alTop);
    bar->SetCaption("");
    auto button = [&](const std::string& name, const std::string& caption, int left) {
        auto* b = Place<TButton>(this, bar, name, left, 3, 90, 24);
        b->SetCaption(caption);
        return b;
    };
    btExplore = button("SpeedButton1", "Explore", 4);
    btOpenGroup = button("SpeedButton2", "Open Group", 98);
    btTransaction = button("SpeedButton3", "Rules", 192);
    btProperties = button("SpeedButton4", "Properties", 286);
    btProperties->SetHint("Run command");
    Frame = new TfrConfigTable(this);
    Frame->SetParent(this);
    Frame->SetAlign(alClient);
    // HostForm gives the frame a window to title its questions with and to own the explorer
    // pickers it opens.
    Frame->HostForm = this;
    Frame->BindExploreButton(btExplore);
    Frame->BindOpenGroupButton(btOpenGroup);
    Frame->BindTransactionButton(btTransaction);
    // The title bar's X: a typed field is posted first, or asked about.
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = Frame->PostOrAsk("Close the window without it?"); });
    // Properties does nothing until a table is shown; the current group row's master name goes
    // with the table, empty when there is none.
    btProperties->OnClick.Set([this](TObject*) {
        if (!Frame->TableName().empty())
            EditTableProperties(Frame->TableName(), Frame->CurrentMaster());
    });
}

TfmConfTable::~TfmConfTable()
{
    // Removing again is harmless after DoClose, and it keeps a window destroyed without closing
    // out of the list.
    g_repositoryWindows.erase(std::remove(g_repositoryWindows.begin(), g_repositoryWindows.end(), this),
                              g_repositoryWindows.end());
}

bool TfmConfTable::SaveOrDropUnsavedWork()
{
    return Frame->SaveOrDropUnsavedWork();
}

void TfmConfTable::ShowTable(const std::string& tableName)
{
    Frame->ShowTable(tableName);
    m_tableName = tableName;
    SetCaption("Table repository: " + tableName);
    FitFields();
}

void TfmConfTable::FitFields()
{
    // Opened, the field grid shows its columns whole and a screenful of
    // rows; the screen's edge limits it as it shows.
    constexpr int ScreenfulRows = 20;
    grid::TDBGrid* g = Frame->gdFields;
    // The window grows by what the grid lacks: a 400-wide grid in a 560 window whose columns need
    // 700 gives 860; std::max stops it from shrinking.
    const int width = g->WholeColumnsWidth() + Width() - g->Width();
    const int height = g->HeightForRows(ScreenfulRows) + Height() - g->Height();
    SetBounds(Left(), Top(), std::max(width, Width()), std::max(height, Height()));
}

void TfmConfTable::DoShow()
{
    // Hidden, the frame let its table go (put away while it waited for an
    // explorer it opened, say); back, it shows the table again.
    if (Frame->Mode() == TfrConfigTable::mdHidden && !m_tableName.empty())
        Frame->ShowTable(m_tableName);
    core::TfmT2Def::DoShow();
}

void TfmConfTable::DoHide()
{
    Frame->HideFrame();
    core::TfmT2Def::DoHide();
}

void TfmConfTable::DoClose(TCloseAction& action)
{
    core::TfmT2Def::DoClose(action);
    // The window frees itself, and it leaves the list now, so OpenTableRepository can never return
    // a window that is being freed.
    action = caFree;
    g_repositoryWindows.erase(std::remove(g_repositoryWindows.begin(), g_repositoryWindows.end(), this),
                              g_repositoryWindows.end());
}

TfmConfTable* OpenTableRepository(const std::string& tableName)
{
    // The first open window whose table name matches exactly is reused.
    for (TfmConfTable* w : g_repositoryWindows)
        if (w->TableName() == tableName) {
            // Minimized by "Minimize all" or by hand: the person asked for it.
            w->ShowRestored();
            return w;
        }
    // Held by unique_ptr until ShowTable succeeds: if the load throws, the window is deleted and
    // its destructor takes it out of the list.
    auto window = std::make_unique<TfmConfTable>(&Application());
    // A failed load leaves no window: the next open starts afresh.
    window->ShowTable(tableName);
    TfmConfTable* w = window.release();
    w->Show();
    return w;
}

} // namespace orv::config::rules
