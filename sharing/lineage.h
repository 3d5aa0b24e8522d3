// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// Whether a text the list file holds now came from a save of this copy's, all three in the list
// file's byte format: the save turned before into saved, and the file carries at least one of the
// items it added or removed. A file that carries none of them was written by someone who never saw
// the save (a sync engine that kept the newest file, an editor that had the file open), so the
// save was overwritten. A save that only moved items is told by order alone: overwritten only when
// the file is back to before.
bool ComesFrom(std::string_view file, std::string_view before, std::string_view saved);
