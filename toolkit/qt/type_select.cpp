// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/type_select.h"

// Each character edits a prefix kept between calls, then the rows are searched from the top, so
// typing a letter twice lengthens the prefix rather than stepping to the next match.
int TypeSelect::Type(QChar character, std::uint32_t tick, int count,
                     const std::function<QString(int)>& itemAt) {
    // Unsigned, so that the tick counter's wrap-around does no harm.
    if (!m_typed || static_cast<std::uint32_t>(tick - m_lastTick) >= Pause)
        m_prefix.clear();
    m_lastTick = tick;
    m_typed = true;

    if (character == QChar(u'\b'))
        m_prefix.chop(1);
    else
        m_prefix += character;

    // Only Backspace can leave the prefix empty; the first row is then chosen, if there is one.
    if (m_prefix.isEmpty())
        return count > 0 ? 0 : -1;
    for (int row = 0; row < count; ++row)
        if (itemAt(row).startsWith(m_prefix, Qt::CaseInsensitive))
            return row;
    return -1;
}
