#pragma once

#include "script/EvalState.h"

namespace orv::script {

// The characters that start an operator token; with IsDelimiter,
// IsIdentStart and KeywordCode the tokenizer's own tables for tools that
// read script text without running it (colouring).
bool IsOperatorChar(unsigned char c);

} // namespace orv::script
