// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"

#include "tasks/file_system.h"

#include <map>
#include <string>
#include <utility>

// The file system the programs see during a run: the real one, but with each file's birth time on
// the virtual clock, as the machine that holds the file would have it. A program or an editor makes
// a file and writes it at once; an engine makes it on arrival and gives it the time its writer
// wrote it, earlier. The real birth time is the real clock's, which would tell nothing here.
class SimFileSystem : public FileSystem {
public:
    using Ms = EventQueue::Ms;

    SimFileSystem();
    ~SimFileSystem() override;
    SimFileSystem(const SimFileSystem&) = delete;
    SimFileSystem& operator=(const SimFileSystem&) = delete;

    // The file under path was made at this virtual time, as the folder's clock stamps it;
    // nothing while no run is on.
    static void NoteMade(const std::string& path, Ms at);

    bool birthTime(int fd, long long* nanoseconds) override;

private:
    FileSystem* m_previous;
    std::map<std::pair<dev_t, ino_t>, long long> m_born;
};
