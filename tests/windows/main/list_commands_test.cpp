// The commands on the main window's lists: themes added and deleted, the
// mood clipboard, select all and the two lists' menus.

#include "main_window_fixture.h"
#include "row_drags.h"
#include "scripted_asker.h"
#include "model/mood.h"
#include "model/mood_lists.h"
#include "moodfile/mood_file_commands.h"
#include "services/my_msg.h"
#include "timers/time_of_day.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/notifying_edit_field.h"
#include "undo/controls/search_field.h"
#include "undo/controls/undoable_listbox.h"
#include "windows/main/copy_moods_window.h"
#include "windows/main/list_menus.h"
#include "windows/main_commands/main_window_commands.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

class ListCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        answering();
    }
    // The program started again on a fresh account, for a table's next case.
    void freshStart()
    {
        end();
        FreshProgram::account(banks.path());
        launch();
        answering();
    }
    // The questions are recorded and answered; the window is in front, so
    // the lists take the keyboard focus.
    void answering()
    {
        myMsg::setPresenter([this](const myMsg::Request& r) {
            asked << r;
            return answer;
        });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    MoodStore& moods() const { return program->core().moods(); }
    QStringList themeNames() const
    {
        QStringList names;
        for (int t = 0; t < moods().themeCount(); ++t)
            names << moods().themeName(t);
        return names;
    }
    void chooseThemes(const QList<int>& rows)
    {
        UndoableListboxPlus& list = *window->ThemesListbox;
        list.setListIndex(rows.first());
        for (int r : rows)
            list.setSelected(r, true);
        list.setFocus();
    }

    // Highlights these rows of the moods list and gives it the focus.
    void chooseMoods(const QList<int>& rows)
    {
        UndoableListboxPlus& list = *window->MoodsListbox;
        list.setListIndex(rows.isEmpty() ? -1 : rows.first());
        for (int r : rows)
            list.setSelected(r, true);
        list.setFocus();
    }
    QStringList namesOf(const QList<int>& moodNumbers) const
    {
        QStringList names;
        for (int m : moodNumbers)
            names << (m >= 0 && m < moods().count() ? moods().name(m) : QStringLiteral("<%1>").arg(m));
        return names;
    }

    QList<myMsg::Request> asked;
    int answer = 1;
};

// Everything that holds mood numbers, by the moods' names: the themes, the
// timer list, the schedule, the clipboard, the playing mood, each mood's
// values; and whether the themes list shows each theme's count.
struct MoodTables {
    QList<QStringList> themes;
    QStringList timerList;
    QStringList schedule;
    QStringList clipboard;
    QString playing;
    QStringList values;
    bool countsShown = true;
    bool operator==(const MoodTables&) const = default;
};

TEST_F(ListCommandsTest, AddingAThemeAsksThenInsertsItAfterTheCurrentOne)
{
    window->ThemesListbox->setListIndex(2);
    answer = 2;
    window->AddTheme();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, "Do You Want to ADD a Theme AFTER the highlighted Theme \"Spiritual\" ?");
    EXPECT_EQ(asked.first().defaultCaption, "Add");
    EXPECT_EQ(asked.first().style, 65);
    EXPECT_EQ(moods().themeCount(), 6); // cancelled: nothing

    answer = 1;
    window->AddTheme();
    EXPECT_EQ(themeNames(), QStringList({ "All Moods", "Meditative", "Spiritual", "New Theme 6", "Relaxing", "Chimes & Bells", "Melancholy" }));
    EXPECT_EQ(moods().currentTheme(), 3);
    EXPECT_EQ(window->ThemesListbox->ListIndex(), 3);
    EXPECT_EQ(window->MoodsListbox->RowCount(), 0);
    EXPECT_EQ(Mood::ThemeRef(4, 0), 4); // Relaxing moved down whole
    window->AddTheme();
    EXPECT_EQ(moods().themeName(4), "New Theme 7");
    window->AddTheme();
    EXPECT_EQ(moods().themeName(5), "New Theme 8");
    chooseThemes({ 1 });
    window->Clear(2);
    window->AddTheme();
    EXPECT_EQ(moods().themeName(2), "New Theme 8");

    // Added while "All Moods" is current: the new theme is theme 1.
    window->ThemesListbox->setListIndex(0);
    window->AddTheme();
    EXPECT_EQ(moods().currentTheme(), 1);
}

TEST_F(ListCommandsTest, DeletingThemesKeepsTheNextThemeCurrent)
{
    struct Case {
        QList<int> rows;
        int current;
        int expected;
        QString name;
    };
    const Case cases[] = {
        { { 2, 3 }, 2, 2, "Chimes & Bells" }, // the former theme 4
        { { 4, 5 }, 4, 3, "Relaxing" },
    };
    for (const Case& c : cases) {
        end();
        FreshProgram::account(banks.path());
        launch();
        answering();
        asked.clear();
        window->ThemesListbox->setListIndex(c.current);
        chooseThemes(c.rows);
        window->Clear(2);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().message, "Are You SURE you want to DELETE the 2 highlighted Themes?");
        EXPECT_EQ(asked.first().explanation, "This can NOT be undone!");
        EXPECT_EQ(asked.first().defaultCaption, "Delete");
        EXPECT_EQ(asked.first().style, 305 % 256); // OK and Cancel, caution
        EXPECT_EQ(moods().themeCount(), 4);
        EXPECT_EQ(moods().currentTheme(), c.expected);
        EXPECT_EQ(moods().themeName(c.expected), c.name);
    }
    // One theme: its name in the question.
    asked.clear();
    chooseThemes({ 1 });
    answer = 2;
    window->Clear(2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, "Are You SURE you want to DELETE\n\"Meditative\" ?");
    EXPECT_EQ(moods().themeCount(), 4);

    // "All Moods" among the rows, or current: nothing, no question.
    asked.clear();
    answer = 1;
    window->ThemesListbox->setListIndex(1);
    chooseThemes({ 0, 1 });
    window->Clear(2);
    window->ThemesListbox->setListIndex(0);
    window->Clear(2);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(moods().themeCount(), 4);
}

TEST_F(ListCommandsTest, CopiedMoodsArePastedIntoAnotherTheme)
{
    // Copy three rows of "All Moods"; paste there does nothing.
    window->MoodsListbox->setListIndex(5);
    window->MoodsListbox->setSelected(6, true);
    window->MoodsListbox->setSelected(9, true);
    window->GetMoodsToCopy();
    const QList<int> all = moods().themeMoods(0);
    EXPECT_EQ(window->CopyMoodNum, QList<int>({ all.at(5), all.at(6), all.at(9) }));
    window->MoodsListbox->setFocus();
    window->PasteMoodsToTheme();
    EXPECT_EQ(moods().themeMoods(0), all);

    // Paste into "Meditative": appended, counted, the last row chosen.
    window->ThemesListbox->setListIndex(1);
    const QList<int> before = moods().themeMoods(1);
    window->MoodsListbox->setFocus();
    window->PasteMoodsToTheme();
    QList<int> expected = before;
    for (int m : window->CopyMoodNum)
        if (!expected.contains(m))
            expected << m;
    EXPECT_EQ(moods().themeMoods(1), expected);
    EXPECT_EQ(window->ThemesListbox->Cell(1, 1), QString::number(expected.size()));
    EXPECT_EQ(window->MoodsListbox->ListIndex(), expected.size() - 1);
    // Again: nothing more, the last row chosen again.
    window->MoodsListbox->setFocus();
    window->PasteMoodsToTheme();
    EXPECT_EQ(moods().themeMoods(1), expected);

    // A clipboard entry naming no mood is never put into a theme.
    window->CopyMoodNum = { 999, -3 };
    window->ThemesListbox->setListIndex(2);
    const QList<int> spiritual = moods().themeMoods(2);
    window->MoodsListbox->setFocus();
    window->PasteMoodsToTheme();
    EXPECT_EQ(moods().themeMoods(2), spiritual);

    // Without focus in either list: nothing.
    window->CopyMoodNum = { all.at(0) };
    window->MoodSearchField->setFocus();
    window->PasteMoodsToTheme();
    EXPECT_EQ(moods().themeMoods(2), spiritual);
}

TEST_F(ListCommandsTest, SelectAllHighlightsEveryMood)
{
    window->SelectAllMoods();
    EXPECT_EQ(window->MoodsListbox->SelCount(), window->MoodsListbox->RowCount());
    EXPECT_TRUE(window->MoodsListbox->hasFocus());
}

TEST_F(ListCommandsTest, TheMenusOfferWhatTheListsStateAllows)
{
    using ListMenus::MoodsState;
    struct Case {
        MoodsState state;
        QStringList items;
    };
    const QStringList tail { "Reset to Original Moods Only", "-", "Check for New Moods", "-", "Unsort Columns", "Reset Column Widths" };
    const Case cases[] = {
        { { false, 0, false, 37 }, QStringList { "Help", "-", "Clone a Mood", "Create Custom Mood...", "-", "Select All", "-" } + tail },
        { { false, 0, true, 0 }, QStringList { "Help", "-", "Clone a Mood", "Create Custom Mood...", "-" } + tail },
        { { true, 0, true, 37 }, QStringList { "Help", "-", "Clone a Mood", "Create Custom Mood...", "-", "Edit Mood...", "-", "Copy", "Delete", "Select All", "-", "Restore Selected Moods to Session Start Values", "Restore Selected Moods to Original Values" } + tail },
        { { true, 2, true, 4 }, QStringList { "Help", "-", "Clone a Mood", "Create Custom Mood...", "-", "Edit Mood...", "-", "Cut", "Copy", "Paste", "Delete", "Select All", "-", "Restore Selected Moods to Session Start Values", "Restore Selected Moods to Original Values" } + tail },
        { { false, 2, true, 4 }, QStringList { "Help", "-", "Clone a Mood", "Create Custom Mood...", "-", "Paste", "Select All", "-" } + tail },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListMenus::moodsItems(c.state), c.items) << c.items.join(",").toStdString();
    EXPECT_EQ(ListMenus::themesItems(0, true), QStringList({ "Help", "-", "Add a Theme" }));
    EXPECT_EQ(ListMenus::themesItems(-1, true), QStringList({ "Help", "-", "Add a Theme" }));
    EXPECT_EQ(ListMenus::themesItems(2, true), QStringList({ "Help", "-", "Add a Theme", "-", "Paste", "-", "Delete" }));
    EXPECT_EQ(ListMenus::themesItems(2, false), QStringList({ "Help", "-", "Add a Theme", "-", "Delete" }));
}

// On the window: a right-click shows the menu for the state; choosing an
// item runs its command; commands not there yet are shown disabled.
TEST_F(ListCommandsTest, ChoosingAMenuItemRunsItsCommand)
{
    QStringList shown;
    QStringList disabled;
    QString choose;
    Listbox::setMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        shown.clear();
        disabled.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->isSeparator() && !a->isEnabled())
                disabled << a->text();
            if (a->text() == choose)
                chosen = a;
        }
        return chosen;
    });
    UndoableListboxPlus& list = *window->MoodsListbox;
    list.setListIndex(3);
    choose = QStringLiteral("Copy");
    const QPoint at = list.visualRect(list.listModel()->index(3, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
    EXPECT_EQ(shown, window->moodsMenuItems());
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(",").toStdString();
    EXPECT_EQ(window->CopyMoodNum, QList<int>({ moods().themeMoods(0).at(3) }));

    window->ThemesListbox->setListIndex(3);
    choose = QStringLiteral("Paste");
    UndoableListboxPlus& themes = *window->ThemesListbox;
    const QPoint tat = themes.visualRect(themes.listModel()->index(3, 0)).center();
    QContextMenuEvent themeEvent(QContextMenuEvent::Mouse, tat, themes.viewport()->mapToGlobal(tat));
    QApplication::sendEvent(themes.viewport(), &themeEvent);
    EXPECT_EQ(shown, QStringList({ "Help", "-", "Add a Theme", "-", "Paste", "-", "Delete" }));
    EXPECT_TRUE(moods().themeMoods(3).contains(window->CopyMoodNum.first()));
    Listbox::setMenuRunner({});
}

// Cutting every mood of a theme: asked about by count, the clipboard holds
// them, the theme is left empty and "All Moods" is shown; pasted into
// another theme they complete the move.
TEST_F(ListCommandsTest, CuttingAThemesMoodsLeavesItEmptyForThePaste)
{
    window->ThemesListbox->setListIndex(3);
    const QList<int> relaxing = moods().themeMoods(3);
    ASSERT_EQ(relaxing.size(), 4);
    window->MoodsListbox->setListIndex(-1);
    window->MoodsListbox->setFocus();
    window->Clear(3); // nothing highlighted: only a beep
    EXPECT_TRUE(asked.isEmpty());

    chooseMoods({ 0, 1, 2, 3 });
    window->commands().MenuAction(QStringLiteral("EditCut"), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, "Are You SURE you want to CUT the 4 highlighted Moods from the Theme\n\"Relaxing\" ?");
    EXPECT_EQ(asked.first().explanation, "This can NOT be undone! (but you WILL be able to PASTE)");
    EXPECT_EQ(asked.first().defaultCaption, "Cut");
    EXPECT_TRUE(moods().themeMoods(3).isEmpty());
    EXPECT_EQ(window->ThemesListbox->Cell(3, 1), "0");
    EXPECT_EQ(moods().currentTheme(), 0);
    EXPECT_EQ(window->CopyMoodNum, relaxing);

    window->ThemesListbox->setListIndex(1);
    window->MoodsListbox->setFocus();
    window->PasteMoodsToTheme();
    EXPECT_EQ(moods().themeMoods(1).size(), 8);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 7);

    // One mood: named in the question; the row where it stood is chosen.
    asked.clear();
    const QList<int> before = moods().themeMoods(1);
    chooseMoods({ 2 });
    window->Clear(3);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message,
        QStringLiteral("Are You SURE you want to CUT\n\"%1\"\nfrom the Theme\n\"Meditative\" ?").arg(moods().name(before.at(2))));
    QList<int> expected = before;
    expected.removeAt(2);
    EXPECT_EQ(moods().themeMoods(1), expected);
    EXPECT_EQ(moods().currentTheme(), 1);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 2);
    EXPECT_TRUE(window->MoodsListbox->hasFocus());
}

// Deleting a mood asks by name; cancelled, nothing changes.
TEST_F(ListCommandsTest, DeletingAMoodAsksByNameAndRefusesEveryMood)
{
    const int count = moods().count();
    const QString name = moods().name(moods().themeMoods(0).at(4));
    chooseMoods({ 4 });
    answer = 2;
    window->Clear();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, QStringLiteral("Are You SURE you want to DELETE\n\"%1\"\nfrom ALL Themes ?").arg(name));
    EXPECT_EQ(asked.first().explanation, "This can NOT be undone!");
    EXPECT_EQ(asked.first().defaultCaption, "Delete");
    EXPECT_EQ(moods().count(), count);

    // Every mood: refused with a plain OK, even when questions are off.
    asked.clear();
    answer = 1;
    myMsg::AskFirst = false;
    window->SelectAllMoods();
    window->Clear(1);
    myMsg::AskFirst = true;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, "You CAN'T DELETE every Mood!");
    EXPECT_EQ(asked.first().defaultCaption, "Oops!");
    EXPECT_EQ(asked.first().style, 48);
    EXPECT_EQ(moods().count(), count);

    // Neither list focused: the Delete command is not the window's.
    window->MoodSearchField->setFocus();
    EXPECT_FALSE(window->Clear());
}

// The moods named in the question are the ones deleted, whatever the user
// does to the lists while it is asked.
TEST_F(ListCommandsTest, TheMoodsAskedAboutAreTheOnesDeleted)
{
    window->ThemesListbox->setListIndex(2);
    const int doomed = moods().themeMoods(2).at(1);
    const QString name = moods().name(doomed);
    chooseMoods({ 1 });
    myMsg::setPresenter([this](const myMsg::Request& r) {
        asked << r;
        window->ThemesListbox->setListIndex(4); // another theme meanwhile
        window->MoodsListbox->setListIndex(0);
        return 1;
    });
    window->Clear(1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().message.contains(name));
    QStringList all;
    for (int m = 0; m < moods().count(); ++m)
        all << moods().name(m);
    EXPECT_FALSE(all.contains(name));
}

// Deleting several rows at once leaves every table as deleting them one at
// a time from the highest row down: themes, timer marks, schedule rows,
// clipboard, the playing mood, each mood's values.
TEST_F(ListCommandsTest, DeletingAllAtOnceEqualsDeletingOneByOneFromTheHighestRow)
{
    const QList<int> rows { 2, 5, 9, 30 };
    const auto prepare = [this] {
        end();
        FreshProgram::account(banks.path());
        launch();
        answering();
        asked.clear();
        MoodStore& store = moods();
        const QList<int> all = store.themeMoods(0);
        for (int row : { 1, 5, 9, 12 })
            store.setTimerMark(all.at(row), true);
        const double tomorrow = TimeOfDay::nowSeconds() + 86400;
        const QList<int> scheduled { all.at(5), all.at(7), all.at(30), all.at(31) };
        ScheduleTable::schedule.redim(scheduled.size(), ScheduleTable::kScheduleColumns);
        for (int k = 0; k < scheduled.size(); ++k) {
            ScheduleTable::schedule(k, 0) = scheduled.at(k);
            ScheduleTable::schedule(k, 1) = tomorrow + k * 60;
            ScheduleTable::schedule(k, 2) = 0;
            ScheduleTable::schedule(k, 3) = 0;
        }
        ScheduleTable::lastScheduleEntry = static_cast<int>(scheduled.size()) - 1;
        window->CopyMoodNum = { all.at(9), all.at(3), all.at(31) };
        window->ChangeMood(all.at(12), true);
    };
    const auto tables = [this] {
        MoodTables t;
        for (int theme = 0; theme < moods().themeCount(); ++theme) {
            t.themes << namesOf(moods().themeMoods(theme));
            t.countsShown = t.countsShown
                && window->ThemesListbox->Cell(theme, 1) == QString::number(moods().themeMoods(theme).size());
        }
        for (int k = 0; k < Mood::NumUserMoods; ++k)
            t.timerList << namesOf({ Mood::UserMoodNums.at(static_cast<size_t>(k)) - 1 });
        for (int k = 0; k <= ScheduleTable::lastScheduleEntry; ++k)
            t.schedule << namesOf({ ScheduleTable::schedule(k, 0).toInt() });
        t.clipboard = namesOf(window->CopyMoodNum);
        t.playing = moods().name(moods().currentMood());
        for (int m = 0; m < moods().count(); ++m) {
            QStringList cells { moods().name(m), Mood::NameTemp.value(m), moods().soundfileList(m) };
            for (int c = 0; c < Mood::Set.cols(); ++c)
                cells << QString::number(Mood::Set(m, c)) << QString::number(Mood::SetTemp(m, c));
            t.values << cells.join(QLatin1Char(','));
        }
        return t;
    };

    prepare();
    const int count = moods().count();
    const QString playing = moods().name(moods().currentMood());
    QSignalSpy restarts(&moods(), &MoodStore::currentMoodChanged);
    chooseMoods(rows);
    window->Clear(1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, "Are You SURE you want to DELETE the 4 highlighted Moods from ALL Themes ?");
    const MoodTables atOnce = tables();
    EXPECT_EQ(moods().count(), count - 4);
    EXPECT_EQ(atOnce.playing, playing);
    EXPECT_EQ(restarts.count(), 0) << "the playing mood plays on";
    EXPECT_EQ(atOnce.schedule.size(), 2);
    EXPECT_EQ(atOnce.timerList.size(), 2);
    EXPECT_EQ(atOnce.clipboard.size(), 2);
    EXPECT_TRUE(atOnce.countsShown);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 2) << "where the first deleted mood stood";
    for (int theme = 0; theme < moods().themeCount(); ++theme)
        for (int m : moods().themeMoods(theme))
            EXPECT_LT(m, moods().count());

    prepare();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        chooseMoods({ *it });
        window->Clear(1);
    }
    EXPECT_EQ(asked.size(), 4);
    const MoodTables oneByOne = tables();
    EXPECT_EQ(oneByOne.themes, atOnce.themes);
    EXPECT_EQ(oneByOne.timerList, atOnce.timerList);
    EXPECT_EQ(oneByOne.schedule, atOnce.schedule);
    EXPECT_EQ(oneByOne.clipboard, atOnce.clipboard);
    EXPECT_EQ(oneByOne.playing, atOnce.playing);
    EXPECT_EQ(oneByOne.values, atOnce.values);
}

// A deleted playing mood gives way to the next mood of the user theme, or
// the one before it from the last row; in "All Moods" the same there.
TEST_F(ListCommandsTest, ADeletedPlayingMoodGivesWayToItsNeighbour)
{
    struct Case {
        int theme;
        int playingRow;
        QList<int> deletedRows;
        int nextRow; // in the theme's list before the deletion
    };
    const Case cases[] = {
        { 1, 1, { 1 }, 2 },
        { 1, 3, { 3 }, 2 },
        { 1, 1, { 1, 2 }, 3 },
        { 0, 36, { 35, 36 }, 34 },
    };
    for (const Case& c : cases) {
        end();
        FreshProgram::account(banks.path());
        launch();
        answering();
        window->ThemesListbox->setListIndex(c.theme);
        const QList<int> list = moods().themeMoods(c.theme);
        window->ChangeMood(list.at(c.playingRow), true);
        const QString next = moods().name(list.at(c.nextRow));
        chooseMoods(c.deletedRows);
        window->Clear(1);
        EXPECT_EQ(moods().name(moods().currentMood()), next) << c.theme << " " << c.playingRow;
        EXPECT_EQ(moods().currentRow(), moods().rowInShownTheme(moods().currentMood()));
    }
}

// Restoring asks about the moods as the Part's texts say.
TEST_F(ListCommandsTest, RestoringAsksAboutTheHighlightedMoods)
{
    const QString name = moods().name(moods().themeMoods(0).at(3));
    chooseMoods({ 3 });
    answer = 2;
    window->RestoreMoodsCheck(true);
    chooseMoods({ 3, 4 });
    window->RestoreMoodsCheck(false);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).message, QStringLiteral("Do you want to Restore the Mood\n\"%1\"\n to the Original Values ?").arg(name));
    EXPECT_EQ(asked.at(0).defaultCaption, "Restore");
    EXPECT_EQ(asked.at(1).message, "Do you want to Restore 2 highlighted Moods to the Session Start Values ?");

    // A renamed built-in mood is put back.
    answer = 1;
    const int mood = moods().themeMoods(0).at(3);
    const double before = Mood::Set(mood, 1);
    Mood::Set(mood, 1) = before + 7;
    chooseMoods({ 3 });
    window->RestoreMoodsCheck(true);
    EXPECT_EQ(Mood::Set(mood, 1), before);
}

// Typing in the search field highlights the next mood with a word that
// begins with the text; Ctrl+G searches again, Return plays the find. Keys
// typed there never reach the lists' commands.
TEST_F(ListCommandsTest, TheSearchFieldHighlightsAndPlaysWhatItFinds)
{
    window->ThemesListbox->setListIndex(1);
    const QList<int> shown = moods().themeMoods(1);
    const QStringList names { "Deep Sea", "Seaside Dawn", "Chelsea Rain", "Wind" };
    for (int k = 0; k < names.size(); ++k)
        moods().renameMood(shown.at(k), names.at(k));
    window->MoodsListbox->setListIndex(3);
    NotifyingEditField* field = window->MoodNotifyingEditField;
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());

    QTest::keyClicks(field, QStringLiteral("Sea"));
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 0);
    QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 1);
    QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 0);
    QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 1);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(moods().currentMood(), shown.at(1));

    // A miss goes back to the row chosen when the field got the focus.
    QTest::keyClicks(field, QStringLiteral("~~"));
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 3);
    // Deleting text in the field deletes no mood.
    const int count = moods().count();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(moods().count(), count);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(field->hasFocus());
}

// The first keystroke after arriving in the field that finds nothing
// leaves the list's selection alone.
TEST_F(ListCommandsTest, AFirstMissInTheSearchFieldLeavesTheSelection)
{
    window->MoodsListbox->setListIndex(5);
    window->MoodNotifyingEditField->setFocus();
    QApplication::processEvents();
    window->MoodsListbox->setListIndex(8); // as if chosen by the program meanwhile
    QTest::keyClicks(window->MoodNotifyingEditField, QStringLiteral("~"));
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 8);
    QTest::keyClicks(window->MoodNotifyingEditField, QStringLiteral("~"));
    EXPECT_EQ(window->MoodsListbox->ListIndex(), 5);
}

// The copy sheet: the user themes in order, the first chosen; a choice is
// undone in the sheet; Return copies the moods highlighted when it opened,
// skipping those the theme holds; Escape changes nothing.
// GW_SCREENSHOT_DIR=folder saves it as "copy-moods-sheet.png".
TEST_F(ListCommandsTest, TheCopySheetCopiesTheHighlightedMoodsToTheChosenTheme)
{
    const QList<int> all = moods().themeMoods(0);
    const QList<int> spiritual = moods().themeMoods(2);
    // One of them is in "Spiritual" already.
    const int inside = all.indexOf(spiritual.first());
    const int other = inside == 0 ? 1 : 0;
    chooseMoods({ std::min(inside, other), std::max(inside, other) });
    window->commands().MenuAction(QStringLiteral("MoodCopyMoodstoTheme"), 0);
    CopyMoodsWindow* sheet = window->copyMoodsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle().remove(QStringLiteral("[*]")), "Copy Moods to Theme");
    EXPECT_EQ(sheet->size(), QSize(340, 100));
    QStringList items;
    for (int k = 0; k < sheet->ThemeListMenu->count(); ++k)
        items << sheet->ThemeListMenu->itemText(k);
    EXPECT_EQ(items, QStringList({ "Meditative", "Spiritual", "Relaxing", "Chimes & Bells", "Melancholy" }));
    EXPECT_EQ(sheet->ThemeListMenu->currentIndex(), 0);
    EXPECT_EQ(sheet->SelectedTheme, 1);
    EXPECT_EQ(sheet->CopyMoodsMsg->text(), "Select Theme to copy highlighted Moods to");
    EXPECT_FALSE(sheet->ThemeListMenu->accessibleName().isEmpty());

    // A choice, undone in the sheet.
    sheet->ThemeListMenu->userClicked = true;
    sheet->ThemeListMenu->setCurrentIndex(3);
    sheet->ThemeListMenu->userClicked = false;
    EXPECT_EQ(sheet->SelectedTheme, 4);
    EXPECT_TRUE(sheet->EditUndoAction());
    EXPECT_EQ(sheet->ThemeListMenu->currentIndex(), 0);
    EXPECT_EQ(sheet->SelectedTheme, 1);

    const QString folder = qEnvironmentVariable("GW_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        sheet->grab().save(folder + QStringLiteral("/copy-moods-sheet.png"));

    // The list's highlight moves meanwhile: the moods of the opening count.
    window->MoodsListbox->setListIndex(10);
    sheet->ThemeListMenu->setCurrentIndex(1);
    QTest::keyClick(sheet, Qt::Key_Return);
    QApplication::processEvents();
    QList<int> expected = spiritual;
    expected << all.at(other);
    EXPECT_EQ(moods().themeMoods(2), expected);
    EXPECT_EQ(window->ThemesListbox->Cell(2, 1), QString::number(expected.size()));
    EXPECT_EQ(window->copyMoodsSheet(), nullptr);

    // Escape: nothing.
    window->commands().MenuAction(QStringLiteral("MoodCopyMoodstoTheme"), 0);
    sheet = window->copyMoodsSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(window->copyMoodsSheet(), nullptr);
    EXPECT_EQ(moods().themeMoods(1).size(), 4);
}

// The two lists' menus as shown, for each state of the lists.
// GW_SCREENSHOT_DIR=folder saves each as "list-menu-<state>.png".
TEST_F(ListCommandsTest, TheListMenusAsShown)
{
    const QString folder = qEnvironmentVariable("GW_SCREENSHOT_DIR");
    QString state;
    QStringList shown;
    Listbox::setMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        shown.clear();
        for (QAction* a : menu.actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!folder.isEmpty()) {
            menu.adjustSize();
            menu.grab().save(folder + QStringLiteral("/list-menu-%1.png").arg(state));
        }
        return nullptr;
    });
    const auto popUp = [&](UndoableListboxPlus& list, int row, const QString& name) {
        state = name;
        const QPoint at = row >= 0 ? list.visualRect(list.listModel()->index(row, 1)).center()
                                   : QPoint(20, list.viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
    };
    UndoableListboxPlus& moodsList = *window->MoodsListbox;
    moodsList.setListIndex(-1);
    popUp(moodsList, -1, QStringLiteral("moods-all-none"));
    EXPECT_EQ(shown, QStringList({ "Help", "-", "Clone a Mood", "Create Custom Mood...", "-", "Select All", "-",
                         "Reset to Original Moods Only", "-", "Check for New Moods", "-", "Unsort Columns",
                         "Reset Column Widths" }));
    window->CopyMoodNum = { moods().themeMoods(0).at(0) };
    window->ThemesListbox->setListIndex(2);
    popUp(moodsList, 1, QStringLiteral("moods-theme-row"));
    EXPECT_EQ(shown, window->moodsMenuItems());
    EXPECT_TRUE(shown.contains("Cut") && shown.contains("Paste"));
    UndoableListboxPlus& themesList = *window->ThemesListbox;
    popUp(themesList, 2, QStringLiteral("themes-user"));
    EXPECT_EQ(shown, QStringList({ "Help", "-", "Add a Theme", "-", "Paste", "-", "Delete" }));
    themesList.setListIndex(0);
    popUp(themesList, 0, QStringLiteral("themes-all-moods"));
    EXPECT_EQ(shown, QStringList({ "Help", "-", "Add a Theme" }));
    Listbox::setMenuRunner({});
}

TEST(ListReorderTest, TheDraggedRowsMoveAsOneBlock)
{
    struct Case {
        QList<int> moving;
        int position;
        QList<int> order;
    };
    // a, b, c, d, e as 0..4.
    const Case cases[] = {
        { { 1, 3 }, 0, { 1, 3, 0, 2, 4 } },
        { { 1, 2 }, 2, { 0, 3, 1, 2, 4 } },
        { { 1, 3 }, 3, { 0, 2, 4, 1, 3 } },
        { { 4 }, 1, { 0, 4, 1, 2, 3 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlimWaver::reorderedRows({ 0, 1, 2, 3, 4 }, c.moving, c.position), c.order) << c.position;
}

// Drags on the window's lists, run as the desktop runs them: the drag's
// data goes to the list under the drop.
class ListDragTest : public ListCommandsTest {
protected:
    void TearDown() override
    {
        Listbox::setDragRunner({});
        ListCommandsTest::TearDown();
    }
    static QPoint rowPoint(UndoableListboxPlus& list, int row, bool lowerHalf)
    {
        return RowDrags::rowPoint(list, row, lowerHalf);
    }
    static void drag(UndoableListboxPlus& from, int row, UndoableListboxPlus& to, int toRow, bool lowerHalf,
        Qt::DropAction action = Qt::MoveAction)
    {
        RowDrags::drag(from, row, to, toRow, lowerHalf, action);
    }
    void selectRows(UndoableListboxPlus& list, const QList<int>& rows)
    {
        list.setListIndex(rows.first());
        for (int r : rows)
            list.setSelected(r, true);
    }
};

// From a user theme moods move; with the copy action they stay; from "All
// Moods" they are always copied.
TEST_F(ListDragTest, MoodsDroppedOnAThemeMoveOrCopy)
{
    UndoableListboxPlus& moodsList = *window->MoodsListbox;
    UndoableListboxPlus& themesList = *window->ThemesListbox;
    themesList.setListIndex(1);
    const QList<int> meditative = moods().themeMoods(1);
    const QList<int> relaxing = moods().themeMoods(3);
    selectRows(moodsList, { 0, 1 });
    drag(moodsList, 0, themesList, 3, false);
    EXPECT_EQ(moods().themeMoods(3), relaxing + meditative.mid(0, 2));
    EXPECT_EQ(moods().themeMoods(1), meditative.mid(2));
    EXPECT_EQ(themesList.Cell(1, 1), "2");
    EXPECT_EQ(themesList.Cell(3, 1), "6");
    EXPECT_EQ(moods().currentTheme(), 1);

    // A copy: the source keeps them.
    selectRows(moodsList, { 0 });
    drag(moodsList, 0, themesList, 2, false, Qt::CopyAction);
    EXPECT_TRUE(moods().themeMoods(2).contains(meditative.at(2)));
    EXPECT_EQ(moods().themeMoods(1), meditative.mid(2));

    // Moving every mood out leaves the theme empty and shows the target.
    selectRows(moodsList, { 0, 1 });
    drag(moodsList, 0, themesList, 4, false);
    EXPECT_TRUE(moods().themeMoods(1).isEmpty());
    EXPECT_EQ(moods().currentTheme(), 4);

    // From "All Moods": a copy.
    themesList.setListIndex(0);
    moodsList.setScrollPosition(0);
    int row = 0;
    while (moods().themeHolds(5, moods().themeMoods(0).at(row)))
        ++row;
    const int mood = moods().themeMoods(0).at(row);
    selectRows(moodsList, { row });
    drag(moodsList, row, themesList, 5, false);
    EXPECT_TRUE(moods().themeMoods(5).contains(mood));
    EXPECT_EQ(moods().themeMoods(0).size(), moods().count());
}

// Rows dragged within the moods list reorder the theme; undo puts them back.
TEST_F(ListDragTest, RowsDraggedInTheMoodsListReorderTheTheme)
{
    UndoableListboxPlus& moodsList = *window->MoodsListbox;
    window->ThemesListbox->setListIndex(1);
    const QList<int> m = moods().themeMoods(1);
    selectRows(moodsList, { 1, 3 });
    drag(moodsList, 1, moodsList, 0, false);
    EXPECT_EQ(moods().themeMoods(1), QList<int>({ m.at(1), m.at(3), m.at(0), m.at(2) }));
    EXPECT_EQ(moodsList.ListIndex(), 0);

    selectRows(moodsList, { 3 });
    drag(moodsList, 3, moodsList, 0, false);
    const QList<int> before = QList<int>({ m.at(1), m.at(3), m.at(0), m.at(2) });
    EXPECT_EQ(moods().themeMoods(1), QList<int>({ m.at(2), m.at(1), m.at(3), m.at(0) }));
    undo().Undo();
    EXPECT_EQ(moods().themeMoods(1), before);
}

// Rows dragged as a person drags them: pressed without being chosen first,
// so the press chooses the row (an entry of its own) and the drop moves it.
// In "All Moods" as in a user theme, and in the themes list, Edit > Undo
// puts the rows back and Redo moves them again; "All Moods" keeps every
// mood under its number, and the other themes list the same moods.
TEST_F(ListDragTest, ARowDraggedWithoutBeingChosenFirstIsUndoneAndRedone)
{
    struct Case {
        const char* what;
        int theme; // the theme whose moods are dragged; -1: the themes are
        QString kind;
    };
    const Case cases[] = {
        { "All Moods", 0, QStringLiteral("Mood") },
        { "a user theme", 1, QStringLiteral("Mood") },
        { "the themes", -1, QStringLiteral("Theme") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        UndoableListboxPlus& themesList = *window->ThemesListbox;
        const bool themes = c.theme < 0;
        if (!themes)
            QTest::mouseClick(themesList.viewport(), Qt::LeftButton, {}, rowPoint(themesList, c.theme, false));
        ASSERT_EQ(moods().currentTheme(), std::max(c.theme, 0));
        UndoableListboxPlus& list = themes ? themesList : *window->MoodsListbox;
        const auto order = [&] { return themes ? themeNames() : namesOf(moods().themeMoods(c.theme)); };
        // Every other theme's moods, which the drag leaves alone.
        const auto otherThemes = [&] {
            QList<QStringList> lists;
            for (int t = 0; t < moods().themeCount() && !themes; ++t)
                if (t != c.theme)
                    lists << namesOf(moods().themeMoods(t));
            return lists;
        };
        const QList<QStringList> others = otherThemes();
        const QStringList before = order();
        const QStringList numbered = namesOf(QList<int>({ 0, 1, 2, 3, 4 }));
        ASSERT_NE(list.ListIndex(), 3);

        drag(list, 3, list, 1, false);
        QStringList moved = before;
        moved.move(3, 1);
        ASSERT_EQ(order(), moved);
        EXPECT_EQ(undo().undoMenuText(), QStringLiteral("Undo %1 Drag").arg(c.kind));

        window->EditUndoAction();
        EXPECT_EQ(order(), before);
        EXPECT_EQ(undo().redoMenuText(), QStringLiteral("Redo %1 Drag").arg(c.kind));
        window->EditRedoAction();
        EXPECT_EQ(order(), moved);
        EXPECT_EQ(undo().undoMenuText(), QStringLiteral("Undo %1 Drag").arg(c.kind));

        EXPECT_EQ(namesOf(QList<int>({ 0, 1, 2, 3, 4 })), numbered) << "the moods keep their numbers";
        EXPECT_EQ(otherThemes(), others);
    }
}

// A change that cannot be undone and shifts the rows a drag named leaves
// no drag to undo: Edit > Undo moves no mood or theme that nobody dragged.
// Meditative holds Buddha's Temple, Oriental Garden, Forbidden City and Zen
// Meditation; Buddha's Temple is dragged below Forbidden City, or "Chimes &
// Bells" above "Meditative".
TEST_F(ListDragTest, AChangeThatCannotBeUndoneLeavesNoDragToUndoOnShiftedRows)
{
    struct Case {
        const char* what;
        bool themes; // the drag reorders the themes, else Meditative's moods
        std::function<void()> change;
    };
    const Case cases[] = {
        { "another mood of the theme deleted", false,
            [this] {
                chooseMoods({ 1 });
                window->Clear(1);
            } },
        { "another mood cut from the theme", false,
            [this] {
                chooseMoods({ 1 });
                window->Clear(3);
            } },
        { "a new mood put in at the first row", false,
            [this] {
                chooseMoods({ 0 });
                const ScriptedAsker yes([](const Question&) { return 1; });
                window->commands().MenuAction(QStringLiteral("MoodAddaMood"), 0);
            } },
        { "a theme put in after the dragged one", true, [this] { window->AddTheme(); } },
        { "a theme after the dragged one deleted", true,
            [this] {
                chooseThemes({ 2 });
                window->Clear(2);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        UndoableListboxPlus& moodsList = *window->MoodsListbox;
        UndoableListboxPlus& themesList = *window->ThemesListbox;
        if (c.themes) {
            themesList.setListIndex(4);
            drag(themesList, 4, themesList, 1, false);
            ASSERT_EQ(themeNames().mid(0, 3), QStringList({ "All Moods", "Chimes & Bells", "Meditative" }));
            ASSERT_EQ(undo().undoMenuText(), "Undo Theme Drag");
        } else {
            themesList.setListIndex(1);
            ASSERT_EQ(namesOf(moods().themeMoods(1)),
                QStringList({ "Buddha's Temple", "Oriental Garden", "Forbidden City", "Zen Meditation" }));
            selectRows(moodsList, { 0 });
            drag(moodsList, 0, moodsList, 2, true);
            ASSERT_EQ(namesOf(moods().themeMoods(1)),
                QStringList({ "Oriental Garden", "Forbidden City", "Buddha's Temple", "Zen Meditation" }));
            ASSERT_EQ(undo().undoMenuText(), "Undo Mood Drag");
        }
        const auto lists = [this] {
            QList<QStringList> shown { themeNames() };
            for (int t = 0; t < moods().themeCount(); ++t)
                shown << namesOf(moods().themeMoods(t));
            return shown;
        };
        const QList<QStringList> dragged = lists();
        c.change();
        const QList<QStringList> changed = lists();
        ASSERT_NE(changed, dragged) << "the change was made";

        EXPECT_EQ(undo().undoMenuText(), "Can't Undo");
        window->EditUndoAction();

        EXPECT_EQ(lists(), changed);
    }
}

// Themes reorder with "All Moods" first; the first dragged becomes current.
TEST_F(ListDragTest, ThemesReorderWithAllMoodsPinned)
{
    UndoableListboxPlus& themesList = *window->ThemesListbox;
    themesList.setListIndex(4);
    drag(themesList, 4, themesList, 1, false);
    EXPECT_EQ(themeNames(), QStringList({ "All Moods", "Chimes & Bells", "Meditative", "Spiritual", "Relaxing", "Melancholy" }));
    EXPECT_EQ(moods().currentTheme(), 1);

    // Before "All Moods", or "All Moods" itself: nothing moves.
    themesList.setListIndex(2);
    drag(themesList, 2, themesList, 0, false);
    themesList.setListIndex(0);
    drag(themesList, 0, themesList, 3, true);
    EXPECT_EQ(themeNames(), QStringList({ "All Moods", "Chimes & Bells", "Meditative", "Spiritual", "Relaxing", "Melancholy" }));
}

// Data that looks like a mood drag but comes from elsewhere is ignored.
TEST_F(ListDragTest, AMoodDragFromElsewhereIsIgnored)
{
    UndoableListboxPlus& themesList = *window->ThemesListbox;
    window->ThemesListbox->setListIndex(1);
    selectRows(*window->MoodsListbox, { 0, 1 });
    window->MoodsListbox->GetMarkRows();
    const QList<int> before = moods().themeMoods(3);
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-glimwaver-mood"), QByteArrayLiteral("999"));
    foreign.setData(Listbox::kRowsMimeType, QByteArrayLiteral("0\n1"));
    const QPoint at = rowPoint(themesList, 3, false);
    QDragEnterEvent enter(at, Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(themesList.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(themesList.viewport(), &drop);
    EXPECT_EQ(moods().themeMoods(3), before);
    EXPECT_EQ(moods().themeMoods(1).size(), 4);
}

// A damaged mood file dropped on the moods list changes nothing and says why.
TEST_F(ListDragTest, ADroppedDamagedMoodFileChangesNothing)
{
    ScriptedAsker told;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Broken.glwv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a mood file\n\x01\x02");
    file.close();
    const int count = moods().count();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    UndoableListboxPlus& list = *window->MoodsListbox;
    const QPoint at = rowPoint(list, 0, false);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MoodFileCommands::AddingFiles() && !told.questions.empty(); }, 20000));
    EXPECT_TRUE(told.questions.front().message.contains("Broken.glwv")) << told.questions.front().message.toStdString();
    EXPECT_EQ(moods().count(), count);
}

} // namespace
