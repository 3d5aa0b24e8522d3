// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The texts the list file held as this process last knew them: each of its own saves, and each
// text that came from elsewhere (a load, or the file as a merging save met it). A sync engine's
// conflict copy that holds one of these saves is this process's version of a change another
// machine made at the same time; the text before it that is nearest the other machine's version
// is where the two parted, the base to merge them from so that deletes on either side hold. A copy
// another machine made parted from the text here nearest to it that was known before it was
// written. The last save is held until the file is seen to carry it on, so that an engine that
// overwrites it with another machine's file, making no copy, is caught.
class SaveHistory {
public:
    // Enough for the changes a sync engine can hold back, within a bound on memory.
    static constexpr std::size_t KeptTexts = 24;
    static constexpr std::size_t KeptBytes = 16u << 20;

    // The file holds text this process did not write (or held it, when noted just before a save,
    // or when a reload replaced it); when is when this process learnt of it.
    void NoteOutside(std::string_view text, std::time_t when = std::time(nullptr));
    // This process wrote the text to the file, over what was noted last.
    void NoteSaved(std::string_view text, std::time_t when = std::time(nullptr));
    // Whether the copy holds one of this process's saves.
    bool Holds(std::string_view copy) const;
    // When copy is one of this process's saves, the text before it nearest current (the later
    // of equals); with no text before it known, the empty text. Nothing when the copy is no save
    // of ours.
    std::shared_ptr<const std::string> BaseFor(std::string_view copy,
                                               std::string_view current) const;
    // For a copy this process did not save, written at written: the text nearest it among those
    // known here by then (the earlier of equals); with none, the empty text. A text learnt of only
    // later may hold items the copy's maker never saw, which as a base would read as its deletes.
    std::shared_ptr<const std::string> BaseForOther(std::string_view copy,
                                                    std::time_t written) const;

    // The last save and what the file held before it, while the file is not known to carry it on.
    struct Save {
        std::shared_ptr<const std::string> before, saved;
    };
    // When the file's text neither holds the last save nor comes from it: that save, whose
    // changes the file lost. Not when the file is again what the last restore was saved over:
    // the other side has taken the change out on purpose, and insisting would never end.
    std::optional<Save> OverwrittenBy(std::string_view file) const;
    // The save's changes were merged back into file, and the result saved.
    void NoteRestored(std::string_view file, std::string_view saved);
    // The file has moved on from the last save: nothing is held for it any more.
    void Settle() {
        m_last = {};
        m_restoredOver.reset();
    }

private:
    void note(std::string_view text, bool ours, std::time_t when);

    struct Text {
        std::shared_ptr<const std::string> bytes;
        bool ours, outside;
        std::time_t noted;
    };
    std::deque<Text> m_texts;
    std::size_t m_bytes = 0;
    Save m_last;
    std::shared_ptr<const std::string> m_restoredOver;
};
