// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_fixture.h"

#include "toolkit/timer.h"

#include <QClipboard>
#include <QKeyEvent>

#include <sys/stat.h>

class CommandsTest : public GuiTest {
public:
    std::uint32_t now = 100000;

    void startWith(const std::string& bytes) {
        start(bytes);
        ToolkitTesting::SetTickSource(*Form1->ListBox1, [this] { return now; });
    }
    void expectState(bool entryShown, Focus f) {
        settle();
        EXPECT_EQ(Form1->Edit1->Visible(), entryShown);
        EXPECT_EQ(focus(), f);
    }
    void typeKeys(const std::string& keys) {
        for (char c : keys) {
            now += 1000; // each key on its own, well apart
            QTest::keyClick(window(), c);
        }
    }
    // Replaces the list file by a folder, so that every save fails.
    std::string blockSaves() {
        ::unlink(listFile.c_str());
        ::mkdir(listFile.c_str(), 0755);
        return "Cannot create file \"" + (dir.path() / listFile).string() + "\". Is a directory.";
    }
};

TEST_F(CommandsTest, EnterAppendsSavesAndHandsTheFocusToTheList) {
    startWith("Banana\r\n");
    QTest::keyClicks(edit(), " Apple ");
    key(Qt::Key_Return);
    EXPECT_EQ(items(), (Items{"Banana", " Apple "}));
    EXPECT_EQ(fileBytes(), "Banana\r\n Apple \r\n");
    EXPECT_EQ(edit()->text(), "");
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    expectState(false, Focus::List);

    // An equal item is no obstacle; Enter on the keypad counts the same.
    Form1->Edit1->Show();
    Form1->Edit1->SetFocus();
    QTest::keyClicks(edit(), "Banana");
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(items(), (Items{"Banana", " Apple ", "Banana"}));
}

TEST_F(CommandsTest, EnterWithAnEmptyBoxChangesNothing) {
    startWith("a\r\n");
    struct stat before;
    ::stat(listFile.c_str(), &before);
    key(Qt::Key_Return);
    struct stat after;
    ::stat(listFile.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(items(), Items{"a"});
    expectState(true, Focus::Entry);
}

// One step of a transition: a key (with its modifiers), a typed letter well apart from the last,
// a click on a row, or a reload.
struct Step {
    enum Kind { Key, Letter, Click, Reload } kind;
    int value = 0;
    Qt::KeyboardModifiers modifiers = {};
};
Step key(int k, Qt::KeyboardModifiers m = {}) {
    return {Step::Key, k, m};
}
Step letter(char c) {
    return {Step::Letter, c};
}
Step clickOn(int row) {
    return {Step::Click, row};
}
const Step reload{Step::Reload};
const Step tab = key(Qt::Key_Tab), toggle = key(Qt::Key_F5);

// The entry box and the focus, driven through their transitions by real keys.
struct Transition {
    const char* name;
    std::vector<Step> steps;
    bool entryShown;
    GuiTest::Focus focus;
    int selected;
};

void PrintTo(const Transition& t, std::ostream* out) {
    *out << t.name;
}

class TransitionTest : public CommandsTest, public testing::WithParamInterface<Transition> {};

TEST_P(TransitionTest, EndsInTheExpectedState) {
    startWith("apple\r\nbanana\r\ncherry\r\n");
    QTest::keyClicks(edit(), "draft");
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Key:
            CommandsTest::key(static_cast<Qt::Key>(step.value), step.modifiers);
            break;
        case Step::Letter:
            typeKeys(std::string(1, static_cast<char>(step.value)));
            break;
        case Step::Click:
            click(rowPoint(step.value));
            break;
        case Step::Reload:
            Form1->Timer1->Tick();
            break;
        }
    }
    expectState(GetParam().entryShown, GetParam().focus);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), GetParam().selected);
    EXPECT_EQ(items(), (Items{"apple", "banana", "cherry"}));
    EXPECT_EQ(edit()->text(), "draft");
}

using F = GuiTest::Focus;
INSTANTIATE_TEST_SUITE_P(
    Keys, TransitionTest,
    testing::Values(
        Transition{"TabFromTheEntryBox", {tab}, true, F::List, -1},
        Transition{
            "BacktabFromTheEntryBox", {key(Qt::Key_Backtab, Qt::ShiftModifier)}, true, F::List, -1},
        Transition{"TabTwice", {tab, tab}, true, F::Entry, -1},
        Transition{"ToggleHides", {tab, toggle}, false, F::List, -1},
        Transition{"TabWithTheBoxHidden", {tab, toggle, tab}, false, F::List, -1},
        Transition{"ToggleShowsAgain", {tab, toggle, key(Qt::Key_Insert)}, true, F::Entry, -1},
        // Ctrl pressed first toggles the box away, Ctrl+Tab toggles it back.
        Transition{"CtrlAndCtrlTabEachToggle",
                   {tab, key(Qt::Key_Tab, Qt::ControlModifier)},
                   true,
                   F::Entry,
                   -1},
        Transition{"LetterNoItemBeginsWith", {tab, toggle, letter('z')}, true, F::Entry, -1},
        Transition{
            "LetterSelectsAndLosesTheFocus", {tab, toggle, letter('b')}, false, F::Window, 1},
        Transition{"DownSelectsAndLosesTheFocus",
                   {tab, toggle, key(Qt::Key_Down), key(Qt::Key_Down)},
                   false,
                   F::Window,
                   0},
        Transition{"KeysDoNothingWithoutAFocus",
                   {tab, toggle, letter('c'), key(Qt::Key_Escape), key(Qt::Key_Delete),
                    key(Qt::Key_Return), key(Qt::Key_Up)},
                   false,
                   F::Window,
                   2},
        Transition{"TabBringsTheFocusBackToTheList",
                   {tab, toggle, letter('c'), key(Qt::Key_Backtab, Qt::ShiftModifier)},
                   false,
                   F::List,
                   2},
        Transition{"AClickHidesTheBox", {clickOn(1)}, false, F::List, 1},
        Transition{"ShiftAloneToggles", {tab, key(Qt::Key_Shift)}, false, F::List, -1},
        Transition{"TabAloneNeverToggles", {tab, toggle, tab, tab}, false, F::List, -1},
        Transition{"AReloadClearsTheSelection", {clickOn(2), reload}, false, F::List, -1}),
    [](const testing::TestParamInfo<Transition>& info) { return info.param.name; });

TEST_F(CommandsTest, TheToggledBoxSelectsItsWholeTextAndTakesNoCharacter) {
    startWith("apple\r\n");
    QTest::keyClicks(edit(), "draft");
    click(rowPoint(0));
    expectState(false, Focus::List);
    typeKeys("z");
    expectState(true, Focus::Entry);
    EXPECT_EQ(edit()->text(), "draft");
    EXPECT_EQ(edit()->selectedText(), "draft");
    QTest::keyClicks(edit(), "new");
    EXPECT_EQ(edit()->text(), "new");
}

TEST_F(CommandsTest, APressOnTheShownBoxFocusesItWithoutSelecting) {
    startWith("apple\r\n");
    QTest::keyClicks(edit(), "draft");
    key(Qt::Key_Tab);
    QTest::mouseClick(window(), Qt::LeftButton, {}, edit()->geometry().center());
    expectState(true, Focus::Entry);
    EXPECT_EQ(edit()->selectedText(), "");
}

TEST_F(CommandsTest, DeleteRemovesTheSelectedItemAndAlwaysSaves) {
    startWith("a\r\nb\r\nc\r\n");
    click(rowPoint(1));
    key(Qt::Key_Delete);
    EXPECT_EQ(items(), (Items{"a", "c"}));
    EXPECT_EQ(fileBytes(), "a\r\nc\r\n");
    expectState(false, Focus::List);
    // Nothing is selected now, so a second Delete, or a held one, takes nothing more.
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    for (int repeat = 0; repeat < 3; ++repeat)
        QTest::keyClick(window(), Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(items(), (Items{"a", "c"}));

    // With nothing selected nothing goes, but the file is written all the same.
    Form1->Timer1->Tick();
    TempDir::write(listFile, "a\nc");
    key(Qt::Key_Delete);
    EXPECT_EQ(items(), (Items{"a", "c"}));
    EXPECT_EQ(fileBytes(), "a\r\nc\r\n");
}

TEST_F(CommandsTest, ShiftDeleteInTheListGoesToTheEntryBox) {
    startWith("a\r\nb\r\n");
    click(rowPoint(0));
    QTest::keyPress(window(), Qt::Key_Shift);
    QTest::keyClick(window(), Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyRelease(window(), Qt::Key_Shift);
    EXPECT_EQ(items(), (Items{"a", "b"}));
    expectState(true, Focus::Entry);
}

TEST_F(CommandsTest, HeldShiftTogglesAtEachRepeatUntilTheBoxHasTheFocus) {
    startWith("a\r\n");
    key(Qt::Key_Tab);
    auto shiftDown = [](bool repeat) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString(), repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    shiftDown(false);
    expectState(false, Focus::List);
    shiftDown(true);
    expectState(true, Focus::Entry);
    shiftDown(true);
    shiftDown(true);
    expectState(true, Focus::Entry);
}

TEST_F(CommandsTest, AHeldShiftRepeatsLikeAnyHeldKey) {
    startWith("a\r\n");
    key(Qt::Key_Tab);
    // Pressed and held, never released: the system sends one key-down and no repeats.
    QTest::keyPress(window(), Qt::Key_Shift);
    expectState(false, Focus::List);
    QTest::qWait(1000);
    expectState(true, Focus::Entry);
    QTest::keyRelease(window(), Qt::Key_Shift);
    // Released, it repeats no more: the box keeps the focus and the text stays as it was.
    QTest::qWait(200);
    expectState(true, Focus::Entry);
}

TEST_F(CommandsTest, DoubleClickTakesTheItemOutForEditing) {
    startWith("one\r\ntwo\r\nthree\r\n");
    QTest::keyClicks(edit(), "typed");
    doubleClick(rowPoint(1));
    EXPECT_EQ(items(), (Items{"one", "three"}));
    EXPECT_EQ(fileBytes(), "one\r\nthree\r\n");
    expectState(true, Focus::Entry);
    EXPECT_EQ(edit()->text(), "two");
    EXPECT_EQ(edit()->selectedText(), "two");
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);

    // Edited and entered again, it goes to the end.
    QTest::keyClicks(edit(), "2");
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), "one\r\nthree\r\n2\r\n");
}

TEST_F(CommandsTest, EditedItemsKeepEveryByteAndEveryCharacter) {
    // Other encodings, cut sequences, a byte-order mark, and more than QLineEdit's usual limit.
    const Items before{"caf\xE9",
                       "\xFF",
                       "a\x80\xBF z",
                       "cut \xC3",
                       "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0",
                       "\xEF\xBB\xBF"
                       "bom",
                       std::string(48000, 'L')};
    std::string bytes;
    for (const std::string& item : before)
        bytes += item + "\r\n";
    startWith(bytes);
    std::string expected;
    for (const std::string& item : before) {
        doubleClick(rowPoint(0));
        key(Qt::Key_End);
        QTest::keyClicks(edit(), " ok");
        key(Qt::Key_Return);
        expected += item + " ok\r\n";
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(CommandsTest, AnItemCopiedAndPastedBackKeepsItsBytes) {
    startWith("caf\xE9 \xFF\r\n");
    doubleClick(rowPoint(0));
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(edit()->text().isEmpty());
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), "caf\xE9 \xFF"
                           "caf\xE9 \xFF\r\n");
}

TEST_F(CommandsTest, DoubleClickWithNothingSelectedReportsAndChangesNothing) {
    startWith("one\r\n");
    QTest::keyClicks(edit(), "typed");
    Reports reports;
    const QPoint below = listPoint(QPoint(60, 3 * Form1->ListBox1->ItemHeight()));
    doubleClick(below);
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"List index out of bounds (-1)"});
    EXPECT_EQ(items(), Items{"one"});
    EXPECT_EQ(fileBytes(), "one\r\n");
    EXPECT_EQ(edit()->text(), "typed");
    expectState(true, Focus::List);
}

TEST_F(CommandsTest, AFailedSaveInEnterKeepsTheTypedTextAndAddsItOnceOnRetry) {
    startWith("a\r\n");
    const std::string failure = blockSaves();
    Reports reports;
    QTest::keyClicks(edit(), "precious");
    key(Qt::Key_Return);
    EXPECT_EQ(reports.texts(), std::vector<std::string>{failure});
    // The text waits in the box; the list, like the file, does not have it.
    EXPECT_EQ(items(), Items{"a"});
    EXPECT_EQ(edit()->text(), "precious");
    expectState(true, Focus::Entry);

    ::rmdir(listFile.c_str());
    TempDir::write(listFile, "a\r\n");
    key(Qt::Key_Return);
    EXPECT_EQ(items(), (Items{"a", "precious"}));
    EXPECT_EQ(fileBytes(), "a\r\nprecious\r\n");
}

TEST_F(CommandsTest, AFailedSaveInDeleteAndDoubleClickStopsThere) {
    startWith("a\r\nb\r\nc\r\n");
    click(rowPoint(0));
    const std::string failure = blockSaves();
    Reports reports;
    key(Qt::Key_Delete);
    EXPECT_EQ(items(), (Items{"b", "c"}));

    doubleClick(rowPoint(1));
    EXPECT_EQ(reports.texts(), (std::vector<std::string>{failure, failure}));
    EXPECT_EQ(items(), Items{"b"});
    EXPECT_EQ(edit()->text(), "c");
    expectState(false, Focus::List);
}

TEST_F(CommandsTest, AListThatCanTakeNoMoreRefusesTheItem) {
    startWith("");
    ToolkitTesting::SetCapacity(*Form1->ListBox1, 0);
    Reports reports;
    QTest::keyClicks(edit(), "one too many");
    key(Qt::Key_Return);
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"Unable to insert a line."});
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(edit()->text(), "one too many");
    expectState(true, Focus::Entry);
}

TEST_F(CommandsTest, TypeToSelectFollowsTheTypedPrefix) {
    startWith("apple\r\nbanana\r\nberry\r\nBlue\r\n");
    key(Qt::Key_Tab);
    // The first key hides the box and selects; the second shows it, selects, and the click
    // hides it again with the focus in it.
    QTest::keyClick(window(), 'b');
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
    expectState(false, Focus::List);
    now += 100;
    QTest::keyClick(window(), 'L');
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 3);
    expectState(false, Focus::Window);

    key(Qt::Key_Tab);
    now += 600; // a pause: the prefix starts again
    QTest::keyClick(window(), 'b');
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
}

TEST_F(CommandsTest, APasteTakesTheFirstLineOnly) {
    startWith("");
    QTest::keyClicks(edit(), "ab");
    edit()->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(QString::fromLatin1("x\ny\r\0z", 7));
    QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit()->text(), "axb");
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\nsecond line"));
    QTest::keyClick(edit(), Qt::Key_Insert, Qt::ShiftModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(fileBytes(), "axb\r\n");
}

TEST_F(CommandsTest, AltLettersAreSystemKeys) {
    startWith("apple\r\nbanana\r\n");
    QTest::keyClick(edit(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(edit()->text(), "");
    key(Qt::Key_Tab);
    // In the list Alt and then Alt+B toggle as any keys do, and type-to-select sees nothing.
    QTest::keyClick(window(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    expectState(true, Focus::Entry);
    EXPECT_EQ(edit()->text(), "");
}

TEST_F(CommandsTest, LeftAndRightStepThroughTheRowsLikeUpAndDown) {
    startWith("a\r\nb\r\nc\r\n");
    click(rowPoint(0));
    key(Qt::Key_Right);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
    // The key showed the box and the click that the move reported hid it again.
    expectState(false, Focus::Window);
    key(Qt::Key_Tab);
    key(Qt::Key_Left);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
}

TEST_F(CommandsTest, OnlyALeftPressTakesTheFocusToTheList) {
    startWith("a\r\nb\r\n");
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(window(), button, {}, rowPoint(1));
        expectState(true, Focus::Entry);
        EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    }
    click(rowPoint(1));
    expectState(false, Focus::List);
}

TEST_F(CommandsTest, DeleteTypesNothingIntoTheSelectionPrefix) {
    startWith("apple\r\nbanana\r\n");
    key(Qt::Key_Tab);
    QTest::keyClick(window(), 'b');
    ASSERT_EQ(Form1->ListBox1->ItemIndex(), 1);
    // Within the half second, "b" then Delete then "a" still reads "ba".
    key(Qt::Key_Tab);
    key(Qt::Key_Delete);
    click(rowPoint(0));
    now += 100;
    key(Qt::Key_Tab);
    QTest::keyClick(window(), 'b');
    now += 100;
    QTest::keyClick(window(), Qt::Key_Delete);
    now += 100;
    QTest::keyClick(window(), 'a');
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
}

TEST_F(CommandsTest, ReactivationGivesAWindowWithoutFocusToTheList) {
    startWith("apple\r\n");
    click(rowPoint(0));
    typeKeys("a");
    expectState(false, Focus::Window);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Form1->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    expectState(false, Focus::List);
}

TEST_F(CommandsTest, ReactivationReturnsTheFocusWhereItWas) {
    startWith("apple\r\n");
    QTest::keyClicks(edit(), "draft");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Form1->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    expectState(true, Focus::Entry);
    EXPECT_EQ(edit()->text(), "draft");
}

namespace {

// Runs the real event loop on a fresh window, sends the keys once it runs, and tells how the
// program ended: 0 when Run returned after a terminate request.
void runAndExit(const std::function<void()>& keys, const std::function<bool()>& check) {
    TempDir dir;
    Application->CreateForm(Form1);
    QTimer::singleShot(50, keys);
    Application->Run();
    std::exit(Application->Terminated() && check() ? 0 : 3);
}

QWindow* mainWindow() {
    return Form1->Window()->windowHandle();
}

} // namespace

TEST(EscapeTest, EscapeInTheEntryBoxEndsTheProgram) {
    EXPECT_EXIT(
        runAndExit([] { QTest::keyClick(mainWindow(), Qt::Key_Escape); },
                   [] { return TempDir::read(ListFileName.empty() ? "x" : ListFileName).empty(); }),
        testing::ExitedWithCode(0), "");
}

TEST(EscapeTest, AnItemTakenOutAndThenEscapeStaysOutOfTheFile) {
    EXPECT_EXIT(runAndExit(
                    [] {
                        TempDir::write(ListFileName, "keep\r\nedit\r\n");
                        Form1->Timer1->Tick();
                        const int h = Form1->ListBox1->ItemHeight();
                        const QPoint p = Form1->ListBox1->View()->viewport()->mapTo(
                            Form1->Window(), QPoint(40, h + h / 2));
                        QTest::mouseDClick(mainWindow(), Qt::LeftButton, {}, p);
                        QTest::keyClick(mainWindow(), Qt::Key_Escape, Qt::ShiftModifier);
                    },
                    [] { return TempDir::read("gui_tests.txt") == "keep\r\n"; }),
                testing::ExitedWithCode(0), "");
}
