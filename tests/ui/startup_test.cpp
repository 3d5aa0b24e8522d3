// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

#include "tasks/exceptions.h"
#include "toolkit/timer.h"

#include <sys/stat.h>

using StartupTest = GuiTest;

TEST_F(StartupTest, CreatesAnEmptyListFileWhereThereIsNone) {
    Reports reports;
    create();
    EXPECT_EQ(ListFileName, listFile);
    EXPECT_TRUE(FileExists(listFile));
    EXPECT_EQ(fileBytes(), "");
    EXPECT_TRUE(items().empty());
    EXPECT_TRUE(reports.seen().empty());
}

TEST_F(StartupTest, LoadsAnExistingFileWithoutWritingIt) {
    TempDir::write(listFile, "a\nb\rc");
    struct stat before;
    ::stat(listFile.c_str(), &before);
    create();
    EXPECT_EQ(items(), (Items{"a", "b", "c"}));
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(fileBytes(), "a\nb\rc");
    struct stat after;
    ::stat(listFile.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(StartupTest, AFolderInThePlaceIsReportedBeforeTheWindowShowsAndAtEachTick) {
    ::mkdir(listFile.c_str(), 0755);
    const std::string path = (dir.path() / listFile).string();
    Reports reports;
    bool visibleDuringReport = true;
    bool armedDuringReport = false;
    reports.onOpen = [&](QMessageBox*, int) {
        visibleDuringReport = Form1->Visible();
        armedDuringReport = Form1->Timer1->Armed();
        return true;
    };
    create();
    ASSERT_EQ(reports.seen().size(), 1u);
    EXPECT_EQ(reports.seen()[0].text, "Cannot create file \"" + path + "\". Is a directory.");
    EXPECT_EQ(reports.seen()[0].title, Application->Title());
    EXPECT_EQ(reports.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(reports.seen()[0].buttons, 1);
    EXPECT_TRUE(reports.seen()[0].modal);
    EXPECT_FALSE(visibleDuringReport);
    EXPECT_TRUE(armedDuringReport);

    show();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(focus(), Focus::Entry);
    Form1->Timer1->Tick();
    ASSERT_EQ(reports.seen().size(), 2u);
    EXPECT_EQ(reports.seen()[1].text, "Cannot open file \"" + path + "\". Is a directory.");
    settle(); // the window is activated again after the box
    EXPECT_EQ(focus(), Focus::Entry);
}

TEST_F(StartupTest, TheReloadReplacesTheItemsAndLeavesTheEntryBoxAlone) {
    start(numbered(60, "row "));
    QTest::keyClicks(edit(), "typed");
    Form1->ListBox1->SetItemIndex(50);
    ASSERT_GT(Form1->ListBox1->TopIndex(), 0);

    Form1->Timer1->Tick();
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(Form1->ListBox1->TopIndex(), 0);
    EXPECT_EQ(edit()->text(), "typed");
    EXPECT_TRUE(Form1->Edit1->Visible());

    TempDir::write(listFile, "changed\n");
    Form1->Timer1->Tick();
    EXPECT_EQ(items(), Items{"changed"});
}

TEST_F(StartupTest, AReloadDrawsTheListOnce) {
    start("a\r\nb\r\n");
    // Paints counted after each step once everything pending has been drawn.
    auto paintsAfter = [&](const std::function<void()>& step) {
        QTest::qWait(100);
        const int before = ToolkitTesting::PaintCount(*Form1->ListBox1);
        step();
        QTest::qWait(100);
        return ToolkitTesting::PaintCount(*Form1->ListBox1) - before;
    };
    EXPECT_EQ(paintsAfter([&] {
                  TempDir::write(listFile, "c\r\nd\r\ne\r\n");
                  Form1->Timer1->Tick();
              }),
              1);
    // Unchanged, with a row selected: the selection goes, drawn once.
    Form1->ListBox1->SetItemIndex(1);
    EXPECT_EQ(paintsAfter([&] { Form1->Timer1->Tick(); }), 1);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    // Unchanged, with nothing selected and the list at its top: nothing to draw.
    EXPECT_EQ(paintsAfter([&] { Form1->Timer1->Tick(); }), 0);
}

TEST_F(StartupTest, TheTimerKeepsTickingWhileItsReportsAreOpen) {
    start("");
    ::unlink(listFile.c_str());
    ::mkdir(listFile.c_str(), 0755);
    Reports reports;
    reports.onOpen = [&](QMessageBox*, int depth) {
        if (depth < 4)
            return false; // left open: the next tick must put its own report on top
        Form1->Timer1->SetEnabled(false);
        for (QMessageBox* box : Reports::open())
            QTimer::singleShot(0, box, [box] { Reports::pressOk(box); });
        return false;
    };
    // Should the ticks stop, the reports left open are closed, so the test fails and ends.
    QTimer::singleShot(3000, Form1->Window(), [] {
        for (QMessageBox* box : Reports::open())
            Reports::pressOk(box);
    });
    Form1->Timer1->SetInterval(50);
    QTRY_VERIFY_WITH_TIMEOUT(reports.seen().size() >= 4 && Reports::open().empty(), 5000);
    EXPECT_EQ(reports.seen().size(), 4u);
}

TEST_F(StartupTest, FailingReloadsStackTheirReportsNewestOnTop) {
    start("");
    ::unlink(listFile.c_str());
    Reports reports;
    std::vector<size_t> openCounts;
    reports.onOpen = [&](QMessageBox* box, int depth) {
        openCounts.push_back(Reports::open().size());
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        if (depth < 4) {
            Form1->Timer1->Tick(); // a tick arriving while the report is open
            return true;
        }
        return true;
    };
    Form1->Timer1->Tick();
    EXPECT_EQ(openCounts, (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(reports.seen().size(), 4u);
    EXPECT_TRUE(Reports::open().empty());
}

TEST(FatalTest, ATimerThatCannotBeArmedEndsTheProgramWithCodeOne) {
    TempDir dir;
    EXPECT_EXIT(
        {
            ToolkitTesting::SetTimersExhausted(true);
            Reports reports;
            reports.onOpen = [](QMessageBox* box, int) {
                fprintf(stderr, "[%s] %s", box->windowTitle().toUtf8().constData(),
                        box->text().toUtf8().constData());
                return true;
            };
            Application->CreateForm(Form1);
        },
        testing::ExitedWithCode(1),
        "\\[Application Error\\] Exception EOutOfResources in module gui_tests at "
        "[0-9A-F]{8}\\.\r\n"
        "Not enough timers available\\.\r\n");
}

TEST_F(StartupTest, LinesBeyondWhatTheListTakesAreRefusedAndTheRestStays) {
    start("");
    ToolkitTesting::SetCapacity(*Form1->ListBox1, 2);
    TempDir::write(listFile, "a\nb\nc\n");
    Reports reports;
    Form1->Timer1->Tick();
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"Unable to insert a line."});
    EXPECT_EQ(items(), (Items{"a", "b"}));
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(fileBytes(), "a\nb\nc\n");
}

TEST_F(StartupTest, AReportShowsItsMessageAsPlainText) {
    start("");
    Reports reports;
    Qt::TextFormat format = Qt::AutoText;
    reports.onOpen = [&](QMessageBox* box, int) {
        format = box->textFormat();
        return true;
    };
    Application->HandleException(std::make_exception_ptr(EFOpenError("in r<i>q</i>")));
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"in r<i>q</i>."});
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(StartupTest, AMoveRedrawsOnceAlsoWhenItFails) {
    start("A\r\nB\r\nC\r\n");
    QApplication::processEvents();
    TListBoxStrings* strings = Form1->ListBox1->Items;
    int paints = ToolkitTesting::PaintCount(*Form1->ListBox1);
    strings->Move(0, 2);
    QApplication::processEvents();
    EXPECT_EQ(items(), (Items{"B", "C", "A"}));
    EXPECT_EQ(ToolkitTesting::PaintCount(*Form1->ListBox1), paints + 1);
    paints = ToolkitTesting::PaintCount(*Form1->ListBox1);
    EXPECT_THROW(strings->Move(-1, 1), EStringListError);
    EXPECT_TRUE(view()->viewport()->updatesEnabled());
    QApplication::processEvents();
    EXPECT_EQ(ToolkitTesting::PaintCount(*Form1->ListBox1), paints + 1);
    EXPECT_EQ(fileBytes(), "A\r\nB\r\nC\r\n"); // the operations never touch the file
}
