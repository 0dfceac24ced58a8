#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class MoodEngine;
class QTNotePlayer;

// The synthesizers the instruments can play through, and loading one.
//
// Device 1 is the built-in synthesizer: FluidSynth with the General MIDI
// SoundFont found at run time (FluidR3_GM.sf2 when installed, else
// TimGM6mb.sf2). Devices 2 and on are the ".sf2" and ".dls" files of the banks
// folder, sorted by file name so that a stored synthesizer number keeps
// naming the same bank. A bank device is named by the name stored in its file
// (BankNames::ReadBankName), so the Synths page finds a bank's file by that
// name. The list is taken anew by every load, as the program's device list
// changes only when the synthesizer is reloaded.
// Main thread only.
namespace Synthesizers {

struct Device {
    QString name;
    QString path; // empty for a built-in synthesizer without a SoundFont
};

// The folders searched for the General MIDI SoundFont, in order:
// /usr/share/sounds/sf2 and /usr/share/soundfonts unless set otherwise.
QStringList soundFontFolders();
// Tests point the search elsewhere; an empty list finds no SoundFont.
void setSoundFontFolders(const QStringList& folders);
// A developer tool names the General MIDI SoundFont itself; empty restores the search.
void setSoundFontFile(const QString& path);

// The user's banks folder: "Banks" in the program's data folder
// (QStandardPaths::GenericDataLocation/GlimWaver/Banks), not a shared sounds
// folder, because the Synths page deletes bank files there. Not created here.
QString banksFolder();
void setBanksFolder(const QString& folder);

// Both folders back to the program's own.
void restoreDefaultFolders();

// FluidR3_GM.sf2 in any search folder, else TimGM6mb.sf2; empty when neither is found.
QString GeneralMidiSoundFont();
// The name of the built-in synthesizer: "FluidSynth GM (<SoundFont's base name>)",
// "FluidSynth GM" without one.
QString BuiltInSynthName(const QString& soundFontPath);
// The devices as the folders hold them now; device n is element n - 1.
QList<Device> ScanDevices();
// The devices as the last load found them (empty before the first load).
const QList<Device>& RegisteredDevices();

// Reloads the note player on device n: uninstalls it, installs it, lists the
// devices, loads device n's bank into the engine (reusing it when it is the
// loaded one, else unloading the one it replaces) and opens channels
// 0..programs.size() - 1 with those General MIDI programs, channel i's program
// kept in theInstruments. True when the bank loaded and every channel opened
// (their statuses add up to 0); the player then records n and the device's
// name. False for n <= 0, an unknown device, a bank that does not load (a
// corrupt file) or lacks a program (not General MIDI); the player's synthNum
// and synthName then stay as they were. Blocks while a bank file loads.
// Failures go to the error handler. Channels from selectedNow on select their
// program, and the bank reads its samples, only at their first note
// (QTNotePlayer::NewNoteChannel's onFirstNote).
bool LoadSoundBank(QTNotePlayer& player, int n, const std::vector<int>& programs,
    size_t selectedNow = static_cast<size_t>(-1));

// A bank load the engine began at its first need (AudioEngine::deferBankLoads)
// has ended: on the main thread, the bank is taken in and the player's
// calibration starts. A bank that did not load is handled as one that fails
// to load at once: a bank of the banks folder is not tried again in this run,
// and the synthesizer is loaded anew (MoodEngine::LoadSynth), so the built-in
// one takes a failed bank's place; when the built-in one is what failed,
// MIDIsynthError goes to the error handler, and a bank that played on
// meanwhile plays on as the synthesizer in use. player is the installed note
// player. Failures go to the error handler.
void BankLoadEnded(MoodEngine& mood, QTNotePlayer& player);

// The device whose bank the player's engine holds (the one that plays, or
// is being read to play) by its file in the last load's list; 0 when none.
int DeviceOfBankInUse(const QTNotePlayer& player);

// The device list of the last load. With index 0 the number of devices, with
// any other index 0; name is set to device index's name in every case (empty
// when there is none). Failures go to the error handler.
int GetRegisteredMusicDevice(int index, QString& name);
// The name of device n, empty when there is none. Failures go to the caller.
QString GetSynthName(int n);

} // namespace Synthesizers

namespace MoodSound {

// The loaded synthesizer's number (1-based device number) and name; after
// every load, the device that actually loaded. The name is kept in the mood
// file but never used to find a device: loading goes by number.
inline int synthNum = 1;
// Replaced by the built-in synthesizer's name at the first load.
inline QString synthName = QStringLiteral("QuickTime Music Synthesizer");
// Every device's name in device order: element k is device k + 1.
inline QStringList synthNames;
inline int NumSynths = 0;

// LoadSynth and LoadDefaultSynth, which load a synthesizer into an engine's
// note player, are MoodEngine's (engine/mood_sound.h).
// Rebuilds synthNames and NumSynths from the note player's device list.
// Failures go to the error handler.
void GetSynthNames();

// The four synthesizer properties back to their first-run values. For tests
// and the engine's reset.
void resetSynthState();

} // namespace MoodSound
