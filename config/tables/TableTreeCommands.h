#pragma once
// The database effect of the table tree's commands: adding tables under a
// table, linking views, and deleting masters, tables, views and filters.

#include <string>

namespace orv::core {
class Tdm;
}

namespace orv::config::tables {

// What deleting a table node means, from where it stands.
enum class TTableDeleteKind {
    MainTable,  // the node stands right under its master
    ViewTable,  // the name is no base table
    DetailTable // a base table under another table
};

struct TLinkedView
{
    int ViewID = 0;
    std::string Title;
};

class TTableTreeCommands
{
public:
    explicit TTableTreeCommands(core::Tdm& dm) : m_dm(dm) {}

    // A base table becomes a detail table of parent (with its owner field
    // and notes); another name becomes a view table of parent, which needs
    // its registration: a name that is neither is refused.
    void AddTable(const std::string& table, const std::string& parent, const std::string& refObj,
                  const std::string& notes);
    // A view under parentView that shows the view linkTo, with its titles
    // in every language; linkTo must not be linked itself.
    TLinkedView LinkView(int parentView, const std::string& master, int linkTo);

    void DeleteMaster(const std::string& name);
    TTableDeleteKind TableDeleteKind(bool parentIsMaster, const std::string& table);
    // parent: the text of the node above (the master for a main table);
    // master: the master the node belongs to (a detail table leaves every
    // place of that master's tree).
    void DeleteTable(TTableDeleteKind kind, const std::string& table, const std::string& parent,
                     const std::string& master);
    void DeleteView(int viewID);
    void DeleteFilter(int filterID);

    // The delete confirmations.
    static std::string MasterQuestion(const std::string& name);
    static std::string TableQuestion(const std::string& name);
    static std::string ViewQuestion(const std::string& text);
    static std::string FilterQuestion(const std::string& text);

private:
    core::Tdm& m_dm;
};

} // namespace orv::config::tables
