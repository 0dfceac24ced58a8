/*
 * Turns three attributes into a complete mood row and soundfile list. MakeAMood loads built-in
 * mood 0 into the shared Data vector, overwrites columns there through set and returns a copy, so
 * columns it does not touch keep the built-in values. The family and scale lookups share
 * eleven-entry tables indexed by the limited attribute. Random draws happen along the way, so
 * reordering the steps changes what a seed yields.
 */
#include "model/mood_generator.h"

#include "model/builtin_moods.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "model/note_time.h"
#include "model/soundfile_groups.h"
#include "services/global_methods.h"
#include "services/random.h"

#include <algorithm>
#include <array>

namespace Mood {
namespace {

constexpr int kTableSize = 11;

const std::array<const char*, kTableSize> kFeelingFamilies = { "Synth Effects", "Synth Lead", "Synth Pad", "Pipe",
    "Organs", "Brass", "Strings", "Reed", "Chromatic Percussion", "Guitars", "Pianos" };
const std::array<const char*, kTableSize> kImpressionFamilies = { "Synth Pad", "Organs", "Synth Effects", "Bass",
    "Pipe", "Ethnic", "Brass", "Strings", "Guitars", "Pianos", "Chromatic Percussion" };
const std::array<const char*, kTableSize> kFeelingScales = { "Locrian Pentatonic", "Dorian Pentatonic",
    "Phrygian Pentatonic", "Aeolian Pentatonic", "5 Rod Barbershop", "C Minor Pentatonic", "Suspended 7th", "C 9th",
    "Ionian Pentatonic", "C 11th", "C Major Pentatonic" };
const std::array<const char*, kTableSize> kImpressionScales = { "Hirajoshi Pentatonic", "Phrygian Pentatonic",
    "In Sen Pentatonic", "Locrian Pentatonic", "5 Rod Barbershop", "Ionian Pentatonic", "C Minor Pentatonic", "C 9th",
    "Aeolian Pentatonic", "C 11th", "C Major Pentatonic" };

int entry(int value)
{
    return std::clamp(value, 0, kTableSize - 1);
}

QString at(const std::array<const char*, kTableSize>& table, int value)
{
    return QString::fromLatin1(table[static_cast<size_t>(entry(value))]);
}

// Writes into the shared Data without a range check, so Data must already hold kMoodColumns
// values.
void set(int column, double value)
{
    Data[static_cast<size_t>(column)] = value;
}

} // namespace

QString FeelingFamily(int feeling)
{
    return at(kFeelingFamilies, feeling);
}

QString ImpressionFamily(int impression)
{
    return at(kImpressionFamilies, impression);
}

QString FeelingScale(int feeling)
{
    return at(kFeelingScales, feeling);
}

QString ImpressionScale(int impression)
{
    return at(kImpressionScales, impression);
}

// Families are blocks of eight consecutive programs: index 3 draws from 25 to 32. indexOf gives -1
// for an unknown name, which max turns into family 0.
int Group(const QString& familyName)
{
    const int k = std::max(0, static_cast<int>(InstrumentGroup.indexOf(familyName)));
    return Random::shared().InRange(8 * k + 1, 8 * k + 8);
}

GeneratedMood MakeAMood(const MoodAttributes& attributes)
{
    const int s = entry(attributes.speed);
    const int f = entry(attributes.feeling);
    const int i = entry(attributes.impression);
    const int sMax = std::max(1, attributes.speedMax);
    // At least 1, because the soundfile group below divides by it.
    const int fMax = std::max(1, attributes.feelingMax);

    // Must precede every set call: it reloads Data and would replace columns written earlier. The
    // resize then makes all 81 columns writable.
    MoodSetup(0);
    Data.resize(kMoodColumns, 0.0);

    // Pauses and note lengths in milliseconds: the livelier, the shorter.
    const int pauseBase = 500 * (sMax - s + 1) + 500;
    // Speed 5 of 10 gives a mean pause of 3500 ms and a mean note of 4500 ms; max cuts negative
    // draws to 0.
    for (int c = PauseTime; c < PauseTime + 3; ++c)
        set(c, std::max(0.0, GlobalMethods::rGaussian(pauseBase, 500)));
    const int sustainBase = pauseBase + 1000;
    for (int c = NoteTime; c < NoteTime + 3; ++c)
        set(c, std::max(0.0, GlobalMethods::rGaussian(sustainBase, 500)));

    for (int k = 0; k < 3; ++k) {
        set(TimingVariation + k, 5 * s + 40);
        set(VolumeVariation + k, 2 * f);
    }

    // 1.2 S + 4 in tenths, so that 7.6 is stored as the nearest double to 7.6
    // and 10 exactly as 10.
    const double noteCount = GlobalMethods::Limit((12.0 * s + 40.0) / 10.0, 1, 16);
    set(OldNoteCount, noteCount);
    // The whole notes split over the three instruments, the later ones
    // taking the remainder: 10 gives 3, 3, 4.
    int notesLeft = static_cast<int>(noteCount);
    for (int c = MaxNotes; c < MaxNotes + 3; ++c) {
        const int share = notesLeft / (MaxNotes + 3 - c);
        set(c, share);
        notesLeft -= share;
    }

    for (int k = 0; k < 3; ++k) {
        set(NoteMethod + k, 0);
        set(TimingMethod + k, 0);
    }
    set(Tempo, 5);

    // Each search starts from the exponent the previous one found.
    int exponent = 0;
    // The multiplier comes from the mean sustainBase, not from the lengths drawn above.
    for (int c = NoteMultiplier; c < NoteMultiplier + 3; ++c) {
        int noteValue = 0;
        ConvertMS(sustainBase, noteValue, exponent);
        set(c, exponent);
    }

    const int g = lastSoundfileGroup;
    // Feeling counts the group down: with g = 9 and fMax = 10, feeling 0 gives 9, feeling 5 gives
    // 4 (4.5 truncated) and feeling 10 gives 0.
    const int group = static_cast<int>(g - static_cast<double>(f * g) / fMax);
    const QString soundfiles = GetSoundFileList(group);

    set(Instrument, Group(FeelingFamily(f)));
    set(Instrument + 1, Group(ImpressionFamily(i)));
    set(Instrument + 2, Group(FeelingFamily(f)));

    // The lower attribute picks the scale, and a tie goes to Impression. A name not in ScaleName
    // gives -1, which Limit raises to 0.
    const QString scaleName = f < i ? FeelingScale(f) : ImpressionScale(i);
    const int position = static_cast<int>(ScaleName.indexOf(scaleName));
    set(Scale, GlobalMethods::Limit(position, 0, MoodTables::NumScales - 1));

    // Impression 0 draws octaves from 3 to 4, impression 5 from 3 to 5, and impression 10 from 4
    // to 6.
    const int low = static_cast<int>(3 + i / 6.0);
    const int high = static_cast<int>(4 + i / 4.0);
    for (int c = BaseOctave; c < BaseOctave + 3; ++c)
        set(c, Random::shared().InRange(low, high));

    return { Data, soundfiles };
}

} // namespace Mood
