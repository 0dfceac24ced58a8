/*
 * Puts an undoable text field through typing, deleting, pasting, input methods and style changes
 * and checks how key strokes are gathered into entries. Neighbouring strokes of one kind join a
 * run, and a run is one entry with a position, the text removed and the text added. Another kind
 * of edit, Return, a moved caret or a lost focus ends the run. Program writes through setText make
 * no entry, so tests use them to lay out a starting text.
 */
#include "undo/controls/undoable_text_field.h"
#include "undo_test_window.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.records(&field, QStringLiteral("Name"));
        window.show();
        field.setFocus();
        QApplication::setActiveWindow(&window);
    }

    // The cast gives null for an entry that is not a ChangeAction, and at() throws past the end,
    // so tests assert the count first.
    ChangeAction* entry(int i) const
    {
        return dynamic_cast<ChangeAction*>(window.stack.actions().at(static_cast<size_t>(i)).get());
    }
    size_t count() const { return window.stack.actions().size(); }
    QString kinds() const
    {
        QStringList all;
        for (const auto& a : window.stack.actions())
            all << a->menuText;
        return all.join(u'|');
    }

    // The field is declared after the window so that it is destroyed first. It is a member and not
    // a heap object, so it must leave its parent before the parent deletes its children.
    UndoTestWindow window;
    UndoableTextField field { &window };
};

} // namespace

TEST_F(TextFieldTest, TypingIsOneRunAndUndoRedoRestore)
{
    QTest::keyClicks(&field, QStringLiteral("abc"));
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->newContents.toString(), QStringLiteral("abc"));
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo Name Typing"));

    window.stack.Undo();
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(window.stack.redoMenuText(), QStringLiteral("Redo Name Typing"));
    window.stack.Redo();
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(count(), 1U);
}

TEST_F(TextFieldTest, TypingOverASelectionKeepsTheReplacedWord)
{
    field.setText(QStringLiteral("an old word"));
    field.setSelection(3, 3);
    // The x replaces "old" and starts the entry; y and z only extend its new text, so the replaced
    // word stays in the old contents.
    QTest::keyClicks(&field, QStringLiteral("xyz"));
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->oldContents.toString(), QStringLiteral("old"));
    EXPECT_EQ(entry(0)->newContents.toString(), QStringLiteral("xyz"));
    window.stack.Undo();
    EXPECT_EQ(field.text(), QStringLiteral("an old word"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("old"));
}

TEST_F(TextFieldTest, DeletionRuns)
{
    field.setText(QStringLiteral("hello"));
    field.setCursorPosition(5);
    // Backspace meets the letters from the right, o, l, l, yet the entry keeps them in text order:
    // each goes in front, and the position moves down to 2.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&field, Qt::Key_Backspace);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->pos, 2);
    EXPECT_EQ(entry(0)->oldContents.toString(), QStringLiteral("llo"));
    EXPECT_EQ(entry(0)->menuText, QStringLiteral("Name Delete"));
    window.stack.Undo();
    EXPECT_EQ(field.text(), QStringLiteral("hello"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("llo"));
    EXPECT_EQ(field.selectionStart(), 2);

    window.stack.Reset();
    field.setText(QStringLiteral("hello"));
    field.setCursorPosition(1);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&field, Qt::Key_Delete);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->pos, 1);
    EXPECT_EQ(entry(0)->oldContents.toString(), QStringLiteral("ell"));

    // Nothing to remove: nothing recorded.
    window.stack.Reset();
    field.setCursorPosition(0);
    QTest::keyClick(&field, Qt::Key_Backspace);
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(count(), 0U);
}

TEST_F(TextFieldTest, RunBoundaries)
{
    QTest::keyClicks(&field, QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("c"));
    EXPECT_EQ(kinds(), QStringLiteral("Name Typing|Name Delete|Name Typing"));
    EXPECT_EQ(field.text(), QStringLiteral("ac"));

    window.stack.Reset();
    field.clear();
    std::vector<QString> keys;
    field.keyDownHandler = [&](const QString& key) {
        keys.push_back(key);
        return false;
    };
    QTest::keyClicks(&field, QStringLiteral("ab"));
    // Return adds nothing to the field, but it is passed to the handler as a carriage return and
    // ends the run, so the two pairs of letters are two entries.
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClicks(&field, QStringLiteral("cd"));
    EXPECT_EQ(count(), 2U);
    EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("\r")), keys.end());

    // A mouse or arrow move of the caret ends the run: undoing never makes
    // text that was never there.
    window.stack.Reset();
    field.setText(QStringLiteral("0123456789"));
    field.setCursorPosition(10);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(3, field.height() / 2));
    // Where the click puts the caret depends on the font, so it is set exactly here. The two
    // strokes remove the 9 and the 2; joined in one entry, they would come back next to each
    // other.
    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(count(), 2U);
    window.stack.Undo();
    window.stack.Undo();
    EXPECT_EQ(field.text(), QStringLiteral("0123456789"));
}

TEST_F(TextFieldTest, ConsumedKeysTabsAndCommandKeys)
{
    // Returning true takes the key away from the field, so the x never enters the text and the b
    // still joins the run that the a began.
    field.keyDownHandler = [](const QString& key) { return key == QStringLiteral("x"); };
    QTest::keyClicks(&field, QStringLiteral("ax"));
    QTest::keyClicks(&field, QStringLiteral("b"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_EQ(count(), 1U) << "a consumed key neither records nor ends the run";

    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    field.setFocus();
    field.AcceptTabs = true;
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(field.text(), QStringLiteral("ab\t"));
    EXPECT_EQ(count(), 2U); // the focus loss ended the run
}

TEST_F(TextFieldTest, EditCommandsAndQtsOwnUndoIsOff)
{
    QApplication::clipboard()->clear();
    field.EditPaste();
    EXPECT_EQ(count(), 0U);

    QTest::keyClicks(&field, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    // The shortcut has to be recorded just as a call to EditPaste is. The paste is an entry of its
    // own between two typing runs, so the c after it begins a new one.
    QTest::keySequence(&field, QKeySequence::Paste);
    QTest::keyClicks(&field, QStringLiteral("c"));
    EXPECT_EQ(kinds(), QStringLiteral("Name Typing|Name Paste|Name Typing"));
    EXPECT_EQ(field.text(), QStringLiteral("abXYc"));

    field.setSelection(0, 2);
    field.EditCut();
    EXPECT_EQ(field.text(), QStringLiteral("XYc"));
    EXPECT_EQ(window.stack.actions().back()->menuText, QStringLiteral("Name Delete"));

    // Ctrl+Z is not Qt's: the text stays as it is until the window undoes.
    QTest::keySequence(&field, QKeySequence::Undo);
    EXPECT_EQ(field.text(), QStringLiteral("XYc"));
    // Undone newest first, the text goes from "XYc" to "abXYc", "abXY", "ab" and then to nothing.
    while (window.stack.HasUndo())
        window.stack.Undo();
    EXPECT_EQ(field.text(), QString());
}

TEST_F(TextFieldTest, ModifiedComesBeforeTextChangeAndProgramChangesAreNotRecorded)
{
    std::vector<QString> order;
    QObject::connect(&field, &UndoableTextField::Modified, &field, [&] { order.push_back("Modified"); });
    QObject::connect(&field, &UndoableTextField::TextChange, &field,
        [&] { order.push_back(field.userChanged ? "user" : "program"); });
    QTest::keyClicks(&field, QStringLiteral("a"));
    field.setText(QStringLiteral("set by the program"));
    EXPECT_EQ(order, (std::vector<QString> { "Modified", "user", "program" }));
    EXPECT_EQ(count(), 1U);
}

TEST_F(TextFieldTest, InputMethodTextJoinsTheRun)
{
    QTest::keyClicks(&field, QStringLiteral("ab"));
    // Text still being composed isn't part of the field's contents and makes no entry. The commit
    // adds its character, and to the run already open.
    QInputMethodEvent preedit(QStringLiteral("e"), {});
    QApplication::sendEvent(&field, &preedit);
    EXPECT_EQ(count(), 1U);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(&field, &commit);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->newContents.toString(), QStringLiteral("ab\u00e9"));
    window.stack.Undo();
    EXPECT_EQ(field.text(), QString());
}

TEST_F(TextFieldTest, PasswordsAreNeverHeld)
{
    // The typing is accepted as usual, but in this echo mode no entry is made, so the history
    // doesn't hold the text.
    field.setEchoMode(QLineEdit::Password);
    QTest::keyClicks(&field, QStringLiteral("secret"));
    EXPECT_EQ(field.text(), QStringLiteral("secret"));
    EXPECT_EQ(count(), 0U);
}

TEST_F(TextFieldTest, ADestroyedFieldLeavesTheHistorySafe)
{
    auto* other = new UndoableTextField(&window);
    window.records(other, QStringLiteral("Other"));
    other->show();
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("gone"));
    ASSERT_EQ(count(), 1U);
    // Deleting the field also takes it off the window's child list, so the window won't delete it
    // again. An entry it made can outlive it.
    delete other;
    window.stack.Undo(); // the sender is gone: nothing replays, nothing crashes
    window.stack.Redo();
    SUCCEED();
}

TEST_F(TextFieldTest, StyleChangesUndoToThePreviousStyle)
{
    field.setText(QStringLiteral("name"));
    // Read from the field because the default weight depends on the platform; the test flips it
    // whichever it is.
    const bool wasBold = field.font().bold();
    field.SelBold(!wasBold);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo Name Style"));
    window.stack.Undo();
    EXPECT_EQ(field.font().bold(), wasBold);
    window.stack.Redo();
    EXPECT_EQ(field.font().bold(), !wasBold);
    EXPECT_EQ(field.text(), QStringLiteral("name"));

    field.SelTextColor(QColor(200, 0, 0));
    window.stack.Undo();
    EXPECT_NE(field.palette().color(QPalette::Text), QColor(200, 0, 0));
}
