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

void SimFileSystem::NoteChanged(const std::string& path, Ms at) {
    struct stat status;
    if (installed && ::stat(path.c_str(), &status) == 0)
        installed->m_changed[{status.st_dev, status.st_ino}] = at;
}

int SimFileSystem::fstat(int fd, struct stat* status) {
    const int result = FileSystem::fstat(fd, status);
    if (result != 0)
        return result;
    if (const auto changed = m_changed.find({status->st_dev, status->st_ino});
        changed != m_changed.end()) {
        const Ms at = changed->second;
        const Ms whole = at >= 0 ? at / 1000 : (at - 999) / 1000;
        status->st_ctim.tv_sec = static_cast<time_t>(SimFolder::Epoch + whole);
        status->st_ctim.tv_nsec = static_cast<long>((at - whole * 1000) * 1000000);
    }
    return result;
}
