// SPDX-License-Identifier: GPL-3.0-or-later
#include "syncthing_engine.h"

#include <algorithm>
#include <ctime>

namespace {

bool isConflictCopy(const std::string& name) {
    return name.starts_with("wistrel.sync-conflict-");
}

std::string listed(const std::map<int, int>& vector) {
    std::string text;
    for (const auto& [device, counter] : vector)
        text +=
            (text.empty() ? "" : ",") + std::to_string(device + 1) + ':' + std::to_string(counter);
    return '{' + text + '}';
}

} // namespace

SyncthingEngine::SyncthingEngine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace,
                                 Random random, Notify notify)
    : Engine(std::move(folders), queue, trace, random, std::move(notify)),
      m_watchDelay(m_random.Between(1000, 10000)), m_scanPending(count(), false), m_index(count()),
      m_remote(count()) {
    for (int machine = 0; machine < count(); ++machine)
        m_devices.push_back(m_random.DeviceId());
}

std::string SyncthingEngine::Describe() const {
    return "syncthing, watcher delay " + std::to_string(m_watchDelay) + " ms";
}

void SyncthingEngine::Start() {
    // Every folder starts with the same list, already in sync.
    for (int machine = 0; machine < count(); ++machine)
        for (const std::string& name : folder(machine).Names()) {
            const std::optional<SimFolder::File> file = folder(machine).Read(name);
            Version version{{{-1, 1}}, file->bytes, file->mtime, false, -1};
            m_index[machine][name] = version;
            for (int peer = 0; peer < count(); ++peer)
                if (peer != machine)
                    m_remote[machine][name][peer] = version;
        }
}

SyncthingEngine::Order SyncthingEngine::compare(const Version& a, const Version& b) {
    bool greater = false, less = false;
    std::map<int, int> all = a.vector;
    all.insert(b.vector.begin(), b.vector.end());
    for (const auto& [device, ignored] : all) {
        const auto x = a.vector.find(device), y = b.vector.find(device);
        const int ca = x == a.vector.end() ? 0 : x->second,
                  cb = y == b.vector.end() ? 0 : y->second;
        greater = greater || ca > cb;
        less = less || ca < cb;
    }
    return greater ? (less ? Order::Concurrent : Order::Newer)
                   : (less ? Order::Older : Order::Equal);
}

bool SyncthingEngine::winsConflict(const Version& a, const Version& b) const {
    // A change wins over a deletion, then the newer file, then the greater device, then the
    // greater version.
    if (a.deleted != b.deleted)
        return !a.deleted;
    if (a.mtime != b.mtime)
        return a.mtime > b.mtime;
    const auto device = [&](int id) { return id < 0 ? std::string() : m_devices[id]; };
    if (device(a.modifiedBy) != device(b.modifiedBy))
        return device(a.modifiedBy) > device(b.modifiedBy);
    // Two versions of one device's alike in time are told apart by their vectors, as Syncthing
    // does: every machine must choose the same one.
    return a.vector > b.vector;
}

void SyncthingEngine::Touched(int machine) {
    if (m_scanPending[machine])
        return;
    m_scanPending[machine] = true;
    m_queue.After(m_watchDelay, [this, machine] { scan(machine); });
}

void SyncthingEngine::scan(int machine) {
    m_scanPending[machine] = false;
    std::vector<std::string> names = folder(machine).Names();
    for (const auto& [name, ignored] : m_index[machine])
        names.push_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        const std::optional<SimFolder::File> file = folder(machine).Read(name);
        const auto known = m_index[machine].find(name);
        const bool had = known != m_index[machine].end() && !known->second.deleted;
        if (file && had && known->second.bytes == file->bytes && known->second.mtime == file->mtime)
            continue;
        if (!file && !had)
            continue;
        Version version;
        if (known != m_index[machine].end())
            version.vector = known->second.vector;
        ++version.vector[machine];
        version.modifiedBy = machine;
        if (file) {
            version.bytes = file->bytes;
            version.mtime = file->mtime;
        } else {
            version.deleted = true;
            version.mtime = m_queue.Now();
        }
        log("m" + std::to_string(machine + 1) + " scanned " + name + ' ' + listed(version.vector) +
            (file ? ' ' + Trace::Items(file->bytes) : std::string(" deleted")));
        m_index[machine][name] = version;
        announce(machine, name);
    }
    for (const auto& [name, ignored] : m_remote[machine])
        pull(machine, name);
}

void SyncthingEngine::connected(int machine) {
    for (int peer = 0; peer < count(); ++peer) {
        if (peer == machine || !Online(peer))
            continue;
        for (const auto& [name, version] : m_index[machine])
            send(machine, peer, name, version);
        for (const auto& [name, version] : m_index[peer])
            send(peer, machine, name, version);
    }
}

void SyncthingEngine::announce(int from, const std::string& name) {
    for (int peer = 0; peer < count(); ++peer)
        if (peer != from)
            send(from, peer, name, m_index[from][name]);
}

void SyncthingEngine::send(int from, int to, const std::string& name, Version version) {
    if (!Online(from) || !Online(to))
        return;
    Ms& last = m_lastDelivery[{from, to}];
    last = std::max(last + 1, m_queue.Now() + m_random.Between(50, 1500));
    m_queue.At(last, [this, from, to, name, version = std::move(version)] {
        if (!Online(from) || !Online(to))
            return;
        m_remote[to][name][from] = version;
        pull(to, name);
    });
}

void SyncthingEngine::pull(int machine, const std::string& name) {
    const auto known = m_index[machine].find(name);
    const Version* local = known == m_index[machine].end() ? nullptr : &known->second;
    const Version* winner = local;
    for (const auto& [peer, version] : m_remote[machine][name]) {
        if (!winner) {
            winner = &version;
            continue;
        }
        const Order order = compare(version, *winner);
        if (order == Order::Newer || (order == Order::Concurrent && winsConflict(version, *winner)))
            winner = &version;
    }
    if (!winner || winner == local || (local && compare(*winner, *local) == Order::Equal))
        return;
    // A file changed since the last scan is not overwritten: the scan comes first.
    const std::optional<SimFolder::File> file = folder(machine).Read(name);
    const bool had = local && !local->deleted;
    if (file ? !had || local->bytes != file->bytes || local->mtime != file->mtime : had) {
        Touched(machine);
        return;
    }
    Version chosen = *winner;
    log("m" + std::to_string(machine + 1) + " pulls " + name + ' ' + listed(chosen.vector) +
        " from m" + std::to_string(chosen.modifiedBy + 1));
    if (had && compare(chosen, *local) == Order::Concurrent && name == SimFolder::ListName) {
        moveAside(machine, *local, chosen);
        // As Syncthing does, the version taken in a conflict counts every change both sides knew
        // of, so that the next local change is newer than both.
        for (const auto& [device, counter] : local->vector)
            chosen.vector[device] = std::max(chosen.vector[device], counter);
    }
    if (chosen.deleted) {
        if (file)
            remove(machine, name);
    } else {
        put(machine, name, chosen.bytes, chosen.mtime);
    }
    m_index[machine][name] = chosen;
    announce(machine, name);
}

void SyncthingEngine::moveAside(int machine, const Version& local, const Version& winner) {
    const std::string name = copyName(winner.modifiedBy);
    if (folder(machine).Read(name))
        log("m" + std::to_string(machine + 1) + " replaces the copy " + name);
    log("m" + std::to_string(machine + 1) + " conflict: keeps its " + Trace::Items(local.bytes) +
        " as " + name);
    put(machine, name, local.bytes, local.mtime);
    trimConflicts(machine);
    Touched(machine);
}

void SyncthingEngine::trimConflicts(int machine) {
    std::vector<std::string> copies;
    for (const std::string& name : folder(machine).Names())
        if (isConflictCopy(name))
            copies.push_back(name);
    for (std::size_t excess = 0; copies.size() - excess > MaxConflicts; ++excess) {
        log("m" + std::to_string(machine + 1) + " drops the old copy " + copies[excess]);
        remove(machine, copies[excess]);
    }
}

std::string SyncthingEngine::copyName(int winner) const {
    const std::time_t now = SimFolder::Epoch + m_queue.Now() / 1000;
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    return std::string("wistrel.sync-conflict-") + stamp + '-' +
           (winner < 0 ? std::string("0000000") : m_devices[winner]) + ".txt";
}
