// An object's editing window closed another way than by its OK: what was
// typed into its fields and not confirmed is kept. Its title bar's X saves
// the row as OK does; a row that cannot be saved is said, and the close
// asks whether to go on without it. The explorer's X while it waits for the
// window closes nothing and brings the window forward. Closing the program
// saves the row too, and it is there when the program starts again.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/RefusedRowSteps.h"
#include "app/journeys/WindowFrame.h"

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <string>

namespace orv::app::journeys {

namespace {

// Insert object in the explorer's open folder: the editing window, placed,
// with the fields typed (by their labels); null when a step failed.
QWidget* OpenEditingWindow(TDriver& d, QWidget* explorer, const std::vector<std::pair<QString, QString>>& typed)
{
    if (!d.Click(d.HintedButton(explorer, "Insert object")))
        return nullptr;
    QWidget* editor = nullptr;
    if (!d.WaitUntil([&] { return (editor = TDriver::OtherWindow("Explorer", explorer)) != nullptr; },
                     "the editing window") ||
        !WaitPlaced(d, editor, "the editing window"))
        return nullptr;
    for (const auto& [label, text] : typed)
        if (!d.Type(d.Field(editor, label), text))
            return nullptr;
    return editor;
}

bool Gone(const QPointer<QWidget>& window) { return !window || !window->isVisible(); }

// Info > Explorer on the main window and the folder Currency opened in the
// new explorer: the explorer, null when a step failed.
QWidget* OpenCurrencies(TDriver& d, QWidget* main)
{
    if (!d.ChooseMenu(main, {"Info", "Explorer"}))
        return nullptr;
    QWidget* explorer = d.WaitForWindow("Explorer");
    if (!explorer || !WaitPlaced(d, explorer, "the explorer"))
        return nullptr;
    TLedgerSteps steps(d, explorer);
    return steps.Open("Currency") ? explorer : nullptr;
}

} // namespace

TEST_F(JourneyTest, AnEditingWindowKeepsWhatIsTypedOnEveryWayOut)
{
    TDriver& d = Driver();
    QWidget* main = nullptr;
    QWidget* explorer = OpenExplorerOnInstalledDatabase(&main);
    ASSERT_NE(nullptr, explorer);
    {
        TLedgerSteps steps(d, explorer);
        ASSERT_TRUE(steps.Open("Currency"));
    }
    const auto title = [&](const std::string& code) {
        return Value("select o.TITLE from obj o join KSN$OBJNAME n on n.OBJID = o.ID where n.NAME = '" + code + "'");
    };

    // Typed and closed with the title bar's X: saved as OK saves it.
    QPointer<QWidget> editor = OpenEditingWindow(d, explorer, {{"Title", "Euro"}, {"Code", "EUR"}});
    ASSERT_TRUE(editor);
    d.Shot(nullptr, "euro_typed");
    ASSERT_TRUE(ClickFrameButton(d, editor, TFrameButton::Close));
    ASSERT_TRUE(d.WaitUntil([&] { return Gone(editor); }, "the editing window to close"));
    EXPECT_EQ("Euro", title("EUR")) << "the typed object was lost";
    ASSERT_TRUE(d.WaitUntil([&] { return explorer->isEnabled(); }, "the explorer to be usable again"));
    d.Shot(explorer, "euro_kept");

    // A code another currency has: the row cannot be saved. The close says
    // why and asks; No keeps the window with what was typed.
    editor = OpenEditingWindow(d, explorer, {{"Title", "Dollar"}, {"Code", "EUR"}});
    ASSERT_TRUE(editor);
    auto seen = KeepTheRefusedRow(d, "SQL Error", "dollar_refused", "dollar_asked");
    ASSERT_TRUE(ClickFrameButton(d, editor, TFrameButton::Close));
    ASSERT_TRUE(d.WaitUntil([&] { return d.PendingAnswers() == 0; }, "the refusal and the question"));
    EXPECT_TRUE(seen->Refused) << "the database's refusal was not shown";
    EXPECT_NE(std::string::npos, seen->Question.find("Close the window without it?")) << seen->Question;
    ASSERT_TRUE(editor && editor->isVisible()) << "the window closed with the typed row";
    EXPECT_EQ("Dollar", TDriver::Text(d.Field(editor, "Title")).toStdString());
    d.Shot(nullptr, "dollar_kept_open");
    // The code typed right, and X again: saved.
    ASSERT_TRUE(d.Type(d.Field(editor, "Code"), "USD"));
    ASSERT_TRUE(ClickFrameButton(d, editor, TFrameButton::Close));
    ASSERT_TRUE(d.WaitUntil([&] { return Gone(editor); }, "the editing window to close"));
    EXPECT_EQ("Dollar", title("USD"));

    // The explorer's X while it waits for its editing window closes
    // nothing: the window comes forward with what is typed into it. Its own
    // X then saves the row, and the explorer, no longer waiting, closes.
    editor = OpenEditingWindow(d, explorer, {{"Title", "Pound"}, {"Code", "GBP"}});
    ASSERT_TRUE(editor);
    ASSERT_FALSE(explorer->isEnabled()) << "the explorer does not wait for its editing window";
    QPointer<QWidget> heldExplorer(explorer);
    ASSERT_TRUE(ClickCloseOfWaitingWindow(d, explorer, editor));
    ASSERT_TRUE(d.WaitUntil([&] { return !editor || editor->isActiveWindow(); }, "the editing window forward"));
    ASSERT_TRUE(editor && heldExplorer && heldExplorer->isVisible()) << "a window closed under the waiting explorer";
    EXPECT_EQ("Pound", TDriver::Text(d.Field(editor, "Title")).toStdString());
    EXPECT_EQ("", title("GBP")) << "stored without being asked";
    d.Shot(nullptr, "pound_explorer_x_brings_the_editor");
    ASSERT_TRUE(ClickFrameButton(d, editor, TFrameButton::Close));
    ASSERT_TRUE(d.WaitUntil([&] { return Gone(editor); }, "the editing window to close"));
    EXPECT_EQ("Pound", title("GBP"));
    ASSERT_TRUE(d.WaitUntil([&] { return explorer->isEnabled(); }, "the explorer to be usable again"));
    ASSERT_TRUE(ClickFrameButton(d, explorer, TFrameButton::Close));
    ASSERT_TRUE(d.WaitUntil([&] { return Gone(heldExplorer); }, "the explorer to close"));

    // Typed, then the program closed: saved, no question; there when the
    // program starts again.
    explorer = OpenCurrencies(d, main);
    ASSERT_NE(nullptr, explorer);
    editor = OpenEditingWindow(d, explorer, {{"Title", "Yen"}, {"Code", "JPY"}});
    ASSERT_TRUE(editor);
    d.Shot(nullptr, "yen_typed");
    ASSERT_TRUE(d.CloseWindow(main));
    ASSERT_TRUE(d.WaitUntilClosed(main, "the main window"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(platform::ui::Application().Terminated());
    EXPECT_EQ("Yen", title("JPY")) << "the typed object was lost with the program";

    StopOvm();
    main = StartOvm();
    ASSERT_NE(nullptr, main);
    explorer = OpenCurrencies(d, main);
    ASSERT_NE(nullptr, explorer);
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return grid && TDriver::RowShowing(grid, "Yen") >= 0; }, "the yen in the list"));
    d.Shot(explorer, "yen_after_restart");
}

} // namespace orv::app::journeys
