// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation.h"

#include "item_ledger.h"
#include "list_writes.h"
#include "machine.h"
#include "merge_engine.h"
#include "newest_file_engine.h"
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
    EventQueue queue;
    Trace trace(queue);
    ItemLedger ledger(queue);
    ListWrites writes;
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
    // A second actor on a machine draws from a stream of its own, so that the others' draws are
    // the same with it or without.
    Random later(m_seed ^ 0x5EC07D4C7095ULL);
    const bool secondProgram = !m_options.oneActorPerMachine && later.Chance(22);
    const int beside = !m_options.oneActorPerMachine && later.Chance(22)
                           ? static_cast<int>(later.Below(editor >= 0 ? count - 1 : count))
                           : -1;
    result.machines = count;
    result.engine = static_cast<EngineKind>(kind);
    result.secondProgram = secondProgram;
    result.editorBeside = beside >= 0;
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

    // A program or an editor on a machine's folder, and the user at it.
    struct Actor {
        int folder;
        std::string name;
        std::unique_ptr<Machine> program;
        std::unique_ptr<TextEditor> editor;
        std::unique_ptr<User> user;
    };
    std::vector<Actor> actors;
    const auto programsIn = [&actors](int folder, const Machine* besides, auto&& call) {
        for (Actor& actor : actors)
            if (actor.folder == folder && actor.program && actor.program.get() != besides)
                call(*actor.program);
    };
    const Engine::Notify notify = [&](int folder, bool list, bool copies) {
        programsIn(folder, nullptr, [&](Machine& program) { program.FolderEvent(list, copies); });
    };
    std::unique_ptr<Engine> engine;
    if (kind == Syncthing)
        engine =
            std::make_unique<SyncthingEngine>(folderList, queue, trace, random.Split(), notify);
    else if (kind == NewestFile)
        engine =
            std::make_unique<NewestFileEngine>(folderList, queue, trace, random.Split(), notify);
    else
        engine = std::make_unique<MergeEngine>(folderList, queue, trace, random.Split(), notify,
                                               "scratch");
    // Another program in the folder hears of a write through its folder watch, as the engine
    // does.
    const auto addProgram = [&](int folder, const std::string& name, Ms watchDelay) {
        const int index = static_cast<int>(actors.size());
        Actor& actor = actors.emplace_back(Actor{folder, name, nullptr, nullptr, nullptr});
        Machine::Hooks hooks;
        hooks.folderChanged = [&, folder, index](bool list, bool copies) {
            engine->Touched(folder);
            programsIn(folder, actors[static_cast<std::size_t>(index)].program.get(),
                       [&](Machine& program) { program.FolderEvent(list, copies); });
        };
        hooks.online = [&, folder] { return engine->Online(folder); };
        actor.program = std::make_unique<Machine>(index, name, *folders[folder], queue, trace,
                                                  ledger, writes, watchDelay, std::move(hooks));
    };
    const auto addEditor = [&](int folder, const std::string& name) {
        const int index = static_cast<int>(actors.size());
        Actor& actor = actors.emplace_back(Actor{folder, name, nullptr, nullptr, nullptr});
        actor.editor = std::make_unique<TextEditor>(
            index, name, *folders[folder], queue, trace, ledger, [&, folder] {
                engine->Touched(folder);
                programsIn(folder, nullptr,
                           [](Machine& program) { program.FolderEvent(true, false); });
            });
    };
    const auto addUser = [&](const std::string& name, Random userRandom) {
        Actor& actor = actors.back();
        actor.user = std::make_unique<User>(name, actor.folder, actor.program.get(),
                                            actor.editor.get(), *engine, queue, writes, userRandom,
                                            m_options.ownDeletes, m_options.noDeletes);
    };

    for (int machine = 0; machine < count; ++machine) {
        const std::string name = "m" + std::to_string(machine + 1);
        if (machine == editor)
            addEditor(machine, name);
        else
            addProgram(machine, name, random.Between(20, 500));
        addUser((machine == editor ? "e" : "m") + std::to_string(machine + 1), random.Split());
    }
    std::string extras;
    if (secondProgram) {
        addProgram(0, "m1b", later.Between(20, 500));
        addUser("m1b", later.Split());
        extras += ", a second program m1b in m1's folder";
    }
    if (beside >= 0) {
        const std::string name = "e" + std::to_string(beside + 1);
        addEditor(beside, name);
        addUser(name, later.Split());
        extras += ", an editor " + name + " beside m" + std::to_string(beside + 1) + "'s program";
    }
    result.setup = std::to_string(count) + " machines" + (editor >= 0 ? " (one an editor)" : "") +
                   extras + ", " + engine->Describe() + ", file times in " + std::to_string(tick) +
                   " ms, actions for " + std::to_string(actionsEnd / 1000) + " s";
    trace.Log("setup", result.setup);

    engine->Start();
    for (Actor& actor : actors) {
        if (actor.program)
            actor.program->Open();
        actor.user->Start(actionsEnd);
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
    for (Actor& actor : actors)
        actor.user->Finish();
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

    std::vector<std::string> files;
    for (const std::unique_ptr<SimFolder>& folder : folders) {
        const std::optional<SimFolder::File> file = folder->Read(SimFolder::ListName);
        files.push_back(file ? file->bytes : std::string());
    }
    // Every program's rows, and the file of a machine with none.
    std::vector<std::string> lists;
    result.listsEqual = true;
    for (const Actor& actor : actors) {
        const std::string& file = files[static_cast<std::size_t>(actor.folder)];
        if (actor.program)
            lists.push_back(actor.program->Rows());
        else if (actor.folder == editor)
            lists.push_back(file);
        else
            continue;
        result.listsEqual = result.listsEqual && lists.back() == file && file == files.front();
        trace.Log(actor.name, "ends with " + Trace::Items(lists.back()));
        if (actor.program)
            result.raised += actor.program->Raised();
    }
    for (const Actor& actor : actors)
        result.actions += actor.user->Actions();
    result.apartByEngine = !result.listsEqual && engine->LeavesApart();
    ItemLedger::Final final = ledger.Judge(lists, result.apartByEngine);
    result.added = ledger.AddedCount();
    result.lost = std::move(final.lost);
    result.lostUnseen = std::move(final.lostUnseen);
    result.lostAfterClose = std::move(final.lostAfterClose);
    result.cameBack = std::move(final.cameBack);
    result.deletes = final.deletes;
    result.longestMissing = ledger.LongestMissing();
    result.longestMissingAfterRestart = ledger.LongestMissingAfterRestart();
    result.longestMissingItem = ledger.LongestMissingItem();
    const ListWrites::Figures figures = writes.Judge();
    result.changes = figures.changes;
    result.worstWrites = figures.worstWrites;
    result.worstWriter = figures.worstProgram;
    result.longestBurst = figures.longestBurst;
    result.burstWriter = figures.burstProgram;
    result.burstAt = figures.burstAt;

    if (!result.lost.empty())
        result.failures.push_back(std::to_string(result.lost.size()) + " items lost");
    if (!result.listsEqual && !result.apartByEngine)
        result.failures.push_back("lists differ");
}
