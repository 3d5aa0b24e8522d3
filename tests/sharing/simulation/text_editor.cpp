// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_editor.h"

TextEditor::TextEditor(int index, std::string name, SimFolder& folder, EventQueue& queue,
                       Trace& trace, ItemLedger& ledger, std::function<void()> folderChanged)
    : m_index(index), m_name(std::move(name)), m_folder(folder), m_queue(queue), m_trace(trace),
      m_ledger(ledger), m_folderChanged(std::move(folderChanged)) {}

void TextEditor::Open() {
    const std::optional<SimFolder::File> file = m_folder.Read(SimFolder::ListName);
    m_open = file ? file->bytes : std::string();
    m_trace.Log(m_name, "editor opens " + Trace::Items(*m_open));
}

bool TextEditor::Write(const std::vector<std::string>& added, std::optional<std::uint64_t> pick,
                       const std::string& prefix) {
    if (!m_open)
        return false;
    std::string text = std::move(*m_open);
    m_open.reset();
    std::string change;
    // An editor that saves over a file changed since it was opened throws those changes away:
    // the user's own act, as a delete is, not the sharing's loss.
    if (const std::optional<SimFolder::File> now = m_folder.Read(SimFolder::ListName)) {
        const std::set<std::string> had = ItemLedger::ItemsOf(text);
        for (const std::string& item : ItemLedger::ItemsOf(now->bytes))
            if (!had.count(item)) {
                m_ledger.Deleted(item, DeleteCounts::Discard, m_index);
                change += (change.empty() ? "discards " : " ") + item;
            }
        if (!change.empty())
            change += ", ";
    }
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2)
        if (text.compare(at, prefix.size(), prefix) == 0)
            starts.push_back(at);
    if (pick && !starts.empty()) {
        const std::size_t start = starts[*pick % starts.size()];
        const std::size_t end = text.find("\r\n", start);
        const std::string item = text.substr(start, end - start);
        text.erase(start, end + 2 - start);
        m_ledger.Deleted(item, DeleteCounts::Editor, m_index);
        change += "deletes " + item;
    }
    for (const std::string& item : added) {
        text += item + "\r\n";
        m_ledger.Added(item, m_index, false);
        change += (change.empty() || change.ends_with(", ") ? "adds " : " ") + item;
    }
    m_trace.Log(m_name, "editor writes, " + change);
    m_folder.Write(SimFolder::ListName, text, m_folder.TimeNow(m_queue.Now()));
    m_folderChanged();
    return true;
}
