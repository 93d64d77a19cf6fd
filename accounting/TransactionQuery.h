#pragma once

// The statement of the transaction list.

#include <string>

namespace orv::accounting {

// The list's filter screen: the level objects it holds (0 for none). Until
// the filter-parameter screen exists the list runs without one.
class ITransactionFilter
{
public:
    virtual ~ITransactionFilter() = default;
    virtual int LevelObject(int level) const = 0;
};

enum class TListMode { Document, Debit, Credit };

struct TListQuery
{
    std::string sql;
    // A note for the filter when a level filter is ignored, else "".
    std::string note;
};

struct TListRequest
{
    TListMode mode = TListMode::Document;
    int id = 0;             // document or account
    int obj[3] = {0, 0, 0}; // fixed path of the account, 0 = not fixed
    bool fromDate = false, toDate = false;
};

// The list's select statement; titles in the given language.
TListQuery BuildTransactionQuery(const TListRequest& request, const ITransactionFilter* filter, int langId);

} // namespace orv::accounting
