/*
 * Checks that a newly constructed MoodEngine, with nothing set on it, already points its
 * recordings at the user's documents folder under a default file name.
 */
#include "engine/mood_sound.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

namespace {

TEST(MoodEngineLifetime, ANewEngineRecordsIntoTheDocumentsFolder)
{
    const MoodEngine engine;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(engine.recording.RecordFilePath, documents);
    EXPECT_EQ(engine.recording.RecordDirectory, QFileInfo(documents));
    EXPECT_EQ(engine.recording.RecordFileName, QStringLiteral("GlimWaver Audio"));
}

} // namespace
