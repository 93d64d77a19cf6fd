/*
 * Ordinary folders of the object tree. Children are listed by their title in the current language.
 * Sub-folders are added, renamed and removed through simple dialogs, and each write runs inside a
 * write transaction of the shared data module. Insert and edit store the title with
 * UpdateTranslation and hand it back through text, so the tree node shows it at once. Delete
 * refuses while any row still has the folder as its parent.
 */
#include "objects/TGridTreeLoader.h"

#include "objects/ExplorerWindow.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace orv::objects {

using namespace orv::platform;
using ui::TDialogService;

void TGridTreeLoader::UpdateMenu(ui::TForm* explorer, bool hasNode, const TGroupInfo& info)
{
    // The base menu is set up first; the Open item is then shown only when a node is selected and
    // the explorer implements IExplorerWindow.
    TTreeLoader::UpdateMenu(explorer, hasNode, info);
    if (IExplorerWindow* e = AsExplorer(explorer))
        e->ShowOpenItem(hasNode);
}

void TGridTreeLoader::PrepareChildQuery(db::TIBSQL& sql, int parentID, int, base::TDateTime)
{
    // The children of a shortcut folder are those of the folder it points to.
    // The root row is its own parent: it is never listed as its own child.
    sql.SetSQL("select O.ID, T.TITLE, G.GROUP_MASTER, G.Flags, G.ChildCount, O.RealID from KSN$OBJ V inner join "
               "KSN$OBJ O on O.GID = V.RealID left outer join KSN$GROUP G on O.RealID=G.ID left outer join KSN$OBJ "
               "O2 on O2.ID = O.RealID left outer join KSN$TRANSLATE T on O.ID=T.OBJID and T.LANGID=" +
               std::to_string(core::dm->Lang().ID()) +
               " where V.ID=:GID and O.FG = 1 and O.ID <> V.RealID order by T.Title");
    // Only the parent's ID is bound, so the ledger and date arguments do not change the list. The
    // language ID is written into the statement text, so the SQL is rebuilt on each call.
    sql.ParamByName("GID").SetAsInteger(parentID);
}

void TGridTreeLoader::GetNodeText(db::TIBSQL& sql, std::string& text, int)
{
    text = sql.FieldByName("TITLE").AsString();
}

int TGridTreeLoader::InsertNode(int, ui::TForm*, base::TDateTime, TGroupInfo& parent, std::string& text)
{
    std::string title;
    // Cancelling returns 0 and writes nothing. The object ID is drawn only after the user
    // confirms.
    if (!TDialogService::InputQuery("Add Sub Group", "Title", title))
        return 0;
    core::Tdm& s = *core::dm;
    const int id = s.NewObjectId();
    core::InWriteTransaction(*s.trWrite, [&] {
        // FG = 1 is the same marker the child query filters on, so the new row is listed as a
        // sub-folder of parent.
        s.qeWrite->SetSQL("insert into KSN$OBJ ( FG, ID, GID ) values ( 1, :ID, :GID )");
        s.qeWrite->ParamByName("ID").SetAsInteger(id);
        s.qeWrite->ParamByName("GID").SetAsInteger(parent.ID);
        s.qeWrite->ExecQuery();
        s.UpdateTranslation(id, title, -1);
    });
    text = title;
    return id;
}

bool TGridTreeLoader::EditNode(ui::TForm*, const TGroupInfo& info, TfrGroupFrame*, std::string& text)
{
    std::string title = text;
    // The dialog opens with the current title, so confirming without typing stores it unchanged.
    if (!TDialogService::InputQuery("Edit Sub Group", "Title", title))
        return false;
    core::Tdm& s = *core::dm;
    core::InWriteTransaction(*s.trWrite, [&] {
        // A no-op update, so that the row's update triggers run.
        s.qeWrite->SetSQL("update KSN$OBJ set ID=ID where ID=" + std::to_string(info.ID));
        s.qeWrite->ExecQuery();
        s.UpdateTranslation(info.ID, title, -1);
    });
    text = title;
    return true;
}

bool TGridTreeLoader::DeleteNode(int&, int id)
{
    core::Tdm& s = *core::dm;
    std::string title;
    {
        db::TIBSQL& q = *s.qeRead;
        core::CloseGuard guard{q};
        // Any row, folder or object, whose GID is this ID blocks the delete with an exception
        // before the user is asked.
        q.SetSQL("select ID from KSN$OBJ where GID=" + std::to_string(id));
        q.ExecQuery();
        if (!q.Eof())
            throw base::Exception("Sub Groups or Objects Exists");
        q.Close();
        q.SetSQL("select TITLE from KSN$TRANSLATE where ObjID=" + std::to_string(id) +
                 " and LANGID=" + std::to_string(s.Lang().ID()));
        q.ExecQuery();
        // With no translation in the current language, the title stays empty and the prompt shows
        // only the heading.
        if (!q.Eof())
            title = q.Fields(0).AsString();
        q.Close();
    }
    if (TDialogService::MessageDlg("Delete Group\r\n" + title, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    core::InWriteTransaction(*s.trWrite, [&] {
        // The row is deleted only after the user answers Yes.
        s.qeWrite->SetSQL("delete from KSN$OBJ where ID=" + std::to_string(id));
        s.qeWrite->ExecQuery();
    });
    return true;
}

} // namespace orv::objects
