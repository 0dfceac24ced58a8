/*
 * Plays notes into a built-in scale through MoodEditing and compares the editor's answers with
 * Mood's static scale table. Slot 0 of a scale holds its note count and the notes start at slot 1,
 * so notesOf reads the table directly. The table outlives a test, which is why SetUp fills the
 * note names and scales again first.
 */
#include "core/glimwaver_core.h"

#include "model/mood.h"
#include "model/scales.h"

#include <gtest/gtest.h>

namespace {

// Notes played into a scale: the built-in scales, no engine.
class ScaleNotesOfTheCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::SetupNotes();
        Mood::InitScales();
        // indexOf gives -1 for an unknown name, and the assertion stops the test before that is
        // used as an index.
        pentatonic = int(Mood::ScaleName.indexOf(QStringLiteral("C Major Pentatonic")));
        ASSERT_GE(pentatonic, 0);
    }
    std::vector<int> notesOf(int scale) const
    {
        std::vector<int> notes;
        for (int k = 1; k <= edit().scaleNoteCount(scale); ++k)
            notes.push_back(Mood::ScaleNotes(scale, k));
        return notes;
    }
    // Lets the const helper notesOf reach editing(). The cast is defined behaviour because core
    // itself is not a const object.
    MoodEditing& edit() const { return const_cast<GlimWaverCore&>(core).editing(); }

    GlimWaverCore core;
    int pentatonic = -1;
};

TEST_F(ScaleNotesOfTheCore, APlayedNoteGoesInSortedAndShowsAtOnce)
{
    std::vector<int> changed;
    QObject::connect(&edit(), &MoodEditing::scaleNotesChanged, [&changed](int scale) { changed.push_back(scale); });
    ASSERT_TRUE(edit().insertScaleNote(pentatonic, 62));
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7, 9, 62 }));
    // The text names notes without their octave: 62 = 5 × 12 + 2 reads D, just as 2 does.
    EXPECT_EQ(edit().scaleNotesText(pentatonic), QStringLiteral("C, D, E, G, A, D"));
    ASSERT_TRUE(edit().insertScaleNote(pentatonic, -1)) << "lower than the first note";
    ASSERT_TRUE(edit().insertScaleNote(pentatonic, 4)) << "a note already there goes in again";
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { -1, 0, 2, 4, 4, 7, 9, 62 }));
    EXPECT_EQ(changed, (std::vector<int>(3, pentatonic)));
}

TEST_F(ScaleNotesOfTheCore, AFullScaleTakesNoMoreAndOutsideTheTableNothingChanges)
{
    // Setting the count in slot 0 saves 31 inserts after the five built-in notes. The next insert
    // brings it to the limit of 37, and the one after is refused.
    Mood::ScaleNotes(pentatonic, 0) = 36;
    EXPECT_TRUE(edit().insertScaleNote(pentatonic, 100));
    EXPECT_EQ(edit().scaleNoteCount(pentatonic), 37);
    EXPECT_FALSE(edit().insertScaleNote(pentatonic, 101));
    EXPECT_EQ(edit().scaleNoteCount(pentatonic), 37);
    // The two indexes just outside the table, one on each side.
    for (int scale : { -1, edit().scaleCount() }) {
        EXPECT_FALSE(edit().insertScaleNote(scale, 60));
        edit().setScaleNoteCount(scale, 3);
        EXPECT_EQ(edit().scaleNoteCount(scale), 0);
    }
}

TEST_F(ScaleNotesOfTheCore, HiddenNotesShowAgainWithTheirCount)
{
    // A count of 0 hides the notes but leaves their values in the table, so raising it to 5 brings
    // them back.
    edit().setScaleNoteCount(pentatonic, 0);
    EXPECT_EQ(edit().scaleNotesText(pentatonic), QString());
    edit().setScaleNoteCount(pentatonic, 5);
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7, 9 }));
    edit().setScaleNoteCount(pentatonic, 99);
    EXPECT_EQ(edit().scaleNoteCount(pentatonic), 37) << "limited to what a scale holds";
}

TEST_F(ScaleNotesOfTheCore, TheEditorOpeningAndClosingIsAnnounced)
{
    std::vector<bool> open;
    QObject::connect(&edit(), &MoodEditing::editorOpenChanged, [&open](bool now) { open.push_back(now); });
    edit().setEditorOpen(true);
    // Already open, so this call sends no signal: three calls, two announcements.
    edit().setEditorOpen(true);
    edit().setEditorOpen(false);
    EXPECT_EQ(open, (std::vector<bool> { true, false }));
}

} // namespace

// A scale inserted by the editor is the user's: the built-in scales keep the
// names Restore Original Settings finds them by.
TEST_F(ScaleNotesOfTheCore, AnInsertedScaleLeavesTheBuiltInNamesAlone)
{
    const QStringList originals = Mood::OriginalScaleName;
    const int at = edit().insertScale(0);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(edit().scaleName(0), QStringLiteral("New Scale"));
    EXPECT_EQ(edit().scaleNotesText(0), QStringLiteral("C, D, E, F, G"));
    EXPECT_EQ(Mood::OriginalScaleName, originals);
}
