#include "app/startup.h"

#include "app/program.h"
#include "model/mood_lists.h"
#include "pictures/scene_data.h"
#include "engine/timing/carbon_timer.h"
#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/instruments/synthesizers.h"
#include "model/mood.h"
#include "model/mood_table.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file.h"
#include "services/appearance.h"
#include "services/asker.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/quitting.h"
#include "services/safe_files.h"
#include "services/system_info.h"
#include "sleepwake/sleep_wake.h"
#include "state/pictures.h"
#include "state/prefs_file.h"
#include "state/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace Initialize {

namespace {

QString child(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// Every item of the earlier folder into the new one, as it stands: a link is
// copied as a link, never followed; a file only when it is a regular file
// within the size of the largest soundfile taken in (limit; the user's own
// limit is the folder scan's to apply). An existing item is kept, a
// failed copy is passed over; what is not copied for what it is (a FIFO, a
// device, far too large) stays where it is, and the user is told.
void copyItems(const QString& from, const QString& to, qint64 limit)
{
    const QFileInfoList items = QDir(from).entryInfoList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QStringList refused;
    for (const QFileInfo& item : items) {
        const QString target = child(to, item.fileName());
        if (item.isSymLink()) {
            QFile::link(item.symLinkTarget(), target);
            continue;
        }
        const SafeFiles::CopyOutcome copied = SafeFiles::CopyFile(
            item.absoluteFilePath(), target, { .limit = limit, .links = SafeFiles::Links::Refuse });
        if (copied.status == SafeFiles::CopyOutcome::Status::Refused)
            refused << SafeFiles::RefusedEntry(item.absoluteFilePath(), copied.reason);
    }
    if (!refused.isEmpty())
        SafeFiles::TellOfRefusedFiles(
            QStringLiteral("GlimWaver did not copy these files of the earlier soundfiles folder."), refused,
            QStringLiteral("The new soundfiles folder holds the others."));
}

// A kill between a save's placing of its temporary file and the rename
// leaves that file beside ours; no later save would ever remove it. Only
// this program's own files are looked beside, before anything is written.
void sweepStaleTemporaries()
{
    QStringList ours { PrefsFile::PrefsFilePath(), MoodsFile::DefaultMoodFilePath() };
    if (!MoodFileName::MoodsFileName.isEmpty() && !ours.contains(MoodFileName::MoodsFileName))
        ours << MoodFileName::MoodsFileName;
    for (const QString& file : ours)
        SafeFiles::SweepStaleTemporaries(file);
}

} // namespace

void SetupGlimWaverSupportFolder()
{
    ErrorReporter::Guarded([] {
        if (ProgramFolders::GlimWaverSupportPath.isEmpty())
            ProgramFolders::GlimWaverSupportPath
                = child(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), kDataFolderName);
        QDir().mkpath(ProgramFolders::GlimWaverSupportPath);
        if (ProgramFolders::SceneFolderPath.isEmpty())
            ProgramFolders::SceneFolderPath = child(ProgramFolders::GlimWaverSupportPath, kSceneFolderName);
        if (QFileInfo(ProgramFolders::SceneFolderPath).isDir()) {
            Pictures::SceneCount = Pictures::CountPicFiles();
        } else {
            QDir().mkpath(ProgramFolders::SceneFolderPath);
            Pictures::SceneCount = 0;
        }
        SceneSupport::SceneDataFile = child(ProgramFolders::SceneFolderPath, kSceneDataFileName);
    });
}

void SetupSoundfilesFolder(MoodEngine& engine)
{
    ErrorReporter::Guarded([&engine] {
        QDir().mkpath(ProgramFolders::GlimWaverSupportPath);
        const QString folder = child(ProgramFolders::GlimWaverSupportPath, kSoundfilesFolderName);
        engine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(folder);
        if (QFileInfo(folder).isDir())
            return;
        QDir().mkpath(folder);
        QString earlier = engine.soundfiles.SoundFolderPath;
        if (earlier.isEmpty() || !QFileInfo(earlier).isDir()) {
            earlier = MoodSound::BuiltinSoundfilesFolder();
            engine.soundfiles.SoundFolderPath = earlier;
        }
        // No earlier folder at all leaves the new one empty, without a message.
        if (!earlier.isEmpty() && QFileInfo(earlier).isDir())
            copyItems(earlier, folder, MoodSound::kLargestImportedSoundfile);
        engine.soundfiles.GlimWaverSoundfilesPath.refresh();
    });
}

bool Play(MoodEngine& engine)
{
    bool playable = false;
    ErrorReporter::Guarded([&] {
        Appearance::DoLiveResize = GlobalMethods::CPUspeedOK();
        SetupGlimWaverSupportFolder();
        if (ProgramFolders::ResetPrefs)
            ProgramFolders::FirstTimeRun = true;
        else if (const std::optional<Notice> notice = PrefsFile::GetPrefs())
            Ask::Tell(*notice);
        if (ErrorReporter::QuitOnError())
            return;
        // The sleep and wake events as the preferences left them, re-armed for now.
        sleepWake::initializeSleepWake();
        sweepStaleTemporaries();
        // After the preferences: the data file's picture values are the ones that count.
        if (const std::optional<Notice> notice = SceneSupport::SetupSceneData())
            Ask::Tell(*notice);
        // A stop request while the mood file is read gives the reading up:
        // start-up ends here, with nothing read to play or to save.
        if (!MoodsFile::GetMoodsNameAndFile()) {
            Quitting::StartUpReadGivenUp = true;
            return;
        }
        if (ErrorReporter::QuitOnError())
            return;
        SetupSoundfilesFolder(engine);
        // The synthesizer takes the place of the Mac versions' QuickTime
        // check: without a General MIDI SoundFont nothing can play.
        if (Synthesizers::GeneralMidiSoundFont().isEmpty()) {
            myMsg::Box(kNoSynthMessage, kNoSynthExplanation, QStringLiteral("OK"), myMsg::kOk, true);
            return;
        }
        playable = !ErrorReporter::QuitOnError();
    });
    return playable;
}

} // namespace Initialize

namespace Initialize {

void StartPlay(MoodEngine& engine)
{
    ErrorReporter::Guarded([&engine] {
        engine.UpdatePlayIt();
        if (ProgramFolders::FirstTimeRun) {
            PrefsFile::SavePrefsFile();
            MoodsFile::SaveMoodsFile();
            ProgramFolders::FirstTimeRun = false;
        }
        // The playing mood's place in the mood timer's list, which the
        // table's owner keeps with the playing mood.
        Mood::tableOwner().setPlayingMood(Mood::Num);
        engine.UpdateMoodTimer();
        const auto userScene = std::find(Pictures::UserSceneNums.begin(), Pictures::UserSceneNums.end(), Pictures::PicNum);
        Pictures::UserSceneIndex
            = userScene == Pictures::UserSceneNums.end() ? -1 : static_cast<int>(userScene - Pictures::UserSceneNums.begin());
        engine.LoadSynth(MoodSound::synthNum);
        if (Quitting::ShutDown)
            return;
        engine.SetMood(Mood::Num);
        App::SoundsStarted = true;
        CarbonTimer::startTimers();
    });
}

} // namespace Initialize
