// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"

#include <ostream>
#include <string>
#include <vector>

// What happened in a run, one line an event with its virtual time, printed when the run fails.
class Trace {
public:
    explicit Trace(const EventQueue& clock) : m_clock(clock) {}

    void Log(const std::string& who, const std::string& what);
    void Print(std::ostream& out) const;
    std::size_t Size() const { return m_lines.size(); }

    // An item list as one short line: "a,b,c".
    static std::string Items(const std::string& text);

private:
    const EventQueue& m_clock;
    std::vector<std::string> m_lines;
};
