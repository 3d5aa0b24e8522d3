// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// One delete of "a" by machine 0 at 10 s, machine 0 or 1 perhaps closing at another time, and
// the lists the run ends with; where the delete is counted.
struct Case {
    const char* name;
    DeleteCounts::By by;
    std::optional<int> closing;
    EventQueue::Ms closedAt;
    std::vector<std::string> lists;
    std::size_t closedAfter, back, backAfterClose;
};

TEST(ItemLedgerTest, ADeleteThatCameBackIsCountedByWhy) {
    using D = DeleteCounts;
    const std::vector<std::string> kept = {"a\r\nb\r\n", "b\r\n"}, gone = {"b\r\n", "b\r\n"};
    const std::vector<Case> cases = {
        {"its program closed after it", D::Online, 0, 20000, kept, 1, 0, 1},
        {"its program closed before it", D::Offline, 0, 5000, kept, 0, 1, 0},
        {"another program closed", D::Online, 1, 20000, kept, 0, 1, 0},
        {"held, though its program closed", D::Online, 0, 20000, gone, 1, 0, 0},
        {"an editor's, a program closing after", D::Editor, 0, 20000, kept, 0, 1, 0},
        {"a stale discard", D::Discard, std::nullopt, 0, kept, 0, 1, 0},
    };
    for (const Case& test : cases) {
        EventQueue queue;
        ItemLedger ledger(queue);
        queue.At(0, [&] { ledger.Added("a", 1, true); });
        queue.At(10000, [&] { ledger.Deleted("a", test.by, 0); });
        if (test.closing)
            queue.At(test.closedAt, [&] { ledger.Closed(*test.closing); });
        while (queue.RunNext(60000)) {
        }
        const D counts = ledger.Judge(test.lists, false).deletes;
        D expected;
        expected.made[test.by] = 1;
        expected.closedAfter[test.by] = test.closedAfter;
        expected.back[test.by] = test.back;
        expected.backAfterClose[test.by] = test.backAfterClose;
        EXPECT_EQ(counts.made, expected.made) << test.name;
        EXPECT_EQ(counts.closedAfter, expected.closedAfter) << test.name;
        EXPECT_EQ(counts.back, expected.back) << test.name;
        EXPECT_EQ(counts.backAfterClose, expected.backAfterClose) << test.name;
        EXPECT_EQ(counts.Deletes(), test.by == D::Discard ? 0u : 1u) << test.name;
    }
}

// An editor's item a stale list drops is lost, unless every program that showed it has closed
// since: a program knows only what it saw while it ran.
TEST(ItemLedgerTest, AnEditorsItemIsForgottenOnlyWhenNoProgramThatSawItComeRunsOn) {
    struct Forget {
        const char* name;
        std::vector<int> closing;
        bool forgotten;
        // Machine 1 shows a list without it before the closes: lost while they ran.
        bool droppedFirst = false;
    };
    for (const Forget& test :
         {Forget{"both closed since", {0, 1}, true}, Forget{"one still runs", {0}, false},
          Forget{"none closed", {}, false},
          Forget{"one started with it, the other closed", {1, -1}, true},
          Forget{"one started with it, the other runs", {-1}, false},
          Forget{"both closed, but after it was dropped", {0, 1}, false, true}}) {
        EventQueue queue;
        ItemLedger ledger(queue);
        queue.At(0, [&] { ledger.Added("e", 2, false); });
        // -1: machine 0 started at the moment it first showed the item.
        if (std::find(test.closing.begin(), test.closing.end(), -1) != test.closing.end())
            queue.At(1000, [&] { ledger.Opened(0); });
        queue.At(1000, [&] { ledger.Rows(0, std::string("e\r\n")); });
        queue.At(2000, [&] { ledger.Rows(1, std::string("e\r\n")); });
        if (test.droppedFirst)
            queue.At(2500, [&] { ledger.Rows(1, std::string("x\r\n")); });
        for (const int machine : test.closing)
            if (machine >= 0)
                queue.At(3000, [&, machine] { ledger.Closed(machine); });
        while (queue.RunNext(60000)) {
        }
        const ItemLedger::Final final = ledger.Judge({"x\r\n", "x\r\n"}, false);
        EXPECT_EQ(final.lostAfterClose.size(), test.forgotten ? 1u : 0u) << test.name;
        EXPECT_EQ(final.lost.size(), test.forgotten ? 0u : 1u) << test.name;
    }
}

} // namespace
