// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_merge.h"

#include "tasks/list_format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The lines of one text where they lie, each with a hash to compare by first: the search
// compares the same lines many times over.
class Sequence {
public:
    explicit Sequence(std::string_view text) : m_text(text), m_spans(SplitSpans(text)) {
        m_hashes.reserve(m_spans.size());
        for (const LineSpan& span : m_spans)
            m_hashes.push_back(quickHash(line(span)));
    }
    std::size_t size() const { return m_spans.size(); }
    std::string_view operator[](std::size_t i) const { return line(m_spans[i]); }
    std::uint32_t hash(std::size_t i) const { return m_hashes[i]; }

private:
    // From the length and the first and last eight bytes only: equal hashes are confirmed by a
    // full compare anyway, and to-do items rarely differ only in their middle.
    static std::uint32_t quickHash(std::string_view line) {
        std::uint64_t head = 0, tail = 0;
        const std::size_t n = std::min<std::size_t>(8, line.size());
        std::memcpy(&head, line.data(), n);
        std::memcpy(&tail, line.data() + line.size() - n, n);
        std::uint64_t h =
            (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ line.size()) * 0xFF51AFD7ED558CCDull;
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    std::string_view line(const LineSpan& span) const {
        return m_text.substr(span.offset, span.length);
    }

    std::string_view m_text;
    std::vector<LineSpan> m_spans;
    std::vector<std::uint32_t> m_hashes;
};

// Myers' diff in linear space, after the middle-snake split as xdiff does it: for each line of
// the first sequence, the line of the second it is kept as, or -1. Where a stretch would cost
// more than the limit, it is split at the furthest point reached so far, as xdiff does: the
// result may then be longer than the shortest, and a merge keeps more, never less.
class Matcher {
public:
    Matcher(const Sequence& a, const Sequence& b)
        : m_a(a), m_b(b), m_match(a.size(), -1), m_offset(static_cast<long>(b.size()) + 1),
          // Left uninitialised: the search touches only the diagonals near its path, and pages
          // never touched cost nothing.
          m_forward(new long[a.size() + b.size() + 3]),
          m_backward(new long[a.size() + b.size() + 3]) {
        // Enough for a few hundred changes in the largest lists, every change in small ones.
        m_maxCost = std::max<long>(256, 20'000'000 / static_cast<long>(a.size() + b.size() + 1));
        compare(0, static_cast<long>(a.size()), 0, static_cast<long>(b.size()));
    }
    std::vector<long> take() { return std::move(m_match); }

private:
    struct Split {
        long x, y;
        bool found;
    };

    bool same(long i, long j) const {
        const auto x = static_cast<size_t>(i), y = static_cast<size_t>(j);
        return m_a.hash(x) == m_b.hash(y) && m_a[x] == m_b[y];
    }
    long& forward(long k) { return m_forward[static_cast<size_t>(k + m_offset)]; }
    long& backward(long k) { return m_backward[static_cast<size_t>(k + m_offset)]; }

    void compare(long a0, long a1, long b0, long b1) {
        while (a0 < a1 && b0 < b1 && same(a0, b0))
            m_match[static_cast<size_t>(a0++)] = b0++;
        while (a0 < a1 && b0 < b1 && same(a1 - 1, b1 - 1))
            m_match[static_cast<size_t>(--a1)] = --b1;
        if (a0 == a1 || b0 == b1)
            return;
        const Split split = middle(a0, a1, b0, b1);
        if (!split.found)
            return;
        compare(a0, split.x, b0, split.y);
        compare(split.x, a1, split.y, b1);
    }

    // A point on a shortest edit path, found by searching from both ends at once.
    Split middle(long a0, long a1, long b0, long b1) {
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

    const Sequence& m_a;
    const Sequence& m_b;
    std::vector<long> m_match;
    long m_offset;
    std::unique_ptr<long[]> m_forward;
    std::unique_ptr<long[]> m_backward;
    long m_maxCost;
};

void append(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

// The lines both texts keep, in their order: the base of two lists with no known common start,
// from which neither side deleted anything.
std::string CommonLines(const Sequence& a, const Sequence& b) {
    const std::vector<long> inB = Matcher(a, b).take();
    std::string common;
    for (size_t i = 0; i < a.size(); ++i)
        if (inB[i] >= 0)
            append(common, a[i]);
    return common;
}

// For each item that both sides added somewhere, how many of this copy's additions of it are the
// same item as the file's: an item typed on both machines, or moved on both sides, is one item
// wherever each put it. Counted by content, as a merge of counts would: both sides added (or
// deleted) an item means the larger change, one added and the other deleted means both changes.
std::unordered_map<std::string_view, size_t>
addedTwice(const Sequence& b, const Sequence& m, const Sequence& t, const std::vector<long>& inMine,
           const std::vector<long>& inTheirs, const std::vector<bool>& mineKept,
           const std::vector<bool>& theirsKept) {
    struct Counts {
        long base = 0, mine = 0, theirs = 0, kept = 0, addedMine = 0, addedTheirs = 0;
    };
    std::unordered_map<std::string_view, Counts> counts;
    for (size_t j = 0; j < t.size(); ++j)
        if (!theirsKept[j])
            ++counts[t[j]].addedTheirs;
    bool any = false;
    for (size_t j = 0; j < m.size(); ++j)
        if (!mineKept[j]) {
            const auto found = counts.find(m[j]);
            if (found != counts.end()) {
                ++found->second.addedMine;
                any = true;
            }
        }
    std::unordered_map<std::string_view, size_t> surplus;
    if (!any)
        return surplus;
    std::erase_if(counts, [](const auto& entry) { return entry.second.addedMine == 0; });
    for (size_t i = 0; i < b.size(); ++i)
        if (const auto found = counts.find(b[i]); found != counts.end()) {
            ++found->second.base;
            if (inMine[i] >= 0 && inTheirs[i] >= 0)
                ++found->second.kept;
        }
    for (size_t j = 0; j < m.size(); ++j)
        if (const auto found = counts.find(m[j]); found != counts.end())
            ++found->second.mine;
    for (size_t j = 0; j < t.size(); ++j)
        if (const auto found = counts.find(t[j]); found != counts.end())
            ++found->second.theirs;
    for (const auto& [line, c] : counts) {
        const long dm = c.mine - c.base, dt = c.theirs - c.base;
        const long wanted = dm >= 0 && dt >= 0   ? c.base + std::max(dm, dt)
                            : dm <= 0 && dt <= 0 ? c.base + std::min(dm, dt)
                                                 : c.base + dm + dt;
        const long placed = c.kept + c.addedMine + c.addedTheirs;
        if (placed > wanted)
            surplus[line] = static_cast<size_t>(std::min(placed - wanted, c.addedMine));
    }
    return surplus;
}

} // namespace

std::string MergeLists(std::string_view base, std::string_view mine, std::string_view theirs) {
    const Sequence m(mine), t(theirs);
    std::string common;
    if (SplitSpans(base).empty()) {
        common = CommonLines(m, t);
        base = common;
    }
    const Sequence b(base);
    const std::vector<long> inMine = Matcher(b, m).take();
    const std::vector<long> inTheirs = Matcher(b, t).take();
    std::vector<bool> mineKept(m.size()), theirsKept(t.size());
    for (size_t i = 0; i < b.size(); ++i) {
        if (inMine[i] >= 0)
            mineKept[static_cast<size_t>(inMine[i])] = true;
        if (inTheirs[i] >= 0)
            theirsKept[static_cast<size_t>(inTheirs[i])] = true;
    }
    const std::unordered_map<std::string_view, size_t> surplus =
        addedTwice(b, m, t, inMine, inTheirs, mineKept, theirsKept);
    std::unordered_map<std::string_view, size_t> dropped;

    std::string out;
    // About what both sides added to the base, so that the text is never moved as it grows.
    const std::size_t both = mine.size() + theirs.size();
    out.reserve((both > base.size() ? both - base.size() : std::max(mine.size(), theirs.size())) +
                4096);
    // Lines kept by both sides stand still; between two of them, every base line was deleted by
    // at least one side, so what remains is what each side added there, the file's first.
    size_t i = 0, jm = 0, jt = 0;
    for (;;) {
        size_t s = i;
        while (s < b.size() && (inMine[s] < 0 || inTheirs[s] < 0))
            ++s;
        const size_t em = s < b.size() ? static_cast<size_t>(inMine[s]) : m.size();
        const size_t et = s < b.size() ? static_cast<size_t>(inTheirs[s]) : t.size();
        for (size_t j = jt; j < et; ++j)
            if (!theirsKept[j])
                append(out, t[j]);
        for (size_t j = jm; j < em; ++j) {
            if (mineKept[j])
                continue;
            const auto extra = surplus.find(m[j]);
            if (extra != surplus.end() && dropped[m[j]] < extra->second)
                ++dropped[m[j]];
            else
                append(out, m[j]);
        }
        if (s == b.size())
            break;
        append(out, b[s]);
        i = s + 1;
        jm = em + 1;
        jt = et + 1;
    }
    return out;
}
