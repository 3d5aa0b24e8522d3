// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/lineage.h"

#include "letter_lists.h"

#include <gtest/gtest.h>

namespace {

struct LineageCase {
    const char* what;
    const char* before;
    const char* saved;
    const char* file;
    bool comesFrom;
};

void PrintTo(const LineageCase& c, std::ostream* out) {
    *out << c.what;
}

class LineageTest : public testing::TestWithParam<LineageCase> {};

TEST_P(LineageTest, TellsAFileThatCarriesTheSaveOnFromOneThatOverwroteIt) {
    const LineageCase& c = GetParam();
    EXPECT_EQ(ComesFrom(list(c.file), list(c.before), list(c.saved)), c.comesFrom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineageTest,
    testing::Values(
        LineageCase{"the save itself", "ab", "abx", "abx", true},
        LineageCase{"the save and another add after it", "ab", "abx", "abxy", true},
        LineageCase{"the save, then another machine deleted what it added", "ab", "abx", "ay",
                    false},
        LineageCase{"another machine's add from before the save", "ab", "abx", "aby", false},
        LineageCase{"the file back to before the save", "ab", "abx", "ab", false},
        LineageCase{"a delete carried on", "abc", "ac", "acy", true},
        LineageCase{"a delete undone by a file made without it", "abc", "ac", "abcy", false},
        LineageCase{"an add of a second equal item carried on", "aa", "aaa", "aaab", true},
        LineageCase{"an add of a second equal item lost", "aa", "aaa", "aab", false},
        LineageCase{"a move, then other changes", "abc", "cab", "abcd", true},
        LineageCase{"a move overwritten by the text before it", "abc", "cab", "abc", false},
        LineageCase{"a save that changed nothing", "ab", "ab", "a", true}));

} // namespace
