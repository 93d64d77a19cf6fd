#pragma once
// What the ledger's list windows (transactions, account detail) share: the
// list's data set on its reading transaction, and their popup commands.

#include "platform/ui/Menus.h"

#include <functional>
#include <string>

namespace orv::platform::db {
class TIBTransaction;
}
namespace orv::platform::data {
class TIBDataSet;
class TDataSource;
}

namespace orv::accounting {

// The list "tb" on tr over the session database, and its source
// "DataSource1", which calls rowChanged as the current row changes.
platform::data::TIBDataSet* NewLedgerList(platform::component::TComponent* owner, platform::db::TIBTransaction* tr,
                                          platform::data::TDataSource*& source, std::function<void()> rowChanged);

// A command under parent, or at the top of menu; key as text ("Enter"),
// "" for none; an empty click does nothing.
platform::ui::TMenuItem* NewListCommand(platform::component::TComponent* owner, platform::ui::TPopupMenu* menu,
                                        platform::ui::TMenuItem* parent, const char* name, const char* caption,
                                        const char* key, std::function<void()> click);

} // namespace orv::accounting
