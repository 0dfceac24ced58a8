#pragma once

#include <QByteArray>
#include <QString>

// Checks that a release comes from its maker: an Ed25519 signature over the
// version-info text, which in turn names the archive's SHA-256.
namespace UpdateSignature {

// The release-signing public key built into the program (32 raw bytes). The
// private half is kept by whoever signs the releases, never in the sources.
QByteArray BuiltInPublicKey();

// True when signature (64 raw bytes) is a valid Ed25519 signature of message
// under publicKey (32 raw bytes). Anything malformed is false.
bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// The signature file's content: the 64 bytes in Base64, blanks and line
// ends around them allowed. Empty when it is anything else.
QByteArray DecodeSignatureFile(const QByteArray& content);

// The SHA-256 of the file's content in lower-case hex; empty when it cannot
// be read.
QByteArray FileSha256(const QString& file);

} // namespace UpdateSignature
