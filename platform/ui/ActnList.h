#pragma once

#include "platform/component/Component.h"
#include "platform/component/Event.h"

#include <string>
#include <vector>

class QAction;

namespace orv::platform::ui {

class TActionList;
class TCustomImageList;

// A command shared by menu items, tool buttons and buttons: its caption,
// state and image reach every linked client, and a client's click runs it.
class TAction : public component::TComponent
{
    ORV_CLASS(TAction, component::TComponent)

public:
    explicit TAction(component::TComponent* owner);
    ~TAction() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v);
    bool Checked() const { return m_checked; }
    void SetChecked(bool v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& v);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    int ShortCut() const { return m_shortCut; }
    void SetShortCut(int v);
    const std::string& Category() const { return m_category; }
    void SetCategory(const std::string& v) { m_category = v; }
    TActionList* ActionList() const { return m_actionList; }
    void SetActionList(TActionList* list);

    // Runs OnExecute; False when the action has no handler or is disabled.
    bool Execute();
    // Runs OnUpdate so the handler can set the state.
    bool Update();

    component::TNotifyEvent OnExecute;
    component::TNotifyEvent OnUpdate;

    // Moves client's link (held in slot) to action; True when it changed.
    static bool Link(component::TComponent* client, TAction*& slot, TAction* action);
    // Linked clients (controls, menu items).
    void AddClient(component::TComponent* client);
    void RemoveClient(component::TComponent* client);

    bool HasParent() const override { return m_actionList != nullptr; }
    component::TComponent* GetParentComponent() const override;
    void SetParentComponent(component::TComponent* parent) override;

private:
    void Changed();
    void UpdateWindowKey();

    std::string m_caption;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    std::string m_hint;
    int m_imageIndex = -1;
    int m_shortCut = 0;
    std::string m_category;
    TActionList* m_actionList = nullptr;
    std::vector<component::TComponent*> m_clients;
    // The shortcut as a key of the form that owns the action.
    QAction* m_windowKey = nullptr;
};

class TActionList : public component::TComponent
{
    ORV_CLASS(TActionList, component::TComponent)

public:
    explicit TActionList(component::TComponent* owner);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(m_actions.size()); }
    TAction* Actions(int index) const { return m_actions.at(static_cast<size_t>(index)); }
    TCustomImageList* Images() const { return m_images; }
    void SetImages(TCustomImageList* images);
    // Runs every action's OnUpdate (the idle update).
    void UpdateActions();

    void GetChildren(const component::TGetChildProc& proc, component::TComponent* root) override;
    component::TComponent* GetChildOwner() override { return Owner() ? Owner() : this; }
    void Notification(component::TComponent* component, component::TOperation operation) override;

private:
    friend class TAction;
    std::vector<TAction*> m_actions;
    TCustomImageList* m_images = nullptr;
};

} // namespace orv::platform::ui
