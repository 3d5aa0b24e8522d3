// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_data.h"

#include "tasks/list_format.h"
#include "tasks/string_list.h"

#include <benchmark/benchmark.h>

#include <cstring>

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

void MoveFirstToLast(benchmark::State& state) {
    StringList list;
    list.Load(MakeListBytes(0, 100000));
    for (auto _ : state)
        list.Move(0, -1);
}
BENCHMARK(MoveFirstToLast);

} // namespace
