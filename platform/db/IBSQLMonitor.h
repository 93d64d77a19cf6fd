#pragma once

#include <functional>
#include <string>

namespace orv::platform::db {

// Kinds of events a connection reports to the SQL monitor. A connection
// reports only the kinds set in its trace flags.
enum class TTraceFlag : unsigned {
    Prepare = 1u << 0,
    Execute = 1u << 1,
    Fetch = 1u << 2,
    Error = 1u << 3,
    Statement = 1u << 4,
    Connect = 1u << 5,
    Transaction = 1u << 6,
    Blob = 1u << 7,
    Service = 1u << 8,
    Misc = 1u << 9,
};

using TTraceFlags = unsigned;
constexpr TTraceFlags AllTraceFlags = (1u << 10) - 1;

constexpr TTraceFlags operator|(TTraceFlag a, TTraceFlag b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr TTraceFlags operator|(TTraceFlags a, TTraceFlag b) { return a | static_cast<unsigned>(b); }

struct TSQLMonitorEvent
{
    TTraceFlag Flag;
    std::string ObjectName; // the statement's, transaction's or connection's name
    std::string Text;       // never holds a password
};

using TSQLMonitorCallback = std::function<void(const TSQLMonitorEvent&)>;

// Registers a process-wide monitor; returns an id for RemoveSQLMonitor.
int AddSQLMonitor(TSQLMonitorCallback callback);
void RemoveSQLMonitor(int id);

// The text of a statement as monitors see it: passwords written into
// statements (CREATE USER ... PASSWORD '...') are masked.
std::string MonitorSQLText(const std::string& sql);
// A server's message about sql with the passwords written in sql masked too
// (a syntax error quotes the token it stopped at).
std::string MaskSQLError(const std::string& sql, const std::string& message);

// Reports one event to every monitor (used by this layer).
void ReportSQLEvent(TTraceFlags enabled, TTraceFlag flag, const std::string& objectName, const std::string& text);

} // namespace orv::platform::db
