#include "moodfile/mood_file.h"

#include "model/mood.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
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

// Why what was read of a mood file cannot become the current mood file;
// empty when it can.
QString openRefusal(const SafeFiles::ReadOutcome& read)
{
    const MoodImport::ParseOutcome parsed
        = read.ok() ? MoodImport::Parse(read.contents) : MoodImport::ParseOutcome {};
    QString why = MoodImport::RefusalReason(read, parsed);
    // The import takes a file cut short at a marker for an older one; a file
    // of the present version holds every block, as the reader expects.
    if (why.isEmpty() && parsed.file->version >= MoodFileLayout::kPresentVersion
        && (parsed.file->missingMarker != 0 || parsed.file->playTimesInMinutes || parsed.file->endedEarly))
        why = QStringLiteral("it is damaged (the file ends early)");
    return why;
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

std::optional<QString> OpenRefusal(const QString& path)
{
    const QString why = openRefusal(SafeFiles::ReadWholeFile(path));
    if (why.isEmpty())
        return std::nullopt;
    return why;
}

void GetMoodsFile(const QString& path, WhenDamaged whenDamaged)
{
    ErrorReporter::Guarded([&] {
        g_unwritableMoodFile.clear();
        // What the file holds of the mood table is read into a copy of it,
        // which goes to the table's owner when the read's steps are done.
        Mood::TableValues table = Mood::tableValues();
        const QFileInfo info(path);
        if (info.exists()) {
            MoodFileName::MoodsFilenameDisplayable = info.fileName();
            // A file that cannot be read, is no regular file or is far
            // beyond any real size is treated as damaged, unread.
            const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(path);
            SafeFiles::ForgetKeptFile(path);
            if (read.status == SafeFiles::ReadOutcome::Status::NotPermitted) {
                qWarning("The mood file %s may not be read: %s", qPrintable(path), qPrintable(read.reason));
                SafeFiles::KeepUnwritten(path);
                SafeFiles::TellOfUnpermittedFile(QStringLiteral("the mood file"), path, read,
                    QStringLiteral("GlimWaver goes on with the moods it had."));
            } else if (!read.ok()) {
                setDamagedFileAside(path, read.reason,
                    QStringLiteral("GlimWaver goes on with the moods it had (%1).").arg(read.reason),
                    whenDamaged);
            } else {
                const MoodFileLayout::ReadResult result = MoodFileLayout::Read(read.contents, table);
                if (result.limitedValues > 0)
                    qWarning("The mood file %s held %d values out of range; they were brought within it",
                        qPrintable(path), result.limitedValues);
                if (result.damaged)
                    setDamagedFileAside(path, result, whenDamaged);
            }
        }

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
    });
}

void FixOldMoods(Mood::TableValues& table, int from)
{
    for (int p = 1; p <= Pictures::SceneCount && p < static_cast<int>(Pictures::SceneTime.size()); ++p)
        Pictures::SceneTime[static_cast<size_t>(p)] = Pictures::SceneTimeOld;
    for (int m = std::max(from, 0); m < table.NumMoods; ++m)
        OldMoodFiles::Convert(OldMoodFiles::RowConversion::FillPlaySettings, table.Set, m);
}

void GetMoodsNameAndFile()
{
    ErrorReporter::Guarded([] {
        const QString defaultFile = DefaultMoodFilePath();
        QString file = MoodFileName::MoodsFileName;
        if (file.isEmpty() || !IsMoodFile(file)) {
            file = defaultFile;
            MoodFileName::MoodsFileName = defaultFile;
        }
        const auto ownFile
            = [&] { return QFileInfo(file).absoluteFilePath() == QFileInfo(defaultFile).absoluteFilePath(); };
        if (!ownFile()) {
            // A file this account may not read keeps its own handling in
            // the reader: it stays current, unread and unwritten.
            const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(file);
            if (const QString why = openRefusal(read);
                !why.isEmpty() && read.status != SafeFiles::ReadOutcome::Status::NotPermitted) {
                qWarning("The mood file %s is not opened: %s", qPrintable(file), qPrintable(why));
                MoodFileNotices::hook.tell(
                    { QStringLiteral("The mood file \"%1\" can't be opened.").arg(QFileInfo(file).fileName()),
                        QStringLiteral(
                            "%1: %2. It was left as it is, and GlimWaver starts with its own mood file "
                            "\"%3\".")
                            .arg(GlobalMethods::DisplayPath(file), why, kDefaultMoodFileName),
                        QStringLiteral("OK") });
                file = defaultFile;
                MoodFileName::MoodsFileName = defaultFile;
            }
        }
        GetMoodsFile(file, ownFile() ? WhenDamaged::SetAside : WhenDamaged::LeaveAsItIs);
    });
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
        // Refused before anything is saved or read: the chosen file keeps its
        // name and bytes, and the current file stays current.
        if (const std::optional<QString> why = OpenRefusal(path)) {
            Mood::hooks().alert();
            const QString current
                = MoodFileName::MoodsFileName.isEmpty() ? DefaultMoodFilePath() : MoodFileName::MoodsFileName;
            MoodFileNotices::hook.tell(
                { QStringLiteral("The mood file \"%1\" can't be opened.").arg(QFileInfo(path).fileName()),
                    QStringLiteral(
                        "%1: %2. It was left as it is, and \"%3\" stays the current mood file, with its "
                        "moods.")
                        .arg(GlobalMethods::DisplayPath(path), *why, QFileInfo(current).fileName()),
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
        MoodFileName::MoodsFileName = QFileInfo(path).absoluteFilePath();
        GetMoodsFile(MoodFileName::MoodsFileName, WhenDamaged::LeaveAsItIs);
        StateHooks::installed().LoadSynth(StateHooks::installed().engineFileSettings().synthNum);
        StateHooks::installed().SetMood(Mood::Num);
        StateHooks::installed().moodTableReplaced();
        StateHooks::installed().MuteMasterVol(false);
    });
}

} // namespace MoodsFile
