/*
 * Enciphers byte blocks with Blowfish in ECB, CBC or CFB and carries the result as Base64 or
 * hexadecimal text. setKey has to come first: it fills P and S, which EncryptLong and DecryptLong
 * use on one block at a time. Encrypt pads, chains and, for a random vector, appends it; Decrypt
 * undoes these steps in reverse order, and the text functions convert around the two. In CBC and
 * CFB, IV carries the chain from call to call, so without a random vector both sides must handle
 * the same data in the same order from the same IV.
 */
#include "sleepwake/cipher/blowfish.h"

#include "sleepwake/cipher/blowfish_tables.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <chrono>
#include <cstring>

namespace {

const char* const kUnknownMode = "Blowfish set to unknown mode!";
const char* const kNoKey = "Blowfish has no key: a key must be set before enciphering.";
const char* const kEmptyKey = "Blowfish needs a key of at least one byte.";
const char* const kNotWholeBlocks = "The input should be a multiple of 8 bytes. The data has been corrupted!";
const char* const kNoVector
    = "The input is too short to hold its initialisation vector. The data has been corrupted!";
const char* const kNotWholeHexBlocks
    = "The input should be a multiple of 16 characters! The data has been corrupted!";
const char* const kBadIVLength = "Blowfish SetIV(value) requires the value to be 16 hexadecimal characters.";
const char* const kNotHex = "Blowfish HexToByte(value) received a non-hexadecimal character: ";
const char* const kNotBase64 = "The enciphered text holds a character that Base64 does not use: ";
const char* const kBadBase64 = "The enciphered text is not valid Base64. The data has been corrupted!";

// The three Base64 characters the text form replaces, and what replaces them.
// None of the replacements is a Base64 character, so decoding can map both
// forms back.
constexpr std::array<std::pair<char, char>, 3> kSubstitutions = { {
    { '/', '_' },
    { '+', '-' },
    { '=', '*' },
} };

// Big-endian whatever the host's byte order, so cipher text can move between machines.
inline quint32 load(const uchar* p)
{
    return qFromBigEndian<quint32>(p);
}

inline void store(uchar* p, quint32 left, quint32 right)
{
    qToBigEndian(left, p);
    qToBigEndian(right, p + 4);
}

// Spaces and tabs are kept: they count in the callers' length checks and are then refused as bad
// characters.
QString withoutLineEnds(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u'\r' && u != u'\n' && u != u'\u0085' && u != u'\u2028' && u != u'\u2029')
            out.append(c);
    }
    return out;
}

// One digit of the hexadecimal forms: 0 to 9 and uppercase A to F only.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads pairs of digits into bytes; on a bad digit gives its message and
// leaves bytes as far as it got.
QString hexToBytes(const QString& digits, QByteArray& bytes)
{
    bytes.resize(digits.size() / 2);
    // An odd last digit would be passed over without a message, so callers check the length first.
    // "4F" gives 4 * 16 + 15 = 79.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return QString::fromLatin1(kNotHex) + (high < 0 ? digits[i] : digits[i + 1]);
        bytes[i / 2] = char(high * 16 + low);
    }
    return {};
}

bool isBase64Char(char16_t u)
{
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+'
        || u == u'/' || u == u'=';
}

} // namespace

// Only the random vector is filled here and IV stays zero. InitRandomIV draws from m_randomizer,
// which therefore has to be seeded in the initialiser list.
Blowfish::Blowfish()
    : m_randomizer(QRandomGenerator::global()->generate())
{
    InitRandomIV();
}

quint32 Blowfish::F(quint32 x) const
{
    // Each byte of x, highest first, picks an entry from its own box, so no index can leave 0 to
    // 255. The sums must wrap at 32 bits, and the order add, XOR, add is part of the cipher.
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

void Blowfish::EncryptLong(quint32& left, quint32& right) const
{
    // Two rounds per step, without the swaps; the halves end up crossed, which
    // undoes the last swap.
    quint32 l = left;
    quint32 r = right;
    // Uses P[0] to P[15]. The second half of each step does the same as the first with l and r
    // exchanged, which stands in for the swap between rounds.
    for (int i = 0; i < 16; i += 2) {
        l ^= P[i];
        r ^= F(l);
        r ^= P[i + 1];
        l ^= F(r);
    }
    l ^= P[16];
    r ^= P[17];
    left = r;
    right = l;
}

void Blowfish::DecryptLong(quint32& left, quint32& right) const
{
    quint32 l = left;
    quint32 r = right;
    // The same rounds with the subkeys backwards: P[17] down to P[2] here, P[1] and P[0] after the
    // loop. F needs no inverse, because applying the same XOR twice restores a half.
    for (int i = 17; i > 1; i -= 2) {
        l ^= P[i];
        r ^= F(l);
        r ^= P[i - 1];
        l ^= F(r);
    }
    l ^= P[1];
    r ^= P[0];
    left = r;
    right = l;
}

CipherStatus Blowfish::setKey(const QByteArray& key)
{
    // With no byte to cycle over the schedule has nothing to mix in.
    if (key.isEmpty())
        return { QString::fromLatin1(kEmptyKey) };
    UpdateRandomIV();
    // An earlier key has overwritten the boxes, so they start again from the initial tables;
    // otherwise the result would depend on the keys set before.
    S = BlowfishSupport::ORIG_S;
    const auto* bytes = reinterpret_cast<const uchar*>(key.constData());
    const qsizetype length = key.size();
    qsizetype next = 0;
    for (int i = 0; i < 18; ++i) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k) {
            // The key position runs on from word to word: the key "ABC" gives "ABCA", "BCAB",
            // "CABC" and so on, 72 bytes for the 18 words.
            word = (word << 8) | bytes[next];
            next = (next + 1) % length;
        }
        P[i] = BlowfishSupport::ORIG_P[i] ^ word;
    }
    // A zero block is enciphered again and again, and each result replaces two table entries
    // before the next pass uses the tables. The order, P first and then the boxes from 0 to 3, is
    // therefore fixed: 9 + 4 * 128 = 521 passes.
    quint32 left = 0;
    quint32 right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptLong(left, right);
        P[i] = left;
        P[i + 1] = right;
    }
    for (auto& box : S) {
        for (int i = 0; i < 256; i += 2) {
            EncryptLong(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    m_keyed = true;
    return {};
}

CipherStatus Blowfish::Encrypt(QByteArray& data)
{
    // The checks for mode and key come before the padding, so a refused block keeps its size and
    // content.
    if (Mode < ECB || Mode > CFB)
        return { QString::fromLatin1(kUnknownMode) };
    if (!m_keyed)
        return { QString::fromLatin1(kNoKey) };
    if (RandomIV)
        UpdateRandomIV();
    const qsizetype rest = data.size() % 8;
    // 13 bytes leave a rest of 5 and get three bytes of value 3, making 16.
    if (rest != 0)
        data.append(8 - rest, char(8 - rest));
    // Taken only after the padding, since append may move the buffer.
    auto* p = reinterpret_cast<uchar*>(data.data());
    const uchar* const end = p + data.size();

    if (Mode == ECB) {
        for (; p != end; p += 8) {
            quint32 left = load(p);
            quint32 right = load(p + 4);
            EncryptLong(left, right);
            store(p, left, right);
        }
        return {};
    }

    // IV becomes the running chain and is overwritten below, while m_rndIV keeps the starting
    // vector until it is appended.
    if (RandomIV)
        IV = m_rndIV;
    quint32 chainLeft = load(IV.data());
    quint32 chainRight = load(IV.data() + 4);
    for (; p != end; p += 8) {
        // CBC mixes the plain text in before enciphering; CFB enciphers the previous cipher block
        // and mixes the plain text in afterwards. Either way the chain then holds the new cipher
        // block, so both share the store below.
        if (Mode == CBC) {
            chainLeft ^= load(p);
            chainRight ^= load(p + 4);
            EncryptLong(chainLeft, chainRight);
        } else {
            EncryptLong(chainLeft, chainRight);
            chainLeft ^= load(p);
            chainRight ^= load(p + 4);
        }
        store(p, chainLeft, chainRight);
    }
    store(IV.data(), chainLeft, chainRight);

    if (RandomIV) {
        // The vector goes behind the cipher text unenciphered, where Decrypt looks for it, and
        // makes the block 8 bytes longer. Appending has to wait until the loop is done with its
        // pointers into the buffer.
        data.append(reinterpret_cast<const char*>(m_rndIV.data()), qsizetype(m_rndIV.size()));
        // Prepares another vector, so that the next call does not start from the one just used.
        InitRandomIV();
    }
    return {};
}

CipherStatus Blowfish::Decrypt(QByteArray& data)
{
    if (!m_keyed)
        return { QString::fromLatin1(kNoKey) };
    if (data.size() % 8 != 0)
        return { QString::fromLatin1(kNotWholeBlocks) };
    // With the size already a multiple of 8, only an empty block can lack its vector. Exactly 8
    // bytes are a vector alone and give an empty plain text.
    if (Mode != ECB && RandomIV && data.isEmpty())
        return { QString::fromLatin1(kNoVector) };

    if (Mode == ECB) {
        auto* p = reinterpret_cast<uchar*>(data.data());
        for (const uchar* end = p + data.size(); p != end; p += 8) {
            quint32 left = load(p);
            quint32 right = load(p + 4);
            DecryptLong(left, right);
            store(p, left, right);
        }
    } else {
        if (RandomIV) {
            // The vector is the last 8 bytes; it has to be copied before chop and removed before
            // the loop, which would otherwise decipher it as data.
            std::memcpy(IV.data(), data.constData() + data.size() - 8, 8);
            data.chop(8);
        }
        quint32 chainLeft = load(IV.data());
        quint32 chainRight = load(IV.data() + 4);
        auto* p = reinterpret_cast<uchar*>(data.data());
        for (const uchar* end = p + data.size(); p != end; p += 8) {
            // Kept aside because store overwrites the block in place, while the next block needs
            // this cipher text as its chain.
            const quint32 cipherLeft = load(p);
            const quint32 cipherRight = load(p + 4);
            if (Mode == CBC) {
                quint32 left = cipherLeft;
                quint32 right = cipherRight;
                DecryptLong(left, right);
                store(p, left ^ chainLeft, right ^ chainRight);
            } else {
                // CFB enciphers in both directions: the same chain value gives the same mask, and
                // a second XOR removes it.
                EncryptLong(chainLeft, chainRight);
                store(p, cipherLeft ^ chainLeft, cipherRight ^ chainRight);
            }
            chainLeft = cipherLeft;
            chainRight = cipherRight;
        }
        store(IV.data(), chainLeft, chainRight);
    }

    // Only the last byte is looked at, so a plain text that happens to end in
    // a byte of 1 to 7 loses that many bytes; stored texts rely on this rule.
    if (!data.isEmpty()) {
        const auto last = quint8(data.back());
        // Encrypt adds 1 to 7 bytes or none, so a last byte of 0, or of 8 and above, belongs to
        // the data and stays.
        if (last >= 1 && last <= 7)
            data.chop(last);
    }
    return {};
}

CipherResult<QString> Blowfish::EncryptToBase64(QByteArray& data, int lineLength)
{
    // Works in the caller's block: after success data holds the cipher text, not the plain text.
    const CipherStatus status = Encrypt(data);
    if (!status.ok())
        return { {}, status.error, {} };
    QByteArray text = data.toBase64();
    for (const auto& [from, to] : kSubstitutions)
        text.replace(from, to);
    // Line ends go only between lines: 100 characters at a lineLength of 76 give lines of 76 and
    // 24 with none at the end.
    if (lineLength > 0 && text.size() > lineLength) {
        QByteArray wrapped;
        wrapped.reserve(text.size() + text.size() / lineLength);
        for (qsizetype i = 0; i < text.size(); i += lineLength) {
            if (i > 0)
                wrapped.append('\n');
            wrapped.append(text.mid(i, lineLength));
        }
        text = wrapped;
    }
    return { QString::fromLatin1(text), {}, {} };
}

CipherResult<QByteArray> Blowfish::DecryptFromBase64(const QString& text)
{
    const QString joined = withoutLineEnds(text);
    // Padded Base64 comes in groups of four. This result has an empty error, so ok() is true, and
    // only the notice tells the caller that the value is a replacement.
    if (joined.size() % 4 != 0) {
        // Not even Base64 any more: the caller gets the reset text and a box to show.
        return { QByteArray(kResetText), {},
            CipherNotice { QStringLiteral("The data has been corrupted!"),
                QStringLiteral("Click to reset encrypted data."), QStringLiteral("Sigh..."), 48 } };
    }
    QByteArray ascii;
    ascii.reserve(joined.size());
    for (QChar c : joined) {
        char16_t u = c.unicode();
        for (const auto& [from, to] : kSubstitutions) {
            if (u == char16_t(to))
                u = char16_t(from);
        }
        // Tested after the mapping, while the message shows the character as it stood in the text.
        if (!isBase64Char(u))
            return { {}, QString::fromLatin1(kNotBase64) + c, {} };
        ascii.append(char(u));
    }
    // Catches what the test of single characters lets through, such as a "=" in the middle of the
    // text.
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return { {}, QString::fromLatin1(kBadBase64), {} };
    QByteArray bytes = decoded.decoded;
    const CipherStatus status = Decrypt(bytes);
    if (!status.ok())
        return { {}, status.error, {} };
    return { bytes, {}, {} };
}

CipherResult<QString> Blowfish::EncryptToHex(QByteArray& data, int lineLength)
{
    const CipherStatus status = Encrypt(data);
    if (!status.ok())
        return { {}, status.error, {} };
    return { BlockToHex(data, lineLength), {}, {} };
}

CipherResult<QByteArray> Blowfish::DecryptFromHex(const QString& text)
{
    const QString digits = withoutLineEnds(text);
    // 16 digits are one block of 8 bytes, so the conversion gets whole pairs and Decrypt gets
    // whole blocks.
    if (digits.size() % 16 != 0)
        return { {}, QString::fromLatin1(kNotWholeHexBlocks), {} };
    QByteArray bytes;
    const QString error = hexToBytes(digits, bytes);
    if (!error.isEmpty())
        return { {}, error, {} };
    const CipherStatus status = Decrypt(bytes);
    if (!status.ok())
        return { {}, status.error, {} };
    return { bytes, {}, {} };
}

QString Blowfish::BlockToHex(const QByteArray& data, int lineLength)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(data.size() * 2 + (lineLength > 0 ? data.size() * 2 / lineLength : 0));
    qsizetype count = 0;
    for (const char c : data) {
        const auto byte = quint8(c);
        out.append(QLatin1Char(digits[byte >> 4]));
        out.append(QLatin1Char(digits[byte & 0x0F]));
        count += 2;
        // The count grows by two, so an odd lineLength breaks only at its even multiples: 5 gives
        // lines of 10 digits.
        if (lineLength > 0 && count % lineLength == 0)
            out.append(QLatin1Char('\n'));
    }
    return out;
}

QString Blowfish::GetIVHex() const
{
    // The 16 digits stay below 76, so no line end is added and SetIVHex accepts the text as it is.
    return BlockToHex(QByteArray(reinterpret_cast<const char*>(IV.data()), qsizetype(IV.size())), 76);
}

CipherStatus Blowfish::SetIVHex(const QString& value)
{
    if (value.size() != 16)
        return { QString::fromLatin1(kBadIVLength) };
    QString upper = value;
    // One character at a time: a whole-text conversion may change the length.
    for (QChar& c : upper)
        c = c.toUpper();
    // Converted into a separate buffer first, so a bad digit leaves IV untouched.
    QByteArray bytes;
    const QString error = hexToBytes(upper, bytes);
    if (!error.isEmpty())
        return { error };
    std::memcpy(IV.data(), bytes.constData(), IV.size());
    // Left on, RandomIV would make the next Encrypt in CBC or CFB replace this value with a random
    // vector.
    RandomIV = false;
    return {};
}

// RandomIV, the mode and the key tables stay as they are.
void Blowfish::ResetIV()
{
    IV.fill(0);
    InitRandomIV();
}

void Blowfish::UpdateRandomIV()
{
    // Replaces the byte the previous call chose, then draws the position for the next one. The
    // bounds are exclusive, giving values 0 to 255 and positions 0 to 7.
    m_rndIV[std::size_t(m_rndIVOffset)] = quint8(m_randomizer.bounded(256));
    m_rndIVOffset = int(m_randomizer.bounded(8));
}

void Blowfish::InitRandomIV()
{
    using namespace std::chrono;
    const auto microseconds = [] {
        return quint64(
            duration_cast<std::chrono::microseconds>(system_clock::now().time_since_epoch()).count());
    };
    const quint64 clock = microseconds();
    // Written without decimals, so the hash runs over the plain digits of the microsecond count.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::number(double(microseconds()), 'f', 0), QCryptographicHash::Md5);

    const double number = m_randomizer.generateDouble();
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    qToBigEndian(bits, m_rndIV.data());
    quint8* iv = m_rndIV.data();
    // The ranges overlap: this reads bytes 2 to 5 and writes 1 to 4, and the next line reads all
    // eight bytes, including those just written. Swapping the two lines would give another vector.
    qToBigEndian(quint32(qFromBigEndian<quint32>(iv + 2) ^ quint32(clock)), iv + 1);
    qToBigEndian(quint32(qFromBigEndian<quint32>(iv) ^ qFromBigEndian<quint32>(iv + 4)), iv);
    for (int i = 0; i < 8; ++i)
        iv[i] ^= quint8(digest[i]) ^ quint8(digest[i + 8]);

    // Draws a new position before the two single-byte updates, which may hit the same byte twice.
    m_rndIVOffset = int(m_randomizer.bounded(8));
    UpdateRandomIV();
    UpdateRandomIV();
}
