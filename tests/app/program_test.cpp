#include "app/deferred_saving.h"
#include "app/program.h"
#include "app/startup.h"

#include "engine/engine_notices.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/timer_service.h"
#include "engine/volume_control.h"
#include "fresh_program.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/note_selection.h"
#include "model/scales.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_notices.h"
#include "recording/recording_control.h"
#include "recording/unfinished_recordings.h"
#include "scripted_asker.h"
#include "services/background_writer.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "services/quitting.h"
#include "services/safe_files.h"
#include "services/state_report.h"
#include "state/pictures.h"
#include "state/prefs_file.h"
#include "state/prefs_file_layout.h"
#include "state/program_folders.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "watched_fifo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/GlimWaver");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

// A program started as the real one is, on virtual time with an offline
// renderer, in a fresh user account; each start() is one run of the program.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProgram::account(banks.path());
        // The start-up's own boxes, and the questions of the layers below.
        myMsg::setPresenter([this](const myMsg::Request& r) {
            messages << r.message;
            return 0;
        });
        asker.answerWith([this](const Question& q) {
            messages << q.message;
            return 0;
        });
    }
    void TearDown() override
    {
        stop();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
        myMsg::resetPresenter();
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
    }

    // One run from first-run values, as a new process would begin.
    int start()
    {
        stop();
        FreshProgram::resetModules();
        ErrorReporter::setPresenter([this](const QString&, const QString& m) { reported << m; });
        ProgramFolders::ResetPrefs = false;
        timers = std::make_unique<VirtualTimerService>();
        program = std::make_unique<GlimWaverProgram>(*timers, SoundfileVoices::Mode::Offline);
        const int status = program->start();
        if (program->engine())
            renderer = std::make_unique<OfflineRenderer>(program->engine()->audio(), *timers);
        return status;
    }
    void stop()
    {
        if (program)
            program->quit();
        renderer.reset();
        program.reset();
        timers.reset();
    }
    void renderUntil(double seconds)
    {
        renderer->renderUntil(seconds, [](const float*, int) { });
    }

    QStringList messages;
    ScriptedAsker asker;
    QStringList reported;
    QTemporaryDir banks;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<OfflineRenderer> renderer;
};

TEST_F(ProgramTest, FirstStartMakesTheFoldersCopiesSoundfilesOnceAndWritesBothFiles)
{
    ASSERT_EQ(start(), 0);
    const QDir data(dataFolder());
    EXPECT_TRUE(data.exists(QStringLiteral("Scenes")));
    const QDir soundfiles(data.filePath(QStringLiteral("Soundfiles")));
    ASSERT_TRUE(soundfiles.exists());
    const QString builtInFolder = MoodSound::BuiltinSoundfilesFolder();
    ASSERT_FALSE(builtInFolder.isEmpty());
    const QStringList builtIn = QDir(builtInFolder).entryList(QDir::Files);
    ASSERT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(soundfiles.entryList(QDir::Files), builtIn);
    EXPECT_EQ(Pictures::SceneCount, 0);
    EXPECT_TRUE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_FALSE(ProgramFolders::FirstTimeRun);
    EXPECT_TRUE(App::SoundsStarted);
    EXPECT_GT(Mood::NumSoundfolderFiles, 0);
    EXPECT_TRUE(messages.isEmpty());

    // A setting changed in this run comes back in the next; a removed
    // soundfile is not copied again.
    PendingSaves::SaveDelayTime = 30;
    stop();
    ASSERT_TRUE(QFile::remove(soundfiles.filePath(builtIn.first())));
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(PendingSaves::SaveDelayTime, 30);
    EXPECT_FALSE(soundfiles.exists(builtIn.first()));
    EXPECT_EQ(soundfiles.entryList(QDir::Files).size(), builtIn.size() - 1);
}

// A missing soundfiles folder is filled from the earlier one: a named pipe
// there is never opened (the start does not wait on it) and stays where it
// is, with the user told; the soundfiles beside it are copied.
TEST(StartUpSoundfiles, ANamedPipeInTheEarlierFolderIsLeftAndTold)
{
    QTemporaryDir data;
    QTemporaryDir earlier;
    ProgramFolders::GlimWaverSupportPath = data.path();
    writeFile(earlier.filePath(QStringLiteral("Rain.aiff")), "FORM rain");
    const WatchedFifo fifo(earlier.filePath(QStringLiteral("Piped.aiff")));
    ASSERT_TRUE(fifo.made());
    const RecordedNotices told(SafeFiles::notices);
    MoodEngine engine;
    engine.soundfiles.SoundFolderPath = earlier.path();
    Initialize::SetupSoundfilesFolder(engine);
    EXPECT_FALSE(fifo.waitedOn());
    const QDir copied(data.filePath(QStringLiteral("Soundfiles")));
    EXPECT_EQ(copied.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Rain.aiff") });
    EXPECT_EQ(readFile(copied.filePath(QStringLiteral("Rain.aiff"))), "FORM rain");
    ASSERT_EQ(told.notices.size(), 1u);
    EXPECT_TRUE(
        told.notices[0].explanation.contains(QStringLiteral("/Piped.aiff: It is not a regular file.")))
        << told.notices[0].explanation.toStdString();
    ProgramFolders::GlimWaverSupportPath.clear();
}

// The first run writes the values every later run reads and writes back: with
// nothing changed, the first file written, the one written at its quit and
// the next run's are the same bytes (20 built-in colour schemes included).
TEST_F(ProgramTest, FirstRunWritesTheSameFileAsEveryLaterRun)
{
    // A sleep or wake time never set is written as the present moment: held
    // still, so that the seconds ticking on is no change.
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(12, 0)); });
    ASSERT_EQ(start(), 0);
    const QByteArray first = readFile(PrefsFile::PrefsFilePath());
    EXPECT_EQ(WinSchemes::Colors.rows(), WinSchemes::kBuiltinSchemes);
    stop();
    const QByteArray atQuit = readFile(PrefsFile::PrefsFilePath());
    ASSERT_EQ(start(), 0);
    stop();
    const QByteArray second = readFile(PrefsFile::PrefsFilePath());
    ASSERT_FALSE(first.isEmpty());
    const auto firstDifference = [](const QByteArray& a, const QByteArray& b) {
        const QList<QByteArray> la = a.split('\n');
        const QList<QByteArray> lb = b.split('\n');
        for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i)
            if (la[i] != lb[i])
                return QStringLiteral("line %1: %2 / %3").arg(i + 1).arg(la[i], lb[i]).toStdString();
        return QStringLiteral("%1 / %2 lines").arg(la.size()).arg(lb.size()).toStdString();
    };
    EXPECT_EQ(first, atQuit) << firstDifference(first, atQuit);
    EXPECT_EQ(first, second) << firstDifference(first, second);
    Clock::setSource({});
}

TEST_F(ProgramTest, WithoutASoundFontTheProgramSaysWhichPackageToInstallAndQuits)
{
    Synthesizers::setSoundFontFolders({});
    Synthesizers::setSoundFontFile({});
    EXPECT_EQ(start(), GlimWaverProgram::kNoSynthesizerStatus);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), Initialize::kNoSynthMessage);
    EXPECT_TRUE(Initialize::kNoSynthExplanation.contains(QStringLiteral("fluid-soundfont-gm")));
    EXPECT_EQ(program->engine(), nullptr);
    EXPECT_FALSE(App::SoundsStarted);

    // A start-up that stops here still reports the mood table it loaded.
    const QString state = ErrorReporter::GetGWstate();
    ASSERT_FALSE(Mood::Name.value(Mood::Num).isEmpty());
    EXPECT_TRUE(state.contains(QStringLiteral("Mood: ") + Mood::Name.value(Mood::Num) + QStringLiteral(", ")))
        << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("Inst #1 : # notes = ")
        + QString::number(Mood::Set(Mood::Num, MoodColumn::MaxNotes)) + QStringLiteral(",")))
        << state.toStdString();
    EXPECT_FALSE(state.contains(QStringLiteral("# notes = 0,")));
}

TEST_F(ProgramTest, DamagedFilesGiveAFirstRunAndTheNextStartIsClean)
{
    ASSERT_EQ(start(), 0);
    stop();
    writeFile(PrefsFile::PrefsFilePath(), QByteArray());
    writeFile(MoodsFile::DefaultMoodFilePath(), "1.3\n37\n81\nBells");
    ASSERT_EQ(start(), 0);
    // The start shows what the preferences and the mood file gave back or
    // told, in the order they were read.
    const qsizetype prefs = messages.indexOf(QStringLiteral("GlimWaver could not read its preferences file."));
    const qsizetype moods = messages.indexOf(
        QStringLiteral("The mood file \"%1\" is damaged.").arg(QFileInfo(MoodsFile::DefaultMoodFilePath()).fileName()));
    EXPECT_GE(prefs, 0) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(moods, prefs) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(EngineNotices::hook.installed(), nullptr);
    EXPECT_NE(MoodFileNotices::hook.installed(), nullptr);
    EXPECT_EQ(PendingSaves::SaveDelayTime, 60);
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_TRUE(App::SoundsStarted);
    stop();
    messages.clear();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(App::SoundsStarted);
    // The program's sinks go with it.
    stop();
    EXPECT_EQ(EngineNotices::hook.installed(), nullptr);
    EXPECT_EQ(MoodFileNotices::hook.installed(), nullptr);
}

TEST_F(ProgramTest, AChangeIsWrittenAtTheSixthAutosaveTick)
{
    ASSERT_EQ(start(), 0);
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    PendingSaves::SaveMoods = true;
    renderUntil(45);
    PendingSaves::SavePrefs = true; // further changes do not restart the count
    QFile::remove(PrefsFile::PrefsFilePath());
    renderUntil(59);
    EXPECT_FALSE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_EQ(PendingSaves::SaveDelayCount, 50);
    renderUntil(61);
    BackgroundWriter::WaitIdle();
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_TRUE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_FALSE(PendingSaves::SavePrefs || PendingSaves::SaveMoods);
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    EXPECT_FALSE(PendingSaves::saveInProgress);
}

// The picture timer counts on the one-second tick only while the picture
// window shows, whether or not sound plays.
TEST_F(ProgramTest, ThePictureTimerCountsOnlyWhileItsWindowShows)
{
    ASSERT_EQ(start(), 0);
    program->scenes().setWindowVisible(false);
    Pictures::SceneTimerOn = true;
    Pictures::SceneTime = { 1000, 1000 };
    Pictures::PicNum = 1;
    Pictures::SceneTimeCount = 0;
    int counted = 0;
    QObject::connect(&program->scenes(), &SceneState::timerCounted, [&counted] { ++counted; });
    renderUntil(4.5);
    EXPECT_EQ(counted, 0) << "hidden picture window";
    EXPECT_EQ(Pictures::SceneTimeCount, 0);
    program->scenes().setWindowVisible(true);
    renderUntil(7.5);
    EXPECT_EQ(counted, 3);
}

// A window's picture step reaches the program's pictures through the core,
// whichever window asked.
TEST_F(ProgramTest, APictureStepAskedOfTheCoreMovesTheProgramsPictures)
{
    ASSERT_EQ(start(), 0);
    Pictures::SceneCount = 3;
    Pictures::SceneTitle = { QStringLiteral("3"), QStringLiteral("Lake"), QStringLiteral("Hill"), QStringLiteral("Sky") };
    Pictures::SceneTime = { 3, 60, 60, 60 };
    Pictures::PicNum = 1;
    std::vector<int> shown;
    QObject::connect(&program->scenes(), &SceneState::pictureShown, [&shown](int n) { shown.push_back(n); });
    program->core().requests().stepPicture(1);
    program->core().requests().stepPicture(-1);
    program->core().requests().stepPicture(-1);
    EXPECT_EQ(shown, (std::vector<int> { 2, 1, 3 }));
    Pictures::SceneCount = 0;
}

TEST_F(ProgramTest, ALockedPreferencesFileIsRetriedAFullDelayLater)
{
    ASSERT_EQ(start(), 0);
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    QFile prefs(PrefsFile::PrefsFilePath());
    const auto permissions = prefs.permissions();
    prefs.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    PendingSaves::SaveMoods = true;
    PendingSaves::SavePrefs = true;
    renderUntil(61);
    BackgroundWriter::WaitIdle();
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_FALSE(PendingSaves::SaveMoods);
    EXPECT_TRUE(PendingSaves::SavePrefs);
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    prefs.setPermissions(permissions);
    QFile::remove(PrefsFile::PrefsFilePath());
    renderUntil(119);
    EXPECT_FALSE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    renderUntil(121);
    BackgroundWriter::WaitIdle();
    EXPECT_TRUE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_FALSE(PendingSaves::SavePrefs);
}

// A disk sync that holds until the test lets it go (or, should the caller be
// the thread that would let it go, gives up after a while so nothing hangs).
class HeldSync {
public:
    SafeFiles::SyncCall call()
    {
        return [this](int descriptor) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_entered;
            m_changed.notify_all();
            if (!m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; }))
                m_gaveUp = true;
            return ::fdatasync(descriptor);
        };
    }
    // True once a write is held in the sync.
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_entered > 0; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool gaveUp()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_gaveUp;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_released = false;
    bool m_gaveUp = false;
};

class HeldSyncTest : public ProgramTest {
protected:
    void TearDown() override
    {
        held.release();
        BackgroundWriter::WaitIdle();
        SafeFiles::setSyncCall({});
        ProgramTest::TearDown();
    }
    void autosaveNow()
    {
        PendingSaves::SaveDelayTime = DeferredSaving::kAutosaveTickSeconds;
        PendingSaves::SaveDelayCount = 0;
        DeferredSaving::DoSave();
    }
    HeldSync held;
};

TEST_F(HeldSyncTest, TheAutosaveDoesNotWaitForTheDiskAndAChangeMeanwhileStaysDirty)
{
    ASSERT_EQ(start(), 0);
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    SafeFiles::setSyncCall(held.call());
    PendingSaves::SavePrefs = false;
    PendingSaves::SaveMoods = true;
    autosaveNow(); // returns while the write is held in the sync
    ASSERT_TRUE(held.waitEntered());
    EXPECT_FALSE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_FALSE(PendingSaves::SaveMoods);
    PendingSaves::SaveMoods = true; // changed while the write is under way

    held.release();
    BackgroundWriter::WaitIdle();
    EXPECT_FALSE(held.gaveUp()) << "the autosave waited for the disk";
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_TRUE(PendingSaves::SaveMoods); // saved the next time
    EXPECT_FALSE(PendingSaves::saveInProgress);
}

TEST_F(HeldSyncTest, TwoSavesInARowLandInOrder)
{
    ASSERT_EQ(start(), 0);
    SafeFiles::setSyncCall(held.call());
    PendingSaves::SaveMoods = false;
    PendingSaves::SavePrefs = true;
    const QByteArray first = PrefsFileLayout::Write(program->core().engine());
    autosaveNow();
    ASSERT_TRUE(held.waitEntered());
    MainWindowSettings::WindowWidth += 1;
    const QByteArray last = PrefsFileLayout::Write(program->core().engine());
    ASSERT_NE(first, last);
    PendingSaves::SavePrefs = true;
    autosaveNow(); // queued behind the held one

    held.release();
    BackgroundWriter::WaitIdle();
    QFile file(PrefsFile::PrefsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), last);
    EXPECT_FALSE(PendingSaves::SavePrefs);
    EXPECT_FALSE(held.gaveUp()) << "the autosave waited for the disk";
}

TEST_F(HeldSyncTest, AFailedBackgroundWriteKeepsTheFileAndTheChangeAndIsToldOnce)
{
    ASSERT_EQ(start(), 0);
    DeferredSaving::ForceSave();
    QFile file(MoodsFile::DefaultMoodFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    SafeFiles::setSyncCall([](int) {
        errno = EIO;
        return -1;
    });
    messages.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        PendingSaves::SavePrefs = false;
        PendingSaves::SaveMoods = true;
        autosaveNow();
        BackgroundWriter::WaitIdle();
        EXPECT_TRUE(PendingSaves::SaveMoods);
        EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    }
    EXPECT_EQ(messages.filter(QStringLiteral("could not save")).size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    SafeFiles::setSyncCall({});
    DeferredSaving::ForceSave();
    EXPECT_FALSE(PendingSaves::SaveMoods);
}

TEST_F(ProgramTest, NoCountingWhileAutomaticSavingIsOffOrAfterAFatalFailure)
{
    ASSERT_EQ(start(), 0);
    PendingSaves::AutoSaveFiles = false;
    PendingSaves::SaveMoods = true;
    renderUntil(70);
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    EXPECT_TRUE(PendingSaves::SaveMoods);

    // ForceSave writes both files all the same.
    QFile::remove(PrefsFile::PrefsFilePath());
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    DeferredSaving::ForceSave();
    EXPECT_TRUE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_FALSE(PendingSaves::SaveMoods);

    // After a fatal failure neither the tick nor the quit writes anything.
    ErrorReporter::DispErrorMsg(QStringLiteral("test"), QStringLiteral("boom"));
    reported.clear();
    QFile::remove(PrefsFile::PrefsFilePath());
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    PendingSaves::SaveDelayTime = 10;
    PendingSaves::SaveMoods = true;
    DeferredSaving::DoSave();
    stop();
    EXPECT_FALSE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_FALSE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
}

// Three pictures, then the Scenes folder is moved away while the program
// runs. The quit cannot write the picture data and fails as a failed save of
// the other files does; the next start makes an empty Scenes folder, drops
// the three pictures with one message, and writes no phantom entries there.
TEST_F(ProgramTest, PicturesMovedAwayFailTheQuitAndAreDroppedOnceAtTheNextStart)
{
    const QString scenes = dataFolder() + QStringLiteral("/Scenes");
    ASSERT_TRUE(QDir().mkpath(scenes));
    for (int n = 1; n <= 3; ++n)
        writeFile(scenes + QStringLiteral("/Scene%1").arg(n), "picture");
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(Pictures::SceneCount, 3);
    ASSERT_TRUE(QDir().rename(scenes, dataFolder() + QStringLiteral("/Scenes moved")));
    messages.clear();
    EXPECT_EQ(program->quit(), GlimWaverProgram::kSaveFailedStatus);
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("SceneData"))) << messages.join(u'\n').toStdString();

    const auto missingMessages = [this] {
        return messages.filter(QStringLiteral("missing")).size();
    };
    messages.clear();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(Pictures::SceneCount, 0);
    EXPECT_EQ(Pictures::SceneTitle, QStringList { QStringLiteral("0") });
    EXPECT_EQ(missingMessages(), 1) << messages.join(u'\n').toStdString();
    messages.clear();
    EXPECT_EQ(program->quit(), 0) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(readFile(scenes + QStringLiteral("/SceneData")).startsWith("0\n0\n0\n"))
        << readFile(scenes + QStringLiteral("/SceneData")).toStdString();

    ASSERT_EQ(start(), 0);
    EXPECT_EQ(missingMessages(), 0) << "said once";
}

// A recording the last run could not finish (its note and its temporary
// file are what a kill leaves): the start keeps it beside its target as
// "<target name> (recovered).<ext>" and says so, once.
TEST_F(ProgramTest, ARecordingCutShortIsKeptAndToldAtTheNextStart)
{
    const QDir music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    ASSERT_TRUE(music.mkpath(QStringLiteral(".")));
    // Half a second of a quiet tone, 16-bit stereo at 44.1 kHz, in a WAV file
    // whose header counts it.
    const int frames = 22050;
    QByteArray wav("RIFF");
    const auto le = [&wav](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += char((v >> (8 * i)) & 0xFF);
    };
    le(36 + frames * 4, 4);
    wav += "WAVEfmt ";
    for (const auto& [value, bytes] : { std::pair { 16u, 4 }, { 1u, 2 }, { 2u, 2 }, { 44100u, 4 }, { 44100u * 4, 4 }, { 4u, 2 }, { 16u, 2 } })
        le(value, bytes);
    wav += "data";
    le(frames * 4, 4);
    for (int i = 0; i < frames; ++i) {
        const auto sample = static_cast<quint16>(static_cast<qint16>(3000 * std::sin(i * 0.06)));
        le(sample, 2);
        le(sample, 2);
    }
    const QString temp = music.filePath(QStringLiteral("tempRecord-k1LLed.tmp"));
    writeFile(temp, wav);
    ProgramFolders::GlimWaverSupportPath = dataFolder();
    ASSERT_TRUE(UnfinishedRecordings::note(temp, music.filePath(QStringLiteral("Night.wav"))));

    ASSERT_EQ(start(), 0);
    const QString kept = music.filePath(QStringLiteral("Night (recovered).wav"));
    EXPECT_EQ(readFile(kept), wav);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(messages.filter(QStringLiteral("cut short")).size(), 1) << messages.join(u'\n').toStdString();
    messages.clear();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(messages.filter(QStringLiteral("cut short")).isEmpty()) << "said once";
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// A recording the quit ends is finished as every other end of a recording
// finishes it, and a file that cannot be written is told.
TEST_F(ProgramTest, ARecordingTheQuitEndsIsToldWhenItCannotBeWritten)
{
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(program->play(), 0);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Night.mid"));
    program->core().engine().recording.theRecordMethod = 0;
    program->core().engine().recording.RecordFolder = QFileInfo(target);
    program->recording()->recordCommand();
    ASSERT_TRUE(program->recording()->recording());
    renderUntil(2);
    ASSERT_TRUE(folder.remove()); // the disk it was going to has gone
    messages.clear();
    program->quit();
    EXPECT_TRUE(
        messages.contains(QStringLiteral("The recording could not be written to\n'") + target + u'\''))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(program->recording()->recording());
}

TEST_F(ProgramTest, QuitWritesBothFiles)
{
    ASSERT_EQ(start(), 0);
    QFile::remove(PrefsFile::PrefsFilePath());
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    program->quit();
    EXPECT_TRUE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_TRUE(Quitting::ShutDown);
}

} // namespace
