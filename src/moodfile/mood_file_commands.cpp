/*
 * Carries out the user's mood-file commands: adding soundfiles and mood files, saving some or all
 * moods under a chosen name, starting a new mood file and opening another. Adding goes through the
 * file work's queue: copying and checking run on its thread, then one step on the main thread
 * merges the results and refreshes the program. The save commands run directly on the main thread
 * and share one dialog and its checks. They pick their target by setting
 * MoodFileName::MoodsFileName before calling MoodsFile::SaveMoodsFile, so the order of those two
 * steps decides which file is written.
 */
#include "moodfile/mood_file_commands.h"

#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "model/mood.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "moodfile/file_work.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_notices.h"
#include "moodfile/mood_file_values.h"
#include "moodfile/mood_import.h"
#include "moodfile/soundfile_intake.h"
#include "services/error_reporter.h"
#include "services/file_chooser.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/safe_files.h"
#include "state/state_hooks.h"
#include "state/status_label.h"
#include "state/time_of_day_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

const QString kMoodFileFilter = QStringLiteral("GlimWaver Mood Files (*.glwv)");

// Fills in what the save, open and add dialogs share. Callers that need their own captions or a
// default suffix set them on the returned request.
FileRequest moodFileRequest(FileRequest::Kind kind, const QString& title, const QString& prompt, const void* window)
{
    FileRequest request;
    request.kind = kind;
    request.files = FileKind::MoodFiles;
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
    // Compacts the table in place: kept never runs ahead of r, so a row is copied only onto itself
    // or onto one already dealt with. With 5 moods and rows naming moods 2, 9 and 4, row 2 moves
    // to row 1, two rows remain and lastScheduleEntry becomes 1. When no row survives it becomes
    // -1.
    Array2D<QVariant>& schedule = ScheduleTable::schedule;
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
    ScheduleTable::lastScheduleEntry = kept - 1;
}

} // namespace

namespace MoodFileCommands {

namespace {

// The mood files a batch met, read and checked on the batch's thread.
using PreparedFiles = std::vector<MoodImport::PreparedFile>;

// What follows the disk work, on the main thread, once per batch.
AddedFiles finishBatch(
    MoodEngine& engine, const SoundfileIntake::Outcome& outcome, const PreparedFiles& moodFiles)
{
    // Declared outside the guarded block, so the caller still gets a result when a step inside
    // goes to the error handler.
    AddedFiles added;
    ErrorReporter::Guarded([&] {
        // Cleared before the merges, so that the test further down reacts only to what was set
        // during this batch.
        engine.soundfiles.resetMoodPlaying = false;
        added.soundfiles = outcome.soundfilesTaken;
        for (const MoodImport::PreparedFile& moodFile : moodFiles)
            if (MoodImport::AddPrepared(engine, moodFile))
                added.moodFiles = true;
        // Named as the folder scan names the files it leaves out.
        if (!outcome.refused.isEmpty())
            MoodFileNotices::hook.tell(MoodSound::RefusedSoundfilesNotice(outcome.refused));
        if (!outcome.failedCopies.isEmpty()) {
            MoodFileNotices::hook.tell({ QStringLiteral("Some soundfiles could not be copied into the Soundfiles folder:"),
                outcome.failedCopies.join(QStringLiteral(", ")) });
        }
        if (added.soundfiles)
            Mood::libraryHooks().GetSoundfiles();
        // The steps for a changed mood table run once, after all files are merged, and end by
        // writing the enlarged table to the current mood file.
        if (added.moodFiles) {
            std::fill(Mood::CurrentSoundfileRow.begin(), Mood::CurrentSoundfileRow.end(), -1);
            StateHooks::installed().moodTableReplaced();
            if (engine.soundfiles.resetMoodPlaying)
                StateHooks::installed().SetMood(Mood::Num);
            StateHooks::installed().scheduleRowsRead();
            Mood::hooks().themesChanged(Mood::ThemeNum);
            MoodsFile::SaveMoodsFile();
        }
        StatusLabel::displayGWInfo(0); // the mood file's name again, after the progress
        // The beep means that nothing was taken in. A batch that was cancelled stays quiet.
        if (!added.soundfiles && !added.moodFiles && !outcome.cancelled)
            Mood::hooks().alert();
    });
    return added;
}

// The batch's disk work, on the file work's thread (FileWork): what it
// needs of the engine is taken when its turn comes, on the main thread.
FileWork::Work batchWork(
    MoodEngine& engine, const QStringList& paths, std::function<void(const AddedFiles&)> done)
{
    // Everything the disk work needs is copied into the batch here, so the work on the other
    // thread does not read the engine. The engine pointer is only passed along for the closing
    // main-thread step, so the engine must outlive the queued work.
    SoundfileIntake::Batch batch;
    batch.items = paths;
    batch.destination = engine.soundfiles.GlimWaverSoundfilesPath.absoluteFilePath();
    batch.sizeLimit = engine.soundfileFolder.ImportSizeLimit();
    MoodEngine* const taker = &engine;
    return [batch, taker, done = std::move(done)](
               const FileWork::Cancelled& cancelled, const FileWork::Post& post) {
        const auto progress = [&post](int handled, int total) {
            // The posted step takes the two counts by value, because it can run after this call
            // has returned.
            post([handled, total] {
                StateHooks::installed().statusTextChanged(
                    QStringLiteral("Copying soundfiles: %1 of %2").arg(handled).arg(total));
            });
        };
        const SoundfileIntake::Outcome outcome = SoundfileIntake::Run(batch, progress, cancelled);
        // Read and checked here too: a large mood file takes seconds, which
        // the windows, and a request to quit, do not wait for. Only the
        // merge, in proportion to the file, runs on the main thread.
        auto moodFiles = std::make_shared<PreparedFiles>();
        for (const QString& path : outcome.moodFiles) {
            // Checked between files as well as inside Prepare, so a stop request does not start
            // the next file.
            if (cancelled())
                break;
            moodFiles->push_back(MoodImport::Prepare(path, cancelled));
        }
        // The shared pointer keeps the prepared files alive until the main-thread step has run,
        // without copying them along with that step.
        return FileWork::MainStep([outcome, moodFiles, done, taker] {
            const AddedFiles added = finishBatch(*taker, outcome, *moodFiles);
            if (done)
                done(added);
        });
    };
}

} // namespace

// Returns before the batch is done; the result reaches the caller through done. An empty list
// queues nothing, and done is then not called.
void AddToFiles(MoodEngine& engine, const QStringList& paths, std::function<void(const AddedFiles&)> done)
{
    ErrorReporter::Guarded([&] {
        if (paths.isEmpty())
            return;
        FileWork::Run([&engine, paths, done = std::move(done)] { return batchWork(engine, paths, done); });
    });
}

void DroppedFiles(MoodEngine& engine, const QList<QUrl>& urls, std::function<void(const AddedFiles&)> done)
{
    QStringList paths;
    // A URL that is not a local file becomes an empty path and stays in the list. Two web links
    // and one file thus hand on three paths, two of them empty; only a drop with nothing but empty
    // paths stops here, and then done is not called.
    for (const QUrl& url : urls)
        paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    // A drop that carries no file at all does nothing, without a beep.
    if (std::all_of(paths.cbegin(), paths.cend(), [](const QString& p) { return p.isEmpty(); }))
        return;
    AddToFiles(engine, paths, std::move(done));
}

// True for other file work too, such as the reading Switch2MoodFile has queued, not just for added
// files.
bool AddingFiles()
{
    return FileWork::Busy();
}

// Gives up the file work as a whole, so a switch to another mood file that is still being read is
// dropped as well.
void StopAddingFiles()
{
    FileWork::StopAll();
}

// Asks for a save target and checks it, but writes nothing. Without a value the caller must stop:
// the user cancelled, or was already told why the target won't do.
std::optional<QString> GetSaveMoodsFile(const void* window)
{
    FileRequest request = moodFileRequest(
        FileRequest::Kind::Save, QStringLiteral("Save Mood File"), QStringLiteral("Enter Save Filename"), window);
    request.actionCaption = QStringLiteral("Save");
    request.defaultSuffix = MoodsFile::kMoodFileSuffix;
    const QStringList chosen = Choose::files(request);
    if (chosen.isEmpty()) {
        Mood::hooks().alert();
        return std::nullopt;
    }
    const QFileInfo file(chosen.first());
    const QFileInfo folder(file.absolutePath());
    // A new file needs only a writable folder; an existing one must be writable itself too.
    if (!folder.isDir() || !folder.isWritable() || (file.exists() && !file.isWritable())) {
        Mood::hooks().alert();
        MoodFileNotices::hook.tell({ QStringLiteral("Can't save to this folder (it's write protected):"),
            QStringLiteral("'%1'").arg(GlobalMethods::DisplayPath(folder.absoluteFilePath())), QStringLiteral("Oops!"),
            Notice::Icon::Caution, window });
        return std::nullopt;
    }
    // Chosen as a save target: the user means to replace it, even when this
    // start could not read it.
    SafeFiles::ForgetKeptFile(file.absoluteFilePath());
    return file.absoluteFilePath();
}

void SaveSelectedMoods(const std::vector<int>& selectedRows, const void* window)
{
    ErrorReporter::Guarded([&] {
        // Rows of the shown theme, in the order the list shows them.
        std::vector<int> rows = selectedRows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        const int theme = Mood::ThemeNum;
        // Column 0 of a theme's row holds its number of moods, and the moods follow from column 1.
        // The clamp keeps r + 1 inside the table even when that number is too large; an unknown
        // theme counts as empty.
        const int listed = Mood::ThemeRef.contains(theme, 0)
            ? std::clamp(Mood::ThemeRef(theme, 0), 0, Mood::ThemeRef.cols() - 1)
            : 0;
        // With 3 moods listed, a selection of 4, 1, 1 has become 1, 4 by now and loses the 4 here;
        // row 1 is then read from column 2.
        std::erase_if(rows, [listed](int r) { return r < 0 || r >= listed; });
        if (rows.empty()) {
            Mood::hooks().alert();
            MoodFileNotices::hook.tell({ QStringLiteral("No rows (Moods) are selected."),
                QStringLiteral("Select some Moods and try again..."), QStringLiteral("All Righty!") });
            return;
        }
        const std::optional<QString> file = GetSaveMoodsFile(window);
        if (!file)
            return;
        Mood::libraryHooks().savesDue();

        std::vector<int> moods;
        for (int r : rows)
            moods.push_back(Mood::ThemeRef(theme, r + 1));
        // SaveMoodsFile writes to whatever MoodsFileName names, so the chosen file stands in for
        // the current one during the call. Name, label text and change mark are put back whether
        // or not the write succeeded.
        const QString current = MoodFileName::MoodsFileName;
        const QString shown = MoodFileName::MoodsFilenameDisplayable;
        const bool changed = PendingSaves::SaveMoods;
        MoodFileName::MoodsFileName = *file;
        MoodsFile::SaveMoodsFile(moods);
        MoodFileName::MoodsFileName = current;
        MoodFileName::MoodsFilenameDisplayable = shown;
        // Writing the subset says nothing about the current file.
        PendingSaves::SaveMoods = changed;
    });
}

void SaveAllMoods(const void* window)
{
    ErrorReporter::Guarded([&] {
        const std::optional<QString> file = GetSaveMoodsFile(window);
        if (!file)
            return;
        // Unlike saving a selection, this keeps the chosen file as the current one, so later saves
        // go there.
        MoodFileName::MoodsFileName = *file;
        MoodsFile::SaveMoodsFile();
    });
}

void SaveNewMoodFile(const void* window)
{
    ErrorReporter::Guarded([&] {
        const std::optional<QString> file = GetSaveMoodsFile(window);
        if (!file)
            return;
        // MoodsFileName still names the old file here, so this saves the moods about to be
        // replaced. It has to come before the name changes and the table is set up anew.
        if (!MoodsFile::SaveMoodsFile()) {
            // The built-in moods would replace moods that are on no disk.
            Mood::hooks().alert();
            MoodFileNotices::hook.tell(
                { QStringLiteral("Can't save the mood file \"%1\".").arg(QFileInfo(MoodFileName::MoodsFileName).fileName()),
                    QStringLiteral("It stays the current mood file, with its moods, and no new mood file was made."),
                    QStringLiteral("OK"), Notice::Icon::Caution, window });
            return;
        }
        MoodFileName::MoodsFileName = *file;
        Mood::SetupMoodsFile();
        // Must follow the new set-up, since rows are judged by the new number of moods, and
        // precede the save, so that the file gets the shortened schedule.
        dropRowsBeyondTable();
        StateHooks::installed().scheduleRowsRead();
        MoodsFile::SaveMoodsFile();
    });
}

void OpenMoodFile(const void* window)
{
    ErrorReporter::Guarded([&] {
        const QStringList chosen = Choose::files(moodFileRequest(FileRequest::Kind::Open,
            QStringLiteral("Open Mood File"), QStringLiteral("Select the Mood File to Open"), window));
        // A cancelled dialog gives an empty list, value(0) then gives an empty path, and the
        // switch does nothing.
        MoodsFile::Switch2MoodFile(chosen.value(0));
    });
}

void AddMoodFiles(MoodEngine& engine, const void* window)
{
    ErrorReporter::Guarded([&] {
        FileRequest request = moodFileRequest(FileRequest::Kind::OpenSeveral, QStringLiteral("Add Mood File(s)"),
            QStringLiteral("Select the file(s) to Add"), window);
        request.actionCaption = QStringLiteral("Add");
        request.cancelCaption = QStringLiteral("Cancel");
        // A cancelled dialog passes an empty list, which AddToFiles ignores.
        MoodFileCommands::AddToFiles(engine, Choose::files(request));
    });
}

} // namespace MoodFileCommands
