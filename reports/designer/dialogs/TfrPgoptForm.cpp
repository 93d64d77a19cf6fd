/*
 * Edits a report page's paper, orientation, margins, columns and print flags through the "Page
 * options" dialog. Measures travel as text. PageOptionsOf turns tenths of a millimetre and report
 * pixels into millimetre strings, the form shows them and reads them back as typed, and
 * ApplyPageOptions parses them with Number, which accepts only the display decimal separator. The
 * form keeps m_papers and m_bins in step with its two combo boxes, so an item index picks a paper
 * or source code. RunPageOptionsDialog runs SetValues, the modal dialog, the optional accepted
 * callback and ApplyPageOptions, in that order.
 */
#include "reports/designer/dialogs/TfrPgoptForm.h"

#include "reports/TfrReport.h"
#include "reports/designer/dialogs/DialogKit.h"
#include "reports/views/FrViewDraw.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/NumberText.h"
#include "platform/component/PropertyTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::TComponent;
using platform::component::TPropertyTable;

namespace {

// Read with the display separator only: with a point as separator "1,5"
// is no number, and with a comma "1.5" is none.
std::optional<double> Number(const std::string& text)
{
    // Any point or comma that is not the separator rejects the whole text: with ',' as separator,
    // "1.5" returns nullopt before TryStrToFloat is tried.
    const char separator = platform::base::DecimalSeparator();
    if (std::ranges::any_of(text, [separator](char c) { return (c == '.' || c == ',') && c != separator; }))
        return std::nullopt;
    double v = 0;
    if (!platform::base::TryStrToFloat(text, v))
        return std::nullopt;
    return v;
}

// Shown to the user with the display separator, as Number reads it back.
std::string General(double v)
{
    std::string text = platform::base::NumberTextGeneral(v, 4);
    // The point from NumberTextGeneral becomes the display separator, so 12.5 shows as "12,5"
    // where the separator is a comma, and Number reads that back.
    std::replace(text.begin(), text.end(), '.', platform::base::DecimalSeparator());
    return text;
}

constexpr int kCustomSize = 256;

// The "Custom size" item: a custom code with no measures of its own.
bool IsCustomItem(const TfrPaperName& p) { return p.Code == kCustomSize && p.Width <= 0; }

// Tenths of a millimetre exactly, the tenth only when there is one, with
// the display separator.
std::string MillimetresOf(int tenths)
{
    // The value is widened before it is negated, so taking the absolute value of the most negative
    // int cannot overflow.
    const long long t = tenths;
    const long long whole = (t < 0 ? -t : t);
    std::string text = (t < 0 ? "-" : "") + std::to_string(whole / 10);
    // For example, 2100 gives "210", 2105 gives "210", the separator and "5", and -15 gives "-1",
    // the separator and "5".
    if (whole % 10)
        text += platform::base::DecimalSeparator() + std::to_string(whole % 10);
    return text;
}

} // namespace

// Converts at 18 pixels per 5 mm, so 36 pixels give 10.
std::string MillimetreText(int pixels) { return General(pixels * 5.0 / 18); }

TfrPageOptionsValues PageOptionsOf(const TfrPage& page, bool unlimitedHeight)
{
    TfrPageOptionsValues v;
    v.PrintToPrevPage = page.PrintToPrevPage;
    v.StretchToPrintArea = !page.UseMargins;
    v.UnlimitedHeight = unlimitedHeight;
    v.Landscape = page.pgOr == poLandscape;
    v.PaperSize = page.pgSize;
    v.PaperWidth = page.pgWidth;
    v.PaperHeight = page.pgHeight;
    // The size boxes get text only for the custom code; for other papers they stay empty in the
    // values.
    if (page.pgSize == 256) {
        v.Width = MillimetresOf(page.pgWidth);
        v.Height = MillimetresOf(page.pgHeight);
    }
    v.Bin = page.pgBin;
    v.Left = MillimetreText(page.pgMargins.Left);
    v.Top = MillimetreText(page.pgMargins.Top);
    v.Right = MillimetreText(page.pgMargins.Right);
    v.Bottom = MillimetreText(page.pgMargins.Bottom);
    v.Gap = MillimetreText(page.ColumnGap);
    v.Columns = std::to_string(page.Columns);
    return v;
}

void ApplyPageOptions(TfrPage& page, const TfrPageOptionsValues& v, bool& unlimitedHeight)
{
    page.PrintToPrevPage = v.PrintToPrevPage;
    page.UseMargins = !v.StretchToPrintArea;
    // Taken before anything can fail; the paper, set last, gets it again.
    const TPrinterOrientation orientation = v.Landscape ? poLandscape : poPortrait;
    page.pgOr = orientation;
    unlimitedHeight = v.UnlimitedHeight;

    // Width and height start as the page's current measures. Only a custom size with two valid
    // numbers replaces them, in tenths of a millimetre: "210,5" becomes 2105.
    int size = v.PaperSize, width = page.pgWidth, height = page.pgHeight;
    if (size == kCustomSize) {
        auto w = Number(v.Width), h = Number(v.Height);
        // If either box fails to parse, the paper code falls back to 9 (the code Values also uses
        // for its A4 default) with the page's old measures.
        if (w && h) {
            width = frRound(*w * 10);
            height = frRound(*h * 10);
        } else
            size = 9;
    }
    // Halves go to the even neighbour, as everywhere in the reports.
    auto toPixels = [](double mm) { return frRound(mm * 18 / 5); };
    // Margins and gap succeed or fail together. Each is millimetres times 18/5, rounded by
    // frRound, so 10 mm gives 36 pixels; one bad box among the five sets all four margins and the
    // gap to zero.
    auto l = Number(v.Left), t = Number(v.Top), r = Number(v.Right), b = Number(v.Bottom), g = Number(v.Gap);
    if (l && t && r && b && g) {
        page.pgMargins = {toPixels(*l), toPixels(*t), toPixels(*r), toPixels(*b)};
        page.ColumnGap = toPixels(*g);
    } else {
        page.pgMargins = {};
        page.ColumnGap = 0;
    }
    // A column count that is no integer fails here: what was taken above
    // stays, the paper is not set.
    size_t used = 0;
    int columns = 0;
    try {
        // stoi skips leading blanks and stops at the first non-digit, and used records how far it
        // got. Text that is out of range or not a number is caught and counted as nothing used.
        columns = std::stoi(v.Columns, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole text must be used. "3" passes, and " 3" passes because stoi skips the leading
    // blank; "3 ", "3x" and an empty box throw with the text in the message.
    if (v.Columns.empty() || used != v.Columns.size())
        throw platform::base::Exception("'" + v.Columns + "' is not a valid integer value");
    page.Columns = columns;
    // Orientation is passed again with the paper, so ChangePaper gets the same value that was
    // stored in pgOr above.
    page.ChangePaper(size, width, height, v.Bin, orientation);
}

ORV_IMPLEMENT_CLASS(TfrPgoptForm, TForm)

void TfrPgoptForm::DeclareProperties(TPropertyTable<TfrPgoptForm>&) {}

TfrPgoptForm::TfrPgoptForm(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frPgoptForm");
    SetCaption("Page options");
    OkCancel(this, 470, 400, bOk, bCancel);

    auto* paper = Group(this, "GroupBox1", "Paper", 8, 8, 220, 200);
    RB1 = Radio(this, paper, "RB1", "Portrait", 10, 20, 100);
    RB2 = Radio(this, paper, "RB2", "Landscape", 110, 20, 100);
    ComB1 = Put<TComboBox>(this, paper, "ComB1", 10, 45, 200, 21);
    ComB1->SetStyle(csDropDownList);
    m_papers = ReportPrinter().PaperNames();
    // The custom item comes after the printer's papers, so its index follows theirs in the combo
    // box.
    m_papers.push_back({kCustomSize, "Custom size"});
    for (const auto& p : m_papers)
        ComB1->Items()->List().Add(p.Name);
    ComB1->Items()->Changed();
    // A standard size without a paper number is a custom size: picking it
    // puts its measures into the size boxes, which OK then takes.
    ComB1->OnSelect.Set([this](platform::component::TObject*) {
        // Acts only on an item that has the custom code and its own measures; standard papers and
        // the plain "Custom size" entry leave the size boxes as they are.
        const int i = ComB1->ItemIndex();
        if (i < 0 || m_papers[size_t(i)].Code != kCustomSize || IsCustomItem(m_papers[size_t(i)]))
            return;
        // Measures are kept in tenths of a millimetre and shown in millimetres: a width of 2159
        // becomes "215", the separator and "9".
        E1->SetText(MillimetresOf(m_papers[size_t(i)].Width));
        E2->SetText(MillimetresOf(m_papers[size_t(i)].Height));
    });
    Label(this, paper, "Label1", "Width, mm", 10, 78);
    E1 = Edit(this, paper, "E1", 120, 75);
    Label(this, paper, "Label2", "Height, mm", 10, 106);
    E2 = Edit(this, paper, "E2", 120, 103);
    Label(this, paper, "Label9", "Paper source", 10, 140);
    ComB2 = Put<TComboBox>(this, paper, "ComB2", 10, 160, 200, 21);
    ComB2->SetStyle(csDropDownList);
    m_bins = ReportPrinter().BinNames();
    for (const auto& b : m_bins)
        ComB2->Items()->List().Add(b.Name);
    ComB2->Items()->Changed();

    auto* margins = Group(this, "GroupBox2", "Margins", 236, 8, 220, 150);
    Label(this, margins, "Label3", "Left, mm", 10, 22);
    E3 = Edit(this, margins, "E3", 120, 19);
    Label(this, margins, "Label4", "Top, mm", 10, 50);
    E4 = Edit(this, margins, "E4", 120, 47);
    Label(this, margins, "Label5", "Right, mm", 10, 78);
    E5 = Edit(this, margins, "E5", 120, 75);
    Label(this, margins, "Label6", "Bottom, mm", 10, 106);
    E6 = Edit(this, margins, "E6", 120, 103);

    auto* columns = Group(this, "GroupBox3", "Columns", 236, 166, 220, 80);
    Label(this, columns, "Label7", "Number", 10, 22);
    E7 = Edit(this, columns, "E7", 120, 19);
    Label(this, columns, "Label8", "Gap, mm", 10, 50);
    E8 = Edit(this, columns, "E8", 120, 47);

    auto* options = Group(this, "GroupBox4", "Options", 8, 254, 448, 100);
    CB1 = Check(this, options, "CB1", "Print to previous page", 10, 20);
    CB5 = Check(this, options, "CB5", "Stretch to print area", 10, 44);
    CB3 = Check(this, options, "CB3", "Unlimited height", 10, 68);
    // The lambda reads m_ask, so it works only once this assignment has run; ControlsChanged
    // compares against the state that Remember records in SetValues.
    m_ask = AskOnClose(this, bCancel, [this] { return m_ask->ControlsChanged(); });
}

TfrPgoptForm::~TfrPgoptForm() = default;

void TfrPgoptForm::SetValues(const TfrPageOptionsValues& v)
{
    CB1->SetChecked(v.PrintToPrevPage);
    CB5->SetChecked(v.StretchToPrintArea);
    CB3->SetChecked(v.UnlimitedHeight);
    (v.Landscape ? RB2 : RB1)->SetChecked(true);
    // The page's own paper and source stay chosen even where the printer
    // layer does not list them: OK keeps them unless another is picked.
    auto paper = std::find_if(m_papers.begin(), m_papers.end(), [&](const TfrPaperName& p) {
        // For a custom page, the match must be a listed paper with the custom code and exactly the
        // page's width and height; for any other page, the code alone decides.
        return v.PaperSize == kCustomSize ? p.Code == kCustomSize && p.Width == v.PaperWidth &&
                                                p.Height == v.PaperHeight && !IsCustomItem(p)
                                          : p.Code == v.PaperSize;
    });
    // A custom page whose measures no listed paper has falls back to the plain custom item.
    if (paper == m_papers.end() && v.PaperSize == kCustomSize)
        paper = std::find_if(m_papers.begin(), m_papers.end(), IsCustomItem);
    if (paper == m_papers.end()) {
        // A code that is still not found gets its own entry, which is then selected. For example,
        // code 70 with 1000 by 1500 tenths is listed as "Paper 70: 100 x 150 mm".
        m_papers.push_back({v.PaperSize,
                            "Paper " + std::to_string(v.PaperSize) + ": " + MillimetresOf(v.PaperWidth) + " x " +
                                MillimetresOf(v.PaperHeight) + " mm",
                            v.PaperWidth, v.PaperHeight});
        ComB1->Items()->List().Add(m_papers.back().Name);
        ComB1->Items()->Changed();
        paper = m_papers.end() - 1;
    }
    ComB1->SetItemIndex(int(paper - m_papers.begin()));
    // Sources are matched by code only; an unknown source is appended as "Source N" in the same
    // way.
    auto bin = std::find_if(m_bins.begin(), m_bins.end(), [&](const TfrPaperName& b) { return b.Code == v.Bin; });
    if (bin == m_bins.end()) {
        m_bins.push_back({v.Bin, "Source " + std::to_string(v.Bin)});
        ComB2->Items()->List().Add(m_bins.back().Name);
        ComB2->Items()->Changed();
        bin = m_bins.end() - 1;
    }
    ComB2->SetItemIndex(int(bin - m_bins.begin()));
    E1->SetText(v.Width);
    E2->SetText(v.Height);
    E3->SetText(v.Left);
    E4->SetText(v.Top);
    E5->SetText(v.Right);
    E6->SetText(v.Bottom);
    E7->SetText(v.Columns);
    E8->SetText(v.Gap);
    // Remember runs last, after every control has its value, so filling the dialog does not itself
    // count as a change.
    m_ask->Remember();
}

TfrPageOptionsValues TfrPgoptForm::Values() const
{
    TfrPageOptionsValues v;
    v.PrintToPrevPage = CB1->Checked();
    v.StretchToPrintArea = CB5->Checked();
    v.UnlimitedHeight = CB3->Checked();
    v.Landscape = RB2->Checked();
    const int paper = ComB1->ItemIndex();
    // With no paper chosen, the values fall back to code 9 at 2100 by 2970 tenths.
    const TfrPaperName chosen = paper >= 0 ? m_papers[size_t(paper)] : TfrPaperName{9, "A4", 2100, 2970};
    v.PaperSize = chosen.Code;
    v.PaperWidth = chosen.Width;
    v.PaperHeight = chosen.Height;
    const int bin = ComB2->ItemIndex();
    // With no source chosen, Bin takes 65535, the value TfrPageOptionsValues starts with.
    v.Bin = bin >= 0 ? m_bins[size_t(bin)].Code : 65535;
    // A custom size, also a standard one without a number, is what the
    // size boxes say (picking such a paper filled them).
    v.Width = E1->Text();
    v.Height = E2->Text();
    v.Left = E3->Text();
    v.Top = E4->Text();
    v.Right = E5->Text();
    v.Bottom = E6->Text();
    v.Columns = E7->Text();
    v.Gap = E8->Text();
    return v;
}

bool RunPageOptionsDialog(TfrPage* page, bool& unlimitedHeight, const std::function<void()>& accepted)
{
    auto form = std::make_unique<TfrPgoptForm>(nullptr);
    form->SetValues(PageOptionsOf(*page, unlimitedHeight));
    if (form->ShowModal() != mrOk)
        return false;
    // accepted runs before ApplyPageOptions, which can throw on a bad column count. That exception
    // is not caught here, so it leaves the function after the flags, orientation, margins and gap
    // are already on the page.
    if (accepted)
        accepted();
    ApplyPageOptions(*page, form->Values(), unlimitedHeight);
    return true;
}

} // namespace orv::reports::designer
