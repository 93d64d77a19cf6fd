/*
 * Tests the source editor through its public calls and through key presses sent straight to its
 * widget: line ends, tab expansion, overwrite mode, bookmarks, search and replace, the word at the
 * caret and the status event. Each test gets a fresh form that the editor fills.
 */
#include "platform/editor/SourceEdit.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace orv::platform::editor {
namespace {

using namespace orv::platform::ui;

class SourceEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        ed = new TSourceEdit(form.get());
        ed->SetParent(form.get());
        ed->SetAlign(alClient);
        form->Show();
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // Only a key press is sent. The text argument carries the typed character, and Tab, Insert
        // and the Ctrl combinations arrive with no text.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(ed->Widget(), &press);
    }
    std::unique_ptr<TForm> form;
    TSourceEdit* ed = nullptr;
};

TEST_F(SourceEditTest, TextGoesOutWithCrLfWhateverLineEndsCameIn)
{
    ed->SetText("a := 1\nb := 2\r\nc := 3\rRETURN a");
    EXPECT_EQ(4, ed->LineCount());
    EXPECT_EQ("b := 2", ed->LineText(1));
    EXPECT_EQ("a := 1\r\nb := 2\r\nc := 3\r\nRETURN a", ed->Text());
}

TEST_F(SourceEditTest, TypedAndPastedTabsBecomeBlanksToTheNextStop)
{
    ed->SetTabWidth(3);
    ed->SetText("");
    // With a tab width of 3, "a" leaves the caret at column 1, so the tab adds two blanks to reach
    // column 3.
    Key(Qt::Key_A, Qt::NoModifier, "a");
    Key(Qt::Key_Tab);
    Key(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ("a  b", ed->Text());
    // Inserted after "a  b", at column 4, the first tab fills to column 6 with two blanks; on the
    // new line it starts at column 0 and gives three.
    ed->SetSelText("\tx\n\ty");
    EXPECT_EQ("a  b  x\r\n   y", ed->Text());
    // From column 2 the first tab adds one blank to reach column 3 and the second adds three more,
    // four blanks in all.
    EXPECT_EQ("ab    c", ExpandTabs("ab\t\tc", 3));
}

TEST_F(SourceEditTest, InsertKeyTogglesOverwrite)
{
    ed->SetText("abc");
    ed->SetCaretXY(1, 1);
    EXPECT_TRUE(ed->InsertMode());
    Key(Qt::Key_Insert);
    EXPECT_FALSE(ed->InsertMode());
    // Overwrite replaces the "a" under the caret; after Insert is pressed again, "y" goes in
    // before "b".
    Key(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ("xbc", ed->Text());
    Key(Qt::Key_Insert);
    Key(Qt::Key_Y, Qt::NoModifier, "y");
    EXPECT_EQ("xybc", ed->Text());
}

TEST_F(SourceEditTest, BookmarksSetByCtrlShiftDigitFollowTheTextAndCtrlDigitGoesThere)
{
    ed->SetText("one\ntwo\nthree\nfour");
    ed->SetCaretXY(2, 3);
    // Shift+3 arrives as '#' on the usual layout.
    Key('#', Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(2, ed->BookmarkLine(3));
    ed->SetCaretXY(1, 1);
    Key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(0, ed->BookmarkLine(0));

    // A line inserted above moves the bookmark with its line.
    ed->SetSelText("zero\n");
    // The text went in at the caret, at the start of the first line, so "three" moved from index 2
    // to 3.
    EXPECT_EQ(3, ed->BookmarkLine(3));
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(4, ed->CaretXY().Y);
    EXPECT_EQ("three", ed->LineText(ed->CaretXY().Y - 1));

    // Toggling on its own line clears it; going to an unset one does nothing.
    Key('#', Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(-1, ed->BookmarkLine(3));
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(4, ed->CaretXY().Y);
}

TEST_F(SourceEditTest, SearchAndReplace)
{
    struct Case
    {
        const char* name;
        TSynSearchOptions options;
        const char* replace;
        int count;
        const char* text;
    };
    const Case cases[] = {
        {"find from the caret", 0, "", 1, "Alpha beta alpha ALPHAbet"},
        {"replace the next one", ssoReplace, "x", 1, "Alpha beta x ALPHAbet"},
        {"replace all ignoring case", ssoReplaceAll, "x", 3, "x beta x xbet"},
        {"replace all matching case", ssoReplaceAll | ssoMatchCase, "x", 1, "Alpha beta x ALPHAbet"},
        {"replace whole words", ssoReplaceAll | ssoWholeWord, "x", 2, "x beta x ALPHAbet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed->SetText("Alpha beta alpha ALPHAbet");
        ed->SetCaretXY(3, 1);
        EXPECT_EQ(c.count, ed->SearchReplace("alpha", c.replace, c.options));
        EXPECT_EQ(c.text, ed->Text());
    }
    ed->SetText("Alpha beta alpha");
    ed->SetCaretXY(3, 1);
    // The caret at column 3 is already past the start of "Alpha", so the first match is the
    // lower-case one at 11.
    ed->SearchReplace("alpha", "", 0);
    EXPECT_EQ(11, ed->SelStart());
    EXPECT_EQ("alpha", ed->SelText());
    // No match lies after the selected one, and without ssoEntireScope the search does not go back
    // to the start.
    EXPECT_EQ(0, ed->SearchReplace("alpha", "", 0));
    // Searching from the start while ignoring case finds "Alpha" at 0 first.
    EXPECT_EQ(1, ed->SearchReplace("alpha", "", ssoEntireScope));
    EXPECT_EQ(0, ed->SelStart());

    ed->SetReadOnly(true);
    EXPECT_EQ(0, ed->SearchReplace("alpha", "x", ssoReplaceAll));
    EXPECT_EQ("Alpha beta alpha", ed->Text());
}

TEST_F(SourceEditTest, WordAtCaretOrTheSelection)
{
    ed->SetText("x := SUBSTR(a, 1)");
    ed->SetCaretXY(8, 1);
    EXPECT_EQ("SUBSTR", ed->WordAtCaret());
    ed->SetSelStart(0);
    ed->SetSelLength(6);
    // A selection is returned as it stands, even when it is not a word.
    EXPECT_EQ("x := S", ed->WordAtCaret());
}

TEST_F(SourceEditTest, StatusFollowsCaretAndModifiedFlag)
{
    int status = 0;
    ed->OnStatusChange.Set([&](component::TObject*) { ++status; });
    ed->SetText("ab\ncd");
    ed->SetModified(false);
    // The counter is reset after setup, so only the caret move below is counted.
    status = 0;
    ed->SetCaretXY(2, 2);
    EXPECT_EQ((TPoint{2, 2}), ed->CaretXY());
    EXPECT_GT(status, 0);
    EXPECT_FALSE(ed->Modified());
    Key(Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_TRUE(ed->Modified());
    ed->SetReadOnly(true);
    Key(Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ("ab\r\nczd", ed->Text());
}

} // namespace
} // namespace orv::platform::editor
