// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_file_system.h"

#include "sim_folder.h"

#include <algorithm>
#include <sys/stat.h>

namespace {
SimFileSystem* installed = nullptr;
} // namespace

SimFileSystem::SimFileSystem() : m_previous(FileSystem::install(this)) {
    installed = this;
}

SimFileSystem::~SimFileSystem() {
    installed = nullptr;
    FileSystem::install(m_previous);
}

void SimFileSystem::NoteMade(const std::string& path, Ms at, bool local) {
    struct stat status;
    if (!installed || ::stat(path.c_str(), &status) != 0)
        return;
    const long long nanoseconds = (SimFolder::Epoch * 1000 + at) * 1000000LL;
    // What an engine brings was written before it arrived, however close the two times are.
    const long long written =
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    installed->m_born[{status.st_dev, status.st_ino}] =
        local ? nanoseconds : std::max(nanoseconds, written + 1);
}

bool SimFileSystem::birthTime(int fd, long long* nanoseconds) {
    struct stat status;
    if (FileSystem::fstat(fd, &status) != 0)
        return false;
    // A file no one made on the virtual clock tells nothing.
    const auto born = m_born.find({status.st_dev, status.st_ino});
    if (born == m_born.end())
        return false;
    *nanoseconds = born->second;
    return true;
}
