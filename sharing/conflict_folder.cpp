// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_folder.h"

#include "sharing/conflict_names.h"
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/path_names.h"
#include "tasks/whole_file.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// What stands under a name, a link as a link.
int entryStatus(const std::string& path, struct stat& status) {
#ifdef _WIN32
    return ::stat(path.c_str(), &status);
#else
    return ::lstat(path.c_str(), &status);
#endif
}

std::vector<std::string> copiesIn(const std::string& folder, const std::string& listName) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory))
        if (IsConflictCopyName(listName, entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(directory);
    // The engines' names carry the time of the conflict: the oldest first.
    std::sort(names.begin(), names.end());
    return names;
}

// A copy comes from another machine: it is opened only as a plain file of this folder's own,
// never through a link, a second name of a file elsewhere, a FIFO or a device, so that nothing
// outside the folder can reach the list through it. Checked on the open file, so the name cannot
// be swapped between the check and the read.
FileHandle openCopy(const std::string& path, struct stat& status) {
    FileSystem& fs = FileSystem::current();
    FileHandle handle(
        fs.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (handle.valid() &&
        (fs.fstat(handle.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
         static_cast<unsigned long long>(status.st_size) > MaxListBytes))
        handle.reset();
    return handle;
}

std::optional<std::string> readCopy(const std::string& path, struct stat& status) {
    FileHandle handle = openCopy(path, status);
    if (!handle.valid())
        return std::nullopt;
    try {
        return ReadWhole(handle.get(), status);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Whether the copy under the name is still the file that was read, with the same bytes.
bool stillTheSame(const std::string& path, const struct stat& opened, std::string_view bytes) {
    struct stat status;
    FileHandle handle = openCopy(path, status);
    if (!handle.valid() || status.st_ino != opened.st_ino || status.st_dev != opened.st_dev)
        return false;
    try {
        return !ReadWholeIfChanged(handle.get(), status, bytes);
    } catch (const Exception&) {
        return false;
    }
}

// A copy as it stands: another version of it under the same name is another copy.
std::string identity(const std::string& name, const struct stat& status) {
    return name + '\n' + std::to_string(status.st_size) + '\n' +
           std::to_string(static_cast<long long>(status.st_mtime)) + '\n' +
           std::to_string(static_cast<unsigned long long>(status.st_ino));
}

} // namespace

ConflictFolder::Outcome ConflictFolder::Fold(SaveHistory& history, std::time_t now) {
    Outcome outcome;
    const ListFile list(m_listName);
    const std::string target = list.Target();
    if (target.empty())
        return outcome;
    const std::string folder = ExtractFileDir(target);
    for (const std::string& name : copiesIn(folder, ExtractFileName(target))) {
        const std::string path = folder + "/" + name;
        struct stat status;
        if (entryStatus(path, status) != 0)
            continue;
        const std::string key = identity(name, status);
        if (m_leftAlone.count(key))
            continue;
        // Times from the name's own status: Windows gives them there, not on the open file.
        struct stat opened;
        const std::optional<std::string> read = readCopy(path, opened);
        if (!read) {
            m_leftAlone.insert(key);
            continue;
        }
        const std::string& copy = *read;

        const bool ours = history.Holds(copy);
        if (!ours) {
            // Made elsewhere, or by this program before a restart: its maker may still fold it
            // with what it knows, which keeps its deletes.
            const auto age = std::chrono::seconds(now - status.st_ctime);
            if (age < Grace) {
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                    Grace - std::max(age, std::chrono::seconds(0)) + std::chrono::seconds(1));
                outcome.again = outcome.again ? std::min(*outcome.again, wait) : wait;
                continue;
            }
        }
        // Merged as a save from where the two versions parted would be; with no such point
        // known, as one from nothing, which keeps every item of both. Engines keep a version's
        // time on its copy: the time the other machine wrote it.
        std::shared_ptr<const std::string> base;
        ListFile::Saved saved = list.SaveMergedFrom(
            [&](std::string_view current) {
                base = ours ? history.BaseFor(copy, current)
                            : history.BaseForOther(copy, status.st_mtime);
                return base ? std::string_view(*base) : std::string_view();
            },
            copy);
        if (saved.found)
            history.NoteOutside(*saved.found);
        history.NoteSaved(saved.text);
        outcome.saved = std::move(saved.text);

        // The engine's file goes only while it is still what was folded; one changed since is
        // another copy, folded when its change is seen.
        if (stillTheSame(path, opened, copy) && FileSystem::current().unlink(path.c_str()) != 0 &&
            entryStatus(path, status) == 0)
            m_leftAlone.insert(identity(name, status));
    }
    return outcome;
}
