/*
 * Checks how built-in sound file lists are made, read back and copied into the mood table.
 * GetSoundFileList turns a group number into one string of entries joined by a separator, and
 * ParseSoundFileList turns that back into settings and names. An entry is twelve characters, each
 * a setting plus 15, followed by the file name in title case. CopyPlusSoundfiles takes its input
 * from static state, which has to be filled before the call and is reset before each test.
 */
#include "model/soundfile_groups.h"

#include "model/mood.h"
#include "model/mood_lists.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

class SoundfileGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
    }
    // The presenter set in SetUp captures this fixture, so the reporter is reset before the
    // fixture is destroyed and that pointer goes stale.
    void TearDown() override { ErrorReporter::resetForTests(); }

    int reported = 0;
};

std::vector<int> codes(const QString& text)
{
    std::vector<int> result;
    for (const QChar c : text)
        result.push_back(c.unicode());
    return result;
}

// Pins the raw codes: 5 becomes 20 and 20 becomes 35, while the pan of 0 is first moved to 50 and
// so becomes 65, like the two 50s around it. The unused settings are 0 and become 15.
TEST_F(SoundfileGroups, FirstEntryOfGroupZero)
{
    const QString list = Mood::GetSoundFileList(0);
    EXPECT_EQ(list.count(GlobalMethods::FileSeparator), 2);
    const QString first = list.section(GlobalMethods::FileSeparator, 0, 0);
    EXPECT_EQ(codes(first.left(12)), (std::vector<int> { 20, 35, 65, 65, 65, 95, 45, 16, 15, 15, 15, 15 }));
    EXPECT_EQ(first.mid(12), "Peaceful Forest.aiff");
    EXPECT_FALSE(list.startsWith(GlobalMethods::FileSeparator));
    EXPECT_FALSE(list.endsWith(GlobalMethods::FileSeparator));
}

TEST_F(SoundfileGroups, BuildingAListRaisesTheLastGroupNumber)
{
    ASSERT_EQ(Mood::lastSoundfileGroup, 9);
    // Called for its side effect: the number goes from its reset value of 9 to 10, the last of the
    // eleven groups.
    Mood::GetSoundFileList(3);
    EXPECT_EQ(Mood::lastSoundfileGroup, 10);
}

// The number is taken modulo 11: 25 leaves 3, while -12 leaves -1 and gives an empty list. Group
// 10 is compared with group 0 because a modulus of 10 would make them equal.
TEST_F(SoundfileGroups, GroupNumbersWrapAndNegativeOnesSelectNothing)
{
    EXPECT_EQ(Mood::GetSoundFileList(11), Mood::GetSoundFileList(0));
    EXPECT_EQ(Mood::GetSoundFileList(25), Mood::GetSoundFileList(3));
    EXPECT_NE(Mood::GetSoundFileList(10), Mood::GetSoundFileList(0));
    EXPECT_EQ(Mood::GetSoundFileList(-1), QString());
    EXPECT_EQ(Mood::GetSoundFileList(-12), QString());
    // The remainder keeps the dividend's sign, so only a non-zero one is negative.
    EXPECT_EQ(Mood::GetSoundFileList(-11), Mood::GetSoundFileList(0));
    EXPECT_EQ(reported, 0);
}

// The built-in groups as the program must ship them: file and settings 0..7
// (the pan as -100..100). Settings 8..11 are 0 everywhere.
struct ExpectedEntry {
    const char* file;
    std::array<int, 8> settings;
};

// Indexed by group number, then by place in the list, so order matters. The pans are only -100, 0
// and 100, which come through the halving unchanged.
const std::array<std::array<ExpectedEntry, 3>, 11> kExpectedGroups { {
    { { { "Peaceful Forest.aiff", { 5, 20, 50, 0, 50, 80, 30, 1 } },
        { "Rainforest.aiff", { 10, 30, 50, 0, 20, 50, 30, 1 } },
        { "Lonely Cricket.aiff", { 10, 30, 50, 0, 10, 20, 20, 1 } } } },
    { { { "Tropical Beach.aiff", { 5, 20, 60, 0, 60, 100, 30, 1 } },
        { "Jungle Sounds.aiff", { 10, 30, 40, 0, 20, 40, 30, 1 } },
        { "Bubbling Falls.aiff", { 10, 20, 40, 0, 10, 30, 30, 1 } } } },
    { { { "Quiet Crickets.aiff", { 5, 20, 40, 0, 5, 15, 20, 1 } },
        { "Wall of Crickets.aiff", { 10, 30, 50, 0, 5, 20, 20, 1 } },
        { "Down by the River.aiff", { 10, 30, 50, 0, 10, 30, 30, 1 } } } },
    { { { "Bubbling Falls.aiff", { 10, 20, 50, 0, 10, 30, 30, 1 } },
        { "Wall of Crickets.aiff", { 10, 30, 50, 0, 5, 20, 20, 1 } },
        { "Lonely Cricket.aiff", { 10, 30, 50, 0, 10, 30, 20, 1 } } } },
    { { { "Tidepool.aiff", { 10, 20, 50, 0, 40, 60, 30, 1 } },
        { "Campfire.aiff", { 20, 30, 30, -100, 10, 20, 20, 1 } },
        { "Blue Jays Cry.aiff", { 10, 30, 40, 0, 30, 60, 30, 1 } } } },
    { { { "Ocean Rain.aiff", { 10, 30, 50, -100, 10, 20, 20, 1 } },
        { "Ocean Surf.aiff", { 5, 20, 50, 100, 40, 70, 30, 1 } },
        { "Whale Songs.aiff", { 10, 30, 30, 0, 20, 40, 20, 1 } } } },
    { { { "Frog Chorus.aiff", { 20, 30, 30, -100, 5, 20, 30, 1 } },
        { "Rain.aiff", { 5, 20, 30, 0, 10, 30, 30, 1 } },
        { "Thunder.aiff", { 5, 20, 40, 100, 10, 30, 30, 1 } } } },
    { { { "Haunted Forest.aiff", { 20, 40, 50, 0, 30, 50, 30, 1 } },
        { "Jungle Sounds.aiff", { 10, 30, 50, 0, 20, 40, 30, 1 } },
        { "Rain.aiff", { 10, 30, 50, -100, 10, 20, 20, 1 } } } },
    { { { "Rainstorm.aiff", { 10, 20, 50, 0, 40, 60, 30, 1 } },
        { "Thunder.aiff", { 20, 30, 50, -100, 10, 30, 30, 1 } },
        { "Thunder Long.aiff", { 20, 30, 50, 100, 20, 40, 30, 1 } } } },
    { { { "Rainstorm.aiff", { 10, 20, 50, 0, 40, 60, 30, 1 } },
        { "Rain.aiff", { 5, 20, 30, -100, 10, 30, 30, 1 } },
        { "Rainforest.aiff", { 10, 30, 50, 100, 20, 50, 30, 1 } } } },
    { { { "Rain.aiff", { 10, 20, 50, 0, 40, 60, 30, 1 } },
        { "Bubbling Falls.aiff", { 5, 20, 30, -100, 10, 30, 30, 1 } },
        { "Rainforest.aiff", { 10, 30, 50, 100, 20, 50, 30, 1 } } } },
} };

TEST_F(SoundfileGroups, EveryBuiltinGroupHoldsItsFilesAndSettings)
{
    for (int g = 0; g < 11; ++g) {
        SCOPED_TRACE(g);
        const auto entries = Mood::ParseSoundFileList(Mood::GetSoundFileList(g));
        ASSERT_EQ(entries.size(), 3u);
        for (size_t e = 0; e < 3; ++e) {
            SCOPED_TRACE(e);
            const ExpectedEntry& want = kExpectedGroups[static_cast<size_t>(g)][e];
            const QString file = QString::fromUtf8(want.file);
            // Case is ignored because the list holds title-cased names; the next two checks pin
            // that casing and the original one in the built-in names.
            EXPECT_EQ(entries[e].name.compare(file, Qt::CaseInsensitive), 0) << entries[e].name.toStdString();
            EXPECT_EQ(entries[e].name, Mood::TitleCase(file));
            EXPECT_TRUE(Mood::BuiltinSoundfileNames().contains(file));
            // The expected array has only eight elements, so the condition also keeps k from
            // reading past its end.
            for (size_t k = 0; k < 12; ++k)
                EXPECT_EQ(entries[e].settings[k], k < 8 ? want.settings[k] : 0) << "setting " << k;
        }
    }
}

TEST_F(SoundfileGroups, BuiltinSoundfileNamesAreTheTwentyOneFiles)
{
    // Not const, because removeDuplicates changes the list; it returns how many names it took out.
    // The groups above use 21 different files, each looked up in this list, so the two tests
    // together fix its contents.
    QStringList names = Mood::BuiltinSoundfileNames();
    ASSERT_EQ(names.size(), 21);
    EXPECT_EQ(names.first(), "Blue Jays Cry.aiff");
    EXPECT_EQ(names.at(5), "Down by the River.aiff");
    EXPECT_EQ(names.last(), "Whale Songs.aiff");
    EXPECT_EQ(names.removeDuplicates(), 0);
}

// A pan p is kept as (p + 100) / 2 in whole numbers and read back as twice that less 100. Even
// pans survive: 20 is kept as 60 and gives 20. Odd ones drop by one: 99 is kept as 99 and gives
// 98.
TEST_F(SoundfileGroups, PanIsKeptHalvedAndReadBack)
{
    struct Case {
        int pan;
        int kept;
        int readBack;
    };
    const Case cases[] = {
        { -100, 0, -100 }, { 100, 100, 100 }, { 20, 60, 20 }, { 0, 50, 0 }, { -99, 0, -100 }, { 99, 99, 98 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        // Built anew for each case, since SetSoundfileName overwrites the pan in place and a
        // second call on the same array would convert it twice.
        std::vector<int> settings { 1, 2, 3, c.pan, 4 };
        const QString entry = Mood::SetSoundfileName("x.aiff", settings);
        EXPECT_EQ(settings[3], c.kept); // converted in the caller's array
        EXPECT_EQ(entry.at(3).unicode(), c.kept + 15);
        EXPECT_EQ(Mood::SoundfileEntry::parse(entry).settings[3], c.readBack);
        EXPECT_EQ(Mood::EncodeSoundfileSetting(3, c.pan).unicode(), c.kept + 15);
    }
}

// A setting of 113 becomes code 128, the first that UTF-8 writes in two bytes. Here 240, 171, 113
// and 200 reach that range, so 21 characters take 25 bytes, and the settings must be counted in
// characters, not bytes.
TEST_F(SoundfileGroups, ValuesAboveOneHundredTwelveSurviveUtf8)
{
    Mood::SoundfileEntry entry;
    entry.settings = { 5, 240, 171, 100, 113, 200, 30, 1, 0, 0, 0, 7 };
    entry.name = "Rain.aiff";
    const QString text = entry.format();
    ASSERT_EQ(text.size(), 12 + 9);

    const QByteArray utf8 = text.toUtf8();
    EXPECT_GT(utf8.size(), text.size()); // two-byte characters
    const Mood::SoundfileEntry back = Mood::SoundfileEntry::parse(QString::fromUtf8(utf8));
    EXPECT_EQ(back.settings, entry.settings);
    EXPECT_EQ(back.name, "Rain.aiff");
}

// Missing settings are written as code 15, the pan included: it is not moved to 50 first, so an
// absent pan reads back as -100, not as the middle.
TEST_F(SoundfileGroups, ShortSettingArraysArePaddedWithZeros)
{
    std::vector<int> eight { 5, 20, 50, 0, 50, 80, 30, 1 };
    EXPECT_EQ(Mood::SetSoundfileName("", eight).size(), 12);

    std::vector<int> two { 7, 9 };
    const QString entry = Mood::SetSoundfileName("a b.aiff", two);
    EXPECT_EQ(codes(entry.left(12)), (std::vector<int> { 22, 24, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15 }));
    EXPECT_EQ(entry.mid(12), "A B.aiff");
    EXPECT_EQ(two, (std::vector<int> { 7, 9 }));
    EXPECT_EQ(reported, 0);
}

// Adding 15 alone would give -1 the code 14 and -15 the code 0. Codes must stay at 15 or above,
// and a separator inside an entry would split it in two.
TEST_F(SoundfileGroups, UnencodableValuesNeverProduceTheSeparator)
{
    std::vector<int> settings { -1, -15, -400, -300, 0, 0, 0, 0, 0, 0, 0, 0 };
    const QString entry = Mood::SetSoundfileName("Rain.aiff", settings);
    EXPECT_FALSE(entry.contains(GlobalMethods::FileSeparator));
    for (int k = 0; k < 12; ++k)
        EXPECT_GE(entry.at(k).unicode(), 15) << k;
}

// The placeholder is dropped only when read as a list; parsed as a single entry, it still yields a
// name. Of File 0 to File 32 the first 32 are kept, so the last is File 31.
TEST_F(SoundfileGroups, ListEntriesSkipThePlaceholderAndStopAtThirtyTwo)
{
    EXPECT_TRUE(Mood::SoundFileListEntries(Mood::kNoSoundfileList).isEmpty());
    EXPECT_TRUE(Mood::SoundFileListEntries(QString()).isEmpty());
    EXPECT_EQ(Mood::SoundfileEntry::parse(Mood::kNoSoundfileList).name, "[no file]");

    QStringList many;
    for (int i = 0; i < 33; ++i)
        many.append(Mood::SoundfileEntry { {}, QString("File %1.aiff").arg(i) }.format());
    const auto entries = Mood::ParseSoundFileList(many.join(GlobalMethods::FileSeparator));
    ASSERT_EQ(entries.size(), 32u);
    EXPECT_EQ(entries.back().name, "File 31.aiff");
    EXPECT_EQ(Mood::SoundFileListEntries(Mood::GetSoundFileList(5)).size(), 3);
}

TEST_F(SoundfileGroups, ShortEntryReadsMissingSettingsAsZero)
{
    const QString text = QString(QChar(20)) + QChar(25);
    const Mood::SoundfileEntry entry = Mood::SoundfileEntry::parse(text);
    EXPECT_EQ(entry.settings[0], 5);
    EXPECT_EQ(entry.settings[1], 10);
    EXPECT_EQ(entry.settings[2], 0);
    EXPECT_EQ(entry.settings[3], -100);
    EXPECT_TRUE(entry.name.isEmpty());
}

// A word starts after a space or an opening bracket, but not after an apostrophe or the dot, so
// the extension ends up in lower case.
TEST_F(SoundfileGroups, TitleCase)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Down by the River.aiff", "Down By The River.aiff" },
        { "WALL of crickets.AIFF", "Wall Of Crickets.aiff" },
        { "  two  spaces.wav", "  Two  Spaces.wav" },
        { "(live) rain's end.mp3", "(Live) Rain's End.mp3" },
        { "élan vital.aiff", "Élan Vital.aiff" },
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Mood::TitleCase(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(SoundfileGroups, CopyPlusSoundfilesFillsOneRowOnly)
{
    Mood::NumMoods = 3;
    Mood::ReDimSettings(3);
    for (int c = 0; c < 81; ++c) {
        Mood::Set(2, c) = -1;
        Mood::SetTemp(2, c) = -2;
    }
    Mood::NameTemp[2] = "old";
    Mood::SaveSoundFileList[2] = "saved";
    Mood::Data.clear();
    // Multiples of 1.5 up to 120 are exact in binary, so they can be compared exactly, and each
    // column differs, so a shift by one would show.
    for (int c = 0; c < 81; ++c)
        Mood::Data.push_back(c * 1.5);
    Mood::SetMoodCopyData("Wine Time", 4);

    Mood::CopyPlusSoundfiles(2);

    EXPECT_EQ(Mood::Name[2], "Wine Time");
    for (int c = 0; c < 81; ++c) {
        EXPECT_EQ(Mood::Set(2, c), c * 1.5);
        EXPECT_EQ(Mood::SetTemp(2, c), -2);
        EXPECT_EQ(Mood::Set(1, c), 0);
    }
    EXPECT_EQ(Mood::SoundFileList[2], Mood::GetSoundFileList(4));
    EXPECT_EQ(Mood::NameTemp[2], "old");
    EXPECT_EQ(Mood::SaveSoundFileList[2], "saved");
    EXPECT_TRUE(Mood::SoundFileList[1].isEmpty());
}

// Fifty values fill columns 0 to 49, so column 60 must keep its 7, and the short input is no
// error.
TEST_F(SoundfileGroups, CopyPlusSoundfilesCopiesOnlyTheValuesPresent)
{
    Mood::ReDimSettings(1);
    Mood::Set(0, 60) = 7;
    Mood::Data.assign(50, 3.0);
    Mood::SetMoodCopyData("Short", 0);
    Mood::CopyPlusSoundfiles(0);
    EXPECT_EQ(Mood::Set(0, 49), 3.0);
    EXPECT_EQ(Mood::Set(0, 60), 7);
    EXPECT_EQ(reported, 0);
}

// With two rows the valid indexes are 0 and 1, so 2 is the first one past the end.
TEST_F(SoundfileGroups, CopyPlusSoundfilesOutsideTheTableIsReported)
{
    Mood::ReDimSettings(2);
    Mood::Data.assign(81, 1.0);
    Mood::SetMoodCopyData("Nowhere", 0);
    Mood::CopyPlusSoundfiles(2);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(Mood::Name.contains("Nowhere"));
}

} // namespace
