// SPDX-License-Identifier: GPL-3.0-or-later
// Merges of lists far apart, and of random edits to short lists full of repeated items, held to
// the rules every merge keeps whatever the sides did.
#include "tasks/list_merge.h"

#include "merge_rules.h"
#include "tasks/list_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

Items numbered(const std::string& prefix, size_t count) {
    Items items;
    for (size_t i = 0; i < count; ++i)
        items.push_back(prefix + std::to_string(i));
    return items;
}

Items reversed(Items items) {
    std::reverse(items.begin(), items.end());
    return items;
}

Items shuffled(Items items) {
    std::mt19937 random(7);
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random() % i]);
    return items;
}

// Every tenth item gone and a new one after every seventh.
Items edited(const Items& items, const std::string& added) {
    Items out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % 10 != 3)
            out.push_back(items[i]);
        if (i % 7 == 0)
            out.push_back(added + std::to_string(i));
    }
    return out;
}

Items merge(const Items& base, const Items& mine, const Items& theirs) {
    return SplitLines(MergeLists(JoinLines(base), JoinLines(mine), JoinLines(theirs)));
}

struct Shape {
    const char* what;
    // From a base list: mine, then theirs; an empty function leaves that side as the base.
    std::function<Items(const Items&)> mine, theirs;
    // Few texts, each many times over, instead of distinct items.
    bool repeats = false;
};

void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.what;
}

class FarApartTest : public testing::TestWithParam<std::tuple<Shape, size_t>> {};

TEST_P(FarApartTest, KeepsTheRules) {
    const auto& [shape, size] = GetParam();
    Items base = numbered("item ", size);
    if (shape.repeats)
        for (size_t i = 0; i < size; ++i)
            base[i] = "item " + std::to_string(i * i % 37);
    const Items mine = shape.mine ? shape.mine(base) : base;
    const Items theirs = shape.theirs ? shape.theirs(base) : base;
    const Items merged = merge(base, mine, theirs);
    // An unchanged side gives the other side whole, however far that one went.
    if (!shape.mine) {
        EXPECT_EQ(merged, theirs);
    } else if (!shape.theirs) {
        EXPECT_EQ(merged, mine);
    }
    EXPECT_EQ(BrokenMergeRule(base, mine, theirs, merged), "");
}

std::string shapeName(const testing::TestParamInfo<FarApartTest::ParamType>& info) {
    std::string name = std::get<0>(info.param).what;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FarApartTest,
    testing::Combine(
        testing::Values(
            Shape{"theirs reversed", {}, reversed}, Shape{"mine reversed", reversed, {}},
            Shape{"theirs shuffled", {}, shuffled},
            Shape{"theirs all new", {}, [](const Items& b) { return numbered("new ", b.size()); }},
            Shape{"mine shuffled, theirs reversed", shuffled, reversed},
            Shape{"both all new", [](const Items& b) { return numbered("mine ", b.size()); },
                  [](const Items& b) { return numbered("theirs ", b.size()); }},
            Shape{"mine all new, theirs edited and reversed",
                  [](const Items& b) { return numbered("mine ", b.size()); },
                  [](const Items& b) { return reversed(edited(b, "theirs ")); }},
            Shape{"mine edited and shuffled, theirs edited",
                  [](const Items& b) { return shuffled(edited(b, "mine ")); },
                  [](const Items& b) { return edited(b, "theirs "); }},
            Shape{"repeated texts: mine shuffled, theirs reversed", shuffled, reversed, true},
            Shape{"repeated texts: mine edited, theirs edited and reversed",
                  [](const Items& b) { return edited(b, "item "); },
                  [](const Items& b) { return reversed(edited(b, "item ")); }, true}),
        testing::Values(size_t{5000}, size_t{100000})),
    shapeName);

// Short lists of a few letters, so that most items are there more than once, each side deleting,
// adding and moving at random.
TEST(MergeRulesTest, RandomEditsOfListsWithRepeatedItems) {
    std::mt19937 random(2024);
    auto letters = [](const Items& items) {
        std::string text;
        for (const std::string& item : items)
            text += item;
        return text;
    };
    auto edit = [&](Items items) {
        for (unsigned n = random() % 4; n > 0; --n) {
            const size_t at = items.empty() ? 0 : random() % items.size();
            switch (random() % 3) {
            case 0:
                if (!items.empty())
                    items.erase(items.begin() + static_cast<long>(at));
                break;
            case 1:
                items.insert(items.begin() + static_cast<long>(random() % (items.size() + 1)),
                             std::string(1, static_cast<char>('a' + random() % 6)));
                break;
            default:
                if (!items.empty()) {
                    const std::string moved = items[at];
                    items.erase(items.begin() + static_cast<long>(at));
                    items.insert(items.begin() + static_cast<long>(random() % (items.size() + 1)),
                                 moved);
                }
            }
        }
        return items;
    };
    for (int trial = 0; trial < 20000; ++trial) {
        Items base;
        for (unsigned n = random() % 9; n > 0; --n)
            base.push_back(std::string(1, static_cast<char>('a' + random() % 4)));
        const Items mine = edit(base), theirs = edit(base);
        ASSERT_EQ(BrokenMergeRule(base, mine, theirs, merge(base, mine, theirs)), "")
            << "base " << letters(base) << ", mine " << letters(mine) << ", theirs "
            << letters(theirs) << ", merged " << letters(merge(base, mine, theirs));
    }
}

// Inputs on which fuzzing found an earlier merge breaking the rules, the texts as the bytes came;
// merged with their base and with none, as the fuzz target does.
TEST(MergeRulesTest, InputsFoundByFuzzing) {
    struct Input {
        const char* what;
        std::string base, mine, theirs;
    };
    const Input inputs[] = {
        {"an empty item twice, one deleted on each side", "\n\n", "\n", "\xe4\n\n"},
        {"an item deleted there and moved first here, one added at the end on both sides", "#@\n\n",
         "\n#@\n\x10", "#@\n\x10"},
    };
    for (const Input& input : inputs)
        for (const std::string& base : {input.base, std::string()})
            EXPECT_EQ(BrokenMergeRule(SplitLines(base), SplitLines(input.mine),
                                      SplitLines(input.theirs),
                                      SplitLines(MergeLists(base, input.mine, input.theirs))),
                      "")
                << input.what << (base.empty() ? ", no base" : "");
}

} // namespace
