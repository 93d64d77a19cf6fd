/*
 * Implements the table assistant window and the free helpers it uses to list visible tables, list
 * a table's fields and read or write its stored setting. The constructor builds the combo box, the
 * multi-select field list and one popup menu shared by the window and both controls. It then
 * places the window, fills the tables and applies the stored placement and stay-on-top. Choosing a
 * table refills the field list, and Refresh refills both lists while keeping the chosen table by
 * name. One instance is held in a file-level pointer, which ShowTableAssistant fills on demand and
 * the destructor clears.
 */
#include "config/rules/TableAssistant.h"

#include "config/rules/ConfigControls.h"
#include "config/rules/TfrConfigTable.h"
#include "core/CloseGuard.h"
#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/Strings.h"
#include "platform/db/IBSQL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"

using namespace orv::platform;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;

namespace orv::config::rules {

ORV_IMPLEMENT_CLASS(TfmTableAssistant, core::TfmT2Def)

void TfmTableAssistant::DeclareProperties(component::TPropertyTable<TfmTableAssistant>&) {}

namespace {

// The single assistant ShowTableAssistant hands out; null until first shown and again after the
// window is deleted.
TfmTableAssistant* g_assistant = nullptr;
// Shift is combined with Return for the Open Editor shortcut (Shift+Enter); F5 is Refresh.
constexpr int VK_RETURN = 0x0D, VK_F5 = 0x74, scShift = 0x2000;

} // namespace

// Names are trimmed and come back sorted by the query; hidden tables are left out.
std::vector<std::string> VisibleTables(core::Tdm& session)
{
    std::vector<std::string> names;
    platform::db::TIBSQL& q = *session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select TABLENAME from ksn$table where HIDE_TABLE=0 order by TABLENAME");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        names.push_back(platform::base::Trim(q.Fields(0).AsString()));
    return names;
}

// An empty list, not an error, for a table the session's table set does not know.
std::vector<std::string> TableFieldNames(core::Tdm& session, const std::string& tableName)
{
    std::vector<std::string> names;
    core::TTableConf* t = session.TableSet().FindTable(tableName);
    if (!t)
        return names;
    for (int i = 0, n = t->FieldCount(); i < n; ++i)
        names.push_back(t->GetField(i)->Name);
    return names;
}

// The loop leaves pos on the fifth backslash, stepping past only the first four. Fewer than five
// means there is no sixth field, and the whole text is the placement. For "a\b\c\d\e\1" the fifth
// backslash is at index 9, so Placement is "a\b\c\d\e" and the sixth field is "1". A sixth field
// of "0" gives HasStayOnTop true and StayOnTop false; an empty one leaves HasStayOnTop false.
TAssistantSetting ParseAssistantSetting(const std::string& text)
{
    TAssistantSetting s;
    size_t pos = 0;
    for (int i = 0; i < 5 && pos != std::string::npos; ++i) {
        pos = text.find('\\', pos);
        if (pos != std::string::npos && i < 4)
            ++pos;
    }
    if (pos == std::string::npos) {
        s.Placement = text;
        return s;
    }
    s.Placement = text.substr(0, pos);
    const std::string sixth = platform::base::Trim(text.substr(pos + 1));
    s.HasStayOnTop = !sixth.empty();
    s.StayOnTop = s.HasStayOnTop && sixth != "0";
    return s;
}

// The inverse of ParseAssistantSetting when the placement holds exactly four backslashes.
std::string FormatAssistantSetting(const std::string& placement, bool stayOnTop)
{
    return placement + "\\" + (stayOnTop ? "1" : "0");
}

std::optional<repository::designer::TKsTableFieldsDragObject>
FieldsDragObject(const std::string& tableName, const std::vector<std::string>& selected)
{
    if (tableName.empty() || selected.empty())
        return std::nullopt;
    return repository::designer::TKsTableFieldsDragObject{tableName, selected};
}

TfmTableAssistant::TfmTableAssistant(TComponent* owner) : core::TfmT2Def(owner)
{
    SetCaption("Table Assistant");
    SetBounds(0, 0, 220, 360);
    SetBorderStyle(bsSizeToolWin);
    cbTable = Place<TComboBox>(this, this, "cbTable", 4, 4, 212, 21);
    cbTable->SetStyle(csDropDownList);
    cbTable->OnChange.Set([this](TObject*) { cbTableChange(); });
    liFields = Place<TListBox>(this, this, "liFields", 4, 30, 212, 326);
    liFields->SetMultiSelect(true);
    liFields->SetDragItems(true);
    ppMain = new TPopupMenu(this);
    imRefresh = new TMenuItem(this);
    imRefresh->SetCaption("Refresh");
    imRefresh->SetShortCut(VK_F5);
    imRefresh->OnClick.Set([this](TObject*) { FillTables(); });
    imStayOnTop = new TMenuItem(this);
    imStayOnTop->SetCaption("Stay on Top");
    imStayOnTop->OnClick.Set([this](TObject*) { imStayOnTopClick(); });
    auto* line = new TMenuItem(this);
    line->SetCaption("-");
    imOpenEditor = new TMenuItem(this);
    imOpenEditor->SetCaption("Open Editor");
    imOpenEditor->SetShortCut(scShift | VK_RETURN);
    imOpenEditor->SetEnabled(false);
    imOpenEditor->OnClick.Set([this](TObject*) { imOpenEditorClick(); });
    for (TMenuItem* i : {imRefresh, imStayOnTop, line, imOpenEditor})
        ppMain->Items()->Add(i);
    SetPopupMenu(ppMain);
    liFields->SetPopupMenu(ppMain);
    cbTable->SetPopupMenu(ppMain);

    // Fixed margins around the controls, 220-212=8 and 360-326=34, which Resized keeps as the
    // window changes size.
    m_gapWidth = Width() - cbTable->Width();
    m_gapHeight = Height() - liFields->Height();
    // Until the user places it: at the right under the main window, whose
    // menu and window tabs a tool window kept above it would hide.
    if (TCustomForm* main = Application().MainForm(); main && main != this) {
        const TRect strip = main->BoundsRect();
        SetBounds(std::max(0, strip.Right - Width()), strip.Bottom, Width(), Height());
    }
    // Tables are filled before the stored setting is applied, so a fresh window always opens with
    // a table list and an empty selection.
    FillTables();
    const TAssistantSetting s = ParseAssistantSetting(core::dm->DesignerRegistry().ReadString(SettingName));
    if (!s.Placement.empty() && core::FormsControl())
        core::FormsControl()->ApplyFormPlacement(this, s.Placement);
    // Without a stored sixth field, the menu item and form style keep their defaults.
    if (s.HasStayOnTop) {
        imStayOnTop->SetChecked(s.StayOnTop);
        SetFormStyle(s.StayOnTop ? fsStayOnTop : fsNormal);
    }
    // The placement made here is not the user's change, so DoClose writes nothing unless the user
    // moves the window or toggles Stay on Top afterwards.
    ClearPlacementChanged();
}

void TfmTableAssistant::Resized()
{
    core::TfmT2Def::Resized();
    // Covers a resize reaching this before the constructor has placed the controls.
    if (!cbTable || !liFields)
        return;
    // A window 300 wide gives controls 292 wide; 20 is the floor on small windows.
    cbTable->SetWidth(std::max(20, Width() - m_gapWidth));
    liFields->SetWidth(std::max(20, Width() - m_gapWidth));
    liFields->SetHeight(std::max(20, Height() - m_gapHeight));
}

void TfmTableAssistant::FillTables()
{
    // The choice is kept by text, so a table that is no longer visible leaves the combo with no
    // item selected.
    const std::string chosen = cbTable->Text();
    cbTable->Items()->Clear();
    liFields->Items()->Clear();
    for (const std::string& t : VisibleTables(*core::dm))
        cbTable->Items()->Add(t);
    const int index = chosen.empty() ? -1 : cbTable->Items()->List().IndexOf(chosen);
    cbTable->SetItemIndex(index);
    // Called directly, so the field list and Open Editor always match the new selection even when
    // the index did not change.
    cbTableChange();
}

void TfmTableAssistant::cbTableChange()
{
    liFields->Items()->Clear();
    // The item index is checked rather than the text, so a combo with no selection counts as no
    // table.
    const std::string table = cbTable->ItemIndex() >= 0 ? cbTable->Text() : std::string();
    if (!table.empty())
        for (const std::string& f : TableFieldNames(*core::dm, table))
            liFields->Items()->Add(f);
    imOpenEditor->SetEnabled(!table.empty());
}

void TfmTableAssistant::imStayOnTopClick()
{
    imStayOnTop->SetChecked(!imStayOnTop->Checked());
    SetFormStyle(imStayOnTop->Checked() ? fsStayOnTop : fsNormal);
    // Marks the setting for DoClose to write back.
    NotePlacementChanged();
}

void TfmTableAssistant::imOpenEditorClick()
{
    if (cbTable->ItemIndex() >= 0)
        OpenTableRepository(cbTable->Text());
}

std::optional<repository::designer::TKsTableFieldsDragObject> TfmTableAssistant::StartDrag() const
{
    std::vector<std::string> selected;
    // The field names are collected in list order; the empty checks are left to FieldsDragObject.
    for (int i = 0; i < liFields->Items()->Count(); ++i)
        if (liFields->Selected(i))
            selected.push_back(liFields->Items()->List()[i]);
    return FieldsDragObject(cbTable->ItemIndex() >= 0 ? cbTable->Text() : std::string(), selected);
}

// Whoever frees the window, the next showing makes a new one.
TfmTableAssistant::~TfmTableAssistant()
{
    if (g_assistant == this)
        g_assistant = nullptr;
}

void TfmTableAssistant::DoClose(TCloseAction& action)
{
    // Written only for a visible window whose placement or stay-on-top changed since construction;
    // the stored text is the placement followed by the flag.
    if (PlacementChanged() && Visible() && core::FormsControl())
        core::dm->DesignerRegistry().WriteString(
            SettingName, FormatAssistantSetting(core::FormsControl()->GetFormPlacement(this), imStayOnTop->Checked()));
    core::TfmT2Def::DoClose(action);
}

TfmTableAssistant* ShowTableAssistant()
{
    // Owned by the application, so an instance never deleted lives as long as it does.
    if (!g_assistant)
        g_assistant = new TfmTableAssistant(&Application());
    g_assistant->Show();
    return g_assistant;
}

void FreeTableAssistant()
{
    // The destructor clears g_assistant, so deleting a null or already-freed pointer is avoided
    // and the next show creates a new window.
    delete g_assistant;
}

} // namespace orv::config::rules
