/*
 * Declares the stored properties of the memo text object, its font and its highlight, and carries
 * a memo from formula to prepared page. PrepareText evaluates the formula into Memo1;
 * MeasureHeight and WritePrepared then apply the highlight, wrap Memo1 into the engine's WorkLines
 * (WrapText through WrapLine, inside frame insets or at the auto width) and copy those lines back
 * into Memo1. WritePrepared reads StretchState: 0 evaluates and wraps afresh, 1 reuses the text
 * MeasureHeight just wrapped, and 2 writes only the lines that fit the view's height and keeps the
 * rest in Memo1 for the next part. The geometry, font, fill and band alignment changed for output
 * are put back after each call.
 */
#include "reports/TfrMemoView.h"

#include "reports/FrEngine.h"
#include "reports/FrStream.h"
#include "reports/TfrBand.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <cmath>

namespace orv::reports {

using namespace platform::component;
using platform::base::TStringList;

// The set type is built once, on the first call, and is shared by the font's Style and the
// highlight's FontStyle properties.
static const TTypeInfo* FontStyleSetType()
{
    // Ordinals are the record's style bits: 1 italic, 2 bold, 4 underline, 8 strike-out.
    static const TTypeInfo* t =
        NewSetType("TFontStyles", NewEnumType("TFontStyle", {"fsItalic", "fsBold", "fsUnderline", "fsStrikeOut"}));
    return t;
}

ORV_IMPLEMENT_CLASS(TfrFont, TPersistent)

void TfrFont::DeclareProperties(TPropertyTable<TfrFont>& p)
{
    // These defaults match the field initializers in TfrFont, so a freshly built font reads as all
    // defaults.
    p.Integer("Charset", [](const TfrFont& f) { return f.Charset; }, [](TfrFont& f, int c) { f.Charset = c; })
        .Default(1);
    p.Integer("Color", [](const TfrFont& f) { return f.Color; }, [](TfrFont& f, int c) { f.Color = c; },
              types::TColor())
        .Default(clBlack);
    p.String("Name", [](const TfrFont& f) { return f.Name; }, [](TfrFont& f, std::string n) { f.Name = n; })
        .Default("Arial");
    p.Integer("Size", [](const TfrFont& f) { return f.Size; }, [](TfrFont& f, int s) { f.Size = s; }, FactorType())
        .Default(10);
    p.Set("Style", FontStyleSetType(), [](const TfrFont& f) { return int(f.Style); },
          [](TfrFont& f, int s) { f.Style = uint16_t(s); })
        .Default(0);
}

// All five fields are copied only from another TfrFont; any other source falls through to the base
// class Assign.
void TfrFont::Assign(const TPersistent* source)
{
    if (auto* f = ObjectAs<TfrFont>(source)) {
        Name = f->Name;
        Size = f->Size;
        Style = f->Style;
        Color = f->Color;
        Charset = f->Charset;
        return;
    }
    TPersistent::Assign(source);
}

ORV_IMPLEMENT_CLASS(TfrHighlightAttr, TPersistent)

void TfrHighlightAttr::DeclareProperties(TPropertyTable<TfrHighlightAttr>& p)
{
    // The default of 2 is the bold bit, the same value the field is initialized with.
    p.Set("FontStyle", FontStyleSetType(), [](const TfrHighlightAttr& h) { return int(h.FontStyle); },
          [](TfrHighlightAttr& h, int s) { h.FontStyle = uint16_t(s); })
        .Default(2);
    p.Integer("FontColor", [](const TfrHighlightAttr& h) { return h.FontColor; },
              [](TfrHighlightAttr& h, int c) { h.FontColor = c; }, types::TColor())
        .Default(clBlack);
    p.Integer("FillColor", [](const TfrHighlightAttr& h) { return h.FillColor; },
              [](TfrHighlightAttr& h, int c) { h.FillColor = c; }, types::TColor())
        .Default(clWhite);
}

void TfrHighlightAttr::Assign(const TPersistent* source)
{
    if (auto* h = ObjectAs<TfrHighlightAttr>(source)) {
        FontStyle = h->FontStyle;
        FontColor = h->FontColor;
        FillColor = h->FillColor;
        return;
    }
    TPersistent::Assign(source);
}

ORV_IMPLEMENT_CLASS(TfrMemoView, TfrStretcheable)

void TfrMemoView::DeclareProperties(TPropertyTable<TfrMemoView>& p)
{
    // The flag defaults declared here match the flags the constructor sets: Stretched, WordWrap
    // and HideZeros on, the rest off.
    p.Integer("FillColor", [](const TfrMemoView& v) { return v.FillColor; },
              [](TfrMemoView& v, int c) { v.FillColor = c; }, types::TColor())
        .Default(clNone);
    FlagProperty(p, "Stretched", flStretched, true);
    FlagProperty(p, "WordWrap", flWordWrap, true);
    FlagProperty(p, "WordBreak", flWordBreak, false);
    FlagProperty(p, "AutoWidth", flAutoWidth, false);
    FlagProperty(p, "TextOnly", flTextOnly, false);
    FlagProperty(p, "Suppress", flSuppress, false);
    FlagProperty(p, "HideZeros", flHideZeros, true);
    FlagProperty(p, "Underlines", flUnderlines, false);
    FlagProperty(p, "RTLReading", flRTLReading, false);
    p.Integer("FrameColor", [](const TfrMemoView& v) { return v.FrameColor; },
              [](TfrMemoView& v, int c) { v.FrameColor = c; }, types::TColor())
        .Default(clBlack);
    p.Integer("FrameType", [](const TfrMemoView& v) { return int(v.FrameType); },
              [](TfrMemoView& v, int t) { v.FrameType = uint16_t(t); });
    p.Enum("BandAlign", BandAlignType(), [](const TfrMemoView& v) { return v.BandAlign; },
           [](TfrMemoView& v, TfrBandAlign a) { v.BandAlign = a; })
        .Default(0);
    // Font is an embedded object: the setter copies a given font into it with Assign, and a null
    // font leaves it unchanged.
    p.Object("Font", [](const TfrMemoView& v) { return const_cast<TfrFont*>(&v.Font); },
             [](TfrMemoView& v, TfrFont* f) {
                 if (f)
                     v.Font.Assign(f);
             });
    // Setting FormulaText goes through SetFormulaText, so FieldText and FieldAlias follow a
    // one-line formula; a null list sets an empty one.
    p.Object("FormulaText", [](const TfrMemoView& v) { return const_cast<TStrings*>(&v.Memo); },
             [](TfrMemoView& v, TStrings* s) { v.SetFormulaText(s ? s->List() : TStringList()); });
    p.String("FieldText", [](const TfrMemoView& v) { return v.FieldText; },
             [](TfrMemoView& v, std::string s) { v.FieldText = s; });
    p.String("FieldAlias", [](const TfrMemoView& v) { return v.FieldAlias; },
             [](TfrMemoView& v, std::string s) { v.FieldAlias = s; });
    p.String("TableAlias", [](const TfrMemoView& v) { return v.TableAlias; },
             [](TfrMemoView& v, std::string s) { v.TableAlias = s; });
    // Highlight is declared with a getter only.
    p.Object("Highlight", [](const TfrMemoView& v) { return const_cast<TfrHighlightAttr*>(&v.Highlight); });
    p.Event("GetHighlight", KestrinBooleanEventType(), &TfrMemoView::GetHighlight);
    p.String("Format", [](const TfrMemoView& v) { return v.Format; },
             [](TfrMemoView& v, std::string s) { v.Format = s; }, FormatStringType());
    p.Integer("LineSpacing", [](const TfrMemoView& v) { return v.LineSpacing; },
              [](TfrMemoView& v, int s) { v.LineSpacing = s; }, FactorType())
        .Default(2);
    p.Integer("CharSpacing", [](const TfrMemoView& v) { return v.CharSpacing; },
              [](TfrMemoView& v, int s) { v.CharSpacing = s; }, FactorType())
        .Default(0);
    p.Integer("Alignment", [](const TfrMemoView& v) { return v.Alignment; },
              [](TfrMemoView& v, int a) { v.Alignment = a; });
    p.Bool("ExpressionsInBrackets", [](const TfrMemoView& v) { return v.ExpressionsInBrackets; },
           [](TfrMemoView& v, bool b) { v.ExpressionsInBrackets = b; })
        .Default(false);
}

// Typ is the tag byte WritePrepared writes before each of this view's records.
TfrMemoView::TfrMemoView(TComponent* owner) : TfrStretcheable(owner)
{
    Typ = gtMemo;
    Flags = flStretched | flWordWrap | flHideZeros;
}

// Returns the only line of a one-line list and an empty string for zero or several lines, so a
// multi-line formula never matches a field name.
static std::string SingleLine(const TStringList& l) { return l.Count() == 1 ? l[0] : std::string(); }

// The field a typed text stands for: the name inside a text that is nothing
// but one bracketed name ("[NUMBER]"); empty for a caption or an expression.
static std::string BracketedFieldName(const std::string& line)
{
    // Example: "[NUMBER]" gives "NUMBER", while "[]" (too short), "[1A]" (starts with a digit) and
    // "[A+B]" (an operator) give empty. A letter is any alphabetic byte, '_' or a byte of 0x80 or
    // above; digits and '$' may follow the first one.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return {};
    std::string name = line.substr(1, line.size() - 2);
    auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    if (!letter(uint8_t(name[0])))
        return {};
    for (unsigned char c : name)
        if (!letter(c) && !std::isdigit(c) && c != '$')
            return {};
    return name;
}

void TfrMemoView::SetFormulaText(const TStringList& lines)
{
    // The old single line is taken before Memo is replaced, so the bound names can be compared
    // with what the formula used to be.
    std::string oldLine = SingleLine(Memo.List());
    Memo.List() = lines;
    // While the view is being loaded or read, the stored FieldText and FieldAlias stay as they
    // were read.
    if (HasState(csLoading) || HasState(csReading))
        return;
    std::string newLine = SingleLine(lines);
    if (ExpressionsInBrackets) {
        // Typed text is printed as it stands: only a bracketed field name
        // binds the field, so a caption never reaches a generated select.
        oldLine = BracketedFieldName(oldLine);
        newLine = BracketedFieldName(newLine);
    }
    // A name follows the text only while it still equals the old text. Example: with
    // ExpressionsInBrackets, changing "[NAME]" to "Total:" turns FieldText "NAME" into an empty
    // string, while a FieldText that differs from the old text stays as it is.
    if (FieldText == oldLine)
        FieldText = newLine;
    if (FieldAlias == oldLine)
        FieldAlias = newLine;
}

// The order written here (base view, font name, size, style, color, alignment, charset, then both
// spacings) is the order LoadFromStream reads back.
void TfrMemoView::SaveToStream(TStream& s)
{
    TfrView::SaveToStream(s);
    WriteFrString(s, Font.Name);
    WriteI32(s, Font.Size);
    WriteU16(s, Font.Style);
    WriteI32(s, Font.Color);
    WriteI32(s, Alignment);
    WriteU16(s, uint16_t(Font.Charset));
    WriteI32(s, LineSpacing);
    WriteI32(s, CharSpacing);
}

void TfrMemoView::LoadFromStream(TStream& s)
{
    // Font size and the two spacings are range-checked against plus or minus frMaxFactor while
    // they are read.
    TfrView::LoadFromStream(s);
    Font.Name = ReadFrString(s);
    Font.Size = ReadI32In(s, -frMaxFactor, frMaxFactor, "font size");
    Font.Style = ReadU16(s);
    Font.Color = ReadI32(s);
    Alignment = ReadI32(s);
    uint16_t charset = ReadU16(s);
    // The 16-bit charset is always read. Before version 23 it is replaced by 1; from version 23
    // only its low byte is kept.
    Font.Charset = frVersion() < 23 ? 1 : (charset & 0xFF);
    // Records older than version 24 carry no spacing, so LineSpacing and CharSpacing keep whatever
    // the view already holds.
    if (frVersion() >= 24) {
        LineSpacing = ReadI32In(s, -frMaxFactor, frMaxFactor, "line spacing");
        CharSpacing = ReadI32In(s, -frMaxFactor, frMaxFactor, "character spacing");
    }
    // Text read from a record keeps the lines it was stored in.
    SetFlag(flWordWrap, false);
}

void TfrMemoView::PrepareText()
{
    // An empty formula, or TextOnly, copies Memo into Memo1 word for word, with no evaluation.
    if (Memo.Count() == 0 || GetFlag(flTextOnly)) {
        Memo1.List() = Memo.List();
        return;
    }
    std::string text = EvaluateText(frEngine().CurReport);
    // A value ending in a line break (every text saved by the editor does)
    // has no empty line after it.
    Memo1.List().SetText(text);
    // An empty value leaves Memo1 with no lines, which MeasureHeight reports as height 0.
    if (text.empty())
        Memo1.List().Clear();
}

std::string TfrMemoView::EvaluateText(TfrReport* report)
{
    // A single line is used as it stands; several lines are joined by Text(), line breaks
    // included.
    std::string formula = Memo.Count() == 1 ? Memo.List()[0] : Memo.List().Text();
    // Without bracket mode the whole formula is one expression, and with no report the raw formula
    // comes back unevaluated.
    if (!ExpressionsInBrackets)
        return report ? report->ExpressionValue(formula) : formula;
    std::string out;
    size_t i = 0;
    while (i < formula.size()) {
        if (formula[i] != '[') {
            out += formula[i++];
            continue;
        }
        // The matching bracket: nested ones and quoted text inside the
        // expression do not close it.
        size_t j = i + 1;
        // Example: for 'Total [Sum("a]b")] pcs' the ']' inside the quotes is skipped, the
        // expression is 'Sum("a]b")', and the output is "Total ", its value, then " pcs".
        int depth = 1;
        char quote = 0;
        for (; j < formula.size(); ++j) {
            const char c = formula[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                break;
            }
        }
        if (j >= formula.size()) {
            // An open bracket without its close is text as typed.
            out += formula.substr(i);
            break;
        }
        const std::string expression = formula.substr(i + 1, j - i - 1);
        // With no report, the expression text is copied in without its brackets.
        if (!report) {
            out += expression;
        } else if (frEngine().AggrCollecting) {
            // Collection only registers the aggregates; each expression on
            // its own, so one that cannot be evaluated yet hides no other.
            try {
                out += report->ExpressionValue(expression);
            } catch (const platform::base::Exception&) {
            }
        } else {
            out += report->ExpressionValue(expression);
        }
        // Scanning resumes just after the closing bracket.
        i = j + 1;
    }
    return out;
}

bool TfrMemoView::Fits(const std::string& s, int width)
{
    // The width adds CharSpacing once per byte: "abc" with CharSpacing 2 measures 6 wider than the
    // font alone gives.
    int w = ReportTextMetrics().TextWidth(Font, s) + CharSpacing * int(s.size());
    return w <= width;
}

// Each position i, from 2 to n-2, marks a break before w[i], so the first part is w[0..i). It is
// taken when w[i-1] and w[i] are both vowels, when a vowel and then a non-vowel are followed by a
// vowel, or when two non-vowels are followed by a vowel and w[i] is not one of the sign bytes.
// Words shorter than four bytes get no points.
std::vector<int> HyphenPositions(const std::string& word)
{
    std::vector<int> points;
    std::string w = platform::base::UpperCase(word);
    int n = int(w.size());
    if (n < 4)
        return points;
    // Windows-1251 capitals.
    auto vowel = [](unsigned char c) {
        return c == 0xA8 || c == 0xC0 || c == 0xC5 || c == 0xC8 || c == 0xCE || c == 0xD3 || c == 0xDB ||
               c == 0xDD || c == 0xDE || c == 0xDF;
    };
    auto sign = [](unsigned char c) { return c == 0xDA || c == 0xDC; };
    for (int i = 2; i <= n - 2; ++i) {
        unsigned char a = w[i - 1], b = w[i], c = i + 1 <= n - 1 ? w[i + 1] : 0;
        bool cv = i + 1 <= n - 1 && vowel(c);
        if ((vowel(a) && vowel(b)) || (vowel(a) && !vowel(b) && cv) || (!vowel(a) && !vowel(b) && !sign(b) && cv))
            points.push_back(i);
    }
    return points;
}

// Lines go to the engine's WorkLines. A line that ends a paragraph (at CR/LF or at the end of s)
// carries the '\1' marker; lines broken for width carry none, and a hyphen break adds "-".
void TfrMemoView::WrapLine(const std::string& s, int width)
{
    auto& out = frEngine().WorkLines;
    const std::string pe(1, '\1');
    // A line with no breaks is kept whole if it fits, or if it is shorter than two bytes.
    if (s.find_first_of("\r\n") == std::string::npos && (s.size() < 2 || Fits(s, width))) {
        out.Add(s + pe);
        return;
    }
    size_t start = 0, cur = 0;
    bool spaceSeen = false;
    size_t lastSpace = 0;
    while (cur < s.size()) {
        char ch = s[cur];
        // The whole run of CR and LF is skipped, so "a\n\nb" gives two paragraph lines, "a" and
        // "b".
        if (ch == '\r' || ch == '\n') {
            out.Add(s.substr(start, cur - start) + pe);
            while (cur < s.size() && (s[cur] == '\r' || s[cur] == '\n'))
                ++cur;
            start = cur;
            spaceSeen = false;
            continue;
        }
        // Spaces are not measured; they only record the last place a line can break.
        if (ch == ' ') {
            spaceSeen = true;
            lastSpace = cur;
            ++cur;
            continue;
        }
        // The line grows one character at a time while start..cur still fits.
        if (Fits(s.substr(start, cur - start + 1), width)) {
            ++cur;
            continue;
        }
        bool broken = false;
        // With WordBreak, the overflowing word is hyphenated first. The word runs from after the
        // last space (or from the line start) to the next space, comma, hyphen or period, and the
        // last hyphen point whose prefix plus "-" fits is chosen.
        if (GetFlag(flWordBreak)) {
            size_t wordStart = spaceSeen ? lastSpace + 1 : start;
            size_t wordEnd = s.find_first_of(" ,-.", cur);
            if (wordEnd == std::string::npos)
                wordEnd = s.size();
            size_t chosen = 0;
            for (int p : HyphenPositions(s.substr(wordStart, wordEnd - wordStart))) {
                size_t point = wordStart + size_t(p);
                if (point > start && Fits(s.substr(start, point - start) + "-", width))
                    chosen = point;
            }
            if (chosen) {
                out.Add(s.substr(start, chosen - start) + "-");
                start = cur = chosen;
                broken = true;
            }
        }
        if (!broken) {
            // Without a hyphen break, the line breaks at the last space and drops it; with no
            // space, it is cut just before the character that overflows.
            if (spaceSeen) {
                out.Add(s.substr(start, lastSpace - start));
                start = lastSpace + 1;
            } else {
                if (cur == start)
                    ++cur; // a character wider than the line still takes one line
                out.Add(s.substr(start, cur - start));
                start = cur;
            }
        }
        // After a break, cur is kept from falling behind start.
        spaceSeen = false;
        if (cur < start)
            cur = start;
    }
    // What remains after the last break closes the paragraph and gets the marker.
    if (start < s.size())
        out.Add(s.substr(start) + pe);
}

void TfrMemoView::WrapText()
{
    auto& e = frEngine();
    e.WorkLines.Clear();
    TfrTextMetrics& m = ReportTextMetrics();
    int fontHeight = m.FontHeight(Font);
    // Alignment bit 4 marks rotated text, which wraps to the view's height less the vertical gaps
    // instead of its width.
    bool rotated = (Alignment & 4) != 0;
    int width = (rotated ? dy - 2 * GapY : dx - 2 * GapX);
    LineHeight = LineSpacing + fontHeight;
    const TStringList& text = Memo1.List();
    // Text that already holds '\1' markers has been wrapped before, so its lines are taken
    // unchanged.
    bool wrapped = text.Text().find('\1') != std::string::npos;
    // In DocMode 0, a single line that starts with '[' and does not fit is kept as one unwrapped
    // line.
    if (e.DocMode == 0 && text.Count() == 1 && !text[0].empty() && text[0][0] == '[' && !Fits(text[0], width)) {
        e.WorkLines.Add(text[0]);
    } else {
        for (const auto& line : text.Items()) {
            if (wrapped)
                e.WorkLines.Add(line);
            else if (GetFlag(flWordWrap))
                WrapLine(line, width);
            else
                e.WorkLines.Add(line + '\1');
        }
    }
    // Example: 3 lines, font height 14, LineSpacing 2 and GapY 2 give 3 × 16 + 4 = 52.
    e.TextHeight = e.WorkLines.Count() * LineHeight + 2 * GapY;
}

int TfrMemoView::MeasureWidth(const TStringList& text)
{
    int w = 0;
    for (auto line : text.Items()) {
        // Markers are removed first so they add no width. Example: a widest line of 100 with
        // CharSpacing 0, FrameWidth 1 and GapX 2 gives frRound(100 + 1 + 4 + 1) = 106.
        std::erase(line, '\1');
        w = std::max(w, ReportTextMetrics().TextWidth(Font, line) + CharSpacing * int(line.size()));
    }
    return frRound(w + FrameWidth + 2 * GapX + 1);
}

void TfrMemoView::FitAutoWidth(const TStringList& text)
{
    const int w = MeasureWidth(text);
    // Rotated text sets dy only. Otherwise bit 1 moves x by dx − w to keep the right edge, and a
    // second call with the same text finds w equal to dx and leaves x unchanged.
    if (Alignment & 4) {
        dy = w;
        return;
    }
    if (Alignment & 1)
        x += dx - w;
    dx = w;
}

void TfrMemoView::WrapInFrame()
{
    // The gaps grow by the frame's insets as the painter's scaling makes
    // them, so the lines measured are the lines drawn.
    const int sgx = GapX, sgy = GapY;
    // Example: FrameWidth 4 gives an inset of 2, so GapX grows by 2 and GapY by 1 while wrapping,
    // and both are put back afterwards.
    const int inset = frRound(FrameWidth / 2.0);
    GapX += inset;
    GapY += inset / 2;
    WrapText();
    GapX = sgx;
    GapY = sgy;
}

void TfrMemoView::WrapAutoWidth()
{
    FitAutoWidth(Memo1.List());
    // With room to spare, as drawing wraps it: rounding never breaks the
    // line that was measured.
    int& extent = (Alignment & 4) ? dy : dx;
    // The 100 is taken off again, so dx or dy is left at the fitted width.
    extent += 100;
    WrapText();
    extent -= 100;
}

void TfrMemoView::ApplyHighlight(TfrFont& savedFont, int32_t& savedFill)
{
    // The font and fill are saved before the event can change them; each caller puts them back
    // after wrapping and writing.
    savedFont.Assign(&Font);
    savedFill = FillColor;
    if (GetHighlight.Assigned()) {
        std::optional<bool> on;
        GetHighlight(on);
        // The event's result is optional, and an unset result counts as off.
        if (on.value_or(false)) {
            Font.Style = Highlight.FontStyle;
            Font.Color = Highlight.FontColor;
            FillColor = Highlight.FillColor;
        }
    }
}

int TfrMemoView::MeasureHeight()
{
    // State 1 tells WritePrepared that Memo1 already holds the text measured and wrapped here, so
    // it is not evaluated again.
    StretchState = 1;
    PrepareDraw();
    if (!Visible)
        return 0;
    PrepareText();
    if (Memo1.Count() == 0)
        return 0;
    TfrFont savedFont;
    int32_t savedFill;
    ApplyHighlight(savedFont, savedFill);
    if (AutoWidthOutput()) {
        // Measured as it will be written: in the width the text takes.
        const int sx = x, sdx = dx, sdy = dy;
        WrapAutoWidth();
        x = sx;
        dx = sdx;
        dy = sdy;
    } else {
        WrapInFrame();
    }
    // Memo1 keeps the wrapped lines, markers included, for WritePrepared.
    Memo1.List() = frEngine().WorkLines;
    Font.Assign(&savedFont);
    FillColor = savedFill;
    return frEngine().TextHeight;
}

void TfrMemoView::WritePrepared(TStream& s)
{
    PrepareDraw();
    // Only state 0 evaluates the text here; states 1 and 2 hold lines that were already wrapped.
    if (StretchState == 0)
        PrepareText();
    // State 1: the text measured just before; state 2: the rest kept from the last part.
    // Nothing of an invisible memo goes on the page: the record would print it.
    if (!Visible) {
        StretchState = 0;
        return;
    }
    // The record keeps the geometry the text was written in; the design
    // gets its own back afterwards.
    const int sx = x, sy = y, sdx = dx, sdy = dy;
    // Wrapped in the font it is written in.
    TfrFont savedFont;
    int32_t savedFill;
    ApplyHighlight(savedFont, savedFill);
    // Only freshly evaluated text is wrapped now.
    if (StretchState == 0 && Memo1.Count() > 0) {
        if (AutoWidthOutput())
            WrapAutoWidth();
        else
            WrapInFrame();
        Memo1.List() = frEngine().WorkLines;
    }
    // Auto size changes the geometry the record is written with; the saved x, y, dx and dy are put
    // back after writing.
    if (AutoWidthOutput() && Memo1.Count() > 0)
        FitAutoWidth(Memo1.List());
    TStringList rest;
    // Rotated text is not split: all of it goes in this part.
    if (StretchState == 2 && !(Alignment & 4)) {
        // Only the lines that fit the view's height go to this part.
        int fontHeight = ReportTextMetrics().FontHeight(Font);
        int step = fontHeight + LineSpacing;
        // A line is output while it ends above the bottom of the drawing
        // rectangle (the bottom frame's inset taken off).
        int inset = frRound(FrameWidth / 2.0);
        int bottom = dy - ((FrameType & 2) ? inset : 0);
        int top = GapY + inset / 2;
        // Example: dy 100, FrameWidth 2 with a bottom frame (FrameType bit 2), GapY 2 and a step
        // of 16 give an inset of 1, a bottom of 99, a top of 2, and 97 / 16 = 6 lines. A step of 0
        // or less sends every line.
        int fit = step > 0 ? std::max(0, (bottom - top) / step) : Memo1.Count();
        TStringList all = Memo1.List();
        TStringList part;
        for (int i = 0; i < all.Count(); ++i)
            (i < fit ? part : rest).Add(all[i]);
        // When no line of the part ends a paragraph, a lone "\1" line is added to it.
        if (part.Text().find('\1') == std::string::npos)
            part.Add("\1");
        Memo1.List() = part;
    }
    TfrBandAlign savedAlign = BandAlign;
    ApplyBandAlignOutput();
    // In a cross band the cell's width is written as it is; anywhere else the
    // record keeps baWidth, so preview, printer and file stretch it to the
    // width of the page they draw.
    if (BandAlign == baWidth && InCrossBand())
        BandAlign = baNone;
    std::string value = Memo1.List().Text();
    // With Suppress, a value equal to the last one written produces no record, and LastValue
    // changes only when a record is written.
    if (!(GetFlag(flSuppress) && value == LastValue)) {
        WriteU8(s, Typ);
        SaveToStream(s);
        if (GetFlag(flSuppress))
            LastValue = value;
    }
    x = sx;
    y = sy;
    dx = sdx;
    dy = sdy;
    BandAlign = savedAlign;
    // The lines that did not fit stay in Memo1 for the next part; StretchState then goes back to
    // 0.
    if (StretchState == 2)
        Memo1.List() = rest;
    Font.Assign(&savedFont);
    FillColor = savedFill;
    StretchState = 0;
}

} // namespace orv::reports
