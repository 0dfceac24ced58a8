/*
 * Builds the commands behind the toolbar buttons that open, close or toggle other windows, and
 * puts them on their keys. Each command pairs the work with a test of whether it can be done; for
 * the window commands that test asks for the window's slot. Nothing is decided while a command is
 * being built: windows, settings and slots are looked up at each click or enabling pass. The
 * install functions only store commands, so buttons already on screen need a later refreshEnabled.
 */
#include "windows/main_commands/main_toolbar_commands.h"

#include "core/sound_settings.h"
#include "services/desktop/window_stacking.h"
#include "services/globals.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"

#include <QPointer>
#include <QWidget>

namespace MainToolbarCommands {
namespace {

using WindowToggles::ProgramWindow;

// Captures only the enum value and asks anew on each call, so a slot filled after installation
// counts from the next refresh.
std::function<bool()> slotExists(ProgramWindow which)
{
    return [which] { return WindowToggles::hasWindowSlot(which); };
}

} // namespace

MainWindowToolbar::Command togglePreferences()
{
    return { [] {
                QWidget* prefs = WindowToggles::programWindow(ProgramWindow::Preferences);
                if (prefs != nullptr && prefs->isVisible())
                    WindowToggles::shutDownWindow(ProgramWindow::Preferences);
                else
                    WindowToggles::startUpWindow(ProgramWindow::Preferences);
            },
        slotExists(ProgramWindow::Preferences) };
}

// A missing window is started, one that ShouldWeShow picks out is brought up, and in the remaining
// case it is shut down. The null test comes first because the other branches use the widget.
MainWindowToolbar::Command togglePictures()
{
    return { [] {
                QWidget* pictures = WindowToggles::programWindow(ProgramWindow::PictureWindow);
                if (pictures == nullptr) {
                    WindowToggles::startUpWindow(ProgramWindow::PictureWindow);
                } else if (GlobalMethods::ShouldWeShow(pictures, false)) {
                    if (GlobalMethods::GetWindowCollapsed(pictures))
                        GlobalMethods::SetWindowCollapsed(pictures, false);
                    pictures->show();
                    pictures->raise();
                } else {
                    WindowToggles::shutDownWindow(ProgramWindow::PictureWindow);
                }
            },
        slotExists(ProgramWindow::PictureWindow) };
}

MainWindowToolbar::Command toggleRecordWindow()
{
    return { [] {
                // The switch is flipped before the update call, which takes no argument and so
                // cannot be told the wanted state directly.
                RecordWindowSettings::ShowRecordWindow = !RecordWindowSettings::ShowRecordWindow;
                WindowToggles::UpdateRecordWindow();
            },
        slotExists(ProgramWindow::RecordWindow) };
}

// The command keeps a reference to sound, so sound must outlive the toolbar's use of it.
MainWindowToolbar::Command toggleChimes(SoundSettings& sound)
{
    return { [&sound] {
                sound.setChimesShown(!sound.chimesShown());
                WindowToggles::UpdateShowChimes();
            },
        slotExists(ProgramWindow::Chimes) };
}

MainWindowToolbar::Command toggleColors(SoundSettings& sound)
{
    return { [&sound] {
                sound.setColoursShown(!sound.coloursShown());
                WindowToggles::UpdateShowColors();
            },
        slotExists(ProgramWindow::Colors) };
}

MainWindowToolbar::Command toggleMoodEditor()
{
    return { [] { WindowToggles::EditMoods(false); }, slotExists(ProgramWindow::MoodEditor) };
}

MainWindowToolbar::Command help(QWidget* window)
{
    // The guarded pointer turns null when the widget is destroyed, so a late click passes null and
    // not a dangling address. The empty second member makes help available at all times.
    return { [window = QPointer<QWidget>(window)] {
                WindowToggles::callForHelp(
                    WindowHelpers::HelpTopicNum, WindowHelpers::HelpTextPos, window.data());
            },
        {} };
}

void installProgramCommands(MainWindowToolbar& toolbar, QWidget* window)
{
    toolbar.setCommand(QStringLiteral("prefs"), togglePreferences());
    toolbar.setCommand(QStringLiteral("scene"), togglePictures());
    toolbar.setCommand(QStringLiteral("record"), toggleRecordWindow());
    toolbar.setCommand(QStringLiteral("edit"), toggleMoodEditor());
    toolbar.setCommand(QStringLiteral("help"), help(window));
}

void installNoteWindowCommands(MainWindowToolbar& toolbar, SoundSettings& sound)
{
    toolbar.setCommand(QStringLiteral("chimes"), toggleChimes(sound));
    toolbar.setCommand(QStringLiteral("colors"), toggleColors(sound));
}

} // namespace MainToolbarCommands
