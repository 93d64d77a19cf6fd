#include "platform/base/Exception.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

using namespace orv::platform::ui;
using orv::platform::base::Exception;

class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { TDialogService::Reset(); }
    void TearDown() override { TDialogService::Reset(); }
};

TEST_F(DialogsTest, QueuedAnswersServeTheirKindInOrder)
{
    TDialogService::AnswerInput(true, "typed");
    TDialogService::AnswerMessage(mrNo);
    TDialogService::AnswerMessage(mrYes);
    TDialogService::AnswerFile(true, "c:\\x.xml");
    TDialogService::AnswerColor(true, clRed);
    EXPECT_EQ(mrNo, TDialogService::MessageDlg("Delete?", mtConfirmation, mbYesNo));
    EXPECT_EQ(IDYES, TDialogService::MessageBox("Really?", "Title", MB_YESNO | MB_ICONQUESTION));
    std::string v = "old";
    EXPECT_TRUE(TDialogService::InputQuery("Name", "Enter name", v));
    EXPECT_EQ("typed", v);
    std::string f;
    EXPECT_TRUE(TDialogService::SaveFile(TFileDialogOptions{"Save", "XML|*.xml", 1, "", "", false, true, ""}, f));
    EXPECT_EQ("c:\\x.xml", f);
    TColor c = clBlack;
    EXPECT_TRUE(TDialogService::ChooseColor(c));
    EXPECT_EQ(clRed, c);
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    const auto& log = TDialogService::Shown();
    ASSERT_EQ(5u, log.size());
    EXPECT_EQ("Delete?", log[0].text);
    EXPECT_EQ("Confirm", log[0].caption);
    EXPECT_EQ("Title", log[1].caption);
}

TEST_F(DialogsTest, CancelledAnswersKeepValues)
{
    TDialogService::AnswerInput(false, "ignored");
    TDialogService::AnswerFont(false);
    std::string v = "old";
    EXPECT_FALSE(TDialogService::InputQuery("c", "p", v));
    EXPECT_EQ("old", v);
    TFont font;
    EXPECT_FALSE(TDialogService::ChooseFont(font));
    EXPECT_EQ("MS Sans Serif", font.Name());
}

TEST_F(DialogsTest, UnansweredQuestionRaisesInsteadOfWaiting)
{
    ASSERT_TRUE(TDialogService::Unattended());
    EXPECT_THROW(TDialogService::MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), Exception);
    std::string v;
    EXPECT_THROW(TDialogService::InputQuery("c", "p", v), Exception);
    // A plain notice asks nothing: it is logged and closes itself.
    TDialogService::ShowMessage("Done");
    EXPECT_EQ("Done", TDialogService::Shown().back().text);
}
