/*
 * Gathers what the main window can be told to do from the menu bar, the toolbar and the context
 * menu, and keeps the three in step. Menu commands are found by name in a handler map; an item
 * listed in windowItems without a handler is shown disabled. The toolbar's Delete and Sleep/Wake
 * buttons borrow their handlers from the same map. Settings shared with other windows are flipped
 * here first, and then the hooks, the Preferences check boxes or the window updates are told. The
 * window's own work comes in through hooks, many of which may be empty.
 */
#include "windows/main_commands/main_window_commands.h"

#include "platform/menus/menu_commands.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/globals.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "windows/main_commands/main_toolbar_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>

// EnableMenuItems disables the names listed here that have no handler, so a name belongs here only
// if this class's map is where its work is found.
const QStringList& MainWindowCommands::windowItems()
{
    // The undo pair belongs to the window's undo history, not to this list.
    static const QStringList items = { QStringLiteral("FileNewTheme"), QStringLiteral("EditCut"),
        QStringLiteral("EditCopyCustom"), QStringLiteral("EditCopy"), QStringLiteral("EditPaste"),
        QStringLiteral("EditClear"), QStringLiteral("EditSelectAll"), QStringLiteral("TimersSleepWakeTimers"),
        QStringLiteral("TimersMoodPlayTime"), QStringLiteral("TimersMoodTimer"), QStringLiteral("MoodAddaMood"),
        QStringLiteral("MoodCreateaMood"), QStringLiteral("MoodAddaTheme"), QStringLiteral("MoodCopyMoodstoTheme"),
        QStringLiteral("MoodRestoreMoodSession"), QStringLiteral("MoodRestoreMoodOriginalValues"),
        QStringLiteral("MoodUnsortColumns"), QStringLiteral("MoodResetColumnWidths"), QStringLiteral("WindowZoom"),
        QStringLiteral("WindowHideToolbar"), QStringLiteral("WindowCustomizeToolbar") };
    return items;
}

// FileShowCurrentMood and FileSaveSelectedMoods are here but not in windowItems, so a missing
// handler for them does not disable them in EnableMenuItems.
const QStringList& MainWindowCommands::applicationWideItems()
{
    // Not the Edit menu's items, which act on the focused list or field,
    // nor Zoom, which switches the front window's size.
    static const QStringList items = { QStringLiteral("FileNewTheme"), QStringLiteral("FileShowCurrentMood"),
        QStringLiteral("FileSaveSelectedMoods"), QStringLiteral("TimersSleepWakeTimers"),
        QStringLiteral("TimersMoodPlayTime"), QStringLiteral("TimersMoodTimer"), QStringLiteral("MoodAddaMood"),
        QStringLiteral("MoodCreateaMood"), QStringLiteral("MoodAddaTheme"), QStringLiteral("MoodCopyMoodstoTheme"),
        QStringLiteral("MoodRestoreMoodSession"), QStringLiteral("MoodRestoreMoodOriginalValues"),
        QStringLiteral("MoodUnsortColumns"), QStringLiteral("MoodResetColumnWidths"),
        QStringLiteral("WindowHideToolbar"), QStringLiteral("WindowCustomizeToolbar") };
    return items;
}

// The EditCopy handler does nothing but report success. It has to exist all the same, or
// EnableMenuItems would disable the item right after the rules had enabled it for a text field.
MainWindowCommands::MainWindowCommands(QMainWindow& window, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_hooks(std::move(hooks))
{
    m_toolbar.setLayoutChangedHandler([this] { redraw(); });
    MainToolbarCommands::installProgramCommands(m_toolbar, &m_window);

    // The focused text field copies its own text.
    setHandler(QStringLiteral("EditCopy"), [](int) { return true; });
    setHandler(QStringLiteral("MoodAddaMood"), [this](int) {
        if (m_hooks.newMood)
            m_hooks.newMood();
        return true;
    });
    // Registered only when the hook is there, so that without it the menu item is disabled. The
    // zoom and column width commands below follow the same pattern, and the hooks are tested just
    // once, at construction.
    if (m_hooks.createMood) {
        setHandler(QStringLiteral("MoodCreateaMood"), [this](int) {
            m_hooks.createMood();
            return true;
        });
    }
    if (m_hooks.updateWindowSmall) {
        setHandler(QStringLiteral("WindowZoom"), [this](int) {
            MainWindowSettings::WindowSmall = !MainWindowSettings::WindowSmall;
            m_hooks.updateWindowSmall();
            return true;
        });
    }
    if (m_hooks.setColumnWidths) {
        setHandler(QStringLiteral("MoodResetColumnWidths"), [this](int) {
            resetColumnWidths();
            return true;
        });
    }
    setHandler(QStringLiteral("WindowHideToolbar"), [this](int) {
        toggleToolbar();
        return true;
    });
    setHandler(QStringLiteral("WindowCustomizeToolbar"), [this](int) {
        showCustomizeSheet();
        return true;
    });
}

MainWindowCommands::~MainWindowCommands()
{
    // Runs in the destructor's body, while the members still exist, so a layout callback raised by
    // the teardown can still reach the hooks.
    m_toolbar.Destroy();
}

bool MainWindowCommands::createToolbar()
{
    return m_toolbar.setUp(&m_window);
}

void MainWindowCommands::applyToolbarVisibility()
{
    m_toolbar.setShown(MainWindowSettings::GlimWaverToolbarVisible);
}

// The reverse of applyToolbarVisibility. A toolbar that was never created counts as hidden, and
// that is then what gets stored.
void MainWindowCommands::storeToolbarVisibility()
{
    MainWindowSettings::GlimWaverToolbarVisible = m_toolbar.isShown();
}

// An empty handler removes the entry, so hasHandler also tells whether there is something to call.
// Changes to the two names shared with the toolbar rebind its buttons at once.
void MainWindowCommands::setHandler(const QString& name, Handler handler)
{
    if (handler)
        m_handlers[name] = std::move(handler);
    else
        m_handlers.erase(name);
    if (name == QLatin1String("EditClear"))
        installToolbarHandlers();
    if (name == QLatin1String("TimersSleepWakeTimers"))
        installToolbarHandlers();
}

bool MainWindowCommands::hasHandler(const QString& name) const
{
    return m_handlers.count(name) != 0;
}

// The button lambdas look the handler up by name at each click instead of holding a copy, so a
// replaced handler takes effect. When EditClear has no handler, an empty command takes Delete's
// work away. Both pass index 0.
void MainWindowCommands::installToolbarHandlers()
{
    // The toolbar's Delete is the lists' Delete command.
    if (hasHandler(QStringLiteral("EditClear")))
        m_toolbar.setCommand(QStringLiteral("delete"), { [this] { m_handlers.at(QStringLiteral("EditClear"))(0); }, {} });
    else
        m_toolbar.setCommand(QStringLiteral("delete"), {});
    // The toolbar's Sleep/Wake item opens the sheet the Timers menu opens.
    if (hasHandler(QStringLiteral("TimersSleepWakeTimers")))
        m_toolbar.setCommand(QStringLiteral("sleepwake"),
            { [this] { m_handlers.at(QStringLiteral("TimersSleepWakeTimers"))(0); }, {} });
    m_toolbar.refreshEnabled();
}

// False means either that no handler has this name or that the handler itself returned false; the
// caller cannot tell the two apart.
bool MainWindowCommands::MenuAction(const QString& name, int index)
{
    const auto it = m_handlers.find(name);
    if (it == m_handlers.end())
        return false;
    return it->second(index);
}

// Runs in two steps whose order matters: the rules enable items by the window's state, then items
// without a handler are disabled again. The other way round, a rule could enable an item that has
// nothing to run.
void MainWindowCommands::EnableMenuItems(MenuItemStates& items)
{
    MainMenuInputs in = m_hooks.inputs ? m_hooks.inputs() : MainMenuInputs {};
    // The toolbar itself is asked, so whatever the inputs hook put in this field is overwritten.
    in.toolbarVisible = m_toolbar.isShown();
    applyMenuRules(mainWindowMenuRules(in), items);
    if (!in.mainWindowInFront)
        return;
    // What cannot be done in this build stays in the menu, disabled.
    for (const QString& name : windowItems()) {
        if (hasHandler(name))
            continue;
        // Both members of the Clear array have to be disabled, to match the two rules that set
        // them by index.
        if (name == QLatin1String("EditClear")) {
            items.setEnabled(name, false, 0);
            items.setEnabled(name, false, 1);
        } else {
            items.setEnabled(name, false);
        }
    }
    // Windows that registered since the last pass make their buttons usable.
    m_toolbar.refreshEnabled();
}

// Serves the menu item and the context menu alike, so both routes change the toolbar, store the
// setting and redraw in the same way.
void MainWindowCommands::toggleToolbar()
{
    const bool shown = !m_toolbar.isShown();
    m_toolbar.setShown(shown);
    MainWindowSettings::GlimWaverToolbarVisible = shown;
    redraw();
}

void MainWindowCommands::showCustomizeSheet()
{
    m_toolbar.ShowCustomizationSheet();
}

void MainWindowCommands::resetColumnWidths()
{
    std::vector<int> widths(std::begin(kDesignedColumnWidths), std::end(kDesignedColumnWidths));
    // Replaces the designed 25 with a width that follows the font: size 12 gives 30, so the list
    // becomes 30, 150, 80, 95, 200, 300.
    widths[0] = resetFirstColumnWidth(WinSchemes::globalFontSize);
    if (m_hooks.setColumnWidths)
        m_hooks.setColumnWidths(widths);
    // Writing to index 0 needs an element there, so an empty list first gets six zeros. Only the
    // first width is stored here; the other stored values stay as they are.
    if (MainWindowSettings::ColumnWidth.empty())
        MainWindowSettings::ColumnWidth.resize(widths.size(), 0);
    MainWindowSettings::ColumnWidth[0] = widths[0];
}

MainContextMenu::Settings MainWindowCommands::contextSettings() const
{
    // The values are matched to the struct's fields by position. All four are bools, so a changed
    // order would still compile and swap the ticks.
    return { MainWindowSettings::WindowDrag, Appearance::DoLiveResize, MainWindowSettings::WindowSmall, m_toolbar.isShown() };
}

QMenu* MainWindowCommands::buildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    MainContextMenu::fill(*menu, contextSettings());
    // The action's text is what identifies the choice later, so it must reach performContextItem
    // unchanged. With this as the context object, the connection ends when either side is
    // destroyed.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { performContextItem(action->text()); });
    return menu;
}

// Returns false when the click falls on a widget that brings its own menu, and true once this menu
// is up. popup does not wait for a choice, so the menu is made to delete itself on closing.
bool MainWindowCommands::contextMenu(const QPoint& globalPos, const QList<QWidget*>& ownMenus)
{
    QWidget* at = m_window.childAt(m_window.mapFromGlobal(globalPos));
    for (QWidget* own : ownMenus) {
        // childAt returns the innermost widget, so a click on a child of a listed widget is caught
        // by the ancestor test. On bare background it returns null, and no listed widget matches.
        if (own != nullptr && at != nullptr && (at == own || own->isAncestorOf(at)))
            return false;
    }
    QMenu* menu = buildContextMenu(&m_window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return true;
}

void MainWindowCommands::contextMenu(QContextMenuEvent* event, const QList<QWidget*>& ownMenus)
{
    // When the event is left unaccepted, Qt can offer it to other widgets, which lets the clicked
    // area's own menu come up.
    event->setAccepted(contextMenu(event->globalPos(), ownMenus));
}

// The commands are built anew for each choice, and only the chosen one is run. Each toggle writes
// the setting before it tells others, so they read the new value.
void MainWindowCommands::performContextItem(const QString& text)
{
    MainContextMenu::Commands commands;
    commands.help = [this] { WindowToggles::callForHelp(2, 0, &m_window); };
    commands.toggleWindowDrag = [] {
        MainWindowSettings::WindowDrag = !MainWindowSettings::WindowDrag;
        setPrefsCheck("WindowDragCheck", MainWindowSettings::WindowDrag);
    };
    commands.toggleLiveResize = [] {
        Appearance::DoLiveResize = !Appearance::DoLiveResize;
        setPrefsCheck("LiveResizeCheck", Appearance::DoLiveResize);
        WindowToggles::UpdateLiveResize();
    };
    commands.toggleSmall = [this] {
        MainWindowSettings::WindowSmall = !MainWindowSettings::WindowSmall;
        if (m_hooks.updateWindowSmall)
            m_hooks.updateWindowSmall();
    };
    commands.toggleToolbar = [this] { toggleToolbar(); };
    MainContextMenu::perform(MainContextMenu::choiceOf(text), commands);
}

// Keeps an existing Preferences window in step with a change made elsewhere. With no such window,
// or no check box of that name in it, nothing happens.
void MainWindowCommands::setPrefsCheck(const char* objectName, bool checked)
{
    QWidget* prefs = WindowToggles::programWindow(WindowToggles::ProgramWindow::Preferences);
    if (prefs == nullptr)
        return;
    if (auto* box = prefs->findChild<QCheckBox*>(QLatin1String(objectName)))
        box->setChecked(checked);
}

// A redraw hook replaces the plain update of the window and is not called in addition to it.
void MainWindowCommands::redraw()
{
    if (m_hooks.redraw)
        m_hooks.redraw();
    else
        m_window.update();
}
