#include "moodfile/mood_file.h"

#include "model/mood.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "moodfile/file_work.h"
#include "moodfile/mood_file_layout.h"
#include "moodfile/mood_file_notices.h"
#include "moodfile/mood_file_values.h"
#include "moodfile/mood_import.h"
#include "moodfile/old_mood_files.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/safe_files.h"
#include "state/file_save.h"
#include "state/pictures.h"
#include "state/program_folders.h"
#include "state/state_hooks.h"
#include "state/status_label.h"
#include "state/time_of_day_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>

namespace MoodsFile {
namespace {

constexpr qint64 kSniffBytes = 256;

// A file without an extension is taken for a mood file when its first
// three lines are a version number, a mood count of at least 1 and a
// parameter count.
bool beginsLikeMoodFile(const QString& path)
{
    const SafeFiles::ReadOutcome start = SafeFiles::ReadFileStart(path, kSniffBytes);
    if (!start.ok())
        return false;
    const QString head = QString::fromUtf8(start.contents);
    const QStringList lines = head.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() < 4) // three lines and what follows the third
        return false;
    using namespace MoodFileValues;
    return HasLeadingNumber(lines.at(0)) && ReadInteger(lines.at(1)) >= 1 && HasLeadingNumber(lines.at(2));
}

QString unusedName(const QString& base)
{
    if (!QFileInfo::exists(base))
        return base;
    for (int k = 2; k < 1000; ++k) {
        const QString candidate = base + QLatin1Char('-') + QString::number(k);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

// A mood file that could not be read and not be moved aside: no save of
// this session writes over it, since what it holds may still be the user's.
QString g_unwritableMoodFile;

// The damaged file goes out of the way under a new name, so that no later
// save writes over what it still holds, and the user hears of it once.
// Renaming needs no read permission, so an unreadable file goes aside too;
// copying is the fallback for a file that can be read, through SafeFiles'
// checks: a named pipe or a device is never opened, so never waited on, and
// stays as it is, unwritten.
// A file the user chose is never renamed: it stays as it is, and unwritten.
void setDamagedFileAside(
    const QString& path, const QString& damage, const QString& goesOn, WhenDamaged whenDamaged)
{
    qWarning("The mood file %s is damaged: %s", qPrintable(path), qPrintable(damage));
    const bool moveAside = whenDamaged == WhenDamaged::SetAside;
    const QString aside = moveAside ? unusedName(path + QStringLiteral(".damaged")) : QString();
    const bool kept = !aside.isEmpty()
        && (QFile::rename(path, aside)
            || SafeFiles::CopyFile(path, aside, { .limit = SafeFiles::kNoSizeLimit }).status
                == SafeFiles::CopyOutcome::Status::Copied);
    if (!kept)
        g_unwritableMoodFile = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(path).fileName();
    QString explanation;
    if (kept)
        explanation
            = QStringLiteral("It was kept as \"%1\". %2").arg(QDir::toNativeSeparators(aside), goesOn);
    else if (moveAside)
        explanation
            = QStringLiteral("It could not be kept under another name (\"%1\"), and GlimWaver will not write "
                             "over it. %2")
                  .arg(QDir::toNativeSeparators(path), goesOn);
    else
        explanation
            = QStringLiteral("It was left as it is (\"%1\"), and GlimWaver will not write over it. %2")
                  .arg(QDir::toNativeSeparators(path), goesOn);
    MoodFileNotices::hook.tell(
        { QStringLiteral("The mood file \"%1\" is damaged.").arg(name), explanation, QStringLiteral("OK") });
}

void setDamagedFileAside(
    const QString& path, const MoodFileLayout::ReadResult& result, WhenDamaged whenDamaged)
{
    setDamagedFileAside(path, result.damage,
        result.tableKept ? QStringLiteral("GlimWaver goes on with the moods it had.")
                         : QStringLiteral("GlimWaver goes on with what it could read from it."),
        whenDamaged);
}

// Why a mood file, read and checked as an added one is (MoodImport::Prepare),
// cannot become the current mood file; empty when it can.
QString openRefusal(const MoodImport::PreparedFile& prepared)
{
    if (!prepared.file)
        return prepared.refusal;
    // The import takes a file cut short at a marker for an older one; a file
    // of the present version holds every block, as the reader expects.
    const MoodImport::ImportFile& file = *prepared.file;
    if (file.version >= MoodFileLayout::kPresentVersion
        && (file.missingMarker != 0 || file.playTimesInMinutes || file.endedEarly))
        return QStringLiteral("it is damaged (the file ends early)");
    return {};
}

// A file chosen by the user, or named at start, is first checked to be a
// mood file this program reads whole (openRefusal); the program's own file
// is read as it stands.
enum class Check { None, AsChosen };

// A mood file read, checked and read into a table of its own, with nothing
// of the program changed yet (takeIn puts it in place).
struct ReadFile {
    QString path;
    bool exists = false;
    SafeFiles::ReadOutcome read; // its bytes let go once read
    QString refusal; // with Check::AsChosen: why it cannot become current
    std::optional<MoodFileLayout::TableRead> table;
    bool stopped = false; // given up part way: nothing of it may be used
};

// The disk work and the parsing of a read, on any thread: it touches nothing
// of the program but what start took of it. cancelled is asked every few
// thousand lines.
ReadFile readFile(
    const QString& path, MoodFileLayout::ReadStart start, Check check, const std::function<bool()>& cancelled)
{
    ReadFile file;
    file.path = path;
    file.exists = QFileInfo::exists(path);
    if (!file.exists && check == Check::None)
        return file;
    // A file that cannot be read, is no regular file or is far beyond any
    // real size comes back unread.
    file.read = SafeFiles::ReadWholeFile(path);
    if (check == Check::AsChosen) {
        const MoodImport::PreparedFile prepared = MoodImport::Prepare(path, file.read, cancelled);
        file.stopped = prepared.stopped;
        file.refusal = openRefusal(prepared);
    }
    if (cancelled && cancelled())
        file.stopped = true;
    if (file.read.ok() && file.refusal.isEmpty() && !file.stopped) {
        file.table = MoodFileLayout::ReadTable(file.read.contents, std::move(start), cancelled);
        file.stopped = file.table->stopped;
    }
    file.read.contents = QByteArray();
    return file;
}

// Reads path on the file work's thread (FileWork), from the program as it
// is when the job's turn comes; then, on the main thread, then(file), unless
// the read was given up.
void readAway(const QString& path, Check check, const std::function<void(ReadFile&&)>& then)
{
    FileWork::Run([path, check, then]() -> FileWork::Work {
        auto start
            = std::make_shared<MoodFileLayout::ReadStart>(MoodFileLayout::TakeStart(Mood::tableValues()));
        return [path, check, then, start](const FileWork::Cancelled& cancelled, const FileWork::Post&) {
            auto file = std::make_shared<ReadFile>(readFile(path, std::move(*start), check, cancelled));
            return file->stopped ? FileWork::MainStep()
                                 : FileWork::MainStep([then, file] { then(std::move(*file)); });
        };
    });
}

} // namespace

QString DefaultMoodFilePath()
{
    return ProgramFolders::GlimWaverPrefsPath + QLatin1Char('/') + kDefaultMoodFileName;
}

bool IsMoodFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    if (info.suffix().compare(kMoodFileSuffix, Qt::CaseInsensitive) == 0)
        return true;
    if (info.absoluteFilePath() == QFileInfo(DefaultMoodFilePath()).absoluteFilePath())
        return true;
    return info.suffix().isEmpty() && beginsLikeMoodFile(path);
}

bool IsFileLocked(const QString& path)
{
    return SafeFiles::IsLocked(path);
}

namespace {

// The mood file's part of a save of the moods `indices`. A mood file this
// program may not read is never written: its saves are passed over, as the
// user was told when it was opened.
FileSave::Steps moodsSaveSteps(const std::vector<int>& indices)
{
    FileSave::Steps steps;
    steps.changed = &PendingSaves::SaveMoods;
    steps.path = [] { return MoodFileName::MoodsFileName.isEmpty() ? DefaultMoodFilePath() : MoodFileName::MoodsFileName; };
    steps.take = [indices]() -> std::optional<FileSave::Snapshot> {
        if (indices.empty())
            return std::nullopt;
        if (MoodFileName::MoodsFileName.isEmpty())
            MoodFileName::MoodsFileName = DefaultMoodFilePath();
        const QString target = MoodFileName::MoodsFileName;
        if (target == DefaultMoodFilePath() && !QDir().mkpath(ProgramFolders::GlimWaverPrefsPath)) {
            PendingSaves::SaveMoods = true;
            SafeFiles::TellOfFailedSave(target, QStringLiteral("Its folder cannot be made."));
            return std::nullopt;
        }
        // Built before the file is touched: a failure while building leaves it as it was.
        FileSave::Snapshot snapshot { target, MoodFileLayout::Write(indices) };
        const QFileInfo info(target);
        MoodFileName::MoodsFilenameDisplayable = info.fileName();
        if (!g_unwritableMoodFile.isEmpty() && info.absoluteFilePath() == g_unwritableMoodFile) {
            PendingSaves::SaveMoods = true;
            SafeFiles::TellOfFailedSave(
                target, QStringLiteral("GlimWaver could not read it and does not write over it."));
            return std::nullopt;
        }
        return snapshot;
    };
    return steps;
}

std::vector<int> allMoods()
{
    std::vector<int> indices(static_cast<size_t>(std::max(Mood::NumMoods, 0)));
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

} // namespace

bool SaveMoodsFile(const std::vector<int>& indices)
{
    return FileSave::Save(moodsSaveSteps(indices));
}

bool SaveMoodsFile()
{
    return ErrorReporter::Guarded([]() -> bool {
        if (Mood::NumMoods < 1)
            return true;
        const bool written = SaveMoodsFile(allMoods());
        StatusLabel::displayGWInfo(0);
        return written;
    });
}

void QueueMoodsFileSave(const std::function<void(bool written)>& done)
{
    ErrorReporter::Guarded([&] {
        if (Mood::NumMoods < 1)
            return;
        FileSave::Queue(moodsSaveSteps(allMoods()), done);
        StatusLabel::displayGWInfo(0);
    });
}

namespace {

// The main thread's part of GetMoodsFile: the file's table and settings in
// place, what befell it told, and the steps that follow a read.
void takeIn(ReadFile file, WhenDamaged whenDamaged)
{
    g_unwritableMoodFile.clear();
    const QString& path = file.path;
    std::optional<Mood::TableValues> read;
    if (file.exists) {
        MoodFileName::MoodsFilenameDisplayable = QFileInfo(path).fileName();
        SafeFiles::ForgetKeptFile(path);
        if (file.read.status == SafeFiles::ReadOutcome::Status::NotPermitted) {
            qWarning("The mood file %s may not be read: %s", qPrintable(path), qPrintable(file.read.reason));
            SafeFiles::KeepUnwritten(path);
            SafeFiles::TellOfUnpermittedFile(QStringLiteral("the mood file"), path, file.read,
                QStringLiteral("GlimWaver goes on with the moods it had."));
        } else if (!file.read.ok() || !file.table) {
            setDamagedFileAside(path, file.read.reason,
                QStringLiteral("GlimWaver goes on with the moods it had (%1).").arg(file.read.reason),
                whenDamaged);
        } else {
            const MoodFileLayout::ReadResult& result = file.table->result;
            MoodFileLayout::Install(file.table->settings);
            if (!result.tableKept)
                read = std::move(file.table->table);
            if (result.limitedValues > 0)
                qWarning("The mood file %s held %d values out of range; they were brought within it",
                    qPrintable(path), result.limitedValues);
            if (result.damaged)
                setDamagedFileAside(path, result, whenDamaged);
        }
    }

    // What the file did not replace is the table as it is now.
    Mood::TableValues table = read ? std::move(*read) : Mood::tableValues();
    std::fill(table.CurrentSoundfileRow.begin(), table.CurrentSoundfileRow.end(), -1);
    const int moodsRead = table.NumMoods;
    Mood::appendNewBuiltins(table);
    // Built-in moods appended to a file's table pass the same range check:
    // they may name scales or patterns the file's own lists lack.
    MoodFileLayout::LimitMoodsToRanges(table, moodsRead, table.NumMoods - 1);
    Mood::tableOwner().replaceTable(std::move(table));
    Mood::hooks().themesChanged(Mood::ThemeNum);
    StateHooks::installed().scheduleRowsRead();
    StatusLabel::displayGWInfo(0);
}

// The chosen file of a switch, read and checked: it becomes current, or is
// refused with the current one left as it was.
void switchTo(ReadFile file)
{
    ErrorReporter::Guarded([&] {
        const QString path = file.path;
        // Refused before anything is saved or changed: the chosen file keeps
        // its name and bytes, and the current file stays current.
        if (!file.refusal.isEmpty()) {
            Mood::hooks().alert();
            const QString current
                = MoodFileName::MoodsFileName.isEmpty() ? DefaultMoodFilePath() : MoodFileName::MoodsFileName;
            MoodFileNotices::hook.tell(
                { QStringLiteral("The mood file \"%1\" can't be opened.").arg(QFileInfo(path).fileName()),
                    QStringLiteral(
                        "%1: %2. It was left as it is, and \"%3\" stays the current mood file, with its "
                        "moods.")
                        .arg(GlobalMethods::DisplayPath(path), file.refusal, QFileInfo(current).fileName()),
                    QStringLiteral("OK") });
            return;
        }
        StateHooks::installed().MuteMasterVol(true);
        PendingSaves::SaveMoods = false;
        if (!SaveMoodsFile()) {
            // Reading the other file now would drop every change of this one.
            PendingSaves::SaveMoods = true;
            StateHooks::installed().MuteMasterVol(false);
            Mood::hooks().alert();
            MoodFileNotices::hook.tell({ QStringLiteral("Can't save the mood file \"%1\".")
                                             .arg(QFileInfo(MoodFileName::MoodsFileName).fileName()),
                QStringLiteral("It stays the current mood file, with its changes, and \"%1\" was not opened.")
                    .arg(QFileInfo(path).fileName()),
                QStringLiteral("OK") });
            return;
        }
        MoodFileName::MoodsFileName = path;
        takeIn(std::move(file), WhenDamaged::LeaveAsItIs);
        StateHooks::installed().LoadSynth(StateHooks::installed().engineFileSettings().synthNum);
        StateHooks::installed().SetMood(Mood::Num);
        StateHooks::installed().moodTableReplaced();
        StateHooks::installed().MuteMasterVol(false);
    });
}

// The file start-up chose, read: one the user named that is no readable
// mood file is left as it is, named in one message, and the program's own
// is read in its place.
void takeInAtStart(ReadFile file, bool ownFile)
{
    if (!ownFile && !file.refusal.isEmpty()
        && file.read.status != SafeFiles::ReadOutcome::Status::NotPermitted) {
        qWarning("The mood file %s is not opened: %s", qPrintable(file.path), qPrintable(file.refusal));
        MoodFileNotices::hook.tell(
            { QStringLiteral("The mood file \"%1\" can't be opened.").arg(QFileInfo(file.path).fileName()),
                QStringLiteral("%1: %2. It was left as it is, and GlimWaver starts with its own mood file "
                               "\"%3\".")
                    .arg(GlobalMethods::DisplayPath(file.path), file.refusal, kDefaultMoodFileName),
                QStringLiteral("OK") });
        MoodFileName::MoodsFileName = DefaultMoodFilePath();
        readAway(DefaultMoodFilePath(), Check::None,
            [](ReadFile&& own) { takeIn(std::move(own), WhenDamaged::SetAside); });
        return;
    }
    // A file this account may not read keeps its own handling in takeIn:
    // it stays current, unread and unwritten.
    takeIn(std::move(file), ownFile ? WhenDamaged::SetAside : WhenDamaged::LeaveAsItIs);
}

} // namespace

void GetMoodsFile(const QString& path, WhenDamaged whenDamaged)
{
    ErrorReporter::Guarded([&] {
        takeIn(readFile(path, MoodFileLayout::TakeStart(Mood::tableValues()), Check::None, {}), whenDamaged);
    });
}

bool GetMoodsNameAndFile()
{
    bool whole = true;
    ErrorReporter::Guarded([&] {
        const QString defaultFile = DefaultMoodFilePath();
        QString file = MoodFileName::MoodsFileName;
        if (file.isEmpty() || !IsMoodFile(file)) {
            file = defaultFile;
            MoodFileName::MoodsFileName = defaultFile;
        }
        const bool ownFile = QFileInfo(file).absoluteFilePath() == QFileInfo(defaultFile).absoluteFilePath();
        // Nothing to read (a first run): nothing to wait for.
        if (ownFile && !QFileInfo::exists(file)) {
            GetMoodsFile(file, WhenDamaged::SetAside);
            return;
        }
        readAway(file, ownFile ? Check::None : Check::AsChosen,
            [ownFile](ReadFile&& read) { takeInAtStart(std::move(read), ownFile); });
        whole = FileWork::WaitServing();
    });
    return whole;
}

void Switch2MoodFile(const QString& path)
{
    ErrorReporter::Guarded([&] {
        if (path.isEmpty())
            return;
        if (!IsMoodFile(path)) {
            Mood::hooks().alert();
            return;
        }
        readAway(QFileInfo(path).absoluteFilePath(), Check::AsChosen,
            [](ReadFile&& file) { switchTo(std::move(file)); });
    });
}

} // namespace MoodsFile
