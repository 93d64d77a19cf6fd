/*
 * Gives the explorer tests one fixture. SetUp readies the object session and clears the dialog
 * record. Start brings up the script host, the object layer, the explorer's script class and the
 * window registry, and it must run before NewExplorer, which finds or creates the explorer in that
 * registry. TearDown deletes every registered window before the host stops.
 */
#pragma once

#include "objects/ObjectLayer.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmExplorer.h"
#include "objects/tests/ObjectsFixture.h"

#include "core/TFormsControl.h"
#include "core/TfmT2Def.h"
#include "platform/ui/Dialogs.h"
#include "script/bindings/tests/BindingsTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::objects::test {

// A connected session with the script engine, the object layer and the
// explorer's script class registered, and a window registry.
class ExplorerTest : public ObjectsTest, protected script::test::TScriptHost
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        platform::ui::TDialogService::Reset();
    }
    void Start()
    {
        ObjectsTest::Start();
        TScriptHost::Start();
        RegisterObjectLayer();
        RegisterExplorerScriptClass();
        forms = std::make_unique<core::TFormsControl>();
    }
    void TearDown() override
    {
        // A test that never called Start has no registry, so there is nothing to delete.
        if (forms) {
            std::vector<core::TfmT2Def*> all = forms->Forms();
            for (auto it = all.rbegin(); it != all.rend(); ++it)
                delete *it;
        }
        forms.reset();
        TScriptHost::Stop();
        platform::ui::TDialogService::Reset();
        ObjectsTest::TearDown();
    }
    TfmExplorer* NewExplorer() { return forms->FindOrCreateForm<TfmExplorer>(); }

    std::unique_ptr<core::TFormsControl> forms;
};

} // namespace orv::objects::test
