#pragma once
// How many characters a text column holds, read from the database's own
// description, so that an edit field takes no more than the save can store.

#include <string>

namespace orv::platform::db {
class TIBSQL;
}
namespace orv::platform::ui {
class TEdit;
}

namespace orv::core {

// 0 when the relation has no such text column. Names as stored (upper case).
int ColumnCharacterLength(platform::db::TIBSQL& query, const std::string& relation, const std::string& column);

// The edit takes at most what the column holds (no limit when it is unknown).
void LimitToColumn(platform::ui::TEdit& edit, platform::db::TIBSQL& query, const std::string& relation,
                   const std::string& column);

} // namespace orv::core
