/*
 * Tests the report designer's stored options and its option dialogs against a registry file
 * private to the test process. The fixture points the registry layer and the designer's root key
 * at that file. LoadDesignerOptions, SaveDesignerOptions, tool-bar places and per-program keys can
 * then be checked, including values edited by hand outside the designer. Page options are checked
 * as texts in millimetres, converted to and from the page's pixel and tenth-of-a-millimetre fields
 * under either decimal separator. Each dialog is answered by an AnswerModal callback registered
 * before the Run… call it serves; the callback casts the form to its dialog type, edits controls
 * and clicks OK or Cancel.
 */
#include "reports/designer/TfrDesignerSettings.h"
#include "reports/designer/dialogs/TfrDesOptionsForm.h"
#include "reports/designer/dialogs/TfrPgoptForm.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/os/Registry.h"
#include "platform/print/Printer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>

namespace orv::reports::designer::test {

using platform::ui::TCustomForm;
using reports::test::ReportTest;

// Fixture that gives every test an empty registry file and a designer root key, and undoes both
// afterwards.
class DesignerOptionsTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The process id in the name keeps test processes that run at the same time from sharing
        // one file.
        file = std::filesystem::temp_directory_path() /
               ("orv-designer-options-" + std::to_string(::getpid()) + ".registry");
        // Removes a file left by an earlier run, so every test starts with nothing stored and gets
        // the defaults.
        std::filesystem::remove(file);
        platform::os::SetRegistryFileName(file.string());
        SetDesignerRegistryRoot("Software\\OrvendaReport\\Ovm\\");
    }
    void TearDown() override
    {
        // Both settings are cleared before the file is removed, so later code neither reads nor
        // writes this file or root.
        platform::os::SetRegistryFileName("");
        SetDesignerRegistryRoot("");
        std::filesystem::remove(file);
        ReportTest::TearDown();
    }
    std::filesystem::path file;
};

TEST_F(DesignerOptionsTest, OptionsRoundTripUnderTheProgramsKey)
{
    // The title comes from the file name alone: the directory and both extensions go, a lowercase
    // name stays as it is, and TEST_Report becomes Test_report.
    EXPECT_EQ(DefaultApplicationTitle("/usr/bin/ovm"), "ovm");
    EXPECT_EQ(DefaultApplicationTitle("/opt/x/TEST_Report.bin.old"), "Test_report");

    // Nothing stored: the defaults of the table.
    TfrDesignerOptions d = LoadDesignerOptions();
    EXPECT_EQ(d.GridSize, 4);
    EXPECT_TRUE(d.GridAlign && d.GridShow && d.EditAfterInsert && d.BandTitles);
    EXPECT_FALSE(d.GrayButtons || d.UnlimitedHeight);
    EXPECT_EQ(d.Units, 0);
    EXPECT_EQ(d.Selection, 1);
    EXPECT_EQ(d.PagePosition, 5);

    // Every field differs from its default, so the round trip below proves each one is written and
    // read back.
    TfrDesignerOptions o;
    o.GridSize = 18;
    o.GridAlign = false;
    o.GridShow = false;
    o.Units = 2;
    o.GrayButtons = true;
    o.EditAfterInsert = false;
    o.Selection = 0;
    o.PagePosition = 4;
    o.BandTitles = false;
    o.UnlimitedHeight = true;
    SaveDesignerOptions(o);
    TfrDesignerOptions back = LoadDesignerOptions();
    EXPECT_EQ(back.GridSize, 18);
    EXPECT_FALSE(back.GridAlign || back.GridShow || back.EditAfterInsert || back.BandTitles);
    EXPECT_TRUE(back.GrayButtons && back.UnlimitedHeight);
    EXPECT_EQ(back.Units, 2);
    EXPECT_EQ(back.Selection, 0);
    EXPECT_EQ(back.PagePosition, 4);

    {
        // Stored as decimal texts under Form\TfrDesignerForm; values edited
        // outside: a grid of 0 is 4, text that is no number the default, a
        // Boolean any number but 0.
        platform::os::TRegistry r;
        // Absolute key path with a leading backslash; it is opened read-only first, only to check
        // the stored texts.
        ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\OrvendaReport\\Ovm\\Form\\TfrDesignerForm"));
        EXPECT_EQ(r.ReadString("GridSize"), "18");
        EXPECT_EQ(r.ReadString("GridAlign"), "0");
        EXPECT_EQ(r.ReadString("UnlimitedHeight"), "1");
        EXPECT_EQ(r.ReadString("PagePosition"), "4");
        // Reopened for writing, to imitate values edited outside the designer.
        r.OpenKey("\\Software\\OrvendaReport\\Ovm\\Form\\TfrDesignerForm", false);
        // A grid of 0 is read back as 4, and the text "centre" as the default position 5.
        r.WriteString("GridSize", "0");
        r.WriteString("PagePosition", "centre");
        // Any non-zero number reads as true, so "7" gives GridShow true.
        r.WriteString("GridShow", "7");
        // Names are the registry's: another letter case is the same value.
        r.DeleteValue("Units");
        // Upper-case name for the same value: Units reads back as 1, because the registry matches
        // names without regard to case.
        r.WriteString("UNITS", "1");
        r.DeleteValue("Selection");
        // Values of the registry's other kinds: a number is read, data is not.
        r.WriteInteger("GridAlign", 0);
        r.WriteBinaryData("EditAfterInsert", "\x01");
    }
    back = LoadDesignerOptions();
    EXPECT_EQ(back.GridSize, 4);
    EXPECT_EQ(back.PagePosition, 5);
    EXPECT_TRUE(back.GridShow);
    EXPECT_EQ(back.Units, 1);
    EXPECT_EQ(back.Selection, 1) << "missing: the default";
    EXPECT_FALSE(back.GridAlign);
    EXPECT_TRUE(back.EditAfterInsert) << "not a number: the default";

    // Another program file name has its own key: the defaults again.
    SetDesignerRegistryRoot("Software\\OrvendaReport\\" + DefaultApplicationTitle("/usr/bin/ovm2") + "\\");
    EXPECT_EQ(LoadDesignerOptions().GridSize, 4);
    EXPECT_EQ(LoadDesignerOptions().Units, 0);

    // Tool-bar places.
    std::vector<TfrToolbarPlace> places = {{"Panel1", false, true, 10, 20, 300, 26}, {"Panel2", true, false, 0, 0, 9, 9}};
    SaveToolbarPlaces(places);
    // Entries are matched by name. Panel3 was never saved, so its values must come back untouched.
    std::vector<TfrToolbarPlace> read = {{"Panel1"}, {"Panel2"}, {"Panel3", true, false, 1, 2, 3, 4}};
    LoadToolbarPlaces(read);
    EXPECT_EQ(read[0], places[0]);
    EXPECT_EQ(read[1], places[1]);
    EXPECT_EQ(read[2], (TfrToolbarPlace{"Panel3", true, false, 1, 2, 3, 4})) << "not stored: kept";
}

TEST_F(DesignerOptionsTest, PageOptionsInMillimetres)
{
    auto report = NewReport();
    TfrPage* page = AddPage(*report);
    // At 3.6 pixels per millimetre, margins of 36, 72 and 18 pixels show as 10, 20 and 5 mm. The
    // gap of 20 pixels is 5.5556 mm and shows to three decimals as 5.556.
    page->pgMargins = {36, 72, 18, 0};
    page->ColumnGap = 20;
    bool unlimited = false;
    TfrPageOptionsValues v = PageOptionsOf(*page, unlimited);
    EXPECT_EQ(v.Left, "10");
    EXPECT_EQ(v.Top, "20");
    EXPECT_EQ(v.Right, "5");
    EXPECT_EQ(v.Gap, "5.556");
    // The new page is on paper 9, a standard size, so no width or height text is filled.
    EXPECT_EQ(v.PaperSize, 9);
    EXPECT_EQ(v.Width, "") << "filled only for a custom size";
    {
        // The texts follow the display separator, and read back the same.
        const char saved = platform::base::DecimalSeparator();
        platform::base::SetDecimalSeparator(',');
        // Paper 256 is the custom size. A width of 2105 tenths of a millimetre shows as 210,5
        // under the comma.
        page->pgSize = 256;
        page->pgWidth = 2105;
        page->pgHeight = 1500;
        TfrPageOptionsValues comma = PageOptionsOf(*page, unlimited);
        platform::base::SetDecimalSeparator(saved);
        EXPECT_EQ(comma.Gap, "5,556");
        EXPECT_EQ(comma.Width, "210,5");
        EXPECT_EQ(comma.Left, "10");
        // A size shows exactly, and OK without edits keeps it.
        platform::base::SetDecimalSeparator(',');
        // 12345 tenths shows as 1234,5. 20000 shows as 2000, with no decimals, and applying those
        // texts gives back exactly 12345 and 20000.
        page->pgWidth = 12345;
        page->pgHeight = 20000;
        comma = PageOptionsOf(*page, unlimited);
        EXPECT_EQ(comma.Width, "1234,5");
        EXPECT_EQ(comma.Height, "2000");
        ApplyPageOptions(*page, comma, unlimited);
        platform::base::SetDecimalSeparator(saved);
        EXPECT_EQ(page->pgWidth, 12345);
        EXPECT_EQ(page->pgHeight, 20000);
        // Puts the page back on the standard size before the cases below.
        page->pgSize = 9;
    }

    // Numbers are read with the display separator only.
    struct Case
    {
        const char* name;
        char separator;
        // Edits the input on top of the zeroed margins and gap set in the loop.
        std::function<void(TfrPageOptionsValues&)> edit;
        int size, width, height;
        TfrRect margins;
        int gap, columns;
    } cases[] = {
        {"10 mm is 36 pixels", '.',
         [](auto& v) {
             v.Left = "10";
             // 10.5 mm is 37.8 pixels and rounds to 38, 25.4 mm is 91.44 and rounds to 91, and a
             // gap of 2 mm is 7.2 and rounds to 7.
             v.Top = "10.5";
             v.Right = "0";
             v.Bottom = "25.4";
             v.Gap = "2";
             v.Columns = "2";
         },
         9, 2100, 2970, {36, 38, 0, 91}, 7, 2},
        {"the comma separator", ',',
         [](auto& v) {
             v.Left = "10";
             v.Top = "10,5";
             v.Bottom = "25,4";
         },
         9, 2100, 2970, {36, 38, 0, 91}, 0, 1},
        {"a comma is no separator beside the point", '.',
         [](auto& v) {
             v.Left = "10";
             // Under the point separator "1,5" is no number, so, as in the "ten" case, every
             // margin and the gap become 0.
             v.Top = "1,5";
             v.Gap = "5";
         },
         9, 2100, 2970, {0, 0, 0, 0}, 0, 1},
        {"a point is no separator beside the comma", ',',
         [](auto& v) {
             v.Left = "10";
             v.Top = "1.5";
             v.Gap = "5";
         },
         9, 2100, 2970, {0, 0, 0, 0}, 0, 1},
        {"a margin that is no number zeroes all and the gap", '.',
         [](auto& v) {
             v.Left = "10";
             // One bad margin zeroes all four margins and the gap, even the valid Left of 10 and
             // Gap of 5.
             v.Top = "ten";
             v.Gap = "5";
         },
         9, 2100, 2970, {0, 0, 0, 0}, 0, 1},
        {"custom size in tenths of a millimetre", '.',
         [](auto& v) {
             v.PaperSize = 256;
             v.Width = "100";
             // 150.25 mm is 1502.5 tenths; the half rounds to the even 1502.
             v.Height = "150.25";
         },
         256, 1000, 1502, {0, 0, 0, 0}, 0, 1},
        {"a custom size read with the comma", ',',
         [](auto& v) {
             v.PaperSize = 256;
             v.Width = "100,5";
             v.Height = "150";
         },
         256, 1005, 1500, {0, 0, 0, 0}, 0, 1},
        {"a custom size with the other separator is A4", ',',
         [](auto& v) {
             v.PaperSize = 256;
             // The point is not read under the comma separator, so the custom size fails and the
             // page falls back to paper 9 at 2100 by 2970.
             v.Width = "100.5";
             v.Height = "150";
         },
         9, 2100, 2970, {0, 0, 0, 0}, 0, 1},
        {"halves go to the even neighbour", '.',
         [](auto& v) {
             // 1.25 mm is 4.5 pixels and rounds to 4; 3.75 mm is 13.5 and rounds to 14, the even
             // neighbour in both cases.
             v.Left = "1.25";
             v.Right = "3.75";
         },
         9, 2100, 2970, {4, 0, 14, 0}, 0, 1},
        {"a custom size that is no number is A4", '.',
         [](auto& v) {
             v.PaperSize = 256;
             v.Width = "wide";
             v.Height = "150";
         },
         9, 2100, 2970, {0, 0, 0, 0}, 0, 1},
        {"landscape A5", '.', [](auto& v) {
             // The expected width and height stay 1480 by 2100 even in landscape; the orientation
             // itself is checked after the loop.
             v.PaperSize = 11;
             v.Landscape = true;
         },
         11, 1480, 2100, {0, 0, 0, 0}, 0, 1},
    };
    const char saved = platform::base::DecimalSeparator();
    // The same page serves every case; each case sets all the fields it expects, so no case
    // depends on the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::base::SetDecimalSeparator(c.separator);
        TfrPageOptionsValues in;
        // Margins and gap start at "0", so any the case leaves alone apply as zero. Columns keeps
        // the struct's own default, which the cases expect to become 1.
        in.Left = in.Top = in.Right = in.Bottom = in.Gap = "0";
        c.edit(in);
        ApplyPageOptions(*page, in, unlimited);
        // Restored right after the conversion, so only ApplyPageOptions runs under the case's
        // separator.
        platform::base::SetDecimalSeparator(saved);
        EXPECT_EQ(page->pgSize, c.size);
        EXPECT_EQ(page->pgWidth, c.width);
        EXPECT_EQ(page->pgHeight, c.height);
        EXPECT_EQ(page->pgMargins, c.margins);
        EXPECT_EQ(page->ColumnGap, c.gap);
        EXPECT_EQ(page->Columns, c.columns);
    }
    // The last case was landscape A5, so its orientation remains on the page.
    EXPECT_EQ(page->pgOr, poLandscape);

    // A column count that is not an integer fails after the options,
    // margins and gap were taken; the paper is not set.
    TfrPageOptionsValues bad = PageOptionsOf(*page, unlimited);
    bad.Left = "50";
    bad.PrintToPrevPage = true;
    bad.UnlimitedHeight = true;
    bad.PaperSize = 9;
    bad.Landscape = false;
    bad.Columns = "1.5";
    try {
        ApplyPageOptions(*page, bad, unlimited);
        FAIL() << "a column count of 1.5 was taken";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
    }
    // The left margin of 50 mm was taken as 180 pixels before the failure, as were the two options
    // and the unlimited-height output.
    EXPECT_EQ(page->pgMargins.Left, 180);
    EXPECT_TRUE(page->PrintToPrevPage);
    EXPECT_TRUE(unlimited);
    EXPECT_EQ(page->Columns, 1);
    // Paper 11 is still the one from the landscape case: the exception comes before paper 9 is
    // applied.
    EXPECT_EQ(page->pgSize, 11);
    EXPECT_EQ(page->pgOr, poPortrait) << "the orientation is taken before the failure";
}

TEST_F(DesignerOptionsTest, PageOptionsDialog)
{
    auto report = NewReport();
    TfrPage* page = AddPage(*report);
    bool unlimited = true;
    // The callback sees the page's current state: unlimited height on, portrait, A4. E3 is the
    // left margin, since 10 mm gives 36 pixels below; RB2 selects landscape.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrPgoptForm&>(f);
        EXPECT_EQ(d.Caption(), "Page options");
        EXPECT_TRUE(d.CB3->Checked()); // unlimited height
        EXPECT_TRUE(d.RB1->Checked());
        EXPECT_EQ(d.ComB1->Text(), "A4");
        d.E3->SetText("10");
        d.RB2->SetChecked(true);
        d.CB3->SetChecked(false);
        d.bOk->Click();
    });
    // True on OK, with the edits applied to the page and to the unlimited flag.
    EXPECT_TRUE(RunPageOptionsDialog(page, unlimited));
    EXPECT_EQ(page->pgMargins.Left, 36);
    EXPECT_EQ(page->pgOr, poLandscape);
    EXPECT_FALSE(unlimited);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrPgoptForm&>(f);
        d.E3->SetText("20");
        d.bCancel->Click();
    });
    // Cancel returns false and leaves the margin at 36 despite the 20 typed.
    EXPECT_FALSE(RunPageOptionsDialog(page, unlimited));
    EXPECT_EQ(page->pgMargins.Left, 36);
}

TEST_F(DesignerOptionsTest, DesignerOptionsDialogStandsForTheOptions)
{
    struct Case
    {
        const char* name;
        int gridSize, pagePosition, units;
        int gridRadio, positionRadio;
        int gridAfterOk, positionAfterOk;
    } cases[] = {
        {"18 shows the third button", 18, 5, 0, 2, 0, 18, 5},
        {"6 shows none and OK stores 18", 6, 3, 1, -1, 1, 18, 3},
        {"4, right", 4, 4, 2, 0, 2, 4, 4},
        {"8, position 7 shows none and OK gives right", 8, 7, 0, 1, -1, 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrDesignerOptions o;
        o.GridSize = c.gridSize;
        o.PagePosition = c.pagePosition;
        o.Units = c.units;
        o.Selection = 0;
        o.GrayButtons = true;
        // With Selection 0 and GrayButtons true, ShowContents and ColoredButtons are both expected
        // false, so ColoredButtons reads as the opposite of GrayButtons.
        TfrDesOptionsValues v = DesOptionsOf(o);
        EXPECT_EQ(v.GridRadio, c.gridRadio);
        EXPECT_EQ(v.PositionRadio, c.positionRadio);
        EXPECT_EQ(v.UnitsRadio, c.units);
        EXPECT_FALSE(v.ShowContents);
        EXPECT_FALSE(v.ColoredButtons);
        // Turns the dialog values back into options, starting from o; GrayButtons survives the
        // round trip.
        TfrDesignerOptions after = DesOptionsFrom(v, o);
        EXPECT_EQ(after.GridSize, c.gridAfterOk);
        EXPECT_EQ(after.PagePosition, c.positionAfterOk);
        EXPECT_EQ(after.Units, c.units);
        EXPECT_TRUE(after.GrayButtons);
    }

    // The dialog itself, on a designer.
    auto report = NewReport();
    AddPage(*report);
    TfrDesignerHost host;
    TfrDesignerOptions o;
    o.GridSize = 6;
    // A designer form showing a grid of 6, which matches none of the grid radios.
    TfrDesignerForm form(report.get(), &host, true, o);
    form.Show();
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrDesOptionsForm&>(f);
        EXPECT_EQ(d.Caption(), "Designer options");
        // A grid of 6 leaves all three grid radios unchecked, as in the table above.
        EXPECT_FALSE(d.RB[0]->Checked() || d.RB[1]->Checked() || d.RB[2]->Checked());
        d.Units[1]->SetChecked(true);
        d.CB1->SetChecked(false);
        d.bOk->Click();
    });
    // OK with no grid radio picked stores 18; Units[1] sets the form's units to 1, and clearing
    // CB1 turns the grid display off.
    EXPECT_TRUE(RunDesignerOptionsDialog(form));
    EXPECT_EQ(form.Options.GridSize, 18);
    EXPECT_EQ(form.Units, 1);
    EXPECT_FALSE(form.Options.GridShow);
}

TEST_F(DesignerOptionsTest, SmallDialogs)
{
    auto report = NewReport();
    report->PrintToDefault = true;
    report->DoublePass = false;
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrDocOptForm&>(f);
        EXPECT_EQ(d.Caption(), "Report options");
        // CB1 reflects PrintToDefault and CB2 sets DoublePass, as the results after OK show.
        EXPECT_TRUE(d.CB1->Checked());
        // LB1 lists the printers and holds at least one entry.
        EXPECT_GE(d.LB1->Items()->List().Count(), 1);
        d.CB1->SetChecked(false);
        d.CB2->SetChecked(true);
        d.bOk->Click();
    });
    EXPECT_TRUE(RunReportOptionsDialog(report.get()));
    EXPECT_FALSE(report->PrintToDefault);
    EXPECT_TRUE(report->DoublePass);

    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrFmtForm&>(f);
        // The picture "0.00" opens in category 1, with the picture itself in the edit box.
        EXPECT_EQ(d.Category->ItemIndex(), 1) << "a number picture";
        EXPECT_EQ(d.FormatEdit->Text(), "0.00");
        d.Category->SetItemIndex(2);
        // OnChange and OnClick are called by hand so the dialog reacts to the new indexes as it
        // would to a user's choice.
        d.Category->OnChange(d.Category);
        d.Pictures->SetItemIndex(0);
        d.Pictures->OnClick(d.Pictures);
        d.bOk->Click();
    });
    // The first picture of category 2 comes back as the result; Cancel returns no value.
    EXPECT_EQ(RunFormatDialog("0.00"), std::optional<std::string>("dd.mm.yyyy"));
    TCustomForm::AnswerModal([](TCustomForm& f) { static_cast<TfrFmtForm&>(f).bCancel->Click(); });
    EXPECT_EQ(RunFormatDialog("0.00"), std::nullopt);

    // The highlight dialog starts from the view's attributes: the default
    // highlight shows Bold checked.
    TfrHighlightValues start{0xFF, clWhite, true, false, false};
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrHilightForm&>(f);
        EXPECT_EQ(d.Caption(), "Hilight attributes");
        EXPECT_TRUE(d.CB1->Checked());
        d.CB1->SetChecked(false);
        d.CB3->SetChecked(true);
        d.bOk->Click();
    });
    auto v = RunHighlightDialog(start);
    ASSERT_TRUE(v);
    // CB1 is Bold and CB3 is Underline; the font colour, left alone, comes back unchanged.
    EXPECT_FALSE(v->Bold);
    EXPECT_TRUE(v->Underline);
    EXPECT_EQ(v->FontColor, 0xFF);

    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrColorSelector&>(f);
        // Clicking swatch 9 closes the selector with the colour 0x0000FF.
        d.Swatches[9]->Click();
    });
    EXPECT_EQ(RunColorSelector(clNone, 10, 10), std::optional<int32_t>(0x0000FF));
    // The None button returns clNone, whatever colour the selector started from.
    TCustomForm::AnswerModal([](TCustomForm& f) { static_cast<TfrColorSelector&>(f).bNone->Click(); });
    EXPECT_EQ(RunColorSelector(0xFF, 10, 10), std::optional<int32_t>(clNone));
    // A pop-up without a frame that Esc closes, wherever the keys are.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrColorSelector&>(f);
        EXPECT_EQ(d.BorderStyle(), platform::ui::bsNone);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape is sent to a swatch's widget, not to the form, and still closes the selector
        // without a value.
        QCoreApplication::sendEvent(d.Swatches[3]->Widget(), &press);
    });
    EXPECT_EQ(RunColorSelector(0xFF, 10, 10), std::nullopt);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

namespace {
// Two printers whose page offsets differ, so a page shows which one it was
// measured on.
class TTwoPrinters : public TfrFakePrinter
{
public:
    // Starts on "Office" with an offset of 20.
    TTwoPrinters()
    {
        Name = "Office";
        Offset = 20;
    }
    // Always succeeds. Any name other than "Office" gets an offset of 10, so a page's Ofx shows
    // which printer measured it.
    bool SetPrinterByName(const std::string& name) override
    {
        Name = name;
        Offset = name == "Office" ? 20 : 10;
        return true;
    }
};
} // namespace

// OK in the report options sets the report to the chosen printer at once:
// the pages are measured on it before the designer is opened again.
TEST_F(DesignerOptionsTest, ReportOptionsSetTheChosenPrinterAtOnce)
{
    SetReportPrinter(std::make_unique<TTwoPrinters>());
    auto report = NewReport();
    TfrPage* page = AddPage(*report);
    report->PrintToDefault = false;
    report->PrinterName = "Office";
    // Measures the page on "Office", which gives an Ofx of 20.
    report->ReapplyPaper();
    ASSERT_EQ(page->PrnInfo.Ofx, 20);
    // The first entry of the list is the PDF file.
    const std::string pdf = platform::print::TPrinters::Instance().Name(0);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrDocOptForm&>(f);
        d.LB1->SetItemIndex(0);
        d.bOk->Click();
    });
    EXPECT_TRUE(RunReportOptionsDialog(report.get()));
    EXPECT_EQ(report->PrinterName, pdf);
    EXPECT_EQ(ReportPrinter().PrinterName(), pdf);
    // An offset of 10 proves the page was measured again on the newly chosen printer before the
    // dialog call returned.
    EXPECT_EQ(page->PrnInfo.Ofx, 10);
    SetReportPrinter(std::make_unique<TfrFakePrinter>());
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The page dialog lists every paper the printer layer names. A page on a
// paper or source it does not list shows its own and keeps it on OK; a
// standard size without a paper number is a custom size of its measures.
TEST_F(DesignerOptionsTest, PageOptionsKeepThePagesOwnPaperAndSource)
{
    // A printer layer that names the standard papers, which fills the paper list with more than
    // 100 entries.
    SetReportPrinter(std::make_unique<TfrDevicePrinter>());
    auto report = NewReport();
    TfrPage* page = AddPage(*report);
    struct Case
    {
        const char* name;
        int size, width, height, bin;
        std::string shownPaper, shownBin;
        // The chosen paper is looked up in the list by its text.
        std::string pick;   // a paper chosen in the dialog, empty for none
        int wantSize, wantWidth, wantHeight;
        // When set, the width and height are typed after any pick, so the typed measures win.
        std::string typedWidth = {}, typedHeight = {}; // typed into the size boxes
    } cases[] = {
        {"JIS B5 is listed", 13, 1820, 2570, 65535, "JIS B5", "Default", "", 13, 1820, 2570},
        {"A6 with a tray the list has", 70, 1050, 1480, 7, "A6", "Automatic", "", 70, 1050, 1480},
        {"a number no list names", 300, 1000, 1500, 42, "Paper 300: 100 x 150 mm", "Source 42", "", 300, 1000, 1500},
        {"ISO B5 is a custom size", 256, 1760, 2500, 65535, "B5", "Default", "", 256, 1760, 2500},
        {"another custom size", 256, 1000, 1234, 65535, "Custom size", "Default", "", 256, 1000, 1234},
        {"picked: A6", 9, 2100, 2970, 65535, "A4", "Default", "A6", 70, 1050, 1480},
        {"picked: ISO B5", 9, 2100, 2970, 65535, "A4", "Default", "B5", 256, 1760, 2500},
        {"ISO B5 with other measures typed", 256, 1760, 2500, 65535, "B5", "Default", "", 256, 1000, 1505, "100",
         "150.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the page on the case's paper, measures and bin, in portrait, before the dialog
        // opens.
        page->ChangePaper(c.size, c.width, c.height, c.bin, poPortrait);
        bool unlimited = false;
        int papers = 0;
        TCustomForm::AnswerModal([&](TCustomForm& f) {
            auto& d = static_cast<TfrPgoptForm&>(f);
            EXPECT_EQ(d.ComB1->Text(), c.shownPaper);
            EXPECT_EQ(d.ComB2->Text(), c.shownBin);
            papers = d.ComB1->Items()->List().Count();
            if (!c.pick.empty()) {
                d.ComB1->SetItemIndex(d.ComB1->Items()->List().IndexOf(c.pick));
                // OnSelect is called by hand so the dialog applies the pick's measures as it would
                // for a user's choice.
                d.ComB1->OnSelect(d.ComB1);
            }
            if (!c.typedWidth.empty()) {
                d.E1->SetText(c.typedWidth);
                d.E2->SetText(c.typedHeight);
            }
            d.bOk->Click();
        });
        ASSERT_TRUE(RunPageOptionsDialog(page, unlimited));
        EXPECT_GT(papers, 100) << "every standard paper of the printer layer";
        EXPECT_EQ(page->pgSize, c.wantSize);
        EXPECT_EQ(page->pgWidth, c.wantWidth);
        EXPECT_EQ(page->pgHeight, c.wantHeight);
        // No case changes the source, so the page's bin survives OK, even one such as 42 that the
        // list does not name.
        EXPECT_EQ(page->pgBin, c.bin);
    }
    // Puts back the fake printer, so later tests do not run with the device printer.
    SetReportPrinter(std::make_unique<TfrFakePrinter>());
}

} // namespace orv::reports::designer::test
