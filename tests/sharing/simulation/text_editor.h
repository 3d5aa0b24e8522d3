// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"
#include "item_ledger.h"
#include "sim_folder.h"
#include "trace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A text editor on a machine, with or without the program beside it: now and then it opens the
// list, and a while later writes back what it read with a line or two added or one deleted,
// whatever came meanwhile.
class TextEditor {
public:
    using Ms = EventQueue::Ms;

    // index: the ledger's; name: the trace's.
    TextEditor(int index, std::string name, SimFolder& folder, EventQueue& queue, Trace& trace,
               ItemLedger& ledger, std::function<void()> folderChanged);

    bool Editing() const { return m_open.has_value(); }
    void Open();
    // Writes the text read with the change: added items, or the line at pick (among those that
    // begin with prefix) deleted; false when it had nothing open.
    bool Write(const std::vector<std::string>& added, std::optional<std::uint64_t> pick,
               const std::string& prefix);

private:
    int m_index;
    std::string m_name;
    SimFolder& m_folder;
    EventQueue& m_queue;
    Trace& m_trace;
    ItemLedger& m_ledger;
    std::function<void()> m_folderChanged;
    std::optional<std::string> m_open;
};
