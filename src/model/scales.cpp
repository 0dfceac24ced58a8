#include "model/scales.h"

#include "model/mood.h"
#include "model/mood_tables.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace Mood
{
namespace
{

struct BuiltinScale {
    const char* name;
    const char* notes;
};

// The built-in moods store these by index: never reorder.
constexpr std::array<BuiltinScale, kBuiltinScales> kBuiltinScaleTable { {
    { "C Major Pentatonic", "C, D, E, G, A" },
    { "C Minor Pentatonic", "C, D#, F, G, A#" },
    { "C 9th", "C, E, G, A#, D" },
    { "C 11th", "C, F, G, A#, D" },
    { "Ionian Pentatonic", "C, D, F, G, A" },
    { "Hirajoshi Pentatonic", "C, C#, F, G, G#" },
    { "In Sen Pentatonic", "C, C#, F, G, A#" },
    { "5 Rod Barbershop", "C, E, G, A#" },
    { "Aeolian Pentatonic", "C, C#, F, G, G#" },
    { "Phrygian Pentatonic", "C, C#, F, F#, G#" },
    { "Locrian Pentatonic", "C, D, F#, G, A" },
    { "Lydian Pentatonic", "C, E, F#, A, B" },
    { "Dorian Pentatonic", "C, D, D#, G, A" },
    { "Suspended 7th", "C, D, F, G, A#" },
    { "Mystery", "C, D, E, G, B" },
    { "Tonal", "C, D, E, F" },
    { "Root-Second-Fifth-m7", "C, D, G, A#" },
    { "Root-Third-Fifth-Sixth", "C, E, G, A" },
    { "All Notes", "C, C#, D, D#, E, F, F#, G, G#, A, A#, B" },
} };

void resizeStrings(QStringList& list, int n)
{
    while (list.size() > n)
        list.removeLast();
    while (list.size() < n)
        list.append(QString());
}

} // namespace

void SetupNotes()
{
    ErrorReporter::Guarded([] {
        MoodTables::Notes
            = { QStringLiteral("C"), QStringLiteral("C#"), QStringLiteral("D"), QStringLiteral("D#"),
                  QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("F#"), QStringLiteral("G"),
                  QStringLiteral("G#"), QStringLiteral("A"), QStringLiteral("A#"), QStringLiteral("B") };
    });
}

QString NoteName(int n)
{
    return MoodTables::Notes[static_cast<size_t>(((n % 12) + 12) % 12)];
}

int PitchClass(const QString& name)
{
    for (int p = 0; p < 12; ++p) {
        // Exact match: the names are upper case, and an unfilled name never matches.
        if (!MoodTables::Notes[static_cast<size_t>(p)].isEmpty()
            && MoodTables::Notes[static_cast<size_t>(p)] == name)
            return p;
    }
    return -1;
}

QString ValidNotesText()
{
    QString list;
    for (int p = 0; p < 11; ++p)
        list += MoodTables::Notes[static_cast<size_t>(p)] + QStringLiteral(", ");
    return list + QStringLiteral("and ") + MoodTables::Notes[11];
}

void InitScales()
{
    ErrorReporter::Guarded([] {
        MoodTables::NumScales = kBuiltinScales;
        resizeStrings(ScaleName, kBuiltinScales);
        resizeStrings(OriginalScaleName, kBuiltinScales);
        ScaleNotes.redim(kBuiltinScales, kMaxScaleNotes + 1);
        for (int s = 0; s < kBuiltinScales; ++s) {
            const BuiltinScale& scale = kBuiltinScaleTable[static_cast<size_t>(s)];
            InitScale(s, QString::fromLatin1(scale.name), QString::fromLatin1(scale.notes));
        }
    });
}

void InitScale(int scale, const QString& name, const QString& noteText)
{
    if (scale >= 0 && scale < ScaleName.size() && scale < OriginalScaleName.size())
        OriginalScaleName[scale] = name;
    SetupScale(scale, name, noteText);
}

QStringList SetupScale(int scale, const QString& name, const QString& noteText)
{
    QStringList invalid;
    ErrorReporter::Guarded([&] {
        if (scale < 0 || scale >= ScaleName.size())
            throw OutOfBoundsException();
        ScaleName[scale] = name;

        // An empty text has no fields (rather than one empty, invalid one), so
        // clearing a scale's notes gives an empty scale without a message.
        const QString text = noteText.trimmed();
        const QStringList fields = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
        const int fieldCount = std::min(kMaxScaleNotes, static_cast<int>(fields.size()));

        int count = 0;
        int start = 0; // lowest pitch class still free in the current octave
        int offset = 0; // octave offset, a multiple of 12
        for (int f = 0; f < fieldCount; ++f) {
            const QString entry = fields.at(f).trimmed().toUpper();
            const int p = PitchClass(entry);
            if (p < 0) {
                invalid << entry;
                continue;
            }
            // Once a note has needed an offset above the ceiling, every later
            // one would too: they are all left out, so no note lands above it.
            if (offset > kMaxScaleOffset)
                continue;
            if (!(start < 12 && p >= start)) {
                start = 0;
                offset += 12;
                if (offset > kMaxScaleOffset)
                    continue;
            }
            ++count;
            ScaleNotes(scale, count) = p + offset;
            start = p + 1;
        }
        // Elements above the count keep their old values; no reader looks at them.
        ScaleNotes(scale, 0) = count;
    });
    return invalid;
}

} // namespace Mood
