// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/line_lengths.h"

// Marks the line's length as wanted, growing the table to fit.
void LineLengths::Add(std::string_view line) {
    if (line.size() >= m_lengths.size())
        m_lengths.resize(line.size() + 1);
    m_lengths[line.size()] = true;
}
