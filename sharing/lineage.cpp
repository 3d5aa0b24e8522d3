// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/lineage.h"

#include "tasks/list_format.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Counts = std::unordered_map<std::string_view, long>;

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

// The stretches of two texts between the whole lines they begin and end with alike: a save
// changes a few lines of many, and only those can differ in number.
std::pair<std::string_view, std::string_view> differingMiddles(std::string_view a,
                                                               std::string_view b) {
    const auto lineStart = [](std::string_view text, std::size_t at) {
        return at == 0 || text[at - 1] == '\n';
    };
    std::size_t front = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    while (front > 0 && !(lineStart(a, front) && lineStart(b, front)))
        --front;
    std::size_t back = 0;
    const std::size_t most = std::min(a.size(), b.size()) - front;
    while (back < most && a[a.size() - 1 - back] == b[b.size() - 1 - back])
        ++back;
    while (back > 0 && !(lineStart(a, a.size() - back) && lineStart(b, b.size() - back)))
        --back;
    return {a.substr(front, a.size() - front - back), b.substr(front, b.size() - front - back)};
}

// How many more (or fewer) of each line after holds than before, for the lines that differ.
Counts lineDelta(std::string_view before, std::string_view after) {
    const auto [was, is] = differingMiddles(before, after);
    Counts delta;
    count(is, 1, delta, true);
    count(was, -1, delta, true);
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
    for (const Line& line : m_lines)
        if (line.after > line.before)
            there.emplace(line.text, 0);
    count(text, 1, there, false);
    bool all = m_complete;
    for (const Line& line : m_lines) {
        if (line.after <= line.before)
            continue;
        if (there[line.text] > line.before) {
            if (m_typedHere)
                return true;
        } else {
            all = false;
        }
    }
    return !m_typedHere && all;
}

bool ComesFrom(std::string_view file, std::string_view before, std::string_view saved) {
    if (file == saved)
        return true;
    // What the save did to each line it changed: more of it (added) or fewer (removed).
    const Counts change = lineDelta(before, saved);
    if (change.empty())
        return file != before;
    // The same lines as the file holds them, against before.
    Counts carried;
    for (const auto& [line, delta] : change)
        carried.emplace(line, 0);
    count(file, 1, carried, false);
    count(before, -1, carried, false);
    for (const auto& [line, delta] : change) {
        const long there = carried[line];
        if ((delta > 0 && there > 0) || (delta < 0 && there < 0))
            return true;
    }
    return false;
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
