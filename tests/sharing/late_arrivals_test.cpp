// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/late_arrivals.h"

#include "letter_lists.h"

#include <gtest/gtest.h>

namespace {

struct LateCase {
    const char* what;
    std::vector<std::string> texts; // as known here, oldest first; the rows' last
    std::string file;
    std::string late;
};

void PrintTo(const LateCase& c, std::ostream* out) {
    *out << c.what;
}

std::string letters(const std::vector<std::string_view>& lines) {
    std::string out;
    for (const std::string_view line : lines)
        out += line;
    return out;
}

class LateArrivalsTest : public testing::TestWithParam<LateCase> {};

TEST_P(LateArrivalsTest, AreWhatCameAfterAllTheFileProvablyHad) {
    const LateCase& c = GetParam();
    std::vector<std::string> texts;
    for (const std::string& text : c.texts)
        texts.push_back(list(text));
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    EXPECT_EQ(letters(LateArrivals::Of(views, list(c.file))), c.late);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateArrivalsTest,
    testing::Values(
        // An editor typed e; a machine that never heard of it writes its own list.
        LateCase{"a file carrying nothing that came", {"a", "ae"}, "az", "e"},
        LateCase{"a file carrying what came later", {"a", "ae", "aef"}, "afz", ""},
        // What came together may have come from several writers: only all of it proves.
        LateCase{"a file carrying part of what came with it", {"a", "aef"}, "afz", "e"},
        // A line put back, or one an older text held, may never have left the file.
        LateCase{"a file holding only what came back", {"ax", "a", "ae", "aex"}, "axz", "e"},
        // It holds x, taken out before e came, though it carries f, which came after.
        LateCase{"a file holding what was taken out before", {"ax", "a", "ae", "aef"}, "axfz", "e"},
        LateCase{"a line there before every text known", {"ex", "e"}, "x", ""},
        LateCase{"in the rows' order", {"a", "adbe"}, "a", "dbe"},
        LateCase{"nothing lacking", {"a", "ae"}, "aez", ""}),
    [](const testing::TestParamInfo<LateCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Whatever the texts hold, the work is bounded: steps that rewrote much of the list end what is
// known line by line, and a file lacking thousands of the rows' lines is left as it is.
TEST(LateArrivalsTest, AreJudgedWithinBounds) {
    std::string rewritten = list("a");
    for (int k = 0; k < 1500; ++k)
        rewritten += std::string(3000, 'r') + std::to_string(k) + "\r\n";
    const std::string withE = rewritten + list("e");
    EXPECT_EQ(letters(LateArrivals::Of({list("a"), rewritten, withE}, list("az"))), "e");
    std::string many = list("a");
    for (int k = 0; k < 5000; ++k)
        many += "m" + std::to_string(k) + "\r\n";
    EXPECT_TRUE(LateArrivals::Of({list("a"), many}, list("az")).empty());
}

} // namespace
