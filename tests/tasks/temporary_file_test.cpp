// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/path_names.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

// What lies beside the list named like a save's temporary file: the leftovers of killed saves,
// which must go, and the files other programs name alike while they write them, which must not.

namespace {

const std::string Name = "list.txt";
const std::string Prefix = "." + Name + ".";

void setBack(const std::string& name, std::chrono::minutes by) {
    std::filesystem::last_write_time(name, std::filesystem::file_time_type::clock::now() - by);
}

} // namespace

TEST(TemporaryFileTest, NamesOfOtherProgramsGoOnlyOnceUntouchedForAnHour) {
    TempDir dir;
    TempDir::write(Name, "x\r\n");
    // rsync's names for what it writes; two read as leftovers of this program named before names
    // carried a check (processes 1 and 4,000,000, which runs nowhere), and one is of the length
    // the names have now without being one.
    const std::vector<std::string> names = {Prefix + "xR4q9Z", Prefix + "000001", Prefix + "00Gma8",
                                            Prefix + "00Gma8zz"};
    const std::string other = "other.txt.zzzzzz";
    for (const std::string& name : names)
        TempDir::write(name, "partial");
    TempDir::write(other, "partial");
    for (const int minutes : {0, 2, 59}) {
        SCOPED_TRACE(minutes);
        for (const std::string& name : names)
            setBack(name, std::chrono::minutes(minutes));
        ListFile(Name).RemoveStaleTemporaries();
        for (const std::string& name : names)
            EXPECT_TRUE(FileExists(name)) << name;
    }
    for (const std::string& name : names)
        setBack(name, std::chrono::minutes(61));
    ListFile(Name).RemoveStaleTemporaries();
    for (const std::string& name : names)
        EXPECT_FALSE(FileExists(name)) << name;
    EXPECT_TRUE(FileExists(other));

    // Every save clears them too.
    ::unlink(other.c_str());
    for (const std::string& name : names) {
        TempDir::write(name, "partial");
        setBack(name, std::chrono::minutes(120));
    }
    ListFile(Name).SaveText(JoinLines({"y"}));
    EXPECT_EQ(dir.entries(), 1u);
}

#ifndef _WIN32
// A save's system calls in a child process: it takes no lock, so that the test may look at the
// folder meanwhile, and stops before putting its file in place until it is killed.
class StoppingFileSystem : public FileSystem {
public:
    StoppingFileSystem(int named, int hold) : m_named(named), m_hold(hold) {}
    int flock(int, int) override { return 0; }
    int rename(const char*, const char*) override {
        char byte = 'n';
        if (::write(m_named, &byte, 1) == 1)
            ::read(m_hold, &byte, 1);
        ::_exit(3);
    }

private:
    int m_named;
    int m_hold;
};

TEST(TemporaryFileTest, AKilledSavesFileGoesOnceItsProcessHasGoneAndNoNameNearItDoes) {
    TempDir dir;
    TempDir::write(Name, "old\r\n");
    int named[2], hold[2];
    ASSERT_EQ(::pipe(named), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
        StoppingFileSystem stopping(named[1], hold[0]);
        FileSystem::install(&stopping);
        ListFile(Name).SaveText("new\r\n");
        ::_exit(4);
    }
    char byte;
    ASSERT_EQ(::read(named[0], &byte, 1), 1);
    std::string leftover;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(Prefix, 0) == 0)
            leftover = entry.path().filename().string();
    ASSERT_FALSE(leftover.empty());
    // Every name a letter away from it, as another program's random name may come out.
    std::vector<std::string> near;
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (size_t i = Prefix.size(); i < leftover.size(); ++i)
        for (const char digit : digits)
            if (digit != leftover[i]) {
                near.push_back(leftover);
                near.back()[i] = digit;
                TempDir::write(near.back(), "partial");
            }

    // A live save's file stays.
    ListFile(Name).RemoveStaleTemporaries();
    EXPECT_TRUE(FileExists(leftover));
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    for (int fd : {named[0], named[1], hold[0], hold[1]})
        ::close(fd);
    ASSERT_TRUE(WIFSIGNALED(status));

    ListFile(Name).RemoveStaleTemporaries();
    EXPECT_FALSE(FileExists(leftover));
    size_t kept = 0;
    for (const std::string& name : near)
        kept += FileExists(name);
    EXPECT_EQ(kept, near.size());
    EXPECT_EQ(TempDir::read(Name), "old\r\n");
}
#endif
