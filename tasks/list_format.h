// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The list file's byte format: each item followed by CR LF; read back with CR LF, a lone CR or a
// lone LF as line ends, and the text cut at its first NUL.

// Where one line lies in the bytes it was read from, which hold at most MaxListBytes.
constexpr std::size_t MaxListBytes = UINT32_MAX;
struct LineSpan {
    std::uint32_t offset;
    std::uint32_t length;
};

std::vector<LineSpan> SplitSpans(std::string_view bytes);
// The lines a list of at most maxLines items and maxBytes bytes takes from the bytes, whole lines
// only; refused tells whether any were left out.
std::vector<LineSpan> SplitSpansWithin(std::string_view bytes, std::size_t maxBytes,
                                       std::size_t maxLines, bool& refused);
std::vector<std::string> SplitLines(std::string_view bytes);
std::string JoinLines(const std::vector<std::string>& items);
// The lines of the bytes but those among lines, each followed by CR LF.
std::string WithoutLines(std::string_view bytes, const std::unordered_set<std::string_view>& lines);
