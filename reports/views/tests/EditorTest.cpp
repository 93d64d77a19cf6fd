/*
 * Tests the modal text editor through its entry points. Each test queues a handler with
 * TCustomForm::AnswerModal that gets the editor form and acts on it in place of a user. It then
 * checks the modal result and what the edited object holds afterwards. The last test also queues
 * message-box answers through TDialogService and checks which question was shown.
 */
#include "reports/views/TEditorForm.h"

#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/data/DataSet.h"
#include "platform/data/tests/MemoryDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <QKeyEvent>

#include <functional>
#include <vector>

namespace orv::reports {
namespace {

using namespace platform::data;
using platform::data::testing::TMemoryDataSet;
using platform::ui::TCustomForm;

TEditorForm& Editor(TCustomForm& f) { return static_cast<TEditorForm&>(f); }

TEST(EditorTest, StringListsTakeTheEditOnlyOnOk)
{
    platform::component::TStrings strings;
    strings.SetText("a\r\nb");
    // Cancel runs first and must leave both lines in place; OK then writes the typed line.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        TCustomForm::AnswerModal([ok](TCustomForm& f) {
            EXPECT_EQ(Editor(f).M1->Lines()->List().Count(), 2);
            // OK is spelled with the Cyrillic letters О and К.
            EXPECT_EQ(platform::base::ToUtf8(Editor(f).Button1->Caption()), "&ОК");
            Editor(f).M1->Lines()->SetText("c");
            (ok ? Editor(f).Button1 : Editor(f).Button2)->Click();
        });
        EXPECT_EQ(EditStringsInEditor(&strings), ok ? platform::ui::mrOk : platform::ui::mrCancel);
    }
    // Only the OK round changed the list, and the text comes back with a closing line break.
    EXPECT_EQ(strings.List().Text(), "c\r\n");
}

// Cancel must leave the data set browsing. OK must put it into edit and set the field, while
// Writes stays 0; the final Cancel drops the edit.
TEST(EditorTest, MemoFieldIsEditedWithoutPosting)
{
    testing::Table table{{TVariant(1), TVariant("first\r\nsecond")}};
    TMemoryDataSet ds({{"ID", TFieldType::ftInteger}, {"NOTE", TFieldType::ftMemo}}, &table);
    ds.Open();
    TCustomForm::AnswerModal([](TCustomForm& f) {
        EXPECT_EQ(Editor(f).M1->Lines()->List()[1], "second");
        Editor(f).Button2->Click();
    });
    EXPECT_EQ(EditBlobFieldInEditor(&ds, &ds.FieldByName("NOTE")), platform::ui::mrCancel);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        Editor(f).M1->Lines()->SetText("changed");
        Editor(f).Button1->Click();
    });
    EXPECT_EQ(EditBlobFieldInEditor(&ds, &ds.FieldByName("NOTE")), platform::ui::mrOk);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("NOTE").AsString(), "changed\r\n");
    EXPECT_EQ(ds.Writes, 0);
    ds.Cancel();
}

// X and Esc ask "Save data changes?" about a changed text: Yes takes it as
// OK does, No drops it, Cancel keeps the window with the text; an unchanged
// text closes without a question, and the Cancel button drops without one.
TEST(EditorTest, XAndEscAskAboutAChangedText)
{
    using platform::ui::TDialogService;
    using platform::ui::TModalResult;
    const auto x = [](TEditorForm& f) { f.Close(); };
    const auto esc = [](TEditorForm& f) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.M1->Widget(), &press);
    };
    const struct
    {
        const char* name;
        const char* typed; // nullptr: the text as shown
        std::function<void(TEditorForm&)> leave;
        std::vector<TModalResult> answers;
        TModalResult result;
        bool asked;
    } cases[] = {
        {"nothing typed, X", nullptr, x, {}, platform::ui::mrCancel, false},
        {"nothing typed, Esc", nullptr, esc, {}, platform::ui::mrCancel, false},
        {"typed, X, Yes", "kept", x, {platform::ui::mrYes}, platform::ui::mrOk, true},
        {"typed, Esc, Yes", "taken", esc, {platform::ui::mrYes}, platform::ui::mrOk, true},
        {"typed, Esc, No", "dropped", esc, {platform::ui::mrNo}, platform::ui::mrCancel, true},
        {"typed, X, No", "dropped", x, {platform::ui::mrNo}, platform::ui::mrCancel, true},
        {"typed, Cancel button", "dropped", [](TEditorForm& f) { f.Button2->Click(); }, {}, platform::ui::mrCancel,
         false},
        {"typed, X, Cancel keeps the window; then OK", "stays",
         [](TEditorForm& f) {
             // CloseQuery takes the queued Cancel answer and returns false, so the window stays
             // with the typed text until OK is clicked.
             EXPECT_FALSE(f.CloseQuery());
             EXPECT_EQ(f.M1->Lines()->List().Text(), "stays\r\n");
             f.Button1->Click();
         },
         {platform::ui::mrCancel}, platform::ui::mrOk, true},
    };
    platform::component::TStrings strings;
    strings.SetText("shown");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no queued answers and no recorded messages, so Shown() holds only
        // this case's question.
        TDialogService::Reset();
        for (TModalResult a : c.answers)
            TDialogService::AnswerMessage(a);
        const std::string before = strings.List().Text();
        TCustomForm::AnswerModal([&](TCustomForm& f) {
            if (c.typed)
                Editor(f).M1->SetText(c.typed);
            c.leave(Editor(f));
        });
        EXPECT_EQ(EditStringsInEditor(&strings), c.result);
        // No queued answer may be left over, so a case that should have asked and did not also
        // fails here.
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.asked, !TDialogService::Shown().empty());
        if (c.asked && !TDialogService::Shown().empty()) {
            EXPECT_EQ("Save data changes?", TDialogService::Shown().front().text);
        }
        // A taken text is the typed line with a closing line break; otherwise the strings keep
        // what they held before the case.
        EXPECT_EQ(strings.List().Text(), c.result == platform::ui::mrOk ? std::string(c.typed) + "\r\n" : before);
    }
    TDialogService::Reset();
}

} // namespace
} // namespace orv::reports
