// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <ostream>

// The deletes of a run or of many, by who made them, and of those the ones whose item is in some
// list at the end, by why. A program that closed after its delete took what it knew of it along
// (its history lives in memory only), so that delete coming back is a known limit and counted
// apart, before who made it.
struct DeleteCounts {
    enum By {
        // A running program, its machine online or offline to its engine.
        Online,
        Offline,
        // An editor's own delete.
        Editor,
        // An editor's save over a file changed since it was read throws the change away: a stale
        // overwrite, not the user's delete, counted apart from the deletes.
        Discard,
    };
    static constexpr std::size_t Kinds = 4;

    std::array<std::size_t, Kinds> made{};
    // Of those, the deletes whose program closed afterwards.
    std::array<std::size_t, Kinds> closedAfter{};
    // Came back: with the deleting program closed since, and otherwise.
    std::array<std::size_t, Kinds> backAfterClose{};
    std::array<std::size_t, Kinds> back{};

    // The user's deletes, the stale discards left out.
    std::size_t Deletes() const { return made[Online] + made[Offline] + made[Editor]; }
    std::size_t CameBack() const;
    DeleteCounts& operator+=(const DeleteCounts& other);

    // Counts, and with percent each share of the deletes it is out of.
    void Print(std::ostream& out, bool percent) const;
    // Only the deletes of a running online program.
    void PrintOnline(std::ostream& out) const;
};
