// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

// Passes each operation straight to the system, leaving errno as the call set it. Short reads and
// writes and EINTR are therefore the caller's to handle. Only link and birthTime do more than
// forward their arguments.
int FileSystem::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int FileSystem::create(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int FileSystem::link(int fd, const char* path) {
    // An unnamed file has no path to link from, so its /proc entry serves, such as /proc/self/fd/7
    // for descriptor 7. AT_SYMLINK_FOLLOW makes linkat link the open file rather than that
    // symbolic link.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}
ssize_t FileSystem::read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t FileSystem::write(int fd, const void* buffer, size_t size) {
    return ::write(fd, buffer, size);
}
int FileSystem::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int FileSystem::fsync(int fd) {
    return ::fsync(fd);
}
int FileSystem::fstat(int fd, struct stat* status) {
    return ::fstat(fd, status);
}
bool FileSystem::birthTime(int fd, long long* nanoseconds) {
#if defined(__linux__) && defined(STATX_BTIME)
    struct statx status;
    // statx can succeed without a birth time, so the returned mask must be tested before the field
    // is used.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0 ||
        !(status.stx_mask & STATX_BTIME))
        return false;
    *nanoseconds =
        static_cast<long long>(status.stx_btime.tv_sec) * 1000000000LL + status.stx_btime.tv_nsec;
    return true;
#else
    (void)fd;
    (void)nanoseconds;
    return false;
#endif
}
int FileSystem::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int FileSystem::flock(int fd, int operation) {
    return ::flock(fd, operation);
}
int FileSystem::close(int fd) {
    return ::close(fd);
}
int FileSystem::rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileSystem::unlink(const char* path) {
    return ::unlink(path);
}
