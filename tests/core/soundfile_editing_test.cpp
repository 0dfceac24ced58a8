/*
 * Exercises the soundfile commands: ticking files, storing settings, changing all moods at once,
 * removing missing files and undoing. Each mood's list is one string in the static
 * Mood::SoundFileList, its entries joined by FileSeparator, each entry being encoded settings
 * followed by a file name. The fixture reads a temporary folder into rows, and the mapping ties
 * those rows to a mood's entries: entryOfRow goes from row to entry, soundfileRow the other way.
 */
#include "core/soundfile_editing.h"

#include "core/glimwaver_core.h"
#include "engine/mood_sound.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "engine/soundfiles/soundfiles.h"
#include "scripted_asker.h"
#include "services/global_methods.h"
#include "soundfile_fixtures.h"

#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace {

namespace F = SoundfileFixtures;
using Settings = SoundfileEditing::Settings;

// The soundfile commands on the core alone, no window: a soundfiles folder
// of two short files the fixture writes, every mood without soundfiles.
class SoundfileEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.engineStarted();
        for (const char* name : { "Rain.wav", "Surf.wav" })
            ASSERT_TRUE(F::write(dir.filePath(QString::fromLatin1(name)), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                44100, 1, 44100, F::sine(440, 44100, 0.5f)));
        // The lists are static and keep what an earlier test wrote. A mood without soundfiles
        // holds the marker kNoSoundfileList, which the checks below compare with.
        for (int m = 0; m < Mood::NumMoods; ++m)
            Mood::SoundFileList[m] = Mood::kNoSoundfileList;
        // The path has to be set before GetSoundfiles, which fills the rows from that folder.
        core.engine().soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.path());
        core.engine().playback.GetSoundfiles();
        sf.setChangeAll(false);
        sf.rememberSettings();
    }
    // The all-moods test ends with the switch on. TearDown runs before the members are destroyed,
    // so sf can still be used here.
    void TearDown() override { sf.setChangeAll(false); }

    // Builds the text expected in a list for one file. The name follows the encoded settings
    // directly, with no separator between them.
    static QString entry(const QString& name, const Settings& s = SoundfileEditing::defaults(1))
    {
        return SoundfileEditing::encode(s) + name;
    }

    // Members are built in this order and destroyed in reverse. The core has to come before
    // soundOn and sf, which are made from it. The asker answers 1 to each question, so no command
    // waits for a user.
    ScriptedAsker asker { [](const Question&) { return 1; } };
    EngineTest::Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    SoundfileEditing& sf = core.soundfileEditing();
    QTemporaryDir dir;
};

TEST_F(SoundfileEditingTest, ATickListsTheFileMapsItAndTellsTheList)
{
    ASSERT_EQ(sf.rowCount(), 2);
    // The rows come in name order, Rain.wav as 0 and Surf.wav as 1; the later tests use these
    // numbers.
    ASSERT_EQ(sf.rowText(1, 0), "Surf.wav");
    std::vector<int> changed;
    QObject::connect(&sf, &SoundfileEditing::listChanged, &sf, [&changed](int mood) { changed.push_back(mood); });

    // The result tells whether the file is listed afterwards: true here, false when the same call
    // takes it out again below.
    EXPECT_TRUE(sf.toggle(0, 1));
    EXPECT_EQ(Mood::SoundFileList[0], entry("Surf.wav"));
    EXPECT_EQ(sf.entryOfRow(1), 0);
    EXPECT_EQ(sf.soundfileRow(0), 1);
    // -1 means that the row's file is not in the mood's list.
    EXPECT_EQ(sf.entryOfRow(0), -1);
    EXPECT_EQ(sf.selectedCount(), 1);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 0);

    // Adding a listed file again lists it once.
    EXPECT_TRUE(sf.toggle(0, 1, SoundfileEditing::Mode::Add));
    EXPECT_EQ(sf.entryCount(0), 1);

    EXPECT_FALSE(sf.toggle(0, 1));
    EXPECT_EQ(Mood::SoundFileList[0], Mood::kNoSoundfileList);
    EXPECT_EQ(sf.entryOfRow(1), -1);
    EXPECT_EQ(Mood::SoundFileList[1], Mood::kNoSoundfileList) << "other moods keep their lists";
}

TEST_F(SoundfileEditingTest, SettingsStoredForAnEntryComeBackWhenTheFileIsTickedAgain)
{
    ASSERT_TRUE(sf.toggle(0, 0));
    Settings s = SoundfileEditing::defaults(1);
    s[2] = 40; // volume
    s[3] = -60; // pan
    // Settings are stored by position in the list, not by row, so the row is translated first.
    sf.storeSettings(0, sf.entryOfRow(0), s);
    EXPECT_EQ(Mood::SoundFileList[0], entry("Rain.wav", s));

    ASSERT_FALSE(sf.toggle(0, 0));
    Settings remembered {};
    // The file has left the list, so -1 is passed for the entry and the settings must come from
    // what was remembered for the file.
    ASSERT_TRUE(sf.settingsOf(0, -1, 0, remembered));
    EXPECT_EQ(remembered, s);
    ASSERT_TRUE(sf.toggle(0, 0));
    EXPECT_EQ(Mood::SoundFileList[0], entry("Rain.wav", s));
}

TEST_F(SoundfileEditingTest, TheAllMoodsSwitchGivesEveryMoodTheListAndTheMotion)
{
    ASSERT_TRUE(sf.toggle(0, 0));
    sf.setMotion(0, SoundfileMotionType, 2);
    EXPECT_EQ(Mood::SoundFileList[1], Mood::kNoSoundfileList);
    EXPECT_NE(Mood::Set(1, SoundfileMotionType), 2);

    sf.setChangeAll(true);
    // Mood 0 now lists both files. The other moods receive its whole list, including Rain.wav,
    // which was ticked while the switch was off.
    ASSERT_TRUE(sf.toggle(0, 1));
    sf.setMotion(0, SoundfileMotionType, 1);
    for (int m = 0; m < Mood::NumMoods; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(Mood::SoundFileList[m], Mood::SoundFileList[0]);
        EXPECT_EQ(Mood::Set(m, SoundfileMotionType), 1);
    }

    sf.clear(0);
    for (int m = 0; m < Mood::NumMoods; ++m)
        EXPECT_EQ(Mood::SoundFileList[m], Mood::kNoSoundfileList);
}

TEST_F(SoundfileEditingTest, MissingFilesAreFoundAndTheirReferencesRemovedFromEveryMood)
{
    // Entry 0 names a file that is not in the folder, and entry 1 is Rain.wav in another case.
    Mood::SoundFileList[0]
        = QStringList { entry("Gone.wav"), entry("rain.WAV") }.join(GlobalMethods::FileSeparator);
    Mood::SoundFileList[1]
        = QStringList { entry("Surf.wav"), entry("Gone.wav") }.join(GlobalMethods::FileSeparator);
    sf.map(0);
    // Names match the folder's files ignoring case.
    EXPECT_EQ(sf.entryOfRow(0), 1);
    // -999 marks a listed entry whose file is missing, as opposed to the -1 for a row that is not
    // listed.
    EXPECT_EQ(sf.soundfileRow(0), -999);
    EXPECT_TRUE(sf.hasMissing());

    // Called for mood 0, yet mood 1 loses its Gone.wav as well. The entries that stay keep their
    // spelling, so rain.WAV is not rewritten.
    sf.removeMissing(0);
    EXPECT_EQ(Mood::SoundFileList[0], entry("rain.WAV"));
    EXPECT_EQ(Mood::SoundFileList[1], entry("Surf.wav"));
    sf.map(0);
    EXPECT_FALSE(sf.hasMissing());
}

} // namespace

namespace {

// Undo of a list change takes back what the change wrote and nothing
// else: entries it added leave, entries it took out come back at their
// place, settings it changed return, and what happened since stays.
TEST_F(SoundfileEditingTest, UndoingAListChangeTakesBackOnlyWhatItWrote)
{
    Settings loud = SoundfileEditing::defaults(1);
    loud[2] = 90;
    const QString a = entry("A.wav"), b = entry("B.wav"), c = entry("C.wav");
    const QString aLoud = entry("A.wav", loud), cLoud = entry("C.wav", loud);
    // Joining no entries would give an empty string, which is not the marker for an empty list.
    auto list = [](const QStringList& entries) {
        return entries.isEmpty() ? Mood::kNoSoundfileList : entries.join(GlobalMethods::FileSeparator);
    };
    // The list before the change, right after it, at the moment of the undo, and as the undo
    // should leave it.
    struct Case {
        const char* what;
        QStringList before, after, now, undone;
    };
    // In the third case the change took out b, and c was made louder afterwards. The undo puts b
    // back between a and c and leaves the louder c alone. In the fifth, b was deleted after the
    // change, so only the settings of a return and b stays out.
    const Case cases[] = {
        { "nothing since: the text before exactly", { b, a }, { a, b, c }, { a, b, c }, { b, a } },
        { "an added entry leaves, one deleted since stays out", { a, b }, { a, b, c }, { a, c }, { a } },
        { "a removed entry comes back at its place", { a, b, c }, { a, c }, { a, cLoud }, { a, b, cLoud } },
        { "a removed entry listed again since stays once", { a, b }, { a }, { b, a }, { b, a } },
        { "changed settings return where the entry still is", { a, b }, { aLoud, b }, { c, aLoud },
            { c, a } },
        { "a cleared list stays clear", { a }, { aLoud }, {}, {} },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Mood::SoundFileList[1] = list(k.now);
        // Takes the lists before and after the change as pairs of mood and text, and returns each
        // mood with the list the undo replaced, here k.now.
        const auto back = sf.undoLists({ { 1, list(k.before) } }, { { 1, list(k.after) } });
        EXPECT_EQ(Mood::SoundFileList[1], list(k.undone));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], std::make_pair(1, list(k.now)));
        EXPECT_EQ(Mood::SoundFileList[0], Mood::kNoSoundfileList) << "other moods keep their lists";
    }
}

} // namespace
