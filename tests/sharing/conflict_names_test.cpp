// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/conflict_names.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* list;
    const char* name;
    bool copy;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.list << " / " << c.name;
}

class ConflictNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ConflictNameTest, TellsEachEnginesCopiesOfThisListOnly) {
    EXPECT_EQ(IsConflictCopyName(GetParam().list, GetParam().name), GetParam().copy);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConflictNameTest,
    testing::Values(
        // Syncthing
        NameCase{"wistrel.txt", "wistrel.sync-conflict-20261215-160344-ABCDEFG.txt", true},
        NameCase{"wistrel.exe.txt", "wistrel.exe.sync-conflict-20261215-160344-Q7RSTUV.txt", true},
        NameCase{"todo.txt", "todo.sync-conflict-20261215-160344-ABCDEFG.txt", true},
        NameCase{"wistrel.txt", "wistrel.sync-conflict-20261215-160344-.txt", true},
        // Nextcloud and ownCloud from 2.5, with and without a user
        NameCase{"wistrel.txt", "wistrel (conflicted copy 2026-12-15 160344).txt", true},
        NameCase{"wistrel.txt", "wistrel (conflicted copy jane 2026-12-15 160344).txt", true},
        // ownCloud before 2.5
        NameCase{"wistrel.txt", "wistrel_conflict-20261215-160344.txt", true},
        NameCase{"wistrel.txt", "wistrel_conflict_jane-20261215-160344.txt", true},
        // Dropbox, with the number it adds when the name is taken
        NameCase{"wistrel.txt", "wistrel (Jane Doe's conflicted copy 2026-12-15).txt", true},
        NameCase{"wistrel.txt", "wistrel (Jane Doe's conflicted copy 2026-12-15 (1)).txt", true},
        // Seafile
        NameCase{"wistrel.txt", "wistrel (SFConflict jane@example.com 2026-12-15-16-03-44).txt",
                 true},
        NameCase{"wistrel.txt", "wistrel (SFConflict 2026-12-15-16-03-44).txt", true},
        // pCloud
        NameCase{"wistrel.txt", "wistrel (conflicted).txt", true},
        NameCase{"wistrel.txt", "wistrel (conflicted 1).txt", true},
        // unison's copyonconflict
        NameCase{"wistrel.txt", "wistrel (conflict_on_2026-12-15).txt", true},
        NameCase{"wistrel.txt", "wistrel (conflict #2_on_2026-12-15).txt", true},
        // Synology Drive
        NameCase{"wistrel.txt", "wistrel_Andy-PC_Jan-03-0901-2013_CaseConflict_1.txt", true},
        // rclone bisync, after the extension or before it, and before 1.66
        NameCase{"wistrel.txt", "wistrel.txt.conflict1", true},
        NameCase{"wistrel.txt", "wistrel.conflict2.txt", true},
        NameCase{"wistrel.txt", "wistrel.txt..path1", true},
        // OneDrive: the name Windows gives a new computer, numbered when taken
        NameCase{"wistrel.txt", "wistrel-DESKTOP-AB12CD3.txt", true},
        NameCase{"wistrel.exe.txt", "wistrel.exe-LAPTOP-7Q2XK9B-1.txt", true},
        // Google Drive for desktop
        NameCase{"wistrel.txt", "wistrel [Conflict].txt", true},
        NameCase{"wistrel.txt", "wistrel [Conflict 2].txt", true},
        // The list itself, another program's list, another list's copies, other extensions
        NameCase{"wistrel.txt", "wistrel.txt", false},
        NameCase{"todo.txt", "wistrel.sync-conflict-20261215-160344-ABCDEFG.txt", false},
        NameCase{"wistrel.txt", "todo.sync-conflict-20261215-160344-ABCDEFG.txt", false},
        NameCase{"wistrel.txt", "wistrel2.sync-conflict-20261215-160344-ABCDEFG.txt", false},
        NameCase{"wistrel.txt", "wistrel.sync-conflict-20261215-160344-ABCDEFG.md", false},
        NameCase{"wistrel.txt", "wistrel.sync-conflict-20261215-160344-ABCDEFG.txt.tmp", false},
        // Near misses of each mark
        NameCase{"wistrel.txt", "wistrel.sync-conflict-2026121-160344-ABCDEFG.txt", false},
        NameCase{"wistrel.txt", "wistrel.sync-conflict-20261215-160344-abcdefg.txt", false},
        NameCase{"wistrel.txt", ".syncthing.wistrel.txt.tmp", false},
        NameCase{"wistrel.txt", ".wistrel.txt.aB3dE9", false},
        NameCase{"wistrel.txt", "wistrel (copy 2026-12-15 160344).txt", false},
        NameCase{"wistrel.txt", "wistrel (conflicted copy 2026-12-15).txt.bak", false},
        NameCase{"wistrel.txt", "wistrel_conflict.txt", false},
        NameCase{"wistrel.txt", "wistrel (old).txt", false},
        // Names people and their programs give their own copies
        NameCase{"wistrel.txt", "wistrel-backup.txt", false},
        NameCase{"wistrel.txt", "wistrel-OLD.txt", false},
        NameCase{"wistrel.txt", "wistrel-V2.txt", false},
        NameCase{"wistrel.txt", "wistrel-BACKUP.txt", false},
        NameCase{"wistrel.txt", "wistrel-2026-12-15.txt", false},
        NameCase{"wistrel.txt", "wistrel-HOMEPC.txt", false},
        NameCase{"wistrel.txt", "wistrel-ABCDEFGHIJKLMNOP.txt", false},
        NameCase{"wistrel.txt", "wistrel (1).txt", false},
        NameCase{"wistrel.txt", "wistrel(1).txt", false},
        NameCase{"wistrel.txt", "wistrel.txt.bak", false},
        NameCase{"wistrel.txt", "wistrel.txt.conflict", false},
        NameCase{"wistrel.txt", "wistrel (conflicted copy).txt", false},
        NameCase{"wistrel.txt", "wistrel [conflict].txt", false},
        NameCase{"wistrel.txt", "wistrel ().txt", false}));

} // namespace
