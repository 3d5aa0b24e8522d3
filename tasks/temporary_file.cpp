// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/temporary_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Six characters for the process number, two for a check on them.
constexpr size_t NumberLength = 6;
constexpr size_t SuffixLength = NumberLength + 2;
constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// A leftover of ours whose number a live process has again.
constexpr time_t StaleAge = 60;
// A name of another program's (rsync names what it writes ".<name>.<six letters>"), or of ours
// made before the names carried a check: a writer waiting on a slow network leaves its file
// untouched for a good while.
constexpr time_t ForeignStaleAge = 3600;
#ifdef _WIN32
constexpr long long MaxPid = 0xFFFFFFFFLL;
#else
constexpr long long MaxPid = 1LL << 22;
#endif

std::string prefixFor(const std::string& listName) {
    return "." + listName + ".";
}

int digitOf(char c) {
    const char* digit = std::char_traits<char>::find(Digits, 62, c);
    return digit ? static_cast<int>(digit - Digits) : -1;
}

// Two digits that a random name matches once in 3,844. The weights are odd and no multiple of 31,
// so that no change of a single digit (by at most 61) keeps the sum modulo 62 * 62.
std::string checkFor(std::string_view number) {
    int sum = 1237;
    int weight = 1;
    for (const char c : number) {
        sum += weight * digitOf(c);
        weight += 2;
    }
    sum %= 62 * 62;
    return {Digits[sum / 62], Digits[sum % 62]};
}

// One name per process: a save runs only under the folder's lock, so no two saves of one
// process, nor of two processes, meet on a name.
std::string suffixFor(long long pid) {
    std::string suffix(NumberLength, '0');
    for (size_t i = NumberLength; i-- > 0; pid /= 62)
        suffix[i] = Digits[pid % 62];
    return suffix + checkFor(suffix);
}

// The process a name of ours names, or 0 for a name that is not ours.
long long pidOf(std::string_view suffix) {
    if (suffix.size() != SuffixLength ||
        checkFor(suffix.substr(0, NumberLength)) != suffix.substr(NumberLength))
        return 0;
    long long pid = 0;
    for (const char c : suffix.substr(0, NumberLength))
        pid = pid * 62 + digitOf(c);
    return pid >= 2 && pid <= MaxPid ? pid : 0;
}

// Names of ours, those made before they carried a check, and other programs' made alike.
bool isLeftover(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + SuffixLength && name.size() != prefix.size() + NumberLength)
        return false;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (digitOf(name[i]) < 0)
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

// Removes a leftover only while no one has it open there, through the handle that found so, so
// that no one can open it in between: on Windows a file that opens with no sharing is one no other
// program is writing. Linux tells no such thing; there the names and their ages must do.
void removeLeftover(const std::string& path) {
#ifdef _WIN32
    const HANDLE handle = ::CreateFileW(FullWidePath(path.c_str()).c_str(), DELETE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    FILE_DISPOSITION_INFO dispose = {TRUE};
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
    ::CloseHandle(handle);
#else
    FileSystem::current().unlink(path.c_str());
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
        if (!isLeftover(name, prefix))
            continue;
        const std::string path = folder + "/" + name;
        time_t modified = 0;
        if (!plainFileTime(path, modified))
            continue;
        // Another program's may be being written right now, and goes only once it has lain
        // untouched a good while.
        const long long pid = pidOf(name.substr(prefix.size()));
        if (pid ? processGone(pid) || now - modified > StaleAge : now - modified > ForeignStaleAge)
            removeLeftover(path);
    }
    ::closedir(directory);
}
