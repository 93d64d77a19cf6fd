#pragma once

#include "platform/ui/Form.h"

#include <cstdint>
#include <string>

namespace orv::platform::data {
class TDataSet;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
class TButton;
class TComboBox;
class TLabel;
class TRadioGroup;
} // namespace orv::platform::ui

namespace orv::objects {

// The "Find" window: the text with its history, the direction and the origin.
class TfmFindLine : public platform::ui::TForm
{
    ORV_CLASS(TfmFindLine, platform::ui::TForm)

public:
    // At most this many texts stay in the history.
    static constexpr int HistorySize = 16;

    explicit TfmFindLine(platform::component::TComponent* owner);

    std::string Text() const;
    void SetText(const std::string& text);
    // The history, most recent first.
    std::vector<std::string> History() const;
    // 1 forward, 2 backward.
    int Direction() const;
    void SetDirection(int direction);
    bool EntireScope() const;
    void SetEntireScope(bool entire);
    void EnableOptions();
    // The direction and origin the window had when it was last hidden:
    // hiding resets both groups, so a search reads what the user chose here.
    int ChosenDirection() const { return m_chosenDirection; }
    bool ChosenEntireScope() const { return m_chosenEntireScope; }

    // "&Ok": takes the text into the history and closes with mrOk.
    void Accept();

    platform::ui::TLabel* lbFind = nullptr;
    platform::ui::TComboBox* cbFind = nullptr;
    platform::ui::TRadioGroup* rgDirection = nullptr;
    platform::ui::TRadioGroup* rgOrigin = nullptr;
    platform::ui::TButton* btOk = nullptr;
    platform::ui::TButton* btCancel = nullptr;

private:
    void UpdateOk();

    int m_chosenDirection = 1;
    bool m_chosenEntireScope = true;
};

// The program's one find window, made on first use; nullptr before.
TfmFindLine* FindLine();
// Frees it (the program's end, and tests that start afresh).
void FreeFindLine();
// The find window, made when there is none yet.
TfmFindLine& EnsureFindLine();

// Direction: 0 as set in the window, 1 forward, 2 backward. Searches the
// visible, non-Boolean fields of ds for the window's text (any case), from
// the grid's current cell on; leaves the cursor and the grid's column on the
// first match, or the cursor where it was and a "not found" box.
void SearchDataSet(bool showDialog, platform::data::TDataSet& ds, platform::grid::TDBGrid* grid,
                   std::uint8_t direction);
// The "not found" box, when not found.
void ShowTextNotFound(bool found);

} // namespace orv::objects
