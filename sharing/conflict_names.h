// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// Whether a file name is one that a sync engine gives its conflict copy of the list named
// listName (such as "wistrel.txt"): the copy it keeps of one machine's version when two machines
// changed the list at once. Each engine puts its mark between the name and its last extension.
bool IsConflictCopyName(std::string_view listName, std::string_view name);
