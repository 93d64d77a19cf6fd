/*
 * Builds the pieces the ledger list windows share: a data set and its data source, both owned by
 * the given owner, and popup menu items described in plain text.
 */
#include "accounting/LedgerList.h"

#include "core/Tdm.h"
#include "platform/data/DataSource.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"

namespace orv::accounting {

using namespace orv::platform;

data::TIBDataSet* NewLedgerList(component::TComponent* owner, db::TIBTransaction* tr, data::TDataSource*& source,
                                std::function<void()> rowChanged)
{
    auto* tb = new data::TIBDataSet(owner);
    tb->SetName("tb");
    // Without a session module the data set gets no database here.
    if (core::dm)
        tb->SetDatabase(core::dm->DB.get());
    tb->SetTransaction(tr);
    source = new data::TDataSource(owner);
    source->SetName("DataSource1");
    source->SetDataSet(tb);
    // The callback is moved into the handler and runs on every data change of the source.
    source->OnDataChange = [rowChanged = std::move(rowChanged)](data::TDataSource*, data::TField*) { rowChanged(); };
    return tb;
}

ui::TMenuItem* NewListCommand(component::TComponent* owner, ui::TPopupMenu* menu, ui::TMenuItem* parent,
                              const char* name, const char* caption, const char* key, std::function<void()> click)
{
    // An empty key gives shortcut 0, and a null click becomes a handler that does nothing, so
    // every item has a click handler.
    return ui::NewMenuItem(owner, parent ? parent : menu->Items(), name, caption, *key ? ui::TextToShortCut(key) : 0,
                           click ? std::move(click) : [] {});
}

} // namespace orv::accounting
