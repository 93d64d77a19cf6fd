#include "platform/db/IBSQLMonitor.h"

#include "platform/base/Text.h"

#include <mutex>
#include <utility>
#include <vector>

namespace orv::platform::db {

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<std::pair<int, TSQLMonitorCallback>> monitors;
    int nextId = 1;
};

Registry& Monitors()
{
    static Registry registry;
    return registry;
}

} // namespace

int AddSQLMonitor(TSQLMonitorCallback callback)
{
    Registry& r = Monitors();
    std::lock_guard lock(r.mutex);
    int id = r.nextId++;
    r.monitors.emplace_back(id, std::move(callback));
    return id;
}

void RemoveSQLMonitor(int id)
{
    Registry& r = Monitors();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.monitors, [id](const auto& m) { return m.first == id; });
}

std::string MonitorSQLText(const std::string& sql)
{
    // Upper-casing keeps byte positions, so the scan runs on the copy.
    std::string upper = base::UpperCase(sql);
    std::string out;
    size_t copied = 0, pos = 0;
    while ((pos = upper.find("PASSWORD", pos)) != std::string::npos) {
        pos += 8;
        size_t q = upper.find_first_not_of(" \t\r\n", pos);
        if (q == std::string::npos || upper[q] != '\'')
            continue;
        size_t end = upper.find('\'', q + 1);
        if (end == std::string::npos)
            end = upper.size();
        // A fixed mask: not even the length of the password shows.
        out.append(sql, copied, q + 1 - copied);
        out += "***";
        copied = end;
        pos = end;
    }
    out.append(sql, copied, std::string::npos);
    return out;
}

void ReportSQLEvent(TTraceFlags enabled, TTraceFlag flag, const std::string& objectName, const std::string& text)
{
    if ((enabled & static_cast<unsigned>(flag)) == 0)
        return;
    std::vector<TSQLMonitorCallback> targets;
    {
        Registry& r = Monitors();
        std::lock_guard lock(r.mutex);
        if (r.monitors.empty())
            return;
        for (const auto& m : r.monitors)
            targets.push_back(m.second);
    }
    // Called outside the lock, so a monitor may add or remove monitors.
    TSQLMonitorEvent event{flag, objectName, text};
    for (const auto& target : targets)
        target(event);
}

} // namespace orv::platform::db
