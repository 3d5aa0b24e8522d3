// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/list_format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The ordered items of the task list with the results of each operation at the edges: position
// -1, positions past the end and equal positions. It selects nothing and touches no file.
// Items live in one block of bytes, as a loaded file is split in place; a reload costs one scan.
class StringList {
public:
    static constexpr int32_t MaxCount = INT32_MAX;

    explicit StringList(int32_t capacity = MaxCount) : m_capacity(capacity) {}

    int32_t Count() const { return static_cast<int32_t>(m_spans.size()); }
    int32_t Capacity() const { return m_capacity; }
    // Raises EStringListError for a position that names no item.
    std::string_view Get(int32_t index) const;
    // Unchecked: for positions known to be valid.
    std::string_view View(int32_t index) const {
        const LineSpan& span = m_spans[static_cast<std::size_t>(index)];
        return {m_bytes.data() + span.offset, span.length};
    }
    // Raises EOutOfResources, leaving the list as it was, when it can take no more.
    int32_t Add(std::string_view item);
    // Raises EOutOfResources when the list could not take the item.
    void CheckRoom(std::string_view item) const;
    // The failure of a list that can take no more: EOutOfResources, "Unable to insert a line".
    [[noreturn]] static void RaiseNoRoom();
    // Inserts before the position; Count or -1 appends.
    void Insert(int32_t index, std::string_view item);
    // Does nothing for a position that names no item.
    void Delete(int32_t index);
    void Move(int32_t from, int32_t to);

    // True when the bytes are exactly those the items were last loaded from or saved as, with no
    // change since.
    bool LoadedFrom(std::string_view bytes) const { return m_pristine && bytes == m_bytes; }
    // True when the items are exactly the base, unchanged since the load or save.
    bool IsPristine() const { return m_pristine; }
    // Replaces every item with the lines of the bytes, up to the capacity; tells whether lines
    // were left out for lack of room.
    bool Load(std::string bytes);
    // Takes the text the items were just saved as, Text() at the time, for their block of bytes.
    void Adopt(std::string text);
    // The file's text as the items were last loaded from or saved as, the start of any later
    // change; HasBase is false until then.
    bool HasBase() const { return m_hasBase; }
    std::string_view Base() const { return {m_bytes.data(), m_baseSize}; }
    // The items, each followed by CR LF.
    std::string Text() const;
    std::vector<std::string> ToVector() const;

private:
    void compactIfWasteful();
    void compact();

    std::string m_bytes;
    std::vector<LineSpan> m_spans;
    std::size_t m_unused = 0;
    // The block starts with the base; changes only ever add bytes after it.
    std::size_t m_baseSize = 0;
    bool m_hasBase = false;
    bool m_pristine = false;
    int32_t m_capacity;
};
