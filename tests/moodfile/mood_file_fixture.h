#pragma once

#include "../beside_test_program.h"
#include "engine/engine_notices.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "moodfile/file_work.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_notices.h"
#include "scripted_asker.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/safe_files.h"
#include "state/program_folders.h"
#include "state/state_hooks.h"
#include "state/time_of_day_table.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What the mood-file code asked of the engine, the schedule, the windows and
// the platform, in order.
class RecordingStateHooks : public StateHooks {
public:
    void MuteMasterVol(bool mute) override { log << QStringLiteral("MuteMasterVol(%1)").arg(mute); }
    void LoadSynth(int n) override { log << QStringLiteral("LoadSynth(%1)").arg(n); }
    void SetMood(int m) override { log << QStringLiteral("SetMood(%1)").arg(m); }
    void scheduleRowsRead() override { log << QStringLiteral("scheduleRowsRead"); }
    void statusTextChanged(const QString& text) override { labels << text; }
    void moodTableReplaced() override { log << QStringLiteral("moodTableReplaced"); }
    void SleepCurrentThread(int ms) override { sleeps.push_back(ms); }
    QStringList log;
    QStringList labels;
    std::vector<int> sleeps;
};

class RecordingModelHooks : public MoodModelHooks {
public:
    void themesChanged(int theme) override { themesLists.push_back(theme); }
    void alert() override { ++beeps; }
    std::vector<int> themesLists;
    int beeps = 0;
};

class MoodFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetTables();
        asker.answerWith([this](const Question& request) {
            messages << request.message + QLatin1Char('|') + request.explanation;
            return 0;
        });
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { errors << message; });
        ErrorReporter::setQuitHandler([](int) {});
        // The default mood file lives in the shared configuration folder.
        QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        FileWork::StopAll();
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        StateHooks::install(nullptr);
        Mood::setHooks(nullptr);
        ErrorReporter::resetForTests();
        QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
    }

    // The built-in moods and fresh program state, with this test's hooks.
    void resetTables()
    {
        Globals::resetModuleState();
        Mood::resetModuleState();
        ScheduleTable::resetModuleState();
        Mood::SetupNotes();
        Mood::InitInstNames();
        Mood::InitMoods(37);
        StateHooks::install(nullptr);
        StateHooks::install(&hooks);
        Mood::setHooks(&modelHooks);
        messages.clear();
    }

    // Open Mood File, as the user asks for it: the file is read on the file
    // work's thread and the switch comes once it is done.
    static void switchTo(const QString& path)
    {
        MoodsFile::Switch2MoodFile(path);
        EXPECT_TRUE(FileWork::WaitServing());
    }

    static QString fixture(const QString& name) { return besideTestProgram(GW_MOODFILE_FIXTURES) + QLatin1Char('/') + name; }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList lines(const QString& path)
    {
        QStringList all = QString::fromUtf8(bytes(path)).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }

    // A copy of a fixture in the test's own folder, so a test may change, lock or move it.
    QString copyOf(const QString& name, const QString& as = QString())
    {
        const QString path = dir.filePath(as.isEmpty() ? name : as);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    QString writeFile(const QString& name, const QByteArray& contents)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }

    RecordingStateHooks hooks;
    RecordingModelHooks modelHooks;
    QStringList messages;
    ScriptedAsker asker;
    // What the mood file, the engine and the file saves tell is shown
    // through the asker, as the program shows it.
    AskedNotices moodFileNotices { MoodFileNotices::hook };
    AskedNotices safeFileNotices { SafeFiles::notices };
    AskedNotices engineNotices { EngineNotices::hook };
    QStringList errors;
    QTemporaryDir dir;
};
