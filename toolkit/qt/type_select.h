// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The list's type-to-select: characters typed within 500 ms of each other make a prefix, and the
// first item beginning with it, letter case disregarded, is the one to select.
class TypeSelect {
public:
    static constexpr std::uint32_t Pause = 500;

    // Takes one character at the given millisecond tick; returns the row to select, or -1 to
    // leave the selection alone. Backspace shortens the prefix.
    int Type(QChar character, std::uint32_t tick, int count,
             const std::function<QString(int)>& itemAt);

private:
    QString m_prefix;
    std::uint32_t m_lastTick = 0;
    bool m_typed = false;
};
