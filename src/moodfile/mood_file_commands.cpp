#include "moodfile/mood_file_commands.h"

#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "model/mood.h"
#include "model/mood_library.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_values.h"
#include "moodfile/mood_import.h"
#include "services/asker.h"
#include "services/error_reporter.h"
#include "services/file_chooser.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "state/state_hooks.h"
#include "state/time_of_day_table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kMoodFileFilter = QStringLiteral("GlimWaver Mood Files (*.glwv)");

FileRequest moodFileRequest(FileRequest::Kind kind, const QString& title, const QString& prompt, const void* window)
{
    FileRequest request;
    request.kind = kind;
    request.title = title;
    request.prompt = prompt;
    request.nameFilters = { kMoodFileFilter };
    request.window = window;
    return request;
}

// Schedule rows naming moods the table no longer holds are dropped, so no
// mood beyond the table is ever played.
void dropRowsBeyondTable()
{
    Array2D<QVariant>& schedule = TimeOfDay::schedule;
    int kept = 0;
    for (int r = 0; r < schedule.rows(); ++r) {
        const int mood = MoodFileValues::ReadInteger(MoodFileValues::CellText(schedule(r, 0)));
        if (mood < 0 || mood >= Mood::NumMoods)
            continue;
        for (int c = 0; c < schedule.cols(); ++c)
            schedule(kept, c) = schedule(r, c);
        ++kept;
    }
    schedule.redim(kept, schedule.cols());
    TimeOfDay::lastScheduleEntry = kept - 1;
}

} // namespace

namespace Globals {

AddedFiles AddToFiles(const QStringList& paths)
{
    AddedFiles added;
    ErrorReporter::Guarded([&] {
        if (paths.isEmpty())
            return;
        MoodSound::resetMoodPlaying = false;
        GlobalMethods::FolderImportHooks importHooks;
        importHooks.IsSoundfileAndSizeOK = [](const QFileInfo& file) { return MoodSound::IsSoundfileAndSizeOK(file); };
        importHooks.AddAMoodFile = [](const QString& file) { return AddAMoodFile(file); };
        const QString soundfiles = MoodSound::GlimWaverSoundfilesPath.absoluteFilePath();
        QStringList failedCopies;
        for (const QString& path : paths)
            GlobalMethods::copyFolderItems(
                path, soundfiles, added.soundfiles, added.moodFiles, importHooks, &failedCopies);

        if (!failedCopies.isEmpty()) {
            Ask::Box(QStringLiteral("Some soundfiles could not be copied into the Soundfiles folder:"),
                failedCopies.join(QStringLiteral(", ")), QString(), Ask::kCautionOk, true);
        }
        if (added.soundfiles)
            Mood::libraryHooks().GetSoundfiles();
        if (added.moodFiles) {
            std::fill(MoodSound::CurrentSoundfileRow.begin(), MoodSound::CurrentSoundfileRow.end(), -1);
            if (EditMoodsWindowOpened)
                hooks().RestartMoodEditor();
            if (MoodSound::resetMoodPlaying)
                hooks().SetMood(Mood::Num);
            hooks().RestartSchedule();
            Mood::hooks().SetupThemesList(ThemeNum);
            SaveMoodsFile();
        }
        if (!added.soundfiles && !added.moodFiles)
            Mood::hooks().Beep();
    });
    return added;
}

AddedFiles DroppedFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    // A drop that carries no file at all does nothing, without a beep.
    if (std::all_of(paths.cbegin(), paths.cend(), [](const QString& p) { return p.isEmpty(); }))
        return {};
    return AddToFiles(paths);
}

} // namespace Globals

namespace Mood {

std::optional<QString> GetSaveMoodsFile(const void* window)
{
    FileRequest request = moodFileRequest(
        FileRequest::Kind::Save, QStringLiteral("Save Mood File"), QStringLiteral("Enter Save Filename"), window);
    request.actionCaption = QStringLiteral("Save");
    request.defaultSuffix = Globals::kMoodFileSuffix;
    const QStringList chosen = Choose::files(request);
    if (chosen.isEmpty()) {
        hooks().Beep();
        return std::nullopt;
    }
    const QFileInfo file(chosen.first());
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable() || (file.exists() && !file.isWritable())) {
        hooks().Beep();
        Ask::Sheet(QStringLiteral("Can't save to this folder (it's write protected):"),
            QStringLiteral("'%1'").arg(GlobalMethods::DisplayPath(folder.absoluteFilePath())), QStringLiteral("Oops!"),
            Ask::kCautionOk, window);
        return std::nullopt;
    }
    return file.absoluteFilePath();
}

void SaveSelectedMoods(const std::vector<int>& selectedRows, const void* window)
{
    ErrorReporter::Guarded([&] {
        // Rows of the shown theme, in the order the list shows them.
        std::vector<int> rows = selectedRows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        const int theme = Globals::ThemeNum;
        const int listed = Globals::ThemeRef.contains(theme, 0)
            ? std::clamp(Globals::ThemeRef(theme, 0), 0, Globals::ThemeRef.cols() - 1)
            : 0;
        std::erase_if(rows, [listed](int r) { return r < 0 || r >= listed; });
        if (rows.empty()) {
            hooks().Beep();
            Ask::Box(QStringLiteral("No rows (Moods) are selected."), QStringLiteral("Select some Moods and try again..."),
                QStringLiteral("All Righty!"), Ask::kCautionOk);
            return;
        }
        const std::optional<QString> file = GetSaveMoodsFile(window);
        if (!file)
            return;
        libraryHooks().ForceSave();

        std::vector<int> moods;
        for (int r : rows)
            moods.push_back(Globals::ThemeRef(theme, r + 1));
        const QString current = Globals::MoodsFileName;
        const QString shown = Globals::MoodsFilenameDisplayable;
        const bool changed = Globals::SaveMoods;
        Globals::MoodsFileName = *file;
        Globals::SaveMoodsFile(moods);
        Globals::MoodsFileName = current;
        Globals::MoodsFilenameDisplayable = shown;
        // Writing the subset says nothing about the current file.
        Globals::SaveMoods = changed;
    });
}

void SaveAllMoods(const void* window)
{
    ErrorReporter::Guarded([&] {
        const std::optional<QString> file = GetSaveMoodsFile(window);
        if (!file)
            return;
        Globals::MoodsFileName = *file;
        Globals::SaveMoodsFile();
    });
}

void SaveNewMoodFile(const void* window)
{
    ErrorReporter::Guarded([&] {
        const std::optional<QString> file = GetSaveMoodsFile(window);
        if (!file)
            return;
        if (!Globals::SaveMoodsFile()) {
            // The built-in moods would replace moods that are on no disk.
            hooks().Beep();
            Ask::Sheet(QStringLiteral("Can't save the mood file \"%1\".").arg(QFileInfo(Globals::MoodsFileName).fileName()),
                QStringLiteral("It stays the current mood file, with its moods, and no new mood file was made."),
                QStringLiteral("OK"), Ask::kCautionOk, window, true);
            return;
        }
        Globals::MoodsFileName = *file;
        SetupMoodsFile();
        dropRowsBeyondTable();
        Globals::hooks().RestartSchedule();
        Globals::SaveMoodsFile();
    });
}

void OpenMoodFile(const void* window)
{
    ErrorReporter::Guarded([&] {
        const QStringList chosen = Choose::files(moodFileRequest(FileRequest::Kind::Open,
            QStringLiteral("Open Mood File"), QStringLiteral("Select the Mood File to Open"), window));
        Globals::Switch2MoodFile(chosen.value(0));
    });
}

void AddMoodFiles(const void* window)
{
    ErrorReporter::Guarded([&] {
        FileRequest request = moodFileRequest(FileRequest::Kind::OpenSeveral, QStringLiteral("Add Mood File(s)"),
            QStringLiteral("Select the file(s) to Add"), window);
        request.actionCaption = QStringLiteral("Add");
        request.cancelCaption = QStringLiteral("Cancel");
        Globals::AddToFiles(Choose::files(request));
    });
}

} // namespace Mood
