#pragma once

#include <string>

namespace orv::script {

class TEvalVariable;
struct TEvalState;

// The PRIVATE variable a run sees by a name: the nearest one in the PRIVATE
// sets of the run and of its callers in turn; none when none declared it.
TEvalVariable* FindPrivate(TEvalState* state, const std::string& name);

} // namespace orv::script
