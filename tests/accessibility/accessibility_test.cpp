#include "accessibility_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include "app/info_windows/about_window.h"
#include "app/info_windows/startup_message_window.h"
#include "app/info_windows/update_windows.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/drawn/text_fit.h"
#include "controls/sliders/super_slider.h"
#include "controls/widgets/led_display.h"
#include "controls/widgets/progressbar_canvas.h"
#include "core/timer_requests.h"
#include "platform/colorpanel/color_panel.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "platform/toolbar/toolbar_customize_dialog.h"
#include "services/desktop/message_boxes.h"
#include "timectl/repeat_time_control.h"
#include "timectl/time_control.h"
#include "timectl/time_edit_field.h"
#include "timectl/timer_controls.h"
#include "undo/controls/search_field.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/save_prompt.h"
#include "undo/widgets/undo_window.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_color_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "visual/chime_window.h"
#include "visual/color_window.h"
#include "visual/piano_keyboard_window.h"
#include "windows/main/copy_moods_window.h"
#include "windows/pictures/scene_list_window.h"
#include "windows/pictures/scene_window.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/scheme_name_window.h"
#include "windows/quick/create_mood.h"
#include "windows/quick/mini_control_window.h"
#include "windows/quick/vols_window.h"
#include "windows/sleepwake/sleep_wake_msg_window.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "windows/sleepwake/wake_permission_window.h"
#include "windows/timers/time_of_day_window.h"
#include "windows/timers/timer_sheet.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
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

INSTANTIATE_TEST_SUITE_P(Windows, EveryAction, ::testing::ValuesIn(windows()), testName);

// What one element says, and what it should say.
struct Heard {
    QWidget* element = nullptr;
    QString name;
    QString value; // null: not checked
    // A cell of the element, a list, read instead of the list: its row and
    // column (-1: the element itself).
    int row = -1;
    int column = -1;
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

QWidget* openWindow(ProgramRig& rig, const char* name);

// The row of a list that shows the mark, a heavy arrow, in its first column.
int markedRow(const Listbox* list)
{
    for (int row = 0; row < list->RowCount(); ++row) {
        if (list->Cell(row, 0).contains(QChar(0x2794)))
            return row;
    }
    return -1;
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
                // The value is the setting the caption draws, with its unit;
                // the caption's other words name it.
                return { slider, QStringLiteral("Save Changes Delay"), QStringLiteral("70 sec") };
            } },
        { "the mood timer's time on its slider",
            [](ProgramRig& rig) -> Heard {
                TimerSheetSetup setup;
                setup.lengthName = QStringLiteral("Play Length");
                setup.lengthUnit = QStringLiteral("minutes");
                setup.seconds = 300;
                auto* sheet = rig.make<TimerSheet>(setup, rig.window.get());
                sheet->show();
                return { sheet->EventTimeSuperSlide, QStringLiteral("Play Length"),
                    QStringLiteral("05:00 (mm:ss)") };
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
                return { named<ListButton>(sheet, QStringLiteral("Sleep At: AM or PM")),
                    QStringLiteral("Sleep At: AM or PM: PM"), QStringLiteral("PM") };
            } },
        { "a time field's digits with their unit",
            [](ProgramRig& rig) -> Heard {
                SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
                return { named<TimeEditField>(sheet->sleepTimeControl, QStringLiteral("Sleep At: Hours")),
                    QStringLiteral("Sleep At: Hours"), QStringLiteral("08 hours") };
            } },
        { "a duration's Reset, with the field it resets",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                return { named<ListButton>(
                             rig.recordWindow->window(), QStringLiteral("Recording Length: Reset")),
                    QStringLiteral("Recording Length: Reset"), {} };
            } },
        { "a time field's step arrow, with its field",
            [](ProgramRig& rig) -> Heard {
                QWidget* schedule = openWindow(rig, "mood play time");
                return { named<QToolButton>(schedule, QStringLiteral("Repeat Every: Step down")),
                    QStringLiteral("Repeat Every: Step down"), {} };
            } },
        { "the mini controller's close box, with the mouse over it",
            [](ProgramRig& rig) -> Heard {
                auto* mini = static_cast<miniControlWindow*>(openWindow(rig, "mini controller"));
                mini->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(mini));
                QTest::mouseMove(mini->CloseButtonCanvas, mini->CloseButtonCanvas->rect().center());
                settle();
                EXPECT_EQ(mini->CloseButtonCanvas->Text, QStringLiteral("x")) << "the mouse is not over it";
                return { mini->CloseButtonCanvas, QStringLiteral("Close"), {} };
            } },
        { "the sleep timer's Now row, as one time of day",
            [](ProgramRig& rig) -> Heard {
                SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
                return { sheet->sleepTimeControl->currentTime(0)->parentWidget(),
                    QStringLiteral("Now: 8:00:00 PM"), QStringLiteral("8:00:00 PM") };
            } },
        { "the play schedule's Now row, as one time of day",
            [](ProgramRig& rig) -> Heard {
                auto* schedule = static_cast<TimeOfDayWindow*>(openWindow(rig, "mood play time"));
                return { schedule->tControls->currentTime(0)->parentWidget(),
                    QStringLiteral("Now: 8:00:00 PM"), QStringLiteral("8:00:00 PM") };
            } },
        { "the schedule's pop-up, by the caption beside it",
            [](ProgramRig& rig) -> Heard {
                auto* schedule = static_cast<TimeOfDayWindow*>(openWindow(rig, "mood play time"));
                return { schedule->MoodSelectBox, QStringLiteral("Add: Bells at Evening"),
                    QStringLiteral("Bells at Evening") };
            } },
        { "the colour schemes' pop-up, by its group's caption above it",
            [](ProgramRig& rig) -> Heard {
                auto* prefs = static_cast<PrefsWindow*>(openWindow(rig, "preferences"));
                prefs->PagePanel1->setCurrentIndex(1);
                return { prefs->ColorSchemeMenu, QStringLiteral("Window Color Schemes: default"),
                    QStringLiteral("default") };
            } },
        { "the piano's instrument pop-up, with no caption beside it",
            [](ProgramRig& rig) -> Heard {
                auto* piano = static_cast<PianoKeyboardWindow*>(openWindow(rig, "piano keyboard"));
                return { piano->instrumentMenu(), QStringLiteral("Instrument: Tubular bells"),
                    QStringLiteral("Tubular bells") };
            } },
        { "the copy window's theme pop-up, by the caption above it",
            [](ProgramRig& rig) -> Heard {
                auto* copy = static_cast<CopyMoodsWindow*>(openWindow(rig, "copy moods"));
                return { copy->ThemeListMenu,
                    QStringLiteral("Select Theme to copy highlighted Moods to: Evening"),
                    QStringLiteral("Evening") };
            } },
        { "a drawn pop-up, by the caption above it",
            [](ProgramRig& rig) -> Heard {
                auto* record = static_cast<RecordWindow*>(openWindow(rig, "audio record"));
                return { record->fileTypeList(), QStringLiteral("Convert recorded file to: No Conversion"),
                    QStringLiteral("No Conversion") };
            } },
        { "a drawn pop-up, by the caption with its unit above it",
            [](ProgramRig& rig) -> Heard {
                auto* record = static_cast<RecordWindow*>(openWindow(rig, "audio record"));
                return { record->sampleRateList(), QStringLiteral("Sample Rate (kHz): 44.100"),
                    QStringLiteral("44.100") };
            } },
        { "a fade slider's caption, said once",
            [](ProgramRig& rig) -> Heard {
                auto* prefs = static_cast<PrefsWindow*>(openWindow(rig, "preferences"));
                return { prefs->fadeDnMoodVolTimeSlider, QStringLiteral("Volume Fade Down"),
                    QStringLiteral("5 sec") };
            } },
        { "the other fade slider's caption, said once",
            [](ProgramRig& rig) -> Heard {
                auto* prefs = static_cast<PrefsWindow*>(openWindow(rig, "preferences"));
                return { prefs->fadeUpMoodVolTimeSlider, QStringLiteral("Volume Fade Up"),
                    QStringLiteral("5 sec") };
            } },
        { "the schedule button's two lines, read as the one phrase they make",
            [](ProgramRig& rig) -> Heard {
                ButtonCanvas* button = rig.window->MoodPlayTimeButton;
                EXPECT_EQ(button->TextLabel + u'/' + button->Text, QStringLiteral("No Moods/Scheduled"));
                return { button, QStringLiteral("No Moods Scheduled"), {} };
            } },
        { "the mark of the loaded synth, in words",
            [](ProgramRig& rig) -> Heard {
                auto* prefs = static_cast<PrefsWindow*>(openWindow(rig, "preferences"));
                prefs->PagePanel1->setCurrentIndex(3);
                const int row = markedRow(prefs->SynthListbox);
                EXPECT_GE(row, 0);
                return { prefs->SynthListbox, QStringLiteral("Loaded"), {}, row, 0 };
            } },
        { "the mark of the edited mood's scale, in words",
            [](ProgramRig& rig) -> Heard {
                auto* editor = static_cast<EditMoodsWindow*>(openWindow(rig, "mood editor"));
                editor->ChangePanels(1);
                const int row = markedRow(editor->sharedPage->ScalesListbox);
                EXPECT_GE(row, 0);
                return { editor->sharedPage->ScalesListbox, QStringLiteral("Mood's scale"), {}, row, 0 };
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
        { "the picture window's information line: the lines it shows",
            [](ProgramRig& rig) -> Heard {
                rig.pictures->startUp();
                SceneWindow* pictures = rig.pictures->window();
                return { pictures->SceneInfoCanvas,
                    QStringLiteral("Now Showing: \"<no pictures>\", Now Playing: \"Bells at Evening\""),
                    QStringLiteral("Now Showing: \"<no pictures>\"") };
            } },
        { "the empty search field: its prompt, where it is drawn cut, is its name alone",
            [](ProgramRig& rig) -> Heard {
                auto* search = rig.window->findChild<SearchFieldCanvas*>();
                EXPECT_TRUE(search->UserText()->text().endsWith(u'\u2026'))
                    << qPrintable(search->UserText()->text());
                return { search->UserText(), QStringLiteral("Search Moods"), QString(QLatin1String("")) };
            } },
        { "a caption broken over two lines, said once",
            [](ProgramRig& rig) -> Heard {
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                QRadioButton* digital = rig.recordWindow->window()->methodButton(1);
                EXPECT_TRUE(digital->text().contains(u'\n')) << qPrintable(digital->text());
                return { digital, QStringLiteral("Digital Audio"), {} };
            } },
        { "a two-line button's caption, said once",
            [](ProgramRig& rig) -> Heard {
                rig.preferences->startUp();
                ButtonCanvas* update = rig.preferences->existing()->UpdateSoundfilesButton;
                EXPECT_EQ(update->TextLabel + u' ' + update->Text, QStringLiteral("Press To Update"));
                return { update, QStringLiteral("Press To Update"), {} };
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
    if (heard.row >= 0) {
        QAccessibleTableInterface* table = iface->tableInterface();
        ASSERT_NE(table, nullptr);
        // The cell where the list draws that row and column, in whichever
        // column of the reader's table.
        auto* list = qobject_cast<QAbstractItemView*>(heard.element);
        ASSERT_NE(list, nullptr);
        const QRect drawn = list->visualRect(list->model()->index(heard.row, heard.column));
        const QRect place(list->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
        iface = nullptr;
        for (int c = 0; c < table->columnCount() && iface == nullptr; ++c) {
            if (QAccessibleInterface* cell = table->cellAt(heard.row, c); cell != nullptr && cell->rect() == place)
                iface = cell;
        }
        ASSERT_NE(iface, nullptr);
    }
    EXPECT_EQ(iface->text(QAccessible::Name), heard.name);
    if (!heard.value.isNull()) {
        EXPECT_EQ(iface->text(QAccessible::Value), heard.value);
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Texts, EveryText, ::testing::ValuesIn(texts()),
    [](const ::testing::TestParamInfo<TextRow>& row) { return std::to_string(row.index); });

// ---- What is drawn is what is read

// A window of the list of every window, opened as its user opens it.
QWidget* openWindow(ProgramRig& rig, const char* name)
{
    const auto row = std::find_if(windows().begin(), windows().end(),
        [name](const WindowRow& w) { return qstrcmp(w.name, name) == 0; });
    return row != windows().end() ? row->open(rig) : nullptr;
}

// What an element reads: its name, its value as text (null: not checked) and
// as a number with its range and step (NaN: not checked).
struct Reading {
    QString name;
    QString value;
    double number = qQNaN();
    double minimum = qQNaN();
    double maximum = qQNaN();
    double step = qQNaN();
};

struct ValueRow {
    const char* what;
    std::function<QWidget*(ProgramRig&)> element;
    Reading before;
    // A number a screen reader sets, and what the element reads then.
    double set;
    Reading after;
};

void PrintTo(const ValueRow& row, std::ostream* os)
{
    *os << row.what;
}

void expectReads(QAccessibleInterface* iface, const Reading& expected)
{
    EXPECT_EQ(iface->text(QAccessible::Name), expected.name);
    if (!expected.value.isNull()) {
        EXPECT_EQ(iface->text(QAccessible::Value), expected.value);
        // What a screen reader says of a spin box: its text.
        EXPECT_EQ(iface->role(), QAccessible::SpinBox);
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), expected.value);
    }
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    const double number = value->currentValue().toDouble();
    EXPECT_DOUBLE_EQ(number, expected.number);
    EXPECT_LE(value->minimumValue().toDouble(), number);
    EXPECT_GE(value->maximumValue().toDouble(), number);
    if (!std::isnan(expected.minimum)) {
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), expected.minimum);
    }
    if (!std::isnan(expected.maximum)) {
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), expected.maximum);
    }
    if (!std::isnan(expected.step)) {
        EXPECT_NEAR(value->minimumStepSize().toDouble(), expected.step, 1e-6);
    }
}

const std::vector<ValueRow>& valueRows()
{
    const auto editor = [](ProgramRig& rig) {
        WindowToggles::startUpWindow(WindowToggles::ProgramWindow::MoodEditor);
        return rig.editor.get();
    };
    static const std::vector<ValueRow> rows {
        { "the editor's Rel Vol knob, in the % it draws",
            [editor](ProgramRig& rig) -> QWidget* { return editor(rig)->instrumentPage->InstVolKnob[0]; },
            { QStringLiteral("Instrument 1 Rel Vol"), QStringLiteral("100%"), 100, 0, 200, 1 }, 160,
            { QStringLiteral("Instrument 1 Rel Vol"), QStringLiteral("160%"), 160, 0, 200, 1 } },
        { "an instrument's Pan, on the one pan scale, its side in words",
            [editor](ProgramRig& rig) -> QWidget* { return editor(rig)->instrumentPage->InstPanKnob[1]; },
            { QStringLiteral("Instrument 2 Pan"), QStringLiteral("centre"), 0, -100, 100, 100.0 / 63 }, -50,
            { QStringLiteral("Instrument 2 Pan"), QStringLiteral("50 left"), -50, -100, 100 } },
        { "an instrument's Pan all the way to one side",
            [editor](ProgramRig& rig) -> QWidget* { return editor(rig)->instrumentPage->InstPanKnob[0]; },
            { QStringLiteral("Instrument 1 Pan"), QStringLiteral("100 left"), -100, -100, 100 }, 100,
            { QStringLiteral("Instrument 1 Pan"), QStringLiteral("100 right"), 100, -100, 100 } },
        { "the soundfile's Pan, on the same scale",
            [editor](ProgramRig& rig) -> QWidget* {
                EditMoodsWindow* w = editor(rig);
                w->ChangePanels(2);
                return w->soundfilePage->SoundfilePanKnob;
            },
            { QStringLiteral("Soundfile Pan"), QStringLiteral("centre"), 0, -100, 100, 1 }, 35,
            { QStringLiteral("Soundfile Pan"), QStringLiteral("35 right"), 35, -100, 100 } },
        { "an instrument's Time slider, in the seconds it draws",
            [editor](
                ProgramRig& rig) -> QWidget* { return editor(rig)->instrumentPage->NoteTimeSuperSlider[0]; },
            { QStringLiteral("Instrument 1 Time (sec / whole note)"), QStringLiteral("2 sec"), 2, 0, 10,
                0.1 },
            3.5,
            { QStringLiteral("Instrument 1 Time (sec / whole note)"), QStringLiteral("3.5 sec"), 3.5, 0,
                10 } },
        { "the mood timer's play length, in the minutes its track draws",
            [](ProgramRig& rig) -> QWidget* {
                return static_cast<TimerSheet*>(openWindow(rig, "mood timer"))->EventTimeSuperSlide;
            },
            { QStringLiteral("Play Length"), QStringLiteral("05:00 (mm:ss)"), 5, 0, 120, 1.0 / 6 }, 1.5,
            { QStringLiteral("Play Length"), QStringLiteral("01:30 (mm:ss)"), 1.5, 0, 120 } },
        { "the piano's musical key, by the name drawn under it",
            [](ProgramRig& rig) -> QWidget* {
                return named<SuperSlider>(openWindow(rig, "piano keyboard"), QStringLiteral("Musical Key"));
            },
            { QStringLiteral("Musical Key"), QStringLiteral("C"), 0, 0, 11, 1 }, 2,
            { QStringLiteral("Musical Key"), QStringLiteral("D"), 2 } },
        { "the editor's musical key, by the name drawn under it",
            [editor](ProgramRig& rig) -> QWidget* { return editor(rig)->sharedPage->KeySuperSlider; },
            { QStringLiteral("Musical Key (base)"), QStringLiteral("C"), 0, 0, 11, 1 }, 7,
            { QStringLiteral("Musical Key (base)"), QStringLiteral("G"), 7 } },
        { "the sleep timer's clock time, in its name",
            [](ProgramRig& rig) -> QWidget* {
                return static_cast<SleepWakeTimerWindow*>(openWindow(rig, "sleep timer"))->sleepTimeControl->tod();
            },
            { QStringLiteral("Sleep At: 8:00:00 PM"), QStringLiteral("8:00:00 PM"), 20 * 3600 }, 21 * 3600,
            { QStringLiteral("Sleep At: 9:00:00 PM"), QStringLiteral("9:00:00 PM"), 21 * 3600 } },
        { "the repeat interval, in its name",
            [](ProgramRig& rig) -> QWidget* {
                return static_cast<SleepWakeTimerWindow*>(openWindow(rig, "sleep timer"))->rtControl->repeatControl();
            },
            { QStringLiteral("Repeat Every: 1 day"), QStringLiteral("01 days 00:00:00"), 86400 }, 5400,
            { QStringLiteral("Repeat Every: 1 hour 30 minutes"), QStringLiteral("00 days 01:30:00"), 5400 } },
    };
    return rows;
}

class EveryValue : public ::testing::TestWithParam<ValueRow> { };

// A value is read as it is drawn: the number drawn, in the units drawn, its
// range and step in them too, and its words as drawn, with unit or side
// ("50 left", "D"), the text a screen reader says. A number a screen reader
// sets is the drawn number, set as the mouse sets it: one undo entry.
TEST_P(EveryValue, IsReadAsDrawn)
{
    const ScreenReader reader;
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    const ValueRow& row = GetParam();
    QWidget* element = row.element(rig);
    ASSERT_NE(element, nullptr);
    settle();
    QAccessibleInterface* iface = accessibleOf(element);
    ASSERT_NE(iface, nullptr);
    {
        SCOPED_TRACE("as shown");
        expectReads(iface, row.before);
    }
    auto* window = dynamic_cast<UndoWindow*>(element->window());
    ASSERT_NE(window, nullptr);
    const int entries = window->uMgr()->index();
    ASSERT_NE(iface->valueInterface(), nullptr);
    iface->valueInterface()->setCurrentValue(row.set);
    settle();
    {
        SCOPED_TRACE("after a screen reader set it");
        expectReads(iface, row.after);
    }
    EXPECT_EQ(window->uMgr()->index(), entries + 1) << "one undo entry, as for the mouse";
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Values, EveryValue, ::testing::ValuesIn(valueRows()),
    [](const ::testing::TestParamInfo<ValueRow>& row) { return std::to_string(row.index); });

// The elements below an interface that have no name.
void addUnnamed(QAccessibleInterface* iface, QStringList& out)
{
    if (iface == nullptr || !iface->isValid())
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child == nullptr)
            continue;
        if (child->text(QAccessible::Name).isEmpty())
            out << QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(child->role()));
        addUnnamed(child, out);
    }
}

class TimeFieldsOf : public ::testing::TestWithParam<const char*> { };

// Every time field of the window reads the time it shows, as a number of
// seconds: a duration from 0 up to 31 days, a clock time as the seconds of
// today from now (or from the time shown, once the clock has passed it) up
// to 31 days on; and it holds no element without a name (the separators
// between its digits are read as part of its value); nor does a timer panel
// round them (its "Now:" row is one time of day, its separators no
// elements).
TEST_P(TimeFieldsOf, ReadTheTimeTheyShowWithNamedParts)
{
    // What each field shows as the window opens at 8 PM, in seconds.
    const std::map<QString, double> shown {
        { QStringLiteral("Recording Length: 0 seconds"), 0 },
        { QStringLiteral("At: 8:00:00 PM"), 20 * 3600 },
        { QStringLiteral("In: 0 seconds"), 0 },
        { QStringLiteral("Sleep At: 8:00:00 PM"), 20 * 3600 },
        { QStringLiteral("Sleep In: 0 seconds"), 0 },
        { QStringLiteral("Wake At: 8:00:00 PM"), 20 * 3600 },
        { QStringLiteral("Wake In: 0 seconds"), 0 },
        { QStringLiteral("Repeat Every: 1 day"), 86400 },
        { QStringLiteral("Repeat Every: 0 seconds"), 0 },
    };
    constexpr double kMonth = 31 * 86400;
    ProgramRig rig;
    QWidget* window = openWindow(rig, GetParam());
    ASSERT_NE(window, nullptr);
    settle();
    const QList<TimeControl*> fields = window->findChildren<TimeControl*>();
    ASSERT_FALSE(fields.isEmpty());
    for (const QTime now : { QTime(20, 0, 0), QTime(20, 0, 6) }) {
        Clock::setSource([now] { return QDateTime(QDate(2026, 12, 15), now); });
        const double today = now.msecsSinceStartOfDay() / 1000;
        for (TimeControl* field : fields) {
            QAccessibleInterface* iface = accessibleOf(field);
            ASSERT_NE(iface, nullptr);
            const QString name = iface->text(QAccessible::Name);
            SCOPED_TRACE(qPrintable(name + QStringLiteral(" at ") + now.toString()));
            ASSERT_EQ(shown.count(name), 1U);
            const double time = shown.at(name);
            QAccessibleValueInterface* value = iface->valueInterface();
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->currentValue().toDouble(), time);
            const bool clock = name.contains(QLatin1String("At:"));
            EXPECT_EQ(value->minimumValue().toDouble(), clock ? std::min(today, time) : 0);
            EXPECT_EQ(value->maximumValue().toDouble(), clock ? today + kMonth : kMonth);
            QStringList unnamed;
            addUnnamed(iface, unnamed);
            EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(u' '));
        }
    }
    for (TimerControls* panel : window->findChildren<TimerControls*>()) {
        QStringList unnamed;
        addUnnamed(accessibleOf(panel), unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << "in a timer panel: " << qPrintable(unnamed.join(u' '));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TimeFieldsOf, ::testing::Values("audio record", "sleep timer", "mood play time"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        return QString::fromLatin1(row.param).replace(u' ', u'_').toStdString();
    });

// The button Return presses is told as the default, and no other button is.
struct DefaultRow {
    const char* what;
    // The window, and the push button drawn as its default.
    std::function<std::pair<QWidget*, QPushButton*>(ProgramRig&)> open;
};

void PrintTo(const DefaultRow& row, std::ostream* os)
{
    *os << row.what;
}

std::pair<QWidget*, QPushButton*> messageBox(ProgramRig& rig, const myMsg::Request& request)
{
    // Built as the program's message boxes are, kept until the program ends.
    QMessageBox* box = myMsg::BuildMessageBox(request).release();
    rig.owned.push_back(box);
    box->show();
    return { box, box->defaultButton() };
}

const std::vector<DefaultRow>& defaultRows()
{
    static const std::vector<DefaultRow> rows {
        { "a question's Yes",
            [](ProgramRig& rig) {
                return messageBox(rig,
                    { QStringLiteral("Reset the preferences?"), QString(), QString(), myMsg::kYesNoQuestion,
                        nullptr, false });
            } },
        { "a delete question's Delete",
            [](ProgramRig& rig) {
                return messageBox(rig,
                    { QStringLiteral("Delete the mood?"), QString(), QStringLiteral("Delete"),
                        myMsg::kAskCaution, nullptr, false });
            } },
        { "the sleep timer's Done",
            [](ProgramRig& rig) {
                SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
                return std::pair<QWidget*, QPushButton*> { sheet, sheet->doneButton };
            } },
        { "the schedule editor's Done",
            [](ProgramRig& rig) {
                rig.timerWindows->showSchedule(rig.window.get());
                TimeOfDayWindow* schedule = rig.timerWindows->scheduleWindow();
                return std::pair<QWidget*, QPushButton*> { schedule, schedule->doneButton };
            } },
        { "Create a Mood's Create",
            [](ProgramRig& rig) {
                auto* sheet = static_cast<CreateMood*>(openWindow(rig, "create a mood"));
                return std::pair<QWidget*, QPushButton*> { sheet, sheet->CreateButton };
            } },
        { "the mood timer sheet's Done",
            [](ProgramRig& rig) {
                TimerSheetSetup setup;
                setup.lengthName = QStringLiteral("Play Length");
                setup.lengthUnit = QStringLiteral("minutes");
                auto* sheet = rig.make<TimerSheet>(setup, rig.window.get());
                sheet->show();
                return std::pair<QWidget*, QPushButton*> { sheet, sheet->doneButton };
            } },
    };
    return rows;
}

class DefaultButton : public ::testing::TestWithParam<DefaultRow> { };

TEST_P(DefaultButton, IsToldAsTheDefault)
{
    const ScreenReader reader;
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    const auto [window, expected] = GetParam().open(rig);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(expected, nullptr);
    settle();
    ASSERT_TRUE(expected->isDefault()) << "drawn as the default";
    int buttons = 0;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        ++buttons;
        QAccessibleInterface* iface = accessibleOf(button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->state().defaultButton, button == expected)
            << qPrintable(iface->text(QAccessible::Name));
    }
    EXPECT_GE(buttons, 2) << "the others are told as not the default";
}

INSTANTIATE_TEST_SUITE_P(Windows, DefaultButton, ::testing::ValuesIn(defaultRows()),
    [](const ::testing::TestParamInfo<DefaultRow>& row) { return std::to_string(row.index); });

// The words of a text, whatever the punctuation between them.
QStringList wordsOf(const QString& text)
{
    return text.toLower().split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts);
}

// Whether a name says the same words twice, as "name: caption" ("Digital
// Audio: Digital\nAudio", "Press To Update: Press, To Update").
bool saysTwice(const QString& name)
{
    for (qsizetype at = name.indexOf(QStringLiteral(": ")); at >= 0;
         at = name.indexOf(QStringLiteral(": "), at + 1)) {
        if (wordsOf(name.left(at)) == wordsOf(name.mid(at + 2)))
            return true;
    }
    return false;
}

void addTwiceSaid(QAccessibleInterface* iface, QStringList& out)
{
    if (iface == nullptr || !iface->isValid())
        return;
    if (const QString name = iface->text(QAccessible::Name); saysTwice(name))
        out << name;
    for (int i = 0; i < iface->childCount(); ++i)
        addTwiceSaid(iface->child(i), out);
}

class OneName : public ::testing::TestWithParam<const char*> { };

// The window's name for a control and its drawn caption, when they are the
// same words, are said once, also where the caption is broken over two
// lines to fit its place (as the program fits every form's captions).
TEST_P(OneName, PerControl)
{
    const auto row = std::find_if(windows().begin(), windows().end(),
        [](const WindowRow& w) { return qstrcmp(w.name, GetParam()) == 0; });
    ASSERT_NE(row, windows().end());
    ProgramRig rig;
    QWidget* window = row->open(rig);
    ASSERT_NE(window, nullptr);
    std::vector<std::function<void(QWidget*)>> pages = row->pages;
    if (pages.empty())
        pages.push_back([](QWidget*) {});
    for (const auto& show : pages) {
        show(window);
        settle();
        TextFit::FitWindow(window);
        QStringList twice;
        addTwiceSaid(accessibleOf(window), twice);
        EXPECT_TRUE(twice.isEmpty()) << qPrintable(twice.join(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, OneName,
    ::testing::Values("audio record", "preferences", "sleep timer", "picture window"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        return QString::fromLatin1(row.param).replace(u' ', u'_').toStdString();
    });

// The names of the elements a user acts on or moves into below the
// interface, shown ones only: buttons (each half of a "+"/"-" pair too),
// check boxes, radio buttons, pop-ups, page tabs, sliders, knobs, spin boxes
// (each part of a time field too), text fields, lists and links; and the
// groups a screen reader names on the way in, where they have a name.
void addControlNames(QAccessibleInterface* iface, QStringList& out)
{
    if (iface == nullptr || !iface->isValid())
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child == nullptr || child->state().invisible)
            continue;
        switch (child->role()) {
        case QAccessible::Button:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::PageTab:
        case QAccessible::Slider:
        case QAccessible::Dial:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::Link:
            out << child->text(QAccessible::Name);
            break;
        case QAccessible::Grouping:
            if (const QString name = child->text(QAccessible::Name); !name.isEmpty())
                out << name;
            break;
        default:
            break;
        }
        // A list's cells are its rows' data, not controls of their own: two
        // moods' Timer marks both read "01:00".
        const QAccessible::Role role = child->role();
        if (role != QAccessible::List && role != QAccessible::Table && role != QAccessible::Tree)
            addControlNames(child, out);
    }
}

struct NamesRow {
    std::string what;
    // The window, opened and shown as the row says.
    std::function<QWidget*(ProgramRig&)> shown;
};

void PrintTo(const NamesRow& row, std::ostream* os)
{
    *os << row.what;
}

// Every window the program opens, each page of it as shown by the program;
// then the windows in states that show controls of their own.
std::vector<NamesRow> namesRows()
{
    std::vector<NamesRow> rows;
    for (const WindowRow& window : windows()) {
        const std::string name = window.name;
        if (window.pages.empty()) {
            rows.push_back({ name, window.open });
            continue;
        }
        for (size_t page = 0; page < window.pages.size(); ++page) {
            rows.push_back({ name + " page " + std::to_string(page + 1),
                [open = window.open, show = window.pages.at(page)](ProgramRig& rig) -> QWidget* {
                    QWidget* shown = open(rig);
                    if (shown != nullptr)
                        show(shown);
                    return shown;
                } });
        }
    }
    rows.push_back({ "the preferences' Windows page, shown by its page tab", [](ProgramRig& rig) -> QWidget* {
                        auto* prefs = static_cast<PrefsWindow*>(openWindow(rig, "preferences"));
                        auto* toolbar = prefs->findChild<QToolBar*>(QStringLiteral("PrefsToolbar"));
                        QTest::mouseClick(
                            toolbar->widgetForAction(prefs->PrefsToolbarItem.at(1)), Qt::LeftButton);
                        EXPECT_EQ(prefs->page(), 1);
                        return prefs;
                    } });
    // Narrow, its page bar shows the pages not on show by their pictures
    // alone, each still named.
    rows.push_back({ "the mood editor made small by Window > Reset All Size & Position",
        [](ProgramRig& rig) -> QWidget* {
            QWidget* editor = openWindow(rig, "mood editor");
            editor->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
            rig.shell->actions().item(QStringLiteral("WindowResetAllWindows"))->trigger();
            settle();
            auto* toolbar = editor->findChild<QToolBar*>(QStringLiteral("EditToolbar"));
            int pictures = 0;
            for (auto* page : toolbar->findChildren<QToolButton*>())
                pictures += page->isVisible() && page->toolButtonStyle() == Qt::ToolButtonIconOnly ? 1 : 0;
            EXPECT_EQ(pictures, 2) << "the pages not on show by their pictures";
            return editor;
        } });
    // Shown by Window > Show Toolbar, the toolbar adds its buttons to the
    // main window's.
    rows.push_back({ "the main window with its toolbar shown", [](ProgramRig& rig) -> QWidget* {
                        rig.shell->actions().item(QStringLiteral("WindowHideToolbar"))->trigger();
                        settle();
                        return rig.window.get();
                    } });
    return rows;
}

class ControlNames : public ::testing::TestWithParam<NamesRow> { };

// Each control a user acts on is named for which control it is: none of the
// window as shown is nameless, and no two share a name.
TEST_P(ControlNames, SayWhichControlEachIs)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = GetParam().shown(rig);
    ASSERT_NE(window, nullptr);
    settle();
    // A message or the chimes has no control at all.
    QStringList names;
    addControlNames(accessibleOf(window), names);
    QStringList unnamedOrTwice;
    for (const QString& name : names) {
        if ((name.isEmpty() || names.count(name) > 1) && !unnamedOrTwice.contains(name))
            unnamedOrTwice << name;
    }
    EXPECT_TRUE(unnamedOrTwice.isEmpty())
        << "\"" << qPrintable(unnamedOrTwice.join(QStringLiteral("\", \""))) << "\" in\n"
        << qPrintable(names.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, ControlNames, ::testing::ValuesIn(namesRows()),
    [](const ::testing::TestParamInfo<NamesRow>& row) {
        QString name = QString::fromStdString(row.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return QString::number(row.index).toStdString() + "_" + name.left(40).toStdString();
    });

class SliderThumbs : public ::testing::TestWithParam<const char*> { };

// A click at the middle of a slider's thumb takes hold of it and lets it
// go: the value read is the value it had, wherever along the track the
// thumb stands (put there as a screen reader puts it), in every slider of
// the window.
TEST_P(SliderThumbs, AClickAtTheMiddleOfTheThumbMovesNothing)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openWindow(rig, GetParam());
    ASSERT_NE(window, nullptr);
    settle();
    int clicked = 0;
    for (SuperSlider* slider : window->findChildren<SuperSlider*>()) {
        if (!slider->isVisible() || !slider->isEnabled())
            continue;
        QAccessibleInterface* iface = accessibleOf(slider);
        ASSERT_NE(iface, nullptr);
        QAccessibleValueInterface* reading = iface->valueInterface();
        ASSERT_NE(reading, nullptr);
        const double low = reading->minimumValue().toDouble();
        const double high = reading->maximumValue().toDouble();
        for (int eighth = 0; eighth <= 8; ++eighth) {
            reading->setCurrentValue(low + (high - low) * eighth / 8);
            settle();
            const QString name = iface->text(QAccessible::Name);
            const QString value = iface->text(QAccessible::Value);
            const double number = reading->currentValue().toDouble();
            // The thumb is drawn centred on its value's place along the track.
            SliderModel& m = slider->model();
            const int along = m.GetCoordsFromValue(m.value());
            const QPoint middle = m.IsHorizontal ? QPoint(along, m.SliderTop + m.SliderHeight / 2)
                                                 : QPoint(slider->width() / 2, along);
            QTest::mouseClick(slider, Qt::LeftButton, {}, middle);
            settle();
            ++clicked;
            EXPECT_EQ(iface->text(QAccessible::Value), value) << qPrintable(name);
            EXPECT_EQ(reading->currentValue().toDouble(), number) << qPrintable(name);
        }
    }
    EXPECT_GT(clicked, 0);
}

// The windows whose sliders have more steps than their tracks have pixels,
// where the thumb's pixel is not its value's.
INSTANTIATE_TEST_SUITE_P(Windows, SliderThumbs,
    ::testing::Values("main window", "mood timer", "piano keyboard"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        return QString::fromLatin1(row.param).replace(u' ', u'_').toStdString();
    });

// Return or Enter on a focused page tab shows its page, as Space does.
TEST(PageTabs, ReturnOrEnterOnTheFocusedTabShowsItsPage)
{
    for (const char* name : { "preferences", "mood editor" }) {
        for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
            SCOPED_TRACE(std::string(name) + (key == Qt::Key_Return ? ", Return" : ", Enter"));
            ProgramRig rig;
            ASSERT_TRUE(rig.started);
            QWidget* window = openWindow(rig, name);
            ASSERT_NE(window, nullptr);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            settle();
            // The last tab, not the page shown, as a screen reader lists them.
            QAccessibleInterface* tab = nullptr;
            for (QToolBar* bar : window->findChildren<QToolBar*>()) {
                QAccessibleInterface* list = accessibleOf(bar);
                if (list == nullptr || list->role() != QAccessible::PageTabList)
                    continue;
                for (int i = 0; i < list->childCount(); ++i) {
                    QAccessibleInterface* child = list->child(i);
                    if (child != nullptr && child->role() == QAccessible::PageTab && !child->state().selected)
                        tab = child;
                }
            }
            ASSERT_NE(tab, nullptr);
            auto* button = qobject_cast<QWidget*>(tab->object());
            ASSERT_NE(button, nullptr);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(QApplication::focusWidget(), key);
            settle();
            EXPECT_TRUE(tab->state().selected) << qPrintable(tab->text(QAccessible::Name));
        }
    }
}

// What a control is, as a screen reader hears it: its role (which it says
// after the name, and by which it reads the control) and its name.
struct RoleRow {
    const char* what;
    std::function<QWidget*(ProgramRig&)> element;
    QAccessible::Role role;
    const char* name; // the name it starts with
};

void PrintTo(const RoleRow& row, std::ostream* os)
{
    *os << row.what;
}

class RoleOf : public ::testing::TestWithParam<RoleRow> { };

TEST_P(RoleOf, WhatIsDrawn)
{
    const ScreenReader reader;
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* element = GetParam().element(rig);
    ASSERT_NE(element, nullptr);
    settle();
    QAccessibleInterface* iface = accessibleOf(element);
    ASSERT_NE(iface, nullptr);
    EXPECT_STREQ(QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role()),
        QMetaEnum::fromType<QAccessible::Role>().valueToKey(GetParam().role));
    EXPECT_TRUE(iface->text(QAccessible::Name).startsWith(QString::fromUtf8(GetParam().name)))
        << iface->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Controls, RoleOf,
    ::testing::Values(RoleRow { "the piano's keys, a panel that holds them",
                          [](ProgramRig& rig) -> QWidget* {
                              return named(openWindow(rig, "piano keyboard"), QStringLiteral("Piano keys"));
                          },
                          QAccessible::Grouping, "Piano keys" },
        RoleRow { "the picture on show, named by what it shows",
            [](ProgramRig& rig) -> QWidget* {
                return static_cast<SceneWindow*>(openWindow(rig, "picture window"))->SceneCanvas;
            },
            QAccessible::Graphic, "Now Showing: " },
        // Text, no progress bar: a screen reader calls out a progress bar's
        // share in percent, which the bar never draws.
        RoleRow { "the mood timer's bar, read as its play order and times",
            [](ProgramRig& rig) -> QWidget* { return rig.window->MoodProgressbarCanvas; },
            QAccessible::StaticText, "Play " }),
    [](const ::testing::TestParamInfo<RoleRow>& row) { return std::to_string(row.index); });

// A colour swatch pressed by a screen reader opens the colour panel on its
// colour, as a click does, and stays a button with no checked state while
// the panel edits it and after it has closed: a button with one is heard
// as a check box ("Window Background Color check box checked").
TEST(ColourSwatch, OpensThePanelAndIsNoCheckBox)
{
    const ScreenReader reader;
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    auto* prefs = static_cast<PrefsWindow*>(openWindow(rig, "preferences"));
    ASSERT_NE(prefs, nullptr);
    prefs->PagePanel1->setCurrentIndex(1);
    settle();
    act(prefs->AllowColorSchemeEditingCheck, QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(prefs->AllowColorSchemeEditingCheck->isChecked());
    QWidget* swatch = prefs->SchemeColorCanvas.at(0);
    QAccessibleInterface* iface = accessibleOf(swatch);
    ASSERT_NE(iface, nullptr);
    act(swatch, QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(NSColorPanel::Visible());
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_FALSE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    NSColorPanel::Close();
    settle();
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(reader.checksToldFor(swatch), std::vector<bool> {});
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

// Each of the sleep timer's time fields reads and sets its own value: the
// "In" fields a duration, the "At" fields the clock time, as seconds from
// today's midnight (the rig's clock stands at 8:00 PM).
TEST(TimeFields, ReadAndSetTheirOwnValues)
{
    ProgramRig rig;
    SleepWakeTimerWindow* sheet = rig.sleepWake->openTimerSheet(rig.window.get());
    settle();
    for (TimerControls* timer : { sheet->sleepTimeControl, sheet->wakeTimeControl }) {
        QAccessibleInterface* at = accessibleOf(timer->tod());
        QAccessibleInterface* in = accessibleOf(timer->et());
        ASSERT_NE(at->valueInterface(), nullptr);
        ASSERT_NE(in->valueInterface(), nullptr);
        EXPECT_EQ(at->valueInterface()->currentValue().toDouble(), 20 * 3600);

        in->valueInterface()->setCurrentValue(5400);
        settle();
        EXPECT_EQ(in->valueInterface()->currentValue().toDouble(), 5400);
        EXPECT_EQ(at->text(QAccessible::Value), QStringLiteral("9:30:00 PM"));
        EXPECT_EQ(at->valueInterface()->currentValue().toDouble(), 21 * 3600 + 1800);

        at->valueInterface()->setCurrentValue(23 * 3600);
        settle();
        EXPECT_EQ(at->text(QAccessible::Value), QStringLiteral("11:00:00 PM"));
        EXPECT_EQ(at->valueInterface()->currentValue().toDouble(), 23 * 3600);
        EXPECT_EQ(in->valueInterface()->currentValue().toDouble(), 3 * 3600);
        // Tomorrow morning reads past today's last second.
        at->valueInterface()->setCurrentValue(86400 + 8 * 3600 + 900);
        settle();
        EXPECT_EQ(at->text(QAccessible::Value), QStringLiteral("8:15:00 AM, 1 day from today"));
        EXPECT_EQ(at->valueInterface()->currentValue().toDouble(), 86400 + 8 * 3600 + 900);
        EXPECT_LE(at->valueInterface()->minimumValue().toDouble(), 20 * 3600);
        EXPECT_GT(at->valueInterface()->maximumValue().toDouble(), 86400 + 8 * 3600 + 900);
    }
}

// The search field is empty while it shows its prompt (the prompt, whole
// where it is drawn cut, is its name, said once), and reads the typed text
// once there is some.
TEST(SearchField, TextIsNothingUnderThePromptThenTheTypedText)
{
    ProgramRig rig;
    auto* search = rig.window->findChild<SearchFieldCanvas*>();
    ASSERT_NE(search, nullptr);
    QAccessibleInterface* field = accessibleOf(search->UserText());
    ASSERT_NE(field, nullptr);
    QAccessibleTextInterface* text = field->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_EQ(text->text(0, text->characterCount()), QString());
    EXPECT_EQ(text->cursorPosition(), 0);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Search Moods"));
    EXPECT_EQ(field->text(QAccessible::Value), QString());

    search->UserText()->setFocus(Qt::OtherFocusReason);
    search->HandleGotFocus();
    QTest::keyClicks(search->UserText(), QStringLiteral("rain"));
    settle();
    EXPECT_EQ(search->SearchText(), QStringLiteral("rain"));
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("rain"));
    EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral("rain"));
    EXPECT_EQ(text->cursorPosition(), 4);
}

QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Given every item by Customize Toolbar, more than its window has room
// for, the main window's toolbar offers the rest through "More Toolbar
// Items", a button that unfolds the toolbar: heard as a button that
// expands, not as a check box.
TEST(ToolbarOverflow, IsAButtonThatUnfoldsTheToolbar)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    rig.shell->actions().item(QStringLiteral("WindowHideToolbar"))->trigger();
    rig.shell->actions().item(QStringLiteral("WindowCustomizeToolbar"))->trigger();
    settle();
    auto* sheet = rig.window->findChild<ToolbarCustomizeDialog*>();
    ASSERT_TRUE(sheet != nullptr && sheet->isVisible());
    QListWidget* available = sheet->availableList();
    for (int row = 0; row < available->count(); ++row) {
        available->scrollToItem(available->item(row));
        QTest::mouseClick(available->viewport(), Qt::LeftButton, {},
            available->visualItemRect(available->item(row)).center());
        QTest::mouseClick(buttonOf(sheet, QStringLiteral("Add")), Qt::LeftButton);
    }
    QTest::mouseClick(buttonOf(sheet, QStringLiteral("Done")), Qt::LeftButton);
    settle();
    auto* overflow = rig.window->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(overflow != nullptr && overflow->isVisible()) << "the toolbar has room for all its items";
    QAccessibleInterface* iface = accessibleOf(overflow);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("More Toolbar Items"));
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_FALSE(iface->state().checkable);
    EXPECT_TRUE(iface->state().expandable);
    EXPECT_FALSE(iface->state().expanded);
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_EQ(iface->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    act(overflow, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(iface->state().expanded);
}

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
