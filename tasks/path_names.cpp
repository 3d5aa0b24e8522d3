// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/path_names.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include "tasks/file_system.h"

#include <windows.h>
#endif

namespace {
#ifdef _WIN32
constexpr const char* Separators = "\\/";
constexpr bool HasDrives = true;
#else
constexpr const char* Separators = "/";
constexpr bool HasDrives = false;
#endif

std::string trimmed(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
        text.pop_back();
    return text;
}
} // namespace

std::string ExtractFileName(const std::string& path) {
    const auto slash = path.find_last_of(Separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
    const auto slash = path.find_last_of(Separators);
    if (slash == std::string::npos)
        return ".";
    // A root keeps its separator: "/", or "C:\" on Windows.
    const bool root = slash == 0 || (HasDrives && slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

#ifdef _WIN32
std::string ExpandFileName(const std::string& name) {
    const DWORD length = ::GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return name;
    std::string full(length, '\0');
    full.resize(::GetFullPathNameA(name.c_str(), length, full.data(), nullptr));
    return full;
}

// Windows' own text, as the system's message table gives it in the default language.
std::string SystemErrorMessage(int error) {
    char buffer[256];
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         NativeErrorFor(error), 0, buffer, sizeof buffer, nullptr);
    return trimmed(std::string(buffer, length));
}

// Windows' links need rights that a user seldom has, and sync services there carry none: a link is
// never followed, and opening one is refused.
std::string FollowLinksOfName(std::string path) {
    return path;
}

bool FileExists(const std::string& name) {
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
#else
std::string ExpandFileName(const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return name;
    std::string directory(4096, '\0');
    while (!::getcwd(directory.data(), directory.size())) {
        if (errno != ERANGE)
            return name;
        directory.resize(directory.size() * 2);
    }
    directory.resize(std::strlen(directory.c_str()));
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory + name;
}

std::string SystemErrorMessage(int error) {
    char buffer[256];
    return trimmed(::strerror_r(error, buffer, sizeof buffer));
}

bool FileExists(const std::string& name) {
    struct stat status;
    return ::stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string FollowLinksOfName(std::string path) {
    const std::string first = path;
    const std::string name = ExtractFileName(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) == target.size())
            return path;
        target.resize(static_cast<size_t>(length));
        if (ExtractFileName(target) != name)
            return path;
        path = target.front() == '/' ? target : ExtractFileDir(path) + "/" + target;
    }
    // A loop of links of that name leads nowhere: the first one stands for it.
    return first;
}
#endif
