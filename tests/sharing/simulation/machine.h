// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_queue.h"
#include "item_ledger.h"
#include "list_writes.h"
#include "sim_folder.h"
#include "trace.h"

#include "sharing/shared_list.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A machine running the program: its rows as the window shows them, kept as the list file's
// text, and the SharedList behind them, called as the window calls it. A failure the list file
// raises is logged and leaves the rows as they were; anything else escapes.
class Machine {
public:
    using Ms = EventQueue::Ms;
    static constexpr Ms TimedLoadEvery = 10000;

    struct Hooks {
        // The program changed its folder: its list, other files, or both.
        std::function<void(bool list, bool copies)> folderChanged;
        // Whether the engine carries the folder now.
        std::function<bool()> online;
    };
    // index: the ledger's; name: the trace's and the items' (two programs may share a folder).
    Machine(int index, std::string name, SimFolder& folder, EventQueue& queue, Trace& trace,
            ItemLedger& ledger, ListWrites& writes, Ms watchDelay, Hooks hooks);

    // The program starts, as it does with no history, or closes.
    void Open();
    void Close();
    bool Up() const { return m_list != nullptr; }
    const std::string& Rows() const { return m_rows.text; }
    std::size_t Raised() const { return m_raised; }

    // The user's actions, each saved at once as the window saves it; false when the save raised.
    bool Add(const std::string& item);
    // Takes out the item at pick (modulo the count of those that begin with prefix); its text, or
    // nothing.
    std::optional<std::string> Delete(std::uint64_t pick, const std::string& prefix = {});
    // False when nothing moved or the save raised.
    bool Move(std::uint64_t from, std::uint64_t to);

    // The folder watch saw something else change the list or its conflict copies.
    void FolderEvent(bool list, bool copies);

private:
    struct RowsState {
        std::string text;
        std::optional<std::string> base;
        bool pristine = true;
    };
    SharedList::Rows rows() const;
    void show(std::string text);
    bool save(std::string text, const std::string& what);
    void timedLoad(unsigned generation);
    void listChanged(unsigned generation);
    void foldCopies(unsigned generation, Ms at);
    void foldAt(Ms at);
    // Runs a call into the program, logs what it raised, and hands its writes to the engine.
    template <typename Call> bool guarded(const std::string& what, Call&& call);

    int m_index;
    std::string m_name;
    SimFolder& m_folder;
    EventQueue& m_queue;
    Trace& m_trace;
    ItemLedger& m_ledger;
    ListWrites& m_writes;
    Ms m_watchDelay;
    Hooks m_hooks;

    std::unique_ptr<SharedList> m_list;
    RowsState m_rows;
    unsigned m_generation = 0;
    bool m_listPending = false;
    std::optional<Ms> m_foldAt;
    std::size_t m_raised = 0;
};
