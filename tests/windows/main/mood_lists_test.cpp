// The themes and moods lists of the main window on the running program.

#include "controls/drawn/button_canvas.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "main_window_fixture.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file.h"
#include "services/global_methods.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "windows/main_commands/main_window_commands.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

class MoodListsTest : public MainWindowTest {
protected:
    UndoableListboxPlus& moodsList() const { return *window->MoodsListbox; }
    UndoableListboxPlus& themesList() const { return *window->ThemesListbox; }
    MoodStore& moods() const { return program->core().moods(); }

    int rowOfName(const QString& name) const
    {
        for (int r = 0; r < moodsList().RowCount(); ++r)
            if (moodsList().Cell(r, 1) == name)
                return r;
        return -1;
    }
    QPoint cellCentre(const Listbox& list, int row, int column) const
    {
        return list.visualRect(list.listModel()->index(row, column)).center();
    }
    // As the mouse gives it: a click, then the second press as a double-click.
    void doubleClick(Listbox& list, int row, int column, Qt::KeyboardModifiers keys = {})
    {
        const QPoint at = cellCentre(list, row, column);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, keys, at);
    }
    void pressHeading(Listbox& list, int column)
    {
        QHeaderView* h = list.header();
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    // Types text into the in-place editor of a cell and commits it with Return.
    void typeIntoCell(int row, int column, const QString& text) { typeIntoCell(moodsList(), row, column, text); }
    void typeIntoCell(UndoableListboxPlus& list, int row, int column, const QString& text)
    {
        list.setFocus();
        list.setListIndex(row);
        list.CellCol = column;
        list.EditCell();
        QLineEdit* editor = list.ActiveCell();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QCoreApplication::processEvents();
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        list.setFocus();
        QCoreApplication::processEvents();
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (int m : shownMoods())
            names << moods().name(m);
        return names;
    }
    QByteArray moodFileBytes() const
    {
        const QString path = MoodFileName::MoodsFileName.isEmpty() ? MoodsFile::DefaultMoodFilePath() : MoodFileName::MoodsFileName;
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// First run: the themes and counts, the headings and widths, the playing
// row's speaker and schedule text, and bold on the themes that hold it.
TEST_F(MoodListsTest, AFirstRunShowsTheBuiltInThemesAndMoods)
{
    const QStringList names { "All Moods", "Meditative", "Spiritual", "Relaxing", "Chimes & Bells", "Melancholy" };
    const QStringList counts { "37", "4", "4", "4", "4", "3" };
    ASSERT_EQ(themesList().RowCount(), names.size());
    EXPECT_EQ(themesList().Heading(0), "Theme Name");
    EXPECT_EQ(themesList().Heading(1), "#");
    for (int t = 0; t < names.size(); ++t) {
        EXPECT_EQ(themesList().Cell(t, 0), names.at(t));
        EXPECT_EQ(themesList().Cell(t, 1), counts.at(t));
    }
    const QStringList headings { "  ", "Mood Name", "Timer", "Schedule", "Synth Instruments", "Soundfiles" };
    const int widths[] = { 25, 150, 80, 95, 200, 300 };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(moodsList().Heading(c), headings.at(c));
        EXPECT_EQ(moodsList().ColumnWidthActual(c), widths[c]) << c;
    }
    EXPECT_EQ(moodsList().RowCount(), 37);
    const int row = rowOfName("Bells at Evening");
    ASSERT_GE(row, 0);
    EXPECT_EQ(moods().name(moods().currentMood()), "Bells at Evening");
    EXPECT_EQ(moods().currentRow(), row);
    EXPECT_EQ(moodsList().ListIndex(), row);
    EXPECT_EQ(moodsList().Cell(row, 3), "not set");
    EXPECT_EQ(moodsList().Cell(row, 2), GlobalMethods::MinSec(moods().playTime(moods().currentMood())));
    for (int t = 0; t < names.size(); ++t)
        EXPECT_EQ(themesList().CellBold(t, 0), names.at(t) == "Chimes & Bells") << names.at(t).toStdString();

    // The bold marks follow the playing mood.
    const QList<int> melancholy = moods().themeMoods(5);
    ASSERT_FALSE(melancholy.isEmpty());
    moods().setCurrentMood(melancholy.first());
    EXPECT_TRUE(themesList().CellBold(5, 0));
    EXPECT_FALSE(themesList().CellBold(4, 0));
    EXPECT_FALSE(themesList().CellBold(0, 0));
}

// Another window's choice of mood highlights its row without playing it; a
// mood the shown theme does not list leaves the highlight alone.
TEST_F(MoodListsTest, AMoodChosenElsewhereIsHighlightedWithoutPlaying)
{
    const int playing = moods().currentMood();
    const QList<int> shown = shownMoods();
    ASSERT_GE(shown.size(), 3);
    const int chosen = shown.at(2) == playing ? shown.at(1) : shown.at(2);
    moods().highlightMood(chosen);
    EXPECT_EQ(moodsList().ListIndex(), moods().rowInShownTheme(chosen));
    EXPECT_EQ(moods().currentMood(), playing);

    window->ThemesListbox->setListIndex(5);
    const QList<int> melancholy = shownMoods();
    ASSERT_FALSE(melancholy.isEmpty());
    moodsList().setListIndex(0);
    int outside = 0;
    while (melancholy.contains(outside))
        ++outside;
    moods().highlightMood(outside);
    EXPECT_EQ(moodsList().ListIndex(), 0);
}

// File > Show Current Mood asks through the core; the list brings the
// playing mood's row back to its middle and highlights it, and reports the
// rows selected for Save Selected Moods.
TEST_F(MoodListsTest, TheCurrentMoodIsShownOnRequestAndTheSelectionReported)
{
    const int playing = moods().currentRow();
    ASSERT_GE(playing, 0);
    const int other = playing == 0 ? 1 : 0;
    moodsList().setListIndex(other);
    EXPECT_EQ(window->selectedMoodRows(), std::vector<int> { other });
    program->core().requests().showCurrentMood();
    EXPECT_EQ(moodsList().ListIndex(), playing);
    EXPECT_EQ(window->selectedMoodRows(), std::vector<int> { playing });
}

// The list tells the store which row is highlighted (the library commands
// start from it), and a mood the library adds there is highlighted in turn.
TEST_F(MoodListsTest, TheHighlightedRowIsTheStoresAndANewMoodIsHighlighted)
{
    moodsList().setListIndex(2);
    EXPECT_EQ(moods().highlightedRow(), 2);
    moodsList().setListIndex(-1);
    EXPECT_EQ(moods().highlightedRow(), -1);

    moodsList().setListIndex(1);
    const int before = moods().count();
    moods().addGeneratedMood(QStringLiteral("Made Here"), 1, 1, 1);
    ASSERT_EQ(moods().count(), before + 1);
    EXPECT_EQ(moodsList().ListIndex(), moods().rowInShownTheme(before));
    EXPECT_EQ(moodsList().Cell(moodsList().ListIndex(), 1), QStringLiteral("Made Here"));
}

// A double-click on a row plays its mood on the engine: its instruments
// are on the note player's channels; one undo entry, "Undo Mood Selection".
TEST_F(MoodListsTest, ADoubleClickPlaysTheRowsMoodOnTheEngine)
{
    QCoreApplication::processEvents();
    const int playing = moods().currentMood();
    const int row = moods().currentRow() == 0 ? 1 : 0;
    const int mood = shownMoods().at(row);
    ASSERT_NE(mood, playing);
    const int entries = undo().index();
    doubleClick(moodsList(), row, 3);
    EXPECT_EQ(moods().currentMood(), mood);
    EXPECT_EQ(moods().currentRow(), row);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(program->core().engine().notePlayer().InstrumentNumber(i), int(Mood::Set(mood, Instrument + i)))
            << i;
    EXPECT_EQ(undo().index(), entries + 1);
    EXPECT_EQ(undo().undoMenuText(), "Undo Mood Selection");

    // Undo plays the mood that was playing, from its row.
    undo().Undo();
    EXPECT_EQ(moods().currentMood(), playing);
    EXPECT_EQ(program->core().engine().notePlayer().InstrumentNumber(0), int(Mood::Set(playing, Instrument)));

    // Return plays too; Alt with the double-click asks for the editor and plays nothing.
    moodsList().setListIndex(row);
    moodsList().setFocus();
    QTest::keyClick(&moodsList(), Qt::Key_Return);
    EXPECT_EQ(moods().currentMood(), mood);
    const int other = shownMoods().at(row + 1);
    doubleClick(moodsList(), row + 1, 3, Qt::AltModifier);
    EXPECT_EQ(moods().currentMood(), mood);
    EXPECT_NE(other, mood);
}

// Typed times follow the duration cell's rules; each edit is one undo step
// that puts the time back.
TEST_F(MoodListsTest, TypingATimeStoresItAndUndoPutsItBack)
{
    struct Case {
        const char* typed;
        int seconds;
        const char* shown;
    };
    const Case cases[] = {
        { "90", 90, "01:30" },
        { "200:00", 7200, "120:00" },
        { "abc", 0, "00:00" },
        { "2:5", 170, "02:50" },
    };
    const int row = moods().currentRow() == 2 ? 3 : 2;
    const int mood = shownMoods().at(row);
    for (const Case& c : cases) {
        const int before = moods().playTime(mood);
        const QString beforeText = moodsList().Cell(row, 2);
        typeIntoCell(row, 2, QString::fromLatin1(c.typed));
        EXPECT_EQ(moods().playTime(mood), c.seconds) << c.typed;
        EXPECT_EQ(moodsList().Cell(row, 2), c.shown) << c.typed;
        if (before == c.seconds)
            continue;
        EXPECT_EQ(undo().undoMenuText(), "Undo Mood Typing") << c.typed;
        undo().Undo();
        EXPECT_EQ(moods().playTime(mood), before) << c.typed;
        EXPECT_EQ(moodsList().Cell(row, 2), beforeText) << c.typed;
        undo().Redo();
        EXPECT_EQ(moods().playTime(mood), c.seconds) << c.typed;
    }
    // The mood timer's total stays the playing mood's own time.
    EXPECT_EQ(program->core().player().moodTimerTotal(), moods().playTime(moods().currentMood()));
}

// Ticking a mood's timer mark adds it to the timer list and writes the
// mood file at once; undo takes it off again.
TEST_F(MoodListsTest, TickingATimerMarkWritesTheMoodFileAtOnce)
{
    window->ThemesListbox->setListIndex(3);
    ASSERT_EQ(moods().currentTheme(), 3);
    const int row = 1;
    const int mood = shownMoods().at(row);
    ASSERT_FALSE(moods().timerMarked(mood));
    const QByteArray before = moodFileBytes();
    moodsList().setListIndex(row);
    const QRect cell = moodsList().visualRect(moodsList().listModel()->index(row, 2));
    QTest::mouseClick(moodsList().viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    EXPECT_TRUE(moodsList().CellCheck(row, 2));
    EXPECT_TRUE(moods().timerMarked(mood));
    EXPECT_EQ(Mood::UserMoodNums.front(), mood + 1); // the shown theme's marks come first
    EXPECT_NE(moodFileBytes(), before);
    EXPECT_EQ(undo().undoMenuText(), "Undo Mood Checkbox");
    undo().Undo();
    EXPECT_FALSE(moods().timerMarked(mood));
    EXPECT_FALSE(moodsList().CellCheck(row, 2));

    // Alt+Space (or Ctrl+Space) on the row does the same.
    moodsList().setFocus();
    QTest::keyClick(&moodsList(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(moods().timerMarked(mood));
    QTest::keyClick(&moodsList(), Qt::Key_Space, Qt::AltModifier);
    EXPECT_FALSE(moods().timerMarked(mood));
    EXPECT_EQ(undo().undoMenuText(), "Undo Mood Checkbox");
}

// Renaming in place keeps what was typed, with line breaks as blanks; undo
// gives the old name back even after the list was sorted meanwhile.
TEST_F(MoodListsTest, RenamingInPlaceIsOneUndoStep)
{
    const int row = 4;
    const int mood = shownMoods().at(row);
    const QString old = moods().name(mood);
    typeIntoCell(row, 1, QStringLiteral("Zz Deep\nSea\tNight"));
    EXPECT_EQ(moods().name(mood), "Zz Deep Sea Night");
    EXPECT_EQ(moodsList().Cell(row, 1), "Zz Deep Sea Night");
    EXPECT_EQ(undo().undoMenuText(), "Undo Mood Typing");
    moods().renameMood(mood, QStringLiteral("a\r\nb"));
    EXPECT_EQ(moods().name(mood), "a  b");
    moods().renameMood(mood, QStringLiteral("Zz Deep Sea Night"));

    // Sorted by name (from the program: no entry), the mood's row moved.
    MainWindowSettings::MoodsListSortDirection = 1;
    window->sortMoodsList(1);
    ASSERT_EQ(moodsList().Cell(moodsList().RowCount() - 1, 1), "Zz Deep Sea Night");
    undo().Undo();
    EXPECT_EQ(moods().name(mood), old);
    EXPECT_EQ(moodsList().Cell(shownMoods().indexOf(mood), 1), old);

    // An empty name is kept as typed.
    typeIntoCell(shownMoods().indexOf(mood), 1, QString());
    EXPECT_EQ(moods().name(mood), "");
}

// The sort cycle on "Mood Name" writes each order into the theme; every
// press is one undo step.
TEST_F(MoodListsTest, HeadingPressesSortAndWriteTheOrderIntoTheTheme)
{
    window->ThemesListbox->setListIndex(1);
    ASSERT_EQ(MainWindowSettings::MoodsListSortColumn, -1);
    QStringList names = shownNames();
    QStringList ascending = names;
    std::sort(ascending.begin(), ascending.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList descending(ascending.rbegin(), ascending.rend());

    pressHeading(moodsList(), 1);
    EXPECT_EQ(shownNames(), ascending);
    EXPECT_EQ(moodsList().SortedColumn(), 1);
    EXPECT_EQ(undo().undoMenuText(), "Undo Mood Sort");
    pressHeading(moodsList(), 1);
    EXPECT_EQ(shownNames(), descending);
    for (int r = 0; r < moodsList().RowCount(); ++r)
        EXPECT_EQ(moodsList().Cell(r, 1), descending.at(r));
    pressHeading(moodsList(), 1);
    EXPECT_EQ(shownNames(), descending);
    EXPECT_EQ(MainWindowSettings::MoodsListSortDirection, 0);
    EXPECT_EQ(moodsList().SortedColumn(), -1);
    pressHeading(moodsList(), 1);
    EXPECT_EQ(shownNames(), ascending);

    // Undo walks back through the presses, order and sort state.
    undo().Undo();
    EXPECT_EQ(shownNames(), descending);
    EXPECT_EQ(MainWindowSettings::MoodsListSortDirection, 0);
    undo().Undo();
    undo().Undo();
    undo().Undo();
    EXPECT_EQ(shownNames(), names);
    EXPECT_EQ(MainWindowSettings::MoodsListSortColumn, -1);
    undo().Redo();
    EXPECT_EQ(shownNames(), ascending);

    // The speaker column's heading does nothing.
    const int entries = undo().index();
    pressHeading(moodsList(), 0);
    EXPECT_EQ(undo().index(), entries);
    EXPECT_EQ(shownNames(), ascending);
}

// While a sort is on, showing another theme stores that theme sorted;
// after "Don't Sort Columns" it does not.
TEST_F(MoodListsTest, ASortOnSortsEveryThemeShownUntilItIsDropped)
{
    MainWindowSettings::MoodsListSortColumn = 1;
    MainWindowSettings::MoodsListSortDirection = -1;
    window->ThemesListbox->setListIndex(2);
    QStringList sorted = shownNames();
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(shownNames(), sorted);
    EXPECT_EQ(moods().name(Mood::ThemeRef(2, 1)), sorted.first());

    ASSERT_TRUE(window->MenuAction(QStringLiteral("MoodUnsortColumns"), -1));
    EXPECT_EQ(MainWindowSettings::MoodsListSortDirection, 0);
    EXPECT_EQ(shownNames(), sorted); // the sorted order stays
    const QList<int> before = moods().themeMoods(3);
    window->ThemesListbox->setListIndex(3);
    EXPECT_EQ(moods().themeMoods(3), before);
}

// The sort and the column widths are kept at quit and come back.
TEST_F(MoodListsTest, SortAndWidthsSurviveARestart)
{
    pressHeading(moodsList(), 2);
    pressHeading(moodsList(), 2);
    ASSERT_EQ(MainWindowSettings::MoodsListSortColumn, 2);
    ASSERT_EQ(MainWindowSettings::MoodsListSortDirection, -1);
    moodsList().header()->resizeSection(4, 170);
    const QList<int> order = shownMoods();

    launch();
    EXPECT_EQ(MainWindowSettings::MoodsListSortColumn, 2);
    EXPECT_EQ(MainWindowSettings::MoodsListSortDirection, -1);
    EXPECT_EQ(moodsList().SortedColumn(), 2);
    EXPECT_EQ(moodsList().ColumnWidthActual(4), 170);
    EXPECT_EQ(moodsList().ColumnWidthActual(1), 150);
    EXPECT_EQ(shownMoods(), order);
    // A window resize keeps the widths the user gave.
    window->resize(window->width() + 80, window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(moodsList().ColumnWidthActual(4), 170);

    // "Reset Column Widths" with a font size of 12.
    WinSchemes::globalFontSize = 12;
    ASSERT_TRUE(window->MenuAction(QStringLiteral("MoodResetColumnWidths"), -1));
    const int reset[] = { 30, 150, 80, 95, 200, 300 };
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(moodsList().ColumnWidthActual(c), reset[c]) << c;
}

// Stored values the list cannot use give its defaults.
TEST_F(MoodListsTest, BadStoredLayoutGivesTheDefaults)
{
    for (int column : { 0, 6, 99, -5 }) {
        MainWindowSettings::MoodsListSortColumn = column;
        MainWindowSettings::MoodsListSortDirection = 1;
        const QList<int> order = shownMoods();
        window->SetUp();
        EXPECT_EQ(MainWindowSettings::MoodsListSortColumn, -1) << column;
        EXPECT_EQ(moodsList().SortedColumn(), -1) << column;
        EXPECT_EQ(shownMoods(), order) << column;
    }
    // A width for a column the list lacks is passed over; a column without
    // a kept width takes its designed one.
    MainWindowSettings::ColumnWidth = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 40 };
    Q_EMIT program->core().stateEvents().windowSettingsRead();
    EXPECT_EQ(moodsList().ColumnWidthActual(1), 150);
    MainWindowSettings::ColumnWidth = { 0, 120 };
    Q_EMIT program->core().stateEvents().windowSettingsRead();
    EXPECT_EQ(moodsList().ColumnWidthActual(1), 120) << "the kept width is taken";
    EXPECT_EQ(moodsList().ColumnWidthActual(4), 200);

    // A theme entry naming no mood (a damaged table) shows an empty row, never reads past the table.
    Mood::ThemeRef(1, 2) = 999;
    window->ThemesListbox->setListIndex(1);
    ASSERT_EQ(moodsList().RowCount(), 4);
    EXPECT_EQ(moodsList().Cell(1, 1), "");
    moodsList().setListIndex(1);
    const int playing = moods().currentMood();
    QTest::keyClick(&moodsList(), Qt::Key_Return);
    EXPECT_EQ(moods().currentMood(), playing);
}

// The remove-theme button: usable on a user theme only (once the lists'
// Delete command is there), never on "All Moods" or with no theme chosen.
TEST_F(MoodListsTest, TheRemoveThemeButtonFollowsTheThemeChosen)
{
    window->commands().setHandler(QStringLiteral("EditClear"), [](int) { return true; });
    window->ThemesListbox->setListIndex(2);
    EXPECT_TRUE(window->RemoveThemeButtonCanvas->IsEnabled());
    window->ThemesListbox->setListIndex(0);
    EXPECT_FALSE(window->RemoveThemeButtonCanvas->IsEnabled());
    window->ThemesListbox->setListIndex(3);
    EXPECT_TRUE(window->RemoveThemeButtonCanvas->IsEnabled());
    window->ThemesListbox->setListIndex(-1);
    EXPECT_FALSE(window->RemoveThemeButtonCanvas->IsEnabled());
}

// Themes: renamed in place (never "All Moods"), sorted by name with "All
// Moods" first and the shown theme kept, and by count as text.
TEST_F(MoodListsTest, ThemesRenameAndSortWithAllMoodsFirst)
{
    themesList().setListIndex(0);
    doubleClick(themesList(), 0, 0);
    EXPECT_EQ(themesList().ActiveCell(), nullptr);

    ASSERT_EQ(moods().themeName(3), "Relaxing");
    typeIntoCell(themesList(), 3, 0, QStringLiteral("Meditative"));
    EXPECT_EQ(moods().themeName(3), "Meditative"); // a duplicate name is kept
    EXPECT_EQ(undo().undoMenuText(), "Undo Theme Typing");
    undo().Undo();
    EXPECT_EQ(moods().themeName(3), "Relaxing");

    const QList<int> relaxing = moods().themeMoods(3);
    pressHeading(themesList(), 0);
    QStringList names;
    for (int t = 0; t < moods().themeCount(); ++t)
        names << moods().themeName(t);
    EXPECT_EQ(names, QStringList({ "All Moods", "Chimes & Bells", "Meditative", "Melancholy", "Relaxing", "Spiritual" }));
    EXPECT_EQ(moods().currentTheme(), 4);
    EXPECT_EQ(moods().themeMoods(4), relaxing);
    EXPECT_EQ(themesList().ListIndex(), 4);
    EXPECT_EQ(undo().undoMenuText(), "Undo Theme Sort");
    // "All Moods" keeps its own picture in front; every theme has the theme one.
    const QImage allMoodsPicture = themesList().RowPicture(0);
    EXPECT_FALSE(allMoodsPicture.isNull());
    for (int t = 1; t < themesList().RowCount(); ++t) {
        EXPECT_FALSE(themesList().RowPicture(t).isNull());
        EXPECT_NE(themesList().RowPicture(t), allMoodsPicture);
    }
    pressHeading(themesList(), 0);
    EXPECT_EQ(moods().themeName(0), "All Moods");
    EXPECT_EQ(moods().themeName(1), "Spiritual");
    undo().Undo();
    undo().Undo();
    EXPECT_EQ(moods().themeName(3), "Relaxing");
    EXPECT_EQ(moods().currentTheme(), 3);

    // By "#": a theme of 10 moods comes before one of 9.
    while (moods().themeMoods(1).size() < 10)
        Mood::ThemeRef(1, ++Mood::ThemeRef(1, 0)) = moods().themeMoods(1).size() + 20;
    while (moods().themeMoods(2).size() < 9)
        Mood::ThemeRef(2, ++Mood::ThemeRef(2, 0)) = moods().themeMoods(2).size() + 20;
    window->SetupThemesList(3);
    const QString ten = moods().themeName(1);
    const QString nine = moods().themeName(2);
    pressHeading(themesList(), 1);
    QStringList byCount;
    for (int t = 0; t < moods().themeCount(); ++t)
        byCount << moods().themeName(t);
    EXPECT_EQ(byCount.first(), "All Moods");
    EXPECT_EQ(byCount.at(1), ten);
    EXPECT_EQ(byCount.last(), nine);
}

// Screen readers read both lists as tables with their headings, and the
// timer mark's state, which the row's name says too (a reader reading the
// row says no check box's state).
TEST_F(MoodListsTest, ScreenReadersReadTheListsAsTables)
{
    const int row = moods().currentRow();
    moods().setTimerMark(shownMoods().at(row), true);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&moodsList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), "Moods List");
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->rowCount(), moodsList().RowCount());
    // The table's columns by their headings: a reader reads the row's name
    // first.
    const auto headed = [table](const QString& heading) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->columnDescription(c) == heading)
                return c;
        }
        return -1;
    };
    EXPECT_EQ(headed("Mood Name"), 0);
    QAccessibleInterface* mark = table->cellAt(row, headed("Timer"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->state().checkable);
    EXPECT_TRUE(mark->state().checked);
    QAccessibleTableCellInterface* cell = mark->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.first()->text(QAccessible::Name), "Timer");
    // Qt makes a cell's header cells afresh for each question and does not
    // keep them: they go through its registry, which deletes them.
    for (QAccessibleInterface* header : headers)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(header));
    QAccessibleInterface* name = table->cellAt(row, headed("Mood Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(QAccessible::Name), "Bells at Evening, Timer on");

    QAccessibleInterface* themes = QAccessible::queryAccessibleInterface(&themesList());
    ASSERT_NE(themes, nullptr);
    ASSERT_NE(themes->tableInterface(), nullptr);
    EXPECT_EQ(themes->tableInterface()->columnCount(), 2);
    QAccessibleInterface* first = themes->tableInterface()->cellAt(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Name), "All Moods");
}

// An empty theme: an empty list, nothing chosen, the mood plays on.
TEST_F(MoodListsTest, AnEmptyThemeShowsAnEmptyList)
{
    window->commands().setHandler(QStringLiteral("EditClear"), [](int) { return true; });
    Mood::ThemeRef(5, 0) = 0;
    const int playing = moods().currentMood();
    window->SetupThemesList(5);
    EXPECT_EQ(moodsList().RowCount(), 0);
    EXPECT_EQ(moodsList().ListIndex(), -1);
    EXPECT_FALSE(window->DeleteMoodButtonCanvas->IsEnabled());
    EXPECT_EQ(moods().currentMood(), playing);
    EXPECT_EQ(themesList().Cell(5, 1), "0");
}

// A sorted list with a long name, as the user sees it: the name is cut to
// its column on screen and kept whole in the table. GW_SCREENSHOT_DIR=folder
// saves the window as "mood-lists.png".
TEST_F(MoodListsTest, ASortedListWithALongNameKeepsTheWholeName)
{
    const QString longName = QStringLiteral("Aaa Very Long Mood Name About Rain On A Distant Sea At Dawn");
    const int mood = shownMoods().at(5);
    moods().renameMood(mood, longName);
    pressHeading(moodsList(), 1);
    EXPECT_EQ(moodsList().Cell(0, 1), longName);
    EXPECT_EQ(moods().name(shownMoods().first()), longName);
    window->ThemesListbox->setListIndex(4);
    moods().setTimerMark(shownMoods().first(), true);
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString folder = qEnvironmentVariable("GW_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        window->ThemesListbox->setListIndex(0);
        moodsList().setScrollPosition(0);
        window->grab().save(folder + QStringLiteral("/mood-lists.png"));
    }
}

} // namespace
