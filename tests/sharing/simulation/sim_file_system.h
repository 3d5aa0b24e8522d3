// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"

#include "tasks/file_system.h"

#include <map>
#include <string>
#include <utility>

// The file system the programs see during a run: the real one, but with each file's change time
// on the virtual clock, as the machine that holds the file would have it. A program's or an
// editor's write changes the file when it is written; an engine's brings a version with its
// writer's modification time and changes it on arrival. The real change time is the real
// clock's, which would tell nothing of where a version was written.
class SimFileSystem : public FileSystem {
public:
    using Ms = EventQueue::Ms;

    SimFileSystem();
    ~SimFileSystem() override;
    SimFileSystem(const SimFileSystem&) = delete;
    SimFileSystem& operator=(const SimFileSystem&) = delete;

    // The file under path was put in place at this virtual time; nothing while no run is on.
    static void NoteChanged(const std::string& path, Ms at);

    int fstat(int fd, struct stat* status) override;

private:
    FileSystem* m_previous;
    std::map<std::pair<dev_t, ino_t>, Ms> m_changed;
};
