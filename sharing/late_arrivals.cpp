// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/late_arrivals.h"

#include "sharing/lineage.h"
#include "tasks/line_lengths.h"
#include "tasks/list_format.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace {

using Counts = std::unordered_map<std::string_view, long>;

// Work stays bounded whatever the texts hold. The steps are looked at, the latest first, only
// as long as the parts of the texts they changed come to no more than this: what came before
// came when is not known. A file lacking more lines than this is not judged line by line
// either: the reload shows it as it is.
constexpr std::size_t MaxStepBytes = 4u << 20;
constexpr std::size_t MaxLacking = 4096;

// How much more often the second text holds each line than the first (less: negative). Lists
// mostly keep their order: the middles the two do not share are walked side by side, and only
// the lines one side steps over to meet the other again are counted.
Counts difference(std::string_view before, std::string_view after) {
    const SharedEnds ends = SharedEndsOf({before, after});
    before = ends.Middle(before);
    after = ends.Middle(after);
    const std::vector<LineSpan> was = SplitSpans(before), is = SplitSpans(after);
    const auto old = [&](std::size_t i) { return before.substr(was[i].offset, was[i].length); };
    const auto now = [&](std::size_t j) { return after.substr(is[j].offset, is[j].length); };
    // How far ahead a side looks for the line the other is at.
    constexpr std::size_t Ahead = 16;
    Counts counts;
    std::size_t i = 0, j = 0;
    while (i < was.size() && j < is.size()) {
        if (old(i) == now(j)) {
            ++i, ++j;
            continue;
        }
        std::size_t outs = 1, ins = 1;
        for (std::size_t d = 1; d <= Ahead; ++d) {
            if (i + d < was.size() && old(i + d) == now(j)) {
                outs = d, ins = 0;
                break;
            }
            if (j + d < is.size() && old(i) == now(j + d)) {
                outs = 0, ins = d;
                break;
            }
        }
        for (; outs > 0; --outs)
            --counts[old(i++)];
        for (; ins > 0; --ins)
            ++counts[now(j++)];
    }
    for (; i < was.size(); ++i)
        --counts[old(i)];
    for (; j < is.size(); ++j)
        ++counts[now(j)];
    std::erase_if(counts, [](const auto& entry) { return entry.second == 0; });
    return counts;
}

// Which of the wanted lines the text holds.
std::unordered_set<std::string_view> heldIn(std::string_view text, const Counts& wanted) {
    LineLengths lengths;
    for (const auto& entry : wanted)
        lengths.Add(entry.first);
    std::unordered_set<std::string_view> held;
    lengths.ForEachIn(text, [&](std::string_view line) {
        if (const auto found = wanted.find(line); found != wanted.end())
            held.insert(found->first);
    });
    return held;
}

} // namespace

std::vector<std::string_view> LateArrivals::Of(const std::vector<std::string_view>& texts,
                                               std::string_view file) {
    std::vector<std::string_view> late;
    if (texts.empty())
        return late;
    const std::string_view rows = texts.back();
    const Counts rowsOverFile = difference(file, rows);
    // Each line the rows hold more often than the file, with the step at which it last came in
    // (0: before every text known).
    std::unordered_map<std::string_view, std::size_t> cameAt;
    for (const auto& [line, count] : rowsOverFile)
        if (count > 0)
            cameAt.emplace(line, 0);
    if (cameAt.empty() || cameAt.size() > MaxLacking)
        return late;

    // Step k turned texts[k - 1] into texts[k].
    std::size_t first = texts.size() - 1;
    for (std::size_t spent = 0; first > 0; --first) {
        const SharedEnds ends = SharedEndsOf({texts[first - 1], texts[first]});
        spent += texts[first - 1].size() + texts[first].size() - 2 * (ends.front + ends.back);
        if (spent > MaxStepBytes)
            break;
    }
    std::vector<Counts> steps(texts.size());
    Counts brought;
    for (std::size_t k = first + 1; k < texts.size(); ++k) {
        steps[k] = difference(texts[k - 1], texts[k]);
        for (const auto& [line, count] : steps[k])
            if (count > 0)
                brought.emplace(line, 0);
    }
    const std::unordered_set<std::string_view> inFile = heldIn(file, brought);
    std::unordered_set<std::string_view> heldBefore = heldIn(texts[first], brought);
    // The latest step the file provably carries on: it holds every line that step brought in for
    // the first time, which may have come from several writers. A line some earlier text held
    // proves nothing: the file may never have lost it.
    // And the latest step that took out a line the file holds and the rows lack: the file was made
    // before it.
    std::size_t had = 0, lacked = 0;
    for (std::size_t k = first + 1; k < texts.size(); ++k) {
        bool proves = false, carried = true;
        for (const auto& [line, count] : steps[k]) {
            if (count > 0 && !heldBefore.count(line)) {
                proves = true;
                carried = carried && inFile.count(line);
            }
            if (count > 0)
                if (const auto found = cameAt.find(line); found != cameAt.end())
                    found->second = k;
            if (count < 0)
                if (const auto found = rowsOverFile.find(line);
                    found != rowsOverFile.end() && found->second < 0)
                    lacked = k;
        }
        for (const auto& entry : steps[k])
            heldBefore.insert(entry.first);
        if (proves && carried)
            had = k;
    }
    // What came after the latest text the file's writer provably had, it never had, and what
    // came at or after a step it provably missed neither.
    std::size_t from = had + 1;
    if (lacked && lacked < from)
        from = lacked;
    // In the rows' order, each once: they lie where the rows and the file part.
    const std::string_view rowsMiddle = SharedEndsOf({rows, file}).Middle(rows);
    for (const LineSpan& span : SplitSpans(rowsMiddle)) {
        const std::string_view line = rowsMiddle.substr(span.offset, span.length);
        if (const auto found = cameAt.find(line); found != cameAt.end() && found->second >= from) {
            late.push_back(line);
            found->second = 0;
        }
    }
    return late;
}
