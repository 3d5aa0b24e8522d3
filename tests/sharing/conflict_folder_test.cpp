// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_folder.h"

#include "letter_lists.h"
#include "tasks/file_system.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string Name = "wistrel.txt";
const std::string Copy = "wistrel.sync-conflict-20261215-160344-ABCDEFG.txt";
// A copy's age is told from its arrival; folding "later" shows what happens once it is old.
const std::time_t Later = std::time(nullptr) + 2 * ConflictFolder::Grace.count();

// A folder whose entries cannot be removed, as on a share that lets the list be rewritten only.
class NoRemoving : public FileSystem {
public:
    int unlink(const char*) override {
        errno = EACCES;
        return -1;
    }
};

class ConflictFolderTest : public testing::Test {
protected:
    TempDir dir;
    SaveHistory history;
    ConflictFolder folder{Name};

    // This process loaded origin from the file and then saved saved.
    void ownSave(const std::string& origin, const std::string& saved) {
        history.NoteLoaded(list(origin));
        history.NoteSaved(list(origin), list(saved),
                          LineChange::Between(list(origin), list(saved), true));
    }
};

TEST_F(ConflictFolderTest, OwnCopyKeepsItsDeletesAndEveryItemTheOtherSideMayNeverHaveSeen) {
    // Here c was deleted and x added; the machine whose save won shows none of that: it never
    // saw the save, so its want of b proves no delete, while the delete of c made here holds.
    ownSave("abcd", "abdx");
    TempDir::write(Name, list("acdy"));
    TempDir::write(Copy, list("abdx"));
    const ConflictFolder::Outcome outcome = folder.Fold(history, std::time(nullptr));
    EXPECT_EQ(TempDir::read(Name), list("abdyx"));
    EXPECT_EQ(outcome.saved, list("abdyx"));
    EXPECT_FALSE(outcome.again);
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

TEST_F(ConflictFolderTest, OtherCopyIsLeftToItsMakerAWhileThenMergedFromTheSaveItCarries) {
    // d was typed here; the other machine had it, deleted c and added x.
    ownSave("abc", "abcd");
    TempDir::write(Name, list("abcdy"));
    TempDir::write(Copy, list("abdx"));
    const ConflictFolder::Outcome early = folder.Fold(history, std::time(nullptr));
    EXPECT_FALSE(early.saved);
    ASSERT_TRUE(early.again);
    EXPECT_GT(*early.again, std::chrono::seconds(0));
    EXPECT_LE(*early.again, ConflictFolder::Grace + std::chrono::seconds(1));
    EXPECT_EQ(TempDir::read(Name), list("abcdy"));
    EXPECT_TRUE(std::filesystem::exists(Copy));

    const ConflictFolder::Outcome late = folder.Fold(history, Later);
    EXPECT_EQ(TempDir::read(Name), list("abdxy"));
    EXPECT_FALSE(late.again);
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

TEST_F(ConflictFolderTest, CopyOfAListAFoldWroteHereIsFoldedAtOnce) {
    // d was typed here, x came in a copy folded once old; the engine then moved the fold's list
    // aside for a newer one from a machine that saw neither.
    ownSave("abc", "abcd");
    TempDir::write(Name, list("abcd"));
    TempDir::write(Copy, list("abx"));
    std::filesystem::last_write_time(Copy, std::filesystem::last_write_time(Copy) -
                                               2 * ConflictFolder::Grace);
    ASSERT_TRUE(folder.Fold(history, std::time(nullptr)).saved);
    const std::string written = TempDir::read(Name);
    ASSERT_EQ(written, list("abxcd"));
    const std::string later = "wistrel.sync-conflict-20261215-160412-ABCDEFG.txt";
    TempDir::write(later, written);
    TempDir::write(Name, list("aby"));
    const ConflictFolder::Outcome outcome = folder.Fold(history, std::time(nullptr));
    ASSERT_TRUE(outcome.saved);
    EXPECT_EQ(*outcome.saved, list("abxycd"));
    EXPECT_FALSE(std::filesystem::exists(later));
}

TEST_F(ConflictFolderTest, CopyOfAListOnlyReadHereWaitsForItsMaker) {
    // Lists read here may be another machine's saves: the same bytes prove no maker.
    const struct {
        const char* what;
        std::vector<std::string> loaded;
        bool foldFirst;
    } cases[] = {
        {"the list as found at start", {"abd"}, false},
        {"a list loaded later", {"a", "abd"}, false},
        {"a fold that changed nothing", {"abd"}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        SaveHistory readHere;
        ConflictFolder folding(Name);
        for (const std::string& text : row.loaded)
            readHere.NoteLoaded(list(text));
        if (row.foldFirst) {
            // A copy holding nothing new leaves the list as it was.
            TempDir::write(Name, list("abd"));
            TempDir::write(Copy, list("ab"));
            std::filesystem::last_write_time(Copy, std::filesystem::last_write_time(Copy) -
                                                       2 * ConflictFolder::Grace);
            folding.Fold(readHere, std::time(nullptr));
            ASSERT_EQ(TempDir::read(Name), list("abd"));
            ASSERT_FALSE(std::filesystem::exists(Copy));
        }
        TempDir::write(Name, list("aby"));
        TempDir::write(Copy, list("abd"));
        const ConflictFolder::Outcome outcome = folding.Fold(readHere, std::time(nullptr));
        EXPECT_FALSE(outcome.saved);
        EXPECT_TRUE(outcome.again);
        EXPECT_TRUE(std::filesystem::exists(Copy));
        std::filesystem::remove(Copy);
    }
}

TEST_F(ConflictFolderTest, OtherCopyKeepsEveryItemOfBothWhereNoEarlierTextIsKnown) {
    // Nothing known; then abcd learnt of only after the copy was written, so its maker may never
    // have seen it: with it as the base, b would read as deleted there.
    for (const bool learntLate : {false, true}) {
        SaveHistory known;
        if (learntLate)
            known.NoteLoaded(list("abcd"));
        TempDir::write(Name, list("acdy"));
        TempDir::write(Copy, list("abdx"));
        std::filesystem::last_write_time(Copy, std::filesystem::last_write_time(Copy) -
                                                   std::chrono::hours(1));
        ConflictFolder{Name}.Fold(known, Later);
        EXPECT_EQ(TempDir::read(Name), list("abcdxy")) << learntLate;
        EXPECT_FALSE(std::filesystem::exists(Copy));
    }
}

#ifndef _WIN32
TEST_F(ConflictFolderTest, NothingOutsideTheFolderGetsInThroughALinkNamedAsACopy) {
    // A private file elsewhere, reached by a symbolic link and by a second hard link.
    TempDir outside;
    const std::string secret = (outside.path() / "secret").string();
    TempDir::write(secret, list("s"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::filesystem::path here = dir.path();
    TempDir::write((here / Name).string(), list("a"));
    const std::string symbolic = (here / Copy).string();
    const std::string hard = (here / "wistrel (conflicted copy 2026-12-15 160344).txt").string();
    std::filesystem::create_symlink(secret, symbolic);
    std::filesystem::create_hard_link(secret, hard);
    struct stat before;
    ASSERT_EQ(::stat(secret.c_str(), &before), 0);

    std::filesystem::current_path(here);
    for (int round = 0; round < 2; ++round)
        EXPECT_FALSE(folder.Fold(history, Later).saved);
    EXPECT_EQ(TempDir::read(Name), list("a"));
    EXPECT_TRUE(std::filesystem::is_symlink(symbolic));
    EXPECT_TRUE(std::filesystem::exists(hard));
    struct stat after;
    ASSERT_EQ(::stat(secret.c_str(), &after), 0);
    EXPECT_EQ(TempDir::read(secret), list("s"));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
}
#endif

TEST_F(ConflictFolderTest, SeveralCopiesAreFoldedInTurnAndNoItemIsDoubled) {
    ownSave("ab", "abx");
    TempDir::write(Name, list("aby"));
    TempDir::write(Copy, list("abx"));
    TempDir::write("wistrel (conflicted copy 2026-12-15 160400).txt", list("abyz"));
    TempDir::write("wistrel (SFConflict j@example.com 2026-12-15-16-05-00).txt", list("abx"));
    folder.Fold(history, Later);
    EXPECT_EQ(TempDir::read(Name), list("abyzx"));
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ConflictFolderTest, LeavesOtherListsCopiesAndNonListsAlone) {
    TempDir::write(Name, list("a"));
    TempDir::write("todo.sync-conflict-20261215-160344-ABCDEFG.txt", list("t"));
    TempDir::write("wistrel.sync-conflict-20261215-160344-ABCDEFG.md", list("m"));
    std::filesystem::create_directory("wistrel (conflicted copy 2026-12-15 160344).txt");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo("wistrel_conflict-20261215-160344.txt", 0600), 0);
#endif
    for (int round = 0; round < 2; ++round) {
        const ConflictFolder::Outcome outcome = folder.Fold(history, Later);
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.again);
    }
    EXPECT_EQ(TempDir::read(Name), list("a"));
#ifndef _WIN32
    EXPECT_EQ(dir.entries(), 5u);
#else
    EXPECT_EQ(dir.entries(), 4u);
#endif
}

TEST_F(ConflictFolderTest, CopyThatCannotBeRemovedIsFoldedOnceOnly) {
    ownSave("ab", "abx");
    TempDir::write(Name, list("aby"));
    TempDir::write(Copy, list("abx"));
    NoRemoving noRemoving;
    FileSystem::install(&noRemoving);
    folder.Fold(history, Later);
    EXPECT_EQ(TempDir::read(Name), list("abyx"));
    // The user then deletes x; the copy still there must not bring it back.
    TempDir::write(Name, list("aby"));
    EXPECT_FALSE(folder.Fold(history, Later).saved);
    FileSystem::install(nullptr);
    EXPECT_EQ(TempDir::read(Name), list("aby"));
    EXPECT_TRUE(std::filesystem::exists(Copy));
}

TEST_F(ConflictFolderTest, CopyChangedAgainIsFoldedAgain) {
    TempDir::write(Name, list("a"));
    TempDir::write(Copy, list("ab"));
    NoRemoving noRemoving;
    FileSystem::install(&noRemoving);
    folder.Fold(history, Later);
    FileSystem::install(nullptr);
    EXPECT_EQ(TempDir::read(Name), list("ab"));
    TempDir::write(Copy, list("abcd"));
    folder.Fold(history, Later);
    EXPECT_EQ(TempDir::read(Name), list("abcd"));
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

} // namespace
