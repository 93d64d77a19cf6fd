// The designer's dialogs that hold typed text: X and Esc ask about what was
// typed, the Cancel button drops it, and nothing typed closes without a word.
#include "reports/designer/dialogs/TfrPgoptForm.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orv::reports::designer::test {

using namespace platform::ui;
using reports::test::ReportTest;

class DesignerDialogsCloseTest : public ReportTest
{
};

TEST_F(DesignerDialogsCloseTest, XAndEscAskAboutTypedTextAndTheCancelButtonDrops)
{
    auto report = NewReport();
    TfrPage* page = AddPage(*report);
    // Passed to RunPageOptionsDialog by reference for the page options run.
    bool unlimited = false;
    std::unique_ptr<TfrPictureView> picture(
        static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", nullptr)));

    // Describes one dialog under test: how to open it, what to type into its open form, where its
    // Cancel button is, and which widget receives Esc.
    struct Dialog
    {
        const char* name;
        std::function<bool()> run; // true when confirmed
        std::function<void(TCustomForm&)> type;
        std::function<TButton*(TCustomForm&)> cancel;
        std::function<QWidget*(TCustomForm&)> keys; // where Esc is pressed
    };
    const Dialog dialogs[] = {
        {"page options", [&] { return RunPageOptionsDialog(page, unlimited); },
         [](TCustomForm& f) { static_cast<TfrPgoptForm&>(f).E3->SetText("20"); },
         [](TCustomForm& f) { return static_cast<TfrPgoptForm&>(f).bCancel; },
         [](TCustomForm& f) { return static_cast<TfrPgoptForm&>(f).E3->Widget(); }},
        {"display format", [] { return RunFormatDialog("0.00").has_value(); },
         [](TCustomForm& f) { static_cast<TfrFmtForm&>(f).FormatEdit->SetText("0.0"); },
         [](TCustomForm& f) { return static_cast<TfrFmtForm&>(f).bCancel; },
         [](TCustomForm& f) { return static_cast<TfrFmtForm&>(f).FormatEdit->Widget(); }},
        {"picture",
         [&] {
             // Set again before every run, so each case opens the picture editor on the same
             // picture; the typed step for this dialog is Clear().
             picture->Picture.ImageKind = TfrPicture::pkMetafile;
             picture->Picture.Data = "shown";
             return RunPictureEditor(picture.get());
         },
         [](TCustomForm& f) { static_cast<TfrPictureEditorForm&>(f).Clear(); },
         [](TCustomForm& f) { return static_cast<TfrPictureEditorForm&>(f).bCancel; },
         [](TCustomForm& f) { return f.Widget(); }},
    };
    // X closes the form directly, Esc is a key press, and CancelButton clicks the form's own
    // Cancel button.
    enum Way { X, Esc, CancelButton };
    // One row per case: whether text is typed, how the dialog is closed, the answers queued for
    // the question, whether the run should report confirmation, and whether a question should be
    // shown.
    const struct
    {
        const char* name;
        bool typed;
        Way way;
        std::vector<TModalResult> answers;
        bool confirmed;
        bool asked;
    } cases[] = {
        {"nothing typed, X", false, X, {}, false, false},
        {"nothing typed, Esc", false, Esc, {}, false, false},
        {"typed, X, No", true, X, {mrNo}, false, true},
        {"typed, Esc, No", true, Esc, {mrNo}, false, true},
        {"typed, Esc, Yes", true, Esc, {mrYes}, true, true},
        {"typed, Cancel button", true, CancelButton, {}, false, false},
    };
    // Every dialog meets every case, so 3 dialogs times 6 cases gives 18 runs.
    for (const Dialog& d : dialogs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.name);
            // Clears queued answers and recorded messages left from the previous run.
            TDialogService::Reset();
            // Answers are queued before the dialog opens, so they are ready when the question is
            // asked.
            for (TModalResult a : c.answers)
                TDialogService::AnswerMessage(a);
            // Registers what to do with the next modal form: type if the case asks for it, then
            // close it the chosen way.
            TCustomForm::AnswerModal([&](TCustomForm& f) {
                if (c.typed)
                    d.type(f);
                if (c.way == X)
                    f.Close();
                else if (c.way == CancelButton)
                    d.cancel(f)->Click();
                else {
                    // For the picture editor the key goes to the form's own widget; the other
                    // dialogs get it on their edit.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(d.keys(f), &press);
                }
            });
            // Only "typed, Esc, Yes" expects true, since answering Yes keeps the typed text.
            EXPECT_EQ(c.confirmed, d.run());
            // Zero pending modal answers and message answers show that the form callback ran and
            // that each queued answer was used.
            EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
            EXPECT_EQ(0, TDialogService::PendingAnswers());
            EXPECT_EQ(c.asked, !TDialogService::Shown().empty());
            if (!TDialogService::Shown().empty()) {
                EXPECT_EQ("Save data changes?", TDialogService::Shown().front().text);
            }
        }
    }
    // Leaves no queued answers or recorded messages for later tests.
    TDialogService::Reset();
}

} // namespace orv::reports::designer::test
