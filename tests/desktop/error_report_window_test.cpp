/*
 * Tests the error report window, first built directly for its layout, menus, copying and buttons,
 * then through ErrorReporter::DispErrorMsg. That call blocks while the window is up, so a timer
 * started beforehand finds the window, looks at it and presses Quit. ErrorReporter keeps its hooks
 * and flags in static state, which the fixture resets around each test.
 */
#include "services/desktop/error_msg_window.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"
#include "services/state_report.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A complete account with made-up values. One test blanks the password to get a window that can't
// send; no test presses SendAndQuit with the account unchanged.
ErrorReporter::ReportAccount someAccount()
{
    return { QStringLiteral("mail.example.org"), 587, QStringLiteral("reporter@example.org"),
        QStringLiteral("not-a-real-one"), QStringLiteral("reporter@example.org"),
        QStringLiteral("support@example.org"), {} };
}

// Runs check on the modal window once it is up, then leaves it with Quit.
void whenReportWindowShows(const std::function<void(errorMsgWindow&)>& check)
{
    auto* poll = new QTimer(qApp);
    // Shared because the lambda goes on using it after this function has returned.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, started, check] {
        if (auto* window = dynamic_cast<errorMsgWindow*>(QApplication::activeModalWidget())) {
            check(*window);
            // Closing the window ends its modal loop, so the call under test returns to the test
            // body.
            window->QuitOnly->click();
            // The timer is still emitting its signal here, so it is deleted later from the event
            // loop and not on the spot.
            poll->deleteLater();
        } else if (started->elapsed() > 5000) {
            ADD_FAILURE() << "the report window never showed";
            // Some other modal window may be up; unless it is closed, the test would stay blocked
            // in it.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

class ErrorReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // State left by an earlier test, such as the QuitOnError flag set on the fatal path, must
        // not reach this one.
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::resetGWstateSources();
        ErrorReporter::setPrepareClose(nullptr);
    }
    void TearDown() override
    {
        // Hooks set by a test capture its local variables by reference, so they must not be called
        // once its body has ended.
        ErrorReporter::resetForTests();
        ErrorReporter::setPrepareClose(nullptr);
    }
};

TEST_F(ErrorReportWindowTest, OpensReadyWithTheFocusInTheComments)
{
    errorMsgWindow window(someAccount(), {});
    window.show();
    // Focus and visibility count only for a window that is really up: in a hidden window, the
    // progress bar would report itself invisible in any case.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.windowTitle(), QStringLiteral("GlimWaver Error Reporter"));
    EXPECT_EQ(window.SendStatus->text(), QStringLiteral("Ready"));
    EXPECT_EQ(window.focusWidget(), window.CommentsField);
    EXPECT_TRUE(window.ErrorField->isReadOnly());
    EXPECT_FALSE(window.SendProgressBar->isVisible());
    // A doubled ampersand is shown as a single one; a lone one would mark a shortcut key.
    EXPECT_EQ(window.SendAndQuit->text(), QStringLiteral("Send Report && Quit"));
    EXPECT_TRUE(window.SendAndQuit->isDefault());
    // Without a close button in the title bar, the window offers its two buttons as the ways out.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.CommentsField->size(), QSize(580, 135));
    EXPECT_GE(window.minimumHeight(), 450);
    EXPECT_EQ(window.minimumWidth(), 600);

    QStringList menus;
    for (QAction* menu : window.ErrorMenu->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList { "&File", "&Edit" }));
    EXPECT_TRUE(window.EditCopy->isEnabled());
    // Copy is the one Edit command that works here; the others are listed but disabled.
    for (QAction* other : { window.EditCut, window.EditPaste, window.EditClear, window.EditSelectAll })
        EXPECT_FALSE(other->isEnabled()) << other->text().toStdString();
}

TEST_F(ErrorReportWindowTest, ExtraHeightGoesToTheComments)
{
    errorMsgWindow window(someAccount(), {});
    window.show();
    const QSize start = window.size();
    // All 80 extra pixels of height go to the comments, 135 + 80 = 215, while the error text keeps
    // its 145. Both areas grow by 100 in width, 580 to 680, and the rows below the comments only
    // move down.
    window.resize(start + QSize(100, 80));
    // Lets pending layout events run before the positions are read.
    QCoreApplication::processEvents();

    EXPECT_EQ(window.CommentsField->geometry(), QRect(10, 235, 680, 215));
    EXPECT_EQ(window.ErrorField->geometry(), QRect(10, 30, 680, 145));
    EXPECT_EQ(window.PleaseSendLabel->geometry(), QRect(10, 455, 680, 20));
    EXPECT_EQ(window.SendStatus->geometry(), QRect(10, 485, 180, 35));
    EXPECT_EQ(window.SendProgressBar->geometry(), QRect(200, 490, 150, 20));
    EXPECT_EQ(window.SendAndQuit->geometry(), QRect(460, 490, 150, 20));
    EXPECT_EQ(window.QuitOnly->geometry(), QRect(625, 490, 55, 20));

    // Below the minimum size, so the window stops at the minimum and the comments return to their
    // starting 580 × 135.
    window.resize(200, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.CommentsField->size(), QSize(580, 135)) << "never smaller than 600 × 450";
}

TEST_F(ErrorReportWindowTest, QuitClosesWithoutSending)
{
    errorMsgWindow window(someAccount(), {});
    window.show();
    window.CommentsField->setPlainText(QStringLiteral("typed, but not to be sent"));
    // click() runs its slots before it returns, so the checks can follow at once.
    window.QuitOnly->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.SendStatus->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(ErrorReporter::theFromAddress.isEmpty()) << "no message was made";
}

TEST_F(ErrorReportWindowTest, CopyTakesTheSelectionOfTheFocusedArea)
{
    errorMsgWindow window(someAccount(), {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.ErrorField->setPlainText(QStringLiteral("\"We went Out-of-Bounds\" in:"));
    window.CommentsField->setPlainText(QStringLiteral("my comment"));

    // The focus decides which area Copy reads; selecting text does not move it.
    window.ErrorField->setFocus();
    window.ErrorField->selectAll();
    window.EditCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"We went Out-of-Bounds\" in:"));

    window.CommentsField->setFocus();
    window.CommentsField->selectAll();
    window.QuitOnly->setFocus(); // the menu copies from the area that last had the focus
    window.EditCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("my comment"));
}

TEST_F(ErrorReportWindowTest, WithoutAnAccountTheReportIsCopiedInstead)
{
    // One empty field is enough to make the account unusable for sending.
    ErrorReporter::ReportAccount incomplete = someAccount();
    incomplete.password.clear();
    errorMsgWindow window(incomplete, {});
    window.show();
    EXPECT_FALSE(window.canSend());
    EXPECT_EQ(window.SendStatus->text(), QStringLiteral("No report account is set up: the report can't be e-mailed"));
    EXPECT_EQ(window.SendAndQuit->text(), QStringLiteral("Copy Report && Quit"));
    // Both longer texts fit their boxes: nothing is cut off at an edge.
    for (const QLabel* label : { window.SendStatus, window.PleaseSendLabel }) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Wraps the text at the label's width with practically unlimited height, which gives the
        // height it needs. The width check catches a single word too long for a line, since
        // wrapping does not break words.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.height(), label->height());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_TRUE(label->wordWrap());
    }

    window.ErrorField->setPlainText(QStringLiteral("crash text"));
    window.CommentsField->setPlainText(QStringLiteral("what I did"));
    // Without a usable account this button puts the report on the clipboard and then closes the
    // window.
    window.SendAndQuit->click();
    EXPECT_FALSE(window.isVisible());
    // Only the start is compared, since the rest of the state text follows after it.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("Comments:\nwhat I did\n\nError Message:\ncrash text\nGlimWaver State:\nNot Zoomed")));
}

TEST_F(ErrorReportWindowTest, FailureInAnEventHandlerReachesTheHandler)
{
    QStringList messages;
    // Takes the message in place of the report window, so nothing blocks.
    ErrorReporter::setPresenter([&](const QString&, const QString& message) { messages << message; });
    struct Throwing : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw OutOfBoundsException();
            return QObject::event(e);
        }
    } target;
    QEvent event(QEvent::User);
    // The exception has to be caught while the application delivers the event, as Qt does not
    // support exceptions passing through its event loop. sendEvent then returns false and the
    // presenter receives the exception's text.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(messages, QStringList { "We went Out-of-Bounds" });
}

// A window with unsaved changes that asks before closing unless told not to,
// as the undo-aware windows do.
class PromptingWindow : public QWidget {
public:
    // Set by the prepare-close hook of the fatal path test just before the windows are closed.
    bool skipPrompt = false;
    int prompts = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!skipPrompt) {
            // Ignoring the event keeps the window open, so a count above 0 means a close was
            // attempted without skipPrompt. With skipPrompt set, the event stays accepted and the
            // window closes.
            ++prompts;
            event->ignore();
        }
    }
};

// Hides instead of closing while the program is not quitting, as the main window does.
class HidingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        hide();
    }
};

TEST_F(ErrorReportWindowTest, FatalPathShowsTheReportAndClosesEveryWindow)
{
    ErrorReporter::installDesktopErrorReporting();
    QList<int> quits;
    // Records the exit status in place of quitting, so the test can go on to its checks.
    ErrorReporter::setQuitHandler([&](int status) { quits << status; });
    // The start lies 61 seconds before the end, which the report shows as 00:01:01.
    ErrorReporter::setCrashFactsSource([](const QDateTime& ended) {
        return ErrorReporter::CrashFacts { ended.addSecs(-61), ended, QStringLiteral("Linux"),
            QStringLiteral("Intel"), QStringLiteral("2.400 GHz"), QStringLiteral("Kernel: test\n") };
    });
    // The cast gives null for the main and report windows, which are left as they are. The editors
    // would otherwise refuse to close and count a prompt.
    ErrorReporter::setPrepareClose([](QWidget* w) {
        if (auto* undo = dynamic_cast<PromptingWindow*>(w))
            undo->skipPrompt = true;
    });

    HidingWindow main;
    main.setWindowTitle(QStringLiteral("GlimWaver"));
    main.setGeometry(140, 90, 300, 200);
    main.show();
    GlobalMethods::MoveWindowToFront(&main);
    std::unique_ptr<PromptingWindow> editors[3];
    for (auto& editor : editors) {
        editor = std::make_unique<PromptingWindow>();
        editor->show();
    }
    // The editors opened last, so the main window is brought to the front again; the report must
    // open at its position and not at an editor's.
    main.raise();
    GlobalMethods::MoveWindowToFront(&main);

    QString shown;
    QPoint placed;
    // Text and position are copied out here, because the window can no longer be examined once
    // DispErrorMsg has returned.
    whenReportWindowShows([&](errorMsgWindow& window) {
        shown = window.ErrorField->toPlainText();
        placed = window.pos();
    });
    // The place comes first and the message second, but the report prints them the other way
    // round: the quoted message, then "in:" and the place.
    ErrorReporter::DispErrorMsg(QStringLiteral("GetPrefs"), QStringLiteral("read an invalid Prefs File Version of 3"));

    EXPECT_TRUE(shown.contains(QStringLiteral("and ran for 00:01:01 (OSversion: Linux Intel @2.400 GHz) and found")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\n\n\"read an invalid Prefs File Version of 3\" in:\nGetPrefs\n\n")))
        << shown.toStdString();
    EXPECT_EQ(placed, main.pos()) << "placed at the front window";
    for (auto& editor : editors) {
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->prompts, 0);
    }
    EXPECT_FALSE(main.isVisible()) << "the main window hides; it goes when the program quits";
    // Exactly one quit request, with the fatal status.
    EXPECT_EQ(quits, QList<int> { ErrorReporter::FatalExitStatus });
    EXPECT_TRUE(ErrorReporter::QuitOnError());
}

} // namespace
