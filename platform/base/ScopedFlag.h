#pragma once

namespace orv::platform::base {

// Sets a flag for the life of a scope and clears it however the scope
// ends, so that a step cannot be entered again while it runs.
class TScopedFlag
{
public:
    explicit TScopedFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TScopedFlag() { m_flag = false; }
    TScopedFlag(const TScopedFlag&) = delete;
    TScopedFlag& operator=(const TScopedFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace orv::platform::base
