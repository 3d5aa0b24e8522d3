// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the program's file work at full speed: reload, check, change, save, again, for
// the given seconds. Exits 3 when a reload met a partial list.
#include "whole_list.h"

#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"

#include <chrono>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const ListFile file(argv[1]);
    const std::string tag = std::string("copy") + argv[2];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])));
    long saves = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (!IsWholeList(file.Read()))
            return 3;
        file.SaveText(JoinLines(MakeWholeList(1 + static_cast<int>(random() % 3000), tag)));
        ++saves;
    }
    std::printf("%ld\n", saves);
    return 0;
}
