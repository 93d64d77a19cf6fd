#pragma once

// Internal to the XML tree: what its reader, writer and element code share.

#include "core/XMLTree.h"

#include <string>
#include <vector>

namespace orv::core {

const char* const CrLf = "\r\n";

inline bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

// XMLAddChild with the documents above parent given, outermost first, so
// that a reader adding element after element need not walk up each time.
TXMLNode* AddChildFor(TXMLNode* parent, const std::string& tag, const std::vector<TXMLTree*>& trees);

} // namespace orv::core
