// The program's list behaviour: click-to-edit timing, timer cells, keys,
// column widths, text size, row backgrounds, check boxes, contextual clicks,
// marked rows and row tags.
#include "listbox_fixture.h"

#include <ostream>

#include "services/desktop/ui_services.h"
#include "services/graphics/text_fitting.h"

#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QWheelEvent>

using namespace ListboxTypes;

using ListboxPlusTest = ListFixture;

// ---- Click to edit ---------------------------------------------------------------

TEST_F(ListboxPlusTest, TimerPeriodComesFromTheSystemDoubleClickInterval)
{
    // Ticks are sixtieths of a second, so 30 ticks are 30 * 1000 / 60 = 500 ms.
    EXPECT_EQ(ClickEditTimer::periodForTicks(30), 500);
    // This replaces the fixture's 100 ms for one test; TearDown puts the system's own interval
    // back.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(500);
    ASSERT_EQ(GlobalMethods::GetDoubleClickTime(), 30);
    ListboxPlus& l = make(2, 2);
    l.clickTimer()->StartTiming(&l, 0, 1);
    EXPECT_EQ(l.clickTimer()->interval(), 500);
    EXPECT_TRUE(l.clickTimer()->isSingleShot());
    // A running timer would fire into a list that is about to be destroyed, so it is stopped by
    // hand.
    l.clickTimer()->StopTiming();
}

TEST_F(ListboxPlusTest, SecondClickOnTheCandidateOpensTheEditorOneIntervalLater)
{
    ListboxPlus& l = make(4, 3);
    l.firstEditCol = 1;
    l.lastEditCol = 2;
    const QPoint onText = cellPoint(1, 1, 6);

    click(onText); // selects the row; the cell only becomes the candidate
    EXPECT_EQ(l.ListIndex(), 1);
    // A click on the text makes the cell the candidate only when the click timer fires, so the
    // test has to run the event loop here.
    ASSERT_TRUE(waitFor([&] { return l.editCandidateRow() == 1; }));
    EXPECT_EQ(l.ActiveCell(), nullptr);

    click(onText);
    // This second click may still turn out to be the first half of a double-click, so the editor
    // has to wait for the timer.
    EXPECT_EQ(l.ActiveCell(), nullptr) << "never at once";
    ASSERT_TRUE(waitFor([&] { return l.ActiveCell() != nullptr; }));
    EXPECT_TRUE(l.editingCell);
    EXPECT_EQ(l.editorRow(), 1);
    EXPECT_EQ(l.editorColumn(), 1);
    // The whole text starts out selected, so typing replaces it.
    EXPECT_EQ(l.ActiveCell()->selectedText(), QStringLiteral("r1c1"));
}

TEST_F(ListboxPlusTest, ClickAfterAKeyMoveOpensTheEditor)
{
    ListboxPlus& l = make(4, 3);
    l.setFocus();
    // Focus arrives through events, and the key must not be sent before the list has noted it.
    ASSERT_TRUE(waitFor([&] { return l.listHasFocus; }));
    QTest::keyClick(&l, Qt::Key_Down);
    ASSERT_EQ(l.ListIndex(), 0);
    // One click is enough here: the key move has already made the cell the candidate, so this
    // click counts as the second one.
    click(cellPoint(0, 1, 6));
    ASSERT_TRUE(waitFor([&] { return l.ActiveCell() != nullptr; }));
    EXPECT_EQ(l.editorRow(), 0);
}

TEST_F(ListboxPlusTest, DoubleClickNeverOpensTheEditor)
{
    ListboxPlus& l = make(4, 3);
    l.firstEditCol = 1;
    l.lastEditCol = 2;
    int doubleClicks = 0;
    l.events.DoubleClick = [&] { ++doubleClicks; };
    const QPoint onText = cellPoint(2, 1, 6);
    click(onText);
    // Row 2 is made the candidate first, which is the hard case: a lone click there would open the
    // editor, and the double-click has to prevent that.
    ASSERT_TRUE(waitFor([&] { return l.editCandidateRow() == 2; }));
    doubleClick(onText);
    // This waits 2 * 100 + 60 = 260 ms, more than two intervals, so a timer left over from either
    // press would have fired by now.
    QTest::qWait(2 * kInterval + 60);
    EXPECT_EQ(l.ActiveCell(), nullptr);
    EXPECT_EQ(doubleClicks, 1);
    // The double-click cancels the edit but leaves the candidate where it was.
    EXPECT_EQ(l.editCandidateRow(), 2);
    EXPECT_EQ(l.editCandidateColumn(), 1);
}

TEST_F(ListboxPlusTest, ClickOutsideTheTextMakesTheCandidateAtOnce)
{
    ListboxPlus& l = make(4, 3);
    l.setColumnType(2, TypeCheckbox);
    l.CellCol = 2;
    // The width is measured at the font size the list draws with, because the right edge of the
    // text zone depends on it. For a text 30 pixels wide the zone runs from 20 to 20 + 30 + 20 =
    // 70, with both ends left out.
    const int textWidth = GlobalMethods::GetTextWidth(QStringLiteral("r1c2"), WinSchemes::globalFontSize);
    // In a check-box column the text starts at 20; both edges are outside.
    for (int x : { 20, 20 + textWidth + 20 }) {
        click(cellPoint(1, 2, x));
        // No timer is needed outside the text: the cell becomes the candidate during the click
        // itself, so the checks follow without any wait.
        EXPECT_FALSE(l.clickTimer()->isActive()) << x;
        EXPECT_EQ(l.editCandidateRow(), 1) << x;
        EXPECT_EQ(l.editCandidateColumn(), 2) << x;
        EXPECT_EQ(l.ListIndex(), 1) << "a click in a check-box edit column selects its row";
    }
    // At 21 the click is one pixel inside the zone, the smallest x that counts as text, and so it
    // starts the timer.
    click(cellPoint(0, 2, 21));
    EXPECT_TRUE(l.clickTimer()->isActive());
    EXPECT_FALSE(l.CellCheck(0, 2)) << "a click on the text does not toggle the box";
    l.clickTimer()->StopTiming();
}

TEST_F(ListboxPlusTest, EditCellSkipsPlainCellsAndSizesItsText)
{
    ListboxPlus& l = make(3, 3, 300, 200, true, 20);
    l.setListIndex(1);
    // A type set on the cell itself decides before its column's type does, so this cell stays
    // closed to EditCell.
    l.setCellType(1, 1, TypeNormal);
    l.EditCell();
    EXPECT_EQ(l.ActiveCell(), nullptr);

    l.setColumnType(2, TypeCheckbox);
    l.CellCol = 2;
    // EditCell takes the selected row and CellCol. Cell (1, 2) has no type of its own and
    // therefore follows its column.
    l.EditCell();
    ASSERT_NE(l.ActiveCell(), nullptr) << "a default cell in a check-box column edits";
    // The size comes from the row height and not from the global font size: 20 * 3 / 4 = 15.
    EXPECT_EQ(l.ActiveCell()->font().pixelSize(), 15) << "three quarters of the 20-pixel row height";
}

// ---- Timer cells -----------------------------------------------------------------

struct TimerCase {
    const char* typed;
    int seconds;
    // GoogleTest finds this friend by argument lookup and names a failing case by its typed text;
    // otherwise it would print the raw bytes of the struct.
    friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

// The parser is a static function, so these cases need neither a window nor the list fixture.
class TimerTextTest : public ::testing::TestWithParam<TimerCase> { };

TEST_P(TimerTextTest, ParsesTypedDurations)
{
    EXPECT_EQ(ListboxPlus::TimerTextSeconds(QString::fromLatin1(GetParam().typed)), GetParam().seconds)
        << GetParam().typed;
}

// Text without a colon is plain seconds. A single digit after the colon counts as tens, so "2:3"
// is 2 * 60 + 30 = 150 and "1:2:3" is 60 + 20 = 80, its third part ignored. Seconds above 59 carry
// over: "1:75" is 60 + 75 = 135. Minutes may be fractions, so "1.5:00" is 90. Results stay within
// 0 and 7200: "125:00" would be 7500 and is cut to two hours, while negative or unreadable text
// gives 0.
INSTANTIATE_TEST_SUITE_P(Examples, TimerTextTest,
    ::testing::Values(TimerCase { "2:30", 150 }, TimerCase { "2:3", 150 }, TimerCase { "150", 150 },
        TimerCase { "2:", 120 }, TimerCase { ":45", 45 }, TimerCase { "45", 45 }, TimerCase { "1:75", 135 },
        TimerCase { "1:2:3", 80 }, TimerCase { "1.5:00", 90 }, TimerCase { "125:00", 7200 },
        TimerCase { "-1:00", 0 }, TimerCase { "abc", 0 }, TimerCase { "", 0 }));

TEST_F(ListboxPlusTest, TimerCellWritesMinutesAndSecondsWhenTheEditEnds)
{
    ListboxPlus& l = make(3, 2);
    l.setColumnType(1, TypeCheckbox);
    l.setCellCheck(0, 1, true);
    // Outside an edit the result is a state and not a duration: -1 for a checked cell, -2 for an
    // unchecked one. Callers must test for these before using it as seconds, and the call leaves
    // the cell's text alone.
    EXPECT_EQ(l.getTimerCellValue(0, 1), -1);
    EXPECT_EQ(l.getTimerCellValue(1, 1), -2);
    EXPECT_EQ(l.Cell(0, 1), QStringLiteral("r0c1"));

    QStringList edits;
    QObject::connect(&l, &Listbox::cellTextEdited, [&](int row, int, const QString& before, const QString& after) {
        edits << QString::number(row) << before << after;
    });
    int value = 0;
    bool editingSeen = false;
    // CellAction runs while editingCell is still true. That is what makes getTimerCellValue parse
    // the typed text and write it back as minutes and seconds, where outside an edit it would only
    // report the check state.
    l.events.CellAction = [&](int row, int column) {
        editingSeen = l.editingCell;
        value = l.getTimerCellValue(row, column);
    };
    l.setListIndex(2);
    l.EditCell();
    ASSERT_NE(l.ActiveCell(), nullptr);
    l.ActiveCell()->setText(QStringLiteral("1:75"));
    QTest::keyClick(l.ActiveCell(), Qt::Key_Return);
    // The editor ends its edit from the event loop.
    ASSERT_TRUE(waitFor([&] { return !l.editingCell; }));
    EXPECT_TRUE(editingSeen);
    EXPECT_EQ(value, 135);
    // 135 seconds are 2 minutes and 15 seconds, each written with two digits.
    EXPECT_EQ(l.Cell(2, 1), QStringLiteral("02:15"));
    EXPECT_FALSE(l.editingCell);
    // The signal carries the text as the user typed it, "1:75", and not the "02:15" that the
    // handler left in the cell.
    EXPECT_EQ(edits, (QStringList { QStringLiteral("2"), QStringLiteral("r2c1"), QStringLiteral("1:75") }));
}

TEST_F(ListboxPlusTest, RemovingTheEditedRowClosesItsEditor)
{
    QList<bool> told;
    // The hook is static and shared by all lists. It captures a local of this test, so TearDown
    // has to clear it before the next test runs.
    ListboxPlus::setEditControlsHook([&](bool on) { told.append(on); });
    ListboxPlus& l = make(3, 2);
    l.setListIndex(1);
    l.EditCell();
    ASSERT_NE(l.ActiveCell(), nullptr);
    l.RemoveRow(1);
    // The editor may close from the event loop, so the test waits for it and does not expect it
    // gone when RemoveRow returns.
    ASSERT_TRUE(waitFor([&] { return l.ActiveCell() == nullptr; }));
    EXPECT_EQ(told, (QList<bool> { true, false })) << "the menus get their shortcuts back";
    // With no editor open the row is -1; a stale 1 would now point at the row that moved up.
    EXPECT_EQ(l.editorRow(), -1);
    // Editing another row must still work, so the removal may not leave the list believing that an
    // edit is in progress.
    l.setListIndex(0);
    l.EditCell();
    EXPECT_NE(l.ActiveCell(), nullptr);
}

TEST_F(ListboxPlusTest, EditorFocusTellsTheMenus)
{
    QList<bool> told;
    ListboxPlus::setEditControlsHook([&](bool on) { told.append(on); });
    ListboxPlus& l = make(3, 2);
    l.setListIndex(0);
    l.EditCell();
    ASSERT_NE(l.ActiveCell(), nullptr);
    QTest::keyClick(l.ActiveCell(), Qt::Key_Return);
    // The second call comes only when the edit ends in the event loop; the first came when the
    // editor opened.
    ASSERT_TRUE(waitFor([&] { return told.size() == 2; }));
    EXPECT_EQ(told, (QList<bool> { true, false }));
}

// ---- Keys ------------------------------------------------------------------------

struct KeyCase {
    // Zero rows is a valid case: the key must then change nothing.
    int rows;
    int selected; // -1 none
    Qt::Key key;
    int expected;
    friend void PrintTo(const KeyCase& c, std::ostream* os)
    {
        *os << "key " << c.key << " from row " << c.selected << " of " << c.rows;
    }
};

// ListFixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class NavigationKeyTest : public ListFixture, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(NavigationKeyTest, MovesTheSelection)
{
    const KeyCase& c = GetParam();
    // 200 pixels high, a heading and 18-pixel rows: a page is 8 rows.
    ListboxPlus& l = make(c.rows, 2, 300, 200, true, 18);
    // The page cases below are worked out for 8 rows, so a different page size has to stop the
    // test here.
    ASSERT_EQ(l.numRowsVisible(), 8);
    l.setListIndex(c.selected);
    QTest::keyClick(&l, c.key);
    EXPECT_EQ(l.ListIndex(), c.expected);
    if (c.expected >= 0) {
        // A key move makes the cell in CellCol the candidate at once, with no timer, which is why
        // the next click on it can open the editor.
        EXPECT_EQ(l.editCandidateRow(), c.expected);
        EXPECT_EQ(l.editCandidateColumn(), l.CellCol);
    }
}

// Arrows wrap round: Down from 19 goes to 0 and Up from 0 to 19. With nothing selected, Down
// starts at the first row and Up at the last. Page keys move by 8 and stop at the ends: 5 + 8 =
// 13, but 15 + 8 = 23 becomes 19, and 3 - 8 becomes 0.
INSTANTIATE_TEST_SUITE_P(Keys, NavigationKeyTest,
    ::testing::Values(KeyCase { 20, 19, Qt::Key_Down, 0 }, KeyCase { 20, 0, Qt::Key_Up, 19 },
        KeyCase { 20, -1, Qt::Key_Down, 0 }, KeyCase { 20, -1, Qt::Key_Up, 19 }, KeyCase { 20, 5, Qt::Key_Home, 0 },
        KeyCase { 20, 5, Qt::Key_End, 19 }, KeyCase { 20, 5, Qt::Key_PageDown, 13 },
        KeyCase { 20, 15, Qt::Key_PageDown, 19 }, KeyCase { 20, 3, Qt::Key_PageUp, 0 },
        KeyCase { 20, 12, Qt::Key_PageUp, 4 }, KeyCase { 0, -1, Qt::Key_Home, -1 }));

TEST_F(ListboxPlusTest, HeldModifiersLeaveTheMoveToTheOwner)
{
    ListboxPlus& l = make(5, 2);
    l.setListIndex(2);
    QStringList seen;
    // Returning true says the owner has handled the key. The list honours that only while a
    // modifier is held, as the last part of the test shows.
    l.events.KeyDown = [&](const QString& key) {
        seen.append(key);
        return true;
    };
    for (Qt::KeyboardModifier m : { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier })
        QTest::keyClick(&l, Qt::Key_Down, m);
    EXPECT_EQ(l.ListIndex(), 2);
    // The owner hears of each of the four presses exactly once.
    EXPECT_EQ(seen.size(), 4);
    // Without a modifier the owner's "handled" does not stop the move.
    QTest::keyClick(&l, Qt::Key_Down);
    EXPECT_EQ(l.ListIndex(), 3);
    // The owner is handed keys as characters, and the down arrow is character 31. It gets the
    // plain key too, although the list moves by itself.
    EXPECT_EQ(seen.last(), QString(QChar(31)));
}

// Ctrl+Space is the lists' mark key (a mood's or a picture's timer mark, a
// soundfile's tick), which the owner takes; in a list without one, of one
// choice or of several, it changes nothing: the row stays highlighted and
// Down goes on to the next.
TEST_F(ListboxPlusTest, CtrlSpaceInAListWithoutAMarkChangesNothing)
{
    for (const Listbox::SelectionType type : { Listbox::SelectionSingle, Listbox::SelectionMultiple }) {
        SCOPED_TRACE(type == Listbox::SelectionSingle ? "one choice" : "several");
        ListboxPlus& l = make(5, 2);
        l.setSelectionType(type);
        l.setFocus();
        QTest::keyClick(&l, Qt::Key_Down);
        QTest::keyClick(&l, Qt::Key_Down);
        ASSERT_EQ(l.ListIndex(), 1);
        QTest::keyClick(&l, Qt::Key_Space, Qt::ControlModifier);
        // A Qt item view can by itself toggle the current row on Ctrl+Space, which would leave
        // nothing selected here.
        EXPECT_EQ(l.selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(l.ListIndex(), 1);
        QTest::keyClick(&l, Qt::Key_Down);
        // Had the key moved or cleared the current row, Down would start from somewhere else and
        // not reach row 2.
        EXPECT_EQ(l.ListIndex(), 2);
    }
}

TEST_F(ListboxPlusTest, SetRowInMiddleCentresTheRow)
{
    ListboxPlus& l = make(50, 2, 300, 200, true, 18); // 8 usable rows
    l.setListIndex(20);
    // Without an argument the selected row is centred: half of the 8 usable rows go above it, so
    // the top is 20 - 4 = 16.
    l.setRowInMiddle();
    EXPECT_EQ(l.ScrollPosition(), 16);
    // With an argument the row is selected as well as centred: 30 - 4 = 26.
    l.setRowInMiddle(30);
    EXPECT_EQ(l.ScrollPosition(), 26);
    EXPECT_EQ(l.ListIndex(), 30);
    // 1 - 4 would be -3, and the position stops at 0.
    l.setRowInMiddle(1);
    EXPECT_EQ(l.ScrollPosition(), 0);
}

// ---- Rows the program highlights ---------------------------------------------------

// A row the program highlights (setListIndex) is brought into view by the
// fewest rows that show it wholly, in a list of one or of several chosen
// rows; one already in view leaves the list where the user sees it.
TEST_F(ListboxPlusTest, ARowTheProgramHighlightsIsBroughtIntoView)
{
    struct Case {
        const char* what;
        bool several;
        int top; // the first row shown before
        int row;
        // A row below the view becomes the last of the ten shown, so the top is row - 9: 30 gives
        // 21 and 40 gives 31. A row above becomes the top itself. From top 10 the rows 10 to 19
        // are whole, so 19 moves nothing and 20 moves the list by one.
        int expectedTop;
    };
    // 50 rows of 18 pixels under the heading: 10 shown wholly.
    const Case cases[] = {
        { "below the rows shown", false, 0, 30, 21 },
        { "above the rows shown", false, 25, 3, 3 },
        { "in view", false, 10, 15, 10 },
        { "the last wholly shown", false, 10, 19, 10 },
        { "half shown at the bottom", false, 10, 20, 11 },
        { "several chosen, below", true, 0, 40, 31 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListboxPlus& l = make(50, 2, 300, 200, true, 18);
        if (c.several)
            l.setSelectionType(Listbox::SelectionMultiple);
        l.setScrollPosition(c.top);
        ASSERT_EQ(l.ScrollPosition(), c.top);
        l.setListIndex(c.row);
        EXPECT_EQ(l.ListIndex(), c.row);
        EXPECT_EQ(l.ScrollPosition(), c.expectedTop);
    }
    // Highlighted while hidden (a page not shown), it is in view once shown.
    ListboxPlus& l = make(50, 2, 300, 200, true, 18);
    // Nothing can be laid out on screen while the list is hidden, yet the scroll has to hold after
    // show(): 35 - 9 = 26.
    l.hide();
    l.setListIndex(35);
    l.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l));
    EXPECT_EQ(l.ScrollPosition(), 26);
}

// A click on the half-shown bottom row chooses it where it stands: the list
// does not move under the pointer (a check box cell, whose click picks its row).
TEST_F(ListboxPlusTest, AClickedRowIsChosenWhereItStands)
{
    ListboxPlus& l = make(50, 2, 300, 200, true, 18);
    // With CellCol on a check-box column, a click in that column selects the row. Both settings
    // are needed for the click below to choose row 20.
    l.setColumnType(0, TypeCheckbox);
    l.CellCol = 0;
    l.setScrollPosition(10);
    const QRect half = l.visualRect(l.listModel()->index(20, 0));
    // The test means something only if the row really is cut off by the viewport's lower edge.
    ASSERT_GT(half.bottom(), l.viewport()->rect().bottom());
    // The point lies 3 pixels below the row's top because the row's centre may be out of sight.
    // setListIndex(20) from this position would scroll to 11; the click must not.
    click(QPoint(half.left() + 30, half.top() + 3));
    EXPECT_EQ(l.ListIndex(), 20);
    EXPECT_EQ(l.ScrollPosition(), 10);
}

// A list emptied and filled again in one go keeps the rows it showed, also
// when the owner's handler of the emptied selection draws the window at once
// (the editor's "-" button greyed with a repaint): that paint lays the empty
// list out, and the list would come back at its top, its highlighted row out
// of sight.
TEST_F(ListboxPlusTest, ARefilledListKeepsItsPlaceWhenTheWindowIsDrawnMeanwhile)
{
    for (const bool highlighted : { true, false }) {
        SCOPED_TRACE(highlighted ? "the row highlighted again" : "no row highlighted again");
        // The list needs a sibling in the same window whose repaint can draw it, so this test
        // builds its own window and does not call make(). The window owns both children.
        QWidget window;
        window.resize(300, 260);
        auto* l = new ListboxPlus(&window);
        l->setColumnCount(2);
        l->setHasHeading(true);
        l->setDefaultRowHeight(18);
        l->setGeometry(0, 0, 300, 200);
        auto* button = new QWidget(&window);
        button->setGeometry(0, 210, 40, 40);
        const auto fill = [l] {
            for (int r = 0; r < 30; ++r)
                l->AddRow(QStringList { QStringLiteral("r%1").arg(r), QStringLiteral("x") });
        };
        fill();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        l->setRowInMiddle(20);
        // Pending layout and scroll work has to finish before the position is read as the one to
        // keep.
        QApplication::processEvents();
        const int top = l->ScrollPosition();
        ASSERT_GT(top, 10);
        // DeleteAllRows empties the selection and so calls this handler while the list has no
        // rows. repaint() draws at once and does not wait for the event loop, so the empty list is
        // laid out before fill() runs.
        l->events.Change = [l, button] {
            button->setEnabled(l->ListIndex() >= 0);
            l->Refresh();
            button->repaint();
        };
        l->DeleteAllRows();
        fill();
        if (highlighted)
            l->setListIndex(20);
        // The kept place is put back from the event loop, so the position counts only after this
        // call.
        QApplication::processEvents();
        EXPECT_EQ(l->ScrollPosition(), top);
        // The handler uses both children, so it is dropped before the window destroys them.
        l->events.Change = {};
    }
}

// A list refilled with its highlighted row still in view keeps its place
// until the program is back in its event loop. A scroll asked for meanwhile
// (typed ahead, or by the program itself) is the list's place from then on:
// the cell brought into view for its editor, for a screen reader's press or
// by the arrows stays in view, editor and all, and the wheel's rows stay
// scrolled, when the kept place's zero-delay restore comes.
TEST_F(ListboxPlusTest, AScrollAskedForDuringARefillIsNotUndoneByTheKeptPlace)
{
    enum class Then { Edit, Press, Down, Wheel };
    struct Case {
        const char* what;
        Then then;
        int row; // the row the scroll is for; -1 for the wheel
    };
    const Case cases[] = {
        { "a cell's editor opened below the rows shown", Then::Edit, 30 },
        { "a screen reader's press on a row below the rows shown", Then::Press, 30 },
        { "Down from the last row shown", Then::Down, -1 },
        { "a wheel notch", Then::Wheel, -1 },
    };
    // An empty rectangle, as a row that is not laid out gives, must not pass as being in view.
    const auto inView = [](const ListboxPlus& l, const QRect& r) {
        return r.height() > 0 && l.viewport()->rect().contains(r);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListboxPlus& l = make(50, 2, 300, 200, true, 18);
        l.firstEditCol = 1;
        l.lastEditCol = 1;
        l.CellCol = 1;
        l.setFocus();
        l.setScrollPosition(10);
        QApplication::processEvents();
        ASSERT_EQ(l.ScrollPosition(), 10);
        // Integer division counts only whole rows. With ten of them and the top at 10, the last
        // one shown is 10 + 10 - 1 = 19.
        const int shown = l.viewport()->height() / l.DefaultRowHeight();
        const int lastShown = 10 + shown - 1;

        // The owner's refill, its row highlighted again where it stands.
        l.DeleteAllRows();
        for (int r = 0; r < 50; ++r)
            l.AddRow(QStringList { QStringLiteral("r%1c0").arg(r), QStringLiteral("r%1c1").arg(r) });
        // This row is already in view, so highlighting it asks for no scroll and the kept place is
        // still waiting to be restored.
        l.setListIndex(lastShown);
        ASSERT_EQ(l.ScrollPosition(), 10);

        // For Down the row is known only after the last shown row is worked out, so the switch
        // fills it in. For the wheel it stays -1 and the row checks are skipped.
        int row = c.row;
        switch (c.then) {
        case Then::Edit:
            // EditCellAt scrolls to the cell and opens its editor but leaves the selection on
            // lastShown, as the ListIndex check below expects.
            l.EditCellAt(row, 1);
            break;
        case Then::Press:
            l.doAccessibleCellAction(row, 0, QAccessibleActionInterface::pressAction());
            break;
        case Then::Down:
            row = lastShown + 1;
            QTest::keyClick(&l, Qt::Key_Down);
            break;
        case Then::Wheel: {
            const QPointF at(l.viewport()->width() / 2.0, l.viewport()->height() / 2.0);
            // An angle delta of -120 is one notch towards the end of the list.
            QWheelEvent notch(at, l.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(l.viewport(), &notch);
            break;
        }
        }
        // This is read before the event loop runs again, so it is the place the user asked for and
        // the one that must survive the restore.
        const int top = l.ScrollPosition();
        if (c.then == Then::Wheel) {
            ASSERT_GT(top, 10);
        } else {
            ASSERT_TRUE(inView(l, l.visualRect(l.listModel()->index(row, 1))));
        }
        // The first pass can run the zero-delay restore, and the second picks up events that the
        // first one posted.
        QApplication::processEvents();
        QApplication::processEvents();

        EXPECT_EQ(l.ScrollPosition(), top);
        if (row >= 0) {
            EXPECT_TRUE(inView(l, l.visualRect(l.listModel()->index(row, 1)))) << "top row " << l.ScrollPosition();
            EXPECT_EQ(l.ListIndex(), c.then == Then::Edit ? lastShown : row);
        }
        if (c.then == Then::Edit) {
            ASSERT_NE(l.ActiveCell(), nullptr);
            EXPECT_EQ(l.editorRow(), row);
            // The editor has to move along with its cell; a late scroll could leave the two apart.
            EXPECT_TRUE(inView(l, l.ActiveCell()->geometry())) << "the open editor is where the user sees it";
        }
        l.clickTimer()->StopTiming();
    }
}

// ---- Widths, text size, backgrounds -----------------------------------------------

TEST_F(ListboxPlusTest, AdjustColumnsGivesTheStarColumnTheRest)
{
    struct Case {
        const char* widths;
        int listWidth;
        const char* expected;
    };
    // One star takes what the fixed columns leave: 200 - 35 = 165. Widths with percentages are
    // left as they are. With two stars only the last is worked out, 200 - 20 = 180. When the fixed
    // columns are wider than the list, the star gets 0 and not 50 - 80 = -30.
    for (const Case& c : { Case { "*,35", 200, "165,35" }, Case { "40%, 22%, 18%, *", 200, "40%, 22%, 18%, *" },
             Case { "*,20,*", 200, "*,20,180" }, Case { "*,80", 50, "0,80" } }) {
        ListboxPlus& l = make(3, 2, c.listWidth, 200);
        l.setColumnWidths(QString::fromLatin1(c.widths));
        l.AdjustColumns();
        EXPECT_EQ(l.ColumnWidths(), QString::fromLatin1(c.expected)) << c.widths;
    }
}

TEST_F(ListboxPlusTest, TextSizeSetsTheRowHeight)
{
    ListboxPlus& l = make(3, 2);
    for (auto [size, height] : { std::pair { 10, 18 }, std::pair { 11, 20 } }) {
        // updateTextSize reads this global and writes ListboxRowHeight, another one; the fixture
        // saves and restores both.
        WinSchemes::globalFontSize = size;
        l.updateTextSize();
        EXPECT_EQ(l.TextSize(), size);
        EXPECT_EQ(l.DefaultRowHeight(), height);
        EXPECT_EQ(WinSchemes::ListboxRowHeight, height);
        // Rows that already exist must take the new height, not just the default for rows added
        // later.
        EXPECT_EQ(l.visualRect(l.listModel()->index(1, 0)).height(), height);
    }
}

TEST_F(ListboxPlusTest, RowBackgroundsAlternateWithThreeColumnsAndFillWithTwo)
{
    ListboxPlus& three = make(3, 3);
    QImage shot = three.viewport()->grab().toImage();
    // The pixel is taken near the right end of the last column, clear of the text, and the mask
    // drops the alpha byte so that only the colour is compared.
    const auto at = [&](const ListboxPlus& l, const QImage& img, int row) {
        const QRect r = l.visualRect(l.listModel()->index(row, l.ColumnCount() - 1));
        return img.pixelColor(r.right() - 2, r.center().y()).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(at(three, shot, 0), 0xEFF3F8u);
    EXPECT_EQ(at(three, shot, 1), 0xFFFFFFu);
    EXPECT_EQ(at(three, shot, 2), 0xEFF3F8u);

    // make() destroys the previous list, so "three" must not be used from here on. The sampling
    // helper takes its list as an argument for the same reason.
    ListboxPlus& two = make(2, 2);
    two.listFillColor = QColor(0xCA, 0xD6, 0xEB);
    two.refreshAllCells();
    shot = two.viewport()->grab().toImage();
    EXPECT_EQ(at(two, shot, 0), 0xCAD6EBu);
    EXPECT_EQ(at(two, shot, 1), 0xCAD6EBu);
}

// ---- Check boxes, contextual clicks, marked rows -----------------------------------------

TEST_F(ListboxPlusTest, OneCheckboxPerColumnUnchecksTheFirstOtherBox)
{
    ListboxPlus& l = make(4, 2);
    l.setColumnType(1, TypeCheckbox);
    l.OneCheckboxPerColumn = true;
    // Checks set by the program do not apply the one-box rule, which is how two boxes can be
    // checked to begin with.
    l.setCellCheck(0, 1, true);
    l.setCellCheck(2, 1, true);
    QList<int> actions;
    l.events.CellAction = [&](int row, int) { actions.append(row); };
    // At 8 the click lands on the box itself; the text starts at 20.
    click(cellPoint(3, 1, 8));
    // The box that loses its check is reported first, then the clicked one. The search stops at
    // row 0, so row 2 keeps its check.
    EXPECT_EQ(actions, (QList<int> { 0, 3 }));
    EXPECT_FALSE(l.CellCheck(0, 1));
    EXPECT_TRUE(l.CellCheck(2, 1));
    EXPECT_TRUE(l.CellCheck(3, 1));

    actions.clear();
    click(cellPoint(2, 1, 8)); // unchecking changes no other box
    EXPECT_EQ(actions, (QList<int> { 2 }));
    EXPECT_TRUE(l.CellCheck(3, 1));
}

TEST_F(ListboxPlusTest, ContextualClickKeepsTheSelectionAndReportsOnce)
{
    ListboxPlus& l = make(6, 2);
    l.setSelectionType(Listbox::SelectionMultiple);
    l.setSelected(1, true);
    l.setSelected(2, true);
    int changes = 0;
    l.events.Change = [&] { ++changes; };
    click(cellPoint(4, 0, 30), Qt::RightButton);
    // The right-click passes over row 4 and ends with rows 1 and 2 selected as before, yet the
    // owner must hear of a change just once.
    EXPECT_EQ(changes, 1);
    l.GetMarkRows();
    EXPECT_EQ(l.MarkRows, (QList<int> { 1, 2 }));
    // This is longer than one interval, so a right-click that had started the edit timer would
    // show an editor by now.
    QTest::qWait(kInterval + 60);
    EXPECT_EQ(l.ActiveCell(), nullptr);
}

TEST_F(ListboxPlusTest, KeyMoveAfterAContextualClickThatChangedNothingStands)
{
    ListboxPlus& l = make(6, 2);
    l.setListIndex(2);
    // A right-click puts the old selection back. With nothing to put back, no such step may stay
    // pending, or it would undo the Down that follows and return to row 2.
    click(cellPoint(2, 0, 30), Qt::RightButton); // on the selected row: no change
    QTest::keyClick(&l, Qt::Key_Down);
    EXPECT_EQ(l.ListIndex(), 3);
}

TEST_F(ListboxPlusTest, MarkedRowsComeBackAndHiliteRowIsQuiet)
{
    ListboxPlus& l = make(6, 2);
    l.setSelectionType(Listbox::SelectionMultiple);
    l.setSelected(4, true);
    l.setSelected(1, true);
    l.GetMarkRows();
    // The rows were selected as 4, then 1, and are listed from the top down.
    EXPECT_EQ(l.MarkRows, (QList<int> { 1, 4 }));
    l.setListIndex(0);
    // The marked rows replace the selection, so row 0, chosen in between, is dropped.
    l.HiliteMarkRows();
    EXPECT_TRUE(l.Selected(1) && l.Selected(4) && !l.Selected(0));

    int changes = 0;
    l.events.Change = [&] { ++changes; };
    l.setListIndex(2);
    // setListIndex reports its change, so the count starts again here and covers HiliteRow alone.
    changes = 0;
    l.HiliteRow(5);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(l.ListIndex(), 5);
    // Rows -1 and 6 lie outside the six rows and 5 is already highlighted; none of them may move
    // the selection.
    for (int bad : { -1, 6, 5 })
        l.HiliteRow(bad);
    EXPECT_EQ(l.ListIndex(), 5);
}

// ---- Row tags -------------------------------------------------------------------------------

TEST_F(ListboxPlusTest, DeleteRowRenumbersTagsAndDeleteItemKeepsDataInStep)
{
    ListboxPlus& l = make(5, 2);
    for (int r = 0; r < 5; ++r)
        l.setRowTag(r, r);
    // The return value is the row that was deleted; a refused call gives -1, as checked further
    // down.
    EXPECT_EQ(l.DeleteRow(2), 2);
    QList<int> tags;
    for (int r = 0; r < l.RowCount(); ++r)
        tags.append(l.RowTag(r).toInt());
    // Tags are rewritten as row numbers. Had they just moved up with their rows, they would read
    // 0, 1, 3, 4.
    EXPECT_EQ(tags, (QList<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(l.Cell(2, 0), QStringLiteral("r3c0"));

    // The array has one row for each of the four rows left in the list, which DeleteItem relies on
    // to remove the same index from both.
    Array2D<QVariant> data(4, 2);
    for (int i = 0; i < 4; ++i)
        data(i, 0) = QStringLiteral("item%1").arg(i);
    l.DeleteItem(0, data);
    ASSERT_EQ(data.rows(), 3);
    EXPECT_EQ(data(0, 0).toString(), QStringLiteral("item1"));
    EXPECT_EQ(data(2, 0).toString(), QStringLiteral("item3"));
    EXPECT_EQ(data.cols(), 2);
    // DeleteItem renumbers the tags as well: the new first row had tag 1 and now has 0.
    EXPECT_EQ(l.RowTag(0).toInt(), 0);

    QList<QVariant> flat { 10, 20, 30 };
    EXPECT_EQ(l.DeleteRow(-1), -1);
    // Index 7 is past the end, so neither the list nor the data may lose an entry. The row count
    // stays at 5 - 1 - 1 = 3.
    l.DeleteItem(7, flat);
    EXPECT_EQ(flat.size(), 3);
    EXPECT_EQ(l.RowCount(), 3);
}

TEST_F(ListboxPlusTest, IndexOfRowTagFindsTheUpperRow)
{
    ListboxPlus& l = make(4, 1);
    l.setRowTag(1, QStringLiteral("x"));
    l.setRowTag(3, QStringLiteral("x"));
    // Rows 1 and 3 carry the same tag, and the search from the top returns the first match; an
    // unknown tag gives -1.
    EXPECT_EQ(l.IndexOfRowTag(QStringLiteral("x")), 1);
    EXPECT_EQ(l.IndexOfRowTag(QStringLiteral("y")), -1);
}
