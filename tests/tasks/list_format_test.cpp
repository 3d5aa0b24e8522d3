// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_format.h"

#include <gtest/gtest.h>

using Items = std::vector<std::string>;

struct ReadCase {
    std::string bytes;
    Items items;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.bytes);
}

class ReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTest, SplitsAsTheReaderRulesSay) {
    EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReaderTest,
    testing::Values(ReadCase{"", {}}, ReadCase{"\r\n", {""}}, ReadCase{"a\r\nb\r\n", {"a", "b"}},
                    ReadCase{"a\nb", {"a", "b"}}, ReadCase{"a\rb", {"a", "b"}},
                    ReadCase{"a\r\nb", {"a", "b"}}, ReadCase{"a\n\rb", {"a", "", "b"}},
                    ReadCase{"a\r\r\nb", {"a", "", "b"}}, ReadCase{"a\r\n\r\n", {"a", ""}},
                    ReadCase{std::string("a\0b\r\n", 5), {"a"}},
                    ReadCase{std::string("\0a", 2), {}},
                    ReadCase{"\xEF\xBB\xBF"
                             "first\r\n",
                             {"\xEF\xBB\xBF"
                              "first"}},
                    ReadCase{" \ta b\t \r\n", {" \ta b\t "}}, ReadCase{"\n\n", {"", ""}},
                    ReadCase{"\r", {""}}, ReadCase{"x\x01\x7F\xFF", {"x\x01\x7F\xFF"}},
                    ReadCase{"a\rb\rc\nd\r\ne", {"a", "b", "c", "d", "e"}}));

TEST(WriterTest, EachItemEndsWithCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "b"}), "a\r\nb\r\n");
    EXPECT_EQ(JoinLines({" x ", "", "\xD0\x96"}), " x \r\n\r\n\xD0\x96\r\n");
}

struct WithoutCase {
    std::string bytes;
    std::unordered_set<std::string_view> lines;
    std::string kept;
};

void PrintTo(const WithoutCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.bytes);
}

class WithoutLinesTest : public testing::TestWithParam<WithoutCase> {};

TEST_P(WithoutLinesTest, KeepsEveryOtherLineInOrder) {
    EXPECT_EQ(WithoutLines(GetParam().bytes, GetParam().lines), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, WithoutLinesTest,
    testing::Values(WithoutCase{"", {"a"}, ""}, WithoutCase{"a\nb\rc", {}, "a\r\nb\r\nc\r\n"},
                    WithoutCase{"a\r\nb\r\na\r\nc\r\n", {"a"}, "b\r\nc\r\n"},
                    WithoutCase{"a\r\n\r\nb\r\n", {""}, "a\r\nb\r\n"},
                    WithoutCase{"ab\r\na\r\nb\r\n", {"a", "b"}, "ab\r\n"},
                    WithoutCase{std::string("a\r\nb\0c\r\n", 8), {"c"}, "a\r\nb\r\n"}));

TEST(WriterTest, WhatIsWrittenReadsBackItemForItem) {
    const Items items{"", "one", "  two  ", "", "\xC3\xA9t\xC3\xA9", "\xFF\xFE", "last"};
    EXPECT_EQ(SplitLines(JoinLines(items)), items);
}

TEST(ReaderTest, LongLinesOfOneKindOfLineEndSplitWhole) {
    std::string crOnly;
    for (int i = 0; i < 100000; ++i)
        crOnly += "item\r";
    const Items items = SplitLines(crOnly);
    ASSERT_EQ(items.size(), 100000u);
    EXPECT_EQ(items.back(), "item");
    const std::string longLine(10 * 1024 * 1024, 'x');
    EXPECT_EQ(SplitLines(longLine + "\n"), Items{longLine});
}
