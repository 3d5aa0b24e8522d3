// SPDX-License-Identifier: GPL-3.0-or-later
// Runs seeds of the simulation for as long as asked, or one seed with its trace:
//   sharing_simulation --seconds N [--first-seed S]   new seeds from S until N seconds passed
//   sharing_simulation --count N [--first-seed S]     N seeds from S
//   sharing_simulation --seed S [--trace]             one seed; --trace prints its trace
//   --own-deletes, --no-deletes                      users delete only their own items, or none
//   --one-actor-per-machine                          no second program in a folder, no editor
//                                                    beside a program
// Exits 1 when a run failed; the first failing run's trace is printed.
#include "run_totals.h"
#include "simulation.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::uint64_t first = 1, count = 0;
    long seconds = 0;
    bool one = false, trace = false, quiet = false;
    Simulation::Options options;
    for (int at = 1; at < argc; ++at) {
        const std::string option = argv[at];
        const auto value = [&] {
            if (at + 1 >= argc) {
                std::cerr << option << " needs a value\n";
                std::exit(2);
            }
            return std::stoull(argv[++at]);
        };
        if (option == "--seconds")
            seconds = static_cast<long>(value());
        else if (option == "--count")
            count = value();
        else if (option == "--first-seed")
            first = value();
        else if (option == "--seed")
            first = value(), count = 1, one = true;
        else if (option == "--trace")
            trace = true;
        else if (option == "--quiet")
            quiet = true;
        else if (option == "--own-deletes")
            options.ownDeletes = true;
        else if (option == "--no-deletes")
            options.noDeletes = true;
        else if (option == "--one-actor-per-machine")
            options.oneActorPerMachine = true;
        else {
            std::cerr << "usage: " << argv[0]
                      << " [--seconds N | --count N] [--first-seed S] | --seed S [--trace]\n";
            return 2;
        }
    }
    if (!seconds && !count)
        count = 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    RunTotals totals;
    bool traced = false;
    for (std::uint64_t seed = first;
         seconds ? std::chrono::steady_clock::now() < end : seed < first + count; ++seed) {
        const Simulation::Result result = Simulation(seed, options).Run(one && trace);
        if (!quiet || result.Failed())
            RunTotals::PrintRun(std::cout, result);
        if ((result.Failed() && !traced) || (one && trace)) {
            std::cout << result.trace;
            RunTotals::PrintRun(std::cout, result);
            traced = true;
        }
        totals.Add(result);
        std::cout.flush();
    }
    totals.Print(std::cout);
    return totals.Failed() ? 1 : 0;
}
