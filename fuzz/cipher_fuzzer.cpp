// libFuzzer target for the cipher's readers: the Base64 and hexadecimal text
// forms, raw deciphering in every mode, setting the vector from text and the
// fixed-key text form. Whatever the input, each must return (an error is
// fine) without reading or writing outside its buffers; and every input
// enciphered and deciphered again must come back, less what the pad rule
// cuts.

#include "sleepwake/cipher/blowfish.h"
#include "sleepwake/cipher/blowfish_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the mode (including ones out of range) and the
    // random vector; the rest is the input.
    const int mode = int(data[0] & 0x07) - 2;
    const bool randomIV = (data[0] & 0x08) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    const QString latin = QString::fromLatin1(bytes);

    Blowfish cipher;
    check(cipher.setKey(bytes.isEmpty() ? QByteArray("k") : bytes.left(80)).ok(), "key refused");
    cipher.Mode = mode;
    cipher.RandomIV = randomIV;

    (void)cipher.DecryptFromBase64(text);
    (void)cipher.DecryptFromBase64(latin);
    (void)cipher.DecryptFromHex(text);
    (void)cipher.DecryptFromHex(latin);
    (void)cipher.SetIVHex(text);
    cipher.RandomIV = randomIV;
    QByteArray raw = bytes;
    (void)cipher.Decrypt(raw);
    (void)BlowfishSupport::decrypt(text);

    // Round trips through each form, on objects with the same settings.
    Blowfish writer;
    Blowfish reader;
    for (Blowfish* b : { &writer, &reader }) {
        (void)b->setKey(BlowfishSupport::kFixedKey);
        b->Mode = mode;
        b->RandomIV = randomIV;
    }
    const bool modeKnown = mode >= Blowfish::ECB && mode <= Blowfish::CFB;
    const int last = bytes.isEmpty() ? 0 : quint8(bytes.back());
    const QByteArray expected
        = bytes.left(bytes.size() - (last >= 1 && last <= 7 && bytes.size() % 8 == 0 ? last : 0));

    QByteArray plain = bytes;
    const CipherResult<QString> base64 = writer.EncryptToBase64(plain, int(size % 80));
    check(base64.ok() == modeKnown, "mode check");
    if (modeKnown) {
        const CipherResult<QByteArray> back = reader.DecryptFromBase64(base64.value);
        check(back.ok() && back.value == expected, "Base64 round trip");
        plain = bytes;
        const CipherResult<QString> hex = writer.EncryptToHex(plain, int(size % 40));
        const CipherResult<QByteArray> hexBack = reader.DecryptFromHex(hex.value);
        check(hexBack.ok() && hexBack.value == expected, "hexadecimal round trip");
    }
    return 0;
}
