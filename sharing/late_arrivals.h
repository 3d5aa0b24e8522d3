// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which lines a file lacks only because its writer never had them. What this process knew of
// the list is a run of texts, each step from one to the next bringing lines in and taking lines
// out. A file that holds a line a step brought in for the first time was made from that text or
// a later one (what else of it the file lacks, its writer took out); one that holds a line a
// step took out (and the rows still lack) was made before that step. Lines that came after the
// latest step the file provably carries, or at or after a step it provably missed, its writer
// never had, whoever typed them: their absence is no delete. This keeps an item typed where no
// program runs, such as in an editor, once a program here has read it. A line there before
// every text known came when is not known.
class LateArrivals {
public:
    // texts: what this process knew of the list, oldest first, the rows' text last. The lines
    // the rows hold more often than the file and the file's writer never had, each once, in the
    // rows' order.
    static std::vector<std::string_view> Of(const std::vector<std::string_view>& texts,
                                            std::string_view file);
};
