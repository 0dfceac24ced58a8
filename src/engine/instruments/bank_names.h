#pragma once

#include <QString>

// The bank name stored inside a synthesizer bank file: the text under which
// the synthesizer list shows that bank, and the only thing the Synths page
// compares to find a bank's file. A name read here is only ever compared and
// shown (escaped), never joined into a path: it comes from an untrusted file.
// Every read is bounded by the bytes the file really has, so a corrupt size
// field gives an empty name, never a huge read. Files are opened read-only.
// Main thread only.
namespace BankNames {

// Longest name kept, in bytes; the rest of a longer name is not read.
inline constexpr int kMaxNameBytes = 1024;

// SoundFont 2: the first "INAM" chunk within the first 256 bytes, cut at its
// first NUL; the file's own name (extension included) when that reads
// "user bank" in any case; empty when there is none or the file is damaged.
QString GetSF2SynthName(const QString& path);

// DLS: the raw bytes of the "INAM" of the last top-level "INFO" list, a
// stored NUL included; empty when the file is not a DLS file, has no such
// name, or a chunk claims more bytes than the file holds.
QString GetDLSSynthName(const QString& path);

// The reader chosen by the file's extension ("SF2", "SF3" or "DLS", any
// case); empty for any other file.
QString ReadBankName(const QString& path);

} // namespace BankNames
