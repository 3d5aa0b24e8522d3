#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/path_names.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Name = "list.txt";

template <class E> std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return "(no failure)";
}

// Runs the check in a child process as the unprivileged user, since root may write anything.
bool asNobody(const std::function<bool()>& check) {
    if (::getuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class ListFileTest : public testing::Test {
protected:
    TempDir dir;
    ListFile file{Name};
    std::string full() const { return (dir.path() / Name).string(); }
};

TEST_F(ListFileTest, SavesEachItemWithCrLfAndReadsTheBytesBack) {
    file.Save({"a", "b"});
    EXPECT_EQ(TempDir::read(Name), "a\r\nb\r\n");
    EXPECT_EQ(file.Read(), "a\r\nb\r\n");
    file.Save({});
    EXPECT_EQ(TempDir::read(Name), "");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ListFileTest, OpenFailuresNameTheFullPathAndTheSystemsText) {
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". No such file or directory");
    ::mkdir(Name.c_str(), 0755);
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". Is a directory");
    EXPECT_EQ(failureOf<EFCreateError>([&] { file.Save({"x"}); }),
              "Cannot create file \"" + full() + "\". Is a directory");
}

TEST_F(ListFileTest, AFifoInThePlaceIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(Name.c_str(), 0644), 0);
    EXPECT_TRUE(FileExists(Name));
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". Invalid argument");
}

TEST_F(ListFileTest, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    TempDir::write("target.txt", "old\r\n");
    ASSERT_EQ(::symlink("target.txt", Name.c_str()), 0);
    file.Save({"new"});
    struct stat status;
    ASSERT_EQ(::lstat(Name.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(TempDir::read("target.txt"), "new\r\n");

    ::unlink(Name.c_str());
    ASSERT_EQ(::symlink(Name.c_str(), Name.c_str()), 0);
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }),
              "Cannot open file \"" + full() + "\". Too many levels of symbolic links");
    EXPECT_EQ(failureOf<EFCreateError>([&] { file.Save({}); }),
              "Cannot create file \"" + full() + "\". Too many levels of symbolic links");
}

TEST_F(ListFileTest, TheFileKeepsItsPermissionBits) {
    TempDir::write(Name, "x\r\n");
    ::chmod(Name.c_str(), 0640);
    file.Save({"y"});
    struct stat status;
    ASSERT_EQ(::stat(Name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ListFileTest, AReadOnlyFileOrFolderFailsTheSaveAndStaysAsItWas) {
    ::chmod(dir.path().c_str(), 0777);
    TempDir::write(Name, "kept\r\n");
    ::chmod(Name.c_str(), 0444);
    const std::string expected = "Cannot create file \"" + full() + "\". Permission denied";
    EXPECT_TRUE(asNobody([&] {
        return failureOf<EFCreateError>([&] { file.Save({"lost"}); }) == expected &&
               file.Read() == "kept\r\n";
    }));
    ::chmod(Name.c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_TRUE(asNobody(
        [&] { return failureOf<EFCreateError>([&] { file.Save({"lost"}); }) == expected; }));
    EXPECT_EQ(TempDir::read(Name), "kept\r\n");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ListFileTest, AnUnreadableFileFailsTheLoad) {
    ::chmod(dir.path().c_str(), 0777);
    TempDir::write(Name, "secret\r\n");
    ::chmod(Name.c_str(), 0200);
    const std::string expected = "Cannot open file \"" + full() + "\". Permission denied";
    EXPECT_TRUE(asNobody([&] { return failureOf<EFOpenError>([&] { file.Read(); }) == expected; }));
}

// Fails one chosen system call, as a full disk or a failing device would.
class FailingFileSystem : public FileSystem {
public:
    enum Point { None, Create, Write, ShortWrite, Flush, Close, Rename, Read };
    explicit FailingFileSystem(Point point, int error = EIO) : m_point(point), m_error(error) {}

    int mkstemp(char* name) override { return fail(Create) ? -1 : FileSystem::mkstemp(name); }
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
    std::string message; // %s stands for the full path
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
        file.Save({"new", "longer list"});
    } catch (const Exception& e) {
        message = e.Message();
    }
    FileSystem::install(nullptr);
    std::string expected = GetParam().message;
    if (auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, full());
    EXPECT_EQ(message, expected);
    EXPECT_EQ(TempDir::read(Name), "old\r\n");
    EXPECT_EQ(dir.entries(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    testing::Values(FaultCase{FailingFileSystem::Create, ENOSPC,
                              "Cannot create file \"%s\". No space left on device"},
                    FaultCase{FailingFileSystem::Create, EROFS,
                              "Cannot create file \"%s\". Read-only file system"},
                    FaultCase{FailingFileSystem::Write, ENOSPC, "Stream write error"},
                    FaultCase{FailingFileSystem::ShortWrite, ENOSPC, "Stream write error"},
                    FaultCase{FailingFileSystem::Flush, EIO, "Stream write error"},
                    FaultCase{FailingFileSystem::Close, EIO, "Stream write error"},
                    FaultCase{FailingFileSystem::Rename, EBUSY,
                              "Cannot create file \"%s\". Device or resource busy"}));

TEST_F(ListFileTest, AFailedReadRaisesTheReadFailure) {
    TempDir::write(Name, "x\r\n");
    FailingFileSystem failing(FailingFileSystem::Read);
    FileSystem::install(&failing);
    const std::string message = failureOf<EReadError>([&] { file.Read(); });
    FileSystem::install(nullptr);
    EXPECT_EQ(message, "Stream read error");
}

TEST(PathNamesTest, NamesAndMessages) {
    EXPECT_EQ(ExtractFileName("/usr/bin/wistrel"), "wistrel");
    EXPECT_EQ(ExtractFileName("/opt/my.notes"), "my.notes");
    EXPECT_EQ(ExtractFileName("plain"), "plain");
    EXPECT_EQ(ExpandFileName("/abs/x.txt"), "/abs/x.txt");
    EXPECT_EQ(ExpandFileName("x.txt"), (std::filesystem::current_path() / "x.txt").string());
    EXPECT_EQ(SystemErrorMessage(ENOENT), "No such file or directory");
    TempDir dir;
    EXPECT_FALSE(FileExists("missing"));
    ::mkdir("folder", 0755);
    EXPECT_FALSE(FileExists("folder"));
    TempDir::write("file", "");
    EXPECT_TRUE(FileExists("file"));
}
