/*
 * A test fixture that hosts TExplTabContainer frames in a real form. The form has a main tab strip
 * on the left part and a side strip on the right, and both containers share one TSharedConf.
 * NewView, AddClass and NewFolder write the configuration rows; Open loads a folder and builds the
 * grid tabs; Switch replays the steps of a view switch in a fixed order, so tests see frames
 * prepared, activated and linked as the explorer would. TTestExplorerForm answers the explorer
 * queries from plain fields and logs the callbacks it receives in calls.
 */
#pragma once

#include "objects/ExplorerWindow.h"
#include "objects/ObjectLayer.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"
#include "objects/tests/ObjectsFixture.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Containers.h"
#include "script/bindings/tests/BindingsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv::objects::test {

// The window the containers live in, as far as frames ask an explorer.
class TTestExplorerForm : public platform::ui::TForm, public IExplorerWindow
{
public:
    TTestExplorerForm() : platform::ui::TForm(nullptr) {}
    platform::base::TDateTime CurrentDate() const override { return date; }
    int CurrentLedger() const override { return 1; }
    bool EditMode() const override { return editMode; }
    void SetEditMode(bool value) override { editMode = value; }
    void EnableFolderItems(bool) override {}
    void ShowOpenItem(bool) override {}
    void ShowLeftPane(bool) override {}
    TExplTabContainer* LeftContainer() override { return left; }
    void PlacementChanged() override {}
    // Callbacks append a token to calls, so tests can assert which ones ran and in what order.
    void RequestFilterReload() override { calls += "reload;"; }
    void ViewSwitch() override { calls += "switch;"; }
    bool PickerVisible() const override { return picking; }
    bool ClickPickOK() override
    {
        calls += "ok;";
        return true;
    }
    std::string calls;
    bool picking = false;
    // Zero is day 0 of the TDateTime scale.
    platform::base::TDateTime date = 0;
    bool editMode = false;
    TExplTabContainer* left = nullptr;
};

// A window with the two view containers of an explorer (folder views on the
// main strip, the object's edit views beside it) over one view state, and
// the steps of a view switch in the order the explorer runs them.
class ViewHostTest : public ObjectsTest, protected script::test::TScriptHost
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // Reset in SetUp and again in TearDown, so queued dialog answers never carry from one test
        // into the next.
        platform::ui::TDialogService::Reset();
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
    }
    // Builds the form only after the object and script layers are started. The main panel covers x
    // 0 to 400 and the side panel x 400 to 640, each holding a tab control. Both containers get
    // the same conf. The side container works in 'E' mode and is handed to the form, so frames
    // asking the explorer for its left container find it.
    void Start()
    {
        ObjectsTest::Start();
        TScriptHost::Start();
        RegisterObjectLayer();
        form = std::make_unique<TTestExplorerForm>();
        form->SetBounds(0, 0, 640, 480);
        auto* mainPanel = new platform::ui::TPanel(form.get());
        mainPanel->SetParent(form.get());
        mainPanel->SetBounds(0, 0, 400, 480);
        mainTabs = new platform::ui::TTabControl(form.get());
        mainTabs->SetParent(mainPanel);
        auto* leftPanel = new platform::ui::TPanel(form.get());
        leftPanel->SetParent(form.get());
        leftPanel->SetBounds(400, 0, 240, 480);
        leftTabs = new platform::ui::TTabControl(form.get());
        leftTabs->SetParent(leftPanel);
        conf = std::make_unique<TSharedConf>();
        main = std::make_unique<TExplTabContainer>(form.get(), conf.get());
        main->TabControl = mainTabs;
        left = std::make_unique<TExplTabContainer>(form.get(), conf.get());
        left->TabControl = leftTabs;
        left->Mode = 'E';
        form->left = left.get();
    }
    // Frames are deactivated and closed while their containers, conf and form still exist; then
    // the containers go before the conf they point to, and the form, passed as owner to the panels
    // and tab controls, goes last.
    void TearDown() override
    {
        if (main) {
            main->DeactivateFrames();
            main->CloseFrames();
        }
        if (left) {
            left->DeactivateFrames();
            left->CloseFrames();
        }
        main.reset();
        left.reset();
        conf.reset();
        form.reset();
        TScriptHost::Stop();
        platform::ui::TDialogService::Reset();
        ObjectsTest::TearDown();
    }

    // A view of the master "PARTS" over table (empty: the default object view).
    int NewView(const std::string& table, int parent = 0, const std::string& refObj = {})
    {
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, FIELD_REFOBJ, ViewGUID) values (" +
             std::to_string(id) + ", " + std::to_string(parent) + ", 'PARTS', " +
             (table.empty() ? std::string("null") : "'" + table + "'") + ", " +
             (refObj.empty() ? std::string("null") : "'" + refObj + "'") +
             ", '{' || uuid_to_char(gen_uuid()) || '}')");
        return id;
    }
    void AddClass(int view, char mode, const std::string& title, const std::string& className)
    {
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
             std::to_string(id) + ", " + std::to_string(view) + ", " + std::to_string(id) + ", '" +
             std::string(1, mode) + "', '{' || uuid_to_char(gen_uuid()) || '}')");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', '" + className + "')");
    }
    int NewFolder(const std::string& title, int view, int32_t flags = 0)
    {
        const int id = NewObject(0, true, title);
        Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + ", Flags = " + std::to_string(flags) +
             " where ID = " + std::to_string(id));
        return id;
    }

    // Opens a folder's views in the main container, and the edit views with
    // the main grid's data set in the side container.
    void Open(int folder, bool withDetail = false)
    {
        conf->LoadViews(folder);
        main->BuildTabs('G');
        main->Detail = withDetail ? left.get() : nullptr;
        Switch();
    }
    void Switch()
    {
        // Frames of the old view are deactivated before the new frame is selected.
        main->DeactivateFrames();
        main->SelectFrame();
        if (main->Detail) {
            main->Detail->BuildTabs('E');
            main->Detail->SelectFrame();
        }
        TViewConfiguration* v = conf->CurrentView;
        // Copies the current view's settings into the shared state before any frame is prepared,
        // as fields and actions are derived from them.
        conf->DefaultGroup = v->DefaultGroup;
        conf->RefObjField = v->RefObjField;
        // A view without a table name reads VL_OBJ.
        conf->TableConf = session->TableSet().FindTable(v->TableName.empty() ? "VL_OBJ" : v->TableName);
        conf->ShownTableName = v->TableName;
        conf->Query->Clear();
        // The query is rebuilt over the view's table under the alias "M" before actions and fields
        // are prepared.
        conf->Query->AddTable(conf->TableConf->Name, "M", 0);
        conf->PrepareActions();
        main->PrepareAllFields();
        // The shown ids are updated only after fields are prepared, and before frames are shown.
        conf->ShownViewID = v->ViewID;
        conf->ShownStyleID = v->StyleID;
        conf->ShownRealViewID = v->RealViewID;
        main->ShowFrames();
        main->PrepareFrame();
        if (main->Detail)
            main->Detail->PrepareFrame();
        main->ActivateFrame();
        if (main->Detail) {
            main->Detail->ActivateFrame();
            // The detail is linked to the link source only after both containers have activated
            // their frames.
            main->Detail->LinkFrames(conf->LinkSource);
        }
        // Runs last, after the new frames are active, so class configurations that a reload put in
        // Trash are released.
        conf->ReleaseOrphanFrames();
    }

    std::unique_ptr<TTestExplorerForm> form;
    platform::ui::TTabControl* mainTabs = nullptr;
    platform::ui::TTabControl* leftTabs = nullptr;
    std::unique_ptr<TSharedConf> conf;
    std::unique_ptr<TExplTabContainer> main;
    std::unique_ptr<TExplTabContainer> left;
};

} // namespace orv::objects::test
