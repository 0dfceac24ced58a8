/*
 * Checks how the piano keeps track of sounding notes. Each press records a note under its source,
 * a key code or -1 for the mouse, and the matching release ends that note unless sustain holds it.
 * PianoNotes reports through three callbacks, which the fixture records in order: notes sent, keys
 * shown pressed or released, and notes offered.
 */
#include "visual/piano_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using NoteEvent = std::pair<int, int>; // note, velocity

class PianoNotesTest : public ::testing::Test {
protected:
    // The callbacks write to vectors declared below, which exist only after notes is built, so
    // they may run only once the fixture is complete.
    PianoNotes notes { { [this](int n, int v) { sent.emplace_back(n, v); },
        [this](int k, bool on) { shown.emplace_back(k, on); }, [this](int n) { offered.push_back(n); } } };
    std::vector<NoteEvent> sent;
    std::vector<std::pair<int, bool>> shown;
    std::vector<int> offered;

    int noteOffs(int note) const
    {
        // A note-off is sent as the note with velocity 0.
        return int(std::count(sent.begin(), sent.end(), NoteEvent { note, 0 }));
    }
};

TEST_F(PianoNotesTest, AMouseKeyPlaysUntilReleased)
{
    notes.setVelocity(90);
    notes.press(0, -1, 5, false, 0);
    notes.press(1, -1, 5, false, 0);
    EXPECT_TRUE(notes.keyShownPressed(1));
    notes.releaseMouse(0);
    notes.releaseMouse(1);
    const std::vector<NoteEvent> expected { { 60, 90 }, { 61, 90 }, { 60, 0 }, { 61, 0 } };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(offered, (std::vector<int> { 60, 61 }));
    EXPECT_TRUE(notes.activeNotes().isEmpty());
    EXPECT_TRUE(notes.playingNotes().isEmpty());
    EXPECT_FALSE(notes.keyShownPressed(1));
}

TEST_F(PianoNotesTest, ReleasingTheMouseAfterTheOctaveChangedStillEndsItsNote)
{
    notes.press(0, -1, 5, false, 0);
    notes.press(12, 8, 6, true, 3); // Shift+"c" at another octave and key meanwhile
    // The release passes only the key index, so the note must be the one remembered from the
    // press; working it out again from the current octave would leave 60 sounding.
    notes.releaseMouse(0);
    EXPECT_EQ(noteOffs(60), 1);
    EXPECT_FALSE(notes.keyShownPressed(0));
    EXPECT_EQ(notes.activeNotes(), QList<int> { 99 });
}

TEST_F(PianoNotesTest, SustainKeepsReleasedNotesUntilSwitchedOff)
{
    notes.setSustain(true);
    notes.press(12, 8, 5, false, 0);
    notes.press(16, 11, 5, false, 0);
    notes.releaseCode(8);
    notes.releaseCode(11);
    // The key is drawn released at once although its note still sounds.
    EXPECT_FALSE(notes.keyShownPressed(12));
    EXPECT_EQ(notes.playingNotes(), (QList<int> { 72, 76 }));
    EXPECT_EQ(noteOffs(72), 0);
    notes.setSustain(false);
    EXPECT_EQ(noteOffs(72), 1);
    EXPECT_EQ(noteOffs(76), 1);
    EXPECT_TRUE(notes.playingNotes().isEmpty());
}

TEST_F(PianoNotesTest, StopAllEndsHeldAndSustainedNotesOnceEachAndKeepsSustain)
{
    notes.setSustain(true);
    notes.press(12, 8, 5, false, 0);
    notes.releaseCode(8);
    notes.press(0, -1, 5, false, 0);
    notes.press(25, 39, 5, false, 0);
    // At this point 72 sounds only through sustain, 60 is held by the mouse and 85 by a key code,
    // so each way of holding a note is covered.
    notes.stopAll();
    for (int note : { 72, 60, 85 })
        EXPECT_EQ(noteOffs(note), 1) << note;
    EXPECT_TRUE(notes.sustain());
    EXPECT_TRUE(notes.activeNotes().isEmpty());
    EXPECT_TRUE(notes.playingNotes().isEmpty());
    EXPECT_FALSE(notes.anyCodeHeld());
    for (int k : { 0, 12, 25 })
        EXPECT_FALSE(notes.keyShownPressed(k));
}

TEST_F(PianoNotesTest, ANoteAlreadyHeldIsStruckAgainButHeldAndOfferedOnce)
{
    notes.press(12, 8, 5, false, 0); // 72
    // 24 + 12 * 4 = 72, the same note as 12 + 12 * 5.
    notes.press(24, 44, 4, false, 0); // 72 again, from "/" an octave lower
    EXPECT_EQ(sent, (std::vector<NoteEvent> { { 72, 64 }, { 72, 64 } }));
    EXPECT_EQ(offered, std::vector<int> { 72 });
    EXPECT_EQ(notes.activeNotes(), QList<int> { 72 });
    notes.releaseMouse(24); // held by no entry of its own: only shown released
    EXPECT_FALSE(notes.keyShownPressed(24));
    EXPECT_EQ(noteOffs(72), 0);
    // The single entry belongs to the first press, so releasing its code 8 ends the note, with one
    // note-off for two strikes.
    notes.releaseCode(8);
    EXPECT_EQ(noteOffs(72), 1);
}

TEST_F(PianoNotesTest, LosingTheFocusReleasesTheComputerKeysOnly)
{
    notes.press(12, 8, 5, false, 0);
    notes.press(3, -1, 5, false, 0);
    notes.releaseAllCodes();
    // 63 was pressed with code -1, so it belongs to the mouse and stays held.
    EXPECT_EQ(notes.activeNotes(), QList<int> { 63 });
    EXPECT_FALSE(notes.anyCodeHeld());
}

TEST_F(PianoNotesTest, VelocityStaysInRange)
{
    // Values outside 0 to 128 are clamped to the nearer end, and both ends are allowed.
    for (auto [in, out] : { std::pair { -5, 0 }, { 0, 0 }, { 64, 64 }, { 128, 128 }, { 400, 128 } }) {
        notes.setVelocity(in);
        EXPECT_EQ(notes.velocity(), out) << in;
    }
}

} // namespace
