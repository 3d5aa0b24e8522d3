// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/history_record.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

std::filesystem::path onlyRecord(const std::string& folder) {
    std::filesystem::directory_iterator entries(folder);
    return entries->path();
}

// Every byte comes back; what could make another list's proof pass for this one's does not.
TEST(HistoryRecordTest, ReadsBackOnlyWhatItWroteForThisList) {
    TempDir dir;
    const std::string folder = (dir.path() / "state").string();
    const std::string history("texts\0\r\n\xff 12 done", 17);
    HistoryRecord record(folder, "wistrel.txt");
    ASSERT_TRUE(record.Write(history));
    EXPECT_EQ(record.Read(), history);
    EXPECT_EQ(HistoryRecord(folder, "./wistrel.txt").Read(), history);
    EXPECT_EQ(HistoryRecord(folder, "other.txt").Read(), std::nullopt);
    EXPECT_EQ(HistoryRecord("", "wistrel.txt").Read(), std::nullopt);
    EXPECT_FALSE(HistoryRecord("", "wistrel.txt").Write(history));

    const std::filesystem::path path = onlyRecord(folder);
    const std::string whole = TempDir::read(path.string());
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"a byte of the history changed",
         [&] {
             std::string bytes = whole;
             bytes[whole.rfind("done")] = 'D';
             return bytes;
         }()},
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"empty", ""},
        {"another program's", "other program 1\n" + whole.substr(whole.find('\n') + 1)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        TempDir::write(path.string(), c.bytes);
        EXPECT_EQ(record.Read(), std::nullopt);
    }
}

#ifndef _WIN32
TEST(HistoryRecordTest, IsKeptFromOthersAndNeverReadThroughALink) {
    TempDir dir;
    const std::string folder = (dir.path() / "state").string();
    HistoryRecord record(folder, "wistrel.txt");
    ASSERT_TRUE(record.Write("history"));
    const std::filesystem::path path = onlyRecord(folder);
    struct stat status;
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Written again, the record stands alone: nothing left beside it.
    ASSERT_TRUE(record.Write("history 2"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    std::filesystem::rename(path, dir.path() / "elsewhere");
    std::filesystem::create_symlink(dir.path() / "elsewhere", path);
    EXPECT_EQ(record.Read(), std::nullopt);
}
#endif

TEST(HistoryRecordTest, TheFolderKeepsTheLatestRecordsWithinItsBound) {
    TempDir dir;
    const std::string folder = (dir.path() / "state").string();
    const auto name = [](std::size_t i) { return "list" + std::to_string(i) + ".txt"; };
    const std::size_t lists = HistoryRecord::MostRecords + 5;
    const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::set<std::filesystem::path> known;
    for (std::size_t i = 0; i < lists; ++i) {
        ASSERT_TRUE(HistoryRecord(folder, name(i)).Write("history"));
        // Each written a minute after the one before, so the first are the oldest.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (known.insert(entry.path()).second)
                std::filesystem::last_write_time(entry.path(), start + std::chrono::minutes(i));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}),
              static_cast<long>(HistoryRecord::MostRecords));
    EXPECT_FALSE(HistoryRecord(folder, name(0)).Read());
    EXPECT_TRUE(HistoryRecord(folder, name(5)).Read());
    EXPECT_TRUE(HistoryRecord(folder, name(lists - 1)).Read());
}

TEST(HistoryRecordTest, ABudgetIsAFewListsLongWithinTheRecordsBound) {
    EXPECT_EQ(HistoryRecord::Budget(0), 1u << 20);
    EXPECT_EQ(HistoryRecord::Budget(1u << 20), 4u << 20);
    EXPECT_LT(HistoryRecord::Budget(1u << 30), HistoryRecord::MostBytes);
}

} // namespace
