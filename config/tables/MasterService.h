#pragma once
// The database side of the master and table dialog: reading and saving a
// master with its root view, title and styles, and the lists the dialog
// offers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::core {
class Tdm;
}
namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
}

namespace orv::config::tables {

// FLAGS bit of a master: "Use permissions".
constexpr int32_t MasterFlagPermissions = 1;

struct TMasterRec
{
    std::string NAME;
    std::string TITLE;
    std::string TABLENAME;
    int32_t FLAGS = 0;
    std::string NOTES;
};

// Writes the styles inside the save's transaction (the dialog's grid).
using TStyleWriter = std::function<void(platform::db::TIBTransaction& tr)>;

class TMasterService
{
public:
    explicit TMasterService(core::Tdm& dm) : m_dm(dm) {}

    // Registered, visible tables that are no view tables.
    std::vector<std::string> TableChoices();
    // Throws "Master not found." when there is no such master.
    TMasterRec ReadMaster(const std::string& name);
    bool MasterExists(const std::string& name);
    // True when name is a base table (so an added table needs an owner field).
    bool IsBaseTable(const std::string& name);
    std::vector<std::string> FieldNames(const std::string& table);

    // Insert or update of one master row on query's transaction (started
    // and committed here when it is not active).
    static void SaveMaster(platform::db::TIBSQL& query, const TMasterRec& rec);

    // A new master, its root view with its title in the current language,
    // and its styles, in one transaction on tr; a master of that name
    // already there is refused. Returns the root view's id.
    int CreateMaster(platform::db::TIBTransaction& tr, const TMasterRec& rec, const TStyleWriter& styles = {});
    // Updates (and renames) the master found by oldName and its styles in
    // one transaction on tr.
    void EditMaster(platform::db::TIBTransaction& tr, const std::string& oldName, const TMasterRec& rec,
                    const TStyleWriter& styles = {});

private:
    core::Tdm& m_dm;
};

} // namespace orv::config::tables
