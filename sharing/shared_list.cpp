// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/shared_list.h"

#include "sharing/side_merge.h"
#include "tasks/exceptions.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"

#include <unordered_set>

SharedList::SharedList(std::string fileName, Clock clock)
    : m_file(fileName), m_clock(std::move(clock)), m_folder(std::move(fileName)) {}

SharedList::Saved SharedList::Save(const Rows& rows, std::string text) {
    const std::string_view base = rows.base ? *rows.base : std::string_view();
    // What the user changed, before any merge: the proof that a later text came from this save.
    LineChange typed = LineChange::Between(base, text, true);
    std::optional<ListFile::Stamp> foundStamp;
    ListFile::Saved saved = m_file.SaveFrom(
        [&](const std::string* current) -> std::string {
            // A missing file is made again from the rows; an unchanged one takes them as they are.
            if (!current || (rows.base && *current == *rows.base))
                return text;
            std::string file = *current;
            foundStamp = m_file.LastStamp();
            if (std::optional<std::string> back =
                    m_history.PutBack(file, now(), true, writerOf(file, foundStamp)))
                file = std::move(*back);
            // The rows' deletes are judged against what they were loaded from or saved as; never
            // loaded, they have none, and every item of both stays.
            const std::shared_ptr<const std::string> theirBase = m_history.CertainBase(file);
            return SideMerge::Merge(base, text, theirBase.get(), file);
        },
        true);
    m_history.NoteSaved(saved.found ? *saved.found : std::string(base), saved.text,
                        std::move(typed), saved.found ? modified(foundStamp) : std::nullopt);
    const bool merged = saved.text != text;
    return {std::move(saved.text), merged};
}

std::optional<std::string> SharedList::Load(const Rows& rows) {
    m_settling.reset();
    // The rows stay while another program is still writing the file; the first load waits.
    if (rows.base && (m_settling = m_file.Unsettled()))
        return std::nullopt;
    if (!rows.base || !rows.pristine)
        return arrived(rows, m_file.Read());
    // The rows stay when the file still holds what they were loaded from.
    std::optional<std::string> bytes = m_file.ReadIfChanged(*rows.base);
    if (!bytes)
        return std::nullopt;
    return arrived(rows, std::move(*bytes));
}

std::optional<std::string> SharedList::Changed(const Rows& rows) {
    // A file that cannot be read now, or a put-back that cannot be saved, is left to the timed
    // load, which reports it: the folder watch calls at moments no handler of the user's caused.
    m_settling.reset();
    try {
        if (rows.base && (m_settling = m_file.Unsettled()))
            return std::nullopt;
        std::optional<std::string> bytes =
            rows.base ? m_file.ReadIfChanged(*rows.base) : m_file.Read();
        if (!bytes)
            return std::nullopt;
        return arrived(rows, std::move(*bytes));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

SaveHistory::Writer SharedList::writerOf(std::string_view bytes,
                                         const std::optional<ListFile::Stamp>& stamp) const {
    // A version an engine brings, made before it reached this machine, was written before its
    // file here was made (file systems stamp both with a clock of a few milliseconds, so a file
    // made and written at once has the two alike). Only a writer here can have had this
    // process's saves as surely as it: one made elsewhere anew may hold the same bytes by chance.
    // A time past this machine's clock is another machine's clock, running ahead.
    constexpr long long Second = 1000000000;
    if (!stamp || !stamp->born || stamp->modified < *stamp->born ||
        stamp->modified > (static_cast<long long>(now()) + 1) * Second)
        return SaveHistory::Writer::Anyone;
    return m_history.Rewritten(bytes, stamp->modified) ? SaveHistory::Writer::AnewHere
                                                       : SaveHistory::Writer::Here;
}

std::optional<std::string> SharedList::arrived(const Rows& rows, std::string bytes) {
    // The stamp of the file these bytes were read from.
    const std::optional<ListFile::Stamp> stamp = m_file.LastStamp();
    const SaveHistory::Writer writer = writerOf(bytes, stamp);
    std::optional<std::string> back = m_history.PutBack(bytes, now(), true, writer);
    if (back)
        back = lateBack(rows, bytes, std::move(*back), writer);
    else
        back = typedBack(rows, bytes, writer);
    if (!back) {
        m_history.NoteLoaded(bytes, modified(stamp));
        return bytes;
    }
    return restore(std::move(bytes), std::move(*back), modified(stamp));
}

std::optional<std::string> SharedList::typedBack(const Rows& rows, std::string_view bytes,
                                                 SaveHistory::Writer writer) {
    // Items typed here, or that came here after the file's writer last provably heard of the
    // list, go back in when the file lacks them: its writer never saw them.
    if (!rows.base || *rows.base == bytes)
        return std::nullopt;
    const std::shared_ptr<const std::string> theirBase = m_history.ProvenBase(bytes);
    std::unordered_set<std::string> letGo;
    const std::string back =
        m_history.TypedLinesLacking(*rows.base, bytes, theirBase.get(), now(), &letGo, writer) +
        m_history.LateLinesLacking(*rows.base, bytes, now(), &letGo, writer);
    if (back.empty())
        return std::nullopt;
    // A writer who never saw those proves no delete by lacking the rest either: every item of
    // the rows stays but what its proven base held, and what was put back often enough.
    std::string rowsKept;
    if (!letGo.empty())
        rowsKept = WithoutLines(*rows.base,
                                std::unordered_set<std::string_view>(letGo.begin(), letGo.end()));
    std::string kept = SideMerge::Merge(std::string_view(), letGo.empty() ? *rows.base : rowsKept,
                                        theirBase.get(), bytes);
    if (SameLines(kept, bytes))
        return std::nullopt;
    return kept;
}

std::string SharedList::lateBack(const Rows& rows, std::string_view bytes, std::string back,
                                 SaveHistory::Writer writer) {
    // The saves put back hold what was typed here; what came from elsewhere after the file's
    // writer last heard of the list goes back with them.
    if (!rows.base)
        return back;
    const std::string late = m_history.LateLinesLacking(*rows.base, bytes, now(), nullptr, writer);
    if (late.empty())
        return back;
    return SideMerge::Merge(std::string_view(), late, nullptr, back);
}

std::string SharedList::restore(std::string bytes, std::string back,
                                std::optional<long long> modified) {
    // The file was written by someone who never saw saves of this process's: they go back in,
    // merged with whatever came meanwhile, and the rows show that, or, should the save fail,
    // keep what they show, which the pending saves hold.
    ListFile::Saved saved = m_file.SaveMerged(bytes, std::move(back));
    // A file found changed under the lock is another version, whose time was not read.
    m_history.NoteRestored(saved.found ? *saved.found : bytes, saved.text,
                           saved.found && *saved.found != bytes ? std::nullopt : modified);
    return std::move(saved.text);
}

SharedList::Folded SharedList::FoldCopies(const Rows& rows) {
    ConflictFolder::Outcome outcome = m_folder.Fold(m_history, now());
    // The fold's list replaces the rows as a reload would, so what a reload puts back, it does.
    if (outcome.saved)
        if (std::optional<std::string> back =
                typedBack(rows, *outcome.saved, SaveHistory::Writer::Anyone))
            outcome.saved = restore(std::move(*outcome.saved), std::move(*back));
    return {std::move(outcome.saved), outcome.again};
}
