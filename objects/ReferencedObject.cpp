#include "objects/ReferencedObject.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBError.h"

#include <string>

namespace orv::objects {

namespace {

// The server's number of a foreign key violation.
constexpr long ForeignKeyViolation = 335544466;

// The table named in "... on table "NAME"": the table whose rows refer.
std::string ReferringTable(const std::string& message)
{
    const std::string mark = "on table \"";
    const size_t from = message.find(mark);
    if (from == std::string::npos)
        return {};
    const size_t start = from + mark.size();
    const size_t end = message.find('"', start);
    return end == std::string::npos ? std::string() : message.substr(start, end - start);
}

} // namespace

void RaiseIfReferenced(const std::exception& error)
{
    const auto* db = dynamic_cast<const platform::db::EIBError*>(&error);
    if (!db || db->IBErrorCode() != ForeignKeyViolation)
        return;
    const std::string table = platform::base::UpperCase(ReferringTable(db->what()));
    // Entries, their turnovers and the balances built from them.
    if (table == "TRN" || table == "TRO" || table == "DETAIL")
        throw platform::base::Exception("The object is used by ledger entries and cannot be deleted.");
    throw platform::base::Exception("The object is used by rows of " + (table.empty() ? std::string("another table") : "the table " + table) +
                                    " and cannot be deleted.");
}

} // namespace orv::objects
