// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/merge_command.h"

#include "letter_lists.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MergeCommandTest : public testing::Test {
protected:
    TempDir dir;
    std::string error;

    int run(const std::vector<std::string>& arguments) {
        error.clear();
        return MergeCommand::Run(arguments, error);
    }
};

TEST_F(MergeCommandTest, GitFormWritesTheMergeIntoCurrent) {
    TempDir::write("base", list("abc"));
    TempDir::write("ours", list("abcx"));
    TempDir::write("theirs", list("acy"));
    EXPECT_EQ(run({"base", "ours", "theirs"}), 0) << error;
    EXPECT_EQ(TempDir::read("ours"), list("acyx"));
    EXPECT_EQ(TempDir::read("theirs"), list("acy"));
    EXPECT_EQ(dir.entries(), 3u);
}

TEST_F(MergeCommandTest, UnisonFormWritesTheMergeIntoNewAndTouchesTheInputs) {
    TempDir::write("archive", list("abc"));
    TempDir::write("current1", list("ac"));
    TempDir::write("current2", list("abcy"));
    EXPECT_EQ(run({"archive", "current1", "current2", "new"}), 0) << error;
    EXPECT_EQ(TempDir::read("new"), list("acy"));
    EXPECT_EQ(TempDir::read("current1"), list("ac"));
}

TEST_F(MergeCommandTest, EmptyOrMissingBaseKeepsEveryItemOfBoth) {
    TempDir::write("empty", "");
    for (const std::string& base : {std::string(), std::string("empty"), std::string("gone")}) {
        TempDir::write("current1", list("axb"));
        TempDir::write("current2", list("abyc"));
        EXPECT_EQ(run({base, "current1", "current2", "new"}), 0) << base << ": " << error;
        EXPECT_EQ(TempDir::read("new"), list("axbyc")) << base;
    }
}

TEST_F(MergeCommandTest, BadInputNamesTheFileAndTheReasonAndWritesNothing) {
    TempDir::write("base", list("a"));
    TempDir::write("current", list("ab"));
    std::filesystem::create_directory("folder");
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    std::vector<Case> cases = {
        {{"base", "current", "missing"}, "missing"},
        {{"base", "missing", "current", "new"}, "missing"},
        {{"base", "current", "folder"}, "folder"},
        {{"folder", "current", "current", "new"}, "folder"},
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    cases.push_back({{"base", "current", "fifo"}, "fifo"});
    // Sparse: over the list's size limit without the disk space.
    {
        TempDir::write("huge", "");
        ASSERT_EQ(::truncate("huge", (1ll << 32) + 1), 0);
        cases.push_back({{"base", "huge", "current", "new"}, "huge"});
    }
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), 1) << c.named;
        EXPECT_NE(error.find("\"" + (dir.path() / c.named).string() + "\""), std::string::npos)
            << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(TempDir::read("current"), list("ab"));
        EXPECT_FALSE(std::filesystem::exists("new"));
    }
#ifndef _WIN32
    EXPECT_EQ(dir.entries(), 5u);
#endif
}

// The current file still the base and the other holding the same items the other way round: the
// other file whole.
TEST_F(MergeCommandTest, OtherFileReversedIsTakenWhole) {
    std::string items, reversed;
    for (int i = 0; i < 5000; ++i) {
        items += "item " + std::to_string(i) + "\r\n";
        reversed = "item " + std::to_string(i) + "\r\n" + reversed;
    }
    TempDir::write("base", items);
    TempDir::write("current", items);
    TempDir::write("reversed", reversed);
    EXPECT_EQ(run({"base", "current", "reversed"}), 0) << error;
    EXPECT_EQ(TempDir::read("current"), reversed);
}

TEST_F(MergeCommandTest, WrongCallsSayHowToCall) {
    EXPECT_EQ(run({"a", "b"}), 2);
    EXPECT_NE(error.find("usage"), std::string::npos);
    EXPECT_EQ(run({"a", "b", "c", "d", "e"}), 2);
    EXPECT_EQ(run({"a", "b", "c", ""}), 2);
}

} // namespace
