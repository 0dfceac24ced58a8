/*
 * Counts the signals a MoodStore emits while moods are edited, and checks them against the number
 * expected for each edit. The fixture builds a core on an engine rig without sound, writes two
 * sine files to a temporary folder and clears the soundfile lists. The first test runs a table of
 * edits in order on one core, so later rows start from the values earlier ones left behind. The
 * second writes with mood and column numbers outside the table and expects no row or now-playing
 * signal.
 */
#include "core/mood_store.h"

#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "core/soundfile_editing.h"
#include "engine/mood_sound.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "scripted_asker.h"
#include "soundfile_fixtures.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

namespace F = SoundfileFixtures;

// How often the store announced each kind of change while it lives.
struct Announcements {
    explicit Announcements(MoodStore& moods)
    {
        QObject::connect(&moods, &MoodStore::moodChanged, &context, [this](int) { ++rows; });
        QObject::connect(&moods, &MoodStore::nowPlayingChanged, &context, [this] { ++nowPlaying; });
        QObject::connect(&moods, &MoodStore::moodsReplaced, &context, [this] { ++replaced; });
    }
    // Receiver of all three connections: Qt drops them when it is destroyed, so no lambda touches
    // the counters of a finished case.
    QObject context;
    int rows = 0;
    int nowPlaying = 0;
    int replaced = 0;
};

// The core on the engine with a soundfiles folder of two files: every
// change the editing objects make reaches the windows as the store's
// signals, each once.
class MoodStoreOwner : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.engineStarted();
        for (const char* name : { "Rain.wav", "Surf.wav" })
            ASSERT_TRUE(F::write(dir.filePath(QString::fromLatin1(name)), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                44100, 1, 44100, F::sine(440, 44100, 0.5f)));
        // Mood's lists are static, so each one is emptied here; the toggles in the tests then
        // start from a known state.
        for (int m = 0; m < Mood::NumMoods; ++m)
            Mood::SoundFileList[m] = Mood::kNoSoundfileList;
        // By now both files are written, and the path is set before GetSoundfiles is called,
        // because the tests toggle files 0 and 1.
        core.engine().soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.path());
        core.engine().playback.GetSoundfiles();
        core.soundfileEditing().rememberSettings();
        playing = core.moods().currentMood();
        // Needs a playing mood that is not the last one in the table.
        other = playing + 1;
    }

    ScriptedAsker asker { [](const Question&) { return 1; } };
    EngineTest::Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    QTemporaryDir dir;
    int playing = 0;
    int other = 1;
};

TEST_F(MoodStoreOwner, EachChangeFromTheEditingPathsIsAnnouncedOnceByTheStore)
{
    MoodEditing& edit = core.editing();
    SoundfileEditing& sf = core.soundfileEditing();
    MoodStore& moods = core.moods();
    const int program = edit.program(playing, 0);
    // Differs from the current program in either case: 5 gives 6, anything else gives 5. The first
    // row is therefore a real change and the second, with the same value, is not.
    const int otherProgram = program == 5 ? 6 : 5;
    const double key = edit.value(playing, MusicalKey);
    // The order of the rows matters. Putting the other mood's list back to none counts as a change
    // only because an earlier row toggled file 0 into it.
    const struct {
        const char* what;
        std::function<void()> change;
        int rowsChanged; // moodChanged of the mood changed
        int nowPlaying;
        int replaced;
    } cases[] = {
        { "the playing mood's instrument", [&] { edit.setProgram(playing, 0, otherProgram); }, 1, 1, 0 },
        { "the same instrument again", [&] { edit.setProgram(playing, 0, otherProgram); }, 0, 0, 0 },
        { "another mood's instrument", [&] { edit.setProgram(other, 1, otherProgram); }, 1, 0, 0 },
        { "the playing mood's key", [&] { edit.setValue(playing, MusicalKey, key == 3 ? 4 : 3); }, 0, 1, 0 },
        { "another mood's key", [&] { edit.setValue(other, MusicalKey, 7); }, 0, 0, 0 },
        { "a value the lists do not show", [&] { edit.setValue(playing, Tempo, 3); }, 0, 0, 0 },
        { "the key step back to none", [&] { edit.applyKeyStep(playing, 0); }, 0, 1, 0 },
        { "another mood's soundfiles", [&] { sf.toggle(other, 0); }, 1, 0, 0 },
        { "the playing mood's soundfiles", [&] { sf.toggle(playing, 1); }, 1, 1, 0 },
        { "a soundfile list put back", [&] { sf.restoreLists({ { other, Mood::kNoSoundfileList } }); }, 1, 0, 0 },
        { "a level switch", [&] { core.player().toggleSoundfiles(); }, 0, 0, 0 },
        { "a mood restored from its session copy",
            [&] {
                // The name is written straight into the model, so the signals counted in this row
                // come from restoreMoods.
                Mood::Name[other] = QStringLiteral("Renamed");
                moods.restoreMoods({ other }, false);
            },
            1, 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Announcements heard(moods);
        c.change();
        EXPECT_EQ(heard.rows, c.rowsChanged);
        EXPECT_EQ(heard.nowPlaying, c.nowPlaying);
        EXPECT_EQ(heard.replaced, c.replaced);
    }
}

TEST_F(MoodStoreOwner, WritesThroughTheStoreStayInsideTheTable)
{
    MoodStore& moods = core.moods();
    Announcements heard(moods);
    const int n = moods.count();
    // Valid moods run from 0 to n - 1, so -1 and n are the nearest numbers outside on either side;
    // the third call tries the column limit on a valid mood.
    moods.setValue(-1, Instrument, 3);
    moods.setValue(n, Instrument, 3);
    moods.setValue(0, 81, 3);
    EXPECT_FALSE(moods.setSoundfileList(n, QStringLiteral("x")));
    EXPECT_FALSE(moods.setSoundfileList(0, Mood::SoundFileList.at(0))) << "unchanged";
    moods.setRememberedSettings(n, 0, QStringLiteral("x"));
    moods.setSoundfileRow(n, 3);
    EXPECT_EQ(heard.rows + heard.nowPlaying, 0);
    EXPECT_EQ(moods.count(), n);
}

} // namespace
