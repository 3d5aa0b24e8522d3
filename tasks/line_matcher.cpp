// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/line_matcher.h"

#include <algorithm>
#include <climits>

LineMatcher::LineMatcher(const LineSequence& a, const LineSequence& b)
    : m_a(a), m_b(b), m_match(a.Size(), -1), m_offset(static_cast<long>(b.Size()) + 1),
      // Left uninitialised: the search touches only the diagonals near its path, and pages never
      // touched cost nothing.
      m_forward(new long[a.Size() + b.Size() + 3]), m_backward(new long[a.Size() + b.Size() + 3]) {
    // Enough for a few hundred changes in the largest lists, every change in small ones.
    m_maxCost = std::max<long>(256, 20'000'000 / static_cast<long>(a.Size() + b.Size() + 1));
    compare(0, static_cast<long>(a.Size()), 0, static_cast<long>(b.Size()));
}

// The second half in a loop: lists far apart split into many stretches, one after the other.
void LineMatcher::compare(long a0, long a1, long b0, long b1) {
    for (;;) {
        while (a0 < a1 && b0 < b1 && same(a0, b0))
            m_match[static_cast<std::size_t>(a0++)] = b0++;
        while (a0 < a1 && b0 < b1 && same(a1 - 1, b1 - 1))
            m_match[static_cast<std::size_t>(--a1)] = --b1;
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
