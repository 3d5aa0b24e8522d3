// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/file_system.h"

namespace {
FileSystem g_system;
FileSystem* g_current = &g_system;
} // namespace

FileSystem& FileSystem::current() {
    return *g_current;
}

FileSystem* FileSystem::install(FileSystem* fileSystem) {
    FileSystem* previous = g_current == &g_system ? nullptr : g_current;
    g_current = fileSystem ? fileSystem : &g_system;
    return previous;
}

bool FileHandle::reset() {
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    return FileSystem::current().close(fd) == 0;
}
