// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "delete_counts.h"
#include "event_queue.h"

#include <cstdint>
#include <string>
#include <vector>

// One run of two to four machines sharing the list through one kind of sync engine, all chosen
// by the seed: users act for a few virtual minutes, then the engine settles with everyone online
// and idle, and the lists are judged. The same seed gives the same run. Some runs have a second
// program in the first machine's folder, or an editor beside a program.
class Simulation {
public:
    using Ms = EventQueue::Ms;
    // Nothing changed for this long: settled.
    static constexpr Ms Quiet = 180000;
    static constexpr Ms MaxSettle = 3600000;
    enum EngineKind { Syncthing, NewestFile, Merge };
    static constexpr int EngineKinds = 3;

    struct Result {
        std::uint64_t seed = 0;
        std::string setup;
        EngineKind engine = Syncthing;
        int machines = 0;
        bool secondProgram = false;
        bool editorBeside = false;
        std::size_t actions = 0;
        std::size_t added = 0;
        std::size_t raised = 0;
        std::vector<std::string> lost;
        std::vector<std::string> lostUnseen;
        // Lost after the program that typed them closed, which took what it knew with it: the
        // history lives in memory only. Counted, not yet failed.
        std::vector<std::string> lostAfterClose;
        std::vector<std::string> cameBack;
        DeleteCounts deletes;
        // The user actions that changed a list, and the list writes of the program that wrote
        // most; the most one program wrote within ListWrites::BurstWindow, no user acting.
        std::size_t changes = 0;
        std::size_t worstWrites = 0;
        std::string worstWriter;
        std::size_t longestBurst = 0;
        std::string burstWriter;
        Ms burstAt = 0;
        bool listsEqual = false;
        // Apart by a tie the engine leaves, which no program's save settles.
        bool apartByEngine = false;
        // While the program that typed the item was up, and after it started again.
        Ms longestMissing = 0;
        Ms longestMissingAfterRestart = 0;
        std::string longestMissingItem;
        Ms settledAfter = 0;
        std::vector<std::string> failures;
        std::string trace;

        bool Failed() const { return !failures.empty(); }
    };

    struct Options {
        // Users delete only items typed on their own machine, or nothing at all: runs that
        // leave out what a delete can prove, to see what else fails.
        bool ownDeletes = false;
        bool noDeletes = false;
        // No second program in a folder, no editor beside a program; every other draw of a run
        // stays as its seed gives it.
        bool oneActorPerMachine = false;
    };
    explicit Simulation(std::uint64_t seed) : m_seed(seed) {}
    Simulation(std::uint64_t seed, Options options) : m_seed(seed), m_options(options) {}
    // Runs in a temporary folder of its own under TMPDIR; the trace is kept when the run fails or
    // when asked.
    Result Run(bool keepTrace = false);

private:
    void run(Result& result, std::string& trace);

    std::uint64_t m_seed;
    Options m_options;
};
