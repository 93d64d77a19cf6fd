/*
 * Wraps the client library's entry points for the rest of the folder. Master and Util fetch the
 * library's root interfaces once and share them. Status vectors are turned into joined message
 * text, and a failed status becomes an EIBError carrying its SQL code, GDS code and SQLSTATE.
 * LeaveEndSignalsToProgram registers the shutdown callback once per process. XpbBuilder checks its
 * own Status after every call, so a failing insert throws at once.
 */
#include "platform/db/FbClient.h"
#include "platform/db/IBDatabase.h"

#include <ibase.h>

#include <vector>

namespace orv::platform::db {

void IBClientError(std::string message)
{
    throw EIBClientError(std::move(message));
}

namespace fb {

Firebird::IMaster* Master()
{
    // A function-local static is initialized once, even across threads, so every call returns the
    // same interface.
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util()
{
    static Firebird::IUtil* util = Master()->getUtilInterface();
    return util;
}

void Status::Check()
{
    if (Failed())
        RaiseStatus(m_status);
}

namespace {

std::string VectorText(const ISC_STATUS* vector)
{
    std::string text;
    char line[1024];
    // fb_interpret moves the vector pointer past each message it formats. The loop ends when no
    // further text comes back.
    while (fb_interpret(line, sizeof line, &vector) > 0) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace

std::string StatusText(Firebird::IStatus* status)
{
    return VectorText(status->getErrors());
}

std::string Status::WarningText()
{
    return HasWarnings() ? VectorText(m_status->getWarnings()) : std::string();
}

void RaiseStatus(Firebird::IStatus* status)
{
    const ISC_STATUS* errors = status->getErrors();
    std::string message = StatusText(status);
    int sqlCode = isc_sqlcode(errors);
    // The GDS code is taken only when the first cluster is an isc_arg_gds code, and is 0
    // otherwise.
    long gdsCode = (errors[0] == isc_arg_gds) ? static_cast<long>(errors[1]) : 0;
    // A zero-filled buffer of the size fb_sqlstate writes into.
    char sqlState[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(sqlState, errors);
    if (message.empty())
        message = "Unknown database error";
    throw EIBError(std::move(message), sqlCode, gdsCode, sqlState);
}

} // namespace fb

namespace {

// Called by the client library's own signal handler, so it does nothing
// but answer: anything but 0 keeps the engine up.
int KeepEngineOnSignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void LeaveEndSignalsToProgram()
{
    // The flag is set only after a successful registration, so a failed attempt is tried again on
    // the next call.
    static bool registered = false;
    if (registered)
        return;
    ISC_STATUS_ARRAY status = {};
    if (fb_shutdown_callback(status, KeepEngineOnSignal, fb_shut_confirmation, nullptr) != 0)
        IBClientError("The database engine's signal handling cannot be set: " + fb::VectorText(status));
    registered = true;
}

namespace fb {

XpbBuilder::XpbBuilder(unsigned kind)
{
    // Starts with an empty block of the given kind (DPB, TPB or BPB), with no initial buffer.
    m_builder = Util()->getXpbBuilder(m_status.W(), kind, nullptr, 0);
    m_status.Check();
}

XpbBuilder::~XpbBuilder()
{
    m_builder->dispose();
}

void XpbBuilder::Tag(unsigned char tag)
{
    m_builder->insertTag(m_status.W(), tag);
    m_status.Check();
}

void XpbBuilder::Int(unsigned char tag, int value)
{
    m_builder->insertInt(m_status.W(), tag, value);
    m_status.Check();
}

void XpbBuilder::String(unsigned char tag, const std::string& value)
{
    m_builder->insertString(m_status.W(), tag, value.c_str());
    m_status.Check();
}

unsigned XpbBuilder::Length()
{
    // Attach calls read Length and Buffer together. The buffer belongs to the builder and lives
    // until the destructor disposes of it.
    unsigned n = m_builder->getBufferLength(m_status.W());
    m_status.Check();
    return n;
}

const unsigned char* XpbBuilder::Buffer()
{
    const unsigned char* p = m_builder->getBuffer(m_status.W());
    m_status.Check();
    return p;
}

} // namespace fb
} // namespace orv::platform::db
