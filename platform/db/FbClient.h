#pragma once

// Internal to platform/db: included by this folder's .cpp files only, so the
// client library's headers never reach the rest of the system.

#include "platform/db/IBError.h"

#include <firebird/Interface.h>

#include <string>
#include <utility>

namespace orv::platform::db::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// A status vector owned for the length of one call sequence.
class Status
{
public:
    Status() : m_status(Master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // The wrapper that client calls take: `att->detach(st.W())`.
    Firebird::CheckStatusWrapper* W() { return &m_wrapper; }
    bool Failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    bool HasWarnings() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_WARNINGS) != 0; }
    // Warnings (dialect 1 notes and the like) are never errors; they go to the monitor.
    std::string WarningText();
    // Throws EIBError when the last call failed; warnings are not errors.
    void Check();
    void Reset() { m_wrapper.init(); }
    Firebird::IStatus* Raw() { return m_status; }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// The one conversion of a failed status into our exception.
[[noreturn]] void RaiseStatus(Firebird::IStatus* status);
// The whole message text of a status, lines joined by '\n'.
std::string StatusText(Firebird::IStatus* status);

// Owns one reference-counted client interface. Finish ends the object on the
// server (detach, rollback, free, close, cancel); when that fails or there is
// nothing to end, the reference is just released.
template <class T, class Finish>
class Handle
{
public:
    Handle() = default;
    explicit Handle(T* p) : m_p(p) {}
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Ends the object quietly (destructor path): errors are dropped.
    void Reset(T* p = nullptr)
    {
        if (m_p) {
            Status st;
            if constexpr (Finish::Ends) {
                Finish::End(m_p, st.W());
                if (st.Failed())
                    m_p->release();
            } else {
                m_p->release();
            }
        }
        m_p = p;
    }
    // Hands the object over after a successful finishing call released it.
    void Forget() { m_p = nullptr; }

private:
    T* m_p = nullptr;
};

// Finishing policies: End is the call that closes the object on the server.
struct DetachAttachment
{
    static constexpr bool Ends = true;
    static void End(Firebird::IAttachment* p, Firebird::CheckStatusWrapper* st) { p->detach(st); }
};
struct RollbackTransaction
{
    static constexpr bool Ends = true;
    static void End(Firebird::ITransaction* p, Firebird::CheckStatusWrapper* st) { p->rollback(st); }
};
struct FreeStatement
{
    static constexpr bool Ends = true;
    static void End(Firebird::IStatement* p, Firebird::CheckStatusWrapper* st) { p->free(st); }
};
struct CloseResultSet
{
    static constexpr bool Ends = true;
    static void End(Firebird::IResultSet* p, Firebird::CheckStatusWrapper* st) { p->close(st); }
};
struct CancelBlob
{
    static constexpr bool Ends = true;
    static void End(Firebird::IBlob* p, Firebird::CheckStatusWrapper* st) { p->cancel(st); }
};
struct ReleaseOnly
{
    static constexpr bool Ends = false;
    template <class T>
    static void End(T*, Firebird::CheckStatusWrapper*) {}
};

using AttachmentHandle = Handle<Firebird::IAttachment, DetachAttachment>;
using TransactionHandle = Handle<Firebird::ITransaction, RollbackTransaction>;
using StatementHandle = Handle<Firebird::IStatement, FreeStatement>;
using ResultSetHandle = Handle<Firebird::IResultSet, CloseResultSet>;
using BlobHandle = Handle<Firebird::IBlob, CancelBlob>;
using MetadataHandle = Handle<Firebird::IMessageMetadata, ReleaseOnly>;

// Parameter-block builder (DPB, TPB, BPB) disposed on scope exit.
class XpbBuilder
{
public:
    explicit XpbBuilder(unsigned kind);
    ~XpbBuilder();
    XpbBuilder(const XpbBuilder&) = delete;
    XpbBuilder& operator=(const XpbBuilder&) = delete;
    void Tag(unsigned char tag);
    void Int(unsigned char tag, int value);
    void String(unsigned char tag, const std::string& value);
    unsigned Length();
    const unsigned char* Buffer();

private:
    Firebird::IXpbBuilder* m_builder;
    Status m_status;
};

} // namespace orv::platform::db::fb
