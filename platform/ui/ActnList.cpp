/*
 * Keeps commands that menu items, controls and a form's keys share. Each setter that changes a
 * value calls Changed, which tells every linked control or menu item through ActionChanged.
 * Clients link with the static Link, which moves the client between the client lists of the old
 * and new action. An action joins a list through SetActionList, which keeps the list's m_actions
 * vector in step. A nonzero shortcut is held as a QAction added to the owning form's widget; it is
 * kept up to date on enabled, shortcut and list changes and deleted with the action.
 */
#include "platform/ui/ActnList.h"
#include "platform/ui/ComponentReference.h"

#include "platform/ui/Control.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TAction, TComponent)
ORV_IMPLEMENT_CLASS(TActionList, TComponent)

void TAction::DeclareProperties(TPropertyTable<TAction>& p)
{
    p.String("Caption", &TAction::Caption, &TAction::SetCaption, types::TCaption());
    // Category has a plain setter, so changing it notifies no client.
    p.String("Category", &TAction::Category, &TAction::SetCategory);
    p.Bool("Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
    p.Bool("Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
    p.String("Hint", &TAction::Hint, &TAction::SetHint);
    // The defaults (-1, 0, true) match the field initialisers in the header.
    p.Integer("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Default(int64_t(-1));
    p.Integer("ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Default(int64_t(0));
    p.Bool("Visible", &TAction::Visible, &TAction::SetVisible).Default(true);
    p.Event("OnExecute", types::TNotifyEvent(), &TAction::OnExecute);
    p.Event("OnUpdate", types::TNotifyEvent(), &TAction::OnUpdate);
}

TAction::TAction(TComponent* owner) : TComponent(owner) {}

TAction::~TAction()
{
    Destroying();
    // Clients drop their link through the free notification.
    for (TComponent* c : std::vector<TComponent*>(m_clients)) {
        if (auto* ctl = ObjectAs<TControl>(c))
            ctl->SetAction(nullptr);
        else if (auto* item = ObjectAs<TMenuItem>(c))
            item->SetAction(nullptr);
    }
    // Leaving the list removes this action from its vector, so the list keeps no pointer to a
    // destroyed action.
    SetActionList(nullptr);
    // Deleting a QAction also takes it off the form's widget; deleting null does nothing.
    delete m_windowKey;
}

void TAction::Changed()
{
    // A copy again, since a client's ActionChanged may change the links.
    for (TComponent* c : std::vector<TComponent*>(m_clients)) {
        if (auto* ctl = ObjectAs<TControl>(c))
            ctl->ActionChanged();
        else if (auto* item = ObjectAs<TMenuItem>(c))
            item->ActionChanged();
    }
}

// An equal value returns early without Changed; SetChecked(false) on a new action notifies nobody.
#define ORV_ACTION_SETTER(Setter, Type, member) \
    void TAction::Setter(Type v)                \
    {                                           \
        if (member == v)                        \
            return;                             \
        member = v;                             \
        Changed();                              \
    }

ORV_ACTION_SETTER(SetCaption, const std::string&, m_caption)
ORV_ACTION_SETTER(SetChecked, bool, m_checked)
ORV_ACTION_SETTER(SetVisible, bool, m_visible)
ORV_ACTION_SETTER(SetHint, const std::string&, m_hint)
ORV_ACTION_SETTER(SetImageIndex, int, m_imageIndex)
#undef ORV_ACTION_SETTER

void TAction::SetEnabled(bool v)
{
    if (m_enabled == v)
        return;
    m_enabled = v;
    // The window key follows the enabled state, so a disabled action's shortcut does not fire.
    UpdateWindowKey();
    Changed();
}

void TAction::SetShortCut(int v)
{
    if (m_shortCut == v)
        return;
    m_shortCut = v;
    UpdateWindowKey();
    Changed();
}

// An action's shortcut works anywhere in the window of the form that owns
// it (or its list), as long as the focused control does not use the key
// itself; the menu items that show the key answer it only while open.
void TAction::UpdateWindowKey()
{
    // The form is the list's owner when the action is in a list, else the action's own owner;
    // ObjectAs yields null when that owner is not a form.
    auto* form = ObjectAs<TCustomForm>(m_actionList ? m_actionList->Owner() : Owner());
    // A shortcut of 0, no form, or a form with no widget yet leaves the action with no key.
    if (!m_shortCut || !form || !form->Widget()) {
        delete m_windowKey;
        m_windowKey = nullptr;
        return;
    }
    if (!m_windowKey) {
        m_windowKey = new QAction();
        // WindowShortcut makes the key fire while the form's window is active.
        m_windowKey->setShortcutContext(Qt::WindowShortcut);
        // Guarded keeps an exception from OnExecute from crossing Qt's event loop. Execute still
        // checks the enabled state.
        QObject::connect(m_windowKey, &QAction::triggered, [this] { Guarded([this] { Execute(); }); });
        form->Widget()->addAction(m_windowKey);
    }
    // Runs on every call, so an existing key takes the new sequence and enabled state.
    m_windowKey->setShortcut(KeySequenceOf(m_shortCut));
    m_windowKey->setEnabled(m_enabled);
}

void TAction::SetActionList(TActionList* list)
{
    if (list == m_actionList)
        return;
    if (m_actionList) {
        auto& v = m_actionList->m_actions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_actionList = list;
    if (list)
        list->m_actions.push_back(this);
    // A new list may have a different owner form, so the old key is dropped and UpdateWindowKey
    // builds one on the right form.
    delete m_windowKey;
    m_windowKey = nullptr;
    UpdateWindowKey();
}

bool TAction::Execute()
{
    // Update runs first so OnUpdate can disable the action before the check below.
    Update();
    if (!m_enabled || !OnExecute.Assigned())
        return false;
    OnExecute(this);
    return true;
}

bool TAction::Update()
{
    if (!OnUpdate.Assigned())
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Link(TComponent* client, TAction*& slot, TAction* action)
{
    // Linking to the same action changes nothing and returns false, even when slot is not null.
    if (action == slot)
        return false;
    if (slot)
        slot->RemoveClient(client);
    slot = action;
    if (slot)
        slot->AddClient(client);
    // Returns true only when the client now has an action; unlinking (action null) returns false.
    return slot != nullptr;
}

void TAction::AddClient(TComponent* client)
{
    // A client is listed at most once, however often it is added.
    if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void TAction::RemoveClient(TComponent* client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

TComponent* TAction::GetParentComponent() const
{
    return m_actionList;
}

void TAction::SetParentComponent(TComponent* parent)
{
    // A parent that is not an action list gives null, which takes the action out of its list.
    SetActionList(ObjectAs<TActionList>(parent));
}

void TActionList::DeclareProperties(TPropertyTable<TActionList>& p)
{
    p.Object("Images", &TActionList::Images, &TActionList::SetImages);
}

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

TActionList::~TActionList()
{
    Destroying();
    // SetActionList(nullptr) erases from m_actions, so the loop walks a copy.
    for (TAction* a : std::vector<TAction*>(m_actions))
        a->SetActionList(nullptr);
}

void TActionList::SetImages(TCustomImageList* images)
{
    // The Notification below clears m_images when that image list is removed.
    SetComponentReference(this, m_images, images);
}

void TActionList::UpdateActions()
{
    // A copy, in case an OnUpdate handler changes the list.
    for (TAction* a : std::vector<TAction*>(m_actions))
        a->Update();
}

void TActionList::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only actions owned by root are reported; the others belong to another root.
    for (TAction* a : m_actions)
        if (a->Owner() == root)
            proc(a);
}

void TActionList::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clears the pointer when the image list is removed, so Images never returns a destroyed list.
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

} // namespace orv::platform::ui
