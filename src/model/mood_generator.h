#pragma once

#include <QString>

#include <vector>

// The mood generator: a complete mood from three attributes, built on
// built-in mood 0 ("Bells at Evening"). Speed sets the note lengths, pauses,
// timing variation and note counts; Feeling the instruments 1 and 3, the
// velocity variation and the soundfile group; Impression instrument 2 and the
// octaves; Feeling and Impression together the scale. Every draw comes from
// Random::shared() in a fixed order (six Gaussian, three programs, three
// octaves), so a seed gives the same mood again.
// Main thread only.
namespace Mood {

struct MoodAttributes {
    int speed = 5; // 0 "Tranquil" .. speedMax "Lively"
    int feeling = 5; // 0 "Moody" .. feelingMax "Upbeat"
    int impression = 5; // 0 "Mysterious" .. 10 "Mainstream"
    int speedMax = 10;
    int feelingMax = 10;
};

struct GeneratedMood {
    std::vector<double> values; // the 81 columns
    QString soundfileList;
};

// The new mood's row and soundfile list. Also leaves the row in Data.
// Attributes outside 0..10 are limited to it (the tables have 11 entries).
GeneratedMood MakeAMood(const MoodAttributes& attributes);

// A General MIDI program 1..128 drawn uniformly from the family named
// familyName in InstrumentGroup; an unknown name counts as family 0.
int Group(const QString& familyName);

// The family and scale names the attributes choose, by attribute value 0..10.
QString FeelingFamily(int feeling);
QString ImpressionFamily(int impression);
QString FeelingScale(int feeling);
QString ImpressionScale(int impression);

} // namespace Mood
