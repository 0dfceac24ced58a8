/*
 * Checks small hand-drawn controls through their public calls, simulated mouse and key events,
 * grabbed images and accessibility interfaces. The drawing tests rely on grab() painting at once:
 * pixels and layout figures are read after it, when the control or its owner's slot has drawn. The
 * link tests share a fixture that swaps the URL opener for a recorder. The keyboard focus tests
 * need an active window, because their keys go to whichever widget has the focus at that moment. A
 * press made through an accessibility action is followed by processEvents() before its effect is
 * counted.
 */
#include "controls/widgets/add_remove_buttons.h"
#include "controls/widgets/copy_cursor_timer.h"
#include "controls/widgets/led_display.h"
#include "controls/widgets/progressbar_canvas.h"
#include "controls/widgets/text_canvas.h"
#include "controls/widgets/url_text.h"
#include "services/desktop/ui_services.h"
#include "services/globals.h"
#include "state/win_schemes.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// ---- Progress bar --------------------------------------------------------

struct ModeCase {
    // The word that goes into theMethod and comes first in the expected text.
    const char* method;
    int mode;
    // Shows up in the text of mode 2, even when it is 0; the cases for the other modes pass 0 and
    // expect no number.
    int count;
    QString text;
};

TEST(ProgressbarCanvas, ModeTexts)
{
    const std::vector<ModeCase> cases {
        { "Play", 1, 0, QStringLiteral("Play In Order") },
        { "Show", 0, 0, QStringLiteral("Show Shuffled") },
        { "Play", 2, 4, QStringLiteral("Play 4 \u2713marked") },
        { "Play", 2, 0, QStringLiteral("Play 0 \u2713marked") },
        { "Play", 3, 0, QStringLiteral("Play TimeOfDay") },
    };
    for (const ModeCase& c : cases) {
        // A fresh bar for each case: a mode the bar does not know leaves the old text standing, so
        // a reused bar could pass with the text of the case before.
        ProgressbarCanvas bar;
        bar.theMethod = QString::fromLatin1(c.method);
        bar.DisplayMode(c.mode, c.count);
        EXPECT_EQ(bar.ModeName(), c.text);
    }
    ProgressbarCanvas bar;
    bar.theMethod = QStringLiteral("Play");
    bar.DisplayMode(1, 0);
    bar.DisplayMode(7, 0); // no such mode: the word stays
    EXPECT_EQ(bar.ModeName(), QStringLiteral("Play In Order"));
}

TEST(ProgressbarCanvas, GeometryPadsAndFill)
{
    ProgressbarCanvas bar;
    bar.resize(200, 12);
    EXPECT_EQ(bar.textBottom(), 10);
    bar.setTotalTime(5999);
    // 5999 seconds is 99:59, five characters; 6000 is 100:00, six. The space kept for a time grows
    // with the extra digit, from 32 to 38 pixels.
    EXPECT_EQ(bar.timeStrPad(), 32);
    bar.setTotalTime(6000);
    EXPECT_EQ(bar.timeStrPad(), 38);

    bar.setTotalTime(100);
    // The fill is width * elapsed / total, so 200 * 50 / 100 gives 100, held between 1 and the
    // full width. Nothing elapsed and a negative time both give the 1 pixel minimum.
    EXPECT_EQ(bar.fillWidth(200, 0), 1);
    EXPECT_EQ(bar.fillWidth(200, 50), 100);
    EXPECT_EQ(bar.fillWidth(200, 250), 200); // over the total: full
    EXPECT_EQ(bar.fillWidth(200, -5), 1);
    bar.setTotalTime(0); // a timer on with no total must not divide
    EXPECT_EQ(bar.fillWidth(200, 30), 1);
}

TEST(ProgressbarCanvas, BarColourMovesTowardTheMiddle)
{
    ProgressbarCanvas bar;
    bar.setColor(QColor::fromHsvF(0.3f, 0.9f, 0.3f));
    const QColor c = bar.barColor().toHsv();
    // Saturation comes down by 0.2 (0.9 to 0.7) and value goes up by 0.2 (0.3 to 0.5) while the
    // hue stays. The tolerance covers rounding in the colour conversions.
    EXPECT_NEAR(c.hsvSaturationF(), 0.7, 0.01);
    EXPECT_NEAR(c.valueF(), 0.5, 0.01);
    EXPECT_NEAR(c.hsvHueF(), 0.3, 0.01);
}

TEST(ProgressbarCanvas, OwnerDrawsThroughPaintAndLongModeIsShortened)
{
    ProgressbarCanvas bar;
    bar.resize(120, 12);
    bar.TimerOn = true;
    bar.setTotalTime(100);
    bar.setColor(QColor(200, 30, 30));
    bar.theMethod = QStringLiteral("Show");
    // The painter is valid only during the paint, so the owner draws inside this slot. Naming the
    // bar as the context object ends the connection with the bar.
    QObject::connect(&bar, &ProgressbarCanvas::Paint, &bar, [&](QPainter& g) {
        bar.UpdateProgressbar(g, 50);
        bar.DisplayMode(2, 12345);
    });
    // grab() paints synchronously, so the slot above has run when it returns. At 50 of 100 seconds
    // the 120 pixel bar divides at x 60, which puts the two samples below, x 30 and x 90, on
    // either side. Reading them by widget coordinates assumes a device pixel ratio of 1.
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixel(30, 1), bar.backColor().rgb()); // elapsed part, left half
    EXPECT_EQ(image.pixel(90, 1), bar.barColor().rgb()); // rest of the bar
    // The mode text stays clear of both times: centred in the middle space.
    EXPECT_GE(bar.TextLeft(), bar.timeStrPad() - 1);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(iface, nullptr);
    // Read as the text it draws, no share in percent.
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->valueInterface(), nullptr);
    // The name must hold the whole count, however much the drawn text had to be shortened between
    // the two times.
    EXPECT_TRUE(iface->text(QAccessible::Name).startsWith(QStringLiteral("Show 12345")));
    // The elapsed 50 seconds and the total of 100, which is 1 minute 40.
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("00:50 of 01:40"));
}

// The program's two bars show their play order whole: the mood timer's
// (118 wide) while the timer runs, the picture timer's (68 wide) while it
// does not; the text is drawn smaller rather than cut to "Play...rder".
TEST(ProgressbarCanvas, ThePlayOrderShowsWholeOnTheProgramsBars)
{
    const struct {
        const char* method;
        int width;
        bool timerOn;
        int mode;
    } cases[] = { { "Play", 118, true, 1 }, { "Play", 118, true, 0 }, { "Show", 68, false, 1 },
        { "Show", 68, false, 0 } };
    for (const auto& c : cases) {
        ProgressbarCanvas bar;
        bar.resize(c.width, 12);
        bar.TimerOn = c.timerOn;
        bar.setTotalTime(60);
        bar.theMethod = QString::fromLatin1(c.method);
        QObject::connect(&bar, &ProgressbarCanvas::Paint, &bar, [&](QPainter& g) {
            if (c.timerOn)
                bar.UpdateProgressbar(g, 10);
            bar.DisplayMode(c.mode, 0);
        });
        // The picture is thrown away; the call is needed for the paint, which runs the slot that
        // gives the bar its mode and so settles the text, its size and its left edge.
        bar.grab();
        SCOPED_TRACE(qPrintable(bar.ModeName()));
        EXPECT_EQ(bar.shownMode(), bar.ModeName());
        // With the timer on, the times at the ends take timeStrPad() pixels each, so the text must
        // start after that space. Without it the text may use the whole width. One pixel of slack
        // allows for rounding when the text is centred.
        const int margin = c.timerOn ? bar.timeStrPad() : 0;
        EXPECT_GE(bar.TextLeft(), margin - 1);
    }
}

// ---- Text box and link label -------------------------------------------------

TEST(TextCanvas, LongTextIsShortenedInTheMiddleAndCentred)
{
    TextCanvas box;
    box.resize(80, 20);
    box.setText(QStringLiteral("A heading much too long for its little box"));
    const QString shown = box.shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("...")));
    EXPECT_TRUE(shown.startsWith(u'A'));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("box")));
    // The shortened text has to leave at least 2 of the box's 80 pixels free, measured in the font
    // the box really uses.
    EXPECT_LE(QFontMetrics(box.textFont()).horizontalAdvance(shown), 78);
    // The same box is used again, to show that a text that fits comes out whole after one that had
    // to be cut.
    box.setText(QStringLiteral("Mood List"));
    EXPECT_EQ(box.shownText(), QStringLiteral("Mood List"));
}

TEST(TextCanvas, TextColourFollowsTheFill)
{
    // The box takes its fill from this shared colour table, so the dark entry has to be in place
    // before the box is painted.
    WinSchemes::CurrentColors[2] = QColor(20, 20, 60);
    TextCanvas box;
    box.AutoShade = false;
    box.resize(60, 20);
    box.setText(QStringLiteral("WWWW"));
    const QImage image = box.grab().toImage();
    // The fill's own grey is (20 * 11 + 20 * 16 + 60 * 5) / 32 = 26, far below 120, so one pixel
    // above 120 can only come from lighter text. The scan stops at the first one it finds.
    bool lighter = false;
    for (int x = 0; x < 60 && !lighter; ++x)
        for (int y = 0; y < 20 && !lighter; ++y)
            lighter = qGray(image.pixel(x, y)) > 120;
    EXPECT_TRUE(lighter) << "light text on the dark fill";
}

// Records the addresses that links ask to open, so that no test starts a real browser and each can
// count the requests.
class URLTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Returning true reports the address as opened. The recorder captures this fixture, so it
        // must not stay installed after the fixture is gone.
        GlobalMethods::setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // An empty function takes the recorder out again before the fixture it points to is destroyed.
    void TearDown() override { GlobalMethods::setUrlOpener({}); }
    std::vector<QUrl> opened;
};

TEST_F(URLTextTest, OpensOnReleaseEvenOutsideAndShowsTheAddress)
{
    QWidget window;
    window.resize(300, 100);
    URLText link(&window);
    link.setText(QStringLiteral("Our web site"));
    link.setGeometry(10, 10, 100, 20);
    // The owner supplies the address when Open is raised, not beforehand. The tooltip is checked
    // before any click and already has it, so Open must have been raised by the time the window is
    // shown.
    QObject::connect(&link, &URLText::Open, &link, [&] { link.theURL = QStringLiteral("https://example.org/"); });
    window.show();
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.org/"));

    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(5, 5));
    // The position is in the link's own coordinates, well beyond its 100 by 20 area. A press that
    // began on the link still opens it, once.
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(250, 80));
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/")));
}

// The link is heard as a link, and a screen reader's press opens it as a
// click does (and as Space does, the press the keyboard's shortcuts leave to
// a focused control that offers one).
TEST_F(URLTextTest, AScreenReadersPressOpensTheAddressAsSpaceDoes)
{
    QWidget window;
    URLText link(&window);
    link.setText(QStringLiteral("Our web site"));
    link.theURL = QStringLiteral("https://example.org/");
    window.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&link);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Lets a press that was put in the event queue arrive before the requests are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(opened.size(), 1U);
    // The key event is sent straight to the link, so this step does not depend on the window being
    // active. The second request adds to the first one.
    QTest::keyClick(&link, Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2U);
}

TEST_F(URLTextTest, OpensOnlyWebAddresses)
{
    const std::vector<std::pair<QString, bool>> cases {
        { QStringLiteral("https://example.org/page"), true },
        { QStringLiteral("http://example.org"), true },
        { QStringLiteral("file:///etc/passwd"), false },
        { QStringLiteral("javascript:alert(1)"), false },
        { QStringLiteral("smb://host/share"), false },
        { QStringLiteral(""), false },
        { QStringLiteral("https://"), false },
        { QStringLiteral("https://exa mple.org"), false },
    };
    for (const auto& [address, ok] : cases) {
        URLText link;
        link.theURL = address;
        link.show();
        // Cleared after show() and just before the click, so the count belongs to this click and
        // this address alone.
        opened.clear();
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(opened.size(), ok ? 1U : 0U) << address.toStdString();
    }
}

// ---- Copy-cursor timer --------------------------------------------------------

TEST(CopyCursorTimer, CopySetsOnceAndStandardStops)
{
    std::vector<int> set;
    // The function given here stands in for setting the real cursor and records 1 for copy and 0
    // for standard. The second argument chooses the period: true gives 50, false gives 100.
    CopyCursorTimer timer([&](int n) { set.push_back(n); }, true);
    EXPECT_EQ(timer.period(), 50);
    EXPECT_FALSE(timer.isRepeating());
    // Copy() may be called over and over during a drag. The first call sets the cursor and starts
    // the repeating; the other four find it running and set nothing.
    for (int i = 0; i < 5; ++i)
        timer.Copy();
    EXPECT_EQ(set, std::vector<int> { 1 });
    EXPECT_TRUE(timer.isRepeating());
    EXPECT_EQ(timer.period(), 50);
    // Called by hand so the test need not wait for the period to pass. Each tick sets the copy
    // cursor again, hence the second 1.
    timer.tick();
    EXPECT_EQ(set, (std::vector<int> { 1, 1 }));
    timer.Standard();
    EXPECT_FALSE(timer.isRepeating());
    EXPECT_EQ(set.back(), 0);

    CopyCursorTimer slow([&](int) { }, false);
    EXPECT_EQ(slow.period(), 100);
}

TEST(CopyCursorTimer, RealCursorComesBackAfterStandard)
{
    // Without a function of its own the timer works on the application's override cursor, which is
    // shared by the whole process.
    CopyCursorTimer timer;
    timer.Copy();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    timer.Standard();
    // Qt keeps override cursors on a stack, so a null here shows that Standard() took off
    // everything Copy() had put on.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- Add/remove pair -----------------------------------------------------------

TEST(AddRemoveButtons, HalvesAndPresses)
{
    AddRemoveButtons pair;
    EXPECT_EQ(pair.size(), QSize(45, 22));
    using H = AddRemoveButtons::Half;
    // Of the 45 columns, 0 belongs to neither half, 1 to 22 are "+" and 23 to 44 are "-", 22 each.
    // 45 is already past the right edge.
    const std::vector<std::pair<int, H>> cases { { 0, H::None }, { 1, H::Add }, { 22, H::Add }, { 23, H::Remove },
        { 44, H::Remove }, { 45, H::None } };
    for (const auto& [x, half] : cases)
        EXPECT_EQ(pair.halfAt(x), half) << x;

    pair.show();
    QTest::mousePress(&pair, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_EQ(pair.pressedHalf(), H::None);
    // Every press gets its release, so no half is still held when the next press is checked.
    QTest::mouseRelease(&pair, Qt::LeftButton, {}, QPoint(0, 10));
    QTest::mousePress(&pair, Qt::LeftButton, {}, QPoint(22, 10));
    EXPECT_EQ(pair.pressedHalf(), H::Add);
    QTest::mouseRelease(&pair, Qt::LeftButton, {}, QPoint(22, 10));
    QTest::mousePress(&pair, Qt::LeftButton, {}, QPoint(23, 10));
    EXPECT_EQ(pair.pressedHalf(), H::Remove);
    QTest::mouseRelease(&pair, Qt::LeftButton, {}, QPoint(23, 10));
}

TEST(AddRemoveButtons, TheReleaseDecides)
{
    AddRemoveButtons pair;
    pair.show();
    QSignalSpy add(&pair, &AddRemoveButtons::Add);
    QSignalSpy remove(&pair, &AddRemoveButtons::Remove);

    QTest::mousePress(&pair, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&pair, QPoint(30, 10));
    // The press began on "+", but the half shown pressed follows the mouse while the button is
    // down.
    EXPECT_EQ(pair.pressedHalf(), AddRemoveButtons::Half::Remove);
    QTest::mouseRelease(&pair, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(add.count(), 0);
    EXPECT_EQ(remove.count(), 1);

    // Released on row 0: nothing, and nothing shows pressed.
    QTest::mousePress(&pair, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&pair, Qt::LeftButton, {}, QPoint(10, 0));
    EXPECT_EQ(add.count(), 0);
    EXPECT_EQ(pair.pressedHalf(), AddRemoveButtons::Half::None);

    pair.setRemoveEnabled(false);
    QTest::mousePress(&pair, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(pair.pressedHalf(), AddRemoveButtons::Half::None);
    QTest::mouseRelease(&pair, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(remove.count(), 1);
    // Column 23 + 11 = 34 is the middle of the "-" half, where its sign is drawn.
    const QImage image = pair.grab().toImage();
    EXPECT_EQ(image.pixelColor(23 + 11, 10), QColor(170, 170, 170)); // the disabled look's grey sign
    QTest::mouseClick(&pair, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(add.count(), 1);

    pair.PushRemove(); // raises even while the half is disabled
    EXPECT_EQ(remove.count(), 2);
}

TEST(AddRemoveButtons, AccessibleActionsFollowTheHalves)
{
    AddRemoveButtons pair;
    pair.show();
    QSignalSpy add(&pair, &AddRemoveButtons::Add);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pair);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QStringLiteral("Add")));
    iface->actionInterface()->doAction(QStringLiteral("Add"));
    QCoreApplication::processEvents();
    EXPECT_EQ(add.count(), 1);
    pair.setAddEnabled(false);
    // The same interface is asked again, so the list of actions has to be worked out from the
    // current state and not kept from the first query.
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QStringLiteral("Add")));
}

// Each enabled half is a Tab stop of its own, "+" first; Space presses the
// half that has the focus, and so does a screen reader's press.
TEST(AddRemoveButtons, TabStopsAtEachEnabledHalfAndSpacePressesIt)
{
    QWidget window;
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::TabFocus);
    auto* pair = new AddRemoveButtons(&window);
    auto* after = new QWidget(&window);
    after->setFocusPolicy(Qt::TabFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy add(pair, &AddRemoveButtons::Add);
    QSignalSpy remove(pair, &AddRemoveButtons::Remove);
    // Asks for the focus widget at each call, because the focus moves between calls. Going back
    // uses Key_Backtab with Shift, the form in which Qt reports Shift+Tab.
    const auto tab = [](bool back = false) {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
            back ? Qt::ShiftModifier : Qt::NoModifier);
    };
    const auto space = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); };

    before->setFocus(Qt::TabFocusReason);
    tab();
    ASSERT_EQ(QApplication::focusWidget(), pair);
    space();
    EXPECT_EQ(add.count(), 1);
    // The pair keeps the widget focus while the keys pass from "+" to "-", so focusWidget() cannot
    // tell the halves apart. The Space that follows shows which one has them.
    tab();
    ASSERT_EQ(QApplication::focusWidget(), pair);
    space();
    EXPECT_EQ(remove.count(), 1);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Coming back from the widget after it, the pair is entered at "-", so Space adds to the
    // removals first and reaches "+" one step later.
    tab(true);
    space();
    EXPECT_EQ(remove.count(), 2);
    tab(true);
    space();
    EXPECT_EQ(add.count(), 2);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pair);
    ASSERT_NE(iface, nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(add.count(), 3) << "a screen reader presses the focused half";
    tab(true);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // A disabled half is no stop, and with both off the pair is none.
    pair->setAddEnabled(false);
    // With "+" off, the first Tab from the widget before lands directly on "-", which Space then
    // proves by the third removal.
    tab();
    space();
    EXPECT_EQ(remove.count(), 3);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(add.count(), 3);
    pair->setRemoveEnabled(false);
    // The focus is on the widget after the pair by now; it has to start again from the one before,
    // or the Tab would not cross the pair.
    before->setFocus(Qt::TabFocusReason);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// A list and its pair as a window wires them: "+" adds a row, "-" removes
// the chosen one, and "-" is on only while a row is chosen.
struct ListWithPair {
    // Starts with the last row chosen, so "-" is on whenever there are rows. With no rows the
    // index is -1, which means no choice, and "-" starts off.
    ListWithPair(int rows, int maxRows = 100)
    {
        list = new QListWidget(&window);
        list->setGeometry(0, 0, 200, 100);
        pair = new AddRemoveButtons(&window);
        pair->move(0, 110);
        for (int i = 0; i < rows; ++i)
            list->addItem(QStringLiteral("row %1").arg(i));
        list->setCurrentRow(rows - 1);
        // Must run after every change to the list, as nothing else updates the two halves. It
        // outlives the constructor in the slots below, so maxRows is copied into it.
        const auto follow = [this, maxRows] {
            pair->setRemoveEnabled(list->currentRow() >= 0);
            pair->setAddEnabled(list->count() < maxRows);
        };
        QObject::connect(pair, &AddRemoveButtons::Add, &window, [this, follow] {
            list->addItem(QStringLiteral("added"));
            ++added;
            follow();
        });
        QObject::connect(pair, &AddRemoveButtons::Remove, &window, [this, follow] {
            // takeItem() hands the item over to the caller, so it has to be deleted here.
            delete list->takeItem(list->currentRow());
            // After a removal the list may choose a neighbouring row by itself. Dropping the
            // choice turns "-" off each time, even with rows left, which the tests of a disabled
            // half build on.
            list->setCurrentRow(-1);
            ++removed;
            follow();
        });
        follow();
        window.show();
        window.activateWindow();
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // There must be a focus widget, so a test waits for the window to be active and focuses
        // the list before its first key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
    }
    // The half a screen reader hears the keys on, and whether it hears it off.
    std::string heardHalf() const
    {
        QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(pair)->focusChild();
        if (focused == nullptr)
            return "(none)";
        EXPECT_TRUE(focused->state().focused);
        // A half that is off keeps its name and gains " (off)", so one string comparison checks
        // both which half has the keys and its state.
        return (focused->text(QAccessible::Name)
            + (focused->state().disabled ? QStringLiteral(" (off)") : QString()))
            .toStdString();
    }

    // Owns the list and the pair as its children, which is why the plain pointers below are never
    // deleted here.
    QWidget window;
    QListWidget* list = nullptr;
    AddRemoveButtons* pair = nullptr;
    int added = 0;
    int removed = 0;
};

// Space on "-" removes the last row; the next Space, on the "-" now off,
// does nothing: it neither removes nor adds. Shift-Tab then goes to "+".
TEST(AddRemoveButtons, SpaceTwiceOnMinusWithOneRowLeftRemovesItAndAddsNothing)
{
    ListWithPair host(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    host.list->setFocus(Qt::TabFocusReason);
    host.key(Qt::Key_Tab);
    // The first Tab goes from the list to "+", the second to "-".
    host.key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), host.pair);
    EXPECT_EQ(host.heardHalf(), "Remove");
    host.key(Qt::Key_Space);
    EXPECT_EQ(host.list->count(), 0);
    // Removing the last row turned "-" off under the keys, yet the focus must not jump to "+" or
    // to another widget, or the next Space would act there.
    EXPECT_EQ(QApplication::focusWidget(), host.pair);
    EXPECT_EQ(host.heardHalf(), "Remove (off)");
    host.key(Qt::Key_Space);
    EXPECT_EQ(host.list->count(), 0);
    EXPECT_EQ(host.added, 0);
    EXPECT_EQ(host.removed, 1);
    host.key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), host.pair);
    EXPECT_EQ(host.heardHalf(), "Add");
    host.key(Qt::Key_Space);
    EXPECT_EQ(host.list->count(), 1);
}

// A focused half that is off, whichever: Space and a screen reader's press
// do nothing, and the ring stays where the keys are.
TEST(AddRemoveButtons, SpaceOnAHalfThatIsOffDoesNothing)
{
    struct Case {
        const char* what;
        int tabs; // from the list: 1 to "+", 2 to "-"
        bool addOff, removeOff;
        const char* heard;
    };
    const Case cases[] = {
        { "+ off, - on", 1, true, false, "Add (off)" },
        { "- off, + on", 2, false, true, "Remove (off)" },
        { "both off", 2, true, true, "Remove (off)" },
    };
    for (const Case& c : cases) {
        ListWithPair host(2);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
        host.list->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < c.tabs; ++i)
            host.key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), host.pair) << c.what;
        // Taken while both halves are on and one has the focus, as the picture of the ring to
        // compare with later.
        const QImage on = host.pair->grab().toImage();
        // The halves are turned off only after the Tabs, since Tab passes over a half that is
        // already off and the keys could never get there.
        if (c.addOff)
            host.pair->setAddEnabled(false);
        if (c.removeOff)
            host.pair->setRemoveEnabled(false);
        EXPECT_EQ(host.heardHalf(), c.heard) << c.what;
        host.key(Qt::Key_Space);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host.pair);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        EXPECT_EQ(host.added, 0) << c.what;
        EXPECT_EQ(host.removed, 0) << c.what;
        // The ring still marks the half the keys are on.
        const QImage off = host.pair->grab().toImage();
        // Column 1 is the outer edge of "+" and 44 that of "-". Row 11 is half way down, clear of
        // the corners, so an unchanged colour means the ring is still there.
        const int x = c.tabs == 1 ? 1 : 44;
        EXPECT_EQ(off.pixelColor(x, 11), on.pixelColor(x, 11)) << c.what;
    }
}

// A screen reader hears the pair's two halves as buttons, the focused one
// as its focus child, and presses the one it chooses while it is on.
TEST(AddRemoveButtons, AScreenReaderHearsWhichHalfHasTheFocus)
{
    ListWithPair host(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host.pair);
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface* add = iface->child(0);
    QAccessibleInterface* remove = iface->child(1);
    EXPECT_EQ(add->role(), QAccessible::Button);
    EXPECT_EQ(add->text(QAccessible::Name), QStringLiteral("Add"));
    EXPECT_EQ(remove->text(QAccessible::Name), QStringLiteral("Remove"));
    EXPECT_EQ(iface->focusChild(), nullptr) << "the pair has no focus yet";
    host.list->setFocus(Qt::TabFocusReason);
    host.key(Qt::Key_Tab);
    EXPECT_EQ(iface->focusChild(), add);
    EXPECT_FALSE(remove->state().focused);
    host.key(Qt::Key_Tab);
    EXPECT_EQ(iface->focusChild(), remove);
    EXPECT_FALSE(add->state().focused);
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.removed, 1);
    EXPECT_TRUE(remove->state().disabled);
    EXPECT_FALSE(add->state().disabled);
    // A half that is off stays in the tree as a child but offers nothing to press.
    EXPECT_TRUE(remove->actionInterface()->actionNames().isEmpty());
    // childAt() takes screen coordinates, so the point in the middle of "-" (23 + 11 = 34) is
    // mapped first.
    const QPoint onMinus = host.pair->mapToGlobal(QPoint(34, 11));
    EXPECT_EQ(iface->childAt(onMinus.x(), onMinus.y()), remove);
}

// ---- Seven-segment display ------------------------------------------------------

TEST(LEDDisplay, ShowsHoursMinutesSeconds)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5. The hours have two digits, so 359999 is the highest time
    // shown and 360000, a hundred hours, starts again at zero. A negative time shows its
    // magnitude.
    const std::vector<std::pair<int, QString>> cases { { 3725, QStringLiteral("01:02:05") },
        { 0, QStringLiteral("00:00:00") }, { 359999, QStringLiteral("99:59:59") },
        { 360000, QStringLiteral("00:00:00") }, { -5, QStringLiteral("00:00:05") } };
    HMS_LED_Display display;
    EXPECT_EQ(display.size(), QSize(175, 40));
    for (const auto& [seconds, text] : cases) {
        display.setValue(seconds);
        EXPECT_EQ(display.shownText(), text) << seconds;
    }
    // The display still holds the last case, -5, so the texts read below are those of five
    // seconds.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&display);
    ASSERT_NE(iface, nullptr);
    // Read as text: AT-SPI has no role for a clock and reads no value text.
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("00:00:05"));
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("00:00:05"));
}

TEST(LEDDisplay, DigitKeepsMagnitudeModuloTen)
{
    LEDCanvas digit;
    digit.setDigit(17);
    EXPECT_EQ(digit.digit(), 7);
    digit.setDigit(-3);
    EXPECT_EQ(digit.digit(), 3);
    // INT_MIN has no positive counterpart in an int, so negating it first would overflow. The
    // expected 8 is the last digit of 2147483648.
    digit.setDigit(INT_MIN);
    EXPECT_EQ(digit.digit(), 8);
}

TEST(LEDDisplay, SegmentRectanglesOfA20By30Digit)
{
    const std::vector<QRect> eight = LEDCanvas::bars(8, 20, 30);
    // The bars come in a fixed order: top, upper left, upper right, middle, lower left, lower
    // right, bottom. Lying bars are 13 by 2 and standing ones 2 by 13.
    const std::vector<QRect> expected { QRect(3, 0, 13, 2), QRect(0, 0, 2, 13), QRect(17, 0, 2, 13),
        QRect(3, 14, 13, 2), QRect(0, 15, 2, 13), QRect(17, 15, 2, 13), QRect(3, 27, 13, 2) };
    EXPECT_EQ(eight, expected);
    // Without the top and the upper right bar five of the seven remain, and the list then begins
    // with the upper left one.
    EXPECT_EQ(LEDCanvas::bars(6, 20, 30).size(), 5U);
    EXPECT_EQ(LEDCanvas::bars(6, 20, 30).front(), QRect(0, 0, 2, 13)); // no top bar
    EXPECT_EQ(LEDCanvas::bars(9, 20, 30).back(), QRect(3, 27, 13, 2));
    // 10 is not a digit and lights no bar at all.
    EXPECT_TRUE(LEDCanvas::bars(10, 20, 30).empty());
}

TEST(LEDDisplay, DrawsDigitsAndColonsInTheDigitColour)
{
    QWidget back;
    // The black parent is what shows wherever the display draws nothing, so the gap between the
    // colon's squares can be checked too.
    back.setAutoFillBackground(true);
    back.setPalette(QPalette(Qt::black));
    back.resize(175, 40);
    HMS_LED_Display display(&back);
    display.digitColor = QColor(255, 0, 0);
    // Puts an 8 in the last place, the digit that lights all seven bars, so its top bar is certain
    // to be drawn.
    display.setValue(8);
    const QImage image = back.grab().toImage();
    // Ones of seconds at x 150, y 5: the top bar of an 8 at (153, 5).
    EXPECT_EQ(image.pixelColor(155, 5), QColor(255, 0, 0));
    // The colon between minutes and seconds: squares at y 5 + 7 and 5 + 17.
    EXPECT_EQ(image.pixelColor(117, 14), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(117, 24), QColor(255, 0, 0));
    // Row 19 lies between the two squares and must keep the background, which tells a colon from
    // one solid bar.
    EXPECT_EQ(image.pixelColor(117, 19), QColor(0, 0, 0));
}
