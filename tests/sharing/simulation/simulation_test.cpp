// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_totals.h"
#include "simulation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Seeds a run of the simulation once failed with, and the options they failed under.
struct Regression {
    std::uint64_t seed;
    bool ownDeletes, noDeletes;
    // Those found while every machine had one actor, a program or an editor, run as they were.
    bool oneActorPerMachine = true;
};
const std::vector<Regression> RegressionSeeds = {
    // A save that only deleted an item the other machine deleted too was taken as carried by the
    // other machine's list: the saves before it were not put back.
    {199, false, false},
    // The same with an item the other machine never had.
    {79, true, false},
    // A put-back, noted as a save of this machine's, was taken as the base of an older conflict
    // copy that holds the items it put back: items the copy never had read as deleted.
    {8, false, true},
    // Typed items put back three times over half a minute were let go, though another machine's
    // list had carried them since: a machine offline for long wrote its older list over them.
    {2326, false, false},
    // A list that carried a save of this machine's was taken to have deleted the items a stale
    // version, written over the file since, lacked.
    {3151, false, false},
    // A restarted machine under an engine that keeps the newest file wrote its stale list over a
    // typed item for longer than the item was put back.
    {2404, false, false},
    // An editor's items were lost under Syncthing while copies of lists from a folder's own file
    // waited there for another maker.
    {2538, false, false},
    // A put-back's own list was not what the next put-back merged in: an editor's items that
    // came with the file the saves were put back into were lost to a stale version.
    {3459, false, false},
    // An editor's items a program had read were dropped by a stale version an engine that keeps
    // the newest file wrote over the list, the program knowing no save of its own to put back.
    {8719, false, false},
    // The same under Syncthing: a program's put-back of its own saves left out the editor's
    // items a fold had brought in just before.
    {10021, false, false},
    // A put-back of typed items over a stale version let the version's writer, who had never
    // seen them, delete what else the window showed.
    {1808, true, false},
    // Lost under the newest-file engine with no deletes at all.
    {1780, false, true},
    // Two versions of one machine's alike in time were each kept by the machines that had it:
    // the simulated Syncthing chose no winner between them, and the lists stayed apart.
    {29711, false, false},
};

// Seeds per shard: WISTREL_SIMULATION_SEEDS, or as many as take some two minutes in all in a
// released build (fewer under the sanitizers).
std::uint64_t seedsPerShard() {
    if (const char* set = std::getenv("WISTREL_SIMULATION_SEEDS"))
        return std::stoull(set);
    return SIMULATION_SEEDS_PER_SHARD;
}

constexpr int Shards = 4;

// Prints the trace of the first failing run only: the others' seeds say where to look.
void expectPasses(const Simulation::Result& result, bool& traced) {
    if (result.Failed() && !traced) {
        std::cout << result.trace;
        RunTotals::PrintRun(std::cout, result);
        traced = true;
    }
    EXPECT_FALSE(result.Failed()) << "seed " << result.seed << ": " << result.failures.front()
                                  << " (its trace is above)";
}

TEST(SimulationTest, RegressionSeedsPass) {
    bool traced = false;
    for (const Regression& regression : RegressionSeeds) {
        Simulation::Options options;
        options.ownDeletes = regression.ownDeletes;
        options.noDeletes = regression.noDeletes;
        options.oneActorPerMachine = regression.oneActorPerMachine;
        expectPasses(Simulation(regression.seed, options).Run(), traced);
    }
}

class SimulationShard : public testing::TestWithParam<int> {};

TEST_P(SimulationShard, SeedsPass) {
    RunTotals totals;
    bool traced = false;
    const std::uint64_t count = seedsPerShard();
    for (std::uint64_t seed = 1 + static_cast<std::uint64_t>(GetParam()) * count;
         seed <= static_cast<std::uint64_t>(GetParam() + 1) * count; ++seed) {
        const Simulation::Result result = Simulation(seed).Run();
        expectPasses(result, traced);
        totals.Add(result);
    }
    totals.Print(std::cout);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SimulationShard, testing::Range(0, Shards));

TEST(SimulationTest, SameSeedGivesTheSameRun) {
    for (const std::uint64_t seed : {3u, 4u, 7u}) {
        const Simulation::Result first = Simulation(seed).Run(true);
        const Simulation::Result second = Simulation(seed).Run(true);
        ASSERT_GT(first.trace.size(), 1000u);
        EXPECT_EQ(first.trace, second.trace) << seed;
        EXPECT_EQ(first.actions, second.actions);
        EXPECT_EQ(first.lost, second.lost);
    }
}

TEST(SimulationTest, SeedsDifferInWhatTheyRun) {
    EXPECT_NE(Simulation(5).Run(true).trace, Simulation(6).Run(true).trace);
}

} // namespace
