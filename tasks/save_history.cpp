// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/save_history.h"

#include <functional>

namespace {

std::uint64_t hashOf(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

} // namespace

void SaveHistory::NoteOutside(std::string_view text) {
    if (*m_origin != text)
        m_origin = std::make_shared<const std::string>(text);
}

void SaveHistory::NoteSaved(std::string_view text) {
    const Entry entry{text.size(), hashOf(text), m_origin};
    if (!m_saves.empty() && m_saves.back().size == entry.size &&
        m_saves.back().hash == entry.hash && m_saves.back().origin == entry.origin)
        return;
    m_saves.push_back(entry);
    if (m_saves.size() > Kept)
        m_saves.pop_front();
}

std::shared_ptr<const std::string> SaveHistory::OriginOf(std::string_view bytes) const {
    const std::uint64_t hash = hashOf(bytes);
    // The newest first: a list saved twice with the same bytes began where the later one did.
    for (auto entry = m_saves.rbegin(); entry != m_saves.rend(); ++entry)
        if (entry->size == bytes.size() && entry->hash == hash)
            return entry->origin;
    return nullptr;
}
