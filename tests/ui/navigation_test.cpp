// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

namespace {

class NavigationTest : public GuiTest {
public:
    // The selected row lies wholly inside the list's visible rows.
    bool selectedInView() const {
        const QModelIndex index = view()->model()->index(Form1->ListBox1->ItemIndex(), 0);
        return view()->viewport()->rect().contains(view()->visualRect(index));
    }
};

TEST_F(NavigationTest, TheViewFollowsTheSelectionForEveryNavigationKey) {
    start(numbered(40));
    const int rows = view()->viewport()->height() / Form1->ListBox1->ItemHeight();
    ASSERT_LT(rows, 20);
    struct Step {
        bool fromBottom; // scrolled to the end first
        int clickRow;    // visible row clicked first
        Qt::Key key;
        int selected; // -1: wherever the key goes
    };
    const Step steps[] = {
        {false, 0, Qt::Key_End, 39},
        {false, rows - 1, Qt::Key_Down, rows},
        {false, rows - 1, Qt::Key_Right, rows},
        {false, 0, Qt::Key_PageDown, -1},
        {true, 0, Qt::Key_Home, 0},
        {true, 0, Qt::Key_Up, 40 - rows - 1},
        {true, 0, Qt::Key_Left, 40 - rows - 1},
        {true, 0, Qt::Key_PageUp, -1},
    };
    for (const Step& step : steps) {
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(step.fromBottom ? bar->maximum() : 0);
        click(rowPoint(step.clickRow));
        key(step.key);
        if (step.selected >= 0) {
            EXPECT_EQ(Form1->ListBox1->ItemIndex(), step.selected) << step.key;
        }
        EXPECT_TRUE(selectedInView()) << step.key << " selected " << Form1->ListBox1->ItemIndex();
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
}

TEST_F(NavigationTest, APressSelectsACutOffRowWithoutScrolling) {
    start(numbered(40));
    const int h = Form1->ListBox1->ItemHeight();
    const int cut = view()->viewport()->height() / h;
    click(view()->viewport()->mapTo(Form1->Window(), QPoint(60, cut * h + 2)));
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), cut);
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
}

} // namespace
