/*
 * Five small modal dialogs of the report designer: report options, display format, highlight
 * attributes, a colour pop-up and a picture editor. Each form builds its controls in its
 * constructor with the DialogKit helpers. A matching Run function creates the form without an
 * owner under a unique_ptr, loads the starting values, shows it modally and hands results back
 * only on mrOk. The format and picture dialogs ask before discarding edits through TAskOnClose,
 * comparing against a state recorded after their values are loaded. The colour selector can also
 * live as a non-modal pop-up that reports its choice through OnColorChosen.
 */
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/dialogs/DialogKit.h"
#include "reports/views/FrReportViews.h"

#include "platform/base/Stream.h"
#include "platform/component/PropertyTable.h"
#include "platform/print/Printer.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogComponents.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Jpeg.h"

#include <algorithm>
#include <memory>

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::TComponent;
using platform::component::TPropertyTable;

// ---- report options

ORV_IMPLEMENT_CLASS(TfrDocOptForm, TForm)
void TfrDocOptForm::DeclareProperties(TPropertyTable<TfrDocOptForm>&) {}

TfrDocOptForm::TfrDocOptForm(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frDocOptForm");
    SetCaption("Report options");
    OkCancel(this, 360, 270, bOk, bCancel);
    auto* printers = Group(this, "GroupBox1", "Printer", 8, 8, 336, 130);
    LB1 = Put<TListBox>(this, printers, "LB1", 10, 20, 316, 100);
    auto* other = Group(this, "GroupBox2", "Other", 8, 144, 336, 72);
    CB1 = Check(this, other, "CB1", "Select when report loaded", 10, 20, 300);
    CB2 = Check(this, other, "CB2", "Two-pass report", 10, 44, 300);
}

bool RunReportOptionsDialog(TfrReport* report)
{
    auto form = std::make_unique<TfrDocOptForm>(nullptr);
    auto& printers = platform::print::TPrinters::Instance();
    for (int i = 0; i < printers.Count(); ++i)
        form->LB1->Items()->List().Add(printers.Name(i));
    form->LB1->Items()->Changed();
    // IndexOf gives a negative index for a printer name that is not in the list; the list then
    // shows the printers' own current index instead.
    int current = printers.IndexOf(report->PrinterName);
    form->LB1->SetItemIndex(current >= 0 ? current : printers.Index());
    form->CB1->SetChecked(report->PrintToDefault);
    form->CB2->SetChecked(report->DoublePass);
    if (form->ShowModal() != mrOk)
        return false;
    report->PrintToDefault = form->CB1->Checked();
    report->DoublePass = form->CB2->Checked();
    // The report moves to the chosen printer now: its pages take that
    // printer's paper and printable area while the design is still open.
    if (int i = form->LB1->ItemIndex(); i >= 0) {
        const std::string name = printers.Name(i);
        report->PrinterName = name;
        // PrinterName is stored even when switching fails; the paper is reapplied only after a
        // successful switch.
        if (ReportPrinter().SetPrinterByName(name))
            report->ReapplyPaper();
    }
    return true;
}

// ---- display format

namespace {

// A category name and the picture strings listed under it.
struct TfrFormatCategory
{
    const char* Name;
    std::vector<const char*> Pictures;
};

const std::vector<TfrFormatCategory>& FormatCategories()
{
    // The vector's order is the order of the Category combo box, so a combo index is an index
    // here. "Text" holds one empty picture, so an empty format matches it exactly.
    static const std::vector<TfrFormatCategory> c = {
        {"Text", {""}},
        {"Number", {"0", "0.00", "#,##0.00", "#,##0.00;-#,##0.00;\"\"", "0.###"}},
        {"Date", {"dd.mm.yyyy", "dd.mm.yy", "dd mmmm yyyy", "mmmm yyyy"}},
        {"Time", {"hh:nn:ss", "hh:nn"}},
    };
    return c;
}

} // namespace

ORV_IMPLEMENT_CLASS(TfrFmtForm, TForm)
void TfrFmtForm::DeclareProperties(TPropertyTable<TfrFmtForm>&) {}

TfrFmtForm::TfrFmtForm(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frFmtForm");
    SetCaption("Variable format");
    OkCancel(this, 330, 290, bOk, bCancel);
    Label(this, nullptr, "Label1", "Category", 10, 12);
    Category = Put<TComboBox>(this, nullptr, "Category", 100, 10, 215, 21);
    Category->SetStyle(csDropDownList);
    for (const auto& c : FormatCategories())
        Category->Items()->List().Add(c.Name);
    Category->Items()->Changed();
    Pictures = Put<TListBox>(this, nullptr, "Pictures", 10, 40, 305, 150);
    Label(this, nullptr, "Label2", "Format", 10, 204);
    FormatEdit = Edit(this, nullptr, "FormatEdit", 100, 200, 215);
    // Changing the category refills the picture list but leaves the format text alone; clicking a
    // picture copies it into FormatEdit.
    Category->OnChange.Set([this](platform::component::TObject*) { FillPictures(); });
    Pictures->OnClick.Set([this](platform::component::TObject*) {
        int i = Pictures->ItemIndex();
        if (i >= 0)
            FormatEdit->SetText(Pictures->Items()->List()[i]);
    });
    m_ask = AskOnClose(this, bCancel, [this] { return m_ask->ControlsChanged(); });
}

TfrFmtForm::~TfrFmtForm() = default;

void TfrFmtForm::FillPictures()
{
    // The list is cleared first, so a category change replaces the pictures instead of adding to
    // them.
    Pictures->Items()->List().Clear();
    int c = Category->ItemIndex();
    if (c < 0)
        return;
    for (const char* p : FormatCategories()[size_t(c)].Pictures)
        Pictures->Items()->List().Add(p);
    Pictures->Items()->Changed();
}

void TfrFmtForm::SetFormat(const std::string& format)
{
    int category = 0;
    // Every category and picture is checked, so when a picture appears more than once the last
    // matching category wins; no match leaves 0.
    for (size_t i = 0; i < FormatCategories().size(); ++i)
        for (const char* p : FormatCategories()[i].Pictures)
            if (format == p)
                category = int(i);
    if (!format.empty() && category == 0)
        category = format.find_first_of("dmyhns") != std::string::npos && format.find('0') == std::string::npos ? 2 : 1;
    Category->SetItemIndex(category);
    FillPictures();
    FormatEdit->SetText(format);
    // Remember comes after the text is set, so the loaded format counts as unchanged.
    m_ask->Remember();
}

std::string TfrFmtForm::Format() const { return FormatEdit->Text(); }

std::optional<std::string> RunFormatDialog(const std::string& format)
{
    auto form = std::make_unique<TfrFmtForm>(nullptr);
    form->SetFormat(format);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return form->Format();
}

// ---- highlight

ORV_IMPLEMENT_CLASS(TfrHilightForm, TForm)
void TfrHilightForm::DeclareProperties(TPropertyTable<TfrHilightForm>&) {}

TfrHilightForm::TfrHilightForm(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frHilightForm");
    SetCaption("Hilight attributes");
    OkCancel(this, 300, 220, bOk, bCancel);
    auto* font = Group(this, "GroupBox1", "Font", 8, 8, 140, 130);
    CB1 = Check(this, font, "CB1", "Bold", 10, 20, 120);
    CB2 = Check(this, font, "CB2", "Italic", 10, 42, 120);
    CB3 = Check(this, font, "CB3", "Underline", 10, 64, 120);
    FontSample = Put<TPanel>(this, font, "FontSample", 10, 92, 24, 24);
    bFontColor = Put<TButton>(this, font, "bFontColor", 40, 92, 90, 25);
    bFontColor->SetCaption("Color...");
    auto* back = Group(this, "GroupBox2", "Background", 152, 8, 140, 130);
    FillSample = Put<TPanel>(this, back, "FillSample", 10, 92, 24, 24);
    bFillColor = Put<TButton>(this, back, "bFillColor", 40, 92, 90, 25);
    bFillColor->SetCaption("Color...");
    auto pick = [this](int32_t& colour, TPanel* sample) {
        // Transparent (clNone) is offered to the colour dialog as white; the stored colour and the
        // sample change only when that dialog is confirmed.
        TColor c = colour == clNone ? clWhite : colour;
        if (TDialogService::ChooseColor(c)) {
            colour = c;
            sample->SetColor(c);
        }
    };
    // Each button passes its own member by reference, so pick writes straight into m_font or
    // m_fill.
    bFontColor->OnClick.Set([this, pick](platform::component::TObject*) { pick(m_font, FontSample); });
    bFillColor->OnClick.Set([this, pick](platform::component::TObject*) { pick(m_fill, FillSample); });
}

void TfrHilightForm::SetValues(const TfrHighlightValues& v)
{
    m_font = v.FontColor;
    m_fill = v.FillColor;
    FontSample->SetColor(m_font);
    FillSample->SetColor(m_fill == clNone ? clWhite : m_fill);
    CB1->SetChecked(v.Bold);
    CB2->SetChecked(v.Italic);
    CB3->SetChecked(v.Underline);
}

TfrHighlightValues TfrHilightForm::Values() const
{
    // The colours come from the members rather than the samples, so an untouched clNone fill stays
    // clNone and is not read back as white.
    return {m_font, m_fill, CB1->Checked(), CB2->Checked(), CB3->Checked()};
}

std::optional<TfrHighlightValues> RunHighlightDialog(const TfrHighlightValues& start)
{
    auto form = std::make_unique<TfrHilightForm>(nullptr);
    form->SetValues(start);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return form->Values();
}

// ---- colour selector

ORV_IMPLEMENT_CLASS(TfrColorSelector, TForm)
void TfrColorSelector::DeclareProperties(TPropertyTable<TfrColorSelector>&) {}

const std::vector<int32_t>& TfrColorSelector::Colors()
{
    // The sixteen standard colours, as the views store them (0x00BBGGRR).
    static const std::vector<int32_t> c = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                           0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                           0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return c;
}

TfrColorSelector::TfrColorSelector(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frColorSelector");
    SetCaption("Color");
    // A pop-up under its tool button: no frame, and Esc closes it whichever
    // swatch has the keys.
    SetBorderStyle(bsNone);
    // Key preview lets the form see Esc before the focused swatch button does; setting key to 0
    // stops it from going any further.
    SetKeyPreview(true);
    OnKeyDown.Set([this](platform::component::TObject*, int& key, TShiftState) {
        if (key == VK_ESCAPE) {
            key = 0;
            Dismiss();
        }
    });
    // Four columns at 24-pixel steps with a 6-pixel margin on each side, plus room below for two
    // wide buttons: 108 by 166 pixels.
    SetBounds(0, 0, 4 * 24 + 12, 4 * 24 + 70);
    const auto& colours = Colors();
    for (size_t i = 0; i < colours.size(); ++i) {
        // Swatch i sits in column i % 4 and row i / 4, so colour 9 goes to column 1, row 2, at 30,
        // 54.
        auto* b = Put<TButton>(this, nullptr, "Color" + std::to_string(i), 6 + int(i % 4) * 24,
                               6 + int(i / 4) * 24, 22, 22);
        int32_t c = colours[i];
        b->OnClick.Set([this, c](platform::component::TObject*) { Choose(c); });
        // The button's own colour tints only its frame: the colour fills a
        // sample inside it, which a click passes to the button.
        auto* sample = Put<TPanel>(this, b, "Sample" + std::to_string(i), 4, 4, 14, 14);
        sample->SetBevelOuter(bvNone);
        sample->SetColor(c);
        sample->OnMouseUp.Set([b](platform::component::TObject*, TMouseButton, TShiftState, int, int) { b->Click(); });
        Swatches.push_back(b);
    }
    // The extra buttons start below the fourth row: at 6 + 96 + 4 = 106 for Transparent and at 132
    // for Other.
    bNone = Put<TButton>(this, nullptr, "bNone", 6, 6 + 4 * 24 + 4, 94, 22);
    bNone->SetCaption("Transparent");
    bNone->OnClick.Set([this](platform::component::TObject*) { Choose(clNone); });
    bOther = Put<TButton>(this, nullptr, "bOther", 6, 6 + 4 * 24 + 30, 94, 22);
    bOther->SetCaption("Other...");
    bOther->OnClick.Set([this](platform::component::TObject*) {
        // The colour dialog starts from Start, the colour the selector opened with, with clNone
        // again shown as white.
        TColor c = Start == clNone ? clWhite : Start;
        if (TDialogService::ChooseColor(c))
            Choose(c);
    });
}

// A modal selector closes through its modal result, and the caller reads Chosen; a non-modal one
// hides itself and reports through OnColorChosen if that is set.
void TfrColorSelector::Choose(int32_t colour)
{
    Chosen = colour;
    if (Modal()) {
        SetModalResult(mrOk);
        return;
    }
    Hide();
    if (OnColorChosen)
        OnColorChosen(colour);
}

// Dismissing leaves Chosen untouched; when modal, the run ends with mrCancel.
void TfrColorSelector::Dismiss()
{
    if (Modal())
        SetModalResult(mrCancel);
    else
        Hide();
}

std::optional<int32_t> RunColorSelector(int32_t start, int x, int y)
{
    auto form = std::make_unique<TfrColorSelector>(nullptr);
    // Start and Chosen both take the starting colour, so Chosen keeps it until a colour is picked.
    form->Start = form->Chosen = start;
    // poDesigned keeps the form at the x, y that SetBounds gives it, at its own size.
    form->SetPosition(poDesigned);
    form->SetBounds(x, y, form->Width(), form->Height());
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return form->Chosen;
}

// ---- picture editor

ORV_IMPLEMENT_CLASS(TfrPictureEditorForm, TForm)
void TfrPictureEditorForm::DeclareProperties(TPropertyTable<TfrPictureEditorForm>&) {}

TfrPictureEditorForm::TfrPictureEditorForm(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frPictureEditorForm");
    SetCaption("Picture");
    OkCancel(this, 420, 340, bOk, bCancel);
    Image1 = Put<TImage>(this, nullptr, "Image1", 8, 8, 300, 280);
    Image1->SetStretch(true);
    bLoad = Put<TButton>(this, nullptr, "bLoad", 320, 8, 88, 25);
    bLoad->SetCaption("Load...");
    bClear = Put<TButton>(this, nullptr, "bClear", 320, 40, 88, 25);
    bClear->SetCaption("Clear");
    bLoad->OnClick.Set([this](platform::component::TObject*) {
        TFileDialogOptions o;
        o.title = "Load picture";
        o.filter = "Pictures (*.bmp;*.jpg;*.jpeg;*.wmf;*.emf;*.ico)|*.bmp;*.jpg;*.jpeg;*.wmf;*.emf;*.ico|"
                   "All files (*.*)|*.*";
        std::string name;
        if (TDialogService::OpenFile(o, name))
            Load(name);
    });
    bClear->OnClick.Set([this](platform::component::TObject*) { Clear(); });
    // The close check compares the picture's kind and bytes with the snapshot RememberShown took,
    // not with the controls.
    m_ask = AskOnClose(this, bCancel,
                       [this] { return int(Picture.ImageKind) != m_shownKind || Picture.Data != m_shownData; });
}

TfrPictureEditorForm::~TfrPictureEditorForm() = default;

void TfrPictureEditorForm::RememberShown()
{
    m_shownKind = int(Picture.ImageKind);
    m_shownData = Picture.Data;
}

void TfrPictureEditorForm::Load(const std::string& fileName)
{
    Picture.LoadFromFile(fileName);
    ShowPicture();
}

void TfrPictureEditorForm::Clear()
{
    Picture.Clear();
    ShowPicture();
}

void TfrPictureEditorForm::ShowPicture()
{
    std::unique_ptr<TGraphic> g;
    // Bitmaps and JPEGs load straight from their stored bytes; for other kinds the bytes are
    // replaced with an encoded BMP.
    std::string bytes = Picture.Data;
    if (Picture.ImageKind == TfrPicture::pkBitmap) {
        g = std::make_unique<TBitmap>();
    } else if (Picture.ImageKind == TfrPicture::pkJpeg) {
        g = std::make_unique<TJPEGImage>();
    } else if (!Picture.Empty()) {
        // Metafiles and icons are shown as the bitmap they draw.
        int w = 0, h = 0;
        Picture.Size(w, h);
        platform::graphics::TRgbImage pixels;
        // Metafiles and icons are drawn at their own size, capped at 1000 pixels a side. A picture
        // with no size, or one that fails to rasterize, leaves g null.
        if (w > 0 && h > 0 && RasterizePicture(Picture, std::min(w, 1000), std::min(h, 1000), pixels)) {
            g = std::make_unique<TBitmap>();
            bytes = platform::graphics::EncodeBmpFile(pixels);
        }
    }
    // The bytes go through a memory stream that is rewound to 0, so LoadFromStream reads them from
    // the start.
    if (g && !bytes.empty()) {
        platform::base::TMemoryStream s;
        s.Write(bytes.data(), bytes.size());
        s.SetPosition(0);
        g->LoadFromStream(s);
    }
    // This is set even when g is null, which clears whatever was shown before.
    Image1->Picture()->SetGraphic(std::move(g));
    Image1->Invalidate();
}

bool RunPictureEditor(TfrPictureView* view)
{
    auto form = std::make_unique<TfrPictureEditorForm>(nullptr);
    // Kind and data are copied over after Assign, so the form's picture carries both exactly as
    // the view has them.
    form->Picture.Assign(&view->Picture);
    form->Picture.ImageKind = view->Picture.ImageKind;
    form->Picture.Data = view->Picture.Data;
    // The snapshot is taken after the picture is loaded, so closing without edits does not ask.
    form->RememberShown();
    if (form->ShowModal() != mrOk)
        return false;
    // Only the kind and the data go back to the view, and only on OK.
    view->Picture.ImageKind = form->Picture.ImageKind;
    view->Picture.Data = form->Picture.Data;
    return true;
}

} // namespace orv::reports::designer
