#include "state/prefs_file.h"

#include "services/notice.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/safe_files.h"
#include "state/file_save.h"
#include "state/pictures.h"
#include "state/prefs_file_layout.h"
#include "state/program_folders.h"
#include "state/state_hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <exception>
#include <optional>

namespace PrefsFile {
namespace {

using namespace TextFileValues;

constexpr int kMaxSetAside = 1000;

// The engine setEngine gave, or none.
MoodEngine*& boundEngine()
{
    static MoodEngine* engine = nullptr;
    return engine;
}

QString prefsFolderFile(const QString& name)
{
    return ProgramFolders::GlimWaverPrefsPath + QLatin1Char('/') + name;
}

// The current name, else the older one; empty when neither exists.
QString findPrefsFile()
{
    for (const QString& name : { kPrefsFileName, kOldPrefsFileName }) {
        const QString path = prefsFolderFile(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString setAsideName(const QString& path, int k)
{
    return path + kSetAsideSuffix + (k == 1 ? QString() : QStringLiteral("-%1").arg(k));
}

// The file goes out of the way so that the next start does not meet it
// again. False when it could not be moved.
bool setAside(const QString& path, const QString& why = QStringLiteral("could not be read"))
{
    for (int k = 1; k <= kMaxSetAside; ++k) {
        const QString aside = setAsideName(path, k);
        if (QFileInfo::exists(aside))
            continue;
        if (QFile::rename(path, aside)
            || (SafeFiles::CopyFile(path, aside, { .limit = SafeFiles::kNoSizeLimit }).status
                    == SafeFiles::CopyOutcome::Status::Copied
                && QFile::remove(path))) {
            qWarning("The preferences file %s %s; it was set aside as %s", qPrintable(path), qPrintable(why),
                qPrintable(aside));
            return true;
        }
        break;
    }
    qWarning("The preferences file %s %s and could not be set aside", qPrintable(path), qPrintable(why));
    return false;
}

// The latest set-aside file: the last of the numbered names in use.
QString latestSetAside()
{
    for (const QString& name : { kPrefsFileName, kOldPrefsFileName }) {
        const QString path = prefsFolderFile(name);
        QString latest;
        for (int k = 1; k <= kMaxSetAside && QFileInfo::exists(setAsideName(path, k)); ++k)
            latest = setAsideName(path, k);
        if (!latest.isEmpty())
            return latest;
    }
    return {};
}

constexpr int kNewestVersion = 2;

bool readsVersion(int version)
{
    return version == 1 || version == kNewestVersion;
}

// The version line of a set-aside file, in words, when it names a version
// this program does not know (a newer program's file); none otherwise.
std::optional<QString> unknownVersionOf(const QString& aside)
{
    const SafeFiles::ReadOutcome head = SafeFiles::ReadFileStart(aside, 64);
    if (!head.ok())
        return std::nullopt;
    TextLines lines(head.contents);
    const QString versionLine = lines.takeStart();
    if (!HasLeadingNumber(versionLine) || readsVersion(ReadInteger(versionLine)))
        return std::nullopt;
    return UnknownVersionWords(versionLine, kNewestVersion);
}

Notice setAsideNotice(const QString& aside)
{
    const std::optional<QString> version = unknownVersionOf(aside);
    const QString message = version ? QStringLiteral("GlimWaver's preferences file is of %1.").arg(*version)
                                    : QStringLiteral("GlimWaver could not read its preferences file.");
    const QString goesOn = ProgramFolders::FirstTimeRun
        ? QStringLiteral("GlimWaver starts with its original settings.")
        : QStringLiteral("GlimWaver starts with the settings of \"%1\".").arg(kOldPrefsFileName);
    return { message, QStringLiteral("It was set aside as \"%1\". %2").arg(QDir::toNativeSeparators(aside), goesOn),
        QStringLiteral("OK") };
}

// Whether the opened file is a picture the picture window shows, by its first bytes.
bool isShownPicture(const SafeFiles::CheckedFile& file)
{
    QFile device;
    return device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
        && Pictures::IsShownFormat(QImageReader::imageFormat(&device));
}

// Picture files that versions older than the picture folder kept beside the
// preferences, and their picture data file ("SceneData"). Only a regular
// file is opened, never a link (passed over), a FIFO or a device; of what
// is opened, only a picture the picture window shows (told by its first
// bytes) and the data file are copied, each within its size, and a file
// already in the picture folder is kept. What is not taken stays where it
// is, and the user is told.
void takeOlderPictures()
{
    const QDir prefs(ProgramFolders::GlimWaverPrefsPath);
    const bool toFolder = !ProgramFolders::SceneFolderPath.isEmpty() && QFileInfo(ProgramFolders::SceneFolderPath).isDir();
    const QFileInfoList items
        = prefs.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList refused;
    for (const QFileInfo& item : items) {
        if (!toFolder || item.isSymLink() || !item.fileName().left(5).toLower().startsWith(u"scene"))
            continue;
        const bool dataFile = item.fileName().compare(u"SceneData", Qt::CaseInsensitive) == 0;
        const qint64 limit = dataFile ? Pictures::kLargestSceneDataFile : Pictures::kLargestPictureFile;
        const SafeFiles::CheckedFile file
            = SafeFiles::OpenChecked(item.filePath(), { .limit = limit, .links = SafeFiles::Links::Refuse });
        QString why = file.reason();
        if (file.ok() && !dataFile && !isShownPicture(file)) {
            why = QStringLiteral("It is no picture GlimWaver shows.");
        } else if (file.ok()) {
            const SafeFiles::CopyOutcome copied = SafeFiles::CopyOpenedFile(
                file, ProgramFolders::SceneFolderPath + QLatin1Char('/') + item.fileName(), limit);
            if (copied.status != SafeFiles::CopyOutcome::Status::Refused)
                continue;
            why = copied.reason;
        }
        refused << SafeFiles::RefusedEntry(item.filePath(), why);
    }
    // Counted again rather than one per copy: only "Scene1", "Scene2", ...
    // are pictures.
    Pictures::SceneCount = Pictures::CountPicFiles();
    if (!refused.isEmpty())
        SafeFiles::TellOfRefusedFiles(
            QStringLiteral("GlimWaver did not take these files beside its preferences as pictures."), refused,
            QStringLiteral("The picture folder holds the pictures that were taken."));
}

enum class Outcome { Read, Damaged, NotPermitted };

struct ReadPrefs {
    Outcome outcome = Outcome::Read;
    QString why; // with Damaged: what the set-aside message says
};

// Reads one preferences file by its version line. A file of a version this
// program does not read (an older or a newer program's) is damaged like any
// other: set aside once, and the start goes on.
ReadPrefs readPrefsFile(const QString& path, MoodEngine& engine)
{
    PendingSaves::AutoSaveFiles = true;
    // A file far beyond any real size is damaged or not ours: it is set aside
    // before it is read whole.
    const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(path);
    if (read.status == SafeFiles::ReadOutcome::Status::NotPermitted) {
        qWarning("The preferences file %s may not be read: %s", qPrintable(path), qPrintable(read.reason));
        SafeFiles::KeepUnwritten(path);
        SafeFiles::TellOfUnpermittedFile(QStringLiteral("its preferences file"), path, read,
            QStringLiteral("This start uses GlimWaver's original settings."));
        return { Outcome::NotPermitted, {} };
    }
    if (!read.ok()) {
        qWarning("The preferences file %s cannot be read: %s", qPrintable(path), qPrintable(read.reason));
        return { Outcome::Damaged, QStringLiteral("could not be read (%1)").arg(read.reason) };
    }
    TextLines stream(read.contents);
    // Judged by its start: a file that is one huge line is not decoded whole.
    const QString versionLine = stream.takeStart();
    if (!HasLeadingNumber(versionLine))
        return { Outcome::Damaged, QStringLiteral("could not be read") };
    const int version = ReadInteger(versionLine);
    if (!readsVersion(version))
        return { Outcome::Damaged,
            QStringLiteral("is of %1").arg(UnknownVersionWords(versionLine, kNewestVersion)) };
    try {
        const PrefsFileLayout::ReadResult result = version == 1
            ? PrefsFileLayout::ReadOld(stream, engine)
            : PrefsFileLayout::ReadCurrent(stream, engine);
        if (result.outOfStep)
            qWarning("The preferences file %s is out of step at %s; the rest keeps its values",
                qPrintable(path), qPrintable(result.stoppedAt));
        if (result.limitedValues > 0)
            qWarning("The preferences file %s held %d values out of range; they were brought within it",
                qPrintable(path), result.limitedValues);
    } catch (...) {
        // The failure ends the program; set aside first, the next start is clean.
        setAside(path);
        throw;
    }
    return { Outcome::Read, {} };
}

} // namespace

QString PrefsFilePath()
{
    return prefsFolderFile(kPrefsFileName);
}

void setEngine(MoodEngine* engine)
{
    boundEngine() = engine;
}

void forgetEngine(const MoodEngine* engine)
{
    if (boundEngine() == engine)
        boundEngine() = nullptr;
}

std::optional<Notice> GetPrefs()
{
    std::optional<Notice> notice;
    ErrorReporter::Guarded([&notice] {
        MoodEngine* engine = boundEngine();
        if (engine == nullptr) {
            qWarning("The preferences are not read: no sound engine holds them.");
            return;
        }
        QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
        QString path = findPrefsFile();

        bool initialScenes = false;
        if (Pictures::SceneCount == 0) {
            takeOlderPictures();
            if (Pictures::SceneCount == 0) {
                SetInitialScenes();
                initialScenes = true;
            }
        }

        while (!path.isEmpty()) {
            const ReadPrefs read = readPrefsFile(path, *engine);
            if (read.outcome == Outcome::Read)
                break;
            if (read.outcome == Outcome::NotPermitted) {
                // Not damaged: left where it is, and this start runs on the
                // original settings rather than an older file's.
                path.clear();
                break;
            }
            // A file that cannot be moved is passed over: this start goes on
            // without it rather than meet it again.
            const QString passedOver = path;
            path = setAside(path, read.why) ? findPrefsFile() : QString();
            if (path == passedOver)
                path.clear();
        }
        if (path.isEmpty()) {
            ProgramFolders::FirstTimeRun = true;
            if (!initialScenes)
                SetInitialScenes();
        }
        if (!QFileInfo::exists(PrefsFilePath()) && !SafeFiles::IsKept(PrefsFilePath())) {
            const QString aside = latestSetAside();
            if (!aside.isEmpty())
                notice = setAsideNotice(aside);
        }
    });
    return notice;
}

void GetCurrentPrefs(TextLines& stream, MoodEngine& engine)
{
    ErrorReporter::Guarded([&] { PrefsFileLayout::ReadCurrent(stream, engine); });
}

void GetOldPrefs(TextLines& stream, MoodEngine& engine)
{
    ErrorReporter::Guarded([&] { PrefsFileLayout::ReadOld(stream, engine); });
}

namespace {

// The preferences file's part of a save. A file this program may not read is
// never written: its saves are passed over, as the user was told at start.
FileSave::Steps prefsSaveSteps()
{
    FileSave::Steps steps;
    steps.changed = &PendingSaves::SavePrefs;
    steps.path = [] { return PrefsFilePath(); };
    steps.take = []() -> std::optional<FileSave::Snapshot> {
        MoodEngine* engine = boundEngine();
        if (engine == nullptr) {
            PendingSaves::SavePrefs = true;
            qWarning("The preferences are not written: no sound engine holds them.");
            return std::nullopt;
        }
        if (!QDir().mkpath(ProgramFolders::GlimWaverPrefsPath)) {
            PendingSaves::SavePrefs = true;
            SafeFiles::TellOfFailedSave(PrefsFilePath(), QStringLiteral("Its folder cannot be made."));
            return std::nullopt;
        }
        return FileSave::Snapshot { PrefsFilePath(), PrefsFileLayout::Write(*engine) };
    };
    steps.written = [] {
        if (!ErrorReporter::QuitOnError())
            StateHooks::installed().SaveSceneData();
    };
    return steps;
}

} // namespace

bool SavePrefsFile()
{
    return FileSave::Save(prefsSaveSteps());
}

void QueuePrefsFileSave(const std::function<void(bool written)>& done)
{
    FileSave::Queue(prefsSaveSteps(), done);
}

void SetInitialScenes()
{
    Pictures::SceneCount = Pictures::CountPicFiles();
    const auto entries = static_cast<size_t>(Pictures::SceneCount) + 1;
    Pictures::SceneTitle.resize(static_cast<qsizetype>(entries));
    Pictures::SceneTime.resize(entries, 0);
    for (int i = 1; i <= Pictures::SceneCount; ++i) {
        if (Pictures::SceneTitle[i].isEmpty()) {
            Pictures::SceneTitle[i] = QStringLiteral("Scene%1").arg(i);
            Pictures::SceneTime[static_cast<size_t>(i)] = 60;
        }
    }
    Pictures::SceneTime[0] = Pictures::SceneCount;
    Pictures::SceneTitle[0] = QString::number(Pictures::SceneCount);
    Pictures::PicNum = Pictures::SceneCount >= 1 ? 1 : 0;
}

} // namespace PrefsFile
