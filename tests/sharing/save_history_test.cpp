// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/save_history.h"

#include "letter_lists.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Texts as this process came to know them, oldest first: loaded, or saved over the one before.
struct BaseCase {
    const char* what;
    std::vector<std::pair<std::string, bool>> texts; // letters, saved here
    std::string other;
    const char* base; // nullptr: no certain base
};

void PrintTo(const BaseCase& c, std::ostream* out) {
    *out << c.what;
}

void know(SaveHistory& history, const std::vector<std::pair<std::string, bool>>& texts) {
    std::string last;
    for (const auto& [letters, ours] : texts) {
        if (ours)
            history.NoteSaved(last, list(letters), LineChange::Between(last, list(letters), true));
        else
            history.NoteLoaded(list(letters));
        last = list(letters);
    }
}

class CertainBaseTest : public testing::TestWithParam<BaseCase> {};

TEST_P(CertainBaseTest, IsOnlyATextTheOtherProvablyCameFrom) {
    const BaseCase& c = GetParam();
    SaveHistory history;
    know(history, c.texts);
    const std::shared_ptr<const std::string> base = history.CertainBase(list(c.other));
    if (!c.base) {
        EXPECT_EQ(base, nullptr);
        return;
    }
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(*base, list(c.base));
}

const std::vector<BaseCase> BaseCases = {
    BaseCase{"nothing known", {}, "ab", nullptr},
    // Loaded after a restart: the other machine may have made its list from an older one
    // that never held y, and y would read as deleted there.
    BaseCase{"a text only loaded here", {{"ay", false}}, "az", nullptr},
    BaseCase{"the very text", {{"ay", false}}, "ay", "ay"},
    BaseCase{"carries an item typed here", {{"ab", false}, {"abx", true}}, "axy", "abx"},
    BaseCase{"the latest save it carries",
             {{"ab", false}, {"abx", true}, {"abxy", true}},
             "abxz",
             "abx"},
    BaseCase{"carries no item typed here", {{"ab", false}, {"abx", true}}, "aby", nullptr},
    // Items that came from elsewhere prove nothing: their maker has them anyway.
    BaseCase{"carries only what came from elsewhere",
             {{"ab", false}, {"abx", true}, {"abxw", false}},
             "abw",
             nullptr},
    // Two people often tick off the same item.
    BaseCase{"carries the delete made here", {{"abc", false}, {"ac", true}}, "acz", nullptr},
    // A stale version written over the file since lacked x: the other may lack it from there.
    BaseCase{"a stale text lacked an item since",
             {{"a", false}, {"ax", true}, {"axy", true}, {"a", false}},
             "ayz",
             "ay"},
    // Counted over the whole texts: the lines the two share at the start hold one of the x.
    BaseCase{"a stale text lacked one of two since",
             {{"xa", false}, {"xax", true}, {"xaxy", true}, {"xa", false}},
             "xayz",
             "ay"},
    BaseCase{"a text made from the save lacked it since",
             {{"a", false}, {"ax", true}, {"axy", true}, {"ay", false}},
             "ayz",
             "axy"}};

INSTANTIATE_TEST_SUITE_P(Cases, CertainBaseTest, testing::ValuesIn(BaseCases));

// A line typed here and taken out here again is no longer put back when a file lacks it, as a
// fold's list lacks what this process deleted.
TEST(SaveHistoryTest, ALineTypedAndThenDeletedHereIsNotPutBack) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    EXPECT_EQ(history.TypedLinesLacking(list("ax"), list("a"), nullptr, 0), "x\r\n");
    history.NoteSaved(list("ax"), list("a"), LineChange::Between(list("ax"), list("a"), true));
    EXPECT_EQ(history.TypedLinesLacking(list("ax"), list("a"), nullptr, 0), "");
}

// Each side's deletes against its own base, and no more: what this side added and the other
// provably took out again stays out.
TEST(SaveHistoryTest, AMergeAppliesThisSidesDeletesOnly) {
    const std::string theirBase = list("abx");
    EXPECT_EQ(SaveHistory::Merge(list("cbb"), list("abx"), &theirBase, list("a")), list("a"));
    EXPECT_EQ(SaveHistory::Merge(list("ab"), list("abx"), nullptr, list("aby")), list("abyx"));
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
TEST(SaveHistoryTest, AMergeOfWhatChangedKeepsWhatTheWholeMergeKeeps) {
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
        const std::string merged = SaveHistory::Merge(ourBase, mine, theirBase, theirs);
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

TEST(SaveHistoryTest, PendingSavesStillProveThemselvesOnceTheTextsAreDropped) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    for (std::size_t i = 0; i <= SaveHistory::KeptTexts; ++i)
        history.NoteLoaded(list("ax") + std::string(i + 1, 'n') + "\r\n");
    EXPECT_EQ(*history.CertainBase(list("axy")), list("ax"));
}

struct PutBackCase {
    const char* what;
    std::vector<std::pair<std::string, bool>> texts;
    std::string file;
    const char* result; // nullptr: nothing to put back
};

void PrintTo(const PutBackCase& c, std::ostream* out) {
    *out << c.what;
}

class PutBackTest : public testing::TestWithParam<PutBackCase> {};

TEST_P(PutBackTest, GivesTheFileWithTheSavesItLacks) {
    const PutBackCase& c = GetParam();
    SaveHistory history;
    know(history, c.texts);
    const std::optional<std::string> back = history.PutBack(list(c.file), 0);
    if (!c.result) {
        EXPECT_FALSE(back);
        return;
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PutBackTest,
    testing::Values(
        PutBackCase{"no saves", {{"a", false}}, "az", nullptr},
        PutBackCase{"the file carries the save", {{"a", false}, {"ax", true}}, "axz", nullptr},
        // Two saves, then another machine's list made from a is put over the file.
        PutBackCase{
            "two saves overwritten", {{"a", false}, {"ax", true}, {"axy", true}}, "az", "azxy"},
        PutBackCase{
            "only the later save lost", {{"a", false}, {"ax", true}, {"axy", true}}, "axw", "axwy"},
        // The deletes made here were made by this process: they hold.
        PutBackCase{"a delete made here holds with an item",
                    {{"abc", false}, {"acx", true}},
                    "abcz",
                    "aczx"},
        // Moves and deletes alone lose no typed item, and are let be unless the file is back.
        PutBackCase{"a delete alone", {{"abc", false}, {"ac", true}}, "abcz", nullptr},
        PutBackCase{"a delete alone, the file back", {{"abc", false}, {"ac", true}}, "abc", "ac"},
        // Whoever wrote the file never had b, which was here before the save: it stays.
        PutBackCase{"what was here before stays", {{"ab", false}, {"abx", true}}, "az", "azbx"}));

TEST(SaveHistoryTest, PutsBackAFewTimesAndThenLetsTheOtherSideTakeItOut) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    // However often within a short while, as an engine keeping the newest file may overwrite it.
    for (int i = 0; i < 2 * SaveHistory::PutBacks; ++i) {
        ASSERT_EQ(history.PutBack(list("ay"), i), list("ayx")) << i;
        history.NoteRestored(list("ay"), list("ayx"));
    }
    EXPECT_FALSE(history.PutBack(list("ay"), SaveHistory::LetGoAfter));
    // Let go: a later file without x is no business of the save's any more.
    EXPECT_FALSE(history.PutBack(list("b"), SaveHistory::LetGoAfter));
}

// Once another writer's file carried a line typed here, a later file without it overwrote it
// anew: the put-backs are counted from there, however long ago the first ones were.
TEST(SaveHistoryTest, ATypedLineLostAgainAfterItReachedTheOthersIsPutBackAgain) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    for (int i = 0; i < SaveHistory::PutBacks; ++i)
        ASSERT_EQ(history.TypedLinesLacking(list("ax"), list("a"), nullptr, i), "x\r\n") << i;
    const std::time_t later = SaveHistory::TypedLetGoAfter + 10;
    EXPECT_EQ(history.TypedLinesLacking(list("axw"), list("axw"), nullptr, later), "");
    EXPECT_EQ(history.TypedLinesLacking(list("axw"), list("aw"), nullptr, later + 1), "x\r\n");
}

TEST(SaveHistoryTest, ASettledSaveIsNotPutBackAgain) {
    SaveHistory history;
    history.NoteLoaded(list("a"));
    history.NoteSaved(list("a"), list("ax"), LineChange::Between(list("a"), list("ax"), true));
    EXPECT_FALSE(history.PutBack(list("axy"), 0));
    EXPECT_FALSE(history.PutBack(list("y"), 0));
}

// A line typed, deleted and typed again here is kept as long as any line typed with it the second
// time: forgetting the first typing must not forget the second.
TEST(SaveHistoryTest, ALineTypedAgainAfterADeleteIsKeptAsLongAsTheLinesTypedWithIt) {
    SaveHistory history;
    const auto save = [&history](const std::string& over, const std::string& saved) {
        history.NoteSaved(over, saved, LineChange::Between(over, saved, true));
    };
    history.NoteLoaded(list("a"));
    save(list("a"), list("ax"));
    save(list("ax"), list("a"));
    save(list("a"), list("axz"));
    // Enough lines typed since for the first typing of x to be forgotten, and no more.
    std::string text = list("axz");
    for (int typed = 0; typed < 4094;) {
        std::string more = text;
        for (int k = 0; k < 32 && typed < 4094; ++k, ++typed)
            more += "line " + std::to_string(typed) + "\r\n";
        save(text, more);
        text = std::move(more);
    }
    EXPECT_EQ(history.TypedLinesLacking(list("axz"), list("a"), nullptr, 0), list("xz"));
}

} // namespace
