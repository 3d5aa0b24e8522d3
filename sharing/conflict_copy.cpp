// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_copy.h"

#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_format.h"
#include "tasks/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

// What stands under a name, a link as a link.
int entryStatus(const std::string& path, struct stat& status) {
#ifdef _WIN32
    return ::stat(path.c_str(), &status);
#else
    return ::lstat(path.c_str(), &status);
#endif
}

// Checked on the open file, so the name cannot be swapped between the check and the read.
FileHandle openCopy(const std::string& path, struct stat& status,
                    std::size_t maxBytes = MaxListBytes) {
    FileSystem& fs = FileSystem::current();
    FileHandle handle(
        fs.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (handle.valid() &&
        (fs.fstat(handle.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
         static_cast<unsigned long long>(status.st_size) > std::min(maxBytes, MaxListBytes)))
        handle.reset();
    return handle;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file open as handle is the one read, with the same bytes.
bool stillTheSame(const FileHandle& handle, const struct stat& status, const struct stat& opened,
                  std::string_view bytes) {
    if (!handle.valid() || !sameFile(status, opened))
        return false;
    try {
        return !ReadWholeIfChanged(handle.get(), status, bytes);
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

ConflictCopy::ConflictCopy(std::string folder, std::string name)
    : m_folder(std::move(folder)), m_path(m_folder + "/" + name) {}

std::string ConflictCopy::Identity() const {
    struct stat status;
    if (entryStatus(m_path, status) != 0)
        return {};
    return m_path + '\n' + std::to_string(status.st_size) + '\n' +
           std::to_string(static_cast<long long>(status.st_mtime)) + '\n' +
#ifndef _WIN32
           std::to_string(static_cast<long long>(status.st_mtim.tv_nsec)) + '\n' +
#endif
           std::to_string(static_cast<unsigned long long>(status.st_ino));
}

bool ConflictCopy::Read(std::size_t maxBytes) {
    FileHandle handle = openCopy(m_path, m_opened, maxBytes);
    if (!handle.valid())
        return false;
    try {
        m_bytes = ReadWhole(handle.get(), m_opened);
        return true;
    } catch (const Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        // A copy too large for this machine's memory is no list to fold.
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool ConflictCopy::Remove() {
    FileSystem& fs = FileSystem::current();
#ifdef _WIN32
    // An open file cannot be renamed there, and the engines that run there do not swap a copy in
    // under the same name while it is being checked; checked, then removed.
    struct stat status;
    FileHandle handle = openCopy(m_path, status);
    const bool same = stillTheSame(handle, status, m_opened, m_bytes);
    handle.reset();
    return same && fs.unlink(m_path.c_str()) == 0;
#else
    // Moved aside first, where no engine looks: what was moved is checked, and given its name back
    // unless it is the file read. A rename moves whatever stands under the name at that instant.
    // A name of this process's own, never taken over: an earlier leftover stays where it is.
    static unsigned counter = 0;
    const std::size_t slash = m_path.rfind('/');
    const std::string hidden = m_folder + "/." + m_path.substr(slash + 1) + "." +
                               std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                               ".folded";
    if (::access(hidden.c_str(), F_OK) == 0 || fs.rename(m_path.c_str(), hidden.c_str()) != 0)
        return false;
    struct stat status;
    FileHandle handle = openCopy(hidden, status);
    const bool same = stillTheSame(handle, status, m_opened, m_bytes);
    if (same && fs.unlink(hidden.c_str()) == 0)
        return true;
    // Another version, or one that cannot be removed: back under its name without replacing what
    // may have come meanwhile; should yet another have come, it stays aside, on disk.
    ::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, m_path.c_str(), RENAME_NOREPLACE);
    return false;
#endif
}
