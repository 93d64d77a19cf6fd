#pragma once

#include "platform/component/Event.h"
#include "platform/component/Persistent.h"

#include "platform/base/StringList.h"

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
    // Tells OnChange subscribers about a change made through List().
    void Changed();

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    TNotifyEvent OnChange;

private:
    base::TStringList m_list;
};

} // namespace orv::platform::component
