// SPDX-License-Identifier: GPL-3.0-or-later
// Reader and writer against a plain byte-by-byte reading of the same rules:
// save(load(bytes)) is the canonical form of the bytes, and load(save(items)) gives the items back.
// The merge of two copies' changes: an unchanged side gives the other side, and no item that a
// side added is ever dropped, nor one that a side deleted kept; with no base, no item of either
// side is dropped. The merge command and the fold of a conflict copy give that same merge.
#include "sharing/conflict_folder.h"
#include "sharing/merge_command.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/list_merge.h"
#include "tasks/string_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> referenceRead(const std::string& bytes) {
    std::vector<std::string> items;
    size_t i = 0;
    const size_t end = bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0');
    while (i < end) {
        std::string line;
        while (i < end && bytes[i] != '\r' && bytes[i] != '\n')
            line += bytes[i++];
        items.push_back(line);
        if (i < end && bytes[i] == '\r')
            ++i;
        if (i < end && bytes[i] == '\n')
            ++i;
    }
    return items;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Two copies change one list of distinct items, each as the bytes tell: delete, keep, or add a
// new item after it. The merge must keep exactly the items that were added or kept on both sides,
// once each. (Which items a reordering moved is a matter of reading; the unit tests hold moves.)
void checkMergeOfEdits(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const size_t count = data[0] % 40;
    std::vector<std::string> base;
    for (size_t i = 0; i < count; ++i)
        base.push_back("b" + std::to_string(i));
    std::map<std::string, int> expected;
    std::vector<bool> deleted(count);
    auto edit = [&](const char* side, size_t from) {
        std::vector<std::string> out;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t op = from + i < size ? data[from + i] % 4 : 1;
            const std::string added = std::string(side) + std::to_string(i);
            if (op == 0)
                deleted[i] = true;
            else
                out.push_back(base[i]);
            if (op >= 2) {
                out.push_back(added);
                expected[added] = 1;
            }
        }
        return JoinLines(out);
    };
    const std::string mine = edit("m", 1);
    const std::string theirs = edit("t", 1 + count);
    for (size_t i = 0; i < count; ++i)
        if (!deleted[i])
            expected[base[i]] = 1;
    std::map<std::string, int> got;
    for (const std::string& item : SplitLines(MergeLists(JoinLines(base), mine, theirs)))
        ++got[item];
    check(got == expected);
}

std::string canonical(const std::string& bytes) {
    return JoinLines(SplitLines(bytes));
}

// The merge command on files, and the fold of a copy this process saved from base, each against
// the merge itself.
void checkCommandAndFold(const std::string& base, const std::string& mine,
                         const std::string& theirs) {
    // Made once and removed when the fuzzer ends.
    static const struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("wistrel-fuzz-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } fuzzFolder;
    const std::filesystem::path& folder = fuzzFolder.path;
    const std::string merged = canonical(MergeLists(base, mine, theirs));
    const std::string list = (folder / "wistrel.txt").string();
    const std::string copy =
        (folder / "wistrel.sync-conflict-20261215-160344-ABCDEFG.txt").string();
    const std::string result = (folder / "result").string();
    ListFile(copy).SaveText(mine);
    ListFile(list).SaveText(theirs);
    ListFile((folder / "base").string()).SaveText(base);
    std::string error;
    check(MergeCommand::Run({(folder / "base").string(), copy, list, result}, error) == 0);
    check(ListFile(result).Read() == merged);

    if (mine == base)
        return;
    // The fold of a copy of this process's own save loses nothing the file holds but what that save
    // deleted, and at least what a reload would put back.
    const auto madeHere = [&](SaveHistory& history) {
        history.NoteLoaded(base);
        history.NoteSaved(base, mine, LineChange::Between(base, mine, true));
    };
    SaveHistory expected;
    madeHere(expected);
    const std::optional<std::string> back = expected.PutBack(theirs, std::time(nullptr));
    SaveHistory history;
    madeHere(history);
    ConflictFolder(list).Fold(history, std::time(nullptr));
    const auto counts = [](const std::string& text) {
        std::map<std::string, long> n;
        for (const std::string& item : SplitLines(text))
            ++n[item];
        return n;
    };
    std::map<std::string, long> folded = counts(ListFile(list).Read()), inBase = counts(base),
                                inMine = counts(mine);
    for (const auto& [item, n] : counts(back ? *back : theirs))
        check(folded[item] >= n - std::max(0L, inBase[item] - inMine[item]));
    check(!std::filesystem::exists(copy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = referenceRead(bytes);

    check(SplitLines(bytes) == expected);
    StringList list;
    list.Load(bytes);
    check(list.ToVector() == expected);
    check(list.Text() == JoinLines(expected));

    // Items without CR, LF or NUL come back as they were saved.
    std::vector<std::string> items;
    std::string item;
    for (char c : bytes) {
        if (c == '\x01') {
            items.push_back(item);
            item.clear();
        } else if (c != '\r' && c != '\n' && c != '\0') {
            item += c;
        }
    }
    items.push_back(item);
    check(SplitLines(JoinLines(items)) == items);

    // An unchanged side gives the other side's list, whatever the bytes hold.
    const size_t cut1 = bytes.find('\x02'), cut2 = bytes.find('\x02', cut1 + 1);
    if (cut2 != std::string::npos) {
        const std::string base = bytes.substr(0, cut1);
        const std::string mine = bytes.substr(cut1 + 1, cut2 - cut1 - 1);
        const std::string theirs = bytes.substr(cut2 + 1);
        check(MergeLists(base, mine, base) == JoinLines(SplitLines(mine)));
        check(MergeLists(base, base, theirs) == JoinLines(SplitLines(theirs)));
        std::map<std::string, long> inBase, inMerge;
        for (const std::string& item : SplitLines(base))
            ++inBase[item];
        for (const std::string& item : SplitLines(MergeLists(base, mine, theirs)))
            ++inMerge[item];
        for (const std::string* side : {&mine, &theirs}) {
            std::map<std::string, long> inSide;
            for (const std::string& item : SplitLines(*side))
                ++inSide[item];
            for (const auto& [item, n] : inSide)
                check(inMerge[item] >= n - inBase[item]);
        }
        const std::vector<std::string> both = SplitLines(MergeLists("", mine, theirs));
        const std::set<std::string> kept(both.begin(), both.end());
        for (const std::string* side : {&mine, &theirs})
            for (const std::string& item : SplitLines(*side))
                check(kept.count(item) == 1);
        checkCommandAndFold(base, mine, theirs);
    }
    checkMergeOfEdits(data, size);

    // Edits keep the text of every item, whatever the order of deletes, moves and inserts.
    for (size_t i = 0; i + 1 < size && i < 64 && list.Count() > 0; i += 2) {
        const int32_t at = static_cast<int32_t>(data[i] % list.Count());
        const int32_t to = static_cast<int32_t>(data[i + 1] % (list.Count() + 1)) - 1;
        std::vector<std::string> before = list.ToVector();
        list.Move(at, to);
        const std::string moved = before[static_cast<size_t>(at)];
        before.erase(before.begin() + at);
        before.insert(to < 0 ? before.end() : before.begin() + to, moved);
        check(list.ToVector() == before);
        if (data[i] & 1)
            list.Delete(at % list.Count());
        else
            list.Insert(at, "inserted");
    }
    return 0;
}
