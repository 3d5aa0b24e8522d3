// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Lists written one letter an item keep tables of merges readable.
inline std::string list(const std::string& letters) {
    std::string text;
    for (char c : letters)
        text += std::string(1, c) + "\r\n";
    return text;
}
