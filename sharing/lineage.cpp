// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/lineage.h"

#include "tasks/list_format.h"

#include <unordered_map>

namespace {

using Counts = std::unordered_map<std::string_view, long>;

// Adds sign for each of the text's lines that is a key of counts, or of any line when all is set.
void count(std::string_view text, long sign, Counts& counts, bool all) {
    for (const LineSpan& span : SplitSpans(text)) {
        const std::string_view line = text.substr(span.offset, span.length);
        if (all) {
            counts[line] += sign;
        } else if (const auto found = counts.find(line); found != counts.end()) {
            found->second += sign;
        }
    }
}

} // namespace

bool ComesFrom(std::string_view file, std::string_view before, std::string_view saved) {
    if (file == saved)
        return true;
    // What the save did to each line it changed: more of it (added) or fewer (removed).
    Counts change;
    count(saved, 1, change, true);
    count(before, -1, change, true);
    std::erase_if(change, [](const auto& line) { return line.second == 0; });
    if (change.empty())
        return file != before;
    // The same lines as the file holds them, against before.
    Counts carried;
    for (const auto& [line, delta] : change)
        carried.emplace(line, 0);
    count(file, 1, carried, false);
    count(before, -1, carried, false);
    for (const auto& [line, delta] : change) {
        const long there = carried[line];
        if ((delta > 0 && there > 0) || (delta < 0 && there < 0))
            return true;
    }
    return false;
}
