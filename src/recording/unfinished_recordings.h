#pragma once

#include <QString>

#include <vector>

// What a digital recording cut short (the program killed, the computer shut
// down) leaves behind, and how the next start takes it in. While a recording
// runs, its temporary file "tempRecord-XXXXXX.tmp" stands beside its target
// and is readable at any moment (the recorder keeps the container's sizes
// current, or writes a format that needs none); a small note in the data
// folder, "Unfinished Recording" (this account's only, 0600), names the
// temporary file and the target. A recording that ends, however it ends,
// takes its note away. Main thread only.
namespace UnfinishedRecordings {

// The note's place, in ProgramFolders::GlimWaverSupportPath; empty while that
// folder is not known (then nothing is noted and nothing recovered).
QString notePath();

// Notes the running recording. False when the note could not be written (the
// recording goes on; only its recovery is lost).
bool note(const QString& tempPath, const QString& target);
// The recording ended: its note goes.
void forget();

struct Recovered {
    QString path; // "<target name> (recovered).<ext>" beside the target
    QString target;
};
// Takes in what the note names: a temporary file with sound in it becomes
// "<target name> (recovered).<ext>" beside its target ("(recovered 2)" and
// so on when that name is taken) and is listed; one without any sound is
// removed. Only a regular file of this account, named as the recorder names
// its temporary files and in its target's folder, is ever touched. The note
// goes afterwards, so each leftover is taken in (and told) once. Anything
// but a small regular file under the note's name (a FIFO, a device) is never
// opened: it stays where it is, and the user is told (SafeFiles::TellOfRefusedFiles).
std::vector<Recovered> recover();

} // namespace UnfinishedRecordings
