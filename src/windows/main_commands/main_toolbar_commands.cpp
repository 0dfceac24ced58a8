#include "windows/main_commands/main_toolbar_commands.h"

#include "services/desktop/window_stacking.h"
#include "services/globals.h"

#include <QWidget>

namespace MainToolbarCommands {
namespace {

using Globals::ProgramWindow;

std::function<bool()> slotExists(ProgramWindow which)
{
    return [which] { return Globals::hasWindowSlot(which); };
}

} // namespace

MainWindowToolbar::Command togglePreferences()
{
    return { [] {
                QWidget* prefs = Globals::programWindow(ProgramWindow::Preferences);
                if (prefs != nullptr && prefs->isVisible())
                    Globals::shutDownWindow(ProgramWindow::Preferences);
                else
                    Globals::startUpWindow(ProgramWindow::Preferences);
            },
        slotExists(ProgramWindow::Preferences) };
}

MainWindowToolbar::Command togglePictures()
{
    return { [] {
                QWidget* pictures = Globals::programWindow(ProgramWindow::PictureWindow);
                if (pictures == nullptr) {
                    Globals::startUpWindow(ProgramWindow::PictureWindow);
                } else if (GlobalMethods::ShouldWeShow(pictures, false)) {
                    if (GlobalMethods::GetWindowCollapsed(pictures))
                        GlobalMethods::SetWindowCollapsed(pictures, false);
                    pictures->show();
                    pictures->raise();
                } else {
                    Globals::shutDownWindow(ProgramWindow::PictureWindow);
                }
            },
        slotExists(ProgramWindow::PictureWindow) };
}

MainWindowToolbar::Command toggleChimes()
{
    return { [] {
                Globals::ShowChimes = !Globals::ShowChimes;
                Globals::UpdateShowChimes();
            },
        slotExists(ProgramWindow::Chimes) };
}

MainWindowToolbar::Command toggleColors()
{
    return { [] {
                Globals::ShowColors = !Globals::ShowColors;
                Globals::UpdateShowColors();
            },
        slotExists(ProgramWindow::Colors) };
}

MainWindowToolbar::Command toggleMoodEditor()
{
    return { [] { Globals::EditMoods(false); }, slotExists(ProgramWindow::MoodEditor) };
}

MainWindowToolbar::Command help()
{
    return { [] { Globals::callForHelp(Globals::HelpTopicNum, Globals::HelpTextPos); }, {} };
}

void installProgramCommands(MainWindowToolbar& toolbar)
{
    toolbar.setCommand(QStringLiteral("prefs"), togglePreferences());
    toolbar.setCommand(QStringLiteral("scene"), togglePictures());
    toolbar.setCommand(QStringLiteral("chimes"), toggleChimes());
    toolbar.setCommand(QStringLiteral("colors"), toggleColors());
    toolbar.setCommand(QStringLiteral("edit"), toggleMoodEditor());
    toolbar.setCommand(QStringLiteral("help"), help());
}

} // namespace MainToolbarCommands
