/*
 * Carries menu commands from an event to the code that performs them. CarbonEventMenuHandler picks
 * out the two command event types, wraps the event's menu in a MacMenu and passes code, menu and
 * item to the virtual Action or Enable. ApplicationMenuHandler overrides these for the tray menu,
 * matching the four-character code to a hook, in some cases after flipping a window setting. The
 * boolean result travels back as the answer whether the command was taken.
 */
#include "platform/menus/menu_command_handler.h"

#include "platform/menus/mac_menu.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/window_settings.h"

#include <QAction>
#include <QMenu>

namespace {

// Calling an empty std::function throws, so an unset hook is skipped here; the command then still
// counts as carried out.
template <class F, class... Args> void call(const F& hook, Args... args)
{
    if (hook)
        hook(args...);
}

} // namespace

// Each static registers its number once, on the first call. The numbers are handed out at run
// time, so other code has to compare against typeFor rather than a constant.
QEvent::Type CommandEvent::typeFor(Kind kind)
{
    static const QEvent::Type process = QEvent::Type(QEvent::registerEventType());
    static const QEvent::Type update = QEvent::Type(QEvent::registerEventType());
    return kind == ProcessCommand ? process : update;
}

CommandEvent::CommandEvent(Kind kind, QString command, QMenu* menu, int item, quint32 menuContext)
    : QEvent(typeFor(kind))
    , m_kind(kind)
    , m_command(std::move(command))
    , m_menu(menu)
    , m_item(item)
    , m_menuContext(menuContext)
{
    // A QEvent starts out accepted, which would read as handled before anyone had seen it.
    setAccepted(false); // until a handler takes it
}

bool CarbonEventMenuHandler::HandleCarbonEvent(QObject* /*target*/, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != CommandEvent::typeFor(CommandEvent::ProcessCommand)
        && type != CommandEvent::typeFor(CommandEvent::UpdateStatus))
        return false;
    // The cast relies on the type check above, as those two numbers are registered for
    // CommandEvent alone.
    auto* command = static_cast<CommandEvent*>(event);
    // The wrapper lives for this call only and owns nothing. If the menu has been deleted since
    // the event was made, it wraps null and its setters change nothing.
    MacMenu menu(command->menu());
    if (command->kind() == CommandEvent::ProcessCommand)
        return Action(command->command(), menu, command->item());
    // Asked while a menu opens: the item starts disabled and an Enable
    // handler that wants it usable enables it again.
    if ((command->menuContext() & CommandEvent::kMenuContextMenuEnabling) != 0)
        menu.SetEnabled(command->item(), false);
    return Enable(command->command(), menu, command->item());
}

bool CarbonEventMenuHandler::Action(const QString&, MacMenu&, int)
{
    return false;
}

bool CarbonEventMenuHandler::Enable(const QString&, MacMenu&, int)
{
    return false;
}

ApplicationMenuHandler::ApplicationMenuHandler(DockMenuCommands commands)
    : m_commands(std::move(commands))
{
}

bool ApplicationMenuHandler::Action(const QString& command, MacMenu&, int)
{
    try {
        if (command == QLatin1String("shuf")) {
            call(m_commands.ShuffleMood);
        } else if (command == QLatin1String("paus")) {
            call(m_commands.TogglePause);
        } else if (command == QLatin1String("nxtm")) {
            // Next and previous share one hook: the step is 1 or -1, and the mode is 1 for both.
            call(m_commands.selectMood, 1, 1);
        } else if (command == QLatin1String("prvm")) {
            call(m_commands.selectMood, -1, 1);
        } else if (command == QLatin1String("zmmm")) {
            // Small mode both ways, whatever the zoom box's own setting.
            MainWindowSettings::WindowSmall = !MainWindowSettings::WindowSmall;
            call(m_commands.UpdateWindowSmall);
        } else if (command == QLatin1String("swsc")) {
            // The flag is flipped before the hook runs, so code reading it from the hook sees the
            // new value: false becomes true, then the update is called.
            PictureWindowSettings::ShowScene = !PictureWindowSettings::ShowScene;
            call(m_commands.UpdateShowScene, true);
        } else if (command == QLatin1String("swch")) {
            call(m_commands.ToggleChimes);
        } else if (command == QLatin1String("swcs")) {
            call(m_commands.ToggleColors);
        } else if (command == QLatin1String("swmd")) {
            RecordWindowSettings::ShowRecordWindow = !RecordWindowSettings::ShowRecordWindow;
            call(m_commands.UpdateRecordWindow);
        } else {
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Exceptions stop here because Qt does not support throwing through its event dispatch.
        // After the report, control falls to the final return and the command answers false.
        ErrorReporter::HandleError(e);
    } catch (...) {
        ErrorReporter::HandleUnknownError();
    }
    return false;
}

bool ApplicationMenuHandler::Enable(const QString&, MacMenu&, int)
{
    return true;
}
