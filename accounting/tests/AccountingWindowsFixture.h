#pragma once

// A session connected to a fresh database with a small chart of accounts
// (schema/tests/LedgerTest.h), two documents, a window registry and an
// object picker that hands over the objects queued in picks.

#include "core/TFormsControl.h"
#include "core/tests/SessionFixture.h"
#include "objects/KsControls.h"
#include "objects/tests/QueuedPicker.h"
#include "schema/tests/LedgerTest.h"
#include "testsupport/DisplaySeparator.h"
#include "testsupport/WidgetShot.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orv::accounting::test {

class AccountingWindowsFixture : public core::test::SessionTest
{
protected:
    void SetUp() override
    {
        using namespace orv::schema::test;
        SessionTest::SetUp();
        {
            TLedgerSession s(Db());
            chart = BuildChart(s);
            doc = s.NewObject(chart.docFolder, false, "Invoice");
            other = s.NewObject(chart.docFolder, false, "Receipt");
            // The pickers show an account by its object's title.
            for (const TAccountDef& a : chart.accounts)
                s.Exec("execute procedure KSN$UPDATE_TRANSLATE ?, 0, ?", {Int(a.id), Str(a.name)});
            s.Commit();
        }
        session->Connect();
        forms = std::make_unique<core::TFormsControl>();
        // The explorer's picker: hands over the next queued object.
        objects::test::SetQueuedPicker(picks);
        platform::ui::TDialogService::Reset();
    }
    void TearDown() override
    {
        while (!forms->Forms().empty())
            delete forms->Forms().back();
        forms.reset();
        objects::SetObjectPicker(nullptr);
        platform::ui::TDialogService::Reset();
        SessionTest::TearDown();
    }

    void Pick(objects::TKsComboEdit* picker, int id)
    {
        picks.push_back(id);
        picker->OpenPicker();
    }
    int Account(int n) const { return chart.accounts[static_cast<size_t>(n)].id; }
    int Obj(int level, int n) const { return chart.objects[level - 1][static_cast<size_t>(n)]; }
    std::vector<schema::test::Row> Trn()
    {
        schema::test::TLedgerSession s(Db());
        return s.Rows("select ObjID, IsAuto, DR, OD1, CR, OC1, OC2, OC3, xSum, QD1 from TRN order by ObjID");
    }
    static void Shot(platform::ui::TCustomForm& form, const std::string& name)
    {
        EXPECT_TRUE(orv::testing::SaveShot(form.Widget(), name));
    }

    // The windows' numbers are compared as an English machine shows them;
    // tests of the other separator pin their own.
    orv::testing::TDisplaySeparator point{'.'};
    schema::test::TChart chart;
    int doc = 0, other = 0;
    std::unique_ptr<core::TFormsControl> forms;
    std::deque<int> picks;
};

} // namespace orv::accounting::test
