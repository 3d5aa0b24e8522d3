// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure_of.h"
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/folder_lock.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/windows_links.h"
#include "temp_dir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <thread>

namespace {

const std::string Name = "list.txt";

// Windows' own text for a code, from its message table, as the reports must show it.
std::string windowsText(DWORD code) {
    char buffer[256];
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, code, 0, buffer, sizeof buffer, nullptr);
    while (length > 0 &&
           (static_cast<unsigned char>(buffer[length - 1]) <= 32 || buffer[length - 1] == '.'))
        --length;
    return std::string(buffer, length);
}

// Holds the file open with the given sharing for a while on another thread, as another program.
std::future<void> holdOpen(const std::string& name, DWORD share, std::chrono::milliseconds time) {
    std::promise<void> opened;
    std::future<void> isOpen = opened.get_future();
    auto held = std::async(std::launch::async, [=, opened = std::move(opened)]() mutable {
        const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, share, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        opened.set_value();
        std::this_thread::sleep_for(time);
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    });
    isOpen.wait();
    return held;
}

} // namespace

class ListFileWindowsTest : public testing::Test {
protected:
    TempDir dir;
    ListFile file{Name};
    std::string full(const std::string& name = Name) const { return (dir.path() / name).string(); }
};

TEST_F(ListFileWindowsTest, FailuresNameTheFullPathAndWindowsOwnText) {
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". " + windowsText(ERROR_FILE_NOT_FOUND));
    // The code Windows gave is kept, not only the nearest POSIX meaning.
    EXPECT_EQ(failureOf<EFOpenError>([&] { ListFile("nowhere\\list.txt").Read(); }),
              "Cannot open file \"" + full("nowhere\\list.txt") + "\". " +
                  windowsText(ERROR_PATH_NOT_FOUND));
    std::filesystem::create_directory(Name);
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". " + windowsText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(failureOf<EFCreateError>([&] { file.SaveText(JoinLines({"x"})); }),
              "Cannot create file \"" + full() + "\". " + windowsText(ERROR_ACCESS_DENIED));
}

TEST_F(ListFileWindowsTest, DevicesAreRefusedAsListsAndNothingIsWritten) {
    for (const char* device : {"NUL", "CON"}) {
        SCOPED_TRACE(device);
        EXPECT_NE(failureOf<EFOpenError>([&] { ListFile(device).Read(); }), "(no failure)");
        EXPECT_NE(failureOf<EFCreateError>([&] { ListFile(device).SaveText("x\r\n"); }),
                  "(no failure)");
    }
    EXPECT_EQ(dir.entries(), 0u);
}

TEST_F(ListFileWindowsTest, AReadOnlyFileFailsTheSaveAndStaysAsItWas) {
    TempDir::write(Name, "kept\r\n");
    ASSERT_TRUE(::SetFileAttributesA(Name.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(failureOf<EFCreateError>([&] { file.SaveText(JoinLines({"lost"})); }),
              "Cannot create file \"" + full() + "\". " + windowsText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(file.Read(), "kept\r\n");
    EXPECT_EQ(dir.entries(), 1u);
    ::SetFileAttributesA(Name.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ListFileWindowsTest, AFileHeldOpenForAMomentIsWaitedForByLoadAndSave) {
    TempDir::write(Name, "a\r\n");
    // Shared with no one, as a writer holds it: the load waits for it to be let go.
    auto writer = holdOpen(Name, 0, std::chrono::milliseconds(50));
    EXPECT_EQ(file.Read(), "a\r\n");
    writer.get();
    // Read by another program that shares reading only: the save's replace waits it out.
    auto reader = holdOpen(Name, FILE_SHARE_READ, std::chrono::milliseconds(200));
    file.SaveText(JoinLines({"b"}));
    reader.get();
    EXPECT_EQ(TempDir::read(Name), "b\r\n");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ListFileWindowsTest, TheFolderLockIsHeldByOneCopyAtATime) {
    auto lock = std::make_unique<FolderLock>(dir.path().string(), FolderLock::Exclusive);
    ASSERT_TRUE(lock->held());
    // The same folder spelled otherwise is the same lock; it is given up after its wait.
    const std::string other = dir.path().string() + "\\";
    auto waited = std::async(std::launch::async,
                             [&] { return FolderLock(other, FolderLock::Shared).held(); });
    EXPECT_FALSE(waited.get());
    lock.reset();
    EXPECT_TRUE(std::async(std::launch::async, [&] {
                    return FolderLock(other, FolderLock::Exclusive).held();
                }).get());
}

// A file named as rsync names what it writes is left while another program holds it open, even
// one that lets others delete it, however long it has lain untouched.
TEST_F(ListFileWindowsTest, ALeftoverAnotherProgramHoldsOpenStays) {
    TempDir::write(Name, "x\r\n");
    const std::string writing = "." + Name + ".xR4q9Z";
    TempDir::write(writing, "partial");
    std::filesystem::last_write_time(writing, std::filesystem::file_time_type::clock::now() -
                                                  std::chrono::hours(2));
    const HANDLE held = ::CreateFileA(writing.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    file.RemoveStaleTemporaries();
    // Not even marked for deletion once the holder lets go.
    ::CloseHandle(held);
    EXPECT_TRUE(std::filesystem::exists(writing));
    file.RemoveStaleTemporaries();
    EXPECT_FALSE(std::filesystem::exists(writing));
    EXPECT_EQ(dir.entries(), 1u);
}

// Conflict copies are aged from when they last changed here, as on Linux: a sync engine gives the
// copy it brings the other machine's write time, and a file keeps its creation time through
// rewrites in place.
TEST_F(ListFileWindowsTest, TheChangeTimeIsWhenTheFileLastChangedHere) {
    TempDir::write(Name, "x\r\n");
    const HANDLE handle = ::CreateFileA(Name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER dayAgo;
    dayAgo.LowPart = now.dwLowDateTime;
    dayAgo.HighPart = now.dwHighDateTime;
    dayAgo.QuadPart -= 24ULL * 3600 * 10000000;
    const FILETIME then{dayAgo.LowPart, dayAgo.HighPart};
    EXPECT_TRUE(::SetFileTime(handle, &then, nullptr, &then));
    ::CloseHandle(handle);

    FileHandle file(FileSystem::current().open(Name.c_str(), O_RDONLY, 0));
    ASSERT_TRUE(file.valid());
    struct stat status;
    ASSERT_EQ(FileSystem::current().fstat(file.get(), &status), 0);
    const time_t seconds = std::time(nullptr);
    EXPECT_LT(status.st_mtime, seconds - 3600);
    EXPECT_GE(status.st_ctime, seconds - 60);
    EXPECT_LE(status.st_ctime, seconds + 60);
}

// Links and junctions are refused like links on Linux; a cloud file's placeholder, as OneDrive,
// Dropbox and Nextcloud leave for a list or a conflict copy not fetched yet, is the file itself.
TEST(ReparseTagTest, OnlyTagsThatSendTheNameElsewhereAreLinks) {
    struct Tag {
        const char* what;
        unsigned long tag;
        bool link;
    };
    const Tag tags[] = {
        {"symbolic link", 0xA000000C, true},     {"junction", 0xA0000003, true},
        {"WSL's link", 0xA000001D, true},        {"cloud file", 0x9000001A, false},
        {"cloud file 1", 0x9000101A, false},     {"cloud file F", 0x9000F01A, false},
        {"OneDrive's own", 0x80000021, false},   {"deduplicated", 0x80000013, false},
        {"compressed (WOF)", 0x80000017, false}, {"app execution alias", 0x8000001B, false},
    };
    for (const Tag& t : tags)
        EXPECT_EQ(IsLinkReparseTag(t.tag), t.link) << t.what;
}
