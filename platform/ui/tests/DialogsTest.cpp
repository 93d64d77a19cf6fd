/*
 * Exercises a dialog service that, in tests, serves queued answers instead of waiting for a user.
 * Each Answer* call queues a reply for one kind of dialog. Each dialog call takes the next reply
 * of its kind and logs its text and caption, which Shown() returns. An unanswered question throws
 * Exception. ShowNext instead runs a callback against the real modal box, which lets the last test
 * measure buttons under a substituted translator and style.
 */
#include "platform/base/Exception.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/Artifacts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orv::platform::ui;
using orv::platform::base::Exception;

class DialogsTest : public ::testing::Test
{
protected:
    // Resetting before and after each test means every test starts with no queued replies and an
    // empty log, which the log[0] checks rely on.
    void SetUp() override { TDialogService::Reset(); }
    void TearDown() override { TDialogService::Reset(); }
};

TEST_F(DialogsTest, QueuedAnswersServeTheirKindInOrder)
{
    // Replies are queued in a different order from the calls below: input first, served third. The
    // two message replies go in order: mrNo to MessageDlg, then mrYes to MessageBox, which reports
    // it as IDYES.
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
    // No caption was passed to MessageDlg, so the logged caption comes from mtConfirmation.
    EXPECT_EQ("Confirm", log[0].caption);
    EXPECT_EQ("Title", log[1].caption);
}

TEST_F(DialogsTest, CancelledAnswersKeepValues)
{
    // A cancelled reply leaves the caller's value as it was, so "ignored" is never written into v.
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
    // Only in unattended mode does a missing reply throw rather than block the test run.
    ASSERT_TRUE(TDialogService::Unattended());
    EXPECT_THROW(TDialogService::MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), Exception);
    std::string v;
    EXPECT_THROW(TDialogService::InputQuery("c", "p", v), Exception);
    // A plain notice asks nothing: it is logged and closes itself.
    TDialogService::ShowMessage("Done");
    EXPECT_EQ("Done", TDialogService::Shown().back().text);
}

namespace {

// The captions a Russian machine gives the standard buttons of a box.
class TRussianCaptions : public QTranslator
{
public:
    // Returns the translation for three button captions and a null string for every other text, so
    // Qt falls back to the source text for those.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        const QString s = QString::fromLatin1(source);
        if (s == "&Yes")
            return QString::fromUtf8("&\u0414\u0430");
        if (s == "&No")
            return QString::fromUtf8("&\u041d\u0435\u0442");
        if (s == "Cancel")
            return QString::fromUtf8("\u041e\u0442\u043c\u0435\u043d\u0430");
        return {};
    }
    // A QTranslator with nothing loaded counts as empty; this one holds its texts in code, so it
    // reports itself non-empty.
    bool isEmpty() const override { return false; }
};

// Glyphs on a box's buttons, as a desktop's theme draws them.
class TGlyphedButtons : public QProxyStyle
{
public:
    TGlyphedButtons() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        // Forces glyphs onto the standard buttons, which adds the glyph's width to what each
        // button needs.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

// Every button of a box is as wide as its caption and glyph, whatever the
// language of the captions: a box asking "Save changes?" on a Russian
// machine showed its Cancel cut, the glyph over the text.
TEST_F(DialogsTest, EveryButtonOfABoxIsAsWideAsItsCaptionAndGlyph)
{
    TRussianCaptions russian;
    QCoreApplication::installTranslator(&russian);
    // The style name is kept so the original style can be recreated. QApplication takes ownership
    // of the new style.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new TGlyphedButtons);
    struct TButtonSeen
    {
        std::string caption;
        int width;
        int needs;
    };
    std::vector<TButtonSeen> seen;
    TDialogService::ShowNext(TDialogKind::Message, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        for (QAbstractButton* b : box->buttons())
            seen.push_back({b->text().toStdString(), b->width(), b->sizeHint().width()});
        // The box is saved as an image so a failure can be looked at.
        box->grab().save(QString::fromStdString(orv::testing::ArtifactPath("save_changes_box_russian.png")));
    });
    TDialogService::MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel);
    // Style and translator are restored before any assertion, so an early ASSERT return cannot
    // leave them installed for later tests.
    QApplication::setStyle(QStyleFactory::create(style));
    QCoreApplication::removeTranslator(&russian);
    ASSERT_EQ(3u, seen.size());
    bool russianCancel = false;
    for (const TButtonSeen& b : seen) {
        SCOPED_TRACE(b.caption);
        // Confirms the translator took effect; on English captions the width check would prove
        // nothing.
        russianCancel = russianCancel || b.caption == "\u041e\u0442\u043c\u0435\u043d\u0430";
        // A button at least as wide as its size hint has room for its caption and glyph.
        EXPECT_GE(b.width, b.needs);
    }
    EXPECT_TRUE(russianCancel) << "the captions were not translated";
}
