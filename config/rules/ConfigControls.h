#pragma once

// Small helpers the configuration windows share: placing controls, adding
// grid columns, and an edit that follows one field of a data source.

#include "platform/ui/Edits.h"

#include <functional>
#include <string>

namespace orv::platform::data {
class TDataSource;
class TField;
} // namespace orv::platform::data
namespace orv::platform::grid {
class TColumn;
class TDBGrid;
} // namespace orv::platform::grid
namespace orv::platform::ui {
class TButton;
class TCustomForm;
class TLabel;
class TPageControl;
class TTabSheet;
class TWinControl;
} // namespace orv::platform::ui

namespace orv::config::rules {

template <class T>
T* Place(platform::component::TComponent* owner, platform::ui::TWinControl* parent, const std::string& name, int l,
         int t, int w, int h)
{
    auto* c = new T(owner);
    if (!name.empty())
        c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

platform::ui::TLabel* StaticText(platform::component::TComponent* owner, platform::ui::TWinControl* parent,
                              const std::string& text, int l, int t, int w = 90);
platform::ui::TTabSheet* AddPage(platform::component::TComponent* owner, platform::ui::TPageControl* pages,
                                 const std::string& name, const std::string& caption);
// A dialog's "&OK" (default, calls onOK) and "&Cancel" (ends with Cancel,
// closing the dialog when it is not modal) buttons, side by side at left,
// top.
void AddOkCancel(platform::ui::TCustomForm* dialog, int left, int top, std::function<void()> onOK,
                 platform::ui::TButton*& ok, platform::ui::TButton*& cancel);
platform::grid::TColumn* AddColumn(platform::grid::TDBGrid* grid, const std::string& field,
                                   const std::string& caption, int width = 0);

// Posts the row typed into the grid, the text of its open cell editor too
// (an untouched new row goes). A row the database refuses: the error is
// shown, then "The row being edited in "<where>" cannot be saved." and the
// question are asked; Yes drops the row, No keeps it in edit and gives
// false.
bool PostOrDropRow(platform::grid::TDBGrid* grid, const std::string& where, const std::string& question);
// Posts the row typed into the grid (its open cell editor too); a row the
// database refuses is said and stays in edit, and false is given.
bool PostOrSay(platform::grid::TDBGrid* grid);
// Leaving the rows for good (another node, the pane hidden): the typed row
// is posted; one the database refuses is said and dropped, as whatever
// left them has moved on already.
void PostOrSayAndDrop(platform::grid::TDBGrid* grid);

// A text edit showing one field of the source's current row (through the
// field's display text) and writing what is typed back into it, putting
// the data set into edit mode first.
class TFieldEdit : public platform::ui::TEdit
{
    ORV_CLASS(TFieldEdit, platform::ui::TEdit)

public:
    explicit TFieldEdit(platform::component::TComponent* owner);
    void Bind(platform::data::TDataSource* source, const std::string& fieldName);
    const std::string& FieldName() const { return m_fieldName; }
    platform::data::TField* Field() const;
    // Shows the field's value again.
    void Refresh();
    void Change() override;
    // True while typed text is being written into the field.
    bool Writing() const { return m_writing; }

private:
    platform::data::TDataSource* m_source = nullptr;
    std::string m_fieldName;
    bool m_showing = false;
    bool m_writing = false;
};

} // namespace orv::config::rules
