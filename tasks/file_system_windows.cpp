// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/file_system.h"

#include "tasks/windows_links.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

// Win32 behind the POSIX-shaped calls: descriptors are C runtime numbers wrapping Win32 handles,
// paths are bytes in the ANSI code page as the rest of the program keeps them, and every failure
// leaves both an errno value for the code above and the Win32 code for the report's text.

namespace {

// Another program (a sync service, a virus scanner) may hold the file for a moment: a second at
// most is waited out, in loads, saves and replaces alike.
constexpr auto BusyWait = std::chrono::seconds(1);

thread_local DWORD t_native = 0;
thread_local int t_mapped = 0;

int errnoFor(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return EOPNOTSUPP;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        return EIO;
    }
}

int fail(DWORD code) {
    t_native = code;
    t_mapped = errnoFor(code);
    errno = t_mapped;
    return -1;
}

bool busy(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

std::wstring wide(const char* path) {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, text.data(), length);
    text.resize(text.size() - 1);
    return text;
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// 100-nanosecond intervals since 1601 to seconds since 1970.
time_t unixTime(ULONGLONG ticks) {
    return static_cast<time_t>(ticks / 10000000ULL) - 11644473600LL;
}

time_t unixTime(FILETIME time) {
    return unixTime((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

} // namespace

std::wstring FullWidePath(const char* path) {
    const std::wstring name = wide(path);
    const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return name;
    std::wstring full(length, L'\0');
    full.resize(::GetFullPathNameW(name.c_str(), length, full.data(), nullptr));
    return full;
}

int FileSystem::open(const char* path, int flags, mode_t mode) {
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD desired = access == O_RDONLY   ? GENERIC_READ
                          : access == O_WRONLY ? GENERIC_WRITE
                                               : GENERIC_READ | GENERIC_WRITE;
    // A reader lets others read but not write; a writer lets no one in. Neither meets half a list.
    const DWORD share = access == O_RDONLY ? FILE_SHARE_READ : 0;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if ((flags & O_CREAT) && (flags & O_TRUNC))
        disposition = CREATE_ALWAYS;
    else if (flags & O_CREAT)
        disposition = OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    const DWORD attributes =
        (flags & O_CREAT) && !(mode & 0200) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const std::wstring name = wide(path);
    const auto deadline = std::chrono::steady_clock::now() + BusyWait;
    for (;;) {
        // O_NOFOLLOW: the name itself is looked at first. The file is then opened the ordinary
        // way, so that a filter serves its data (a placeholder is fetched), and must be the one
        // looked at, so that a link swapped in between is refused too.
        FileId looked;
        bool found = false;
        if (flags & O_NOFOLLOW) {
            const DWORD code = LookAtName(name, looked);
            found = code == ERROR_SUCCESS;
            // Only a file that is not there yet may be made without being looked at.
            if (!found && !(code == ERROR_FILE_NOT_FOUND && (flags & O_CREAT)))
                return fail(code);
        }
        const HANDLE handle =
            ::CreateFileW(name.c_str(), desired, share, nullptr, disposition, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            FileId opened;
            if (found && !(FileIdOf(handle, opened) && opened == looked)) {
                ::CloseHandle(handle);
                return fail(ERROR_CANT_RESOLVE_FILENAME);
            }
            const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                             _O_BINARY | (access == O_RDONLY ? _O_RDONLY : 0));
            if (fd < 0) {
                ::CloseHandle(handle);
                return fail(ERROR_TOO_MANY_OPEN_FILES);
            }
            return fd;
        }
        const DWORD code = ::GetLastError();
        if (!busy(code) || std::chrono::steady_clock::now() > deadline)
            return fail(code);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int FileSystem::create(const char* path, int flags, mode_t mode) {
    return open(path, flags, mode);
}

// Windows has no unnamed files; the temporary file is named from the start there.
int FileSystem::link(int, const char*) {
    return fail(ERROR_NOT_SUPPORTED);
}

ssize_t FileSystem::read(int fd, void* buffer, size_t size) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!::ReadFile(handleOf(fd), buffer, wanted, &got, nullptr))
        return fail(::GetLastError());
    return static_cast<ssize_t>(got);
}

ssize_t FileSystem::write(int fd, const void* buffer, size_t size) {
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!::WriteFile(handleOf(fd), buffer, wanted, &written, nullptr))
        return fail(::GetLastError());
    return static_cast<ssize_t>(written);
}

int FileSystem::ftruncate(int fd, off_t length) {
    LARGE_INTEGER position;
    position.QuadPart = length;
    if (!::SetFilePointerEx(handleOf(fd), position, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(fd)))
        return fail(::GetLastError());
    return 0;
}

int FileSystem::fsync(int fd) {
    return ::FlushFileBuffers(handleOf(fd)) ? 0 : fail(::GetLastError());
}

// Devices (NUL, CON, COM1 and the like) come out as character devices, which the list refuses.
bool FileSystem::birthTime(int, long long*) {
    return false;
}

int FileSystem::fstat(int fd, struct stat* status) {
    *status = {};
    const HANDLE handle = handleOf(fd);
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        status->st_mode = S_IFCHR;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return fail(::GetLastError());
    const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool readOnly = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    status->st_mode = static_cast<mode_t>((folder ? S_IFDIR : S_IFREG) | (readOnly ? 0444 : 0666));
    status->st_size =
        static_cast<off_t>((static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    status->st_mtime = unixTime(info.ftLastWriteTime);
    // The change time, as on Linux, not the creation time that the C runtime's stat gives there:
    // a copy that a sync engine brings keeps the other machine's write time, and one rewritten in
    // place its old creation time, while the change time moves with its data, times and
    // attributes. A file system without one (FAT) gives the last write.
    FILE_BASIC_INFO basic;
    status->st_ctime = status->st_mtime;
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
        basic.ChangeTime.QuadPart > 0)
        status->st_ctime =
            std::max(status->st_mtime, unixTime(static_cast<ULONGLONG>(basic.ChangeTime.QuadPart)));
    status->st_nlink = static_cast<short>(info.nNumberOfLinks);
    return 0;
}

// The replace carries the list's own attributes and access list over to its new text.
int FileSystem::fchmod(int, mode_t) {
    return 0;
}

// The folder lock is a named mutex there, as a folder takes no byte-range lock.
int FileSystem::flock(int, int) {
    return fail(ERROR_NOT_SUPPORTED);
}

int FileSystem::close(int fd) {
    return ::_close(fd);
}

// ReplaceFileW keeps the list's identity, attributes and access list; a list not there yet is
// moved into place. Either waits out a reader that holds the list open for a moment.
int FileSystem::rename(const char* from, const char* to) {
    const std::wstring source = FullWidePath(from);
    const std::wstring target = FullWidePath(to);
    // A link in the list's place is replaced, never written through: DeleteFileW removes the link
    // itself, where ReplaceFileW would open the file it points to.
    FileId ignored;
    if (LookAtName(target, ignored) == ERROR_CANT_RESOLVE_FILENAME &&
        !::DeleteFileW(target.c_str()))
        return fail(::GetLastError());
    const auto deadline = std::chrono::steady_clock::now() + BusyWait;
    for (;;) {
        if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                           nullptr))
            return 0;
        DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            if (::MoveFileExW(source.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return 0;
            code = ::GetLastError();
        }
        const bool held =
            busy(code) || code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_ACCESS_DENIED;
        if (!held || std::chrono::steady_clock::now() > deadline)
            return fail(code);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int FileSystem::unlink(const char* path) {
    return ::DeleteFileW(wide(path).c_str()) ? 0 : fail(::GetLastError());
}

unsigned long NativeErrorFor(int error) {
    if (error == t_mapped && t_native != 0)
        return t_native;
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    // Windows opens a folder as a file with this error.
    case EACCES:
    case EISDIR:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EIO:
        return ERROR_IO_DEVICE;
    default:
        return 0;
    }
}
