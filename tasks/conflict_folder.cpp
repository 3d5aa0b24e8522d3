// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/conflict_folder.h"

#include "tasks/conflict_names.h"
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/path_names.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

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
        if (::stat(path.c_str(), &status) != 0)
            continue;
        const std::string key = identity(name, status);
        if (m_leftAlone.count(key))
            continue;
        std::string copy;
        try {
            if (S_ISREG(status.st_mode))
                copy = ListFile(path).Read();
        } catch (const Exception&) {
            status.st_mode = 0;
        }
        if (!S_ISREG(status.st_mode)) {
            m_leftAlone.insert(key);
            continue;
        }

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
        // known, as one from nothing, which keeps every item of both.
        std::shared_ptr<const std::string> base;
        ListFile::Saved saved = list.SaveMergedFrom(
            [&](std::string_view current) {
                base = ours ? history.BaseFor(copy, current) : nullptr;
                return base ? std::string_view(*base) : std::string_view();
            },
            copy);
        if (saved.found)
            history.NoteOutside(*saved.found);
        history.NoteSaved(saved.text);
        outcome.saved = std::move(saved.text);

        // The engine's file goes only while it is still what was folded; one changed since is
        // another copy, folded when its change is seen.
        bool unchanged = false;
        try {
            unchanged = !ListFile(path).ReadIfChanged(copy);
        } catch (const Exception&) {
        }
        if (unchanged && FileSystem::current().unlink(path.c_str()) != 0 &&
            ::stat(path.c_str(), &status) == 0)
            m_leftAlone.insert(identity(name, status));
    }
    return outcome;
}
