#pragma once

#include "objects/GroupCache.h"

namespace orv::objects {

// The tree loader of ordinary folders: sub-folders by title, created,
// renamed and deleted through input boxes.
class TGridTreeLoader : public TTreeLoader
{
public:
    void UpdateMenu(platform::ui::TForm* explorer, bool hasNode, const TGroupInfo& info) override;
    void PrepareChildQuery(platform::db::TIBSQL& sql, int parentID, int ledgerID,
                           platform::base::TDateTime date) override;
    void GetNodeText(platform::db::TIBSQL& sql, std::string& text, int id) override;
    int InsertNode(int ledgerID, platform::ui::TForm* explorer, platform::base::TDateTime date,
                   TGroupInfo& parent, std::string& text) override;
    bool EditNode(platform::ui::TForm* explorer, const TGroupInfo& info, TfrGroupFrame* frame,
                  std::string& text) override;
    bool DeleteNode(int& parentID, int id) override;
};

} // namespace orv::objects
