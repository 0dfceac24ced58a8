/*
 * Provides the cryptographic checks of an update, using OpenSSL for Ed25519 and Qt for SHA-256.
 * DecodeSignatureFile() turns the downloaded text into the raw bytes Verify() takes, and
 * FileSha256() gives the digest to compare with the one in the signed text. The functions share no
 * state and report failure as false or an empty array.
 */
#include "app/update/update_signature.h"

#include "services/safe_files.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace UpdateSignature {

QByteArray BuiltInPublicKey()
{
    static const unsigned char key[32] = {
        0xd3, 0xb5, 0xff, 0xe8, 0x17, 0xd4, 0x90, 0x2a, 0xf2, 0xba, 0x84, 0x4a, 0x82, 0xa6, 0xb3, 0x33,
        0x1e, 0x1f, 0xe3, 0xc1, 0x2b, 0x8a, 0xa2, 0x74, 0x47, 0x68, 0x80, 0x0c, 0xde, 0x90, 0xf6, 0xff,
    };
    return QByteArray(reinterpret_cast<const char*>(key), sizeof key);
}

bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // The lengths are checked first because OpenSSL is handed a bare pointer and told to read 32
    // bytes of key.
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named: Ed25519 does its own hashing and takes the message in a single call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because errors may be negative, which would count as true.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               static_cast<size_t>(signature.size()),
               reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()))
        == 1;
}

QByteArray DecodeSignatureFile(const QByteArray& content)
{
    // Without the abort flag, Qt would skip stray characters and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(content.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return {};
    return decoded.decoded;
}

QByteArray FileSha256(const QString& file)
{
    // No size limit, since this is used on whole archives. The descriptor stays with checked, so
    // the QFile must not close it.
    const SafeFiles::CheckedFile checked = SafeFiles::OpenChecked(file, { .limit = SafeFiles::kNoSizeLimit });
    QFile in;
    if (!checked.ok() || !in.open(checked.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file in blocks, so a large archive is not held in memory.
    if (!hash.addData(&in))
        return {};
    return hash.result().toHex();
}

} // namespace UpdateSignature
