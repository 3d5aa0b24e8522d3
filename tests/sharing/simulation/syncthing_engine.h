// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine.h"

#include <map>
#include <optional>

// Syncthing's way: each machine scans its folder a watcher delay after a change, gives what
// changed a new version vector and announces it; a peer pulls a version newer than its own, unless
// its file changed since its last scan. Two versions neither of which had the other are a
// conflict: the one with the older modification time is moved aside in its machine's folder as
// wistrel.sync-conflict-<date>-<time>-<winner's device>.txt, which then travels like any file; at
// most MaxConflicts such copies are kept, the oldest removed.
class SyncthingEngine : public Engine {
public:
    static constexpr int MaxConflicts = 10;

    SyncthingEngine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace, Random random,
                    Notify notify);

    std::string Describe() const override;
    void Start() override;
    void Touched(int machine) override;

private:
    struct Version {
        std::map<int, int> vector;
        std::string bytes;
        Ms mtime = 0;
        bool deleted = false;
        int modifiedBy = -1;
    };
    enum class Order { Equal, Newer, Older, Concurrent };
    static Order compare(const Version& a, const Version& b);
    bool winsConflict(const Version& a, const Version& b) const;

    void connected(int machine) override;
    void scan(int machine);
    void announce(int from, const std::string& name);
    void send(int from, int to, const std::string& name, Version version);
    void pull(int machine, const std::string& name);
    void moveAside(int machine, const Version& local, const Version& winner);
    void trimConflicts(int machine);
    std::string copyName(int winner) const;

    Ms m_watchDelay;
    std::vector<std::string> m_devices;
    std::vector<bool> m_scanPending;
    // Each machine's index, and what it was told of each peer's.
    std::vector<std::map<std::string, Version>> m_index;
    std::vector<std::map<std::string, std::map<int, Version>>> m_remote;
    // A connection delivers in order.
    std::map<std::pair<int, int>, Ms> m_lastDelivery;
};
