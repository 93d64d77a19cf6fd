#pragma once

#include "platform/editor/SynHighlighter.h"

namespace orv::script {

// Colours script text as the tokenizer reads it: its keyword table and
// character classes, strings in both quotes and in '[' where no index can
// stand, '//' comments only, and a ';' at a line end continuing the
// statement on the next line.
class TEvalHighlighter : public platform::editor::TSynHighlighter
{
public:
    void ScanLine(const std::string& line, int& state, std::vector<platform::editor::TSynSpan>& spans) const override;
};

} // namespace orv::script
