// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/list_format.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Walks the line ends in order and cuts the lines between them.
class Splitter {
public:
    explicit Splitter(std::vector<LineSpan>& spans) : m_spans(spans) {}

    // Takes the CR, LF or NUL at the position; false once the text has ended.
    bool take(const char* text, std::size_t at) {
        const char c = text[at];
        if (c == '\n' && at == m_skipLf) {
            m_start = at + 1;
            return true;
        }
        if (c == '\0')
            return false;
        m_spans.push_back(
            {static_cast<std::uint32_t>(m_start), static_cast<std::uint32_t>(at - m_start)});
        m_start = at + 1;
        // A CR may be followed by one LF that belongs to the same line end.
        m_skipLf = c == '\r' ? at + 1 : SIZE_MAX;
        return true;
    }
    void finish(std::size_t end) {
        if (m_start < end)
            m_spans.push_back(
                {static_cast<std::uint32_t>(m_start), static_cast<std::uint32_t>(end - m_start)});
    }

private:
    std::vector<LineSpan>& m_spans;
    std::size_t m_start = 0;
    std::size_t m_skipLf = SIZE_MAX;
};

bool isBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

#if defined(__SSE2__)
// A mask of the CR, LF and NUL bytes among the sixteen at the pointer.
unsigned breaksAt(const char* text) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i either = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                        _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(either, _mm_cmpeq_epi8(block, _mm_setzero_si128()))));
}
#endif

} // namespace

std::vector<LineSpan> SplitSpans(std::string_view bytes) {
    std::vector<LineSpan> spans;
    const char* const text = bytes.data();
    const std::size_t size = bytes.size();
    // Room for lines of everyday length; longer lists grow as usual.
    spans.reserve(size / 32 + 1);
    Splitter splitter(spans);
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= size; at += 16) {
        for (unsigned mask = breaksAt(text + at); mask != 0; mask &= mask - 1) {
            const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctz(mask));
            if (!splitter.take(text, hit)) {
                splitter.finish(hit);
                return spans;
            }
        }
    }
#endif
    for (; at < size; ++at)
        if (isBreak(text[at]) && !splitter.take(text, at)) {
            splitter.finish(at);
            return spans;
        }
    splitter.finish(size);
    return spans;
}

std::vector<LineSpan> SplitSpansWithin(std::string_view bytes, std::size_t maxBytes,
                                       std::size_t maxLines, bool& refused) {
    refused = false;
    if (bytes.size() > maxBytes) {
        bytes = bytes.substr(0, bytes.find_last_of("\r\n", maxBytes - 1) + 1);
        refused = true;
    }
    std::vector<LineSpan> spans = SplitSpans(bytes);
    if (spans.size() > maxLines) {
        spans.resize(maxLines);
        refused = true;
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

std::string WithoutLines(std::string_view bytes,
                         const std::unordered_set<std::string_view>& lines) {
    std::string kept;
    for (const LineSpan& span : SplitSpans(bytes)) {
        const std::string_view line = bytes.substr(span.offset, span.length);
        if (!lines.count(line)) {
            kept.append(line);
            kept.append("\r\n");
        }
    }
    return kept;
}
