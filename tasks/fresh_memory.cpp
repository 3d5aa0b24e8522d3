// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/fresh_memory.h"

#ifdef __linux__
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

void PrepareForWriting([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#ifdef __linux__
    // Small buffers live in pages the allocator has touched already.
    constexpr std::size_t Worthwhile = 256 * 1024;
    if (size < Worthwhile)
        return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    // Linux before 5.14 refuses the advice; the pages then come one fault at a time as before.
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}
