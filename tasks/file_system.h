// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
// First, as mingw turns some of these names into macros for 64-bit offsets.
#include <unistd.h>

#ifdef _WIN32
// Flags with nothing to do there: handles are not inherited by programs we start (we start none),
// nothing opens as a terminal, and a device is refused after it is opened, as a FIFO is here.
#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOCTTY 0
#define O_DIRECTORY 0
// Refuses a symbolic link or junction under the name, as Linux refuses a link (see open).
#define O_NOFOLLOW 0x1000000
#endif

// The system calls the list file goes through. Tests put a failing one in place to prove that no
// fault of the system loses or damages a list; everywhere else the system's own calls run: POSIX
// ones, or on Windows the Win32 calls behind POSIX-shaped ones, errors given as errno values.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    // Opens a new file: unnamed in a folder (O_TMPFILE) or by a name that must not exist yet.
    virtual int create(const char* path, int flags, mode_t mode);
    // Gives an unnamed file a name.
    virtual int link(int fd, const char* path);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* buffer, size_t size);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    virtual int fstat(int fd, struct stat* status);
    // When the open file was made, in nanoseconds since 1970; false where the file system does not
    // keep it, or where it is not to be trusted (Windows keeps a replaced file's across a replace).
    virtual bool birthTime(int fd, long long* nanoseconds);
    virtual int fchmod(int fd, mode_t mode);
    virtual int flock(int fd, int operation);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);

    static FileSystem& current();
    // Returns the one it replaces; nullptr restores the plain calls.
    static FileSystem* install(FileSystem* fileSystem);
};

// Owns one descriptor and closes it on every path out.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept {
        reset();
        m_fd = other.m_fd;
        other.m_fd = -1;
        return *this;
    }
    ~FileHandle() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and tells whether the close succeeded, errno set when not.
    bool reset();
    // Gives the descriptor up without closing it.
    void release() { m_fd = -1; }

private:
    int m_fd;
};

#ifdef _WIN32
// The Win32 error code behind an errno value that the last failing call on this thread set, or
// for a value set otherwise the code nearest in meaning, so that reports give Windows' own text.
unsigned long NativeErrorFor(int error);

// The path in the ANSI code page as a full wide path, as ReplaceFileW and MoveFileExW want it.
std::wstring FullWidePath(const char* path);
#endif
