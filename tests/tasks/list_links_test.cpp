// SPDX-License-Identifier: GPL-3.0-or-later
#include "as_nobody.h"
#include "failure_of.h"
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A list in a synced folder may arrive there as a symbolic link (Syncthing and git carry links as
// links), and a user may link to a list in a synced folder from their home folder. The first kind
// must never let a file outside into the list nor the list's saves out; the second must work.

namespace {

const std::string Name = "list.txt";
const std::string Secret = "password=hunter2\n";

bool isLink(const std::string& name) {
    struct stat status;
    return ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::string linkText(const std::string& name) {
    char text[PATH_MAX];
    const ssize_t length = ::readlink(name.c_str(), text, sizeof text);
    return length < 0 ? std::string() : std::string(text, static_cast<size_t>(length));
}

// Links made in order, each a name and what it points to ("" for the synced list's full path),
// and the one path that reads and saves must reach: the list, or the link a save replaces.
struct Chain {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;
    std::string reached;
};

void PrintTo(const Chain& c, std::ostream* out) {
    *out << c.what;
}

} // namespace

class ListLinksTest : public testing::Test {
protected:
    TempDir dir;
    ListFile file{Name};
    void SetUp() override {
        for (const char* folder : {"Sync", "lists", "outside"})
            ::mkdir(folder, 0755);
        TempDir::write("outside/private.conf", Secret);
        TempDir::write("outside/" + Name, Secret);
    }
    std::string pointsTo(const std::string& target) const {
        return target.empty() ? full("Sync/" + Name) : target;
    }
    void make(const Chain& chain) {
        for (const auto& [name, target] : chain.links)
            ASSERT_EQ(::symlink(pointsTo(target).c_str(), name.c_str()), 0) << name;
    }
    std::string full(const std::string& name = Name) const { return (dir.path() / name).string(); }
    void expectOutsideUntouched() const {
        EXPECT_EQ(TempDir::read("outside/private.conf"), Secret);
        EXPECT_EQ(TempDir::read("outside/" + Name), Secret);
    }
};

class FollowedLinkTest : public ListLinksTest, public testing::WithParamInterface<Chain> {};

TEST_P(FollowedLinkTest, LoadsAndSavesTheListItLeadsToAndStaysALink) {
    const Chain& chain = GetParam();
    make(chain);
    TempDir::write(chain.reached, "old\r\n");
    EXPECT_EQ(file.Read(), "old\r\n");
    file.SaveMerged("old\r\n", "old\r\nnew\r\n");
    EXPECT_EQ(TempDir::read(chain.reached), "old\r\nnew\r\n");
    // A list not there yet is made where the links lead.
    ::unlink(chain.reached.c_str());
    file.SaveText(JoinLines({"made"}));
    EXPECT_EQ(TempDir::read(chain.reached), "made\r\n");
    for (const auto& [name, target] : chain.links) {
        EXPECT_TRUE(isLink(name)) << name;
        EXPECT_EQ(linkText(name), pointsTo(target)) << name;
    }
    expectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FollowedLinkTest,
    testing::Values(Chain{"HomeToSync", {{Name, "Sync/" + Name}}, "Sync/" + Name},
                    Chain{"Absolute", {{Name, ""}}, "Sync/" + Name},
                    Chain{"ThroughALinkInTheMiddle",
                          {{Name, "lists/" + Name}, {"lists/" + Name, "../Sync/" + Name}},
                          "Sync/" + Name}),
    [](const testing::TestParamInfo<Chain>& info) { return info.param.what; });

class RefusedLinkTest : public ListLinksTest, public testing::WithParamInterface<Chain> {};

// The load fails as a failed open does; a save keeps the user's items by putting the list in the
// place of the link that leads away, and leaves whatever that link led to byte for byte.
TEST_P(RefusedLinkTest, IsNeitherReadNorWrittenThroughAndASaveReplacesIt) {
    const Chain& chain = GetParam();
    make(chain);
    const std::string refused =
        "Cannot open file \"" + full() + "\". Too many levels of symbolic links";
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.Read(); }), refused);
    EXPECT_EQ(failureOf<EFOpenError>([&] { file.ReadIfChanged(Secret); }), refused);
    // Merged with nothing: what the link led to is no version of the list.
    const ListFile::Saved saved = file.SaveMerged("", "mine\r\n");
    EXPECT_EQ(saved.text, "mine\r\n");
    EXPECT_FALSE(saved.found);
    EXPECT_FALSE(isLink(chain.reached));
    EXPECT_EQ(TempDir::read(chain.reached), "mine\r\n");
    for (const auto& [name, target] : chain.links)
        EXPECT_EQ(isLink(name), name != chain.reached) << name;
    expectOutsideUntouched();
    EXPECT_EQ(file.Read(), "mine\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RefusedLinkTest,
    testing::Values(
        Chain{"ToAFileOfAnotherName", {{Name, "outside/private.conf"}}, Name},
        Chain{"ToAnEndlessDevice", {{Name, "/dev/zero"}}, Name},
        // The user's link is kept; the link that came with the synced folder is replaced there.
        Chain{"OnFromTheSyncedFolder",
              {{Name, "Sync/" + Name}, {"Sync/" + Name, "../outside/private.conf"}},
              "Sync/" + Name},
        Chain{"ThroughALinkOfAnotherName",
              {{Name, "outside/notes.txt"}, {"outside/notes.txt", Name}},
              Name},
        Chain{"Loop", {{Name, Name}}, Name}),
    [](const testing::TestParamInfo<Chain>& info) { return info.param.what; });

// A link that cannot be replaced (its folder is not writable) fails the save, and the list is not
// rewritten in place through it, as a list of the user's own would be.
TEST_F(ListLinksTest, ARefusedLinkThatCannotBeReplacedFailsTheSave) {
    ASSERT_EQ(::symlink("outside/private.conf", Name.c_str()), 0);
    ::chmod("outside/private.conf", 0666);
    ::chmod(dir.path().c_str(), 0555);
    const std::string expected = "Cannot create file \"" + full() + "\". Permission denied";
    EXPECT_TRUE(asNobody(
        [&] { return failureOf<EFCreateError>([&] { file.SaveText("mine\r\n"); }) == expected; }));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(isLink(Name));
    expectOutsideUntouched();
}

// Turns the list into a link to a file outside at the moment it is opened: after the links were
// looked at, before the file is read or written.
class SwappingFileSystem : public FileSystem {
public:
    explicit SwappingFileSystem(std::string list) : m_list(std::move(list)) {}
    int open(const char* path, int flags, mode_t mode) override {
        const std::string name = path;
        if (!m_swapped && name.size() >= m_list.size() &&
            name.compare(name.size() - m_list.size(), m_list.size(), m_list) == 0) {
            m_swapped = true;
            ::unlink(m_list.c_str());
            if (::symlink("../outside/private.conf", m_list.c_str()) != 0)
                return -1;
        }
        return FileSystem::open(path, flags, mode);
    }

private:
    std::string m_list;
    bool m_swapped = false;
};

TEST_F(ListLinksTest, AListSwappedForALinkAfterTheLookIsNotReadThrough) {
    ASSERT_EQ(::symlink(("Sync/" + Name).c_str(), Name.c_str()), 0);
    TempDir::write("Sync/" + Name, "old\r\n");
    SwappingFileSystem swapping("Sync/" + Name);
    FileSystem::install(&swapping);
    const std::string read = failureOf<EFOpenError>([&] { file.Read(); });
    FileSystem::install(nullptr);
    EXPECT_EQ(read, "Cannot open file \"" + full() + "\". Too many levels of symbolic links");

    ::unlink(("Sync/" + Name).c_str());
    TempDir::write("Sync/" + Name, "old\r\n");
    SwappingFileSystem again("Sync/" + Name);
    FileSystem::install(&again);
    const ListFile::Saved saved = file.SaveMerged("old\r\n", "old\r\nmine\r\n");
    FileSystem::install(nullptr);
    EXPECT_EQ(saved.text, "old\r\nmine\r\n");
    EXPECT_EQ(TempDir::read("Sync/" + Name), "old\r\nmine\r\n");
    EXPECT_TRUE(isLink(Name));
    expectOutsideUntouched();
}
