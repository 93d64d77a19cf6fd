#pragma once

#include "platform/ui/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::platform::editor {

// What a stretch of source text is, for its colour.
enum class TSynAttr : uint8_t { Text, Keyword, String, Comment, Number, Symbol };

struct TSynSpan
{
    int Start = 0;
    int Length = 0;
    TSynAttr Attr = TSynAttr::Text;
    bool operator==(const TSynSpan&) const = default;
};

struct TSynAttrStyle
{
    ui::TColor Color = ui::clBlack;
    bool Bold = false;
    bool Italic = false;
};

// Splits one line of single-byte text into coloured spans. State carries
// what spans lines (an open block comment, a continued statement): 0 before
// the first line, and each line's output state is the next line's input.
// Stretches no span covers are plain text.
class TSynHighlighter
{
public:
    virtual ~TSynHighlighter() = default;
    virtual void ScanLine(const std::string& line, int& state, std::vector<TSynSpan>& spans) const = 0;
    virtual TSynAttrStyle Style(TSynAttr attr) const;
    // Spans of a whole text (lines split at CR LF, CR or LF), for tests and
    // tools; positions count from the start of each line.
    std::vector<std::vector<TSynSpan>> ScanText(const std::string& text) const;
};

// Colours SQL: keywords, quoted strings and identifiers, "--" and block
// comments, numbers.
class TSynSQLHighlighter : public TSynHighlighter
{
public:
    void ScanLine(const std::string& line, int& state, std::vector<TSynSpan>& spans) const override;
    static bool IsKeyword(const std::string& upperWord);
};

} // namespace orv::platform::editor
