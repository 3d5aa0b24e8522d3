// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_data.h"

#include "tasks/list_file.h"
#include "tasks/string_list.h"
#include "toolkit/application.h"
#include "toolkit/list_box_strings.h"
#include "ui/unit1.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// The real main window, shown on the offscreen platform.
struct Window {
    Window() {
        Application->CreateForm(Form1);
        Form1->Show();
        QApplication::processEvents();
    }
    ~Window() {
        delete Form1;
        Form1 = nullptr;
    }
};

void ReadAndSplit100k(benchmark::State& state) {
    write("read.txt", MakeListBytes(0, 100000));
    for (auto _ : state) {
        StringList list;
        list.Load(ListFile("read.txt").Read());
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(ReadAndSplit100k)->Unit(benchmark::kMillisecond);

// Two files in turn, so that every load really replaces all rows; the events that follow a load
// (layout and the one repaint) are counted in.
void Load100kIntoTheListBox(benchmark::State& state) {
    Window window;
    write("a.txt", MakeListBytes(0, 100000));
    write("b.txt", "x\r\n" + MakeListBytes(0, 100000));
    bool flip = false;
    for (auto _ : state) {
        Form1->ListBox1->Items->LoadFromFile((flip = !flip) ? "a.txt" : "b.txt");
        QApplication::processEvents();
    }
}
BENCHMARK(Load100kIntoTheListBox)->Unit(benchmark::kMillisecond);

void ReloadUnchanged10k(benchmark::State& state) {
    Window window;
    write(ListFileName, MakeListBytes(0, 10000));
    Form1->Timer1->Tick();
    for (auto _ : state) {
        Form1->Timer1->Tick();
        QApplication::processEvents();
    }
}
BENCHMARK(ReloadUnchanged10k)->Unit(benchmark::kMillisecond);

// The same after a save of this window's, which it holds until the file carries it on: an
// unchanged file is let be before any check of that save is made.
void ReloadUnchangedAfterASave100k(benchmark::State& state) {
    Window window;
    write(ListFileName, MakeListBytes(0, 100000));
    Form1->Timer1->Tick();
    Form1->ListBox1->Items->Add("mine");
    Form1->ListBox1->Items->SaveToFile(ListFileName);
    for (auto _ : state) {
        Form1->Timer1->Tick();
        QApplication::processEvents();
    }
}
BENCHMARK(ReloadUnchangedAfterASave100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The list files the benchmarks write go to a folder of their own.
    std::string folder = (std::filesystem::temp_directory_path() / "wistrel-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0)
        return 1;
    TApplication application(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
