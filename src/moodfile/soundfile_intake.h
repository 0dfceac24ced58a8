#pragma once

#include "services/safe_files.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The disk work of taking in dropped or chosen items, on a thread of its own
// so the windows stay responsive however many or however large the files:
// the items are walked (folders whole, from the last name to the first),
// every file named as a sound is opened, checked and copied into the
// soundfiles folder, and the mood files met on the way are listed for the
// caller to merge on the main thread. Links are never followed, at any
// depth: a link is not what the user chose, whatever it points to. Every
// file named as a sound that is not taken is named, with why, for the
// caller's one notice: the user chose it to be played.
namespace SoundfileIntake {

struct Batch {
    QStringList items; // paths; empty ones stand for items that are no files
    QString destination; // the soundfiles folder
    qint64 sizeLimit = 0; // bytes; a larger file is not copied
};

struct Outcome {
    // At least one soundfile copied, or one of its name already there (kept).
    bool soundfilesTaken = false;
    QStringList moodFiles; // ".glwv" files met, in walk order
    QStringList failedCopies; // names of soundfiles that could not be copied
    // One line for each file named as a sound that was not taken, naming it
    // and why, in walk order (RefusedSoundfilesNotice tells them).
    QStringList refused;
    int soundfilesCopied = 0;
    bool cancelled = false;
};

// Where the walk stands: files handled of the soundfiles found.
using Progress = std::function<void(int done, int total)>;

// Walks and copies one batch on the calling thread. progress is called now
// and then (at most about ten times a second, and at the end); cancelled is
// asked between files and between pieces of a file: a cancelled copy leaves
// nothing behind. Any thread; what it calls is too.
Outcome Run(const Batch& batch, const Progress& progress, const std::function<bool()>& cancelled);

// One file, opened through SafeFiles' checks: a regular file within
// sizeLimit that opens as a sound is copied to destination under name, as
// SafeFiles::CopyOpenedFile copies (through a temporary file and a link that
// never replaces a file already there: kept). True when the file is there
// afterwards, copied or kept; false with *failed set when it was a sound
// that could not be copied, false with *refusal set (when given) to a line
// naming the file and why when it is no sound we take, and false with
// neither when cancelled. Any thread.
bool CopyOpenedSoundfile(const SafeFiles::CheckedFile& file, const QString& name, const QString& destination,
    qint64 sizeLimit, const std::function<bool()>& cancelled, bool* failed, QString* refusal = nullptr);

} // namespace SoundfileIntake
