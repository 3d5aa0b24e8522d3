// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// The texts the list file held as this process last knew them: each of its own saves, and each
// text that came from elsewhere (a load, or the file as a merging save met it). A sync engine's
// conflict copy that holds one of these saves is this process's version of a change another
// machine made at the same time; the text before it that is nearest the other machine's version
// is where the two parted, the base to merge them from so that deletes on either side hold.
class SaveHistory {
public:
    // Enough for the changes a sync engine can hold back, within a bound on memory.
    static constexpr std::size_t KeptTexts = 24;
    static constexpr std::size_t KeptBytes = 16u << 20;

    // The file holds text this process did not write (or held it, when noted just before a save).
    void NoteOutside(std::string_view text);
    // This process wrote the text to the file.
    void NoteSaved(std::string_view text);
    // Whether the copy holds one of this process's saves.
    bool Holds(std::string_view copy) const;
    // When copy is one of this process's saves, the text before it nearest current (the later
    // of equals); with no text before it known, the empty text. Nothing when the copy is no save
    // of ours.
    std::shared_ptr<const std::string> BaseFor(std::string_view copy,
                                               std::string_view current) const;

private:
    void note(std::string_view text, bool ours);

    struct Text {
        std::shared_ptr<const std::string> bytes;
        bool ours, outside;
    };
    std::deque<Text> m_texts;
    std::size_t m_bytes = 0;
};
