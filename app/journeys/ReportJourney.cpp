// Reports: a new report class is laid out in the report designer with the
// mouse, saved, previewed (a page opened from there in its own designer and
// touched up in the property inspector)
// and written to a PDF file through the preview's
// print command; a picture view shows a metafile there and on paper.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"
#include "app/journeys/ReportSteps.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Screen.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"

#include "platform/base/Stream.h"
#include "platform/graphics/tests/MetafileBuilder.h"

#include "testsupport/Artifacts.h"
#include "testsupport/Command.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <filesystem>
#include <functional>

namespace orv::app::journeys {

namespace {

using reports::designer::TfrDesignerWindow;

// What the designer's status bar shows about the selected object: its
// place and size, and its name with its kind or text.
std::string PlaceText(TfrDesignerWindow* designer)
{
    return designer->StatusBar1->Panels()->Items(1)->Text();
}
std::string StatusText(TfrDesignerWindow* designer)
{
    return designer->StatusBar1->Panels()->Items(2)->Text();
}

// The pages the preview draws: the widget its scroll area shows.
QWidget* PreviewPages(QWidget* preview)
{
    for (QScrollArea* area : preview->findChildren<QScrollArea*>())
        if (area->isVisible() && area->widget())
            return area->widget();
    return nullptr;
}

// How many pixels of the picture are of a kind.
int PixelsWhere(const QImage& image, const std::function<bool(QRgb)>& kind)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += kind(image.pixel(x, y));
    return n;
}

// A found text is marked by turning its white ground blue.
bool MarkedBlue(QRgb p)
{
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255;
}

// The colours of the metafile the picture journey draws (a blue
// rectangle, a red line), give or take the smoothing of a scaled page.
bool Blue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}
bool Red(QRgb p)
{
    return qRed(p) > 200 && qBlue(p) < 60 && qGreen(p) < 60;
}

// Written text: dark on the white ground.
bool Dark(QRgb p)
{
    return qGray(p) < 128;
}

} // namespace

TEST_F(JourneyTest, DesignAReport)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    // Insert Class under Report: the new report is the user's working copy.
    QWidget* window = OpenNewReport(main, "StockReport", "new_report_menu");
    ASSERT_NE(nullptr, window) << "no report designer captioned with the report's name";
    TfrDesignerWindow* report = ReportDesigner(window);
    ASSERT_NE(nullptr, report);
    QWidget* page = report->Surface->Widget();
    ASSERT_TRUE(page && page->isVisible());
    QAbstractButton* save = d.HintedButton(window, "Save");
    ASSERT_NE(nullptr, save);
    EXPECT_FALSE(save->isEnabled()) << "nothing to save in a design just opened";
    d.Shot(window, "report_designer");

    // A band: its tool, the pointer onto the page and a click there, its
    // kind chosen in the band dialog. The band is the selected object.
    d.WhenShown("New band", [&](QWidget& dialog) {
        ASSERT_TRUE(d.ClickButton(&dialog, "Report title"));
        d.Shot(&dialog, "band_kind");
        d.ClickButton(&dialog, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Band")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(100, 60)));
    EXPECT_EQ(0, d.PendingAnswers()) << "the click on the page inserted nothing";
    EXPECT_EQ("frReportTitleBand1: Report title", StatusText(report));
    EXPECT_TRUE(save->isEnabled());
    d.Shot(window, "band");

    // A text object on the band; its editor opens with the keys in it and
    // takes the text as a person types it, plain words.
    d.WhenShown("Text Editor", [&](QWidget& editor) {
        EXPECT_EQ(editor.focusWidget(), editor.findChild<QPlainTextEdit*>()) << "the text has no keys";
        ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), "Stock on hand"));
        d.Shot(&editor, "text_editor");
        // Its OK is spelled with the Cyrillic letters О and К.
        d.ClickButton(&editor, "ОК");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Text")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(40, 64)));
    EXPECT_EQ(0, d.PendingAnswers()) << "the click on the page inserted nothing";
    EXPECT_EQ("frMemo1: Stock on hand", StatusText(report));
    // Where the click was, of the default size: on the band, and showing
    // its text (inside its selection handles).
    EXPECT_EQ("40;64  96;18", PlaceText(report));
    EXPECT_GT(PixelsWhere(page->grab(QRect(46, 68, 84, 10)).toImage(), Dark), 20) << "the text object shows no text";
    d.Shot(window, "text");

    // Ctrl+S, the window's shortcut, saves the design into the working copy.
    ASSERT_TRUE(d.Key(window, Qt::Key_S, Qt::ControlModifier));
    const std::string stored =
        Value("select FORMDATA from KSN$RPS_OBJ where NAME='StockReport' and ISLOCK=1 and HISTORY=0");
    EXPECT_NE(std::string::npos, stored.find("Stock on hand")) << "the saved design holds no text object";
    EXPECT_NE(std::string::npos, stored.find("frReportTitleBand1")) << "the saved design holds no band";
    EXPECT_FALSE(save->isEnabled()) << "Save stays enabled after saving";

    // The preview shows the page with the text; its print command writes
    // the PDF file the user names.
    const std::string pdf = DataFolder() + "/stock.pdf";
    d.WhenShown("Preview", [&](QWidget& preview) {
        d.Shot(&preview, "preview");
        QWidget* pages = PreviewPages(&preview);
        ASSERT_NE(nullptr, pages);
        QLabel* of = nullptr;
        for (QLabel* l : preview.findChildren<QLabel*>())
            if (l->isVisible() && l->text().startsWith("of "))
                of = l;
        ASSERT_NE(nullptr, of);
        EXPECT_EQ("of 1", of->text().toStdString());
        // Find marks the text on the page.
        QLineEdit* find = nullptr;
        for (QLineEdit* e : preview.findChildren<QLineEdit*>())
            if (e->isVisible() && e->placeholderText() == "Find")
                find = e;
        ASSERT_NE(nullptr, find);
        ASSERT_TRUE(d.Type(find, "Stock on hand"));
        ASSERT_TRUE(d.Key(find, Qt::Key_Return));
        EXPECT_GT(PixelsWhere(pages->grab().toImage(), MarkedBlue), 0) << "the page shows no \"Stock on hand\"";
        d.Shot(&preview, "found");

        // The designer's own preview lets the page be touched up: the
        // page opens in a designer of its own, its text object clicked
        // shows in the property inspector, where a Left typed moves it.
        // Alt+F4 then asks back in the preview whether to keep that; No
        // leaves the page as it was.
        QPointer<QWidget> pageDesigner;
        bool designerShown = false;
        d.WhenShown("", [&](QWidget& window) {
            pageDesigner = &window;
            designerShown = true;
            // An inspector shown is in sight beside the page's window, not
            // under it, as the window's "Object Inspector" tick says.
            if (repository::designer::TRAPropertyInspector* shown = repository::designer::PropertyInspector();
                shown && shown->Visible()) {
                EXPECT_FALSE(shown->Widget()->frameGeometry().intersects(window.frameGeometry()))
                    << "the page's window covers the inspector";
                d.Shot(nullptr, "prepared_page_beside_inspector");
            }
            EXPECT_NE(nullptr, d.HintedButton(&window, "Save"));
            d.Shot(&window, "prepared_page");
            TfrDesignerWindow* pageWindow = ReportDesigner(&window);
            ASSERT_NE(nullptr, pageWindow);
            reports::TfrMemoView* memo = TextObject(pageWindow);
            ASSERT_NE(nullptr, memo);
            ASSERT_TRUE(d.Click(pageWindow->Surface->Widget(), QPoint(memo->x + 5, memo->y + 5)));
            repository::designer::TRAPropertyInspector* pi = repository::designer::PropertyInspector();
            ASSERT_NE(nullptr, pi) << "the page's designer made no inspector";
            if (!pi->Visible()) {
                ASSERT_TRUE(d.ChooseMenu(&window, {"Tools", "Toolbars", "Object Inspector"}));
            }
            QWidget* inspector = d.WaitForWindow("Object Inspector");
            ASSERT_NE(nullptr, inspector);
            repository::designer::TInspectorView& view = pi->View();
            EXPECT_EQ("#1: frMemo", TDriver::Text(view.cbComponents->Widget()).toStdString())
                << "the inspector shows another object than the one clicked";
            const int leftRow = pi->Model().IndexOfRow("Left");
            ASSERT_GE(leftRow, 0) << "the inspector shows no Left row";
            const int rowHeight = view.RowHeight();
            ASSERT_TRUE(d.Click(view.PropList->Widget(), QPoint(view.Split() + 12, leftRow * rowHeight + rowHeight / 2)));
            ASSERT_TRUE(d.Type(view.EditControl->Widget(), "80"));
            ASSERT_TRUE(d.Key(view.EditControl->Widget(), Qt::Key_Return));
            EXPECT_EQ(80, memo->x) << "the Left typed in the inspector did not move the text";
            d.Shot(inspector, "prepared_page_inspector");
            d.Shot(&window, "prepared_page_moved");
            d.WhenShown("Confirm", [&](QWidget& question) {
                d.Shot(&question, "prepared_page_keep");
                d.ClickButton(&question, "No");
            });
            ASSERT_TRUE(d.CloseWindow(&window));
        });
        ASSERT_TRUE(d.ClickButton(&preview, "Edit"));
        EXPECT_EQ(0, d.PendingAnswers());
        ASSERT_TRUE(designerShown);
        ASSERT_TRUE(d.WaitUntil([&] { return !pageDesigner || !pageDesigner->isVisible(); },
                                "the page's designer to close"));
        ASSERT_TRUE(preview.isVisible()) << "the preview is back after the page's designer";

        PrintToPdf(d, preview, pdf, true);
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Print preview")));
    EXPECT_EQ(0, d.PendingAnswers());
    const std::string text = PdfText(pdf, "DesignAReport_pdf_page");
    EXPECT_NE(std::string::npos, text.find("Stock on hand")) << text;
    d.Shot(window, "after_preview");

    // Saved, the designer closes without a question.
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
}

TEST_F(JourneyTest, PictureViewShowsAMetafile)
{
    TDriver& d = Driver();
    // The picture: an enhanced metafile the test writes record by record.
    const std::string picture = DataFolder() + "/logo.emf";
    platform::base::WriteStringToFile(picture, platform::graphics::test::SceneEmf());
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    QWidget* window = OpenNewReport(main, "LogoReport", "picture_new_report");
    ASSERT_NE(nullptr, window);
    TfrDesignerWindow* report = ReportDesigner(window);
    ASSERT_NE(nullptr, report);
    QWidget* page = report->Surface->Widget();
    ASSERT_TRUE(page && page->isVisible());

    d.WhenShown("New band", [&](QWidget& dialog) {
        ASSERT_TRUE(d.ClickButton(&dialog, "Report title"));
        d.ClickButton(&dialog, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Band")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(100, 60)));
    EXPECT_EQ(0, d.PendingAnswers());

    // The picture tool, a click on the band: the picture editor opens and
    // loads the metafile from its file.
    d.WhenShown("Picture", [&](QWidget& editor) {
        d.WhenShown("Load picture", [&](QWidget& picker) {
            const QString typed = QString::fromStdString(TypedFileName(picker, picture));
            ASSERT_TRUE(d.Type(d.Field(&picker, "File name:"), typed));
            d.Shot(&picker, "picture_file");
            d.ClickButton(&picker, "Open");
        });
        ASSERT_TRUE(d.ClickButton(&editor, "Load..."));
        EXPECT_EQ(0, d.PendingAnswers());
        EXPECT_GT(PixelsWhere(editor.grab().toImage(), Blue), 100) << "the editor does not show the metafile";
        d.Shot(&editor, "picture_editor");
        d.ClickButton(&editor, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Picture")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(40, 64)));
    EXPECT_EQ(0, d.PendingAnswers()) << "the click on the page inserted nothing";
    const QImage designed = page->grab().toImage();
    EXPECT_GT(PixelsWhere(designed, Blue), 100) << "the designer does not show the metafile";
    EXPECT_GT(PixelsWhere(designed, Red), 5) << "the designer does not show the metafile's line";
    d.Shot(window, "picture_designed");
    ASSERT_TRUE(d.Key(window, Qt::Key_S, Qt::ControlModifier));

    // The preview draws it; printed to a PDF file it is drawn as shapes.
    const std::string pdf = DataFolder() + "/logo.pdf";
    d.WhenShown("Preview", [&](QWidget& preview) {
        QWidget* pages = PreviewPages(&preview);
        ASSERT_NE(nullptr, pages);
        const QImage shown = pages->grab().toImage();
        EXPECT_GT(PixelsWhere(shown, Blue), 50) << "the preview does not show the metafile";
        EXPECT_GT(PixelsWhere(shown, Red), 2) << "the preview does not show the metafile's line";
        d.Shot(&preview, "picture_preview");
        PrintToPdf(d, preview, pdf, false);
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Print preview")));
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(std::filesystem::exists(pdf)) << "no PDF file was written";
    EXPECT_EQ(std::string::npos, testing::CommandOutput("pdfimages -list '" + pdf + "' 2>&1").find(" image "))
        << "the metafile went in as an image, not as shapes";
    const std::string rendered = testing::ArtifactPath("PictureViewShowsAMetafile_pdf_page");
    ASSERT_EQ("", testing::CommandOutput("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + rendered + "' 2>&1"));
    const QImage paper(QString::fromStdString(rendered + ".png"));
    EXPECT_GT(PixelsWhere(paper, Blue), 50) << "the PDF page does not show the metafile";
    EXPECT_GT(PixelsWhere(paper, Red), 2) << "the PDF page does not show the metafile's line";

    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
}

} // namespace orv::app::journeys
