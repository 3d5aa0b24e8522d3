// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/folder_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace {
// Takes a flock lock on the folder's own descriptor, polling until it is granted or the wait runs
// out. The lock lasts as long as m_handle keeps that descriptor open.
constexpr auto MaxWait = std::chrono::seconds(2);
}

FolderLock::FolderLock(const std::string& folder, Mode mode)
    : m_handle(FileSystem::current().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)) {
    // A folder that cannot be opened (search permission only) cannot be locked either.
    if (!m_handle.valid())
        return;
    // Without LOCK_NB the call itself could block past the deadline.
    const int operation = (mode == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + MaxWait;
    while (FileSystem::current().flock(m_handle.get(), operation) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_held = true;
}

// Destroying m_handle closes the descriptor, which releases the lock.
FolderLock::~FolderLock() = default;
