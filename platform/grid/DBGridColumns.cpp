/*
 * A column names a field, turns the field's value into cell text and back, and maps yes/no and
 * pick-list texts to integer values. Caption and width fall back to the field's label and display
 * width, then to the field name and 10. The field is looked up by name each time, and only while
 * the grid's data set is active. Most setters call Changed; TDBGridColumns::Update forwards
 * collection updates to the owning grid's ColumnsChanged. Footer text goes straight to
 * FooterChanged, while ReadOnly and ButtonStyle only store.
 */
#include "platform/grid/DBGridColumns.h"

#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"

using namespace orv::platform::component;

namespace orv::platform::grid {

ORV_IMPLEMENT_CLASS(TColumn, TCollectionItem)
ORV_IMPLEMENT_CLASS(TDBGridColumns, TCollection)

namespace {

const TTypeInfo* ButtonStyleType()
{
    static const TTypeInfo* t = NewEnumType("TEditButtonStyle", {"ebsNone", "ebsEllipsis", "ebsDropDown"});
    return t;
}

const TTypeInfo* SortMarkerType()
{
    static const TTypeInfo* t = NewEnumType("TSortMarker", {"smNone", "smUp", "smDown"});
    return t;
}

const TTypeInfo* EditButtonEventType()
{
    static const TTypeInfo* t = NewEventType<TEditButtonEvent>("TEditButtonEvent");
    return t;
}

} // namespace

// The texts a yes/no column shows.
const char* YesText() { return "Yes"; }
const char* NoText() { return "No"; }

// Trimmed and case-insensitive: " y " and "Yes" give true. Anything else, "No", "1" or empty
// included, gives false.
bool ParseYes(const std::string& text)
{
    const std::string t = base::UpperCase(base::Trim(text));
    return t == "YES" || t == "Y";
}

void TColumn::DeclareProperties(TPropertyTable<TColumn>& p)
{
    p.Enum("Alignment", ui::AlignmentType(), &TColumn::Alignment, &TColumn::SetAlignment)
        .Default(int64_t(ui::taLeftJustify));
    p.Enum("ButtonStyle", ButtonStyleType(), &TColumn::ButtonStyle, &TColumn::SetButtonStyle)
        .Default(int64_t(ebsNone));
    p.String("Caption", &TColumn::Caption, &TColumn::SetCaption, types::TCaption())
        .Stored(TPropInfo::StoredFn([](const TObject& o) { return static_cast<const TColumn&>(o).CaptionStored(); }));
    p.String("FieldName", &TColumn::FieldName, &TColumn::SetFieldName);
    p.String("FooterText", &TColumn::FooterText, &TColumn::SetFooterText);
    p.Bool("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly).Default(false);
    p.Enum("SortMarker", SortMarkerType(), &TColumn::SortMarker, &TColumn::SetSortMarker).Default(int64_t(smNone));
    p.Bool("Visible", &TColumn::Visible, &TColumn::SetVisible).Default(true);
    // Reads m_width itself, not Width(), so a stored 0 keeps meaning "from the field".
    p.Integer("Width", [](const TColumn& c) { return c.m_width; }, &TColumn::SetWidth).Default(int64_t(0));
    p.Bool("YesNo", &TColumn::YesNo, &TColumn::SetYesNo).Default(false);
    p.Event("OnEditButtonDown", EditButtonEventType(), &TColumn::OnEditButtonDown);
}

TDBGrid* TColumn::Grid() const
{
    // Null when the column belongs to no TDBGridColumns.
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns ? columns->Grid() : nullptr;
}

data::TField* TColumn::Field() const
{
    TDBGrid* grid = Grid();
    data::TDataSet* ds = grid ? grid->DataSet() : nullptr;
    // Null without a grid or data set, with an inactive data set, or when no field has this name.
    return ds && ds->Active() ? ds->FindField(m_fieldName) : nullptr;
}

void TColumn::SetFieldName(const std::string& v)
{
    m_fieldName = v;
    Changed(false);
}

std::string TColumn::Caption() const
{
    if (!m_caption.empty())
        return m_caption;
    if (data::TField* f = Field())
        return f->DisplayLabel();
    return m_fieldName;
}

void TColumn::SetCaption(const std::string& v)
{
    m_caption = v;
    Changed(false);
}

int TColumn::Width() const
{
    // Example: a width of 0 with a field whose display width is 20 gives 20; no field gives 10.
    if (m_width > 0)
        return m_width;
    if (data::TField* f = Field())
        return f->DisplayWidth();
    return 10;
}

void TColumn::SetWidth(int v)
{
    m_width = v;
    Changed(false);
}

void TColumn::SetAlignment(ui::TAlignment v)
{
    m_alignment = v;
    Changed(false);
}

void TColumn::SetVisible(bool v)
{
    m_visible = v;
    Changed(true);
}

void TColumn::SetReadOnly(bool v)
{
    m_readOnly = v;
}

void TColumn::SetButtonStyle(TEditButtonStyle v)
{
    m_buttonStyle = v;
}

// Texts and ids are kept in parallel and matched by position.
void TColumn::AddPick(const std::string& text, int id)
{
    m_pickList.Add(text);
    m_pickIds.push_back(id);
}

void TColumn::SetYesNo(bool v)
{
    m_yesNo = v;
    Changed(false);
}

void TColumn::SetFooterText(const std::string& v)
{
    m_footer = v;
    if (TDBGrid* g = Grid())
        g->FooterChanged();
}

void TColumn::SetSortMarker(TSortMarker v)
{
    m_sortMarker = v;
    Changed(false);
}

void TColumn::SetSortIndex(int v)
{
    m_sortIndex = v;
    Changed(false);
}

std::string TColumn::CellText(const data::TField& field) const
{
    // A null field shows empty, even in a yes/no column.
    if (field.IsNull())
        return std::string();
    if (m_yesNo)
        return field.AsInteger() == 1 ? YesText() : NoText();
    if (PicksIds()) {
        const int id = field.AsInteger();
        // The first id that matches wins; the loop stops at the shorter list. An id with no match
        // falls through to the field's display text.
        for (size_t i = 0; i < m_pickIds.size() && i < static_cast<size_t>(m_pickList.Count()); ++i)
            if (m_pickIds[i] == id)
                return m_pickList[static_cast<int>(i)];
    }
    return field.DisplayText();
}

void TColumn::SetCellText(data::TField& field, const std::string& text) const
{
    if (m_yesNo) {
        // Example: "y" stores 1, while "No" or "maybe" stores 0.
        field.SetAsInteger(ParseYes(text) ? 1 : 0);
        return;
    }
    if (PicksIds()) {
        // Empty text clears the field to null.
        if (text.empty()) {
            field.Clear();
            return;
        }
        const std::string wanted = base::UpperCase(text);
        // Case-insensitive: "red" matches a pick "Red" and stores its id. An unmatched text goes
        // to data::DatabaseError with the text and the field's name.
        for (int i = 0; i < m_pickList.Count() && i < static_cast<int>(m_pickIds.size()); ++i)
            if (base::UpperCase(m_pickList[i]) == wanted) {
                field.SetAsInteger(m_pickIds[static_cast<size_t>(i)]);
                return;
            }
        data::DatabaseError("'" + text + "' is not a valid value for field '" + field.DisplayName() + "'");
    }
    field.SetText(text);
}

void TDBGridColumns::DeclareProperties(TPropertyTable<TDBGridColumns>&) {}

// Holds TColumn items; the grid pointer is kept so that updates reach it.
TDBGridColumns::TDBGridColumns(TDBGrid* grid) : TCollection(TColumn::StaticClass(), grid), m_grid(grid) {}

void TDBGridColumns::Update(TCollectionItem*)
{
    // Every collection update rebuilds the grid's columns.
    if (m_grid)
        m_grid->ColumnsChanged();
}

} // namespace orv::platform::grid
