// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/list_format.h"

#include <string_view>
#include <vector>

// The lengths of the lines a text is searched for: a line of any other length is passed over
// without being hashed, and most lines of a long list are.
class LineLengths {
public:
    void Add(std::string_view line);
    // Calls f with each line of the text that is as long as one added, in the text's order.
    template <class F> void ForEachIn(std::string_view text, F&& f) const {
        for (const LineSpan& span : SplitSpans(text))
            if (span.length < m_lengths.size() && m_lengths[span.length])
                f(text.substr(span.offset, span.length));
    }

private:
    std::vector<bool> m_lengths;
};
