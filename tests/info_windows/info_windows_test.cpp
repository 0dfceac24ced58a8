/*
 * Opens the startup, about and update windows and checks their texts, sizes, keys and closing
 * behaviour. Simulated keys and clicks go in, and the results are read from the child controls,
 * the window state and recorded signals. Windows that a test closes and still needs have deletion
 * on close switched off, while one test leaves it on to see the window go. The drag setting and
 * the link opener are shared by the whole program, so they are put back after use.
 */
#include "app/info_windows/about_window.h"
#include "app/info_windows/startup_message_window.h"
#include "app/info_windows/update_windows.h"
#include "controls/drawn/logo_canvas.h"
#include "services/desktop/ui_services.h"
#include "state/window_settings.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

TEST(StartupMessageWindow, OpensCentredWithTheVersionAndTheRequestToWait)
{
    // (1280 - 230) / 2 = 525 and (800 - 200) / 2 = 300.
    EXPECT_EQ(InitMsgWindow::CentredOn(QSize(1280, 800), QSize(230, 200)), QPoint(525, 300));
    InitMsgWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Startup"));
    EXPECT_EQ(window.size(), QSize(230, 200));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // The user can't close this window from its title bar, so the program itself has to take it
    // away.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    window.openAndShow();
    EXPECT_TRUE(window.isVisible());
    // Qt keeps the opacity as a byte, so 0.75 comes back as 191 / 255, about 0.749.
    EXPECT_NEAR(window.windowOpacity(), 0.75, 0.01);
    EXPECT_EQ(window.VersionLabel()->text(), QStringLiteral("Version 4.9.9.6"));
    EXPECT_EQ(window.PleaseWaitText()->text(), QStringLiteral("Please wait while\nGlimWaver takes flight..."));
    // The logo is centred across the window: (230 - 128) / 2 = 51.
    EXPECT_EQ(window.GlimWaverLogoCanvas()->geometry(), QRect(51, 46, 128, 128));
    // The panel is shaded: brighter at the top than at the bottom.
    const QImage shot = window.grab().toImage();
    // Both points lie two pixels in from the left edge, beside the logo, and two pixels from the
    // top and bottom edges.
    EXPECT_GT(QColor(shot.pixel(2, 2)).value(), QColor(shot.pixel(2, 197)).value());
}

TEST(LogoCanvas, FillsTheCanvasWhateverItsSize)
{
    for (const QSize size : { QSize(64, 64), QSize(95, 95), QSize(128, 128) }) {
        LogoCanvas canvas;
        canvas.resize(size);
        const QImage shot = canvas.grab().toImage();
        // The expected picture is stretched without regard to its proportions, as the canvas
        // should be filled to its edges.
        const QImage expected = MoonpoolPicture().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const QPoint at : { QPoint(size.width() / 2, size.height() * 3 / 8), QPoint(size.width() / 2, size.height() - 8) }) {
            const QColor got(shot.pixel(at));
            const QColor want(expected.pixel(at));
            // The two scalings needn't agree pixel for pixel, so only the brightness is compared,
            // with a wide tolerance.
            EXPECT_NEAR(got.value(), want.value(), 40) << size.width();
        }
        // Qt owns the returned interface, so it isn't deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&canvas);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Graphic);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("GlimWaver logo"));
    }
}

class AboutWindowTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each gets its own window.
    AboutWindow* window = new AboutWindow;
    void TearDown() override
    {
        // This delete needs a window that is still alive. A test that closes it has to switch off
        // deletion on close first, or the object would be destroyed twice.
        delete window;
        // The setting is static and would otherwise stay off for later tests if one stopped
        // halfway.
        MainWindowSettings::WindowDrag = true;
    }
};

TEST_F(AboutWindowTest, ShowsTheSameTextsAtEveryShowing)
{
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(window->size(), QSize(285, 475));
    EXPECT_EQ(window->StatAppName()->text(), QStringLiteral("GlimWaver\u2122"));
    EXPECT_EQ(window->StatAppVersion()->text(), QStringLiteral("Version 4.9.9.6"));
    EXPECT_EQ(window->StatAppURL()->text(), QStringLiteral("Quenwood"));
    EXPECT_EQ(window->StatAppCopyright()->text().count(u'\n'), 1);
    const QString credits = window->EditAppCredits()->toPlainText();
    EXPECT_FALSE(credits.contains(u'<')); // the mark-up became styles
    // The six leading spaces must survive the change from mark-up to styles.
    EXPECT_TRUE(credits.contains(QStringLiteral("      FluidSynth")));
    // A second showing must not add the credits again.
    window->Show();
    EXPECT_EQ(window->EditAppCredits()->toPlainText(), credits);
}

TEST_F(AboutWindowTest, EscapeClosesAndOtherKeysDoNot)
{
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Show();
    // The harmless key goes first, while the window is still open to show that it stays.
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AboutWindowTest, MovesByItsBackgroundOnlyWhileWindowDragIsOn)
{
    window->Show();
    const QPoint start = window->pos();
    MainWindowSettings::WindowDrag = false;
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 200));
    // The move is built by hand so that it says the left button is held: no button changed, but
    // the left one is down.
    QMouseEvent still(QEvent::MouseMove, QPointF(40, 230), window->mapToGlobal(QPointF(40, 230)), Qt::NoButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(window, &still);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(40, 230));
    // With dragging off, the press, move and release leave the window where it was.
    EXPECT_EQ(window->pos(), start);

    MainWindowSettings::WindowDrag = true;
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 200));
    QMouseEvent moved(QEvent::MouseMove, QPointF(40, 230), window->mapToGlobal(QPointF(40, 230)), Qt::NoButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(window, &moved);
    // From (10, 200) to (40, 230) the pointer goes 30 right and 30 down, and the window follows by
    // the same amount.
    EXPECT_EQ(window->pos(), start + QPoint(30, 30));
}

TEST_F(AboutWindowTest, SelectAllTakesTheWholeCreditsAndTheLinkOpensTheSite)
{
    window->Show();
    KPEditField* credits = window->EditAppCredits();
    EXPECT_TRUE(credits->EditSelectAll());
    // Only the lengths are compared: selectedText() marks paragraphs with a Unicode separator
    // where toPlainText() has line feeds, so the texts themselves would differ.
    EXPECT_EQ(credits->textCursor().selectedText().size(), credits->toPlainText().size());
    // The selection keeps its colour when the window isn't active.
    EXPECT_EQ(credits->palette().color(QPalette::Inactive, QPalette::Highlight),
        credits->palette().color(QPalette::Active, QPalette::Highlight));

    QUrl opened;
    // The opener catches the address so that no browser starts. It holds a reference to a local
    // variable and therefore has to be removed before the test ends.
    GlobalMethods::setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    QTest::mouseClick(window->StatAppURL(), Qt::LeftButton);
    GlobalMethods::setUrlOpener(nullptr);
    EXPECT_EQ(opened, AboutWindow::WebSite());
    EXPECT_EQ(opened.scheme(), QStringLiteral("https"));
}

TEST(UpdateCheckWindow, ItsButtonIsCancelWhileCheckingAndOkForAResult)
{
    // The window lives on the heap because closing it deletes it; the QPointer turns null at that
    // moment and can still be asked afterwards.
    auto* window = new UpdateCheckWindow;
    QPointer<UpdateCheckWindow> alive(window);
    QSignalSpy pressed(window, &UpdateCheckWindow::buttonPressed);
    // The last argument tells a finished result from a running check, and the button's text,
    // default state and Escape key follow it.
    window->ShowMsg(QStringLiteral("You're up to date!"), QStringLiteral("details"), true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Check for Updates"));
    EXPECT_EQ(window->size(), QSize(440, 150));
    EXPECT_EQ(window->CloseWindowButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(window->CloseWindowButton()->isDefault());
    QTest::keyClick(window, Qt::Key_Escape); // not the cancel button now
    EXPECT_TRUE(window->isVisible());

    window->ShowMsg(QStringLiteral("Checking for updates!"), QStringLiteral("Please wait..."), false);
    EXPECT_EQ(window->summaryMsg()->text(), QStringLiteral("Checking for updates!"));
    EXPECT_EQ(window->CloseWindowButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->CloseWindowButton()->isDefault());
    QTest::keyClick(window, Qt::Key_Escape);
    // Exactly one signal means that the earlier Escape, pressed while the button said OK, sent
    // none. Its argument is true for a cancel.
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_TRUE(pressed.at(0).at(0).toBool());
    EXPECT_FALSE(window->isVisible());
    // A deferred delete waits for the event loop, which doesn't run here, so it is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // closing ends the instance
}

TEST(UpdateWindow, FillsThePromptForEachKindOfCopy)
{
    UpdateWindow window;
    // The window is on the stack, so deletion on close would free memory that was never allocated
    // on the heap.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Nuvolette Update"));
    EXPECT_EQ(window.size(), QSize(565, 425));
    // Null notes bring up the substitute text checked below.
    window.fill(QStringLiteral("5.0"), QStringLiteral("OS X v10.4.11 thru 10.7"), QString(),
        UpdateWindow::Installability::Allowed);
    EXPECT_EQ(window.UpdatePrompt()->text(), QStringLiteral("GlimWaver v5.0 is now available - you have v4.9.9.6"));
    EXPECT_EQ(window.MiscNotes()->text(),
        QStringLiteral("Would you like to download it now (compatible with OS X v10.4.11 thru 10.7) ?"));
    EXPECT_EQ(window.EditNotesViewer()->toPlainText(), QStringLiteral("Version notes not currently available..."));
    EXPECT_TRUE(window.DownloadUpdate()->isEnabled());

    // The same window is filled again, so the disabled button shows that fill() also undoes the
    // state of the call before.
    window.fill(QStringLiteral("5.0"), QStringLiteral("x"), QStringLiteral("<b>New</b> things"),
        UpdateWindow::Installability::PackageManaged);
    EXPECT_FALSE(window.DownloadUpdate()->isEnabled());
    EXPECT_TRUE(window.MiscNotes()->text().contains(QStringLiteral("updates come from the package manager")));
    EXPECT_EQ(window.EditNotesViewer()->toPlainText(), QStringLiteral("<b>New</b> things")); // plain text

    // The last argument names the folder that the message quotes.
    window.fill(QStringLiteral("5.0"), QStringLiteral("x"), QString(), UpdateWindow::Installability::ReadOnlyFolder,
        QStringLiteral("/data/GlimWaver"));
    EXPECT_FALSE(window.DownloadUpdate()->isEnabled());
    EXPECT_TRUE(window.MiscNotes()->text().startsWith(
        QStringLiteral("Problem: The folder '/data/GlimWaver' is currently set to 'read only'. ")));
}

TEST(UpdateWindow, AnswersOnlyThroughItsButtons)
{
    UpdateWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy answered(&window, &UpdateWindow::answered);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    // Escape neither closes the window nor counts as an answer, so the caller has to wait for a
    // button.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(answered.isEmpty());
    QTest::mouseClick(window.SkipVersion(), Qt::LeftButton);
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(answered.at(0).at(0).value<UpdateWindow::Answer>(), UpdateWindow::Answer::Skip);
    EXPECT_FALSE(window.isVisible());
}

TEST(DownLoadWindow, ShowsProgressThenReadyToInstall)
{
    EXPECT_EQ(DownLoadWindow::ProgressText(3000, 950000), QStringLiteral("Downloaded 3 kB of 950 kB"));
    // 499 bytes give 0 whether the number is cut or rounded; what these two lines settle is that a
    // kB is 1000 bytes.
    EXPECT_EQ(DownLoadWindow::ProgressText(499, 950000), QStringLiteral("Downloaded 0 kB of 950 kB"));
    DownLoadWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // A child only counts as visible while its window is shown, so without this line the later
    // check on the hidden bar would prove nothing.
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Download GlimWaver Update"));
    EXPECT_EQ(window.size(), QSize(516, 134));
    window.showDownloading();
    // The button stays off until showReady(), the last of the four stages.
    EXPECT_FALSE(window.ReLaunchButton()->isEnabled());
    window.showProgress(3000, 950000);
    EXPECT_EQ(window.DownloadBytes()->text(), QStringLiteral("Downloaded 3 kB of 950 kB"));
    window.showExtracting();
    EXPECT_EQ(window.DownloadingLabel()->text(), QStringLiteral("Extracting update..."));
    window.showReady();
    EXPECT_EQ(window.DownloadingLabel()->text(), QStringLiteral("Ready to install!"));
    EXPECT_FALSE(window.DownloadProgressBar()->isVisible());
    EXPECT_TRUE(window.ReLaunchButton()->isEnabled());
    QTest::keyClick(&window, Qt::Key_Escape); // no close box, no cancel key
    EXPECT_TRUE(window.isVisible());
}

} // namespace
