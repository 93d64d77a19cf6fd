#pragma once
// The three small dialogs of the form editor's popup menu: alignment, size
// and grid options. Each is made for one use with the designed frame as
// owner and freed afterwards.

#include "platform/ui/Form.h"
#include "repository/designer/form/FormEditor.h"

#include <string>
#include <vector>

namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;
}

namespace orv::repository::designer::form {

// What the number entries keep of typed text: digits and the full stop.
std::string NumberEntryText(const std::string& text);
// The size dialog's check of one entry; "" when it passes.
std::string CheckSizeEntry(const std::string& text, bool width);
// The grid dialog's check of both entries; "" when they pass.
std::string CheckGridEntries(const std::string& x, const std::string& y);

// Radio buttons in a group box, read as the index of the checked one.
class TChoiceGroup
{
public:
    TChoiceGroup(platform::ui::TWinControl* parent, const std::string& caption, const std::vector<std::string>& items,
                 int left, int top, int width);
    int ItemIndex() const;
    void SetItemIndex(int index);
    platform::ui::TGroupBox* Box() const { return m_box; }
    platform::ui::TRadioButton* Item(int index) const { return m_items.at(static_cast<size_t>(index)); }

private:
    platform::ui::TGroupBox* m_box;
    std::vector<platform::ui::TRadioButton*> m_items;
};

// The dialogs' common shell: fixed size, centred, OK and Cancel.
class TLayoutDialog : public platform::ui::TForm
{
    ORV_CLASS(TLayoutDialog, platform::ui::TForm)

public:
    explicit TLayoutDialog(platform::component::TComponent* owner);
    platform::ui::TButton* OKButton() const { return m_ok; }
    platform::ui::TButton* CancelButton() const { return m_cancel; }

protected:
    void PlaceButtons(int top);
    platform::ui::TEdit* NumberEdit(const std::string& name, int left, int top);

private:
    platform::ui::TButton* m_ok = nullptr;
    platform::ui::TButton* m_cancel = nullptr;
};

class TAlignmentForm : public TLayoutDialog
{
    ORV_CLASS(TAlignmentForm, TLayoutDialog)

public:
    explicit TAlignmentForm(platform::component::TComponent* owner);
    TChoiceGroup Horizontal;
    TChoiceGroup Vertical;

protected:
    void DoShow() override;
};

class TSizeForm : public TLayoutDialog
{
    ORV_CLASS(TSizeForm, TLayoutDialog)

public:
    explicit TSizeForm(platform::component::TComponent* owner);
    TChoiceGroup Width;
    TChoiceGroup Height;
    platform::ui::TEdit* SizeWidth = nullptr;
    platform::ui::TEdit* SizeHeight = nullptr;

protected:
    void DoShow() override;

private:
    void CheckOnClose(bool& canClose);
};

class TGridOptions : public TLayoutDialog
{
    ORV_CLASS(TGridOptions, TLayoutDialog)

public:
    explicit TGridOptions(platform::component::TComponent* owner);
    platform::ui::TCheckBox* ShowGrid = nullptr;
    TChoiceGroup Marker;
    platform::ui::TEdit* XStep = nullptr;
    platform::ui::TEdit* YStep = nullptr;

    void Load(const TGridSettings& grid);
    // The entries, once the dialog closed with OK.
    TGridSettings Result() const;
};

// Fills FormEditorDialogs() with these dialogs.
void RegisterFormDialogs();

} // namespace orv::repository::designer::form
