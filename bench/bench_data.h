// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>
#include <string>

// A list file of the given size or item count, with items of everyday lengths (5 to 60 bytes).
inline std::string MakeListBytes(size_t minBytes, size_t minItems = 0) {
    std::mt19937 random(42);
    std::string bytes;
    for (size_t n = 0; bytes.size() < minBytes || n < minItems; ++n) {
        const size_t length = 5 + random() % 56;
        for (size_t i = 0; i < length; ++i)
            bytes += static_cast<char>('a' + random() % 26);
        bytes += "\r\n";
    }
    return bytes;
}
