// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../tasks/temp_dir.h"
#include "reports.h"

#include "tasks/path_names.h"
#include "toolkit/application.h"
#include "toolkit/qt/list_box_model.h"
#include "toolkit/qt/list_box_view.h"
#include "toolkit/testing.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using Items = std::vector<std::string>;

// A fresh folder, and the real main window made in it by the application as at start-up.
class GuiTest : public testing::Test {
public:
    TempDir dir;
    const std::string listFile = ExtractFileName(Application->ExeName()) + ".txt";

    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        QApplication::processEvents();
    }

    void create() { Application->CreateForm(Form1); }

    // Shows the window and waits until it is active, as Run does before its loop.
    void show() {
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    }

    void start(const std::string& fileBytes) {
        TempDir::write(listFile, fileBytes);
        create();
        show();
    }

    // Lets queued window-system events (activation, focus) arrive.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QTest::qWait(5);
    }

    // A list file of the given number of items, each the prefix and its position.
    static std::string numbered(int count, const std::string& prefix = "") {
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += prefix + std::to_string(i) + "\r\n";
        return bytes;
    }

    Items items() const { return Form1->ListBox1->Items->ToVector(); }
    std::string fileBytes() const { return TempDir::read(listFile); }
    QWindow* window() const { return Form1->Window()->windowHandle(); }
    ListBoxView* view() const { return Form1->ListBox1->View(); }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(Form1->Edit1->Widget()); }

    // A point in the middle of a row, in the window's coordinates.
    QPoint rowPoint(int row) const {
        const int h = Form1->ListBox1->ItemHeight();
        return view()->viewport()->mapTo(Form1->Window(), QPoint(60, row * h + h / 2));
    }
    QPoint listPoint(QPoint client) const {
        return view()->viewport()->mapTo(Form1->Window(), client);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(window(), k, m);
    }
    void type(const char* text) {
        QTest::keyClicks(Form1->Window()->focusWidget() ? Form1->Window()->focusWidget()
                                                        : Form1->Window(),
                         text);
    }
    void click(QPoint p) { QTest::mouseClick(window(), Qt::LeftButton, {}, p); }
    void doubleClick(QPoint p) { QTest::mouseDClick(window(), Qt::LeftButton, {}, p); }

    enum class Focus { Entry, List, Window };
    Focus focus() const {
        QWidget* focused = QApplication::focusWidget();
        if (focused == edit())
            return Focus::Entry;
        if (focused == view())
            return Focus::List;
        EXPECT_EQ(focused, nullptr);
        return Focus::Window;
    }
};
