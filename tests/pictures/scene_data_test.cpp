#include "pictures/scene_data.h"

#include "../peak_memory.h"
#include "scripted_asker.h"

#include "model/mood_tables.h"
#include "services/globals.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SceneDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        ProgramFolders::SceneFolderPath = m_dir.path();
        SceneSupport::SceneDataFile = m_dir.filePath("SceneData");
    }
    void TearDown() override
    {
        SceneSupport::SceneDataFile.clear();
        Globals::resetModuleState();
    }
    void setPictures(int count)
    {
        Pictures::SceneCount = count;
        Pictures::SceneTitle = { QString::number(count) };
        Pictures::SceneTime.assign(std::size_t(count) + 1, 60);
        Pictures::SceneTime[0] = count;
        for (int n = 1; n <= count; ++n)
            Pictures::SceneTitle.append(QStringLiteral("P%1").arg(n));
    }
    QTemporaryDir m_dir;
};

TEST_F(SceneDataTest, WritesTheWorkedExample)
{
    setPictures(2);
    Pictures::SceneTitle = { "2", "Sunset", "Beach" };
    Pictures::SceneTime = { 2, 60, 90 };
    Pictures::PicNum = 2;
    MoodFileExtras::TimerChangeAllMoods = false;
    Pictures::TimerChangeAllScenes = true;
    EXPECT_EQ(SceneSupport::ComposeSceneData(), "2\n2\nSunset\nBeach\n2\n60\n90\n0\n1\n");

    ASSERT_TRUE(SceneSupport::SaveSceneData());
    Pictures::SceneTitle = { "0" };
    Pictures::SceneTime = { 0 };
    Pictures::PicNum = 1;
    Pictures::TimerChangeAllScenes = false;
    SceneSupport::SetupSceneData();
    EXPECT_EQ(Pictures::PicNum, 2);
    EXPECT_EQ(Pictures::SceneTitle, QStringList({ "2", "Sunset", "Beach" }));
    EXPECT_EQ(Pictures::SceneTime, std::vector<int>({ 2, 60, 90 }));
    EXPECT_FALSE(MoodFileExtras::TimerChangeAllMoods);
    EXPECT_TRUE(Pictures::TimerChangeAllScenes);
}

TEST_F(SceneDataTest, ReconcilesWithThePicturesOnDisk)
{
    struct Case {
        const char* name;
        int pictures;
        QByteArray file;
        QStringList titles;
        std::vector<int> times;
        int picNum;
        bool moods;
        bool scenes;
    };
    const Case cases[] = {
        { "3 titles for 5 pictures", 5, "1\n3\nA\nB\nC\n0\n0\n0\n",
            { "5", "A", "B", "C", "Scene4", "Scene5" }, { 5, 60, 60, 60, 60, 60 }, 1, false, false },
        { "5 titles for 3 pictures", 3, "3\n5\nA\nB\nC\nD\nE\n3\n10\n20\n30\n1\n0\n", { "3", "A", "B", "C" },
            { 3, 10, 20, 30 }, 3, true, false },
        { "2 times for 4 pictures", 4, "1\n4\nA\nB\nC\nD\n2\n5\n6\n0\n1\n", { "4", "A", "B", "C", "D" },
            { 4, 5, 6, 60, 60 }, 1, false, true },
        { "6 times for 4 pictures", 4, "1\n4\nA\nB\nC\nD\n6\n1\n2\n3\n4\n5\n6\n1\n1\n",
            { "4", "A", "B", "C", "D" }, { 4, 1, 2, 3, 4 }, 1, true, true },
        { "empty file, 3 pictures", 3, "", { "3", "Scene1", "Scene2", "Scene3" }, { 3, 60, 60, 60 }, 0, false,
            false },
        { "CRLF line ends", 1, "1\r\n1\r\nDusk\r\n1\r\n45\r\n0\r\n1\r\n", { "1", "Dusk" }, { 1, 45 }, 1,
            false, true },
        { "a count far beyond the file", 2, "1\n2000000000\nA\n", { "2", "A", "Scene2" }, { 2, 60, 60 }, 1,
            false, false },
        { "negative counts", 2, "1\n-4\n-2\n0\n0\n", { "2", "Scene1", "Scene2" }, { 2, 60, 60 }, 1, false,
            false },
        { "current picture beyond the store", 2, "9\n2\nA\nB\n2\n1\n2\n0\n0\n", { "2", "A", "B" },
            { 2, 1, 2 }, 1, false, false },
        { "a switch must be exactly 1", 0, "0\n0\n0\n1 \ntrue\n", { "0" }, { 0 }, 0, false, false },
        { "binary rubbish", 2, QByteArray("\x01\xFF\x00\n\xFE", 5), { "2", "Scene1", "Scene2" },
            { 2, 60, 60 }, 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::resetModuleState();
        Pictures::SceneCount = c.pictures;
        SceneSupport::ReadSceneData(c.file);
        EXPECT_EQ(Pictures::SceneTitle, c.titles);
        EXPECT_EQ(Pictures::SceneTime, c.times);
        EXPECT_EQ(Pictures::PicNum, c.picNum);
        EXPECT_EQ(MoodFileExtras::TimerChangeAllMoods, c.moods);
        EXPECT_EQ(Pictures::TimerChangeAllScenes, c.scenes);
    }
}

// Titles of pictures the folder does not hold are read past, never kept: the
// reader says how many the file named, and the next save writes the
// pictures there are.
TEST_F(SceneDataTest, TitlesBeyondThePicturesAreCountedAndNotWrittenAgain)
{
    Pictures::SceneCount = 3;
    EXPECT_EQ(SceneSupport::ReadSceneData("1\n5\nA\nB\nC\nD\nE\n3\n1\n2\n3\n0\n0\n"), 5);
    EXPECT_EQ(SceneSupport::ComposeSceneData(), "1\n3\nA\nB\nC\n3\n1\n2\n3\n0\n0\n");
}

TEST_F(SceneDataTest, ATitleCannotBreakTheLines)
{
    setPictures(2);
    Pictures::SceneTitle[1] = QStringLiteral("two\nlines\rand\u2028more");
    const QByteArray data = SceneSupport::ComposeSceneData();
    Pictures::SceneTitle = { "0" };
    SceneSupport::ReadSceneData(data);
    EXPECT_EQ(Pictures::SceneTitle, QStringList({ "2", "two lines and more", "P2" }));
    EXPECT_EQ(Pictures::SceneTime, std::vector<int>({ 2, 60, 60 }));
}

TEST_F(SceneDataTest, UnicodeTitlesComeBack)
{
    setPictures(1);
    Pictures::SceneTitle[1] = QString::fromUtf8("Fjällsjö \u6E56");
    ASSERT_TRUE(SceneSupport::SaveSceneData());
    Pictures::SceneTitle = { "0" };
    SceneSupport::SetupSceneData();
    EXPECT_EQ(Pictures::SceneTitle.value(1), QString::fromUtf8("Fjällsjö \u6E56"));
}

TEST_F(SceneDataTest, NoOrUnreadableFileLeavesThePreferencesValues)
{
    setPictures(2);
    Pictures::PicNum = 2;
    SceneSupport::SetupSceneData();
    EXPECT_EQ(Pictures::SceneTitle, QStringList({ "2", "P1", "P2" }));

    // A folder where the file should be, and a file nobody may read.
    QDir(m_dir.path()).mkdir("SceneData");
    SceneSupport::SetupSceneData();
    EXPECT_EQ(Pictures::PicNum, 2);
    QDir(m_dir.path()).rmdir("SceneData");

    // The preferences' current picture, beyond the pictures on disk.
    Pictures::PicNum = 7;
    SceneSupport::SetupSceneData();
    EXPECT_EQ(Pictures::PicNum, 1);

    if (geteuid() != 0) {
        QFile file(SceneSupport::SceneDataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n0\n0\n0\n0\n");
        file.close();
        ::chmod(QFile::encodeName(SceneSupport::SceneDataFile).constData(), 0);
        SceneSupport::SetupSceneData();
        EXPECT_EQ(Pictures::SceneTitle, QStringList({ "2", "P1", "P2" }));
    }
}

// A damaged data file of nothing but line ends, within the size read at
// all, names no title or time: the pictures keep their own names and
// times, and the reading costs a few times the file's size at most.
TEST_F(SceneDataTest, AFloodOfLineEndsIsReadWithinAFewTimesItsSize)
{
    constexpr qint64 kSize = 16'000'000;
    setPictures(2);
    ASSERT_FALSE(writeRepeatedLines(SceneSupport::SceneDataFile, "\n", kSize).isEmpty());
    const std::optional<PeakMemory> peak = PeakMemory::mark();
    if (!peak)
        GTEST_SKIP() << "this system does not let the peak memory be measured";
    SceneSupport::SetupSceneData();
    EXPECT_LT(peak->growth(), 3 * kSize) << peak->growth() / (1024 * 1024) << " MB";
    EXPECT_EQ(Pictures::SceneTitle, QStringList({ "2", "Scene1", "Scene2" }));
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 2, 60, 60 }));
}

// A damaged data file naming millions of pictures, within the size read at
// all, while the folder holds two: the titles beyond them are dropped as
// they are read, so the reading costs a few times the file's size at most,
// and the user hears how many were named.
TEST_F(SceneDataTest, MillionsOfTitlesOfMissingPicturesAreDroppedAsTheyAreRead)
{
    constexpr int kTitles = 8'000'000;
    setPictures(2);
    {
        QFile file(SceneSupport::SceneDataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\n" + QByteArray::number(kTitles) + "\n");
        const QByteArray block = QByteArray("x\n").repeated(1'000'000);
        for (int k = 0; k < kTitles / 1'000'000; ++k)
            ASSERT_EQ(file.write(block), block.size());
    }
    const qint64 size = QFileInfo(SceneSupport::SceneDataFile).size();
    const std::optional<PeakMemory> peak = PeakMemory::mark();
    if (!peak)
        GTEST_SKIP() << "this system does not let the peak memory be measured";
    const std::optional<Notice> notice = SceneSupport::SetupSceneData();
    EXPECT_LT(peak->growth(), 3 * size) << peak->growth() / (1024 * 1024) << " MB";
    EXPECT_EQ(Pictures::SceneTitle, QStringList({ "2", "x", "x" }));
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 2, 60, 60 }));
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(notice->message.startsWith(QString::number(kTitles - 2))) << notice->message.toStdString();
}

// The pictures went (the folder moved away or emptied) while the data still
// names them: after the start nothing names a picture the store does not
// hold, the user is told once, and the next save writes no phantom entries.
TEST_F(SceneDataTest, PicturesTheStoreDoesNotHoldAreDroppedAndToldOnce)
{
    // Given back, not shown: no asker is asked.
    ScriptedAsker asker;
    setPictures(3);
    Pictures::PicNum = 3;
    Pictures::UserSceneNums = { 1, 3 };
    Pictures::NumUserScenes = 2;
    ASSERT_TRUE(SceneSupport::SaveSceneData());

    struct Case {
        const char* name;
        int pictures; // counted in the folder at the start
        QStringList titles;
        std::vector<int> marked;
        int picNum;
    };
    const Case cases[] = {
        { "all gone", 0, { "0" }, {}, 0 },
        { "one left", 1, { "1", "P1" }, { 1 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pictures::SceneCount = c.pictures;
        Pictures::UserSceneNums = { 1, 3 };
        Pictures::NumUserScenes = 2;
        const std::optional<Notice> notice = SceneSupport::SetupSceneData();
        EXPECT_EQ(Pictures::SceneTitle, c.titles);
        EXPECT_EQ(Pictures::SceneTime.size(), std::size_t(c.pictures) + 1);
        EXPECT_EQ(Pictures::UserSceneNums, c.marked);
        EXPECT_EQ(Pictures::NumUserScenes, int(c.marked.size()));
        EXPECT_EQ(Pictures::PicNum, c.picNum);
        ASSERT_TRUE(notice.has_value());
        EXPECT_TRUE(notice->message.contains(QStringLiteral("missing"))) << notice->message.toStdString();
        EXPECT_EQ(notice->icon, Notice::Icon::Caution);

        // Saved and started again: nothing phantom is written, nothing more is said.
        ASSERT_TRUE(SceneSupport::SaveSceneData());
        Pictures::SceneTitle = { "0" };
        EXPECT_FALSE(SceneSupport::SetupSceneData().has_value()) << "said once";
        EXPECT_EQ(Pictures::SceneTitle, c.titles);
        EXPECT_TRUE(asker.questions.empty());
        setPictures(3);
        Pictures::PicNum = 3;
        ASSERT_TRUE(SceneSupport::SaveSceneData());
    }
}

TEST_F(SceneDataTest, AFailedSaveKeepsTheOldFile)
{
    setPictures(1);
    ASSERT_TRUE(SceneSupport::SaveSceneData());
    const QByteArray old = SceneSupport::ComposeSceneData();
    // The temporary file cannot be made: a folder stands where it would go,
    // or (as an ordinary user) the folder is read-only.
    Pictures::SceneTitle[1] = QStringLiteral("changed");
    SceneSupport::SceneDataFile = m_dir.filePath("missing folder/SceneData");
    EXPECT_FALSE(SceneSupport::SaveSceneData());
    SceneSupport::SceneDataFile = m_dir.filePath("SceneData");
    QFile file(SceneSupport::SceneDataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({ "SceneData" }));
}

TEST_F(SceneDataTest, PlayList)
{
    Pictures::UserSceneNums = { 2, 5, 7 };
    Pictures::NumUserScenes = 3;
    int position = 99;
    EXPECT_TRUE(SceneSupport::InSceneTimerList(5, position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(SceneSupport::InSceneTimerList(4, position));
    EXPECT_EQ(position, -1);

    SceneSupport::DeleteSceneFromList(4);
    EXPECT_EQ(Pictures::NumUserScenes, 3);
    SceneSupport::DeleteSceneFromList(5);
    EXPECT_EQ(Pictures::UserSceneNums, std::vector<int>({ 2, 7 }));
    EXPECT_EQ(Pictures::NumUserScenes, 2);
    SceneSupport::DeleteSceneFromList(2);
    SceneSupport::DeleteSceneFromList(7);
    EXPECT_TRUE(Pictures::UserSceneNums.empty());
    EXPECT_EQ(Pictures::NumUserScenes, 0);
}

} // namespace
