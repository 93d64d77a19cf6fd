#pragma once

#include "platform/base/StringList.h"
#include "platform/component/Collection.h"
#include "platform/component/Event.h"
#include "platform/ui/Containers.h"

#include <string>
#include <vector>

namespace orv::platform::data {
class TField;
}

namespace orv::platform::grid {

class TDBGrid;

// The cell editor's button. Designs store the numbers.
enum TEditButtonStyle { ebsNone = 0, ebsEllipsis = 1, ebsDropDown = 2 };
// The title's sort marker; the grid only shows it (see TDBGrid).
enum TSortMarker { smNone = 0, smUp = 1, smDown = 2 };

// Sender (the column) and Handled: a handler that sets Handled keeps the
// grid from doing its own thing (opening the list, the text editor).
using TEditButtonEvent = component::TEvent<component::TObject*, bool&>;

// One column of a data grid: the field it shows and how.
class TColumn : public component::TCollectionItem
{
    ORV_CLASS(TColumn, component::TCollectionItem)

public:
    TColumn() = default;

    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& v);
    // The bound field of the grid's data set; nullptr while there is none.
    data::TField* Field() const;

    // The title; the field's display label when not set.
    std::string Caption() const;
    void SetCaption(const std::string& v);
    bool CaptionStored() const { return !m_caption.empty(); }
    // Width in characters of the grid's font; the field's display width when 0.
    int Width() const;
    void SetWidth(int v);
    ui::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(ui::TAlignment v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    TEditButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TEditButtonStyle v);

    // Entries offered in the cell's drop-down list. When PickIds holds an id
    // per entry, the field stores the id of the chosen entry and the cell
    // shows the entry's text for it.
    base::TStringList& PickList() { return m_pickList; }
    std::vector<int>& PickIds() { return m_pickIds; }
    void AddPick(const std::string& text, int id);
    bool PicksIds() const { return !m_pickIds.empty(); }

    // A smallint column of the boolean domain shows "Yes" for 1 and "No"
    // otherwise, and takes "Yes" or "Y" (any case) as 1, anything else as 0.
    bool YesNo() const { return m_yesNo; }
    void SetYesNo(bool v);

    // The footer cell; the program sets it (sums, counts).
    const std::string& FooterText() const { return m_footer; }
    void SetFooterText(const std::string& v);

    TSortMarker SortMarker() const { return m_sortMarker; }
    void SetSortMarker(TSortMarker v);
    // 1-based position among the marked columns of a multi-column sort.
    int SortIndex() const { return m_sortIndex; }
    void SetSortIndex(int v);

    TEditButtonEvent OnEditButtonDown;

    // The cell text for a field value, and the value for typed text.
    std::string CellText(const data::TField& field) const;
    void SetCellText(data::TField& field, const std::string& text) const;

    std::string DisplayName() const override { return Caption(); }
    TDBGrid* Grid() const;

private:
    std::string m_fieldName;
    std::string m_caption;
    int m_width = 0;
    ui::TAlignment m_alignment = ui::taLeftJustify;
    bool m_visible = true;
    bool m_readOnly = false;
    TEditButtonStyle m_buttonStyle = ebsNone;
    base::TStringList m_pickList;
    std::vector<int> m_pickIds;
    bool m_yesNo = false;
    std::string m_footer;
    TSortMarker m_sortMarker = smNone;
    int m_sortIndex = 0;
};

class TDBGridColumns : public component::TCollection
{
    ORV_CLASS(TDBGridColumns, component::TCollection)

public:
    explicit TDBGridColumns(TDBGrid* grid = nullptr);
    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    TColumn* Items(int index) const { return static_cast<TColumn*>(TCollection::Items(index)); }
    TDBGrid* Grid() const { return m_grid; }

protected:
    void Update(component::TCollectionItem* item) override;

private:
    TDBGrid* m_grid;
};

const char* YesText();
const char* NoText();
// "Yes" or "Y", without regard to case.
bool ParseYes(const std::string& text);

} // namespace orv::platform::grid
