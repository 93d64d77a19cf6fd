/*
 * Sets up a ledger on a fresh database the way a user would, and checks what each step stores. It
 * looks up the shipped SYS folders by name and inserts a currency and then a ledger through the
 * explorer's insert-and-edit flow, checking the database after each. It then picks the ledger in
 * the calendar dialog through a modal answer registered before the dialog opens, and creates an
 * account in the now-current ledger. The helpers wrap the folder lookup, the insert flow and the
 * screenshots.
 */
#include "app/tests/OvmTestSupport.h"

#include "accounting/AccountService.h"
#include "accounting/TfmCalendar.h"
#include "core/Tdm.h"
#include "core/TfmMain.h"
#include "objects/GroupCache.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/TfmExplorer.h"
#include "platform/base/Exception.h"
#include "platform/base/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TreeView.h"

#include "testsupport/WidgetShot.h"

#include <string>
#include <utility>
#include <vector>

using namespace orv;
using namespace orv::app::test;
using objects::TfmExplorer;
using platform::base::TVariant;

namespace {

// A fresh database made by the installer with its shipped packages: a
// currency and a ledger are made in the explorer, chosen in the calendar,
// and carry an account.
class LedgerSetupShowTest : public OvmTest
{
protected:
    // Returns the ObjID of the named object in the SYS group with GID 0. coalesce(max(...)) turns
    // "not found" into 0.
    int SysFolder(const std::string& name)
    {
        return Int("select coalesce(max(n.ObjID), 0) from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                   "where g.GID = 0 and g.Name = 'SYS' and n.Name = '" +
                   name + "'");
    }
    // As Insert object does: the editing explorer takes the fields, OK keeps
    // the row.
    static void InsertObject(TfmExplorer* e, const std::vector<std::pair<std::string, TVariant>>& values)
    {
        // Insert opens a second, editing explorer, which FindExplorer(true) finds. A failed ASSERT
        // here returns only from this helper, not from the test.
        e->btInsert->Click();
        TfmExplorer* editor = FindExplorer(true);
        ASSERT_NE(nullptr, editor);
        for (const auto& [name, value] : values) {
            const int index = editor->FindFieldIndex(name);
            ASSERT_GE(index, 0) << name;
            editor->SetFieldValue(index, value);
        }
        // Storing the edit keeps the row, as OK would.
        editor->PostEdit();
    }
    static void Shot(platform::ui::TControl* window, const std::string& name)
    {
        platform::ui::Application().ProcessMessages();
        EXPECT_TRUE(orv::testing::SaveShot(window->Widget(), name));
    }
};

TEST_F(LedgerSetupShowTest, CurrencyAndLedgerMadeInTheExplorerCarryAnAccount)
{
    StartAndShow();
    core::Tdm& s = *core::dm;
    // The VL_ views are read per language, so the queries below filter on this id.
    const std::string lang = std::to_string(s.Lang().ID());
    EXPECT_EQ(0, s.ReflectionId()) << "a fresh database has no ledger";
    const int currencies = SysFolder("CURRENCY"), books = SysFolder("REFERENCE_DATA"),
              ledgers = SysFolder("REFLECTION"), accountsFolder = SysFolder("ACCOUNT");
    ASSERT_NE(0, ledgers) << "the ledgers' folder is shipped";

    objects::ClearGroupCache();
    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, currencies));
    Select(e, Node(e, currencies));
    ASSERT_NE(nullptr, e->SharedConf->MainDataSet);
    EXPECT_TRUE(e->btInsert->Enabled());
    InsertObject(e, {{"TITLE", TVariant(std::string("Euro"))}, {"CURRENCY_NAME", TVariant(std::string("EUR"))}});
    // The new row is found by title and language, and 0 means the insert kept nothing.
    const int euro = Int("select coalesce(max(ID), 0) from VL_CURRENCY where TITLE='Euro' and LANGID=" + lang);
    ASSERT_NE(0, euro);
    EXPECT_EQ(currencies, Int("select GID from KSN$OBJ where ID=" + std::to_string(euro)));
    EXPECT_EQ("EUR", Value("select CURRENCY_NAME from VL_CURRENCY where ID=" + std::to_string(euro) +
                           " and LANGID=" + lang));
    Shot(e, "ledger-setup-currency.png");

    ASSERT_NE(nullptr, Node(e, books));
    // The ledgers' node is looked up only after the reference data node is expanded.
    Node(e, books)->Expand();
    ASSERT_NE(nullptr, Node(e, ledgers));
    Select(e, Node(e, ledgers));
    EXPECT_EQ("Explorer - Ledgers", e->Caption());
    InsertObject(e, {{"TITLE", TVariant(std::string("Main ledger"))}, {"CURRENCY", TVariant(euro)}});
    const int ledger = Int("select coalesce(max(ID), 0) from VL_REFLECTION where TITLE='Main ledger' and LANGID=" + lang);
    ASSERT_NE(0, ledger);
    EXPECT_EQ(euro, Int("select Currency from KSN$REFLECTION where ID=" + std::to_string(ledger)));
    EXPECT_EQ(ledgers, Int("select GID from KSN$OBJ where ID=" + std::to_string(ledger)));
    // The new ledger must come with exactly one DateRange row.
    EXPECT_EQ(1, Int("select count(*) from DateRange where RID=" + std::to_string(ledger)));
    Shot(e, "ledger-setup-ledger.png");

    // The calendar lists the ledger made after start-up; choosing it makes
    // it current.
    int listed = -1;
    // The handler runs on the next modal form, which CalendarClick opens. It counts the listed
    // ledgers, picks the new one and confirms. If no modal opens, listed stays -1 and the check
    // below fails.
    platform::ui::TCustomForm::AnswerModal([&](platform::ui::TCustomForm& form) {
        auto& calendar = static_cast<accounting::TfmCalendar&>(form);
        listed = calendar.liRef->Items()->Count();
        calendar.SelectLedger(ledger);
        calendar.btOK->Click();
    });
    core::fmMain->CalendarClick();
    // A fresh database had no ledger, so the new one is the only entry.
    EXPECT_EQ(1, listed);
    EXPECT_EQ(ledger, s.ReflectionId());

    // The account goes into it.
    accounting::TAccountService accounts(*s.DB, s.Lang().ID());
    accounting::TAccountChoice cash;
    cash.name = "10";
    cash.title = "Cash";
    int parent = accountsFolder;
    // The account is made under the shipped accounts folder, in the ledger the calendar made
    // current, so its RID must equal the new ledger.
    const int account = accounts.Create(parent, s.ReflectionId(), cash);
    EXPECT_EQ(ledger, Int("select RID from ACCOUNT where ID=" + std::to_string(account)));
    e->Close();
}

} // namespace
