// A working window's base destructors (closing the windows it carries,
// letting its caller go, leaving the registry) run once its own part is
// gone: nothing they do may call a handler that captured that part.
#include "core/TFormsControl.h"
#include "core/TfmMultiMain.h"
#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orv::core;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace {

// Its handlers capture only the test's log: what matters is whether they
// run after its own destructor.
class TfmCarrier : public TfmMultiMain
{
public:
    explicit TfmCarrier(bool& ended) : TfmMultiMain(nullptr), m_ended(ended) {}
    ~TfmCarrier() override { m_ended = true; }

private:
    bool& m_ended;
};

} // namespace

TEST(WindowLifetime, WhatTheBaseDestructorsDoFiresNothingIntoTheDerivedWindow)
{
    auto registry = std::make_unique<TFormsControl>();
    std::vector<std::string> log;
    bool ended = false;
    auto note = [&log, &ended](const char* what) {
        return [&log, &ended, what](auto&&...) { log.push_back(std::string(what) + (ended ? " after the end" : "")); };
    };
    auto* carrier = new TfmCarrier(ended);
    carrier->DoCreate();
    carrier->OnDestroy = [&log](TObject*) { log.push_back("OnDestroy"); };
    // A window it carries reports to it when it goes.
    auto* attached = new TForm(nullptr);
    attached->DoCreate();
    attached->OnHide = note("attached hidden");
    attached->OnDestroy = note("attached destroyed");
    attached->Show();
    carrier->Children().push_back(attached);
    // The window that waits for it reports back when it is usable again.
    TForm caller(nullptr);
    carrier->SetCallerForm(&caller);
    carrier->Show();

    // Hidden while the window lives, the attached window reports to it.
    attached->Hide();
    EXPECT_EQ(std::vector<std::string>{"attached hidden"}, log);
    attached->Show();
    log.clear();

    delete carrier;
    QCoreApplication::processEvents();
    // The window's own last event still comes, and only that.
    EXPECT_EQ(std::vector<std::string>{"OnDestroy"}, log);
    EXPECT_TRUE(caller.Enabled());
    EXPECT_TRUE(registry->Forms().empty());
}
