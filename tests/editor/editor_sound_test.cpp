/*
 * Checks that changes made on the editor's pages reach the mood table, the engine and the MIDI
 * events sent to the synth, and that undo and redo reverse them. A typical test writes cells of
 * mood 0, calls playAndOpen(), moves a control, renders some sound and compares the cell, the
 * widget and the captured events or synth state. Per-instrument cells lie side by side, so column
 * + i belongs to instrument i, which is also index i of the page's control arrays and channel i of
 * the synth. The last two tests switch the editor to mood 1 between a change and its undo, to show
 * that an undo entry stays with its own mood.
 */
#include "editor_fixture.h"

#include "controls/widgets/list_button.h"
#include "controls/widgets/text_canvas.h"
#include "engine/instruments/midi_capture.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "services/pending_saves.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/timing_mode_button.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

using EditorTest::Fixture;
using EditorTest::turnTo;

namespace {

using Capture = MidiCapture;

// Adds to the shared fixture a way to start playback with the editor open, and readers for the
// captured MIDI events. The readers scan the whole capture, so a test that needs only later events
// must filter by time or compare with an earlier reading.
class EditorSound : public Fixture {
protected:
    // Mood 0 plays with its effects still, so what the page changes is all
    // that moves; the editor is open on it.
    EditMoodsWindow& playAndOpen()
    {
        // Each effect has three neighbouring cells, one per instrument, so c + i visits all nine.
        // They are cleared before play(0), so the mood starts without modulation, bend or swell.
        for (int i = 0; i < 3; ++i)
            for (int c : { MoodColumn::ModulationDepth, MoodColumn::PitchBendAmount, MoodColumn::VolumeSwellAmount })
                Mood::Set(0, c + i) = 0;
        play(0);
        rig.capture();
        return open();
    }

    // Note-ons of channel after second `from`.
    std::vector<int> pitchesAfter(int channel, double from) const
    {
        // A note-on with velocity 0 counts as a note-off in MIDI, so data2 > 0 keeps only real
        // note starts. Event times are in milliseconds, hence the factor 1000. The result is empty
        // when nothing matches.
        std::vector<int> pitches;
        for (const auto& e : rig.events())
            if (e.status == Capture::NoteOn && e.part == channel && e.data2 > 0 && e.ms > from * 1000)
                pitches.push_back(e.data1);
        return pitches;
    }

    int lastProgram(int channel) const
    {
        // Later events overwrite earlier ones, so the last program sent wins; -1 means that none
        // was sent. MIDI numbers programs from 0 while the mood cells count from 1, so a data byte
        // of 24 is returned as 25.
        int program = -1;
        for (const auto& e : rig.events())
            if (e.status == Capture::ProgramChange && e.part == channel)
                program = e.data1 + 1;
        return program;
    }

    QTNotePlayer& synth() { return rig.player(); }
};

TEST_F(EditorSound, ChoosingAGroupChangesTheProgramAtOnceAndUndoTakesItBack)
{
    Mood::Set(0, MoodColumn::Instrument) = 1;
    EditMoodsWindow& w = playAndOpen();
    // The spies are created after the editor is open, so signals sent while it was loading do not
    // count.
    QSignalSpy rowCells(&core.moods(), &MoodStore::moodChanged);
    QSignalSpy nowPlaying(&core.moods(), &MoodStore::nowPlayingChanged);
    // Picking a group selects its first instrument. Groups hold eight instruments, so menu row 3
    // gives 3 * 8 + 1 = 25 in the cell, which is row 24 of the zero-based instrument menu and name
    // list.
    w.instrumentPage->InstGroupButton[0]->setMenuValue(3);
    rig.render(0.3);
    const QString name = Mood::InstrumentName.at(24);
    EXPECT_EQ(Mood::Set(0, MoodColumn::Instrument), 25);
    EXPECT_EQ(lastProgram(0), 25);
    EXPECT_EQ(w.instrumentPage->InstSelectButton[0]->MenuValue(), 24);
    EXPECT_EQ(w.instrumentPage->InstGroupButton[0]->MenuValue(), 3);
    EXPECT_EQ(w.instrumentPage->InstLabel[0]->Text(), "#1: " + name);
    EXPECT_EQ(w.sharedPage->SelectInstPatternButton[0]->TextLabel, "#1: " + name);
    EXPECT_TRUE(core.moods().instrumentsText(0).startsWith(name));
    EXPECT_GE(rowCells.count(), 1);
    EXPECT_GE(nowPlaying.count(), 1);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #1 : Instrument Selection");
    EXPECT_TRUE(PendingSaves::SaveMoods);

    // The undo has to send a program change of its own: restoring only the cell would leave 25 as
    // the last program captured.
    w.EditUndoAction();
    rig.render(0.6);
    EXPECT_EQ(Mood::Set(0, MoodColumn::Instrument), 1);
    EXPECT_EQ(lastProgram(0), 1);
    EXPECT_EQ(w.instrumentPage->InstSelectButton[0]->MenuValue(), 0);
    EXPECT_EQ(w.instrumentPage->InstGroupButton[0]->MenuValue(), 0);
}

TEST_F(EditorSound, TheArrowsWrapAndAMoodThatDoesNotPlayOnlyStoresThePick)
{
    Mood::Set(0, MoodColumn::Instrument + 1) = 1;
    Mood::Set(0, MoodColumn::Instrument + 2) = 121;
    Mood::Set(4, MoodColumn::Instrument) = 9;
    EditMoodsWindow& w = playAndOpen();
    // One step back from instrument 1, the first, wraps to 128, the last.
    w.instrumentPage->BackInstButtonCanvas[1]->click();
    EXPECT_EQ(Mood::Set(0, MoodColumn::Instrument + 1), 128);
    // Instrument 121 opens the last group of eight (121 to 128), so the next group is the first
    // one and the pick becomes instrument 1.
    w.instrumentPage->ForwardInstGroupButtonCanvas[2]->click();
    EXPECT_EQ(Mood::Set(0, MoodColumn::Instrument + 2), 1);
    rig.render(0.3);
    EXPECT_EQ(lastProgram(1), 128);
    EXPECT_EQ(lastProgram(2), 1);
    // The group of the instrument itself keeps it, and still is an entry.
    const int entries = int(w.uMgr()->actions().size());
    w.instrumentPage->InstGroupButton[2]->setMenuValue(0);
    EXPECT_EQ(Mood::Set(0, MoodColumn::Instrument + 2), 1);
    // The pick leaves the cell at 1, yet the action list grows by one.
    EXPECT_EQ(int(w.uMgr()->actions().size()), entries + 1);

    w.InitMoodControls(4);
    // The editor now shows mood 4 while mood 0 goes on playing. Group 5 stores 5 * 8 + 1 = 41 in
    // mood 4, and channel 0 must keep the program it had here.
    const int programBefore = lastProgram(0);
    w.instrumentPage->InstGroupButton[0]->setMenuValue(5);
    rig.render(0.6);
    EXPECT_EQ(Mood::Set(4, MoodColumn::Instrument), 41);
    EXPECT_EQ(lastProgram(0), programBefore);
}

TEST_F(EditorSound, RelVolChangesTheChannelVolumeAndUndoRestoresSoundAndKnob)
{
    Mood::Set(0, MoodColumn::RelativeVolume + 1) = 90;
    EditMoodsWindow& w = playAndOpen();
    rig.render(0.5);
    // The volume is read from the synth after some rendering, as the reference for both the
    // lowered and the restored level.
    const int loud = synth().GetChannelVolume(1);
    turnTo(w.instrumentPage->InstVolKnob[1], 30, [&] { return w.instrumentPage->InstVolKnob[1]->Value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::RelativeVolume + 1), 30);
    // Checked before any further rendering, so the knob itself must lower the volume; the check
    // after the next render shows that the running engine does not put the old level back.
    EXPECT_LT(synth().GetChannelVolume(1), loud);
    rig.render(1.0);
    EXPECT_LT(synth().GetChannelVolume(1), loud);
    // The caption is a percentage and not the cell's own number: a stored 30 reads as 60%.
    EXPECT_EQ(w.instrumentPage->InstVolKnob[1]->Caption(), "60%");
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #2 : Rel Vol Knob");

    w.EditUndoAction();
    EXPECT_EQ(Mood::Set(0, MoodColumn::RelativeVolume + 1), 90);
    EXPECT_EQ(w.instrumentPage->InstVolKnob[1]->Value(), 90);
    // No rendering comes between the undo and this check, so undo must set the channel volume
    // directly.
    EXPECT_EQ(synth().GetChannelVolume(1), loud);
}

TEST_F(EditorSound, MuteSilencesWithinATickAndUnmuteBringsTheVolumeBack)
{
    Mood::Set(0, MoodColumn::RelativeVolume + 1) = 70;
    EditMoodsWindow& w = playAndOpen();
    rig.render(0.5);
    ASSERT_GT(synth().GetChannelVolume(1), 0);
    QTest::mouseClick(w.instrumentPage->InstMuteButton[1], Qt::LeftButton, {}, QPoint(5, 5));
    // Mute is stored as the sign of the volume: 70 becomes -70. The amount survives in the cell,
    // which is how unmuting can bring back exactly 70.
    EXPECT_EQ(Mood::Set(0, MoodColumn::RelativeVolume + 1), -70);
    EXPECT_FALSE(w.instrumentPage->InstVolKnob[1]->isEnabled());
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #2 : Mute Button");
    rig.render(0.7);
    EXPECT_EQ(synth().GetChannelVolume(1), 0);

    w.EditUndoAction();
    EXPECT_EQ(Mood::Set(0, MoodColumn::RelativeVolume + 1), 70);
    EXPECT_TRUE(w.instrumentPage->InstVolKnob[1]->isEnabled());
    // The mute button's value is true while the instrument sounds, not while it is muted.
    EXPECT_TRUE(w.instrumentPage->InstMuteButton[1]->Value());
    rig.render(0.9);
    EXPECT_GT(synth().GetChannelVolume(1), 0);
}

TEST_F(EditorSound, PanAndVolumeVariationReachTheEngine)
{
    EditMoodsWindow& w = playAndOpen();
    turnTo(w.instrumentPage->InstPanKnob[2], 10, [&] { return w.instrumentPage->InstPanKnob[2]->Value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::Pan + 2), 10);
    // The pan is read from the synth without rendering first, so the knob has to send it at once.
    EXPECT_EQ(synth().GetPan(2), 10);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #3 : Pan Knob");

    turnTo(w.instrumentPage->VolVarKnob[0], 77, [&] { return w.instrumentPage->VolVarKnob[0]->Value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::VolumeVariation), 77);
    EXPECT_EQ(core.engine().notes.VolumeSigma[0], 77);
}

TEST_F(EditorSound, NoteLengthsPausesAndTimingVariationSetTheEnginesMeans)
{
    // A whole note of 40 tenths of a second, the note one whole note long.
    Mood::Set(0, MoodColumn::NoteTime) = 4000;
    // The multiplier cell holds a power of two, so 0 means x1. With the timing variation at 0 the
    // spread of the note lengths starts at 0 too, which the check near the end of this test relies
    // on.
    Mood::Set(0, MoodColumn::NoteMultiplier) = 0;
    Mood::Set(0, MoodColumn::TimingVariation) = 0;
    EditMoodsWindow& w = playAndOpen();
    ASSERT_EQ(w.instrumentPage->NoteTimeSuperSlider[0]->value(), 40);
    ASSERT_EQ(w.instrumentPage->NotePlay[0]->Caption(), "x1");
    const int sustainBefore = NoteTiming::SustainMean[0];
    // The later checks divide this value, so a mean of 0 would let them pass without proving
    // anything.
    ASSERT_GT(sustainBefore, 0);

    w.instrumentPage->NotePlay[0]->setMenuValue(6); // x1/4
    // x1/4 is two to the power of -2, so -2 is stored. The note time shrinks from 4000 ms to 4000
    // / 4 = 1000 ms, shown as 1 second, and the engine's mean falls by the same factor.
    EXPECT_EQ(Mood::Set(0, MoodColumn::NoteMultiplier), -2);
    EXPECT_EQ(Mood::Set(0, MoodColumn::NoteTime), 1000);
    EXPECT_EQ(w.instrumentPage->NotePlayText[0]->text(), "= 1 sec/note");
    EXPECT_EQ(NoteTiming::SustainMean[0], sustainBefore / 4);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #1 : Note Multiplier Selection");

    w.instrumentPage->NotePause[0]->setMenuValue(0); // x0
    EXPECT_EQ(w.instrumentPage->NotePauseText[0]->text(), "= 0 sec/rest");

    // Halving the whole note halves the note; the menus keep their rows.
    turnTo(w.instrumentPage->NoteTimeSuperSlider[0], 20,
        [&] { return w.instrumentPage->NoteTimeSuperSlider[0]->value(); });
    // The whole note is now 20 tenths, or 2000 ms, and the multiplier is still x1/4, so the note
    // lasts 2000 / 4 = 500 ms. Against the starting length that is one eighth, as the check of the
    // mean below expects.
    EXPECT_EQ(Mood::Set(0, MoodColumn::NoteTime), 500);
    EXPECT_EQ(w.instrumentPage->NotePlayText[0]->text(), "= .5 sec/note");
    EXPECT_EQ(w.instrumentPage->NotePlay[0]->MenuValue(), 6);
    EXPECT_EQ(NoteTiming::SustainMean[0], sustainBefore / 8);

    ASSERT_EQ(NoteTiming::SustainSigma[0], 0);
    turnTo(w.instrumentPage->TimeVarSuperSlider[0], 60,
        [&] { return w.instrumentPage->TimeVarSuperSlider[0]->value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::TimingVariation), 60);
    // Only the direction is checked: a variation above 0 must give the engine a spread above 0.
    EXPECT_GT(NoteTiming::SustainSigma[0], 0);

    w.instrumentPage->TimingSelectMethodButton[0]->setMenuValue(3);
    EXPECT_EQ(Mood::Set(0, MoodColumn::TimingMethod), 3);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #1 : Timing Method Selection");
}

TEST_F(EditorSound, BpmRebuildsTheWholeNoteSlidersAndUndoReturnsToSeconds)
{
    EditMoodsWindow& w = playAndOpen();
    ASSERT_FALSE(core.editing().useBPM());
    // Kept to compare with the time that is stored once the unit has gone to BPM and back.
    const double note = Mood::Set(0, MoodColumn::NoteTime);
    QTest::mouseClick(w.instrumentPage->UseBPMbutton[0], Qt::LeftButton, {}, QPoint(20, 7));
    EXPECT_TRUE(core.editing().useBPM());
    EXPECT_TRUE(w.instrumentPage->UseBPMbutton[0]->Value());
    EXPECT_FALSE(w.instrumentPage->UseBPMbutton[1]->Value());
    EXPECT_TRUE(w.instrumentPage->isBPM);
    // The unit is shared by all instruments, so pressing the first instrument page's BPM button
    // must give every whole-note slider the new range, label and tooltip.
    for (UndoableSuperSlider* s : w.instrumentPage->NoteTimeSuperSlider) {
        EXPECT_EQ(s->model().Minimum, 1);
        EXPECT_EQ(s->model().Maximum, 120);
        EXPECT_EQ(s->model().DigitSpacing, 30);
        EXPECT_EQ(s->model().Label, "Tempo (BPM / whole note)");
        EXPECT_EQ(s->model().units, " BPM");
        EXPECT_EQ(s->toolTip(), "Tempo in BPM for a single whole note");
    }
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Timing Mode BPM Button");

    w.EditUndoAction();
    EXPECT_FALSE(core.editing().useBPM());
    EXPECT_FALSE(w.instrumentPage->UseBPMbutton[0]->Value());
    EXPECT_TRUE(w.instrumentPage->UseBPMbutton[1]->Value());
    EXPECT_EQ(w.instrumentPage->NoteTimeSuperSlider[0]->model().Label, "Time (sec / whole note)");
    EXPECT_EQ(w.instrumentPage->NoteTimeSuperSlider[0]->model().Maximum, 100);
    // The way through BPM and back may shift the note time a little, so a difference of up to a
    // tenth is accepted.
    EXPECT_NEAR(Mood::Set(0, MoodColumn::NoteTime), note, note * 0.1);

    w.EditRedoAction();
    EXPECT_TRUE(core.editing().useBPM());
    // Pressing the button that is on keeps the unit.
    QTest::mouseClick(w.instrumentPage->UseBPMbutton[0], Qt::LeftButton, {}, QPoint(20, 7));
    EXPECT_TRUE(core.editing().useBPM());
    // The press on the lit button made an entry of its own, and this undo takes back that one.
    // Without it, undo would reach the redone switch and return to seconds.
    w.EditUndoAction();
    EXPECT_TRUE(core.editing().useBPM());
}

TEST_F(EditorSound, TheMovedMaxNotesSliderGivesBackTheExcess)
{
    struct Case {
        int counts[3];
        int moved;
        int target;
        int stored;
    };
    // The three counts may add up to 16 at most, and only the moved slider gives way. 6 + 5 + 5 is
    // already 16, so raising the first to 8 ends at 6. With 6, 5 and 4 one note is free, so the
    // third stops at 5. Lowering 4 to 3 needs no correction.
    const Case cases[] = {
        { { 6, 5, 5 }, 0, 8, 6 },
        { { 6, 5, 4 }, 2, 8, 5 },
        { { 4, 4, 4 }, 1, 3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "instrument " << c.moved << " to " << c.target);
        for (int i = 0; i < 3; ++i)
            Mood::Set(4, MoodColumn::MaxNotes + i) = c.counts[i];
        EditMoodsWindow& w = open(4);
        UndoableSuperSlider* s = w.instrumentPage->MaxNotesSuperSlider[size_t(c.moved)];
        turnTo(s, c.target, [&] { return s->value(); });
        EXPECT_EQ(s->value(), c.stored);
        EXPECT_EQ(Mood::Set(4, MoodColumn::MaxNotes + c.moved), c.stored);
        for (int i = 0; i < 3; ++i) {
            // The other two instruments must keep their counts: the excess is never taken from
            // them.
            if (i != c.moved) {
                EXPECT_EQ(Mood::Set(4, MoodColumn::MaxNotes + i), c.counts[i]);
            }
        }
        w.close();
    }
}

TEST_F(EditorSound, RaisingMaxNotesOnThePlayingMoodStartsTheAddedSlots)
{
    for (int i = 0; i < 3; ++i)
        Mood::Set(0, MoodColumn::MaxNotes + i) = 4;
    EditMoodsWindow& w = playAndOpen();
    rig.render(0.5);
    // Three instruments with four notes each give 12 slots; raising the second to 6 makes 4 + 6 +
    // 4 = 14.
    ASSERT_EQ(core.engine().notes.allNotes, 12);
    turnTo(w.instrumentPage->MaxNotesSuperSlider[1], 6,
        [&] { return w.instrumentPage->MaxNotesSuperSlider[1]->value(); });
    EXPECT_EQ(core.engine().notes.allNotes, 14);
    EXPECT_EQ(core.engine().notes.MaxNotes[1], 6);
    // Slots count from 0, so 13 is the last of the 14 and exists only after the increase.
    EXPECT_TRUE(synth().NotesUsed[13]);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument #2 : Number of Notes (max) Slider");
    w.EditUndoAction();
    EXPECT_EQ(Mood::Set(0, MoodColumn::MaxNotes + 1), 4);
    EXPECT_EQ(core.engine().notes.allNotes, 12);
}

TEST_F(EditorSound, OctaveAndRangeMoveTheNotesPlayed)
{
    EditMoodsWindow& w = playAndOpen();
    turnTo(w.instrumentPage->OctaveRangeSuperSlider[0], 1,
        [&] { return w.instrumentPage->OctaveRangeSuperSlider[0]->value(); });
    turnTo(w.instrumentPage->OctaveSuperSlider[0], 7,
        [&] { return w.instrumentPage->OctaveSuperSlider[0]->value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::BaseOctave), 7);
    EXPECT_EQ(Mood::Set(0, MoodColumn::OctaveRange), 1);
    rig.render(20);
    // The first half second is left out, so notes started with the earlier octave settings cannot
    // disturb the lowest pitch.
    const auto high = pitchesAfter(0, 0.5);
    // min_element on an empty list returns its end, which must not be dereferenced, so the test
    // stops here if no note was captured.
    ASSERT_FALSE(high.empty());
    EXPECT_GE(*std::min_element(high.begin(), high.end()), 84);

    turnTo(w.instrumentPage->OctaveSuperSlider[0], 1,
        [&] { return w.instrumentPage->OctaveSuperSlider[0]->value(); });
    rig.render(40);
    // The capture still holds the high notes of the first part, so only events after 20.5 seconds
    // are considered, half a second beyond that part.
    const auto low = pitchesAfter(0, 20.5);
    ASSERT_FALSE(low.empty());
    EXPECT_LE(*std::max_element(low.begin(), low.end()), 35);
}

TEST_F(EditorSound, ModulationPitchBendAndSwellMoveOnTheEffectsTick)
{
    EditMoodsWindow& w = playAndOpen();
    // Each effect is tried on an instrument of its own: modulation on the first, pitch bend on the
    // second, swell on the third. playAndOpen() set all the amounts to 0, so any movement measured
    // below comes from these sliders.
    turnTo(w.instrumentPage->ModDepthSuperSlider[0], 100,
        [&] { return w.instrumentPage->ModDepthSuperSlider[0]->value(); });
    turnTo(w.instrumentPage->ModPeriodSuperSlider[0], 2,
        [&] { return w.instrumentPage->ModPeriodSuperSlider[0]->value(); });
    turnTo(w.instrumentPage->PitchBendAmountSuperSlider[1], 12,
        [&] { return w.instrumentPage->PitchBendAmountSuperSlider[1]->value(); });
    turnTo(w.instrumentPage->PitchBendPeriodSuperSlider[1], 2,
        [&] { return w.instrumentPage->PitchBendPeriodSuperSlider[1]->value(); });
    turnTo(w.instrumentPage->VolSwellAmountSuperSlider[2], 100,
        [&] { return w.instrumentPage->VolSwellAmountSuperSlider[2]->value(); });
    turnTo(w.instrumentPage->VolSwellPeriodSuperSlider[2], 2,
        [&] { return w.instrumentPage->VolSwellPeriodSuperSlider[2]->value(); });
    EXPECT_EQ(Mood::Set(0, MoodColumn::ModulationDepth), 100);
    EXPECT_EQ(Mood::Set(0, MoodColumn::PitchBendAmount + 1), 12);
    EXPECT_EQ(Mood::Set(0, MoodColumn::VolumeSwellPeriod + 2), 2);
    int modulation = 0;
    int bend = 0;
    // Starts far above any channel volume, so the first sample replaces it.
    int quietest = 1 << 30;
    int loudest = 0;
    // The effects rise and fall over their period, so one reading could fall on a moment at rest.
    // Sampling every 0.2 seconds and keeping the extremes finds the movement wherever it occurs.
    for (double t = 0.2; t <= 3; t += 0.2) {
        rig.render(t);
        modulation = std::max(modulation, synth().GetModulation(0));
        // A bend can go below or above the centre, so its size is compared without the sign.
        bend = std::max(bend, std::abs(synth().GetPitchBend(1, 12)));
        quietest = std::min(quietest, synth().GetChannelVolume(2));
        loudest = std::max(loudest, synth().GetChannelVolume(2));
    }
    EXPECT_GT(modulation, 0);
    EXPECT_GT(bend, 0);
    // A swell amount of 100 has to be a clear change of volume: the quietest sample must lie under
    // half of the loudest.
    EXPECT_LT(quietest, loudest / 2);

    // A period of 0 holds the effect still.
    turnTo(w.instrumentPage->ModPeriodSuperSlider[0], 0,
        [&] { return w.instrumentPage->ModPeriodSuperSlider[0]->value(); });
    // Modulation was seen above 0 before, so a tick has to run with the new period before the
    // reading returns to 0.
    rig.render(3.4);
    EXPECT_EQ(synth().GetModulation(0), 0);
}

} // namespace

namespace {

// Undo takes a change back in the mood it was made in, even when the editor
// has followed the highlight to another mood since; redo makes it again.
TEST_F(EditorSound, UndoAfterFollowingAnotherMoodChangesTheMoodTheChangeWasMadeIn)
{
    // The two moods hold different values in both cells, so an undo that wrote to the wrong mood
    // would be noticed.
    Mood::Set(0, MoodColumn::RelativeVolume + 1) = 90;
    Mood::Set(1, MoodColumn::RelativeVolume + 1) = 50;
    Mood::Set(0, MoodColumn::KeyChangeAmount) = 2;
    Mood::Set(1, MoodColumn::KeyChangeAmount) = 4;
    EditMoodsWindow& w = playAndOpen();
    turnTo(w.instrumentPage->InstVolKnob[1], 30, [&] { return w.instrumentPage->InstVolKnob[1]->Value(); });
    turnTo(w.sharedPage->KeyChangeAmountSuperSlider, 5,
        [&] { return w.sharedPage->KeyChangeAmountSuperSlider->value(); });
    // The editor moves to mood 1 with both entries still in the undo list, which the menu text
    // below confirms.
    w.InitMoodControls(1);

    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Key Change Amount Slider");
    // The newest entry goes first: this undo takes back the key change step, the next one the
    // volume knob.
    ASSERT_TRUE(w.EditUndoAction());
    ASSERT_TRUE(w.EditUndoAction());
    EXPECT_EQ(Mood::Set(0, MoodColumn::RelativeVolume + 1), 90);
    EXPECT_EQ(Mood::Set(0, MoodColumn::KeyChangeAmount), 2);
    EXPECT_EQ(Mood::Set(1, MoodColumn::RelativeVolume + 1), 50);
    EXPECT_EQ(Mood::Set(1, MoodColumn::KeyChangeAmount), 4);
    EXPECT_EQ(w.instrumentPage->InstVolKnob[1]->Value(), 50) << "the shown mood's knob is left alone";

    // Redo runs in the opposite order, so after two undos the volume knob, the older change, comes
    // first.
    EXPECT_EQ(w.uMgr()->redoMenuText(), "Redo Instrument #2 : Rel Vol Knob");
    ASSERT_TRUE(w.EditRedoAction());
    EXPECT_EQ(Mood::Set(0, MoodColumn::RelativeVolume + 1), 30);
    EXPECT_EQ(Mood::Set(1, MoodColumn::RelativeVolume + 1), 50);
}

} // namespace

namespace {

using Row = std::vector<double>;

// Copies every cell of one mood, so a comparison of two copies finds a change in any column, not
// just in the one a control is meant to write.
Row rowOf(int mood)
{
    Row row;
    for (int c = 0; c < kMoodColumns; ++c)
        row.push_back(Mood::Set(mood, c));
    return row;
}

// Each kind of control whose change writes cells of the edited mood: its
// undo and redo reach the mood the change was made in, after the editor
// followed the highlight to another mood, and leave the shown mood alone.
TEST_F(EditorSound, EveryKindOfControlUndoesInTheMoodItChanged)
{
    // Pairs a change with the text it must leave in the Edit menu, without the leading Undo or
    // Redo, so both menu texts can be checked from one string.
    struct Case {
        const char* entry; // the Edit menu's text for the change
        std::function<void(EditMoodsWindow&)> change;
    };
    const Case cases[] = {
        { "Instrument #1 : Instrument Selection",
            [](EditMoodsWindow& w) { w.instrumentPage->InstSelectButton[0]->setMenuValue(40); } },
        { "Instrument #2 : Mute Button",
            [](EditMoodsWindow& w) { w.instrumentPage->InstMuteButton[1]->click(); } },
        { "Instrument #1 : Note Multiplier Selection",
            [](EditMoodsWindow& w) { w.instrumentPage->NotePlay[0]->setMenuValue(6); } },
        { "Instrument #3 : Note Rest Multiplier Selection",
            [](EditMoodsWindow& w) { w.instrumentPage->NotePause[2]->setMenuValue(0); } },
        { "Instrument #1 : Timing Method Selection",
            [](EditMoodsWindow& w) { w.instrumentPage->TimingSelectMethodButton[0]->setMenuValue(3); } },
        { "Instrument #2 : Note Method Selection",
            [](EditMoodsWindow& w) { w.instrumentPage->NoteSelectMethodButton[1]->setMenuValue(2); } },
        { "Instrument #1 : Note Pattern Selection",
            [](EditMoodsWindow& w) { w.instrumentPage->notePatternSelectButton[0]->setMenuValue(2); } },
        { "Instrument #1 : Time (sec / whole note) Slider",
            [](EditMoodsWindow& w) {
                turnTo(w.instrumentPage->NoteTimeSuperSlider[0], 35,
                    [&] { return w.instrumentPage->NoteTimeSuperSlider[0]->value(); });
            } },
        { "Instrument #2 : Number of Notes (max) Slider",
            [](EditMoodsWindow& w) {
                // Mood 0 starts with two notes per instrument, so 2 + 12 + 2 = 16 just fits the
                // limit and the slider can reach 12.
                turnTo(w.instrumentPage->MaxNotesSuperSlider[1], 12,
                    [&] { return w.instrumentPage->MaxNotesSuperSlider[1]->value(); });
            } },
        { "Instrument Motion Enable Button",
            [](EditMoodsWindow& w) { w.sharedPage->MoodsSweepButton->click(); } },
        { "Select Inst Pattern Button",
            [](EditMoodsWindow& w) {
                // The button assigns the pattern selected in the list, so a row has to be selected
                // before the click.
                w.sharedPage->NotePatternListbox->setListIndex(3);
                w.sharedPage->SelectInstPatternButton[0]->click();
            } },
        { "Note Pattern Checkbox",
            [](EditMoodsWindow& w) {
                // The cast is not checked at run time, so the page must really have created this
                // list as an UndoableListboxPlus.
                static_cast<UndoableListboxPlus*>(w.sharedPage->NotePatternListbox)->userToggleCheck(2, 1);
            } },
        { "Scales KeyPress",
            [](EditMoodsWindow& w) {
                // Moving to row 5 only selects it; the Return key makes it the mood's scale and
                // creates the entry.
                w.sharedPage->ScalesListbox->setListIndex(5);
                QTest::keyClick(w.sharedPage->ScalesListbox, Qt::Key_Return);
            } },
        { "Soundfile Motion Enable Button",
            [](EditMoodsWindow& w) { w.soundfilePage->SoundfileSweepButton->click(); } },
        { "Soundfile Motion Period Slider",
            [](EditMoodsWindow& w) {
                turnTo(w.soundfilePage->SoundfileSweepTimeSuperSlider, 30,
                    [&] { return w.soundfilePage->SoundfileSweepTimeSuperSlider->value(); });
            } },
    };
    // Two moods that differ in every cell the controls change.
    for (int i = 0; i < 3; ++i) {
        Mood::Set(0, MoodColumn::Instrument + i) = 1 + i;
        Mood::Set(1, MoodColumn::Instrument + i) = 20 + i;
        Mood::Set(0, MoodColumn::RelativeVolume + i) = 80;
        Mood::Set(1, MoodColumn::RelativeVolume + i) = 40;
        Mood::Set(0, MoodColumn::MaxNotes + i) = 2;
        Mood::Set(1, MoodColumn::MaxNotes + i) = 3;
        Mood::Set(0, MoodColumn::NoteMethod + i) = 0;
        Mood::Set(1, MoodColumn::NoteMethod + i) = 1;
        Mood::Set(0, MoodColumn::NotePattern + i) = 0;
        Mood::Set(1, MoodColumn::NotePattern + i) = 1;
        Mood::Set(0, MoodColumn::TimingMethod + i) = 0;
        Mood::Set(1, MoodColumn::TimingMethod + i) = 1;
    }
    Mood::Set(0, MoodColumn::InstrumentMotionEnable) = 0;
    Mood::Set(1, MoodColumn::InstrumentMotionEnable) = 1;
    Mood::Set(0, MoodColumn::Scale) = 0;
    Mood::Set(1, MoodColumn::Scale) = 1;
    Mood::Set(0, MoodColumn::SoundfileMotionEnable) = 0;
    Mood::Set(1, MoodColumn::SoundfileMotionEnable) = 1;
    Mood::Set(0, MoodColumn::SoundfileMotionPeriod) = 10;
    Mood::Set(1, MoodColumn::SoundfileMotionPeriod) = 20;
    EditMoodsWindow& w = playAndOpen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The previous pass left the editor on mood 1, so it goes back to mood 0 before the change
        // is made.
        w.InitMoodControls(0);
        // Taken anew in each pass, because the redo at the end leaves the change in place and mood
        // 0 gathers the changes of all earlier cases. It comes after the controls are loaded, as
        // loading may itself correct cells.
        const Row before = rowOf(0);
        c.change(w);
        const Row after = rowOf(0);
        // A change that wrote nothing would make the undo and redo comparisons below pass without
        // meaning, so such a case stops the test.
        ASSERT_NE(before, after);
        EXPECT_EQ(w.uMgr()->undoMenuText().toStdString(), std::string("Undo ") + c.entry);
        w.InitMoodControls(1);
        // Taken after the switch to mood 1, so a correction made while loading its controls is not
        // mistaken for an effect of undo.
        const Row shown = rowOf(1);

        ASSERT_TRUE(w.EditUndoAction());
        EXPECT_EQ(rowOf(0), before);
        EXPECT_EQ(rowOf(1), shown);
        EXPECT_EQ(w.uMgr()->redoMenuText().toStdString(), std::string("Redo ") + c.entry);
        ASSERT_TRUE(w.EditRedoAction());
        EXPECT_EQ(rowOf(0), after);
        EXPECT_EQ(rowOf(1), shown);
    }
}

} // namespace
