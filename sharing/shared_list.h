// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/conflict_folder.h"
#include "sharing/save_history.h"
#include "tasks/list_file.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Every decision about a list that other copies and machines share, in one place: what a save
// writes, what a reload shows, what goes back into a file that overwrote this process's saves,
// and how conflict copies are folded in. The caller keeps the rows and tells what they hold; this
// reads and writes the file and says what the rows show next.
//
// The promises, in order:
// 1. A typed item is never lost: a save merges with whatever the file took meanwhile, saves the
//    file lacks without its writer having seen them go back in, and so do items the rows show
//    that came after all the file provably had, wherever they were typed (see LateArrivals).
// 2. A delete holds where the text it is judged against is certain: this process's own saves, or
//    a text the other side provably came from (it carries the change of one of this process's
//    saves). Where none is, every item of both is kept, and a deleted item may come back.
// 3. Every list ends equal once the engines settle: two machines folding the same copy from the
//    same texts save the same bytes.
// A failure to save, a put-back's too, is raised as the list file raises it; the rows then keep
// what they show, which the saves noted here still hold.
class SharedList {
public:
    using Clock = std::function<std::time_t()>;

    explicit SharedList(std::string fileName, Clock clock = nullptr);

    // What the rows hold: the file's text they were last loaded from or saved as (none before
    // the first), and whether they still hold exactly that.
    struct Rows {
        std::optional<std::string_view> base;
        bool pristine = true;
    };

    // Writes the rows' text; returns what the rows show then: the text, or its merge with what
    // the file took meanwhile (merged).
    struct Saved {
        std::string text;
        bool merged = false;
    };
    Saved Save(const Rows& rows, std::string text);
    // The file's text for the rows, as the timed load reads it; nothing when the rows stay as they
    // are. Raises the load's failures, and the put-back's.
    std::optional<std::string> Load(const Rows& rows);
    // The same when the folder watch tells that the list changed: a file that cannot be read now,
    // or a put-back that cannot be saved, is left to the timed load to report, and nothing is
    // returned.
    std::optional<std::string> Changed(const Rows& rows);
    // After a load: another program was still rewriting the file where it stands, so the rows
    // stayed; look again this much later.
    std::optional<std::chrono::milliseconds> Settling() const { return m_settling; }

    // Folds a few of the conflict copies beside the list; what the rows show when any was folded,
    // and when to call again if some are left.
    struct Folded {
        std::optional<std::string> shown;
        std::optional<std::chrono::milliseconds> again;
    };
    // rows: what the rows hold, as for a load; a fold's list takes their place.
    Folded FoldCopies(const Rows& rows);

    // The rows were loaded from these bytes, or keep what they had.
    void Loaded(std::string_view bytes) { m_history.NoteLoaded(bytes); }

private:
    std::optional<std::string> arrived(const Rows& rows, std::string bytes);
    // Who wrote the file of these bytes, as its stamp tells.
    SaveHistory::Writer writerOf(std::string_view bytes,
                                 const std::optional<ListFile::Stamp>& stamp) const;
    static std::optional<long long> modified(const std::optional<ListFile::Stamp>& stamp) {
        return stamp ? std::optional<long long>(stamp->modified) : std::nullopt;
    }
    std::optional<std::string> typedBack(const Rows& rows, std::string_view bytes,
                                         SaveHistory::Writer writer);
    std::string lateBack(const Rows& rows, std::string_view bytes, std::string back,
                         SaveHistory::Writer writer);
    std::string restore(std::string bytes, std::string back,
                        std::optional<long long> modified = std::nullopt);
    std::time_t now() const { return m_clock ? m_clock() : std::time(nullptr); }

    ListFile m_file;
    Clock m_clock;
    SaveHistory m_history;
    ConflictFolder m_folder;
    std::optional<std::chrono::milliseconds> m_settling;
};
