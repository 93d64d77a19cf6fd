#pragma once

// The designer's smaller dialogs: report options, the display format of a
// view, the highlight attributes, the colour selector and the picture
// editor. Each Run... function shows its dialog modally and applies what
// was confirmed.

#include "platform/ui/Form.h"
#include "reports/TfrView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TImage;
class TListBox;
class TPanel;
} // namespace orv::platform::ui

namespace orv::core {
class TAskOnClose;
}

namespace orv::reports {
class TfrReport;
class TfrMemoView;
class TfrPictureView;
} // namespace orv::reports

namespace orv::reports::designer {

class TfrDocOptForm : public platform::ui::TForm
{
    ORV_CLASS(TfrDocOptForm, platform::ui::TForm)

public:
    explicit TfrDocOptForm(platform::component::TComponent* owner);
    platform::ui::TListBox* LB1 = nullptr;  // printers
    platform::ui::TCheckBox* CB1 = nullptr; // "Select when report loaded"
    platform::ui::TCheckBox* CB2 = nullptr; // "Two-pass report"
    platform::ui::TButton *bOk = nullptr, *bCancel = nullptr;
};
// True when confirmed: the report took the check boxes and the printer.
bool RunReportOptionsDialog(TfrReport* report);

// Display formats: a category and its picture, or one typed in.
class TfrFmtForm : public platform::ui::TForm
{
    ORV_CLASS(TfrFmtForm, platform::ui::TForm)

public:
    explicit TfrFmtForm(platform::component::TComponent* owner);
    ~TfrFmtForm() override;
    std::string Format() const;
    void SetFormat(const std::string& format);

    platform::ui::TComboBox* Category = nullptr;
    platform::ui::TListBox* Pictures = nullptr;
    platform::ui::TEdit* FormatEdit = nullptr;
    platform::ui::TButton *bOk = nullptr, *bCancel = nullptr;

private:
    void FillPictures();
    std::unique_ptr<core::TAskOnClose> m_ask;
};
std::optional<std::string> RunFormatDialog(const std::string& format);

// "Hilight attributes": font colour, fill colour and font style.
struct TfrHighlightValues
{
    int32_t FontColor = clBlack, FillColor = clWhite;
    bool Bold = false, Italic = false, Underline = false;
};
class TfrHilightForm : public platform::ui::TForm
{
    ORV_CLASS(TfrHilightForm, platform::ui::TForm)

public:
    explicit TfrHilightForm(platform::component::TComponent* owner);
    void SetValues(const TfrHighlightValues& v);
    TfrHighlightValues Values() const;

    platform::ui::TCheckBox *CB1 = nullptr, *CB2 = nullptr, *CB3 = nullptr; // bold, italic, underline
    platform::ui::TButton *bFontColor = nullptr, *bFillColor = nullptr;
    platform::ui::TPanel *FontSample = nullptr, *FillSample = nullptr;
    platform::ui::TButton *bOk = nullptr, *bCancel = nullptr;

private:
    int32_t m_font = clBlack, m_fill = clWhite;
};
std::optional<TfrHighlightValues> RunHighlightDialog(const TfrHighlightValues& start);

// The colour selector: a grid of colours, "Transparent" and "Other...".
// Run modally it ends with the choice; shown plainly (under the designer's
// colour buttons) it hides and hands the choice to OnColorChosen.
class TfrColorSelector : public platform::ui::TForm
{
    ORV_CLASS(TfrColorSelector, platform::ui::TForm)

public:
    explicit TfrColorSelector(platform::component::TComponent* owner);
    static const std::vector<int32_t>& Colors();
    std::vector<platform::ui::TButton*> Swatches;
    platform::ui::TButton *bNone = nullptr, *bOther = nullptr;
    int32_t Chosen = clNone;
    int32_t Start = clNone;
    std::function<void(int32_t)> OnColorChosen;

private:
    void Choose(int32_t colour);
    void Dismiss();
};
// The colour chosen from the selector started at `start`; none on Cancel.
std::optional<int32_t> RunColorSelector(int32_t start, int x, int y);

// The picture editor: load a file, clear, OK or Cancel.
class TfrPictureEditorForm : public platform::ui::TForm
{
    ORV_CLASS(TfrPictureEditorForm, platform::ui::TForm)

public:
    explicit TfrPictureEditorForm(platform::component::TComponent* owner);
    ~TfrPictureEditorForm() override;
    TfrPicture Picture;
    void Load(const std::string& fileName);
    void Clear();
    // The picture as it is now is what X and Esc compare with.
    void RememberShown();

    platform::ui::TImage* Image1 = nullptr;
    platform::ui::TButton *bLoad = nullptr, *bClear = nullptr;
    platform::ui::TButton *bOk = nullptr, *bCancel = nullptr;

private:
    void ShowPicture();
    std::unique_ptr<core::TAskOnClose> m_ask;
    int m_shownKind = 0;
    std::string m_shownData;
};
bool RunPictureEditor(TfrPictureView* view);

} // namespace orv::reports::designer
