// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

class TListBox;

// The one way tests reach inside the toolkit: counters and switches that no program code uses.
class ToolkitTesting {
public:
    // How often the list has been drawn, and how many rows it has read out to draw or otherwise.
    static int PaintCount(const TListBox& list);
    static int DataCalls(const TListBox& list);
    // Makes the list take at most this many items, as a list control that runs out would.
    static void SetCapacity(TListBox& list, std::int32_t capacity);
    // Puts a clock of the test's own where type-to-select reads the system's millisecond tick.
    static void SetTickSource(TListBox& list, std::function<std::uint32_t()> tick);
    // Makes arming a timer fail as on a system with no timer left.
    static void SetTimersExhausted(bool exhausted);
};
