// SPDX-License-Identifier: GPL-3.0-or-later
#include "../tasks/temp_dir.h"
#include "whole_list.h"

#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Name = "list.txt";

pid_t spawn(std::vector<std::string> args, int outFd = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (outFd >= 0)
            ::dup2(outFd, 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

int exitCode(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace

TEST(KillTest, AKilledSaveLeavesTheOldOrTheNewListWhole) {
    TempDir dir;
    const auto a = JoinLines(MakeWholeList(30000, "A"));
    const auto b = JoinLines(MakeWholeList(20000, "B"));
    TempDir::write(Name, a);
    // Kills fall anywhere within a few saves, however fast this machine saves.
    const auto started = std::chrono::steady_clock::now();
    ListFile("probe.txt").SaveText(a);
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
    ::unlink("probe.txt");
    const auto spread = static_cast<unsigned>(1 + 3 * saveTime);
    std::mt19937 random(20261215);
    const int rounds = 200;
    int sawA = 0, sawB = 0, leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t saver = spawn({SAVE_LOOP_PATH, Name}, pipe[1]);
        ::close(pipe[1]);
        // Once the first save is done the saver is saving all the time: the kill lands in one.
        char dot;
        ASSERT_EQ(::read(pipe[0], &dot, 1), 1);
        ::usleep(static_cast<useconds_t>(random() % spread));
        ::kill(saver, SIGKILL);
        ::close(pipe[0]);
        ASSERT_EQ(exitCode(saver), -SIGKILL);
        const std::string bytes = TempDir::read(Name);
        ASSERT_TRUE(bytes == a || bytes == b)
            << "round " << round << ": " << bytes.size() << " bytes";
        (bytes == a ? sawA : sawB)++;
        // What the killed save left beside the list goes at the next start.
        leftovers += dir.entries() > 1;
        ListFile(Name).RemoveStaleTemporaries();
        ASSERT_EQ(dir.entries(), 1u) << "round " << round;
    }
    // Both lists turn up: the kills fell in the middle of saving.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    std::cout << "kill rounds: " << rounds << " (old " << sawA << ", new " << sawB
              << "; a file left beside the list before the next start: " << leftovers << ")\n";
}

TEST(TwoCopiesTest, ReadersOnlyEverSeeWholeLists) {
    TempDir dir;
    TempDir::write(Name, JoinLines(MakeWholeList(10, "start")));
    const pid_t first = spawn({COPY_LOOP_PATH, Name, "1", "3"});
    const pid_t second = spawn({COPY_LOOP_PATH, Name, "2", "3"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    long reads = 0;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(IsWholeList(ListFile(Name).Read()));
        ++reads;
    }
    EXPECT_EQ(exitCode(first), 0);
    EXPECT_EQ(exitCode(second), 0);
    EXPECT_GT(reads, 100);
    std::cout << "concurrent reads: " << reads << "\n";
}

TEST(TwoCopiesTest, CopiesAddingAtTheSameTimeKeepEveryItemOnce) {
    TempDir dir;
    TempDir::write(Name, "shared\r\n");
    const int count = 300;
    const pid_t first = spawn({ADD_LOOP_PATH, Name, "first", std::to_string(count)});
    const pid_t second = spawn({ADD_LOOP_PATH, Name, "second", std::to_string(count)});
    EXPECT_EQ(exitCode(first), 0);
    EXPECT_EQ(exitCode(second), 0);
    std::map<std::string, int> seen;
    for (const std::string& item : SplitLines(TempDir::read(Name)))
        ++seen[item];
    EXPECT_EQ(seen.size(), 2u * count + 1);
    for (const auto& [item, times] : seen)
        EXPECT_EQ(times, 1) << item;
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(FullDiskTest, ASaveOntoAFullDiskKeepsTheOldFile) {
    TempDir dir;
    ::mkdir("small", 0755);
    if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << strerror(errno);
    const std::string name = "small/" + Name;
    ListFile(name).SaveText(JoinLines({"old"}));
    std::string message;
    try {
        ListFile(name).SaveText(JoinLines(MakeWholeList(5000, "big")));
    } catch (const Exception& e) {
        message = e.Message();
    }
    const std::string kept = TempDir::read(name);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("small"))
        ++entries;
    ::umount("small");
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(kept, "old\r\n");
    EXPECT_EQ(entries, 1u);
}
