// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::GTEST_FLAG(death_test_style) = "fast";
    // The widgets are real but need no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Records of the lists' past in a folder of the run's own, not the home folder.
    std::string state = (std::filesystem::temp_directory_path() / "wistrel-state-XXXXXX").string();
    if (::mkdtemp(state.data()))
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    TApplication application(argv[0]);
    const int failed = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return failed;
}
