// The main window's two lists: the themes list and the moods list of the
// shown theme. Both are views of the core's theme table: row i of the moods
// list is the shown theme's mood i, row t of the themes list is theme t, and
// every sort writes its order back into that table. What the user changes
// in them is one undo entry each.

#include "windows/main/glimwaver_window.h"

#include "controls/drawn/button_canvas.h"
#include "core/glimwaver_core.h"
#include "platform/window_toggles.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/pending_saves.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/player/history_numbers.h"
#include "windows/main/list_order_undo.h"
#include "windows/main/list_sorting.h"

#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace ListboxTypes;

namespace {

constexpr int kMoodsColumns = 6;
constexpr int kNameColumn = 1;
constexpr int kTimerColumn = 2;
constexpr int kScheduleColumn = 3;
// Stand in for columns whose saved width is 0 or less, see applyColumnWidths.
constexpr int kDesignedWidths[kMoodsColumns] = { 25, 150, 80, 95, 200, 300 };

// The small pictures before the theme names: a stack of cards for "All
// Moods" (every mood at once), a folder for a theme (a collection of moods).
constexpr int kThemeIconSize = 14;

QImage themeIcon(bool allMoods)
{
    QImage icon(kThemeIconSize, kThemeIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x48, 0x60), 1));
    if (allMoods) {
        const QColor cards[] = { QColor(0xB8, 0xC4, 0xE0), QColor(0xD0, 0xDA, 0xF0), QColor(0xF4, 0xF6, 0xFC) };
        for (int k = 0; k < 3; ++k) {
            p.setBrush(cards[k]);
            // Drawn from back to front: card 0 lies at (4.5, 0.5), card 2 at (0.5, 6.5), and each
            // later card covers part of the one before. The half pixels put the one-pixel outline
            // on whole pixels.
            p.drawRoundedRect(QRectF(0.5 + 2 * (2 - k), 0.5 + 3 * k, 8.5, 6.5), 1, 1);
        }
    } else {
        p.setBrush(QColor(0xE8, 0xC0, 0x58));
        // The folder's tab comes first, so that the body drawn next covers its lower edge.
        p.drawRoundedRect(QRectF(0.5, 2.5, 6, 3), 1, 1);
        p.setBrush(QColor(0xF6, 0xD3, 0x70));
        p.drawRoundedRect(QRectF(0.5, 4.5, 13, 8.5), 1, 1);
    }
    return icon;
}

bool isReturnKey(const QString& key)
{
    return key == QString(QChar(13)) || key == QString(QChar(3));
}

ListSorting::MoodsSort storedSort()
{
    // Comes back as stored, unchecked: the column may lie outside the list, so callers test it or
    // pass it through checkedSort.
    return { MainWindowSettings::MoodsListSortColumn, MainWindowSettings::MoodsListSortDirection };
}

void storeSort(const ListSorting::MoodsSort& sort)
{
    // An unchanged sort must not raise SavePrefs, or each refresh of the same sort would ask for a
    // save.
    if (sort.column == MainWindowSettings::MoodsListSortColumn && sort.direction == MainWindowSettings::MoodsListSortDirection)
        return;
    MainWindowSettings::MoodsListSortColumn = sort.column;
    MainWindowSettings::MoodsListSortDirection = sort.direction;
    PendingSaves::SavePrefs = true;
}

} // namespace

// ---- Opening -------------------------------------------------------------------

void GlimWaver::openLists()
{
    // Sets up the columns and creates m_orderUndo. Both heading handlers hand m_orderUndo to their
    // entries and report to it, so this has to run before a heading can be pressed.
    UndoableListboxPlus& m = *MoodsListbox;
    m.setDefaultRowHeight(std::max(1, WinSchemes::ListboxRowHeight));
    m.setColumnType(0, TypeNormal);
    m.setColumnType(kTimerColumn, TypeCheckbox);
    for (int c = 3; c < kMoodsColumns; ++c)
        m.setColumnType(c, TypeNormal);
    // All six are centred first and four then go left, which leaves the timer and the schedule
    // column centred.
    for (int c = 0; c < kMoodsColumns; ++c)
        m.setColumnAlignment(c, AlignCenter);
    for (int c : { 0, 1, 4, 5 })
        m.setColumnAlignment(c, AlignLeft);
    // The speaker and the timer columns keep their widths.
    m.header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m.header()->setSectionResizeMode(kTimerColumn, QHeaderView::Fixed);
    m.UndoChangeEvent = true;
    m.UndoKeys = false;
    // A cell change is undone on its mood's row, wherever that row is then.
    m.rowKey = [this](int row) { return QString::number(moodOfRow(row)); };
    // The preferences read later give their widths through the core.
    MainWindowSettings::ColumnCount = kMoodsColumns;
    // Added entries are 0, which applyColumnWidths takes as "no saved width". The copy below needs
    // the full size too, since the header's resize handler passes over columns beyond its end.
    MainWindowSettings::ColumnWidth.resize(kMoodsColumns, 0);
    m_columnWidths = MainWindowSettings::ColumnWidth;
    applyColumnWidths();

    UndoableListboxPlus& t = *ThemesListbox;
    t.setColumnType(1, TypeNormal);
    t.setColumnAlignment(0, AlignLeft);
    t.setColumnAlignment(1, AlignCenter);
    t.header()->setSectionResizeMode(QHeaderView::Fixed);
    t.UndoChangeEvent = true;
    t.UndoKeys = true;

    // The first function puts an entry's earlier state back and says whether it could; on false,
    // ListOrderUndo::Undo records no way back. The second puts entries on the window's undo stack,
    // under the word for the list they belong to.
    m_orderUndo = new ListOrderUndo(
        [this](const ListOrderAction& entry) {
            MoodStore& moods = m_core.moods();
            if (entry.themes) {
                // For the order {0, 2, 3, 1} the inverse is {0, 3, 1, 2}: the theme now at 1 goes
                // back to 2, the one at 2 to 3, the one at 3 to 1. Numbers out of range are passed
                // over.
                QList<int> inverse = entry.order;
                for (int k = 0; k < entry.order.size(); ++k)
                    if (entry.order.at(k) >= 0 && entry.order.at(k) < inverse.size())
                        inverse[entry.order.at(k)] = k;
                return moods.reorderThemes(inverse, uMgr());
            }
            // The order goes first: if the store refuses it, the stored sort has to stay as it is.
            if (!moods.setThemeOrder(entry.theme, entry.before, uMgr()))
                return false;
            storeSort(entry.sortBefore);
            // Another theme's moods are not on screen, so only the shown theme needs a refill. The
            // indicator below is set in both cases, as the sort belongs to the list and not to a
            // theme.
            if (entry.theme == moods.currentTheme())
                SetupMoodsList(moods.currentMood(), -1);
            showSortIndicator();
            return true;
        },
        [this](const UndoableActionPtr& a) {
            // The cast is unchecked and relies on m_orderUndo being given nothing but
            // ListOrderAction entries, as report does.
            const auto* entry = static_cast<const ListOrderAction*>(a.get());
            uMgr()->MakeUndo(-1, a, entry->themes ? QStringLiteral("Theme") : QStringLiteral("Mood"));
        },
        this);
}

void GlimWaver::connectLists()
{
    // User input comes in through the events functions, changes in the store through Qt signals.
    // The handlers read names, marks and times from the store again, so the cells follow it and
    // not the other way round.
    UndoableListboxPlus& m = *MoodsListbox;
    m.events.DoubleClick = [this] { MoodsListbox_DoubleClick(); };
    m.events.KeyDown = [this](const QString& key) { return MoodsListbox_KeyDown(key); };
    m.events.CellAction = [this](int row, int column) { MoodsListbox_CellAction(row, column); };
    m.events.Change = [this] { MoodsListbox_Change(); };
    m.events.HeaderPressed = [this](int column) {
        return ErrorReporter::Guarded([&] { return MoodsListbox_HeaderPressed(column); });
    };
    // Cell edits bring their own undo action along this way; sorts go through m_orderUndo instead.
    connect(&m, &UndoableListboxPlus::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo(-1, a, QStringLiteral("Mood")); });
    // A width the user drags stays when the window is resized.
    connect(m.header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // applyColumnWidths resizes sections itself and raises m_applyingWidths meanwhile. Without
        // this test those resizes would be stored as the user's widths and call it again from
        // here.
        if (m_applyingWidths || column < 0 || column >= static_cast<int>(m_columnWidths.size()))
            return;
        // The width goes to two places: m_columnWidths is what applyColumnWidths sets on the list,
        // MainWindowSettings::ColumnWidth below is what the preferences keep.
        m_columnWidths[static_cast<size_t>(column)] = width;
        applyColumnWidths();
        // Kept at once: a quit while the window is hidden keeps it too.
        if (MainWindowSettings::ColumnWidth.size() < m_columnWidths.size())
            MainWindowSettings::ColumnWidth.resize(m_columnWidths.size(), 0);
        MainWindowSettings::ColumnWidth[static_cast<size_t>(column)] = width;
        PendingSaves::SavePrefs = true;
    });

    UndoableListboxPlus& t = *ThemesListbox;
    t.events.Change = [this] {
        // This does nothing while the themes list is being filled, but the buttons are brought up
        // to date even then.
        ThemesListbox_Change();
        updateListButtons();
    };
    t.events.DoubleClick = [this] { ThemesListbox_DoubleClick(); };
    t.events.CellAction = [this](int row, int column) { ThemesListbox_CellAction(row, column); };
    t.events.HeaderPressed = [this](int column) {
        return ErrorReporter::Guarded([&] { return ThemesListbox_HeaderPressed(column); });
    };
    connect(&t, &UndoableListboxPlus::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo(-1, a, QStringLiteral("Theme")); });

    MoodStore& moods = m_core.moods();
    connect(&moods, &MoodStore::themeRenamed, this, [this](int theme) {
        if (theme >= 0 && theme < ThemesListbox->RowCount())
            ThemesListbox->setCell(theme, 0, m_core.moods().themeName(theme));
    });
    connect(&moods, &MoodStore::timerMarksChanged, this, [this] {
        // No single mood is picked out: each row's tick is set from the store, with moodOfRow
        // giving the mood behind the row.
        for (int row = 0; row < MoodsListbox->RowCount(); ++row)
            MoodsListbox->setCellCheck(row, kTimerColumn, m_core.moods().timerMarked(moodOfRow(row)));
        SetupGWmarqueeText();
        showTimerProgress();
    });
    connect(&moods, &MoodStore::playTimeChanged, this, [this](int) {
        showTimerProgress();
        SetupGWmarqueeText();
    });
    connect(&moods, &MoodStore::themesReordered, this, [this](int theme) { SetupThemesList(theme); });
    // The history's entries name moods, themes and rows by their numbers.
    HistoryNumbers::follow(*uMgr(), moods,
        { MoodStore::Numbered::Moods, MoodStore::Numbered::ThemeRows, MoodStore::Numbered::Themes });
    // The preferences file gives the widths it keeps; widths for columns
    // the list lacks are passed over.
    connect(&m_core.stateEvents(), &StateEvents::windowSettingsRead, this, [this] {
        // If the file held three widths, columns 0 to 2 take them and 3 to 5 get 0, which means
        // their designed width.
        const std::vector<int>& kept = MainWindowSettings::ColumnWidth;
        for (size_t c = 0; c < m_columnWidths.size(); ++c)
            m_columnWidths[c] = c < kept.size() ? kept[c] : 0;
        applyColumnWidths();
    });
}

void GlimWaver::applyColumnWidths()
{
    // Sets all widths in one text, with the designed width for a column that has no positive saved
    // one: {0, 180} gives "25, 180, 80, 95, 200, 300".
    QStringList text;
    for (int c = 0; c < kMoodsColumns; ++c) {
        const int saved = c < static_cast<int>(m_columnWidths.size()) ? m_columnWidths[static_cast<size_t>(c)] : 0;
        text << QString::number(saved > 0 ? saved : kDesignedWidths[c]);
    }
    // The flag encloses just this call. Left raised, it would make the header's handler drop the
    // widths the user drags.
    m_applyingWidths = true;
    MoodsListbox->setColumnWidths(text.join(QStringLiteral(", ")));
    m_applyingWidths = false;
}

std::vector<int> GlimWaver::moodsColumnWidths() const
{
    // Asks the list for its widths instead of using m_columnWidths, which may hold 0 for a column
    // at its designed width.
    std::vector<int> widths;
    for (int c = 0; c < MoodsListbox->ColumnCount(); ++c)
        widths.push_back(MoodsListbox->ColumnWidthActual(c));
    return widths;
}

void GlimWaver::SaveColumnInfo()
{
    MainWindowSettings::ColumnCount = MoodsListbox->ColumnCount();
    MainWindowSettings::ColumnWidth = moodsColumnWidths();
    // The sort itself is kept as it changes; a stored sort the list cannot
    // use is not kept either.
    const ListSorting::MoodsSort sort = ListSorting::checkedSort(
        MainWindowSettings::MoodsListSortColumn, MainWindowSettings::MoodsListSortDirection);
    // A stored column 9 becomes -1 and a direction 5 becomes 1 here; a sort that was valid passes
    // through unchanged and asks for no save.
    storeSort(sort);
}

int GlimWaver::moodOfRow(int row) const
{
    // The way from a row to a mood for the handlers below. It reads the store and not the list, so
    // it is right only while the rows stand in the store's order: code that changes the shown
    // theme's order has to refill the list. No selection (-1) and rows past the end give -1, which
    // callers test for.
    const QList<int> list = m_core.moods().themeMoods(m_core.moods().currentTheme());
    return row >= 0 && row < list.size() ? list.at(row) : -1;
}

// ---- Filling --------------------------------------------------------------------

void GlimWaver::SetupMoodsList()
{
    // With -1 for the row, the list goes to the current mood instead of a given row.
    SetupMoodsList(m_core.moods().currentMood(), -1);
}

void GlimWaver::SetupMoodsList(int moodNum, int selectRow)
{
    // Rebuilds the rows from the store. A selectRow of 0 or more is selected afterwards, cut to
    // the last row; below 0, the row of moodNum goes to setRowInMiddle.
    ErrorReporter::Guarded([this, moodNum, selectRow] {
        m_fillingLists = true;
        MoodStore& moods = m_core.moods();
        UndoableListboxPlus& list = *MoodsListbox;
        // What the program does to the list is not the user's.
        list.userChanged = false;
        const QList<int> shown = moods.themeMoods(moods.currentTheme());
        const QStringList schedule = moods.scheduleColumn(QDateTime::currentDateTime());
        list.setUpdatesEnabled(false);
        list.DeleteAllRows();
        // Stays 0 when the shown theme does not hold moodNum, so the list then goes to its first
        // row.
        int playingRow = 0;
        for (int row = 0; row < shown.size(); ++row) {
            const int m = shown.at(row);
            if (m == moodNum)
                playingRow = row;
            list.AddRow(QStringList { QStringLiteral(" "), moods.name(m), moodTimerText(m),
                row < schedule.size() ? schedule.at(row) : QStringLiteral("not set"), moods.instrumentsText(m),
                moodSoundfilesText(m) });
            list.setRowTag(row, row);
            if (moods.timerMarked(m))
                list.setCellCheck(row, kTimerColumn, true);
        }
        list.setUpdatesEnabled(true);
        moods.refreshCurrentRow();
        m_fillingLists = false;
        if (shown.isEmpty())
            list.setListIndex(-1);
        else if (selectRow < 0)
            list.setRowInMiddle(playingRow);
        else
            list.setListIndex(std::min(selectRow, static_cast<int>(shown.size()) - 1));
        // Cleared once more after the rows and the selection are set, and before the undo state
        // starts afresh, so that nothing done while filling counts as the user's change.
        list.userChanged = false;
        SetupGWmarqueeText();
        list.InitListboxUndo();
        updateListButtons();
    });
    // An exception in the block above would skip the line that lowers the flag. Left raised, it
    // would make ThemesListbox_Change ignore the user's choice of a theme.
    m_fillingLists = false;
}

void GlimWaver::refreshScheduleColumn()
{
    ErrorReporter::Guarded([this] {
        const QStringList schedule = m_core.moods().scheduleColumn(QDateTime::currentDateTime());
        UndoableListboxPlus& list = *MoodsListbox;
        // The schedule's next times are the program's, never an undo entry.
        list.userChanged = false;
        // The list and the schedule may differ in length, so only rows that both have are written.
        const int rows = std::min(list.RowCount(), static_cast<int>(schedule.size()));
        for (int row = 0; row < rows; ++row)
            list.setCell(row, kScheduleColumn, schedule.at(row));
    });
}

void GlimWaver::SetupThemesList()
{
    // Fills the list again with the theme that is current now.
    SetupThemesList(m_core.moods().currentTheme());
}

void GlimWaver::SetupThemesList(int selectRow)
{
    ErrorReporter::Guarded([this, selectRow] {
        m_fillingLists = true;
        const MoodStore& moods = m_core.moods();
        UndoableListboxPlus& list = *ThemesListbox;
        list.userChanged = false;
        list.DeleteAllRows();
        // Both pictures are drawn once, at the first fill, and used again at later ones.
        static const QImage allMoodsIcon = themeIcon(true);
        static const QImage themeFolderIcon = themeIcon(false);
        for (int t = 0; t < moods.themeCount(); ++t) {
            list.AddRow(QStringList { moods.themeName(t), QString::number(moods.themeMoods(t).size()) });
            list.setRowTag(t, t);
            list.setRowPicture(t, t == 0 ? allMoodsIcon : themeFolderIcon);
        }
        // "All Moods" is never renamed.
        if (list.RowCount() > 0) {
            list.setCellType(0, 0, TypeNormal);
            list.setCellType(0, 1, TypeNormal);
        }
        // Must be lowered before the row is chosen: ThemesListbox_Change returns at once while the
        // flag is raised, and the theme would not be shown.
        m_fillingLists = false;
        // Choosing the row makes its theme current and fills the moods list.
        list.setListIndex(std::clamp(selectRow, 0, std::max(list.RowCount() - 1, 0)));
        list.userChanged = false;
        list.InitListboxUndo();
        hiliteSelectedMoodThemes();
    });
    m_fillingLists = false;
}

void GlimWaver::ChangeTheme(int theme)
{
    // Showing the theme refills and sorts the moods list (shownThemeChanged).
    m_core.moods().showTheme(theme);
    m_core.moods().sortTimerList();
}

void GlimWaver::hiliteSelectedMoodThemes()
{
    const MoodStore& moods = m_core.moods();
    const int playing = moods.currentMood();
    // Bold marks the themes that hold the current mood. Row 0 is left out, since "All Moods" would
    // be bold for any of them.
    for (int t = 0; t < ThemesListbox->RowCount(); ++t)
        ThemesListbox->setCellBold(t, 0, t > 0 && moods.themeHolds(t, playing));
    const int theme = moods.currentTheme();
    if (theme >= 0 && theme < ThemesListbox->RowCount() && ThemesListbox->ListIndex() != theme)
        ThemesListbox->HiliteRow(theme);
}

// ---- The moods list's events ---------------------------------------------------------

void GlimWaver::MoodsListbox_Change()
{
    // The flag counts for one change only: it is cleared, the themes list goes back to the current
    // theme's row, and the buttons stay as they are.
    if (Mood2ThemeDragAbort) {
        Mood2ThemeDragAbort = false;
        ThemesListbox->HiliteRow(m_core.moods().currentTheme());
        return;
    }
    updateListButtons();
}

void GlimWaver::MoodsListbox_DoubleClick()
{
    // Alt stands for the Option key: the editor opens (or closes), nothing plays.
    if (MoodsListbox->modifiers() & Qt::AltModifier) {
        WindowToggles::EditMoods(false);
        return;
    }
    // With no row selected ListIndex() is negative, moodOfRow gives -1 and nothing plays.
    const int mood = moodOfRow(MoodsListbox->ListIndex());
    if (mood >= 0)
        ChangeMood(mood, false);
}

bool GlimWaver::MoodsListbox_KeyDown(const QString& key)
{
    // Return answers true even when no mood is on the row, whereas the space below answers false
    // without a selected row.
    if (isReturnKey(key)) {
        const int mood = moodOfRow(MoodsListbox->ListIndex());
        if (mood >= 0)
            ChangeMood(mood, false);
        return true;
    }
    // Option-Space ticks the timer mark: Alt+Space where the desktop leaves
    // it to the program, Ctrl+Space where it takes Alt+Space for itself.
    const Qt::KeyboardModifiers held = MoodsListbox->modifiers();
    if (key == QLatin1String(" ") && (held & (Qt::AltModifier | Qt::ControlModifier))) {
        const int row = MoodsListbox->ListIndex();
        if (row < 0)
            return false;
        MoodsListbox->userToggleCheck(row, kTimerColumn);
        return true;
    }
    return false;
}

void GlimWaver::MoodsListbox_CellAction(int row, int column)
{
    // Carries a cell's new content into the store. Only the name and the timer column have
    // anything to carry; the others are texts made from the store.
    const int mood = moodOfRow(row);
    if (mood < 0)
        return;
    MoodStore& moods = m_core.moods();
    if (column == kNameColumn) {
        moods.renameMood(mood, MoodsListbox->Cell(row, kNameColumn));
        // The cell shows the name as kept (line breaks as blanks).
        MoodsListbox->setCell(row, kNameColumn, moods.name(mood));
        return;
    }
    if (column != kTimerColumn)
        return;
    if (MoodsListbox->editingCell && MoodsListbox->ActiveCell() == nullptr)
        return;
    // One number tells three cases apart: -1 is a ticked box, anything lower an unticked one, and
    // 0 or more a play time. Only the time is finished at once; after a tick the code goes on to
    // the replay case below.
    const int value = MoodsListbox->getTimerCellValue(row, kTimerColumn);
    if (value == -1) {
        moods.setTimerMark(mood, true);
    } else if (value < -1) {
        moods.setTimerMark(mood, false);
    } else {
        moods.setPlayTime(mood, value);
        return;
    }
    // An undone time comes back as the cell's text.
    const QString text = MoodsListbox->Cell(row, kTimerColumn);
    // Restricted to a replay, because a tick made by hand must leave the play time alone. The
    // comparison avoids setting a time the store already has.
    if (MoodsListbox->replaying() && text != moodTimerText(mood))
        moods.setPlayTime(mood, ListboxPlus::TimerTextSeconds(text));
}

// ---- The themes list's events -----------------------------------------------------------

void GlimWaver::ThemesListbox_Change()
{
    // Filling the list can move its selection, which must not switch the theme.
    if (m_fillingLists)
        return;
    // Row and theme number are the same here, so the row goes to ChangeTheme as it is.
    const int row = ThemesListbox->ListIndex();
    if (row >= 0)
        ChangeTheme(row);
}

void GlimWaver::ThemesListbox_DoubleClick()
{
    // A double-click renames a user theme; "All Moods" keeps its name.
    if (ThemesListbox->ListIndex() > 0)
        ThemesListbox->EditCell();
}

void GlimWaver::ThemesListbox_CellAction(int row, int column)
{
    if (column != 0 || row < 1)
        return;
    MoodStore& moods = m_core.moods();
    moods.renameTheme(row, ThemesListbox->Cell(row, 0));
    // Read back from the store, so that the cell shows the name as the store has it, whatever was
    // typed.
    ThemesListbox->setCell(row, 0, moods.themeName(row));
}

// ---- Sorting ---------------------------------------------------------------------------------

void GlimWaver::showSortIndicator()
{
    const ListSorting::MoodsSort sort = storedSort();
    // Direction 0 shows no sorted column, even though a column may still be stored with it.
    if (sort.direction != 0 && sort.column >= 1 && sort.column < kMoodsColumns) {
        MoodsListbox->setColumnSortDirection(sort.column, sort.direction);
        MoodsListbox->setSortedColumn(sort.column);
    } else {
        MoodsListbox->setSortedColumn(-1);
    }
}

void GlimWaver::sortShownMoods(int selectedMood, const std::function<void(int selectRow)>& refill)
{
    // Sorts by the texts now in the cells, writes the new order to the store and then calls refill
    // with the row selectedMood has moved to, or -1 for none. The refill is called on the early
    // way out too, so callers leave filling the list to it.
    MoodStore& moods = m_core.moods();
    const ListSorting::MoodsSort sort = storedSort();
    const int theme = moods.currentTheme();
    const QList<int> shown = moods.themeMoods(theme);
    // Cells and moods are matched by row number. If their counts differ, the list does not show
    // this theme's moods as they are now, and the texts would be matched with the wrong moods.
    if (sort.direction == 0 || sort.column < 1 || sort.column >= kMoodsColumns || shown.size() != MoodsListbox->RowCount()) {
        refill(-1);
        return;
    }
    QStringList cells;
    cells.reserve(shown.size());
    for (int row = 0; row < shown.size(); ++row)
        cells << MoodsListbox->Cell(row, sort.column);
    const std::vector<int> order = ListSorting::rowOrder(cells, sort.direction);
    // The order names the rows to take: moods {4, 7, 9} with the order {2, 0, 1} become {9, 4, 7},
    // and a selected mood 7 moves from row 1 to row 2.
    QList<int> sorted;
    sorted.reserve(shown.size());
    for (int row : order)
        sorted << shown.at(row);
    // A sort the history holds, or the kept sort applied to a theme shown:
    // the window's own order either way.
    moods.setThemeOrder(theme, sorted, uMgr());
    refill(selectedMood >= 0 ? static_cast<int>(sorted.indexOf(selectedMood)) : -1);
}

bool GlimWaver::MoodsListbox_HeaderPressed(int column)
{
    // The speaker column does not sort; a press on it still answers true.
    if (column < 1 || column >= kMoodsColumns)
        return true;
    MoodStore& moods = m_core.moods();
    auto entry = std::make_shared<ListOrderAction>(m_orderUndo);
    entry->theme = moods.currentTheme();
    // The order and the sort are taken before storeSort and sortShownMoods, which overwrite them.
    entry->before = moods.themeMoods(entry->theme);
    entry->sortBefore = storedSort();
    // From column 2 ascending, a press on 2 gives column 2 descending and a press on 4 gives
    // column 4 ascending. A stored column outside the list counts as none for this step, while
    // sortBefore keeps it as it was.
    entry->sortAfter = ListSorting::pressHeading(ListSorting::checkedSort(entry->sortBefore.column, entry->sortBefore.direction), column);
    storeSort(entry->sortAfter);
    // The mood is remembered and not its row, because the sort moves the rows.
    const int selected = moodOfRow(MoodsListbox->ListIndex());
    sortShownMoods(selected, [this](int row) { SetupMoodsList(m_core.moods().currentMood(), row); });
    showSortIndicator();
    // Can be read only now, when sortShownMoods has written the new order to the store.
    entry->after = moods.themeMoods(entry->theme);
    // A change of the sort alone is recorded too: the step from descending to 0 leaves the moods
    // where they are, yet undoing it has to bring the descending sort back.
    if (entry->after != entry->before || !(entry->sortAfter == entry->sortBefore))
        m_orderUndo->report(entry);
    return true;
}

void GlimWaver::sortMoodsList(int column)
{
    ErrorReporter::Guarded([this, column] {
        if (column < 1 || column >= kMoodsColumns)
            return;
        // Unlike a press on the heading, this keeps the stored direction and reports no entry to
        // m_orderUndo. With a stored direction of 0 the column changes but the moods are not
        // reordered.
        storeSort(ListSorting::checkedSort(column, MainWindowSettings::MoodsListSortDirection));
        const int selected = moodOfRow(MoodsListbox->ListIndex());
        sortShownMoods(selected, [this](int row) { SetupMoodsList(m_core.moods().currentMood(), row); });
        showSortIndicator();
    });
}

void GlimWaver::unsortMoodsList(int column)
{
    // Keeps the column and sets its direction to 0, so the next press on that heading goes on to
    // ascending.
    ErrorReporter::Guarded([this, column] {
        if (column < 1 || column >= kMoodsColumns)
            return;
        // The order stays as sorted; only the sort stops.
        storeSort({ column, 0 });
        SetupMoodsList();
        showSortIndicator();
    });
}

bool GlimWaver::ThemesListbox_HeaderPressed(int column)
{
    UndoableListboxPlus& list = *ThemesListbox;
    if (column < 0 || column >= list.ColumnCount())
        return true;
    // A new column sorts ascending; the same column again turns the direction.
    int direction = 1;
    // There is no unsorted step as in the moods list: further presses on one column switch between
    // 1 and -1.
    if (column == list.SortedColumn())
        direction = -list.ColumnSortDirection(column);
    list.setColumnSortDirection(column, direction);
    list.setSortedColumn(column);
    QStringList cells;
    for (int row = 0; row < list.RowCount(); ++row)
        cells << list.Cell(row, column);
    // Row 0 stays first, so the order begins with 0 whenever there are rows.
    const std::vector<int> order = ListSorting::themeOrder(cells, direction);
    auto entry = std::make_shared<ListOrderAction>(m_orderUndo);
    entry->themes = true;
    for (int from : order)
        entry->order << from;
    // An order such as {0, 1, 2} moves nothing. The heading then still shows the new direction,
    // but neither the store nor the history is touched.
    bool moved = false;
    for (int k = 0; k < entry->order.size(); ++k)
        moved = moved || entry->order.at(k) != k;
    // Reported only once the store has accepted the order, so the history gets no reordering that
    // did not happen. The rows are not filled here; that is left to the themesReordered handler
    // from connectLists.
    if (moved && m_core.moods().reorderThemes(entry->order, uMgr()))
        m_orderUndo->report(entry);
    return true;
}
