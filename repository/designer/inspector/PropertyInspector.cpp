#include "repository/designer/inspector/PropertyInspector.h"

#include "core/Finally.h"
#include "core/TFormsControl.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WindowPlacement.h"
#include "repository/designer/DesignerWindowPlaces.h"
#include "repository/designer/SysDesigner.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/inspector/DesignerPlacement.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/TInspectorView.h"

#include <algorithm>
#include <memory>

namespace orv::repository::designer {

using namespace platform::component;
using namespace platform::ui;

ORV_IMPLEMENT_CLASS_NO_PROPS(TRAPropertyInspector, core::TfmT2Def)

namespace {

// Owned by the application, so it goes before the window system does.
TRAPropertyInspector*& Instance()
{
    static TRAPropertyInspector* instance = nullptr;
    return instance;
}

// The last selection a designer handed over while there was no inspector:
// the inspector made later starts with it.
struct TPendingSelection
{
    IKestrinClassInterface* Designer = nullptr;
    TKestrinSelectionList Selection;
};
TPendingSelection& Pending()
{
    static TPendingSelection pending;
    return pending;
}

} // namespace

TRAPropertyInspector::TRAPropertyInspector(TComponent* owner)
    : core::TfmT2Def(owner), m_model(std::make_unique<TInspectorModel>())
{
    SetName("RAPropertyInspector");
    SetCaption(InspectorCaption);
    SetBorderStyle(bsSizeToolWin);
    SetBounds(Left(), Top(), InspectorFirstWidth, InspectorFirstHeight);
    m_view = new TInspectorView(this, m_model.get());
    m_view->SetParent(this);
    m_view->SetAlign(alClient);
    m_model->OnChanged = [this] {
        WatchSelection();
        m_view->UpdateFromModel();
    };
    m_view->OnHide = [this] { Close(); };
    m_view->OnStayOnTop = [this](bool on) {
        SetFormStyle(on ? fsStayOnTop : fsNormal);
        NotePlacementChanged();
    };
    m_view->OnSplitterMoved = [this] { NotePlacementChanged(); };
    SetMessageHandler(WM_INSPECTOR_REFRESH, [this](TMessage&) { SetDesigner(m_model->Designer()); });
    // A window of its own, the inspector has the designer's save key too:
    // the user who typed a value here saves without going to the designer.
    auto* actions = new TActionList(this);
    auto* acSave = new TAction(this);
    acSave->SetCaption("Save");
    acSave->SetActionList(actions);
    acSave->SetShortCut(ShortCut('S', 1u << ssCtrl));
    acSave->OnExecute.Set([this](TObject*) { SaveDesign(); });
}

void TRAPropertyInspector::SaveDesign()
{
    IKestrinClassInterface* designer = m_model->Designer();
    if (!designer || !CommitTypedValue())
        return;
    if (InspectorSave() && InspectorSave()(designer))
        return;
    TClassContainer* owner = designer->GetOwnerObject();
    if (owner && !owner->ReadOnly && SysDesigner())
        SysDesigner()->SaveDesigner(designer);
}

TRAPropertyInspector::~TRAPropertyInspector()
{
    for (TComponent* c : m_watched)
        c->RemoveFreeNotification(this);
    m_watched.clear();
    if (Instance() == this)
        Instance() = nullptr;
    m_model->OnChanged = nullptr;
    m_view->SetModel(nullptr);
}

void TRAPropertyInspector::SetSelection(IKestrinClassInterface* designer, const TKestrinSelectionList* selection)
{
    m_model->SetSelection(designer, selection, Visible());
    WatchSelection();
}

void TRAPropertyInspector::SetDesigner(IKestrinClassInterface* designer)
{
    m_model->SetDesigner(designer, Visible());
    WatchSelection();
}

namespace {

// The component an inspected object lives and dies with: itself, or the
// one owning its collection (a column, a caption).
TComponent* OwningComponent(TPersistent* object)
{
    for (int depth = 0; object && depth < 16; ++depth, object = object->GetOwner())
        if (auto* c = dynamic_cast<TComponent*>(object))
            return c;
    return nullptr;
}

} // namespace

void TRAPropertyInspector::WatchSelection()
{
    std::vector<TComponent*> wanted;
    auto want = [&](TComponent* c) {
        if (c && c != this && std::find(wanted.begin(), wanted.end(), c) == wanted.end())
            wanted.push_back(c);
    };
    want(dynamic_cast<TComponent*>(m_model->Designer()));
    const TKestrinSelectionList& selection = m_model->Selection();
    for (int i = 0; i < selection.Count(); ++i)
        want(OwningComponent(selection.Items(i)));
    for (TComponent* c : m_watched)
        if (std::find(wanted.begin(), wanted.end(), c) == wanted.end())
            c->RemoveFreeNotification(this);
    for (TComponent* c : wanted)
        c->FreeNotification(this);
    m_watched = std::move(wanted);
}

void TRAPropertyInspector::Notification(TComponent* component, TOperation operation)
{
    core::TfmT2Def::Notification(component, operation);
    if (operation != opRemove)
        return;
    auto it = std::find(m_watched.begin(), m_watched.end(), component);
    if (it == m_watched.end())
        return;
    m_watched.erase(it);
    // Whoever frees what the rows show may not have told us: nothing of it
    // is read or written again.
    m_model->SetSelection(nullptr, nullptr, Visible());
    WatchSelection();
}

IKestrinClassInterface* TRAPropertyInspector::Designer() const
{
    return m_model->Designer();
}

void TRAPropertyInspector::GetSelection(TKestrinSelectionList& list) const
{
    list.Assign(&m_model->Selection());
}

void TRAPropertyInspector::RefreshValues()
{
    m_model->RefreshEdit();
}

void TRAPropertyInspector::RefreshProperties()
{
    TKestrinSelectionList copy;
    copy.Assign(&m_model->Selection());
    SetSelection(m_model->Designer(), &copy);
}

void TRAPropertyInspector::RefreshComponentList()
{
    m_model->RefreshComponentList();
    m_view->UpdateComponentList();
}

int TRAPropertyInspector::TabIndex() const
{
    return m_model->Tab();
}

void TRAPropertyInspector::SetTabIndex(int index)
{
    m_model->SetTab(index);
}

void TRAPropertyInspector::DoShow()
{
    core::TfmT2Def::DoShow();
    if (!m_placementRead) {
        // The placement, the split and "Stay on top", once per window.
        m_placementRead = true;
        const std::vector<std::string> fields = ReadDesignerPlacement(this, "Property Inspector");
        if (!fields.empty()) {
            m_view->SetSplit(PlacementField(fields, 5, m_view->Split()));
            const bool onTop = PlacementField(fields, 6, 0) != 0;
            SetFormStyle(onTop ? fsStayOnTop : fsNormal);
            m_view->miStayOnTop->SetChecked(onTop);
        } else {
            PlaceInDesignerSlot(this, TDesignerSlot::Inspector);
            // Sizing and placing the new window before its first show is
            // no change of the user's.
            ClearPlacementChanged();
        }
    }
    // Rows are built only while visible: the selection kept while hidden.
    RefreshProperties();
}

bool TRAPropertyInspector::CommitTypedValue()
{
    TInspectorModel& m = *m_model;
    if (!m.EditModified() || !m.EditEditor() || m.DesignReadOnly() || m.CommitEdit())
        return true;
    // The question's box takes the focus: that is no new try of the value.
    m_asking = true;
    const core::Finally done{[this] { m_asking = false; }};
    if (TDialogService::MessageDlg("The value typed into the Object Inspector cannot be set.\r\nGo on without it?",
                                   mtConfirmation, mbYesNo) != mrYes)
        return false;
    m.CancelEdit();
    return true;
}

void TRAPropertyInspector::DoClose(TCloseAction& action)
{
    if (!CommitTypedValue()) {
        action = caNone;
        return;
    }
    core::TfmT2Def::DoClose(action);
    action = caHide;
    // A move, a resize, the split or "Stay on top" while shown.
    if (Visible() && PlacementChanged())
        WriteDesignerPlacement(this, "Property Inspector",
                               {std::to_string(m_view->Split()), FormStyle() == fsStayOnTop ? "1" : "0"});
    ClearPlacementChanged();
    m_model->Clear();
}

void TRAPropertyInspector::Resized()
{
    core::TfmT2Def::Resized();
    if (Visible())
        NotePlacementChanged();
}

void TRAPropertyInspector::Deactivate()
{
    // Another window took the keys: an open value list closes, and a typed
    // value goes in (a refused one is said and stays in the edit).
    m_view->CloseUp(false);
    if (m_model->EditModified() && !m_asking)
        m_model->CommitEdit();
    core::TfmT2Def::Deactivate();
}

int TRAPropertyInspector::SnappedHeight(int height) const
{
    const int row = m_view->RowHeight();
    const int list = m_view->RowArea->Height();
    if (row <= 0 || list <= 0)
        return height;
    // Only the property list's part of the height is cut to whole rows.
    const int rest = Height() - list;
    const int wanted = std::max(row, height - rest);
    return rest + (wanted + row / 2) / row * row;
}

void TRAPropertyInspector::WidgetGeometryChanged(int left, int top, int width, int height)
{
    const int snapped = SnappedHeight(height);
    core::TfmT2Def::WidgetGeometryChanged(left, top, width, height);
    if (snapped != height && WindowState() == wsNormal)
        SetHeight(snapped);
}

TRAPropertyInspector* PropertyInspector()
{
    return Instance();
}

TRAPropertyInspector* CreatePropertyInspector()
{
    if (!Instance()) {
        Instance() = new TRAPropertyInspector(&Application());
        DesignerDestroyed() = InspectorDesignerGone;
        PendingDesignEdits() = [] {
            TRAPropertyInspector* pi = PropertyInspector();
            return !pi || pi->CommitTypedValue();
        };
        TPendingSelection& pending = Pending();
        if (pending.Designer)
            Instance()->SetSelection(pending.Designer, &pending.Selection);
        pending = {};
    }
    return Instance();
}

TRAPropertyInspector* ShowPropertyInspector()
{
    TRAPropertyInspector* pi = CreatePropertyInspector();
    pi->Show();
    pi->BringToFront();
    return pi;
}

void FreePropertyInspector()
{
    delete Instance();
}

void PlaceBesideInspector(TCustomForm* form)
{
    TRAPropertyInspector* pi = PropertyInspector();
    if (pi && pi->Visible() && core::FormsControl())
        core::FormsControl()->ApplyFormPlacement(form, std::to_string(pi->Left() + pi->Width() + 8) + "\\" +
                                                           std::to_string(pi->Top()));
}

void KeepInspectorInSight(TCustomForm* form)
{
    TRAPropertyInspector* pi = PropertyInspector();
    if (!pi || !pi->Visible())
        return;
    // Raised only, not activated: the window about to open takes the keys.
    static_cast<TControl*>(pi)->BringToFront();
    // Beside it, narrowed to the screen's edge; where that would leave
    // less than half of the window, the window's own place stays.
    const TRect frame = WindowFrame(form->Widget());
    const int left = pi->Left() + pi->Width() + frame.Right + DesignerSlotGap + frame.Left;
    const int width = std::min(form->Width(), WorkArea(form->BoundsRect(), form).Right - left - frame.Right);
    if (width >= form->Width() / 2)
        form->SetBounds(left, pi->Top(), width, form->Height());
}

void InspectSelection(IKestrinClassInterface* designer, const TKestrinSelectionList* selection)
{
    if (TRAPropertyInspector* pi = PropertyInspector()) {
        pi->SetSelection(designer, selection);
        return;
    }
    TPendingSelection& pending = Pending();
    pending.Designer = designer;
    pending.Selection.Assign(selection);
    if (!pending.Designer)
        pending.Selection.Clear();
    DesignerDestroyed() = InspectorDesignerGone;
}

void ReleaseInspector(IKestrinClassInterface* designer)
{
    if (designer && Pending().Designer == designer)
        Pending() = {};
    TRAPropertyInspector* pi = PropertyInspector();
    if (pi && designer && pi->Designer() == designer)
        pi->SetSelection(nullptr, nullptr);
}

void InspectorDesignerGone(IKestrinClassInterface* designer)
{
    // The window stays, emptied, until the main window closes: hiding it
    // here would make the program's end skip writing its settings.
    ReleaseInspector(designer);
}

void InspectorRefreshValues(IKestrinClassInterface* designer)
{
    TRAPropertyInspector* pi = PropertyInspector();
    if (pi && designer && pi->Designer() == designer && pi->Visible())
        pi->RefreshValues();
}

TInspectorModifiedHandler& InspectorModified()
{
    static TInspectorModifiedHandler handler;
    return handler;
}

TInspectorModifiedHandler& InspectorChanging()
{
    static TInspectorModifiedHandler handler;
    return handler;
}

TInspectorSaveHandler& InspectorSave()
{
    static TInspectorSaveHandler handler;
    return handler;
}

TEventProcedureHandler& EventProcedureHandler()
{
    static TEventProcedureHandler handler = OpenEventProcedure;
    return handler;
}

void OpenEventProcedure(const TEventProcedureRequest& request)
{
    // Objects no class designs (a prepared report page) have no procedures:
    // the editor's current class is not theirs.
    if (request.Designer && !request.Designer->GetOwnerObject())
        return;
    if (TCustomSysDesigner* hub = SysDesigner())
        hub->RefreshDesigner(request.Designer);
    TfmOvEditor* editor = fmOvEditor();
    if (!editor)
        return;
    if (!request.VarName.empty()) {
        TTreeNode* node = editor->FindProcNode(request.EventName, request.VarName);
        if (!node)
            node = editor->NewProc(request.EventName, request.VarName, request.Args, "",
                                   ObjectAs<TComponent>(static_cast<TObject*>(request.Object)));
        if (node)
            editor->SelectNode(node);
    }
    editor->Show();
    editor->BringToFront();
}

} // namespace orv::repository::designer
