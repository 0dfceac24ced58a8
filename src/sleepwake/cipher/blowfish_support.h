#pragma once

#include "sleepwake/cipher/blowfish.h"

#include <QByteArray>
#include <QString>

// The program's enciphered text form: a short text, padded to whole 8-byte
// blocks, enciphered with Blowfish in ECB mode under one fixed key, written as
// Base64 on one line with "/", "+" and "=" replaced.
//
// THIS OBFUSCATES AND PROTECTS NOTHING. The key below is printed here for
// everyone to read: it is part of the format, like the Base64 alphabet, not a
// secret. Never pass a password, an account or anything else worth
// protecting through these functions, and never store their output where a
// secret is expected. The program keeps no credentials at all.
//
// Any thread may call these; each call uses its own cipher object.
namespace BlowfishSupport {

// 56 printable ASCII characters without blanks, the same in every build, so
// a text written by one run is read by the next.
inline constexpr char kFixedKey[] = "GlimWaver-text-form-key:published,not-a-secret,hides-nil";
static_assert(sizeof kFixedKey - 1 == 56);

// Pads and enciphers the block in place (it then holds the cipher bytes) and
// gives the text form; the empty block gives the empty text.
CipherResult<QString> encrypt(QByteArray& block);
// The inverse: the deciphered bytes, padding removed, read as UTF-8. Line
// endings are ignored. A text too damaged to be Base64 gives "reset data"
// and a notice for the caller to show; other damage gives an error, and the
// caller should treat the text as absent.
CipherResult<QString> decrypt(const QString& text);

} // namespace BlowfishSupport
