// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_writes.h"

#include "sim_folder.h"

#include "sharing/shared_list.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

const std::string List = std::string("one/") + SimFolder::ListName;
const std::string Copy = "one/wistrel.sync-conflict-20260101-000010-ABCDEFG.txt";

TEST(ListWritesTest, EveryWriteOfTheListIsCountedAndNothingElse) {
    TempDir dir;
    std::filesystem::create_directory("one");
    TempDir::write(List, "a\r\n");
    ListWrites writes;
    SharedList first(List), second(List);
    first.Save({}, "a\r\nb\r\n");
    second.Save({}, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(writes.Renamed(), 2u);
    // A fold moves the copy aside as well as writing the list.
    TempDir::write(Copy, "a\r\nd\r\n");
    std::filesystem::last_write_time(Copy, std::filesystem::last_write_time(List) -
                                               std::chrono::hours(1));
    const std::string before = TempDir::read(List);
    ASSERT_TRUE(first.FoldCopies({}).shown);
    EXPECT_NE(TempDir::read(List), before);
    EXPECT_EQ(writes.Renamed(), 3u);
}

// Each program's writes and the users' actions; the most writes one program made within the
// window with no action in it.
struct Burst {
    const char* name;
    std::vector<std::pair<std::string, EventQueue::Ms>> writes;
    std::vector<EventQueue::Ms> actions;
    std::size_t longest;
};

TEST(ListWritesTest, ABurstIsOneProgramsWritesWithNoOneActing) {
    const std::vector<Burst> bursts = {
        {"the window's end is left out",
         {{"m1", 1000}, {"m1", 5000}, {"m1", 10999}, {"m1", 11000}},
         {},
         3},
        {"an action ends it", {{"m1", 1000}, {"m1", 2000}, {"m1", 3000}}, {2500}, 2},
        {"a write at an action's instant is the action's",
         {{"m1", 1000}, {"m1", 1000}, {"m1", 2000}},
         {1000},
         1},
        {"programs apart", {{"m1", 1000}, {"m2", 1500}, {"m2", 1600}, {"m1", 2000}}, {}, 2},
    };
    for (const Burst& burst : bursts) {
        ListWrites writes;
        std::size_t next = 0;
        for (const auto& [program, at] : burst.writes) {
            while (next < burst.actions.size() && burst.actions[next] <= at)
                writes.Acted(burst.actions[next++]);
            writes.Wrote(program, at, 1);
        }
        EXPECT_EQ(writes.Judge().longestBurst, burst.longest) << burst.name;
    }
}

} // namespace
