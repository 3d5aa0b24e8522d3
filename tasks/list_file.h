// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

// The list file named by a bare name, resolved against the current directory at each use. It is
// only ever handled whole: one read of all of it, one write of all of it, under the folder's lock
// so that copies of the program on one machine take turns.
class ListFile {
public:
    explicit ListFile(std::string name) : m_name(std::move(name)) {}

    // What a save wrote: the text it was given, or that text merged with changes the file had
    // taken since its base.
    struct Saved {
        std::string text;
        bool merged = false;
        // The file's text as the save found it, when another writer had changed it since the base.
        std::optional<std::string> found;
    };

    // All of the file's bytes; raises EFOpenError or EReadError. A file missing for a moment, as
    // sync services replace it by delete and rename, is waited for briefly: where this list saw it
    // last time, or its folder has just changed. A list never made is known missing at once.
    std::string Read() const;
    // The same, unless the file holds exactly the known bytes: then nothing, and no buffer of the
    // file's size is made, so an unchanged list is checked cheaply.
    std::optional<std::string> ReadIfChanged(std::string_view known) const;
    // How much longer another program that rewrites the file where it stands should be left to
    // it before the file is read (a read waits that long, up to a bound, on the calling thread);
    // nothing when it can be read now.
    std::optional<std::chrono::milliseconds> Unsettled() const;
    // When the file's bytes were written, and when the file was made here, in nanoseconds. A
    // sync engine makes the file, then gives it the time its writer wrote it, which came before:
    // only a file written where it was made was written after it was made.
    struct Stamp {
        long long modified = 0;
        std::optional<long long> born;
    };
    // The stamp of the file the last read took its bytes from (a save's too, of the file it found
    // changed), taken on the open file itself.
    const std::optional<Stamp>& LastStamp() const { return m_stamp; }
    // Replaces the file with the text, so that every reader meets either the old or the new list
    // whole; raises EFCreateError or EWriteError and then leaves the old file as it was.
    void SaveText(const std::string& text) const;
    // Saves a copy's list that was made from base (what the copy last loaded or saved). When the
    // file holds something else by now, another copy or a sync service changed it, and the three
    // are merged so that neither side's changes are lost.
    Saved SaveMerged(std::string_view base, std::string text) const;
    // Saves what make gives for the file's text as it stands, read under the lock (nullptr when it
    // is missing or cannot be read): for callers that decide the whole merge themselves. found is
    // the text make was given. A text equal to it is written again only when asked to be.
    using Maker = std::function<std::string(const std::string* current)>;
    Saved SaveFrom(const Maker& make, bool evenIfSame = false) const;

    // Begins the named list's first read on a thread of its own, so that the bytes are in memory
    // by the time the next Read or ReadIfChanged of that name asks for them; that read takes them
    // when the file it opens is the one read ahead, unchanged since.
    static void ReadAhead(std::string name);

    // The file that reads open and saves replace: the list's own name, or where its symbolic links
    // lead while each leads to a file of the list's file name (a user's link to a list kept in a
    // synced folder). A link that leads to any other name is never read nor written through: it
    // is the target itself, refused by reads, and a save puts the list in its place.
    std::string Target() const;
    // Clears what killed saves left beside the list.
    void RemoveStaleTemporaries() const;

private:
    std::optional<std::string> read(const std::string_view* known) const;
    Saved save(const std::string_view* base, std::string text, const Maker* make = nullptr,
               bool evenIfSame = false) const;
    void replace(const std::string& target, const std::string& text, int mode, bool flush) const;
    [[noreturn]] void raiseCreate(int error) const;
    [[noreturn]] void raiseOpen(int error) const;

    std::string m_name;
    mutable std::optional<Stamp> m_stamp;
    // Whether the file stood there at the last open or save, so that its absence now is a swap.
    mutable bool m_seen = false;
};
