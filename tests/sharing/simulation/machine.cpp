// SPDX-License-Identifier: GPL-3.0-or-later
#include "machine.h"

#include "tasks/exceptions.h"

#include <vector>

namespace {

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> items;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        items.emplace_back(text, at, end - at);
        at = end + 2;
    }
    return items;
}

std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += item + "\r\n";
    return text;
}

} // namespace

Machine::Machine(int index, std::string name, SimFolder& folder, EventQueue& queue, Trace& trace,
                 ItemLedger& ledger, ListWrites& writes, Ms watchDelay, Hooks hooks)
    : m_index(index), m_name(std::move(name)), m_folder(folder), m_queue(queue), m_trace(trace),
      m_ledger(ledger), m_writes(writes), m_watchDelay(watchDelay), m_hooks(std::move(hooks)) {}

template <typename Call> bool Machine::guarded(const std::string& what, Call&& call) {
    bool done = true;
    const std::size_t renamed = m_writes.Renamed();
    try {
        call();
    } catch (const Exception& failure) {
        m_trace.Log(m_name, what + " raised " + failure.ClassName() + ": " + failure.Message());
        ++m_raised;
        done = false;
    }
    if (const std::size_t wrote = m_writes.Renamed() - renamed)
        m_writes.Wrote(m_name, m_queue.Now(), wrote);
    if (const SimFolder::Changes changes = m_folder.NoteProgramWrites(m_queue.Now());
        changes.list || changes.copies) {
        m_trace.Log(m_name, "program changed its folder");
        m_hooks.folderChanged(changes.list, changes.copies);
    }
    return done;
}

SharedList::Rows Machine::rows() const {
    SharedList::Rows rows;
    if (m_rows.base)
        rows.base = *m_rows.base;
    rows.pristine = m_rows.pristine;
    return rows;
}

void Machine::show(std::string text) {
    if (text != m_rows.text)
        m_trace.Log(m_name, "rows " + Trace::Items(text));
    m_rows = {text, text, true};
    m_ledger.Rows(m_index, m_rows.text);
}

void Machine::Open() {
    const EventQueue& queue = m_queue;
    m_list = std::make_unique<SharedList>(m_folder.ListPath(), [&queue] {
        return std::time_t(SimFolder::Epoch + queue.Now() / 1000);
    });
    const unsigned generation = ++m_generation;
    m_rows = {};
    m_listPending = false;
    m_foldAt.reset();
    m_trace.Log(m_name, "program starts");
    m_ledger.Opened(m_index);
    // As the window starts: a missing list is made, copies folded, then the list loaded.
    if (!m_folder.Read(SimFolder::ListName))
        guarded("first save", [&] { show(m_list->Save(rows(), std::string()).text); });
    foldCopies(generation, m_queue.Now());
    guarded("first load", [&] {
        if (std::optional<std::string> text = m_list->Load(rows()))
            show(std::move(*text));
    });
    m_ledger.Rows(m_index, m_rows.text);
    m_queue.After(TimedLoadEvery, [this, generation] { timedLoad(generation); });
}

void Machine::Close() {
    m_trace.Log(m_name, "program closes");
    m_list.reset();
    ++m_generation;
    m_ledger.Rows(m_index, std::nullopt);
    m_ledger.Closed(m_index);
}

bool Machine::save(std::string text, const std::string& what) {
    const RowsState before = m_rows;
    m_rows.text = text;
    m_rows.pristine = false;
    m_trace.Log(m_name, what);
    const bool saved = guarded("save", [&] {
        SharedList::Saved result = m_list->Save(rows(), std::move(text));
        if (result.merged)
            m_trace.Log(m_name, "save merged");
        show(std::move(result.text));
    });
    if (!saved)
        m_rows = before;
    m_ledger.Rows(m_index, m_rows.text);
    return saved;
}

bool Machine::Add(const std::string& item) {
    if (!Up())
        return false;
    const bool saved = save(m_rows.text + item + "\r\n", "add " + item);
    if (saved)
        m_ledger.Added(item, m_index, true);
    return saved;
}

std::optional<std::string> Machine::Delete(std::uint64_t pick, const std::string& prefix) {
    std::vector<std::string> items = split(m_rows.text);
    std::vector<std::size_t> candidates;
    for (std::size_t index = 0; index < items.size(); ++index)
        if (items[index].starts_with(prefix))
            candidates.push_back(index);
    if (!Up() || candidates.empty())
        return std::nullopt;
    const auto at = items.begin() + static_cast<long>(candidates[pick % candidates.size()]);
    std::string item = *at;
    items.erase(at);
    const bool online = m_hooks.online();
    if (!save(join(items), "delete " + item))
        return std::nullopt;
    m_ledger.Deleted(item, online ? DeleteCounts::Online : DeleteCounts::Offline, m_index);
    return item;
}

bool Machine::Move(std::uint64_t from, std::uint64_t to) {
    std::vector<std::string> items = split(m_rows.text);
    if (!Up() || items.size() < 2)
        return false;
    const std::size_t source = from % items.size(), target = to % items.size();
    if (source == target)
        return false;
    std::string item = items[source];
    items.erase(items.begin() + static_cast<long>(source));
    items.insert(items.begin() + static_cast<long>(target), item);
    return save(join(items), "move " + item + " to " + std::to_string(target));
}

void Machine::FolderEvent(bool list, bool copies) {
    if (!Up())
        return;
    const unsigned generation = m_generation;
    if (list && !m_listPending) {
        m_listPending = true;
        m_queue.After(m_watchDelay, [this, generation] { listChanged(generation); });
    }
    if (copies)
        foldAt(m_queue.Now() + m_watchDelay);
}

void Machine::timedLoad(unsigned generation) {
    if (generation != m_generation)
        return;
    guarded("timed load", [&] {
        if (std::optional<std::string> text = m_list->Load(rows()))
            show(std::move(*text));
    });
    m_queue.After(TimedLoadEvery, [this, generation] { timedLoad(generation); });
}

void Machine::listChanged(unsigned generation) {
    if (generation != m_generation)
        return;
    m_listPending = false;
    guarded("changed", [&] {
        if (std::optional<std::string> text = m_list->Changed(rows()))
            show(std::move(*text));
    });
}

void Machine::foldAt(Ms at) {
    if (m_foldAt && *m_foldAt <= at)
        return;
    m_foldAt = at;
    const unsigned generation = m_generation;
    m_queue.At(at, [this, generation, at] { foldCopies(generation, at); });
}

void Machine::foldCopies(unsigned generation, Ms at) {
    if (generation != m_generation || (m_foldAt && *m_foldAt != at))
        return;
    m_foldAt.reset();
    std::optional<std::chrono::milliseconds> again;
    const bool folded = guarded("fold", [&] {
        SharedList::Folded result = m_list->FoldCopies(rows());
        again = result.again;
        if (result.shown) {
            m_trace.Log(m_name, "folded copies");
            show(std::move(*result.shown));
        }
    });
    // The window looks again when told, or after a failure in 10 s.
    if (!folded)
        again = std::chrono::seconds(10);
    if (again)
        foldAt(m_queue.Now() + again->count());
}
