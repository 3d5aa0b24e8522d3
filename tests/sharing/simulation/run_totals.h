// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "delete_counts.h"
#include "simulation.h"

#include <array>
#include <ostream>

// The figures of many runs: each run's line, and the totals, their lines each beginning with a
// word of its own ("seeds", "deletes", "online deletes", "list writes", "actors") for scripts to
// find.
class RunTotals {
public:
    void Add(const Simulation::Result& result);
    static void PrintRun(std::ostream& out, const Simulation::Result& result);
    // A run's worst program's list writes per list-changing action; 0 with no such action.
    static double WritesPerChange(const Simulation::Result& result);
    void Print(std::ostream& out) const;
    std::size_t Failed() const { return m_failed.size(); }

private:
    std::size_t m_seeds = 0, m_machines = 0, m_actions = 0, m_added = 0, m_lost = 0,
                m_lostUnseen = 0, m_lostAfterClose = 0, m_cameBack = 0, m_equal = 0,
                m_apartByEngine = 0, m_raised = 0;
    Simulation::Ms m_longestMissing = 0, m_longestMissingAfterRestart = 0;
    std::uint64_t m_longestSeed = 0;
    Simulation::Ms m_longestSettle = 0;
    DeleteCounts m_deletes;
    std::array<DeleteCounts, Simulation::EngineKinds> m_byEngine{};
    std::array<std::size_t, Simulation::EngineKinds> m_runsByEngine{};
    std::size_t m_changes = 0, m_changing = 0, m_longestBurst = 0, m_secondPrograms = 0,
                m_editorsBeside = 0;
    double m_writesPerChange = 0, m_worstWritesPerChange = 0;
    std::uint64_t m_worstWritesSeed = 0, m_burstSeed = 0;
    std::vector<std::uint64_t> m_failed;
};
