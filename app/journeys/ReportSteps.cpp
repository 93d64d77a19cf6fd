/*
 * Helpers shared by the report journeys: printing a preview to a PDF file through its print and
 * save dialogs, reading a written PDF back as text with a picture of its first page, and placing a
 * text object on a designer page. Each helper registers its dialog answers with WhenShown before
 * the click that opens the dialogs, so the answers are waiting when the dialogs appear.
 */
#include "app/journeys/ReportSteps.h"

#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"

#include "platform/ui/ExtCtrls.h"
#include "reports/TfrMemoView.h"
#include "reports/designer/TfrDesignerWindow.h"

#include "testsupport/Artifacts.h"
#include "testsupport/Command.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPoint>
#include <QWidget>

#include <filesystem>

namespace orv::app::journeys {

void PrintToPdf(TDriver& d, QWidget& preview, const std::string& pdf, bool shots)
{
    d.WhenShown("Print", [&](QWidget& dialog) {
        auto* printer = qobject_cast<QComboBox*>(d.Field(&dialog, "Printer:"));
        ASSERT_NE(nullptr, printer);
        // The PDF file heads the printers.
        if (printer->currentText() != "PDF file") {
            // Home moves the list to its first entry, which the expectation below checks is the
            // PDF printer.
            ASSERT_TRUE(d.Key(printer, Qt::Key_Home));
        }
        EXPECT_EQ("PDF file", printer->currentText().toStdString());
        if (shots)
            d.Shot(&dialog, "print");
        d.ClickButton(&dialog, "OK");
    });
    d.WhenShown("Save as PDF", [&](QWidget& picker) {
        ASSERT_TRUE(d.Type(d.Field(&picker, "File name:"), QString::fromStdString(TypedFileName(picker, pdf))));
        if (shots)
            d.Shot(&picker, "pdf_file");
        d.ClickButton(&picker, "Save");
    });
    ASSERT_TRUE(d.ClickButton(&preview, "Print"));
    // Zero left means both the print and the save dialog were answered.
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(d.ClickButton(&preview, "Close"));
}

std::string PdfText(const std::string& pdf, const std::string& picture)
{
    if (!std::filesystem::exists(pdf)) {
        // An empty result makes the callers' searches of the text fail as well.
        ADD_FAILURE() << "no PDF file was written: " << pdf;
        return std::string();
    }
    // With stderr merged into the output, any message from pdftoppm fails this check; -singlefile
    // draws only the first page.
    EXPECT_EQ("", testing::CommandOutput("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" +
                                         testing::ArtifactPath(picture) + "' 2>&1"));
    return testing::CommandOutput("pdftotext -layout '" + pdf + "' - 2>&1");
}

reports::TfrMemoView* PlaceTextObject(TDriver& d, QWidget* window, reports::designer::TfrDesignerWindow* designer,
                                      const char* text)
{
    d.WhenShown("Text Editor", [&d, text](QWidget& editor) {
        EXPECT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), text));
        d.ClickButton(&editor, "ОК");
    });
    // The page is clicked only after the palette button was clicked.
    if (!d.Click(d.HintedButton(window, "Text")) || !d.PointAndClick(designer->Surface->Widget(), QPoint(40, 40))) {
        ADD_FAILURE() << "the palette's text object was not placed";
        return nullptr;
    }
    EXPECT_EQ(0, d.PendingAnswers());
    reports::TfrMemoView* placed = TextObject(designer);
    EXPECT_NE(nullptr, placed);
    return placed;
}

} // namespace orv::app::journeys
