// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

// What a merge must hold whatever the two sides did. Every text is in the result at least as often
// as the side holding it least, and at most as often as the side holding it most. Of the items
// that each side holds once and the base once at most, two that both sides hold in one order are
// in that order in the result too. Returns the first rule broken, or nothing.
inline std::string BrokenMergeRule(const std::vector<std::string>& base,
                                   const std::vector<std::string>& mine,
                                   const std::vector<std::string>& theirs,
                                   const std::vector<std::string>& merged) {
    struct Seen {
        long base = 0, mine = 0, theirs = 0, merged = 0;
        long inMine = -1, inTheirs = -1;
    };
    std::unordered_map<std::string, Seen> seen;
    for (const std::string& item : base)
        ++seen[item].base;
    for (size_t i = 0; i < mine.size(); ++i) {
        Seen& s = seen[mine[i]];
        ++s.mine;
        s.inMine = static_cast<long>(i);
    }
    for (size_t i = 0; i < theirs.size(); ++i) {
        Seen& s = seen[theirs[i]];
        ++s.theirs;
        s.inTheirs = static_cast<long>(i);
    }
    for (const std::string& item : merged)
        ++seen[item].merged;
    for (const auto& [item, s] : seen)
        if (s.merged < std::min(s.mine, s.theirs) || s.merged > std::max(s.mine, s.theirs))
            return "\"" + item + "\" " + std::to_string(s.merged) + " times, mine holds " +
                   std::to_string(s.mine) + ", theirs " + std::to_string(s.theirs);

    // In the result's order, no item may follow one that both sides put after it: the most
    // forward place in theirs of the items so far, over each stretch of places in mine.
    const long size = static_cast<long>(mine.size());
    std::vector<long> furthest(static_cast<size_t>(size) + 1, -1);
    std::vector<const std::string*> holder(furthest.size(), nullptr);
    for (const std::string& item : merged) {
        const Seen& s = seen[item];
        if (s.base > 1 || s.mine != 1 || s.theirs != 1)
            continue;
        // Items at places in mine after this one, the highest place in theirs among them.
        long best = -1;
        const std::string* before = nullptr;
        for (long i = size - s.inMine - 1; i > 0; i -= i & -i)
            if (furthest[static_cast<size_t>(i)] > best) {
                best = furthest[static_cast<size_t>(i)];
                before = holder[static_cast<size_t>(i)];
            }
        if (best > s.inTheirs)
            return "\"" + *before + "\" before \"" + item + "\", both sides the other way round";
        for (long i = size - s.inMine; i <= size; i += i & -i)
            if (furthest[static_cast<size_t>(i)] < s.inTheirs) {
                furthest[static_cast<size_t>(i)] = s.inTheirs;
                holder[static_cast<size_t>(i)] = &item;
            }
    }
    return {};
}
