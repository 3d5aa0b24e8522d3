// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One machine's shared folder, real files on disk whose modification times are the virtual
// clock's: what the engines compare and the conflict fold ages copies by.
class SimFolder {
public:
    using Ms = EventQueue::Ms;
    static constexpr const char* ListName = "wistrel.txt";
    // The virtual clock's zero, 2026-01-01 00:00:00 UTC, as a file time.
    static constexpr std::int64_t Epoch = 1767225600;

    // tick: the file system's time resolution; writes within one tick get the same time.
    SimFolder(std::string path, Ms tick);

    const std::string& Path() const { return m_path; }
    std::string ListPath() const { return m_path + '/' + ListName; }

    struct File {
        std::string bytes;
        Ms mtime = 0;
    };
    // The files in the folder that engines carry, sorted by name: hidden ones (a save's temporary,
    // a fold's aside) are left out.
    std::vector<std::string> Names() const;
    std::optional<File> Read(const std::string& name) const;
    // An engine's or editor's write: a new file renamed over the old, with the given time, made at
    // arrived (an engine's), or when not given, made and written on this machine (an editor's).
    void Write(const std::string& name, const std::string& bytes, Ms mtime,
               std::optional<Ms> arrived = std::nullopt);
    void Remove(const std::string& name);
    // Stamps what a program wrote since the folder was last looked at with the time now (within
    // a tick), and tells what changed since then: the list, other files (conflict copies).
    struct Changes {
        bool list = false;
        bool copies = false;
    };
    Changes NoteProgramWrites(Ms now);
    Ms TimeNow(Ms now) const { return now / m_tick * m_tick; }

private:
    struct Stamp {
        std::uint64_t inode;
        std::int64_t mtime;
        std::int64_t size;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp(const std::string& name) const;
    void setTime(const std::string& name, Ms mtime);

    std::string m_path;
    Ms m_tick;
    std::map<std::string, Stamp> m_seen;
};
