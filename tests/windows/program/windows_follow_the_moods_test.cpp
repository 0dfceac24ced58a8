// Windows left open while another window changes the moods or the scales
// under them: what they show follows, and what their histories name by
// number is never undone onto something else.

#include "program_windows.h"
#include "row_drags.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "core/play_schedule.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "core/mood_editing.h"
#include "windows/editor/shared_page.h"
#include "windows/timers/time_of_day_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>

#include <functional>
#include <ostream>
#include <vector>

// Test failures show texts as texts.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class WindowsFollowTheMoods : public ProgramWindowsFixture {
protected:
    MoodStore& moods() { return program->core().moods(); }
    int moodNamed(const QString& name)
    {
        for (int m = 0; m < moods().count(); ++m)
            if (moods().name(m) == name)
                return m;
        return -1;
    }
    QStringList moodNames()
    {
        QStringList names;
        for (int m = 0; m < moods().count(); ++m)
            names << moods().name(m);
        return names;
    }
    // A click on row of list, scrolled into view first.
    static void clickRow(Listbox& list, int row)
    {
        const QModelIndex cell = list.listModel()->index(row, 1);
        list.scrollTo(cell);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
        ASSERT_EQ(list.ListIndex(), row);
    }
    // A click on the mood's row of the main window's list ("All Moods").
    void clickMood(const QString& name)
    {
        const int row = moods().rowInShownTheme(moodNamed(name));
        ASSERT_GE(row, 0) << name.toStdString();
        clickRow(*main->MoodsListbox, row);
    }
    // The name typed into the highlighted row's name cell, ended by Return.
    void renameHighlightedMood(const QString& name)
    {
        UndoableListboxPlus& list = *main->MoodsListbox;
        list.CellCol = 1;
        list.EditCell();
        QLineEdit* cell = list.ActiveCell();
        ASSERT_NE(cell, nullptr);
        cell->setFocus();
        cell->selectAll();
        QTest::keyClicks(cell, name);
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void clickAdd(AddRemoveButtons& buttons)
    {
        int x = 0;
        while (x < buttons.width() && buttons.halfAt(x) != AddRemoveButtons::Half::Add)
            ++x;
        ASSERT_LT(x, buttons.width());
        QTest::mouseClick(&buttons, Qt::LeftButton, {}, QPoint(x + 2, buttons.height() / 2));
    }
    static void pressHeading(Listbox& list, int column)
    {
        QHeaderView* h = list.header();
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    static QStringList items(const QComboBox& box)
    {
        QStringList texts;
        for (int k = 0; k < box.count(); ++k)
            texts << box.itemText(k);
        return texts;
    }
};

// "Mood Play Time" is open on "Chime Chorus" (highlighted in the main
// window's list when it opened) while the main window changes the moods:
// its pop-up lists them as they now are, and "+" schedules the mood it
// shows, or nothing when its mood is gone.
TEST_F(WindowsFollowTheMoods, ThePlayScheduleOffersTheMoodsAsTheyAreAndSchedulesOnlyTheOneShown)
{
    const QString chosen = QStringLiteral("Chime Chorus");
    struct Case {
        const char* what;
        std::function<void()> change;
        QString shown; // what the pop-up shows after it, and + schedules
    };
    const Case cases[] = {
        { "the chosen mood deleted",
            [&] {
                clickMood(chosen);
                QTest::mouseClick(main->DeleteMoodButtonCanvas, Qt::LeftButton);
            },
            QString() },
        { "a mood before it deleted",
            [&] {
                clickMood(QStringLiteral("Bells at Evening"));
                QTest::mouseClick(main->DeleteMoodButtonCanvas, Qt::LeftButton);
            },
            chosen },
        { "the chosen mood renamed",
            [&] {
                clickMood(chosen);
                renameHighlightedMood(QStringLiteral("Chime Chorale"));
            },
            QStringLiteral("Chime Chorale") },
        { "a mood added", [&] { choose("MoodAddaMood"); }, chosen },
    };
    asker.answerWith([](const Question&) { return 1; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        // The deletions' question is answered Delete.
        myMsg::setPresenter([](const myMsg::Request&) { return 1; });
        PlaySchedule& schedule = program->core().schedule();
        ASSERT_LT(moodNamed(QStringLiteral("Bells at Evening")), moodNamed(chosen));
        clickMood(chosen);
        choose("TimersMoodPlayTime");
        TimeOfDayWindow* sheet = timerWindows->scheduleWindow();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->MoodSelectBox->currentText(), chosen);
        ASSERT_EQ(schedule.rowCount(), 0);
        const QStringList before = moodNames();

        c.change();
        ASSERT_NE(moodNames(), before) << "the change was made";
        EXPECT_EQ(items(*sheet->MoodSelectBox), moodNames());
        EXPECT_EQ(sheet->MoodSelectBox->currentText(), c.shown);

        clickAdd(*sheet->AddRemoveMoodButton);
        if (c.shown.isEmpty()) {
            EXPECT_EQ(schedule.rowCount(), 0) << "no mood shown, none scheduled";
            continue;
        }
        ASSERT_EQ(schedule.rowCount(), 1);
        EXPECT_EQ(moods().name(schedule.row(0).mood), c.shown);
        EXPECT_EQ(sheet->eventList->Cell(0, 0), c.shown);
    }
}

// The piano keyboard's Clear All names its scale by number; the editor then
// renumbers the scales: by a drag, which the editor's own history records,
// or by a sort, which no history records. The piano's Undo then offers
// nothing and puts no notes into the scale that took the number. The
// editor keeps its drag to undo, not what went before a sort. A sort of the
// note patterns leaves the piano's Clear to undo.
TEST_F(WindowsFollowTheMoods, ThePianoOffersNoClearToUndoOnceTheEditorHasRenumberedTheScales)
{
    struct Case {
        const char* what;
        bool scales; // the scales renumbered, else the note patterns
        std::function<void(SharedPage& page, int row)> renumber;
        QString editorUndo;
    };
    const Case cases[] = {
        { "a scale dragged to the top", true,
            [](SharedPage& page, int row) { RowDrags::drag(*page.ScalesListbox, row, *page.ScalesListbox, 0, false); },
            QStringLiteral("Undo Scales Drag") },
        { "the scales sorted by name", true, [](SharedPage& page, int) { pressHeading(*page.ScalesListbox, 1); },
            QStringLiteral("Can't Undo") },
        { "the note patterns sorted by name", false,
            [](SharedPage& page, int) { pressHeading(*page.NotePatternListbox, 3); }, QStringLiteral("Can't Undo") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        MoodEditing& editing = program->core().editing();
        auto* edit = static_cast<EditMoodsWindow*>(moodEditor());
        bringToFront(edit);
        QWidget* scalesPage = edit->toolbar->widgetForAction(edit->EditToolbarItem[1]);
        ASSERT_NE(scalesPage, nullptr);
        QTest::mouseClick(scalesPage, Qt::LeftButton);
        SharedPage& page = *edit->sharedPage;
        // A scale that a sort by name moves.
        const std::vector<int> sorted = MoodEditing::sortedOrder(Mood::ScaleName);
        int row = 1;
        while (row < editing.scaleCount() && sorted[size_t(row)] == row)
            ++row;
        ASSERT_LT(row, editing.scaleCount());
        const QString scale = Mood::ScaleName.value(row);
        clickRow(*page.ScalesListbox, row);
        ASSERT_EQ(editing.highlightedScale(), row);

        auto& piano = *static_cast<PianoKeyboardWindow*>(pianoKeyboard());
        QTest::mouseClick(piano.insertOnButton(), Qt::LeftButton);
        const int notes = editing.scaleNoteCount(row);
        ASSERT_GT(notes, 0);
        QTest::mouseClick(piano.clearAllButton(), Qt::LeftButton);
        ASSERT_EQ(editing.scaleNoteCount(row), 0);
        ASSERT_EQ(piano.uMgr()->undoMenuText(), QStringLiteral("Undo Clear All Button"));

        const QStringList patterns = MoodEditing::notePatternNames();
        c.renumber(page, row);
        if (c.scales)
            ASSERT_NE(Mood::ScaleName.value(row), scale) << "another scale has its number";
        else
            ASSERT_NE(MoodEditing::notePatternNames(), patterns) << "the patterns moved";
        std::vector<int> counts;
        for (int s = 0; s < editing.scaleCount(); ++s)
            counts.push_back(editing.scaleNoteCount(s));

        EXPECT_EQ(piano.uMgr()->undoMenuText(),
            c.scales ? QStringLiteral("Can't Undo") : QStringLiteral("Undo Clear All Button"));
        EXPECT_EQ(edit->uMgr()->undoMenuText(), c.editorUndo);
        piano.EditUndoAction();
        if (!c.scales)
            counts[size_t(row)] = notes; // the Clear undone on its own scale
        for (int s = 0; s < editing.scaleCount(); ++s)
            EXPECT_EQ(editing.scaleNoteCount(s), counts[size_t(s)]) << Mood::ScaleName.value(s).toStdString();
    }
}

} // namespace
