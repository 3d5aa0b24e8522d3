// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/merge_command.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    const int status = MergeCommand::Run(std::vector<std::string>(argv + 1, argv + argc), error);
    if (status != 0)
        std::fprintf(stderr, "wistrel-merge: %s\n", error.c_str());
    return status;
}
