#include "platform/ui/ActnList.h"
#include "platform/ui/ComponentReference.h"

#include "platform/ui/Control.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"

#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TAction, TComponent)
ORV_IMPLEMENT_CLASS(TActionList, TComponent)

void TAction::DeclareProperties(TPropertyTable<TAction>& p)
{
    p.String("Caption", &TAction::Caption, &TAction::SetCaption, types::TCaption());
    p.String("Category", &TAction::Category, &TAction::SetCategory);
    p.Bool("Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
    p.Bool("Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
    p.String("Hint", &TAction::Hint, &TAction::SetHint);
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
    SetActionList(nullptr);
}

void TAction::Changed()
{
    for (TComponent* c : std::vector<TComponent*>(m_clients)) {
        if (auto* ctl = ObjectAs<TControl>(c))
            ctl->ActionChanged();
        else if (auto* item = ObjectAs<TMenuItem>(c))
            item->ActionChanged();
    }
}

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
ORV_ACTION_SETTER(SetEnabled, bool, m_enabled)
ORV_ACTION_SETTER(SetVisible, bool, m_visible)
ORV_ACTION_SETTER(SetHint, const std::string&, m_hint)
ORV_ACTION_SETTER(SetImageIndex, int, m_imageIndex)
ORV_ACTION_SETTER(SetShortCut, int, m_shortCut)
#undef ORV_ACTION_SETTER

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
}

bool TAction::Execute()
{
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
    if (action == slot)
        return false;
    if (slot)
        slot->RemoveClient(client);
    slot = action;
    if (slot)
        slot->AddClient(client);
    return slot != nullptr;
}

void TAction::AddClient(TComponent* client)
{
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
    for (TAction* a : std::vector<TAction*>(m_actions))
        a->SetActionList(nullptr);
}

void TActionList::SetImages(TCustomImageList* images)
{
    SetComponentReference(this, m_images, images);
}

void TActionList::UpdateActions()
{
    for (TAction* a : std::vector<TAction*>(m_actions))
        a->Update();
}

void TActionList::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (TAction* a : m_actions)
        if (a->Owner() == root)
            proc(a);
}

void TActionList::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

} // namespace orv::platform::ui
