/*
 * Adapts the generic tree loader to the chart of accounts: the child query lists a parent's
 * entries with their account names in the explorer's ledger, and node text is "name,title".
 * Creating and editing go through the dialog callbacks kept by SetAccountPropDialog; while a
 * callback is empty, InsertNode returns 0 and EditNode returns false. Deleting and moving go
 * through TAccountService on the main database in the user's language. The root account can be
 * neither edited nor deleted here.
 */
#include "accounting/TAccountTreeLoader.h"

#include "accounting/AccountService.h"
#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "objects/TfrGroupFrame.h"
#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

using namespace orv::platform;
using orv::objects::TGroupInfo;

namespace orv::accounting {

namespace {

// A function-local static, so the callbacks may be set before or after the first tree action.
TAccountPropDialog& PropDialog()
{
    static TAccountPropDialog dialog;
    return dialog;
}

std::string Str(int v) { return std::to_string(v); }

} // namespace

void SetAccountPropDialog(TAccountPropDialog dialog)
{
    PropDialog() = std::move(dialog);
}

TAccountTreeLoader* AccountTreeLoaderInstance()
{
    static TAccountTreeLoader loader;
    return &loader;
}

void TAccountTreeLoader::UpdateMenu(ui::TForm* explorer, bool hasNode, const TGroupInfo& info)
{
    TTreeLoader::UpdateMenu(explorer, hasNode, info);
    // The base menu update runs even without an explorer window.
    if (!explorer)
        return;
    // The account items belong to the explorer; this loader only shows them.
    for (const char* name : {"imAccDetail", "imDebitTransactions", "imCreditTransactions", "imAccSeparator"})
        if (auto* item = dynamic_cast<ui::TMenuItem*>(explorer->FindComponent(name))) {
            item->SetEnabled(hasNode);
            item->SetVisible(hasNode);
        }
    // This method enables imShorcut when a node is selected and leaves it alone otherwise.
    if (hasNode)
        if (auto* item = dynamic_cast<ui::TMenuItem*>(explorer->FindComponent("imShorcut")))
            item->SetEnabled(true);
}

// The ledger is bound as RID, so only accounts of that ledger appear; TITLE comes from the
// translation in the current language, and the group columns come from the account's own object.
void TAccountTreeLoader::PrepareChildQuery(db::TIBSQL& sql, int parentID, int ledgerID, base::TDateTime)
{
    // A shortcut lists the account it points to.
    sql.SetSQL("select V.ID, A.NAME, G.GROUP_MASTER, G.Flags, G.ChildCount, O.RealID, (select TITLE from "
               "KSN$TRANSLATE where OBJID=V.ID and LANGID=" +
               Str(core::dm->Lang().ID()) +
               ") TITLE from KSN$OBJ V inner join Account A on A.ID=V.RealID and A.RID=:RID left outer join KSN$OBJ O "
               "on A.ID=O.ID left outer join KSN$GROUP G on O.RealID=G.ID where V.GID=(select RealID from ksn$obj "
               "where ID=:PARENT) order by A.NAME");
    sql.ParamByName("RID").SetAsInteger(ledgerID);
    sql.ParamByName("PARENT").SetAsInteger(parentID);
}

void TAccountTreeLoader::GetNodeText(db::TIBSQL& sql, std::string& text, int)
{
    text = sql.FieldByName("NAME").AsString() + "," + sql.FieldByName("TITLE").AsString();
}

// parent.ID is handed over by reference, so after a split it names the folder copy.
int TAccountTreeLoader::InsertNode(int ledgerID, ui::TForm*, base::TDateTime, TGroupInfo& parent, std::string& text)
{
    if (!PropDialog().New)
        return 0;
    return PropDialog().New(parent.ID, ledgerID, text);
}

bool TAccountTreeLoader::EditNode(ui::TForm*, const TGroupInfo& info, objects::TfrGroupFrame* frame,
                                  std::string& text)
{
    if (info.ID == core::dm->AccountRootId() || !PropDialog().Edit)
        return false;
    // The frame reloads only after a save.
    if (!PropDialog().Edit(info.ID, text))
        return false;
    if (frame)
        frame->RefreshData();
    return true;
}

bool TAccountTreeLoader::DeleteNode(int& parentID, int id)
{
    core::Tdm& s = *core::dm;
    if (id == s.AccountRootId())
        return false;
    std::string name, title;
    {
        db::TIBSQL& q = *s.qeRead;
        core::CloseGuard guard{q};
        // Any object filed under this account counts as a sub-account; the refusal is thrown
        // rather than returned.
        q.SetSQL("select ID from KSN$OBJ where GID=" + Str(id));
        q.ExecQuery();
        if (!q.Eof())
            throw base::Exception("Sub accounts Exists");
        q.Close();
        q.SetSQL("select A.NAME, " + s.ObjTitleSelect("A.ID", "TITLE") + " from ACCOUNT A where ID=" + Str(id));
        q.ExecQuery();
        // An id with no account row gives false before any question is asked.
        if (q.Eof())
            return false;
        name = q.FieldByName("NAME").AsString();
        title = q.FieldByName("TITLE").AsString();
    }
    if (ui::TDialogService::MessageDlg("Delete Account\n" + name + "," + title, ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return false;
    return TAccountService(*s.DB, s.Lang().ID()).Delete(id, parentID);
}

bool TAccountTreeLoader::MoveNode(int draggedID, int& targetID)
{
    core::Tdm& s = *core::dm;
    TAccountService(*s.DB, s.Lang().ID()).Move(draggedID, targetID);
    return true;
}

} // namespace orv::accounting
