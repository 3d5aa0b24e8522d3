// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_merge.h"

#include "tasks/line_matcher.h"
#include "tasks/line_sequence.h"
#include "tasks/list_format.h"

#include <algorithm>
#include <unordered_map>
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

// For each item that both sides added somewhere, how many of this copy's additions of it are the
// same item as the file's: an item typed on both machines, or moved on both sides, is one item
// wherever each put it. Counted by content, as a merge of counts would: both sides added (or
// deleted) an item means the larger change, one added and the other deleted means both changes.
std::unordered_map<std::string_view, size_t>
addedTwice(const LineSequence& b, const LineSequence& m, const LineSequence& t,
           const std::vector<long>& inMine, const std::vector<long>& inTheirs,
           const std::vector<bool>& mineKept, const std::vector<bool>& theirsKept) {
    struct Counts {
        long base = 0, mine = 0, theirs = 0, kept = 0, addedMine = 0, addedTheirs = 0;
    };
    std::unordered_map<std::string_view, Counts> counts;
    for (size_t j = 0; j < t.Size(); ++j)
        if (!theirsKept[j])
            ++counts[t[j]].addedTheirs;
    bool any = false;
    for (size_t j = 0; j < m.Size(); ++j)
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
    for (size_t i = 0; i < b.Size(); ++i)
        if (const auto found = counts.find(b[i]); found != counts.end()) {
            ++found->second.base;
            if (inMine[i] >= 0 && inTheirs[i] >= 0)
                ++found->second.kept;
        }
    for (size_t j = 0; j < m.Size(); ++j)
        if (const auto found = counts.find(m[j]); found != counts.end())
            ++found->second.mine;
    for (size_t j = 0; j < t.Size(); ++j)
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
        while (s < b.Size() && (inMine[s] < 0 || inTheirs[s] < 0))
            ++s;
        const size_t em = s < b.Size() ? static_cast<size_t>(inMine[s]) : m.Size();
        const size_t et = s < b.Size() ? static_cast<size_t>(inTheirs[s]) : t.Size();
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
        if (s == b.Size())
            break;
        append(out, b[s]);
        i = s + 1;
        jm = em + 1;
        jt = et + 1;
    }
    return out;
}
