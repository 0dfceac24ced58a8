#include "engine/instruments/mood_density.h"

#include "engine_rig.h"
#include "sound_measures.h"

#include "model/mood_column.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>

using MoodDensity::Voice;

TEST(MoodDensity, SoundingNotesFollowTheSlotsNotesAndPauses)
{
    struct Case {
        Voice voice;
        double notes;
    };
    const Case cases[] {
        { { 1, 8000, 0, 50 }, 0.9 }, // one slot, never paused
        { { 1, 4000, 2000, 50 }, 0.9 * 4000 / 5400 }, // one slot: about note / (note + pause)
        { { 3, 3000, 3000, 50 }, 0.9 * std::pow(3, 0.8) * 3000 / 5100 },
        { { 16, 4000, 0, 50 }, 0.9 * std::pow(16, 0.8) }, // the slots thin out: far fewer than 16
        { { 40, 1000, 0, 50 }, 0.9 * std::pow(16, 0.8) }, // a damaged maximum counts as 16
        { { 3, 500, 8000, 50 }, 0.9 * std::pow(3, 0.8) * 500 / 6100 }, // short notes, long pauses
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MoodDensity::soundingNotes(c.voice), c.notes, 1e-9) << c.voice.maxNotes << " " << c.voice.noteMs;
}

TEST(MoodDensity, ADenseMoodPlaysSofterASparseOneLouderAndVolumesOnlyWeigh)
{
    const Voice dense { 8, 4000, 500, 70 }, sparse { 1, 4000, 8000, 70 };
    const std::array<Voice, 3> denseMood { dense, dense, dense }, sparseMood { sparse, sparse, sparse };
    EXPECT_LT(MoodDensity::gainDb(denseMood), -1.0);
    EXPECT_GT(MoodDensity::gainDb(sparseMood), 1.0);
    // Equal densities at other volumes: the same gain, so the stored volumes
    // keep their meaning.
    std::array<Voice, 3> quieter = denseMood;
    for (Voice& v : quieter)
        v.volume = 30;
    EXPECT_DOUBLE_EQ(MoodDensity::gainDb(quieter), MoodDensity::gainDb(denseMood));
    // A muted instrument (a negative stored volume) adds nothing; none heard: no gain.
    const std::array<Voice, 3> oneHeard { dense, Voice { 1, 4000, 8000, -70 }, Voice { 1, 4000, 8000, 0 } };
    EXPECT_DOUBLE_EQ(MoodDensity::gainDb(oneHeard), MoodDensity::gainDb(denseMood));
    EXPECT_EQ(MoodDensity::gainDb({ Voice { 3, 1000, 0, -50 }, Voice { 3, 1000, 0, 0 }, Voice {} }), 0.0);
    // Extremes stay within reach of the volume controls.
    const Voice packed { 16, 60000, 0, 50 }, lone { 1, 100, 60000, 50 };
    EXPECT_EQ(MoodDensity::gainDb({ lone, lone, lone }), MoodDensity::kMaxGainDb);
    EXPECT_GE(MoodDensity::gainDb({ packed, packed, packed }), -MoodDensity::kMaxGainDb);
}

// What a note is worth follows its program: a kalimba's short note gives
// nearly all a long one does, a pad's only its length. Velocities spread
// around 64 raise the mean power (amplitude as velocity squared).
TEST(MoodDensity, ANoteCountsWhatItsProgramSpendsAndSpreadVelocitiesCountMore)
{
    Voice pad { 3, 1000, 3000, 60 };
    Voice kalimba = pad;
    kalimba.countedMs = 3200; // its whole phrase within the first second
    EXPECT_NEAR(MoodDensity::density({ kalimba, kalimba, kalimba }) / MoodDensity::density({ pad, pad, pad }), 3.2, 1e-9);
    // Not measured: counted as held, up to the settled length.
    Voice held { 3, 8000, 3000, 60 };
    const double asHeld = MoodDensity::density({ held, held, held });
    held.countedMs = MoodDensity::kCountedMs;
    EXPECT_DOUBLE_EQ(MoodDensity::density({ held, held, held }), asHeld);

    struct Case {
        double variation, power;
    };
    for (const Case c : { Case { 0, 1 }, Case { 20, 1.2448 }, Case { 40, 2.0368 }, Case { 250, 10 } }) {
        Voice v = pad;
        v.velocityVariation = c.variation;
        EXPECT_NEAR(MoodDensity::velocityPower(v), c.power, 1e-9) << c.variation;
    }
    Voice spread = pad;
    spread.velocityVariation = 40;
    EXPECT_NEAR(MoodDensity::gainDb({ pad, pad, pad }) - MoodDensity::gainDb({ spread, spread, spread }),
        10 * std::log10(2.0368), 1e-9);
}

// A volume swell runs the channel evenly between (1 - depth) and its level:
// the mood sounds that much softer on average, and its gain makes it up.
TEST(MoodDensity, ASwellingInstrumentCountsTheMeanPowerItsSwellLeaves)
{
    struct Case {
        double amount, power;
    };
    for (const Case c : { Case { 0, 1 }, Case { 50, 1 - 0.5 + 0.25 / 3 }, Case { 100, 1.0 / 3 }, Case { 180, 1.0 / 3 } }) {
        Voice v { 3, 3000, 3000, 60 };
        v.swellAmount = c.amount;
        EXPECT_NEAR(MoodDensity::swellPower(v), c.power, 1e-12) << c.amount;
    }
    Voice steady { 3, 3000, 3000, 60 }, swelling = steady;
    swelling.swellAmount = 50;
    EXPECT_NEAR(MoodDensity::gainDb({ swelling, swelling, swelling }) - MoodDensity::gainDb({ steady, steady, steady }),
        -10 * std::log10(MoodDensity::swellPower(swelling)), 1e-9);
}

namespace {

// The instruments of a built-in mood alone, with its stored maximum notes
// or with every instrument held to one note: the loudness from second 2.
double instrumentsLufs(int mood, bool oneNote, double& gain)
{
    EngineTest::Rig rig;
    Synthesizers::setSoundFontFile(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    Mood::Set(mood, PlaySoundfiles) = 0;
    if (oneNote)
        for (int i = 0; i < 3; ++i)
            Mood::Set(mood, MaxNotes + i) = 1;
    rig.play(mood);
    rig.render(20);
    gain = rig.player().moodGain();
    std::vector<std::vector<double>> x { SoundMeasures::channel(rig.samples, 2, 0), SoundMeasures::channel(rig.samples, 2, 1) };
    for (auto& c : x)
        c.erase(c.begin(), c.begin() + 2 * static_cast<long>(SoundMeasures::kRate));
    return SoundMeasures::loudnessLufs(x);
}

} // namespace

// Mood 2 keeps up to five notes of each of its pads sounding: as stored it
// would be several LU louder than with one note each. Its gain takes that
// out, and the mood's stored values stay as they are.
TEST(MoodDensity, AMoodKeepingMoreNotesSoundingIsNoLouderForIt)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")))
        GTEST_SKIP() << "no TimGM6mb.sf2";
    double denseGain = 0, sparseGain = 0;
    const double dense = instrumentsLufs(2, false, denseGain);
    const double sparse = instrumentsLufs(2, true, sparseGain);
    const double gainDb = 20 * std::log10(denseGain / sparseGain);
    EXPECT_LT(gainDb, -3.0) << "the denser play is given less gain, dB";
    // What the gain leaves of the difference: under a third of it, and
    // within 2 LU.
    const double without = dense - gainDb - sparse;
    EXPECT_LT(std::abs(dense - sparse), without / 3) << "LU; without the gain " << without << " LU";
    EXPECT_NEAR(dense, sparse, 2.0) << "LUFS";
    EngineTest::Rig rig;
    EXPECT_EQ(Mood::Set(2, MaxNotes), 5) << "the stored value is unchanged";
}
