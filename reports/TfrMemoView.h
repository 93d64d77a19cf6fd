#pragma once

#include "reports/TfrView.h"

namespace orv::reports {

class TfrReport;

// The font of a memo: style bits as stored in records (1 italic, 2 bold,
// 4 underline, 8 strike-out).
class TfrFont : public platform::component::TPersistent
{
    ORV_CLASS(TfrFont, platform::component::TPersistent)

public:
    TfrFont() = default;
    std::string Name = "Arial";
    int Size = 10;
    uint16_t Style = 0;
    int32_t Color = clBlack;
    int Charset = 1;

    void Assign(const TPersistent* source) override;
};

class TfrHighlightAttr : public platform::component::TPersistent
{
    ORV_CLASS(TfrHighlightAttr, platform::component::TPersistent)

public:
    TfrHighlightAttr() = default;
    uint16_t FontStyle = 2; // bold
    int32_t FontColor = clBlack;
    int32_t FillColor = clWhite;

    void Assign(const TPersistent* source) override;
};

// The text object: its formula is evaluated, formatted, wrapped to its width
// and written into prepared pages.
class TfrMemoView : public TfrStretcheable
{
    ORV_CLASS(TfrMemoView, TfrStretcheable)

public:
    enum : uint16_t {
        flWordWrap = 2,
        flWordBreak = 4,
        flAutoWidth = 8,
        flTextOnly = 16,
        flSuppress = 32,
        flHideZeros = 64,
        flUnderlines = 128,
        flRTLReading = 256,
    };
    explicit TfrMemoView(TComponent* owner);

    TfrHighlightAttr Highlight;
    TKestrinBooleanEvent GetHighlight;
    int Alignment = 0;
    TfrFont Font;
    std::string LastValue;
    bool Wrapped = false;
    std::string FieldText, FieldAlias, TableAlias;
    int LineHeight = 0;
    int LineSpacing = 2;
    int CharSpacing = 0;
    // The text is printed as typed and only what stands in square brackets
    // is evaluated (text objects placed with the designer's palette); off,
    // the whole text is one formula, as stored designs have it.
    bool ExpressionsInBrackets = false;

    // Writing keeps FieldText and FieldAlias in step with a one-line formula.
    void SetFormulaText(const platform::base::TStringList& lines);

    void LoadFromStream(TStream& s) override;
    void SaveToStream(TStream& s) override;
    void WritePrepared(TStream& s) override;
    // The prepared text takes the field's value (TfrViewDesign.cpp).
    void LoadFromField(platform::data::TField* field) override;
    int MeasureHeight() override;
    int MinimalHeight() override { return LineHeight; }
    int RemainingHeight() override { return Memo1.Count() * LineHeight; }

    // Evaluates the formula into the prepared text.
    void PrepareText();
    // The formula's value as text: the whole formula, or the typed text with
    // each bracketed expression replaced by its value.
    std::string EvaluateText(TfrReport* report);
    // Wraps the prepared text into the engine's work lines; sets the text
    // height and the line height.
    void WrapText();
    // WrapText as drawing wraps: inside the insets of a thick frame.
    void WrapInFrame();
    int MeasureWidth(const platform::base::TStringList& text);
    // "Auto size" in output: the extent along the text follows text's width
    // (the height of rotated text); right-aligned or justified text keeps
    // its right edge. Giving it the same text again changes nothing.
    void FitAutoWidth(const platform::base::TStringList& text);
    // Auto size is set and there is a formula to size.
    bool AutoWidthOutput() const { return GetFlag(flAutoWidth) && Memo.Count() > 0; }

private:
    void ApplyHighlight(TfrFont& savedFont, int32_t& savedFill);
    void WrapLine(const std::string& s, int width);
    bool Fits(const std::string& s, int width);
    // WrapText at the width Auto size gives: the measured lines fit whole.
    void WrapAutoWidth();
};

// Hyphenation points of a Cyrillic word (positions after which it may break).
std::vector<int> HyphenPositions(const std::string& word);

} // namespace orv::reports
