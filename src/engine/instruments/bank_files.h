#pragma once

#include "engine/instruments/synthesizers.h"

#include <QString>

// The bank files of the banks folder as files: what a file holds, checked by
// its content rather than its name, and copying a file in. Paths come from
// the user (a dialog, a drop) or from the folder's own listing; nothing read
// from inside a file ever becomes part of a path. Main thread only.
namespace BankFiles {

enum class Content {
    Bank, // a RIFF "sfbk" (SoundFont 2 or 3) or "DLS " file whose size adds up
    Truncated, // such a file, shorter than its RIFF header says
    NotABank, // anything else: another RIFF form, a text file, too short
    Unreadable, // no such file, not a regular file (a folder, a FIFO: never opened), or it cannot be opened
};

Content Check(const QString& path);

// Whether the extension is one of the bank extensions (SF2, SF3, DLS) in any
// letter case; a name without a dot counts as its own extension.
bool HasBankExtension(const QString& fileName);

// Copies file into folder (made first when missing) under its own name. An
// existing file of that name is left alone. Empty on success, else the
// reason, fit for a message.
QString CopyInto(const QString& file, const QString& folder);

} // namespace BankFiles

namespace Synthesizers {

// Whether device n of the last load can be chosen: the built-in one always,
// a bank only while its file holds a whole bank and FluidSynth has not
// refused it in this run.
bool DeviceUsable(int n);
// The banks FluidSynth refused are forgotten (tests).
void forgetFailedBanks();
// The device list taken without loading anything (while no engine runs).
void setRegisteredDevices(const QList<Device>& devices);

} // namespace Synthesizers
