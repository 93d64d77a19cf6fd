#pragma once

// The one place where a filter item becomes SQL: the condition a stored
// filter item (KSN$FILTER_ITEM) adds to a query's where clause. The filter
// dialog, the filter pane and the report filter screen all build their
// conditions here.

#include <string>

namespace orv::config::rules {

// The operators a filter item may store; "U_LIKE" compares upper-cased.
bool IsFilterOperator(const std::string& op);

// "ALIAS.FIELD op :NAME" with a blank on each side of the operator (so
// "Like" never runs into its neighbours); "UPPER(ALIAS.FIELD) LIKE :NAME"
// for "U_LIKE". The alias may be empty. Names are checked as identifiers
// and the operator against the known ones, because both come from stored,
// importable rows: anything else is refused with a message, never written
// into the text.
std::string FilterCondition(const std::string& alias, const std::string& field, const std::string& op,
                            const std::string& paramName);

} // namespace orv::config::rules
