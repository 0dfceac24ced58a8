/*
 * Opens the modal save prompt and checks its layout, the answer each gesture gives, and the form
 * it takes once the main window has closed. PromptToSave blocks in its own event loop, so a
 * gesture is queued beforehand and runs from inside that loop. The answers are 1 for saving, -1
 * for discarding and 0 for cancelling. Quitting::GWwindowClosed is global: a test sets it before
 * building the prompt, and the fixture clears it afterwards.
 */
#include "undo/widgets/save_prompt.h"

#include "services/globals.h"
#include "services/quitting.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the prompt modally and does `act` once the dialog is up.
int answerPrompt(SavePrompt& prompt, const std::function<void()>& act)
{
    // Queued before PromptToSave blocks, so it fires from the dialog's own loop. The captured
    // references stay valid because this function does not return until the dialog has ended.
    QTimer::singleShot(0, &prompt, [&] {
        act();
        // A gesture that answered nothing leaves the dialog up: close it the
        // way a window manager would, which must not hang the test.
        if (prompt.isVisible())
            QTimer::singleShot(0, &prompt, [&] { prompt.done(QDialog::Rejected); });
    });
    return prompt.PromptToSave();
}

class SavePromptTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so the flag cannot leak into the next test.
    void TearDown() override { Quitting::GWwindowClosed = false; }
};

TEST_F(SavePromptTest, FormTextsAndPlaces)
{
    SavePrompt prompt;
    EXPECT_EQ(prompt.size(), QSize(450, 130));
    EXPECT_EQ(prompt.promptLabel()->text(), "Do you want to save changes to this window before closing?");
    EXPECT_EQ(prompt.warningLabel()->text(), "If you don't save, your changes will be lost.");
    EXPECT_EQ(prompt.promptLabel()->geometry(), QRect(100, 14, 330, 32));
    EXPECT_EQ(prompt.warningLabel()->geometry(), QRect(100, 56, 330, 16));
    EXPECT_EQ(prompt.appIcon()->geometry(), QRect(20, 14, 64, 64));
    struct Button {
        QPushButton* button;
        QString text;
        QRect place;
    };
    // The button row ends where the labels do: Save spans 350 to 430, and the labels span 100 to
    // 430.
    const Button buttons[] {
        { prompt.discardButton(), "Don't Save", QRect(100, 90, 110, 20) },
        { prompt.cancelButton(), "Cancel", QRect(250, 90, 80, 20) },
        { prompt.saveButton(), "Save", QRect(350, 90, 80, 20) },
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), b.text);
        EXPECT_EQ(b.button->geometry(), b.place);
    }
    EXPECT_TRUE(prompt.saveButton()->isDefault());
    // The answer is kCancel before the dialog is even shown, so a dialog that ends without a
    // gesture reads as a cancel.
    EXPECT_EQ(prompt.answer(), SavePrompt::kCancel);
}

TEST_F(SavePromptTest, ButtonsAndKeysAnswer)
{
    struct Case {
        const char* name;
        std::function<void(SavePrompt&)> gesture;
        int answer;
    };
    const Case cases[] {
        { "Save", [](SavePrompt& p) { QTest::mouseClick(p.saveButton(), Qt::LeftButton); }, 1 },
        { "Don't Save", [](SavePrompt& p) { QTest::mouseClick(p.discardButton(), Qt::LeftButton); }, -1 },
        { "Cancel", [](SavePrompt& p) { QTest::mouseClick(p.cancelButton(), Qt::LeftButton); }, 0 },
        { "Ctrl+S", [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier); }, 1 },
        { "Ctrl+D", [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_D, Qt::ControlModifier); }, -1 },
        { "Ctrl+C", [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_C, Qt::ControlModifier); }, 0 },
        { "Return", [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_Return); }, 1 },
        { "Return with the focus on Don't Save",
            [](SavePrompt& p) {
                // The focused button receives the key, yet the expected answer is 1: Return means
                // Save wherever the focus is.
                p.discardButton()->setFocus();
                QTest::keyClick(p.discardButton(), Qt::Key_Return);
            },
            1 },
        { "Escape", [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_Escape); }, 0 },
        // Exact codes against the lower-cased captions: Shift matches nothing,
        // and a letter without Ctrl does nothing; the dialog then closes
        // without a button press and answers 0.
        { "Ctrl+Shift+S",
            [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
            0 },
        { "S alone", [](SavePrompt& p) { QTest::keyClick(&p, Qt::Key_S); }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompt for each case, so an earlier answer cannot stand in for a missing one.
        SavePrompt prompt;
        const int answer = answerPrompt(prompt, [&] { c.gesture(prompt); });
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(prompt.isVisible());
    }
}

TEST_F(SavePromptTest, NoCancelOnceTheMainWindowHasClosed)
{
    Quitting::GWwindowClosed = true;
    {
        SavePrompt prompt;
        const int answer = answerPrompt(prompt, [&] {
            EXPECT_FALSE(prompt.cancelButton()->isVisible());
            EXPECT_FALSE(prompt.cancelButton()->isEnabled());
            // Don't Save moves right into the gap: it now ends at 220 + 110 = 330, where Cancel
            // ended before (250 + 80).
            EXPECT_EQ(prompt.discardButton()->geometry(), QRect(220, 90, 110, 20));
            // Neither Escape nor Ctrl+C can call the quit off now.
            QTest::keyClick(&prompt, Qt::Key_Escape);
            QTest::keyClick(&prompt, Qt::Key_C, Qt::ControlModifier);
            // Has to be checked inside the gesture, because the dialog is down again once
            // answerPrompt returns.
            EXPECT_TRUE(prompt.isVisible());
            QTest::keyClick(&prompt, Qt::Key_Return);
        });
        EXPECT_EQ(answer, 1);
    }
    // The flag is still set here, so this covers Ctrl+D in the form without Cancel.
    SavePrompt second;
    EXPECT_EQ(answerPrompt(second, [&] { QTest::keyClick(&second, Qt::Key_D, Qt::ControlModifier); }), -1);
}

} // namespace
