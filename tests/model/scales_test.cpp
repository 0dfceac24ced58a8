/*
 * Checks the note names, the built-in scale table and the parsing of typed note texts into rising
 * semitone offsets. The fixture installs its recorders first, then calls SetupNotes and
 * InitScales, so failures during set-up are caught too. SetupScale writes a text's notes into a
 * row of Mood::ScaleNotes and returns the fields it could not read, and the tests read the row
 * back. Beeps and questions go into one event list, which shows that parsing raises neither.
 */
#include "model/mood.h"
#include "model/mood_tables.h"
#include "model/scales.h"
#include "scripted_asker.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace
{

// Beeps and sheets in the order they happen.
struct Recorder : MoodModelHooks {
    // Shared by alert and the asker's callback, so that a beep and a sheet would appear here in
    // the order they came.
    QStringList events;
    std::vector<Question> sheets;
    QStringList failures;
    void alert() override { events << QStringLiteral("beep"); }
};

class Scales : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter(
            [this](const QString&, const QString& message) { rec.failures << message; });
        asker.answerWith([this](const Question& request) {
            rec.events << QStringLiteral("sheet");
            rec.sheets.push_back(request);
            return 0;
        });
        Mood::setHooks(&rec);
        Mood::SetupNotes();
        Mood::InitScales();
    }
    void TearDown() override
    {
        EXPECT_TRUE(rec.failures.isEmpty()) << rec.failures.join(QLatin1Char('\n')).toStdString();
        // Mood holds a pointer to rec, a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        Mood::setHooks(nullptr);
        ErrorReporter::resetForTests();
    }

    static std::vector<int> notesOf(int scale)
    {
        std::vector<int> notes;
        for (int k = 1; k <= Mood::ScaleNotes(scale, 0); ++k)
            notes.push_back(Mood::ScaleNotes(scale, k));
        return notes;
    }

    // Parses into scale 0, as the mood editor does after an edit; the
    // fields left out go to invalid.
    static std::vector<int> parse(const QString& text, QStringList* invalid = nullptr)
    {
        // Overwrites row 0, so a test that parses no longer has the first built-in scale there.
        // The notes are read back from the table, not from the return value.
        const QStringList left = Mood::SetupScale(0, QStringLiteral("Edited"), text);
        if (invalid)
            *invalid = left;
        return notesOf(0);
    }

    Recorder rec;
    ScriptedAsker asker;
};

TEST_F(Scales, NoteNamesAreTheTwelveSharps)
{
    const QStringList expected { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(MoodTables::Notes[static_cast<size_t>(n)], expected.at(n));
    // Numbers outside 0..11 wrap in both directions: 25 is two octaves and 1, and -1 counts back
    // from C to 11.
    EXPECT_EQ(Mood::NoteName(25), QStringLiteral("C#"));
    EXPECT_EQ(Mood::NoteName(-1), QStringLiteral("B"));
    EXPECT_EQ(Mood::PitchClass(QStringLiteral("A#")), 10);
    EXPECT_EQ(Mood::PitchClass(QStringLiteral("DB")), -1);
    EXPECT_EQ(Mood::PitchClass(QString()), -1);
}

TEST_F(Scales, BuiltinScalesHaveTheirNamesAndNotes)
{
    struct Row {
        const char* name;
        const char* text;
        std::vector<int> notes;
    };
    // A name that is not above the one before it moves up an octave. In C 9th the D follows A#, so
    // it is 12 + 2 = 14.
    const std::vector<Row> table {
        { "C Major Pentatonic", "C, D, E, G, A", { 0, 2, 4, 7, 9 } },
        { "C Minor Pentatonic", "C, D#, F, G, A#", { 0, 3, 5, 7, 10 } },
        { "C 9th", "C, E, G, A#, D", { 0, 4, 7, 10, 14 } },
        { "C 11th", "C, F, G, A#, D", { 0, 5, 7, 10, 14 } },
        { "Ionian Pentatonic", "C, D, F, G, A", { 0, 2, 5, 7, 9 } },
        { "Hirajoshi Pentatonic", "C, C#, F, G, G#", { 0, 1, 5, 7, 8 } },
        { "In Sen Pentatonic", "C, C#, F, G, A#", { 0, 1, 5, 7, 10 } },
        { "5 Rod Barbershop", "C, E, G, A#", { 0, 4, 7, 10 } },
        { "Aeolian Pentatonic", "C, C#, F, G, G#", { 0, 1, 5, 7, 8 } },
        { "Phrygian Pentatonic", "C, C#, F, F#, G#", { 0, 1, 5, 6, 8 } },
        { "Locrian Pentatonic", "C, D, F#, G, A", { 0, 2, 6, 7, 9 } },
        { "Lydian Pentatonic", "C, E, F#, A, B", { 0, 4, 6, 9, 11 } },
        { "Dorian Pentatonic", "C, D, D#, G, A", { 0, 2, 3, 7, 9 } },
        { "Suspended 7th", "C, D, F, G, A#", { 0, 2, 5, 7, 10 } },
        { "Mystery", "C, D, E, G, B", { 0, 2, 4, 7, 11 } },
        { "Tonal", "C, D, E, F", { 0, 2, 4, 5 } },
        { "Root-Second-Fifth-m7", "C, D, G, A#", { 0, 2, 7, 10 } },
        { "Root-Third-Fifth-Sixth", "C, E, G, A", { 0, 4, 7, 9 } },
        { "All Notes", "C, C#, D, D#, E, F, F#, G, G#, A, A#, B", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    };
    // These stop the test on a mismatch, because the loop below indexes the names and the rows up
    // to 18.
    ASSERT_EQ(MoodTables::NumScales, 19);
    ASSERT_EQ(Mood::ScaleName.size(), 19);
    ASSERT_EQ(Mood::ScaleNotes.rows(), 19);
    EXPECT_EQ(Mood::ScaleNotes.cols(), 38);
    for (int s = 0; s < 19; ++s) {
        const Row& row = table[static_cast<size_t>(s)];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Mood::ScaleName.at(s), QString::fromLatin1(row.name));
        EXPECT_EQ(Mood::OriginalScaleName.at(s), QString::fromLatin1(row.name));
        EXPECT_EQ(notesOf(s), row.notes);
    }
    // Each text, typed into the editor, gives the same notes.
    for (const Row& row : table)
        EXPECT_EQ(parse(QString::fromLatin1(row.text)), row.notes) << row.text;
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(Scales, NoteTextsParseToAscendingNotes)
{
    struct Case {
        const char* text;
        std::vector<int> notes;
        QStringList invalid;
    };
    // Fields are trimmed and put in upper case before the lookup, so "Db" comes back as "DB". An
    // equal name rises as well: the second C is 12. In "B, A" the A would be 9, below 11, and
    // becomes 21. An empty field between commas is invalid, but a blank text has no fields at all.
    const std::vector<Case> cases {
        { "C, D, E, G, A", { 0, 2, 4, 7, 9 }, {} },
        { "d, g", { 2, 7 }, {} },
        { "  c ,  a# ", { 0, 10 }, {} },
        { "C, E, G, A#, D", { 0, 4, 7, 10, 14 }, {} },
        { "C, C, C", { 0, 12, 24 }, {} },
        { "B, A", { 11, 21 }, {} },
        { "E, C", { 4, 12 }, {} },
        { "Db, E", { 4 }, { "DB" } },
        { "C,, E", { 0, 4 }, { "" } },
        { "E#, c4, x", {}, { "E#", "C4", "X" } },
        { "", {}, {} },
        { "   ", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList invalid;
        EXPECT_EQ(parse(QString::fromLatin1(c.text), &invalid), c.notes);
        EXPECT_EQ(invalid, c.invalid);
    }
    // The model tells nobody: whoever took the text does.
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST_F(Scales, OnlyTheFirst37FieldsAreRead)
{
    // A row has 38 columns and column 0 is the count, which leaves 37 notes. The forty names run
    // through the twelve sharps in turn, so the notes kept are 0 to 36.
    QStringList names;
    for (int k = 0; k < 40; ++k)
        names << MoodTables::Notes[static_cast<size_t>(k % 12)];
    const std::vector<int> notes = parse(names.join(QStringLiteral(", ")));
    std::vector<int> expected;
    for (int k = 0; k < 37; ++k)
        expected.push_back(k);
    EXPECT_EQ(notes, expected);
    EXPECT_TRUE(rec.events.isEmpty());

    // Invalid fields count against the 37.
    names = names.mid(0, 37);
    names[3] = QStringLiteral("Eb");
    names[30] = QStringLiteral("?");
    QStringList invalid;
    EXPECT_EQ(parse(names.join(QLatin1Char(',')), &invalid).size(), 35u);
    EXPECT_EQ(invalid, (QStringList { "EB", "?" }));
}

TEST_F(Scales, NotesStopAtTheHighestOctave)
{
    // Offsets run 0..108; the eleventh C would need 120 and is dropped, and
    // so is every note after it, while invalid names are still reported.
    QStringList names;
    for (int k = 0; k < 11; ++k)
        names << QStringLiteral("C");
    // A D straight after 108 would be 110, but the eleventh C has already ended the scale. Q shows
    // that the remaining fields are still checked.
    names << QStringLiteral("D") << QStringLiteral("Q");
    QStringList invalid;
    const std::vector<int> notes = parse(names.join(QStringLiteral(", ")), &invalid);
    EXPECT_EQ(notes, (std::vector<int> { 0, 12, 24, 36, 48, 60, 72, 84, 96, 108 }));
    EXPECT_EQ(invalid, QStringList { "Q" });
}

TEST_F(Scales, EditedScaleKeepsItsOriginalName)
{
    Mood::InitScale(3, QStringLiteral("Renamed"), QStringLiteral("C, D, E, F, G"));
    Mood::SetupScale(3, QStringLiteral("Renamed again"), QStringLiteral("C, D"));
    EXPECT_EQ(Mood::ScaleName.at(3), QStringLiteral("Renamed again"));
    // Only the built-in set-up records the name.
    EXPECT_EQ(Mood::OriginalScaleName.at(3), QStringLiteral("Renamed"));
    // The new count of 2 replaces the 5 from before, so readers that go by column 0 see none of
    // the longer scale's later notes.
    EXPECT_EQ(notesOf(3), (std::vector<int> { 0, 2 }));
}

TEST_F(Scales, ScaleOutsideTheTableIsAFailureNotAWrite)
{
    Mood::SetupScale(19, QStringLiteral("Beyond"), QStringLiteral("C"));
    EXPECT_EQ(rec.failures.size(), 1);
    EXPECT_EQ(Mood::ScaleName.size(), 19);
    // This failure was expected, and TearDown fails the test for any message still in the list.
    rec.failures.clear();
}

TEST_F(Scales, InitScalesRebuildsAnEditedTable)
{
    // The number of scales, the names and the rows are enlarged together by two, and row 0 is
    // edited. InitScales has to remove the extra rows as well as restore the changed one.
    MoodTables::NumScales = 21;
    Mood::ScaleName << QStringLiteral("x") << QStringLiteral("y");
    Mood::ScaleNotes.redim(21, 38);
    Mood::SetupScale(0, QStringLiteral("Mine"), QStringLiteral("C, D, E"));
    Mood::InitScales();
    EXPECT_EQ(MoodTables::NumScales, 19);
    EXPECT_EQ(Mood::ScaleName.size(), 19);
    EXPECT_EQ(Mood::ScaleNotes.rows(), 19);
    EXPECT_EQ(Mood::ScaleName.at(0), QStringLiteral("C Major Pentatonic"));
    EXPECT_EQ(notesOf(0), (std::vector<int> { 0, 2, 4, 7, 9 }));
}

} // namespace
