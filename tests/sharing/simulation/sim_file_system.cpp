// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_file_system.h"

#include "sim_folder.h"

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

void SimFileSystem::NoteMade(const std::string& path, Ms at) {
    struct stat status;
    if (!installed || ::stat(path.c_str(), &status) != 0)
        return;
    installed->m_born[{status.st_dev, status.st_ino}] = (SimFolder::Epoch * 1000 + at) * 1000000LL;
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
