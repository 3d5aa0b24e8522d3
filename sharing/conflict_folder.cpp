// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_folder.h"

#include "sharing/conflict_copy.h"
#include "sharing/conflict_names.h"
#include "sharing/side_merge.h"
#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_merge.h"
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

} // namespace

ConflictFolder::Outcome ConflictFolder::Fold(SaveHistory& history, std::time_t now) {
    Outcome outcome;
    const ListFile list(m_listName);
    const std::string target = list.Target();
    if (target.empty())
        return outcome;
    const std::string folder = ExtractFileDir(target);
    const auto lookAgain = [&](std::chrono::milliseconds wait) {
        outcome.again = outcome.again ? std::min(*outcome.again, wait) : wait;
    };
    std::size_t listBytes = 0;
    if (struct stat status; ::stat(target.c_str(), &status) == 0)
        listBytes = static_cast<std::size_t>(status.st_size);
    const std::size_t maxCopyBytes = std::max(CopyBytesAlways, listBytes * CopyTimesList);
    // The copies this call folds, read and due, in the order their names sort.
    struct Ready {
        ConflictCopy copy;
        std::string identity;
        bool ours;
    };
    std::vector<Ready> ready;
    std::size_t read = 0, work = 0, grown = 0;
    bool full = false;
    std::map<std::string, std::time_t> due;
    std::set<std::string> leftAlone;
    for (const std::string& name : copiesIn(folder, ExtractFileName(target))) {
        ConflictCopy copy(folder, name);
        std::string identity = copy.Identity();
        if (identity.empty())
            continue;
        if (m_leftAlone.count(identity)) {
            leftAlone.insert(identity);
            continue;
        }
        if (const auto waiting = m_due.find(identity);
            waiting != m_due.end() && waiting->second > now) {
            due.insert(*waiting);
            lookAgain(std::chrono::seconds(waiting->second - now));
            continue;
        }
        // The rest after the window has had its turn. Reads are the cost of a call, whether the
        // copy is then folded or left to wait; each fold goes through the list once more.
        if (ready.size() == FoldsPerCall || read == ReadsPerCall || work >= WorkPerCall) {
            lookAgain(std::chrono::milliseconds(1));
            full = true;
            break;
        }
        ++read;
        if (!copy.Read(maxCopyBytes)) {
            leftAlone.insert(identity);
            continue;
        }
        const std::string& bytes = copy.Bytes();
        work += bytes.size();
        const bool ours = history.Holds(bytes);
        if (!ours && !history.FromHere(bytes) && !m_due.count(identity)) {
            // Made elsewhere, or by this program before a restart: its maker may still fold it
            // with what it knows, which keeps its deletes. A copy of a fold's list written here
            // is most likely this folder's own and is folded at once, keeping every item of both
            // (another machine that saved the same bytes sees its deletes made since come back).
            const std::time_t written = std::min(copy.Written(), now);
            const std::time_t at = std::min(now, written) + Grace.count();
            if (at > now) {
                due.emplace(identity, at);
                lookAgain(std::chrono::seconds(at - now) + std::chrono::seconds(1));
                continue;
            }
        }
        // The list each fold goes through has grown by the copies before it.
        work += listBytes + grown + bytes.size();
        grown += bytes.size();
        ready.push_back({std::move(copy), std::move(identity), ours});
    }
    if (!ready.empty()) {
        // One save for all of them, each merged in as a save of its own would merge it into the
        // list the one before wrote: many copies cost the engines one write.
        std::string lastInput;
        // What the folds note and settle stands only once their list is saved.
        SaveHistory before = history;
        ListFile::Saved saved;
        try {
            saved = list.SaveFrom([&](const std::string* current) {
                std::string file = current ? *current : std::string();
                for (std::size_t k = 0; k < ready.size(); ++k) {
                    if (k > 0)
                        noteFolded(history, lastInput, file);
                    std::string merged =
                        foldOne(history, now, ready[k].copy.Bytes(), ready[k].ours, file);
                    lastInput = std::move(file);
                    file = std::move(merged);
                }
                return file;
            });
        } catch (...) {
            history = std::move(before);
            throw;
        }
        // A list that was missing is written, whatever the fold made.
        noteFolded(history, lastInput, saved.text, saved.found.has_value());
        outcome.saved = std::move(saved.text);
        for (Ready& copy : ready)
            if (!copy.copy.Remove())
                leftAlone.insert(copy.identity);
    }
    // Copies not reached this time keep what is known of them.
    if (full) {
        due.insert(m_due.begin(), m_due.end());
        leftAlone.insert(m_leftAlone.begin(), m_leftAlone.end());
    }
    m_due = std::move(due);
    m_leftAlone = std::move(leftAlone);
    return outcome;
}

void ConflictFolder::noteFolded(SaveHistory& history, const std::string& input,
                                const std::string& output, bool inputThere) {
    // The items a copy brings were typed elsewhere: they prove nothing of what their maker had.
    history.NoteLoaded(input);
    if (inputThere && output == input)
        history.NoteLoaded(output);
    else
        history.NoteWritten(output);
}

std::string ConflictFolder::foldOne(SaveHistory& history, std::time_t now, const std::string& bytes,
                                    bool ours, std::string_view file) {
    std::optional<std::string> back = history.PutBack(file, now, false);
    if (back) {
        // The put-back merged this very save in already, from the same base.
        if (ours && history.PutBackMerges(bytes))
            return std::move(*back);
        file = *back;
    }
    // A copy of a save of ours: what of it the file provably had and took out stays out, the rest
    // goes back in.
    std::string merged;
    if (ours) {
        // The deletes it made hold: this process had what it was saved over.
        const std::shared_ptr<const std::string> over = history.SavedOver(bytes);
        const std::shared_ptr<const std::string> base = history.CertainBase(file);
        merged = SideMerge::Merge(over ? std::string_view(*over) : std::string_view(bytes), bytes,
                                  base.get(), file);
    } else {
        // Neither the copy nor the file is known to have had all the other holds: each side's
        // deletes hold only against a base it provably came from.
        std::shared_ptr<const std::string> fileBase = history.CertainBase(file);
        const std::shared_ptr<const std::string> copyBase = history.CertainBase(bytes);
        // Where this process made the file from the copy's base, its deletes since hold.
        if (copyBase && history.MadeHereFrom(*copyBase, file))
            fileBase = copyBase;
        merged = SideMerge::Merge(fileBase ? std::string_view(*fileBase) : std::string_view(), file,
                                  copyBase.get(), bytes);
    }
    // A merge that only reorders the file is written only where it comes first in byte order:
    // machines that fold the same copies into lists in other orders then all move towards one
    // order, and never round and round.
    return SameLines(merged, file) && !(merged < file) ? std::string(file) : merged;
}
