// Reader and writer against a plain byte-by-byte reading of the same rules:
// save(load(bytes)) is the canonical form of the bytes, and load(save(items)) gives the items back.
#include "tasks/list_format.h"
#include "tasks/string_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>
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
