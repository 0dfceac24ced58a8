#include "accessibility_walk.h"
#include "keyboard_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include "controls/widgets/list_button.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// What a screen reader says as the keys go, read as Orca reads Qt's
// elements through AT-SPI: a control by its label (the element it is told
// labelled by) or its name, a pop-up list's new choice by the value change
// it is told, a list by the cell the focus is told at, a change the keys
// make elsewhere by the description of the control that has the focus, a
// window by its name, the texts no control is labelled by and its
// description.

namespace HeardOnce {

using namespace AccessibilityWalk;
using namespace KeyboardAlone;

QStringList wordsOf(const QString& text)
{
    return text.toLower().split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts);
}

// ---- A pop-up list says its choice as the focus comes and as it changes -----------

struct PopUpCase {
    const char* window;
    const char* popUp; // its place as the keys reach it, choice and all
    std::vector<int> keys;
};

void PrintTo(const PopUpCase& c, std::ostream* os)
{
    *os << c.window;
}

class PopUpList : public ::testing::TestWithParam<PopUpCase> { };

// As the focus comes to a pop-up list a screen reader says it by its label
// or name, then its text: the entry chosen is said once. A key that chooses
// another entry is told as a new value (the element has one to read), and
// the pop-up then says the new entry by its label or name, as a reader says
// a focused element whose value changed.
TEST_P(PopUpList, SaysItsChoiceAsTheFocusComesAndAsItChanges)
{
    const PopUpCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    auto* box = qobject_cast<QComboBox*>(control(window, QString::fromUtf8(c.popUp)));
    ASSERT_NE(box, nullptr) << c.popUp;
    box->setFocus(Qt::TabFocusReason);
    settle();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(iface, nullptr);
    QString arrival = labelOrName(iface);
    if (QAccessibleTextInterface* text = iface->textInterface())
        arrival += QLatin1Char(' ') + text->text(0, text->characterCount());
    EXPECT_EQ(arrival.count(box->currentText()), 1) << qPrintable(arrival);
    for (const int k : c.keys) {
        const QString before = box->currentText();
        reader.forget();
        key(k);
        ASSERT_NE(box->currentText(), before);
        const std::vector<QAccessible::Event> told = reader.toldOf(box);
        EXPECT_EQ(std::count(told.begin(), told.end(), QAccessible::ValueChanged), 1);
        EXPECT_NE(iface->valueInterface(), nullptr) << "a new choice is told as a value change only of an element with a value";
        EXPECT_TRUE(labelOrName(iface).endsWith(QStringLiteral(": ") + box->currentText()))
            << qPrintable(labelOrName(iface));
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(PopUps, PopUpList,
    ::testing::Values(PopUpCase { "mood play time", "Add: Bells at Evening", { Qt::Key_Down, Qt::Key_Down, Qt::Key_Up } },
        PopUpCase { "copy moods", "Select Theme to copy highlighted Moods to: Evening", { Qt::Key_Down } }),
    [](const ::testing::TestParamInfo<PopUpCase>& row) {
        return QString::fromLatin1(row.param.window).replace(u' ', u'_').toStdString();
    });

// ---- A list the keys come to says its highlighted row ----------------------------------

struct ListCase {
    const char* window;
    int page;
    const char* list;
    const char* nameColumn; // the heading of the column that names the rows
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.list;
}

class ListByTab : public ::testing::TestWithParam<ListCase> { };

// Tab to a list: the focus is told at its highlighted row's (its first
// row's when none is) cell that names the row, which a screen reader says
// with the row or alone (the mood's name, not its playing mark), and the
// next Down tells the name of the row below it.
TEST_P(ListByTab, IsHeardAtItsHighlightedRow)
{
    const ListCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    QWidget* list = control(window, QString::fromUtf8(c.list));
    ASSERT_NE(list, nullptr) << c.list;
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->rowCount(), 1);
    const QList<int> highlighted = table->selectedRows();
    const int row = highlighted.isEmpty() ? 0 : highlighted.first();
    ASSERT_LT(row + 1, table->rowCount());
    const int named = columnHeaded(table, c.nameColumn);
    ASSERT_GE(named, 0) << c.nameColumn;
    const auto cellSaid = [table, named](int r) {
        QAccessibleInterface* cell = table->cellAt(r, named);
        return cell == nullptr ? QString() : roleName(cell) + QStringLiteral(": ") + cell->text(QAccessible::Name);
    };
    // Round the window by Tab until the keys come to the list.
    for (int i = 0; i < 200 && QApplication::focusWidget() != list; ++i) {
        reader.forget();
        key(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    EXPECT_EQ(reader.focusTold().last(), cellSaid(row));
    reader.forget();
    key(Qt::Key_Down);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    EXPECT_EQ(reader.focusTold().last(), cellSaid(row + 1));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListByTab,
    ::testing::Values(ListCase { "main window", -1, "Moods List", "Mood Name" },
        ListCase { "main window", -1, "Themes List", "Theme Name" },
        ListCase { "mood editor", 1, "Scales", "Scale Names" },
        ListCase { "mood editor", 1, "Note patterns", "Pattern Names" },
        ListCase { "mood editor", 2, "Soundfiles", "Soundfiles" }),
    [](const ::testing::TestParamInfo<ListCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.list);
        return name.replace(u' ', u'_').toStdString();
    });

// ---- A check box column is heard as check boxes ------------------------------------

struct CheckCase {
    const char* window;
    int page;
    const char* list;
    const char* column; // the check box column's heading
    const char* name; // the first row's check box, as heard
    bool byKeys; // Ctrl+Space toggles the highlighted row's
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.list;
}

class CheckColumn : public ::testing::TestWithParam<CheckCase> { };

void tabTo(QWidget* list, ScreenReader& reader)
{
    for (int i = 0; i < 200 && QApplication::focusWidget() != list; ++i) {
        reader.forget();
        key(Qt::Key_Tab);
    }
}

// Tab to a list with a check box column: its cells there are check boxes,
// each heard by its own words, or labelled by its column's heading where it
// has none ("#1"), by its row's name where the heading has none either, and
// read as checked or not. Ctrl+Space toggles the highlighted row's: the screen reader's focus
// is told at the check box, which it says with its new state, and the next
// toggle is told once more; the keys stay at the row's name.
TEST_P(CheckColumn, IsHeardAsCheckBoxesAndTellsAToggle)
{
    const CheckCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    auto* list = qobject_cast<QAbstractItemView*>(control(window, QString::fromUtf8(c.list)));
    ASSERT_NE(list, nullptr) << c.list;
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    const int column = columnHeaded(table, c.column);
    ASSERT_GE(column, 0) << c.column;
    // The list's own column under that heading, as it is drawn.
    int drawn = -1;
    for (int m = 0; m < list->model()->columnCount(); ++m) {
        if (list->model()->headerData(m, Qt::Horizontal).toString() == table->columnDescription(column))
            drawn = m;
    }
    ASSERT_GE(drawn, 0);
    for (int r = 0; r < table->rowCount(); ++r) {
        QAccessibleInterface* box = table->cellAt(r, column);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::CheckBox) << r;
        EXPECT_TRUE(box->state().checkable) << r;
        EXPECT_EQ(box->state().checked, list->model()->index(r, drawn).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        EXPECT_FALSE(wordsOf(labelOrName(box)).isEmpty()) << r;
    }
    EXPECT_EQ(labelOrName(table->cellAt(0, column)), QString::fromUtf8(c.name));
    if (!c.byKeys)
        return;
    tabTo(list, reader);
    ASSERT_EQ(QApplication::focusWidget(), list);
    key(Qt::Key_Home);
    const QModelIndex at = list->currentIndex();
    ASSERT_EQ(at.row(), 0);
    const auto box = [table, column] { return table->cellAt(0, column); };
    const bool before = box()->state().checked;
    reader.forget();
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(box()->state().checked, !before);
    const QString toldAtTheBox = QStringLiteral("CheckBox: ") + box()->text(QAccessible::Name);
    EXPECT_EQ(reader.focusTold(), QStringList { toldAtTheBox });
    EXPECT_EQ(list->currentIndex(), at);
    reader.forget();
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(box()->state().checked, before);
    // Said once: as the check box's own change, or where the list made its
    // rows again as it toggled, by the focus told at the new check box.
    if (reader.focusTold().isEmpty())
        EXPECT_EQ(reader.cellChecksToldFor(list), std::vector<bool> { before });
    else
        EXPECT_EQ(reader.focusTold(), QStringList { toldAtTheBox });
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Lists, CheckColumn,
    ::testing::Values(CheckCase { "main window", -1, "Moods List", "Timer", "01:00", true },
        CheckCase { "mood editor", 1, "Note patterns", "#2", "#2", false },
        CheckCase { "mood editor", 2, "Soundfiles", "\u2713 ", "Blue Jays Cry", true },
        CheckCase { "picture list", -1, "Pictures", "Timer", "01:00", true }),
    [](const ::testing::TestParamInfo<CheckCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.list);
        return name.replace(u' ', u'_').toStdString();
    });

// A check box a screen reader has read and toggles by its own action (the
// Moods List's Timer mark) tells its new state, once.
TEST(CheckColumnByAction, TellsTheToggleOfACheckBoxRead)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "main window", -1);
    ASSERT_NE(window, nullptr);
    QWidget* list = control(window, QStringLiteral("Moods List"));
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    const int column = columnHeaded(table, "Timer");
    ASSERT_GE(column, 0);
    QAccessibleInterface* box = table->cellAt(1, column);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->actionInterface(), nullptr);
    const bool before = box->state().checked;
    reader.forget();
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(table->cellAt(1, column)->state().checked, !before);
    EXPECT_EQ(reader.cellChecksToldFor(list), std::vector<bool> { !before });
}

// ---- What Space and Return do to the sound is told ------------------------------------

struct NewsCase {
    const char* window;
    int page;
    const char* at; // where the keys are; empty: the window's first focus
};

void PrintTo(const NewsCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.at;
}

class PlayNews : public ::testing::TestWithParam<NewsCase> { };

// Space pauses the sound from any window, and plays it again: each new
// state is said once, wherever the keys are, which stay there.
TEST_P(PlayNews, SpaceTellsThePauseAndThePlayOnce)
{
    const NewsCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    if (*c.at != 0) {
        QWidget* at = control(window, QString::fromUtf8(c.at));
        ASSERT_NE(at, nullptr) << c.at;
        tabTo(at, reader);
    }
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const char* said : { "Paused", "Playing Bells at Evening" }) {
        reader.forget();
        key(Qt::Key_Space);
        EXPECT_EQ(reader.notificationsSaid(), QStringList { QString::fromUtf8(said) });
        EXPECT_EQ(QApplication::focusWidget(), focus);
        EXPECT_TRUE(reader.focusTold().isEmpty()) << qPrintable(reader.focusTold().join(u'\n'));
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayNews,
    ::testing::Values(NewsCase { "main window", -1, "Moods List" }, NewsCase { "main window", -1, "Overall Volume" },
        NewsCase { "mood editor", 1, "Scales" }, NewsCase { "mood editor", 2, "Soundfiles" },
        NewsCase { "picture window", -1, "" }),
    [](const ::testing::TestParamInfo<NewsCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.at);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// Return in the Moods List starts the highlighted mood: said once, with the
// mood's name.
TEST(PlayNewsOfReturn, StartingAMoodTellsItsNameOnce)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "main window", -1);
    ASSERT_NE(window, nullptr);
    QWidget* list = control(window, QStringLiteral("Moods List"));
    ASSERT_NE(list, nullptr);
    tabTo(list, reader);
    ASSERT_EQ(QApplication::focusWidget(), list);
    key(Qt::Key_Down);
    reader.forget();
    key(Qt::Key_Return);
    EXPECT_EQ(reader.notificationsSaid(), QStringList { QStringLiteral("Playing Buddha's Temple") });
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// ---- Every change of what plays is told, whatever made it ----------------------------

// A person's act on the window in front: a click on a button or keys where
// the focus is.
struct Act {
    const char* at; // the control clicked, or that the keys go to; empty: where the focus is
    int key; // 0: a click
    Qt::KeyboardModifiers modifiers;
    const char* typed = ""; // typed before the key
};

struct CommandCase {
    const char* name;
    const char* window;
    std::vector<std::pair<Act, const char*>> steps; // each act, and what is said of it
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayCommandNews : public ::testing::TestWithParam<CommandCase> { };

void act(QWidget* window, const Act& a, ScreenReader& reader)
{
    QWidget* at = *a.at != 0 ? control(window, QString::fromUtf8(a.at)) : QApplication::focusWidget();
    ASSERT_NE(at, nullptr) << a.at;
    if (a.key == 0) {
        QTest::mouseClick(at, Qt::LeftButton, {}, at->rect().center());
        settle();
        return;
    }
    if (at != QApplication::focusWidget()) {
        at->setFocus(Qt::TabFocusReason);
        settle();
    }
    if (*a.typed != 0) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(a.typed));
        settle();
        // What the typing tells is the search's own (SearchNews).
        reader.forget();
    }
    key(a.key, a.modifiers);
}

// Each change of play and pause or of the playing mood a person's command
// makes is said once, in the same words whatever made it, and says the state
// it leaves: a button, a key of the menus, a menu item, the mini controller,
// the search field.
TEST_P(PlayCommandNews, IsToldOnceWithTheStateItLeaves)
{
    const CommandCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    for (const auto& [a, said] : c.steps) {
        reader.forget();
        act(window, a, reader);
        const QStringList expected = *said != 0 ? QStringList { QString::fromUtf8(said) } : QStringList {};
        EXPECT_EQ(reader.notificationsSaid(), expected) << (*a.at != 0 ? a.at : "the focus") << ", then " << said;
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Commands, PlayCommandNews,
    ::testing::Values(
        CommandCase { "main_Pause_button", "main window",
            { { { "Pause", 0, {} }, "Paused" }, { { "Play", 0, {} }, "Playing Bells at Evening" } } },
        CommandCase { "main_mood_buttons", "main window",
            { { { "Next Mood", 0, {} }, "Playing Buddha's Temple" },
                { { "Previous Mood", 0, {} }, "Playing Bells at Evening" } } },
        CommandCase { "mini_controller_mood_buttons", "mini controller",
            { { { "Next Mood", 0, {} }, "Playing Buddha's Temple" },
                { { "Previous Mood", 0, {} }, "Playing Bells at Evening" } } },
        CommandCase { "Ctrl_Right_and_Left", "main window",
            { { { "Moods List", Qt::Key_Right, Qt::ControlModifier }, "Playing Buddha's Temple" },
                { { "", Qt::Key_Left, Qt::ControlModifier }, "Playing Bells at Evening" } } },
        CommandCase { "search_Return", "main window",
            { { { "Search Moods", Qt::Key_Return, {}, "Buddha" }, "Playing Buddha's Temple" } } },
        CommandCase { "Return_on_a_row_while_paused", "main window",
            { { { "Moods List", Qt::Key_Space, {} }, "Paused" }, { { "", Qt::Key_Down, {} }, "" },
                { { "", Qt::Key_Return, {} }, "Paused: Buddha's Temple" } } }),
    [](const ::testing::TestParamInfo<CommandCase>& row) { return std::string(row.param.name); });

// Typing in the main window's search field highlights the first mood of
// the shown theme with a word that begins with the text: the keys stay in
// the field, and the mood found is said by its name, once as the match
// changes; a letter that keeps the same match, or finds none, says nothing.
// (Backspace searches on from the match, as Ctrl+G does.)
TEST(SearchNews, TellsTheMoodFoundOnceAsTheMatchChanges)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "main window", -1);
    ASSERT_NE(window, nullptr);
    QWidget* field = control(window, QStringLiteral("Search Moods"));
    ASSERT_NE(field, nullptr);
    tabTo(field, reader);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_EQ(focus->window(), window);
    const std::vector<std::pair<int, const char*>> steps { { Qt::Key_C, "Celestial Harmony" }, { Qt::Key_L, "Cloudy Sky" },
        { Qt::Key_O, "" }, { Qt::Key_Q, "" }, { Qt::Key_Backspace, "Cloudy Sky" }, { Qt::Key_Backspace, "Climbing Mount Fuji" } };
    for (const auto& [k, said] : steps) {
        reader.forget();
        key(k);
        const QStringList expected = *said != 0 ? QStringList { QString::fromUtf8(said) } : QStringList {};
        EXPECT_EQ(reader.notificationsSaid(), expected) << QKeySequence(k).toString().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

// The volume keys, from anywhere in the window: the slider's new level is
// said as the slider then reads, once a key.
TEST(VolumeKeyNews, TellsTheOverallVolumeAsTheSliderReads)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "main window", -1);
    ASSERT_NE(window, nullptr);
    QWidget* list = control(window, QStringLiteral("Moods List"));
    ASSERT_NE(list, nullptr);
    tabTo(list, reader);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(control(window, QStringLiteral("Overall Volume")));
    ASSERT_NE(slider, nullptr);
    for (const int k : { Qt::Key_Up, Qt::Key_Down, Qt::Key_Down }) {
        const QString before = slider->text(QAccessible::Value);
        reader.forget();
        key(k, Qt::ControlModifier);
        const QString now = slider->text(QAccessible::Value);
        EXPECT_NE(now, before);
        EXPECT_EQ(reader.notificationsSaid(), QStringList { QStringLiteral("Overall Volume ") + now });
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
}

// The mood editor's step buttons: the keys stay at the button, and the
// instrument or group it chose is said by its name, as its pop-up shows it.
TEST(StepButtonNews, TellsTheInstrumentOrGroupChosen)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "mood editor", 0);
    ASSERT_NE(window, nullptr);
    const auto shownNamed = [window](const QString& name) -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible() && w->accessibleName() == name)
                return w;
        }
        return nullptr;
    };
    int tried = 0;
    for (QWidget* step : window->findChildren<QWidget*>()) {
        const QString name = step->accessibleName();
        const bool instrument = name.endsWith(QStringLiteral("Go forward one Instrument"))
            || name.endsWith(QStringLiteral("Go back one Instrument"));
        const bool group = name.endsWith(QStringLiteral("Go forward one Group"));
        if (!step->isVisible() || (!instrument && !group))
            continue;
        const QString column = name.left(name.indexOf(QStringLiteral("Go ")));
        auto* menu = qobject_cast<ListButton*>(shownNamed(column + (instrument ? QStringLiteral("Instrument") : QStringLiteral("Group"))));
        ASSERT_NE(menu, nullptr) << qPrintable(name);
        step->setFocus(Qt::TabFocusReason);
        settle();
        const QString before = menu->Caption();
        reader.forget();
        key(Qt::Key_Space);
        ++tried;
        EXPECT_NE(menu->Caption(), before) << qPrintable(name);
        EXPECT_EQ(reader.notificationsSaid(), QStringList { menu->Caption() }) << qPrintable(name);
        EXPECT_EQ(QApplication::focusWidget(), step);
    }
    EXPECT_GE(tried, 6);
}

// "Instrument 2 uses the highlighted pattern", ticked by Space, sends the
// keys on to the patterns: its new state is said with them, once.
TEST(PatternBoxNews, TellsItsNewStateAsTheKeysGoToThePatterns)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "mood editor", 1);
    ASSERT_NE(window, nullptr);
    QWidget* box = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisible() && w->accessibleName() == QLatin1String("Instrument 2 uses the highlighted pattern"))
            box = w;
    }
    ASSERT_NE(box, nullptr);
    QWidget* patterns = control(window, QStringLiteral("Note patterns"));
    ASSERT_NE(patterns, nullptr);
    for (int round = 0; round < 2; ++round) {
        box->setFocus(Qt::TabFocusReason);
        settle();
        reader.forget();
        key(Qt::Key_Space);
        ASSERT_EQ(QApplication::focusWidget(), patterns);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(box);
        EXPECT_EQ(reader.descriptionsSaidOf(patterns),
            QStringList { heard->text(QAccessible::Name) + QLatin1Char(' ')
                + (heard->state().checked ? QStringLiteral("checked") : QStringLiteral("not checked")) });
    }
}

// The schedule's "Add a Mood to the schedule": the row added, at the list's
// end, is said as the list shows it, the words alone (the schedule is a
// dialog, whose name and description Orca says before a news in it).
TEST(ScheduleAddNews, TellsTheRowAdded)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "mood play time", -1);
    ASSERT_NE(window, nullptr);
    QWidget* add = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisible() && w->accessibleName() == QLatin1String("Add or delete a scheduled Mood"))
            add = w;
    }
    ASSERT_NE(add, nullptr);
    auto* list = qobject_cast<QAbstractItemView*>(control(window, QStringLiteral("Scheduled Moods")));
    ASSERT_NE(list, nullptr);
    add->setFocus(Qt::TabFocusReason);
    settle();
    const int rows = list->model()->rowCount();
    reader.forget();
    key(Qt::Key_Space);
    ASSERT_EQ(list->model()->rowCount(), rows + 1);
    QStringList cells;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        cells << list->model()->index(rows, c).data().toString();
    EXPECT_EQ(reader.notificationsSaid(), QStringList { QStringLiteral("Added: ") + cells.join(QStringLiteral(", ")) });
}

// The words a notification of the window holds where a screen reader could
// read them: those of a notification shown.
QStringList newsShownIn(QAccessibleInterface* at)
{
    QStringList shown;
    for (int i = 0; i < at->childCount(); ++i) {
        QAccessibleInterface* child = at->child(i);
        if (child == nullptr || !child->isValid())
            continue;
        if (child->role() == QAccessible::Notification && !child->state().invisible)
            shown << child->text(QAccessible::Name);
        shown << newsShownIn(child);
    }
    return shown;
}

// News is said once, as it happens: the main window, hidden and shown again
// (Ctrl+1 twice) after another window told of a later change, says no old
// news as it comes back ("Playing Bells at Evening. GlimWaver frame." while
// another mood plays), and holds none a reader could read there later.
TEST(WindowReturn, SaysNoOldNews)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* mainWindow = openInFront(rig, "main window", -1);
    ASSERT_NE(mainWindow, nullptr);
    QWidget* list = control(mainWindow, QStringLiteral("Moods List"));
    ASSERT_NE(list, nullptr);
    tabTo(list, reader);
    reader.forget();
    key(Qt::Key_Space);
    key(Qt::Key_Space);
    ASSERT_EQ(reader.notificationsSaid(), (QStringList { QStringLiteral("Paused"), QStringLiteral("Playing Bells at Evening") }));
    QWidget* mini = openInFront(rig, "mini controller", -1);
    ASSERT_NE(mini, nullptr);
    reader.forget();
    QWidget* next = control(mini, QStringLiteral("Next Mood"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    settle();
    ASSERT_EQ(reader.notificationsSaid(), QStringList { QStringLiteral("Playing Buddha's Temple") });
    QAction* glimWaver = rig.shell->actions().item(QStringLiteral("WindowGlimWaver"));
    ASSERT_NE(glimWaver, nullptr);
    glimWaver->trigger();
    settle();
    ASSERT_FALSE(mainWindow->isVisible());
    reader.forget();
    glimWaver->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    settle();
    EXPECT_EQ(reader.notificationsSaid(), QStringList {});
    EXPECT_TRUE(newsShownIn(QAccessible::queryAccessibleInterface(mainWindow)).isEmpty());
    EXPECT_TRUE(newsShownIn(QAccessible::queryAccessibleInterface(mini)).isEmpty());
}

// ---- A pop-up button's menu opens at its chosen entry ---------------------------------

struct MenuCase {
    const char* window;
    int page;
    const char* button;
    int chosen; // the entry chosen first, from the top
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.button;
}

class PopUpButtonMenu : public ::testing::TestWithParam<MenuCase> { };

// A pop-up button opened by Space, its entry chosen, then opened again: the
// menu opens at the chosen entry, which is told as the focus, and Down goes
// on to the entry after it.
TEST_P(PopUpButtonMenu, OpensAtTheChosenEntry)
{
    const MenuCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    auto* button = qobject_cast<ListButton*>(control(window, QString::fromUtf8(c.button)));
    ASSERT_NE(button, nullptr) << c.button;
    button->setFocus(Qt::TabFocusReason);
    settle();
    QString chosen;
    QAction* activeAtOpen = nullptr;
    QAction* activeAfterDown = nullptr;
    QStringList toldAtOpen;
    int openings = 0;
    ListButton::setMenuRunner([&](QMenu& menu, const QPoint& at, QAction* placed) -> QAction* {
        if (openings++ == 0) {
            QAction* pick = menu.actions().value(c.chosen);
            chosen = pick != nullptr ? pick->text() : QString();
            return pick;
        }
        reader.forget();
        menu.popup(at, placed);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        settle();
        activeAtOpen = menu.activeAction();
        toldAtOpen = reader.focusTold();
        QTest::keyClick(&menu, Qt::Key_Down);
        settle();
        activeAfterDown = menu.activeAction();
        menu.hide();
        settle();
        return nullptr;
    });
    key(Qt::Key_Space);
    ASSERT_EQ(button->Caption(), chosen);
    // A time field's AM or PM gives its digits the focus once chosen.
    button->setFocus(Qt::TabFocusReason);
    settle();
    key(Qt::Key_Space);
    ListButton::setMenuRunner({});
    ASSERT_EQ(openings, 2);
    const QList<QAction*> entries = button->menu()->actions();
    ASSERT_NE(activeAtOpen, nullptr) << "no entry active as the menu opens";
    EXPECT_EQ(activeAtOpen->text(), chosen);
    EXPECT_TRUE(activeAtOpen->isChecked());
    ASSERT_FALSE(toldAtOpen.isEmpty());
    EXPECT_TRUE(toldAtOpen.last().endsWith(QStringLiteral(": ") + chosen)) << qPrintable(toldAtOpen.join(u'\n'));
    ASSERT_NE(activeAfterDown, nullptr);
    EXPECT_EQ(activeAfterDown, entries.value((c.chosen + 1) % int(entries.size())));
}

// The menu takes the keyboard as it opens, and gives it back as it closes;
// its window stays the one in front: a screen reader is told no activation
// of it while the menu opens and is used (told one, it says the window's
// name after the menu's entry: "Bells at Evening checked. Mini Control
// Window frame.").
TEST_P(PopUpButtonMenu, OpensWithoutItsWindowActivatedAgain)
{
    const MenuCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    auto* button = qobject_cast<ListButton*>(control(window, QString::fromUtf8(c.button)));
    ASSERT_NE(button, nullptr) << c.button;
    button->setFocus(Qt::TabFocusReason);
    settle();
    std::vector<bool> toldWhileOpen;
    bool opened = false;
    ListButton::setMenuRunner([&](QMenu& menu, const QPoint& at, QAction* placed) -> QAction* {
        reader.forget();
        menu.popup(at, placed);
        opened = QTest::qWaitForWindowExposed(&menu);
        settle();
        QTest::keyClick(&menu, Qt::Key_Down);
        settle();
        toldWhileOpen = reader.activationsToldOf(window);
        menu.hide();
        settle();
        return nullptr;
    });
    key(Qt::Key_Space);
    ListButton::setMenuRunner({});
    ASSERT_TRUE(opened);
    EXPECT_TRUE(toldWhileOpen.empty()) << toldWhileOpen.size() << " activation(s) told";
    EXPECT_TRUE(window->isActiveWindow());
}

// The menu closed by Escape, the keys are back at the button: the reader is
// told its focus there, and no activation of the window, which it would say
// again, introduction and all, where it should say the button ("Mini Control
// Window frame." and nothing of the button); nor does it say the window on
// the way to the button, as it would were the menu in no window of its own.
class PopUpButtonMenuInAFrame : public PopUpButtonMenu { };

TEST_P(PopUpButtonMenuInAFrame, ClosesWithTheFocusToldBackAtTheButtonNotTheWindow)
{
    const MenuCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    auto* button = qobject_cast<ListButton*>(control(window, QString::fromUtf8(c.button)));
    ASSERT_NE(button, nullptr) << c.button;
    button->setFocus(Qt::TabFocusReason);
    settle();
    bool opened = false;
    ListButton::setMenuRunner([&](QMenu& menu, const QPoint& at, QAction* placed) -> QAction* {
        menu.popup(at, placed);
        opened = QTest::qWaitForWindowExposed(&menu);
        settle();
        QTest::keyClick(&menu, Qt::Key_Down);
        settle();
        reader.forget();
        QTest::keyClick(&menu, Qt::Key_Escape);
        settle();
        return nullptr;
    });
    key(Qt::Key_Space);
    ListButton::setMenuRunner({});
    ASSERT_TRUE(opened);
    // Past the moment in which the window's activation settles.
    QTest::qWait(500);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(reader.activationsToldOf(window), std::vector<bool> {});
    const QString buttonSaid = roleName(QAccessible::queryAccessibleInterface(button)) + QStringLiteral(": ")
        + QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    EXPECT_EQ(reader.focusTold(), QStringList { buttonSaid });
    EXPECT_EQ(reader.windowsSaidWithFocus(), QStringList {});
}

INSTANTIATE_TEST_SUITE_P(Buttons, PopUpButtonMenu,
    ::testing::Values(MenuCase { "mini controller", -1, "Mood: Bells at Evening", 2 },
        MenuCase { "preferences", 0, "Number of Undo levels: No limit", 3 },
        MenuCase { "sleep timer", -1, "Sleep time/Sleep timer/Sleep At/Sleep At: AM or PM: PM", 1 }),
    [](const ::testing::TestParamInfo<MenuCase>& row) {
        return QString::fromLatin1(row.param.window).replace(u' ', u'_').toStdString();
    });

// The windows Qt's bridge tells the activation of: frames.
INSTANTIATE_TEST_SUITE_P(Buttons, PopUpButtonMenuInAFrame,
    ::testing::Values(MenuCase { "mini controller", -1, "Mood: Bells at Evening", 2 },
        MenuCase { "preferences", 0, "Number of Undo levels: No limit", 3 }),
    [](const ::testing::TestParamInfo<MenuCase>& row) {
        return QString::fromLatin1(row.param.window).replace(u' ', u'_').toStdString();
    });

// ---- A change the keys make to another control is told --------------------------------

struct Told {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* said;
};

// What an element reads: a spin box's text, else its checked state as a
// screen reader says it.
QString reading(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (QAccessibleTextInterface* text = iface->textInterface())
        return text->text(0, text->characterCount());
    return iface->state().checked ? QStringLiteral("checked") : QStringLiteral("not checked");
}

// The piano's keys panel: its arrows set the Musical Key and the Octave, its
// Tab Sustain. The keys stay at the panel; a screen reader is told its focus
// at the control a key changed, which it says with its new value, and a
// further change of that control as the control's own.
TEST(ChangeElsewhere, ThePianoKeysTellTheKeyOctaveAndSustainTheySet)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "piano keyboard", -1);
    ASSERT_NE(window, nullptr);
    QWidget* keys = control(window, QStringLiteral("Piano keys"));
    ASSERT_NE(keys, nullptr);
    keys->setFocus(Qt::TabFocusReason);
    settle();
    const struct {
        int key;
        const char* at; // the control the key changes
        const char* said;
        bool toldThere; // the focus told there now, else before
    } run[] = {
        { Qt::Key_Right, "Musical Key", "C#", true },
        { Qt::Key_Right, "Musical Key", "D", false },
        { Qt::Key_Up, "Octave", "6", true },
        { Qt::Key_Left, "Musical Key", "C#", true },
        { Qt::Key_Down, "Octave", "5", true },
        { Qt::Key_Tab, "Sustain", "checked", true },
        { Qt::Key_Tab, "Sustain", "not checked", false },
    };
    for (const auto& step : run) {
        SCOPED_TRACE(std::string(step.at) + " " + step.said);
        QWidget* at = control(window, QString::fromUtf8(step.at));
        ASSERT_NE(at, nullptr);
        reader.forget();
        key(step.key);
        ASSERT_EQ(QApplication::focusWidget(), keys);
        EXPECT_EQ(reading(at), QString::fromUtf8(step.said));
        if (step.toldThere) {
            EXPECT_EQ(reader.focusTold(),
                QStringList { roleName(QAccessible::queryAccessibleInterface(at)) + QStringLiteral(": ")
                    + QString::fromUtf8(step.at) });
            // Its own news of the change came before, unheard: not said again.
            const std::vector<QAccessible::Event> told = reader.toldOf(at);
            EXPECT_TRUE(!told.empty() && told.back() == QAccessible::Focus);
        } else {
            EXPECT_TRUE(reader.focusTold().isEmpty()) << qPrintable(reader.focusTold().join(u'\n'));
            const std::vector<QAccessible::Event> told = reader.toldOf(at);
            EXPECT_EQ(std::count(told.begin(), told.end(),
                          QAccessible::queryAccessibleInterface(at)->textInterface() != nullptr
                              ? QAccessible::ValueChanged
                              : QAccessible::StateChanged),
                1);
        }
    }
    // The next focus is told where it goes.
    reader.forget();
    key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_NE(QApplication::focusWidget(), keys);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    EXPECT_EQ(reader.focusTold().last(),
        roleName(QAccessible::queryAccessibleInterface(QApplication::focusWidget())) + QStringLiteral(": ")
            + QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name));
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

struct SwitchCase {
    const char* window;
    const char* from;
    Told key;
    const char* to;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.to;
}

class AtInSwitch : public ::testing::TestWithParam<SwitchCase> { };

// The keys coming to a time field of the other kind switch its panel between
// At and In; the switch is told with the field's focus, once.
TEST_P(AtInSwitch, IsToldWithTheFieldsFocus)
{
    const SwitchCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    QWidget* from = control(window, QString::fromUtf8(c.from));
    ASSERT_NE(from, nullptr) << c.from;
    from->setFocus(Qt::TabFocusReason);
    settle();
    reader.forget();
    key(c.key.key, c.key.modifiers);
    QWidget* field = QApplication::focusWidget();
    ASSERT_EQ(placeOf(field), QString::fromUtf8(c.to));
    EXPECT_EQ(reader.descriptionsSaidOf(field), QStringList { QString::fromUtf8(c.key.said) });
}

INSTANTIATE_TEST_SUITE_P(Fields, AtInSwitch,
    ::testing::Values(SwitchCase { "sleep timer", "Sleep time/Sleep timer/Sleep At/Sleep At: AM or PM: PM",
                          { Qt::Key_Tab, Qt::NoModifier, "Sleep In: selected" },
                          "Sleep time/Sleep timer/Sleep In/Sleep In: Days" },
        // Back from the wake timer's At AM or PM (the rig's wake timer counts
        // In) to its seconds.
        SwitchCase { "sleep timer", "Wake time/Wake timer/Wake At/Wake At: AM or PM: PM",
            { Qt::Key_Backtab, Qt::ShiftModifier, "Wake At: selected" },
            "Wake time/Wake timer/Wake At/Wake At: Seconds" },
        SwitchCase { "mood play time", "The Mood start time/Timer/At/At: AM or PM: PM",
            { Qt::Key_Tab, Qt::NoModifier, "In: selected" }, "The Mood start time/Timer/In/In: Days" }),
    [](const ::testing::TestParamInfo<SwitchCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.key.said);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

enum class Choosing { Click, SpaceAfterAPress };

struct ChoiceCase {
    const char* window;
    const char* radio; // the one not chosen
    Choosing how;
    const char* said;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.radio;
}

class AtInChoice : public ::testing::TestWithParam<ChoiceCase> { };

// A time field's other radio button chosen by a click, or by Space once a
// press that slipped off it gave it the focus: the choice sends the focus
// to the field's digits, and is told with that focus, once.
TEST_P(AtInChoice, IsToldWithTheFocusItSendsToTheDigits)
{
    const ChoiceCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    auto* radio = qobject_cast<QAbstractButton*>(control(window, QString::fromUtf8(c.radio)));
    ASSERT_NE(radio, nullptr) << c.radio;
    ASSERT_FALSE(radio->isChecked());
    reader.forget();
    if (c.how == Choosing::Click) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, radio->rect().center());
    } else {
        QTest::mousePress(radio, Qt::LeftButton, {}, radio->rect().center());
        QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(-10, radio->height() + 10));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), radio);
        ASSERT_FALSE(radio->isChecked());
        reader.forget();
        key(Qt::Key_Space);
    }
    settle();
    ASSERT_TRUE(radio->isChecked());
    QWidget* digits = QApplication::focusWidget();
    ASSERT_NE(digits, radio);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(reader.descriptionsSaidOf(digits), QStringList { QString::fromUtf8(c.said) })
        << qPrintable(placeOf(digits));
    // Said once: the next focus there is the digits' own.
    reader.forget();
    radio->setFocus(Qt::TabFocusReason);
    digits->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(reader.descriptionsSaidOf(digits).isEmpty()) << qPrintable(reader.descriptionsSaidOf(digits).join(u'\n'));
}

// Once the reader has had the choice with the digits' focus, the digits'
// description is their own again: a reader that asks for it later (Orca's
// Where Am I) hears the digits as they are, not the choice again, and is
// told nothing more of it.
TEST_P(AtInChoice, LeavesTheDigitsTheirOwnDescriptionOnceTold)
{
    const ChoiceCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    auto* radio = qobject_cast<QAbstractButton*>(control(window, QString::fromUtf8(c.radio)));
    ASSERT_NE(radio, nullptr) << c.radio;
    std::map<const QWidget*, QString> before;
    for (QWidget* w : window->findChildren<QWidget*>())
        before[w] = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    reader.forget();
    if (c.how == Choosing::Click) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, radio->rect().center());
    } else {
        QTest::mousePress(radio, Qt::LeftButton, {}, radio->rect().center());
        QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(-10, radio->height() + 10));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), radio);
        reader.forget();
        key(Qt::Key_Space);
    }
    settle();
    ASSERT_TRUE(radio->isChecked());
    QWidget* digits = QApplication::focusWidget();
    ASSERT_NE(digits, radio);
    ASSERT_NE(digits, nullptr);
    ASSERT_EQ(reader.descriptionsSaidOf(digits), QStringList { QString::fromUtf8(c.said) });
    // The person's next key there (one that changes nothing): the reader
    // took up what it says of the focus long before.
    key(Qt::Key_Shift);
    ASSERT_EQ(QApplication::focusWidget(), digits);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(digits)->text(QAccessible::Description), before[digits]);
    EXPECT_EQ(reader.descriptionsSaidOf(digits), QStringList { QString::fromUtf8(c.said) });
}

INSTANTIATE_TEST_SUITE_P(Fields, AtInChoice,
    ::testing::Values(
        ChoiceCase { "sleep timer", "Sleep time/Sleep timer/Sleep In:", Choosing::Click, "Sleep In: selected" },
        ChoiceCase { "sleep timer", "Sleep time/Sleep timer/Sleep In:", Choosing::SpaceAfterAPress, "Sleep In: selected" },
        // The rig's wake timer counts In.
        ChoiceCase { "sleep timer", "Wake time/Wake timer/Wake At:", Choosing::SpaceAfterAPress, "Wake At: selected" },
        ChoiceCase { "mood play time", "The Mood start time/Timer/In:", Choosing::Click, "In: selected" },
        ChoiceCase { "mood play time", "The Mood start time/Timer/In:", Choosing::SpaceAfterAPress, "In: selected" }),
    [](const ::testing::TestParamInfo<ChoiceCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.said)
            + (row.param.how == Choosing::Click ? QStringLiteral("_click") : QStringLiteral("_space"));
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

// ---- Each thing is said once ------------------------------------------------------------

// The windows of the list of every window, each page as shown.
class EachPage : public ::testing::TestWithParam<ProgramWindows::WindowRow> { };

void addLabelled(QAccessibleInterface* iface, QStringList& twice)
{
    if (iface == nullptr || !iface->isValid())
        return;
    const QStringList name = wordsOf(iface->text(QAccessible::Name));
    for (QAccessibleInterface* label : labelsOf(iface)) {
        const QStringList caption = wordsOf(label->text(QAccessible::Name));
        bool within = true; // a name of the label's words alone is not said after it
        for (const QString& word : name)
            within = within && caption.contains(word);
        bool repeats = false;
        for (qsizetype at = 0; !within && !caption.isEmpty() && at + caption.size() <= name.size(); ++at)
            repeats = repeats || name.mid(at, caption.size()) == caption;
        if (repeats)
            twice << label->text(QAccessible::Name) + QStringLiteral(" | ") + iface->text(QAccessible::Name);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        addLabelled(iface->child(i), twice);
}

// A control labelled by a caption is said by the caption, then by its name
// when that says more: the name does not say the caption's words again
// ("# of Undo levels:" labels a pop-up heard as "Number of Undo levels: No
// limit": the caption is said, and its words again in the name).
TEST_P(EachPage, SaysALabelledControlsCaptionOnce)
{
    const ProgramWindows::WindowRow& row = GetParam();
    ProgramRig rig;
    QWidget* window = row.open(rig);
    ASSERT_NE(window, nullptr);
    for (const auto& show : ProgramWindows::pagesOf(row)) {
        show(window);
        settle();
        QStringList twice;
        addLabelled(QAccessible::queryAccessibleInterface(window), twice);
        EXPECT_TRUE(twice.isEmpty()) << qPrintable(twice.join(u'\n'));
    }
}

void addLabelledByItsGroup(QAccessibleInterface* iface, QStringList& twice)
{
    if (iface == nullptr || !iface->isValid())
        return;
    const auto relations = iface->role() == QAccessible::RadioButton ? iface->relations(QAccessible::Label)
                                                                      : decltype(iface->relations()) {};
    for (const auto& [label, relation] : relations) {
        if (label != nullptr && label->isValid() && isAncestor(label, iface))
            twice << label->text(QAccessible::Name) + QStringLiteral(" | ") + iface->text(QAccessible::Name);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        addLabelledByItsGroup(iface->child(i), twice);
}

// A screen reader says a group's name as the focus comes into it, and
// passes over a group a control lies in when it reads the control's label;
// but a radio button's label (the first element it is told labelled by) it
// says as the name of the radio button's group, whichever element that is
// (Orca: "Instrument Source panel. Instrument Source. Current Mood."): no
// radio button is told labelled by a group it lies in, whose name is said
// already.
TEST_P(EachPage, TellsNoRadioButtonLabelledByTheGroupItLiesIn)
{
    const ProgramWindows::WindowRow& row = GetParam();
    ProgramRig rig;
    QWidget* window = row.open(rig);
    ASSERT_NE(window, nullptr);
    for (const auto& show : ProgramWindows::pagesOf(row)) {
        show(window);
        settle();
        QStringList twice;
        addLabelledByItsGroup(QAccessible::queryAccessibleInterface(window), twice);
        EXPECT_TRUE(twice.isEmpty()) << qPrintable(twice.join(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, EachPage, ::testing::ValuesIn(ProgramWindows::windows()), ProgramWindows::testName);

// The texts a screen reader reads below root, in a window or a group, with
// it: the shown texts that label no control (of three words or more), each
// text once, less those the root's name or the text's group says.
void addUnrelatedTexts(QAccessibleInterface* root, QAccessibleInterface* at, std::map<QString, int>& texts)
{
    for (int i = 0; i < at->childCount(); ++i) {
        QAccessibleInterface* child = at->child(i);
        if (child == nullptr || !child->isValid() || child->state().invisible)
            continue;
        const QAccessible::Role role = child->role();
        if (role == QAccessible::ComboBox || role == QAccessible::Table || role == QAccessible::Tree
            || role == QAccessible::List || role == QAccessible::MenuBar)
            continue;
        const QString name = child->text(QAccessible::Name).simplified();
        if (role == QAccessible::StaticText && child->relations().isEmpty() && wordsOf(name).size() >= 3
            && name != root->text(QAccessible::Name) && !root->text(QAccessible::Name).contains(name)
            && (child->parent() == nullptr || name != child->parent()->text(QAccessible::Name)))
            texts[name] = 1;
        addUnrelatedTexts(root, child, texts);
    }
}

std::map<QString, int> unrelatedTexts(QAccessibleInterface* root)
{
    std::map<QString, int> texts;
    addUnrelatedTexts(root, root, texts);
    return texts;
}

class AsItOpens : public ::testing::TestWithParam<const char*> { };

// As a window opens at its first focus, a screen reader says the window
// (a dialog with the texts in it that label nothing, or its description),
// each group on the way to the focus with the texts in it, and the focus
// with its description: no text or description is said twice ("Now: 8:00:00
// PM" in the dialog and again in the group of the field; the mood timer's
// help text as its description and as its length's).
TEST_P(AsItOpens, EachTextIsSaidOnce)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, GetParam(), -1);
    ASSERT_NE(window, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_EQ(focus->window(), window);
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
    std::map<QString, int> said;
    if (top->role() == QAccessible::Dialog)
        said = unrelatedTexts(top);
    const auto say = [&said](const QString& text) {
        if (!text.simplified().isEmpty())
            ++said[text.simplified()];
    };
    say(top->text(QAccessible::Description));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(focus);
    for (QAccessibleInterface* at = element->parent(); at != nullptr && at->object() != window; at = at->parent()) {
        if (at->role() == QAccessible::Grouping) {
            for (const auto& [text, count] : unrelatedTexts(at))
                say(text);
        }
    }
    say(element->text(QAccessible::Description));
    QStringList twice;
    for (const auto& [text, count] : said) {
        if (count > 1)
            twice << text;
    }
    EXPECT_TRUE(twice.isEmpty()) << qPrintable(twice.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, AsItOpens, ::testing::Values("sleep timer", "mood timer", "mood play time"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        return QString::fromLatin1(row.param).replace(u' ', u'_').toStdString();
    });

// Audio Record's instruction line, as drawn, is the window's description,
// which a screen reader says with the window.
TEST(WindowInstructions, AreTheWindowsDescription)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = openInFront(rig, "audio record", -1);
    ASSERT_NE(window, nullptr);
    const QLabel* line = nullptr;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().startsWith(QStringLiteral("First, click")))
            line = label;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Description).simplified(),
        line->text().simplified());
}

// ---- Windows and pages, said as they are --------------------------------------------

// The containers a screen reader says on the way to the focus it is told,
// from the window down, as Orca goes: all but plain holders (a filler) and
// groups, which it says by their names or passes over, and none at all
// for a page tab; here each one it would say with no name ("layered pane").
QStringList namelessSaidAbove(QWidget* focus, const QWidget* window)
{
    QStringList said;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(focus);
    if (element != nullptr && element->role() == QAccessible::PageTab)
        return said;
    for (QAccessibleInterface* at = element != nullptr ? element->parent() : nullptr;
         at != nullptr && at->object() != window; at = at->parent()) {
        const QAccessible::Role role = at->role();
        if (role == QAccessible::Client || role == QAccessible::Grouping)
            continue;
        if (at->text(QAccessible::Name).simplified().isEmpty())
            said << roleName(at);
    }
    return said;
}

class PagesByTab : public ::testing::TestWithParam<const char*> { };

// A window of pages opens, and Tab goes round each page: on the way to each
// focus, no container is said without a name (the pages' holder).
TEST_P(PagesByTab, SayNoNamelessContainerOnTheWayToTheFocus)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    const char* name = GetParam();
    const auto& rows = ProgramWindows::windows();
    const auto row = std::find_if(rows.begin(), rows.end(),
        [name](const ProgramWindows::WindowRow& r) { return QLatin1String(r.name) == QLatin1String(name); });
    ASSERT_NE(row, rows.end());
    QWidget* window = openInFront(rig, name, -1);
    ASSERT_NE(window, nullptr);
    QStringList heard;
    const auto check = [&](const QString& where) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != window)
            return;
        for (const QString& role : namelessSaidAbove(focus, window))
            heard << where + QStringLiteral(", ") + placeOf(focus) + QStringLiteral(": ") + role;
    };
    check(QStringLiteral("as it opens"));
    for (size_t page = 0; page < row->pages.size(); ++page) {
        row->pages[page](window);
        settle();
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            check(QStringLiteral("page %1").arg(page));
        }
    }
    heard.removeDuplicates();
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, PagesByTab, ::testing::Values("mood editor", "preferences"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        return QString::fromLatin1(row.param).replace(u' ', u'_').toStdString();
    });

// About opens on no control: a screen reader says the window by its name
// and its description, which reads what the window shows, in its order: the
// program's name and version, each line of the acknowledgements, the
// copyright.
TEST(WindowOpeningOnText, AboutReadsItsVersionAndAcknowledgements)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    auto* about = static_cast<AboutWindow*>(openInFront(rig, "about", -1));
    ASSERT_NE(about, nullptr);
    const QString description
        = QAccessible::queryAccessibleInterface(about)->text(QAccessible::Description).simplified();
    QStringList shown;
    const QString texts = QStringList { about->StatAppName()->text(), about->StatAppVersion()->text(),
        about->EditAppCredits()->toPlainText(), about->StatAppCopyright()->text() }
                              .join(u'\n');
    for (const QString& line : texts.split(u'\n')) {
        if (!line.simplified().isEmpty())
            shown << line.simplified();
    }
    ASSERT_GT(shown.size(), 5);
    qsizetype from = 0;
    for (const QString& line : shown) {
        const qsizetype at = description.indexOf(line, from);
        EXPECT_GE(at, 0) << qPrintable(line) << " not read after: " << qPrintable(description.left(from));
        if (at >= 0)
            from = at + line.size();
    }
}

// A window closes with the mini controller open (Audio Record by Escape),
// and the main window has the keyboard back. The window manager then gives
// the keyboard to the window that had it before the one closed, the mini
// controller, and back to the main window, which the program asked it for:
// the reader is told nothing of that round, which it would take for the
// main window's return, said again ("GlimWaver frame. GlimWaver frame.").
TEST(WindowReturn, IsNotToldAgainWhenTheKeyboardGoesRoundByAFloatingWindow)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* mainWindow = openInFront(rig, "main window", -1);
    ASSERT_NE(mainWindow, nullptr);
    QWidget* mini = openInFront(rig, "mini controller", -1);
    ASSERT_NE(mini, nullptr);
    const QPointer<QWidget> record(openInFront(rig, "audio record", -1));
    ASSERT_FALSE(record.isNull());
    QTest::qWait(500);
    key(Qt::Key_Escape);
    ASSERT_TRUE(record.isNull() || !record->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    reader.forget();
    // The window manager's part.
    mini->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mini));
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    QTest::qWait(500);
    settle();
    EXPECT_EQ(reader.activationsToldOf(mainWindow), std::vector<bool> {});
    EXPECT_EQ(reader.activationsToldOf(mini), std::vector<bool> {});
}

// The main window back as a window closes with the mini controller open, as
// above, and no key pressed since.
struct BackFromAudioRecord {
    QWidget* mainWindow = nullptr;
    QWidget* mini = nullptr;
};

BackFromAudioRecord closeAudioRecordByEscape(ProgramRig& rig)
{
    BackFromAudioRecord back;
    back.mainWindow = openInFront(rig, "main window", -1);
    back.mini = openInFront(rig, "mini controller", -1);
    const QPointer<QWidget> record(openInFront(rig, "audio record", -1));
    if (back.mainWindow == nullptr || back.mini == nullptr || record.isNull())
        return {};
    QTest::qWait(200);
    key(Qt::Key_Escape);
    if (!QTest::qWaitForWindowActive(back.mainWindow))
        return {};
    return back;
}

// The window manager gives the window the keyboard, no key or click coming
// to the program.
::testing::AssertionResult windowManagerGives(QWidget* window)
{
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " did not take the keyboard";
}

// A slow window manager: its round by the floating window comes however
// late after the main window is back (Orca then said "GlimWaver frame"
// twice), and is still not told; nor is it once the keyboard is back.
TEST(WindowReturn, IsNotToldAgainHoweverLateTheWindowManagersRoundComes)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    const BackFromAudioRecord back = closeAudioRecordByEscape(rig);
    ASSERT_NE(back.mainWindow, nullptr);
    reader.forget();
    QTest::qWait(1500);
    ASSERT_TRUE(windowManagerGives(back.mini));
    QTest::qWait(600);
    ASSERT_TRUE(windowManagerGives(back.mainWindow));
    settle();
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> {});
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> {});
    // The person's next key finds nothing more to tell.
    key(Qt::Key_Shift);
    settle();
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> {});
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> {});
}

// The person's own move to another window (Alt+Tab, whose Alt comes to the
// window the keys are in) just after the program moved the keyboard is told
// as it comes: the mini controller activated, the main window deactivated.
// And where the window manager leaves the keyboard at another window than
// the program asked for, the person's next key there hears that window
// first.
TEST(WindowReturn, APersonsMoveToAnotherWindowIsToldAtOnce)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    const BackFromAudioRecord back = closeAudioRecordByEscape(rig);
    ASSERT_NE(back.mainWindow, nullptr);
    reader.forget();
    key(Qt::Key_Alt);
    ASSERT_TRUE(windowManagerGives(back.mini));
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> { true });
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> { false });

    // The main window back again, and the window manager leaves the
    // keyboard at the mini controller.
    const BackFromAudioRecord again = closeAudioRecordByEscape(rig);
    ASSERT_EQ(again.mainWindow, back.mainWindow);
    reader.forget();
    ASSERT_TRUE(windowManagerGives(back.mini));
    settle();
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> {});
    key(Qt::Key_Shift);
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> { true });
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> { false });
}

// The window's own watchers hear each activation Qt hands it (it draws
// itself active or not by them).
class ActivationsHanded final : public QObject {
public:
    explicit ActivationsHanded(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }
    std::vector<bool> handed;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            handed.push_back(event->type() == QEvent::WindowActivate);
        return false;
    }
};

// Just after the program moved the keyboard (a window closed), another
// program takes it (a click there, a new program's window): the program's
// loss of the keyboard is told at once, and so is its return, to the window
// it left; and that window is told it lost the keyboard, as it draws itself.
TEST(WindowReturn, LeavingForAnotherProgramJustAfterAWindowClosesIsToldBothWays)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    const BackFromAudioRecord back = closeAudioRecordByEscape(rig);
    ASSERT_NE(back.mainWindow, nullptr);
    auto* handed = new ActivationsHanded(back.mainWindow);
    reader.forget();
    // The window system's word that none of the program's windows has the
    // keyboard.
    QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));
    settle();
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> { false });
    EXPECT_EQ(handed->handed, std::vector<bool> { false });
    ASSERT_TRUE(windowManagerGives(back.mainWindow));
    settle();
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), (std::vector<bool> { false, true }));
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> {});
}

// Another screen reader's client starts or stops listening as the main
// window comes back, and again while the window manager is on its way, and
// each time Qt's bridge puts its watch of the windows' activation first
// again: the window manager's round trip by the mini controller is still not
// told, and where it then leaves the keyboard at the mini controller, the
// person's next key hears that once.
TEST(WindowReturn, IsToldAlikeWhateverClientsComeAndGo)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    const BackFromAudioRecord back = closeAudioRecordByEscape(rig);
    ASSERT_NE(back.mainWindow, nullptr);
    reader.putFirst();
    reader.forget();
    ASSERT_TRUE(windowManagerGives(back.mini));
    ASSERT_TRUE(windowManagerGives(back.mainWindow));
    ASSERT_TRUE(windowManagerGives(back.mini));
    reader.putFirst();
    settle();
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> {});
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> {});
    key(Qt::Key_Shift);
    EXPECT_EQ(reader.activationsToldOf(back.mini), std::vector<bool> { true });
    EXPECT_EQ(reader.activationsToldOf(back.mainWindow), std::vector<bool> { false });
}

} // namespace HeardOnce
