// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/save_history.h"

#include "sharing/late_arrivals.h"
#include "sharing/side_merge.h"
#include "tasks/line_lengths.h"
#include "tasks/list_format.h"

#include <algorithm>

void SaveHistory::NoteLoaded(std::string_view text, std::optional<long long> modified) {
    if (m_texts.empty() || *m_texts.back().bytes != text)
        NoteLoaded(std::string(text), modified);
}

void SaveHistory::NoteLoaded(std::string&& text, std::optional<long long> modified) {
    if (!m_texts.empty() && *m_texts.back().bytes == text)
        return;
    // What changed from the last text known here came from elsewhere: another text carrying it
    // on may have it from the same place, without ever having had this one.
    note(std::move(text), LineChange(), false, false);
    m_texts.back().modified = modified;
}

bool SaveHistory::Rewritten(std::string_view file, std::optional<long long> modified) const {
    if (!modified || Holds(file))
        return false;
    const auto same = [&](const std::shared_ptr<const std::string>& bytes) {
        return bytes && bytes->size() == file.size() && *bytes == file;
    };
    bool answered = std::any_of(m_pending.begin(), m_pending.end(),
                                [&](const Text& save) { return same(save.before); });
    bool loaded = false;
    for (const Text& known : m_texts) {
        if (!same(known.bytes))
            continue;
        // The same version again, or one whose time is not known here, proves no new writer.
        if (known.ours || !known.modified || *known.modified == *modified)
            return false;
        loaded = true;
        answered = answered || known.answered;
    }
    return loaded && answered;
}

void SaveHistory::NoteWritten(std::string_view text) {
    NoteLoaded(text);
    m_texts.back().here = true;
}

void SaveHistory::NoteSaved(std::string_view over, std::string_view saved, LineChange typed,
                            std::optional<long long> overModified) {
    if (m_texts.empty() || *m_texts.back().bytes != over)
        NoteLoaded(over, overModified);
    if (over == saved)
        return;
    // The new save holds what the rows held, the put-back's lines among them.
    m_restored.reset();
    // A line typed here and then taken out here is no longer this process's to put back.
    typed.ForEachRemoved([&](const std::string& line) {
        const auto found = m_typed.find(line);
        if (found == m_typed.end())
            return;
        m_typed.erase(found);
        m_typedOrder.erase(std::find(m_typedOrder.begin(), m_typedOrder.end(), line));
        if (!m_typed.count(line))
            m_typedPutBack.erase(line);
    });
    typed.ForEachAdded([&](const std::string& line) {
        m_typed.insert(line);
        m_typedOrder.push_back(line);
        if (m_typedOrder.size() > KeptTyped) {
            const std::string& oldest = m_typedOrder.front();
            if (const auto found = m_typed.find(oldest); found != m_typed.end())
                m_typed.erase(found);
            if (!m_typed.count(oldest))
                m_typedPutBack.erase(oldest);
            m_typedOrder.pop_front();
        }
    });
    note(std::string(saved), std::move(typed), true, true);
}

void SaveHistory::NoteRestored(std::string_view over, std::string_view saved,
                               std::optional<long long> overModified) {
    if (m_texts.empty() || *m_texts.back().bytes != over)
        NoteLoaded(over, overModified);
    m_texts.back().answered = true;
    // The items put back were typed earlier, and their saves prove themselves.
    note(std::string(saved), LineChange(), true, false);
    if (!m_pending.empty())
        m_restored = m_texts.back().bytes;
}

void SaveHistory::note(std::string text, LineChange change, bool ours, bool pending) {
    const std::size_t size = text.size();
    std::shared_ptr<const std::string> bytes = std::make_shared<const std::string>(std::move(text));
    std::shared_ptr<const std::string> before = m_texts.empty() ? nullptr : m_texts.back().bytes;
    if (pending) {
        m_pending.push_back({bytes, change, true, before, {}, false, std::nullopt, false});
        if (m_pending.size() > KeptPending)
            m_pending.pop_front();
    }
    m_texts.push_back({std::move(bytes),
                       std::move(change),
                       ours,
                       ours ? before : nullptr,
                       {},
                       false,
                       std::nullopt,
                       false});
    m_bytes += size;
    trim();
}

void SaveHistory::trim() {
    while (m_texts.size() > KeptTexts || (m_bytes > KeptBytes && m_texts.size() > 1)) {
        m_bytes -= m_texts.front().bytes->size();
        m_texts.pop_front();
    }
}

std::string SaveHistory::TypedLinesLacking(std::string_view text, std::string_view file,
                                           const std::string* fileBase, std::time_t now,
                                           std::unordered_set<std::string>* letGo, Writer writer) {
    std::string typed;
    if (m_typed.empty())
        return typed;
    std::unordered_set<std::string_view> there;
    // A line another writer's file carries (not a list this process wrote, as a fold's) reached
    // the others: should a later file lack it, that is a new overwrite, and the count of put-backs
    // starts again.
    const bool fromElsewhere = !Holds(file) && !FromHere(file);
    for (const LineSpan& span : SplitSpans(file)) {
        const std::string_view line = file.substr(span.offset, span.length);
        there.insert(line);
        if (fromElsewhere && !m_typedPutBack.empty())
            if (const auto counted = m_typedPutBack.find(std::string(line));
                counted != m_typedPutBack.end())
                m_typedPutBack.erase(counted);
    }
    if (fileBase)
        for (const LineSpan& span : SplitSpans(*fileBase))
            there.insert(std::string_view(*fileBase).substr(span.offset, span.length));
    for (const LineSpan& span : SplitSpans(text)) {
        const std::string_view line = text.substr(span.offset, span.length);
        if (there.count(line))
            continue;
        const std::string key(line);
        if (!m_typed.count(key))
            continue;
        PutBackCount& count = m_typedPutBack[key];
        if (count.Spent(now, TypedLetGoAfter, writer)) {
            if (letGo)
                letGo->insert(key);
            continue;
        }
        count.Count(now, writer);
        typed.append(line);
        typed.append("\r\n");
    }
    return typed;
}

std::string SaveHistory::LateLinesLacking(std::string_view text, std::string_view file,
                                          std::time_t now, std::unordered_set<std::string>* letGo,
                                          Writer writer) {
    // The texts up to the rows' own: a fold's list, noted before the rows take it, came after
    // them, and what it took out did not come in after them.
    std::size_t upTo = m_texts.size();
    while (upTo > 0 && *m_texts[upTo - 1].bytes != text)
        --upTo;
    std::vector<std::string_view> texts;
    texts.reserve(m_texts.size() + 1);
    for (std::size_t k = 0; k < (upTo ? upTo : m_texts.size()); ++k)
        texts.emplace_back(*m_texts[k].bytes);
    if (!upTo)
        texts.push_back(text);
    const std::vector<std::string_view> late = LateArrivals::Of(texts, file);
    // A line typed here is put back as typed.
    std::vector<std::string_view> wanted;
    for (const std::string_view line : late)
        if (!m_typed.count(std::string(line)))
            wanted.push_back(line);
    if (wanted.empty())
        return std::string();
    // A line the file's proven base holds was had by its writer and taken out: it stays out.
    std::unordered_set<std::string_view> had;
    const std::shared_ptr<const std::string> base = ProvenBase(file);
    if (base) {
        LineLengths lengths;
        for (const std::string_view line : wanted)
            lengths.Add(line);
        lengths.ForEachIn(*base, [&](std::string_view line) { had.insert(line); });
    }
    std::string back;
    for (const std::string_view line : wanted) {
        if (had.count(line))
            continue;
        auto [counted, added] = m_latePutBack.try_emplace(std::string(line));
        if (added) {
            m_lateOrder.push_back(counted->first);
            if (m_lateOrder.size() > KeptTyped) {
                m_latePutBack.erase(m_lateOrder.front());
                m_lateOrder.pop_front();
            }
        }
        PutBackCount& count = counted->second;
        count.NewSpell(now, TypedLetGoAfter);
        if (count.Spent(now, TypedLetGoAfter, writer)) {
            if (letGo)
                letGo->emplace(line);
            continue;
        }
        count.Count(now, writer);
        back.append(line);
        back.append("\r\n");
    }
    return back;
}

std::shared_ptr<const std::string> SaveHistory::SavedOver(std::string_view save) const {
    // The run of this process's own saves that ended in it began from what the file held then.
    for (std::size_t k = m_texts.size(); k > 0; --k) {
        if (!m_texts[k - 1].ours || *m_texts[k - 1].bytes != save)
            continue;
        std::size_t first = k - 1;
        while (first > 0 && m_texts[first - 1].ours)
            --first;
        return m_texts[first].before;
    }
    return nullptr;
}

bool SaveHistory::MadeHereFrom(std::string_view base, std::string_view file) const {
    std::size_t k = m_texts.size();
    while (k > 0 && *m_texts[k - 1].bytes != file)
        --k;
    for (; k > 0; --k) {
        const Text& text = m_texts[k - 1];
        if (*text.bytes == base)
            return true;
        if (!text.ours)
            return false;
        if (k == 1)
            return text.before && *text.before == base;
    }
    return false;
}

bool SaveHistory::Holds(std::string_view text) const {
    return std::any_of(m_texts.begin(), m_texts.end(),
                       [&](const Text& known) { return known.ours && *known.bytes == text; }) ||
           std::any_of(m_pending.begin(), m_pending.end(),
                       [&](const Text& save) { return *save.bytes == text; });
}

bool SaveHistory::PutBackMerges(std::string_view save) const {
    if (m_pending.empty() || *m_pending.back().bytes != save || !m_pending.front().before)
        return false;
    const std::shared_ptr<const std::string> over = SavedOver(save);
    return over && *over == *m_pending.front().before;
}

bool SaveHistory::FromHere(std::string_view text) const {
    return std::any_of(m_texts.begin(), m_texts.end(),
                       [&](const Text& known) { return known.here && *known.bytes == text; });
}

std::shared_ptr<const std::string> SaveHistory::CertainBase(std::string_view other) const {
    return latestCarried(other, addedCounts(other), false);
}

std::shared_ptr<const std::string> SaveHistory::ProvenBase(std::string_view other) const {
    return latestCarried(other, addedCounts(other), true);
}

LineCounts SaveHistory::addedCounts(std::string_view other) const {
    LineCounts there;
    for (const Text& text : m_texts)
        text.change.Wanted(there);
    for (const Text& save : m_pending)
        save.change.Wanted(there);
    if (!there.empty())
        CountLines(other, there);
    return there;
}

std::shared_ptr<const std::string>
SaveHistory::latestCarried(std::string_view other, const LineCounts& there, bool oursOnly) const {
    for (auto text = m_texts.rbegin(); text != m_texts.rend(); ++text) {
        if ((text->ours || !oursOnly) && (*text->bytes == other || text->change.CarriedIn(there)))
            return judged(*text, other);
    }
    // A pending save the history has dropped by now still proves itself.
    for (auto save = m_pending.rbegin(); save != m_pending.rend(); ++save) {
        if (*save->bytes == other || save->change.CarriedIn(there))
            return judged(*save, other);
    }
    return nullptr;
}

std::shared_ptr<const std::string> SaveHistory::judged(const Text& base,
                                                       std::string_view other) const {
    // The other text came from base, or from a text known here since. A line base held and a
    // later text from elsewhere lacked without having base, such as a stale version an engine
    // wrote over the file, may be missing from the other for that reason alone: only the lines
    // no such text lacked were taken out by the other's writer.
    if (*base.bytes == other)
        return base.bytes;
    std::size_t from = 0;
    for (std::size_t k = m_texts.size(); k > 0; --k)
        if (m_texts[k - 1].bytes == base.bytes) {
            from = k;
            break;
        }
    std::vector<std::size_t> unproven;
    for (std::size_t k = from; k < m_texts.size(); ++k)
        if (const Text& later = m_texts[k];
            !later.ours && *later.bytes != other && !base.change.CarriedBy(*later.bytes))
            unproven.push_back(k);
    if (unproven.empty())
        return base.bytes;
    // Lines the two hold alike at either end count the same in both: only the middles can show
    // a line the other lacks, and a list is mostly left as it was.
    const std::string_view baseText(*base.bytes);
    const SharedEnds ends = SharedEndsOf({baseText, other});
    const std::string_view baseMiddle = ends.Middle(baseText), otherMiddle = ends.Middle(other);
    struct Count {
        long base = 0, other = 0, seen = 0;
    };
    std::unordered_map<std::string_view, Count> counts;
    for (const LineSpan& span : SplitSpans(baseMiddle))
        ++counts[baseMiddle.substr(span.offset, span.length)].base;
    for (const LineSpan& span : SplitSpans(otherMiddle))
        if (const auto found = counts.find(otherMiddle.substr(span.offset, span.length));
            found != counts.end())
            ++found->second.other;
    std::erase_if(counts,
                  [](const auto& entry) { return entry.second.other >= entry.second.base; });
    if (counts.empty())
        return base.bytes;
    // Only lines as long as one of the few the other lacks are looked up in the long texts.
    LineLengths lengths;
    for (const auto& entry : counts)
        lengths.Add(entry.first);
    const auto countIn = [&](std::string_view text, long Count::*into) {
        lengths.ForEachIn(text, [&](std::string_view line) {
            if (const auto found = counts.find(line); found != counts.end())
                ++(found->second.*into);
        });
    };
    for (auto& entry : counts)
        entry.second.base = 0;
    countIn(baseText, &Count::base);
    std::unordered_set<std::string_view> doubtful;
    for (const std::size_t k : unproven) {
        if (doubtful.size() == counts.size())
            break;
        for (auto& entry : counts)
            entry.second.seen = 0;
        countIn(*m_texts[k].bytes, &Count::seen);
        for (const auto& [line, count] : counts)
            if (count.seen < count.base)
                doubtful.insert(line);
    }
    if (doubtful.empty())
        return base.bytes;
    return std::make_shared<const std::string>(WithoutLines(baseText, doubtful));
}

std::optional<std::string> SaveHistory::PutBack(std::string_view file, std::time_t now,
                                                bool counted, Writer writer) {
    // With no save pending there is nothing to put back: the file is not read for proofs.
    if (m_pending.empty())
        return std::nullopt;
    // The latest save the file provably carries on is where the file's writer and this process
    // parted; those before it are settled.
    const LineCounts there = addedCounts(file);
    std::size_t carried = m_pending.size();
    while (carried > 0 && !(*m_pending[carried - 1].bytes == file ||
                            m_pending[carried - 1].change.CarriedIn(there)))
        --carried;
    // The file still being this process's latest save proves nothing of the machines it goes to: a
    // sync engine may yet move it aside for another machine's version, and its copy may be lost
    // under a name another machine gave its own. It stays pending; those before it are settled.
    if (carried == m_pending.size() && carried > 0 && *m_pending[carried - 1].bytes == file) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(carried - 1));
        return std::nullopt;
    }
    std::shared_ptr<const std::string> theirBase;
    if (carried > 0) {
        theirBase = judged(m_pending[carried - 1], file);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(carried));
    } else {
        theirBase = latestCarried(file, there, false);
    }
    // Saves put back often enough are let go, the oldest first: later ones hold their items too.
    while (!m_pending.empty() && m_pending.front().putBack.Spent(now, LetGoAfter, writer))
        m_pending.pop_front();
    // Moves and deletes alone lose no typed item: only a file back at what they were saved over
    // is told to have lost them.
    const bool typed = std::any_of(m_pending.begin(), m_pending.end(),
                                   [](const Text& save) { return save.change.Adds(); });
    // A file back at exactly that was written by a stale writer, or by one that put back what
    // they took out: the deletes go back once, and a put-back never answers a second.
    if (m_pending.empty() ||
        (!typed && m_pending.front().before &&
         (*m_pending.front().before != file || m_pending.front().putBack.times > 0))) {
        m_pending.clear();
        m_restored.reset();
        return std::nullopt;
    }
    // This process had every text its saves were made from, so its own deletes hold.
    const std::shared_ptr<const std::string>& ourBase = m_pending.front().before;
    // The latest put-back holds what the saves hold and what came with the file they were put
    // into: a writer who never saw the saves never saw that file's items by this way either.
    const std::string& ours = m_restored ? *m_restored : *m_pending.back().bytes;
    std::string merged = SideMerge::Merge(ourBase ? std::string_view(*ourBase) : std::string_view(),
                                          ours, theirBase.get(), file);
    if (SameLines(merged, file)) {
        m_pending.clear();
        m_restored.reset();
        return std::nullopt;
    }
    if (counted) {
        for (Text& save : m_pending)
            save.putBack.Count(now, writer);
        // A list written anew here gets no put-back once one answered a writer here, whichever way
        // what it lacks went back: the lines typed here that go back with the saves have had it.
        LineCounts back;
        for (const Text& save : m_pending)
            if (writer != Writer::Anyone)
                save.change.ForEachAdded([&](const std::string& line) {
                    if (m_typed.count(line))
                        back.emplace(line, 0);
                });
        if (!back.empty())
            CountLines(file, back);
        for (const auto& [line, there] : back)
            if (there == 0)
                m_typedPutBack[std::string(line)].here = true;
    }
    return merged;
}
