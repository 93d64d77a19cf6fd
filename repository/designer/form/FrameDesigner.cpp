/*
 * Runs the designer of frame classes. The constructor makes the palette window, builds a live
 * frame from the class name in FrameClassName() through the class registry, and hangs it in the
 * window's scroll box; the designer owns the frame, and the window only shows it. There is one
 * shared form editor: the first designer creates it, and Show and Activate point it at whichever
 * designer's frame is in front. Other methods reach that editor through EditorOf, so a designer
 * touches it only while it serves that designer's own frame. The tool bar's control buttons add
 * controls through AddControl, and the window keeps its placement per user.
 */
#include "repository/designer/form/FrameDesigner.h"

#include "core/TFormsControl.h"
#include "platform/base/Exception.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/PropAccess.h"
#include "platform/component/PropertyTable.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ToolBar.h"
#include "repository/designer/DesignerWindowPlaces.h"
#include "repository/designer/SysDesigner.h"
#include "repository/designer/inspector/DesignerPlacement.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/form/FormDialogs.h"
#include "repository/designer/form/FormEditor.h"

namespace orv::repository::designer::form {

using namespace orv::platform;
using component::TComponent;
using component::TPersistent;

namespace {

// A function-local static, so RegisterFrameDesigner can replace the default name before any
// designer is built. Designers made afterwards take whatever name is stored here.
std::string& FrameClassSlot()
{
    static std::string name = "TSysFrameEdit";
    return name;
}

// Returns the shared editor only while it serves this designer's frame, so a designer in the
// background never clears or reselects another window's design. The last test keeps a designer
// with no frame from matching an editor that has no root.
TFormEditor* EditorOf(const TFrameDesigner* designer)
{
    TFormEditor* e = SharedFormEditor();
    return e && designer && e->Root() == designer->Frame() && e->Root() ? e : nullptr;
}

} // namespace

const std::string& FrameClassName()
{
    return FrameClassSlot();
}

namespace {

// The palette's picture of each control class.
ui::TGlyph PaletteGlyph(const std::string& className)
{
    // A class missing from this table gets the Select glyph.
    static const std::pair<const char*, ui::TGlyph> glyphs[] = {
        {"TKsLabel", ui::TGlyph::LabelControl},          {"TKsButton", ui::TGlyph::ButtonControl},
        {"TKsEdit", ui::TGlyph::EditControl},            {"TKsComboEdit", ui::TGlyph::ObjectComboControl},
        {"TKsDateEdit", ui::TGlyph::DateEditControl},    {"TKsCurrEdit", ui::TGlyph::NumberEditControl},
        {"TKsMemo", ui::TGlyph::MemoControl},
    };
    for (const auto& [name, glyph] : glyphs)
        if (className == name)
            return glyph;
    return ui::TGlyph::Select;
}

} // namespace

const std::vector<TPaletteEntry>& PaletteEntries()
{
    // The order matters: PaletteButton finds a button by its position, and the first three entries
    // become the grouped check buttons.
    static const std::vector<TPaletteEntry> entries = {
        {"TKsLabel", "Label"},      {"TKsButton", "Button"},  {"TKsEdit", "Edit"},     {"TKsComboEdit", "Combo"},
        {"TKsDateEdit", "Date"},    {"TKsCurrEdit", "Number"}, {"TKsMemo", "Memo"},
    };
    return entries;
}

// ----------------------------------------------------------- TFrameDesigner

ORV_IMPLEMENT_CLASS(TFrameDesigner, TComponentDesigner)
ORV_IMPLEMENT_CLASS(TfmFrameDesign, core::TfmT2Def)

void TFrameDesigner::DeclareProperties(component::TPropertyTable<TFrameDesigner>&) {}
void TfmFrameDesign::DeclareProperties(component::TPropertyTable<TfmFrameDesign>&) {}

// The window is made and linked before the frame exists, so SetFrame below has a host to put the
// frame in.
TFrameDesigner::TFrameDesigner(TComponent* owner) : TComponentDesigner(owner)
{
    m_window = new TfmFrameDesign(nullptr);
    m_window->SetDesigner(this);
    // Made with no owner, because SetRoot gives the frame to the designer.
    TObject* made = component::CreateObject(FrameClassName(), nullptr);
    auto* frame = dynamic_cast<ui::TWinControl*>(made);
    if (!frame) {
        delete made;
        throw base::Exception("Class " + FrameClassName() + " is not a frame");
    }
    SetRoot(frame);
    m_window->SetFrame(frame);
    frame->SetVisible(true);
    // Only the first designer creates the shared editor. Later designers take it over in Show or
    // Activate.
    if (!SharedFormEditor())
        CreateSharedFormEditor(frame, this);
}

TFrameDesigner::~TFrameDesigner()
{
    // The editor lets go of the frame only if it is serving this designer's frame, since the frame
    // is about to be freed.
    if (TFormEditor* e = EditorOf(this)) {
        e->SetRoot(nullptr);
        e->SetDesigner(nullptr);
    }
    // The inspector lets go of a selection it holds from this design.
    InspectorDesignerGone(this);
    if (InspectorDesigner() == this)
        HandToInspector(nullptr, nullptr);
    // The window goes first, without the frame, which is the designer's.
    if (m_window) {
        // The window's placement is written before the window is deleted.
        m_window->KeepPlacement();
        m_window->SetFrame(nullptr);
        delete m_window;
        m_window = nullptr;
    }
}

// Null when the root is not a windowed control.
ui::TWinControl* TFrameDesigner::Frame() const
{
    return dynamic_cast<ui::TWinControl*>(m_root);
}

// Choosing a component in the inspector's list selects it on the frame.
void TFrameDesigner::SelectComponent(TPersistent* component)
{
    TFormEditor* e = EditorOf(this);
    if (!e)
        return;
    e->ClearSelection();
    // The frame itself, and any control not on the frame, leave the selection empty. Handles and
    // the inspector are still refreshed.
    if (auto* c = dynamic_cast<ui::TControl*>(component); c && c != Frame() && Frame()->ContainsControl(c))
        e->AddToSelection(c);
    e->ShowHandles();
    e->SelectionToInspector();
}

void TFrameDesigner::ComponentChanged(TPersistent*)
{
    if (TFormEditor* e = EditorOf(this))
        e->RefreshHandles();
    // Clearing the status line here means a "saved" message lasts only until the next change.
    if (m_window)
        m_window->StatusBar->SetSimpleText("");
}

void TFrameDesigner::GetComponentName(TPersistent* component, std::string& name)
{
    auto* c = dynamic_cast<TComponent*>(component);
    // Anything that is not a component gets an empty name.
    name = c ? c->Name() : std::string();
}

void TFrameDesigner::Show()
{
    if (!m_window)
        return;
    m_window->ShowRestored();
    if (Frame())
        Frame()->SetVisible(true);
    // The window shown comes to the front: the form editor serves it now.
    if (TFormEditor* e = SharedFormEditor(); e && Frame()) {
        e->SetDesigner(this);
        e->SetRoot(Frame());
    }
}

// ----------------------------------------------------------- TfmFrameDesign

TfmFrameDesign::TfmFrameDesign(TComponent* owner) : core::TfmT2Def(owner)
{
    SetCaption("Frame Designer");
    SetBounds(0, 0, FrameDesignerFirstWidth, FrameDesignerFirstHeight);
    m_toolBar = new ui::TToolBar(this);
    m_toolBar->SetParent(this);
    m_toolBar->SetAlign(ui::alTop);
    m_toolBar->SetFlat(true);
    m_toolBar->SetButtonWidth(31);
    m_toolBar->SetButtonHeight(30);
    m_toolBar->SetHeight(34);
    // Each button is owned by the form and placed on the tool bar.
    auto button = [&](const std::string& caption, ui::TToolButtonStyle style, bool grouped) {
        auto* b = new ui::TToolButton(this);
        b->SetParent(m_toolBar);
        b->SetStyle(style);
        b->SetGrouped(grouped);
        b->SetCaption(caption);
        return b;
    };
    // A control button makes its control at once. The selection button and
    // the first three control buttons form one group that stays down; the
    // other control buttons spring back.
    m_select = button("Select", ui::tbsCheck, true);
    m_select->SetHint("Select");
    ui::SetGlyph(m_select, ui::TGlyph::Select);
    m_select->SetDown(true);
    button("", ui::tbsSeparator, false);
    for (const TPaletteEntry& e : PaletteEntries()) {
        // Only the first three control buttons (m_buttons.size() 0, 1 and 2) are grouped check
        // buttons that stay down together with Select. The rest are plain buttons that spring
        // back.
        const bool grouped = m_buttons.size() < 3;
        ui::TToolButton* b = button(e.Caption, grouped ? ui::tbsCheck : ui::tbsButton, grouped);
        b->SetHint(e.Caption);
        ui::SetGlyph(b, PaletteGlyph(e.ClassName));
        // Copied into the handler so that each button carries its own class name.
        const std::string className = e.ClassName;
        b->OnClick.Set([this, className](component::TObject*) { PaletteClick(className); });
        m_buttons.push_back(b);
    }
    // The status bar takes the bottom first, then the scroll box fills what is left.
    StatusBar = new ui::TStatusBar(this);
    StatusBar->SetParent(this);
    StatusBar->SetAlign(ui::alBottom);
    StatusBar->SetSimplePanel(true);
    m_host = new ui::TScrollBox(this);
    m_host->SetParent(this);
    m_host->SetAlign(ui::alClient);
    // The designer's save key saves its class, as the class editor's does.
    auto* actions = new ui::TActionList(this);
    acSave = new ui::TAction(this);
    acSave->SetCaption("Save");
    acSave->SetActionList(actions);
    // The shortcut's shift argument uses the same bit-per-flag mask that the form editor's Has
    // reads.
    acSave->SetShortCut(ui::ShortCut('S', 1u << ui::ssCtrl));
    acSave->OnExecute.Set([this](component::TObject*) { SaveClass(); });
}

void TfmFrameDesign::SaveClass()
{
    // Nothing is saved, and no message appears, when there is no designer, no owner, no system
    // designer, or the class is read-only.
    TClassContainer* owner = m_designer ? m_designer->GetOwnerObject() : nullptr;
    if (owner && !owner->ReadOnly && SysDesigner()) {
        SysDesigner()->SaveDesigner(m_designer);
        StatusBar->SetSimpleText(owner->Caption() + " saved.");
    }
}

TfmFrameDesign::~TfmFrameDesign()
{
    // The designer frees the frame, not the window.
    SetFrame(nullptr);
}

void TfmFrameDesign::SetFrame(ui::TWinControl* frame)
{
    // Setting the same frame again changes nothing.
    if (m_frame == frame)
        return;
    // The old frame is taken off only if it still sits on this window's host.
    if (m_frame && m_frame->Parent() == m_host)
        m_frame->SetParent(nullptr);
    m_frame = frame;
    if (frame) {
        frame->SetParent(m_host);
        // A frame with no size gets 360 by 320, so the design surface is never invisible.
        if (frame->Width() == 0 || frame->Height() == 0)
            frame->SetBounds(0, 0, 360, 320);
    }
}

ui::TToolButton* TfmFrameDesign::PaletteButton(const std::string& className) const
{
    // The buttons stand in the palette's order.
    const std::vector<TPaletteEntry>& entries = PaletteEntries();
    // Stops at the shorter of the two lists. An unknown class name gives null.
    for (size_t i = 0; i < entries.size() && i < m_buttons.size(); ++i)
        if (entries[i].ClassName == className)
            return m_buttons[i];
    return nullptr;
}

void TfmFrameDesign::PaletteClick(const std::string& className)
{
    if (IsReadOnlyDesign(m_designer))
        return;
    AddControl(className);
}

ui::TControl* TfmFrameDesign::AddControl(const std::string& className)
{
    if (!m_frame || !m_designer)
        return nullptr;
    // The frame owns the new control as a component, and it becomes the control's parent below.
    TObject* made = component::CreateObject(className, m_frame);
    auto* control = dynamic_cast<ui::TControl*>(made);
    // An object that is not a control is freed before the exception is thrown, so nothing is left
    // behind on the frame.
    if (!control) {
        delete made;
        throw base::Exception("Class " + className + " is not a control");
    }
    // Its class's own place and size; the user moves it from there.
    control->SetParent(m_frame);
    control->SetName(TCustomSysDesigner::UniqueName(m_designer, className));
    // A control with a caption shows its name until the user writes one, so
    // a new label is seen (and sized by its text) rather than an empty sliver.
    if (const component::TPropInfo* caption = component::GetPropInfo(*control, "Caption");
        caption && caption->Kind() == component::TTypeKind::String &&
        component::GetStrProp(*control, "Caption").empty())
        component::SetStrProp(*control, "Caption", control->Name());
    control->SetVisible(true);
    // Tells the designer the design changed. The new control is not selected.
    m_designer->DesignChanged();
    return control;
}

namespace {
const char* const FramePlacementName = "Frame Designer";
}

void TfmFrameDesign::DoShow()
{
    core::TfmT2Def::DoShow();
    // The kept placement is read only at the window's first show. Later shows keep wherever the
    // window is.
    if (m_placementRead)
        return;
    m_placementRead = true;
    // A placement kept earlier wins. Only when none was kept does the window go to its default
    // slot beside the inspector.
    if (!ReadDesignerPlacement(this, FramePlacementName).empty())
        return;
    PlaceInDesignerSlot(this, TDesignerSlot::FrameDesigner);
}

void TfmFrameDesign::DoHide()
{
    // The placement is saved before the base class hides the window.
    KeepPlacement();
    core::TfmT2Def::DoHide();
}

void TfmFrameDesign::KeepPlacement()
{
    // Writes only after a move or resize, then clears the flag so repeated hides do not write
    // again.
    if (PlacementChanged()) {
        WriteDesignerPlacement(this, FramePlacementName);
        ClearPlacementChanged();
    }
}

void TfmFrameDesign::Activate()
{
    core::TfmT2Def::Activate();
    // Bringing this window to the front points the shared editor at this frame and this designer.
    if (TFormEditor* e = SharedFormEditor(); e && m_frame) {
        e->SetDesigner(m_designer);
        e->SetRoot(m_frame);
    }
}

// -------------------------------------------------------------- registration

void RegisterFrameDesigner(const std::string& frameClassName)
{
    // Set first, so designers that the factory makes afterwards build their frame from this class.
    FrameClassSlot() = frameClassName;
    RegisterFormDialogs();
    RegisterDesignerFactory("SysFrameEdit", 1, [](TComponent* owner) -> IKestrinClassInterface* {
        return new TFrameDesigner(owner);
    });
}

} // namespace orv::repository::designer::form
