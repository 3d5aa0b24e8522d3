// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/string_list.h"

#include "tasks/exceptions.h"

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

std::string_view StringList::Get(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EStringListError(
            FormatText("List index out of bounds (%d)", {std::to_string(index)}));
    return View(index);
}

int32_t StringList::Add(std::string_view item) {
    const int32_t index = Count();
    Insert(index, item);
    return index;
}

void StringList::RaiseNoRoom() {
    throw EOutOfResources("Unable to insert a line");
}

void StringList::CheckRoom(std::string_view item) const {
    if (Count() >= m_capacity || item.size() > MaxListBytes)
        RaiseNoRoom();
}

void StringList::Insert(int32_t index, std::string_view item) {
    const std::less<const char*> before;
    if (!before(item.data(), m_bytes.data()) &&
        before(item.data(), m_bytes.data() + m_bytes.size())) {
        // The block may move as it grows: an item read from this list is copied first.
        const std::string copy(item);
        Insert(index, copy);
        return;
    }
    CheckRoom(item);
    if (m_bytes.size() + item.size() > MaxListBytes) {
        compact();
        if (m_bytes.size() + item.size() > MaxListBytes)
            RaiseNoRoom();
    }
    if (index < 0 || index > Count())
        index = Count();
    const std::size_t size = m_bytes.size();
    try {
        m_spans.reserve(m_spans.size() + 1);
        m_bytes.append(item);
        m_spans.insert(m_spans.begin() + index, LineSpan{static_cast<std::uint32_t>(size),
                                                         static_cast<std::uint32_t>(item.size())});
    } catch (const std::bad_alloc&) {
        m_bytes.resize(size);
        RaiseNoRoom();
    } catch (const std::length_error&) {
        m_bytes.resize(size);
        RaiseNoRoom();
    }
    m_pristine = false;
}

void StringList::Delete(int32_t index) {
    if (index < 0 || index >= Count())
        return;
    const LineSpan& span = m_spans[static_cast<std::size_t>(index)];
    if (span.offset >= m_baseSize)
        m_unused += span.length;
    m_spans.erase(m_spans.begin() + index);
    m_pristine = false;
    compactIfWasteful();
}

void StringList::Move(int32_t from, int32_t to) {
    if (from == to)
        return;
    Get(from);
    // The item keeps its bytes; only its place in the order changes.
    const LineSpan span = m_spans[static_cast<std::size_t>(from)];
    m_spans.erase(m_spans.begin() + from);
    if (to < 0 || to > Count())
        to = Count();
    m_spans.insert(m_spans.begin() + to, span);
    m_pristine = false;
}

bool StringList::Load(std::string bytes) {
    bool refused = false;
    std::vector<LineSpan> spans;
    try {
        spans =
            SplitSpansWithin(bytes, MaxListBytes, static_cast<std::size_t>(m_capacity), refused);
    } catch (const std::bad_alloc&) {
        RaiseNoRoom();
    }
    m_bytes = std::move(bytes);
    m_spans = std::move(spans);
    m_unused = 0;
    m_baseSize = m_bytes.size();
    m_hasBase = true;
    m_pristine = !refused;
    return refused;
}

void StringList::Adopt(std::string text) {
    if (text.size() > MaxListBytes) {
        // Too large to hold as one block: later saves go without a merge.
        m_hasBase = false;
        m_baseSize = 0;
        m_pristine = false;
        return;
    }
    std::uint32_t offset = 0;
    for (LineSpan& span : m_spans) {
        span.offset = offset;
        offset += span.length + 2;
    }
    m_bytes = std::move(text);
    m_unused = 0;
    m_baseSize = m_bytes.size();
    m_hasBase = true;
    m_pristine = true;
}

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const LineSpan& span : m_spans)
        size += span.length + 2;
    std::string text;
    text.resize(size);
    char* out = text.data();
    for (const LineSpan& span : m_spans) {
        std::memcpy(out, m_bytes.data() + span.offset, span.length);
        out += span.length;
        *out++ = '\r';
        *out++ = '\n';
    }
    return text;
}

std::vector<std::string> StringList::ToVector() const {
    std::vector<std::string> items;
    items.reserve(m_spans.size());
    for (int32_t i = 0; i < Count(); ++i)
        items.emplace_back(View(i));
    return items;
}

void StringList::compactIfWasteful() {
    // Deleted items leave their bytes behind; once they are most of the block, it is rebuilt.
    if (m_unused >= 65536 && m_unused >= m_bytes.size() / 2)
        compact();
}

void StringList::compact() {
    // The base stays whole at the start: a later save merges against it.
    std::string bytes(m_bytes, 0, m_baseSize);
    bytes.reserve(m_bytes.size() - m_unused);
    for (LineSpan& span : m_spans) {
        if (span.offset < m_baseSize)
            continue;
        const auto offset = static_cast<std::uint32_t>(bytes.size());
        bytes.append(m_bytes, span.offset, span.length);
        span.offset = offset;
    }
    m_bytes = std::move(bytes);
    m_unused = 0;
}
