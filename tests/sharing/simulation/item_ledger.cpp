// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_ledger.h"

#include <algorithm>

void ItemLedger::Added(const std::string& item, int machine, bool typed) {
    m_items.emplace(
        item, Item{machine, typed, false, false, {}, std::nullopt, std::nullopt, m_clock.Now()});
}

void ItemLedger::Opened(int machine) {
    m_opened[machine] = m_clock.Now();
}

void ItemLedger::Closed(int machine) {
    m_closed[machine] = m_clock.Now();
}

void ItemLedger::Deleted(const std::string& item, DeleteCounts::By by, int machine) {
    m_deletes.push_back({item, by, machine, m_clock.Now()});
    const auto found = m_items.find(item);
    if (found == m_items.end() || found->second.deleted)
        return;
    endMissing(item, found->second);
    found->second.deleted = true;
}

void ItemLedger::Rows(int machine, const std::optional<std::string>& text) {
    const std::set<std::string> shown = text ? ItemsOf(*text) : std::set<std::string>();
    for (const std::string& name : shown)
        if (const auto item = m_items.find(name); item != m_items.end()) {
            item->second.seen = true;
            const auto opened = m_opened.find(machine);
            item->second.shownBy.emplace(
                machine, Item::Shown{m_clock.Now(),
                                     opened != m_opened.end() && opened->second == m_clock.Now()});
        }
    for (auto& [name, item] : m_items) {
        if (text && !shown.count(name) && item.shownBy.count(machine))
            item.dropped = m_clock.Now();
        if (item.machine != machine || !item.typed || item.deleted)
            continue;
        if (text && !shown.count(name)) {
            if (!item.missingSince)
                item.missingSince = m_clock.Now();
        } else {
            endMissing(name, item);
        }
    }
}

void ItemLedger::endMissing(const std::string& name, Item& item) {
    if (!item.missingSince)
        return;
    const Ms missing = m_clock.Now() - *item.missingSince;
    if (const auto closed = m_closed.find(item.machine);
        closed != m_closed.end() && closed->second >= item.added) {
        m_longestAfterRestart = std::max(m_longestAfterRestart, missing);
    } else if (missing > m_longest) {
        m_longest = missing;
        m_longestItem = name;
    }
    item.missingSince.reset();
}

ItemLedger::Final ItemLedger::Judge(const std::vector<std::string>& lists, bool apart) {
    for (auto& [name, item] : m_items)
        endMissing(name, item);
    std::vector<std::set<std::string>> shown;
    for (const std::string& list : lists)
        shown.push_back(ItemsOf(list));
    Final final;
    for (const auto& [name, item] : m_items) {
        bool everywhere = true, anywhere = false;
        for (const std::set<std::string>& items : shown) {
            everywhere = everywhere && items.count(name);
            anywhere = anywhere || items.count(name);
        }
        // Lists an engine leaves apart for good cannot all hold it: then one must.
        if (!item.deleted && !(apart ? anywhere : everywhere)) {
            const auto closed = m_closed.find(item.machine);
            if (!item.seen && !item.typed)
                final.lostUnseen.push_back(name);
            else if (item.typed ? closed != m_closed.end() && closed->second >= item.added
                                : forgotten(item))
                final.lostAfterClose.push_back(name);
            else
                final.lost.push_back(name);
        }
        if (item.deleted && anywhere)
            final.cameBack.push_back(name);
    }
    for (const Delete& made : m_deletes) {
        bool anywhere = false;
        for (const std::set<std::string>& items : shown)
            anywhere = anywhere || items.count(made.item);
        const auto closed = m_closed.find(made.machine);
        const bool closedAfter =
            (made.by == DeleteCounts::Online || made.by == DeleteCounts::Offline) &&
            closed != m_closed.end() && closed->second >= made.at;
        ++final.deletes.made[made.by];
        final.deletes.closedAfter[made.by] += closedAfter ? 1 : 0;
        if (anywhere)
            ++(closedAfter ? final.deletes.backAfterClose : final.deletes.back)[made.by];
    }
    return final;
}

std::set<std::string> ItemLedger::ItemsOf(const std::string& text) {
    std::set<std::string> items;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        items.emplace(text, at, end - at);
        at = end + 2;
    }
    return items;
}

bool ItemLedger::forgotten(const Item& item) const {
    // An item from an editor is a program's to keep only while one that saw it come runs on:
    // every program that showed it closed between showing it and its loss, or had it in the list
    // it started with, which tells nothing of when an item came.
    return std::all_of(item.shownBy.begin(), item.shownBy.end(), [&](const auto& shown) {
        const auto closed = m_closed.find(shown.first);
        return shown.second.atStart ||
               (closed != m_closed.end() && closed->second >= shown.second.at &&
                (!item.dropped || closed->second <= *item.dropped));
    });
}
