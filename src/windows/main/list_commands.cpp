// The main window's commands on its lists: adding and deleting themes, the
// window's own mood clipboard (copy, paste), selecting every mood, and the
// two lists' menus.

#include "windows/main/glimwaver_window.h"

#include "controls/drawn/button_canvas.h"
#include "core/glimwaver_core.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "windows/main/copy_moods_window.h"
#include "windows/main/list_menus.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/main_commands/mood_library_questions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>

// Turns named commands, button clicks and context menu choices into changes in the MoodStore.
// installListCommands ties these sources to the methods here, and cutting and deleting from them
// meet in Clear(int). Methods that cut, delete or restore fix the highlighted entries as store
// numbers first, then ask, and go on only when the answer is 1. Two pieces of state are shared:
// CopyMoodNum holds the mood clipboard as mood numbers, and the moods list's MarkRows holds the
// rows being worked on. markedMoods refreshes MarkRows, and AddMoodsToTheme reads and trims it.
QWidget* GlimWaver::questionWindow() const
{
    // Asked on the window in front (the mood editor's Delete comes here too).
    QWidget* front = GlobalMethods::FrontWindow();
    return front != nullptr ? front : m_frame;
}

void GlimWaver::beep()
{
    QApplication::beep();
}

// ---- Themes ----------------------------------------------------------------------

void GlimWaver::AddTheme()
{
    ErrorReporter::Guarded([this] {
        MoodStore& moods = m_core.moods();
        const QString message = QStringLiteral("Do You Want to ADD a Theme AFTER the highlighted Theme \"")
            + moods.themeName(moods.currentTheme()) + QStringLiteral("\" ?");
        // A result of 1 is the confirming button. Every other answer returns before the store is
        // touched, and the other questions here follow the same rule.
        if (myMsg::Sheet(message, QStringLiteral(" "), QStringLiteral("Add"), myMsg::kAskNote, this) != 1)
            return;
        moods.addTheme();
        ThemesListbox->setFocus();
    });
}

void GlimWaver::DeleteThemes()
{
    ErrorReporter::Guarded([this] {
        // GetMarkRows brings MarkRows up to date, so it has to run before the read. The rows are
        // then copied, because the list can change while the question is open. Rows serve directly
        // as theme numbers.
        ThemesListbox->GetMarkRows();
        const QList<int> themes = ThemesListbox->MarkRows;
        // Theme 0 is "All Moods" and can't be deleted. One marked row 0 refuses the whole set:
        // with rows 0 and 2 marked, theme 2 stays as well.
        if (themes.isEmpty() || themes.contains(0)) {
            beep();
            return;
        }
        // The themes are named now: the question is asked about these.
        const QString message = themes.size() == 1
            ? QStringLiteral("Are You SURE you want to DELETE\n\"") + m_core.moods().themeName(themes.first())
                + QStringLiteral("\" ?")
            : QStringLiteral("Are You SURE you want to DELETE the %1 highlighted Themes?").arg(themes.size());
        if (myMsg::Sheet(message, QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"),
                myMsg::kAskCaution, this)
            != 1)
            return;
        m_core.moods().deleteThemes(themes);
        ThemesListbox->setFocus();
    });
}

// The kind picks the action: 1 deletes moods from the whole library, 2 deletes themes, 3 cuts
// moods out of the shown theme. Kind 2 while theme 0 is current fails its test and falls through
// to the beep, as does an unknown kind.
void GlimWaver::Clear(int kind)
{
    ErrorReporter::Guarded([this, kind] {
        if (kind == 1) {
            DeleteMoodsSetup();
        } else if (kind == 2 && m_core.moods().currentTheme() >= 1) {
            DeleteThemes();
        } else if (kind == 3) {
            CutMoodsSetup();
        } else {
            beep();
        }
    });
}

// Picks the kind from the keyboard focus. True means that a list had the focus and took the
// command, even if the user then cancelled or the command only beeped; false means that neither
// list had it.
bool GlimWaver::Clear()
{
    return ErrorReporter::Guarded([this] {
        if (MoodsListbox->hasFocus()) {
            Clear(1);
            return true;
        }
        if (ThemesListbox->hasFocus()) {
            Clear(2);
            return true;
        }
        return false;
    });
}

// ---- Cutting, deleting and restoring moods -----------------------------------------

QList<int> GlimWaver::markedMoods()
{
    // Callers rely on this refresh too: they read MarkRows.first() after the call. Rows for which
    // moodOfRow gives a negative number are left out, so the result can be shorter than MarkRows,
    // but a result with entries proves that MarkRows has some.
    MoodsListbox->GetMarkRows();
    QList<int> moods;
    for (int row : MoodsListbox->MarkRows)
        if (const int mood = moodOfRow(row); mood >= 0)
            moods << mood;
    return moods;
}

// Selects one row after the list's contents have changed; -1 is passed when no row is left.
// userChanged is cleared on both sides of setListIndex, so that a selection made by the program
// isn't left marked as the user's.
void GlimWaver::chooseMoodRow(int row)
{
    MoodsListbox->userChanged = false;
    MoodsListbox->setListIndex(row);
    MoodsListbox->userChanged = false;
    MoodsListbox->InitListboxUndo();
    updateListButtons();
}

void GlimWaver::CutMoodsSetup()
{
    ErrorReporter::Guarded([this] {
        // The moods are named now: the question is about these, and these
        // are cut whatever happens to the list while it is asked.
        const QList<int> moods = markedMoods();
        MoodStore& store = m_core.moods();
        const int theme = store.currentTheme();
        // Cutting takes a mood out of one theme and keeps it in the library, so it needs a real
        // theme. Under "All Moods", theme 0, there is nothing to cut from.
        if (moods.isEmpty() || theme < 1) {
            beep();
            return;
        }
        // Read before the question, together with the moods. RemoveMoods uses it afterwards to
        // place the selection near the gap.
        const int firstRow = MoodsListbox->MarkRows.first();
        const QString themeName = QLatin1Char('"') + store.themeName(theme) + QLatin1Char('"');
        const QString message = moods.size() == 1
            ? QStringLiteral("Are You SURE you want to CUT\n\"") + store.name(moods.first())
                + QStringLiteral("\"\nfrom the Theme\n") + themeName + QStringLiteral(" ?")
            : QStringLiteral("Are You SURE you want to CUT the %1 highlighted Moods from the Theme\n").arg(moods.size())
                + themeName + QStringLiteral(" ?");
        if (myMsg::Sheet(message, QStringLiteral("This can NOT be undone! (but you WILL be able to PASTE)"),
                QStringLiteral("Cut"), myMsg::kAskCaution, questionWindow())
            != 1)
            return;
        // The clipboard is replaced only after the user agrees, so a cancelled cut keeps what was
        // copied earlier. The numbers remain usable for pasting because the moods leave the theme,
        // not the library.
        CopyMoodNum = moods;
        RemoveMoods(moods, firstRow, theme, 0);
        m_core.moods().saveMoodFile();
    });
}

// Shared by the Cut command, which passes 0 as the fallback theme, and by a move dropped on the
// themes list, which passes the target theme. It asks nothing, so the caller must have settled
// which moods go.
void GlimWaver::RemoveMoods(const QList<int>& moods, int firstRow, int theme, int fallbackTheme)
{
    ErrorReporter::Guarded([&] {
        MoodStore& store = m_core.moods();
        // When nothing was removed, the lists, the selection and the focus stay as they are.
        if (store.removeFromTheme(moods, theme, fallbackTheme) == 0)
            return;
        // The current theme is read again because the removal may have changed it. Only if the
        // same theme is still shown does firstRow mean anything.
        const int shown = store.currentTheme();
        SetupThemesList(shown);
        const int count = static_cast<int>(store.themeMoods(shown).size());
        // The selection goes to the row where the first removed mood stood, or to the last row if
        // that is gone. With 5 moods and rows 3 and 4 removed, 3 remain and min(3, 2) selects row
        // 2; with rows 1 and 2 removed, row 1 is selected.
        if (shown == theme && count > 0)
            chooseMoodRow(std::min(firstRow, count - 1));
        MoodsListbox->setFocus();
    });
}

void GlimWaver::DeleteMoodsSetup()
{
    ErrorReporter::Guarded([this] {
        const QList<int> moods = markedMoods();
        MoodStore& store = m_core.moods();
        if (moods.isEmpty()) {
            beep();
            return;
        }
        QWidget* front = questionWindow();
        // At least one mood must remain in the library. The check comes before the question, so
        // the user isn't asked to confirm something that will be refused.
        if (moods.size() >= store.count()) {
            myMsg::Sheet(QStringLiteral("You CAN'T DELETE every Mood!"),
                QStringLiteral("This can NOT be undone!"), QStringLiteral("Oops!"), myMsg::kCautionOk, front);
            return;
        }
        const int firstRow = MoodsListbox->MarkRows.first();
        const QString message = moods.size() == 1
            ? QStringLiteral("Are You SURE you want to DELETE\n\"") + store.name(moods.first())
                + QStringLiteral("\"\nfrom ALL Themes ?")
            : QStringLiteral("Are You SURE you want to DELETE the %1 highlighted Moods from ALL Themes ?").arg(moods.size());
        if (myMsg::Sheet(message, QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"),
                myMsg::kAskCaution, front)
            != 1)
            return;
        // A false result ends here with the selection untouched. The clipboard needs no care at
        // this point: the moodsDeleted connection made in installListCommands renumbers it.
        if (!store.deleteMoods(moods))
            return;
        // The row where the first deleted mood stood, or the first row.
        const int count = static_cast<int>(store.themeMoods(store.currentTheme()).size());
        // Unlike RemoveMoods, this falls back to the top of the list. With 6 moods shown and rows
        // 4 and 5 deleted, 4 remain, 4 < 4 fails and row 0 is selected. An empty theme gives -1.
        chooseMoodRow(firstRow < count ? firstRow : (count > 0 ? 0 : -1));
    });
}

// With original true the moods go back to their original values, with false to those at the start
// of the session. The flag chooses both the wording of the question and what the store restores.
void GlimWaver::RestoreMoodsCheck(bool original)
{
    ErrorReporter::Guarded([this, original] {
        const QList<int> moods = markedMoods();
        MoodStore& store = m_core.moods();
        if (moods.isEmpty()) {
            beep();
            return;
        }
        QString message = moods.size() == 1
            ? QStringLiteral("Do you want to Restore the Mood\n\"") + store.name(moods.first()) + QStringLiteral("\"\n")
            : QStringLiteral("Do you want to Restore %1 highlighted Moods").arg(moods.size());
        message += original ? QStringLiteral(" to the Original Values ?") : QStringLiteral(" to the Session Start Values ?");
        if (myMsg::Sheet(message, QStringLiteral("This can NOT be undone!"), QStringLiteral("Restore"),
                myMsg::kAskCaution, questionWindow())
            != 1)
            return;
        store.restoreMoods(moods, original);
    });
}

// ---- The mood clipboard ------------------------------------------------------------

void GlimWaver::GetMoodsToCopy()
{
    ErrorReporter::Guarded([this] {
        // The clipboard is emptied first, so copying with no mood highlighted leaves it empty.
        CopyMoodNum.clear();
        // Asks each row directly instead of calling markedMoods, which would refresh MarkRows. The
        // moods are stored in row order.
        for (int row = 0; row < MoodsListbox->RowCount(); ++row)
            if (MoodsListbox->Selected(row) && moodOfRow(row) >= 0)
                CopyMoodNum << moodOfRow(row);
    });
}

void GlimWaver::PasteMoodsToTheme()
{
    ErrorReporter::Guarded([this] {
        // Paste applies only while one of the two lists has the focus. The context menus set the
        // focus before they open, which is what lets their Paste item pass this test.
        if (!MoodsListbox->hasFocus() && !ThemesListbox->hasFocus()) {
            beep();
            return;
        }
        MoodStore& moods = m_core.moods();
        const int theme = moods.currentTheme();
        // "All Moods" is no target for pasting, and an empty clipboard has nothing to give. Both
        // cases end silently, without the beep.
        if (theme == 0 || CopyMoodNum.isEmpty())
            return;
        moods.pasteMoods(CopyMoodNum, theme);
        if (MoodsListbox->RowCount() > 0)
            MoodsListbox->setListIndex(MoodsListbox->RowCount() - 1);
    });
}

void GlimWaver::SelectAllMoods()
{
    MoodsListbox->setFocus();
    // Painting is held back while the rows are selected, so the list is redrawn once at the end.
    // It must be switched on again afterwards or the list would stop repainting.
    MoodsListbox->setUpdatesEnabled(false);
    MoodsListbox->selectAll();
    MoodsListbox->setUpdatesEnabled(true);
    MoodsListbox->setFocus();
}

// The caller must fill the moods list's MarkRows with rows of the shown theme first. When the
// theme is valid, only the rows whose moods were really added are kept there by the loop, and a
// move dropped on the themes list uses them to decide what leaves the source theme.
void GlimWaver::AddMoodsToTheme(int theme)
{
    ErrorReporter::Guarded([this, theme] {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires: an empty list gives max(-1, 0) = 0. A ListIndex of -1 becomes row 0.
        const int selected = std::clamp(MoodsListbox->ListIndex(), 0, std::max(MoodsListbox->RowCount() - 1, 0));
        MoodStore& store = m_core.moods();
        if (theme < 1 || theme >= store.themeCount()) {
            beep();
            return;
        }
        // A reference, not a copy: the removals below must reach MarkRows itself, since the caller
        // reads it afterwards.
        QList<int>& rows = MoodsListbox->MarkRows;
        // j advances only past rows that are kept, because removeAt slides the next one into its
        // place. With rows 2, 5 and 7, where the mood of row 5 is already in the theme, j stops at
        // 1, 5 is removed, 7 moves to index 1 and is tested next, and 2 and 7 remain.
        for (int j = 0; j < rows.size();) {
            if (store.addToTheme(moodOfRow(rows.at(j)), theme))
                ++j;
            else
                rows.removeAt(j); // there already: a move leaves it where it was
        }
        // Only the target's mood count is rewritten, in column 1, so the themes list need not be
        // rebuilt.
        if (theme < ThemesListbox->RowCount())
            ThemesListbox->setCell(theme, 1, QString::number(store.themeMoods(theme).size()));
        if (MoodsListbox->RowCount() > 0)
            chooseMoodRow(selected);
        store.saveMoodFile();
    });
}

CopyMoodsWindow* GlimWaver::copyMoodsSheet() const
{
    return m_copySheet.data();
}

void GlimWaver::showCopyMoodsSheet()
{
    ErrorReporter::Guarded([this] {
        // One sheet at a time: while it is open, the command does nothing. The sheet deletes
        // itself on closing, after which a new one can be made.
        if (m_copySheet)
            return;
        MoodStore& store = m_core.moods();
        // The moods highlighted now are the ones copied.
        const QList<int> moods = markedMoods();
        QStringList themes;
        // Starts at 1 to leave out "All Moods". Entry 0 of this list is therefore theme 1, while
        // the copy callback takes the theme's own number.
        for (int t = 1; t < store.themeCount(); ++t)
            themes << store.themeName(t);
        // Runs later, while the sheet is open, so it holds its own copy of the mood numbers.
        // Numbers are kept instead of rows because the shown theme or its order may have changed
        // by then. Each mood's row is looked up at that moment, and moods not in the shown theme
        // are skipped.
        auto copy = [this, moods](int theme) {
            if (moods.isEmpty())
                return false;
            QList<int>& rows = MoodsListbox->MarkRows;
            rows.clear();
            for (int m : moods)
                if (const int row = m_core.moods().rowInShownTheme(m); row >= 0)
                    rows << row;
            // The moods may stand in another order now than when they were highlighted, so the
            // rows are put back in ascending order before they are added.
            std::sort(rows.begin(), rows.end());
            AddMoodsToTheme(theme);
            hiliteSelectedMoodThemes();
            return true;
        };
        m_copySheet = new CopyMoodsWindow(themes, copy, m_frame);
        m_copySheet->setAttribute(Qt::WA_DeleteOnClose);
        m_copySheet->show();
        m_copySheet->raise();
        KeyboardRequests::askFor(m_copySheet);
    });
}

// ---- The lists' menus ------------------------------------------------------------------

QStringList GlimWaver::moodsMenuItems() const
{
    ListMenus::MoodsState state;
    state.rowSelected = MoodsListbox->ListIndex() >= 0;
    state.theme = m_core.moods().currentTheme();
    state.clipboardFilled = !CopyMoodNum.isEmpty();
    state.rowCount = MoodsListbox->RowCount();
    return ListMenus::moodsItems(state);
}

QStringList GlimWaver::themesMenuItems() const
{
    return ListMenus::themesItems(ThemesListbox->ListIndex(), !CopyMoodNum.isEmpty());
}

void GlimWaver::fillListMenu(QMenu& menu, const QStringList& items)
{
    for (const QString& item : items) {
        if (item == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item);
        // Chosen by what it does, not by its text.
        action->setData(item);
    }
}

// Items are matched by their exact text, so a label changed in ListMenus must be changed here too,
// or choosing it does nothing. The themes flag matters only for Help and Delete; the other items
// act alike from both menus.
void GlimWaver::runListMenuItem(const QString& item, bool themes)
{
    ErrorReporter::Guarded([&] {
        MoodStore& store = m_core.moods();
        if (item == QLatin1String("Help"))
            WindowToggles::callForHelp(3, themes ? 1 : 0, this);
        else if (item == QLatin1String("Add a Theme"))
            AddTheme();
        else if (item == QLatin1String("Clone a Mood"))
            MoodLibraryQuestions::newMood(store, m_frame);
        else if (item == QLatin1String("Create Custom Mood..."))
            store.createMood();
        else if (item == QLatin1String("Edit Mood..."))
            WindowToggles::EditMoods(false);
        else if (item == QLatin1String("Cut"))
            Clear(3);
        else if (item == QLatin1String("Copy"))
            GetMoodsToCopy();
        else if (item == QLatin1String("Paste"))
            PasteMoodsToTheme();
        else if (item == QLatin1String("Delete"))
            Clear(themes ? 2 : 1);
        else if (item == QLatin1String("Select All"))
            SelectAllMoods();
        else if (item == QLatin1String("Restore Selected Moods to Session Start Values"))
            RestoreMoodsCheck(false);
        else if (item == QLatin1String("Restore Selected Moods to Original Values"))
            RestoreMoodsCheck(true);
        else if (item == QLatin1String("Reset to Original Moods Only"))
            MoodLibraryQuestions::resetAll(store, m_frame);
        else if (item == QLatin1String("Check for New Moods"))
            MoodLibraryQuestions::checkForNewMoods(store, m_frame);
        else if (item == QLatin1String("Unsort Columns"))
            unsortMoodsList(MainWindowSettings::MoodsListSortColumn);
        else if (item == QLatin1String("Reset Column Widths"))
            m_commands->resetColumnWidths();
    });
}

// The two lists, the button canvases and m_commands must exist before this runs, since it uses
// them all directly.
void GlimWaver::installListCommands()
{
    // Adapts a method without arguments or result to the handler form, which takes an int and
    // returns true for handled. Commands that pass an argument or have their own result get a
    // separate lambda below.
    auto handler = [this](void (GlimWaver::*command)()) {
        return [this, command](int) {
            (this->*command)();
            return true;
        };
    };
    m_commands->setHandler(QStringLiteral("FileNewTheme"), handler(&GlimWaver::AddTheme));
    m_commands->setHandler(QStringLiteral("MoodAddaTheme"), handler(&GlimWaver::AddTheme));
    m_commands->setHandler(QStringLiteral("EditCopyCustom"), handler(&GlimWaver::GetMoodsToCopy));
    m_commands->setHandler(QStringLiteral("EditPaste"), handler(&GlimWaver::PasteMoodsToTheme));
    m_commands->setHandler(QStringLiteral("EditSelectAll"), handler(&GlimWaver::SelectAllMoods));
    m_commands->setHandler(QStringLiteral("EditCut"), [this](int) {
        Clear(3);
        return true;
    });
    // Passes on the result of Clear(), so the command counts as handled only when one of the lists
    // has the focus.
    m_commands->setHandler(QStringLiteral("EditClear"), [this](int) { return Clear(); });
    m_commands->setHandler(QStringLiteral("MoodCopyMoodstoTheme"), handler(&GlimWaver::showCopyMoodsSheet));
    m_commands->setHandler(QStringLiteral("MoodRestoreMoodSession"), [this](int) {
        RestoreMoodsCheck(false);
        return true;
    });
    m_commands->setHandler(QStringLiteral("MoodRestoreMoodOriginalValues"), [this](int) {
        RestoreMoodsCheck(true);
        return true;
    });
    connect(AddThemeButtonCanvas, &ButtonCanvas::Action, this, &GlimWaver::AddTheme);
    // The buttons name their kind outright instead of going by focus, so a click acts on the right
    // list wherever the focus is.
    connect(RemoveThemeButtonCanvas, &ButtonCanvas::Action, this, [this] { Clear(2); });
    connect(AddMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { m_core.moods().createMood(); });
    connect(DeleteMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { Clear(1); });
    installSearchField();
    installListDrags();
    // The clipboard follows the moods' numbers; a deleted mood leaves it.
    connect(&m_core.moods(), &MoodStore::moodsDeleted, this, [this](const QList<int>& deleted, int countBefore) {
        // A negative number marks a mood that was deleted, and it is dropped. The others are kept
        // under their new numbers in the same order; without this, a later paste could add the
        // wrong moods.
        QList<int> kept;
        for (int m : CopyMoodNum)
            if (const int now = MoodStore::numberAfterDeleting(m, deleted, countBefore); now >= 0)
                kept << now;
        CopyMoodNum = kept;
    });

    MoodsListbox->events.ConstructContextualMenu = [this](QMenu& menu, int, int) {
        // Commands such as Paste check the focus, so the list takes it before a menu item can be
        // chosen.
        MoodsListbox->setFocus();
        fillListMenu(menu, moodsMenuItems());
        return true;
    };
    MoodsListbox->events.ContextualMenuAction = [this](QAction* chosen) {
        runListMenuItem(chosen->data().toString(), false);
        return true;
    };
    ThemesListbox->events.ConstructContextualMenu = [this](QMenu& menu, int, int) {
        ThemesListbox->setFocus();
        fillListMenu(menu, themesMenuItems());
        return true;
    };
    ThemesListbox->events.ContextualMenuAction = [this](QAction* chosen) {
        // The true flag makes Delete mean the highlighted themes here, where the moods menu passes
        // false and deletes moods.
        runListMenuItem(chosen->data().toString(), true);
        return true;
    };
}
