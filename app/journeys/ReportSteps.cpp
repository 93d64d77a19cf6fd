#include "app/journeys/ReportSteps.h"

#include "app/journeys/JourneyTest.h"

#include "testsupport/Artifacts.h"
#include "testsupport/Command.h"

#include <QComboBox>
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
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(d.ClickButton(&preview, "Close"));
}

std::string PdfText(const std::string& pdf, const std::string& picture)
{
    if (!std::filesystem::exists(pdf)) {
        ADD_FAILURE() << "no PDF file was written: " << pdf;
        return std::string();
    }
    EXPECT_EQ("", testing::CommandOutput("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" +
                                         testing::ArtifactPath(picture) + "' 2>&1"));
    return testing::CommandOutput("pdftotext -layout '" + pdf + "' - 2>&1");
}

} // namespace orv::app::journeys
