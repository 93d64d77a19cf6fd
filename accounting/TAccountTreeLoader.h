#pragma once

// The explorer's loader of the chart of accounts: child accounts of the
// explorer's ledger by name, and the account items of the tree menu.

#include "objects/GroupCache.h"

#include <functional>
#include <string>

namespace orv::accounting {

// The account properties dialog as the tree uses it. New: creates an account
// under parentId in the ledger and gives the node text; returns the new
// account, 0 when cancelled; parentId becomes the account that now stands
// where the parent stood (the folder copy after a split of a leaf account).
// Edit: true when saved, with the node text.
struct TAccountPropDialog
{
    std::function<int(int& parentId, int ledgerId, std::string& text)> New;
    std::function<bool(int accountId, std::string& text)> Edit;
};
// Filled by the account properties dialog when it is there; until then the
// tree cannot create or edit accounts.
void SetAccountPropDialog(TAccountPropDialog dialog);

class TAccountTreeLoader : public objects::TTreeLoader
{
public:
    void UpdateMenu(platform::ui::TForm* explorer, bool hasNode, const objects::TGroupInfo& info) override;
    void PrepareChildQuery(platform::db::TIBSQL& sql, int parentID, int ledgerID,
                           platform::base::TDateTime date) override;
    void GetNodeText(platform::db::TIBSQL& sql, std::string& text, int id) override;
    int InsertNode(int ledgerID, platform::ui::TForm* explorer, platform::base::TDateTime date,
                   objects::TGroupInfo& parent, std::string& text) override;
    bool EditNode(platform::ui::TForm* explorer, const objects::TGroupInfo& info, objects::TfrGroupFrame* frame,
                  std::string& text) override;
    // Refuses an account with sub-accounts ("Sub accounts Exists") and asks
    // first. The only sub-account of an account folds back into its parent's
    // place; parentID then names it. False when nothing was deleted.
    bool DeleteNode(int& parentID, int id) override;
    // An account moves below another account of its ledger or a folder of
    // the chart (TAccountService::Move).
    bool MoveNode(int draggedID, int& targetID) override;
};

// The loader registered with the object layer.
TAccountTreeLoader* AccountTreeLoaderInstance();

} // namespace orv::accounting
