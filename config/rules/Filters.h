#pragma once

// Filters without their windows: a filter's row with its title and visual
// class (the filter dialog), and its items with their stored default values
// for a chosen group link and user (the filter pane).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::platform::db {
class TIBTransaction;
}
namespace orv::platform::data {
class TIBDataSet;
}
namespace orv::core {
class Tdm;
}

namespace orv::config::rules {

// FLAGS bits of a filter item.
constexpr int FilterItemDropDown = 1;
constexpr int FilterItemPerUser = 2;
constexpr int FilterItemReadOnly = 4;
constexpr int FilterItemRequired = 8;

// Stored values are kept in pieces of the variable store's 40 characters;
// the pane reads back this many.
constexpr int FilterValuePieces = 8;
constexpr int FilterValuePieceLength = 40;
constexpr int FilterValueMaxLength = FilterValuePieces * FilterValuePieceLength;

// The shown name of a type code ("C" "String" ...), and the code of a typed
// name ("NUMERIC", "DATETIME", "OBJECT" in any case, else "C").
std::string FilterTypeName(const std::string& code);
std::string FilterTypeCode(const std::string& name);

struct TFilterDef
{
    int ID = -1; // -1 before a new filter is saved
    std::string TableName; // "" for a shared filter
    std::string Title;
    std::string ClassName;
};

TFilterDef LoadFilter(core::Tdm& session, int filterId);
// Creates (ID -1) or updates the filter and its title and class in the
// current language on the session's write transaction; saveOthers writes
// the other languages' titles in the same transaction. Returns the id.
int SaveFilter(core::Tdm& session, const TFilterDef& filter, const std::function<void(int id)>& saveOthers = {});

// Writes one stored value of a filter item in pieces; an empty text with
// object 0 removes it.
void StoreFilterValue(core::Tdm& session, platform::db::TIBTransaction& tr, int ownerId, int keyId,
                      const std::string& varName, const std::string& type, int objId, const std::string& text);

using TChoiceList = std::vector<std::pair<std::string, int>>;

class TFilterItems
{
public:
    explicit TFilterItems(core::Tdm& session);
    ~TFilterItems();
    TFilterItems(const TFilterItems&) = delete;
    TFilterItems& operator=(const TFilterItems&) = delete;

    // Reads the filter, its group links and the users, and opens the items
    // for the filter itself and all users. Returns the filter's title.
    std::string ShowFilter(int filterId);
    void HideFilter();

    int FilterID() const { return m_filterId; }
    const std::string& TableName() const { return m_tableName; }
    // "(ObjID)ObjTitle\GroupTitle\ViewTitle" with the link's id; the first
    // entry is the blank one (the filter itself).
    const TChoiceList& GroupLinks() const { return m_links; }
    // The blank entry (all users, 0) first, then the users by name.
    const TChoiceList& Users() const { return m_users; }
    // The values shown and written belong to this link (0: the filter) and
    // this user (0: all users); changing either reopens the items.
    void SetOwner(int linkId);
    void SetUser(int userId);
    int ValueOwner() const { return m_linkId ? m_linkId : m_filterId; }
    int ValueUser() const { return m_userId; }

    platform::data::TIBDataSet& Items() { return *m_items; }
    platform::db::TIBTransaction& Transaction() { return *m_transaction; }
    // Field names offered for an item: the filter table's, none for a shared filter.
    std::vector<std::string> FieldNames() const;

    // The item's limit group; 0 clears it.
    void PickLimitGroup(int id);
    // The stored object of an "O" item.
    void PickValueObject(int id);

private:
    void OpenItems();
    void Setup();
    std::string ObjectTitle(int id);

    core::Tdm& m_session;
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    std::unique_ptr<platform::data::TIBDataSet> m_items;
    int m_filterId = 0;
    std::string m_tableName;
    int m_linkId = 0;
    int m_userId = 0;
    TChoiceList m_links;
    TChoiceList m_users;
    std::string m_oldFieldName;
    std::string m_editSource; // the source name when the row went into edit
};

} // namespace orv::config::rules
