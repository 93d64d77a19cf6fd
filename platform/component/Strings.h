#pragma once

#include "platform/component/Event.h"
#include "platform/component/Persistent.h"

#include "platform/base/StringList.h"

#include <functional>
#include <utility>

namespace orv::platform::component {

// A string list that can be a published sub-object: its lines are streamed
// as the extra property "Strings".
class TStrings : public TPersistent
{
    ORV_CLASS(TStrings, TPersistent)

public:
    TStrings() = default;

    base::TStringList& List() { return m_list; }
    const base::TStringList& List() const { return m_list; }
    int Count() const { return m_list.Count(); }
    std::string Text() const { return m_list.Text(); }
    // Each of these raises OnChange after the change.
    void SetText(std::string_view text);
    void SetList(const base::TStringList& list);
    int Add(std::string s);
    void Clear();
    // Tells the shower and OnChange subscribers about a change made
    // through List().
    void Changed();
    // The control that shows the list follows each change, also while a
    // dying component holds the events: showing the list is its own
    // business, not an event.
    void SetShower(std::function<void()> shower) { m_shower = std::move(shower); }

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    TNotifyEvent OnChange;

private:
    base::TStringList m_list;
    std::function<void()> m_shower;
};

} // namespace orv::platform::component
