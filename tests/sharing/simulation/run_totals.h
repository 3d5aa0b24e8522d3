// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation.h"

#include <ostream>

// The figures of many runs: each run's line, and the totals.
class RunTotals {
public:
    void Add(const Simulation::Result& result);
    static void PrintRun(std::ostream& out, const Simulation::Result& result);
    void Print(std::ostream& out) const;
    std::size_t Failed() const { return m_failed.size(); }

private:
    std::size_t m_seeds = 0, m_machines = 0, m_actions = 0, m_added = 0, m_lost = 0,
                m_lostUnseen = 0, m_lostAfterClose = 0, m_cameBack = 0, m_equal = 0,
                m_apartByEngine = 0, m_raised = 0;
    Simulation::Ms m_longestMissing = 0, m_longestMissingAfterRestart = 0;
    std::uint64_t m_longestSeed = 0;
    Simulation::Ms m_longestSettle = 0;
    std::vector<std::uint64_t> m_failed;
};
