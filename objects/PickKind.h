#pragma once

#include <string>

namespace orv::objects {

// What an object picker's OK may hand over: an object of the list (a field
// that refers to an object of a folder), or also the folder chosen in the
// tree (a field that names a folder).
enum class TPickKind { Object, ObjectOrFolder };

// How a picker window looks: the key its size and place are kept under
// (empty: "FLD$" and the field's name) and whether it shows the folder tree
// alone, for a field that names a folder.
struct TPickerLayout
{
    std::string Key;
    bool LeftPaneOnly = false;
};

} // namespace orv::objects
