#include "engine/mood_sound.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

// Code that has no engine handed to it reaches the one made last of those
// alive, else a spare one; an engine someone owns keeps its values through a
// module reset, and only the spare starts again.
TEST(MoodEngineLifetime, TheEngineReachedIsTheNewestAliveElseTheSpare)
{
    MoodSound::resetModuleState();
    MoodEngine& spare = MoodSound::engine();
    {
        MoodEngine first;
        EXPECT_EQ(&MoodSound::engine(), &first);
        {
            auto second = std::make_unique<MoodEngine>();
            const MoodEngine third;
            EXPECT_EQ(&MoodSound::engine(), &third);
            second.reset();
            EXPECT_EQ(&MoodSound::engine(), &third) << "one going in between changes nothing";
        }
        EXPECT_EQ(&MoodSound::engine(), &first);
        first.play.PlayIt = false;
        MoodSound::resetModuleState();
        EXPECT_FALSE(first.play.PlayIt) << "an owned engine keeps its values";
        EXPECT_EQ(&MoodSound::engine(), &first);
    }
    EXPECT_EQ(&MoodSound::engine(), &spare);
    spare.play.MasterVolSet = 3;
    MoodSound::resetModuleState();
    EXPECT_EQ(&MoodSound::engine(), &spare) << "the spare starts again where it was";
    EXPECT_EQ(MoodSound::engine().play.MasterVolSet, 50);
}

TEST(MoodEngineLifetime, ANewEngineRecordsIntoTheDocumentsFolder)
{
    const MoodEngine engine;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(engine.recording.RecordFilePath, documents);
    EXPECT_EQ(engine.recording.RecordDirectory, QFileInfo(documents));
    EXPECT_EQ(engine.recording.RecordFileName, QStringLiteral("GlimWaver Audio"));
}

} // namespace
