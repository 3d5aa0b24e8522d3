// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Another process's save: the new text beside the file, renamed over it.
void replaceFromOutside(const std::string& name, const std::string& bytes) {
    TempDir::write("outside.tmp", bytes);
    std::rename("outside.tmp", name.c_str());
}

// As a sync engine brings another machine's version: the time its writer wrote it, before it
// arrived here.
void bringFromElsewhere(const std::string& name, const std::string& bytes) {
    TempDir::write("outside.tmp", bytes);
    std::filesystem::last_write_time(
        "outside.tmp", std::filesystem::last_write_time("outside.tmp") - std::chrono::minutes(1));
    std::rename("outside.tmp", name.c_str());
}

} // namespace

class SharingTest : public GuiTest {};

TEST_F(SharingTest, ASaveKeepsWhatAnotherCopyAddedAndShowsTheMerge) {
    // Another copy that had this one's b deletes a and adds its own item; this one adds before it
    // has seen that. Having b, it provably had a too: its delete holds.
    start("a\r\n");
    QTest::keyClicks(edit(), "b");
    key(Qt::Key_Return);
    replaceFromOutside(listFile, "b\r\ntheirs\r\n");
    Form1->Edit1->Show();
    Form1->Edit1->SetFocus();
    QTest::keyClicks(edit(), "mine");
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), "b\r\ntheirs\r\nmine\r\n");
    EXPECT_EQ(items(), (Items{"b", "theirs", "mine"}));
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
}

TEST_F(SharingTest, ASaveKeepsEveryItemOfAFileThatCarriesNothingOfThisCopysOwn) {
    // Whoever wrote the file may have made it from a list that never held a: it stays.
    start("a\r\nb\r\n");
    replaceFromOutside(listFile, "b\r\ntheirs\r\n");
    QTest::keyClicks(edit(), "mine");
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), "a\r\nb\r\ntheirs\r\nmine\r\n");
    EXPECT_EQ(items(), (Items{"a", "b", "theirs", "mine"}));
}

TEST_F(SharingTest, AChangeFromOutsideShowsWithoutWaitingForTheTimer) {
    start("a\r\n");
    replaceFromOutside(listFile, "a\r\nb\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return items() == Items{"a", "b"}; }, 2000));
    // Written in place, as an editor or a shell does.
    TempDir::write(listFile, "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return items() == Items{"a", "b", "c"}; }, 2000));
}

// Copies that came while the program was closed are folded once the window is up, so that
// however many or large they are, the list shows first.
TEST_F(SharingTest, ACopyFoundAtStartIsFoldedOnceTheWindowIsUp) {
    const std::string copy =
        ExtractFileName(Application->ExeName()) + ".sync-conflict-20261215-160344-ABCDEFG.txt";
    TempDir::write(copy, "a\r\np\r\n");
    std::filesystem::last_write_time(copy, std::filesystem::last_write_time(copy) -
                                               std::chrono::hours(1));
    TempDir::write(listFile, "a\r\n");
    create();
    EXPECT_EQ(items(), Items{"a"});
    show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return items() == Items{"a", "p"}; }, 2000));
    EXPECT_EQ(fileBytes(), "a\r\np\r\n");
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(SharingTest, TheProgramsOwnSavesDoNotReload) {
    start("a\r\nb\r\n");
    QTest::keyClicks(edit(), "c");
    key(Qt::Key_Return);
    click(rowPoint(1));
    ASSERT_EQ(Form1->ListBox1->ItemIndex(), 1);
    QTest::qWait(300);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
}

TEST_F(SharingTest, AFileReplacedByDeleteAndRenameIsNeverReportedMissing) {
    start("a\r\n");
    Reports reports;
    std::atomic<bool> done = false;
    // A sync service's way: the old file goes, then the new one is renamed in.
    std::thread service([&] {
        for (int i = 0; !done; ++i) {
            TempDir::write("sync.tmp", "a\r\n" + std::to_string(i) + "\r\n");
            std::remove(listFile.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 15));
            std::rename("sync.tmp", listFile.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    for (int tick = 0; tick < 100; ++tick) {
        Form1->Timer1->Tick();
        QApplication::processEvents();
    }
    done = true;
    service.join();
    QTest::qWait(100);
    EXPECT_EQ(reports.seen().size(), 0u);
    EXPECT_EQ(items().front(), "a");
}

TEST_F(SharingTest, ASaveOverwrittenByAFileMadeWithoutItIsMergedBackIn) {
    start("a\r\n");
    QTest::keyClicks(edit(), "mine");
    key(Qt::Key_Return);
    // An engine that keeps the newer file puts another machine's save from "a" over this one's.
    bringFromElsewhere(listFile, "a\r\ntheirs\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes() == "a\r\ntheirs\r\nmine\r\n"; }, 2000));
    EXPECT_EQ(items(), (Items{"a", "theirs", "mine"}));
    // The other machine, having seen that, deletes "mine": nothing in its file tells it had the
    // item, which goes back for a while yet (how long is the shared list's to say).
    bringFromElsewhere(listFile, "a\r\ntheirs\r\n");
    QTest::qWait(300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes() == "a\r\ntheirs\r\nmine\r\n"; }, 1500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return items() == Items{"a", "theirs", "mine"}; }, 2000));
    // The timed load, before the folder watch has told of it, puts back what an overwrite took.
    key(Qt::Key_F2);
    QTest::keyClicks(edit(), "x");
    key(Qt::Key_Return);
    TempDir::write("outside.tmp", "a\r\ntheirs\r\nmine\r\n");
    std::rename("outside.tmp", listFile.c_str());
    Form1->Timer1->Tick();
    EXPECT_EQ(fileBytes(), "a\r\ntheirs\r\nmine\r\nx\r\n");
}
