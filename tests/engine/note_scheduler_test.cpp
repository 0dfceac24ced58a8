/*
 * Checks how a mood's settings become notes, first as numbers and then as sound. The first tests
 * write a mood's columns, call one scheduler function and compare the slot owners, timings or
 * velocities it produces. The later ones play a mood on a complete rig and examine the captured
 * note events, the rendered samples and the calls made to the host. Capturing is turned on before
 * a mood is played, so that its first notes are included.
 */
#include "engine/instruments/note_scheduler.h"

#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/sound_switches.h"
#include "engine/timing/carbon_timer.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

using EngineTest::Rig;

namespace {

class NoteSchedulerTest : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    void SetUp() override { EngineTest::resetState(reported); }
    void TearDown() override
    {
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    // Each setting takes three neighbouring columns, one for each instrument, so `base + i` is the
    // column of instrument i.
    static void setColumns(int m, int base, std::array<double, 3> values)
    {
        for (int i = 0; i < 3; ++i)
            Mood::Set(m, base + i) = values[static_cast<size_t>(i)];
    }

    QStringList reported;
};

// Looks only at the status and not at the velocity, so a note on with velocity 0 would still count
// as a start.
bool isNoteOn(const MidiCapture::ChannelEvent& e)
{
    return e.status == MidiCapture::NoteOn;
}
bool isNoteOff(const MidiCapture::ChannelEvent& e)
{
    return e.status == MidiCapture::NoteOff;
}

} // namespace

TEST_F(NoteSchedulerTest, SlotsAreDealtToTheInstrumentsInOrderByTheirMaximumNotes)
{
    constexpr int X = MoodSound::kNoInstrument;
    // The 16 slots go to instrument 0 first, then 1, then 2, until none are left. In the last case
    // 2.5 is rounded up to three slots, -3 gives none and 1 gives one; the other slots stay
    // without an owner.
    const struct {
        std::array<double, 3> maxNotes;
        std::array<int, 16> owners;
    } cases[] = {
        { { 10, 10, 10 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1 } },
        { { 1, 1, 1 }, { 0, 1, 2, X, X, X, X, X, X, X, X, X, X, X, X, X } },
        { { 0, 2, 20 }, { 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 } },
        { { 2.5, -3, 1 }, { 0, 0, 0, 2, X, X, X, X, X, X, X, X, X, X, X, X } },
    };
    for (const auto& c : cases) {
        setColumns(4, MaxNotes, c.maxNotes);
        mood.scheduler.SetInstValues(4);
        EXPECT_EQ(mood.notes.theInst, c.owners)
            << c.maxNotes[0] << "," << c.maxNotes[1] << "," << c.maxNotes[2];
    }
}

TEST_F(NoteSchedulerTest, TimingFollowsTheTempoAndTheTimeVariation)
{
    // Tempo 5 keeps the times, 0 doubles them and 10 halves them. Sigma is the mean times the
    // variation divided by 300: a pause of 1500 with variation 30 gives 150, and with the limit of
    // 100 it gives 500.
    const struct {
        double tempo, pause, note, variation, maxNotes;
        int pauseMean, pauseSigma, sustainMean, sustainSigma, expectedMaxNotes;
    } cases[] = {
        { 10, 3000, 800, 30, 3, 1500, 150, 400, 40, 3 }, { 5, 3000, 800, 30, 2.5, 3000, 300, 800, 80, 3 },
        { 0, 3000, 800, 0, 0, 6000, 0, 1600, 0, 1 },
        { 14, 3000, 800, 250, 40, 1500, 500, 400, 133, 16 }, // limited to 10, 100 and 16
    };
    for (const auto& c : cases) {
        Mood::Set(2, Tempo) = c.tempo;
        setColumns(2, PauseTime, { c.pause, c.pause, c.pause });
        setColumns(2, NoteTime, { c.note, c.note, c.note });
        setColumns(2, TimingVariation, { c.variation, 0, 0 });
        setColumns(2, MaxNotes, { c.maxNotes, 1, 1 });
        mood.scheduler.UpdatePauseSustain(2);
        EXPECT_EQ(NoteTiming::PauseMean[0], c.pauseMean) << "tempo " << c.tempo;
        EXPECT_EQ(NoteTiming::PauseSigma[0], c.pauseSigma) << "tempo " << c.tempo;
        EXPECT_EQ(NoteTiming::SustainMean[0], c.sustainMean) << "tempo " << c.tempo;
        EXPECT_EQ(NoteTiming::SustainSigma[0], c.sustainSigma) << "tempo " << c.tempo;
        // Only the first instrument was given a variation, so the second one's sigma shows that
        // the columns are not mixed up.
        EXPECT_EQ(NoteTiming::PauseSigma[1], 0);
        EXPECT_EQ(mood.notes.MaxNotes[0], c.expectedMaxNotes) << "tempo " << c.tempo;
    }
}

TEST_F(NoteSchedulerTest, VelocitiesWithoutVariationAreAlways64)
{
    bool varied = false;
    for (int k = 0; k < 200; ++k) {
        EXPECT_EQ(MoodSound::NoteVelocity(0), 64);
        const int v = MoodSound::NoteVelocity(100);
        // Velocities must fit the MIDI range of 0 to 127, however far the variation spreads them.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 127);
        varied = varied || v != 64;
    }
    EXPECT_TRUE(varied);
}

TEST(NoteSchedulerRender, ABuiltInMoodPlaysAudiblyWithinEachInstrumentsPolyphony)
{
    Rig rig;
    rig.capture();
    rig.play(0);
    rig.render(30);
    EXPECT_TRUE(rig.reported.isEmpty()) << rig.reported.join(QStringLiteral("; ")).toStdString();

    float peak = 0;
    for (float s : rig.samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(rig.rms(0, 30), 0.0005) << "not silent";
    EXPECT_GT(peak, 0.005f) << "not silent";
    EXPECT_LT(peak, 1.0f) << "not clipped";

    // A note off ends the slot's own note: one sounding instance of its pitch.
    std::array<std::multiset<int>, 3> sounding;
    // The largest number of notes sounding at once for each instrument; `started` counts its notes
    // in total.
    std::array<size_t, 3> most {};
    std::array<int, 3> started {};
    for (const auto& e : rig.events()) {
        // Parts 0 to 2 are the three instruments; events of higher parts are not counted against
        // their note limits.
        if (e.part > 2)
            continue;
        auto& notes = sounding[static_cast<size_t>(e.part)];
        if (isNoteOn(e)) {
            notes.insert(e.data1);
            ++started[static_cast<size_t>(e.part)];
        } else if (isNoteOff(e) && notes.count(e.data1) > 0) {
            // Erasing through an iterator removes a single entry. Erasing by value would drop
            // every sounding note of this pitch.
            notes.erase(notes.find(e.data1));
        }
        auto& peakCount = most[static_cast<size_t>(e.part)];
        peakCount = std::max(peakCount, notes.size());
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_LE(most[i], static_cast<size_t>(rig.moodEngine.notes.MaxNotes[i])) << "instrument " << i;
        EXPECT_GT(started[i], 0) << "instrument " << i;
    }
    // Without overlapping notes the limit checked above would hardly be tested.
    EXPECT_GT(*std::max_element(most.begin(), most.end()), 1u) << "notes overlap somewhere";
}

TEST(NoteSchedulerRender, PausingEndsEveryNoteAndStopsEverySlot)
{
    Rig rig;
    rig.capture();
    rig.play(0);
    rig.render(12);

    rig.moodEngine.play.PlayIt = false;
    rig.moodEngine.UpdatePlayIt();
    rig.moodEngine.PauseResumePlay();
    // Virtual time is in seconds and the captured events are in milliseconds.
    const auto pausedAt = static_cast<std::int64_t>(rig.timers.now() * 1000);
    rig.render(20);

    const auto& events = rig.events();
    int notes = 0;
    for (size_t k = 0; k < events.size(); ++k) {
        if (!isNoteOn(events[k]))
            continue;
        ++notes;
        EXPECT_LE(events[k].ms, pausedAt) << "no note starts while paused";
        // Searches only the events after this note on, for a note off with the same part and
        // pitch.
        const bool ended
            = std::any_of(events.begin() + static_cast<long>(k) + 1, events.end(), [&](const auto& e) {
                  return isNoteOff(e) && e.part == events[k].part && e.data1 == events[k].data1;
              });
        EXPECT_TRUE(ended) << "note " << events[k].data1 << " at " << events[k].ms << " ms";
    }
    EXPECT_GT(notes, 0);
    for (int slot = 0; slot < 16; ++slot) {
        // A slot still armed would start or end a note later, and one still marked as used would
        // count as sounding.
        EXPECT_FALSE(CarbonTimer::theNoteTimer->isArmed(slot)) << slot;
        EXPECT_FALSE(rig.player().NotesUsed[static_cast<size_t>(slot)]) << slot;
    }
    EXPECT_LT(rig.rms(19, 20), 1e-4) << "the sound has died away";
    EXPECT_TRUE(rig.reported.isEmpty());
}

TEST(NoteSchedulerRender, TheSameSeedRendersTheSameSamples)
{
    // Builds a new rig for each run, so the seed is the only thing that differs between them.
    auto renderWith = [](double seed) {
        Rig rig(seed);
        rig.play(0);
        rig.render(8);
        // Moved explicitly, because returning a member of a local object would otherwise copy all
        // the samples.
        return std::move(rig.samples);
    };
    const std::vector<float> first = renderWith(11);
    // Compared exactly, without a tolerance. The different result for seed 12 shows that the seed
    // really has an influence.
    EXPECT_EQ(renderWith(11), first);
    EXPECT_NE(renderWith(12), first);
}

TEST(NoteSchedulerRender, ZeroLengthPatternNotesStillLetTimeMove)
{
    Rig rig;
    // One pattern-based instrument whose notes and pauses are all of no length.
    Mood::notePattern[0] = QStringLiteral("s0");
    // Only instrument 0 uses the pattern set above; the other two get method 0 and point to
    // another pattern.
    for (int i = 0; i < 3; ++i) {
        Mood::Set(0, NoteMethod + i) = i == 0 ? 3 : 0;
        Mood::Set(0, NotePattern + i) = i == 0 ? 0 : 1;
    }
    rig.capture();
    rig.play(0);
    rig.render(2); // never returns when a slot re-arms at 0 ms

    const auto starts = std::count_if(
        rig.events().begin(), rig.events().end(), [](const auto& e) { return e.part == 0 && isNoteOn(e); });
    EXPECT_GT(starts, 0);
    // A slot waits at least `kMinSlotMs` for the note and again for the pause, so in 2000 ms each
    // slot can start at most 2000 / (2 * kMinSlotMs) notes.
    EXPECT_LE(starts, rig.moodEngine.notes.MaxNotes[0] * 2000 / (2 * MoodSound::kMinSlotMs));
    EXPECT_TRUE(rig.reported.isEmpty());
}

namespace {

// Sorts the note events by purpose: a chime is recorded only when a note begins, a colour block
// both when it appears and when it is erased.
class NoteWatcher : public EngineHost {
public:
    void NoteChanged(const NoteEvent& note) override
    {
        if (note.began && note.chime)
            chimes.push_back(note.velocity);
        if (!note.colours)
            return;
        if (note.began) {
            shown.push_back({ note.inst, note.slot });
            colours.push_back(note.colour);
        } else {
            erased.push_back({ note.inst, note.slot });
        }
    }

    std::vector<int> chimes;
    std::vector<std::pair<int, int>> shown;
    std::vector<std::pair<int, int>> erased;
    std::vector<NoteColour> colours;
};

} // namespace

TEST(NoteSchedulerRender, EveryNoteMovesTheChimesAndPaintsItsBlockWhileTheyAreOn)
{
    for (bool on : { true, false }) {
        // Declared first so it outlives the rig, whose end still reports to it.
        NoteWatcher watcher;
        Rig rig;
        MoodSound::setHost(&watcher);
        // Set before the mood is played, so the switches already apply to its first note.
        NoteWindows::ShowChimes = on;
        NoteWindows::ShowColors = on;
        rig.capture();
        rig.play(0);
        rig.render(10);

        std::vector<int> velocities;
        // Collects the velocities of the instruments' notes from the captured MIDI as an
        // independent record to compare with the host's.
        for (const auto& e : rig.events())
            if (isNoteOn(e) && e.part <= 2)
                velocities.push_back(e.data2);
        ASSERT_FALSE(velocities.empty());
        if (!on) {
            EXPECT_TRUE(watcher.chimes.empty());
            EXPECT_TRUE(watcher.shown.empty());
            EXPECT_TRUE(watcher.erased.empty());
            continue;
        }
        // Equal in number, order and value: one chime for each note on, struck with that note's
        // velocity.
        EXPECT_EQ(watcher.chimes, velocities);
        ASSERT_EQ(watcher.shown.size(), velocities.size());
        for (size_t k = 0; k < watcher.shown.size(); ++k) {
            const auto [inst, slot] = watcher.shown[k];
            EXPECT_EQ(rig.moodEngine.notes.theInst[static_cast<size_t>(slot)], inst);
            const NoteColour c = watcher.colours[k];
            // 0.75 of 255 is about 191, so a limit of 190 leaves room for rounding.
            EXPECT_GE(std::max({ c.red, c.green, c.blue }), 190) << "bright: value is at least 0.75";
        }
        // When rendering stops, each of the 16 slots may still show one block, so at most 16
        // blocks have not been erased.
        EXPECT_GE(watcher.erased.size() + 16, watcher.shown.size());
    }
}
