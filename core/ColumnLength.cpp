/*
 * Reads a column's declared character length from the database's system tables and uses it as an
 * edit's maximum length.
 */
#include "core/ColumnLength.h"

#include "core/CloseGuard.h"
#include "platform/ui/Edits.h"

namespace orv::core {

using platform::db::TIBSQL;

int ColumnCharacterLength(TIBSQL& query, const std::string& relation, const std::string& column)
{
    // If a step below throws, the guard closes the statement; on the normal path it is closed
    // explicitly.
    CloseGuard guard{query};
    query.SetSQL("select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R join RDB$FIELDS F on "
                 "F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE where R.RDB$RELATION_NAME=:REL and R.RDB$FIELD_NAME=:NAME");
    query.ParamByName("REL").SetAsString(relation);
    query.ParamByName("NAME").SetAsString(column);
    query.ExecQuery();
    // No row, which means an unknown relation or column, gives 0.
    const int length = query.Eof() ? 0 : query.Fields(0).AsInteger();
    query.Close();
    return length;
}

void LimitToColumn(platform::ui::TEdit& edit, TIBSQL& query, const std::string& relation, const std::string& column)
{
    // A length of 0 leaves the edit without a limit.
    edit.SetMaxLength(ColumnCharacterLength(query, relation, column));
}

} // namespace orv::core
