#include "prefs_test_fixture.h"

#include "../peak_memory.h"
#include "services/safe_files.h"
#include "state/program_folders.h"
#include "state/win_schemes.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

// The preferences and a colour-scheme file are read as the mood file is: a
// damaged one of countless line ends, or of one line, within the size read
// at all, is refused with its usual words at a cost of less than twice its
// size (its first line is judged by its start), and left byte for byte.
namespace {

using TextFileBoundsTest = PrefsTest;

TEST_F(TextFileBoundsTest, AFloodOfLineEndsOrOneHugeLineIsRefusedWithinTwiceItsSize)
{
    constexpr qint64 kSize = 60'000'000;
    struct Way {
        const char* name;
        std::function<QString()> place; // where the file goes
        std::function<QString(const QString&)> take; // what the user is told
        std::function<QString(const QString&)> keptAt; // where the file is afterwards
        const char* said;
    };
    const std::vector<Way> ways {
        { "the preferences file",
            [] {
                QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
                return ProgramFolders::GlimWaverPrefsPath + QStringLiteral("/") + PrefsFile::kPrefsFileName;
            },
            [this](const QString&) {
                getPrefs();
                return messages.empty() ? QString() : messages.front().message;
            },
            [](const QString& path) { return path + QStringLiteral(".damaged"); },
            "GlimWaver could not read its preferences file." },
        { "a colour-scheme file", [this] { return dir.filePath(QStringLiteral("flood.schm")); },
            [](const QString& path) {
                const WinSchemes::FileOutcome outcome = WinSchemes::Load(path, false);
                return outcome.notice ? outcome.notice->message : QString();
            },
            [](const QString& path) { return path; }, "'flood.schm' is not a valid Color Scheme file" },
    };
    for (const Way& way : ways) {
        for (const QByteArray& line : { QByteArray("\n"), QByteArray("x") }) {
            SCOPED_TRACE(std::string(way.name) + (line == "x" ? ", one line" : ", line ends"));
            messages.clear();
            const QString path = way.place();
            const QByteArray written = writeRepeatedLines(path, line, kSize);
            ASSERT_FALSE(written.isEmpty());
            const int schemes = WinSchemes::Colors.rows();

            const std::optional<PeakMemory> peak = PeakMemory::mark();
            if (!peak)
                GTEST_SKIP() << "this system does not let the peak memory be measured";
            const QString told = way.take(path);
            const long long growth = peak->growth();

            EXPECT_LT(growth, 2 * kSize)
                << growth / (1024 * 1024) << " MB for a file of " << kSize / (1024 * 1024) << " MB";
            EXPECT_EQ(told, QLatin1String(way.said));
            EXPECT_EQ(sha1OfFile(way.keptAt(path)), written);
            EXPECT_EQ(WinSchemes::Colors.rows(), schemes);
            QFile::remove(way.keptAt(path));
        }
    }
}

} // namespace
