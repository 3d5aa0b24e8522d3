// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/line_matcher.h"

#include <algorithm>
#include <climits>

namespace {

// The lines of one side between from and to whose hash the other side's lines between its from
// and to may have. A line found on one side only is on no common path, and a search that goes
// without it is spared the whole stretch it would make (a short list against a long one it
// shares nothing with in the middle). Hashes are tested in a table of bits: a line kept by a
// shared bit is only searched in vain.
std::vector<std::size_t> sharable(const LineSequence& side, std::size_t from, std::size_t to,
                                  const LineSequence& other, std::size_t otherFrom,
                                  std::size_t otherTo) {
    std::size_t bits = 1024;
    while (bits < 8 * (otherTo - otherFrom))
        bits *= 2;
    std::vector<bool> there(bits);
    for (std::size_t j = otherFrom; j < otherTo; ++j)
        there[other.Hash(j) & (bits - 1)] = true;
    std::vector<std::size_t> kept;
    kept.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
        if (there[side.Hash(i) & (bits - 1)])
            kept.push_back(i);
    return kept;
}

} // namespace

LineMatcher::LineMatcher(const LineSequence& a, const LineSequence& b)
    : m_a(a), m_b(b), m_match(a.Size(), -1) {
    std::size_t a0 = 0, a1 = a.Size(), b0 = 0, b1 = b.Size();
    while (a0 < a1 && b0 < b1 && a.Same(a0, b, b0))
        m_match[a0++] = static_cast<long>(b0++);
    while (a0 < a1 && b0 < b1 && a.Same(a1 - 1, b, b1 - 1))
        m_match[--a1] = static_cast<long>(--b1);
    if (a0 == a1 || b0 == b1)
        return;
    m_inA = sharable(a, a0, a1, b, b0, b1);
    m_inB = sharable(b, b0, b1, a, a0, a1);
    if (m_inA.empty() || m_inB.empty())
        return;
    const long sizeA = static_cast<long>(m_inA.size()), sizeB = static_cast<long>(m_inB.size());
    m_offset = sizeB + 1;
    // Left uninitialised: the search touches only the diagonals near its path, and pages never
    // touched cost nothing.
    m_forward.reset(new long[m_inA.size() + m_inB.size() + 3]);
    m_backward.reset(new long[m_inA.size() + m_inB.size() + 3]);
    // Enough for a few hundred changes in the largest lists, every change in small ones.
    m_maxCost = std::max<long>(256, 20'000'000 / (sizeA + sizeB + 1));
    compare(0, sizeA, 0, sizeB);
}

// The second half in a loop: lists far apart split into many stretches, one after the other.
void LineMatcher::compare(long a0, long a1, long b0, long b1) {
    for (;;) {
        while (a0 < a1 && b0 < b1 && same(a0, b0))
            match(a0++, b0++);
        while (a0 < a1 && b0 < b1 && same(a1 - 1, b1 - 1))
            match(--a1, --b1);
        if (a0 == a1 || b0 == b1)
            return;
        const Split split = middle(a0, a1, b0, b1);
        if (!split.found)
            return;
        compare(a0, split.x, b0, split.y);
        a0 = split.x;
        b0 = split.y;
    }
}

// A point on a shortest edit path, found by searching from both ends at once.
LineMatcher::Split LineMatcher::middle(long a0, long a1, long b0, long b1) {
    const long dmin = a0 - b1, dmax = a1 - b0;
    const long fmid = a0 - b0, bmid = a1 - b1;
    const bool odd = ((fmid - bmid) & 1) != 0;
    long fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    forward(fmid) = a0;
    backward(bmid) = a1;
    for (long cost = 1; cost <= m_maxCost; ++cost) {
        if (fmin > dmin)
            forward(--fmin - 1) = -1;
        else
            ++fmin;
        if (fmax < dmax)
            forward(++fmax + 1) = -1;
        else
            --fmax;
        for (long d = fmax; d >= fmin; d -= 2) {
            long x = forward(d - 1) >= forward(d + 1) ? forward(d - 1) + 1 : forward(d + 1);
            long y = x - d;
            while (x < a1 && y < b1 && same(x, y))
                ++x, ++y;
            forward(d) = x;
            if (odd && bmin <= d && d <= bmax && backward(d) <= x)
                return {x, y, true};
        }
        if (bmin > dmin)
            backward(--bmin - 1) = LONG_MAX;
        else
            ++bmin;
        if (bmax < dmax)
            backward(++bmax + 1) = LONG_MAX;
        else
            --bmax;
        for (long d = bmax; d >= bmin; d -= 2) {
            long x = backward(d - 1) < backward(d + 1) ? backward(d - 1) : backward(d + 1) - 1;
            long y = x - d;
            while (x > a0 && y > b0 && same(x - 1, y - 1))
                --x, --y;
            backward(d) = x;
            if (!odd && fmin <= d && d <= fmax && x <= forward(d))
                return {x, y, true};
        }
    }
    // Too costly to search on: split where the forward search got furthest. A diagonal's
    // furthest point may lie beyond the box (a step taken from its edge), so each is brought
    // back onto the edge along its diagonal, and the split kept off both corners so that each
    // half is smaller than the whole.
    long x = a0, y = b0;
    for (long d = fmin; d <= fmax; d += 2) {
        long dx = std::min(forward(d), a1), dy = dx - d;
        if (dy > b1)
            dx = b1 + d, dy = b1;
        if (dx + dy > x + y)
            x = dx, y = dy;
    }
    if (x == a1 && y == b1)
        --y;
    return {x, y, x + y > a0 + b0};
}
