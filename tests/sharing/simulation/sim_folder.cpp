// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_folder.h"

#include "sim_file_system.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string pathOf(const std::string& folder, const std::string& name) {
    return folder + '/' + name;
}

} // namespace

SimFolder::SimFolder(std::string path, Ms tick) : m_path(std::move(path)), m_tick(tick) {
    if (::mkdir(m_path.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + m_path);
}

std::vector<std::string> SimFolder::Names() const {
    std::vector<std::string> names;
    DIR* directory = ::opendir(m_path.c_str());
    if (!directory)
        throw std::runtime_error("cannot list " + m_path);
    while (const dirent* entry = ::readdir(directory))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    ::closedir(directory);
    // Directory order differs from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<SimFolder::File> SimFolder::Read(const std::string& name) const {
    const std::string path = pathOf(m_path, name);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    File file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), {});
    file.mtime =
        (static_cast<Ms>(status.st_mtim.tv_sec) - Epoch) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return file;
}

void SimFolder::Write(const std::string& name, const std::string& bytes, Ms mtime,
                      std::optional<Ms> arrived) {
    const std::string path = pathOf(m_path, name);
    const std::string temporary = pathOf(m_path, ".sim." + name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            throw std::runtime_error("cannot write " + temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename to " + path);
    setTime(name, mtime);
    SimFileSystem::NoteMade(path, arrived ? TimeNow(*arrived) : mtime);
    m_seen[name] = *stamp(name);
}

void SimFolder::Remove(const std::string& name) {
    ::unlink(pathOf(m_path, name).c_str());
    m_seen.erase(name);
}

SimFolder::Changes SimFolder::NoteProgramWrites(Ms now) {
    std::map<std::string, Stamp> seen;
    Changes changes;
    const auto changed = [&](const std::string& name) {
        (name == ListName ? changes.list : changes.copies) = true;
    };
    for (const std::string& name : Names()) {
        std::optional<Stamp> current = stamp(name);
        if (!current)
            continue;
        const auto known = m_seen.find(name);
        if (known == m_seen.end() || !(known->second == *current)) {
            // Only a program writes behind the harness's back, and it writes the list alone.
            setTime(name, TimeNow(now));
            SimFileSystem::NoteMade(pathOf(m_path, name), TimeNow(now));
            current = stamp(name);
            if (known == m_seen.end() || !(known->second == *current))
                changed(name);
        }
        seen.emplace(name, *current);
    }
    for (const auto& [name, ignored] : m_seen)
        if (!seen.count(name))
            changed(name);
    m_seen = std::move(seen);
    return changes;
}

std::optional<SimFolder::Stamp> SimFolder::stamp(const std::string& name) const {
    struct stat status;
    if (::stat(pathOf(m_path, name).c_str(), &status) != 0)
        return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(status.st_ino),
                 static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                     status.st_mtim.tv_nsec,
                 static_cast<std::int64_t>(status.st_size)};
}

void SimFolder::setTime(const std::string& name, Ms mtime) {
    const Ms whole = mtime >= 0 ? mtime / 1000 : (mtime - 999) / 1000;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(Epoch + whole);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((mtime - whole * 1000) * 1000000);
    if (::utimensat(AT_FDCWD, pathOf(m_path, name).c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + name);
}
