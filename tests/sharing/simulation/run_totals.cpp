// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_totals.h"

#include "list_writes.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

std::string fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

constexpr const char* EngineNames[] = {"Syncthing", "newest file", "merge command"};

} // namespace

double RunTotals::WritesPerChange(const Simulation::Result& result) {
    return result.changes
               ? static_cast<double>(result.worstWrites) / static_cast<double>(result.changes)
               : 0;
}

void RunTotals::Add(const Simulation::Result& result) {
    ++m_seeds;
    m_machines += static_cast<std::size_t>(result.machines);
    m_actions += result.actions;
    m_added += result.added;
    m_lost += result.lost.size();
    m_lostUnseen += result.lostUnseen.size();
    m_lostAfterClose += result.lostAfterClose.size();
    m_cameBack += result.cameBack.size();
    m_equal += result.listsEqual ? 1 : 0;
    m_apartByEngine += result.apartByEngine ? 1 : 0;
    m_raised += result.raised;
    m_longestMissingAfterRestart =
        std::max(m_longestMissingAfterRestart, result.longestMissingAfterRestart);
    if (result.longestMissing > m_longestMissing) {
        m_longestMissing = result.longestMissing;
        m_longestSeed = result.seed;
    }
    m_longestSettle = std::max(m_longestSettle, result.settledAfter);
    if (result.Failed())
        m_failed.push_back(result.seed);
    m_deletes += result.deletes;
    m_byEngine[result.engine] += result.deletes;
    ++m_runsByEngine[result.engine];
    m_changes += result.changes;
    if (result.changes) {
        ++m_changing;
        const double perChange = WritesPerChange(result);
        m_writesPerChange += perChange;
        if (perChange > m_worstWritesPerChange) {
            m_worstWritesPerChange = perChange;
            m_worstWritesSeed = result.seed;
        }
    }
    if (result.longestBurst > m_longestBurst) {
        m_longestBurst = result.longestBurst;
        m_burstSeed = result.seed;
    }
    m_secondPrograms += result.secondProgram ? 1 : 0;
    m_editorsBeside += result.editorBeside ? 1 : 0;
}

void RunTotals::PrintRun(std::ostream& out, const Simulation::Result& result) {
    out << "seed " << result.seed << ": " << result.setup << "; " << result.actions << " actions, "
        << result.added << " items, " << result.lost.size() << " lost";
    if (!result.lost.empty())
        out << " (" << listed(result.lost) << ')';
    if (!result.lostUnseen.empty())
        out << ", " << result.lostUnseen.size() << " editor's never read ("
            << listed(result.lostUnseen) << ')';
    if (!result.lostAfterClose.empty())
        out << ", " << result.lostAfterClose.size() << " lost after their program closed ("
            << listed(result.lostAfterClose) << ')';
    out << ", " << result.cameBack.size() << " came back";
    if (!result.cameBack.empty())
        out << " (" << listed(result.cameBack) << ')';
    out << "; ";
    result.deletes.Print(out, false);
    out << "; list writes " << result.worstWrites;
    if (!result.worstWriter.empty())
        out << " by " << result.worstWriter;
    out << " for " << result.changes << " list-changing actions (" << fixed(WritesPerChange(result))
        << " a change), longest burst " << result.longestBurst;
    if (!result.burstWriter.empty())
        out << " (" << result.burstWriter << " from " << fixed(result.burstAt / 1000.0) << " s)";
    out << "; lists "
        << (result.listsEqual      ? "equal"
            : result.apartByEngine ? "apart by an engine tie"
                                   : "DIFFER")
        << ", longest missing " << result.longestMissing << " ms ("
        << result.longestMissingAfterRestart << " ms after a restart)";
    if (result.raised)
        out << ", " << result.raised << " raised";
    for (const std::string& failure : result.failures)
        out << "; FAILED: " << failure;
    out << '\n';
}

void RunTotals::Print(std::ostream& out) const {
    out << "seeds " << m_seeds << ", machines " << m_machines << ", actions " << m_actions
        << ", items added " << m_added << ", lost " << m_lost << " (and " << m_lostUnseen
        << " editor's items no program ever read, " << m_lostAfterClose
        << " after the program that typed them closed), deletes that came back " << m_cameBack
        << ", lists equal " << m_equal << '/' << m_seeds << " (apart by an engine tie "
        << m_apartByEngine << "), longest missing " << m_longestMissing << " ms (seed "
        << m_longestSeed << "; " << m_longestMissingAfterRestart
        << " ms for an item typed before its program started again), raised " << m_raised
        << ", longest settle " << m_longestSettle << " ms, failed " << m_failed.size();
    if (!m_failed.empty()) {
        out << ':';
        for (std::uint64_t seed : m_failed)
            out << ' ' << seed;
    }
    out << '\n';
    m_deletes.Print(out, true);
    out << '\n';
    for (int kind = 0; kind < Simulation::EngineKinds; ++kind) {
        out << "online deletes under " << EngineNames[kind] << " (" << m_runsByEngine[kind]
            << " runs): ";
        m_byEngine[kind].PrintOnline(out);
        out << '\n';
    }
    out << "list writes of the program that wrote most, per list-changing action: mean "
        << fixed(m_changing ? m_writesPerChange / static_cast<double>(m_changing) : 0) << ", worst "
        << fixed(m_worstWritesPerChange) << " (seed " << m_worstWritesSeed
        << "), list-changing actions " << m_changes << "; longest burst " << m_longestBurst
        << " writes by one program within " << Simulation::Ms(ListWrites::BurstWindow / 1000)
        << " s, no one acting (seed " << m_burstSeed << ")\n";
    out << "actors: a second program in a machine's folder in " << m_secondPrograms << " runs, "
        << "an editor beside a program in " << m_editorsBeside << " runs, of " << m_seeds << '\n';
}
