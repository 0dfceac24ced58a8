#include "accessibility_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include "app/info_windows/about_window.h"
#include "app/info_windows/startup_message_window.h"
#include "app/info_windows/update_windows.h"
#include "core/timer_requests.h"
#include "platform/toolbar/toolbar_customize_dialog.h"
#include "undo/widgets/save_prompt.h"
#include "visual/chime_window.h"
#include "visual/color_window.h"
#include "visual/piano_keyboard_window.h"
#include "windows/main/copy_moods_window.h"
#include "windows/pictures/scene_list_window.h"
#include "windows/pictures/scene_window.h"
#include "windows/prefs/scheme_name_window.h"
#include "windows/quick/create_mood.h"
#include "windows/sleepwake/sleep_wake_msg_window.h"
#include "windows/sleepwake/wake_permission_window.h"
#include "windows/quick/mini_control_window.h"
#include "windows/quick/vols_window.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "windows/timers/time_of_day_window.h"
#include "controls/drawn/button_canvas.h"
#include "controls/sliders/super_slider.h"
#include "controls/widgets/led_display.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "timectl/time_edit_field.h"
#include "timectl/timer_controls.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/timers/timer_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>

// Test failures show texts as texts.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace AccessibilityWalk;

using namespace ProgramWindows;

struct Walk {
    QStringList steps; // what was done, then what the program and its windows showed
};

// Opens the row's window in a fresh program and does each of its elements
// in turn: the first `byMouseFirst` by the mouse, the rest by the mouse or
// by the accessibility layer.
Walk walk(const WindowRow& row, bool accessible, int byMouseFirst)
{
    Walk run;
    ProgramRig rig;
    EXPECT_TRUE(rig.started);
    QPointer<QWidget> window = row.open(rig);
    if (window.isNull()) {
        ADD_FAILURE() << row.name << " did not open";
        return run;
    }
    settle();
    // The closer knows the windows it keeps by address: it is set up again
    // for the row's window made anew, or that window would be closed as soon
    // as it shows unless it happened to land where the first one was.
    std::optional<ModalCloser> closer;
    closer.emplace(rig.said, std::vector<QWidget*> { window.data(), rig.window.get() });
    std::set<QString> done;
    int index = 0;
    std::vector<std::function<void(QWidget*)>> pages = row.pages;
    if (pages.empty())
        pages.push_back([](QWidget*) {});
    for (const auto& show : pages) {
        // A window an act closed (or let go) is opened again, as its user would.
        const auto reopen = [&] {
            if (window.isNull()) {
                closer.reset();
                window = row.open(rig);
                closer.emplace(rig.said, std::vector<QWidget*> { window.data(), rig.window.get() });
            }
            if (window.isNull())
                return false;
            if (!window->isVisible())
                window->show();
            show(window);
            settle();
            return true;
        };
        if (!reopen())
            break;
        for (;;) {
            const std::vector<Actionable> elements = actionable(window);
            const auto next = std::find_if(elements.begin(), elements.end(),
                [&](const Actionable& e) { return done.count(pathOf(e.widget, window)) == 0; });
            if (next == elements.end())
                break;
            const QString path = pathOf(next->widget, window);
            done.insert(path);
            const bool access = accessible && index >= byMouseFirst;
            ++index;
            // The focus comes first, as a click gives it and as a screen
            // reader's user moves it to the control: what losing it does
            // (a field ending its edit) happens in both walks alike.
            if (next->widget->focusPolicy() & Qt::ClickFocus) {
                next->widget->setFocus(Qt::MouseFocusReason);
                settle();
            }
            if (access)
                byAccessibility(*next);
            else
                byMouse(*next);
            settle();
            // What the act asked of the computer has answered, and what the
            // answer did is done, before either walk looks.
            if (!rig.computer->idleNow()) {
                EXPECT_TRUE(rig.computerIdle())
                    << row.name << ", " << qPrintable(path) << ": the computer's worker is still busy";
                settle();
            }
            run.steps << path + QStringLiteral(": ") + next->action + QLatin1Char('\n') + rig.model()
                    + QLatin1Char('\n') + shownWindows();
            if (!reopen())
                break;
        }
    }
    return run;
}

class EveryAction : public ::testing::TestWithParam<WindowRow> { };

// Each element a user can act on does for the accessibility layer what a
// click (or, for a value, a wheel notch) does: the same command, the same
// undo entry, the same files, the same windows.
TEST_P(EveryAction, DoesWhatAClickDoes)
{
    const WindowRow& row = GetParam();
    const ScreenReader reader;
    // After a difference the walk starts again, the acts up to it done by the
    // mouse, so that every later element is reached as the mouse reaches it.
    const Walk mouse = walk(row, false, 0);
    int from = 0;
    while (from < mouse.steps.size()) {
        const Walk access = walk(row, true, from);
        qsizetype first = from;
        while (first < mouse.steps.size() && first < access.steps.size() && mouse.steps[first] == access.steps[first])
            ++first;
        if (first == mouse.steps.size() && first == access.steps.size())
            break;
        ADD_FAILURE() << row.name << ", " << qPrintable(mouse.steps.value(first).section(QLatin1Char('\n'), 0, 0))
                      << ":\n"
                      << qPrintable(difference(mouse.steps.value(first), access.steps.value(first)));
        from = int(first) + 1;
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << row.name << ": " << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryAction, ::testing::ValuesIn(windows()),
    [](const ::testing::TestParamInfo<WindowRow>& row) {
        QString name = QString::fromLatin1(row.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// What one element says, and what it should say.
struct Heard {
    QWidget* element = nullptr;
    QString name;
    QString value; // null: not checked
};

QAccessibleInterface* accessibleOf(QWidget* w)
{
    return w != nullptr ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

// The first widget below top whose accessible name starts with `name`.
template <class Widget = QWidget>
Widget* named(QWidget* top, const QString& name)
{
    for (Widget* w : top->findChildren<Widget*>()) {
        QAccessibleInterface* iface = accessibleOf(w);
        if (iface != nullptr && iface->text(QAccessible::Name).startsWith(name))
            return w;
    }
    return nullptr;
}

// Acts on an element as a screen reader does and lets the act run.
void act(QWidget* w, const QString& action)
{
    byAccessibility({ w, action });
    settle();
}

struct TextRow {
    const char* what;
    std::function<Heard(ProgramRig&)> heard;
};

void PrintTo(const TextRow& row, std::ostream* os)
{
    *os << row.what;
}

const std::vector<TextRow>& texts()
{
    static const std::vector<TextRow> rows {
        { "a slider's caption carrying its setting",
            [](ProgramRig& rig) -> Heard {
                rig.preferences->startUp();
                auto* slider = rig.preferences->existing()->findChild<SuperSlider*>(QStringLiteral("SaveDelaySuperSlider"));
                act(slider, QAccessibleActionInterface::increaseAction());
                return { slider, QStringLiteral("Save Changes Delay (70 sec)"), QStringLiteral("70sec") };
            } },
        { "the mood timer's time on its slider",
            [](ProgramRig& rig) -> Heard {
                TimerSheetSetup setup;
                setup.lengthCaption = QStringLiteral("Play Length (minutes)");
                setup.seconds = 300;
                auto* sheet = rig.make<TimerSheet>(setup, rig.window.get());
                sheet->show();
                return { sheet->EventTimeSuperSlide, QStringLiteral("Play Length (minutes): 05:00 (mm:ss)"), {} };
            } },
        { "the recording message panel",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                RecordWindow* w = rig.recordWindow->window();
                w->fileAction()->trigger();
                settle();
                const QString message = QStringLiteral("Record File: '") + QDir::home().filePath(QStringLiteral("Night.mid")) + u'\'';
                return { named(w, QStringLiteral("Recording message")), QStringLiteral("Recording message: ") + message, {} };
            } },
        { "a finished recording's message",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                RecordWindow* w = rig.recordWindow->window();
                w->fileAction()->trigger();
                w->recordAction()->trigger();
                w->stopAction()->trigger();
                settle();
                EXPECT_TRUE(w->messageText().startsWith(QStringLiteral("File Recorded"))) << qPrintable(w->messageText());
                return { named(w, QStringLiteral("Recording message")), QStringLiteral("Recording message: ") + w->messageText(), {} };
            } },
        { "the recording clock's digits",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                HMS_LED_Display* clock = rig.recordWindow->window()->elapsedTime();
                EXPECT_EQ(accessibleOf(clock)->childCount(), 0) << "the digits are the clock's value, not elements";
                return { clock, QStringLiteral("Elapsed Recording Time"), QStringLiteral("00:00:00") };
            } },
        { "the recording state sign",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                return { named(rig.recordWindow->window(), QStringLiteral("Recording state")),
                    QStringLiteral("Recording state: Stopped"), {} };
            } },
        { "the AM/PM button's caption",
            [](ProgramRig& rig) -> Heard {
                SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
                return { named<ListButton>(sheet, QStringLiteral("AM or PM")), QStringLiteral("AM or PM: PM"),
                    QStringLiteral("PM") };
            } },
        { "a time field's digits with their unit",
            [](ProgramRig& rig) -> Heard {
                SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
                return { named<TimeEditField>(sheet->sleepTimeControl, QStringLiteral("Hours")), QStringLiteral("Hours"),
                    QStringLiteral("08 hours") };
            } },
        { "the clock's current hour",
            [](ProgramRig& rig) -> Heard {
                SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
                return { named<QLabel>(sheet->sleepTimeControl, QStringLiteral("Now, hours")),
                    QStringLiteral("Now, hours: 08"), {} };
            } },
        { "an editor pop-up menu's chosen item",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::MoodEditor);
                ListButton* method = rig.editor->instrumentPage->TimingSelectMethodButton[0];
                return { method, QStringLiteral("Instrument 1 Timing Method: ") + method->Caption(), method->Caption() };
            } },
        { "a pattern button's caption",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::MoodEditor);
                rig.editor->ChangePanels(1);
                ButtonCanvas* pattern = rig.editor->sharedPage->SelectInstPatternButton[0];
                EXPECT_TRUE(pattern->TextLabel.startsWith(QStringLiteral("#1: "))) << qPrintable(pattern->TextLabel);
                return { pattern, QStringLiteral("Instrument 1 uses the highlighted pattern: ") + pattern->TextLabel, {} };
            } },
        { "Play/Pause after the sleep timer stopped play",
            [](ProgramRig& rig) -> Heard {
                // As the sleep event ends its fade: play off, shown, stopped.
                MoodEngine& engine = rig.program->core().engine();
                engine.play.PlayIt = false;
                engine.UpdatePlayIt();
                engine.PauseResumePlay();
                settle();
                EXPECT_FALSE(rig.program->core().player().playing());
                return { rig.window->PausedMoodButtonCanvas, QStringLiteral("Play"), QString(QLatin1String("")) };
            } },
        { "Play/Pause while playing",
            [](ProgramRig& rig) -> Heard {
                return { rig.window->PausedMoodButtonCanvas, QStringLiteral("Pause"), QString(QLatin1String("")) };
            } },
        { "the shown page's tab",
            [](ProgramRig& rig) -> Heard {
                rig.preferences->startUp();
                PrefsWindow* prefs = rig.preferences->existing();
                auto* toolbar = prefs->findChild<QToolBar*>(QStringLiteral("PrefsToolbar"));
                EXPECT_EQ(accessibleOf(toolbar)->role(), QAccessible::PageTabList);
                QWidget* windowsTab = toolbar->widgetForAction(prefs->PrefsToolbarItem.at(1));
                act(windowsTab, QAccessibleActionInterface::pressAction());
                EXPECT_EQ(prefs->page(), 1);
                for (int i = 0; i < 5; ++i) {
                    QAccessibleInterface* tab = accessibleOf(toolbar->widgetForAction(prefs->PrefsToolbarItem.at(size_t(i))));
                    EXPECT_EQ(tab->role(), QAccessible::PageTab) << i;
                    EXPECT_EQ(tab->state().selected, i == 1) << i;
                    EXPECT_EQ(tab->state().checked, i == 1) << i;
                }
                return { windowsTab, QStringLiteral("Windows"), {} };
            } },
    };
    return rows;
}

class EveryText : public ::testing::TestWithParam<TextRow> { };

// What a sighted user reads is what the screen reader says: each caption is
// the element's name (or its value), and a change of it is announced.
TEST_P(EveryText, IsHeard)
{
    const ScreenReader reader;
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    const Heard heard = GetParam().heard(rig);
    QAccessibleInterface* iface = accessibleOf(heard.element);
    ASSERT_NE(iface, nullptr) << GetParam().what;
    EXPECT_EQ(iface->text(QAccessible::Name), heard.name);
    if (!heard.value.isNull()) {
        EXPECT_EQ(iface->text(QAccessible::Value), heard.value);
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Texts, EveryText, ::testing::ValuesIn(texts()),
    [](const ::testing::TestParamInfo<TextRow>& row) { return std::to_string(row.index); });

// GW_A11Y_DUMP=1: every window's tree, for reading.
TEST(AccessibilityDump, EveryWindow)
{
    if (qEnvironmentVariableIsEmpty("GW_A11Y_DUMP"))
        GTEST_SKIP();
    for (const WindowRow& row : windows()) {
        ProgramRig rig;
        QWidget* window = row.open(rig);
        ASSERT_NE(window, nullptr) << row.name;
        settle();
        std::vector<std::function<void(QWidget*)>> pages = row.pages;
        if (pages.empty())
            pages.push_back([](QWidget*) {});
        for (const auto& show : pages) {
            show(window);
            settle();
            std::printf("==== %s\n%s\n", row.name, qPrintable(tree(QAccessible::queryAccessibleInterface(window))));
        }
    }
}

} // namespace
