// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_merge.h"

#include "tasks/line_matcher.h"
#include "tasks/line_sequence.h"
#include "tasks/list_format.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

void append(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

// The lines both texts keep, in their order: the base of two lists with no known common start,
// from which neither side deleted anything.
std::string CommonLines(const LineSequence& a, const LineSequence& b) {
    const std::vector<long> inB = LineMatcher(a, b).Take();
    std::string common;
    for (size_t i = 0; i < a.Size(); ++i)
        if (inB[i] >= 0)
            append(common, a[i]);
    return common;
}

// How many copies of a text are kept where counting by content must settle it, as a merge of
// counts would: both sides added (or deleted) copies means the larger change, one added and the
// other deleted means both changes. Two such cases. An item that both sides added somewhere is
// one item wherever each put it (typed on both machines, or moved on both sides): so many of this
// copy's additions of it are left out. And where a text is in the base more than once, the two
// diffs may read one delete on each side as deletes of different copies: so many of the copies
// that one side deleted and the other kept are kept after all.
struct Settlement {
    std::unordered_map<std::string_view, size_t> surplus, restored;
};

Settlement settle(const LineSequence& b, const LineSequence& m, const LineSequence& t,
                  const std::vector<long>& inMine, const std::vector<long>& inTheirs,
                  const std::vector<bool>& mineKept, const std::vector<bool>& theirsKept) {
    struct Counts {
        long base = 0, mine = 0, theirs = 0, kept = 0, addedMine = 0, addedTheirs = 0;
        long keptMine = 0, keptTheirs = 0;
    };
    std::unordered_map<std::string_view, Counts> counts;
    {
        std::unordered_set<std::string_view> addedTheirs, keptMine;
        for (size_t j = 0; j < t.Size(); ++j)
            if (!theirsKept[j])
                addedTheirs.insert(t[j]);
        for (size_t j = 0; j < m.Size(); ++j)
            if (!mineKept[j] && addedTheirs.count(m[j]) != 0)
                counts[m[j]];
        for (size_t i = 0; i < b.Size(); ++i)
            if (inMine[i] >= 0 && inTheirs[i] < 0)
                keptMine.insert(b[i]);
        for (size_t i = 0; i < b.Size(); ++i)
            if (inTheirs[i] >= 0 && inMine[i] < 0 && keptMine.count(b[i]) != 0)
                counts[b[i]];
    }
    Settlement settled;
    if (counts.empty())
        return settled;
    for (size_t i = 0; i < b.Size(); ++i)
        if (const auto found = counts.find(b[i]); found != counts.end()) {
            ++found->second.base;
            found->second.kept += inMine[i] >= 0 && inTheirs[i] >= 0;
            found->second.keptMine += inMine[i] >= 0 && inTheirs[i] < 0;
            found->second.keptTheirs += inTheirs[i] >= 0 && inMine[i] < 0;
        }
    for (size_t j = 0; j < m.Size(); ++j)
        if (const auto found = counts.find(m[j]); found != counts.end()) {
            ++found->second.mine;
            found->second.addedMine += !mineKept[j];
        }
    for (size_t j = 0; j < t.Size(); ++j)
        if (const auto found = counts.find(t[j]); found != counts.end()) {
            ++found->second.theirs;
            found->second.addedTheirs += !theirsKept[j];
        }
    for (const auto& [line, c] : counts) {
        const long dm = c.mine - c.base, dt = c.theirs - c.base;
        const long wanted = dm >= 0 && dt >= 0   ? c.base + std::max(dm, dt)
                            : dm <= 0 && dt <= 0 ? c.base + std::min(dm, dt)
                                                 : c.base + dm + dt;
        const long placed = c.kept + c.addedMine + c.addedTheirs;
        if (placed > wanted && c.addedMine > 0 && c.addedTheirs > 0)
            settled.surplus[line] = static_cast<size_t>(std::min(placed - wanted, c.addedMine));
        else if (placed < wanted)
            settled.restored[line] =
                static_cast<size_t>(std::min(wanted - placed, c.keptMine + c.keptTheirs));
    }
    return settled;
}

// Counts one use of a text off a settled number, if any is left.
bool takeOne(std::unordered_map<std::string_view, size_t>& counts, std::string_view line) {
    const auto found = counts.find(line);
    if (found == counts.end() || found->second == 0)
        return false;
    --found->second;
    return true;
}

} // namespace

std::string MergeLists(std::string_view base, std::string_view mine, std::string_view theirs) {
    const LineSequence m(mine), t(theirs);
    std::string common;
    if (SplitSpans(base).empty()) {
        common = CommonLines(m, t);
        base = common;
    }
    const LineSequence b(base);
    const std::vector<long> inMine = LineMatcher(b, m).Take();
    const std::vector<long> inTheirs = LineMatcher(b, t).Take();
    std::vector<bool> mineKept(m.Size()), theirsKept(t.Size());
    for (size_t i = 0; i < b.Size(); ++i) {
        if (inMine[i] >= 0)
            mineKept[static_cast<size_t>(inMine[i])] = true;
        if (inTheirs[i] >= 0)
            theirsKept[static_cast<size_t>(inTheirs[i])] = true;
    }
    Settlement settled = settle(b, m, t, inMine, inTheirs, mineKept, theirsKept);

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
        while (s < b.Size() && (inMine[s] < 0 || inTheirs[s] < 0))
            ++s;
        const size_t em = s < b.Size() ? static_cast<size_t>(inMine[s]) : m.Size();
        const size_t et = s < b.Size() ? static_cast<size_t>(inTheirs[s]) : t.Size();
        for (size_t j = jt; j < et; ++j)
            if (!theirsKept[j] || takeOne(settled.restored, t[j]))
                append(out, t[j]);
        for (size_t j = jm; j < em; ++j)
            if (mineKept[j] ? takeOne(settled.restored, m[j]) : !takeOne(settled.surplus, m[j]))
                append(out, m[j]);
        if (s == b.Size())
            break;
        append(out, b[s]);
        i = s + 1;
        jm = em + 1;
        jt = et + 1;
    }
    return out;
}
