// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/save_history.h"

#include "tasks/list_merge.h"

void SaveHistory::NoteOutside(std::string_view text) {
    note(text, false);
}

void SaveHistory::NoteSaved(std::string_view text) {
    note(text, true);
}

void SaveHistory::note(std::string_view text, bool ours) {
    if (!m_texts.empty() && *m_texts.back().bytes == text) {
        m_texts.back().ours = m_texts.back().ours || ours;
        return;
    }
    m_texts.push_back({std::make_shared<const std::string>(text), ours});
    m_bytes += text.size();
    while (m_texts.size() > KeptTexts || (m_bytes > KeptBytes && m_texts.size() > 1)) {
        m_bytes -= m_texts.front().bytes->size();
        m_texts.pop_front();
    }
}

std::shared_ptr<const std::string> SaveHistory::BaseFor(std::string_view copy,
                                                        std::string_view current) const {
    std::size_t saved = m_texts.size();
    while (saved > 0 && !(m_texts[saved - 1].ours && *m_texts[saved - 1].bytes == copy))
        --saved;
    if (saved == 0)
        return nullptr;
    // The other machine's version is the one it last had from here with its own few changes:
    // nearest that, a text before the copy is the last that crossed.
    std::shared_ptr<const std::string> base = std::make_shared<const std::string>();
    std::size_t nearest = SIZE_MAX;
    for (std::size_t i = 0; i + 1 < saved; ++i) {
        const std::size_t distance = DifferingLines(*m_texts[i].bytes, current);
        if (distance <= nearest) {
            nearest = distance;
            base = m_texts[i].bytes;
        }
    }
    return base;
}
