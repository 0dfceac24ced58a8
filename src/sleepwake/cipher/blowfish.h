#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <optional>

// Blowfish, the published 64-bit block cipher (16 rounds, key-dependent
// P-array and S-boxes), with this program's chaining modes, pad rule and text
// forms around it.
//
// THIS OBFUSCATES AND PROTECTS NOTHING. The one key the program uses is
// written in its source (blowfish_support.h), so anyone can undo what it
// enciphers, and the cipher text carries no check value, so anyone can forge
// it. No password, account or other secret may ever pass through this code:
// the program keeps none (the preferences lines that once held the
// administrator's name and password are written empty), and sleep and wake
// ask the system's own services for permission instead.
//
// Failures never end the program and never show anything: every operation
// that can fail hands its message back to the caller, and leaves its input as
// it was. An object holds chaining state and serves one thread at a time;
// objects share nothing but the constant initial tables.

// The outcome of an operation that can fail: an empty error on success.
struct [[nodiscard]] CipherStatus {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A box for the caller to show on the main thread; the cipher shows none
// itself because it may run on a worker thread.
struct CipherNotice {
    QString message;
    QString explanation;
    QString buttonCaption;
    int style = 48; // one button, caution icon
};

template <class T> struct [[nodiscard]] CipherResult {
    T value {};
    QString error;
    // Set when the input was damaged and replaced; value is then the replacement.
    std::optional<CipherNotice> notice;
    bool ok() const { return error.isEmpty(); }
};

class Blowfish {
public:
    // The chaining modes, as Mode holds them.
    static constexpr int ECB = 0;
    static constexpr int CBC = 1;
    static constexpr int CFB = 2; // with 64-bit feedback

    // The text that stands in for an enciphered text too damaged to decode.
    static constexpr char kResetText[] = "reset data";

    Blowfish();

    // Runs the key schedule from the initial tables. The key bytes are taken
    // in a cycle: a shorter key repeats, bytes beyond the 72nd have no effect.
    // An empty key is refused and the tables stay as they were. IV and Mode
    // are not touched.
    CipherStatus setKey(const QByteArray& key);
    bool hasKey() const { return m_keyed; }

    // Pads the block to a multiple of 8 bytes (k bytes of value k, none when
    // it already is one, empty included) and enciphers it in place. In CBC
    // and CFB the chain starts from IV and IV keeps the last cipher block, so
    // a following call continues the chain; with RandomIV the chain starts
    // from a fresh random vector, which is appended to the cipher text.
    // Refused, the block unchanged, without a key or with Mode outside 0 to 2.
    CipherStatus Encrypt(QByteArray& data);
    // The inverse. Any Mode other than ECB and CBC deciphers as CFB. After
    // deciphering, a last byte of value 1 to 7 removes that many bytes (the
    // bytes before it are not compared). Refused, the block unchanged,
    // without a key, for a size that is not a multiple of 8, and with
    // RandomIV in CBC or CFB for a block too short to hold its vector.
    CipherStatus Decrypt(QByteArray& data);

    // Encrypt, then standard Base64 wrapped every lineLength characters (0:
    // one line), with "/", "+" and "=" replaced by characters Base64 never uses.
    CipherResult<QString> EncryptToBase64(QByteArray& data, int lineLength);
    // The inverse; line endings anywhere are ignored, and so are substitutions
    // already undone. A text whose length is not a multiple of 4 gives
    // kResetText and a notice to show. Characters outside Base64 are refused.
    CipherResult<QByteArray> DecryptFromBase64(const QString& text);
    // Encrypt, then BlockToHex.
    CipherResult<QString> EncryptToHex(QByteArray& data, int lineLength);
    // The inverse: line endings are ignored, the length must be a multiple of
    // 16, and only the digits 0 to 9 and uppercase A to F are accepted.
    CipherResult<QByteArray> DecryptFromHex(const QString& text);

    // Two uppercase digits per byte; when lineLength is above 0, a line end
    // follows each digit count that is a multiple of it, the last one too.
    static QString BlockToHex(const QByteArray& data, int lineLength);
    QString GetIVHex() const;
    // Sets IV from 16 hexadecimal digits (either case) and turns RandomIV off;
    // anything else is refused and IV stays as it was.
    CipherStatus SetIVHex(const QString& value);
    // IV back to zeros, so the chain starts again; a fresh random vector.
    void ResetIV();

    // One block through the cipher, in place; the left half is the block's
    // first four bytes, most significant first. Needs a key.
    void EncryptLong(quint32& left, quint32& right) const;
    void DecryptLong(quint32& left, quint32& right) const;

    // The key-dependent tables (zeros until a key is set).
    std::array<quint32, 18> P {};
    std::array<std::array<quint32, 256>, 4> S {};
    // The chaining value of CBC and CFB, big-endian.
    std::array<quint8, 8> IV {};
    int Mode = ECB;
    bool RandomIV = false;

private:
    quint32 F(quint32 x) const;
    void UpdateRandomIV();
    void InitRandomIV();

    std::array<quint8, 8> m_rndIV {};
    int m_rndIVOffset = 0;
    QRandomGenerator m_randomizer;
    bool m_keyed = false;
};
