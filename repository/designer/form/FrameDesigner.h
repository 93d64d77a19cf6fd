#pragma once
// The designer of frame classes: the class's design is loaded into a live
// frame shown in a palette window, whose tool bar adds the system's own
// controls, while the shared form editor makes the frame a design surface.

#include "core/TfmT2Def.h"
#include "repository/designer/DesignerGate.h"

#include <string>
#include <vector>

namespace orv::platform::ui {
class TAction;
class TScrollBox;
class TStatusBar;
class TToolBar;
class TToolButton;
class TWinControl;
}

namespace orv::repository::designer::form {

class TfmFrameDesign;

// One palette entry: the control class a tool button adds.
struct TPaletteEntry
{
    std::string ClassName;
    std::string Caption;
};
// Label, push button, edit, object combo, date edit, number edit, memo.
const std::vector<TPaletteEntry>& PaletteEntries();

class TFrameDesigner : public TComponentDesigner
{
    ORV_CLASS(TFrameDesigner, TComponentDesigner)

public:
    explicit TFrameDesigner(platform::component::TComponent* owner);
    ~TFrameDesigner() override;

    TfmFrameDesign* Window() const { return m_window; }
    platform::ui::TWinControl* Frame() const;

    void SelectComponent(platform::component::TPersistent* component) override;
    void ComponentChanged(platform::component::TPersistent* component) override;
    void GetComponentName(platform::component::TPersistent* component, std::string& name) override;
    void Show() override;
    void PrepareEditor() override {}

private:
    TfmFrameDesign* m_window = nullptr;
};

class TfmFrameDesign : public core::TfmT2Def
{
    ORV_CLASS(TfmFrameDesign, core::TfmT2Def)

public:
    explicit TfmFrameDesign(platform::component::TComponent* owner);
    ~TfmFrameDesign() override;

    TFrameDesigner* Designer() const { return m_designer; }
    void SetDesigner(TFrameDesigner* designer) { m_designer = designer; }
    platform::ui::TWinControl* Frame() const { return m_frame; }
    // Puts the frame on the window (or takes it off with nullptr).
    void SetFrame(platform::ui::TWinControl* frame);
    platform::ui::TToolBar* ToolBar() const { return m_toolBar; }
    platform::ui::TToolButton* PaletteButton(const std::string& className) const;

    // A control button: a new control of its class at once (nothing for a
    // class opened read-only).
    void PaletteClick(const std::string& className);
    // A new control of that class on the frame at its class's own place and
    // size, named after its class; not selected.
    platform::ui::TControl* AddControl(const std::string& className);

    // The single form editor follows the active designer window.
    void Activate() override;
    // Its place is kept per user: read at its first show (beside the
    // inspector when none was kept), written when it goes after a move.
    void DoShow() override;
    void DoHide() override;
    void KeepPlacement();

    // Ctrl+S: saves the designed class (not a class opened read-only) and
    // says so on the status line until the design changes again.
    platform::ui::TAction* acSave = nullptr;
    platform::ui::TStatusBar* StatusBar = nullptr;
    void SaveClass();

private:
    TFrameDesigner* m_designer = nullptr;
    platform::ui::TWinControl* m_frame = nullptr;
    platform::ui::TToolBar* m_toolBar = nullptr;
    platform::ui::TScrollBox* m_host = nullptr;
    bool m_placementRead = false;
    platform::ui::TToolButton* m_select = nullptr;
    std::vector<platform::ui::TToolButton*> m_buttons;
};

// The class the frame of every frame designer is made of.
const std::string& FrameClassName();

// Completes the "SysFrameEdit" designer factory with the frame designer and
// connects the form editor's dialogs. The frame and palette classes must be
// registered with the class registry (the object layer does so).
void RegisterFrameDesigner(const std::string& frameClassName = "TSysFrameEdit");

} // namespace orv::repository::designer::form
