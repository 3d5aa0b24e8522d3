// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/save_history.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>

// Folds the conflict copies a sync engine leaves beside the list back into it: merges each
// copy's items in, saves, and only then removes the copy. A copy that holds one of this process's
// saves is merged three ways from where the two versions parted, so deletes on either side hold;
// any other is left a while to the machine that made it, then merged keeping every item of both. A
// copy that is no list, or that could not be removed once folded, is left alone until it changes.
class ConflictFolder {
public:
    // Long enough for the machine that made a copy to fold it and its sync engine to carry that
    // across (Syncthing waits 10 s for changes to settle by default).
    static constexpr std::chrono::seconds Grace{30};

    explicit ConflictFolder(std::string listName) : m_listName(std::move(listName)) {}

    struct Outcome {
        // The list as the last fold saved it; nothing when no copy was folded.
        std::optional<std::string> saved;
        // A copy was left for now: look again this much later.
        std::optional<std::chrono::milliseconds> again;
    };
    // Raises what the list's save raises; copies folded before that stay folded. A copy's age is
    // told from now and the time it arrived in the folder (its status change).
    Outcome Fold(SaveHistory& history, std::time_t now = std::time(nullptr));

private:
    std::string m_listName;
    std::set<std::string> m_leftAlone;
};
