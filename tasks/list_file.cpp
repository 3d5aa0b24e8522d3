// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_file.h"

#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/folder_lock.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"
#include "tasks/path_names.h"
#include "tasks/read_ahead.h"
#include "tasks/temporary_file.h"
#include "tasks/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sync services leave the file missing for up to some 20 ms while they swap in a new copy.
constexpr auto MissingWait = std::chrono::milliseconds(100);
// A swap takes the name out of its folder, which dates the folder: one left alone longer than
// this is swapping nothing.
constexpr auto SwapDatesFolder = std::chrono::seconds(2);

mode_t processUmask() {
#ifdef _WIN32
    return 0;
#else
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
#endif
}

// Windows writes the rename through when it is made; there is no folder to flush.
void syncDirectory([[maybe_unused]] const std::string& directory) {
#ifndef _WIN32
    FileHandle handle(
        FileSystem::current().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    // The rename has happened; a folder that cannot be flushed leaves it to the system.
    if (handle.valid())
        FileSystem::current().fsync(handle.get());
#endif
}

void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = FileSystem::current().write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EWriteError("Stream write error");
        data += written;
        left -= static_cast<size_t>(written);
    }
}

// Whether something other than a link stands under the name, and its status then. Windows' stat
// tells no links; the open refuses them there.
bool entryStatus(const std::string& path, struct stat& status) {
#ifdef _WIN32
    return ::stat(path.c_str(), &status) == 0;
#else
    return ::lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode);
#endif
}

// A file rewritten where it stands, well after it was made, may be half written: its writer
// truncates, then writes. It is read once its writer has left it alone a moment, or has kept at it
// too long to wait for. Renamed into place, a file is whole when it appears.
constexpr auto InPlaceAfter = std::chrono::seconds(1);
constexpr auto Settle = std::chrono::milliseconds(500);
constexpr auto SettleAtMost = std::chrono::seconds(2);

// How much longer to leave the open file alone before it can be taken as written; nothing when it
// can be read now. Only a file system that keeps birth times tells a rewrite in place.
std::optional<std::chrono::nanoseconds> stillBeingWritten(int fd, const struct stat& status) {
#ifdef _WIN32
    (void)fd;
    (void)status;
    return std::nullopt;
#else
    long long born = 0;
    if (!FileSystem::current().birthTime(fd, &born))
        return std::nullopt;
    const std::chrono::nanoseconds modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                                              std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    if (modified - std::chrono::nanoseconds(born) < InPlaceAfter)
        return std::nullopt;
    const auto age = std::chrono::system_clock::now().time_since_epoch() - modified;
    // A time ahead of the clock is another clock's: nothing tells how long to wait for it.
    if (age < std::chrono::nanoseconds(0) || age >= Settle)
        return std::nullopt;
    return Settle - age;
#endif
}

// Whether the folder changed too lately to tell a missing file from one being swapped. Unknown is
// lately: only a folder's own time clears it.
bool folderChangedLately(const std::string& path) {
    struct stat status;
    if (::stat(ExtractFileDir(path).c_str(), &status) != 0)
        return true;
    const auto changed = std::chrono::system_clock::from_time_t(status.st_mtime);
    // A folder dated ahead of the clock is as good as unknown.
    return std::chrono::system_clock::now() < changed + SwapDatesFolder;
}

// Opens a regular file for reading, waiting out a moment's absence where the file was there a
// moment ago or its folder has just changed; -1 with errno when it fails. A folder is refused with
// EISDIR, a link with ELOOP, anything else that is not a regular file with EINVAL. Checked on the
// open file, so that the name cannot be swapped between check and read.
int openForReading(const std::string& path, struct stat& status, bool& seen) {
    FileSystem& fs = FileSystem::current();
    const auto start = std::chrono::steady_clock::now();
    // From the first absence: a swap may begin just as a wait for a writer ends.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::optional<bool> wait;
    for (;;) {
        // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
        FileHandle handle(
            fs.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
        if (handle.valid()) {
            int error = 0;
            if (fs.fstat(handle.get(), &status) != 0)
                error = errno;
            else if (!S_ISREG(status.st_mode))
                error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            seen = true;
            if (error == 0) {
                if (const auto left = stillBeingWritten(handle.get(), status);
                    left && std::chrono::steady_clock::now() + *left < start + SettleAtMost) {
                    handle.reset();
                    std::this_thread::sleep_for(*left);
                    continue;
                }
                const int fd = handle.get();
                handle.release();
                return fd;
            }
            handle.reset();
            errno = error;
            return -1;
        }
        if (errno != ENOENT)
            return -1;
        if (!wait)
            wait = seen || folderChangedLately(path);
        if (!deadline)
            deadline = std::chrono::steady_clock::now() + MissingWait;
        if (!*wait || std::chrono::steady_clock::now() > *deadline) {
            seen = false;
            errno = ENOENT;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The open file's stamp. File systems that keep whole seconds alone (FAT, and Windows' stat)
// stamp a file made and written in one second alike, whoever wrote it: no birth time then.
ListFile::Stamp stampOf(int fd, const struct stat& status) {
    constexpr long long Second = 1000000000;
    ListFile::Stamp stamp;
#ifdef _WIN32
    stamp.modified = static_cast<long long>(status.st_mtime) * Second;
#else
    stamp.modified =
        static_cast<long long>(status.st_mtim.tv_sec) * Second + status.st_mtim.tv_nsec;
#endif
    long long born = 0;
    if (FileSystem::current().birthTime(fd, &born) &&
        (born % Second != 0 || stamp.modified % Second != 0))
        stamp.born = born;
    return stamp;
}

// The list as it stands when it differs from the base (any base: nullptr); nothing when it does
// not, or when there is none to merge with (missing, unreadable). stamp: the file's, when read.
std::optional<std::string> readCurrentIfChanged(const std::string& target,
                                                const std::string_view* base,
                                                std::optional<ListFile::Stamp>& stamp, bool& seen) {
    struct stat status;
    FileHandle handle(openForReading(target, status, seen));
    stamp.reset();
    if (!handle.valid())
        return std::nullopt;
    stamp = stampOf(handle.get(), status);
    return base ? ReadWholeIfChanged(handle.get(), status, *base) : ReadWhole(handle.get(), status);
}

// The list's bytes on the read-ahead's thread, or nothing when they cannot be had: a failure's
// message is made by the load, on the main thread.
std::optional<std::string> readAhead(const std::string& name, struct stat& status) {
    // Only links the load would follow lead anywhere: the same target, under the same lock.
    const std::string target = FollowLinksOfName(name);
    FolderLock lock(ExtractFileDir(target), FolderLock::Shared);
    bool seen = false;
    FileHandle handle(openForReading(target, status, seen));
    if (!handle.valid())
        return std::nullopt;
    try {
        return ReadWhole(handle.get(), status);
    } catch (const EReadError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::chrono::milliseconds> ListFile::Unsettled() const {
    FileSystem& fs = FileSystem::current();
    FileHandle handle(
        fs.open(Target().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    struct stat status;
    if (!handle.valid() || fs.fstat(handle.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const std::optional<std::chrono::nanoseconds> left = stillBeingWritten(handle.get(), status);
    if (!left)
        return std::nullopt;
    return std::chrono::ceil<std::chrono::milliseconds>(*left);
}

std::string ListFile::Read() const {
    return *read(nullptr);
}

std::optional<std::string> ListFile::ReadIfChanged(std::string_view known) const {
    return read(&known);
}

void ListFile::ReadAhead(std::string name) {
    // A missing list is made by the program, not waited for as a sync service's swap would be.
    if (!FileExists(name))
        return;
    ::ReadAhead::Start(name, [name](struct stat& status) { return readAhead(name, status); });
}

std::optional<std::string> ListFile::read(const std::string_view* known) const {
    const std::string target = Target();
    FolderLock lock(ExtractFileDir(target), FolderLock::Shared);
    struct stat status;
    FileHandle handle(openForReading(target, status, m_seen));
    m_stamp.reset();
    if (!handle.valid()) {
        const int error = errno;
        ::ReadAhead::End();
        raiseOpen(error);
    }
    m_stamp = stampOf(handle.get(), status);
    if (std::optional<std::string> bytes = ::ReadAhead::Take(m_name, status)) {
        if (known && *bytes == *known)
            return std::nullopt;
        return bytes;
    }
    if (known)
        return ReadWholeIfChanged(handle.get(), status, *known);
    return ReadWhole(handle.get(), status);
}

void ListFile::SaveText(const std::string& text) const {
    save(nullptr, text);
}

ListFile::Saved ListFile::SaveMerged(std::string_view base, std::string text) const {
    return save(&base, std::move(text));
}

ListFile::Saved ListFile::SaveFrom(const Maker& make, bool evenIfSame) const {
    return save(nullptr, std::string(), &make, evenIfSame);
}

std::string ListFile::Target() const {
    return FollowLinksOfName(m_name);
}

void ListFile::RemoveStaleTemporaries() const {
    const std::string target = Target();
    const std::string folder = ExtractFileDir(target);
    FolderLock lock(folder, FolderLock::Exclusive);
    if (lock.held())
        TemporaryFile::RemoveStale(folder, ExtractFileName(target));
}

ListFile::Saved ListFile::save(const std::string_view* base, std::string text, const Maker* make,
                               bool evenIfSame) const {
    FileSystem& fs = FileSystem::current();
    const std::string target = Target();
    const std::string folder = ExtractFileDir(target);
    FolderLock lock(folder, FolderLock::Exclusive);
    if (lock.held())
        TemporaryFile::RemoveStale(folder, ExtractFileName(target));

    // A link in the target's place is not followed: it is replaced, and takes a new list's mode.
    mode_t mode = 0666 & ~processUmask();
    struct stat status;
    const bool existed = entryStatus(target, status);
    if (existed) {
        if (S_ISDIR(status.st_mode))
            raiseCreate(EISDIR);
        if (!S_ISREG(status.st_mode))
            raiseCreate(EINVAL);
        // A file the user may not write stays as it is, although its folder would let a rename
        // replace it.
        FileHandle probe(
            fs.open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
        if (probe.valid()) {
            if (fs.fstat(probe.get(), &status) != 0)
                raiseCreate(errno);
            if (!S_ISREG(status.st_mode))
                raiseCreate(EINVAL);
            mode = status.st_mode & 07777;
        } else if (errno != ELOOP) {
            raiseCreate(errno);
        }
    }

    Saved saved;
    saved.text = std::move(text);
    if (make) {
        saved.found = readCurrentIfChanged(target, nullptr, m_stamp, m_seen);
        saved.text = (*make)(saved.found ? &*saved.found : nullptr);
        // Rewriting what the file holds would only wake every sync engine for nothing.
        if (!evenIfSame && saved.found && saved.text == *saved.found)
            return saved;
    } else if (base) {
        // Compared by content: sync services keep the times of the copies they bring.
        saved.found = readCurrentIfChanged(target, base, m_stamp, m_seen);
        if (saved.found && *saved.found != saved.text) {
            std::string merged = MergeLists(*base, saved.text, *saved.found);
            saved.merged = merged != saved.text;
            saved.text = std::move(merged);
        }
    }
    // A first empty list holds nothing a crash could take: it is made again at the next start,
    // and a first start does not wait for the disk.
    // Asked again after the read, which may have waited out a swap that put a list back.
    replace(target, saved.text, static_cast<int>(mode),
            !saved.text.empty() || existed || m_seen || entryStatus(target, status));
    m_seen = true;
    return saved;
}

void ListFile::replace(const std::string& target, const std::string& text, int mode,
                       bool flush) const {
    FileSystem& fs = FileSystem::current();
    const std::string folder = ExtractFileDir(target);
    TemporaryFile temporary(folder, ExtractFileName(target));
    if (!temporary.created()) {
        const int error = errno;
        // A folder the user may not write, or a file system that refuses new files, still lets a
        // writable list be rewritten where it stands; a full disk does not get that risk.
        if (error != EACCES && error != EPERM && error != EOPNOTSUPP && error != EINVAL)
            raiseCreate(error);
        FileHandle file(
            fs.open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
        if (!file.valid())
            raiseCreate(errno == ENOENT || errno == ELOOP ? error : errno);
        struct stat status;
        if (fs.fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
            raiseCreate(error);
        writeAll(file.get(), text);
        if (fs.ftruncate(file.get(), static_cast<off_t>(text.size())) != 0 ||
            fs.fsync(file.get()) != 0 || !file.reset())
            throw EWriteError("Stream write error");
        return;
    }
    fs.fchmod(temporary.fd(), static_cast<mode_t>(mode));
    writeAll(temporary.fd(), text);
    if (flush && fs.fsync(temporary.fd()) != 0)
        throw EWriteError("Stream write error");
    if (!temporary.name())
        raiseCreate(errno);
    if (!temporary.close())
        throw EWriteError("Stream write error");
    if (!temporary.replace(target))
        raiseCreate(errno);
    if (flush)
        syncDirectory(folder);
}

void ListFile::raiseCreate(int error) const {
    throw EFCreateError(FormatText("Cannot create file \"%s\". %s",
                                   {ExpandFileName(m_name), SystemErrorMessage(error)}));
}

void ListFile::raiseOpen(int error) const {
    throw EFOpenError(FormatText("Cannot open file \"%s\". %s",
                                 {ExpandFileName(m_name), SystemErrorMessage(error)}));
}
