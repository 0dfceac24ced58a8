/*
 * Drives the editor's shared page through its own controls and checks the effect in the mood
 * table, the sound engine's state and the page's widgets. The tests write cells through Mood::Set
 * before opening the editor, so its controls start from known values; then they move a control and
 * read the cell back. Tests that check the engine also call play(0), because mood 0 has to be the
 * playing one for the change to reach it. Undo is checked by the menu text it offers, and for the
 * motion button also by running it.
 */
#include "editor_fixture.h"

#include "controls/drawn/divider_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_sound_notes.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using EditorTest::Fixture;
using EditorTest::turnTo;

namespace {

using SharedPage = Fixture;

TEST_F(SharedPage, TheKeyOfThePlayingMoodShowsOnTheNowPlayingLine)
{
    // The key starts at 0 and the offset at 0, so the key named on the line comes from the slider
    // alone. Keys count semitones from C: C is 0, C# is 1, so the 2 set below reads as D.
    Mood::Set(0, MoodColumn::MusicalKey) = 0;
    play(0);
    Mood::ScaleKeyOffset = 0;
    EditMoodsWindow& w = open();
    w.ChangePanels(1);
    turnTo(w.sharedPage->KeySuperSlider, 2, [&] { return w.sharedPage->KeySuperSlider->value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::MusicalKey), 2);
    EXPECT_TRUE(core.moods().nowPlayingLine1({})[0].contains(QStringLiteral("(key of D)")));
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Musical Key (base) Slider");

    // A step of 0 ends the random changes and goes back to the base key.
    Mood::ScaleKeyOffset = 5;
    Mood::Set(0, MoodColumn::KeyChangeAmount) = 3;
    // The cell above was written behind the editor's back, so the controls are loaded again before
    // the slider is turned; otherwise it would start from the old step.
    w.ResetControls();
    w.InitMoodControls(0);
    turnTo(w.sharedPage->KeyChangeAmountSuperSlider, 0,
        [&] { return w.sharedPage->KeyChangeAmountSuperSlider->value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::KeyChangeAmount), 0);
    EXPECT_FALSE(SoundSwitches::RandomKeyChange);
    EXPECT_EQ(Mood::ScaleKeyOffset, 0);
    turnTo(w.sharedPage->KeyChangeAmountSuperSlider, 3,
        [&] { return w.sharedPage->KeyChangeAmountSuperSlider->value(); });
    EXPECT_TRUE(SoundSwitches::RandomKeyChange);
    EXPECT_EQ(Mood::ScaleKeySigma, 3);
}

TEST_F(SharedPage, TheMotionLampSwitchesTheSweepAndDimsItsSliders)
{
    Mood::Set(0, MoodColumn::InstrumentMotionEnable) = 2; // only 1 is on
    play(0);
    EditMoodsWindow& w = open();
    EXPECT_FALSE(w.sharedPage->MoodsSweepButton->Value());
    // Opening the editor rewrites the stored 2 as 0, so the cell agrees with the unlit button.
    EXPECT_EQ(Mood::Set(0, MoodColumn::InstrumentMotionEnable), 0);
    EXPECT_FALSE(w.sharedPage->MoodSweepModeSuperSlider->isEnabled());
    EXPECT_FALSE(w.sharedPage->InstMotionLabel[0]->isEnabled());
    EXPECT_FALSE(core.engine().sweeps.MoveMoodSounds);

    w.ChangePanels(1);
    QTest::mouseClick(w.sharedPage->MoodsSweepButton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Mood::Set(0, MoodColumn::InstrumentMotionEnable), 1);
    EXPECT_TRUE(w.sharedPage->MoodSweepTimeSuperSlider->isEnabled());
    EXPECT_TRUE(w.sharedPage->InstMotionTimeLabel[2]->isEnabled());
    EXPECT_TRUE(core.engine().sweeps.MoveMoodSounds);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument Motion Enable Button");
    turnTo(w.sharedPage->MoodSweepTimeSuperSlider, 30,
        [&] { return w.sharedPage->MoodSweepTimeSuperSlider->value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::InstrumentMotionPeriod), 30);
    // Two changes were made, so two undos are needed: the first takes back the period, the second
    // the enable button.
    w.EditUndoAction();
    w.EditUndoAction();
    EXPECT_EQ(Mood::Set(0, MoodColumn::InstrumentMotionEnable), 0);
    EXPECT_FALSE(core.engine().sweeps.MoveMoodSounds);
}

TEST_F(SharedPage, ADoubleClickedScaleBecomesTheMoodsScale)
{
    Mood::Set(3, MoodColumn::Scale) = 1;
    EditMoodsWindow& w = open(3);
    w.ChangePanels(1);
    const QString arrow = QStringLiteral(" ") + QChar(0x2794);
    ASSERT_GT(w.sharedPage->ScalesListbox->RowCount(), 4);
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(1, 0), arrow);
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(1, 1), Mood::ScaleName.at(1));
    w.sharedPage->ScalesListbox->setListIndex(4);
    // Selecting row 4 does not itself choose the scale; this call, given the selected row, stores
    // it and moves the arrow from row 1 to row 4.
    w.sharedPage->UpdateScalesListbox(w.sharedPage->ScalesListbox->ListIndex());
    EXPECT_EQ(Mood::Set(3, MoodColumn::Scale), 4);
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(4, 0), arrow);
    EXPECT_EQ(w.sharedPage->ScalesListbox->Cell(1, 0), " ");
}

TEST_F(SharedPage, TheDividerKeepsTheScalesListWithinItsLimits)
{
    struct Case {
        int stored;
        int height;
    };
    // Heights from 70 to 355 are allowed. 200 is kept, 9999 comes down to 355 and 10 goes up to
    // 70; the corrected height is also written back to the setting. With 355 the divider sits at
    // 50 + 355 = 405 and the buttons at 407.
    const Case cases[] = { { 200, 200 }, { 9999, 355 }, { 10, 70 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EditorWindowSettings::ScalesHeight = c.stored;
        EditMoodsWindow& w = open();
        EXPECT_EQ(w.sharedPage->ScalesListbox->height(), c.height);
        EXPECT_EQ(EditorWindowSettings::ScalesHeight, c.height);
        EXPECT_EQ(w.sharedPage->ScalesPatternsDivider->y(), 50 + c.height);
        EXPECT_EQ(w.sharedPage->AddScaleButtonCanvas->y(), w.sharedPage->ScalesPatternsDivider->y() + 2);
        EXPECT_EQ(w.sharedPage->KeyboardButton->y(), w.sharedPage->AddScaleButtonCanvas->y());
        EXPECT_EQ(w.sharedPage->NotePatternListbox->y(),
            w.sharedPage->ScalesPatternsDivider->y() + w.sharedPage->ScalesPatternsDivider->height());
        // Each pass closes its window, so the next open() lays the page out from the height stored
        // in that pass.
        w.close();
    }
}

TEST_F(SharedPage, TheLabelsUnderTheSlidersAreNeverCut)
{
    EditMoodsWindow& w = open();
    // Each label keeps its designed place and size, also where it reaches
    // below its slider, and is not clipped by it.
    const std::pair<QWidget*, QRect> cases[] = {
        { w.sharedPage->KeysLabel, { 10, 26, 150, 10 } },
        { w.sharedPage->RandomKeyStepLabel, { 165, 34, 90, 12 } },
        { w.sharedPage->InstMotionTimeLabel[0], { 286, 32, 35, 15 } },
        { w.sharedPage->InstMotionLabel[1], { 425, 23, 30, 22 } },
    };
    for (const auto& [label, place] : cases) {
        // A child widget is clipped to its parent's area, so each label has to belong to the page
        // and not to the slider it describes.
        EXPECT_EQ(label->parentWidget(), w.PagePanel1->widget(1));
        EXPECT_EQ(label->geometry(), place);
    }
    EXPECT_EQ(w.sharedPage->KeysLabel->text(), "C  C# D D# E   F  F# G G# A A#  B");
    EXPECT_EQ(w.sharedPage->InstMotionLabel[0]->text(), "back-\n& forth");
}

} // namespace
