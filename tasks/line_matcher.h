// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/line_sequence.h"

#include <memory>
#include <vector>

// Myers' diff in linear space, after the middle-snake split as xdiff does it: for each line of the
// first sequence, the line of the second it is kept as, or -1. Where a stretch would cost more
// than the limit, it is split at the furthest point reached so far, as xdiff does: the result may
// then be longer than the shortest, and a merge keeps more, never less.
class LineMatcher {
public:
    LineMatcher(const LineSequence& a, const LineSequence& b);
    std::vector<long> Take() { return std::move(m_match); }

private:
    struct Split {
        long x, y;
        bool found;
    };

    // Positions in the search count the lines both sides may share; these are their places.
    bool same(long i, long j) const {
        return m_a.Same(m_inA[static_cast<std::size_t>(i)], m_b,
                        m_inB[static_cast<std::size_t>(j)]);
    }
    void match(long i, long j) {
        m_match[m_inA[static_cast<std::size_t>(i)]] =
            static_cast<long>(m_inB[static_cast<std::size_t>(j)]);
    }
    long& forward(long k) { return m_forward[static_cast<std::size_t>(k + m_offset)]; }
    long& backward(long k) { return m_backward[static_cast<std::size_t>(k + m_offset)]; }
    void compare(long a0, long a1, long b0, long b1);
    Split middle(long a0, long a1, long b0, long b1);

    const LineSequence& m_a;
    const LineSequence& m_b;
    std::vector<long> m_match;
    std::vector<std::size_t> m_inA;
    std::vector<std::size_t> m_inB;
    long m_offset = 0;
    std::unique_ptr<long[]> m_forward;
    std::unique_ptr<long[]> m_backward;
    long m_maxCost = 0;
};
