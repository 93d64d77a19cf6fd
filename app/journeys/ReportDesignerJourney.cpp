// Report designers: a text object's text changed by a double click is a
// change the designer asks about on closing; the program has one designer
// window, so opening another report class asks about the unsaved design
// first; each report keeps the font given to it, saved and opened again.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Screen.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QWidget>

namespace orv::app::journeys {

// Two clicks at one place within the double-click time, as a person's
// double click on an object.
bool TDriver::DoubleClick(QWidget* target, QPoint at)
{
    Doing("double-click " + (target ? target->objectName().toStdString() : std::string("nothing")));
    constexpr int left = 1;
    constexpr int clicks = 2;
    return target && Gesture(
                         target, at, left, "the double click",
                         [&](QPoint) {
                             for (int click = 0; click < clicks; ++click) {
                                 m_input.Button(left, true);
                                 m_input.Button(left, false);
                             }
                         },
                         clicks);
}

namespace {

using reports::designer::TfrDesignerWindow;

std::string StatusText(TfrDesignerWindow* designer)
{
    return designer->StatusBar1->Panels()->Items(2)->Text();
}

const std::vector<QString> ReportClasses = {"Object", "Component", "Report"};

} // namespace

TEST_F(JourneyTest, EditReportTextsAndFontsOfTwoReports)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QTreeView* classes = OpenClassTree(main, ReportClasses);
    ASSERT_NE(nullptr, classes);

    // A new report with one text object, saved.
    ASSERT_TRUE(InsertAndOpenClass(classes, ReportClasses, "FirstReport", "", "first_report_menu").isValid());
    QWidget* first = d.WaitForWindow("FirstReport");
    ASSERT_NE(nullptr, first);
    TfrDesignerWindow* firstDesigner = ReportDesigner(first);
    ASSERT_NE(nullptr, firstDesigner);
    QWidget* page = firstDesigner->Surface->Widget();
    d.WhenShown("Text Editor", [&](QWidget& editor) {
        ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), "'First'"));
        d.ClickButton(&editor, "ОК");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(first, "Text")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(40, 40)));
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(d.Key(first, Qt::Key_S, Qt::ControlModifier));
    QAbstractButton* save = d.HintedButton(first, "Save");
    ASSERT_NE(nullptr, save);
    EXPECT_FALSE(save->isEnabled());

    // A double click on it opens its text in the editor; the new text is a
    // change: Save is offered, and closing asks whether to keep it.
    d.WhenShown("Text Editor", [&](QWidget& editor) {
        ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), "'First, corrected'"));
        d.Shot(&editor, "text_by_double_click");
        d.ClickButton(&editor, "ОК");
    });
    ASSERT_TRUE(d.DoubleClick(page, QPoint(60, 48)));
    EXPECT_EQ(0, d.PendingAnswers()) << "the double click opened no editor";
    EXPECT_EQ("frMemo1: 'First, corrected'", StatusText(firstDesigner));
    EXPECT_TRUE(save->isEnabled()) << "the corrected text is not a change of the design";
    d.Shot(first, "corrected");
    bool asked = false;
    d.WhenShown("Confirm", [&](QWidget& box) {
        asked = true;
        d.Shot(&box, "save_changes");
        d.ClickButton(&box, "Yes");
    });
    ASSERT_TRUE(d.CloseWindow(first));
    ASSERT_TRUE(d.WaitUntilClosed(first, "the first report's designer"));
    EXPECT_TRUE(asked) << "closing asked nothing";
    EXPECT_NE(std::string::npos,
              Value("select FORMDATA from KSN$RPS_OBJ where NAME='FirstReport' and ISLOCK=1 and HISTORY=0")
                  .find("First, corrected"))
        << "the corrected text was not saved";

    // A second report with a text object, not saved, and the first opened
    // again: the one designer window asks about the second report's design
    // first, and Yes saves it before the window takes the first report.
    ASSERT_TRUE(d.OpenPath(classes, ReportClasses).isValid());
    ASSERT_TRUE(InsertAndOpenClass(classes, ReportClasses, "SecondReport", "", "second_report_menu").isValid());
    QWidget* second = d.WaitForWindow("SecondReport");
    ASSERT_NE(nullptr, second);
    TfrDesignerWindow* secondDesigner = ReportDesigner(second);
    ASSERT_NE(nullptr, secondDesigner);
    d.WhenShown("Text Editor", [&](QWidget& editor) {
        ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), "'Second'"));
        d.ClickButton(&editor, "ОК");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(second, "Text")));
    ASSERT_TRUE(d.PointAndClick(secondDesigner->Surface->Widget(), QPoint(40, 40)));
    EXPECT_EQ(0, d.PendingAnswers());

    const auto open = [&](const QString& name) -> QWidget* {
        std::vector<QString> path = ReportClasses;
        path.push_back(name);
        const QModelIndex node = d.OpenPath(classes, path);
        if (!node.isValid() || !d.ChooseContextMenu(classes->viewport(), classes->visualRect(node).center(), "Open"))
            return nullptr;
        return d.WaitForWindow(name);
    };
    // Opens the report class while the other one's window holds an unsaved
    // design: the question comes, Yes saves it, and the window goes.
    const auto openSavingOther = [&](const QString& name, const QString& other) -> QWidget* {
        bool saveAsked = false;
        d.WhenShown("Confirm", [&](QWidget& box) {
            saveAsked = true;
            d.Shot(&box, "save_other_report");
            d.ClickButton(&box, "Yes");
        });
        QWidget* window = open(name);
        EXPECT_TRUE(saveAsked) << "the other report's design was dropped without a question";
        EXPECT_EQ(0, d.PendingAnswers());
        EXPECT_EQ(nullptr, d.Window(other)) << "two designer windows at once";
        return window;
    };
    first = openSavingOther("FirstReport", "SecondReport");
    ASSERT_NE(nullptr, first);
    EXPECT_NE(std::string::npos,
              Value("select FORMDATA from KSN$RPS_OBJ where NAME='SecondReport' and ISLOCK=1 and HISTORY=0")
                  .find("Second"))
        << "the second report's text was not saved";
    firstDesigner = ReportDesigner(first);
    ASSERT_NE(nullptr, firstDesigner);

    // A font size in each, typed into the size box with the object picked;
    // the first one's is saved by the question that opening the second asks.
    const auto resize = [&](QWidget* window, TfrDesignerWindow* designer, const QString& size) {
        if (!d.Activate(window) || !d.Click(designer->Surface->Widget(), QPoint(60, 48)))
            return false;
        auto* box = qobject_cast<QComboBox*>(designer->C3->Widget());
        return box && d.Type(box, size) && d.Key(box, Qt::Key_Return);
    };
    ASSERT_TRUE(resize(first, firstDesigner, "14"));
    ASSERT_NE(nullptr, TextObject(firstDesigner));
    EXPECT_EQ(14, TextObject(firstDesigner)->Font.Size);
    EXPECT_TRUE(d.HintedButton(first, "Save")->isEnabled());
    d.Shot(first, "first_font");

    // The font dialog gives the picked object a colour and a script too.
    bool fontAsked = false;
    d.WhenShown("Font", [&](QWidget& dialog) {
        fontAsked = true;
        auto* colour = dialog.findChild<QComboBox*>("ColorBox");
        auto* script = dialog.findChild<QComboBox*>("ScriptBox");
        ASSERT_TRUE(colour && script);
        // Each box is reached by the letter its label underlines.
        ASSERT_TRUE(d.Key(&dialog, Qt::Key_C, Qt::AltModifier));
        ASSERT_TRUE(d.Key(colour, Qt::Key_Down)); // black to maroon
        ASSERT_TRUE(d.Key(colour, Qt::Key_R, Qt::AltModifier));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(d.Key(script, Qt::Key_Down)); // default to Cyrillic
        d.Shot(&dialog, "font_dialog");
        ASSERT_TRUE(d.Key(script, Qt::Key_Return));
    });
    ASSERT_TRUE(d.ChooseContextMenu(firstDesigner->Surface->Widget(), QPoint(60, 48), "Font..."));
    ASSERT_TRUE(d.WaitUntil([&] { return fontAsked && !d.Window("Font"); }, "the font dialog to close"));
    EXPECT_EQ(0x000080, TextObject(firstDesigner)->Font.Color);
    EXPECT_EQ(204, TextObject(firstDesigner)->Font.Charset);
    EXPECT_EQ(14, TextObject(firstDesigner)->Font.Size) << "the size was not touched in the dialog";

    // The font colour button shows the selector under it and puts it away
    // when pressed again; the line styles open under their button.
    QAbstractButton* fontColour = d.HintedButton(first, "Font colour");
    ASSERT_NE(nullptr, fontColour);
    ASSERT_TRUE(d.Click(fontColour));
    ASSERT_NE(nullptr, firstDesigner->ColorSelector);
    QWidget* selector = firstDesigner->ColorSelector->Widget();
    ASSERT_TRUE(d.WaitUntil([&] { return selector->isVisible(); }, "the colour selector to show"));
    d.Shot(selector, "colour_selector");
    ASSERT_TRUE(d.Click(fontColour));
    EXPECT_TRUE(d.WaitUntil([&] { return !selector->isVisible(); }, "the colour selector to go"));
    ASSERT_TRUE(d.Click(d.HintedButton(first, "Line style")));
    EXPECT_TRUE(firstDesigner->LineStylePanel->Visible());
    d.Shot(first, "line_styles");
    ASSERT_TRUE(d.Click(d.HintedButton(first, "Line style")));
    EXPECT_FALSE(firstDesigner->LineStylePanel->Visible());
    second = openSavingOther("SecondReport", "FirstReport");
    ASSERT_NE(nullptr, second);
    secondDesigner = ReportDesigner(second);
    ASSERT_NE(nullptr, secondDesigner);
    ASSERT_NE(nullptr, TextObject(secondDesigner));
    EXPECT_EQ(10, TextObject(secondDesigner)->Font.Size) << "the other report's object changed";
    ASSERT_TRUE(resize(second, secondDesigner, "18"));
    EXPECT_EQ(18, TextObject(secondDesigner)->Font.Size);
    d.Shot(second, "second_font");
    // Back on the page, saved.
    ASSERT_TRUE(d.Click(secondDesigner->Surface->Widget(), QPoint(60, 48)));
    ASSERT_TRUE(d.Key(second, Qt::Key_S, Qt::ControlModifier));
    EXPECT_FALSE(d.HintedButton(second, "Save")->isEnabled());
    ASSERT_TRUE(d.CloseWindow(second));
    ASSERT_TRUE(d.WaitUntilClosed(second, "a report designer"));

    // Opened again, each shows the size given in it.
    const struct
    {
        QString name;
        int size;
        std::string text;
    } reopened[] = {{"FirstReport", 14, "frMemo1: 'First, corrected'"}, {"SecondReport", 18, "frMemo1: 'Second'"}};
    for (const auto& r : reopened) {
        SCOPED_TRACE(r.name.toStdString());
        QWidget* window = open(r.name);
        ASSERT_NE(nullptr, window);
        TfrDesignerWindow* designer = ReportDesigner(window);
        ASSERT_NE(nullptr, designer);
        ASSERT_NE(nullptr, TextObject(designer));
        EXPECT_EQ(r.size, TextObject(designer)->Font.Size);
        ASSERT_TRUE(d.Click(designer->Surface->Widget(), QPoint(60, 48)));
        EXPECT_EQ(r.text, StatusText(designer));
        EXPECT_EQ(std::to_string(r.size), designer->C3->Text());
        d.Shot(window, "reopened_" + r.name.toLower().toStdString());
        ASSERT_TRUE(d.CloseWindow(window));
        ASSERT_TRUE(d.WaitUntilClosed(window, "a report designer"));
    }
}

} // namespace orv::app::journeys
