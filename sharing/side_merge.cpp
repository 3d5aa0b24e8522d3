// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/side_merge.h"

#include "sharing/lineage.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// The lines of text that other holds too, as often as both hold them, in text's order.
std::string linesHeldIn(std::string_view text, std::string_view other) {
    // What the two begin with alike is held in both, and counts alike in the rest.
    const std::size_t front = SharedEndsOf({text, other}).front;
    std::string kept;
    kept.reserve(text.size());
    kept.append(text.substr(0, front));
    text.remove_prefix(front);
    other.remove_prefix(front);
    std::unordered_map<std::string_view, long> held;
    for (const LineSpan& span : SplitSpans(other))
        ++held[other.substr(span.offset, span.length)];
    for (const LineSpan& span : SplitSpans(text)) {
        const std::string_view line = text.substr(span.offset, span.length);
        if (const auto found = held.find(line); found != held.end() && found->second > 0) {
            --found->second;
            kept.append(line);
            kept.append("\r\n");
        }
    }
    return kept;
}

// The merge, on the texts as given.
std::string mergeSides(std::string_view ourBase, std::string_view mine,
                       std::optional<std::string_view> theirBase, std::string_view theirs,
                       std::string into) {
    // With no base of the other side's, none of its deletes hold: a merge from this side's base
    // less what the other lacks keeps every item of both but the ones this side took out.
    // (A base of the other side's that the cut left empty is still a base: what it added since
    // is its own, whatever this side deleted.)
    if (!ourBase.empty() && !theirBase)
        return MergeLists(linesHeldIn(ourBase, theirs), mine, theirs, std::move(into));
    // Every item of both first; then the other side's deletes, judged only against its own base,
    // as mine may never have had what that base holds; then this side's, against its own.
    std::string kept = MergeLists(std::string_view(), mine, theirs);
    if (theirBase && !theirBase->empty())
        kept = MergeLists(*theirBase, theirs, kept);
    if (ourBase.empty()) {
        if (into.empty())
            return kept;
        into.append(kept);
        return into;
    }
    // Only this side's deletes: what it added is in already, and what the other side provably took
    // out of it stays out.
    const std::string kept_of_base = linesHeldIn(mine, ourBase);
    return MergeLists(ourBase, kept_of_base, kept, std::move(into));
}

// The text's lines as the list file writes them.
void appendLines(std::string& out, std::string_view text) {
    // Most often they are written so already: each line ended by a CR LF.
    const auto crs = std::count(text.begin(), text.end(), '\r');
    if ((text.empty() || text.back() == '\n') &&
        crs == std::count(text.begin(), text.end(), '\n')) {
        std::size_t cr = 0;
        while ((cr = text.find('\r', cr)) != std::string_view::npos && cr + 1 < text.size() &&
               text[cr + 1] == '\n')
            cr += 2;
        if (cr == std::string_view::npos) {
            out.append(text);
            return;
        }
    }
    for (const LineSpan& span : SplitSpans(text)) {
        out.append(text.substr(span.offset, span.length));
        out.append("\r\n");
    }
}

} // namespace

std::string SideMerge::Merge(std::string_view ourBase, std::string_view mine,
                             const std::string* theirBase, std::string_view theirs) {
    // Lines every text holds alike at either end were changed by no one and stay where they are:
    // a list is mostly left as it was, and only the middles need merging.
    std::optional<std::string_view> otherBase;
    if (theirBase && !theirBase->empty())
        otherBase = *theirBase;
    std::vector<std::string_view> texts = {mine, theirs};
    if (!ourBase.empty())
        texts.push_back(ourBase);
    if (otherBase)
        texts.push_back(*otherBase);
    const SharedEnds ends = SharedEndsOf(texts);
    if (ends.front == 0 && ends.back == 0)
        return mergeSides(ourBase, mine, otherBase, theirs, std::string());
    std::string before;
    before.reserve(mine.size() + theirs.size() - ends.front + 4096);
    appendLines(before, mine.substr(0, ends.front));
    std::string out =
        mergeSides(ourBase.empty() ? ourBase : ends.Middle(ourBase), ends.Middle(mine),
                   otherBase ? std::optional(ends.Middle(*otherBase)) : std::nullopt,
                   ends.Middle(theirs), std::move(before));
    appendLines(out, mine.substr(mine.size() - ends.back));
    return out;
}
