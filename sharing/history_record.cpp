// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/history_record.h"

#include "sharing/record_fields.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view Heading = "wistrel history 1\n";
constexpr std::string_view Extension = ".history";

#ifdef _WIN32
constexpr int ReadFlags = O_RDONLY | O_BINARY;
constexpr int WriteFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
#else
constexpr int ReadFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr int WriteFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
#endif

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (const unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

std::string hex(std::uint64_t number) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
    return digits;
}

// The list's path with every link and "..", so each way of naming one list finds one record.
std::string realPath(const std::string& listPath) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(listPath, error);
    if (error)
        return {};
    const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    return error ? std::string() : real.string();
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::optional<std::string> readWhole(const std::string& path, std::size_t most) {
    Descriptor file(::open(path.c_str(), ReadFlags));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > most)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

} // namespace

std::string HistoryRecord::DefaultFolder() {
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    return local && *local ? std::string(local) + "\\Wistrel" : std::string();
#else
    // The base directory rules ignore a relative path.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/wistrel";
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/.local/state/wistrel" : std::string();
#endif
}

HistoryRecord::HistoryRecord(std::string folder, const std::string& listPath)
    : m_folder(std::move(folder)) {
    if (m_folder.empty())
        return;
    m_key = realPath(listPath);
    if (!m_key.empty())
        m_path = m_folder + "/" + hex(fnv1a(m_key)) + std::string(Extension);
}

std::size_t HistoryRecord::Budget(std::size_t listBytes) {
    // Enough for the few latest texts of a large list and for every kept text of a small one.
    constexpr std::size_t least = 1u << 20;
    const std::size_t most = MostBytes - (64u << 10);
    return std::min(most, std::max(least, listBytes <= most / 4 ? 4 * listBytes : most));
}

std::optional<std::string> HistoryRecord::Read() const {
    if (m_path.empty())
        return std::nullopt;
    const std::optional<std::string> bytes = readWhole(m_path, MostBytes + m_key.size() + 64);
    if (!bytes || !std::string_view(*bytes).starts_with(Heading))
        return std::nullopt;
    RecordFields in(std::string_view(*bytes).substr(Heading.size()));
    std::string_view key, history;
    std::uint64_t sum = 0;
    if (!in.Bytes(key) || key != m_key || !in.Bytes(history) || !in.Number(sum, UINT64_MAX) ||
        !in.AtEnd() || sum != fnv1a(history, fnv1a(key)))
        return std::nullopt;
    return std::string(history);
}

bool HistoryRecord::Write(std::string_view history) const {
    if (m_path.empty() || history.size() > MostBytes)
        return false;
    std::string bytes(Heading);
    RecordFields::PutBytes(bytes, m_key);
    RecordFields::PutBytes(bytes, history);
    RecordFields::PutNumber(bytes, fnv1a(history, fnv1a(m_key)));

    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
#ifndef _WIN32
    // Only this user reads what the list held.
    ::chmod(m_folder.c_str(), 0700);
#endif
    const std::string fresh = m_path + "." + std::to_string(::getpid()) + ".new";
    ::unlink(fresh.c_str());
    Descriptor file(::open(fresh.c_str(), WriteFlags, 0600));
    bool written = file.get() >= 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const auto put = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        done += written ? static_cast<std::size_t>(put) : 0;
    }
    // Not synced: a record a crash damaged reads as none, which loses no item.
    if (file.get() >= 0)
        written = file.close() && written;
    if (written)
        std::filesystem::rename(fresh, m_path, error);
    if (!written || error) {
        ::unlink(fresh.c_str());
        return false;
    }
    keepWithinTotal();
    return true;
}

void HistoryRecord::keepWithinTotal() const {
    // The records of lists not used for longest go first; each is only proof, never an item.
    struct Kept {
        std::filesystem::file_time_type written;
        std::uintmax_t size;
        std::filesystem::path path;
    };
    std::vector<Kept> records;
    std::error_code error;
    std::uintmax_t total = 0;
    for (std::filesystem::directory_iterator entry(m_folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() != Extension || !entry->is_regular_file(error))
            continue;
        Kept record{entry->last_write_time(error), entry->file_size(error), entry->path()};
        if (error)
            return;
        total += record.size;
        records.push_back(std::move(record));
        if (records.size() > 4 * MostRecords)
            break;
    }
    std::sort(records.begin(), records.end(),
              [](const Kept& a, const Kept& b) { return a.written < b.written; });
    std::size_t left = records.size();
    for (const Kept& record : records) {
        if (total <= MostTotalBytes && left <= MostRecords)
            break;
        if (record.path.string() == m_path || !std::filesystem::remove(record.path, error))
            continue;
        total -= record.size;
        --left;
    }
}
