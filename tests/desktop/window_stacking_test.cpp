/*
 * Checks the front-to-rear order of the program's windows and the calls that change or read it,
 * together with window attributes such as opacity, shadow, resizing and the modified mark. The
 * fixture's open() gives a window its kind, shows it and brings it to the front, so windows opened
 * one after another are listed newest first. The tests then hide, raise, cycle or close them and
 * compare the registry's order, the front and rear windows and the collected error messages.
 */
#include "services/desktop/desktop_services.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/window_list.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GlobalMethods;

class WindowStackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        DesktopServices::install();
    }
    void TearDown() override
    {
        // The windows hidden by kind are remembered until they are shown again, so that list is
        // emptied while the widgets in it still exist; only then are they destroyed.
        ShowAllHiddenWindows();
        windows.clear();
        ErrorReporter::resetForTests();
    }

    // A shown window of the kind, brought to the front.
    QWidget* open(const QString& title, int frame = DocumentFrame)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        WindowRegistry::setFrame(window.get(), frame);
        window->resize(200, 100);
        window->show();
        MoveWindowToFront(window.get());
        windows.push_back(std::move(window));
        return windows.back().get();
    }

    // The titles of the registered windows from front to rear, hidden ones included.
    QStringList order()
    {
        QStringList titles;
        for (QWidget* w : WindowRegistry::instance().windows())
            titles << w->windowTitle();
        return titles;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    QStringList reported;
};

TEST_F(WindowStackingTest, FloatingAndModalWindowsAreNeverFrontOrRear)
{
    QWidget* a = open("A");
    QWidget* b = open("B");
    QWidget* floating = open("Chimes", FloatingFrame);
    QWidget* modal = open("Error Reporter", MovableModalFrame);
    EXPECT_EQ(order(), QStringList({ "Error Reporter", "Chimes", "B", "A" }));
    EXPECT_EQ(FrontWindow(), b);
    EXPECT_EQ(BackWindow(), a);
    EXPECT_TRUE(IsFrontmost(b));
    EXPECT_FALSE(IsFrontmost(floating));

    // With both documents hidden, the two windows still shown are of kinds that count as neither
    // front nor rear, so there is nothing to cycle and the order must not change.
    a->hide();
    b->hide();
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_EQ(BackWindow(), nullptr);
    CycleWindowsBack();
    CycleWindowsForward();
    EXPECT_EQ(order(), QStringList({ "Error Reporter", "Chimes", "B", "A" }));
    static_cast<void>(modal);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WindowStackingTest, SheetCanBeFrontButNeverRear)
{
    QWidget* doc = open("Main");
    QWidget* sheet = open("Copy Moods to Theme", SheetFrame);
    EXPECT_EQ(FrontWindow(), sheet);
    EXPECT_EQ(BackWindow(), doc);
    // The sheet is now the rearmost of the two, yet the rear window is still the document: sheets
    // are passed over from that end.
    MoveWindowToFront(doc);
    EXPECT_EQ(FrontWindow(), doc);
    EXPECT_EQ(BackWindow(), doc);
}

TEST_F(WindowStackingTest, KindsFollowTheWidgetUnlessFixed)
{
    // Declared before the sheet that is its child: locals are destroyed in reverse order, so the
    // child is gone before its parent would try to delete it.
    QWidget parent;
    QWidget tool(nullptr, Qt::Tool);
    QWidget sheet(&parent, Qt::Dialog);
    sheet.setWindowModality(Qt::WindowModal);
    QWidget modal(nullptr, Qt::Dialog);
    modal.setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(WindowRegistry::frame(&parent), DocumentFrame);
    EXPECT_EQ(WindowRegistry::frame(&tool), FloatingFrame);
    EXPECT_EQ(WindowRegistry::frame(&sheet), SheetFrame);
    EXPECT_EQ(WindowRegistry::frame(&modal), MovableModalFrame);
    WindowRegistry::setFrame(&tool, DocumentFrame);
    EXPECT_EQ(WindowRegistry::frame(&tool), DocumentFrame);
}

TEST_F(WindowStackingTest, ActivationBringsAWindowToTheFront)
{
    QWidget* a = open("A");
    open("B");
    // Sent by hand, so the test does not wait on the platform for an activation; sendEvent
    // delivers it before returning, and the order can be checked at once.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(a, &activate);
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(order(), QStringList({ "A", "B" }));
}

// The window that has the keyboard closes: the keyboard goes back to the
// window beneath it, past a floating window shown in between.
TEST_F(WindowStackingTest, TheKeyboardGoesBackToTheWindowBeneathOneThatCloses)
{
    QWidget* main = open("GlimWaver");
    open("Chimes", FloatingFrame);
    QWidget* prefs = open("Preferences");
    // The window must really have the keyboard before it closes, or its closing would have nothing
    // to hand back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(prefs));
    prefs->close();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
}

TEST_F(WindowStackingTest, CyclingSendsTheFrontBackAndBringsTheRearForward)
{
    // Opened in this order, the windows stand A, B, C from the front. Cycling back sends A behind
    // C, giving B, C, A; cycling forward brings the rear one, A, to the front again.
    open("C");
    open("B");
    open("A");
    CycleWindowsBack();
    EXPECT_EQ(order(), QStringList({ "B", "C", "A" }));
    CycleWindowsForward();
    EXPECT_EQ(order(), QStringList({ "A", "B", "C" }));
}

TEST_F(WindowStackingTest, ShouldWeShowDecidesTheToggle)
{
    QWidget* behind = open("Behind");
    QWidget* front = open("Front");

    // For a hidden window the answer is yes, but showing it is left to the caller: it stays hidden
    // and the front window stays where it is.
    behind->hide();
    EXPECT_TRUE(ShouldWeShow(behind, true));
    EXPECT_FALSE(behind->isVisible());
    EXPECT_EQ(FrontWindow(), front);
    behind->show();
    MoveWindowToFront(front);

    // A visible front window gives false whichever flag is passed. A visible window behind it
    // depends on the flag: with false it stays where it is, with true it is brought forward and
    // the answer is yes.
    EXPECT_FALSE(ShouldWeShow(front, true));
    EXPECT_FALSE(ShouldWeShow(front, false));
    EXPECT_FALSE(ShouldWeShow(behind, false));
    EXPECT_EQ(FrontWindow(), front);
    EXPECT_TRUE(ShouldWeShow(behind, true));
    EXPECT_EQ(FrontWindow(), behind);

    // Minimised: brought forward and shown, even when it is the front window.
    SetWindowCollapsed(behind, true);
    EXPECT_TRUE(GetWindowCollapsed(behind));
    EXPECT_TRUE(ShouldWeShow(behind, false));
    EXPECT_EQ(FrontWindow(), behind);
    SetWindowCollapsed(behind, false);
    EXPECT_FALSE(GetWindowCollapsed(behind));

    // A null window is reported once and answered with false, where other calls tested here throw.
    EXPECT_FALSE(ShouldWeShow(nullptr, true));
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(WindowStackingTest, HideAndShowGiveBackExactlyTheVisibleWindowsOfTheKind)
{
    QWidget* a = open("A");
    QWidget* hidden = open("Hidden");
    hidden->hide();
    QWidget* b = open("B");
    QWidget* mini = open("Mini Controller", FloatingFrame);
    // Opening order alone would leave the floating window in front; this puts B ahead of A, the
    // order that must come back after hiding and showing.
    MoveWindowToFront(b);

    HideWindowsOfType(DocumentFrame);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(mini->isVisible());
    EXPECT_TRUE(anyWindowsSaved());

    ShowAllHiddenWindows();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(anyWindowsSaved());
    EXPECT_EQ(FrontWindow(), b); // the rear one is shown first

    // The list of hidden windows was used up by the first showing, so a window hidden in another
    // way is not brought back by a second.
    a->hide();
    ShowAllHiddenWindows();
    EXPECT_FALSE(a->isVisible());
}

TEST_F(WindowStackingTest, AlphaIsLimitedToHalfAndWhole)
{
    QWidget* w = open("Mini Controller", FloatingFrame);
    const std::pair<double, double> cases[] = { { 0.3, 0.5 }, { 1.7, 1.0 }, { 0.75, 0.75 }, { 0.9, 0.9 } };
    for (const auto& [asked, set] : cases) {
        SetWindowAlpha(w, asked);
        // Qt keeps the opacity as a whole number from 0 to 255, so 0.75 comes back as 191 / 255,
        // about 0.749.
        EXPECT_NEAR(w->windowOpacity(), set, 1.0 / 255) << asked;
    }
}

TEST_F(WindowStackingTest, AttributesShadowResizingAndModifiedMark)
{
    QWidget* w = open("Mood Editor");
    w->setMinimumSize(100, 50);
    SetWindowShadow(w, false);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    // Changing a window's flags hides it in Qt, so the call has to show it again.
    EXPECT_TRUE(w->isVisible());
    SetWindowShadow(w, true);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::NoDropShadowWindowHint));

    // Turning resizing off pins the minimum and maximum to one size; turning it on must bring back
    // the earlier minimum of 100 by 50, not leave the pinned one.
    SetWindowGrowTab(w, false);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    SetWindowGrowTab(w, true);
    EXPECT_EQ(w->minimumSize(), QSize(100, 50));
    EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    SetWindowModified(w, true);
    EXPECT_TRUE(w->isWindowModified());
    SetWindowCollapsed(w, true);
    // A minimised window still counts as visible here, and its listed title carries no modified
    // mark.
    std::vector<WindowListEntry> listed = VisibleWindows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, "Mood Editor");
    EXPECT_TRUE(listed[0].minimized);
    SetWindowModified(w, false);
    EXPECT_FALSE(w->isWindowModified());

    // No Linux meaning: kept, harmless.
    SetWindowPort(w);
    SetHIGrowBoxViewTransparent(w, true);
    EXPECT_EQ(GetContentViewRef(w), 0);
    EXPECT_THROW(SetWindowAlpha(nullptr, 1.0), NilObjectException);
    EXPECT_THROW(MoveWindowToFront(nullptr), NilObjectException);
    EXPECT_THROW(SetWindowPort(nullptr), NilObjectException);
}

// The unsaved-changes mark stays in the title the window system shows
// through every title the window is given after it, and through its window
// being made anew (a flag changed, a reopening), where Qt would warn of a
// marked window whose title has no place for the mark.
TEST_F(WindowStackingTest, AMarkedWindowKeepsItsMarkThroughNewTitlesWithoutAWarning)
{
    // The message handler is a plain function pointer, so the lambda can capture nothing and the
    // list has to be static; it is cleared in case the test runs more than once.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                 const QString& message) {
        // The offscreen platform's notices of what it cannot do aside.
        if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith("This plugin does not support"))
            warnings << message;
    });
    const auto drawnTitle = [](QWidget* w) { return w->windowHandle()->title().toStdString(); };
    QWidget* w = open("Edit / Play: Bells at Evening");
    SetWindowModified(w, true);
    EXPECT_EQ(drawnTitle(w), "Edit / Play: Bells at Evening*");
    w->setWindowTitle("Edit: Frog Chorus / Play: Bells at Evening");
    EXPECT_EQ(drawnTitle(w), "Edit: Frog Chorus / Play: Bells at Evening*");
    // The title is changed while the window is closed, so the mark has to survive both the
    // reopening and the new title.
    w->close();
    w->setWindowTitle("Edit / Play: Frog Chorus");
    w->show();
    SetWindowShadow(w, false); // its window made anew
    EXPECT_EQ(drawnTitle(w), "Edit / Play: Frog Chorus*");
    SetWindowModified(w, false);
    EXPECT_EQ(drawnTitle(w), "Edit / Play: Frog Chorus");
    w->setWindowTitle("Edit / Play: Lighthouse");
    EXPECT_EQ(drawnTitle(w), "Edit / Play: Lighthouse");
    EXPECT_EQ(VisibleWindows().front().title.toStdString(), "Edit / Play: Lighthouse");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Keeps the width at each resize event, so that a widening undone at once can still be seen.
class ResizeRecorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<int> widths;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        widths.push_back(width());
        QWidget::resizeEvent(event);
    }
};

TEST_F(WindowStackingTest, ForceUpdateWidensAndNarrowsByOnePixel)
{
    QWidget* w = open("Volumes");
    auto* control = new ResizeRecorder(w);
    control->resize(40, 20);
    control->show();
    // Showing the control delivers a resize event of its own, which must not be counted.
    control->widths.clear();
    forceUpdate(control, 0);
    EXPECT_EQ(control->widths, std::vector<int>({ 41, 40 }));
    forceUpdate(w, 10);
    EXPECT_EQ(w->width(), 200);
    QObject notAWidget;
    // An object that is not a widget is let pass without an exception; a null one is not.
    forceUpdate(&notAWidget, 0);
    EXPECT_THROW(forceUpdate(nullptr, 0), NilObjectException);
}

} // namespace
