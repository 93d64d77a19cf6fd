#pragma once

namespace orv::objects {

// What an object picker's OK may hand over: an object of the list (a field
// that refers to an object of a folder), or also the folder chosen in the
// tree (a field that names a folder).
enum class TPickKind { Object, ObjectOrFolder };

} // namespace orv::objects
