// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/side_merge.h"

#include "letter_lists.h"
#include "sharing/lineage.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Each side's deletes against its own base, and no more: what this side added and the other
// provably took out again stays out.
TEST(SideMergeTest, AppliesThisSidesDeletesOnly) {
    const std::string theirBase = list("abx");
    EXPECT_EQ(SideMerge::Merge(list("cbb"), list("abx"), &theirBase, list("a")), list("a"));
    EXPECT_EQ(SideMerge::Merge(list("ab"), list("abx"), nullptr, list("aby")), list("abyx"));
    // An item the other side added since its base stays, though this side took out one like it:
    // also where that base is all the lines the texts begin with alike.
    const std::string shortBase = list("lr");
    for (const char* mine : {"lrkax", "Lrkax"}) {
        const std::string merged =
            SideMerge::Merge(list("lraxy"), list(mine), &shortBase, list("lry"));
        EXPECT_NE(merged.find("y\r\n"), std::string::npos) << mine << ": " << merged;
    }
}

// The merge in its plain steps on the whole texts: every item of both, then the other side's
// deletes against its base, then this side's against its own.
std::string mergeInSteps(const std::string& ourBase, const std::string& mine,
                         const std::string* theirBase, const std::string& theirs) {
    std::string kept = MergeLists(std::string_view(), mine, theirs);
    if (theirBase && !theirBase->empty())
        kept = MergeLists(*theirBase, theirs, kept);
    if (ourBase.empty())
        return kept;
    const std::vector<std::string> had = SplitLines(ourBase);
    std::string mineOfBase;
    for (const std::string& line : SplitLines(mine))
        if (std::find(had.begin(), had.end(), line) != had.end())
            mineOfBase += line + "\r\n";
    return MergeLists(ourBase, mineOfBase, kept);
}

// What a merge of all-different items keeps: every item of both, less what either side took out
// of its base.
std::set<std::string> kept(const std::string& ourBase, const std::string& mine,
                           const std::string* theirBase, const std::string& theirs) {
    const auto items = [](const std::string& text) {
        const std::vector<std::string> lines = SplitLines(text);
        return std::set<std::string>(lines.begin(), lines.end());
    };
    std::set<std::string> kept = items(mine), other = items(theirs);
    kept.insert(other.begin(), other.end());
    const auto takeOut = [&](const std::string& base, const std::string& side) {
        const std::set<std::string> left = items(side);
        for (const std::string& item : items(base))
            if (!left.count(item))
                kept.erase(item);
    };
    takeOut(ourBase, mine);
    if (theirBase)
        takeOut(*theirBase, theirs);
    return kept;
}

// A merge leaves out what every text holds alike at either end, and with no base for the other
// side merges once. (All items differ and stay in order: where one repeats, which copy a delete
// took is a matter of alignment, and an item one side moves and the other deletes stays.)
TEST(SideMergeTest, OfWhatChangedKeepsWhatTheWholeMergeKeeps) {
    using Items = std::vector<std::string>;
    std::mt19937 random(29);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 4000; ++round) {
        Items pool;
        for (char c = 'a'; c <= 'z'; ++c)
            pool.emplace_back(1, c);
        std::shuffle(pool.begin(), pool.end(), random);
        const std::size_t f = pick(6), m = pick(8), b = pick(6);
        const Items front(pool.begin(), pool.begin() + f),
            middle(pool.begin() + f, pool.begin() + f + m),
            back(pool.begin() + f + m, pool.begin() + f + m + b);
        int fresh = 0;
        // A few deletes and adds of new items, some beginning as an item there does.
        const auto changed = [&](Items items) {
            for (std::size_t n = pick(4); n > 0; --n) {
                if (pick(2) == 0 && !items.empty())
                    items.erase(items.begin() + static_cast<long>(pick(items.size())));
                else
                    items.insert(items.begin() + static_cast<long>(pick(items.size() + 1)),
                                 pool[pick(pool.size())] + std::to_string(fresh++));
            }
            return items;
        };
        const auto whole = [&](const Items& part) {
            std::string text;
            for (const Items* items : {&front, &part, &back})
                for (const std::string& item : *items)
                    // Line ends as another program may write them, too: LF alone.
                    text += item + (round % 5 == 0 ? "\n" : "\r\n");
            // And the last line without one.
            if (round % 3 == 0 && !text.empty())
                text.resize(text.find_last_not_of("\r\n") + 1);
            return text;
        };
        const std::string ourBase = pick(4) == 0 ? std::string() : whole(middle);
        const std::string mine = whole(changed(middle));
        const Items theirMiddle = changed(middle);
        const std::string theirBaseText = whole(theirMiddle);
        const std::string* theirBase = pick(2) == 0 ? nullptr : &theirBaseText;
        const std::string theirs = whole(changed(theirBase ? theirMiddle : middle));
        const std::string merged = SideMerge::Merge(ourBase, mine, theirBase, theirs);
        // With a base of the other side's, or none of this side's, the merge is the steps' on
        // the middles. With this side's base alone it is one merge, which no longer reads an item
        // the other side holds elsewhere as moved there, so this side's deletes hold.
        const std::vector<std::string> lines = SplitLines(merged);
        const bool once = !ourBase.empty() && !theirBase;
        ASSERT_TRUE(once ? std::set<std::string>(lines.begin(), lines.end()) ==
                               kept(ourBase, mine, theirBase, theirs)
                         : SameLines(merged, mergeInSteps(ourBase, mine, theirBase, theirs)))
            << "round " << round << ": " << ::testing::PrintToString(merged) << " from "
            << ::testing::PrintToString(ourBase) << ", " << ::testing::PrintToString(mine) << ", "
            << (theirBase ? ::testing::PrintToString(*theirBase) : "none") << ", "
            << ::testing::PrintToString(theirs);
    }
}

} // namespace
