/*
 * Exercises an undoable list with mouse, keyboard and cell editor and checks both the recorded
 * entries and what replaying them does to the rows. The fixture hands each Modified action to the
 * window's undo manager, while the DoubleClick and CellAction handlers log their calls, so a test
 * can see that an undo repeats an event and not just a value. The user's doings make entries, and
 * changes made as the program set the scene. A whole row travels as one text of tab-separated
 * cells.
 */
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undo_window.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace ListboxTypes;

// A list of three columns (text, check box, text) on an undo window that
// records its actions as the program's windows do, with a button beside it
// that records an entry of its own.
class UndoableListboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        list = new UndoableListboxPlus(&window);
        list->setGeometry(0, 0, 400, 300);
        list->setColumnCount(3);
        list->setColumnType(1, TypeCheckbox);
        list->UndoChangeEvent = true;
        for (const char* name : { "alpha", "beta", "gamma", "delta" })
            list->AddRow(QStringList { QString::fromLatin1(name), QString(), QStringLiteral("x") });
        QObject::connect(list, &UndoableListboxPlus::Modified, &window,
            [this](const UndoableActionPtr& a) { window.uMgr()->MakeUndo2(a, QStringLiteral("List"), 255); });
        list->events.DoubleClick = [this] { doubleClicks << list->ListIndex(); };
        list->events.CellAction = [this](int row, int column) { cellActions << QPair<int, int>(row, column); };
        window.show();
        list->setFocus();
        // Comes last, once the rows stand and none is selected, so that the first click is
        // recorded as coming from -1.
        list->InitListboxUndo();
    }
    UndoStack& stack() const { return *window.uMgr(); }
    int entries() const { return static_cast<int>(stack().actions().size()); }
    QPoint centre(int row, int column) const { return list->visualRect(list->listModel()->index(row, column)).center(); }
    void click(int row, int column = 0) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(row, column)); }
    void doubleClick(int row)
    {
        click(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(row, 0));
    }
    // Opens the cell editor as the program, then fills it and commits with Return. Pending events
    // are run after each focus change so that the focus has settled before the next step. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void typeInto(int row, int column, const QString& text)
    {
        list->setListIndex(row);
        list->CellCol = column;
        list->EditCell();
        QLineEdit* editor = list->ActiveCell();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QCoreApplication::processEvents();
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        list->setFocus();
        QCoreApplication::processEvents();
    }

    UndoWindow window;
    UndoableListboxPlus* list = nullptr;
    QList<int> doubleClicks;
    QList<QPair<int, int>> cellActions;
};

TEST_F(UndoableListboxTest, ARowTextHoldsEachCellSeparatedByTabs)
{
    list->setCell(0, 0, QStringLiteral("alpha"));
    list->setCellCheck(0, 1, true);
    list->setCell(0, 2, QStringLiteral("beta"));
    EXPECT_EQ(list->Row2string(0), "alpha\tTRUE\tbeta");
    list->setCellCheck(0, 1, false);
    EXPECT_EQ(list->Row2string(0), "alpha\tFALSE\tbeta");
    list->setCell(0, 2, QString());
    EXPECT_EQ(list->Row2string(0), "alpha\tFALSE\t");
    // A check box with a text of its own keeps it after its state.
    list->setCell(0, 1, QStringLiteral("01:30"));
    list->setCellCheck(0, 1, true);
    EXPECT_EQ(list->Row2string(0), "alpha\tTRUE 01:30\t");

    cellActions.clear();
    // One field for three columns: the missing ones are cleared, to unchecked and to empty, and
    // CellAction is called three times.
    list->string2Row(1, QStringLiteral("one"));
    EXPECT_EQ(list->Cell(1, 0), "one");
    EXPECT_FALSE(list->CellCheck(1, 1));
    EXPECT_EQ(list->Cell(1, 2), "");
    EXPECT_EQ(cellActions.size(), 3);
    EXPECT_EQ(entries(), 0); // string2Row records nothing
    EXPECT_EQ(list->Row2string(9), "");
}

TEST_F(UndoableListboxTest, UserSelectionsAreRecordedAndTheProgramsAreNot)
{
    click(1);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(stack().undoMenuText(), "Undo List Row Select");
    click(1); // already selected: nothing
    EXPECT_EQ(entries(), 1);
    // This entry holds row 1 and row 3, so its undo selects 1 even though the program moved to 2
    // in between.
    click(3);
    list->setListIndex(2); // the program's
    EXPECT_EQ(entries(), 2);

    stack().Undo();
    EXPECT_EQ(list->ListIndex(), 1);
    stack().Undo();
    EXPECT_EQ(list->ListIndex(), 1); // the first selection had none before: -1, nothing changes

    list->UndoChangeEvent = false;
    const int before = entries();
    click(0);
    EXPECT_EQ(entries(), before);
}

TEST_F(UndoableListboxTest, ADoubleClickIsOneEntryAndUndoingItRepeatsTheEarlierOne)
{
    list->setListIndex(0);
    // Makes row 0 the selection the next entry starts from. The click inside the double-click
    // records 0 to 2, then the double-click takes that entry's place and keeps 0 as its old row,
    // so one Undo returns to 0 and calls DoubleClick there.
    list->InitListboxUndo();
    doubleClick(2);
    ASSERT_EQ(entries(), 1);
    EXPECT_EQ(stack().undoMenuText(), "Undo List Selection");
    EXPECT_EQ(doubleClicks, QList<int>({ 2 }));
    stack().Undo();
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_EQ(doubleClicks, QList<int>({ 2, 0 }));
    stack().Redo();
    EXPECT_EQ(list->ListIndex(), 2);
    EXPECT_EQ(doubleClicks, QList<int>({ 2, 0, 2 }));

    // With doubleClickFirst both the row select and the double-click stay.
    list->doubleClickFirst = true;
    const int before = entries();
    doubleClick(3);
    EXPECT_EQ(entries(), before + 2);
}

TEST_F(UndoableListboxTest, ADoubleClickNeverTakesAnotherControlsEntry)
{
    click(1);
    // Another control records after the row select...
    auto other = std::make_shared<ChangeAction>(&window, 0, QVariant());
    stack().MakeUndo2(other, QStringLiteral("Other"), 255);
    // ... and a double-click on the row already selected keeps that entry.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(1, 0));
    // These are the row select, the other control's entry and the double-click. Had the
    // double-click dropped the newest entry, as it does with its own row select, two would be left
    // and the other control's change could not be undone.
    ASSERT_EQ(entries(), 3);
    EXPECT_EQ(stack().actions().at(1), other);
}

TEST_F(UndoableListboxTest, TypingIsUndoneInItsColumnOnTheRowItWasTypedIn)
{
    // The rows stand for their first texts, as the moods list's rows stand for moods.
    list->rowKey = [this](int row) { return list->RowTag(row).toString(); };
    // The tag keeps the first text even when the cell is rewritten, so "gamma" still names the row
    // after its first cell becomes "gamma kept".
    for (int r = 0; r < list->RowCount(); ++r)
        list->setRowTag(r, list->Cell(r, 0));
    typeInto(2, 2, QStringLiteral("changed"));
    ASSERT_EQ(list->Cell(2, 2), "changed");
    EXPECT_EQ(stack().undoMenuText(), "Undo List Typing");
    list->setCell(2, 0, QStringLiteral("gamma kept"));

    // The row moves to the top; undo still finds it.
    list->listModel()->reorder({ 2, 0, 1, 3 });
    cellActions.clear();
    stack().Undo();
    EXPECT_EQ(list->Cell(0, 2), "x");
    EXPECT_EQ(list->Cell(0, 0), "gamma kept"); // only the typed column
    EXPECT_EQ(cellActions, (QList<QPair<int, int>> { { 0, 2 } }));
    stack().Redo();
    EXPECT_EQ(list->Cell(0, 2), "changed");

    // A row that is gone changes nothing.
    list->RemoveRow(0);
    stack().Undo();
    for (int r = 0; r < list->RowCount(); ++r)
        EXPECT_EQ(list->Cell(r, 2), "x");
}

TEST_F(UndoableListboxTest, ACheckBoxClickIsOneEntry)
{
    list->setListIndex(1);
    const QRect cell = list->visualRect(list->listModel()->index(1, 1));
    // The check box takes clicks near the cell's left edge, so this aims 8 pixels in and not at
    // the centre as click() does.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    ASSERT_TRUE(list->CellCheck(1, 1));
    EXPECT_EQ(stack().undoMenuText(), "Undo List Checkbox");
    const int after = entries();
    stack().Undo();
    EXPECT_FALSE(list->CellCheck(1, 1));
    EXPECT_EQ(entries(), after);
    stack().Redo();
    EXPECT_TRUE(list->CellCheck(1, 1));
}

TEST_F(UndoableListboxTest, ReturnIsRecordedOnlyWithUndoKeys)
{
    list->setListIndex(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(entries(), 0);
    QString pressed;
    list->events.KeyDown = [&](const QString& key) {
        pressed = key;
        return true;
    };
    list->UndoKeys = true;
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(stack().undoMenuText(), "Undo List KeyPress");
    // Cleared so that the character 13 seen next can only come from the undo calling KeyDown
    // again, not from the key press above.
    pressed.clear();
    stack().Undo();
    EXPECT_EQ(pressed, QString(QChar(13)));
}

TEST_F(UndoableListboxTest, InsertedAndRemovedRowsComeBack)
{
    list->uInsertRow(1, QStringLiteral("new\tTRUE\tz")); // the program's: not recorded
    EXPECT_EQ(entries(), 0);
    EXPECT_TRUE(list->CellCheck(1, 1));
    // uRemoveRow records because userChanged is set; the insert above ran without it. The undo has
    // to rebuild all three cells of the row, the check included.
    list->userChanged = true;
    list->uRemoveRow(1);
    ASSERT_EQ(entries(), 1);
    EXPECT_EQ(stack().undoMenuText(), "Undo List Delete");
    EXPECT_EQ(list->RowCount(), 4);
    stack().Undo();
    ASSERT_EQ(list->RowCount(), 5);
    EXPECT_EQ(list->Row2string(1), "new\tTRUE\tz");
    stack().Redo();
    EXPECT_EQ(list->RowCount(), 4);
}

} // namespace
