// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_data.h"

#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

std::vector<std::string> hundredThousand() {
    return SplitLines(MakeListBytes(0, 100000));
}

// Both copies made a few changes to a list of 100,000 items since they last agreed.
void Merge100kFewChanges(benchmark::State& state) {
    const std::vector<std::string> base = hundredThousand();
    std::vector<std::string> mine = base, theirs = base;
    for (int i = 0; i < 3; ++i) {
        mine.erase(mine.begin() + 1000 + 20000 * i);
        mine.push_back("mine " + std::to_string(i));
        theirs.erase(theirs.begin() + 5000 + 30000 * i);
        theirs.insert(theirs.begin() + 50000 + i, "theirs " + std::to_string(i));
    }
    std::rotate(mine.begin() + 10, mine.begin() + 11, mine.begin() + 90000);
    const std::string b = JoinLines(base), m = JoinLines(mine), t = JoinLines(theirs);
    for (auto _ : state) {
        std::string merged = MergeLists(b, m, t);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(Merge100kFewChanges)->Unit(benchmark::kMillisecond);

// A save of 100,000 items with no other copy about, plain and with the check against the base.
void Save100k(benchmark::State& state) {
    const std::string text = JoinLines(hundredThousand());
    const ListFile file("save.txt");
    for (auto _ : state)
        file.SaveText(text);
}
BENCHMARK(Save100k)->Unit(benchmark::kMillisecond);

void Save100kCheckedAgainstItsBase(benchmark::State& state) {
    const std::string text = JoinLines(hundredThousand());
    const ListFile file("checked.txt");
    file.SaveText(text);
    for (auto _ : state) {
        ListFile::Saved saved = file.SaveMerged(text, text);
        benchmark::DoNotOptimize(saved.text.data());
    }
}
BENCHMARK(Save100kCheckedAgainstItsBase)->Unit(benchmark::kMillisecond);

} // namespace
