// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/path_names.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#ifndef _WIN32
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
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    EXPECT_TRUE(FileExists("fifo"));
    EXPECT_EQ(ExtractFileDir("/usr/bin/wistrel"), "/usr/bin");
    EXPECT_EQ(ExtractFileDir("/wistrel"), "/");
    EXPECT_EQ(ExtractFileDir("wistrel"), ".");
}
#else
TEST(PathNamesTest, WindowsNamesTakeEitherSeparatorAndDriveRoots) {
    EXPECT_EQ(ExtractFileName("C:\\Programs\\wistrel.exe"), "wistrel.exe");
    EXPECT_EQ(ExtractFileName("C:/Programs/wistrel.exe"), "wistrel.exe");
    EXPECT_EQ(ExtractFileDir("C:\\Programs\\wistrel.exe"), "C:\\Programs");
    EXPECT_EQ(ExtractFileDir("C:\\wistrel.exe"), "C:\\");
    EXPECT_EQ(ExtractFileDir("wistrel.exe"), ".");
    EXPECT_EQ(ExpandFileName("x.txt"), (std::filesystem::current_path() / "x.txt").string());
    TempDir dir;
    EXPECT_FALSE(FileExists("missing"));
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(FileExists("folder"));
    TempDir::write("file", "");
    EXPECT_TRUE(FileExists("file"));
}
#endif
