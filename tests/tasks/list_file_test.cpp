// SPDX-License-Identifier: GPL-3.0-or-later
#include "failure_of.h"
#ifndef _WIN32
#include "as_nobody.h"
#endif
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/path_names.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

const std::string Name = "list.txt";

} // namespace

class ListFileTest : public testing::Test {
protected:
    TempDir dir;
    ListFile file{Name};
    std::string full() const { return (dir.path() / Name).string(); }
};

TEST_F(ListFileTest, SavesEachItemWithCrLfAndReadsTheBytesBack) {
    file.SaveText(JoinLines({"a", "b"}));
    EXPECT_EQ(TempDir::read(Name), "a\r\nb\r\n");
    EXPECT_EQ(file.Read(), "a\r\nb\r\n");
    file.SaveText(JoinLines({}));
    EXPECT_EQ(TempDir::read(Name), "");
    EXPECT_EQ(dir.entries(), 1u);
}

#ifndef _WIN32
TEST_F(ListFileTest, OpenFailuresNameTheFullPathAndTheSystemsText) {
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". No such file or directory");
    ::mkdir(Name.c_str(), 0755);
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". Is a directory");
    EXPECT_EQ(failureOf<EFCreateError>([&] { file.SaveText(JoinLines({"x"})); }),
              "Cannot create file \"" + full() + "\". Is a directory");
}

TEST_F(ListFileTest, TheFileKeepsItsPermissionBits) {
    TempDir::write(Name, "x\r\n");
    ::chmod(Name.c_str(), 0640);
    file.SaveText(JoinLines({"y"}));
    struct stat status;
    ASSERT_EQ(::stat(Name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ListFileTest, AReadOnlyFileFailsTheSaveAndStaysAsItWas) {
    ::chmod(dir.path().c_str(), 0777);
    TempDir::write(Name, "kept\r\n");
    ::chmod(Name.c_str(), 0444);
    const std::string expected = "Cannot create file \"" + full() + "\". Permission denied";
    EXPECT_TRUE(asNobody([&] {
        return failureOf<EFCreateError>([&] { file.SaveText(JoinLines({"lost"})); }) == expected &&
               file.Read() == "kept\r\n";
    }));
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ListFileTest, AWritableFileInAReadOnlyFolderIsRewrittenInPlace) {
    TempDir::write(Name, "a much longer old list\r\n");
    ::chmod(Name.c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_TRUE(asNobody([&] {
        file.SaveText(JoinLines({"new"}));
        return true;
    }));
    EXPECT_EQ(TempDir::read(Name), "new\r\n");
    EXPECT_EQ(dir.entries(), 1u);
    // With no list to rewrite, the folder's refusal is the failure.
    ::chmod(dir.path().c_str(), 0777);
    ::unlink(Name.c_str());
    ::chmod(dir.path().c_str(), 0555);
    const std::string expected = "Cannot create file \"" + full() + "\". Permission denied";
    EXPECT_TRUE(asNobody([&] {
        return failureOf<EFCreateError>([&] { file.SaveText(JoinLines({"x"})); }) == expected;
    }));
}

#endif

TEST_F(ListFileTest, AMergedSaveKeepsWhatTheFileGainedSinceItsBase) {
    TempDir::write(Name, "a\r\nb\r\n");
    const std::string base = file.Read();
    // Unchanged since the base: exactly the given text goes down.
    ListFile::Saved saved = file.SaveMerged(base, "a\r\nb\r\nmine\r\n");
    EXPECT_FALSE(saved.merged);
    EXPECT_EQ(TempDir::read(Name), "a\r\nb\r\nmine\r\n");
    // Another copy deleted a and added its own item meanwhile.
    TempDir::write(Name, "b\nmine\ntheirs\n");
    saved = file.SaveMerged("a\r\nb\r\nmine\r\n", "a\r\nb\r\nmine\r\nmore\r\n");
    EXPECT_TRUE(saved.merged);
    EXPECT_EQ(saved.text, "b\r\nmine\r\ntheirs\r\nmore\r\n");
    EXPECT_EQ(TempDir::read(Name), saved.text);
    // A file deleted from outside comes back with this copy's list.
    ::unlink(Name.c_str());
    saved = file.SaveMerged(saved.text, "x\r\n");
    EXPECT_FALSE(saved.merged);
    EXPECT_EQ(TempDir::read(Name), "x\r\n");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ListFileTest, AnUnchangedFileIsToldApartFromAChangedOneOfTheSameSize) {
    // Large enough to be read in several blocks, changed only near its end.
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "item " + std::to_string(i % 10) + "\r\n";
    TempDir::write(Name, bytes);
    EXPECT_EQ(file.ReadIfChanged(bytes), std::nullopt);
    std::string changed = bytes;
    changed[changed.size() - 3] = 'X';
    TempDir::write(Name, changed);
    EXPECT_EQ(file.ReadIfChanged(bytes), changed);
    EXPECT_EQ(file.ReadIfChanged(bytes.substr(1)), changed);
    EXPECT_EQ(file.ReadIfChanged(""), changed);
}

#ifndef _WIN32
TEST_F(ListFileTest, AnUnreadableFileFailsTheLoad) {
    ::chmod(dir.path().c_str(), 0777);
    TempDir::write(Name, "secret\r\n");
    ::chmod(Name.c_str(), 0200);
    const std::string expected = "Cannot open file \"" + full() + "\". Permission denied";
    EXPECT_TRUE(asNobody([&] { return failureOf<EFOpenError>([&] { file.Read(); }) == expected; }));
}
#endif

// Fails one chosen system call, as a full disk or a failing device would.
class FailingFileSystem : public FileSystem {
public:
    enum Point { None, Create, Write, ShortWrite, Flush, Close, Rename, Read };
    explicit FailingFileSystem(Point point, int error = EIO) : m_point(point), m_error(error) {}

    int create(const char* path, int flags, mode_t mode) override {
        return fail(Create) ? -1 : FileSystem::create(path, flags, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (m_point == ShortWrite) {
            // Half of the text goes down, then the disk takes no more.
            if (m_wrote)
                return 0;
            m_wrote = true;
            return FileSystem::write(fd, data, size > 1 ? size / 2 : size);
        }
        return fail(Write) ? -1 : FileSystem::write(fd, data, size);
    }
    int fsync(int fd) override { return fail(Flush) ? -1 : FileSystem::fsync(fd); }
    int close(int fd) override {
        FileSystem::close(fd);
        return m_point == Close && m_closing ? (errno = m_error, -1) : 0;
    }
    int rename(const char* from, const char* to) override {
        return fail(Rename) ? -1 : FileSystem::rename(from, to);
    }
    ssize_t read(int fd, void* data, size_t size) override {
        return fail(Read) ? -1 : FileSystem::read(fd, data, size);
    }
    int fchmod(int fd, mode_t mode) override {
        m_closing = true; // the temporary file's close is the one to fail
        return FileSystem::fchmod(fd, mode);
    }

private:
    bool fail(Point point) {
        if (m_point != point)
            return false;
        errno = m_error;
        return true;
    }
    Point m_point;
    int m_error;
    bool m_closing = false;
    bool m_wrote = false;
};

struct FaultCase {
    FailingFileSystem::Point point;
    int error;
    std::string message; // %s stands for the full path, %e for the system's text of the error
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.message;
}

class SaveFaultTest : public ListFileTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(SaveFaultTest, LeavesTheOldFileWholeAndNoTemporaryFile) {
    TempDir::write(Name, "old\r\n");
    FailingFileSystem failing(GetParam().point, GetParam().error);
    FileSystem::install(&failing);
    std::string message;
    try {
        file.SaveText(JoinLines({"new", "longer list"}));
    } catch (const Exception& e) {
        message = e.Message();
    }
    FileSystem::install(nullptr);
    std::string expected = GetParam().message;
    if (auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, full());
    if (auto at = expected.find("%e"); at != std::string::npos)
        expected.replace(at, 2, SystemErrorMessage(GetParam().error));
    EXPECT_EQ(message, expected);
    EXPECT_EQ(TempDir::read(Name), "old\r\n");
    EXPECT_EQ(dir.entries(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    testing::Values(FaultCase{FailingFileSystem::Create, ENOSPC, "Cannot create file \"%s\". %e"},
                    FaultCase{FailingFileSystem::Create, EROFS, "Cannot create file \"%s\". %e"},
                    FaultCase{FailingFileSystem::Write, ENOSPC, "Stream write error"},
                    FaultCase{FailingFileSystem::ShortWrite, ENOSPC, "Stream write error"},
                    FaultCase{FailingFileSystem::Flush, EIO, "Stream write error"},
                    FaultCase{FailingFileSystem::Close, EIO, "Stream write error"},
                    FaultCase{FailingFileSystem::Rename, EBUSY, "Cannot create file \"%s\". %e"}));

// Counts the flushes to disk.
class CountedFlushes : public FileSystem {
public:
    CountedFlushes() : m_previous(FileSystem::install(this)) {}
    ~CountedFlushes() override { FileSystem::install(m_previous); }
    int fsync(int fd) override {
        ++count;
        return FileSystem::fsync(fd);
    }
    int count = 0;

private:
    FileSystem* m_previous;
};

// A first empty list holds nothing a crash could take, and is not waited for on its way to the
// disk, which keeps a first start quick; a list with items, or one that replaces another, is.
TEST_F(ListFileTest, OnlyAFirstEmptyListGoesUnflushed) {
    struct Case {
        const char* name;
        bool listBefore;
        std::vector<std::string> items;
        bool flushed;
    };
    for (const Case& c :
         {Case{"first, empty", false, {}, false}, Case{"first, with an item", false, {"a"}, true},
          Case{"empty, over a list", true, {}, true}}) {
        std::filesystem::remove(Name);
        if (c.listBefore)
            TempDir::write(Name, "x\r\n");
        CountedFlushes flushes;
        ListFile(Name).SaveText(JoinLines(c.items));
        EXPECT_EQ(flushes.count > 0, c.flushed) << c.name;
        EXPECT_EQ(TempDir::read(Name), JoinLines(c.items)) << c.name;
    }
    // Missing when the save begins, back from a sync engine's swap by the time it reads: the
    // empty list replaces a list, and is flushed.
    TempDir::write("aside", "a\r\n");
    std::filesystem::remove(Name);
    struct SwappedBack : CountedFlushes {
        int open(const char* path, int flags, mode_t mode) override {
            if (ExtractFileName(path) == Name && std::filesystem::exists("aside")) {
                std::filesystem::rename("aside", Name);
                errno = ENOENT;
                return -1;
            }
            return CountedFlushes::open(path, flags, mode);
        }
    } swapped;
    ListFile(Name).SaveMerged("a\r\n", "");
    EXPECT_GT(swapped.count, 0);
    EXPECT_EQ(TempDir::read(Name), "");
}

TEST_F(ListFileTest, AFailedReadRaisesTheReadFailure) {
    TempDir::write(Name, "x\r\n");
    FailingFileSystem failing(FailingFileSystem::Read);
    FileSystem::install(&failing);
    const std::string message = failureOf<EReadError>([&] { file.Read(); });
    FileSystem::install(nullptr);
    EXPECT_EQ(message, "Stream read error");
}

#ifndef _WIN32
// Windows keeps no birth times here, and a folder's time cannot be set under Wine.
namespace {

// Counts the list's opens and keeps it out of sight for some of them, as a sync engine's swap
// (delete, then rename) does: opens from firstHidden on, hidden of them. It can say the file was
// made long ago, so that a file just written was rewritten where it stands.
class Swapping : public FileSystem {
public:
    explicit Swapping(int hidden, int firstHidden = 1, bool madeLongAgo = false)
        : m_hidden(hidden), m_firstHidden(firstHidden), m_madeLongAgo(madeLongAgo),
          m_previous(FileSystem::install(this)) {}
    ~Swapping() override { FileSystem::install(m_previous); }
    int open(const char* path, int flags, mode_t mode) override {
        if (ExtractFileName(path) != Name)
            return FileSystem::open(path, flags, mode);
        ++opens;
        if (opens >= m_firstHidden && opens < m_firstHidden + m_hidden) {
            errno = ENOENT;
            return -1;
        }
        return FileSystem::open(path, flags, mode);
    }
    bool birthTime(int fd, long long* nanoseconds) override {
        if (!m_madeLongAgo)
            return FileSystem::birthTime(fd, nanoseconds);
        *nanoseconds = (std::time(nullptr) - 3600) * 1000000000LL;
        return true;
    }
    int opens = 0;

private:
    int m_hidden, m_firstHidden;
    bool m_madeLongAgo;
    FileSystem* m_previous;
};

void dateFolderAnHourBack(const std::filesystem::path& folder) {
    std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::hours(1));
}

} // namespace

// A list never made is known missing at once, which keeps a first start quick; a missing list is
// waited for only where it may be being swapped: its folder has just changed, or this list saw the
// file there last time, or it was just being rewritten.
TEST_F(ListFileTest, AMissingListIsWaitedForOnlyWhereItMayBeSwapped) {
    dateFolderAnHourBack(dir.path());
    {
        Swapping swapping(0);
        EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
                  "Cannot open file \"" + full() + "\". No such file or directory");
        EXPECT_EQ(swapping.opens, 1);
        file.SaveMerged("", JoinLines({"a"}));
        EXPECT_EQ(swapping.opens, 2);
    }
    EXPECT_EQ(TempDir::read(Name), "a\r\n");

    // Just made, in a folder that has just changed: a fresh reader waits.
    TempDir::write(Name, "b\r\n");
    {
        Swapping swapping(3);
        EXPECT_EQ(ListFile(Name).Read(), "b\r\n");
        EXPECT_EQ(swapping.opens, 4);
    }
    // Rewritten where it stands a moment ago, then swapped once its writer is done: the wait for
    // the writer leaves the whole wait for the swap.
    {
        Swapping swapping(2, 2, true);
        EXPECT_EQ(ListFile(Name).Read(), "b\r\n");
        EXPECT_EQ(swapping.opens, 4);
    }
    // Seen last time, in a folder left alone for an hour: waited for too.
    EXPECT_EQ(file.Read(), "b\r\n");
    dateFolderAnHourBack(dir.path());
    {
        Swapping swapping(3);
        EXPECT_EQ(file.Read(), "b\r\n");
        EXPECT_EQ(swapping.opens, 4);
    }
}

namespace {

// A program that rewrites the list where it stands and never stops: every look finds it just
// written. It gives up after many looks, so that a reader that would wait for ever is caught.
class NeverDone : public FileSystem {
public:
    NeverDone() : m_previous(FileSystem::install(this)) {}
    ~NeverDone() override { FileSystem::install(m_previous); }
    int fstat(int fd, struct stat* status) override {
        const int result = FileSystem::fstat(fd, status);
        if (result == 0 && ++looks < GivesUpAfter)
            ::clock_gettime(CLOCK_REALTIME, &status->st_mtim);
        return result;
    }
    bool birthTime(int, long long* nanoseconds) override {
        *nanoseconds = (std::time(nullptr) - 3600) * 1000000000LL;
        return true;
    }
    static constexpr int GivesUpAfter = 20;
    int looks = 0;

private:
    FileSystem* m_previous;
};

} // namespace

// A writer that keeps at it holds a read up a while, not for good; asked first, the list says
// how long to leave it, and a file renamed into place is read at once.
TEST_F(ListFileTest, AListBeingRewrittenIsWaitedForAWhileAtMost) {
    TempDir::write(Name, "a\r\n");
    {
        NeverDone writer;
        const std::optional<std::chrono::milliseconds> left = file.Unsettled();
        ASSERT_TRUE(left.has_value());
        EXPECT_GT(left->count(), 0);
        EXPECT_LE(left->count(), 500);
        EXPECT_EQ(file.Read(), "a\r\n");
        EXPECT_LT(writer.looks, NeverDone::GivesUpAfter);
    }
    EXPECT_FALSE(file.Unsettled().has_value());
}
#endif

#ifndef _WIN32
// Windows stamps whole seconds alone here, and tells no birth time.
namespace {

// A file system that says the file was made at a given time.
class BornAt : public FileSystem {
public:
    explicit BornAt(long long born) : m_born(born), m_previous(FileSystem::install(this)) {}
    ~BornAt() override { FileSystem::install(m_previous); }
    bool birthTime(int, long long* nanoseconds) override {
        *nanoseconds = m_born;
        return true;
    }

private:
    long long m_born;
    FileSystem* m_previous;
};

} // namespace

// A read's stamp is the file's; where both times are whole seconds, as on file systems that keep
// no finer ones, the birth time tells nothing and is left out.
TEST_F(ListFileTest, AReadsStampLeavesOutABirthTimeOfWholeSecondsAlone) {
    constexpr long long Second = 1000000000;
    struct Case {
        long long born, modifiedNs;
        bool kept;
    };
    for (const Case& c :
         {Case{1700000000 * Second, 0, false}, Case{1700000000 * Second + 5, 0, true},
          Case{1700000000 * Second, 7, true}}) {
        TempDir::write(Name, "a\r\n");
        const auto whole = std::chrono::file_clock::from_sys(
            std::chrono::sys_seconds(std::chrono::seconds(1700000100)));
        std::filesystem::last_write_time(Name, whole + std::chrono::nanoseconds(c.modifiedNs));
        BornAt born(c.born);
        ListFile file(Name);
        ASSERT_EQ(file.Read(), "a\r\n");
        ASSERT_TRUE(file.LastStamp().has_value());
        EXPECT_EQ(file.LastStamp()->modified, 1700000100 * Second + c.modifiedNs);
        EXPECT_EQ(file.LastStamp()->born.has_value(), c.kept) << c.born << " " << c.modifiedNs;
    }
}
#endif
