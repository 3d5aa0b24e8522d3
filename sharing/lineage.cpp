// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/lineage.h"

#include "tasks/line_lengths.h"
#include "tasks/list_format.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

using Counts = LineCounts;

// Adds sign for each of the text's lines that is a key of counts, or for every line when all.
void count(std::string_view text, long sign, Counts& counts, bool all) {
    for (const LineSpan& span : SplitSpans(text)) {
        const std::string_view line = text.substr(span.offset, span.length);
        if (all) {
            counts[line] += sign;
        } else if (const auto found = counts.find(line); found != counts.end()) {
            found->second += sign;
        }
    }
}

// How many bytes, of at most most, a and b begin with alike; compared a block at a time, as
// long lists are mostly alike.
std::size_t sameFront(std::string_view a, std::string_view b, std::size_t most) {
    constexpr std::size_t Block = 4096;
    std::size_t at = 0;
    while (at + Block <= most && std::memcmp(a.data() + at, b.data() + at, Block) == 0)
        at += Block;
    while (at < most && a[at] == b[at])
        ++at;
    return at;
}

// The same at their ends.
std::size_t sameBack(std::string_view a, std::string_view b, std::size_t most) {
    constexpr std::size_t Block = 4096;
    std::size_t n = 0;
    while (n + Block <= most && std::memcmp(a.data() + a.size() - n - Block,
                                            b.data() + b.size() - n - Block, Block) == 0)
        n += Block;
    while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

// How many bytes at least two texts hold alike at their start and at their end, in whole lines,
// whatever bytes the lines hold.
SharedEnds wholeLinesAlike(const std::vector<std::string_view>& texts) {
    const std::string_view first = *texts.begin();
    std::size_t front = first.size(), back = first.size();
    for (const std::string_view text : texts) {
        front = sameFront(first, text, std::min(front, text.size()));
        back = sameBack(first, text, std::min(back, text.size()));
    }
    // Cut only after a LF: a line ends there in every text, whatever came before it.
    while (front > 0 && first[front - 1] != '\n')
        --front;
    for (const std::string_view text : texts)
        back = std::min(back, text.size() - front);
    const auto cutBefore = [&](std::size_t back) {
        return std::all_of(texts.begin(), texts.end(), [&](std::string_view text) {
            return back == 0 || back == text.size() || text[text.size() - back - 1] == '\n';
        });
    };
    while (back > 0 && !cutBefore(back))
        --back;
    return {front, back};
}

// How many more (or fewer) of each line after holds than before, for the lines that differ.
Counts lineDelta(std::string_view before, std::string_view after) {
    // A save changes a few lines of many, and only those can differ in number.
    const SharedEnds ends = wholeLinesAlike({before, after});
    Counts delta;
    count(ends.Middle(after), 1, delta, true);
    count(ends.Middle(before), -1, delta, true);
    std::erase_if(delta, [](const auto& line) { return line.second == 0; });
    return delta;
}

} // namespace

LineChange LineChange::Between(std::string_view before, std::string_view after, bool typedHere) {
    LineChange change;
    change.m_typedHere = typedHere;
    const Counts delta = lineDelta(before, after);
    if (delta.empty())
        return change;
    // Additions first: they are the proof worth keeping.
    std::vector<std::pair<std::string_view, long>> lines(delta.begin(), delta.end());
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return (a.second > 0) != (b.second > 0) ? a.second > 0 : a.first < b.first;
    });
    if (lines.size() > Kept) {
        change.m_complete = false;
        lines.resize(Kept);
    }
    Counts before_counts;
    for (const auto& [line, d] : lines)
        before_counts.emplace(line, 0);
    count(before, 1, before_counts, false);
    for (const auto& [line, d] : lines) {
        const long had = before_counts[line];
        change.m_lines.push_back({std::string(line), had, had + d});
        change.m_adds = change.m_adds || d > 0;
    }
    return change;
}

bool LineChange::CarriedBy(std::string_view text) const {
    if (!m_adds)
        return false;
    Counts there;
    Wanted(there);
    CountLines(text, there);
    return CarriedIn(there);
}

void LineChange::Wanted(LineCounts& there) const {
    for (const Line& line : m_lines)
        if (line.after > line.before)
            there.emplace(line.text, 0);
}

bool LineChange::CarriedIn(const LineCounts& there) const {
    if (!m_adds)
        return false;
    bool all = m_complete;
    for (const Line& line : m_lines) {
        if (line.after <= line.before)
            continue;
        const auto found = there.find(line.text);
        if (found != there.end() && found->second > line.before) {
            if (m_typedHere)
                return true;
        } else {
            all = false;
        }
    }
    return !m_typedHere && all;
}

void CountLines(std::string_view text, LineCounts& counts) {
    LineLengths lengths;
    for (const auto& [line, n] : counts)
        lengths.Add(line);
    lengths.ForEachIn(text, [&](std::string_view line) {
        if (const auto found = counts.find(line); found != counts.end())
            ++found->second;
    });
}

SharedEnds SharedEndsOf(const std::vector<std::string_view>& texts) {
    if (texts.size() < 2 || std::any_of(texts.begin(), texts.end(), [](std::string_view text) {
            return text.find('\0') != std::string_view::npos;
        }))
        return {};
    return wholeLinesAlike(texts);
}

bool SameLines(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    Counts counts;
    count(a, 1, counts, true);
    count(b, -1, counts, true);
    return std::all_of(counts.begin(), counts.end(),
                       [](const auto& line) { return line.second == 0; });
}
