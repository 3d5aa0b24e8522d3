#include "tasks/list_format.h"

#include <cstring>

std::vector<LineSpan> SplitSpans(std::string_view bytes) {
    if (bytes.empty())
        return {};
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());

    std::vector<LineSpan> spans;
    const char* const begin = bytes.data();
    const char* p = begin;
    const char* const end = p + bytes.size();
    // The next CR and LF are remembered until passed, so that a file using only one kind of line
    // end is still scanned once rather than once per line.
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    auto find = [&](char byte) {
        const void* hit = std::memchr(p, byte, end - p);
        return hit ? static_cast<const char*>(hit) : end;
    };
    while (p != end) {
        if (!nextCr || nextCr < p)
            nextCr = find('\r');
        if (!nextLf || nextLf < p)
            nextLf = find('\n');
        const char* stop = nextCr < nextLf ? nextCr : nextLf;
        spans.push_back({static_cast<std::size_t>(p - begin), static_cast<std::size_t>(stop - p)});
        p = stop;
        if (p != end && *p == '\r')
            ++p;
        if (p != end && *p == '\n')
            ++p;
    }
    return spans;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> items;
    for (const LineSpan& span : SplitSpans(bytes))
        items.emplace_back(bytes.substr(span.offset, span.length));
    return items;
}

std::string JoinLines(const std::vector<std::string>& items) {
    size_t size = 0;
    for (const auto& item : items)
        size += item.size() + 2;
    std::string text;
    text.resize(size);
    char* out = text.data();
    for (const auto& item : items) {
        std::memcpy(out, item.data(), item.size());
        out += item.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    return text;
}
