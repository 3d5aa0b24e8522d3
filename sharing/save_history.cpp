// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/save_history.h"

#include "sharing/lineage.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Calls back with each line's hash, lines ending at LF (a CR before it dropped): close enough to
// the list's own reading to tell texts apart, and it makes no list of lines.
template <class F> void forEachLineHash(std::string_view text, F&& f) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Never 0, which marks an empty slot below.
        f(std::hash<std::string_view>{}(line) | 1);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// The lines of one text as a set of hashes, to tell how far other texts are from it: far cheaper
// than a diff, and as good for picking the nearest of a few texts.
class LineSet {
public:
    explicit LineSet(std::string_view text) {
        std::size_t lines = 0;
        forEachLineHash(text, [&](std::uint64_t) { ++lines; });
        m_lines = lines;
        std::size_t size = 16;
        while (size < 2 * m_lines)
            size *= 2;
        m_slots.assign(size, 0);
        forEachLineHash(text, [&](std::uint64_t hash) {
            std::size_t at = hash & (size - 1);
            while (m_slots[at] != 0 && m_slots[at] != hash)
                at = (at + 1) & (size - 1);
            m_slots[at] = hash;
        });
    }

    // About how many lines one text must lose and gain to become the other: lines missing from
    // this set count twice (out there, in here), and the difference in length makes up the rest.
    std::size_t DistanceFrom(std::string_view text) const {
        std::size_t lines = 0, missing = 0;
        forEachLineHash(text, [&](std::uint64_t hash) {
            ++lines;
            missing += contains(hash) ? 0 : 1;
        });
        const long long distance = 2LL * static_cast<long long>(missing) +
                                   static_cast<long long>(m_lines) - static_cast<long long>(lines);
        return static_cast<std::size_t>(distance < 0 ? -distance : distance);
    }

private:
    bool contains(std::uint64_t hash) const {
        std::size_t at = hash & (m_slots.size() - 1);
        while (m_slots[at] != 0) {
            if (m_slots[at] == hash)
                return true;
            at = (at + 1) & (m_slots.size() - 1);
        }
        return false;
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_lines = 0;
};

} // namespace

void SaveHistory::NoteOutside(std::string_view text, std::time_t when) {
    note(text, false, when);
}

void SaveHistory::NoteSaved(std::string_view text, std::time_t when) {
    note(text, true, when);
    m_restoredOver.reset();
}

void SaveHistory::NoteRestored(std::string_view file, std::string_view saved) {
    note(file, false, std::time(nullptr));
    const std::shared_ptr<const std::string> over = m_texts.back().bytes;
    note(saved, true, std::time(nullptr));
    m_restoredOver = over;
}

void SaveHistory::note(std::string_view text, bool ours, std::time_t when) {
    if (!m_texts.empty() && *m_texts.back().bytes == text) {
        m_texts.back().ours = m_texts.back().ours || ours;
        m_texts.back().outside = m_texts.back().outside || !ours;
        return;
    }
    std::shared_ptr<const std::string> bytes = std::make_shared<const std::string>(text);
    // A save that changed what the file held is held until the file is seen to carry it on.
    if (ours && !m_texts.empty())
        m_last = {m_texts.back().bytes, bytes};
    m_texts.push_back({std::move(bytes), ours, !ours, when});
    m_bytes += text.size();
    while (m_texts.size() > KeptTexts || (m_bytes > KeptBytes && m_texts.size() > 1)) {
        m_bytes -= m_texts.front().bytes->size();
        m_texts.pop_front();
    }
}

bool SaveHistory::Holds(std::string_view copy) const {
    return std::any_of(m_texts.begin(), m_texts.end(),
                       [&](const Text& text) { return text.ours && *text.bytes == copy; });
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
    // A save that changed nothing holds the text it was made from.
    const std::size_t candidates = m_texts[saved - 1].outside ? saved : saved - 1;
    if (candidates == 0)
        return base;
    const LineSet other(current);
    std::size_t nearest = SIZE_MAX;
    for (std::size_t i = 0; i < candidates; ++i) {
        const std::size_t distance = other.DistanceFrom(*m_texts[i].bytes);
        if (distance <= nearest) {
            nearest = distance;
            base = m_texts[i].bytes;
        }
    }
    return base;
}

std::shared_ptr<const std::string> SaveHistory::BaseForOther(std::string_view copy,
                                                             std::time_t written) const {
    std::shared_ptr<const std::string> base = std::make_shared<const std::string>();
    const LineSet other(copy);
    std::size_t nearest = SIZE_MAX;
    for (const Text& text : m_texts) {
        if (text.noted > written)
            continue;
        const std::size_t distance = other.DistanceFrom(*text.bytes);
        if (distance < nearest) {
            nearest = distance;
            base = text.bytes;
        }
    }
    return base;
}

std::optional<SaveHistory::Save> SaveHistory::OverwrittenBy(std::string_view file) const {
    if (!m_last.saved || (m_restoredOver && *m_restoredOver == file) ||
        ComesFrom(file, *m_last.before, *m_last.saved))
        return std::nullopt;
    return m_last;
}
