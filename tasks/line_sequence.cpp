// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/line_sequence.h"

#include <algorithm>
#include <cstring>

namespace {

// From the length and the first and last eight bytes only: equal hashes are confirmed by a full
// compare anyway, and to-do items rarely differ only in their middle.
std::uint32_t quickHash(std::string_view line) {
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = std::min<std::size_t>(8, line.size());
    std::memcpy(&head, line.data(), n);
    std::memcpy(&tail, line.data() + line.size() - n, n);
    std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ line.size()) * 0xFF51AFD7ED558CCDull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

} // namespace

LineSequence::LineSequence(std::string_view text) : m_text(text), m_spans(SplitSpans(text)) {
    m_hashes.reserve(m_spans.size());
    for (std::size_t i = 0; i < m_spans.size(); ++i)
        m_hashes.push_back(quickHash((*this)[i]));
}
