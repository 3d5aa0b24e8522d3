// SPDX-License-Identifier: GPL-3.0-or-later
// Saves two large lists in turn, for ever, with the real save, writing a dot after each save: the
// kill test stops it with SIGKILL at random moments once the first dot has come.
#include "whole_list.h"

#include "tasks/list_file.h"
#include "tasks/list_format.h"

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const ListFile file(argv[1]);
    const auto a = MakeWholeList(30000, "A");
    const auto b = MakeWholeList(20000, "B");
    for (unsigned i = 0;; ++i) {
        file.SaveText(JoinLines(i % 2 ? a : b));
        if (::write(1, ".", 1) != 1)
            return 3;
    }
}
