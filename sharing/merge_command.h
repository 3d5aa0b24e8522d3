// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The merge command that sync engines and version control call when two machines changed the list
// at once: BASE CURRENT OTHER [RESULT]. It merges the three with the save's own merge, the other
// file's new items first where both changed the same stretch, and replaces RESULT (CURRENT when
// there is none) whole. An empty or missing BASE keeps every item of both.
class MergeCommand {
public:
    // The exit status: 0 merged, 1 a file could not be read or written (nothing written), 2 a
    // wrong call. What failed goes to error as one line.
    static int Run(const std::vector<std::string>& arguments, std::string& error);
};
