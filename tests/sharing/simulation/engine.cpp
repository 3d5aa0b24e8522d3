// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine.h"

Engine::Engine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace, Random random,
               Notify notify)
    : m_queue(queue), m_trace(trace), m_random(random), m_folders(std::move(folders)),
      m_notify(std::move(notify)), m_online(m_folders.size(), true) {}

void Engine::SetOnline(int machine, bool online) {
    if (Online(machine) == online)
        return;
    m_online[static_cast<std::size_t>(machine)] = online;
    log("m" + std::to_string(machine + 1) + (online ? " online" : " offline"));
    if (online)
        connected(machine);
}

void Engine::put(int machine, const std::string& name, const std::string& bytes, Ms mtime) {
    folder(machine).Write(name, bytes, mtime, m_queue.Now());
    const bool list = name == SimFolder::ListName;
    m_notify(machine, list, !list);
}

void Engine::remove(int machine, const std::string& name) {
    folder(machine).Remove(name);
    const bool list = name == SimFolder::ListName;
    m_notify(machine, list, !list);
}
