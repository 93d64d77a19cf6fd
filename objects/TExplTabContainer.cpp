/*
 * Turns the class configurations of the shared view configuration into tabs and keeps the frame of
 * the selected tab as CurrentFrame. Frames are reused from SharedConf's trash or created there.
 * Showing a tab follows a fixed order: BuildTabs, SelectFrame, PrepareFrame, ActivateFrame,
 * LinkFrames and ShowFrames, and SetQuickView runs that same order on the Detail container in the
 * explorer's left pane. Closing runs the reverse: the frame is hidden, deactivated and unlinked,
 * then handed back to SharedConf. Calls on a container with no CurrentFrame do nothing, or give a
 * null value or -1.
 */
#include "objects/TExplTabContainer.h"

#include "objects/ExplorerWindow.h"
#include "objects/KsFrameScript.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"

#include "platform/base/Exception.h"
#include "platform/component/Strings.h"
#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PageControl.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"

#include <algorithm>
#include <cctype>

namespace orv::objects {

using namespace orv::platform;

namespace {

// Compares byte by byte without regard to case, so "Abc" equals "aBC"; strings of different
// lengths never match.
bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool CreatesWithTabs(script::TEvalObjVMT* vmt)
{
    // Gives false both for a class that is not a frame class and for a null vmt.
    auto* frameClass = dynamic_cast<TKsAbstObjectVMT*>(vmt);
    return frameClass && frameClass->CreateWithTabs();
}

} // namespace

TExplTabContainer::TExplTabContainer(ui::TForm* form, TSharedConf* sharedConf) : Form(form), SharedConf(sharedConf)
{
}

void TExplTabContainer::ClearTabs()
{
    m_tabObjects.clear();
    if (TabControl)
        TabControl->Tabs()->Clear();
}

void TExplTabContainer::BuildTabs(char mode)
{
    Mode = mode;
    ClearTabs();
    std::vector<std::string> texts;
    auto add = [&](TClassConfiguration* c, const std::string& text) {
        m_tabObjects.push_back(c);
        texts.push_back(text);
    };
    // Grid mode gathers grid classes from every view, and a class with no title takes its view's
    // title. Any other mode looks only at the current view's classes of that mode.
    if (mode == cmGrid) {
        for (auto& v : SharedConf->Views)
            for (int i = 0; i < v->Count(); ++i)
                if (TClassConfiguration* c = v->Items(i); c->ClassMode == cmGrid)
                    add(c, c->Title.empty() ? v->Title : c->Title);
    } else if (SharedConf->CurrentView) {
        TViewConfiguration* v = SharedConf->CurrentView;
        for (int i = 0; i < v->Count(); ++i)
            if (TClassConfiguration* c = v->Items(i); c->ClassMode == mode)
                add(c, c->Title);
    }
    // The tab defaults to the first one, or -1 when there are none, unless a tab's class matches
    // LastClassName, the class last shown by SelectFrame.
    int selected = m_tabObjects.empty() ? -1 : 0;
    for (size_t i = 0; i < m_tabObjects.size(); ++i)
        if (SameText(m_tabObjects[i]->ClassName, LastClassName)) {
            selected = static_cast<int>(i);
            break;
        }
    if (TabControl) {
        for (const auto& t : texts)
            TabControl->Tabs()->Add(t);
        TabControl->SetTabIndex(selected);
        // The tab strip shows only when there are at least two tabs.
        TabControl->SetVisible(m_tabObjects.size() > 1);
    }
    // Frames of classes that ask for CreateWithTabs are made here. All other frames wait until
    // SelectFrame picks their tab.
    for (TClassConfiguration* c : m_tabObjects)
        if (!c->Frame)
            if (script::TEvalObjVMT* vmt = script::FindEvalClass(c->ClassName); CreatesWithTabs(vmt))
                SharedConf->CreateFrame(vmt, c, this);
}

void TExplTabContainer::SelectFrame()
{
    SelectPending = false;
    // Without a tab control the first configuration is used.
    const int index = TabControl ? TabControl->TabIndex() : (m_tabObjects.empty() ? -1 : 0);
    if (index < 0 || index >= static_cast<int>(m_tabObjects.size()))
        return;
    TClassConfiguration* conf = m_tabObjects[index];
    // In grid mode a tab can belong to any view, so picking it also makes that view and class
    // current.
    if (Mode == cmGrid && conf->View) {
        SharedConf->CurrentView = conf->View;
        conf->View->CurrentClass = conf;
    }
    auto* vmt = dynamic_cast<TKsAbstObjectVMT*>(script::FindEvalClass(conf->ClassName));
    if (!vmt)
        throw base::Exception("Invalid class typecast");
    // A frame from the trash with the same script class is reused and taken out of its trash
    // entry, so no two configurations hold it. Classes with CreateWithTabs never reuse one.
    if (!conf->Frame) {
        if (!vmt->CreateWithTabs())
            for (auto& t : SharedConf->Trash)
                if (t->Frame && t->Frame->ScriptObject && t->Frame->ScriptObject->Vmt == vmt) {
                    conf->Frame = t->Frame;
                    t->Frame = nullptr;
                    break;
                }
        if (!conf->Frame)
            SharedConf->CreateFrame(vmt, conf, this);
        // A new or reused frame is bound to this container and takes the container's read-only
        // state.
        conf->Frame->ViewContainer = this;
        conf->Frame->SetReadOnly(ReadOnly);
    }
    CurrentFrame = conf->Frame;
    ShowPending = true;
    // Recorded so a later BuildTabs selects the same class again.
    LastClassName = vmt->Name;
}

void TExplTabContainer::PrepareFrame()
{
    // Data is prepared only for a frame that is not yet activated.
    if (CurrentFrame && !CurrentFrame->Activated())
        CurrentFrame->PrepareData();
}

void TExplTabContainer::ActivateFrame()
{
    if (CurrentFrame && !CurrentFrame->Activated()) {
        CurrentFrame->Activate();
        // The activated flag is set only after Activate returns.
        CurrentFrame->FrameFlags |= TfrGroupFrame::ffActivated;
    }
    ActivatePending = false;
}

void TExplTabContainer::LinkFrames(data::TDataSource* dataSource)
{
    std::vector<TfrGroupFrame*> frames;
    // When linking, the frames come from the shown view, limited to those in this container. When
    // unlinking, they are the frames of this container's own tabs.
    if (dataSource) {
        if (TViewConfiguration* v = SharedConf->FindView(SharedConf->ShownViewID))
            for (int i = 0; i < v->Count(); ++i)
                if (TfrGroupFrame* f = v->Items(i)->Frame; f && f->ViewContainer == this)
                    frames.push_back(f);
    } else {
        for (TClassConfiguration* c : m_tabObjects)
            if (c->Frame)
                frames.push_back(c->Frame);
    }
    for (TfrGroupFrame* f : frames)
        if (f != CurrentFrame)
            f->LinkData(dataSource);
    // The current frame is linked last, after every other frame.
    if (CurrentFrame)
        CurrentFrame->LinkData(dataSource);
}

void TExplTabContainer::ShowFrames()
{
    ShowPending = false;
    // A closed container or a missing view shows nothing, but the pending show is still cleared.
    if (!IsEnabled() || !SharedConf->CurrentView)
        return;
    if (CurrentFrame)
        CurrentFrame->ShowFrame();
    if (Detail)
        Detail->ShowFrames();
}

void TExplTabContainer::DeactivateFrames()
{
    if (CurrentFrame && CurrentFrame->Activated())
        CurrentFrame->Deactivate();
    LinkFrames(nullptr);
    if (Detail)
        Detail->DeactivateFrames();
}

void TExplTabContainer::HideCurrent()
{
    if (CurrentFrame)
        CurrentFrame->HideFrame();
}

void TExplTabContainer::ReleaseFrame()
{
    if (!CurrentFrame)
        return;
    // The frame is hidden first, then deactivated and unlinked, and only then given back to
    // SharedConf.
    CurrentFrame->HideFrame();
    DeactivateFrames();
    SharedConf->ReleaseFrame(CurrentFrame);
    CurrentFrame = nullptr;
}

void TExplTabContainer::CloseFrames()
{
    Flags = 0;
    QuickView = true;
    LinkFrames(nullptr);
    ClearTabs();
    ReleaseFrame();
    Detail = nullptr;
    if (TabControl)
        TabControl->SetVisible(false);
}

void TExplTabContainer::PrepareAllFields()
{
    if (CurrentFrame)
        CurrentFrame->PrepareFields();
    for (TClassConfiguration* c : m_tabObjects)
        if (c->Frame && c->Frame != CurrentFrame)
            c->Frame->PrepareFields();
    if (Detail)
        Detail->PrepareAllFields();
}

void TExplTabContainer::BroadcastWorkDate(int ledgerID, base::TDateTime date)
{
    if (CurrentFrame)
        CurrentFrame->SetWorkDate(ledgerID, date);
}

void TExplTabContainer::LoadTitles()
{
    if (CurrentFrame)
        CurrentFrame->LoadTitles();
}

void TExplTabContainer::PostFocus()
{
    if (CurrentFrame)
        ui::PostMessage(CurrentFrame->Handle(), ui::WM_USER + 1);
    FocusPending = false;
}

void TExplTabContainer::SetEnabled(bool value)
{
    if (!value) {
        // Disabling closes every frame and tab before marking the container closed.
        CloseFrames();
        Flags |= cfClosed;
    } else {
        Flags &= ~cfClosed;
    }
}

void TExplTabContainer::SetQuickView(bool shown)
{
    // Asking for the state already in place does nothing.
    if (shown == QuickView)
        return;
    QuickView = shown;
    IExplorerWindow* e = AsExplorer(Form);
    if (shown) {
        if (e) {
            e->ShowLeftPane(true);
            // Detail is the explorer's left container. It then runs the whole show sequence in its
            // own mode and is linked to the shared link source.
            Detail = e->LeftContainer();
        }
        if (Detail) {
            Detail->BuildTabs(Detail->Mode);
            Detail->SelectFrame();
            Detail->PrepareFrame();
            Detail->ActivateFrame();
            Detail->LinkFrames(SharedConf->LinkSource);
            Detail->ShowFrames();
        }
    } else {
        // Hiding closes Detail's frames before the left pane goes and before the pointer is
        // dropped.
        if (Detail)
            Detail->CloseFrames();
        if (e)
            e->ShowLeftPane(false);
        Detail = nullptr;
    }
    if (e)
        e->PlacementChanged();
}

void TExplTabContainer::GetFieldValue(int index, base::TVariant& value)
{
    if (CurrentFrame)
        CurrentFrame->GetFieldValue(index, value);
    else
        value = base::TVariant::Null();
}

int TExplTabContainer::FindFieldIndex(const std::string& name)
{
    return CurrentFrame ? CurrentFrame->FindFieldIndex(name) : -1;
}

void TExplTabContainer::SetFieldValue(int index, const base::TVariant& value)
{
    if (CurrentFrame)
        CurrentFrame->SetFieldValue(index, value);
}

bool TExplTabContainer::GetEditMode() const
{
    IExplorerWindow* e = AsExplorer(Form);
    return e && e->EditMode();
}

void TExplTabContainer::SetEditMode(bool value)
{
    if (IExplorerWindow* e = AsExplorer(Form))
        e->SetEditMode(value);
}

// Reads the shared configuration's real shown view and not the view the tabs were built from.
int TExplTabContainer::ShownRealView() const { return SharedConf->ShownRealViewID; }

} // namespace orv::objects
