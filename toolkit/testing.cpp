// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/testing.h"

#include "toolkit/list_box.h"
#include "toolkit/qt/list_box_model.h"
#include "toolkit/qt/list_box_view.h"
#include "toolkit/timer.h"

// Gives tests a way to the private state of a list box, its view and model, and the timers: two
// counters to read, and storage, clock and timer supply to set.
int ToolkitTesting::PaintCount(const TListBox& list) {
    return list.m_view->m_paints;
}

int ToolkitTesting::DataCalls(const TListBox& list) {
    return list.m_model->m_dataCalls;
}

void ToolkitTesting::SetCapacity(TListBox& list, std::int32_t capacity) {
    // The whole list is replaced, not resized, and no model signal tells the view.
    list.m_model->m_strings = StringList(capacity);
}

void ToolkitTesting::SetTickSource(TListBox& list, std::function<std::uint32_t()> tick) {
    list.m_tick = std::move(tick);
}

void ToolkitTesting::SetTimersExhausted(bool exhausted) {
    // Static, so it holds for all timers until set back.
    TTimer::s_exhausted = exhausted;
}
