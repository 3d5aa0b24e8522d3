// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/save_history.h"

#include "letter_lists.h"

#include <gtest/gtest.h>

namespace {

// Each side's texts, oldest first, as the machine that made the copy knew them.
struct BaseCase {
    const char* what;
    std::vector<std::pair<std::string, bool>> texts; // letters, saved here
    std::string copy, current;
    const char* base; // nullptr: the copy is no save of ours
};

void PrintTo(const BaseCase& c, std::ostream* out) {
    *out << c.what;
}

class SaveHistoryTest : public testing::TestWithParam<BaseCase> {};

TEST_P(SaveHistoryTest, FindsWhereTheTwoVersionsParted) {
    const BaseCase& c = GetParam();
    SaveHistory history;
    for (const auto& [letters, ours] : c.texts) {
        if (ours)
            history.NoteSaved(list(letters));
        else
            history.NoteOutside(list(letters));
    }
    const std::shared_ptr<const std::string> base = history.BaseFor(list(c.copy), list(c.current));
    if (!c.base) {
        EXPECT_EQ(base, nullptr);
        return;
    }
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(*base, list(c.base));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveHistoryTest,
    testing::Values(
        // Three adds here while offline; three there from the same list.
        BaseCase{"offline on both sides",
                 {{"xy", false}, {"xya", true}, {"xyab", true}, {"xyabc", true}},
                 "xyabc",
                 "xyuvw",
                 "xy"},
        // Items added here reached the other machine; then two were deleted here.
        BaseCase{"own adds crossed, then deleted here",
                 {{"", false}, {"a", true}, {"ab", true}, {"abc", true}, {"bc", true}, {"b", true}},
                 "b",
                 "abcuv",
                 "abc"},
        BaseCase{"the other machine deleted what crossed",
                 {{"ab", false}, {"abc", true}, {"abcd", true}},
                 "abcd",
                 "bc",
                 "abc"},
        BaseCase{"a save with nothing known before it", {{"ab", true}}, "ab", "abx", ""},
        BaseCase{"a save that changed nothing", {{"ab", false}, {"ab", true}}, "ab", "abx", "ab"},
        BaseCase{"no save of ours", {{"ab", false}, {"abc", true}}, "abd", "abx", nullptr},
        BaseCase{"a text only loaded here", {{"ab", false}, {"abc", true}}, "ab", "abx", nullptr}));

TEST(SaveHistoryTest, KeepsOnlyTheRecentTexts) {
    SaveHistory history;
    for (std::size_t i = 0; i <= SaveHistory::KeptTexts; ++i)
        history.NoteSaved(list(std::string(i + 1, 'a')));
    EXPECT_EQ(history.BaseFor(list("a"), list("a")), nullptr);
    EXPECT_NE(history.BaseFor(list("aa"), list("a")), nullptr);
}

TEST(SaveHistoryTest, OtherMachinesCopyPartsFromTheNearestTextKnownBeforeItWasWritten) {
    SaveHistory history;
    history.NoteOutside(list("ab"), 100);
    history.NoteSaved(list("abx"), 110);
    history.NoteOutside(list("abxy"), 120);
    // Made from ab with c added; made from abx with b deleted.
    EXPECT_EQ(*history.BaseForOther(list("abc"), 130), list("ab"));
    EXPECT_EQ(*history.BaseForOther(list("ax"), 130), list("abx"));
    // Written before anything here was known of: no base, every item of both kept.
    EXPECT_EQ(*history.BaseForOther(list("abc"), 90), "");
    // abxy learnt of after the copy was written: not its base, however near.
    EXPECT_EQ(*history.BaseForOther(list("abxy"), 115), list("abx"));
}

TEST(SaveHistoryTest, HoldsTheLastSaveUntilTheFileCarriesItOn) {
    SaveHistory history;
    history.NoteOutside(list("a"));
    history.NoteSaved(list("ax"));
    EXPECT_FALSE(history.OverwrittenBy(list("ax")));
    const std::optional<SaveHistory::Save> lost = history.OverwrittenBy(list("ay"));
    ASSERT_TRUE(lost);
    EXPECT_EQ(*lost->before, list("a"));
    EXPECT_EQ(*lost->saved, list("ax"));
    // Put back once; the other side taking x out again is then let be.
    history.NoteRestored(list("ay"), list("ayx"));
    EXPECT_FALSE(history.OverwrittenBy(list("ay")));
    // But another file that never had x is put right again.
    EXPECT_TRUE(history.OverwrittenBy(list("ayz")));
    EXPECT_FALSE(history.OverwrittenBy(list("ayxz")));
    history.Settle();
    EXPECT_FALSE(history.OverwrittenBy(list("b")));
}

} // namespace
