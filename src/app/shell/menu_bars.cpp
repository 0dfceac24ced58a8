/*
 * Turns a fixed table of menus into one set of QActions that several menu bars can show, and
 * carries a chosen item to the code that answers it. The constructor makes one action per table
 * row, and populate and refreshEnabling later walk table and actions side by side, so both rely on
 * the same order. A choice runs from the action's triggered signal through choose, to the router
 * if one is set, otherwise to trigger and the handler stored under the item's name. Enabling is
 * worked out afresh at each refreshEnabling call from the table's flag and whether somebody
 * answers the name.
 */
#include "app/shell/menu_bars.h"

#include "controls/widgets/control_keys.h"
#include "controls/widgets/widget_accessibility.h"
#include "platform/menus/menu_accessibility.h"
#include "services/desktop/window_keyboard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace MenuBars {

namespace {

// Short names for the autoEnable column, so that the table below stays readable. An "off" row is
// disabled by every refreshEnabling pass even when it has a handler; only code that runs after
// that pass can enable it.
constexpr bool on = true;
constexpr bool off = false;

// Row order is menu order and also the order of the actions, so a row can be added or moved here
// without touching the loops that read the table. A name together with its index must stay unique,
// separators included, because the lookup map keeps the first action for a pair and drops a later
// one. Rows that share a name, such as EditClear 0 and 1, share one handler and are told apart by
// index.
std::vector<Menu> makeMainBar()
{
    return {
        { "FileMenu", "File",
            {
                { "FileNewMoodFile", -1, "New Mood File...", "Cmd+N", on },
                { "FileNewTheme", -1, "New Theme", "Cmd+Shift+N", on },
                { "UntitledMenu17", -1, "-", "", on },
                { "FileOpenMoodFile", -1, "Open Mood File...", "Cmd+O", on },
                { "FileOpenDefaultMoodFile", -1, "Open Default Mood File", "Cmd+Option+O", on },
                { "FileAddMoodFile", -1, "Add Mood File(s)...", "Cmd+Shift+O", on },
                { "FileCloseWindow", -1, "Close Window", "Cmd+W", on },
                { "UntitledMenu16", -1, "-", "", on },
                { "FileSaveMoodFile", -1, "Save Mood && Prefs Files", "Cmd+S", on },
                { "FileSaveMoodFileAs", -1, "Save Mood File As...", "Cmd+Shift+S", on },
                { "FileSaveSelectedMoods", -1, "Save Selected Moods...", "Cmd+Control+S", off },
                { "UntitledMenu15", -1, "-", "", on },
                { "FileShowCurrentMood", -1, "Show Current Mood", "Cmd+L", on },
                { "AboutGlimWaver", -1, "About GlimWaver", "", on, Kind::ApplicationMenu },
                { "CheckforUpdates", -1, "Check for Updates...", "", on, Kind::ApplicationMenu },
                { "UntitledSeparator11", -1, "-", "", on, Kind::ApplicationMenu },
                { "FilePreferences", -1, "Preferences...", "Cmd+,", on, Kind::Preferences },
                { "FileQuit", -1, "Quit", "Cmd+Q", on, Kind::Quit },
            } },
        { "EditMenu", "Edit",
            {
                { "EditUndo", -1, "Undo", "Cmd+Z", off },
                { "EditRedo", -1, "Redo", "Cmd+Shift+Z", off },
                { "UntitledSeparator5", -1, "-", "", on },
                { "EditCut", -1, "Cut", "Cmd+X", on },
                { "EditCopyCustom", -1, "Copy", "Cmd+C", on },
                { "EditCopy", -1, "Copy", "Cmd+C", off },
                { "EditPaste", -1, "Paste", "Cmd+V", on },
                { "UntitledSeparator3", -1, "-", "", on },
                { "EditEditMood", -1, "Edit Mood (Info)...", "Cmd+I", on },
                { "UntitledSeparator4", -1, "-", "", on },
                { "EditClear", 0, "Delete", "Del", on },
                { "EditClear", 1, "Backspace", "bksp", on },
                { "UntitledMenu14", -1, "-", "", on },
                { "EditSelectAll", -1, "Select All", "Cmd+A", on },
            } },
        { "OptionsMenu", "Controls",
            {
                { "ControlsPause", -1, "Pause", "Space", on },
                { "Controlsminicontrols", -1, "Mini Control Window", "Shift+Control+Space", on },
                { "UntitledMenu13", -1, "-", "", on },
                { "ControlsVolumeUp", -1, "Overall Volume Up", "Cmd+Up", on },
                { "ControlsVolumeDown", -1, "Overall Volume Down", "Cmd+Down", on },
                { "ControlsMute", -1, "Mute", "Cmd+Option+Down", on },
                { "ControlsVolumes", -1, "Volumes && Tempo", "Cmd+Option+Up", on },
                { "UntitledSeparator7", -1, "-", "", on },
                { "ControlsInstrumentsVolUp", -1, "Instruments Vol Up", "Option+Up", on },
                { "ControlsInstrumentsVolDown", -1, "Instruments Vol Down", "Option+Down", on },
                { "ControlsSoundfilesVolUp", -1, "Soundfiles Vol Up", "Control+Up", on },
                { "ControlsSoundfilesVolDown", -1, "Soundfiles Vol Down", "Control+Down", on },
                { "UntitledSeparator0", -1, "-", "", on },
                { "ControlsPlayInstruments", -1, "Instruments Enabled", "Cmd+Option+Y", on },
                { "ControlsPlaySoundfiles", -1, "Soundfiles Enabled", "Cmd+Control+Y", on },
                { "UntitledSeparator8", -1, "-", "", on },
                { "ControlsNextMood", -1, "Next Mood", "Cmd+Right", on },
                { "ControlsPreviousMood", -1, "Previous Mood", "Cmd+Left", on },
                { "ControlsShuffle", -1, "Shuffle", "", on },
            } },
        { "TimersMenu", "Timers",
            {
                { "TimersSleepWakeTimers", -1, "Sleep/Wake Timers...", "Cmd+T", on },
                { "UntitledMenu2", -1, "-", "", on },
                { "TimersMoodPlayTime", -1, "Mood Play Schedule...", "Cmd+U", on },
                { "UntitledMenu3", -1, "-", "", on },
                { "TimersMoodTimer", -1, "Mood Timer...", "Cmd+J", on },
                { "TimersMoodTimerOn", -1, "Mood Timer On", "Cmd+Option+J", on },
                { "TimersNextTimerMood", -1, "Next Timer Mood", "Cmd+Shift+Right", on },
                { "TimersPreviousTimerMood", -1, "Previous Timer Mood", "Cmd+Shift+Left", on },
                { "UntitledSeparator2", -1, "-", "", on },
                { "TimersSceneTimer", -1, "Picture Timer...", "Cmd+K", on },
                { "TimersSceneTimerOn", -1, "Picture Timer On", "Cmd+Option+K", on },
                { "TimersNextTimerPicture", -1, "Next Timer Picture", "Shift+Option+Right", on },
                { "TimersPreviousTimerPicture", -1, "Previous Timer Picture", "Shift+Option+Left", on },
            } },
        { "MoodMenu", "Mood",
            {
                { "MoodAddaMood", -1, "Clone a Mood", "Cmd++", on },
                { "MoodCreateaMood", -1, "Create Custom Mood...", "Cmd+Option++", on },
                { "MoodEditMood", -1, "Edit Mood...", "Cmd+I", on },
                { "UntitledMenu9", -1, "-", "", on },
                { "MoodAddaTheme", -1, "Add a Theme", "Option++", on },
                { "MoodCopyMoodstoTheme", -1, "Copy Moods to Theme...", "Control++", on },
                { "UntitledMenu8", -1, "-", "", on },
                { "MoodAudioRecording", -1, "Record Audio...", "Cmd+R", on },
                { "UntitledMenu7", -1, "-", "", on },
                { "MoodRestoreMoodSession", -1, "Restore Selected Moods to Session Start Values", "Option+Z", on },
                { "MoodRestoreMoodOriginalValues", -1, "Restore Selected Moods to Original Values", "Control+Z", on },
                { "MoodResetAll", -1, "Reset to Original Moods Only", "Option+Control+Z", on },
                { "UntitledSeparator9", -1, "-", "", on },
                { "MoodCheckforNewMoods", -1, "Check for New Moods", "", on },
                { "UntitledMenu6", -1, "-", "", on },
                { "MoodUnsortColumns", -1, "Don't Sort Columns", "", on },
                { "MoodResetColumnWidths", -1, "Reset Column Widths", "", on },
            } },
        { "SceneMenu", "Pictures",
            {
                { "SceneSceneWindow", -1, "Picture Window", "Cmd+B", on },
                { "SceneShowSceneListWindow", -1, "Picture List", "Option+B", on },
                { "UntitledSeparator6", -1, "-", "", on },
                { "SceneAddScenes", -1, "Add Picture File(s)...", "Cmd+Control+O", on },
                { "UntitledSeparator12", -1, "-", "", on },
                { "PicturesNextPicture", -1, "Next Picture", "Option+Right", on },
                { "PicturesPreviousPicture", -1, "Previous Picture", "Option+Left", on },
            } },
        { "WindowMenu", "Window",
            {
                { "WindowMinimize", -1, "Minimize", "Cmd+M", on },
                { "WindowZoom", -1, "Zoom", "Cmd+Control+Z", on },
                { "WindowLiveResize", -1, "Resize Showing Contents", "", on },
                { "WindowBringAlltoFront", -1, "Bring All to Front", "", on },
                { "UntitledSeparator1", -1, "-", "", on },
                { "WindowHideToolbar", -1, "Hide Toolbar", "Cmd+Option+T", on },
                { "WindowCustomizeToolbar", -1, "Customize Toolbar...", "", on },
                { "WindowTopLine", -1, "-", "", on },
                { "WindowCycleForward", -1, "Cycle Forward", "Cmd+`", on },
                { "WindowCycleBackward", -1, "Cycle Backward", "Cmd+Shift+`", on },
                { "UntitledMenu1", -1, "-", "", on },
                { "WindowGlimWaver", -1, "GlimWaver", "Cmd+1", on },
                { "WindowEdit", -1, "Edit", "Cmd+2", on },
                { "WindowShowScene", -1, "Picture", "Cmd+3", on },
                { "WindowShowChimes", -1, "Chimes", "Cmd+4", on },
                { "WindowColors", -1, "Colors", "Cmd+5", on },
                { "WindowRecordWindow", -1, "Audio Record", "Cmd+6", on },
                { "WindowPianoKeyboard", -1, "Piano Keyboard", "Cmd+7", on },
                { "WindowVolumes", -1, "Volumes && Tempo", "Cmd+8", on },
                { "WindowPauseButtonWindow", -1, "Mini Control Window", "Cmd+9", on },
                { "UntitledSeparator", -1, "-", "", on },
                { "WindowResetAllWindows", -1, "Reset All Size && Position", "", on },
            } },
        { "HelpMenu", "Help",
            {
                { "HelpGlimWaverHelp", 0, "GlimWaver Help", "Cmd+?", on },
                { "HelpGlimWaverHelp", 2, "On-Line Help", "", on },
                { "HelpHelpTags", -1, "Show Help Tags", "", on },
                { "UntitledMenu0", -1, "-", "", on },
                { "HelpVisitGlimWaverWebsite", -1, "Visit the GlimWaver Website", "", on },
            } },
    };
}

// Gives each item an explicit role. A new QAction starts with TextHeuristicRole, under which Qt on
// macOS may move an item to the application menu because of its caption; returning NoRole for the
// rest keeps them where the table puts them.
QAction::MenuRole roleOf(const Item& item)
{
    if (item.kind == Kind::Quit)
        return QAction::QuitRole;
    if (item.kind == Kind::Preferences)
        return QAction::PreferencesRole;
    // The kind alone is not enough here: Check for Updates and the separator after it are
    // ApplicationMenu items too, and they must not claim the About role.
    if (item.kind == Kind::ApplicationMenu && QLatin1String(item.name) == QLatin1String("AboutGlimWaver"))
        return QAction::AboutRole;
    return QAction::NoRole;
}

// A key held down acts once on an item: a switch turned on and off at every
// repeat, a window opened and shut, a command run again and again. The items
// that step a volume and Undo and Redo go on as the key repeats, as a
// slider's arrow keys do.
bool repeatsWhileHeld(const Item& item)
{
    // These must match the table's names letter for letter. A name that matches no row has no
    // effect, and its item would then act once per key press.
    static const char* const steps[] = { "EditUndo", "EditRedo", "ControlsVolumeUp", "ControlsVolumeDown",
        "ControlsInstrumentsVolUp", "ControlsInstrumentsVolDown", "ControlsSoundfilesVolUp",
        "ControlsSoundfilesVolDown" };
    // Wrapped in QLatin1String so that the characters are compared; == on two const char pointers
    // would compare addresses. The index plays no part, so members of an item array would all
    // repeat or all not.
    return std::any_of(std::begin(steps), std::end(steps),
        [&item](const char* name) { return QLatin1String(name) == QLatin1String(item.name); });
}

// One action for an item, its captions and keys as the table gives them.
QAction* makeAction(const Item& item, QObject* parent)
{
    auto* action = new QAction(parent);
    // The object name is more than a label: the constructor and refreshEnabling read it back as
    // the key for handlers and lookups, so renaming an action later would cut it off from its
    // handler.
    action->setObjectName(QString::fromLatin1(item.name));
    // Members of an item array have the same object name, so this property is what tells them
    // apart on the action itself.
    action->setProperty("menuIndex", item.index);
    action->setMenuRole(roleOf(item));
    // A separator leaves before the text, keys and enabling are set. It keeps its name and index,
    // so it can still be looked up and hidden or shown like another item.
    if (item.isSeparator()) {
        action->setSeparator(true);
        return action;
    }
    action->setText(QString::fromUtf8(item.caption));
    action->setShortcut(Keys(QString::fromLatin1(item.shortcut)));
    action->setAutoRepeat(repeatsWhileHeld(item));
    // Only a starting state from the table: handlers are not considered until refreshEnabling
    // runs.
    action->setEnabled(item.autoEnable);
    return action;
}

} // namespace

bool Item::isSeparator() const
{
    // Only the exact caption "-" counts, compared by content and not by pointer.
    return QLatin1String(caption) == QLatin1String("-");
}

const std::vector<Menu>& MainBar()
{
    // Built on the first call and kept for the life of the program. The actions are matched to
    // rows by position, so the table must stay as it is once a SharedActions exists, which the
    // const reference guards.
    static const std::vector<Menu> bar = makeMainBar();
    return bar;
}

// Splits the text into a key and its modifiers, maps each part, and gives up with an empty
// sequence at the first part it does not know, so a misspelt modifier yields no shortcut rather
// than a wrong one. For example, "Cmd+Shift+N" splits at its last plus into "N" and "Cmd+Shift",
// giving Ctrl+Shift+N.
QKeySequence Keys(const QString& shortcut)
{
    if (shortcut.isEmpty())
        return {};
    QString modifiers;
    QString key;
    // "Cmd++": the key is "+" and the rest names the modifiers.
    if (shortcut.endsWith(QLatin1String("++"))) {
        // Splitting at the last plus would leave an empty key here. "Cmd+Option++" drops its last
        // two characters, which leaves "Cmd+Option" as the modifiers.
        key = QStringLiteral("+");
        modifiers = shortcut.left(shortcut.size() - 2);
    } else {
        const qsizetype plus = shortcut.lastIndexOf(QLatin1Char('+'));
        // Without a plus the whole text is the key: "Del" has no modifiers. Text that ends in a
        // single plus leaves an empty key, which falls through to the empty result below.
        key = plus < 0 ? shortcut : shortcut.mid(plus + 1);
        modifiers = plus < 0 ? QString() : shortcut.left(plus);
    }
    Qt::KeyboardModifiers mods;
    // Skipping empty parts matters for a key without modifiers: an empty text would otherwise
    // split into one empty name, which is unknown, and "Space" or "Del" would end up with no
    // shortcut.
    for (const QString& name : modifiers.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("Cmd"))
            mods |= Qt::ControlModifier;
        else if (name == QLatin1String("Option"))
            mods |= Qt::AltModifier;
        else if (name == QLatin1String("Shift"))
            mods |= Qt::ShiftModifier;
        else if (name == QLatin1String("Control"))
            mods |= Qt::MetaModifier;
        else
            return {};
    }
    // Keys whose names are longer than one character. The spellings are case-sensitive and have to
    // match the table's, "bksp" included.
    static const std::map<QString, Qt::Key> named {
        { QStringLiteral("Up"), Qt::Key_Up },
        { QStringLiteral("Down"), Qt::Key_Down },
        { QStringLiteral("Left"), Qt::Key_Left },
        { QStringLiteral("Right"), Qt::Key_Right },
        { QStringLiteral("Space"), Qt::Key_Space },
        { QStringLiteral("Del"), Qt::Key_Delete },
        { QStringLiteral("bksp"), Qt::Key_Backspace },
    };
    Qt::Key code;
    // Named keys come first, then single printable characters. The bounds leave out the space
    // (0x20), which has to be written "Space", and the control character 0x7f. A lower-case "n"
    // gives the same key as "N", so Shift counts only when it is spelled out.
    if (const auto found = named.find(key); found != named.end())
        code = found->second;
    else if (key.size() == 1 && key.at(0).unicode() > 0x20 && key.at(0).unicode() < 0x7f)
        // Qt's codes for printable ASCII keys are their upper-case characters.
        code = static_cast<Qt::Key>(key.at(0).toUpper().unicode());
    else
        return {};
    return QKeySequence(QKeyCombination(mods, code));
}

QString ShownCaption(const QString& caption)
{
    // The ampersand rule is kept in ControlAccessibility, not repeated here, so a change to it
    // belongs there.
    return ControlAccessibility::asDrawn(caption);
}

SharedActions::SharedActions(QObject* parent)
    : QObject(parent)
{
    // Each row adds exactly one action, separators included, so an action's place in m_actions is
    // its row's place in the whole table. Skipping a row here would shift every later action onto
    // the wrong item in populate and refreshEnabling.
    for (const Menu& menu : MainBar()) {
        for (const Item& item : menu.items) {
            QAction* action = makeAction(item, this);
            const QString name = action->objectName();
            const int index = item.index;
            m_actions.push_back(action);
            m_byName.emplace(std::make_pair(name, index), action);
            // The name and index are copied into the lambda because it runs long after this loop
            // has ended. It calls choose and not trigger, so a router set later still gets the
            // items connected here.
            if (!item.isSeparator())
                connect(action, &QAction::triggered, this, [this, name, index] { choose(name, index); });
        }
    }
    // "Edit Mood..." and "Edit Mood (Info)..." share their keys and run the
    // same command. Two enabled actions on one shortcut make Qt fire neither,
    // so the Mood menu's item shows the keys but takes them only while its
    // own menu has the focus.
    if (QAction* second = item(QStringLiteral("MoodEditMood")))
        second->setShortcutContext(Qt::WidgetShortcut);

    // Not "Edit Mood...": given to a window that has the focus itself (the
    // piano keyboard), its keys would match there along with its twin's.
    QList<QAction*> keyed;
    // Collected after the change of context above, since that context is what keeps "Edit Mood..."
    // out of the list. WindowShortcut is a QAction's default context, so the other items with keys
    // pass the test.
    for (QAction* action : m_actions) {
        if (!action->isSeparator() && !action->shortcut().isEmpty()
            && action->shortcutContext() == Qt::WindowShortcut)
            keyed.append(action);
    }
    WindowKeyboard::setMenuKeys(keyed);
    // A focused button, check box or pop-up keeps its Space.
    ControlKeys::keepOwnKeysFromShortcuts();
}

// The actions are children of this object, so QObject deletes them after the members are gone. A
// deleted QAction takes itself out of the menus that show it.
SharedActions::~SharedActions() = default;

// The index is part of the key: EditClear exists only as 0 and 1, so asking for it with the
// default -1 gives nullptr.
QAction* SharedActions::item(const QString& name, int index) const
{
    const auto found = m_byName.find(std::make_pair(name, index));
    return found == m_byName.end() ? nullptr : found->second;
}

void SharedActions::populate(QMenuBar* bar) const
{
    // Every bar's menus hold the same actions: each menu is read with items
    // of its own.
    MenuAccessibility::install();
    // Announcing a menu's opening changes nothing in the actions.
    auto* self = const_cast<SharedActions*>(this);
    // Runs on across the menus and is not reset for each one. The File menu has 18 rows and uses
    // actions 0 to 17, so the Edit menu starts with Undo at 18.
    size_t next = 0;
    for (const Menu& menu : MainBar()) {
        QMenu* shown = bar->addMenu(QString::fromLatin1(menu.caption));
        shown->setObjectName(QString::fromLatin1(menu.name));
        // The lambda holds the menu's plain pointer, which is sound because the menu itself sends
        // the signal and so exists whenever the lambda runs. With self as context, the connection
        // also ends when the shared actions are destroyed.
        connect(shown, &QMenu::aboutToShow, self, [self, shown] { Q_EMIT self->MenuAboutToShow(shown); });
        for (size_t i = 0; i < menu.items.size(); ++i)
            shown->addAction(m_actions[next++]);
    }
}

// Replaces an earlier handler of that name. An empty handler removes the entry instead of storing
// it, so hasHandler means that there is something to call. The item's enabled state does not
// change until the next refreshEnabling.
void SharedActions::setHandler(const QString& name, Handler handler)
{
    if (handler)
        m_handlers[name] = std::move(handler);
    else
        m_handlers.erase(name);
}

bool SharedActions::hasHandler(const QString& name) const
{
    return m_handlers.count(name) != 0;
}

// Does not look at the action's enabled state, so a direct call runs the handler of a disabled
// item too. The handler is found by name alone and gets the index to tell array members apart.
bool SharedActions::trigger(const QString& name, int index)
{
    const auto found = m_handlers.find(name);
    // A copy: the handler may replace itself.
    const Handler handler = found == m_handlers.end() ? Handler() : found->second;
    const bool handled = handler ? handler(index) : false;
    // Sent for a missing handler as well, with handled false, so a listener hears of every command
    // that gets this far.
    Q_EMIT Triggered(name, index, handled);
    return handled;
}

bool SharedActions::choose(const QString& name, int index)
{
    // With a router set, its answer is final and trigger is not tried afterwards. A router that
    // wants the application's handler has to call trigger itself; calling choose would lead
    // straight back to the router.
    if (m_router) {
        // A copy: the router may replace itself.
        const Router router = m_router;
        return router(name, index);
    }
    return trigger(name, index);
}

// Sets every item but the separators afresh, which overwrites whatever a window's own pass enabled
// or disabled before. Those passes therefore have to run again after each call.
void SharedActions::refreshEnabling(const std::function<bool(const QString& name)>& alsoAnswered)
{
    size_t next = 0;
    for (const Menu& menu : MainBar()) {
        for (const Item& it : menu.items) {
            QAction* action = m_actions[next++];
            if (it.isSeparator())
                continue;
            const QString name = action->objectName();
            // The table's flag comes first: Undo, Redo, Save Selected Moods and the second Copy
            // are "off" and end up disabled here whoever answers them. The second Copy has the
            // same keys as the first, so leaving it disabled keeps the two from competing.
            // alsoAnswered may be empty, and it is asked only about names without a handler; it
            // gets no index, so array members are enabled together.
            action->setEnabled(it.autoEnable && (hasHandler(name) || (alsoAnswered && alsoAnswered(name))));
        }
    }
}

} // namespace MenuBars
