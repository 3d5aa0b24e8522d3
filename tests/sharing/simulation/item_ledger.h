// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "delete_counts.h"
#include "event_queue.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Every item of a run: who added it, who deleted it and when, and how long it was missing from
// the rows of the machine it was typed on while that machine's program was up and no one had
// deleted it. Machines here are the run's actors: a second program in one folder is one of its own.
class ItemLedger {
public:
    using Ms = EventQueue::Ms;

    explicit ItemLedger(const EventQueue& clock) : m_clock(clock) {}

    void Added(const std::string& item, int machine, bool typed);
    void Deleted(const std::string& item, DeleteCounts::By by, int machine);
    // The machine's program started, knowing nothing of the list's past, or closed: what it knew
    // is gone with it.
    void Opened(int machine);
    void Closed(int machine);
    // The rows of a machine's program now hold this text; nothing when its program is down.
    void Rows(int machine, const std::optional<std::string>& text);

    struct Final {
        // Items not deleted that some list lacks: lost once a program had shown them, or never
        // shown by any (an editor's write the engine overwrote before a program read it). Of the
        // lost, those typed on a machine whose program closed afterwards, and an editor's that
        // every program that showed them closed since or started with: the program no longer knew
        // them, or never did, its history living in memory only.
        std::vector<std::string> lost;
        std::vector<std::string> lostAfterClose;
        std::vector<std::string> lostUnseen;
        // Items added in the run, deleted, yet in some list.
        std::vector<std::string> cameBack;
        // Every delete, of the list's first lines too, and of those whose item is in some list.
        DeleteCounts deletes;
    };
    // Judges the lists every machine ends with; items still missing stop being timed.
    Final Judge(const std::vector<std::string>& lists, bool apart);

    std::size_t AddedCount() const { return m_items.size(); }
    Ms LongestMissing() const { return m_longest; }
    // The same for items typed before their program last started: it no longer knows them.
    Ms LongestMissingAfterRestart() const { return m_longestAfterRestart; }
    const std::string& LongestMissingItem() const { return m_longestItem; }

    static std::set<std::string> ItemsOf(const std::string& text);

private:
    struct Item {
        int machine;
        bool typed;
        bool deleted = false;
        bool seen = false;
        // When each program first showed it, and whether in the list it started with: one that
        // closed since forgot where it came from, and one that started with it never knew.
        struct Shown {
            Ms at;
            bool atStart;
        };
        std::map<int, Shown> shownBy;
        // When a program that had shown it last showed a list without it.
        std::optional<Ms> dropped;
        std::optional<Ms> missingSince;
        Ms added = 0;
    };
    struct Delete {
        std::string item;
        DeleteCounts::By by;
        int machine;
        Ms at;
    };
    void endMissing(const std::string& name, Item& item);
    bool forgotten(const Item& item) const;

    const EventQueue& m_clock;
    std::map<std::string, Item> m_items;
    std::map<int, Ms> m_closed;
    std::map<int, Ms> m_opened;
    std::vector<Delete> m_deletes;
    Ms m_longest = 0;
    Ms m_longestAfterRestart = 0;
    std::string m_longestItem;
};
