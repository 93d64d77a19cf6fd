// The table assistant on an installed database, opened from the main
// window's menu as a user does.
#include "app/tests/OvmTestSupport.h"
#include "platform/ui/WindowPlacement.h"

#include "config/rules/TableAssistant.h"

#include "core/TfmMain.h"
#include "platform/component/Strings.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

#include <QWidget>

#include <string>
#include <vector>

using namespace orv;
using namespace orv::app::test;
using config::rules::TfmTableAssistant;

namespace {

class TableAssistantShowTest : public OvmTest
{
protected:
    // Through the main window's menu item, as its click (and F9) does.
    static TfmTableAssistant* Open()
    {
        core::fmMain->miTableAssistant->Click();
        for (platform::ui::TCustomForm* form : platform::ui::Screen().FormList())
            if (auto* a = dynamic_cast<TfmTableAssistant*>(form))
                return a;
        return nullptr;
    }
    static std::vector<std::string> Lines(platform::component::TStrings* items)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < items->Count(); ++i)
            lines.push_back(items->List()[i]);
        return lines;
    }
    static bool OnScreen(TfmTableAssistant* a) { return a->Visible() && a->Widget()->isVisible(); }
    static bool OnTop(TfmTableAssistant* a)
    {
        return a->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }
};

// The visible tables a new database registers, and each one's fields in the
// dictionary's order: the role columns first, then the numbered fields.
TEST_F(TableAssistantShowTest, FreshDatabaseListsItsVisibleTablesAndTheirFields)
{
    StartAndShow();
    TfmTableAssistant* a = Open();
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(OnScreen(a));
    // Under the main window's strip, at its right: its menu stays in reach.
    // The window system's frames of both windows lie between them.
    const platform::ui::TRect strip = core::fmMain->BoundsRect();
    EXPECT_EQ(core::fmMain->Widget()->frameGeometry().bottom() + 1 + platform::ui::WindowFrame(a->Widget()).Top,
              a->Top());
    EXPECT_EQ(strip.Right, a->BoundsRect().Right);
    // The shipped ledgers package adds the currency and ledger views.
    EXPECT_EQ((std::vector<std::string>{"KSN$RPL_DATABASE", "KSN$USER", "VL_CURRENCY", "VL_LANGUAGE", "VL_REFLECTION"}),
              Lines(a->cbTable->Items()));
    EXPECT_EQ(-1, a->cbTable->ItemIndex());
    EXPECT_EQ(0, a->liFields->Items()->Count());
    EXPECT_FALSE(a->imOpenEditor->Enabled());
    const struct
    {
        const char* table;
        std::vector<std::string> fields;
    } cases[] = {
        {"KSN$RPL_DATABASE", {"ID", "GID", "TITLE", "DBGUID"}},
        {"KSN$USER", {"ID", "GID", "NAME", "USER_MENU", "USER_ROOT", "USER_HOME", "USER_LANG", "KSN$RPS"}},
        {"VL_LANGUAGE", {"ID", "GID", "LANGID", "LANG_CODE", "TITLE", "IB_CP_NAME", "WIN_CP_NAME"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        a->cbTable->SetItemIndex(a->cbTable->Items()->List().IndexOf(c.table));
        a->cbTableChange();
        EXPECT_EQ(c.fields, Lines(a->liFields->Items()));
        EXPECT_TRUE(a->imOpenEditor->Enabled());
    }
}

// "Stay on Top" keeps the window on the screen; its place and the tick come
// back in the window of the next session, which lists that session's tables.
TEST_F(TableAssistantShowTest, StayOnTopAndPlacementOutliveARestart)
{
    StartAndShow();
    TfmTableAssistant* a = Open();
    ASSERT_NE(nullptr, a);
    a->cbTable->SetItemIndex(a->cbTable->Items()->List().IndexOf("KSN$USER"));
    a->cbTableChange();
    a->imStayOnTop->Click();
    EXPECT_TRUE(a->imStayOnTop->Checked());
    EXPECT_TRUE(OnTop(a));
    EXPECT_TRUE(OnScreen(a)) << "the window left the screen";
    // Moved and resized by the user: the lists follow.
    a->SetBounds(120, 80, 260, 420);
    EXPECT_EQ(252, a->cbTable->Width());
    EXPECT_EQ(386, a->liFields->Height());
    a->Close();
    EXPECT_FALSE(OnScreen(a));

    app::StopOvm();
    Exec("update KSN$TABLE set HIDE_TABLE = 1 where TableName = 'KSN$RPL_DATABASE'");
    StartAndShow();
    a = Open();
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(OnScreen(a));
    EXPECT_EQ((std::vector<std::string>{"KSN$USER", "VL_CURRENCY", "VL_LANGUAGE", "VL_REFLECTION"}),
              Lines(a->cbTable->Items()));
    EXPECT_EQ(-1, a->cbTable->ItemIndex()) << "a window of the session before";
    EXPECT_EQ(120, a->Left());
    EXPECT_EQ(80, a->Top());
    EXPECT_EQ(260, a->Width());
    EXPECT_EQ(420, a->Height());
    EXPECT_EQ(386, a->liFields->Height());
    EXPECT_TRUE(a->imStayOnTop->Checked());
    EXPECT_TRUE(OnTop(a));

    // Unticked, it is an ordinary window again, still on the screen.
    a->imStayOnTop->Click();
    EXPECT_FALSE(OnTop(a));
    EXPECT_TRUE(OnScreen(a));
}

} // namespace
