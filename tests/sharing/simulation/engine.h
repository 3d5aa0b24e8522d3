// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"
#include "random.h"
#include "sim_folder.h"
#include "trace.h"

#include <functional>
#include <string>
#include <vector>

// What carries the list between the machines' folders. It reads and writes their files, keeps
// the modification times of the versions it brings, and tells a machine's program through its
// folder watch what it changed there. It carries nothing to or from a machine that is offline.
class Engine {
public:
    using Ms = EventQueue::Ms;
    // A machine's folder watch: the engine changed its list, its conflict copies, or both.
    using Notify = std::function<void(int machine, bool list, bool copies)>;

    Engine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace, Random random,
           Notify notify);
    virtual ~Engine() = default;

    virtual std::string Describe() const = 0;
    virtual void Start() {}
    // Something on the machine changed its folder: a program's save or fold, an editor.
    virtual void Touched(int) {}
    void SetOnline(int machine, bool online);
    bool Online(int machine) const { return m_online[static_cast<std::size_t>(machine)]; }
    // Whether the engine itself leaves two lists apart for good: a tie it does not break.
    virtual bool LeavesApart() const { return false; }

protected:
    virtual void connected(int) {}
    SimFolder& folder(int machine) { return *m_folders[static_cast<std::size_t>(machine)]; }
    const SimFolder& folder(int machine) const {
        return *m_folders[static_cast<std::size_t>(machine)];
    }
    int count() const { return static_cast<int>(m_folders.size()); }
    // Writes or removes a file as the engine does, and tells the machine's folder watch.
    void put(int machine, const std::string& name, const std::string& bytes, Ms mtime);
    void remove(int machine, const std::string& name);
    void log(const std::string& what) { m_trace.Log("engine", what); }

    EventQueue& m_queue;
    Trace& m_trace;
    Random m_random;

private:
    std::vector<SimFolder*> m_folders;
    Notify m_notify;
    std::vector<bool> m_online;
};
