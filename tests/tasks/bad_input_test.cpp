// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "tasks/string_list.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string Name = "list.txt";

StringList load() {
    StringList list;
    list.Load(ListFile(Name).Read());
    return list;
}

#ifndef _WIN32
std::string openFailure() {
    try {
        ListFile(Name).Read();
    } catch (const EFOpenError& e) {
        return e.Message().substr(e.Message().rfind("\". ") + 3);
    }
    return "(opened)";
}
#endif

} // namespace

// The texts stand `times` times over, so that a large case costs nothing until it runs: every
// test process copies every case's parameters at start.
struct Content {
    const char* name;
    std::string bytes;
    size_t count;
    std::string first;
    std::string last;
    size_t times = 1;

    std::string repeated(const std::string& text) const {
        std::string whole;
        whole.reserve(text.size() * times);
        for (size_t i = 0; i < times; ++i)
            whole += text;
        return whole;
    }
};

void PrintTo(const Content& c, std::ostream* out) {
    *out << c.name;
}

class ContentTest : public testing::TestWithParam<Content> {};

TEST_P(ContentTest, LoadsAsTheReaderRulesSay) {
    TempDir dir;
    const Content& content = GetParam();
    TempDir::write(Name, content.repeated(content.bytes));
    const StringList list = load();
    ASSERT_EQ(static_cast<size_t>(list.Count()), content.count);
    if (content.count > 0) {
        EXPECT_EQ(list.View(0), content.repeated(content.first));
        EXPECT_EQ(list.View(list.Count() - 1), content.repeated(content.last));
    }
    // What a save writes back is the canonical form: each line ended by CR LF.
    EXPECT_EQ(StringList().Load(list.Text()), false);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ContentTest,
    testing::Values(Content{"Empty", "", 0, "", ""},
                    Content{"OneLineOfTenMegabytes", "x", 1, "x", "x", 10 << 20},
                    Content{"Utf16WithItsMark", std::string("\xFF\xFEh\0i\0\r\0\n\0", 10), 1,
                            "\xFF\xFEh", "\xFF\xFEh"},
                    Content{"InvalidUtf8", "\xC3\x28\r\n\xE2\x82\r\n\xFF", 3, "\xC3\x28", "\xFF"}),
    [](const testing::TestParamInfo<Content>& info) { return info.param.name; });

#ifndef _WIN32
struct Special {
    const char* name;
    std::function<void()> make;
    std::string error;
};

void PrintTo(const Special& s, std::ostream* out) {
    *out << s.name;
}

class SpecialFileTest : public testing::TestWithParam<Special> {};

TEST_P(SpecialFileTest, IsAClearOpenFailureAtOnce) {
    TempDir dir;
    GetParam().make();
    EXPECT_EQ(openFailure(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SpecialFileTest,
    testing::Values(Special{"Directory", [] { ::mkdir(Name.c_str(), 0755); }, "Is a directory"},
                    Special{"Fifo", [] { ::mkfifo(Name.c_str(), 0644); }, "Invalid argument"},
                    Special{"LinkToAnEndlessDevice", [] { ::symlink("/dev/zero", Name.c_str()); },
                            "Too many levels of symbolic links"},
                    Special{"LinkLoop", [] { ::symlink(Name.c_str(), Name.c_str()); },
                            "Too many levels of symbolic links"},
                    Special{"DanglingLink",
                            [] { ::symlink(("nowhere/" + Name).c_str(), Name.c_str()); },
                            "No such file or directory"}),
    [](const testing::TestParamInfo<Special>& info) { return info.param.name; });

TEST(BadInputTest, ASaveThroughADanglingLinkCreatesItsTarget) {
    TempDir dir;
    ::mkdir("synced", 0755);
    ::symlink(("synced/" + Name).c_str(), Name.c_str());
    ListFile(Name).SaveText(JoinLines({"made"}));
    EXPECT_EQ(TempDir::read("synced/" + Name), "made\r\n");
    struct stat status;
    ASSERT_EQ(::lstat(Name.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}
#endif

TEST(BadInputTest, AFileChangedWhileItIsReadGivesSomeWholeReadAndNoHang) {
    TempDir dir;
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    TempDir::write(Name, big);
    std::atomic<bool> done{false};
    std::thread meddler([&] {
        for (int i = 0; !done; ++i) {
            std::error_code ignored; // a reader holding the file refuses it on Windows
            if (i % 2)
                std::filesystem::resize_file(Name, i % big.size(), ignored);
            else
                ListFile(Name).SaveText(big);
        }
    });
    int reads = 0;
    // The name never goes missing, since a save replaces the file in one step.
    for (; reads < 300; ++reads) {
        const std::string bytes = ListFile(Name).Read();
        StringList list;
        list.Load(bytes);
        ASSERT_LE(bytes.size(), big.size());
    }
    done = true;
    meddler.join();
    EXPECT_EQ(reads, 300);
}
