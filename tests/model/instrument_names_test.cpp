/*
 * Checks the tables that InitInstNames builds: 128 program names and 16 family names, eight
 * consecutive programs to a family. The fixture clears the state of Mood and Globals before each
 * test, and the tests then call InitInstNames themselves, so no table carries over from one test
 * to the next.
 */
#include "model/instrument_names.h"

#include "model/mood.h"
#include "model/mood_tables.h"
#include "services/globals.h"

#include <gtest/gtest.h>

namespace {

class InstrumentNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
    }
};

TEST_F(InstrumentNames, ProgramsAndFamilies)
{
    Mood::InitInstNames();
    EXPECT_EQ(MoodTables::NumInst, 128);
    // The sizes are asserted, not just expected, because the lookups below index straight into
    // both lists.
    ASSERT_EQ(Mood::InstrumentName.size(), 128);
    ASSERT_EQ(Mood::InstrumentGroup.size(), 16);

    // Spot checks across the table, in the program's own wording where it
    // differs from the General MIDI standard's.
    const std::pair<int, const char*> names[] = {
        { 0, "Acoustic Grand Piano" }, { 4, "Rhodes Piano" }, { 14, "Tubular bells" }, { 16, "Draw Organ" },
        { 28, "Electric Guitar muted" }, { 32, "Wood Bass" }, { 54, "Synvox" }, { 76, "Bottle blow" },
        { 83, "Chiffer" }, { 87, "Bass+Lead" }, { 88, "New Age" }, { 103, "Sci-Fi" }, { 111, "Shanai" },
        { 112, "Tinkle bell" }, { 127, "Gunshot" },
    };
    for (const auto& [k, name] : names)
        EXPECT_EQ(Mood::InstrumentName.at(k), QString::fromUtf8(name)) << k;

    EXPECT_EQ(Mood::InstrumentGroup,
        (QStringList { "Pianos", "Chromatic Percussion", "Organs", "Guitars", "Bass", "Strings", "Ensemble", "Brass",
            "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects", "Ethnic", "Percussive", "Sound Effects" }));
    // Program numbers count from zero here: 88 / 8 = 11 is "Synth Pad", whereas counting from one
    // would give family 10, "Synth Lead".
    EXPECT_EQ(Mood::InstrumentGroup.at(Mood::InstGroupNumber(88)), "Synth Pad");
}

TEST_F(InstrumentNames, EachFamilyStartsAtItsEighthProgram)
{
    Mood::InitInstNames();
    const char* firsts[] = { "Acoustic Grand Piano", "Celesta", "Draw Organ", "Acoustic Nylon Guitar", "Wood Bass",
        "Violin", "Acoustic String Ensemble 1", "Trumpet", "Soprano Sax", "Piccolo", "Square Lead", "New Age",
        "Ice Rain", "Sitar", "Tinkle bell", "Guitar Fret Noise" };
    for (int g = 0; g < 16; ++g)
        EXPECT_EQ(Mood::InstrumentName.at(8 * g), QString::fromUtf8(firsts[g])) << g;
    // removeDuplicates returns how many entries it dropped, so 0 means the 128 names are distinct.
    EXPECT_EQ(Mood::InstrumentName.removeDuplicates(), 0);
}

TEST_F(InstrumentNames, SecondCallDoesNotGrowTheTables)
{
    Mood::InitInstNames();
    // Appending without clearing first would leave 256 names and 32 families.
    Mood::InitInstNames();
    EXPECT_EQ(Mood::InstrumentName.size(), 128);
    EXPECT_EQ(Mood::InstrumentGroup.size(), 16);
}

} // namespace
