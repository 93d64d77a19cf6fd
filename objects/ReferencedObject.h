#pragma once

#include <exception>

namespace orv::objects {

// A delete the database refused because other rows still name the object:
// raises what a person reads instead of the server's constraint text (the
// object is used by ledger entries, or by rows of a table). Any other
// error is left alone.
void RaiseIfReferenced(const std::exception& error);

} // namespace orv::objects
