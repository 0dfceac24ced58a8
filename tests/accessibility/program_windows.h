/*
 * Holds one table of rows, each tying a window's name to a function that opens it on a ProgramRig
 * and to functions that turn its pages. A test takes a row, calls its open on a new rig, checks
 * the widget for null, then runs each function pagesOf gives on that widget. Some rows go through
 * the program's own toggles and slots and read the window back from the rig; others build it with
 * rig.make, which keeps it until the rig ends. The rows hold no widgets themselves, so what open
 * returns must not be used after its rig is gone.
 */
#pragma once

// Every window of the program, as a user opens it on the program rig, with
// the pages it shows one at a time: the one list the accessibility walk and
// the window pictures go through.

#include "accessibility_walk.h"
#include "program_rig.h"

#include "app/info_windows/about_window.h"
#include "app/info_windows/startup_message_window.h"
#include "app/info_windows/update_windows.h"
#include "pictures/scene_state.h"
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
#include "windows/quick/mini_control_window.h"
#include "windows/quick/vols_window.h"
#include "windows/sleepwake/sleep_wake_msg_window.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "windows/sleepwake/wake_permission_window.h"
#include "windows/timers/time_of_day_window.h"
#include "windows/timers/timer_sheet.h"

#include <QColor>
#include <QImage>
#include <QStackedWidget>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ProgramWindows {

// A window of the program as a user opens it, and the pages it shows one
// at a time (none: the one view it has).
struct WindowRow {
    // Also the key tests look a row up by, as PagesByTab does, and through testName part of a
    // test's name, so it must be unique and made of letters, digits and spaces.
    const char* name;
    // May return null when the window could not be brought up, so callers check before use. The
    // caller does not own the widget and must not delete it.
    std::function<QWidget*(ProgramRig&)> open;
    // Each is given the widget this row's open returned, and no other, since page() casts it
    // without a check.
    std::vector<std::function<void(QWidget*)>> pages;
};

// Test output names the window.
inline void PrintTo(const WindowRow& row, std::ostream* os)
{
    *os << row.name;
}

// A test of a row is named by its window ("mood_editor").
inline std::string testName(const ::testing::TestParamInfo<WindowRow>& row)
{
    QString name = QString::fromLatin1(row.param.name);
    // GoogleTest takes only letters, digits and underscores in a parameter's name: "mood play
    // time" becomes "mood_play_time".
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name.toStdString();
}

// The row's pages, or a show of its one view when it has none.
inline std::vector<std::function<void(QWidget*)>> pagesOf(const WindowRow& row)
{
    // One function that does nothing makes a caller's loop run once for a window without pages.
    // With an empty list the loop would be skipped and the test would pass having looked at
    // nothing.
    if (row.pages.empty())
        return { [](QWidget*) {} };
    return row.pages;
}

// Hands the window back so that a row can make, show and return it in one expression.
inline QWidget* shown(QWidget* window)
{
    window->show();
    return window;
}

// Makes a function that remembers the index and turns to that page later. Pages count from 0, so
// page<PrefsWindow>(4) is the fifth.
template <class Window>
std::function<void(QWidget*)> page(int index)
{
    // The cast is unchecked: Window must be the real class of the widget the row opens.
    return [index](QWidget* w) { static_cast<Window*>(w)->PagePanel1->setCurrentIndex(index); };
}

// The table is built on the first call and shared from then on, so references and iterators into
// it stay good. Tests are registered from it before any rig exists, which is why a row does its
// work inside open, on the rig it is given.
inline const std::vector<WindowRow>& windows()
{
    static const std::vector<WindowRow> rows {
        { "main window", [](ProgramRig& rig) -> QWidget* { return rig.window.get(); }, {} },
        { "mood editor",
            [](ProgramRig& rig) -> QWidget* {
                // Goes through the slot ProgramRig sets for the mood editor, which makes the
                // editor on first use. Until then rig.editor is null, so it is read only
                // afterwards.
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::MoodEditor);
                return rig.editor.get();
            },
            { page<EditMoodsWindow>(0), page<EditMoodsWindow>(1), page<EditMoodsWindow>(2) } },
        { "preferences",
            [](ProgramRig& rig) -> QWidget* {
                rig.preferences->startUp();
                return rig.preferences->existing();
            },
            { page<PrefsWindow>(0), page<PrefsWindow>(1), page<PrefsWindow>(2), page<PrefsWindow>(3),
                page<PrefsWindow>(4) } },
        { "audio record",
            [](ProgramRig& rig) -> QWidget* {
                // The rig's prepare hook gives the record window a save dialog that notes its
                // title and answers with a fixed path.
                WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
                return rig.recordWindow->window();
            },
            {} },
        { "sleep timer",
            [](ProgramRig& rig) -> QWidget* { return rig.sleepWake->openTimerSheet(rig.window.get()); }, {} },
        { "mood play time",
            [](ProgramRig& rig) -> QWidget* {
                rig.timerWindows->showSchedule(rig.window.get());
                return rig.timerWindows->scheduleWindow();
            },
            {} },
        { "volumes",
            [](ProgramRig& rig) -> QWidget* {
                // The player is asked, but the window is read from rig.quick, which is built on
                // the same core.
                rig.program->core().player().toggleVolumesWindow(false);
                return rig.quick->volumesWindow();
            },
            {} },
        { "mini controller",
            [](ProgramRig& rig) -> QWidget* {
                // Set before the call below, which takes no argument to say whether the window is
                // wanted.
                MiniControlSettings::ShowMiniControls = true;
                WindowToggles::ShowMiniControlWindow();
                return rig.quick->miniController();
            },
            {} },
        { "create a mood",
            [](ProgramRig& rig) -> QWidget* { return shown(rig.make<CreateMood>(rig.program->core(), rig.window.get())); },
            {} },
        { "mood timer",
            [](ProgramRig& rig) -> QWidget* {
                // The sheet the mood timer's command shows, made here so that it
                // stays open (the command waits until it closes).
                TimerSheetSetup setup;
                setup.windowTitle = QStringLiteral("Mood Timer");
                setup.titlePrefix = QStringLiteral("Mood Timer: ");
                setup.itemName = rig.program->core().moods().name(0);
                setup.lengthName = QStringLiteral("Play Length");
                setup.lengthUnit = QStringLiteral("minutes");
                setup.orderCaption = QStringLiteral("Mood Play Order");
                setup.helpText = QStringLiteral("Mood Play Length (minutes)");
                // 300 seconds is 5 in the sheet's unit, minutes.
                setup.seconds = 300;
                setup.saveCode = UndoStack::kSaveBoth;
                return shown(rig.make<TimerSheet>(setup, rig.window.get()));
            },
            {} },
        { "picture window",
            [](ProgramRig& rig) -> QWidget* {
                rig.pictures->startUp();
                return rig.pictures->window();
            },
            {} },
        // With three pictures, the first on the picture timer's list and
        // showing.
        { "picture list",
            [](ProgramRig& rig) -> QWidget* {
                // Each word serves twice, as the colour that fills the picture and as the
                // picture's name. The pictures go in before the list opens; CheckColumn reads the
                // check box in the list's first row.
                for (const char* colour : { "Red", "Green", "Blue" }) {
                    QImage picture(40, 30, QImage::Format_RGB32);
                    // A new QImage's pixels are uninitialised, so the fill is what makes the
                    // picture the same in each run.
                    picture.fill(QColor(QString::fromLatin1(colour)));
                    QString error;
                    // A picture refused ends the row with null, which fails the test at its null
                    // check instead of walking a shorter list.
                    if (!rig.program->scenes().addPicture(picture, QString::fromLatin1(colour), &error))
                        return nullptr;
                }
                // Pictures are numbered from 1 here, while moods count from 0, as in name(0)
                // above.
                rig.program->scenes().setMarked(1, true);
                rig.program->scenes().DisplayPicture(1);
                rig.pictures->startUpList();
                return rig.pictures->listWindow();
            },
            {} },
        { "chimes",
            [](ProgramRig& rig) -> QWidget* {
                GlimWaverCore& core = rig.program->core();
                auto* chimes = rig.make<ChimeWindow>(core.engineEvents(), core.soundSettings(), rig.program->windowTimers());
                chimes->Startup();
                return chimes;
            },
            {} },
        { "colours",
            [](ProgramRig& rig) -> QWidget* {
                GlimWaverCore& core = rig.program->core();
                // The callback gives the same three numbers each time, so the window does not
                // depend on what is playing.
                auto* colours = rig.make<ColorWindow>(
                    core.engineEvents(), core.soundSettings(), [] { return std::array<int, 3> { 3, 3, 3 }; });
                colours->StartUp();
                return colours;
            },
            {} },
        { "piano keyboard",
            [](ProgramRig& rig) -> QWidget* {
                auto* keyboard = rig.make<PianoKeyboardWindow>(rig.program->core());
                keyboard->StartUp(rig.window.get());
                return keyboard;
            },
            {} },
        { "about",
            [](ProgramRig& rig) -> QWidget* {
                auto* about = rig.make<AboutWindow>();
                about->Show();
                return about;
            },
            {} },
        { "startup message", [](ProgramRig& rig) -> QWidget* { return shown(rig.make<InitMsgWindow>()); }, {} },
        { "update check",
            [](ProgramRig& rig) -> QWidget* {
                auto* check = rig.make<UpdateCheckWindow>();
                // The texts are set before the window is shown, so it is never walked empty.
                check->ShowMsg(QStringLiteral("Checking for updates"), QStringLiteral("Please wait"), true);
                return shown(check);
            },
            {} },
        { "update",
            [](ProgramRig& rig) -> QWidget* {
                auto* update = rig.make<UpdateWindow>();
                update->fill(QStringLiteral("5.0"), QStringLiteral("Linux"), QStringLiteral("Notes"),
                    UpdateWindow::Installability::Allowed);
                return shown(update);
            },
            {} },
        { "download", [](ProgramRig& rig) -> QWidget* { return shown(rig.make<DownLoadWindow>()); }, {} },
        { "save prompt", [](ProgramRig& rig) -> QWidget* { return shown(rig.make<SavePrompt>(rig.window.get())); }, {} },
        { "copy moods",
            [](ProgramRig& rig) -> QWidget* {
                // PopUpList needs two themes: its pop-up starts at Evening, and one Down must
                // reach a different entry, Morning.
                return shown(rig.make<CopyMoodsWindow>(
                    QStringList { QStringLiteral("Evening"), QStringLiteral("Morning") },
                    [&rig](int theme) {
                        // Noted in the rig's list, which model() includes in its text. Holding the
                        // rig by reference works because the rig deletes this window in its
                        // destructor, while said still exists.
                        rig.said << QStringLiteral("copied to theme %1").arg(theme);
                        return true;
                    },
                    rig.window.get()));
            },
            {} },
        { "scheme name", [](ProgramRig& rig) -> QWidget* { return shown(rig.make<ColorSchemeNameWindow>()); }, {} },
        { "wake permission",
            [](ProgramRig& rig) -> QWidget* {
                // The permission check runs on a worker thread and posts its answer back, so the
                // window cannot be read straight after this call.
                rig.computer->wakeCheck(true);
                AccessibilityWalk::settle();
                return WakePermissionWindow::existing();
            },
            {} },
        { "sleep message",
            [](ProgramRig&) -> QWidget* {
                // The message window is reached by static calls, so the rig is not used, but open
                // has the same signature in each row.
                SleepWakeMsgWindow::show(QStringLiteral("Unable to sleep computer!"));
                return SleepWakeMsgWindow::existing();
            },
            {} },
        { "customize toolbar",
            [](ProgramRig& rig) -> QWidget* {
                rig.window->commands().toolbar().ShowCustomizationSheet();
                // The sheet is not handed back by the call above, so it is looked for among all
                // the main window's descendants; null means none was found there.
                return rig.window->findChild<ToolbarCustomizeDialog*>();
            },
            {} },
    };
    return rows;
}

} // namespace ProgramWindows
