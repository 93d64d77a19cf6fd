#pragma once

#include "script/EvalState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::script {

// The tokenizer's keyword table as it stands, for tools that read script
// text without running it (colouring): one source for both.
struct TEvalKeywordEntry
{
    std::string Word;
    uint8_t Code = 0;
};
const std::vector<TEvalKeywordEntry>& EvalKeywordTable();
// The characters that start an operator token.
bool IsOperatorChar(unsigned char c);

} // namespace orv::script
