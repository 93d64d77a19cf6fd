/*
 * Builds scroll boxes of per-language title edits from a query's rows and tracks which rows were
 * typed into. FillRows runs the query, and for each row AddLabelledEdit adds a right-aligned
 * caption and an edit, stacked downward by m_top. Each edit change sets its row's touched flag,
 * and EditChanged recomputes Modified and AnyModified before calling the virtual Changed. The
 * object variant reads KSN$TRANSLATE, adds a Save button that Changed enables, and writes modified
 * rows through KSN$UPDATE_TRANSLATE, with Saved clearing the flags afterwards. The system variant
 * reads KSN$TRANSLATE_SYS through core::dm's shared read statement and saves through its
 * SaveSysTranslation.
 */
#include "objects/explorer/TranslateScroll.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/component/PropertyTable.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {
// The width of a vertical scroll bar.
constexpr int ScrollBarWidth = 16;
} // namespace

ORV_IMPLEMENT_CLASS(TCustomTranslateScroll, TScrollBox)
ORV_IMPLEMENT_CLASS(TObjTranslateScroll, TCustomTranslateScroll)
ORV_IMPLEMENT_CLASS(TSysTranslateScroll, TCustomTranslateScroll)

void TCustomTranslateScroll::DeclareProperties(component::TPropertyTable<TCustomTranslateScroll>&) {}
void TObjTranslateScroll::DeclareProperties(component::TPropertyTable<TObjTranslateScroll>&) {}
void TSysTranslateScroll::DeclareProperties(component::TPropertyTable<TSysTranslateScroll>&) {}

TCustomTranslateScroll::TCustomTranslateScroll(component::TComponent* owner) : TScrollBox(owner) {}

TCustomTranslateScroll::~TCustomTranslateScroll() = default;

void TCustomTranslateScroll::Clear()
{
    m_loaded = false;
    m_rows.clear();
    m_rowCount = 0;
    m_anyModified = false;
    m_top = 10;
    m_labelWidth = 90;
    // The controls are moved out first, so m_controls is already empty while they are deleted.
    auto controls = std::move(m_controls);
    m_controls.clear();
    for (TControl* c : controls)
        delete c;
}

TEdit* TCustomTranslateScroll::AddLabelledEdit(const std::string& caption, const std::string& text, TRow& row,
                                               bool extra)
{
    auto* edit = new TEdit(this);
    edit->SetParent(this);
    // The text is set before OnChange is attached, so it never marks the row touched.
    edit->SetText(text);
    TRow* r = &row;
    // The lambda keeps a raw pointer to the heap-allocated TRow, which stays put when its
    // unique_ptr moves into m_rows. It lives until Clear frees the rows.
    edit->OnChange.Set([this, r, extra](component::TObject*) {
        // Edits filled by FillRows must not count as typed.
        if (m_filling)
            return;
        (extra ? r->ExtraTouched : r->TitleTouched) = true;
        EditChanged();
    });
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetAlignment(taRightJustify);
    label->SetCaption(caption);
    // The column of captions is as wide as the widest one, so that no
    // language title is cut; the edits stand right of it.
    m_labelWidth = std::max(m_labelWidth, label->Width());
    label->SetAutoSize(false);
    label->SetTop(m_top + 2);
    edit->SetTop(m_top);
    m_controls.push_back(label);
    m_controls.push_back(edit);
    // Every earlier label/edit pair is laid out again, because the new caption may have widened
    // the label column. Example: with Width 400 and m_labelWidth 90, the edit width is min(200,
    // 400-16-90-14 = 280) = 200 at left 100. With Width 200 it is 80, and it never falls below 40.
    for (size_t i = 0; i + 1 < m_controls.size(); i += 2) {
        m_controls[i]->SetBounds(0, m_controls[i]->Top(), m_labelWidth, m_controls[i]->Height());
        const int width = std::min(200, Width() - ScrollBarWidth - m_labelWidth - 14);
        m_controls[i + 1]->SetBounds(m_labelWidth + 10, m_controls[i + 1]->Top(), std::max(width, 40),
                                     m_controls[i + 1]->Height());
    }
    // The next pair starts 5 pixels below this edit.
    m_top += edit->Height() + 5;
    return edit;
}

void TCustomTranslateScroll::FillRows(db::TIBSQL& query, const std::string& extraCaption)
{
    m_filling = true;
    // Done clears m_filling on every exit from the function, including when ExecQuery or a field
    // read throws.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_filling};
    core::CloseGuard guard{query};
    query.ExecQuery();
    m_top = 10;
    for (; !query.Eof(); query.Next()) {
        auto row = std::make_unique<TRow>();
        row->LangID = query.FieldByName("ID").AsInteger();
        // Language ID 0 has a fixed caption instead of its LANG_TITLE.
        const std::string label = row->LangID == 0 ? "Default language" : query.FieldByName("LANG_TITLE").AsString();
        row->Title = AddLabelledEdit(label, query.FieldByName("TITLE").AsString(), *row, false);
        if (!extraCaption.empty())
            row->Extra = AddLabelledEdit(extraCaption, query.FieldByName("EXTRA1").AsString(), *row, true);
        m_rows.push_back(std::move(row));
        ++m_rowCount;
    }
    m_anyModified = false;
    m_loaded = true;
}

void TCustomTranslateScroll::EditChanged()
{
    // The flags are rebuilt from the touched flags of every row, so a row cleared by Saved stops
    // counting.
    m_anyModified = false;
    for (auto& r : m_rows) {
        r->Modified = r->TitleTouched || r->ExtraTouched;
        m_anyModified = m_anyModified || r->Modified;
    }
    Changed();
}

// ------------------------------------------------------- TObjTranslateScroll

TObjTranslateScroll::TObjTranslateScroll(component::TComponent* owner) : TCustomTranslateScroll(owner) {}

void TObjTranslateScroll::Load(db::TIBSQL& readQuery, db::TIBSQL& writeSQL, int langID, int objID)
{
    m_write = &writeSQL;
    m_objID = objID;
    m_save = nullptr;
    const std::string lang = std::to_string(langID);
    // Lists every language except langID. The left join gives languages with no title for this
    // object a row with an empty TITLE, and LANG_TITLE is the language's name as translated into
    // langID.
    readQuery.SetSQL("select L.ID, T.TITLE,( select TITLE from KSN$TRANSLATE where ObjID=L.ID and LangID=" + lang +
                     " ) LANG_TITLE from KSN$LANGUAGE L left outer join KSN$TRANSLATE T on T.LANGID=L.ID and "
                     "T.OBJID=" +
                     std::to_string(objID) + " where L.ID <> " + lang);
    FillRows(readQuery, "");
    // With no rows there is nothing to save, so no button is made and m_save stays null.
    if (RowCount() == 0)
        return;
    m_save = new TButton(this);
    m_save->SetParent(this);
    m_save->SetCaption("&Save");
    // The button sits below the last edit, at NextTop() + 5.
    m_save->SetBounds(300 - 75, NextTop() + 10 - 5, 75, 25);
    m_save->SetEnabled(false);
    m_save->OnClick.Set([this](component::TObject*) { Save(); });
}

void TObjTranslateScroll::Changed()
{
    if (m_save)
        m_save->SetEnabled(AnyModified());
}

void TObjTranslateScroll::Save()
{
    if (!m_write)
        return;
    // Saved runs once InWriteTransaction returns, clearing every row's flags and, through Changed,
    // disabling the button.
    db::InWriteTransaction(*m_write->Transaction(), [&] { WriteTitles(*m_write); });
    Saved();
}

void TObjTranslateScroll::WriteTitles(db::TIBSQL& write)
{
    write.SetSQL("execute procedure KSN$UPDATE_TRANSLATE( :ID, :LANG, :TITLE )");
    for (int i = 0; i < RowCount(); ++i) {
        TRow& r = Row(i);
        // Only rows the person typed into are written; the extra edit is not written here.
        if (!r.Modified)
            continue;
        write.ParamByName("ID").SetAsInteger(m_objID);
        write.ParamByName("LANG").SetAsInteger(r.LangID);
        write.ParamByName("TITLE").SetAsString(r.Title->Text());
        write.ExecQuery();
    }
}

void TObjTranslateScroll::Saved()
{
    for (int i = 0; i < RowCount(); ++i) {
        Row(i).Modified = false;
        Row(i).TitleTouched = Row(i).ExtraTouched = false;
    }
    EditChanged();
}

// ------------------------------------------------------- TSysTranslateScroll

TSysTranslateScroll::TSysTranslateScroll(component::TComponent* owner) : TCustomTranslateScroll(owner) {}

void TSysTranslateScroll::GetTitle(int id, std::string& title)
{
    core::Tdm& s = *core::dm;
    db::TIBSQL& q = *s.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select TITLE from KSN$TRANSLATE_SYS where ID=" + std::to_string(id) +
             " and LangID=" + std::to_string(s.Lang().ID()));
    q.ExecQuery();
    // A missing translation yields an empty title.
    title = q.Eof() ? std::string() : q.Fields(0).AsString();
}

void TSysTranslateScroll::LoadTranslations(int id, bool isNew, const std::string& extraCaption)
{
    core::Tdm& s = *core::dm;
    const std::string lang = std::to_string(s.Lang().ID());
    db::TIBSQL& q = *s.qeRead;
    // A new row has no stored translations, so every language gets empty TITLE and EXTRA1.
    if (isNew)
        q.SetSQL("select L.ID, '' TITLE, '' EXTRA1,( select TITLE from KSN$TRANSLATE where ObjID=L.ID and LangID=" +
                 lang + " ) LANG_TITLE from KSN$LANGUAGE L where L.ID <> " + lang);
    else
        q.SetSQL("select L.ID, T.TITLE, T.EXTRA1,( select TITLE from KSN$TRANSLATE where ObjID=L.ID and LangID=" +
                 lang +
                 " ) LANG_TITLE from KSN$LANGUAGE L left outer join KSN$TRANSLATE_SYS T on T.LANGID=L.ID and T.ID=" +
                 std::to_string(id) + " where L.ID <> " + lang);
    FillRows(q, extraCaption);
}

void TSysTranslateScroll::SaveTranslations(const std::string& tableName, int id)
{
    core::Tdm& s = *core::dm;
    for (int i = 0; i < RowCount(); ++i) {
        TRow& r = Row(i);
        // Extra is null when no extra caption was given, and an empty string is passed instead.
        if (r.Modified)
            s.SaveSysTranslation(tableName, id, r.Title->Text(), r.Extra ? r.Extra->Text() : std::string(), r.LangID);
    }
}

} // namespace orv::objects
