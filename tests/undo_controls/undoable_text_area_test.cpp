/*
 * Types, deletes, pastes and restyles text in an undoable text area and checks that the entries
 * bring back the styles as well as the characters. Styled contents are lists of runs, each with a
 * text and its bold and italic flags, both when filling the area and when reading what an entry
 * removed. Single characters are compared through boldAt and italicAt, since a restored text can
 * look right while its styles are lost.
 */
#include "undo/controls/undoable_text_area.h"
#include "undo_test_window.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

StyleRun run(const QString& text, bool bold = false, bool italic = false)
{
    StyleRun r;
    r.Text = text;
    r.Bold = bold;
    r.Italic = italic;
    return r;
}

class TextAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.records(&area, QStringLiteral("User Name"));
        window.show();
        area.setFocus();
        QApplication::setActiveWindow(&window);
    }
    ChangeAction* entry(int i) const
    {
        return dynamic_cast<ChangeAction*>(window.stack.actions().at(static_cast<size_t>(i)).get());
    }
    size_t count() const { return window.stack.actions().size(); }
    // The area's text and styles, from a program write the history never sees.
    void fill(const StyledText& runs)
    {
        // An empty selection at the start makes this an insertion, so it expects an area without
        // text. The reset then lets the next count start from zero.
        area.setSelection(0, 0);
        area.setSelStyledText(runs);
        window.stack.Reset();
    }
    // Takes positions from 0 while StyledTextAtPos counts from 1: in "say bold", boldAt(4) asks
    // for character 5, the b.
    bool boldAt(int pos) { return area.StyledTextAtPos(pos + 1, 1)->at(0).Bold; }
    bool italicAt(int pos) { return area.StyledTextAtPos(pos + 1, 1)->at(0).Italic; }

    UndoTestWindow window;
    UndoableTextArea area { &window };
};

} // namespace

TEST_F(TextAreaTest, ReturnJoinsTheRunInAMultiLineArea)
{
    QTest::keyClicks(&area, QStringLiteral("ab"));
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClicks(&area, QStringLiteral("cd"));
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->newContents.toString(), QStringLiteral("ab\ncd"));
    window.stack.Undo();
    EXPECT_EQ(area.toPlainText(), QString());
    window.stack.Redo();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("ab\ncd"));

    area.clear();
    window.stack.Reset();
    area.MultiLine = false;
    std::vector<QString> keys;
    area.keyDownHandler = [&](const QString& key) {
        keys.push_back(key);
        return false;
    };
    // With MultiLine off, Return goes to the handler as a carriage return and adds no text, but it
    // still ends the run: "ab" and "cd" become two entries.
    QTest::keyClicks(&area, QStringLiteral("ab"));
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClicks(&area, QStringLiteral("cd"));
    EXPECT_EQ(count(), 2U);
    EXPECT_EQ(area.toPlainText(), QStringLiteral("abcd"));
    EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("\r")), keys.end());
}

TEST_F(TextAreaTest, BackspaceOverABoldWordAndAPlainBlankIsOneStyledDelete)
{
    fill({ run("say "), run("bold", true) });
    area.setSelection(8, 0);
    // Five presses from position 8 remove "bold" and the blank before it, and one entry grows
    // leftwards to position 3. Its old contents keep the two styles as separate runs in text
    // order.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&area, Qt::Key_Backspace);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(entry(0)->pos, 3);
    const auto removed = entry(0)->oldContents.value<StyledText>();
    ASSERT_EQ(removed.size(), 2U);
    EXPECT_EQ(removed[0].Text, QStringLiteral(" "));
    EXPECT_FALSE(removed[0].Bold);
    EXPECT_EQ(removed[1].Text, QStringLiteral("bold"));
    EXPECT_TRUE(removed[1].Bold);

    window.stack.Undo();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("say bold"));
    EXPECT_FALSE(boldAt(3));
    EXPECT_TRUE(boldAt(4));
    EXPECT_TRUE(boldAt(7));
    EXPECT_EQ(area.SelStart(), 3);
    EXPECT_EQ(area.SelLength(), 5);
}

TEST_F(TextAreaTest, TypingOverAnItalicWordAndUndoingPutsItBackItalic)
{
    fill({ run("an "), run("odd", false, true), run(" word") });
    area.setSelection(3, 3);
    // The x replaces the selected "odd" and the y joins the same entry, so one Undo removes both
    // and puts the word back.
    QTest::keyClicks(&area, QStringLiteral("xy"));
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(area.toPlainText(), QStringLiteral("an xy word"));
    window.stack.Undo();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("an odd word"));
    EXPECT_TRUE(italicAt(3));
    EXPECT_FALSE(italicAt(6));
    EXPECT_EQ(area.SelLength(), 3);
}

TEST_F(TextAreaTest, StyleChangesUndoToThePreviousStyles)
{
    fill({ run("ab", false, true), run("cd") });
    // The selection is "bc", an italic b and a plain c. Undo can't apply one style to both; it has
    // to give each character its own back.
    area.setSelection(1, 2);
    area.SelBold(true);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo User Name Style"));
    EXPECT_TRUE(boldAt(1));
    EXPECT_TRUE(boldAt(2));
    window.stack.Undo();
    EXPECT_FALSE(boldAt(1));
    EXPECT_FALSE(boldAt(2));
    EXPECT_TRUE(italicAt(1));
    EXPECT_FALSE(italicAt(2));
    window.stack.Redo();
    EXPECT_TRUE(boldAt(1));
    EXPECT_TRUE(italicAt(1));

    window.stack.Reset();
    // The Reset dropped the history but not the bold on "bc", so undoing this whole replacement
    // must return "abcd" with that bold in it.
    area.SetTextAndStyle({ run("new", true) });
    ASSERT_EQ(count(), 1U);
    window.stack.Undo();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("abcd"));
    EXPECT_TRUE(boldAt(1));
}

TEST_F(TextAreaTest, PasteCutAndTheClickThatKeepsItsRunTrue)
{
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(&area, QStringLiteral("ab"));
    area.EditPaste();
    // The paste went in after "ab", giving "abpasted", and cutting the first two characters leaves
    // "pasted". A cut is recorded under the Delete name.
    area.setSelection(0, 2);
    area.EditCut();
    std::vector<QString> kinds;
    for (const auto& a : window.stack.actions())
        kinds.push_back(a->menuText);
    EXPECT_EQ(kinds, (std::vector<QString> { "User Name Typing", "User Name Paste", "User Name Delete" }));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("pasted"));
    while (window.stack.HasUndo())
        window.stack.Undo();
    EXPECT_EQ(area.toPlainText(), QString());

    QSignalSpy down(&area, &UndoableTextArea::MouseDown);
    QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(down.count(), 1);
}
