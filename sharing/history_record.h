// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What this machine knows of one list's past, kept where no sync engine carries it: a folder of
// the program's own in the user's state folder, one record per list, named after the list's real
// path and holding that path, so a record never speaks for another list. A record is written
// whole under a new name and renamed over the old, so a crash leaves the old one; one that is
// missing, damaged, another list's or too large reads as none, which costs only the proof it held.
// Two programs on one list and machine each write what they know; the last one's stands.
class HistoryRecord {
public:
    // Every record, and all of them together, stay within these.
    static constexpr std::size_t MostBytes = 16u << 20;
    static constexpr std::size_t MostTotalBytes = 256u << 20;
    static constexpr std::size_t MostRecords = 100;

    // $XDG_STATE_HOME/wistrel (by default ~/.local/state/wistrel), or %LOCALAPPDATA%\Wistrel;
    // empty when the environment names no such place.
    static std::string DefaultFolder();

    // The record of the list at listPath in folder; an empty folder keeps none.
    HistoryRecord(std::string folder, const std::string& listPath);

    // How many bytes of texts the record of a list of listBytes may keep.
    static std::size_t Budget(std::size_t listBytes);
    // The history the record holds, or nothing.
    std::optional<std::string> Read() const;
    // Replaces the record with the history; false when it could not (nothing else is done then).
    bool Write(std::string_view history) const;

private:
    void keepWithinTotal() const;

    std::string m_folder;
    std::string m_key;
    std::string m_path;
};
