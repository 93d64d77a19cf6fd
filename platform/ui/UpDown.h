#pragma once

#include "platform/ui/WinControl.h"

#include <memory>

class QObject;

namespace orv::platform::ui {

class TEdit;

enum TUDBtnType { btNext, btPrev };

// Two arrow buttons beside an edit that step the whole number it holds
// between Min and Max; Up and Down typed in the edit step it as well. The
// edit keeps its text as typed: what does not read as a number steps from
// the last position.
class TUpDown : public TWinControl
{
    ORV_CLASS(TUpDown, TWinControl)

public:
    explicit TUpDown(component::TComponent* owner);
    ~TUpDown() override;

    TEdit* Associate() const { return m_associate; }
    // Takes the right edge of the edit's place, on the edit's parent.
    void SetAssociate(TEdit* edit);
    int Min() const { return m_min; }
    void SetMin(int v) { m_min = v; }
    int Max() const { return m_max; }
    void SetMax(int v) { m_max = v; }
    int Increment() const { return m_increment; }
    void SetIncrement(int v) { m_increment = v; }
    // The number the edit shows (the last one when it shows none).
    int Position() const;
    void SetPosition(int v);
    // One step up (btNext) or down (btPrev), as a click on the button does.
    void Click(TUDBtnType button);

    component::TNotifyEvent OnChange;

private:
    TEdit* m_associate = nullptr;
    std::unique_ptr<QObject> m_keys;
    int m_min = 0;
    int m_max = 100;
    int m_increment = 1;
    mutable int m_position = 0;
};

} // namespace orv::platform::ui
