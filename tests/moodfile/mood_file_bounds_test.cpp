#include "mood_file_fixture.h"

#include "../peak_memory.h"
#include "engine/mood_sound.h"
#include "moodfile/mood_import.h"
#include "state/program_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

// A file that is no mood file, however large within what is read at all, is
// refused with the words a small one gets, costing the program less than
// twice its size: it is judged by its first lines, never split whole, and
// its first line by its start. So is one whose count names more moods than
// its bytes can hold, before anything is sized from the count.
namespace {

using MoodFileBoundsTest = MoodFileTest;

// The file's head, then line over and over up to size bytes in all; its SHA-1.
QByteArray writeLines(const QString& path, const QByteArray& head, const QByteArray& line, qint64 size)
{
    if (head.isEmpty())
        return writeRepeatedLines(path, line, size);
    QByteArray contents = head;
    while (contents.size() + line.size() <= size)
        contents += line;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return {};
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha1);
}

TEST_F(MoodFileBoundsTest, AHugeFileOrAHugeCountIsRefusedWithinTwiceItsSize)
{
    struct File {
        const char* name;
        QByteArray head;
        QByteArray line;
        qint64 size;
        const char* why;
    };
    const std::vector<File> files {
        { "newlines.glwv", {}, "\n", 60'000'000, "it is empty" },
        { "xs.glwv", {}, "x\n", 40'000'000, "it is not a GlimWaver mood file (it has no version line)" },
        // One line, judged by its start: never decoded whole.
        { "one-line.glwv", {}, "x", 60'000'000, "it is not a GlimWaver mood file (it has no version line)" },
        // A million moods of no parameters, a line each: a table of
        // gigabytes from 5 MB.
        { "million.glwv", "1.3\n1000000\n0\n", "Mood\n", 5'000'014,
            "it is damaged (moods: 1000000, more than a file of 4.8 MB can hold)" },
    };
    MoodEngine engine;
    struct Way {
        const char* name;
        std::function<void(const QString&)> take;
        const char* message; // how the message begins, with the file's name
    };
    const std::vector<Way> ways {
        { "File > Open Mood File", [](const QString& path) { switchTo(path); },
            "The mood file \"%1\" can't be opened." },
        { "the program's argument",
            [](const QString& path) {
                MoodFileName::MoodsFileName = path;
                MoodsFile::GetMoodsNameAndFile();
            },
            "The mood file \"%1\" can't be opened." },
        { "File > Add Mood File", [&engine](const QString& path) { MoodImport::AddAMoodFile(engine, path); },
            "The mood file \"%1\" can't be added." },
    };
    const QString current = dir.filePath("Night.glwv");
    for (const File& f : files) {
        const QString path = dir.filePath(f.name);
        const QByteArray written = writeLines(path, f.head, f.line, f.size);
        ASSERT_FALSE(written.isEmpty());
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(f.name) + " by " + way.name);
            Mood::InitMoods(37);
            MoodFileName::MoodsFileName = current;
            ASSERT_TRUE(MoodsFile::SaveMoodsFile());
            const QByteArray saved = bytes(current);
            messages.clear();

            const std::optional<PeakMemory> peak = PeakMemory::mark();
            if (!peak)
                GTEST_SKIP() << "this system does not let the peak memory be measured";
            way.take(path);
            const long long growth = peak->growth();

            EXPECT_LT(growth, 2 * f.size)
                << growth / (1024 * 1024) << " MB for a file of " << f.size / (1024 * 1024) << " MB";
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(
                messages.at(0).startsWith(QString::fromLatin1(way.message).arg(QLatin1String(f.name))))
                << qPrintable(messages.at(0));
            EXPECT_TRUE(messages.at(0).contains(QLatin1String(f.why))) << qPrintable(messages.at(0));
            EXPECT_EQ(sha1OfFile(path), written) << "the file was left byte for byte";
            EXPECT_EQ(bytes(current), saved);
            EXPECT_EQ(Mood::NumMoods, 37);
        }
        QFile::remove(path);
    }
}

// The program's own mood file is read at start without a check first: a
// count beyond what its bytes can hold marks it damaged before the table is
// touched, and it is set aside as it is.
TEST_F(MoodFileBoundsTest, TheOwnMoodFileWithAHugeCountIsSetAsideUnread)
{
    constexpr qint64 kSize = 5'000'014;
    QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
    const QString path = MoodsFile::DefaultMoodFilePath();
    const QByteArray written = writeLines(path, "1.3\n1000000\n0\n", "Mood\n", kSize);
    ASSERT_FALSE(written.isEmpty());

    const std::optional<PeakMemory> peak = PeakMemory::mark();
    if (!peak)
        GTEST_SKIP() << "this system does not let the peak memory be measured";
    MoodsFile::GetMoodsNameAndFile();
    const long long growth = peak->growth();

    EXPECT_LT(growth, 2 * kSize) << growth / (1024 * 1024) << " MB for a file of 5 MB";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains("goes on with the moods it had")) << qPrintable(messages.at(0));
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(sha1OfFile(path + ".damaged"), written);
    QFile::remove(path + ".damaged");
}

} // namespace
