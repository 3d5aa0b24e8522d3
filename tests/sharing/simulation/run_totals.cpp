// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_totals.h"

#include <algorithm>

namespace {

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

} // namespace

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
    out << ", lists "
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
}
