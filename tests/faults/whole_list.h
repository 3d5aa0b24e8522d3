// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/list_format.h"

#include <string>
#include <vector>

// The lists the fault tests write: a first line "count=N" and N - 1 more lines. A read that is
// anything but such a list, each line ended by CR LF, saw a partial file.
inline std::vector<std::string> MakeWholeList(int count, const std::string& tag) {
    std::vector<std::string> items{"count=" + std::to_string(count)};
    for (int i = 1; i < count; ++i)
        items.push_back(tag + " item " + std::to_string(i) +
                        " of a list that fills the disk a while");
    return items;
}

inline bool IsWholeList(const std::string& bytes) {
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return false;
    const std::vector<std::string> items = SplitLines(bytes);
    if (items.empty() || items[0].rfind("count=", 0) != 0)
        return false;
    return std::to_string(items.size()) == items[0].substr(6) && JoinLines(items) == bytes;
}
