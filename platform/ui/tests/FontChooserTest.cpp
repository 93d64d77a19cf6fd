// The font dialog: what was changed comes back with what was left alone,
// colour and character set included.

#include "platform/ui/FontChooser.h"
#include "testsupport/Artifacts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QCoreApplication>
#include <QFontDialog>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace orv::platform::ui;

namespace {

// Every field gets a value other than TFont's default (size 10, bold, red, charset 204), so a
// field the dialog drops or resets shows up as a mismatch.
void SetStart(TFont& f)
{
    // Not installed where the tests run: the picker stands in another family.
    f.SetName("Arial");
    f.SetSize(10);
    f.SetStyle(FontStyle(fsBold));
    f.SetColor(clRed);
    f.SetCharset(204);
}

// Selects the entry whose item data equals value. A failed ASSERT returns only from Pick, with the
// value printed; the calling test then goes on.
void Pick(QComboBox* box, int value)
{
    const int at = box->findData(QVariant(value));
    ASSERT_GE(at, 0) << value;
    box->setCurrentIndex(at);
}

} // namespace

TEST(FontChooserTest, WhatIsLeftAloneComesBackAsItStarted)
{
    TFont start;
    SetStart(start);
    FontChooserDialog dialog(start);
    TFont result;
    // Read straight after construction, with nothing touched, the start values must come back
    // unchanged.
    dialog.Result(result);
    // The name stays "Arial" even though the picker shows another family.
    EXPECT_EQ(result.Name(), "Arial");
    EXPECT_EQ(result.Size(), 10);
    EXPECT_EQ(result.Style(), FontStyle(fsBold));
    EXPECT_EQ(result.Color(), clRed);
    EXPECT_EQ(result.Charset(), 204);
    // The dialog is laid out first so the saved image shows its real size.
    dialog.adjustSize();
    dialog.grab().save(QString::fromStdString(orv::testing::ArtifactPath("font_dialog.png")));
}

TEST(FontChooserTest, ColourScriptAndFontComeBack)
{
    TFont start;
    SetStart(start);
    FontChooserDialog dialog(start);
    Pick(dialog.ColorBox, clNavy);
    Pick(dialog.ScriptBox, 161);
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // The expected name below is the picker's current family rather than this one, since the
    // picker may settle on a different family.
    QFont other(families.back(), 14);
    other.setItalic(true);
    other.setBold(true);
    dialog.Fonts->setCurrentFont(other);
    TFont result;
    dialog.Result(result);
    EXPECT_EQ(result.Color(), clNavy);
    EXPECT_EQ(result.Charset(), 161);
    EXPECT_EQ(QString::fromStdString(result.Name()), dialog.Fonts->currentFont().family());
    EXPECT_EQ(result.Size(), 14);
    // Only the bold bit is checked; any other style bits don't affect the result.
    EXPECT_TRUE(result.Style() & FontStyle(fsBold));
}

// A colour or character set the lists do not hold is offered and kept.
TEST(FontChooserTest, AValueOutsideTheListsIsKept)
{
    TFont start;
    SetStart(start);
    // Neither clWindowText nor 99 is a list entry, so the dialog has to add them to keep them.
    start.SetColor(clWindowText);
    start.SetCharset(99);
    FontChooserDialog dialog(start);
    TFont result;
    dialog.Result(result);
    EXPECT_EQ(result.Color(), clWindowText);
    EXPECT_EQ(result.Charset(), 99);
    // Picking listed values afterwards replaces the added ones.
    Pick(dialog.ColorBox, clBlack);
    Pick(dialog.ScriptBox, 0);
    dialog.Result(result);
    EXPECT_EQ(result.Color(), clBlack);
    EXPECT_EQ(result.Charset(), 0);
}

// Enter in any box is OK and Esc is Cancel, the picker's own lists included.
TEST(FontChooserTest, EnterAcceptsAndEscCancels)
{
    TFont start;
    SetStart(start);
    struct Case
    {
        const char* name;
        bool inPicker;
        int key;
        int result;
    } cases[] = {{"Enter in the script box", false, Qt::Key_Return, QDialog::Accepted},
                 {"Esc in the script box", false, Qt::Key_Escape, QDialog::Rejected},
                 {"Enter in the picker", true, Qt::Key_Return, QDialog::Accepted},
                 {"Esc in the picker", true, Qt::Key_Escape, QDialog::Rejected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh dialog, because the first key ends it.
        FontChooserDialog dialog(start);
        // Stays -1 if the key does not end the dialog.
        int finished = -1;
        QObject::connect(&dialog, &QDialog::finished, [&finished](int r) { finished = r; });
        dialog.show();
        QWidget* target = dialog.ScriptBox;
        if (c.inPicker)
            target = dialog.Fonts->focusWidget() ? dialog.Fonts->focusWidget() : dialog.Fonts;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        EXPECT_EQ(finished, c.result);
    }
}
