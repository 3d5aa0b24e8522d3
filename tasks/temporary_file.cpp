// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/temporary_file.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr int SuffixLength = 6;
constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr time_t StaleAge = 60;
#ifdef _WIN32
constexpr long long MaxPid = 0xFFFFFFFFLL;
#else
constexpr long long MaxPid = 1LL << 22;
#endif

std::string prefixFor(const std::string& listName) {
    return "." + listName + ".";
}

// One name per process: a save runs only under the folder's lock, so no two saves of one
// process, nor of two processes, meet on a name.
std::string suffixFor(long long pid) {
    std::string suffix(SuffixLength, '0');
    for (int i = SuffixLength - 1; i >= 0; --i, pid /= 62)
        suffix[static_cast<size_t>(i)] = Digits[pid % 62];
    return suffix;
}

long long pidOf(const std::string& suffix) {
    long long pid = 0;
    for (const char c : suffix) {
        const char* digit = std::char_traits<char>::find(Digits, 62, c);
        pid = pid * 62 + (digit - Digits);
    }
    return pid;
}

bool isOurs(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + SuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool canLinkUnnamed() {
#ifdef O_TMPFILE
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
#else
    return false;
#endif
}

long long currentProcess() {
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return ::getpid();
#endif
}

bool processGone(long long pid) {
    if (pid == currentProcess())
        return false;
#ifdef _WIN32
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return !running;
#else
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// The time a leftover was last written, when it is a plain file and not a link.
bool plainFileTime(const std::string& path, time_t& modified) {
    struct stat status;
#ifdef _WIN32
    const int got = ::stat(path.c_str(), &status);
#else
    const int got = ::lstat(path.c_str(), &status);
#endif
    if (got != 0 || !S_ISREG(status.st_mode))
        return false;
    modified = status.st_mtime;
    return true;
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& folder, const std::string& listName)
    : m_named(folder + "/" + prefixFor(listName) + suffixFor(currentProcess())) {
    FileSystem& fs = FileSystem::current();
#ifdef O_TMPFILE
    if (canLinkUnnamed()) {
        m_handle = FileHandle(fs.create(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        m_unnamed = m_handle.valid();
        // Only a file system without unnamed files falls back to a named one.
        if (!m_unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return;
    }
#endif
    if (!m_unnamed) {
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
        m_handle = FileHandle(fs.create(m_named.c_str(), flags, 0600));
        // A leftover of an earlier process that had this number.
        if (!m_handle.valid() && errno == EEXIST && fs.unlink(m_named.c_str()) == 0)
            m_handle = FileHandle(fs.create(m_named.c_str(), flags, 0600));
        m_hasName = m_handle.valid();
    }
}

TemporaryFile::~TemporaryFile() {
    m_handle.reset();
    if (m_hasName && !m_done)
        FileSystem::current().unlink(m_named.c_str());
}

bool TemporaryFile::name() {
    if (!m_unnamed)
        return true;
    FileSystem& fs = FileSystem::current();
    if (fs.link(m_handle.get(), m_named.c_str()) != 0 &&
        !(errno == EEXIST && fs.unlink(m_named.c_str()) == 0 &&
          fs.link(m_handle.get(), m_named.c_str()) == 0))
        return false;
    m_unnamed = false;
    m_hasName = true;
    return true;
}

bool TemporaryFile::replace(const std::string& target) {
    if (FileSystem::current().rename(m_named.c_str(), target.c_str()) != 0)
        return false;
    m_done = true;
    return true;
}

void TemporaryFile::RemoveStale(const std::string& folder, const std::string& listName) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    const std::string prefix = prefixFor(listName);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (!isOurs(name, prefix))
            continue;
        const std::string path = folder + "/" + name;
        time_t modified = 0;
        if (!plainFileTime(path, modified))
            continue;
        // Other programs name their temporary files this way too (rsync: a dot, the name and six
        // random letters); one whose letters name no process number of ours may be being written
        // right now, and goes only once it has lain untouched a while.
        const long long pid = pidOf(name.substr(prefix.size()));
        const bool ours = pid >= 2 && pid <= MaxPid;
        if ((ours && processGone(pid)) || now - modified > StaleAge)
            FileSystem::current().unlink(path.c_str());
    }
    ::closedir(directory);
}
