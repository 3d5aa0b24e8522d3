// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/whole_file.h"

#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/fresh_memory.h"
#include "tasks/list_format.h"

#include <algorithm>
#include <cerrno>
#include <memory>

std::string ReadWhole(int fd, const struct stat& status) {
    std::string bytes;
    size_t used = 0;
    bytes.reserve(static_cast<size_t>(status.st_size) + 1);
    PrepareForWriting(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<size_t>(status.st_size) + 1);
    for (;;) {
        if (used == bytes.size()) {
            // A file that keeps growing while it is read is no list to take whole.
            if (used > MaxListBytes)
                throw EReadError("Stream read error");
            bytes.resize(std::min<size_t>(bytes.size() * 2, MaxListBytes + size_t{1}));
        }
        const ssize_t got =
            FileSystem::current().read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Stream read error");
        }
        if (got == 0)
            break;
        used += static_cast<size_t>(got);
    }
    bytes.resize(used);
    return bytes;
}

std::optional<std::string> ReadWholeIfChanged(int fd, const struct stat& status,
                                              std::string_view known) {
    if (static_cast<size_t>(status.st_size) != known.size())
        return ReadWhole(fd, status);
    constexpr size_t Block = 64 * 1024;
    const std::unique_ptr<char[]> block(new char[Block]);
    size_t same = 0;
    for (;;) {
        const ssize_t got = FileSystem::current().read(fd, block.get(), Block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Stream read error");
        }
        if (got == 0)
            return same == known.size() ? std::nullopt
                                        : std::optional<std::string>(known.substr(0, same));
        const std::string_view read(block.get(), static_cast<size_t>(got));
        if (known.substr(same, read.size()) != read) {
            // Changed: what matched so far is known, the rest is read whole.
            std::string bytes(known.substr(0, same));
            bytes.append(read);
            struct stat rest = status;
            rest.st_size = std::max<off_t>(0, status.st_size - static_cast<off_t>(bytes.size()));
            bytes.append(ReadWhole(fd, rest));
            return bytes;
        }
        same += read.size();
    }
}
