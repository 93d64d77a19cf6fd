#include "core/TFormsControl.h"
#include "core/TfmMultiMain.h"
#include "core/TfmT2Def.h"
#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace orv::core;
using namespace orv::platform::ui;
using namespace orv::platform::component;
using orv::platform::base::TDateTime;

namespace orv::core::test {

class TfmSample : public TfmT2Def
{
    ORV_CLASS(TfmSample, TfmT2Def)

public:
    explicit TfmSample(TComponent* owner) : TfmT2Def(owner) {}
    int closeHandlerRuns = 0;

protected:
    void DoClose(TCloseAction& action) override
    {
        TfmT2Def::DoClose(action);
    }
};

class TfmSampleChild : public TfmSample
{
    ORV_CLASS(TfmSampleChild, TfmSample)

public:
    explicit TfmSampleChild(TComponent* owner) : TfmSample(owner) {}
};

ORV_IMPLEMENT_CLASS(TfmSample, TfmT2Def)
ORV_IMPLEMENT_CLASS(TfmSampleChild, TfmSample)
void TfmSample::DeclareProperties(TPropertyTable<TfmSample>&) {}
void TfmSampleChild::DeclareProperties(TPropertyTable<TfmSampleChild>&) {}

class RecordingFormsControl : public TFormsControl
{
public:
    std::vector<std::string> log;
    void FormShown(TfmT2Def* f) override { log.push_back("shown " + f->Caption()); }
    void FormHidden(TfmT2Def* f) override { log.push_back("hidden " + f->Caption()); }
    void CaptionChanged(TfmT2Def* f) override { log.push_back("caption " + f->Caption()); }
    void FormActivated(TfmT2Def* f) override { log.push_back("activated " + f->Caption()); }
};

} // namespace orv::core::test

using namespace orv::core::test;

class BaseFormTest : public ::testing::Test
{
protected:
    void SetUp() override { registry = std::make_unique<RecordingFormsControl>(); }
    void TearDown() override
    {
        for (TfmT2Def* f : std::vector<TfmT2Def*>(registry->Forms()))
            delete f;
        QCoreApplication::processEvents();
        registry.reset();
        EXPECT_EQ(nullptr, FormsControl());
    }
    // Closes the form and lets a deferred free happen.
    static void CloseNow(TCustomForm* f)
    {
        f->Close();
        QCoreApplication::processEvents();
    }
    int CountOf(const TClassInfo* cls) const
    {
        int n = 0;
        for (TfmT2Def* f : registry->Forms())
            n += f->ClassType() == cls;
        return n;
    }
    std::unique_ptr<RecordingFormsControl> registry;
};

TEST_F(BaseFormTest, SecondWindowOfAClassIsFreedWhileTheSpareStays)
{
    auto* a = registry->FindOrCreateForm<TfmSample>();
    EXPECT_TRUE(a->MadeByRegistry());
    EXPECT_EQ(&Application(), a->Owner());
    a->Show();
    auto* b = registry->FindOrCreateForm<TfmSample>();
    EXPECT_NE(a, b);
    b->Show();
    CloseNow(a);
    EXPECT_EQ(2, CountOf(TfmSample::StaticClass()));
    EXPECT_FALSE(a->Visible());
    CloseNow(b);
    ASSERT_EQ(1, CountOf(TfmSample::StaticClass()));
    EXPECT_EQ(a, registry->Forms()[0]);
    EXPECT_EQ(a, registry->FindOrCreateForm<TfmSample>());
}

// The window closed while its class has a spare still tells its close
// handler (what waits on the window hears of it); the handler may keep it
// open, but not make it a second spare.
TEST_F(BaseFormTest, AWindowClosedAsTheExtraOneStillFiresItsCloseEvent)
{
    const struct
    {
        const char* what;
        bool keep; // the handler answers caNone
        bool hide; // the handler answers caHide
        bool stays;
    } cases[] = {
        {"the action left as it comes", false, false, false},
        {"kept open by its handler", true, false, true},
        {"hidden by its handler", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* spare = registry->FindOrCreateForm<TfmSample>();
        spare->Show();
        auto* extra = registry->FindOrCreateForm<TfmSample>();
        extra->Show();
        int spareClosed = 0, extraClosed = 0;
        spare->OnClose.Set([&](TObject*, TCloseAction&) { ++spareClosed; });
        extra->OnClose.Set([&](TObject*, TCloseAction& action) {
            ++extraClosed;
            if (c.keep)
                action = caNone;
            else if (c.hide)
                action = caHide;
        });
        CloseNow(spare);
        CloseNow(extra);
        EXPECT_EQ(1, spareClosed);
        EXPECT_EQ(1, extraClosed);
        EXPECT_EQ(c.stays ? 2 : 1, CountOf(TfmSample::StaticClass()));
        if (c.stays) {
            EXPECT_TRUE(extra->Visible());
        }
        for (TfmT2Def* f : std::vector<TfmT2Def*>(registry->Forms()))
            delete f;
    }
}

// A modal run holds only the windows on the screen: a class's hidden spare
// is still handed out inside it, and no second spare is made.
TEST_F(BaseFormTest, TheSpareIsHandedOutInsideAModalRun)
{
    auto* spare = registry->FindOrCreateForm<TfmSample>();
    spare->Show();
    CloseNow(spare);
    auto* shown = registry->FindOrCreateForm<TfmSampleChild>();
    shown->Show();
    auto* dialog = registry->FindOrCreateForm<TfmMultiMain>();
    TfmT2Def* handedOut = nullptr;
    bool shownWaits = false;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        handedOut = registry->FindOrCreateForm<TfmSample>();
        shownWaits = !shown->Enabled();
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, dialog->ShowModal());
    EXPECT_EQ(spare, handedOut);
    EXPECT_TRUE(shownWaits) << "the window on the screen waits for the modal one";
    EXPECT_TRUE(shown->Enabled());
    EXPECT_TRUE(spare->Enabled());
    EXPECT_EQ(1, CountOf(TfmSample::StaticClass()));
}

// A second window of a class, closed while a spare exists, goes once its
// close has been handled; asked for again before that, the registry hands
// out the spare, not the window on its way out, and a window that goes
// while it keeps another one waiting gives that one back.
TEST_F(BaseFormTest, AWindowOnItsWayOutIsNoSpareAndFreesItsCaller)
{
    auto* second = registry->FindOrCreateForm<TfmSample>();
    second->Show();
    auto* spare = registry->FindOrCreateForm<TfmSample>();
    spare->Show();
    CloseNow(spare);
    second->Close(); // no event handled yet: its release is pending
    ASSERT_TRUE(second->Releasing());
    EXPECT_EQ(spare, registry->FindOrCreateForm<TfmSample>());

    auto caller = std::make_unique<TfmSample>(nullptr);
    caller->Show();
    auto* other = registry->FindOrCreateForm<TfmSampleChild>();
    other->SetCallerForm(caller.get());
    EXPECT_FALSE(caller->Enabled());
    delete other;
    EXPECT_TRUE(caller->Enabled());
    QCoreApplication::processEvents();
    const std::vector<TfmT2Def*>& left = registry->Forms();
    EXPECT_EQ(left.end(), std::find(left.begin(), left.end(), second)) << "the closed window went";
}

TEST_F(BaseFormTest, ClassAndSubclassNeverShareSpares)
{
    auto* base = registry->FindOrCreateForm<TfmSample>();
    base->Show();
    CloseNow(base);
    auto* sub = registry->FindOrCreateForm<TfmSampleChild>();
    EXPECT_NE(static_cast<TfmT2Def*>(base), sub);
    sub->Show();
    CloseNow(sub);
    EXPECT_EQ(2u, registry->Forms().size());
    EXPECT_EQ(base, registry->FindOrCreateForm<TfmSample>());
    // A window made directly is not a spare.
    auto direct = std::make_unique<TfmSampleChild>(nullptr);
    EXPECT_EQ(sub, registry->FindOrCreateForm<TfmSampleChild>());
    // Disabled windows are not handed out.
    base->SetEnabled(false);
    auto* fresh = registry->FindOrCreateForm<TfmSample>();
    EXPECT_NE(base, fresh);
}

TEST_F(BaseFormTest, ASpareOfASubclassIsNotHandedOutForItsBase)
{
    // The only spare is of the derived class: asking for the base makes one.
    auto* sub = registry->FindOrCreateForm<TfmSampleChild>();
    sub->Show();
    CloseNow(sub);
    ASSERT_EQ(1u, registry->Forms().size());
    ASSERT_FALSE(sub->Visible());
    TfmSample* base = registry->FindOrCreateForm<TfmSample>();
    EXPECT_NE(static_cast<TfmSample*>(sub), base);
    EXPECT_EQ(TfmSample::StaticClass(), base->ClassType());
    EXPECT_EQ(2u, registry->Forms().size());
}

TEST_F(BaseFormTest, CallerIsDisabledWhileOpenAndRestoredOnClose)
{
    struct Case
    {
        const char* name;
        bool keepHidden;
        bool minimized;
    } cases[] = {{"shown again", false, false}, {"kept hidden", true, false}, {"restored from minimized", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto caller = std::make_unique<TfmSample>(nullptr);
        caller->SetCaption("caller");
        caller->Show();
        if (c.minimized)
            caller->SetWindowState(wsMinimized);
        auto* f = registry->FindOrCreateForm<TfmSampleChild>();
        f->SetKeepCallerHidden(c.keepHidden);
        if (c.keepHidden)
            caller->Hide();
        registry->log.clear();
        f->SetCallerForm(caller.get());
        EXPECT_FALSE(caller->Enabled());
        // The window system keeps it above the window that waits for it.
        ASSERT_NE(nullptr, f->Widget()->windowHandle());
        EXPECT_EQ(caller->Widget()->windowHandle(), f->Widget()->windowHandle()->transientParent());
        // It keeps its tab while it waits: no hiding is told.
        EXPECT_EQ(std::vector<std::string>{}, registry->log);
        f->Show();
        CloseNow(f);
        EXPECT_TRUE(caller->Enabled());
        EXPECT_EQ(!c.keepHidden, caller->Visible());
        EXPECT_EQ(wsNormal, caller->WindowState());
        EXPECT_EQ(nullptr, f->CallerForm());
    }
}

TEST_F(BaseFormTest, PlacementIsFiveBackslashFields)
{
    auto* f = registry->FindOrCreateForm<TfmSample>();
    f->SetBounds(1, 2, 30, 40);
    f->Show();
    registry->ApplyFormPlacement(f, "10\\20\\300\\200\\0");
    EXPECT_EQ(Bounds(10, 20, 300, 200), f->BoundsRect());
    EXPECT_FALSE(f->PlacementChanged());
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->PlacementChanged());
    f->SetLeft(11); // as a move by the user
    EXPECT_TRUE(f->PlacementChanged());
    EXPECT_EQ("11\\20\\300\\200\\0", registry->GetFormPlacement(f));

    registry->ApplyFormPlacement(f, "");
    EXPECT_EQ(Bounds(11, 20, 300, 200), f->BoundsRect());
    registry->ApplyFormPlacement(f, "\\\\\\250");
    EXPECT_EQ(Bounds(11, 20, 300, 250), f->BoundsRect());
    // A damaged setting moves nothing, whichever item is bad, and raises
    // nothing: the window still shows, at its own place.
    for (const char* damaged : {"x\\1", "10\\20\\300\\2OO\\0", "10\\20\\300\\200\\yes", "10,5\\20"}) {
        SCOPED_TRACE(damaged);
        f->SetLeft(12);
        EXPECT_FALSE(registry->ApplyFormPlacement(f, damaged));
        EXPECT_EQ(Bounds(12, 20, 300, 250), f->BoundsRect());
        EXPECT_EQ(wsNormal, f->WindowState());
        EXPECT_FALSE(f->PlacementChanged());
    }
    EXPECT_EQ(7, TFormsControl::PlacementItem("1\\x\\\\4", 1, 7));
    EXPECT_EQ(7, TFormsControl::PlacementItem("1\\x\\\\4", 2, 7));
    EXPECT_EQ(4, TFormsControl::PlacementItem("1\\x\\\\4", 3, 7));

    registry->ApplyFormPlacement(f, "10\\20\\300\\200\\1");
    QCoreApplication::processEvents();
    EXPECT_EQ(wsMaximized, f->WindowState());
    EXPECT_FALSE(f->PlacementChanged());
    EXPECT_EQ("10\\20\\300\\200\\1", registry->GetFormPlacement(f));
}

TEST_F(BaseFormTest, ActiveDateNeedsTheDateField)
{
    auto* f = registry->FindOrCreateForm<TfmSample>();
    auto* edit = new TMaskEdit(f);
    edit->SetParent(f);
    int ledger = 7;
    TDateTime date = 123;
    EXPECT_FALSE(f->GetActiveDate(date, ledger));
    EXPECT_FALSE(f->SetActiveDate(1, 38000));
    f->SetActiveControl(edit);
    EXPECT_FALSE(f->GetActiveDate(date, ledger)); // no mask yet
    edit->SetEditMask("!99/99/9999;1;_");
    EXPECT_EQ("  .  .    ", edit->Text());
    EXPECT_FALSE(f->GetActiveDate(date, ledger));
    EXPECT_EQ(123, date);
    EXPECT_TRUE(f->SetActiveDate(1, orv::platform::base::EncodeDate(2004, 2, 29)));
    EXPECT_EQ("29.02.2004", edit->Text());
    EXPECT_TRUE(f->GetActiveDate(date, ledger));
    EXPECT_EQ(orv::platform::base::EncodeDate(2004, 2, 29), date);
    EXPECT_EQ(7, ledger);
}

TEST_F(BaseFormTest, RegistryHearsShowingCaptionsActivationAndModalRuns)
{
    auto* main = registry->FindOrCreateForm<TfmSample>();
    main->SetCaption("main");
    main->Show();
    EXPECT_EQ(main, registry->ActiveForm());
    main->SetCaption("Main");
    auto* dialog = registry->FindOrCreateForm<TfmSampleChild>();
    dialog->SetCaption("dialog");
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        EXPECT_EQ(&f, registry->ActiveForm());
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, dialog->ShowModal());
    EXPECT_EQ(main, registry->ActiveForm());
    // Disabled only while the dialog runs, the window keeps its tab: no
    // hidden and shown around the run.
    std::vector<std::string> want = {"shown main",       "activated main", "caption Main", "shown dialog",
                                     "activated dialog", "hidden dialog",  "activated Main"};
    EXPECT_EQ(want, registry->log);
}

TEST_F(BaseFormTest, MultiMainTellsItsChildrenAboutActivation)
{
    auto* main = registry->FindOrCreateForm<TfmMultiMain>();
    main->Show();
    struct Child : TForm
    {
        using TForm::TForm;
        std::vector<std::pair<unsigned, WPARAM>> got;
        void WndProc(TMessage& m) override
        {
            if (m.Msg >= 2050 && m.Msg <= 2051)
                got.emplace_back(m.Msg, m.WParam);
            TForm::WndProc(m);
        }
    };
    auto* child = new Child(nullptr);
    main->Children().push_back(child);
    main->Activate();
    QCoreApplication::processEvents();
    ASSERT_EQ(1u, child->got.size());
    EXPECT_EQ(2050u, child->got[0].first);
    EXPECT_EQ(main->Handle(), child->got[0].second);

    auto other = std::make_unique<TfmSample>(nullptr);
    other->Show(); // main loses activation to a window that is not its child
    QCoreApplication::processEvents(); // 2052 to itself
    QCoreApplication::processEvents(); // 2051 to the children
    ASSERT_EQ(2u, child->got.size());
    EXPECT_EQ(2051u, child->got[1].first);

    SendMessage(main->Handle(), TfmMultiMain::WM_OWNER_PLACEMENT);
    EXPECT_TRUE(main->PlacementChanged());
    SendMessage(main->Handle(), TfmMultiMain::WM_DETACH_CHILD, child->Handle());
    EXPECT_TRUE(main->Children().empty());
    main->Children().push_back(child);
    main->AfterFindOrCreate(); // frees the attached windows
    EXPECT_TRUE(main->Children().empty());
}
