/*
 * Checks the order in which ResetShellServices ends the registered services. Stub hosts record, in
 * their destructors and into one shared list, which of the script host and explorer are still
 * registered at that moment. The expected list has the designer going first while both remain,
 * then the explorer with only the script host left, then the script host last. Afterwards every
 * slot, the section target included, must be empty.
 */
#include "core/ShellServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::core {
namespace {

// Filled only by the stubs' destructors and cleared at the start of the test, so a repeated run
// starts from an empty list.
std::vector<std::string> g_ended;

// Notes, as it ends, which other services are still registered.
std::string StillThere()
{
    // Reads the global registry at the moment each destructor runs, so the text shows how far the
    // reset has got rather than the state before it.
    const TShellServices& s = ShellServices();
    std::string there;
    if (s.Script)
        there += " script";
    if (s.Explorer)
        there += " explorer";
    return there;
}

class TScript : public IScriptHost
{
public:
    ~TScript() override { g_ended.push_back("script:" + StillThere()); }
    // None of these overrides is called by the test; only when each object is destroyed matters.
    void OpenClassRepository(platform::db::TIBDatabase&) override {}
    void SetHostSwitch() override {}
    std::unique_ptr<IMainEvaluator> CreateMainEvaluator(const std::string&, platform::db::TIBTransaction*,
                                                        platform::component::TObject*, platform::component::TObject*,
                                                        std::function<bool(const std::string&)>) override
    {
        return nullptr;
    }
    bool ClassExists(const std::string&) override { return false; }
    void CreateDebugger() override {}
    void ShowCommandWindow(IMainEvaluator*) override {}
};

class TExplorer : public IExplorer
{
public:
    ~TExplorer() override { g_ended.push_back("explorer:" + StillThere()); }
    void ShowRoot() override {}
    void OpenObjectInExplorer(int) override {}
    void ShowUserHome(int) override {}
};

class TDesigner : public IDesigner
{
public:
    ~TDesigner() override { g_ended.push_back("designer:" + StillThere()); }
    void ShowDesigner() override {}
    void ToggleFormUnit() override {}
    void ShowPropertyInspector() override {}
    void ClosePropertyInspector() override {}
    void ShowTableAssistant() override {}
};

// The System Designer's windows read the script host's class repository
// while they close: freeing the script host first ended the program with a
// freed read at its exit.
TEST(ShellServicesTest, AResetEndsTheWindowsBeforeTheScriptHostTheyReadFrom)
{
    g_ended.clear();
    TShellServices& s = ShellServices();
    s.Script = std::make_unique<TScript>();
    s.Explorer = std::make_unique<TExplorer>();
    s.Designer = std::make_unique<TDesigner>();
    s.SectionTarget = [](const std::string&) { return TSectionHandler(); };

    ResetShellServices();

    // Each entry lists the services still present as that one ends: the designer sees both, the
    // explorer only the script host, the script host none.
    EXPECT_EQ((std::vector<std::string>{"designer: script explorer", "explorer: script", "script:"}), g_ended);
    EXPECT_FALSE(s.Script || s.Explorer || s.Designer || s.SectionTarget);
}

} // namespace
} // namespace orv::core
