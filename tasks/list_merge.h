// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Brings together two copies' changes to one list: the text both started from (the base), this
// copy's list and the file as another copy or a sync service left it, all in the list file's byte
// format. Items added on either side are kept in their place, items deleted on either side are
// gone, moves hold; where both sides changed the same stretch, the file's new items come first,
// then this copy's, and an item both sides added is kept once, where the file has it. An item in a
// list more than once counts by copies: where both sides deleted one copy, one copy is gone,
// whichever copy each deleted. Whatever the two did, each text is in the merge at least as often as
// the side holding it less often has it and at most as often as the other, and two items that each
// side holds once, both in one order, are in that order. With no base (empty), the lines both lists
// share stand in for it, so every item of both is kept. Returns the merged list, each item followed
// by CR LF.
std::string MergeLists(std::string_view base, std::string_view mine, std::string_view theirs);
// The same, appended to into: a caller that puts lines before the merge writes them once.
std::string MergeLists(std::string_view base, std::string_view mine, std::string_view theirs,
                       std::string into);
