#pragma once

#include "platform/component/Component.h"

#include <memory>

namespace orv::platform::component {

// A pointer to a component that turns null when the component is freed, by
// the component's free notification: whoever keeps one never reaches a
// freed window, however it went.
template <class T> class TComponentPtr
{
public:
    TComponentPtr() = default;
    explicit TComponentPtr(T* target) { Reset(target); }
    TComponentPtr(const TComponentPtr& other) : TComponentPtr(other.Get()) {}
    TComponentPtr& operator=(const TComponentPtr& other)
    {
        Reset(other.Get());
        return *this;
    }
    TComponentPtr(TComponentPtr&&) noexcept = default;
    TComponentPtr& operator=(TComponentPtr&&) noexcept = default;

    T* Get() const { return m_watch && m_watch->Target ? static_cast<T*>(m_watch->Target) : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset(T* target = nullptr) { m_watch = target ? std::make_unique<TWatch>(target) : nullptr; }

private:
    // The partner that hears the free; held on the heap so that moving the
    // pointer keeps its address. It knows the target as a component only, so
    // that a holder's header may name T before T is complete.
    class TWatch : public TComponent
    {
    public:
        explicit TWatch(TComponent* target) : TComponent(nullptr), Target(target) { FreeNotification(target); }
        ~TWatch() override
        {
            if (Target)
                RemoveFreeNotification(Target);
        }
        void Notification(TComponent* component, TOperation operation) override
        {
            if (operation == opRemove && Target && component == Target)
                Target = nullptr;
            TComponent::Notification(component, operation);
        }
        TComponent* Target;
    };
    std::unique_ptr<TWatch> m_watch;
};

} // namespace orv::platform::component
