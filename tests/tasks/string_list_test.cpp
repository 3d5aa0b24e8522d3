// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/exceptions.h"
#include "tasks/string_list.h"

#include <gtest/gtest.h>

namespace {

StringList abcd() {
    StringList list;
    for (const char* item : {"A", "B", "C", "D"})
        list.Add(item);
    return list;
}

std::string joined(const StringList& list) {
    std::string out;
    for (const auto& item : list.ToVector())
        out += item;
    return out;
}

} // namespace

struct MoveCase {
    int from;
    int to;
    std::string result;
    bool fails;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.from << " to " << c.to;
}

class MoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, GivesTheTableResult) {
    StringList list = abcd();
    const MoveCase& c = GetParam();
    if (c.fails) {
        try {
            list.Move(c.from, c.to);
            FAIL() << "the move should fail";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.from) + ")");
        }
    } else {
        list.Move(c.from, c.to);
    }
    EXPECT_EQ(joined(list), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Abcd, MoveTest,
    testing::Values(MoveCase{0, 2, "BCAD", false}, MoveCase{3, 1, "ADBC", false},
                    MoveCase{1, -1, "ACDB", false}, MoveCase{3, -1, "ABCD", false},
                    MoveCase{2, 2, "ABCD", false}, MoveCase{-1, -1, "ABCD", false},
                    MoveCase{7, 7, "ABCD", false}, MoveCase{-1, 1, "ABCD", true},
                    MoveCase{4, 0, "ABCD", true}, MoveCase{1, 3, "ACDB", false},
                    MoveCase{3, 0, "DABC", false}));

TEST(StringListTest, ReadingWhereNoItemIsFailsWithThePosition) {
    StringList list = abcd();
    for (int index : {-1, 4, 100}) {
        try {
            list.Get(index);
            FAIL() << index;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
            EXPECT_STREQ(e.ClassName(), "EStringListError");
        }
    }
    EXPECT_EQ(list.Get(3), "D");
}

TEST(StringListTest, DeletingWhereNoItemIsDoesNothing) {
    StringList list = abcd();
    list.Delete(-1);
    list.Delete(4);
    EXPECT_EQ(joined(list), "ABCD");
    list.Delete(0);
    EXPECT_EQ(joined(list), "BCD");
}

TEST(StringListTest, AppendGoesLastKeepsDuplicatesAndRefusesWhenFull) {
    StringList list(3);
    EXPECT_EQ(list.Add("Banana"), 0);
    EXPECT_EQ(list.Add("Apple"), 1);
    EXPECT_EQ(list.Add("Apple"), 2);
    try {
        list.Add("more");
        FAIL();
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Unable to insert a line");
        EXPECT_TRUE(dynamic_cast<const EOutOfMemory*>(&e));
    }
    EXPECT_EQ(joined(list), "BananaAppleApple");
}

TEST(StringListTest, LoadsLinesInPlaceAndKnowsItsOwnBytes) {
    StringList list(4);
    const std::string bytes = "a\r\nbb\n\nccc";
    EXPECT_FALSE(list.Load(bytes));
    EXPECT_TRUE(list.LoadedFrom(bytes));
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"a", "bb", "", "ccc"}));
    EXPECT_EQ(list.Text(), "a\r\nbb\r\n\r\nccc\r\n");
    list.Move(0, -1);
    EXPECT_FALSE(list.LoadedFrom(bytes));
    EXPECT_EQ(list.Text(), "bb\r\n\r\nccc\r\na\r\n");
    // More lines than room: the first ones stay.
    EXPECT_TRUE(list.Load("1\n2\n3\n4\n5\n"));
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(StringListTest, AListTooLargeKeepsTheWholeLinesBeforeTheLimitAndNoMore) {
    // The limits of a list, made small: five bytes, and room for ten items.
    bool refused = false;
    std::vector<LineSpan> spans = SplitSpansWithin("ab\ncd\nef\n", 5, 10, refused);
    EXPECT_TRUE(refused);
    ASSERT_EQ(spans.size(), 1u); // "cd" would end past the fifth byte
    EXPECT_EQ(spans[0].length, 2u);
    spans = SplitSpansWithin("a\nb\nc\n", 100, 2, refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(spans.size(), 2u);
    spans = SplitSpansWithin("a\nb\n", 100, 2, refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(spans.size(), 2u);
    spans = SplitSpansWithin("no line end within the limit", 5, 10, refused);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(spans.empty());
}

TEST(StringListTest, AnItemOfTheListItselfCanBeAddedAgain) {
    StringList list;
    list.Add("only");
    for (int i = 0; i < 12; ++i)
        list.Add(list.View(0));
    EXPECT_EQ(list.ToVector(), std::vector<std::string>(13, "only"));
}

TEST(StringListTest, ManyEditsKeepEveryItemIntact) {
    StringList list;
    std::vector<std::string> model;
    for (int round = 0; round < 20000; ++round) {
        const std::string item(static_cast<size_t>(round % 37),
                               static_cast<char>('a' + round % 26));
        if (round % 3 == 2 && !model.empty()) {
            const int at = round % static_cast<int>(model.size());
            list.Delete(at);
            model.erase(model.begin() + at);
        } else {
            const int at = model.empty() ? 0 : round % static_cast<int>(model.size());
            list.Insert(at, item);
            model.insert(model.begin() + at, item);
        }
    }
    EXPECT_EQ(list.ToVector(), model);
}

TEST(ExceptionTest, ClassesDeriveAsTheReportsExpect) {
    const EFCreateError create("");
    EXPECT_NE(dynamic_cast<const EFileStreamError*>(&create), nullptr);
    const EWriteError write("x");
    EXPECT_NE(dynamic_cast<const EFilerError*>(&write), nullptr);
    EXPECT_NE(dynamic_cast<const EStreamError*>(&write), nullptr);
    const EFOpenError open("y");
    EXPECT_NE(dynamic_cast<const EStreamError*>(&open), nullptr);
    EXPECT_STREQ(open.ClassName(), "EFOpenError");
    EXPECT_EQ(FormatText("Cannot open file \"%s\". %s", {"/a b", "No such file"}),
              "Cannot open file \"/a b\". No such file");
}
