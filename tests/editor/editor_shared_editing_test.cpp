#include "editor_fixture.h"

#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/list_button.h"
#include "core/mood_store.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using EditorTest::Fixture;

namespace {

using SharedEditing = Fixture;

// Scales and patterns are shared: every insert or delete keeps each mood on
// the scale or pattern it had (a deleted one gives way to the next, or the
// new last).
TEST_F(SharedEditing, AddingAndDeletingScalesRenumbersEveryMood)
{
    struct Case {
        const char* what;
        bool add;
        std::vector<int> rows; // the highlighted rows
        std::vector<int> before; // moods 0..3's scales
        std::vector<int> after;
        int highlighted;
    };
    const Case cases[] = {
        { "add before 2", true, { 2 }, { 0, 1, 2, 5 }, { 0, 1, 3, 6 }, 2 },
        { "delete 2", false, { 2 }, { 0, 1, 2, 5 }, { 0, 1, 2, 4 }, 2 },
        { "delete 1 and 2", false, { 1, 2 }, { 0, 1, 2, 5 }, { 0, 1, 1, 3 }, 1 },
        { "delete the last", false, { 18 }, { 18, 17, 0, 5 }, { 17, 17, 0, 5 }, 17 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mood::InitScales();
        for (int m = 0; m < 4; ++m)
            Mood::Set(m, MoodColumn::Scale) = c.before[size_t(m)];
        EditMoodsWindow& w = open(0);
        const QString survivor = Mood::ScaleName.value(c.before[3]);
        const int count = MoodTables::NumScales;
        if (c.add) {
            w.sharedPage->ScalesListbox->setListIndex(c.rows.front());
            w.sharedPage->AddScale();
            EXPECT_EQ(MoodTables::NumScales, count + 1);
            EXPECT_EQ(Mood::ScaleName.value(c.rows.front()), "New Scale");
            EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(c.rows.front(), 2), "C, D, E, F, G");
        } else {
            w.sharedPage->DeleteScale(c.rows);
            EXPECT_EQ(MoodTables::NumScales, count - int(c.rows.size()));
        }
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(Mood::Set(m, MoodColumn::Scale), c.after[size_t(m)]) << "mood " << m;
        EXPECT_EQ(Mood::ScaleName.value(c.after[3]), survivor) << "mood 3 keeps its scale";
        EXPECT_EQ(w.sharedPage->ScalesListbox->ListIndex(), c.highlighted);
        EXPECT_EQ(w.sharedPage->ScalesListbox->RowCount(), MoodTables::NumScales);
    }
}

// A change that cannot be undone and renumbers what the editor's history
// names (a mood deleted, a scale put in between) leaves nothing there to
// undo: Edit > Undo changes no other mood and renames no other scale.
TEST_F(SharedEditing, AChangeThatCannotBeUndoneLeavesNothingToUndoOnRenumberedMoodsOrScales)
{
    struct Case {
        const char* what;
        bool scaleRenamed; // else a knob of mood 5 turned
        std::function<void()> change;
    };
    const Case cases[] = {
        { "a mood before the edited one deleted", false,
            [this] { ASSERT_TRUE(core.moods().deleteMoods({ 2 })); } },
        { "a scale put in before the renamed one", true,
            [this] {
                window->sharedPage->ScalesListbox->setListIndex(1);
                window->sharedPage->AddScale();
            } },
        { "a scale before the renamed one deleted", true,
            [this] { window->sharedPage->DeleteScale({ 1 }); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mood::InitScales();
        Mood::InitMoods(37);
        EditMoodsWindow& w = open(5);
        if (c.scaleRenamed) {
            w.ChangePanels(1);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            ListboxPlus* scales = w.sharedPage->ScalesListbox;
            scales->CellCol = 1;
            scales->setListIndex(3);
            scales->EditCell();
            ASSERT_NE(scales->ActiveCell(), nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return scales->ActiveCell()->hasFocus(); }, 20000));
            scales->ActiveCell()->setText(QStringLiteral("Renamed"));
            QTest::keyClick(scales->ActiveCell(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return scales->ActiveCell() == nullptr && !scales->editingCell; }, 20000));
            ASSERT_EQ(Mood::ScaleName.value(3), "Renamed");
            ASSERT_EQ(w.uMgr()->undoMenuText(), "Undo Scales Typing");
        } else {
            EditorTest::turnTo(w.instrumentPage->InstVolKnob[1], 30,
                [&] { return w.instrumentPage->InstVolKnob[1]->Value(); });
            ASSERT_EQ(Mood::Set(5, MoodColumn::RelativeVolume + 1), 30);
            ASSERT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #2 : Rel Vol Knob");
        }
        c.change();
        const QStringList scaleNames = Mood::ScaleName;
        std::vector<double> volumes;
        for (int m = 0; m < Mood::NumMoods; ++m)
            volumes.push_back(Mood::Set(m, MoodColumn::RelativeVolume + 1));

        EXPECT_EQ(w.uMgr()->undoMenuText(), "Can't Undo");
        w.EditUndoAction();

        EXPECT_EQ(Mood::ScaleName, scaleNames);
        for (int m = 0; m < Mood::NumMoods; ++m)
            EXPECT_EQ(Mood::Set(m, MoodColumn::RelativeVolume + 1), volumes[size_t(m)]) << "mood " << m;
    }
}

TEST_F(SharedEditing, DraggingScalesMovesEveryMoodWithItsScaleAndKeepsTheNotes)
{
    Mood::InitScales();
    // A scale of two Cs two octaves apart stays so: rows move, nothing is parsed again.
    Mood::ScaleNotes(3, 0) = 2;
    Mood::ScaleNotes(3, 1) = 0;
    Mood::ScaleNotes(3, 2) = 24;
    const QStringList names = Mood::ScaleName;
    Mood::Set(0, MoodColumn::Scale) = 2; // C
    Mood::Set(1, MoodColumn::Scale) = 3; // D
    Mood::SetTemp(1, MoodColumn::Scale) = 3;
    Mood::Set(2, MoodColumn::Scale) = 0; // A
    EditMoodsWindow& w = open(0);
    // Rows B and C (1, 2) of A..E dropped at position 3: A, D, E, B, C.
    w.sharedPage->ScalesListbox->MarkRows = { 1, 2 };
    ASSERT_TRUE(w.sharedPage->ScalesListbox->events.DragReorderRows(3, -1));
    EXPECT_EQ(Mood::ScaleName.mid(0, 5),
        (QStringList { names[0], names[3], names[4], names[1], names[2] }));
    EXPECT_EQ(Mood::Set(0, MoodColumn::Scale), 4);
    EXPECT_EQ(Mood::Set(1, MoodColumn::Scale), 1);
    EXPECT_EQ(Mood::SetTemp(1, MoodColumn::Scale), 1) << "the session copy moves along";
    EXPECT_EQ(Mood::Set(2, MoodColumn::Scale), 0);
    EXPECT_EQ(Mood::ScaleNotes(1, 2), 24);
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(4, 0), QStringLiteral(" ") + QChar(0x2794))
        << "the mark follows the mood";

    // Sorting by name keeps every mood on its scale too.
    w.sharedPage->ScalesListbox->events.HeaderPressed(1);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(Mood::ScaleName.value(int(Mood::Set(m, MoodColumn::Scale))),
            names.value(m == 0 ? 2 : m == 1 ? 3 : 0));
    QStringList sorted = Mood::ScaleName;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(Mood::ScaleName, sorted);
}

TEST_F(SharedEditing, TheContextMenuNamesTheMoodsOfAScaleAndLoadsOne)
{
    Mood::InitScales();
    for (int m = 0; m < Mood::NumMoods; ++m)
        Mood::Set(m, MoodColumn::Scale) = 0;
    Mood::Set(2, MoodColumn::Scale) = 6;
    Mood::Name[2] = QStringLiteral("Help");
    EditMoodsWindow& w = open(0);
    w.sharedPage->ScalesListbox->setListIndex(6);
    QMenu menu;
    ASSERT_TRUE(w.sharedPage->ScalesListbox->events.ConstructContextualMenu(menu, 0, 0));
    QStringList items;
    for (QAction* a : menu.actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items,
        (QStringList { "Help", "-", "Add Row", "Delete Row", "-",
            "-- Moods which use " + Mood::ScaleName.value(6) + " Scale --", "Help" }));
    // The mood called "Help" is loaded, not the help, and the main list is
    // asked to highlight it.
    std::vector<int> highlighted;
    QObject::connect(&core.moods(), &MoodStore::moodHighlightRequested, &w,
        [&highlighted](int mood) { highlighted.push_back(mood); });
    w.sharedPage->ScalesListbox->events.ContextualMenuAction(menu.actions().last());
    EXPECT_EQ(w.EditMoodNum, 2);
    EXPECT_EQ(highlighted, std::vector<int> { 2 });
}

TEST_F(SharedEditing, TheLastScaleAndTheLastPatternAreNeverDeleted)
{
    EditMoodsWindow& w = open(0);
    std::vector<int> all(size_t(MoodTables::NumScales));
    for (int s = 0; s < int(all.size()); ++s)
        all[size_t(s)] = s;
    w.sharedPage->DeleteScale(all);
    ASSERT_FALSE(asker.questions.empty());
    EXPECT_EQ(asker.questions.back().message, "You CAN'T DELETE the last Scale!");
    EXPECT_EQ(asker.questions.back().defaultCaption, "Oops!");
    EXPECT_EQ(MoodTables::NumScales, int(all.size()));

    std::vector<int> patterns(size_t(Mood::notePattern.size()));
    for (int p = 0; p < int(patterns.size()); ++p)
        patterns[size_t(p)] = p;
    w.sharedPage->DeleteNotePattern(patterns);
    EXPECT_EQ(asker.questions.back().message, "You CAN'T DELETE the last Note Pattern!");
    EXPECT_EQ(int(Mood::notePattern.size()), int(patterns.size()));
}

TEST_F(SharedEditing, TypedNotesAreParsedAndInvalidOnesReported)
{
    Mood::InitScales();
    EditMoodsWindow& w = open(0);
    auto type = [&](const QString& notes) {
        w.sharedPage->ScalesListbox->setCell(0, 2, notes);
        w.sharedPage->ScalesListbox->events.CellAction(0, 2);
    };
    type(QStringLiteral("c, e, g, C"));
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(0, 2), "C, E, G, C");
    EXPECT_EQ(Mood::ScaleNotes(0, 0), 4);
    EXPECT_EQ(Mood::ScaleNotes(0, 4), 12);

    asker.questions.clear();
    type(QStringLiteral("C, H, E"));
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions[0].message, "Invalid entry");
    EXPECT_EQ(asker.questions[0].explanation,
        QStringLiteral("\"H\" is not a valid note. It will not be included in this Scale.\n"
                       "Valid notes are: C, C#, D, D#, E, F, F#, G, G#, A, A#, and B"));
    EXPECT_EQ(asker.questions[0].defaultCaption, QStringLiteral("Oops!"));
    EXPECT_EQ(asker.questions[0].style, 48);
    EXPECT_EQ(asker.questions[0].window, static_cast<const void*>(&w));
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(0, 2), "C, E");

    // One sheet for each invalid name, in the order typed.
    asker.questions.clear();
    type(QStringLiteral("Db, C, x"));
    ASSERT_EQ(asker.questions.size(), 2u);
    EXPECT_TRUE(asker.questions[0].explanation.startsWith(QStringLiteral("\"DB\"")));
    EXPECT_TRUE(asker.questions[1].explanation.startsWith(QStringLiteral("\"X\"")));

    // Nothing valid at all: the scale keeps the notes it had.
    type(QStringLiteral("C, E"));
    type(QStringLiteral("H, Db"));
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(0, 2), "C, E");

    w.sharedPage->ScalesListbox->setCell(0, 1, QStringLiteral("My Scale"));
    w.sharedPage->ScalesListbox->events.CellAction(0, 1);
    EXPECT_EQ(Mood::ScaleName.value(0), "My Scale");
}

// The "Invalid entry" box takes the focus from the cell's editor while the
// typed notes are being stored; that must not end the edit a second time.
TEST_F(SharedEditing, AnInvalidNoteTypedInTheCellIsReportedOnce)
{
    Mood::InitScales();
    EditMoodsWindow& w = open(0);
    w.ChangePanels(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Each question as the program shows it: a box over the editor that
    // takes the focus and is answered once it has it.
    asker.answerWith([&w](const Question& q) {
        QMessageBox box(QMessageBox::Warning, q.message, q.explanation, QMessageBox::Ok, &w);
        box.setWindowModality(Qt::WindowModal);
        QTimer answer;
        int waited = 0;
        QObject::connect(&answer, &QTimer::timeout, &box, [&box, &waited] {
            if (QApplication::activeWindow() == &box || ++waited > 2000)
                box.accept();
        });
        answer.start(10);
        box.exec();
        return 0;
    });
    ListboxPlus* scales = w.sharedPage->ScalesListbox;
    scales->CellCol = 2;
    scales->setListIndex(0);
    scales->EditCell();
    ASSERT_NE(scales->ActiveCell(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scales->ActiveCell()->hasFocus(); }, 20000));
    asker.questions.clear();
    scales->ActiveCell()->setText(QStringLiteral("Db, E"));
    QTest::keyClick(scales->ActiveCell(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return scales->ActiveCell() == nullptr && !scales->editingCell; }, 20000));
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions[0].message, "Invalid entry");
    EXPECT_EQ(scales->Cell(0, 2), "E");
    EXPECT_EQ(Mood::ScaleNotes(0, 0), 1);
}

// The height of the text drawn in the font at that pixel size.
int inkHeight(const QString& text, QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    return EditorTest::inkSize(EditorTest::drawnFreely(text, font)).height();
}

// A scale's or a pattern's cell opened for typing (a click on its text, then
// a second one) shows its text three quarters of the row height high, 15
// pixels in the 20-pixel rows (Round(20 x 1.35 / 1.8)), whatever size the
// cell draws it in.
TEST_F(SharedEditing, TheTextBeingTypedInACellIsThreeQuartersOfTheRowHeight)
{
    // The lists' text size and row height as the program's start-up leaves
    // them (11 and 20 pixels).
    const WinSchemes::SchemeState before = WinSchemes::schemeState;
    WinSchemes::globalFontSize = 11;
    WinSchemes::ListboxRowHeight = WinSchemes::ListRowHeight(11);
    EditMoodsWindow& w = open(0);
    w.ChangePanels(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct {
        const char* list;
        ListboxPlus* box;
        int column;
    } cases[] = { { "scales", w.sharedPage->ScalesListbox, 1 },
        { "patterns", w.sharedPage->NotePatternListbox, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ListboxPlus* list = c.box;
        // The row shown second from the top.
        const int row = list->indexAt(QPoint(2, list->DefaultRowHeight() * 3 / 2)).row();
        ASSERT_GE(row, 0);
        const QRect cell = list->visualRect(list->listModel()->index(row, c.column));
        ASSERT_FALSE(list->Cell(row, c.column).isEmpty());
        const int drawn = EditorTest::inkSize(list->viewport()->grab(cell).toImage()).height();
        ASSERT_GT(drawn, 4);
        const QPoint onText(cell.left() + 6, cell.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->editCandidateRow() == row; }, 20000));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->ActiveCell() != nullptr; }, 20000));
        QLineEdit* editor = list->ActiveCell();
        // The text cursor at the start, left out of what is measured.
        QTest::keyClick(editor, Qt::Key_Home);
        EXPECT_EQ(editor->text(), list->Cell(row, c.column));
        const int typed
            = EditorTest::inkSize(editor->grab(editor->rect().adjusted(5, 0, 0, 0)).toImage()).height();
        const int expected = inkHeight(editor->text(), list->font(), 15);
        EXPECT_NEAR(typed, expected, 1) << "drawn " << drawn << " px high in the cell, " << typed
                                        << " px as typed, " << expected << " px in a 15-pixel font";
        QTest::keyClick(editor, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->ActiveCell() == nullptr; }, 20000));
    }
    WinSchemes::schemeState = before;
}

TEST_F(SharedEditing, PatternsAreAddedDeletedAndGivenToInstruments)
{
    ASSERT_GE(Mood::notePattern.size(), 4);
    const int patternBased = MoodEditing::patternBasedPosition();
    ASSERT_GE(patternBased, 0);
    for (int i = 0; i < 3; ++i) {
        Mood::Set(1, MoodColumn::NotePattern + i) = i + 1; // 1, 2, 3
        Mood::Set(1, MoodColumn::NoteMethod + i) = 0;
    }
    Mood::Set(2, MoodColumn::NotePattern) = 3;
    EditMoodsWindow& w = open(1);
    w.ChangePanels(1);

    // "+" without a highlight only beeps; with row 2 the moods on 2 or later move up.
    w.sharedPage->NotePatternListbox->setListIndex(-1);
    w.sharedPage->AddNotePattern();
    EXPECT_TRUE(asker.questions.empty());
    w.sharedPage->NotePatternListbox->setListIndex(2);
    w.sharedPage->AddNotePattern();
    EXPECT_EQ(Mood::notePatternName.value(2), "New note pattern");
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern), 1);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern + 1), 3);
    EXPECT_EQ(Mood::Set(2, MoodColumn::NotePattern), 4);
    w.sharedPage->DeleteNotePattern({ 2, 3 });
    EXPECT_EQ(asker.questions.back().message, "Are You SURE you want to DELETE the 2 highlighted Note Patterns?");
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern + 1), 2) << "a deleted pattern gives way to the next";
    EXPECT_EQ(Mood::Set(2, MoodColumn::NotePattern), 2);

    // Ticking "#2" makes instrument 2 pattern based on that row; unticking
    // gives it its method and its pattern back.
    Mood::Set(1, MoodColumn::NoteMethod + 1) = 1;
    Mood::Set(1, MoodColumn::NotePattern + 1) = 1;
    w.sharedPage->NotePatternListbox->setCellCheck(0, 1, true);
    w.sharedPage->NotePatternListbox->events.CellAction(0, 1);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern + 1), 0);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NoteMethod + 1), MoodEditing::noteSelectConvert(patternBased));
    EXPECT_EQ(w.instrumentPage->NoteSelectMethodButton[1]->MenuValue(), patternBased);
    w.sharedPage->NotePatternListbox->setCellCheck(0, 1, false);
    w.sharedPage->NotePatternListbox->events.CellAction(0, 1);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NoteMethod + 1), 1);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern + 1), 1);
    EXPECT_EQ(w.instrumentPage->notePatternSelectButton[1]->MenuValue(), 1);

    // The button under the list gives the highlighted pattern, and takes it back.
    w.sharedPage->NotePatternListbox->setListIndex(1);
    w.sharedPage->SetNotePatternButton(2, 1);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern + 2), 1);
    EXPECT_TRUE(w.sharedPage->NotePatternListbox->CellCheck(1, 2));
    EXPECT_TRUE(w.sharedPage->SelectInstPatternButton[2]->Value());
    w.sharedPage->SetNotePatternButton(2, 1);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NoteMethod + 2), 0);
    EXPECT_FALSE(w.sharedPage->NotePatternListbox->CellCheck(1, 2));
}

// A pattern menu's help names the pattern it shows while it is enabled; a
// disabled one says how to enable it. Drawing the menu refreshes its tip.
TEST_F(SharedEditing, PatternMenuHelpNamesItsPatternOrHowToEnableIt)
{
    Mood::Set(1, MoodColumn::NoteMethod) = 0;
    Mood::Set(1, MoodColumn::NoteMethod + 1) = 1;
    EditMoodsWindow& w = open(1);
    w.sharedPage->NotePatternListbox->setListIndex(0);
    w.sharedPage->AddNotePattern(); // a new pattern at row 0, given to instrument 1
    w.sharedPage->SetNotePatternButton(0, 0);
    ASSERT_EQ(Mood::notePattern.value(0), "1, 2, 3, 4, 5");
    ASSERT_TRUE(w.instrumentPage->notePatternSelectButton[0]->isEnabled());
    (void)w.instrumentPage->notePatternSelectButton[0]->grab();
    EXPECT_EQ(w.instrumentPage->notePatternSelectButton[0]->toolTip(),
        "Notes are selected from the current scale in this order: 1, 2, 3, 4, 5");
    (void)w.instrumentPage->notePatternSelectButton[1]->grab();
    EXPECT_EQ(
        w.instrumentPage->notePatternSelectButton[1]->toolTip(), "Use Note Selection: 'Pattern' to enable");
}

} // namespace

namespace {

// A drag and a typed name are undone in the shared tables themselves, so
// every mood follows, whichever mood the editor shows by then.
TEST_F(SharedEditing, DraggedAndRenamedPatternsUndoAndRedoForEveryMood)
{
    ASSERT_GE(Mood::notePattern.size(), 4);
    const QStringList names = Mood::notePatternName;
    const QStringList texts = Mood::notePattern;
    Mood::Set(0, MoodColumn::NotePattern) = 0;
    Mood::Set(1, MoodColumn::NotePattern) = 2;
    EditMoodsWindow& w = open(0);
    w.ChangePanels(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ListboxPlus* patterns = w.sharedPage->NotePatternListbox;

    // Pattern 0 dropped at position 2: 1, 2, 0, 3, ...
    patterns->MarkRows = { 0 };
    ASSERT_TRUE(patterns->events.DragReorderRows(2, -1));
    ASSERT_EQ(Mood::notePatternName.value(2), names.value(0));
    ASSERT_EQ(Mood::Set(1, MoodColumn::NotePattern), 1);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Note Pattern Drag");

    patterns->CellCol = 3;
    patterns->setListIndex(2);
    patterns->EditCell();
    ASSERT_NE(patterns->ActiveCell(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return patterns->ActiveCell()->hasFocus(); }, 20000));
    patterns->ActiveCell()->setText(QStringLiteral("Renamed"));
    QTest::keyClick(patterns->ActiveCell(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return patterns->ActiveCell() == nullptr && !patterns->editingCell; }, 20000));
    ASSERT_EQ(Mood::notePatternName.value(2), "Renamed");
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Note Pattern Typing");

    w.InitMoodControls(1);
    ASSERT_TRUE(w.EditUndoAction());
    EXPECT_EQ(Mood::notePatternName.value(2), names.value(0));
    EXPECT_EQ(patterns->Cell(2, 3), names.value(0));
    ASSERT_TRUE(w.EditUndoAction());
    EXPECT_EQ(Mood::notePatternName, names);
    EXPECT_EQ(Mood::notePattern, texts);
    EXPECT_EQ(Mood::Set(0, MoodColumn::NotePattern), 0);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern), 2);

    ASSERT_TRUE(w.EditRedoAction());
    ASSERT_TRUE(w.EditRedoAction());
    EXPECT_EQ(Mood::notePatternName.value(2), "Renamed");
    EXPECT_EQ(Mood::Set(0, MoodColumn::NotePattern), 2);
    EXPECT_EQ(Mood::Set(1, MoodColumn::NotePattern), 1);
    Mood::notePatternName = names;
    Mood::notePattern = texts;
}

} // namespace

namespace {

// Whether the list's row is wholly among the rows it shows.
bool rowInView(const ListboxPlus& list, int row)
{
    const QRect cell = list.visualRect(list.listModel()->index(row, 1));
    const QRect area = list.viewport()->rect();
    return cell.height() > 0 && cell.top() >= area.top() && cell.bottom() <= area.bottom();
}

} // namespace

// "+" under a scale far down the list ("Mystery") puts "New Scale" in its
// place, highlighted where the user sees it, whether the highlighted scale
// was still in view or scrolled away; the notes then typed into it by a
// slow double click (the list's click-to-edit) are that scale's.
TEST_F(SharedEditing, AScaleAddedFarDownIsHighlightedInViewAndItsNotesTypedThere)
{
    for (const bool scrolledAway : { false, true }) {
        SCOPED_TRACE(scrolledAway ? "scrolled back to the top before +" : "highlighted row in view");
        Mood::InitScales();
        EditMoodsWindow& w = open(0);
        w.ChangePanels(1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ListboxPlus* scales = w.sharedPage->ScalesListbox;
        int row = -1;
        for (int r = 0; r < scales->RowCount() && row < 0; ++r)
            if (scales->Cell(r, 1) == QLatin1String("Mystery"))
                row = r;
        ASSERT_GE(row, 0);
        // The wheel (turned toward the user: down the list) brings it into
        // view; a click on its mark highlights it.
        for (int n = 0; n < 40 && !rowInView(*scales, row); ++n)
            EditorTest::notch(scales->viewport(), 1);
        ASSERT_TRUE(rowInView(*scales, row));
        ASSERT_GT(scales->ScrollPosition(), 0) << "the scale is far down the list";
        const QRect mark = scales->visualRect(scales->listModel()->index(row, 0));
        QTest::mouseClick(scales->viewport(), Qt::LeftButton, {}, mark.center());
        ASSERT_EQ(scales->ListIndex(), row);
        if (scrolledAway) {
            for (int n = 0; n < 40 && scales->ScrollPosition() > 0; ++n)
                EditorTest::notch(scales->viewport(), -1);
            ASSERT_EQ(scales->ScrollPosition(), 0);
            ASSERT_FALSE(rowInView(*scales, row));
        }
        const int count = scales->RowCount();
        asker.questions.clear();
        QTest::mouseClick(w.sharedPage->AddScaleButtonCanvas, Qt::LeftButton);
        ASSERT_EQ(asker.questions.size(), 1u);
        EXPECT_TRUE(asker.questions[0].message.contains(QLatin1String("\"Mystery\"")))
            << asker.questions[0].message.toStdString();
        QApplication::processEvents();
        ASSERT_EQ(scales->RowCount(), count + 1);
        EXPECT_EQ(scales->Cell(row, 1), "New Scale");
        EXPECT_EQ(scales->Cell(row + 1, 1), "Mystery");
        EXPECT_EQ(scales->ListIndex(), row);
        ASSERT_TRUE(rowInView(*scales, row)) << "top row " << scales->ScrollPosition() << ", new row " << row;

        // Its notes, clicked twice slowly, typed and ended with Return.
        const QRect notes = scales->visualRect(scales->listModel()->index(row, 2));
        const QPoint onText(notes.left() + 6, notes.center().y());
        QTest::mouseClick(scales->viewport(), Qt::LeftButton, {}, onText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return scales->editCandidateRow() == row; }, 20000));
        QTest::mouseClick(scales->viewport(), Qt::LeftButton, {}, onText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return scales->ActiveCell() != nullptr; }, 20000));
        QLineEdit* editor = scales->ActiveCell();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 20000));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("c, e, g"));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return scales->ActiveCell() == nullptr && !scales->editingCell; }, 20000));
        EXPECT_EQ(Mood::ScaleName.value(row), "New Scale");
        EXPECT_EQ(scales->Cell(row, 2), "C, E, G");
        EXPECT_EQ(Mood::ScaleNotes(row, 0), 3);
        EXPECT_EQ(Mood::ScaleName.value(row + 1), "Mystery");
        EXPECT_EQ(scales->Cell(row + 1, 2), "C, D, E, G, B");
    }
}
