// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/list_format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The lines of one text where they lie, each with a hash to compare by first: a diff compares the
// same lines many times over. The text must outlive it.
class LineSequence {
public:
    explicit LineSequence(std::string_view text);
    std::size_t Size() const { return m_spans.size(); }
    std::string_view operator[](std::size_t i) const {
        return m_text.substr(m_spans[i].offset, m_spans[i].length);
    }
    std::uint32_t Hash(std::size_t i) const { return m_hashes[i]; }
    bool Same(std::size_t i, const LineSequence& other, std::size_t j) const {
        return m_hashes[i] == other.m_hashes[j] && (*this)[i] == other[j];
    }

private:
    std::string_view m_text;
    std::vector<LineSpan> m_spans;
    std::vector<std::uint32_t> m_hashes;
};
