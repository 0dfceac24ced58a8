#include "accessibility_walk.h"
#include "keyboard_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include "controls/widgets/control_keys.h"
#include "core/mood_store.h"
#include "core/player_state.h"
#include "services/my_msg.h"
#include "windows/editor/edit_moods_window.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QByteArray>
#include <QKeySequence>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xproto.h>
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The keyboard alone, as a person uses it in each window: Tab and Shift-Tab
// go through every control, the arrows, Page Up and Down, Home and End move
// a focused slider or knob, and Ctrl+Z takes a run of keys back.

// A named namespace: the cases' PrintTo must not share a unity batch's
// file-local names (the other files of the suite print their own).
namespace KeyboardAlone {

using namespace ProgramWindows;

QString placeOf(const QWidget* w)
{
    if (w == nullptr)
        return QStringLiteral("(no focus)");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    QString name = iface != nullptr ? iface->text(QAccessible::Name) : QString();
    for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        if (!p->accessibleName().isEmpty())
            name = p->accessibleName() + QLatin1Char('/') + name;
    }
    return name;
}

QWidget* control(QWidget* window, const QString& place)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && placeOf(w) == place)
            return w;
    }
    return nullptr;
}

QWidget* openInFront(ProgramRig& rig, const char* name, int page)
{
    const auto& rows = windows();
    const auto row = std::find_if(rows.begin(), rows.end(),
        [name](const WindowRow& r) { return QLatin1String(r.name) == QLatin1String(name); });
    if (row == rows.end())
        return nullptr;
    QWidget* window = row->open(rig);
    if (window == nullptr)
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    if (page >= 0)
        row->pages.at(static_cast<size_t>(page))(window);
    AccessibilityWalk::settle();
    return window;
}

void key(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    AccessibilityWalk::settle();
}

// ---- Tab goes through every control once, in reading order ----------------------

struct TabCase {
    const char* window;
    int page; // -1: the window has no pages
    std::vector<const char*> order; // from the first control
    // Where Shift-Tab hears another name at a place of the order (a group
    // whose choice the controls passed on the way changed), by index.
    std::vector<std::pair<size_t, const char*>> heardBack {};
};

void PrintTo(const TabCase& c, std::ostream* os)
{
    *os << c.window;
}

const std::vector<TabCase>& tabCases()
{
    static const std::vector<TabCase> cases {
        // From the row below the two timers, round: each timer's At/In pair
        // is one stop where its "At:" stands, heard as the one chosen, and a
        // field's focus chooses its own (the rig's wake timer counts "In:").
        // Going forward the wake pair is reached before its fields, going
        // back after its "At:" field chose "At:".
        { "sleep timer", -1,
            { "Sleep timer on or off/Sleep Off",
                "Repeat interval/Repeat Every:/Repeat Every/Repeat Every: Days",
                "Repeat interval/Repeat Every:/Repeat Every/Repeat Every: Hours",
                "Repeat interval/Repeat Every:/Repeat Every/Repeat Every: Minutes",
                "Repeat interval/Repeat Every:/Repeat Every/Repeat Every: Seconds",
                "Repeat interval/Repeat Every:/Repeat Every/Repeat Every: Reset",
                "Wake timer on or off/Wake Off", "Link Wake On/Off with Sleep On/Off",
                "Sleep/Wake computer (requires authentication)", "Sound Fade Time (seconds)", "Cancel",
                "Done", "Sleep time/Sleep timer/Sleep At:", "Sleep time/Sleep timer/Sleep At/Sleep At: Days",
                "Sleep time/Sleep timer/Sleep At/Sleep At: Hours",
                "Sleep time/Sleep timer/Sleep At/Sleep At: Minutes",
                "Sleep time/Sleep timer/Sleep At/Sleep At: Seconds",
                "Sleep time/Sleep timer/Sleep At/Sleep At: AM or PM: PM",
                "Sleep time/Sleep timer/Sleep In/Sleep In: Days",
                "Sleep time/Sleep timer/Sleep In/Sleep In: Hours",
                "Sleep time/Sleep timer/Sleep In/Sleep In: Minutes",
                "Sleep time/Sleep timer/Sleep In/Sleep In: Seconds",
                "Sleep time/Sleep timer/Sleep In/Sleep In: Reset", "Wake time/Wake timer/Wake In:",
                "Wake time/Wake timer/Wake At/Wake At: Days", "Wake time/Wake timer/Wake At/Wake At: Hours",
                "Wake time/Wake timer/Wake At/Wake At: Minutes",
                "Wake time/Wake timer/Wake At/Wake At: Seconds",
                "Wake time/Wake timer/Wake At/Wake At: AM or PM: PM",
                "Wake time/Wake timer/Wake In/Wake In: Days", "Wake time/Wake timer/Wake In/Wake In: Hours",
                "Wake time/Wake timer/Wake In/Wake In: Minutes",
                "Wake time/Wake timer/Wake In/Wake In: Seconds",
                "Wake time/Wake timer/Wake In/Wake In: Reset" },
            { { 23, "Wake time/Wake timer/Wake At:" } } },
        { "mood play time", -1,
            { "Scheduled Moods", "The Mood start time/Timer/At:", "The Mood start time/Timer/At/At: Days",
                "The Mood start time/Timer/At/At: Hours", "The Mood start time/Timer/At/At: Minutes",
                "The Mood start time/Timer/At/At: Seconds", "The Mood start time/Timer/At/At: AM or PM: PM",
                "The Mood start time/Timer/In/In: Days", "The Mood start time/Timer/In/In: Hours",
                "The Mood start time/Timer/In/In: Minutes", "The Mood start time/Timer/In/In: Seconds",
                "The Mood start time/Timer/In/In: Reset",
                "How often to repeat the Mood/Repeat Every:/Repeat Every/Repeat Every: Days",
                "How often to repeat the Mood/Repeat Every:/Repeat Every/Repeat Every: Hours",
                "How often to repeat the Mood/Repeat Every:/Repeat Every/Repeat Every: Minutes",
                "How often to repeat the Mood/Repeat Every:/Repeat Every/Repeat Every: Seconds",
                "How often to repeat the Mood/Repeat Every:/Repeat Every/Repeat Every: Reset",
                "Play For At Least (seconds)", "Add: Bells at Evening", "Add or delete a scheduled Mood",
                "Schedule Timer/Schedule Timer Off", "Cancel", "Done" } },
        { "mood timer", -1,
            { "Play Length", "Shuffled", "Change All", "Timer On", "Cancel",
                "Done" } },
        { "volumes", -1,
            { "Overall Volume", "Mute Overall Volume", "Change All Moods", "Instrument Volume",
                "Mute Instrument Volume", "Soundfile Volume", "Mute Soundfile Volume", "Instrument Tempo" } },
        { "mini controller", -1,
            { "Close", "Show or hide the windows", "Previous Mood", "Pause", "Next Mood", "Overall Volume",
                "Mood: Bells at Evening" } },
        { "create a mood", -1,
            { "Speed, Tranquil to Lively", "Feeling, Moody to Upbeat", "Impression, Mysterious to Mainstream",
                "Mood name", "Cancel", "Create" } },
        // The panel on top read whole, the toolbar's buttons beside it, the
        // lists, then the bar below them.
        { "main window", -1,
            { "Previous Mood", "Pause", "Next Mood", "Overall Volume", "Mute Overall Volume",
                "Mood Timer: Play", "Set Mood Timer", "Vol&Tempo", "Record", "Picture", "Search Moods",
                "Themes List", "Moods List", "Add a Theme", "Add a Mood", "Delete Moods", "Edit Mood",
                "Sleep off, Wake off", "No Moods Scheduled" } },
        // Each framed group read whole where it stands: the choice of the
        // moods changes affect (one stop, at the chosen one), then the Play
        // Time, Pause Time and Fade Time boxes, each with its two sliders.
        { "mood editor", 2,
            { "Soundfile changes affect This Mood", "Soundfile sound motion", "Soundfiles",
                "Add Soundfile(s)", "Delete Soundfiles(s)", "+ Folder", "Clear All \u2713",
                "Soundfile Rel Vol", "Soundfile sounding (un-muted)", "Soundfile Pan",
                "Play Time Minimum (sec)", "Play Time Maximum (sec)", "Play, Fade, Pause",
                "Pause Time Minimum (sec)", "Pause Time Maximum (sec)", "Fade Time (sec)",
                "Individual Instrument Settings", "Shared Instrument Settings", "Soundfile Settings" } },

        // A dialog box of Qt's kind.
        { "update", -1, { "Release Notes", "Skip This Version", "Remind Me Later", "Download Update" } },
        // A page, then the page buttons of the toolbar above it.
        { "preferences", 0,
            { "Check for a newer version at launch", "Number of Undo levels: No limit", "Show 'Help' tags",
                "Auto Save Changes", "Pause audio recording if GlimWaver is paused", "Save Changes Delay",
                "Ask before adding, deleting, or resetting", "Volume Fade Down",
                "Show finger pointer over button and slider controls", "Volume Fade Up",
                "Green \"+\" zooms main window full-screen", "Font Size", "Restart sound every 24 hrs",
                "Use a log scale for volume sliders", "General", "Windows", "Misc", "Synths",
                "Sleep/Wake" } },
        { "preferences", 3,
            { "Synthesizers", "Add or remove synths", "Add or remove synths", "Open Folder", "Refresh",
                "General", "Windows", "Misc", "Synths", "Sleep/Wake" } },
        { "mood editor", 0,
            { "Instrument 1 Go back one Group", "Instrument 1 Group: Chromatic Percussion",
                "Instrument 1 Go forward one Group", "Instrument 2 Go back one Group",
                "Instrument 2 Group: Chromatic Percussion", "Instrument 2 Go forward one Group",
                "Instrument 3 Go back one Group", "Instrument 3 Group: Chromatic Percussion",
                "Instrument 3 Go forward one Group", "Instrument 1 Go back one Instrument",
                "Instrument 1 Instrument: Tubular bells", "Instrument 1 Go forward one Instrument",
                "Instrument 2 Go back one Instrument", "Instrument 2 Instrument: Tubular bells",
                "Instrument 2 Go forward one Instrument", "Instrument 3 Go back one Instrument",
                "Instrument 3 Instrument: Tubular bells", "Instrument 3 Go forward one Instrument",
                "Instrument 1 Rel Vol", "Instrument 1 sounding (un-muted)", "Instrument 1 Pan",
                "Instrument 1 Vol Var", "Instrument 2 Rel Vol", "Instrument 2 sounding (un-muted)",
                "Instrument 2 Pan", "Instrument 2 Vol Var", "Instrument 3 Rel Vol",
                "Instrument 3 sounding (un-muted)", "Instrument 3 Pan", "Instrument 3 Vol Var",
                "Timing Mode Sec", "Instrument 1 Time (sec / whole note)",
                "Instrument 2 Time (sec / whole note)", "Instrument 3 Time (sec / whole note)",
                "Instrument 1 Note Multiplier: x1", "Instrument 2 Note Multiplier: x1",
                "Instrument 3 Note Multiplier: x1", "Instrument 1 Note Rest Multiplier: x2",
                "Instrument 2 Note Rest Multiplier: x1", "Instrument 3 Note Rest Multiplier: x1",
                "Instrument 1 Timing Method: Gaussian Random", "Instrument 2 Timing Method: Gaussian Random",
                "Instrument 3 Timing Method: Gaussian Random", "Instrument 1 Timing Variation %",
                "Instrument 2 Timing Variation %", "Instrument 3 Timing Variation %",
                "Instrument 1 Number of Notes (max)", "Instrument 2 Number of Notes (max)",
                "Instrument 3 Number of Notes (max)", "Instrument 1 Note Method: Pattern Based",
                "Instrument 2 Note Method: Pattern Based", "Instrument 3 Note Method: Pattern Based",
                "Instrument 1 Note Pattern: Change Ringing", "Instrument 2 Note Pattern: Change Ringing",
                "Instrument 3 Note Pattern: Change Ringing", "Instrument 1 Base Octave",
                "Instrument 1 Octave Range", "Instrument 2 Base Octave", "Instrument 2 Octave Range",
                "Instrument 3 Base Octave", "Instrument 3 Octave Range", "Instrument 1 Diminuendo %",
                "Instrument 1 Dim Period sec", "Instrument 2 Diminuendo %", "Instrument 2 Dim Period sec",
                "Instrument 3 Diminuendo %", "Instrument 3 Dim Period sec", "Instrument 1 Modulation %",
                "Instrument 1 Mod Period sec", "Instrument 2 Modulation %", "Instrument 2 Mod Period sec",
                "Instrument 3 Modulation %", "Instrument 3 Mod Period sec", "Instrument 1 Pitch Bend",
                "Instrument 1 Bend Period sec", "Instrument 2 Pitch Bend", "Instrument 2 Bend Period sec",
                "Instrument 3 Pitch Bend", "Instrument 3 Bend Period sec", "Individual Instrument Settings",
                "Shared Instrument Settings", "Soundfile Settings" } },
    };
    return cases;
}

class TabOrder : public ::testing::TestWithParam<TabCase> { };

// From the first control, Tab goes to each control of the window once, in
// reading order, and comes back to the first; Shift-Tab goes back the same
// way.
TEST_P(TabOrder, ReachesEveryControlOnceInReadingOrder)
{
    const TabCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    QWidget* first = control(window, QString::fromUtf8(c.order.front()));
    ASSERT_NE(first, nullptr) << c.order.front();
    first->setFocus(Qt::TabFocusReason);
    QStringList expected;
    for (size_t i = 1; i <= c.order.size(); ++i)
        expected << QString::fromUtf8(c.order.at(i % c.order.size()));
    QStringList walked;
    for (size_t i = 0; i < c.order.size(); ++i) {
        key(Qt::Key_Tab);
        walked << placeOf(QApplication::focusWidget());
    }
    EXPECT_EQ(walked, expected);
    QStringList back;
    for (size_t i = 0; i < c.order.size(); ++i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(placeOf(QApplication::focusWidget()));
    }
    expected.move(expected.size() - 1, 0);
    for (const auto& [at, name] : c.heardBack)
        expected[qsizetype(at)] = QString::fromUtf8(name);
    EXPECT_EQ(back, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TabOrder, ::testing::ValuesIn(tabCases()), [](const ::testing::TestParamInfo<TabCase>& row) {
        QString name = QString::fromLatin1(row.param.window);
        if (row.param.page >= 0)
            name += QStringLiteral(" page %1").arg(row.param.page + 1);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// As a sheet opens, Tab goes on from the control that has the focus then,
// round through the sheet in reading order, a group of radio buttons one
// stop at its chosen button, and back to that control. The Sleep Timer opens
// in its wake timer's "In:" field (the rig's wake timer counts "In:"),
// whose row goes on before the rows below and the sleep timer above come
// round after Done; the Mood Timer on its length, its three orders one stop.
TEST(TabFromTheFirstFocus, GoesRoundTheSheetInReadingOrderAGroupOneStop)
{
    const auto timer = [](const char* who, const char* field, const char* part) {
        return QStringLiteral("%1 time/%1 timer/%1 %2/%1 %2: %3")
            .arg(QLatin1String(who), QLatin1String(field), QLatin1String(part));
    };
    const auto both = [&timer](const char* who) {
        QStringList fields;
        for (const char* part : { "Days", "Hours", "Minutes", "Seconds", "AM or PM: PM" })
            fields << timer(who, "At", part);
        for (const char* part : { "Days", "Hours", "Minutes", "Seconds", "Reset" })
            fields << timer(who, "In", part);
        return fields;
    };
    const QString repeat = QStringLiteral("Repeat interval/Repeat Every:/Repeat Every/Repeat Every: ");
    QStringList sleepTimer { timer("Wake", "In", "Hours"), timer("Wake", "In", "Minutes"),
        timer("Wake", "In", "Seconds"), timer("Wake", "In", "Reset"),
        QStringLiteral("Sleep timer on or off/Sleep Off") };
    for (const char* part : { "Days", "Hours", "Minutes", "Seconds", "Reset" })
        sleepTimer << repeat + QLatin1String(part);
    sleepTimer << QStringLiteral("Wake timer on or off/Wake Off")
               << QStringLiteral("Link Wake On/Off with Sleep On/Off")
               << QStringLiteral("Sleep/Wake computer (requires authentication)")
               << QStringLiteral("Sound Fade Time (seconds)") << QStringLiteral("Cancel")
               << QStringLiteral("Done") << QStringLiteral("Sleep time/Sleep timer/Sleep At:")
               << both("Sleep") << QStringLiteral("Wake time/Wake timer/Wake In:") << both("Wake").mid(0, 6);
    const struct {
        const char* window;
        QStringList round; // from the first focus, back to it
    } cases[] = {
        { "sleep timer", sleepTimer },
        { "mood timer",
            { QStringLiteral("Play Length"), QStringLiteral("Shuffled"),
                QStringLiteral("Change All"), QStringLiteral("Timer On"), QStringLiteral("Cancel"),
                QStringLiteral("Done") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        ProgramRig rig;
        ASSERT_TRUE(rig.started);
        QWidget* window = openInFront(rig, c.window, -1);
        ASSERT_NE(window, nullptr);
        QStringList walked { placeOf(QApplication::focusWidget()) };
        for (qsizetype i = 0; i < c.round.size(); ++i) {
            key(Qt::Key_Tab);
            walked << placeOf(QApplication::focusWidget());
        }
        EXPECT_EQ(walked, c.round + QStringList { c.round.front() });
    }
}

// In the Mood Timer sheet the arrows move within its three orders and
// choose as they go, and Tab leaves the group from where they stopped.
TEST(TabFromTheFirstFocus, TheArrowsChooseWithinAGroupTabLeavesIt)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, "mood timer", -1);
    ASSERT_NE(window, nullptr);
    key(Qt::Key_Tab);
    ASSERT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("Shuffled"));
    key(Qt::Key_Right);
    EXPECT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("In Order"));
    key(Qt::Key_Right);
    QWidget* marked = QApplication::focusWidget();
    EXPECT_EQ(placeOf(marked), QStringLiteral("\u2713Marked: 0"));
    auto* chosen = qobject_cast<QAbstractButton*>(marked);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isChecked());
    key(Qt::Key_Tab);
    EXPECT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("Change All"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), marked) << "back into the group at its chosen button";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("Play Length"));
}

// The editor's drawn pair that chooses which moods soundfile changes affect
// is one stop too: Down moves to "All Moods" and chooses it (a screen reader
// hears it checked, the other not), Tab leaves the pair and Shift-Tab comes
// back to the chosen one; Up goes back and chooses "This Mood" again.
TEST(TabInTheEditor, TheArrowsChooseWithinADrawnPair)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, "mood editor", 2);
    ASSERT_NE(window, nullptr);
    QWidget* thisMood = control(window, QStringLiteral("Soundfile changes affect This Mood"));
    QWidget* allMoods = control(window, QStringLiteral("Soundfile changes affect All Moods"));
    ASSERT_NE(thisMood, nullptr);
    ASSERT_NE(allMoods, nullptr);
    const auto checked = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state().checked; };
    thisMood->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(checked(thisMood));
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), allMoods);
    EXPECT_TRUE(checked(allMoods));
    EXPECT_FALSE(checked(thisMood));
    key(Qt::Key_Tab);
    EXPECT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("Soundfile sound motion"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), allMoods);
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), thisMood);
    EXPECT_TRUE(checked(thisMood));
    EXPECT_FALSE(checked(allMoods));
}

// The mood editor made small shows its page through scroll bars: a control
// Tab comes to scrolls into view, going down the page and up again.
TEST(TabInTheEditor, ScrollsTheControlItComesToIntoView)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, "mood editor", 0);
    ASSERT_NE(window, nullptr);
    auto* editor = static_cast<EditMoodsWindow*>(window);
    editor->resize(300, 300);
    AccessibilityWalk::settle();
    QWidget* area = editor->contentArea();
    const QRect shown(0, 0, area->width() - editor->ScrollBarVert->width(),
        area->height() - editor->ScrollBarHoriz->height());
    const auto inView = [&](const char* name) {
        QWidget* w = control(window, QString::fromUtf8(name));
        return w != nullptr && shown.contains(QRect(w->mapTo(area, QPoint(0, 0)), w->size()));
    };
    QWidget* from = control(window, QStringLiteral("Instrument 3 Mod Period sec"));
    ASSERT_NE(from, nullptr);
    from->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    ASSERT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("Instrument 1 Pitch Bend"));
    EXPECT_TRUE(inView("Instrument 1 Pitch Bend"));
    EXPECT_GT(editor->ScrollBarVert->value(), 0);
    // Round, past the toolbar, to the first page control, at the top left.
    for (int i = 0;
         i < 20 && placeOf(QApplication::focusWidget()) != QLatin1String("Instrument 1 Go back one Group");
         ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(placeOf(QApplication::focusWidget()), QStringLiteral("Instrument 1 Go back one Group"));
    EXPECT_TRUE(inView("Instrument 1 Go back one Group"));
}

// ---- The keys move a focused slider or knob; Undo takes the run back ----------------

// A control of a window's page (-1: the window has none).
struct ControlCase {
    const char* window;
    int page;
    const char* control;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.control;
}

// The case's window, opened in front in the rig, and its control there.
struct Opened {
    QWidget* window = nullptr;
    QWidget* control = nullptr;
};

Opened openControl(ProgramRig& rig, const ControlCase& c)
{
    Opened opened;
    opened.window = openInFront(rig, c.window, c.page);
    if (opened.window != nullptr)
        opened.control = control(opened.window, QString::fromUtf8(c.control));
    return opened;
}

// The value as a screen reader reads it, with its range and step.
struct Reading {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
};

Reading readingOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QAccessibleValueInterface* value = iface != nullptr ? iface->valueInterface() : nullptr;
    if (value == nullptr)
        return {};
    return { value->currentValue().toDouble(), value->minimumValue().toDouble(),
        value->maximumValue().toDouble(), value->minimumStepSize().toDouble() };
}

// The case's slider or knob, opened in its window in front and focused,
// as it reads then.
class ValueKeys : public ::testing::TestWithParam<ControlCase> {
protected:
    void SetUp() override
    {
        const ControlCase& c = GetParam();
        ASSERT_TRUE(rig.started);
        const Opened opened = openControl(rig, c);
        window = opened.window;
        slider = opened.control;
        ASSERT_NE(slider, nullptr) << c.control;
        slider->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), slider);
        start = readingOf(slider);
        ASSERT_GT(start.step, 0);
        // A value read in the units drawn may be a rounded figure (a sixth
        // of a minute): well within a step, far from the next one.
        near = std::max(1e-6, start.step / 1000);
    }
    void undo()
    {
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        AccessibilityWalk::settle();
    }

    ProgramRig rig;
    QWidget* window = nullptr;
    QWidget* slider = nullptr;
    Reading start;
    double near = 0;
};

// Right and Up step it up, Left and Down down, Page Up and Page Down ten
// steps, Home and End to its ends; the whole run is one gesture, which one
// Ctrl+Z to the window takes back.
TEST_P(ValueKeys, StepTheFocusedControlAndOneUndoTakesTheRunBack)
{
    const auto at = [this](double steps) {
        return std::clamp(start.value + steps * start.step, start.minimum, start.maximum);
    };
    const struct {
        int key;
        double expected;
    } run[] = {
        { Qt::Key_Right, at(1) },
        { Qt::Key_Right, at(2) },
        { Qt::Key_PageUp, at(12) },
        { Qt::Key_Left, at(11) },
        { Qt::Key_Down, at(10) },
        { Qt::Key_Up, at(11) },
        { Qt::Key_PageDown, at(1) },
        { Qt::Key_Home, start.minimum },
        { Qt::Key_End, start.maximum },
    };
    ASSERT_NE(start.value, start.maximum);
    for (const auto& step : run) {
        key(step.key);
        EXPECT_NEAR(readingOf(slider).value, step.expected, near)
            << QKeySequence(step.key).toString().toStdString();
    }
    undo();
    EXPECT_NEAR(readingOf(slider).value, start.value, near);
}

// Two runs of keys with the focus gone and back between them are two
// gestures: one Ctrl+Z takes back the second alone, a second one the first.
TEST_P(ValueKeys, TwoRunsWithTheFocusAwayBetweenThemAreUndoneOneByOne)
{
    ASSERT_LT(start.value + 3 * start.step, start.maximum);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), slider);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), slider);
    key(Qt::Key_Right);
    ASSERT_NEAR(readingOf(slider).value, start.value + 3 * start.step, near);
    undo();
    EXPECT_NEAR(readingOf(slider).value, start.value + 2 * start.step, near);
    undo();
    EXPECT_NEAR(readingOf(slider).value, start.value, near);
}

INSTANTIATE_TEST_SUITE_P(Controls, ValueKeys,
    ::testing::Values(ControlCase { "main window", -1, "Overall Volume" },
        ControlCase { "volumes", -1, "Instrument Volume" }, ControlCase { "mood timer", -1, "Play Length" },
        ControlCase { "mood editor", 0, "Instrument 1 Rel Vol" },
        ControlCase { "mood editor", 0, "Instrument 2 Pan" }),
    [](const ::testing::TestParamInfo<ControlCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_')
            + QString::fromLatin1(row.param.control);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// ---- A pan knob is heard on its side -------------------------------------------------

// A pan knob turned by its keys is heard on its side, in words: it reads as
// a spin box whose text is the side (a screen reader says a spin box's text,
// where of a knob or a slider it says the bare number), its value reads the
// same words, and its number the one pan scale (-100 all the way left, 100
// all the way right).
TEST(PanKnobs, TurnedByKeysAreHeardOnTheirSideInWords)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    struct Step {
        int key;
        const char* words;
        double number;
    };
    const struct {
        int page;
        const char* name;
        std::vector<Step> steps; // from the centre
    } knobs[] = {
        // 0 to 127 with its centre at 64: 64 steps to the left, 63 to the right.
        { 0, "Instrument 2 Pan",
            { { Qt::Key_PageDown, "16 left", -15.625 }, { Qt::Key_PageDown, "31 left", -31.25 },
                { Qt::Key_PageDown, "47 left", -46.875 }, { Qt::Key_Down, "48 left", -48.4375 },
                { Qt::Key_Left, "50 left", -50 }, { Qt::Key_End, "100 right", 100 },
                { Qt::Key_PageDown, "84 right", 5300.0 / 63 } } },
        { 2, "Soundfile Pan",
            { { Qt::Key_Right, "1 right", 1 }, { Qt::Key_Up, "2 right", 2 },
                { Qt::Key_Home, "100 left", -100 }, { Qt::Key_PageUp, "90 left", -90 } } },
    };
    for (const auto& knob : knobs) {
        SCOPED_TRACE(knob.name);
        QWidget* window = openInFront(rig, "mood editor", knob.page);
        ASSERT_NE(window, nullptr);
        // Tab to it, as a person does.
        const QString name = QString::fromLatin1(knob.name);
        for (int i = 0; i < 200 && placeOf(QApplication::focusWidget()) != name; ++i)
            key(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(placeOf(focus), name);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(focus);
        ASSERT_NE(heard, nullptr);
        EXPECT_EQ(heard->role(), QAccessible::SpinBox);
        ASSERT_NE(heard->valueInterface(), nullptr);
        ASSERT_NE(heard->textInterface(), nullptr);
        for (const Step& step : knob.steps) {
            key(step.key);
            QAccessibleTextInterface* text = heard->textInterface();
            EXPECT_EQ(text->text(0, text->characterCount()), QLatin1String(step.words));
            EXPECT_EQ(heard->text(QAccessible::Name), name);
            EXPECT_EQ(heard->text(QAccessible::Value), QLatin1String(step.words));
            EXPECT_NEAR(heard->valueInterface()->currentValue().toDouble(), step.number, 1e-9) << step.words;
        }
        window->close();
    }
}

// ---- A focused drawn control shows it ---------------------------------------------------

class FocusMark : public ::testing::TestWithParam<ControlCase> { };

// The focus mark rings the focused control (a slider's thumb, a knob's
// dial) in the colour the scheme gives text on the window, and goes with the
// focus.
TEST_P(FocusMark, RingsTheFocusedDrawnControl)
{
    const ControlCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    const auto [window, drawn] = openControl(rig, c);
    ASSERT_NE(drawn, nullptr) << c.control;
    const QColor mark = ControlKeys::focusMarkColour(drawn);
    // The window may have given it the focus as it opened.
    if (drawn->hasFocus())
        key(Qt::Key_Tab);
    ASSERT_FALSE(drawn->hasFocus());
    const QImage unfocused = drawn->grab().toImage();
    drawn->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(drawn->hasFocus());
    const QImage focused = drawn->grab().toImage();
    // Pixels of the ring's colour, or near it where its round edge is smoothed.
    const auto marked = [&mark](const QColor& pixel) {
        return std::abs(pixel.red() - mark.red()) + std::abs(pixel.green() - mark.green())
            + std::abs(pixel.blue() - mark.blue())
            < 60;
    };
    int ringed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x)
            ringed += marked(focused.pixelColor(x, y)) && !marked(unfocused.pixelColor(x, y)) ? 1 : 0;
    }
    EXPECT_GE(ringed, 20) << "pixels that took the mark's colour";
    key(Qt::Key_Tab);
    ASSERT_FALSE(drawn->hasFocus());
    EXPECT_EQ(drawn->grab().toImage(), unfocused);
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusMark,
    ::testing::Values(ControlCase { "volumes", -1, "Overall Volume" },
        ControlCase { "volumes", -1, "Mute Overall Volume" }, ControlCase { "volumes", -1, "Change All Moods" },
        ControlCase { "mood editor", 0, "Instrument 1 Rel Vol" },
        ControlCase { "mini controller", -1, "Mood: Bells at Evening" },
        ControlCase { "mood play time", -1, "Add or delete a scheduled Mood" }),
    [](const ::testing::TestParamInfo<ControlCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_')
            + QString::fromLatin1(row.param.control);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// ---- A key held down ---------------------------------------------------------------------

// A key as the X server names it (its keycode, Qt's native scan code) and as
// Qt reads it.
struct ServerKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    const char* text;
};

const ServerKey kSpace { Qt::Key_Space, Qt::NoModifier, 65, " " };
const ServerKey kTab { Qt::Key_Tab, Qt::NoModifier, 23, "\t" };
const ServerKey kRight { Qt::Key_Right, Qt::NoModifier, 114, "" };
const ServerKey kVolumeUp { Qt::Key_Up, Qt::ControlModifier, 111, "" };
const ServerKey kMute { Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier, 116, "" };

// Qt's accessibility bridge while a screen reader listens for events
// (QSpiApplicationAdaptor, an application event filter): it takes each
// spontaneous key press and release, passes it to the screen reader, and
// once the reader has answered delivers a copy of it: the same key, native
// key and repeat flag, but no time, and not spontaneous. What the reader
// heard is kept.
class ScreenReaderBridge : public QObject {
public:
    ScreenReaderBridge() { QCoreApplication::instance()->installEventFilter(this); }

    int pressesHeard = 0;
    int releasesHeard = 0;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!event->spontaneous()
            || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        ++(event->type() == QEvent::KeyPress ? pressesHeard : releasesHeard);
        QCoreApplication::postEvent(target,
            new QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                key->count()));
        return true;
    }
};

// The X server's key event as Qt's X11 plugin hands it to the program's
// native event filters, before it makes a key event of it.
void serverSends(QEvent::Type type, const ServerKey& key, ulong time)
{
#ifdef GLIMWAVER_HAVE_XCB
    xcb_key_press_event_t event {};
    event.response_type = type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = static_cast<xcb_keycode_t>(key.scanCode);
    event.time = static_cast<xcb_timestamp_t>(time);
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(
        QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
#else
    Q_UNUSED(type);
    Q_UNUSED(key);
    Q_UNUSED(time);
#endif
}

// One key event of the X server's, as Qt hands it to the window that has
// the keyboard (QGuiApplicationPrivate::processKeyEvent), through the
// application's notify(): a press is first offered to the window as a
// ShortcutOverride, with its scan code and time; when nothing there takes
// it, to the shortcut map (Qt's own offer, which asks the window again
// without the scan code, then looks the shortcut up with the event's repeat
// flag); when no shortcut takes it either, it goes to the window.
// Spontaneous, as the platform's events are. A bridge's copies are
// delivered before the server's next event, as its reader answers within a
// millisecond.
void deliver(QWindow* window, QEvent::Type type, const ServerKey& key, ulong time, bool repeat)
{
    serverSends(type, key, time);
    const QString text = QString::fromLatin1(key.text);
    const bool takenByShortcut = [&] {
        if (type != QEvent::KeyPress)
            return false;
        QKeyEvent offer(QEvent::ShortcutOverride, key.key, key.modifiers, key.scanCode, 0, 0, text, repeat);
        offer.setTimestamp(time);
        QSpontaneKeyEvent::setSpontaneous(&offer);
        QApplication::instance()->notify(window, &offer);
        return !offer.isAccepted()
            && qt_sendShortcutOverrideEvent(window, time, key.key, key.modifiers, text, repeat);
    }();
    if (!takenByShortcut) {
        QKeyEvent event(type, key.key, key.modifiers, key.scanCode, 0, 0, text, repeat);
        event.setTimestamp(time);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(window, &event);
    }
    QCoreApplication::sendPostedEvents();
}

// How a held key's repeats reach the program. By default the X server sends
// each as a release and a press with the same time; Qt's X11 plugin marks
// both as a repeat when the press already waits in its queue as it handles
// the release, and else hands both over unmarked (a race it often loses).
// A program that asks for detectable auto-repeat gets a held key's repeats
// as presses alone, which Qt does not mark.
enum class Repeats { Marked, FirstRaced, Detected };

// The program's server events and whether a screen reader listens (Qt's
// bridge between them and the windows).
struct Arrival {
    Repeats repeats;
    bool screenReader;
};

void PrintTo(const Arrival& arrival, std::ostream* os)
{
    const char* const names[] = { "marked", "first raced", "detected" };
    *os << names[static_cast<int>(arrival.repeats)]
        << (arrival.screenReader ? ", a screen reader listening" : "");
}

// The server's clock, in milliseconds, going on from one key to the next.
ulong serverTime = 1000000;

// How many times a state read in the program changes while keys go in.
class Acts {
public:
    explicit Acts(std::function<bool()> state)
        : m_state(std::move(state))
        , m_last(m_state ? m_state() : false)
    {
    }
    void look()
    {
        if (!m_state)
            return;
        const bool now = m_state();
        m_count += now != m_last ? 1 : 0;
        m_last = now;
    }
    int count() const { return m_count; }

private:
    std::function<bool()> m_state;
    bool m_last;
    int m_count = 0;
};

// The key held down where the focus is, as the server sends it: the press,
// after 660 ms the repeats, 25 a second, then the release. How many times
// `state` changed on the way (each a separate act).
int hold(const ServerKey& key, int repeats, Repeats arrival, std::function<bool()> state = {})
{
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr);
    if (focus == nullptr)
        return 0;
    QWindow* window = focus->window()->windowHandle();
    Acts acts(std::move(state));
    ulong time = serverTime;
    deliver(window, QEvent::KeyPress, key, time, false);
    acts.look();
    time += 660;
    for (int i = 0; i < repeats; ++i, time += 40) {
        if (arrival != Repeats::Detected) {
            const bool marked = arrival == Repeats::Marked || i > 0;
            deliver(window, QEvent::KeyRelease, key, time, marked);
            acts.look();
            deliver(window, QEvent::KeyPress, key, time, marked);
        } else {
            deliver(window, QEvent::KeyPress, key, time, false);
        }
        acts.look();
    }
    deliver(window, QEvent::KeyRelease, key, time, false);
    serverTime = time + 1000;
    AccessibilityWalk::settle();
    acts.look();
    return acts.count();
}

// The key tapped `taps` times where the focus is, a second apart: how many
// times `state` changed.
int tap(const ServerKey& key, int taps, const std::function<bool()>& state)
{
    Acts acts(state);
    for (int i = 0; i < taps; ++i) {
        QWindow* window = QApplication::focusWidget()->window()->windowHandle();
        deliver(window, QEvent::KeyPress, key, serverTime, false);
        deliver(window, QEvent::KeyRelease, key, serverTime + 60, false);
        serverTime += 1000;
        AccessibilityWalk::settle();
        acts.look();
    }
    return acts.count();
}

// Whether the control shows itself on (checked), as a screen reader hears it.
bool on(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface != nullptr && iface->state().checked;
}

class KeysOnTheProgram : public ::testing::Test {
protected:
    QWidget* focusOn(const char* window, int page, const char* place)
    {
        QWidget* w = openInFront(rig, window, page);
        if (w == nullptr)
            return nullptr;
        QWidget* c = control(w, QString::fromUtf8(place));
        if (c != nullptr && QApplication::focusWidget() != c)
            c->setFocus(Qt::TabFocusReason);
        return c;
    }

    ProgramRig rig;
};

// ---- A value is said as it is drawn --------------------------------------------------

// A value control, one key on it, and the value's words drawn after it.
struct SpokenValue {
    const char* window;
    int page; // -1: the window has no pages
    const char* control;
    int key;
    const char* before;
    const char* after;
};

void PrintTo(const SpokenValue& c, std::ostream* os)
{
    *os << c.window << ", " << c.control;
}

class ValueSpoken : public KeysOnTheProgram, public ::testing::WithParamInterface<SpokenValue> { };

// A screen reader says a slider's or a knob's bare number ("1.2", "-100"),
// and a spin box's text: each value control is read as a spin box whose text
// is its value as drawn, with its unit or side, when the focus comes to it
// and after a key changes it; the change is told once.
TEST_P(ValueSpoken, AsDrawnWithItsUnitOrSide)
{
    const SpokenValue& c = GetParam();
    ASSERT_TRUE(rig.started);
    AccessibilityWalk::ScreenReader reader;
    QWidget* control = focusOn(c.window, c.page, c.control);
    ASSERT_NE(control, nullptr) << c.control;
    AccessibilityWalk::settle();
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->role(), QAccessible::SpinBox);
    QAccessibleTextInterface* text = heard->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(c.before));
    reader.forget();
    key(c.key);
    EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(c.after));
    EXPECT_EQ(reader.valuesToldFor(control), QStringList { QString::fromUtf8(c.after) });
    EXPECT_TRUE(reader.warnings().isEmpty()) << reader.warnings().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, ValueSpoken,
    ::testing::Values(
        // The time drawn over the track, not the minutes it is numbered in.
        SpokenValue { "mood timer", -1, "Play Length", Qt::Key_Right, "05:00 (mm:ss)", "05:10 (mm:ss)" },
        // The side, not -100 to 100.
        SpokenValue { "mood editor", 0, "Instrument 1 Pan", Qt::Key_Right, "100 left", "98 left" },
        // The key's name drawn under the track, not its number.
        SpokenValue { "piano keyboard", -1, "Musical Key", Qt::Key_Right, "C", "C#" },
        // The ordinal drawn, told once.
        SpokenValue { "mood editor", 0, "Instrument 1 Base Octave", Qt::Key_Up, "4th", "5th" },
        // The setting its caption draws, with its unit.
        SpokenValue { "preferences", 0, "Save Changes Delay", Qt::Key_Right, "60 sec", "70 sec" },
        SpokenValue {
            "preferences", 1, "Window Opacity, Transparent to Opaque", Qt::Key_Left, "100%", "99%" },
        // The number drawn under the thumb; the words at the scale's ends
        // are in the name.
        SpokenValue { "create a mood", -1, "Speed, Tranquil to Lively", Qt::Key_Right, "5", "6" },
        SpokenValue { "piano keyboard", -1, "Velocity, Soft to Hard", Qt::Key_Left, "64", "61" },
        // A time field's digits with their unit.
        SpokenValue { "sleep timer", -1, "Sleep time/Sleep timer/Sleep At/Sleep At: Hours", Qt::Key_Up,
            "08 hours", "09 hours" }),
    [](const ::testing::TestParamInfo<SpokenValue>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_')
            + QString::fromLatin1(row.param.control);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// ---- The halves of a "+"/"-" pair --------------------------------------------------

// Tab into a "+"/"-" pair: a screen reader is told the half the keys are on,
// a push button named for what it adds or removes (the pair, a panel, is
// only where it lies), then the other half at the next Tab; and the half's
// own press adds, as its click does.
struct PairCase {
    const char* window;
    int page;
    const char* before; // the control Tab comes from
    std::vector<const char*> halves; // told at each Tab, "+" first
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.window;
}

class PairHalves : public KeysOnTheProgram, public ::testing::WithParamInterface<PairCase> { };

TEST_P(PairHalves, AreToldAsButtonsByTheirNames)
{
    const PairCase& c = GetParam();
    ASSERT_TRUE(rig.started);
    AccessibilityWalk::ScreenReader reader;
    QWidget* before = focusOn(c.window, c.page, c.before);
    ASSERT_NE(before, nullptr) << c.before;
    AccessibilityWalk::settle();
    for (const char* half : c.halves) {
        SCOPED_TRACE(half);
        reader.forget();
        key(Qt::Key_Tab);
        ASSERT_FALSE(reader.focusTold().isEmpty());
        EXPECT_EQ(reader.focusTold().last(), QStringLiteral("Button: ") + QString::fromUtf8(half));
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << reader.warnings().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairHalves,
    ::testing::Values(
        // No row yet: the "-" is off, and Tab passes it by.
        PairCase { "mood play time", -1, "Add: Bells at Evening", { "Add a Mood to the schedule" } },
        PairCase { "preferences", 3, "Synthesizers", { "Add synths", "Remove synths" } }),
    [](const ::testing::TestParamInfo<PairCase>& row) {
        QString name = QString::fromLatin1(row.param.window);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// The "+" of the schedule's pair pressed by a screen reader, as the half
// it is, adds the mood to the schedule as a click on it does.
TEST_F(KeysOnTheProgram, APairsHalfIsPressedByItsOwnAction)
{
    ASSERT_TRUE(rig.started);
    QWidget* pair = focusOn("mood play time", -1, "Add or delete a scheduled Mood");
    ASSERT_NE(pair, nullptr);
    QWidget* list = control(pair->window(), QStringLiteral("Scheduled Moods"));
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* rows = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(rows, nullptr);
    const int before = rows->rowCount();
    QAccessibleInterface* add = QAccessible::queryAccessibleInterface(pair)->child(0);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->role(), QAccessible::Button);
    EXPECT_EQ(add->text(QAccessible::Name), QStringLiteral("Add a Mood to the schedule"));
    ASSERT_NE(add->actionInterface(), nullptr);
    ASSERT_TRUE(add->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    AccessibilityWalk::settle();
    EXPECT_EQ(rows->rowCount(), before + 1);
}

class HeldKey : public KeysOnTheProgram, public ::testing::WithParamInterface<Arrival> {
protected:
    void SetUp() override
    {
#ifndef GLIMWAVER_HAVE_XCB
        if (GetParam().repeats != Repeats::Marked)
            GTEST_SKIP() << "the program reads no X server's events in this build";
#endif
        if (GetParam().screenReader)
            bridge = std::make_unique<ScreenReaderBridge>();
    }

    std::unique_ptr<ScreenReaderBridge> bridge;
};

// A switch, a button, a menu command that does not repeat, a link or a
// pop-up list acts once however long its key is held, and at each tap; a
// slider, a knob and the volume's commands step at every repeat; however the
// repeats reach Qt, and with a screen reader listening (which hears each
// key once) as without.
TEST_P(HeldKey, ActsOnceOnASwitchALinkOrAListAndRepeatsAStep)
{
    ASSERT_TRUE(rig.started);
    const Repeats arrival = GetParam().repeats;
    PlayerState& player = rig.program->core().player();

    // Each of these held once turns a switch on or off, once; tapped four
    // times, four times.
    using State = std::function<bool(QWidget*)>; // read in the window
    const State playing = [&player](QWidget*) { return player.playing(); };
    const auto shownBy = [](const char* name) -> State {
        return [name](QWidget* window) { return on(control(window, QString::fromUtf8(name))); };
    };
    struct Switch {
        const char* window;
        int page;
        const char* focus; // where the key is held
        ServerKey key;
        State state;
        bool ownKey; // the control's own, not a menu shortcut's
    } const switches[] = {
        // A drawn button (named "Play" while paused: first, while the mood
        // plays).
        { "main window", -1, "Pause", kSpace, playing, true },
        // The menu bar's Pause and Mute.
        { "main window", -1, "Moods List", kSpace, playing, false },
        { "main window", -1, "Moods List", kMute, shownBy("Mute Overall Volume"), false },
        // The Mute lamp, a drawn switch, Qt's check box, the piano's Tab.
        { "main window", -1, "Mute Overall Volume", kSpace, shownBy("Mute Overall Volume"), true },
        { "volumes", -1, "Mute Overall Volume", kSpace, shownBy("Mute Overall Volume"), true },
        { "preferences", 0, "Show 'Help' tags", kSpace, shownBy("Show 'Help' tags"), true },
        { "piano keyboard", -1, "Piano keys", kTab, shownBy("Sustain"), true },
    };
    constexpr int kRepeats = 5;
    constexpr int kTaps = 4;
    for (const Switch& c : switches) {
        SCOPED_TRACE(std::string(c.window) + ", " + c.focus);
        ASSERT_NE(focusOn(c.window, c.page, c.focus), nullptr);
        QWidget* window = QApplication::focusWidget()->window();
        const auto state = [&c, window] { return c.state(window); };
        const int pressesHeard = bridge ? bridge->pressesHeard : 0;
        const int releasesHeard = bridge ? bridge->releasesHeard : 0;
        EXPECT_EQ(hold(c.key, kRepeats, arrival, state), 1) << "acts while held";
        EXPECT_EQ(tap(c.key, kTaps, state), kTaps) << "acts at each tap";
        if (bridge) {
            // Each press and release once, as the server sent them; a menu
            // shortcut takes its presses before the bridge.
            EXPECT_EQ(bridge->pressesHeard - pressesHeard, c.ownKey ? 1 + kRepeats + kTaps : 0);
            EXPECT_EQ(bridge->releasesHeard - releasesHeard,
                (arrival == Repeats::Detected ? 1 : kRepeats + 1) + kTaps);
        }
    }

    // Overall Volume Up steps the level ten at a time at every repeat, as
    // the focused slider steps at every repeat.
    player.setLevel(0, 10);
    hold(kVolumeUp, 3, arrival);
    EXPECT_EQ(player.level(0), 50) << "Overall Volume Up, at every repeat";
    QWidget* slider = focusOn("main window", -1, "Overall Volume");
    ASSERT_NE(slider, nullptr);
    const Reading start = readingOf(slider);
    ASSERT_LT(start.value + 4 * start.step, start.maximum);
    hold(kRight, 3, arrival);
    EXPECT_NEAR(readingOf(slider).value, start.value + 4 * start.step, start.step / 1000);

    // Presses of their own, not repeats: Space tapped twice in quick
    // succession (Pause, then Play), and Mute's keys pressed in the very
    // millisecond Space is let go.
    ASSERT_NE(focusOn("main window", -1, "Moods List"), nullptr);
    const bool wasPlaying = player.playing();
    const bool wasMuted = player.muted(0);
    QWindow* main = QApplication::focusWidget()->window()->windowHandle();
    const ulong time = serverTime;
    const struct {
        QEvent::Type type;
        const ServerKey& key;
        ulong time;
    } taps[] = {
        { QEvent::KeyPress, kSpace, time },
        { QEvent::KeyRelease, kSpace, time + 30 },
        { QEvent::KeyPress, kSpace, time + 45 },
        { QEvent::KeyRelease, kSpace, time + 80 },
        { QEvent::KeyPress, kMute, time + 80 },
        { QEvent::KeyRelease, kMute, time + 120 },
    };
    for (const auto& tap : taps)
        deliver(main, tap.type, tap.key, tap.time, false);
    serverTime += 1000;
    AccessibilityWalk::settle();
    EXPECT_EQ(player.playing(), wasPlaying) << "paused and played again";
    EXPECT_NE(player.muted(0), wasMuted) << "Mute";

    struct Said {
        const char* window;
        const char* control;
        const char* said;
    } const said[] = {
        { "about", "", "opened: " },
        { "mini controller", "Mood: Bells at Evening", "list menu" },
    };
    for (const Said& c : said) {
        SCOPED_TRACE(c.window);
        QWidget* window = openInFront(rig, c.window, -1);
        ASSERT_NE(window, nullptr);
        QWidget* target = *c.control != '\0' ? control(window, QString::fromUtf8(c.control))
                                             : static_cast<QWidget*>(static_cast<AboutWindow*>(window)->StatAppURL());
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::TabFocusReason);
        rig.said.clear();
        hold(kSpace, 5, arrival);
        EXPECT_EQ(rig.said.filter(QString::fromUtf8(c.said)).size(), 1) << rig.said.join(QLatin1Char('\n')).toStdString();
        window->close();
    }
}

// A key that went up where the program's windows never heard it does not
// make the next press of it a repeat: let go while another program had the
// keyboard (the program forgets what it held when it loses the keyboard),
// or over a window that a modal dialog blocks (Qt drops the release; the
// server's own event still says the key went up).
TEST_F(KeysOnTheProgram, AKeyLetGoUnheardIsNotHeldDown)
{
#ifndef GLIMWAVER_HAVE_XCB
    GTEST_SKIP() << "the program reads no X server's events in this build";
#endif
    ASSERT_TRUE(rig.started);
    PlayerState& player = rig.program->core().player();
    ASSERT_NE(focusOn("main window", -1, "Pause"), nullptr);
    QWindow* main = QApplication::focusWidget()->window()->windowHandle();
    const struct {
        const char* where;
        bool elsewhere; // else the server's release reaches the program
    } releases[] = { { "another program", true }, { "a blocked window", false } };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.where);
        const bool wasPlaying = player.playing();
        deliver(main, QEvent::KeyPress, kSpace, serverTime, false);
        AccessibilityWalk::settle();
        ASSERT_NE(player.playing(), wasPlaying);
        if (release.elsewhere) {
            for (const Qt::ApplicationState state : { Qt::ApplicationInactive, Qt::ApplicationActive }) {
                QApplicationStateChangeEvent change(state);
                QSpontaneKeyEvent::setSpontaneous(&change);
                QApplication::instance()->notify(QApplication::instance(), &change);
            }
        } else {
            serverSends(QEvent::KeyRelease, kSpace, serverTime + 100);
        }
        serverTime += 3000;
        EXPECT_EQ(tap(kSpace, 1, [&player] { return player.playing(); }), 1);
    }
}

const Arrival kArrivals[] = {
    { Repeats::Marked, false },
    { Repeats::FirstRaced, false },
    { Repeats::Detected, false },
    { Repeats::Marked, true },
    { Repeats::FirstRaced, true },
    { Repeats::Detected, true },
};

std::string arrivalName(const ::testing::TestParamInfo<Arrival>& row)
{
    const char* const names[] = { "AsQtMarksThem", "TheFirstRaced", "DetectedByTheServer" };
    return std::string(names[static_cast<int>(row.param.repeats)])
        + (row.param.screenReader ? "_AScreenReaderListening" : "");
}

INSTANTIATE_TEST_SUITE_P(Repeats, HeldKey, ::testing::ValuesIn(kArrivals), arrivalName);

// ---- What a screen reader is told as the keys go ---------------------------------------

// The window a screen reader finds a control in, as Orca looks for it: the
// nearest element at or above the control that AT-SPI reads as a window
// (Qt's bridge reads Window and Border as a frame, Dialog, HelpBalloon and
// Assistant as a dialog, AlertMessage as an alert), else the application's
// element that holds it. Orca leaves unspoken every focus move in a window
// it finds not active.
QAccessibleInterface* windowFoundFor(QAccessibleInterface* element)
{
    static const std::set<QAccessible::Role> windowRoles { QAccessible::Window, QAccessible::Border,
        QAccessible::Dialog, QAccessible::HelpBalloon, QAccessible::Assistant, QAccessible::AlertMessage };
    for (QAccessibleInterface* at = element; at != nullptr && at->isValid(); at = at->parent()) {
        QAccessibleInterface* parent = at->parent();
        if (windowRoles.count(at->role()) > 0 || parent == nullptr
            || parent->role() == QAccessible::Application)
            return at;
    }
    return nullptr;
}

// A window as a screen reader reads it: role, name, active or not.
QString readAs(QAccessibleInterface* window)
{
    if (window == nullptr)
        return QStringLiteral("nothing");
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    return QStringLiteral("%1 \"%2\"%3")
        .arg(QString::fromLatin1(roles.valueToKey(window->role())), window->text(QAccessible::Name),
            window->state().active ? QStringLiteral(", active") : QString());
}

// Whether the element is the window itself read as a window in front: a
// frame or a dialog, named as the window is named (the name it gives
// itself, else the title it shows, "*" for the modified mark while
// modified), active.
bool isWindowInFront(QAccessibleInterface* found, QWidget* window)
{
    QString name = window->accessibleName();
    if (name.isEmpty()) {
        name = window->windowTitle();
        name.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
    }
    return found != nullptr && found->object() == window
        && (found->role() == QAccessible::Window || found->role() == QAccessible::Dialog)
        && found->text(QAccessible::Name) == name && found->state().active;
}

class WindowsAsFound : public ::testing::TestWithParam<WindowRow> { };

// Each window the program opens, in front, on each of its pages: the
// window and every control the keys go to in it are found by a screen
// reader in that window itself, read as a frame or a dialog with the
// window's name, active.
TEST_P(WindowsAsFound, HoldEveryControlTheKeysGoTo)
{
    const WindowRow& row = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, row.name, -1);
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(window);
    EXPECT_TRUE(isWindowInFront(own, window))
        << readAs(own).toStdString() << " for \"" << window->windowTitle().toStdString() << "\"";
    std::vector<std::function<void(QWidget*)>> pages = row.pages;
    if (pages.empty())
        pages.push_back([](QWidget*) {});
    for (const auto& show : pages) {
        show(window);
        AccessibilityWalk::settle();
        QStringList foundElsewhere;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible()
                || !w->isEnabled())
                continue;
            QAccessibleInterface* found = windowFoundFor(QAccessible::queryAccessibleInterface(w));
            if (!isWindowInFront(found, window))
                foundElsewhere << placeOf(w) + QStringLiteral(": in ") + readAs(found);
        }
        EXPECT_TRUE(foundElsewhere.isEmpty()) << foundElsewhere.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsAsFound, ::testing::ValuesIn(windows()), testName);

// How the focus comes to a prompt field: by a key from the control beside
// it, or by a click on it.
struct PromptArrival {
    const char* window;
    const char* field;
    const char* from; // none: a click
    Qt::Key key;
};

void PrintTo(const PromptArrival& c, std::ostream* os)
{
    *os << c.window << ", " << c.field;
    if (c.from != nullptr)
        *os << " from " << c.from;
    else
        *os << " by a click";
}

class PromptFocusTold : public KeysOnTheProgram, public ::testing::WithParamInterface<PromptArrival> { };

// The focus coming to a field that shows a prompt (cleared as the focus
// comes) is told to a screen reader once and first, before anything of the
// field's text or caret: a screen reader takes the first news of a field
// for the focus coming there and says nothing of a focus told after it.
TEST_P(PromptFocusTold, BeforeAnythingOfItsText)
{
    const PromptArrival& c = GetParam();
    ASSERT_TRUE(rig.started);
    AccessibilityWalk::ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    QWidget* field = control(window, QString::fromUtf8(c.field));
    ASSERT_NE(field, nullptr);
    if (c.from != nullptr) {
        QWidget* from = control(window, QString::fromUtf8(c.from));
        ASSERT_NE(from, nullptr) << c.from;
        from->setFocus(Qt::TabFocusReason);
        AccessibilityWalk::settle();
        reader.forget();
        key(c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    } else {
        reader.forget();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        AccessibilityWalk::settle();
    }
    ASSERT_EQ(QApplication::focusWidget(), field) << placeOf(QApplication::focusWidget()).toStdString();
    QStringList told;
    for (const QAccessible::Event event : reader.toldOf(field))
        told << QString::fromLatin1(QMetaEnum::fromType<QAccessible::Event>().valueToKey(event));
    // Once: a screen reader takes the last of two for the focus, and the
    // news between them for the focus before it.
    ASSERT_EQ(told.count(QStringLiteral("Focus")), 1) << told.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(told.front(), QStringLiteral("Focus")) << told.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fields, PromptFocusTold,
    ::testing::Values(PromptArrival { "main window", "Search Moods", "Picture", Qt::Key_Tab },
        PromptArrival { "main window", "Search Moods", "Themes List", Qt::Key_Backtab },
        PromptArrival { "main window", "Search Moods", nullptr, Qt::Key_unknown }),
    [](const ::testing::TestParamInfo<PromptArrival>& row) {
        QString name = QString::fromLatin1(row.param.field) + QLatin1Char('_')
            + (row.param.from != nullptr ? QStringLiteral("from_") + QString::fromLatin1(row.param.from)
                                         : QStringLiteral("by_a_click"));
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// A list that the program gives another row (here both lists refilled after
// a deletion) while the keyboard is on a button tells a screen reader no
// focus: it would say the list, and the next Space would press a button it
// never named.
TEST_F(KeysOnTheProgram, AListMovedByTheProgramTellsNoFocus)
{
    ASSERT_TRUE(rig.started);
    AccessibilityWalk::ScreenReader reader;
    // A mood chosen in the list, then the button.
    ASSERT_NE(focusOn("main window", -1, "Moods List"), nullptr);
    key(Qt::Key_Down);
    QWidget* button = focusOn("main window", -1, "Delete Moods");
    ASSERT_NE(button, nullptr);
    QWidget* window = button->window();
    const int moodsBefore = rig.program->core().moods().count();
    AccessibilityWalk::settle();
    // The question answered by its default button, "Delete".
    myMsg::setPresenter([this](const myMsg::Request& r) {
        rig.said << QStringLiteral("box: ") + r.message;
        return 1;
    });
    reader.forget();
    key(Qt::Key_Space);
    ASSERT_EQ(rig.said.size(), 1) << rig.said.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(rig.program->core().moods().count(), moodsBefore - 1);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const char* list : { "Themes List", "Moods List" }) {
        SCOPED_TRACE(list);
        QWidget* w = control(window, QString::fromUtf8(list));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w, focus);
        const std::vector<QAccessible::Event> told = reader.toldOf(w);
        EXPECT_EQ(std::count(told.begin(), told.end(), QAccessible::Focus), 0);
    }
}

// A toggle pressed by Space, the one of its group it lets go (none: a
// toggle of its own), what a screen reader hears it as (a role whose state
// it says as the focus comes and at each change), and whether Space changes
// it (the tab of the page on show stays as it is).
struct ToggleCase {
    const char* window;
    int page; // -1: the window has no pages
    const char* toggle;
    const char* letGo;
    QAccessible::Role role;
    bool changes = true;
};

void PrintTo(const ToggleCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.toggle;
}

class ToggleTold : public KeysOnTheProgram, public ::testing::WithParamInterface<ToggleCase> { };

// A focused toggle is heard with its state; each press of Space on it is
// told to a screen reader once, with the state the toggle has now, and the
// one it lets go in its group is told once, off. A press that changes
// nothing tells nothing.
TEST_P(ToggleTold, OnceWithItsNewStateAtEachPress)
{
    const ToggleCase& c = GetParam();
    ASSERT_TRUE(rig.started);
    AccessibilityWalk::ScreenReader reader;
    QWidget* toggle = focusOn(c.window, c.page, c.toggle);
    ASSERT_NE(toggle, nullptr);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(heard, nullptr);
    EXPECT_STREQ(QMetaEnum::fromType<QAccessible::Role>().valueToKey(heard->role()),
        QMetaEnum::fromType<QAccessible::Role>().valueToKey(c.role));
    EXPECT_TRUE(heard->state().checkable);
    QWidget* letGo = c.letGo != nullptr ? control(toggle->window(), QString::fromUtf8(c.letGo)) : nullptr;
    ASSERT_EQ(letGo == nullptr, c.letGo == nullptr) << c.letGo;
    const int presses = letGo != nullptr || !c.changes ? 1 : 2;
    for (int press = 0; press < presses; ++press) {
        SCOPED_TRACE(press);
        const bool was = on(toggle);
        reader.forget();
        EXPECT_EQ(tap(kSpace, 1, [toggle] { return on(toggle); }), c.changes ? 1 : 0) << "toggled";
        EXPECT_EQ(reader.checksToldFor(toggle), c.changes ? std::vector<bool> { !was } : std::vector<bool> {});
        if (letGo != nullptr) {
            EXPECT_FALSE(on(letGo));
            EXPECT_EQ(reader.checksToldFor(letGo), std::vector<bool> { false });
        }
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << reader.warnings().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Toggles, ToggleTold,
    ::testing::Values(
        // Qt's check box and radio button.
        ToggleCase { "preferences", 0, "Auto Save Changes", nullptr, QAccessible::CheckBox },
        ToggleCase { "mood timer", -1, "In Order", "Shuffled", QAccessible::RadioButton },
        // Drawn, heard as check boxes: the Mute lamp (heard on while
        // muted), the mood timer's button (on while the timer runs), a
        // volume's mute switch, a switch.
        ToggleCase { "main window", -1, "Mute Overall Volume", nullptr, QAccessible::CheckBox },
        ToggleCase { "main window", -1, "Mood Timer: Play", nullptr, QAccessible::CheckBox },
        ToggleCase { "volumes", -1, "Mute Instrument Volume", nullptr, QAccessible::CheckBox },
        ToggleCase { "volumes", -1, "Change All Moods", nullptr, QAccessible::CheckBox },
        // Drawn pairs of which one is pressed, heard as radio buttons: Space
        // on the other presses it and lets this one go; Space on the
        // pressed one leaves it pressed and tells nothing.
        ToggleCase { "mood editor", 0, "Timing Mode BPM", "Timing Mode Sec", QAccessible::RadioButton },
        ToggleCase { "mood editor", 0, "Timing Mode Sec", nullptr, QAccessible::RadioButton, false },
        ToggleCase { "mood editor", 2, "Soundfile changes affect All Moods",
            "Soundfile changes affect This Mood", QAccessible::RadioButton },
        // A page tab, heard checked while its page shows; Space on the tab
        // of the page on show changes nothing.
        ToggleCase { "preferences", 0, "Windows", "General", QAccessible::PageTab },
        ToggleCase { "preferences", 0, "General", nullptr, QAccessible::PageTab, false }),
    [](const ::testing::TestParamInfo<ToggleCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_')
            + QString::fromLatin1(row.param.toggle);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

} // namespace KeyboardAlone
