// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_writes.h"

#include "sim_folder.h"

#include <algorithm>
#include <string_view>

int ListWrites::rename(const char* from, const char* to) {
    const int renamed = FileSystem::rename(from, to);
    const std::string_view target = to;
    const std::string_view list = SimFolder::ListName;
    if (renamed == 0 && target.ends_with(list) &&
        (target.size() == list.size() || target[target.size() - list.size() - 1] == '/'))
        ++m_renamed;
    return renamed;
}

void ListWrites::Wrote(const std::string& program, Ms at, std::size_t count) {
    std::vector<Ms>& writes = m_writes[program];
    writes.insert(writes.end(), count, at);
}

void ListWrites::Acted(Ms at) {
    m_acted.push_back(at);
}

void ListWrites::Changed(Ms at) {
    ++m_changes;
    Acted(at);
}

ListWrites::Figures ListWrites::Judge() const {
    Figures figures;
    figures.changes = m_changes;
    for (const auto& [program, writes] : m_writes) {
        if (writes.size() > figures.worstWrites) {
            figures.worstWrites = writes.size();
            figures.worstProgram = program;
        }
        // The best window starts at a write; a write at an action's instant is that action's.
        for (auto first = writes.begin(); first != writes.end(); ++first) {
            const auto action = std::lower_bound(m_acted.begin(), m_acted.end(), *first);
            const Ms end = action == m_acted.end() ? *first + BurstWindow
                                                   : std::min(*first + BurstWindow, *action);
            const auto size =
                static_cast<std::size_t>(std::lower_bound(first, writes.end(), end) - first);
            if (size > figures.longestBurst) {
                figures.longestBurst = size;
                figures.burstProgram = program;
                figures.burstAt = *first;
            }
        }
    }
    return figures;
}
