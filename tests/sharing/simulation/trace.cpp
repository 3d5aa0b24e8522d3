// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace.h"

#include <cstdio>

void Trace::Log(const std::string& who, const std::string& what) {
    char time[32];
    const EventQueue::Ms now = m_clock.Now();
    std::snprintf(time, sizeof time, "%7lld.%03lld ", static_cast<long long>(now / 1000),
                  static_cast<long long>(now % 1000));
    m_lines.push_back(time + who + ' ' + what);
}

void Trace::Print(std::ostream& out) const {
    for (const std::string& line : m_lines)
        out << line << '\n';
}

std::string Trace::Items(const std::string& text) {
    std::string items = "[";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        if (items.size() > 1)
            items += ',';
        items.append(text, at, end - at);
        at = end + 2;
    }
    return items + ']';
}
