// SPDX-License-Identifier: GPL-3.0-or-later
#include "newest_file_engine.h"

NewestFileEngine::NewestFileEngine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace,
                                   Random random, Notify notify)
    : Engine(std::move(folders), queue, trace, random, std::move(notify)),
      m_every(m_random.Between(200, 3000)), m_breakTies(m_random.Chance(50)) {}

std::string NewestFileEngine::Describe() const {
    return "newest file, polled every " + std::to_string(m_every) + " ms, ties " +
           (m_breakTies ? "broken" : "left apart");
}

void NewestFileEngine::Start() {
    m_queue.After(m_random.Between(1, m_every), [this] { poll(); });
}

void NewestFileEngine::poll() {
    for (int a = 0; a < count(); ++a)
        for (int b = a + 1; b < count(); ++b) {
            if (!Online(a) || !Online(b))
                continue;
            const std::optional<SimFolder::File> first = folder(a).Read(SimFolder::ListName);
            const std::optional<SimFolder::File> second = folder(b).Read(SimFolder::ListName);
            if (!first || !second ||
                (first->mtime == second->mtime && first->bytes == second->bytes))
                continue;
            int from = a, to = b;
            if (second->mtime > first->mtime) {
                std::swap(from, to);
            } else if (second->mtime == first->mtime && !m_breakTies) {
                if (!m_loggedTie)
                    log("m" + std::to_string(a + 1) + " and m" + std::to_string(b + 1) +
                        " tie: left apart");
                m_loggedTie = true;
                continue;
            }
            const SimFolder::File& file = from == a ? *first : *second;
            log("copies m" + std::to_string(from + 1) + " over m" + std::to_string(to + 1) + ' ' +
                Trace::Items(file.bytes));
            put(to, SimFolder::ListName, file.bytes, file.mtime);
            m_loggedTie = false;
        }
    m_queue.After(m_every, [this] { poll(); });
}

bool NewestFileEngine::tied(int a, int b) const {
    const std::optional<SimFolder::File> first = folder(a).Read(SimFolder::ListName);
    const std::optional<SimFolder::File> second = folder(b).Read(SimFolder::ListName);
    return first && second && first->mtime == second->mtime && first->bytes != second->bytes;
}

bool NewestFileEngine::LeavesApart() const {
    if (m_breakTies)
        return false;
    for (int a = 0; a < count(); ++a)
        for (int b = a + 1; b < count(); ++b)
            if (tied(a, b))
                return true;
    return false;
}
