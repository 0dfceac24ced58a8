/*
 * Makes the keys, signatures and zip files that the update tests feed to the program. Keys are
 * kept as raw Ed25519 bytes, so a public key can be handed on directly. Failure shows as empty
 * data or false, and WriteZip does not check entry names, which lets tests build archives that
 * must be refused.
 */
#include "update_test_support.h"

#include <QFile>

#include <openssl/evp.h>
#include <zip.h>

#include <memory>

TestSigningKey MakeSigningKey()
{
    TestSigningKey key;
    EVP_PKEY* pair = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (pair == nullptr)
        return key;
    // Goes in as the buffer's size and comes back as the bytes written, so it is set again before
    // the second call.
    size_t length = 32;
    key.publicKey.resize(32);
    key.privateKey.resize(32);
    EVP_PKEY_get_raw_public_key(pair, reinterpret_cast<unsigned char*>(key.publicKey.data()), &length);
    length = 32;
    EVP_PKEY_get_raw_private_key(pair, reinterpret_cast<unsigned char*>(key.privateKey.data()), &length);
    EVP_PKEY_free(pair);
    return key;
}

QByteArray Sign(const TestSigningKey& key, const QByteArray& message)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pair(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(key.privateKey.constData()), 32),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = 64;
    // No digest is named because Ed25519 does its own hashing and takes the whole message in one
    // call.
    if (!pair || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pair.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
               reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()))
            != 1)
        return {};
    return signature;
}

bool WriteZip(const QString& file, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.folder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip copies the data when the archive is written, so the
            // buffer must live until zip_close: it is duplicated here.
            // An empty entry gets no buffer: libzip frees none of length 0.
            const auto length = static_cast<size_t>(entry.content.size());
            void* copy = length > 0 ? ::malloc(length) : nullptr;
            if (copy != nullptr)
                ::memcpy(copy, entry.content.constData(), length);
            zip_source_t* source = zip_source_buffer(archive, copy, length, copy != nullptr ? 1 : 0);
            index = source != nullptr ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            // A successful add takes over the source; after a failed one it is still ours to free,
            // along with the copy it owns.
            if (index < 0 && source != nullptr)
                zip_source_free(source);
        }
        // The Unix mode belongs in the upper 16 bits: 0100755 is 0x81ED and is stored as
        // 0x81ED0000.
        if (index < 0
            || zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                   static_cast<zip_uint32_t>(entry.mode) << 16)
                != 0)
            ok = false;
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it must be released here.
        zip_discard(archive);
        return false;
    }
    return ok;
}
