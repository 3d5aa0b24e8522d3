// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/save_history.h"

#include "tasks/list_merge.h"

#include <algorithm>

void SaveHistory::NoteLoaded(std::string_view text) {
    if (!m_texts.empty() && *m_texts.back().bytes == text)
        return;
    // What changed from the last text known here came from elsewhere, and proves nothing.
    note(text, LineChange(), false);
}

void SaveHistory::NoteSaved(std::string_view over, std::string_view saved) {
    if (m_texts.empty() || *m_texts.back().bytes != over)
        NoteLoaded(over);
    if (over == saved)
        return;
    note(saved, LineChange::Between(over, saved), true);
    m_restoredOver.reset();
}

void SaveHistory::NoteRestored(std::string_view over, std::string_view saved) {
    NoteSaved(over, saved);
    // The restore carries every earlier save's change on: it alone is pending now.
    if (!m_pending.empty())
        m_pending.erase(m_pending.begin(), m_pending.end() - 1);
    m_restoredOver = std::make_shared<const std::string>(over);
}

void SaveHistory::note(std::string_view text, LineChange change, bool ours) {
    std::shared_ptr<const std::string> bytes = std::make_shared<const std::string>(text);
    std::shared_ptr<const std::string> before = m_texts.empty() ? nullptr : m_texts.back().bytes;
    if (ours) {
        m_pending.push_back({bytes, change, true, before});
        if (m_pending.size() > KeptPending)
            m_pending.pop_front();
    }
    m_texts.push_back({std::move(bytes), std::move(change), ours, nullptr});
    m_bytes += text.size();
    while (m_texts.size() > KeptTexts || (m_bytes > KeptBytes && m_texts.size() > 1)) {
        m_bytes -= m_texts.front().bytes->size();
        m_texts.pop_front();
    }
}

bool SaveHistory::Holds(std::string_view text) const {
    return std::any_of(m_texts.begin(), m_texts.end(),
                       [&](const Text& known) { return known.ours && *known.bytes == text; }) ||
           std::any_of(m_pending.begin(), m_pending.end(),
                       [&](const Text& save) { return *save.bytes == text; });
}

std::shared_ptr<const std::string> SaveHistory::CertainBase(std::string_view other) const {
    for (auto text = m_texts.rbegin(); text != m_texts.rend(); ++text) {
        if (*text->bytes == other || (text->ours && text->change.CarriedBy(other)))
            return text->bytes;
    }
    // A pending save the history has dropped by now still proves itself.
    for (auto save = m_pending.rbegin(); save != m_pending.rend(); ++save) {
        if (*save->bytes == other || save->change.CarriedBy(other))
            return save->bytes;
    }
    return nullptr;
}

std::optional<std::string> SaveHistory::PutBack(std::string_view file) {
    if (m_pending.empty())
        return std::nullopt;
    if (m_restoredOver && *m_restoredOver == file) {
        m_pending.clear();
        m_restoredOver.reset();
        return std::nullopt;
    }
    // The file carries the saves up to the latest whose change it holds; that one is where the
    // file's writer and this process parted.
    std::size_t carried = m_pending.size();
    const auto carries = [&](const Text& save) {
        // A save that only moved items is told by order alone: lost only when the file is back
        // to what it was saved over.
        if (save.change.Empty())
            return !save.before || *save.before != file;
        return *save.bytes == file || save.change.CarriedBy(file);
    };
    while (carried > 0 && !carries(m_pending[carried - 1]))
        --carried;
    std::shared_ptr<const std::string> theirBase;
    if (carried > 0) {
        theirBase = m_pending[carried - 1].bytes;
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(carried));
        if (m_pending.empty())
            return std::nullopt;
    } else {
        theirBase = CertainBase(file);
    }
    // This process had every text its saves were made from, so its own deletes hold.
    const std::shared_ptr<const std::string>& ourBase = m_pending.front().before;
    std::string merged = Merge(ourBase ? std::string_view(*ourBase) : std::string_view(),
                               *m_pending.back().bytes, theirBase.get(), file);
    if (merged == file) {
        m_pending.clear();
        return std::nullopt;
    }
    return merged;
}

std::string SaveHistory::Merge(std::string_view ourBase, std::string_view mine,
                               const std::string* theirBase, std::string_view theirs) {
    std::string kept =
        MergeLists(theirBase ? std::string_view(*theirBase) : std::string_view(), mine, theirs);
    if (ourBase.empty() || (theirBase && *theirBase == ourBase))
        return kept;
    return MergeLists(ourBase, mine, kept);
}
