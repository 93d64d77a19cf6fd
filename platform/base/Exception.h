#pragma once

#include <exception>
#include <string>

namespace orv::platform::base {

// The one error family of the system: an exception carrying a message text.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const { return m_message; }
    void SetMessage(std::string message) { m_message = std::move(message); }
    const char* what() const noexcept override { return m_message.c_str(); }
    // The user has seen the message already (the script debugger stopped on
    // it); error handlers further up show nothing for it.
    bool Reported() const { return m_reported; }
    void SetReported() { m_reported = true; }

private:
    std::string m_message;
    bool m_reported = false;
};

// True for an error that handlers show nothing for: the silent abort, or
// one the user has seen already.
bool IsSilent(const std::exception& e);

// The silent abort: a cancelled dialog or login. Handlers show nothing for it.
class EAbort : public Exception
{
public:
    EAbort() : Exception("Operation aborted") {}
};

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

inline bool IsSilent(const std::exception& e)
{
    auto* own = dynamic_cast<const Exception*>(&e);
    return own && (own->Reported() || dynamic_cast<const EAbort*>(own));
}

} // namespace orv::platform::base
