// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// How often a text holds some lines: a long text asked about many changes is read once.
using LineCounts = std::unordered_map<std::string_view, long>;
// Counts in the text the lines that are keys of counts.
void CountLines(std::string_view text, LineCounts& counts);

// What one text of the list changed from the text before it, by lines, all in the list file's
// byte format: enough of it to tell whether a later text carries that change on. A text that
// carries a change its maker could only have had from this one was made from it.
class LineChange {
public:
    LineChange() = default;
    // typedHere: the change is what one user typed, so that any line of it seen elsewhere shows
    // the text was had there; otherwise its lines may have come from several places, and only
    // all of them together show it.
    static LineChange Between(std::string_view before, std::string_view after, bool typedHere);

    // Whether the text holds more of the lines the change added than before had (any of them, or
    // all for a change not typed here): an item typed here and seen there is proof. A delete
    // proves nothing, as two people often tick off the same item.
    bool CarriedBy(std::string_view text) const;
    // The same from a text's counts of the lines Wanted added as keys.
    bool CarriedIn(const LineCounts& there) const;
    void Wanted(LineCounts& there) const;
    // Whether the change added any line.
    bool Adds() const { return m_adds; }
    // Calls back with each line added, as far as kept.
    template <class F> void ForEachAdded(F&& f) const {
        for (const Line& line : m_lines)
            if (line.after > line.before)
                f(line.text);
    }
    // Calls back with each line taken out, as far as kept.
    template <class F> void ForEachRemoved(F&& f) const {
        for (const Line& line : m_lines)
            if (line.after < line.before)
                f(line.text);
    }
    // Nothing but an order changed, or nothing at all: no line can prove anything.
    bool Empty() const { return m_lines.empty(); }

private:
    // Enough lines to prove a change, few enough to keep per text.
    static constexpr std::size_t Kept = 32;
    struct Line {
        std::string text;
        long before, after;
    };
    std::vector<Line> m_lines;
    bool m_adds = false;
    bool m_typedHere = false;
    bool m_complete = true;
};

// How many bytes every text holds alike at its start and at its end, in whole lines: what none of
// them changed. None when a text holds a NUL, where its list ends.
struct SharedEnds {
    std::size_t front = 0, back = 0;
    // What lies between them in one of the texts.
    std::string_view Middle(std::string_view text) const {
        return text.substr(front, text.size() - front - back);
    }
};
SharedEnds SharedEndsOf(const std::vector<std::string_view>& texts);

// Whether two texts hold the same lines as often, in whatever order: a merge that only reorders
// the file brings nothing, and writing it would only start another round between machines.
bool SameLines(std::string_view a, std::string_view b);
