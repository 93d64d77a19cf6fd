#pragma once

#include "platform/component/EventHold.h"
#include "platform/component/PropValue.h"

#include "platform/base/Exception.h"

#include <functional>
#include <string>

namespace orv::platform::component {

class TObject;

// An event of a component: a handler bound at run time (by code or by the
// script engine through the property's RTTI) and the handler's name, which is
// what streams store.
template <class... Args>
class TEvent
{
public:
    using Handler = std::function<void(Args...)>;

    bool Assigned() const { return static_cast<bool>(m_handler); }
    explicit operator bool() const { return Assigned(); }
    // Runs the handler unless components are being freed by a dying owner.
    void operator()(Args... args) const
    {
        if (m_handler && !EventsHeld())
            m_handler(args...);
    }

    const std::string& Name() const { return m_name; }
    const Handler& GetHandler() const { return m_handler; }
    const void* Data() const { return m_data; }

    void Set(Handler handler, std::string name = {}, const void* data = nullptr)
    {
        m_handler = std::move(handler);
        m_name = std::move(name);
        m_data = data;
    }
    void Clear() { Set(nullptr); }
    // Binds a handler from code; the stored name stays empty.
    TEvent& operator=(Handler handler)
    {
        Set(std::move(handler));
        return *this;
    }

    TMethod ToMethod() const
    {
        TMethod m;
        m.Name = m_name;
        if (m_handler)
            m.Handler = m_handler;
        m.Data = m_data;
        return m;
    }
    // A handler of another event type raises the error instead of binding.
    void FromMethod(const TMethod& m)
    {
        Handler h;
        if (m.Handler.has_value()) {
            const Handler* p = std::any_cast<Handler>(&m.Handler);
            if (!p)
                throw base::Exception("Invalid property value");
            h = *p;
        }
        Set(std::move(h), m.Name, m.Data);
    }

private:
    Handler m_handler;
    std::string m_name;
    const void* m_data = nullptr;
};

using TNotifyEvent = TEvent<TObject*>;
using TProcedureEvent = TEvent<>;

} // namespace orv::platform::component
