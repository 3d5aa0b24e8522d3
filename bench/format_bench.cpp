// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_data.h"

#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/string_list.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

const std::string& tenMegabytes() {
    static const std::string bytes = MakeListBytes(10 << 20);
    return bytes;
}

// The yardstick: finding every line end of the buffer with memchr and nothing else.
void MemchrScan(benchmark::State& state) {
    const std::string& bytes = tenMegabytes();
    for (auto _ : state) {
        size_t lines = 0;
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
            p = static_cast<const char*>(hit) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(MemchrScan);

void Split(benchmark::State& state) {
    const std::string& bytes = tenMegabytes();
    for (auto _ : state) {
        std::vector<LineSpan> items = SplitSpans(bytes);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Split);

void Join(benchmark::State& state) {
    StringList list;
    list.Load(tenMegabytes());
    for (auto _ : state) {
        std::string text = list.Text();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tenMegabytes().size()));
}
BENCHMARK(Join);

// A list file far larger than anyone keeps: 200 MB of short lines, read and split whole.
void Load200MegabytesOfShortLines(benchmark::State& state) {
    std::string block;
    for (int i = 0; i < 100000; ++i)
        block += "short item\r\n";
    {
        std::ofstream out("big.txt", std::ios::binary);
        while (out.tellp() < (200 << 20))
            out << block;
    }
    for (auto _ : state) {
        StringList list;
        list.Load(ListFile("big.txt").Read());
        if (list.Count() < 17000000 || list.View(list.Count() - 1) != "short item")
            state.SkipWithError("the list did not load whole");
    }
    std::remove("big.txt");
}
BENCHMARK(Load200MegabytesOfShortLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void MoveFirstToLast(benchmark::State& state) {
    StringList list;
    list.Load(MakeListBytes(0, 100000));
    for (auto _ : state)
        list.Move(0, -1);
}
BENCHMARK(MoveFirstToLast);

} // namespace
