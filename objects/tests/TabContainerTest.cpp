/*
 * Tests the explorer's tab container: building tabs from a view's classes, making, activating,
 * showing and releasing frames, reusing trashed frames, and restoring the last selection. They
 * also cover shortcut script procedures and quick view, which pairs a main container with a left
 * container in edit mode. SetUp writes a view and a folder bound to it, starts the session and the
 * script host, registers the object layer, and builds a form with a tab strip. Each test then
 * registers script classes, adds view classes with AddClass, and gets a container from
 * Container(). The tests drive it in the order LoadViews, BuildTabs, SelectFrame, then prepare,
 * activate and show, and finally deactivate and close.
 */
#include "objects/ExplorerWindow.h"
#include "objects/KsFrameScript.h"
#include "objects/ObjectLayer.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupPlug.h"
#include "objects/ViewConfiguration.h"
#include "objects/tests/ObjectsFixture.h"

#include "core/Tdm.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "script/bindings/KsClassBindings.h"
#include "script/bindings/tests/BindingsTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::objects;

namespace {

class TabContainerTest : public test::ObjectsTest, protected script::test::TScriptHost
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // The view needs a master row; the folder's group row then names the view so
        // LoadViews(folder) finds it.
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
        view = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(view) +
             ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
        folder = NewObject(0, true, "Parts");
        Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + " where ID = " + std::to_string(folder));
        ObjectsTest::Start();
        TScriptHost::Start();
        RegisterObjectLayer();
        form = std::make_unique<platform::ui::TForm>(nullptr);
        tabs = new platform::ui::TTabControl(form.get());
        // The tab strip is owned by the form and is freed with it.
        tabs->SetParent(form.get());
    }
    void TearDown() override
    {
        // Resets the shared configuration first, then the form, then stops the script host, and
        // only then tears down the session.
        conf.reset();
        form.reset();
        TScriptHost::Stop();
        ObjectsTest::TearDown();
    }
    // ItemPos takes the newly generated id, which grows with each call. The title and the script
    // class name go into the translation row for language 0, in TITLE and EXTRA1.
    void AddClass(char mode, const std::string& title, const std::string& className)
    {
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
             std::to_string(id) + ", " + std::to_string(view) + ", " + std::to_string(id) + ", '" +
             std::string(1, mode) + "', '{' || uuid_to_char(gen_uuid()) || '}')");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', '" + className + "')");
    }
    // Each call replaces both the configuration and the container, so a reference from an earlier
    // call no longer points at a live object.
    TExplTabContainer& Container()
    {
        conf = std::make_unique<TSharedConf>();
        container = std::make_unique<TExplTabContainer>(form.get(), conf.get());
        container->TabControl = tabs;
        return *container;
    }

    int view = 0, folder = 0;
    std::unique_ptr<platform::ui::TForm> form;
    platform::ui::TTabControl* tabs = nullptr;
    std::unique_ptr<TSharedConf> conf;
    std::unique_ptr<TExplTabContainer> container;
};

TEST_F(TabContainerTest, FrameLifeCycleAndReleaseUnlinksTheScriptObject)
{
    loader->AddClass("MyPlug", "SysFramePlug");
    AddClass('G', "Plug", "MyPlug");
    TExplTabContainer& c = Container();
    conf->LoadViews(folder);
    c.BuildTabs('G');
    // A single tab leaves the tab strip hidden.
    EXPECT_FALSE(tabs->Visible()) << "one tab stays hidden";
    ASSERT_EQ(1u, c.TabObjects().size());
    c.SelectFrame();
    ASSERT_NE(nullptr, c.CurrentFrame);
    TfrGroupFrame* frame = c.CurrentFrame;
    EXPECT_NE(nullptr, dynamic_cast<TfrGroupPlug*>(frame));
    EXPECT_EQ("MyPlug", c.LastClassName);
    EXPECT_TRUE(c.ShowPending);
    EXPECT_EQ(conf->Views[0].get(), conf->CurrentView);
    EXPECT_EQ(c.TabObjects()[0], conf->CurrentView->CurrentClass);
    EXPECT_EQ(conf.get(), frame->SharedConf);
    EXPECT_EQ(&c, frame->ViewContainer);
    EXPECT_EQ(form.get(), frame->OwnerForm);
    EXPECT_EQ(form.get(), frame->Parent()) << "the frame sits beside its tab strip";
    EXPECT_TRUE(frame->FieldsAutoCreation) << "the class has no stored form";
    ASSERT_NE(nullptr, frame->ScriptObject);
    EXPECT_EQ(frame, frame->ScriptObject->Instance());

    c.PrepareFrame();
    c.ActivateFrame();
    EXPECT_TRUE(frame->Activated());
    c.ShowFrames();
    EXPECT_TRUE(frame->Visible());
    // The frame reports its allowed actions once it is shown.
    EXPECT_EQ(0x3F, frame->GetAllowedActions());

    // A script still holding the frame's object finds no native frame after
    // the release.
    std::shared_ptr<script::TEvalObject> held = frame->ScriptHolder;
    c.DeactivateFrames();
    EXPECT_FALSE(frame->Activated());
    c.CloseFrames();
    EXPECT_EQ(nullptr, c.CurrentFrame);
    EXPECT_EQ(nullptr, held->Instance());
    // Guards the index, since closing may leave no tab objects.
    EXPECT_EQ(nullptr, c.TabObjects().empty() ? nullptr : c.TabObjects()[0]->Frame);
    EXPECT_EQ(nullptr, conf->Views[0]->Items(0)->Frame);
}

TEST_F(TabContainerTest, FramesOfAClassComeBackFromTheTrash)
{
    loader->AddClass("MyPlug", "SysFramePlug");
    AddClass('G', "First", "MyPlug");
    TExplTabContainer& c = Container();
    conf->LoadViews(folder);
    c.BuildTabs('G');
    c.SelectFrame();
    TfrGroupFrame* frame = c.CurrentFrame;

    // The view's classes move to the trash; the frame is reused by the next
    // class of the same script class instead of being made anew.
    conf->Views[0]->Clear();
    // A new class with another id but the same script class, so BuildTabs and SelectFrame take the
    // trashed frame back.
    TClassConfiguration* again = conf->Views[0]->Add(777);
    again->ClassMode = 'G';
    again->ClassName = "MyPlug";
    c.BuildTabs('G');
    EXPECT_TRUE(c.TabObjects().size() == 1u);
    c.SelectFrame();
    EXPECT_EQ(frame, c.CurrentFrame);
    EXPECT_EQ(frame, again->Frame);
    // Only frames no longer configured are released; the reused frame is kept and the trash ends
    // up empty.
    conf->ReleaseOrphanFrames();
    EXPECT_EQ(frame, again->Frame) << "a frame still configured survives";
    EXPECT_TRUE(conf->Trash.empty());
}

TEST_F(TabContainerTest, TwoTabsAreShownAndSelectionFollowsTheLastClass)
{
    loader->AddClass("PlugA", "SysFramePlug");
    loader->AddClass("PlugB", "SysFramePlug");
    AddClass('G', "A", "PlugA");
    AddClass('G', "B", "PlugB");
    TExplTabContainer& c = Container();
    conf->LoadViews(folder);
    // Lower-case on purpose: the second tab is still chosen, and SelectFrame stores the class name
    // with its registered spelling.
    c.LastClassName = "plugb";
    c.BuildTabs('G');
    EXPECT_TRUE(tabs->Visible());
    EXPECT_EQ(1, tabs->TabIndex());
    c.SelectFrame();
    EXPECT_EQ("PlugB", c.LastClassName);

    try {
        // StringList is not a frame class; pointing the first tab at it makes selecting that tab
        // throw.
        loader->AddClass("NotAFrame", "StringList");
        conf->Views[0]->Items(0)->ClassName = "NotAFrame";
        tabs->SetTabIndex(0);
        c.SelectFrame();
        FAIL() << "a class that is not a frame class";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("Invalid class typecast", e.what());
    }
}

} // namespace

namespace {

TEST_F(TabContainerTest, ShortcutRunsItsScriptProcedure)
{
    loader->AddClass("MyCommand", "SysShortcut");
    loader->AddProcedure("MyCommand", "RUN", "ARG", "OUT.Text := INTTOSTR(ARG * 2)");
    script::TKsStringList out;
    eval->DeclareObject("OUT", &out);
    // An object of the base shortcut class, whose native Run is expected not to throw.
    std::shared_ptr<script::TEvalObject> plain = script::CreateEvalObject("SysShortcut");
    auto* base = dynamic_cast<TKsShortcut*>(plain.get());
    ASSERT_NE(nullptr, base);
    EXPECT_NO_THROW(base->Run(script::TEvalValue::FromNumber(1))) << "the native RUN does nothing";

    std::shared_ptr<script::TEvalObject> cmd = script::CreateEvalObject("MyCommand");
    auto* shortcut = dynamic_cast<TKsShortcut*>(cmd.get());
    ASSERT_NE(nullptr, shortcut);
    // The script class's RUN receives 21 and writes 21 * 2 = 42 into OUT.
    shortcut->Run(script::TEvalValue::FromNumber(21));
    EXPECT_EQ(0u, out.Text().find("42")) << out.Text();
}

} // namespace

namespace {

// An explorer as the containers see it.
class TTestExplorer : public platform::ui::TForm, public IExplorerWindow
{
public:
    TTestExplorer() : platform::ui::TForm(nullptr) {}
    platform::base::TDateTime CurrentDate() const override { return 45000; }
    int CurrentLedger() const override { return 3; }
    bool EditMode() const override { return editMode; }
    void SetEditMode(bool value) override { editMode = value; }
    void EnableFolderItems(bool) override {}
    void ShowOpenItem(bool) override {}
    void ShowLeftPane(bool shown) override { leftPane = shown; }
    TExplTabContainer* LeftContainer() override { return left; }
    void PlacementChanged() override { ++placementChanges; }
    bool editMode = false, leftPane = true;
    int placementChanges = 0;
    TExplTabContainer* left = nullptr;
};

TEST_F(TabContainerTest, QuickViewShowsTheEditViewsBeside)
{
    loader->AddClass("MyPlug", "SysFramePlug");
    loader->AddClass("MyCard", "SysFramePlug");
    AddClass('G', "List", "MyPlug");
    AddClass('E', "Card", "MyCard");
    TTestExplorer explorer;
    auto* leftTabs = new platform::ui::TTabControl(&explorer);
    leftTabs->SetParent(&explorer);
    TSharedConf shared;
    // Both containers share one configuration; left works in mode 'E' and is the explorer's left
    // container.
    TExplTabContainer main(&explorer, &shared), left(&explorer, &shared);
    main.TabControl = tabs;
    left.TabControl = leftTabs;
    left.Mode = 'E';
    explorer.left = &left;
    shared.LoadViews(folder);
    main.BuildTabs('G');
    main.SelectFrame();
    EXPECT_EQ(45000, main.CurrentFrame->GetCurrentDate());
    EXPECT_EQ(3, main.CurrentFrame->GetCurrentLedger());
    main.SetEditMode(true);
    EXPECT_TRUE(main.GetEditMode());

    // Quick view starts on, so turning it on again changes no placement.
    main.SetQuickView(true); // already on: nothing happens
    EXPECT_EQ(0, explorer.placementChanges);
    // Turning quick view off hides the left pane and drops the detail container.
    main.SetQuickView(false);
    EXPECT_FALSE(explorer.leftPane);
    EXPECT_EQ(nullptr, main.Detail);
    // Turning it back on shows the pane, links left as the detail, and builds and activates its
    // edit-view frame.
    main.SetQuickView(true);
    EXPECT_TRUE(explorer.leftPane);
    ASSERT_EQ(&left, main.Detail);
    ASSERT_NE(nullptr, left.CurrentFrame);
    EXPECT_EQ("MyCard", left.LastClassName);
    EXPECT_TRUE(left.CurrentFrame->Activated());
    // One placement change for each of the two real toggles.
    EXPECT_EQ(2, explorer.placementChanges);
    // Both containers close their frames before the explorer and the shared configuration go out
    // of scope.
    main.CloseFrames();
    left.CloseFrames();
}

} // namespace
