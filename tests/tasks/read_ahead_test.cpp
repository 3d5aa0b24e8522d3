// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure_of.h"
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#ifndef _WIN32
#include <dlfcn.h>
#endif

// Windows reads no list ahead.
#ifndef _WIN32
namespace {

const std::string Name = "list.txt";

// Tells the read-ahead's thread from the test's own: the test picks the identity that each one's
// fstat reports, and fails calls of either.
class ReadAheadSeam : public FileSystem {
public:
    // Put in place of the file's device, inode, size and times, where set.
    std::optional<struct stat> aheadIdentity, hereIdentity;
    // The list's open or read on the read-ahead's thread fails with it, where set.
    int aheadOpenError = 0;
    int aheadReadError = 0;
    bool failReadHere = false;
    // Taken off the times that both threads see, as if the list had been written that long ago.
    std::time_t age = 0;
    // Where set, the list changed that many seconds before the read-ahead's fstat, as both see.
    std::optional<std::time_t> changedSecondsAgo;

    int open(const char* path, int flags, mode_t mode) override {
        // The folder's lock still opens the folder.
        if (ahead() && aheadOpenError != 0 && !(flags & O_DIRECTORY)) {
            m_done = true;
            return errno = aheadOpenError, -1;
        }
        return FileSystem::open(path, flags, mode);
    }
    int fstat(int fd, struct stat* status) override {
        const int result = FileSystem::fstat(fd, status);
        const std::optional<struct stat>& identity = ahead() ? aheadIdentity : hereIdentity;
        if (result == 0 && identity) {
            status->st_dev = identity->st_dev;
            status->st_ino = identity->st_ino;
            status->st_size = identity->st_size;
            status->st_mtim = identity->st_mtim;
            status->st_ctim = identity->st_ctim;
        }
        status->st_mtim.tv_sec -= age;
        status->st_ctim.tv_sec -= age;
        if (changedSecondsAgo) {
            if (ahead())
                m_changed = std::time(nullptr) - *changedSecondsAgo;
            status->st_ctim.tv_sec = m_changed;
        }
        return result;
    }
    ssize_t read(int fd, void* data, size_t size) override {
        if (!ahead()) {
            if (failReadHere)
                return errno = EIO, -1;
            return FileSystem::read(fd, data, size);
        }
        if (aheadReadError != 0) {
            m_done = true;
            return errno = aheadReadError, -1;
        }
        const ssize_t got = FileSystem::read(fd, data, size);
        if (got == 0)
            m_done = true;
        return got;
    }
    // Whether the read-ahead has read to the end or met its failure by now, waiting a while.
    bool waitForTheReadAhead() const {
        for (int i = 0; i < 1000 && !m_done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_done;
    }

private:
    bool ahead() const { return std::this_thread::get_id() != m_tester; }

    std::thread::id m_tester = std::this_thread::get_id();
    std::atomic<bool> m_done{false};
    std::time_t m_changed = 0;
};

#ifdef __GLIBC__
// Calls of the C library that make a failure's message, counted on the test's thread and on others
// while a test watches them.
std::atomic<bool> watching{false};
std::thread::id tester;
std::atomic<int> messageCallsHere{0}, messageCallsElsewhere{0};

void countMessageCall() {
    if (watching)
        ++(std::this_thread::get_id() == tester ? messageCallsHere : messageCallsElsewhere);
}

template <class Call> Call* nextCall(const char* name) {
    return reinterpret_cast<Call*>(::dlsym(RTLD_NEXT, name));
}
#endif

} // namespace

#ifdef __GLIBC__
// In place of the C library's own, which they call.
extern "C" char* strerror_r(int error, char* buffer, size_t size) noexcept {
    countMessageCall();
    static const auto call = nextCall<char*(int, char*, size_t)>("strerror_r");
    return call(error, buffer, size);
}

extern "C" char* getcwd(char* buffer, size_t size) noexcept {
    countMessageCall();
    static const auto call = nextCall<char*(char*, size_t)>("getcwd");
    return call(buffer, size);
}
#endif

class ReadAheadTest : public testing::Test {
protected:
    TempDir dir;
    ListFile file{Name};
};

TEST_F(ReadAheadTest, TheFirstReadTakesTheBytesReadAheadOnce) {
    TempDir::write(Name, "a\r\nb\r\n");
    ReadAheadSeam seam;
    seam.age = 3600;
    FileSystem::install(&seam);
    ListFile::ReadAhead(Name);
    seam.failReadHere = true;
    EXPECT_EQ(file.Read(), "a\r\nb\r\n");
    EXPECT_EQ(failureOf<EReadError>([&] { file.Read(); }), "Stream read error");
    // Bytes read ahead that the list holds already come back as no change.
    ListFile::ReadAhead(Name);
    EXPECT_EQ(file.ReadIfChanged("a\r\nb\r\n"), std::nullopt);
    FileSystem::install(nullptr);
}

// The list is rewritten in place with as many bytes once it has been read ahead, and only the
// identity the seam reports tells the two versions apart, as when the rewrite falls within the
// tick of the clock that stamps the file's times.
TEST_F(ReadAheadTest, TheBytesAreTakenOnlyForTheNameAndTheFileReadAheadUnchanged) {
    using Status = struct stat;
    // Sets the identity of the version read ahead and of the one the load opens.
    using Change = void(Status&, Status&);
    struct Case {
        const char* what;
        Change* change = nullptr;
        std::string aheadName = Name;
        int aheadOpenError = 0;
        int aheadReadError = 0;
        std::optional<std::time_t> changedSecondsAgo = {};
        bool taken = false;
    };
    const std::vector<Case> cases = {
        {.what = "unchanged as far as its status tells", .taken = true},
        {.what = "on another device", .change = [](Status&, Status& here) { ++here.st_dev; }},
        {.what = "another file, as a rename puts in place",
         .change = [](Status&, Status& here) { ++here.st_ino; }},
        {.what = "of another size", .change = [](Status&, Status& here) { ++here.st_size; }},
        {.what = "modified in another second",
         .change = [](Status&, Status& here) { ++here.st_mtim.tv_sec; }},
        {.what = "modified in another tick of the second",
         .change = [](Status&, Status& here) { ++here.st_mtim.tv_nsec; }},
        {.what = "changed in another second, its modification time set back",
         .change = [](Status&, Status& here) { ++here.st_ctim.tv_sec; }},
        {.what = "changed in another tick of the second, its modification time set back",
         .change = [](Status&, Status& here) { ++here.st_ctim.tv_nsec; }},
        {.what = "read ahead under another name", .aheadName = "other.txt"},
        // A rewrite within the tick of the last change would leave the status as it was.
        {.what = "changed in the second it was read ahead in", .changedSecondsAgo = 0},
        {.what = "changed a second before it was read ahead, as times kept to two seconds are",
         .changedSecondsAgo = 1},
        {.what = "changed three seconds before it was read ahead",
         .changedSecondsAgo = 3,
         .taken = true},
        {.what = "whose open failed on the read-ahead's thread", .aheadOpenError = EACCES},
        {.what = "whose read failed on the read-ahead's thread", .aheadReadError = EIO},
    };
    struct stat identity = {};
    identity.st_dev = 7;
    identity.st_ino = 42;
    identity.st_size = 6;
    identity.st_mtim = {1000000000, 111111111};
    identity.st_ctim = {1000000000, 222222222};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::write(Name, "a\r\nb\r\n");
        TempDir::write("other.txt", "a\r\nb\r\n");
        ReadAheadSeam seam;
        seam.aheadIdentity = seam.hereIdentity = identity;
        if (c.change)
            c.change(*seam.aheadIdentity, *seam.hereIdentity);
        seam.aheadOpenError = c.aheadOpenError;
        seam.aheadReadError = c.aheadReadError;
        seam.changedSecondsAgo = c.changedSecondsAgo;
        FileSystem::install(&seam);
        ListFile::ReadAhead(c.aheadName);
        const bool readAhead = seam.waitForTheReadAhead();
        TempDir::write(Name, "c\r\nd\r\n");
        const std::string read = file.Read();
        FileSystem::install(nullptr);
        ASSERT_TRUE(readAhead);
        EXPECT_EQ(read, c.taken ? "a\r\nb\r\n" : "c\r\nd\r\n");
    }
}

TEST_F(ReadAheadTest, ALoadThatOpensNoFileEndsTheReadAhead) {
    TempDir::write(Name, "a\r\nb\r\n");
    ReadAheadSeam first;
    FileSystem::install(&first);
    ListFile::ReadAhead(Name);
    const bool readAhead = first.waitForTheReadAhead();
    ::unlink(Name.c_str());
    const std::string failure = failureOf<EFOpenError>([&] { file.Read(); });
    // One still waiting to be taken would keep the next from starting.
    TempDir::write(Name, "c\r\nd\r\n");
    ReadAheadSeam next;
    FileSystem::install(&next);
    ListFile::ReadAhead(Name);
    const bool readAgain = next.waitForTheReadAhead();
    const std::string read = file.Read();
    FileSystem::install(nullptr);
    ASSERT_TRUE(readAhead);
    EXPECT_EQ(failure.rfind("Cannot open file", 0), 0u);
    EXPECT_TRUE(readAgain);
    EXPECT_EQ(read, "c\r\nd\r\n");
}

#ifdef __GLIBC__
// The toolkit sets the locale on the main thread as the list is read ahead, and the error's text
// depends on it: the read-ahead makes no message, and the load reports its own failure.
TEST_F(ReadAheadTest, AFailedReadAheadLeavesTheMessageToTheLoad) {
    TempDir::write(Name, "a\r\nb\r\n");
    ReadAheadSeam seam;
    seam.aheadOpenError = EACCES;
    FileSystem::install(&seam);
    tester = std::this_thread::get_id();
    watching = true;
    ListFile::ReadAhead(Name);
    const bool readAhead = seam.waitForTheReadAhead();
    ::unlink(Name.c_str());
    const std::string message = failureOf<EFOpenError>([&] { file.Read(); });
    watching = false;
    FileSystem::install(nullptr);
    ASSERT_TRUE(readAhead);
    EXPECT_EQ(message, "Cannot open file \"" + (dir.path() / Name).string() +
                           "\". No such file or directory");
    EXPECT_GT(messageCallsHere, 0);
    EXPECT_EQ(messageCallsElsewhere, 0);
}
#endif

TEST_F(ReadAheadTest, AFileChangedAfterItWasReadAheadIsReadAgain) {
    struct Change {
        const char* what;
        std::function<void()> make;
        std::string expected;
    };
    const std::vector<Change> changes = {
        {"replaced by a file of the same size",
         [] {
             TempDir::write("other.txt", "c\r\nd\r\n");
             std::rename("other.txt", Name.c_str());
         },
         "c\r\nd\r\n"},
        {"rewritten where it stands", [] { TempDir::write(Name, "a\r\nb\r\nc\r\n"); },
         "a\r\nb\r\nc\r\n"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempDir::write(Name, "a\r\nb\r\n");
        ReadAheadSeam seam;
        seam.age = 3600;
        FileSystem::install(&seam);
        ListFile::ReadAhead(Name);
        const bool readAhead = seam.waitForTheReadAhead();
        change.make();
        const std::string read = file.Read();
        FileSystem::install(nullptr);
        ASSERT_TRUE(readAhead);
        EXPECT_EQ(read, change.expected);
    }
    // Read ahead for another name, the bytes are not this list's.
    TempDir::write("other.txt", "x\r\n");
    ListFile::ReadAhead("other.txt");
    EXPECT_EQ(file.Read(), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ListFile("other.txt").Read(), "x\r\n");
}
#endif
