// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/read_ahead.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

#ifndef _WIN32
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A change stamps the file's times from a clock that moves in ticks, of a few milliseconds or of up
// to two seconds as some file systems keep them, and a rewrite within the tick of the last change
// leaves the status as it was: a file changed so shortly before the read began may change again
// unseen, and its bytes are not kept.
bool settled(const struct stat& status, std::time_t began) {
    return status.st_ctim.tv_sec + 2 <= began;
}
#endif

struct Pending {
    std::string name;
    std::optional<std::string> bytes;
    struct stat status = {};
    // Joined at exit if no load ever came for the bytes.
    std::jthread thread;
};

// Set while a read-ahead waits to be taken: every later read finds it empty at the cost of one
// atomic load.
std::atomic<Pending*> pending{nullptr};

// The read-ahead waiting to be taken, if any, once its read has ended; none waits after this.
Pending* finish() {
    Pending* one = pending.exchange(nullptr);
    if (one)
        one->thread.join();
    return one;
}

} // namespace

void ReadAhead::Start([[maybe_unused]] std::string name, [[maybe_unused]] Reader read) {
#ifndef _WIN32
    static std::mutex starting;
    const std::lock_guard lock(starting);
    if (pending.load())
        return;
    static Pending one;
    one.name = std::move(name);
    one.bytes.reset();
    one.thread = std::jthread([read = std::move(read)] {
        try {
            const std::time_t began = std::time(nullptr);
            one.bytes = read(one.status);
            if (!settled(one.status, began))
                one.bytes.reset();
        } catch (...) {
            // Out of memory, say: the load reads the file itself and reports what fails.
        }
    });
    pending.store(&one);
#endif
}

std::optional<std::string> ReadAhead::Take([[maybe_unused]] const std::string& name,
                                           [[maybe_unused]] const struct stat& opened) {
    Pending* one = finish();
    if (!one)
        return std::nullopt;
    // Bytes not taken are not held for the rest of the run.
    std::optional<std::string> bytes;
    bytes.swap(one->bytes);
#ifndef _WIN32
    if (one->name == name && sameFile(one->status, opened))
        return bytes;
#endif
    return std::nullopt;
}

void ReadAhead::End() {
    if (Pending* one = finish())
        one->bytes.reset();
}
