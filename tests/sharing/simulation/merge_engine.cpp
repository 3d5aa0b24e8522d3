// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge_engine.h"

#include "sharing/merge_command.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

MergeEngine::MergeEngine(std::vector<SimFolder*> folders, EventQueue& queue, Trace& trace,
                         Random random, Notify notify, std::string scratch)
    : Engine(std::move(folders), queue, trace, random, std::move(notify)),
      m_every(m_random.Between(500, 5000)), m_scratch(std::move(scratch)) {}

std::string MergeEngine::Describe() const {
    return "merge command, polled every " + std::to_string(m_every) + " ms";
}

void MergeEngine::Start() {
    // Every folder starts with the same list, already in sync.
    const std::string start = folder(0).Read(SimFolder::ListName)->bytes;
    for (int b = 1; b < count(); ++b)
        m_archive[{0, b}] = start;
    m_queue.After(m_random.Between(1, m_every), [this] { poll(); });
}

void MergeEngine::poll() {
    // A star around the first machine: around a ring of pairs two versions can chase each other
    // for ever, each pair's last synchronised version telling it the other side changed.
    for (int b = 1; b < count(); ++b)
        if (Online(0) && Online(b))
            sync(0, b);
    m_queue.After(m_every, [this] { poll(); });
}

void MergeEngine::sync(int a, int b) {
    const std::optional<SimFolder::File> first = folder(a).Read(SimFolder::ListName);
    const std::optional<SimFolder::File> second = folder(b).Read(SimFolder::ListName);
    if (!first || !second)
        return;
    std::string& archive = m_archive[{a, b}];
    const std::string pair = "m" + std::to_string(a + 1) + " m" + std::to_string(b + 1);
    if (first->bytes == second->bytes) {
        archive = first->bytes;
        return;
    }
    if (first->bytes == archive) {
        log(pair + ": copies m" + std::to_string(b + 1) + ' ' + Trace::Items(second->bytes));
        put(a, SimFolder::ListName, second->bytes, second->mtime);
        archive = second->bytes;
        return;
    }
    if (second->bytes == archive) {
        log(pair + ": copies m" + std::to_string(a + 1) + ' ' + Trace::Items(first->bytes));
        put(b, SimFolder::ListName, first->bytes, first->mtime);
        archive = first->bytes;
        return;
    }
    const std::string base = m_scratch + "/base", current = m_scratch + "/current",
                      other = m_scratch + "/other", result = m_scratch + "/result";
    writeFile(base, archive);
    writeFile(current, first->bytes);
    writeFile(other, second->bytes);
    std::string error;
    const int status = MergeCommand::Run({base, current, other, result}, error);
    if (status != 0) {
        log(pair + ": merge command failed (" + std::to_string(status) + "): " + error);
        return;
    }
    const std::string merged = readFile(result);
    log(pair + ": both changed, merged " + Trace::Items(merged));
    const Ms now = folder(a).TimeNow(m_queue.Now());
    put(a, SimFolder::ListName, merged, now);
    put(b, SimFolder::ListName, merged, now);
    archive = merged;
}
