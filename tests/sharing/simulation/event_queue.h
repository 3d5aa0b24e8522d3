// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// The virtual clock and what is due on it. Events at the same instant run in the order they were
// scheduled, so a run depends on its seed alone.
class EventQueue {
public:
    using Ms = std::int64_t;

    Ms Now() const { return m_now; }
    void At(Ms when, std::function<void()> event);
    void After(Ms delay, std::function<void()> event) { At(m_now + delay, std::move(event)); }
    // Runs the next event, the clock moved to its time; false when none is due by until.
    bool RunNext(Ms until);
    bool Empty() const { return m_events.empty(); }

private:
    Ms m_now = 0;
    std::uint64_t m_sequence = 0;
    std::map<std::pair<Ms, std::uint64_t>, std::function<void()>> m_events;
};
