// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_merge.h"

#include "letter_lists.h"
#include "tasks/list_format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct MergeCase {
    const char* what;
    std::string base, mine, theirs, merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.what;
}

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, KeepsBothSidesChanges) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(MergeLists(list(c.base), list(c.mine), list(c.theirs)), list(c.merged));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    testing::Values(
        MergeCase{"nothing changed", "abc", "abc", "abc", "abc"},
        MergeCase{"only mine changed", "abc", "abxc", "abc", "abxc"},
        MergeCase{"only theirs changed", "abc", "abc", "ac", "ac"},
        MergeCase{"both appended: theirs first", "ab", "abx", "aby", "abyx"},
        MergeCase{"both appended the same", "ab", "abx", "abx", "abx"},
        MergeCase{"appends on two sides of the list", "abc", "xabc", "abcy", "xabcy"},
        MergeCase{"both deleted the same", "abc", "ac", "ac", "ac"},
        MergeCase{"deleted here, appended there", "ab", "a", "aby", "ay"},
        MergeCase{"deleted there, appended here", "abc", "abcx", "ac", "acx"},
        MergeCase{"moved here, appended there", "abcd", "dabc", "abcdy", "dabcy"},
        MergeCase{"moved there, deleted here", "abcd", "acd", "dabc", "dac"},
        MergeCase{"all deleted there, one added here", "abc", "abcx", "", "x"},
        MergeCase{"overlapping deletes", "abcd", "acd", "ad", "ad"},
        MergeCase{"from nothing on both sides", "", "x", "y", "yx"},
        MergeCase{"added on both sides in different places", "ab", "xab", "abx", "abx"},
        MergeCase{"moved here, added again there", "abc", "cab", "abcc", "cabc"},
        MergeCase{"no base: every item of both, each in its place", "", "axb", "abyc", "axbyc"},
        MergeCase{"no base, the same items in another order", "", "abc", "cab", "cab"},
        MergeCase{"no base, one side empty", "", "", "ab", "ab"},
        MergeCase{"edited here (taken out, put back at the end), appended there", "abc", "acB",
                  "abcy", "acyB"},
        MergeCase{"a repeated item deleted once on both sides, added above there", "fmmp", "fmp",
                  "cfmp", "cfmp"},
        MergeCase{"moved here, then added at the end on both sides", "ab", "bax", "abx", "bax"},
        MergeCase{"the same item moved first on both sides, the rest swapped there", "abc", "cab",
                  "cba", "cba"},
        MergeCase{"moved here past an item that both sides added", "abcd", "acbxd", "abxcd",
                  "acbxd"},
        MergeCase{"added on both sides, and moved here past it", "ca", "acb", "cb", "cb"},
        MergeCase{"a repeated item deleted once on both sides, one moved here past where there "
                  "keeps it",
                  "xAxBy", "xyAB", "AxBy", "AxyB"}));

TEST(MergeTest, ReadsTheFileByTheReaderRulesAndWritesCrLf) {
    EXPECT_EQ(MergeLists("a\nb\n", "a\r\nb\r\nx\r\n", "a\rb\ry"), "a\r\nb\r\ny\r\nx\r\n");
    EXPECT_EQ(MergeLists("", "", "a\0b"), "a\r\n");
}

TEST(MergeTest, ManyChangesOnBothSidesOfALongListLoseNoAddedItem) {
    std::string base, mine, theirs;
    for (int i = 0; i < 20000; ++i) {
        const std::string item = "item " + std::to_string(i) + "\r\n";
        base += item;
        // Mine drops every seventh and adds after every ninth; theirs the other way round.
        if (i % 7 != 0)
            mine += item;
        if (i % 9 == 0)
            mine += "mine " + std::to_string(i) + "\r\n";
        if (i % 9 != 0)
            theirs += item;
        if (i % 7 == 0)
            theirs += "theirs " + std::to_string(i) + "\r\n";
    }
    const std::vector<std::string> merged = SplitLines(MergeLists(base, mine, theirs));
    const std::set<std::string> lines(merged.begin(), merged.end());
    EXPECT_EQ(lines.size(), merged.size());
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(lines.count("item " + n), i % 7 != 0 && i % 9 != 0 ? 1u : 0u) << i;
        EXPECT_EQ(lines.count("mine " + n), i % 9 == 0 ? 1u : 0u) << i;
        EXPECT_EQ(lines.count("theirs " + n), i % 7 == 0 ? 1u : 0u) << i;
    }
}

} // namespace
