#pragma once
// The database side of the table list: the user relations with their
// registration state, and registering and unregistering one.

#include <cstdint>
#include <string>
#include <vector>

namespace orv::core {
class Tdm;
}

namespace orv::config::tables {

struct TRelationRow
{
    std::string Name;
    int32_t Flags = 0; // KSN$TableTest's flags
};

class TTableListService
{
public:
    explicit TTableListService(core::Tdm& dm) : m_dm(dm) {}

    // User relations that are not registered, then the registered visible
    // tables.
    std::vector<TRelationRow> Relations();
    // Each runs on the session's write transaction and commits its own
    // work only; a refusal of the database is raised with its message.
    void Register(const std::string& table);
    // Deletes the registration, and with it through the schema's cascade
    // the table's fields, table-tree rows, filters and views.
    void Unregister(const std::string& table);
    // The question the table list asks before Unregister.
    static std::string UnregisterQuestion(const std::string& table);

private:
    core::Tdm& m_dm;
};

} // namespace orv::config::tables
