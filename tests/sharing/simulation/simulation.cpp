// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation.h"

#include "item_ledger.h"
#include "machine.h"
#include "merge_engine.h"
#include "newest_file_engine.h"
#include "sim_file_system.h"
#include "sim_folder.h"
#include "syncthing_engine.h"
#include "text_editor.h"
#include "trace.h"
#include "user.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

const std::string Start = "first\r\nsecond\r\nthird\r\n";

// TMPDIR when set, else memory where there is a file system in it: a run writes thousands of
// files, each flushed to disk.
std::filesystem::path folderForRuns() {
    std::error_code error;
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error) &&
        ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// A fresh folder made the current directory for the length of a run.
class RunFolder {
public:
    RunFolder() : m_previous(std::filesystem::current_path()) {
        std::string pattern = (folderForRuns() / "wistrel-sim-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
        std::filesystem::current_path(m_path);
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

} // namespace

Simulation::Result Simulation::Run(bool keepTrace) {
    Result result;
    result.seed = m_seed;
    std::string trace;
    try {
        run(result, trace);
    } catch (const std::exception& failure) {
        // Anything but the list file's own failures, which the machines catch and log.
        result.failures.push_back(std::string("escaped: ") + failure.what());
    }
    if (keepTrace || result.Failed())
        result.trace = std::move(trace);
    return result;
}

void Simulation::run(Result& result, std::string& traceText) {
    RunFolder runFolder;
    SimFileSystem fileSystem;
    EventQueue queue;
    Trace trace(queue);
    ItemLedger ledger(queue);
    Random random(m_seed);
    struct Flush {
        Trace& trace;
        std::string& text;
        ~Flush() {
            std::ostringstream out;
            trace.Print(out);
            text = out.str();
        }
    } flush{trace, traceText};

    const int count = static_cast<int>(random.Between(2, 4));
    const int editor = random.Chance(25) ? count - 1 : -1;
    const Ms tick = std::vector<Ms>{1, 4, 16, 1000}[random.Below(4)];
    const int kind = static_cast<int>(random.Below(3));
    const Ms actionsEnd = random.Between(120, 480) * 1000;
    result.machines = count;
    if (editor >= 0 && m_options.ownDeletes)
        trace.Log("setup", "the editor deletes only its own lines");

    std::vector<std::unique_ptr<SimFolder>> folders;
    std::vector<SimFolder*> folderList;
    for (int machine = 0; machine < count; ++machine) {
        folders.push_back(std::make_unique<SimFolder>("m" + std::to_string(machine + 1), tick));
        folders.back()->Write(SimFolder::ListName, Start, 0);
        folderList.push_back(folders.back().get());
    }
    std::filesystem::create_directory("scratch");

    std::vector<std::unique_ptr<Machine>> programs(count);
    const Engine::Notify notify = [&](int machine, bool list, bool copies) {
        if (programs[machine])
            programs[machine]->FolderEvent(list, copies);
    };
    std::unique_ptr<Engine> engine;
    if (kind == 0)
        engine =
            std::make_unique<SyncthingEngine>(folderList, queue, trace, random.Split(), notify);
    else if (kind == 1)
        engine =
            std::make_unique<NewestFileEngine>(folderList, queue, trace, random.Split(), notify);
    else
        engine = std::make_unique<MergeEngine>(folderList, queue, trace, random.Split(), notify,
                                               "scratch");
    const auto folderChanged = [&](int machine) { engine->Touched(machine); };

    std::unique_ptr<TextEditor> textEditor;
    std::vector<std::unique_ptr<User>> users;
    for (int machine = 0; machine < count; ++machine) {
        if (machine == editor)
            textEditor = std::make_unique<TextEditor>(machine, *folders[machine], queue, trace,
                                                      ledger, folderChanged);
        else
            programs[machine] =
                std::make_unique<Machine>(machine, *folders[machine], queue, trace, ledger,
                                          random.Between(20, 500), folderChanged);
        users.push_back(std::make_unique<User>(
            machine, programs[machine].get(), machine == editor ? textEditor.get() : nullptr,
            *engine, queue, random.Split(), m_options.ownDeletes, m_options.noDeletes));
    }
    result.setup = std::to_string(count) + " machines" + (editor >= 0 ? " (one an editor)" : "") +
                   ", " + engine->Describe() + ", file times in " + std::to_string(tick) +
                   " ms, actions for " + std::to_string(actionsEnd / 1000) + " s";
    trace.Log("setup", result.setup);

    engine->Start();
    for (int machine = 0; machine < count; ++machine) {
        if (programs[machine])
            programs[machine]->Open();
        users[machine]->Start(actionsEnd);
    }
    // A storm of events that holds the virtual clock still would never end the run.
    constexpr std::size_t MaxEvents = 2'000'000;
    std::size_t events = 0;
    while (queue.RunNext(actionsEnd)) {
        if (++events > MaxEvents) {
            result.failures.push_back("an event storm held the clock");
            break;
        }
    }

    trace.Log("setup", "settling");
    for (const std::unique_ptr<User>& user : users)
        user->Finish();
    Ms lastChange = queue.Now();
    std::size_t lines = trace.Size();
    while (queue.RunNext(lastChange + Quiet)) {
        if (trace.Size() != lines) {
            lines = trace.Size();
            lastChange = queue.Now();
        }
        if (queue.Now() > actionsEnd + MaxSettle || ++events > MaxEvents) {
            result.failures.push_back("did not settle");
            break;
        }
    }
    result.settledAfter = lastChange - actionsEnd;

    std::vector<std::string> lists, files;
    result.listsEqual = true;
    for (int machine = 0; machine < count; ++machine) {
        const std::optional<SimFolder::File> file = folders[machine]->Read(SimFolder::ListName);
        files.push_back(file ? file->bytes : std::string());
        lists.push_back(programs[machine] ? programs[machine]->Rows() : files.back());
        result.listsEqual =
            result.listsEqual && lists.back() == files.back() && files.back() == files.front();
        trace.Log("m" + std::to_string(machine + 1), "ends with " + Trace::Items(lists.back()));
        if (programs[machine])
            result.raised += programs[machine]->Raised();
        result.actions += users[machine]->Actions();
    }
    result.apartByEngine = !result.listsEqual && engine->LeavesApart();
    ItemLedger::Final final = ledger.Judge(lists, result.apartByEngine);
    result.added = ledger.AddedCount();
    result.lost = std::move(final.lost);
    result.lostUnseen = std::move(final.lostUnseen);
    result.lostAfterClose = std::move(final.lostAfterClose);
    result.cameBack = std::move(final.cameBack);
    result.longestMissing = ledger.LongestMissing();
    result.longestMissingAfterRestart = ledger.LongestMissingAfterRestart();
    result.longestMissingItem = ledger.LongestMissingItem();

    if (!result.lost.empty())
        result.failures.push_back(std::to_string(result.lost.size()) + " items lost");
    if (!result.listsEqual && !result.apartByEngine)
        result.failures.push_back("lists differ");
}
