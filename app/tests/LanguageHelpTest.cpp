// The script language's help: F1 in the class editor and the help page's
// keyword index against the engine's own keywords and functions.
#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "script/EvalObjVMT.h"
#include "script/EvalState.h"
#include "script/SystemEval.h"
#include "script/bindings/KestrinEval.h"

#include "platform/editor/SourceEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HelpWindow.h"
#include "testsupport/WidgetShot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;

namespace {

using LanguageHelpTest = OvmTest;

TEST_F(LanguageHelpTest, F1InTheClassEditorOpensTheLanguageHelpAtTheWordOrItsContents)
{
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    fmOvProjExpl()->RepositoryPtr()->CreateClass("Helped", "SysFrameEdit");
    fmOvProjExpl()->OpenClass("Helped", false);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_NE(nullptr, editor->Current());
    // Answers in advance, with "Run", the input that the next call asks for, so NewProcedure goes
    // ahead without waiting for a user.
    platform::ui::TDialogService::AnswerInput(true, "Run");
    editor->NewProcedure();
    platform::editor::TSourceEdit* text = editor->seText;
    text->SetText("x := substr(s, 2)\r\nIF x == ''\r\nENDIF");

    const struct
    {
        const char* name;
        int x, y, selStart, selLength;
        const char* anchor;
    } cases[] = {
        {"a function in lower case", 8, 1, -1, 0, "#SUBSTR"},
        {"a statement", 1, 2, -1, 0, "#IF"},
        {"the selection", 1, 1, 5, 6, "#SUBSTR"},
        {"a word the language does not know", 1, 1, -1, 0, ""},
        {"a selection that is no word", 1, 1, 0, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes any open help window so the page read below belongs to this case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle().startsWith("Help"))
                w->close();
        text->SetCaretXY(c.x, c.y);
        if (c.selStart >= 0) {
            text->SetSelStart(c.selStart);
            text->SetSelLength(c.selLength);
        }
        editor->BringToFront();
        QCoreApplication::processEvents();
        // F1 reaches the editor only when the editor is the active window.
        ASSERT_EQ(QApplication::activeWindow(), editor->Widget());
        QTest::keyClick(text->Widget(), Qt::Key_F1);
        const std::string page = platform::ui::ShownHelpPage();
        // Only the part from the last "/help/" onward is compared, so the install path does not
        // matter. An empty anchor means the page opened with no anchor. If "/help/" is absent,
        // rfind gives npos, min clamps it to the size, and the empty tail fails with the page
        // shown.
        EXPECT_EQ(std::string("/help/lang_eng.html") + c.anchor,
                  page.substr(std::min(page.size(), page.rfind("/help/")))) << page;
    }
    // A last F1 on substr leaves a help window open for the screenshot.
    text->SetCaretXY(8, 1);
    QTest::keyClick(text->Widget(), Qt::Key_F1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith("Help")) {
            EXPECT_TRUE(orv::testing::SaveShot(w, "language-help-substr.png"));
            w->close();
        }
}

TEST_F(LanguageHelpTest, EveryKeywordAndSystemFunctionHasItsHelpEntry)
{
    const std::string page = SourceFile("data/help/lang_eng.html");
    // Every SYSTEM function the engine registers, by its own table.
    script::StartApplicationScript();
    std::vector<std::string> missing;
    for (const auto& [name, member] : script::SystemEvalVMT()->Members)
        if (platform::ui::HelpAnchor(page, name).empty())
            missing.push_back(name);
    script::StopApplicationScript();
    EXPECT_EQ(std::vector<std::string>{}, missing);

    // Every keyword code of the tokenizer is explained by at least one of
    // the page's entries.
    const char* words[] = {"TRUE", "FALSE", "OR",  "AND",   "XOR",   "NOT",    "NIL",    "NULL",  "IF",
                           "ELSE", "DO",    "WHILE", "FOR", "TO",    "STEP",   "END",    "ENDDO", "ENDIF",
                           "ENDFOR", "PUBLIC", "PRIVATE", "LOCAL", "RETURN", "EXIT", "INHERITED"};
    // Indexed by keyword code, from 0 to kwInherited. KeywordCode returns 0 for a word that is not
    // a keyword.
    std::vector<bool> covered(script::kwInherited + 1, false);
    for (const char* w : words) {
        SCOPED_TRACE(w);
        const uint8_t code = script::KeywordCode(w, std::strlen(w));
        ASSERT_NE(0, code) << "not a keyword";
        covered[code] = true;
        // The anchor found for each keyword must be the word itself.
        EXPECT_EQ(w, platform::ui::HelpAnchor(page, w));
    }
    // Every code from 1 to kwInherited must be reached by some word in the list, so a keyword code
    // added without a word here fails.
    for (int code = 1; code <= script::kwInherited; ++code)
        EXPECT_TRUE(covered[size_t(code)]) << "keyword code " << code;
}

} // namespace
