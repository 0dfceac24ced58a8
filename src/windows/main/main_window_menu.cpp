// The main window's menu commands, toolbar and background menu: the window
// hands its state and its lists to MainWindowCommands and forwards to it.

#include "windows/main/glimwaver_window.h"

#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "core/timer_requests.h"
#include "platform/menus/menu_commands.h"
#include "services/desktop/focus_helpers.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/window_settings.h"
#include "undo/controls/notifying_edit_field.h"
#include "undo/controls/search_field.h"
#include "windows/main_commands/main_toolbar_commands.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/main_commands/mood_library_questions.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

void GlimWaver::installMenuCommands()
{
    MainWindowCommands::Hooks hooks;
    hooks.inputs = [this] {
        MainMenuInputs in;
        // The fields report their focus to the application; the window's own
        // fields and any other text entry count as well. A control counts
        // while the menu bar holds the keyboard it took from it.
        const QWidget* focus = GlobalMethods::MenuFocusWidget();
        in.textFocus = MenuCommands::DisableMenuItems || GlobalMethods::HoldsMenuFocus(MoodSearchField)
            || GlobalMethods::HoldsMenuFocus(MoodNotifyingEditField)
            || qobject_cast<const QLineEdit*>(focus) != nullptr || qobject_cast<const QTextEdit*>(focus) != nullptr
            || qobject_cast<const QPlainTextEdit*>(focus) != nullptr;
        if (GlobalMethods::HoldsMenuFocus(MoodsListbox))
            in.focusedList = MainMenuInputs::FocusedList::Moods;
        else if (GlobalMethods::HoldsMenuFocus(ThemesListbox))
            in.focusedList = MainMenuInputs::FocusedList::Themes;
        in.moodsListIndex = MoodsListbox->ListIndex();
        in.themeNum = m_core.moods().currentTheme();
        in.numThemes = m_core.moods().themeCount();
        in.copiedMoods = int(CopyMoodNum.size());
        in.small = MainWindowSettings::WindowSmall;
        return in;
    };
    hooks.updateWindowSmall = [this] { UpdateWindowSmall(); };
    hooks.setColumnWidths = [this](const std::vector<int>& widths) {
        QStringList text;
        for (int width : widths)
            text << QString::number(width);
        MoodsListbox->setColumnWidths(text.join(QStringLiteral(", ")));
    };
    hooks.redraw = [this] {
        // The content keeps its size; the window grows or shrinks by the toolbar.
        const QSize content = m_content->size();
        updateMinimumSize();
        if (!MainWindowSettings::WindowSmall)
            setContentSize(content.width(), content.height());
        update();
    };
    hooks.newMood = [this] { MoodLibraryQuestions::newMood(m_core.moods(), m_frame); };
    hooks.createMood = [this] { m_core.moods().createMood(); };
    m_commands = std::make_unique<MainWindowCommands>(*m_frame, hooks);
    MainToolbarCommands::installNoteWindowCommands(m_commands->toolbar(), m_core.soundSettings());
    // The toolbar's Vol&Tempo button is the window's own button, usable once
    // the volumes window answers the player.
    m_commands->toolbar().setCommand(QStringLiteral("mixer"),
        { [this] { m_core.player().toggleVolumesWindow(false); },
            [this] { return static_cast<bool>(m_core.player().volumesWindowVisible); } });
    // The timer windows: the mood timer's sheet and the play schedule's window.
    m_commands->setHandler(QStringLiteral("TimersMoodTimer"), [this](int) {
        m_core.player().setupMoodTimer(this);
        return true;
    });
    m_commands->setHandler(QStringLiteral("TimersMoodPlayTime"), [this](int) {
        TimerRequests::program().requestScheduleWindow(this);
        return true;
    });
    m_commands->toolbar().setCommand(QStringLiteral("tod"), { [this] { TimerRequests::program().requestScheduleWindow(this); }, {} });
    m_commands->setHandler(QStringLiteral("MoodUnsortColumns"), [this](int) {
        unsortMoodsList(MainWindowSettings::MoodsListSortColumn);
        return true;
    });
    // A contextual click anywhere in the frame but on the lists, which have
    // menus of their own, opens the window's menu (not the frame's list of
    // toolbars).
    m_frame->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_frame, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { m_commands->contextMenu(m_frame->mapToGlobal(pos), { MoodsListbox, ThemesListbox }); });
    installListCommands();
    m_commands->createToolbar();
    // Shown by its creation; SetUp applies the stored visibility.
}

bool GlimWaver::MenuAction(const QString& name, int index)
{
    return m_commands->MenuAction(name, index);
}

bool GlimWaver::HasMenuHandler(const QString& name) const
{
    return m_commands->hasHandler(name);
}

bool GlimWaver::AnswersFromBehind(const QString& name) const
{
    return MainWindowCommands::applicationWideItems().contains(name);
}

void GlimWaver::EnableMenuItems(MenuItemStates& items)
{
    ErrorReporter::Guarded([&] { m_commands->EnableMenuItems(items); });
}
