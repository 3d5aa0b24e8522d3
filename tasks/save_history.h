// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// What this process's recent saves of the list wrote, each with its origin: the last text the
// file held that came from elsewhere (a load, or the file as a merging save met it), which is
// where this process's changes since began. A sync engine's conflict copy that holds one of these
// saves can then be merged three ways with that origin, so that deletes on either side hold.
// Only a hash of each save is kept, so a long list costs a few bytes a save.
class SaveHistory {
public:
    // Sync engines keep about this many copies of one file.
    static constexpr std::size_t Kept = 16;

    // The file holds text this process did not write.
    void NoteOutside(std::string_view text);
    // This process wrote the text to the file.
    void NoteSaved(std::string_view text);
    // The origin of the save whose bytes these are, or nothing when they are no save of ours.
    std::shared_ptr<const std::string> OriginOf(std::string_view bytes) const;

private:
    struct Entry {
        std::size_t size;
        std::uint64_t hash;
        std::shared_ptr<const std::string> origin;
    };

    std::deque<Entry> m_saves;
    std::shared_ptr<const std::string> m_origin = std::make_shared<const std::string>();
};
