// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_data.h"

#include "sharing/conflict_folder.h"
#include "sharing/merge_command.h"
#include "sharing/shared_list.h"
#include "sharing/side_merge.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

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

// Two machines each changed a list of 100,000 items while apart: three adds and a delete here,
// two adds there. The texts: where they parted, this machine's saves, the other's version.
struct Parted {
    std::string base, mine, theirs;
    std::vector<std::string> saves;
    Parted() {
        std::vector<std::string> items = hundredThousand(), other = items;
        base = JoinLines(items);
        for (int i = 0; i < 3; ++i) {
            items.push_back("here " + std::to_string(i));
            saves.push_back(JoinLines(items));
        }
        items.erase(items.begin() + 40000);
        saves.push_back(JoinLines(items));
        mine = saves.back();
        other.insert(other.begin() + 70000, "there 0");
        other.push_back("there 1");
        theirs = JoinLines(other);
    }
};

// The fold of a conflict copy that holds this machine's last save, from the copy's arrival to
// the merged list saved and the copy removed.
void FoldConflictCopy100k(benchmark::State& state) {
    const Parted parted;
    const std::string copy = "fold.sync-conflict-20261215-160344-ABCDEFG.txt";
    // Made and dropped outside the timing: a history of several lists takes a while to free.
    std::optional<SaveHistory> history;
    std::optional<ConflictFolder::Outcome> outcome;
    for (auto _ : state) {
        state.PauseTiming();
        outcome.reset();
        history.emplace();
        history->NoteLoaded(parted.base);
        const std::string* over = &parted.base;
        for (const std::string& save : parted.saves) {
            history->NoteSaved(*over, save, LineChange::Between(*over, save, true));
            over = &save;
        }
        ListFile("fold.txt").SaveText(parted.theirs);
        ListFile(copy).SaveText(parted.mine);
        state.ResumeTiming();
        outcome = ConflictFolder("fold.txt").Fold(*history, std::time(nullptr));
    }
}
BENCHMARK(FoldConflictCopy100k)->Unit(benchmark::kMillisecond);

// A reload that finds this machine's last save overwritten by the other's version: the check,
// the merge back in and its save.
void RestoreOverwrittenSave100k(benchmark::State& state) {
    const Parted parted;
    std::optional<SaveHistory> history;
    const ListFile file("restore.txt");
    for (auto _ : state) {
        state.PauseTiming();
        history.emplace();
        history->NoteLoaded(parted.base);
        history->NoteSaved(parted.base, parted.mine,
                           LineChange::Between(parted.base, parted.mine, true));
        file.SaveText(parted.theirs);
        state.ResumeTiming();
        std::optional<std::string> back = history->PutBack(parted.theirs, std::time(nullptr));
        // As a reload does: what came here after all the other version provably had goes back too.
        const std::string late =
            history->LateLinesLacking(parted.mine, parted.theirs, std::time(nullptr));
        if (!late.empty())
            back = SideMerge::Merge(std::string_view(), late, nullptr, *back);
        ListFile::Saved saved = file.SaveMerged(parted.theirs, std::move(*back));
        benchmark::DoNotOptimize(saved.text.data());
    }
}
BENCHMARK(RestoreOverwrittenSave100k)->Unit(benchmark::kMillisecond);

// A reload of a version that shares nothing with the list, after 24 versions of 100,000 items
// came in, each changing one: the judging of what its writer never had, at its worst.
void ReloadAfterAFullHistory100k(benchmark::State& state) {
    const std::vector<std::string> items = hundredThousand();
    std::vector<std::string> versions;
    for (int k = 0; k < 25; ++k) {
        std::vector<std::string> version = items;
        version[static_cast<std::size_t>(k) * 1000] = "new " + std::to_string(k);
        versions.push_back(JoinLines(version));
    }
    std::vector<std::string> other = items;
    for (std::string& item : other)
        item.insert(0, "other ");
    const std::string stranger = JoinLines(other);
    std::optional<SharedList> list;
    std::string rows;
    for (auto _ : state) {
        state.PauseTiming();
        list.emplace("reload.txt");
        ListFile("reload.txt").SaveText(versions[0]);
        rows = *list->Load({std::nullopt, true});
        for (std::size_t k = 1; k < versions.size(); ++k) {
            ListFile("reload.txt").SaveText(versions[k]);
            rows = *list->Changed({std::string_view(rows), true});
        }
        ListFile("reload.txt").SaveText(stranger);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->Changed({std::string_view(rows), true}));
    }
}
BENCHMARK(ReloadAfterAFullHistory100k)->Unit(benchmark::kMillisecond);

// The merge command as git calls it, on three files of 100,000 items.
void MergeCommand100k(benchmark::State& state) {
    const Parted parted;
    ListFile("merge-base.txt").SaveText(parted.base);
    ListFile("merge-theirs.txt").SaveText(parted.theirs);
    for (auto _ : state) {
        state.PauseTiming();
        ListFile("merge-ours.txt").SaveText(parted.mine);
        state.ResumeTiming();
        std::string error;
        benchmark::DoNotOptimize(
            MergeCommand::Run({"merge-base.txt", "merge-ours.txt", "merge-theirs.txt"}, error));
    }
}
BENCHMARK(MergeCommand100k)->Unit(benchmark::kMillisecond);

// Counts the list's replacements: each is a write every sync engine then carries.
class CountedWrites : public FileSystem {
public:
    explicit CountedWrites(std::string list)
        : m_list(std::move(list)), m_previous(FileSystem::install(this)) {}
    ~CountedWrites() override { FileSystem::install(m_previous); }
    int rename(const char* from, const char* to) override {
        if (std::string_view(to).ends_with(m_list))
            ++writes;
        return FileSystem::rename(from, to);
    }
    int writes = 0;

private:
    std::string m_list;
    FileSystem* m_previous;
};

// A folder that gathered many small conflict copies while the program was closed, each another
// machine's version of a list of 20 items with an item of its own, made an hour before: folded
// call after call, as the window does, until none is left. Counters: the list's writes, and the
// longest call, which a key typed meanwhile waits for.
void FoldManySmallCopies(benchmark::State& state) {
    const std::string list = "many.txt";
    const std::vector<std::string> items = SplitLines(MakeListBytes(0, 20));
    const int copies = static_cast<int>(state.range(0));
    double longest = 0, writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ListFile(list).SaveText(JoinLines(items));
        const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (int k = 0; k < copies; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "many.sync-conflict-20261215-%02d%02d%02d-ABCDEFG.txt",
                          k / 3600, k / 60 % 60, k % 60);
            std::vector<std::string> copy = items;
            copy.push_back("there " + std::to_string(k));
            // Written plainly: a save's look for stale temporaries would read the whole folder.
            std::ofstream(name, std::ios::binary) << JoinLines(copy);
            std::filesystem::last_write_time(name, hourAgo);
        }
        SharedList shared(list);
        std::string rows = *shared.Load({std::nullopt, true});
        CountedWrites counted(list);
        state.ResumeTiming();
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            SharedList::Folded folded = shared.FoldCopies({std::string_view(rows), true});
            longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
            if (folded.shown)
                rows = std::move(*folded.shown);
            if (!folded.again)
                break;
        }
        writes = counted.writes;
    }
    state.counters["writes"] = writes;
    state.counters["longest_call_ms"] = longest;
}
BENCHMARK(FoldManySmallCopies)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
