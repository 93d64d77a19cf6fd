// The object properties window's data: loading the object, its lists,
// tables and name spaces into the controls, and applying the changes.
#include "objects/explorer/TfmObjectProperty.h"

#include "objects/GroupCache.h"
#include "objects/KsEdits.h"
#include "objects/explorer/TfmExplorer.h"

#include "core/CloseGuard.h"
#include "core/ColumnLength.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/ScopedFlag.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Label.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <algorithm>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

std::string Str(db::TIBSQL& q, const char* name) { return q.FieldByName(name).AsString(); }
int Int(db::TIBSQL& q, const char* name) { return q.FieldByName(name).AsInteger(); }

// A table's test flags show as the session's image for them, selected or not.
void ShowTableFlags(TTreeNode& node, int flags)
{
    // The same image serves for the node selected and unselected.
    const int image = core::Tdm::ObjectImageIndex(flags);
    node.SetImageIndex(image);
    node.SetSelectedIndex(image);
}

} // namespace

// ------------------------------------------------------------------ loading

void TfmObjectProperty::LoadObject(int id)
{
    // m_loading stays set until the method leaves, even by an exception, through Done's
    // destructor; MasterChanged ignores the combo changes made meanwhile.
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    core::Tdm& s = *core::dm;
    const std::string lang = std::to_string(s.Lang().ID());
    pcMain->SetActivePage(tsCommon);
    m_id = id;
    edHardCode->SetText(std::to_string(id));
    db::TIBSQL& q = *s.qeRead;
    core::LimitToColumn(*edCaption, q, "KSN$TRANSLATE", "TITLE");
    std::string groupMaster;
    {
        core::CloseGuard guard{q};
        // One row gives the object's parent, folder flag, last user and date, link, group master,
        // and its own and its link's titles in the session language.
        q.SetSQL("select O.GID, O.FG, O.UsName, O.UsDate, O.LinkTo,(select GROUP_MASTER from KSN$GROUP where "
                 "ID=O.ID) GROUP_MASTER,(select TITLE from KSN$TRANSLATE where ObjID=O.ID and LangID=" +
                 lang + " ) TITLE,(select TITLE from KSN$TRANSLATE where ObjID=O.LinkTo and LangID=" + lang +
                 " ) LinkTitle from KSN$OBJ O where O.ID = :ID");
        q.ParamByName("ID").SetAsInteger(id);
        q.ExecQuery();
        if (q.Eof())
            throw base::Exception("Cannot open. Object " + std::to_string(id) + " not found.");
        m_title = Str(q, "TITLE");
        edCaption->SetText(m_title);
        edModifiedBy->SetText(Str(q, "USNAME"));
        edLastChange->SetText(base::DateTimeToStr(q.FieldByName("USDATE").AsDateTime()));
        m_linkTo = Int(q, "LINKTO");
        // A link shows as "id,title"; for example, 57 with its title shows "57,<title>". Without a
        // link, only the title column is shown.
        edLinkTo->SetText(m_linkTo != 0 ? std::to_string(m_linkTo) + "," + Str(q, "LINKTITLE") : Str(q, "LINKTITLE"));
        m_isFolder = Int(q, "FG") == 1;
        m_parent = Int(q, "GID");
        groupMaster = Str(q, "GROUP_MASTER");
    }
    // A folder's settings are its own group's; an object's are its parent's.
    m_group = m_isFolder ? id : m_parent;
    // Account groups take their ledger from the Account row. Their date-range tab shows only with
    // a ledger, and their master and display flags are locked. Other objects allow the tables tab
    // and the flags for folders only.
    if (groupMaster == "ACCOUNT") {
        core::CloseGuard guard{q};
        q.SetSQL("select RID from Account where ID=" + std::to_string(id));
        q.ExecQuery();
        m_ledger = q.Eof() ? 0 : q.Fields(0).AsInteger();
        DateRange.Sheet->SetTabVisible(m_ledger != 0);
        cbMaster->SetEnabled(false);
        for (TCheckBox* c : {cbShowDate, cbShowNumber, cbDateFilter, cbTranslate, cbShowNames})
            c->SetEnabled(false);
    } else {
        m_ledger = 0;
        DateRange.Sheet->SetTabVisible(false);
        tsTables->SetTabVisible(m_isFolder);
        cbMaster->SetEnabled(true);
        for (TCheckBox* c : {cbShowDate, cbShowNumber, cbDateFilter, cbTranslate, cbShowNames})
            c->SetEnabled(m_isFolder);
    }
    tsTranslate->SetTabVisible(true);
    Names.Sheet->SetTabVisible(true);
    {
        core::CloseGuard guard{q};
        q.SetSQL("select G.Flags, G.ViewID, G.VarSpace, G.NameSpace, G.StyleID, V.MasterName from KSN$GETOBJVIEW(" +
                 std::to_string(id) + ") N left outer join KSN$GROUP G on G.ID=" + std::to_string(m_group) +
                 " left outer join KSN$TABLEVIEW V on N.ViewID=V.ViewID");
        q.ExecQuery();
        // With no row, the view settings keep the values they had.
        if (!q.Eof()) {
            m_flags = Int(q, "FLAGS");
            m_viewID = Int(q, "VIEWID");
            m_varSpace = Int(q, "VARSPACE");
            m_nameSpace = Int(q, "NAMESPACE");
            m_styleID = Int(q, "STYLEID");
            m_master = Str(q, "MASTERNAME");
        }
    }
    // Without a variable space the variables grid is read-only, and a label says why.
    lbNoVariables->SetVisible(m_varSpace == 0);
    Variables.Grid->SetReadOnly(m_varSpace == 0);
    cbShowDate->SetChecked(m_flags & gf::ShowDate);
    cbShowNumber->SetChecked(m_flags & gf::ShowNumber);
    cbDateFilter->SetChecked(m_flags & gf::DateFilter);
    cbTranslate->SetChecked(m_flags & gf::TranslateItems);
    cbShowNames->SetChecked(m_flags & gf::ShowNames);
    // Names can be edited only with no master or the OBJ master. The caption is read-only for a
    // non-folder object of a master table.
    m_namesEditable = m_master.empty() || m_master == "OBJ";
    edCaption->SetReadOnly(!m_isFolder && !m_master.empty());
    // The master stays changeable only for an unlinked folder that holds no non-folder objects.
    if (cbMaster->Enabled()) {
        bool enabled = m_isFolder && m_linkTo == 0;
        if (enabled) {
            core::CloseGuard guard{q};
            q.SetSQL("select ID from ksn$obj where FG=0 and GID=" + std::to_string(m_group));
            q.ExecQuery();
            enabled = q.Eof();
        }
        cbMaster->SetEnabled(enabled);
    }
    {
        core::CloseGuard guard{q};
        q.SetSQL("select Name, TITLE from KSN$TableMaster order by Name");
        q.ExecQuery();
        cbMaster->Items()->Clear();
        int selected = -1;
        // Each item is "name,title", or just the name without a title. The stored master's
        // position is selected, and -1 is used when it is not listed.
        for (; !q.Eof(); q.Next()) {
            const std::string name = Str(q, "NAME"), title = Str(q, "TITLE");
            if (name == m_master)
                selected = cbMaster->Items()->Count();
            cbMaster->Items()->Add(title.empty() ? name : name + "," + title);
        }
        cbMaster->SetItemIndex(selected);
    }
    FillLists();
    // The kind list is usable only for folders, and the style list follows the kind list.
    cbKind->SetEnabled(cbKind->Enabled() && m_isFolder);
    cbStyle->SetEnabled(cbKind->Enabled());
    tsSecurity->SetTabVisible(m_isFolder);
    for (TCheckBox* c : {cbShowNumber, cbShowNames, cbShowDate})
        if (!m_namesEditable)
            c->SetEnabled(false);
    FillNameSpaces();
    // These snapshots let CommonChange tell a list the user moved from one that merely could not
    // show the stored id.
    m_shownViewID = SelectedView();
    m_shownStyleID = SelectedStyle();
    SetCaption(edCaption->Text() + " - " + m_firstCaption);
    // Apply stays off until something changes.
    btApply->SetEnabled(false);
}

void TfmObjectProperty::FillLists()
{
    core::Tdm& s = *core::dm;
    const std::string text = cbMaster->Text();
    // The master is the combo text before its first comma, so "name,title" gives "name"; text with
    // no comma is used whole.
    const std::string master = text.substr(0, text.find(','));
    cbKind->Items()->Clear();
    cbStyle->Items()->Clear();
    m_kindIDs.clear();
    m_styleIDs.clear();
    // With no master there are no kinds or styles, and BuildTableTree only clears the tree.
    if (master.empty()) {
        cbKind->SetEnabled(false);
        cbStyle->SetEnabled(false);
        BuildTableTree();
        return;
    }
    // An "(Empty)" kind with id 0 is offered when the master can change or the object is linked;
    // choosing it clears the view.
    if (cbMaster->Enabled() || m_linkTo != 0) {
        cbKind->Items()->Add("(Empty)");
        m_kindIDs.push_back(0);
    }
    db::TIBSQL& q = *s.qeRead;
    {
        core::CloseGuard guard{q};
        // Only top-level views (ParentView=0) of the master are listed, ordered by title.
        // m_kindIDs stays index-parallel to the kind items.
        q.SetSQL("select V.ViewID,(select TITLE from KSN$TRANSLATE_SYS where ID=V.ViewID and LangID=" +
                 std::to_string(s.Lang().ID()) +
                 ") TITLE from KSN$TABLEVIEW V where V.MasterName=:MasterName and V.ParentView=0 order by 2");
        q.ParamByName("MasterName").SetAsString(master);
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            m_kindIDs.push_back(Int(q, "VIEWID"));
            cbKind->Items()->Add(Str(q, "TITLE"));
        }
    }
    // The style list always starts with a blank entry, id 0.
    cbStyle->Items()->Add("");
    m_styleIDs.push_back(0);
    core::TNameIdList styles;
    s.GetTableStyles(master, styles);
    for (const auto& [name, sid] : styles) {
        cbStyle->Items()->Add(name);
        m_styleIDs.push_back(sid);
    }
    cbKind->SetEnabled(true);
    cbStyle->SetEnabled(true);
    // The stored view and style are selected by position, or -1 when absent.
    const auto kind = std::find(m_kindIDs.begin(), m_kindIDs.end(), m_viewID);
    cbKind->SetItemIndex(kind == m_kindIDs.end() ? -1 : static_cast<int>(kind - m_kindIDs.begin()));
    const auto style = std::find(m_styleIDs.begin(), m_styleIDs.end(), m_styleID);
    cbStyle->SetItemIndex(style == m_styleIDs.end() ? -1 : static_cast<int>(style - m_styleIDs.begin()));
    BuildTableTree();
}

void TfmObjectProperty::MasterChanged()
{
    if (m_loading)
        return;
    FillLists();
    // Two or more kinds select the second one, a single kind selects it, and none selects -1. With
    // "(Empty)" first and three views, index 1 is the first view.
    cbKind->SetItemIndex(cbKind->Items()->Count() >= 2 ? 1 : (cbKind->Items()->Count() == 1 ? 0 : -1));
}

void TfmObjectProperty::BuildTableTree()
{
    tvTables->Items().Clear();
    btTransactions->SetEnabled(false);
    btRepository->SetEnabled(false);
    const std::string text = cbMaster->Text();
    const std::string master = text.substr(0, text.find(','));
    // Only the first row of the master's table becomes the root.
    if (master.empty())
        return;
    db::TIBSQL& q = *core::dm->qeRead;
    TTreeNode* root = nullptr;
    {
        core::CloseGuard guard{q};
        q.SetSQL("select M.TABLENAME, (select P.FLAGS from KSN$TABLETEST(M.TABLENAME) P) as FLAGS from "
                 "KSN$TABLEMASTER M where M.NAME=:MasterName and M.TableName<>''");
        q.ParamByName("MasterName").SetAsString(master);
        q.ExecQuery();
        if (q.Eof())
            return;
        root = tvTables->Items().AddChild(nullptr, Str(q, "TABLENAME"));
        ShowTableFlags(*root, Int(q, "FLAGS"));
        // HasChildren lets the root expand before its children are loaded; ExpandTable fills them.
        root->SetHasChildren(true);
    }
    root->Expand();
}

void TfmObjectProperty::ExpandTable(TTreeNode* node)
{
    // Children are reloaded on every expansion, and each child is marked expandable whether or not
    // it has tables under it.
    node->DeleteChildren();
    db::TIBSQL& q = *core::dm->qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select TABLENAME, (select P.FLAGS from KSN$TABLETEST(KSN$TABLETREE.TABLENAME) P ) as FLAGS from "
             "KSN$TABLETREE where ParentName=:ParentName order by TABLENAME");
    q.ParamByName("ParentName").SetAsString(node->Text());
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        TTreeNode* child = tvTables->Items().AddChild(node, Str(q, "TABLENAME"));
        ShowTableFlags(*child, Int(q, "FLAGS"));
        child->SetHasChildren(true);
    }
}

void TfmObjectProperty::FillNameSpaces()
{
    cbNameSpace->Items()->Clear();
    m_nameSpaceIDs.clear();
    cbNameSpace->Items()->Add("Local Group Name");
    // The group's own name space, made with the group and named by its id;
    // not the one the group uses now, which may be a top-level one.
    int local = m_nameSpace;
    db::TIBSQL& q = *core::dm->qeRead;
    {
        core::CloseGuard guard{q};
        q.SetSQL("select ID from KSN$ObjNameGroup where GID=:ID and GID<>0");
        q.ParamByName("ID").SetAsInteger(m_group);
        q.ExecQuery();
        // The group's own name space, when it exists, replaces m_nameSpace as the id behind entry
        // 0.
        if (!q.Eof())
            local = q.Fields(0).AsInteger();
    }
    m_nameSpaceIDs.push_back(local);
    {
        core::CloseGuard guard{q};
        q.SetSQL("select ID, Name from KSN$ObjNameGroup where GID=0 and ID<>0 order by Name");
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            m_nameSpaceIDs.push_back(Int(q, "ID"));
            cbNameSpace->Items()->Add(Str(q, "NAME"));
        }
    }
    // Top-level spaces are searched from index 1. A group using one selects it, and anything else
    // selects the local entry 0; with duplicate ids the last match wins.
    int selected = 0;
    for (size_t i = 1; i < m_nameSpaceIDs.size(); ++i)
        if (m_nameSpaceIDs[i] == m_nameSpace)
            selected = static_cast<int>(i);
    cbNameSpace->SetItemIndex(selected);
    // Choosing a name space makes sense only when names are shown.
    cbNameSpace->SetEnabled(cbShowNames->Checked() && cbShowNames->Enabled());
}

int TfmObjectProperty::SelectedNameSpace() const
{
    const int i = cbNameSpace->ItemIndex();
    // With no valid selection, the stored name space is kept.
    return i >= 0 && i < static_cast<int>(m_nameSpaceIDs.size()) ? m_nameSpaceIDs[static_cast<size_t>(i)]
                                                                : m_nameSpace;
}

namespace {

int SelectedID(const TComboBox& list, const std::vector<int>& ids)
{
    const int i = list.ItemIndex();
    // With no valid selection, the id is 0, meaning none.
    return i >= 0 && i < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(i)] : 0;
}

} // namespace

int TfmObjectProperty::SelectedView() const { return SelectedID(*cbKind, m_kindIDs); }

int TfmObjectProperty::SelectedStyle() const { return SelectedID(*cbStyle, m_styleIDs); }

int32_t TfmObjectProperty::CheckedFlags() const
{
    return (cbShowDate->Checked() ? gf::ShowDate : 0) | (cbShowNumber->Checked() ? gf::ShowNumber : 0) |
           (cbDateFilter->Checked() ? gf::DateFilter : 0) | (cbTranslate->Checked() ? gf::TranslateItems : 0) |
           (cbShowNames->Checked() ? gf::ShowNames : 0);
}

// ------------------------------------------------------------------ applying

TfmObjectProperty::TCommonChange TfmObjectProperty::CommonChange() const
{
    TCommonChange c;
    c.ListView = SelectedView();
    const int listStyle = SelectedStyle();
    // A list's value counts only if it differs from what the list showed after loading or
    // applying. For example, stored view 15 missing from the list shows as 0, so an untouched list
    // still gives 15.
    c.ViewID = c.ListView != m_shownViewID ? c.ListView : m_viewID;
    c.StyleID = listStyle != m_shownStyleID ? listStyle : m_styleID;
    c.NameSpace = SelectedNameSpace();
    const int32_t all = gf::ShowDate | gf::ShowNumber | gf::DateFilter | gf::TranslateItems | gf::ShowNames;
    const int32_t checked = CheckedFlags();
    // Only the bits the user changed are written; the others stay as read.
    const int32_t changed = (checked ^ m_flags) & all;
    // For example, stored flags of ShowDate plus an unlisted bit, with only ShowDate unchecked,
    // give changed = ShowDate, and the unlisted bit is kept.
    c.Flags = (m_flags & ~changed) | (checked & changed);
    // The group row is written only when a view, style, name space or flag actually differs.
    c.Group = c.ViewID != m_viewID || c.StyleID != m_styleID || c.NameSpace != m_nameSpace || changed != 0;
    c.TitleText = edCaption->Text();
    c.Title = c.TitleText != m_title;
    return c;
}

void TfmObjectProperty::WriteCommon(db::TIBSQL& w, const TCommonChange& c)
{
    if (c.Group) {
        w.SetSQL("update KSN$GROUP set ViewID=:ViewID, StyleID=:StyleID, Flags=:Flags, NameSpace=:NameSpace "
                 "where ID=:ID");
        // A view or style id of 0 is stored as null.
        if (c.ViewID != 0)
            w.ParamByName("ViewID").SetAsInteger(c.ViewID);
        else
            w.ParamByName("ViewID").Clear();
        if (c.StyleID != 0)
            w.ParamByName("StyleID").SetAsInteger(c.StyleID);
        else
            w.ParamByName("StyleID").Clear();
        w.ParamByName("Flags").SetAsInteger(c.Flags);
        w.ParamByName("NameSpace").SetAsInteger(c.NameSpace);
        w.ParamByName("ID").SetAsInteger(m_group);
        w.ExecQuery();
    }
    if (c.Title) {
        // The title goes through the translate procedure for the session language only.
        w.SetSQL("execute procedure ksn$update_translate( :ID, :LANG, :Title);");
        w.ParamByName("ID").SetAsInteger(m_id);
        w.ParamByName("LANG").SetAsInteger(core::dm->Lang().ID());
        w.ParamByName("Title").SetAsString(c.TitleText);
        w.ExecQuery();
    }
}

void TfmObjectProperty::CommonWritten(const TCommonChange& c)
{
    // What is stored becomes the window's state before anything that can
    // fail runs: a failing refresh must not leave it to be written again.
    if (c.Group) {
        m_flags = c.Flags;
        // The master is written only in the window state here; WriteCommon does not store it.
        const std::string text = cbMaster->Text();
        m_master = text.substr(0, text.find(','));
        m_viewID = c.ViewID;
        m_styleID = c.StyleID;
        m_nameSpace = c.NameSpace;
    }
    if (c.Title)
        m_title = c.TitleText;
    m_shownViewID = SelectedView();
    m_shownStyleID = SelectedStyle();
    btApply->SetEnabled(false);
    if (c.Group)
        RefreshGroupInfo(m_group);
    if (c.Title)
        ObjectChanged(m_id);
    // When no kind is chosen and the master is changeable, the master is cleared without
    // triggering MasterChanged. The lists are rebuilt empty and the shown ids are taken again.
    if (c.ListView == 0 && cbMaster->Enabled()) {
        {
            const base::TScopedFlag loading(m_loading);
            cbMaster->SetItemIndex(-1);
        }
        FillLists();
        m_shownViewID = SelectedView();
        m_shownStyleID = SelectedStyle();
    }
}

void TfmObjectProperty::Apply()
{
    core::Tdm& s = *core::dm;
    const TCommonChange change = CommonChange();
    // The writes run in a write transaction only when something changed. CommonWritten runs in
    // every case, which also turns Apply off.
    if (change.Group || change.Title)
        core::InWriteTransaction(*s.trWrite, [&] { WriteCommon(*s.qeWrite, change); });
    CommonWritten(change);
}

} // namespace orv::objects
