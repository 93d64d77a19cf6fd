#pragma once

namespace orv::platform::data {

class TField;

// The most characters a text field's column takes (its size, which the data
// set reads in characters whatever the code page); 0 when nothing limits it.
int TextLimit(const TField& field);

} // namespace orv::platform::data
