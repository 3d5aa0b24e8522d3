// SPDX-License-Identifier: GPL-3.0-or-later
// Losses found between the scenarios the engine trials imagined, each as it was met.
#include "sharing/shared_list.h"

#include "letter_lists.h"
#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string Name = "wistrel.txt";
const std::string Copy = "wistrel.sync-conflict-20261215-160344-ABCDEFG.txt";

bool holdsAll(const std::string& text, const std::string& letters) {
    for (char c : letters)
        if (text.find(std::string(1, c) + "\r\n") == std::string::npos)
            return false;
    return true;
}

// What a machine's window holds: the rows, as the list they were loaded from or saved as.
class Machine {
public:
    explicit Machine(std::string name, std::time_t* clock = nullptr)
        : m_list(std::move(name), [clock] { return clock ? *clock : std::time(nullptr); }) {}
    void load() { show(m_list.Load(rows())); }
    void changed() { show(m_list.Changed(rows())); }
    void type(const std::string& letters) {
        m_rows = m_list.Save(rows(), m_rows + list(letters)).text;
    }
    void remove(char letter) {
        std::string rows = m_rows;
        rows.erase(rows.find(std::string(1, letter) + "\r\n"), 3);
        m_rows = m_list.Save(this->rows(), rows).text;
    }
    void fold() { show(m_list.FoldCopies(rows()).shown); }
    SharedList::Folded foldOnce() {
        SharedList::Folded folded = m_list.FoldCopies(rows());
        show(folded.shown);
        return folded;
    }
    const std::string& shown() const { return m_rows; }
    std::optional<std::chrono::milliseconds> settling() const { return m_list.Settling(); }

private:
    SharedList::Rows rows() const {
        return {m_loaded ? std::optional<std::string_view>(m_rows) : std::nullopt, true};
    }
    void show(std::optional<std::string> text) {
        if (text) {
            m_rows = std::move(*text);
            m_loaded = true;
        }
    }
    SharedList m_list;
    std::string m_rows;
    bool m_loaded = false;
};

// This machine's file system as the tests see it: it counts the program's writes of the list
// (every one replaces it), and can keep no birth times, as Windows and FAT do: then nothing tells
// a file written here from one an engine brought.
class Watched : public FileSystem {
public:
    explicit Watched(bool birthTimes = true)
        : m_birthTimes(birthTimes), m_previous(FileSystem::install(this)) {}
    ~Watched() override { FileSystem::install(m_previous); }
    bool birthTime(int fd, long long* nanoseconds) override {
        return m_birthTimes && FileSystem::birthTime(fd, nanoseconds);
    }
    int rename(const char* from, const char* to) override {
        const std::string_view target(to);
        if (target.size() >= Name.size() && target.substr(target.size() - Name.size()) == Name)
            ++m_writes;
        return FileSystem::rename(from, to);
    }
    std::size_t writes() const { return m_writes; }

private:
    bool m_birthTimes;
    std::size_t m_writes = 0;
    FileSystem* m_previous;
};

// Whether this folder's file system tells a file made here apart, to below the second.
bool keepsBirthTimes() {
    TempDir::write("probe", "x");
    FileHandle handle(FileSystem::current().open("probe", O_RDONLY, 0));
    long long born = 0;
    return handle.valid() && FileSystem::current().birthTime(handle.get(), &born) &&
           born % 1000000000 != 0;
}

void makeOld(const std::string& name) {
    std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) -
                                               std::chrono::hours(1));
}

// As a sync engine brings another machine's list: with the time its writer wrote it, earlier.
void bringFromElsewhere(const std::string& bytes) {
    TempDir::write(Name, bytes);
    makeOld(Name);
}

TEST(SharedListTest, ASaveThatMeetsAFileWrittenOverItsLastSavePutsThatSaveBack) {
    TempDir dir;
    std::filesystem::create_directories("one");
    std::filesystem::create_directories("two");
    TempDir::write("one/" + Name, list("a"));
    TempDir::write("two/" + Name, list("a"));
    Machine one("one/" + Name), two("two/" + Name);
    one.load();
    two.load();
    one.type("x");
    two.type("y");
    // An engine keeping the newest file puts two's over one's, and one saves before it notices.
    TempDir::write("one/" + Name, TempDir::read("two/" + Name));
    one.type("z");
    EXPECT_TRUE(holdsAll(TempDir::read("one/" + Name), "axyz")) << TempDir::read("one/" + Name);
    EXPECT_EQ(one.shown(), TempDir::read("one/" + Name));
}

TEST(SharedListTest, EverySaveAFileOverwroteGoesBack) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    one.type("x");
    one.type("y");
    // Another machine's list, made from a before x and y, is put over the file.
    TempDir::write(Name, list("az"));
    one.changed();
    EXPECT_TRUE(holdsAll(TempDir::read(Name), "axyz")) << TempDir::read(Name);
    EXPECT_EQ(one.shown(), TempDir::read(Name));
}

// An editor's item came in with the file a save was put back into: a later file whose writer
// never saw that save never saw the item by this way either, and it stays with the save.
TEST(SharedListTest, AnItemThatCameWithAPutBackGoesBackWithIt) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    one.type("x");
    // An editor opened a before x and saves a e; then a machine offline since a writes a z.
    TempDir::write(Name, list("ae"));
    one.changed();
    ASSERT_TRUE(holdsAll(TempDir::read(Name), "aex")) << TempDir::read(Name);
    TempDir::write(Name, list("az"));
    one.changed();
    EXPECT_TRUE(holdsAll(TempDir::read(Name), "aexz")) << TempDir::read(Name);
    EXPECT_EQ(one.shown(), TempDir::read(Name));
}

// An item typed in an editor where no program runs is no program's own, yet one that read it
// keeps it against a file whose writer never had it; a writer that carries what came after it
// took it out, and that holds.
TEST(SharedListTest, AnEditorsItemAProgramReadOutlivesAStaleFileButNotADelete) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    TempDir::write(Name, list("ae"));
    one.changed();
    // An engine that keeps the newest file brings a list made from a alone.
    TempDir::write(Name, list("az"));
    one.changed();
    EXPECT_TRUE(holdsAll(TempDir::read(Name), "aez")) << TempDir::read(Name);
    EXPECT_EQ(one.shown(), TempDir::read(Name));
    // The editor adds f; a machine that had it takes e out.
    TempDir::write(Name, TempDir::read(Name) + list("f"));
    one.changed();
    TempDir::write(Name, list("azf"));
    one.changed();
    EXPECT_EQ(TempDir::read(Name), list("azf"));
    EXPECT_EQ(one.shown(), list("azf"));
}

// b and c came to two together from one's list; one takes c out. Whether that list's writer had
// c cannot be told (what came together may have come from several writers), so c comes back a
// while, and the two settle on the same list.
TEST(SharedListTest, ADeleteOfOneOfTheItemsThatCameTogetherSettles) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    std::time_t now = std::time(nullptr);
    Machine one(Name, &now), two(Name, &now);
    one.load();
    two.load();
    one.type("bc");
    two.changed();
    ASSERT_EQ(two.shown(), list("abc"));
    one.remove('c');
    int rounds = 0;
    for (bool wrote = true; wrote && rounds < 100; ++rounds, now += 5) {
        const std::string before = TempDir::read(Name);
        two.changed();
        const std::string between = TempDir::read(Name);
        one.changed();
        wrote = between != before || TempDir::read(Name) != between;
    }
    EXPECT_LT(rounds, 100);
    EXPECT_EQ(one.shown(), TempDir::read(Name));
    EXPECT_EQ(two.shown(), TempDir::read(Name));
}

// A file that lacks an item typed here was written by someone who never had it: its lacking
// the rest proves no delete either, and what the window showed from elsewhere goes back too.
TEST(SharedListTest, AFileThatNeverHadATypedItemDeletesNothingElse) {
    TempDir dir;
    TempDir::write(Name, list("ao"));
    Machine one(Name);
    one.load();
    one.type("t");
    // Another machine carries t on, and adds z; then a version made from a alone arrives.
    TempDir::write(Name, list("aotz"));
    one.changed();
    TempDir::write(Name, list("ay"));
    one.changed();
    EXPECT_TRUE(holdsAll(TempDir::read(Name), "aotzy")) << TempDir::read(Name);
    EXPECT_EQ(one.shown(), TempDir::read(Name));
}

TEST(SharedListTest, AfterARestartACopyMadeFromAnOlderListDeletesNothingItNeverHad) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    {
        Machine before(Name);
        before.load();
        before.type("y");
    }
    Machine restarted(Name);
    restarted.load();
    TempDir::write(Copy, list("az"));
    makeOld(Copy);
    restarted.fold();
    EXPECT_TRUE(holdsAll(TempDir::read(Name), "ayz")) << TempDir::read(Name);
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

// The deletes this process made since the text a copy was made from hold against it.
TEST(SharedListTest, ACopyMadeBeforeADeleteHereDoesNotBringItBack) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    one.type("b");
    one.type("c");
    one.remove('b');
    // Another machine's copy, made from a b c before b was deleted here.
    TempDir::write(Copy, list("abcd"));
    makeOld(Copy);
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("acd"));
}

// A copy whose maker provably had an item typed here and deleted it: the fold takes it out, and
// the lines typed here that the fold's list lacks are judged as a reload judges them.
TEST(SharedListTest, ADeleteACopyProvablyMadeHoldsThroughTheFold) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    one.type("m");
    one.type("n");
    // Another machine adds z; a third, which had a m n, deletes m, and its list comes as a copy.
    TempDir::write(Name, list("amnz"));
    one.changed();
    TempDir::write(Copy, list("an"));
    makeOld(Copy);
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("anz"));
    EXPECT_EQ(one.shown(), list("anz"));
}

// Files people and other programs name as their own copies are theirs: never merged, never removed.
TEST(SharedListTest, TheUsersOwnCopiesAreLeftAsTheyAre) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    const std::vector<std::string> own = {
        "wistrel-OLD.txt", "wistrel-V2.txt", "wistrel-2026-12-15.txt", "wistrel-BACKUP.txt",
        "wistrel (1).txt", "wistrel(1).txt", "wistrel.txt.bak"};
    for (const std::string& name : own) {
        TempDir::write(name, list("u") + name + "\r\n");
        makeOld(name);
    }
    // And one copy an engine made, so the fold is seen to run.
    TempDir::write("wistrel (conflicted 1).txt", list("ap"));
    makeOld("wistrel (conflicted 1).txt");
    Machine one(Name);
    one.load();
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("ap"));
    for (const std::string& name : own)
        EXPECT_EQ(TempDir::read(name), list("u") + name + "\r\n") << name;
    EXPECT_EQ(dir.entries(), own.size() + 1);
}

// A copy far larger than the list is no version of it anyone saved (a sparse file, a log under a
// copy's name): it is neither read, which would hold up the window and fill its memory, nor
// removed. A copy within the bound is folded beside it.
TEST(SharedListTest, ACopyFarLargerThanTheListIsLeftUnread) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    const std::string large = "wistrel (conflicted).txt";
    TempDir::write(large, list("b"));
    std::filesystem::resize_file(large, ConflictFolder::CopyBytesAlways + 1);
    makeOld(large);
    TempDir::write(Copy, list("ap"));
    makeOld(Copy);
    Machine one(Name);
    one.load();
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("ap"));
    EXPECT_FALSE(std::filesystem::exists(Copy));
    EXPECT_EQ(std::filesystem::file_size(large), ConflictFolder::CopyBytesAlways + 1);
    EXPECT_EQ(dir.entries(), 2u);
}

// A copy as large is read where the list itself is a good part of that size.
TEST(SharedListTest, ACopyOfALargeListIsReadWhateverItsSize) {
    TempDir dir;
    std::string items;
    for (int i = 0; items.size() * ConflictFolder::CopyTimesList <= ConflictFolder::CopyBytesAlways;
         ++i)
        items += "item " + std::to_string(i) + "\r\n";
    TempDir::write(Name, items);
    // Its bytes past the items are NULs, which end a list.
    TempDir::write(Copy, items + "p\r\n");
    std::filesystem::resize_file(Copy, ConflictFolder::CopyBytesAlways + 1);
    makeOld(Copy);
    Machine one(Name);
    one.load();
    one.fold();
    // Compared whole: a report of how megabytes differ would take as long as the rest.
    EXPECT_TRUE(TempDir::read(Name) == items + "p\r\n");
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

// The fault seam's fsync fails while armed.
class FailingSync : public FileSystem {
public:
    int fsync(int) override {
        errno = EIO;
        return -1;
    }
};

// Each fold goes through the list as the copies before it left it: copies that bring much of
// their own are folded fewer to a call, so that a call's work stays bounded as the list grows.
TEST(SharedListTest, CopiesThatGrowTheListAreFoldedFewerToACall) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    constexpr int Copies = 20;
    for (int i = 0; i < Copies; ++i) {
        std::string items = list("a");
        while (items.size() < ConflictFolder::WorkPerCall / 64)
            items += "copy " + std::to_string(i) + " item " + std::to_string(items.size()) + "\r\n";
        char name[64];
        std::snprintf(name, sizeof name, "wistrel.sync-conflict-20261215-1600%02d-ABCDEFG.txt", i);
        TempDir::write(name, items);
        makeOld(name);
    }
    Machine one(Name);
    one.load();
    const SharedList::Folded folded = one.foldOnce();
    EXPECT_TRUE(folded.again.has_value());
    const std::size_t left = dir.entries() - 1;
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, static_cast<std::size_t>(Copies));
}

// A fold whose save fails leaves what this process knows as it was: the lists it merged never
// reached the file, and a delete made here still holds against a stale list that would have
// settled it.
TEST(SharedListTest, AFoldWhoseSaveFailsSettlesNothing) {
    TempDir dir;
    TempDir::write(Name, list("abc"));
    Machine one(Name);
    one.load();
    one.remove('b');
    // A stale writer brings back exactly what the delete was made over; copies wait beside it.
    TempDir::write(Name, list("abc"));
    for (int i = 0; i < 3; ++i) {
        const std::string copy =
            "wistrel.sync-conflict-20261215-16000" + std::to_string(i) + "-ABCDEFG.txt";
        TempDir::write(copy, list("ac") + "p" + std::to_string(i) + "\r\n");
        makeOld(copy);
    }
    FailingSync failing;
    FileSystem::install(&failing);
    EXPECT_THROW(one.fold(), EWriteError);
    FileSystem::install(nullptr);
    one.changed();
    EXPECT_EQ(TempDir::read(Name).find("b\r\n"), std::string::npos) << TempDir::read(Name);
    EXPECT_EQ(one.shown().find("b\r\n"), std::string::npos) << one.shown();
}

TEST(SharedListTest, AFailedPutBackIsReportedAndTheNextSaveStillKeepsTheItem) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    one.type("x");
    TempDir::write(Name, list("az"));
    FailingSync failing;
    FileSystem::install(&failing);
    // The folder watch keeps quiet; the timed load reports it, as a failed save is reported.
    EXPECT_NO_THROW(one.changed());
    EXPECT_THROW(one.load(), EWriteError);
    FileSystem::install(nullptr);
    EXPECT_EQ(one.shown(), list("ax"));
    one.type("q");
    EXPECT_TRUE(holdsAll(TempDir::read(Name), "axzq")) << TempDir::read(Name);
}

TEST(SharedListTest, ManyCopiesAreFoldedAFewAtATimeAndDeleteNothingTheirMakersNeverHad) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    // More copies than one call folds, each made from a with one item.
    constexpr int Copies = static_cast<int>(ConflictFolder::FoldsPerCall) + 4;
    const auto copyName = [](int wave, int i) {
        return "wistrel.sync-conflict-2026121" + std::to_string(wave) + "-16" +
               std::to_string(10000 + i).substr(1) + "-ABCDEFG.txt";
    };
    const auto item = [](int wave, int i) {
        return "w" + std::to_string(wave) + "-" + std::to_string(i);
    };
    for (int wave = 0; wave < 2; ++wave) {
        for (int i = 0; i < Copies; ++i) {
            TempDir::write(copyName(wave, i), list("a") + item(wave, i) + "\r\n");
            makeOld(copyName(wave, i));
        }
        for (int calls = 0;; ++calls) {
            ASSERT_LT(calls, Copies);
            const std::size_t before = dir.entries();
            const SharedList::Folded folded = one.foldOnce();
            EXPECT_LE(before - dir.entries(), ConflictFolder::FoldsPerCall);
            if (!folded.again)
                break;
        }
    }
    const std::string file = TempDir::read(Name);
    for (int wave = 0; wave < 2; ++wave)
        for (int i = 0; i < Copies; ++i)
            EXPECT_NE(file.find(item(wave, i) + "\r\n"), std::string::npos) << item(wave, i);
    EXPECT_EQ(dir.entries(), 1u);
}

// Counts the opens of each name, to show what a call reads.
class OpenCounter : public FileSystem {
public:
    int open(const char* path, int flags, mode_t mode) override {
        ++opens[std::filesystem::path(path).filename().string()];
        return FileSystem::open(path, flags, mode);
    }
    std::map<std::string, int> opens;
};

TEST(SharedListTest, ACopyWaitingForItsMakerIsNotReadAgainUntilItIsDue) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    std::time_t now = std::time(nullptr);
    Machine one(Name, &now);
    one.load();
    TempDir::write(Copy, list("ab"));
    OpenCounter counter;
    FileSystem::install(&counter);
    const SharedList::Folded first = one.foldOnce();
    now += 5;
    one.foldOnce();
    FileSystem::install(nullptr);
    ASSERT_TRUE(first.again);
    EXPECT_EQ(counter.opens[Copy], 1);
    now += ConflictFolder::Grace.count();
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("ab"));
}

TEST(SharedListTest, AnItemTypedHereThatOthersTakeOutComesBackAWhileThenStaysOut) {
    // Whoever writes a list without m elsewhere shows nothing of having had it: m goes back, a
    // few times and for a while, however quickly an engine brings that list. Folds of copies from
    // elsewhere in between carry m only because this process put it in: they prolong nothing.
    for (const bool folds : {false, true}) {
        SCOPED_TRACE(folds ? "with folds" : "alone");
        TempDir dir;
        TempDir::write(Name, list("a"));
        std::time_t now = std::time(nullptr);
        Machine one(Name, &now);
        one.load();
        one.type("m");
        const int most = SaveHistory::TypedLetGoAfter / 5 + 2 * SaveHistory::PutBacks;
        int back = 0;
        for (; back <= most; ++back, now += 5) {
            if (folds && back % 4 == 3) {
                TempDir::write(Copy, list("a") + "w" + std::to_string(back) + "\r\n");
                makeOld(Copy);
                one.fold();
            }
            bringFromElsewhere(list("a"));
            one.changed();
            if (TempDir::read(Name).find("m\r\n") == std::string::npos)
                break;
        }
        EXPECT_GE(back, SaveHistory::PutBacks);
        EXPECT_GE(back * 5, SaveHistory::TypedLetGoAfter);
        EXPECT_LE(back, most);
        // The copies' items came after all the file's writer had: they go back as m did, and
        // are let go alike.
        for (int more = 0; more <= most && TempDir::read(Name) != list("a"); ++more, now += 5) {
            bringFromElsewhere(list("a"));
            one.changed();
        }
        EXPECT_EQ(TempDir::read(Name), list("a"));
        EXPECT_EQ(one.shown(), list("a"));
    }
}

TEST(SharedListTest, OneCallReadsAFewCopiesWhateverTheFolderHolds) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    // Fresh copies from elsewhere, all left to their makers a while: reading them is the cost.
    for (int i = 0; i < static_cast<int>(ConflictFolder::ReadsPerCall) + 8; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "wistrel.sync-conflict-20261215-16%02d%02d-ABCDEFG.txt",
                      i / 60, i % 60);
        TempDir::write(name, list("ab"));
    }
    OpenCounter counter;
    FileSystem::install(&counter);
    const SharedList::Folded folded = one.foldOnce();
    FileSystem::install(nullptr);
    int copiesRead = 0;
    for (const auto& [name, opens] : counter.opens)
        if (name != Name)
            copiesRead += opens;
    EXPECT_LE(copiesRead, static_cast<int>(ConflictFolder::ReadsPerCall));
    ASSERT_TRUE(folded.again);
    EXPECT_LE(*folded.again, std::chrono::milliseconds(10));
}

#ifndef _WIN32
// Puts a newer version of the copy under its name just before the fold removes the copy. On
// Windows a copy is checked and then removed, not moved aside first: there it is not one step.
class CopyRenewed : public FileSystem {
public:
    int rename(const char* from, const char* to) override {
        renew(from);
        return FileSystem::rename(from, to);
    }
    int unlink(const char* path) override {
        renew(path);
        return FileSystem::unlink(path);
    }

private:
    void renew(const char* path) {
        if (m_done || std::filesystem::path(path).filename() != Copy)
            return;
        m_done = true;
        TempDir::write("renewed", list("abc"));
        makeOld("renewed");
        std::filesystem::rename("renewed", Copy);
    }
    bool m_done = false;
};

TEST(SharedListTest, ACopyRenewedWhileItIsFoldedIsNotRemovedUnread) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    TempDir::write(Copy, list("ab"));
    makeOld(Copy);
    CopyRenewed renewed;
    FileSystem::install(&renewed);
    one.fold();
    FileSystem::install(nullptr);
    ASSERT_TRUE(std::filesystem::exists(Copy));
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("abc"));
    EXPECT_FALSE(std::filesystem::exists(Copy));
}
#endif

} // namespace

namespace {

// An engine that keeps the other machine's file writes this machine's as a copy beside it, and
// the folder watch folds copies before it reloads the list: an item typed here lately goes back in
// whether or not some other copy was due to be folded just then, not only by way of that copy.
TEST(SharedListTest, AnItemTypedHereGoesBackWhenACopyIsFoldedBeforeTheReload) {
    const std::string ours = "wistrel.sync-conflict-20261215-160345-HIJKLMN.txt";
    for (const bool otherCopyDue : {false, true}) {
        SCOPED_TRACE(otherCopyDue ? "another copy due" : "no copy due");
        TempDir dir;
        TempDir::write(Name, list("a"));
        Machine one(Name);
        one.load();
        one.type("x");
        // Another machine adds y; this one reloads, and its save is settled.
        TempDir::write(Name, list("axy"));
        one.changed();
        // A machine that never had x wins the conflict; this one's list is kept as a fresh copy.
        std::filesystem::copy_file(Name, ours);
        TempDir::write(Name, list("az"));
        if (otherCopyDue) {
            TempDir::write(Copy, list("aw"));
            makeOld(Copy);
        }
        one.fold();
        one.changed();
        // The engine keeps only its newest few copies and drops this one, still waiting.
        std::filesystem::remove(ours);
        one.load();
        EXPECT_TRUE(holdsAll(TempDir::read(Name), "ax")) << TempDir::read(Name);
    }
}

// Another machine's list that carries a save of this one's was made from it: the items it took
// out of that save stay out, wherever they stood, whether the list arrives alone or a copy is
// folded with it first.
TEST(SharedListTest, AnItemAnotherMachineDeletedFromASaveItHadStaysOut) {
    for (const char* typed : {"yx", "xy"})
        for (const bool copyFolded : {false, true}) {
            SCOPED_TRACE(std::string("typed ") + typed +
                         (copyFolded ? ", a copy folded before the reload" : ", reloaded alone"));
            TempDir dir;
            TempDir::write(Name, list("a"));
            Machine one(Name);
            one.load();
            one.type(typed);
            // Another machine had the save and took x out; a third added w to what it had of y.
            TempDir::write(Name, list("ay"));
            if (copyFolded) {
                TempDir::write(Copy, list("ayw"));
                makeOld(Copy);
                one.fold();
            }
            one.changed();
            EXPECT_EQ(TempDir::read(Name).find("x\r\n"), std::string::npos) << TempDir::read(Name);
            EXPECT_EQ(one.shown(), TempDir::read(Name));
        }
}

// A file written back to an older save of this process's, as an editor that had it open saves
// it, was made from that save: what this process deleted since stays out.
TEST(SharedListTest, AFileBackAtAnOlderSaveDoesNotBringBackADeleteMadeHere) {
    TempDir dir;
    TempDir::write(Name, list("a"));
    Machine one(Name);
    one.load();
    one.type("b");
    one.type("c");
    const std::string older = TempDir::read(Name);
    one.remove('b');
    TempDir::write(Name, older);
    one.changed();
    EXPECT_EQ(TempDir::read(Name), list("ac"));
    EXPECT_EQ(one.shown(), list("ac"));
}

// Two copies of the program in one folder: one takes out what the other typed, and it stays out
// whoever looks first and however often, with at most the two writes a single put-back and its
// answer take. Where the file system keeps no birth time, nothing tells the deleter from a stale
// writer elsewhere: the item stays, and still the two copies do not argue.
TEST(SharedListTest, TwoCopiesInOneFolderLetADeleteHold) {
    for (const bool birthTimes : {true, false}) {
        for (const bool typistFirst : {true, false}) {
            SCOPED_TRACE(
                std::string(typistFirst ? "the typist looks first" : "the deleter looks first") +
                (birthTimes ? "" : ", no birth times"));
            Watched fileSystem(birthTimes);
            TempDir dir;
            const bool told = keepsBirthTimes();
            TempDir::write(Name, list("abc"));
            Machine typist(Name), deleter(Name);
            typist.load();
            deleter.load();
            typist.type("x");
            deleter.changed();
            ASSERT_EQ(deleter.shown(), list("abcx"));
            deleter.remove('x');
            const std::size_t before = fileSystem.writes();
            for (int round = 0; round < 6; ++round) {
                if (typistFirst) {
                    typist.changed();
                    deleter.changed();
                } else {
                    deleter.changed();
                    typist.changed();
                }
                typist.load();
                deleter.load();
            }
            // Without birth times the typist puts x back once more: its answer to the deleter's
            // looks like any stale list.
            const std::string end = list(told ? "abc" : "abcx");
            EXPECT_LE(fileSystem.writes() - before, told ? 2u : 3u);
            EXPECT_EQ(TempDir::read(Name), end);
            EXPECT_EQ(typist.shown(), end);
            EXPECT_EQ(deleter.shown(), end);
        }
    }
}

// An editor on this machine takes out, or changes, an item typed here. Nothing in the file tells
// that editor from one that had the list open since before the item: it comes back once, also
// when a stale list from elsewhere made it go back before, and the editor's second delete holds,
// however soon it comes. Without birth times the editor is a stale writer like any other, and the
// typed item is defended as from one.
TEST(SharedListTest, AnEditorsSecondDeleteOfATypedItemHolds) {
    struct Case {
        const char* what;
        std::time_t after;
        const char* edited;
        // A stale list from elsewhere made x go back first; settled: after another machine's list
        // carried x, so that x went back as a typed line rather than with its save.
        bool staleFirst;
        bool settled = false;
    };
    for (const bool birthTimes : {true, false}) {
        for (const Case& c :
             {Case{"deleted", 10, "ab", false}, Case{"deleted", 300, "ab", false},
              Case{"changed", 10, "aby", false}, Case{"changed", 300, "aby", false},
              Case{"deleted after a stale list", 10, "ab", true},
              Case{"changed after a stale list", 10, "aby", true},
              Case{"deleted after a stale list, the save settled", 10, "ab", true, true}}) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(c.after) + " s" +
                         (birthTimes ? "" : ", no birth times"));
            Watched fileSystem(birthTimes);
            TempDir dir;
            const bool told = keepsBirthTimes();
            TempDir::write(Name, list("ab"));
            std::time_t now = std::time(nullptr);
            Machine one(Name, &now);
            one.load();
            one.type("x");
            now += c.after;
            if (c.settled) {
                bringFromElsewhere(list("abx"));
                one.changed();
            }
            if (c.staleFirst) {
                // An engine brings a list from elsewhere made before x.
                bringFromElsewhere(list("ab"));
                one.changed();
                ASSERT_EQ(TempDir::read(Name), list("abx"));
            }
            std::vector<bool> back;
            for (int edit = 0; edit < 5; ++edit, now += 3) {
                TempDir::write(Name, list(c.edited));
                one.changed();
                back.push_back(TempDir::read(Name).find("x\r\n") != std::string::npos);
            }
            if (told) {
                EXPECT_EQ(back, std::vector<bool>({true, false, false, false, false}));
                EXPECT_EQ(TempDir::read(Name), list(c.edited));
                EXPECT_EQ(one.shown(), list(c.edited));
            } else {
                EXPECT_EQ(back, std::vector<bool>(5, true));
            }
        }
    }
}

// Another machine had a save of this one's and took out an item; its version won, and this
// one's later save became a conflict copy. Folding that copy puts back what was typed here and
// leaves the other's delete out: the rows held the item only because they came before the fold.
TEST(SharedListTest, AFoldOfACopyOfOurSaveKeepsADeleteTheFileProvablyMade) {
    TempDir dir;
    TempDir::write(Name, list("abc"));
    Machine one(Name);
    one.load();
    one.type("x");
    one.type("y");
    TempDir::write(Copy, TempDir::read(Name));
    bringFromElsewhere(list("acx"));
    one.fold();
    EXPECT_EQ(TempDir::read(Name), list("acxy"));
    EXPECT_EQ(one.shown(), list("acxy"));
    EXPECT_FALSE(std::filesystem::exists(Copy));
}

// A delete here, and another list that holds the item again where an old one might stand: typed
// anew before an item deleted and typed again, or before one dragged down, or at an editor's top.
// Nothing in a list's content or order tells that item from the one taken out here: it stays.
TEST(SharedListTest, AnItemTypedAgainAfterADeleteHereStays) {
    struct Case {
        const char* what;
        const char* other;
        bool asCopy;
        bool fromElsewhere = true;
    };
    for (const Case& c : {Case{"typed before one deleted and typed again", "abdc", false},
                          Case{"typed at an editor's top here", "bac", false, false},
                          Case{"typed at an editor's top elsewhere", "bac", false},
                          Case{"in a conflict copy", "abdc", true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir::write(Name, list("abc"));
        Machine one(Name);
        one.load();
        one.remove('b');
        if (c.asCopy) {
            one.type("x");
            TempDir::write(Copy, list(c.other));
            makeOld(Copy);
            one.fold();
        } else {
            if (c.fromElsewhere)
                bringFromElsewhere(list(c.other));
            else
                TempDir::write(Name, list(c.other));
            one.changed();
        }
        EXPECT_TRUE(holdsAll(TempDir::read(Name), c.other)) << TempDir::read(Name);
        EXPECT_EQ(one.shown(), TempDir::read(Name));
    }
}

// A file back at exactly what a delete here was made from: a stale writer's, or one that put the
// item back. The delete goes back once; a second such file is the other side meaning it, and
// answering it again would only start an argument between the two.
TEST(SharedListTest, ADeleteGoesBackOnceIntoAFileBackAtWhatItWasMadeFrom) {
    TempDir dir;
    TempDir::write(Name, list("abc"));
    Machine one(Name);
    one.load();
    one.remove('b');
    bringFromElsewhere(list("abc"));
    one.changed();
    EXPECT_EQ(TempDir::read(Name), list("ac"));
    bringFromElsewhere(list("abc"));
    one.changed();
    EXPECT_EQ(TempDir::read(Name), list("abc"));
    EXPECT_EQ(one.shown(), list("abc"));
}

// A machine whose clock runs ahead stamps its stale lists later than this machine's clock: no
// writer here did, and what they lack goes back as often as from anywhere else.
TEST(SharedListTest, AStaleListStampedAheadOfThisClockIsNoWriteHere) {
    TempDir dir;
    TempDir::write(Name, list("ab"));
    std::time_t now = std::time(nullptr);
    Machine one(Name, &now);
    one.load();
    one.type("x");
    for (int arrival = 0; arrival < 3; ++arrival, now += 5) {
        TempDir::write(Name, list("ab"));
        std::filesystem::last_write_time(Name, std::filesystem::last_write_time(Name) +
                                                   std::chrono::seconds(10));
        one.changed();
        EXPECT_EQ(TempDir::read(Name), list("abx")) << "arrival " << arrival;
    }
}

#ifndef _WIN32
// Windows tells no birth time here, so nothing tells a rewrite in place from a new file.
// Another program rewrites the list where it stands, as editors that keep the file do: it
// truncates it when the program first opens it after that, and writes the rest a while later
// through its own handle, into whatever file that handle holds by then.
class SlowWriter : public FileSystem {
public:
    SlowWriter(std::string first, std::string rest)
        : m_first(std::move(first)), m_rest(std::move(rest)),
          m_previous(FileSystem::install(this)) {}
    ~SlowWriter() override {
        FileSystem::install(m_previous);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int open(const char* path, int flags, mode_t mode) override {
        if (std::string_view(path).ends_with(Name)) {
            if (m_fd < 0) {
                m_fd = ::open(path, O_WRONLY | O_CLOEXEC);
                m_since = std::chrono::steady_clock::now();
                EXPECT_EQ(::ftruncate(m_fd, 0), 0);
                EXPECT_EQ(::write(m_fd, m_first.data(), m_first.size()), ssize_t(m_first.size()));
            } else if (std::chrono::steady_clock::now() - m_since >
                       std::chrono::milliseconds(200)) {
                finish();
            }
        }
        return FileSystem::open(path, flags, mode);
    }
    int rename(const char* from, const char* to) override {
        const int result = FileSystem::rename(from, to);
        finish();
        return result;
    }
    // Made long before: this is a rewrite, not a new file renamed into place.
    bool birthTime(int, long long* nanoseconds) override {
        *nanoseconds = (std::time(nullptr) - 3600) * 1000000000LL;
        return true;
    }

private:
    void finish() {
        if (m_fd >= 0 && !m_rest.empty()) {
            EXPECT_EQ(::write(m_fd, m_rest.data(), m_rest.size()), ssize_t(m_rest.size()));
            m_rest.clear();
        }
    }
    std::string m_first, m_rest;
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_since;
    FileSystem* m_previous;
};

// Read half-way, the list lacks what was typed here, which would go back by a rename over the
// writer's file, its last writes then lost with the file replaced; or it shows half a line that
// nobody wrote. Read once its writer is done, it is what the writer wrote.
TEST(SharedListTest, AListRewrittenWhereItStandsIsReadOnceItsWriterIsDone) {
    const std::string whole = list("ab") + "slow-editor\r\n";
    for (const std::size_t firstPart : {std::size_t(0), whole.size() - 7}) {
        TempDir dir;
        TempDir::write(Name, list("a"));
        Machine one(Name);
        one.load();
        one.type("b");
        {
            SlowWriter writer(whole.substr(0, firstPart), whole.substr(firstPart));
            // As the window does: the rows stay while the writer is at it, and it looks again
            // later instead of waiting.
            int looks = 0;
            for (; looks < 10; ++looks) {
                one.changed();
                const std::optional<std::chrono::milliseconds> wait = one.settling();
                if (!wait)
                    break;
                std::this_thread::sleep_for(*wait);
            }
            EXPECT_GT(looks, 0) << firstPart;
        }
        EXPECT_EQ(TempDir::read(Name), whole) << firstPart;
        EXPECT_EQ(one.shown(), whole) << firstPart;
    }
}
#endif

} // namespace
