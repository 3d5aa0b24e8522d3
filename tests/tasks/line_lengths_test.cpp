// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/line_lengths.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct LengthsCase {
    const char* what;
    Lines added;
    std::string text;
    Lines found;
};

void PrintTo(const LengthsCase& c, std::ostream* out) {
    *out << c.what;
}

class LineLengthsTest : public testing::TestWithParam<LengthsCase> {};

TEST_P(LineLengthsTest, GivesTheLinesOfTheLengthsAddedInTheTextsOrder) {
    const LengthsCase& c = GetParam();
    LineLengths lengths;
    for (const std::string& line : c.added)
        lengths.Add(line);
    Lines found;
    lengths.ForEachIn(c.text, [&](std::string_view line) { found.emplace_back(line); });
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLengthsTest,
    testing::Values(
        LengthsCase{"none added", {}, "a\r\nbb\r\n", {}},
        LengthsCase{
            "one length, whatever the bytes", {"xy"}, "a\r\nbb\r\nccc\r\ncd\r\n", {"bb", "cd"}},
        LengthsCase{"several lengths", {"x", "xyz"}, "a\r\nbb\r\nccc\r\ndddd\r\n", {"a", "ccc"}},
        LengthsCase{
            "a line as often as it stands", {"a"}, "a\r\nbb\r\nb\r\na\r\n", {"a", "b", "a"}},
        LengthsCase{"empty lines", {""}, "a\r\n\r\nb\n\n", {"", ""}},
        LengthsCase{"lines longer than any added", {"ab"}, "abc\r\nab\r\nabcdef", {"ab"}}));

} // namespace
