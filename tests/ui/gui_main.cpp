// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::GTEST_FLAG(death_test_style) = "fast";
    // The widgets are real but need no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argv[0]);
    return RUN_ALL_TESTS();
}
