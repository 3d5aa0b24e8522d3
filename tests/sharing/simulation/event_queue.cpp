// SPDX-License-Identifier: GPL-3.0-or-later
#include "event_queue.h"

void EventQueue::At(Ms when, std::function<void()> event) {
    m_events.emplace(std::make_pair(when < m_now ? m_now : when, m_sequence++), std::move(event));
}

bool EventQueue::RunNext(Ms until) {
    if (m_events.empty() || m_events.begin()->first.first > until)
        return false;
    auto next = m_events.begin();
    std::function<void()> event = std::move(next->second);
    m_now = next->first.first;
    m_events.erase(next);
    event();
    return true;
}
