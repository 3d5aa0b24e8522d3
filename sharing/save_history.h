// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/lineage.h"

#include <cstddef>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What this process knows of the list's past: the texts it loaded and its own saves, each with
// what it changed from the text before, and the saves the file has not yet been seen to carry on.
//
// A merge judges deletes against a base, so a wrong base deletes items their maker never saw.
// A base is certain only when the other text provably came from it: it is a save of ours whose
// own change (the items typed or deleted here) the other text carries, or the other text is it.
// A text merely known here before is no proof: another machine may have made its version from
// an older one. With no certain base, a merge keeps every item of both.
class SaveHistory {
public:
    // Who wrote a file that arrived, as far as its stamp tells: someone anywhere, someone on this
    // machine, or someone on this machine writing a list loaded here before anew (see Rewritten).
    enum class Writer { Anyone, Here, AnewHere };

    // Enough for the changes a sync engine can hold back, within a bound on memory.
    static constexpr std::size_t KeptTexts = 24;
    static constexpr std::size_t KeptBytes = 16u << 20;
    static constexpr std::size_t KeptPending = 32;

    // The file held the text, which this process did not write; modified: the file's time then.
    void NoteLoaded(std::string_view text, std::optional<long long> modified = std::nullopt);
    void NoteLoaded(std::string&& text, std::optional<long long> modified = std::nullopt);
    // Whether the file, written at modified, is a text loaded here before, byte for byte, written
    // anew since (a new time: not an engine bringing that version back). Its writer had that
    // text, and may have had all that came after and taken it out, or never seen it: nothing
    // tells. What it lacks goes back once, and the second such delete holds.
    bool Rewritten(std::string_view file, std::optional<long long> modified) const;
    // This process wrote the text, a fold of copies and no save: it proves nothing of what
    // another writer had, yet a conflict copy of it was made here.
    void NoteWritten(std::string_view text);
    // This process wrote saved over the file's text over; typed is what the user changed, the
    // proof that a later text came from this one. Saves of pending ones put back are counted.
    void NoteSaved(std::string_view over, std::string_view saved, LineChange typed,
                   std::optional<long long> overModified = std::nullopt);
    // Saved put this process's overwritten saves back into the file's text over, and typed
    // nothing.
    void NoteRestored(std::string_view over, std::string_view saved,
                      std::optional<long long> overModified = std::nullopt);

    // The lines of the text that were typed here lately and that file lacks, each followed by
    // CR LF; each line is let go as a pending save is, but TypedLetGoAfter after its first
    // put-back: a restarted machine under an engine that keeps the newest file may write a stale
    // version over it for a minute, and losing what was typed is worse than a delete made twice.
    // (The two are counted apart: a save's put-back may bring back lines typed in others.) A line
    // the file's proven base holds was had by its writer and taken out: it stays out. now: the
    // time, in seconds.
    // letGo: where given, gets the lines let go.
    std::string TypedLinesLacking(std::string_view text, std::string_view file,
                                  const std::string* fileBase, std::time_t now,
                                  std::unordered_set<std::string>* letGo = nullptr,
                                  Writer writer = Writer::Anyone);
    // The lines of the text, not typed here, that file lacks only because its writer never had
    // them (see LateArrivals), each followed by CR LF; those its proven base holds stay out, and
    // each is let go as a typed line is.
    std::string LateLinesLacking(std::string_view text, std::string_view file, std::time_t now,
                                 std::unordered_set<std::string>* letGo = nullptr,
                                 Writer writer = Writer::Anyone);
    // What the run of this process's saves that ended in this one was saved over: the deletes
    // between the two were made here. Nothing when that is not known.
    std::shared_ptr<const std::string> SavedOver(std::string_view save) const;
    // Whether file is a text of this process's that its own saves alone made from base: the
    // deletes between the two were made here.
    bool MadeHereFrom(std::string_view base, std::string_view file) const;
    // Whether the text is one of this process's saves.
    bool Holds(std::string_view text) const;
    // Whether a put-back merges the save in from what its run of saves was saved over, as a fold
    // of a copy of it does: it is the latest pending save, and the first pending began that run.
    bool PutBackMerges(std::string_view save) const;
    // Whether this process wrote the text when it folded copies. Equal bytes do not tell who
    // made a text: another machine's save may be the same.
    bool FromHere(std::string_view text) const;
    // The latest text that the other provably came from (see above), less the lines a stale
    // version known here since lacked, whose absence from the other proves no delete; nothing
    // when none is.
    std::shared_ptr<const std::string> CertainBase(std::string_view other) const;
    // The same from this process's saves alone: a text merely known here, such as a fold's list
    // just written, says nothing of what the other's writer had.
    std::shared_ptr<const std::string> ProvenBase(std::string_view other) const;
    // The file's text with this process's saves that it does not carry merged back in: a sync
    // engine or an editor wrote it without having seen them. Nothing when it carries them all;
    // saves the file carries are settled. A save put back PutBacks times, the first of them
    // LetGoAfter ago or longer, and still taken out is let go: the other side means it, and
    // insisting would never end. A sync engine that keeps the newest file can overwrite a save
    // many times within a few seconds while another machine saves, which is why time counts too.
    // Only a file that arrived is counted, not one a fold merges into.
    static constexpr int PutBacks = 3;
    static constexpr std::time_t LetGoAfter = 30;
    static constexpr std::time_t TypedLetGoAfter = 120;
    std::optional<std::string> PutBack(std::string_view file, std::time_t now, bool counted = true,
                                       Writer writer = Writer::Anyone);

private:
    // How often, and since when, something was put back.
    struct PutBackCount {
        int times = 0;
        std::time_t first = 0, last = 0;
        // A put-back answered a file written on this machine: a list written anew here gets no
        // other, and the second delete holds.
        bool here = false;
        bool Spent(std::time_t now, std::time_t after, Writer writer) const {
            if (writer == Writer::AnewHere)
                return here;
            return times >= PutBacks && now - first >= after;
        }
        void Count(std::time_t now, Writer writer) {
            if (times++ == 0)
                first = now;
            last = now;
            here = here || writer != Writer::Anyone;
        }
        // A put-back long after the last begins a new spell: whoever took the line out then had
        // carried it a while, and is a new writer to defend it from.
        void NewSpell(std::time_t now, std::time_t after) {
            if (times && now - last > after)
                *this = PutBackCount();
        }
    };
    struct Text {
        std::shared_ptr<const std::string> bytes;
        LineChange change;
        bool ours;
        // For a save: the text it was saved over, and how often it was put back.
        std::shared_ptr<const std::string> before;
        PutBackCount putBack;
        // Written by a fold here: see FromHere.
        bool here = false;
        // The file's time when it was loaded, where known.
        std::optional<long long> modified;
        // A put-back of this process's was made over it.
        bool answered = false;
    };
    void note(std::string text, LineChange change, bool ours, bool pending);
    LineCounts addedCounts(std::string_view other) const;
    std::shared_ptr<const std::string> latestCarried(std::string_view other,
                                                     const LineCounts& there, bool oursOnly) const;
    std::shared_ptr<const std::string> judged(const Text& base, std::string_view other) const;
    void trim();

    std::deque<Text> m_texts;
    std::size_t m_bytes = 0;
    // This process's saves the file has not been seen to carry, oldest first.
    std::deque<Text> m_pending;
    // The latest put-back of the pending saves, made since the last of them.
    std::shared_ptr<const std::string> m_restored;
    // The lines typed here lately, kept longer than the texts: a file that never had one lacks it
    // only because its writer never saw it.
    static constexpr std::size_t KeptTyped = 4096;
    std::deque<std::string> m_typedOrder;
    std::unordered_multiset<std::string> m_typed;
    std::unordered_map<std::string, PutBackCount> m_typedPutBack;
    // The same for lines that came from elsewhere, the oldest let go first past the bound.
    std::unordered_map<std::string, PutBackCount> m_latePutBack;
    std::deque<std::string> m_lateOrder;
};
