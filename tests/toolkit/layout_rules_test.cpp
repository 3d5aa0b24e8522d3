// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/layout_rules.h"

#include <gtest/gtest.h>

TEST(LayoutRulesTest, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(RoundDiv(5, 2), 3);
    EXPECT_EQ(RoundDiv(-5, 2), -3);
    EXPECT_EQ(RoundDiv(4, 3), 1);
    EXPECT_EQ(RoundDiv(-4, 3), -1);
    EXPECT_EQ(RoundDiv(7, -2), -4);
}

TEST(LayoutRulesTest, AnchoringKeepsMarginsAndTheCentresFraction) {
    // The entry box as it starts: 40, 250, 609 wide, 82 high, in a 690 x 443 client area.
    const AnchorReference reference = TakeAnchorReference({40, 250, 649, 332}, 690, 443);
    EXPECT_EQ(reference.Centre, 291);
    EXPECT_EQ(AnchoredBounds(reference, 82, 690, 443), (TRect{40, 250, 649, 332}));
    EXPECT_EQ(AnchoredBounds(reference, 82, 790, 443), (TRect{40, 250, 749, 332}));
    // Twice the height: the centre at 582.
    EXPECT_EQ(AnchoredBounds(reference, 82, 690, 886), (TRect{40, 541, 649, 623}));
    // 291 * 300 / 443 = 197.07 -> 197.
    EXPECT_EQ(AnchoredBounds(reference, 82, 690, 300).Top, 197 - 41);
    // Narrower than both margins: no width left, but the margins come back with the width.
    EXPECT_LT(AnchoredBounds(reference, 82, 60, 443).Right, 40 + 1);
    const AnchorReference odd = TakeAnchorReference({0, 1, 10, 2}, 10, 2);
    EXPECT_EQ(AnchoredBounds(odd, 1, 10, 3).Top, 2); // 1 * 3 / 2 = 1.5 rounds to 2
    const AnchorReference empty = TakeAnchorReference({40, 250, 649, 332}, 690, 0);
    EXPECT_EQ(AnchoredBounds(empty, 82, 690, 443).Top, 250);
}

TEST(LayoutRulesTest, ScalesEdgesNotSizes) {
    EXPECT_EQ(ScaledBounds({40, 250, 649, 330}, 16, 13), (TRect{49, 308, 799, 406}));
    EXPECT_EQ(ScaledBounds({1, 1, 2, 2}, 1, 2), (TRect{1, 1, 1, 1}));
}
