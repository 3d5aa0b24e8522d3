// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_merge.h"

#include "tasks/line_matcher.h"
#include "tasks/line_sequence.h"
#include "tasks/list_format.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
// other deleted means both changes. An item that both sides added somewhere is one item wherever
// each put it (typed on both machines, or moved on both sides): so many of this copy's additions
// of it are left out. And where a text is in the base more than once, the two diffs may read one
// delete on each side as deletes of different copies: so many of the copies that the file kept
// and this copy deleted are kept after all. Also whether the merge may hold items in an order
// that neither side has (see keepAgreedOrder).
struct Settlement {
    std::unordered_map<std::string_view, size_t> surplus, restored;
    bool crossed = false;
};

Settlement settle(const LineSequence& b, const LineSequence& m, const LineSequence& t,
                  const std::vector<long>& inMine, const std::vector<long>& inTheirs,
                  const std::vector<bool>& mineKept, const std::vector<bool>& theirsKept) {
    struct Counts {
        long base = 0, mine = 0, theirs = 0, kept = 0, keptTheirs = 0, addedMine = 0,
             addedTheirs = 0;
    };
    std::unordered_map<std::string_view, Counts> counts;
    // A side moved an item where it added a text that it deleted and the other side kept.
    bool movedMine = false, movedTheirs = false;
    {
        std::unordered_set<std::string_view> addedMine, addedTheirs, keptMine;
        for (size_t j = 0; j < t.Size(); ++j)
            if (!theirsKept[j])
                addedTheirs.insert(t[j]);
        for (size_t j = 0; j < m.Size(); ++j)
            if (!mineKept[j]) {
                addedMine.insert(m[j]);
                if (addedTheirs.count(m[j]) != 0)
                    counts[m[j]];
            }
        for (size_t i = 0; i < b.Size(); ++i)
            if (inMine[i] >= 0 && inTheirs[i] < 0) {
                keptMine.insert(b[i]);
                movedTheirs = movedTheirs || addedTheirs.count(b[i]) != 0;
            }
        for (size_t i = 0; i < b.Size(); ++i)
            if (inTheirs[i] >= 0 && inMine[i] < 0) {
                if (keptMine.count(b[i]) != 0)
                    counts[b[i]];
                movedMine = movedMine || addedMine.count(b[i]) != 0;
            }
    }
    Settlement settled;
    for (size_t i = 0; !counts.empty() && i < b.Size(); ++i)
        if (const auto found = counts.find(b[i]); found != counts.end()) {
            ++found->second.base;
            found->second.kept += inMine[i] >= 0 && inTheirs[i] >= 0;
            found->second.keptTheirs += inTheirs[i] >= 0 && inMine[i] < 0;
        }
    for (size_t j = 0; !counts.empty() && j < m.Size(); ++j)
        if (const auto found = counts.find(m[j]); found != counts.end()) {
            ++found->second.mine;
            found->second.addedMine += !mineKept[j];
        }
    for (size_t j = 0; !counts.empty() && j < t.Size(); ++j)
        if (const auto found = counts.find(t[j]); found != counts.end()) {
            ++found->second.theirs;
            found->second.addedTheirs += !theirsKept[j];
        }
    for (const auto& [line, c] : counts) {
        const long dm = c.mine - c.base, dt = c.theirs - c.base;
        const long wanted = dm >= 0 && dt >= 0   ? c.base + std::max(dm, dt)
                            : dm <= 0 && dt <= 0 ? c.base + std::min(dm, dt)
                                                 : c.base + dm + dt;
        // Fewer placed only where both deleted copies, by no more than the file kept alone.
        const long placed = c.kept + c.addedMine + c.addedTheirs;
        if (placed > wanted && c.addedMine > 0 && c.addedTheirs > 0)
            settled.surplus[line] = static_cast<size_t>(std::min(placed - wanted, c.addedMine));
        else if (placed < wanted)
            settled.restored[line] = static_cast<size_t>(std::min(wanted - placed, c.keptTheirs));
    }
    // What the file added for both sides, and the copies it kept after all, stand where the file
    // has them, as if it had moved them there.
    settled.crossed =
        movedMine && (movedTheirs || !settled.surplus.empty() || !settled.restored.empty());
    return settled;
}

// Counts one use of a text off a settled number, if any is left.
bool takeOne(std::unordered_map<std::string_view, size_t>& counts, std::string_view line) {
    // Mostly there is none, and lists far apart ask for every line.
    if (counts.empty())
        return false;
    const auto found = counts.find(line);
    if (found == counts.end() || found->second == 0)
        return false;
    --found->second;
    return true;
}

// Between two lines that both sides kept, the file's additions come before this copy's, and an
// item each side moved lands where that side put it among the kept lines. Where both sides moved
// items, past each other or past what the other moved, the merge may thus hold two items in the
// order neither side has. Each item that both sides hold once is put after every such item that
// both put before it: moved on to just after the last of them, the rest keeping their places.
void keepAgreedOrder(std::vector<std::string_view>& lines, const LineSequence& m,
                     const LineSequence& t) {
    // Where each text is in each side, -2 where it is there more than once (or already placed).
    struct Places {
        long mine = -1, theirs = -1;
    };
    std::unordered_map<std::string_view, Places> places;
    places.reserve(m.Size());
    for (size_t j = 0; j < m.Size(); ++j) {
        long& at = places[m[j]].mine;
        at = at == -1 ? static_cast<long>(j) : -2;
    }
    for (size_t j = 0; j < t.Size(); ++j)
        if (const auto found = places.find(t[j]); found != places.end()) {
            long& at = found->second.theirs;
            at = at == -1 ? static_cast<long>(j) : -2;
        }
    struct Item {
        size_t line;
        long mine, theirs, after;
    };
    std::vector<Item> items;
    std::vector<long> byMine(m.Size(), -1);
    for (size_t k = 0; k < lines.size(); ++k)
        if (const auto found = places.find(lines[k]);
            found != places.end() && found->second.mine >= 0 && found->second.theirs >= 0) {
            byMine[static_cast<size_t>(found->second.mine)] = static_cast<long>(items.size());
            items.push_back({k, found->second.mine, found->second.theirs, 0});
            found->second.mine = -2;
        }
    // In this copy's order, each item's place in the merge goes to the latest of those that
    // both sides put before it: kept, for the places in the file so far, as a tree of maxima.
    std::vector<long> latest(t.Size() + 1, -1);
    for (const long k : byMine) {
        if (k < 0)
            continue;
        Item& item = items[static_cast<size_t>(k)];
        item.after = k;
        for (long i = item.theirs; i > 0; i -= i & -i)
            item.after = std::max(item.after, latest[static_cast<size_t>(i)]);
        for (long i = item.theirs + 1; i < static_cast<long>(latest.size()); i += i & -i)
            latest[static_cast<size_t>(i)] = std::max(latest[static_cast<size_t>(i)], item.after);
    }
    // Of items given one place, one that both sides put before another has the smaller sum of
    // places in the two sides.
    std::vector<std::string_view> agreed;
    {
        std::vector<const Item*> order;
        order.reserve(items.size());
        for (const Item& item : items)
            order.push_back(&item);
        std::sort(order.begin(), order.end(), [](const Item* x, const Item* y) {
            return std::pair(x->after, x->mine + x->theirs) <
                   std::pair(y->after, y->mine + y->theirs);
        });
        agreed.reserve(order.size());
        for (const Item* item : order)
            agreed.push_back(lines[item->line]);
    }
    for (size_t k = 0; k < items.size(); ++k)
        lines[items[k].line] = agreed[k];
}

} // namespace

std::string MergeLists(std::string_view base, std::string_view mine, std::string_view theirs) {
    return MergeLists(base, mine, theirs, std::string());
}

std::string MergeLists(std::string_view base, std::string_view mine, std::string_view theirs,
                       std::string into) {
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

    // Where items need putting in order afterwards, the lines are gathered first; otherwise
    // written at once into about what both sides added to the base, so that the text is never
    // moved as it grows (nor the large list's memory taken twice).
    std::vector<std::string_view> lines;
    std::string out = std::move(into);
    if (settled.crossed) {
        lines.reserve(std::max(m.Size(), t.Size()));
    } else {
        const std::size_t both = mine.size() + theirs.size();
        out.reserve(
            out.size() +
            (both > base.size() ? both - base.size() : std::max(mine.size(), theirs.size())) +
            4096);
    }
    const auto emit = [&](std::string_view line) {
        if (settled.crossed)
            lines.push_back(line);
        else
            append(out, line);
    };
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
                emit(t[j]);
        for (size_t j = jm; j < em; ++j)
            if (!mineKept[j] && !takeOne(settled.surplus, m[j]))
                emit(m[j]);
        if (s == b.Size())
            break;
        emit(b[s]);
        i = s + 1;
        jm = em + 1;
        jt = et + 1;
    }
    if (settled.crossed) {
        keepAgreedOrder(lines, m, t);
        size_t size = out.size();
        for (const std::string_view line : lines)
            size += line.size() + 2;
        out.reserve(size);
        for (const std::string_view line : lines)
            append(out, line);
    }
    return out;
}
