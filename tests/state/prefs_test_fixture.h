#pragma once

#include "../beside_test_program.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_library.h"
#include "model/scales.h"
#include "scripted_asker.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/safe_files.h"
#include "state/kept_settings.h"
#include "state/pictures.h"
#include "state/prefs_file.h"
#include "state/prefs_file_layout.h"
#include "state/program_folders.h"
#include "state/state_hooks.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "state/player_values.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// What the preferences and scheme code asked of the windows and the platform.
class PrefsRecordingHooks : public StateHooks {
public:
    void windowSettingsRead() override { log << "window settings read"; }
    void fontSizeChanged() override { log << "font size"; }
    void coloursChanged() override { log << "recoloured"; }
    void SaveSceneData() override { log << "picture data written"; }
    void SleepCurrentThread(int ms) override { sleeps.push_back(ms); }
    QStringList log;
    std::vector<int> sleeps;
};

class BeepHooks : public MoodModelHooks {
public:
    void alert() override { ++beeps; }
    int beeps = 0;
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(12, 0)); });
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        Mood::resetModuleState();
        MoodSound::resetModuleState();
        // A fresh engine at every SetUp, which some tests call again midway.
        m_engine.reset();
        m_engine.emplace();
        PrefsFile::setEngine(&*m_engine);
        keptPlayerValues() = {};
        ScheduleTable::resetModuleState();
        KeptSettings::resetModuleState();
        WinSchemes::resetModuleState();
        Mood::SetupNotes();
        Mood::InitInstNames();
        Mood::InitMoods(37);
        StateHooks::install(&hooks);
        Mood::setHooks(&beeps);
        WinSchemes::StartUp();
        hooks.log.clear();
        hooks.sleeps.clear();
        beeps.beeps = 0;
        messages.clear();
        errors.clear();
        quits.clear();
        asker.answerWith([this](const Question& request) {
            messages.push_back(request);
            return 0;
        });
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter(
            [this](const QString& where, const QString& message) { errors << where + ": " + message; });
        ErrorReporter::setQuitHandler([this](int status) { quits.push_back(status); });
        ASSERT_TRUE(dir.isValid());
        QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
    }

    void TearDown() override
    {
        PrefsFile::forgetEngine(&*m_engine);
        StateHooks::install(nullptr);
        Mood::setHooks(nullptr);
        ErrorReporter::resetForTests();
        Clock::setSource({});
        QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
    }

    // The engine whose values the preferences file holds.
    MoodEngine& engine() { return *m_engine; }

    static QString fixture(const QString& name) { return besideTestProgram(GW_STATE_FIXTURES) + QLatin1Char('/') + name; }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList linesOf(const QByteArray& contents)
    {
        QStringList all = QString::fromUtf8(contents).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }

    static QByteArray joined(const QStringList& lines)
    {
        return (lines.join(QLatin1Char('\n')) + '\n').toUtf8();
    }

    // Index of line k (from 1) of group g in the lines of a version-2 file.
    static qsizetype lineOf(const QStringList& lines, int group, int k)
    {
        qsizetype i = 1;
        for (int seen = 0; seen < group; ++i)
            if (lines.at(i) == PrefsFileLayout::kMarker)
                ++seen;
        return i + k - 1;
    }

    // The state a version-2 file was written from, with the moods list open
    // (six columns) and three picture files, as at the start-up read.
    void prepareForRead(int pictures = 3)
    {
        MainWindowSettings::ColumnCount = 6;
        MainWindowSettings::ColumnWidth.assign(6, 0);
        makePictures(pictures);
    }

    void makePictures(int count)
    {
        ProgramFolders::SceneFolderPath = dir.filePath(QStringLiteral("Scenes"));
        QDir(ProgramFolders::SceneFolderPath).removeRecursively();
        QDir().mkpath(ProgramFolders::SceneFolderPath);
        for (int p = 1; p <= count; ++p) {
            QFile file(ProgramFolders::SceneFolderPath + QStringLiteral("/Scene%1").arg(p));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        Pictures::SceneCount = Pictures::CountPicFiles();
    }

    // Reads a version-2 file held as lines, from after its version line.
    PrefsFileLayout::ReadResult read(const QStringList& lines)
    {
        TextFileValues::TextLines stream(joined(lines));
        stream.take();
        return PrefsFileLayout::ReadCurrent(stream, engine());
    }

    // The start's read, with the notice it gives back shown as the start shows it.
    void getPrefs()
    {
        if (const std::optional<Notice> notice = PrefsFile::GetPrefs())
            Ask::Tell(*notice);
    }

    QString writePrefs(const QString& name, const QByteArray& contents)
    {
        QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
        const QString path = ProgramFolders::GlimWaverPrefsPath + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }

    PrefsRecordingHooks hooks;
    BeepHooks beeps;
    ScriptedAsker asker;
    // A failed save or an unreadable file is shown through the asker, as the
    // program shows it.
    AskedNotices safeFileNotices { SafeFiles::notices };
    std::vector<Question> messages;
    QStringList errors;
    std::vector<int> quits;
    QTemporaryDir dir;

private:
    std::optional<MoodEngine> m_engine;
};
