// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/type_select.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
const QStringList Items{"apple", "Banana", "berry", "Böse", "cherry"};
int type(TypeSelect& select, QChar c, std::uint32_t tick, const QStringList& items = Items) {
    return select.Type(c, tick, static_cast<int>(items.size()),
                       [&](int row) { return items[row]; });
}
} // namespace

TEST(TypeSelectTest, PrefixGrowsWithinTheHalfSecondAndRestartsAfter) {
    TypeSelect select;
    EXPECT_EQ(type(select, 'b', 1000), 1);
    EXPECT_EQ(type(select, 'E', 1499), 2);  // "be", any case
    EXPECT_EQ(type(select, 'x', 1998), -1); // "bex": nothing, selection stays
    EXPECT_EQ(type(select, 'c', 2498), 4);  // 500 ms later: "c"
    EXPECT_EQ(type(select, 'b', 2998), 1);
    EXPECT_EQ(type(select, QChar(u'ö'), 3000), 3);  // "bö"
    EXPECT_EQ(type(select, QChar(u'Ö'), 3600), -1); // "ö" alone matches nothing
}

TEST(TypeSelectTest, BackspaceShortensAndAnEmptyPrefixSelectsTheFirstItem) {
    TypeSelect select;
    EXPECT_EQ(type(select, 'b', 10), 1);
    EXPECT_EQ(type(select, 'e', 20), 2);
    EXPECT_EQ(type(select, '\b', 30), 1);
    EXPECT_EQ(type(select, '\b', 40), 0);
    EXPECT_EQ(type(select, '\b', 50), 0);
    EXPECT_EQ(type(select, '\b', 50, {}), -1);
    EXPECT_EQ(type(select, 'c', 5000), 4);
    EXPECT_EQ(type(select, '\b', 6000), 0); // after a pause: prefix emptied, then nothing to remove
}

TEST(TypeSelectTest, TheTickCounterMayWrapAround) {
    TypeSelect select;
    EXPECT_EQ(type(select, 'b', 0xFFFFFF00u), 1);
    EXPECT_EQ(type(select, 'e', 0x00000010u), 2); // 0x110 ms later, across the wrap
}
