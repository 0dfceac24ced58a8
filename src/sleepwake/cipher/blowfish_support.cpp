#include "sleepwake/cipher/blowfish_support.h"

namespace BlowfishSupport {

namespace {

Blowfish fixedKeyCipher()
{
    Blowfish cipher;
    // The fixed key is not empty, so this cannot be refused.
    (void)cipher.setKey(QByteArray(kFixedKey));
    cipher.RandomIV = false;
    cipher.Mode = Blowfish::ECB;
    return cipher;
}

} // namespace

CipherResult<QString> encrypt(QByteArray& block)
{
    return fixedKeyCipher().EncryptToBase64(block, 0);
}

CipherResult<QString> decrypt(const QString& text)
{
    const CipherResult<QByteArray> plain = fixedKeyCipher().DecryptFromBase64(text);
    return { QString::fromUtf8(plain.value), plain.error, plain.notice };
}

} // namespace BlowfishSupport
