#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class LibraryEvents;
class MoodEngine;

// The user's synthesizer banks as files, for the Synths page: which file
// each synthesizer plays, which can be used, adding and deleting bank files
// and reading the devices again afterwards. Synthesizer k + 1 is element k,
// as in SoundSettings::synthNames. Main thread only.
namespace SynthBanks {

// The bank file of each synthesizer (empty for the built-in one without a
// SoundFont).
QStringList paths();
// Whether each can be chosen: false for a damaged bank (not a whole RIFF
// bank) or one FluidSynth refused to load in this run.
QList<bool> usable();

// After the banks folder changed: the devices read again and the bank in
// use found again by its file (synthesizer 1 when it is gone), loaded while
// the engine runs. The number in use afterwards.
int reload(MoodEngine& engine);

// A bank file copied into the banks folder (made when missing). Refused
// unless the file is there, carries a bank extension (SF2, SF3, DLS, any
// case) and holds a SoundFont or DLS bank by its content; a file of the same
// name already in the folder is never replaced. Shown at the next reload().
enum class Added { Added, Missing, NotABank, CopyFailed };
struct AddResult {
    Added outcome = Added::Added;
    QString reason; // CopyFailed: why, fit for a message
};
AddResult add(const QString& file);

// Deletes the bank file at path: only a file directly in the banks folder,
// never anything else. Empty on success, else why not.
QString remove(const QString& path);

// Writes the mood file, which holds the synthesizer in use.
void saveMoods(LibraryEvents& library);

} // namespace SynthBanks
