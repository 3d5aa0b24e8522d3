// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

#include "toolkit/qt/drag_object.h"
#include "toolkit/timer.h"

#include <QCursor>
#include <QGuiApplication>

#include <sys/stat.h>

class DragTest : public GuiTest {
public:
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(window(), b, {}, p);
    }
    void moveTo(QPoint p) { QTest::mouseMove(window(), p); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(window(), b, {}, p);
    }
    // A whole drag from one point to another, in steps as a hand would make it.
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(from + QPoint(0, 6));
        moveTo(to);
        release(to);
    }
    DragObject::Phase phase() const { return DragObject::Instance().CurrentPhase(); }
    // Under the last of at most four rows, and above the entry box.
    QPoint below() const { return listPoint(QPoint(60, 5 * Form1->ListBox1->ItemHeight() + 2)); }
    ino_t inode() const {
        struct stat status;
        ::stat(listFile.c_str(), &status);
        return status.st_ino;
    }
};

TEST_F(DragTest, DroppingOnAnItemMovesThePressedItemThere) {
    start("A\r\nB\r\nC\r\nD\r\n");
    drag(rowPoint(1), rowPoint(3));
    EXPECT_EQ(items(), (Items{"A", "C", "D", "B"}));
    EXPECT_EQ(fileBytes(), "A\r\nC\r\nD\r\nB\r\n");
    EXPECT_EQ(phase(), DragObject::Phase::Idle);

    TempDir::write(listFile, "A\r\nB\r\nC\r\nD\r\nE\r\n");
    Form1->Timer1->Tick();
    drag(rowPoint(3), rowPoint(0));
    EXPECT_EQ(fileBytes(), "D\r\nA\r\nB\r\nC\r\nE\r\n");
}

TEST_F(DragTest, APressOnTheCutOffLastRowMovesThatRowWithoutScrolling) {
    start(numbered(40));
    const int h = Form1->ListBox1->ItemHeight();
    const int cutOff = view()->viewport()->height() / h;
    ASSERT_GT(view()->viewport()->height() % h, 3);
    const QPoint onIt = listPoint(QPoint(60, cutOff * h + 2));
    press(onIt);
    EXPECT_EQ(Form1->ListBox1->TopIndex(), 0);
    moveTo(onIt - QPoint(0, 6));
    moveTo(rowPoint(0));
    release(rowPoint(0));
    EXPECT_EQ(items().front(), std::to_string(cutOff));
}

TEST_F(DragTest, AReportOpenedDuringADragLetsTheReleaseDropAndTheKeysReachIt) {
    start("A\r\nB\r\nC\r\nD\r\n");
    press(rowPoint(0));
    moveTo(rowPoint(0) + QPoint(0, 6));
    moveTo(rowPoint(2));
    ASSERT_EQ(phase(), DragObject::Phase::Active);
    // The reload fails, and so will the drop's save.
    ::unlink(listFile.c_str());
    ::mkdir(listFile.c_str(), 0755);
    Reports reports;
    bool endedDuringReport = false;
    reports.onOpen = [&](QMessageBox* box, int depth) {
        if (depth > 1)
            return true;
        // The window under the report gets no events, but the system still knows the pointer.
        QCursor::setPos(window()->mapToGlobal(rowPoint(2)));
        release(rowPoint(2));
        QTest::qWait(100);
        endedDuringReport = phase() == DragObject::Phase::Idle;
        QTest::keyClick(box, Qt::Key_Return);
        return false;
    };
    Form1->Timer1->Tick();
    EXPECT_TRUE(endedDuringReport);
    EXPECT_EQ(items(), (Items{"B", "C", "A", "D"}));
    EXPECT_EQ(reports.seen().size(), 2u);
    EXPECT_TRUE(Reports::open().empty());
}

TEST_F(DragTest, DroppingBelowTheLastRowOrOnTheScrollBarMovesToTheEnd) {
    start(numbered(30));
    // The offscreen screen is 800 pixels wide: the scroll bar has to lie on it.
    Form1->SetBounds(0, 0, 698, 477);
    ASSERT_TRUE(view()->verticalScrollBar()->isVisible());
    QScrollBar* bar = view()->verticalScrollBar();
    const QPoint onBar = bar->mapTo(Form1->Window(), bar->rect().center());
    press(rowPoint(0));
    moveTo(onBar);
    EXPECT_EQ(DragObject::Instance().Target(), Form1->ListBox1);
    release(onBar);
    EXPECT_EQ(items().back(), "0");
    EXPECT_EQ(items().front(), "1");

    TempDir::write(listFile, "A\r\nB\r\nC\r\n");
    Form1->Timer1->Tick();
    drag(rowPoint(0), below());
    EXPECT_EQ(fileBytes(), "B\r\nC\r\nA\r\n");
}

TEST_F(DragTest, TheThresholdIsFivePixelsOnEitherAxis) {
    start("A\r\nB\r\n");
    const QPoint p = rowPoint(0);
    press(p);
    EXPECT_EQ(phase(), DragObject::Phase::Armed);
    EXPECT_EQ(DragFromPoint, (TPoint{60, Form1->ListBox1->ItemHeight() / 2}));
    moveTo(p + QPoint(4, 4));
    EXPECT_EQ(phase(), DragObject::Phase::Armed);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    moveTo(p + QPoint(0, -5));
    EXPECT_EQ(phase(), DragObject::Phase::Active);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(0, 0));
    release(p);
    EXPECT_EQ(phase(), DragObject::Phase::Idle);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DragTest, APressAndReleaseInPlaceIsAClickWithoutASave) {
    start("A\r\nB\r\nC\r\n");
    const ino_t before = inode();
    const int h = Form1->ListBox1->ItemHeight();
    press(listPoint(QPoint(60, h - 2)));
    moveTo(listPoint(QPoint(63, h)));
    release(listPoint(QPoint(60, h + 2)));
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1); // the synthetic click at the release point
    EXPECT_EQ(items(), (Items{"A", "B", "C"}));
}

TEST_F(DragTest, OverTheEntryBoxOrOutsideTheWindowNothingDrops) {
    start("A\r\nB\r\n");
    const ino_t before = inode();
    press(below()); // below the rows: no click, so the entry box stays
    ASSERT_TRUE(Form1->Edit1->Visible());
    const QPoint overEdit = edit()->geometry().center();
    moveTo(overEdit);
    EXPECT_EQ(DragObject::Instance().Target(), Form1->Edit1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(2, 2));
    moveTo(QPoint(-300, -300));
    EXPECT_EQ(DragObject::Instance().Target(), nullptr);
    release(QPoint(-300, -300));
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(items(), (Items{"A", "B"}));
}

TEST_F(DragTest, EscapeCancelsTheDragAndDoesNotQuit) {
    start("A\r\nB\r\n");
    const ino_t before = inode();
    press(rowPoint(0));
    moveTo(rowPoint(1));
    key(Qt::Key_Escape);
    EXPECT_EQ(phase(), DragObject::Phase::Idle);
    EXPECT_FALSE(Application->Terminated());
    release(rowPoint(1));
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(items(), (Items{"A", "B"}));
}

TEST_F(DragTest, KeysDuringADragAreDiscarded) {
    start("A\r\nB\r\n");
    press(rowPoint(0));
    ASSERT_FALSE(Form1->Edit1->Visible());
    key(Qt::Key_Delete);
    key(Qt::Key_F5);
    EXPECT_EQ(items(), (Items{"A", "B"}));
    EXPECT_FALSE(Form1->Edit1->Visible());
    release(rowPoint(0));
}

TEST_F(DragTest, ARightReleaseDropsARightPressArmsNothing) {
    start("A\r\nB\r\nC\r\n");
    press(rowPoint(0));
    moveTo(rowPoint(2));
    QTest::mouseRelease(window(), Qt::RightButton, {}, rowPoint(2));
    EXPECT_EQ(items(), (Items{"B", "C", "A"}));

    press(rowPoint(1), Qt::RightButton);
    EXPECT_EQ(DragFromPoint.Y, Form1->ListBox1->ItemHeight() + Form1->ListBox1->ItemHeight() / 2);
    EXPECT_EQ(phase(), DragObject::Phase::Idle);
    release(rowPoint(1), Qt::RightButton);
}

TEST_F(DragTest, APressBelowTheRowsDroppedOnAnItemFailsAndSavesNothing) {
    start("A\r\nB\r\n");
    const ino_t before = inode();
    Reports reports;
    drag(below(), rowPoint(0));
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"List index out of bounds (-1)"});
    EXPECT_EQ(items(), (Items{"A", "B"}));
    EXPECT_EQ(inode(), before);

    // Below to below: nothing moves, nothing fails, the file is written.
    drag(below(), below() + QPoint(0, 10));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(reports.texts().size(), 1u);
}

TEST_F(DragTest, AnEmptyListDragsToNothingAndWritesTheEmptyFile) {
    start("");
    const ino_t before = inode();
    Reports reports;
    drag(below(), below() + QPoint(10, 10));
    EXPECT_TRUE(reports.seen().empty());
    EXPECT_NE(inode(), before);
    EXPECT_EQ(fileBytes(), "");
}

TEST_F(DragTest, AReloadDuringTheDragMovesWhatLiesUnderThePressPointThen) {
    start("A\r\nB\r\nC\r\nD\r\n");
    press(rowPoint(1));
    moveTo(rowPoint(2));
    TempDir::write(listFile, "W\r\nX\r\nY\r\nZ\r\n");
    Form1->Timer1->Tick();
    EXPECT_EQ(phase(), DragObject::Phase::Active);
    moveTo(rowPoint(3));
    release(rowPoint(3));
    EXPECT_EQ(fileBytes(), "W\r\nY\r\nZ\r\nX\r\n");
}

TEST_F(DragTest, AReportDuringTheDragDoesNotEndIt) {
    start("A\r\nB\r\n");
    press(rowPoint(0));
    moveTo(rowPoint(1));
    ::unlink(listFile.c_str());
    Reports reports;
    Form1->Timer1->Tick();
    ASSERT_EQ(reports.seen().size(), 1u);
    EXPECT_EQ(phase(), DragObject::Phase::Active);
    release(rowPoint(1));
    EXPECT_EQ(fileBytes(), "B\r\nA\r\n");
}

TEST_F(DragTest, TheItemAtAPointCountsFromTheTopRowByHalfOpenRectangles) {
    start(numbered(30));
    TListBox* list = Form1->ListBox1;
    const int h = list->ItemHeight();
    const TRect client = list->ClientRect();
    EXPECT_EQ(list->ItemAtPos({0, 0}, true), 0);
    EXPECT_EQ(list->ItemAtPos({0, h - 1}, true), 0);
    EXPECT_EQ(list->ItemAtPos({0, h}, true), 1);
    EXPECT_EQ(list->ItemAtPos({client.Right - 1, 0}, true), 0);
    EXPECT_EQ(list->ItemAtPos({client.Right, 0}, true), -1); // the scroll bar is not client area
    EXPECT_EQ(list->ItemAtPos({-1, 0}, true), -1);

    view()->verticalScrollBar()->setValue(10);
    ASSERT_EQ(list->TopIndex(), 10);
    EXPECT_EQ(list->ItemAtPos({5, h / 2}, true), 10);
    EXPECT_EQ(list->ItemAtPos({5, 3 * h + 1}, true), 13);

    TempDir::write(listFile, "A\r\nB\r\n");
    Form1->Timer1->Tick();
    EXPECT_EQ(list->ItemAtPos({5, 2 * h}, true), -1); // below the last row
    EXPECT_EQ(list->ItemAtPos({5, 2 * h}, false), 2);
}
