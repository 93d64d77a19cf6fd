/*
 * Runs a main window that owns a list of attached child forms, frees them when it is destroyed or
 * re-found, and passes its activation on to them by posted messages. On activation each child gets
 * WM_OWNER_ACTIVATED with this window's handle. On deactivation the window posts
 * WM_CHECK_DEACTIVATED to itself, so that once the new active form is known the children get
 * WM_OWNER_DEACTIVATED. They get it only if focus left both this window and its children while it
 * is visible and not minimized.
 */
#include "core/TfmMultiMain.h"

#include "platform/ui/Screen.h"

#include <algorithm>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::core {

ORV_IMPLEMENT_CLASS(TfmMultiMain, TfmT2Def)

void TfmMultiMain::DeclareProperties(TPropertyTable<TfmMultiMain>&) {}

TfmMultiMain::TfmMultiMain(TComponent* owner) : TfmT2Def(owner) {}

TfmMultiMain::~TfmMultiMain()
{
    BeginDestroy();
    CloseChildren();
}

void TfmMultiMain::CloseChildren()
{
    // Each child is taken out of the list before it is freed, so the list never holds a freed
    // pointer.
    while (!m_children.empty()) {
        TCustomForm* child = m_children.front();
        m_children.erase(m_children.begin());
        child->Hide();
        delete child;
    }
}

void TfmMultiMain::Activate()
{
    TfmT2Def::Activate();
    for (TCustomForm* child : m_children)
        PostMessage(child->Handle(), WM_OWNER_ACTIVATED, Handle());
}

void TfmMultiMain::Deactivate()
{
    TfmT2Def::Deactivate();
    PostMessage(Handle(), WM_CHECK_DEACTIVATED);
}

void TfmMultiMain::AfterFindOrCreate()
{
    TfmT2Def::AfterFindOrCreate();
    CloseChildren();
}

void TfmMultiMain::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_CHECK_DEACTIVATED: {
        TCustomForm* active = Screen().ActiveForm();
        bool ours = active == this ||
                    std::find(m_children.begin(), m_children.end(), active) != m_children.end();
        if (Visible() && WindowState() != wsMinimized && !ours)
            for (TCustomForm* child : m_children)
                PostMessage(child->Handle(), WM_OWNER_DEACTIVATED);
        return;
    }
    case WM_SHOW_OWNER:
        Show();
        return;
    case WM_DETACH_CHILD: {
        auto it = std::find_if(m_children.begin(), m_children.end(),
                               [&](TCustomForm* c) { return c->Handle() == message.WParam; });
        if (it != m_children.end())
            m_children.erase(it);
        return;
    }
    case WM_OWNER_PLACEMENT:
        NotePlacementChanged();
        return;
    default:
        TfmT2Def::WndProc(message);
    }
}

} // namespace orv::core
