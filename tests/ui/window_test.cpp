// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

#include "toolkit/timer.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QStyleHints>

using WindowTest = GuiTest;

TEST_F(WindowTest, OpensWithTheStoredLayout) {
    start("");
    QWidget* w = Form1->Window();
    EXPECT_EQ(w->windowTitle(), "Wistrel");
    EXPECT_EQ(Form1->Left(), 192);
    EXPECT_EQ(Form1->Top(), 113);
    EXPECT_EQ(Form1->Width(), 698);
    EXPECT_EQ(Form1->Height(), 477);

    // The list fills the client area; black, silver serif type, rows one line tall.
    EXPECT_EQ(view()->geometry(), w->rect());
    EXPECT_EQ(view()->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(view()->palette().color(QPalette::Text), QColor(192, 192, 192));
    EXPECT_EQ(view()->font().pixelSize(), 32);
    EXPECT_EQ(QFontInfo(view()->font()).styleHint(), QFont::Serif);
    EXPECT_EQ(Form1->ListBox1->ItemHeight(), QFontMetrics(view()->font()).height());
    EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The entry box: dark red, white 64-pixel type, one line plus its edge, above the list.
    EXPECT_EQ(edit()->geometry(), QRect(40, 250, 609, QFontMetrics(edit()->font()).height() + 8));
    EXPECT_EQ(edit()->palette().color(QPalette::Base), QColor(128, 0, 0));
    EXPECT_EQ(edit()->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(edit()->font().pixelSize(), 64);
    // A sunken edge: a dark line, then a darker one, above and left; light below and right.
    const QImage box = edit()->grab().toImage();
    const QPalette& system = QApplication::palette();
    const int mid = box.height() / 2, right = box.width() - 1, bottom = box.height() - 1;
    auto at = [&](int x, int y) { return QColor(box.pixel(x, y)); };
    EXPECT_EQ(at(0, mid), system.color(QPalette::Dark).rgb());
    EXPECT_EQ(at(1, mid), system.color(QPalette::Shadow).rgb());
    EXPECT_EQ(at(box.width() / 2, 1), system.color(QPalette::Shadow).rgb());
    EXPECT_EQ(at(right, mid), system.color(QPalette::Light).rgb());
    EXPECT_EQ(at(right - 1, mid), system.color(QPalette::Midlight).rgb());
    EXPECT_EQ(at(box.width() / 2, bottom), system.color(QPalette::Light).rgb());
    EXPECT_EQ(at(box.width() / 2, mid), QColor(128, 0, 0));
    // No inner margin: the caret stands at the edge's inner side, not two pixels further in.
    EXPECT_LE(edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 2);
    EXPECT_EQ(w->childAt(edit()->geometry().center()), edit());

    // Keys typed first go into the entry box; the reload timer runs.
    EXPECT_EQ(focus(), Focus::Entry);
    EXPECT_TRUE(Form1->Timer1->Armed());
    EXPECT_EQ(Form1->Timer1->Interval(), 10000);

    // The icon at every size, pixel for pixel as the icon theme's files have it; the large ones
    // once the window has been painted.
    QTRY_COMPARE(w->windowIcon().availableSizes().size(), 6);
    for (const int size : {16, 24, 32, 48, 64, 256}) {
        ASSERT_TRUE(w->windowIcon().availableSizes().contains(QSize(size, size))) << size;
        const QImage drawn = w->windowIcon()
                                 .pixmap(QSize(size, size))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage file = QImage(QStringLiteral(ICONS_DIR "/wistrel-%1.png").arg(size))
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(drawn, file) << size;
    }
    // At twice the density a 32-pixel icon is drawn at 64 device pixels, not scaled up.
    const QImage sharp = w->windowIcon().pixmap(QSize(32, 32), 2.0).toImage();
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_EQ(
        sharp.convertToFormat(QImage::Format_RGB32),
        QImage(QStringLiteral(ICONS_DIR "/wistrel-64.png")).convertToFormat(QImage::Format_RGB32));
}

// The window at five screen densities, each built in a process of its own.
TEST(DensityTest, TheWholeWindowScalesInProportion) {
    struct Layout {
        int x, y, w, h;
        double ratio;
        int left, top, width, height, font, listFont, row, edge, iconSizes;
    };
    auto at = [](int dpi) {
        TempDir dir;
        const std::string command = std::string(DENSITY_PROBE_PATH) + " " + std::to_string(dpi) +
                                    " " + dir.path().string() + " 2>/dev/null";
        Layout l{};
        FILE* out = ::popen(command.c_str(), "r");
        const int got = std::fscanf(
            out,
            "window %d %d %d %d ratio %lf edit %d %d %d %d font %d list font %d row %d edge %d "
            "icons %d",
            &l.x, &l.y, &l.w, &l.h, &l.ratio, &l.left, &l.top, &l.width, &l.height, &l.font,
            &l.listFont, &l.row, &l.edge, &l.iconSizes);
        ::pclose(out);
        EXPECT_EQ(got, 14) << dpi;
        return l;
    };
    const Layout normal = at(96);
    EXPECT_EQ(normal.left, 40);
    EXPECT_EQ(normal.iconSizes, 6);
    EXPECT_EQ(normal.top, 250);
    EXPECT_EQ(normal.width, 609);
    EXPECT_EQ(normal.font, 64);
    EXPECT_EQ(normal.w, 698);
    EXPECT_EQ(normal.h, 477);
    // Qt scales by the whole-number part of the ratio; the font-height rule does the rest.
    const struct {
        int dpi;
        double qtRatio;
        bool ruleScales;
    } densities[] = {
        {96, 1, false}, {120, 1, true}, {144, 1, true}, {168, 1, true}, {192, 2, false}};
    for (const auto& d : densities) {
        const Layout l = at(d.dpi);
        EXPECT_EQ(l.ratio, d.qtRatio) << d.dpi;
        EXPECT_EQ(l.x, 192) << d.dpi;
        EXPECT_EQ(l.y, 113) << d.dpi;
        EXPECT_EQ(l.edge, 1) << d.dpi;
        if (!d.ruleScales) {
            EXPECT_EQ(l.w, normal.w) << d.dpi;
            EXPECT_EQ(l.font, normal.font) << d.dpi;
            EXPECT_EQ(l.row, normal.row) << d.dpi;
            continue;
        }
        // Window, box, margins, fonts and rows all grow by one ratio, within rounding.
        const double k = double(l.w) / normal.w;
        EXPECT_GT(k, 1.1) << d.dpi;
        EXPECT_NEAR(double(l.h) / normal.h, k, 0.01) << d.dpi;
        EXPECT_NEAR(l.left, normal.left * k, 1.5) << d.dpi;
        EXPECT_NEAR(l.top, normal.top * k, 1.5) << d.dpi;
        EXPECT_NEAR(l.width, normal.width * k, 1.5) << d.dpi;
        EXPECT_NEAR(l.w - l.left - l.width, (normal.w - normal.left - normal.width) * k, 2)
            << d.dpi;
        EXPECT_NEAR(l.font, normal.font * k, 2) << d.dpi;
        EXPECT_NEAR(l.listFont, normal.listFont * k, 2) << d.dpi;
        EXPECT_NEAR(l.row, normal.row * k, normal.row * 0.1) << d.dpi;
        // The box lies wholly inside the window.
        EXPECT_LE(l.top + l.height, l.h) << d.dpi;
    }
}

TEST_F(WindowTest, TheBlinkingCaretDoesNotDrawTheListBeneath) {
    start(numbered(1000));
    ASSERT_EQ(focus(), Focus::Entry);
    QTest::qWait(200);
    const int before = ToolkitTesting::PaintCount(*Form1->ListBox1);
    // Several blinks of the entry box's caret.
    QTest::qWait(1500);
    EXPECT_EQ(ToolkitTesting::PaintCount(*Form1->ListBox1), before);
}

TEST_F(WindowTest, AnIdleCaretStopsBlinkingUntilTheNextKeyOrClick) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    ASSERT_GT(flashTime, 0);
    start("");
    ASSERT_EQ(focus(), Focus::Entry);
    auto asleep = [&] { return hints->cursorFlashTime() == 0; };
    QTest::qWait(5000);
    EXPECT_FALSE(asleep());
    EXPECT_TRUE(QTest::qWaitFor(asleep, 7000));
    QTest::keyClicks(edit(), "a");
    EXPECT_EQ(hints->cursorFlashTime(), flashTime);
    EXPECT_EQ(edit()->text(), QStringLiteral("a"));
    EXPECT_TRUE(QTest::qWaitFor(asleep, 12000));
    QTest::mouseClick(edit(), Qt::LeftButton);
    EXPECT_EQ(hints->cursorFlashTime(), flashTime);
}

TEST_F(WindowTest, TheEntryBoxFollowsTheClientArea) {
    start("");
    // The client size the frame leaves: the entry box keeps its stored place in it.
    const int w0 = Form1->ClientWidth();
    const int h0 = Form1->ClientHeight();
    const int height = edit()->height();
    const int centre = 250 + height / 2;
    ASSERT_EQ(edit()->geometry(), QRect(40, 250, 609, height));

    Form1->SetClientSize(w0 + 100, h0);
    EXPECT_EQ(edit()->geometry(), QRect(40, 250, 709, height));
    EXPECT_EQ(view()->geometry(), QRect(0, 0, w0 + 100, h0));

    Form1->SetClientSize(w0 + 100, 2 * h0);
    EXPECT_EQ(edit()->y() + height / 2, centre * 2);
    EXPECT_EQ(edit()->height(), height);

    // Narrower than both margins: no width; wider again: the margins come back.
    Form1->SetClientSize(60, h0);
    EXPECT_EQ(edit()->width(), 0);
    Form1->SetClientSize(w0, h0);
    EXPECT_EQ(edit()->geometry(), QRect(40, 250, 609, height));

    // A hidden entry box moves too, and reappears where it belongs.
    Form1->Edit1->Hide();
    Form1->SetClientSize(w0 + 200, 300);
    Form1->Edit1->Show();
    EXPECT_EQ(edit()->x(), 40);
    EXPECT_EQ(edit()->width(), 809);
    const int expectedCentre = (2 * centre * 300 + h0) / (2 * h0);
    EXPECT_EQ(edit()->y(), expectedCentre - height / 2);
}

TEST_F(WindowTest, AScrollBarShowsOnlyWhenTheItemsDoNotFit) {
    start("one\r\n");
    EXPECT_FALSE(view()->verticalScrollBar()->isVisible());
    TempDir::write(listFile, numbered(40, "item "));
    Form1->Timer1->Tick();
    QApplication::processEvents();
    EXPECT_TRUE(view()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view()->horizontalScrollBar()->isVisible());
}

TEST_F(WindowTest, WithAHundredThousandItemsAFrameReadsOnlyTheVisibleRows) {
    start(numbered(100000, "item number "));
    QApplication::processEvents();
    const int visible = Form1->ClientHeight() / Form1->ListBox1->ItemHeight() + 1;
    for (int row : {50000, 50001, 99999, 0}) {
        const int before = ToolkitTesting::DataCalls(*Form1->ListBox1);
        Form1->ListBox1->SetItemIndex(row);
        view()->repaint();
        const int read = ToolkitTesting::DataCalls(*Form1->ListBox1) - before;
        EXPECT_GT(read, 0);
        EXPECT_LE(read, 3 * visible) << "row " << row;
    }
}

TEST_F(WindowTest, AScreenReaderFindsTheListItsItemsAndTheEntryBox) {
    start("Buy milk\r\nПозвонить маме\r\n");
    QTest::keyClicks(edit(), "draft");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "To-do items");
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Buy milk");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "Позвонить маме");

    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(edit());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->role(), QAccessible::EditableText);
    EXPECT_EQ(entry->text(QAccessible::Name), "New item");
    EXPECT_EQ(entry->text(QAccessible::Value), "draft");
}
