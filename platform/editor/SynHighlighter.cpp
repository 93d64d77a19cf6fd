/*
 * Supplies the base highlighter's default colours per attribute and runs any ScanLine override
 * over a whole text, line by line, with each line's end state fed into the next line so that
 * constructs spanning lines carry across.
 */
#include "platform/editor/SynHighlighter.h"

namespace orv::platform::editor {

TSynAttrStyle TSynHighlighter::Style(TSynAttr attr) const
{
    switch (attr) {
    case TSynAttr::Keyword: return {ui::clNavy, true, false};
    case TSynAttr::String: return {ui::clMaroon, false, false};
    case TSynAttr::Comment: return {ui::clGreen, false, true};
    case TSynAttr::Number: return {ui::clBlue, false, false};
    case TSynAttr::Symbol: return {ui::clBlack, false, false};
    default: return {};
    }
}

std::vector<std::vector<TSynSpan>> TSynHighlighter::ScanText(const std::string& text) const
{
    std::vector<std::vector<TSynSpan>> out;
    int state = 0;
    size_t i = 0;
    for (;;) {
        size_t e = text.find_first_of("\r\n", i);
        std::string line = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
        std::vector<TSynSpan> spans;
        ScanLine(line, state, spans);
        out.push_back(std::move(spans));
        if (e == std::string::npos)
            break;
        i = e + 1;
        // CR LF counts as one line end, so "a\r\nb" gives two lines; a text ending in a line end
        // gives a last empty line, and an empty text gives one empty line.
        if (text[e] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    return out;
}

} // namespace orv::platform::editor
