#pragma once

#include "sleepwake/cipher/blowfish.h"

#include <QByteArray>
#include <QtEndian>

// Deciphers whole blocks one by one with no chaining and no pad rule, so a
// test sees exactly what the pad added.
inline QByteArray decipherBlocks(const Blowfish& cipher, QByteArray data)
{
    for (qsizetype i = 0; i + 8 <= data.size(); i += 8) {
        auto* p = reinterpret_cast<uchar*>(data.data() + i);
        quint32 left = qFromBigEndian<quint32>(p);
        quint32 right = qFromBigEndian<quint32>(p + 4);
        cipher.DecryptLong(left, right);
        qToBigEndian(left, p);
        qToBigEndian(right, p + 4);
    }
    return data;
}
