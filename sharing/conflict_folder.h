// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/save_history.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Folds the conflict copies a sync engine leaves beside the list back into it: merges each
// copy's items in, saves, and only then removes the copy, and only while it is still the file
// that was read. Whatever side's deletes hold only against a base it provably came from: a copy of
// a list a fold wrote here is merged at once; any other is left a while to the machine that
// made it, then merged, keeping every item of both where no such base is known. A copy that
// is no list, or that could not be removed once folded, is left alone until it changes.
class ConflictFolder {
public:
    // Long enough for the machine that made a copy to fold it and its sync engine to carry that
    // across (Syncthing waits 10 s for changes to settle by default).
    static constexpr std::chrono::seconds Grace{30};
    // Copies folded in one call, by one save; the window waits for them.
    static constexpr std::size_t FoldsPerCall = 256;
    // Copies read in one call, folded or not.
    static constexpr std::size_t ReadsPerCall = 512;
    // The bytes one call goes through: each copy read, and the list once for each fold.
    static constexpr std::size_t WorkPerCall = 32u << 20;
    // A copy larger than this and than CopyTimesList times the list is no version of it anyone
    // saved: it is left where it is, unread, as is a copy too large for the list itself.
    static constexpr std::size_t CopyBytesAlways = 16 << 20;
    static constexpr std::size_t CopyTimesList = 4;

    explicit ConflictFolder(std::string listName) : m_listName(std::move(listName)) {}

    struct Outcome {
        // The list as the last fold saved it; nothing when no copy was folded.
        std::optional<std::string> saved;
        // Copies were left for now: look again this much later.
        std::optional<std::chrono::milliseconds> again;
    };
    // Raises what the list's save raises; copies folded before that stay folded. A copy waits
    // Grace from its maker's write, as its time says, but never longer than Grace from when it was
    // first seen here, whatever the clocks of the two machines.
    Outcome Fold(SaveHistory& history, std::time_t now);

private:
    // Notes the list a fold found and what it made of it.
    static void noteFolded(SaveHistory& history, const std::string& input,
                           const std::string& output, bool inputThere = true);
    // The list with the copy's bytes merged in.
    static std::string foldOne(SaveHistory& history, std::time_t now, const std::string& bytes,
                               bool ours, std::string_view file);

    std::string m_listName;
    std::set<std::string> m_leftAlone;
    // Copies not yet due, by identity: looked at again only when due or changed.
    std::map<std::string, std::time_t> m_due;
};
