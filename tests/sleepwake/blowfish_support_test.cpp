/*
 * Checks the text form in which short strings are stored enciphered. encrypt pads the bytes,
 * enciphers them under a fixed key and returns Base64 with three characters replaced; decrypt
 * undoes these steps and also handles damaged input. The caller's block is changed in place, which
 * the tests use to look at the raw cipher bytes.
 */
#include "sleepwake/cipher/blowfish_support.h"

#include "raw_blocks.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Works on a UTF-8 copy, because encrypt overwrites the block it is given.
QString encrypted(const QString& text)
{
    QByteArray block = text.toUtf8();
    const CipherResult<QString> result = BlowfishSupport::encrypt(block);
    EXPECT_TRUE(result.ok());
    return result.value;
}

// Bytes are filled up to a multiple of 8, and every 3 bytes then take 4 characters, rounded up. 9
// bytes become 16 and give 24 characters; 17 become 24 and give 32. Empty input stays empty, and
// whole blocks get no pad.
TEST(BlowfishSupport, TextFormLengthsAndPad)
{
    struct Case {
        int size;
        int textLength;
        int padByte;
    };
    const Case cases[] = { { 0, 0, 0 }, { 1, 12, 7 }, { 7, 12, 1 }, { 8, 12, 0 }, { 9, 24, 7 }, { 16, 24, 0 },
        { 17, 32, 7 } };
    // A second cipher with the same key deciphers the blocks without cutting the pad, so the pad
    // bytes can be compared.
    Blowfish fixed;
    ASSERT_TRUE(fixed.setKey(BlowfishSupport::kFixedKey).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray plain(c.size, 'p');
        QByteArray block = plain;
        const CipherResult<QString> text = BlowfishSupport::encrypt(block);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text.value.size(), c.textLength);
        // The caller's block now holds the padded cipher bytes.
        ASSERT_EQ(block.size() % 8, 0);
        // Skipped for size 0, where both sides are empty and therefore equal.
        if (c.size > 0) {
            EXPECT_NE(block.left(plain.size()), plain);
        }
        EXPECT_EQ(decipherBlocks(fixed, block), plain + QByteArray(c.padByte, char(c.padByte)));
        EXPECT_EQ(BlowfishSupport::decrypt(text.value).value, QString::fromLatin1(plain));
    }
}

TEST(BlowfishSupport, TheFormIsFixedAcrossBuilds)
{
    // Worked out independently of this code; a change here means texts
    // written by earlier versions no longer read back.
    struct Case {
        const char* plain;
        const char* text;
    };
    // The last row counts in UTF-8 bytes: its 8 characters take 12 bytes, are padded to 16 and
    // give 24 characters.
    const Case cases[] = {
        { "GlimWaver", "r3nWLLpMGhg5vT-o38rMqA**" },
        { "reset data", "VSsElK26YwqCwPPYG-pg5Q**" },
        { "1234567", "n2VRLjkhIX8*" },
        { "a", "iFNJYdGreXU*" },
        { "Gr\u00FC\u00DFe \U0001F600", "vSQYE6P1E1yoS6mu4KCOxQ**" },
    };
    for (const Case& c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        EXPECT_EQ(encrypted(plain), c.text);
        EXPECT_EQ(BlowfishSupport::decrypt(c.text).value, plain);
    }
}

// The blocks are not chained, so a repeated block shows in the result. 24 bytes are three whole
// blocks, with no pad to disturb the comparison.
TEST(BlowfishSupport, EqualBlocksGiveEqualCipherBlocks)
{
    QByteArray block = QByteArray("8 bytes!").repeated(3);
    ASSERT_TRUE(BlowfishSupport::encrypt(block).ok());
    EXPECT_EQ(block.left(8), block.mid(8, 8));
    EXPECT_EQ(block.left(8), block.mid(16, 8));
}

TEST(BlowfishSupport, OutputNeverHoldsTheReplacedCharacters)
{
    // The fixed seed gives the same 200 blocks on each run, so a failure can be repeated.
    QRandomGenerator generator(5);
    for (int i = 0; i < 200; ++i) {
        QByteArray block(int(generator.bounded(1, 40)), 0);
        for (char& c : block)
            c = char(generator.bounded(256));
        const QString text = BlowfishSupport::encrypt(block).value;
        EXPECT_FALSE(text.contains('/') || text.contains('+') || text.contains('='));
    }
}

TEST(BlowfishSupport, DecryptIgnoresLineEndsAndResetsDamagedText)
{
    EXPECT_EQ(BlowfishSupport::decrypt({}).value, "");
    EXPECT_TRUE(BlowfishSupport::decrypt({}).ok());
    EXPECT_EQ(BlowfishSupport::decrypt("r3nWL\nLpMGhg5v\r\nT-o38rMqA**\n").value, "GlimWaver");

    // Five characters cannot be whole Base64 groups of four. This case succeeds with a replacement
    // text and a notice, unlike the error below.
    const CipherResult<QString> reset = BlowfishSupport::decrypt("abcde");
    EXPECT_EQ(reset.value, "reset data");
    ASSERT_TRUE(reset.notice.has_value());
    EXPECT_EQ(reset.notice->message, "The data has been corrupted!");

    // Decodes to 9 bytes: refused, and nothing undeciphered comes back as text.
    const CipherResult<QString> damaged = BlowfishSupport::decrypt("r3nWLLpMGhg5");
    EXPECT_EQ(damaged.error, "The input should be a multiple of 8 bytes. The data has been corrupted!");
    EXPECT_TRUE(damaged.value.isEmpty());
}

// The text is 8 bytes long, so it gets no pad. Its last byte, 3, is then read as one, and three
// bytes are cut: "1234567" and the 3 come back as "12345".
TEST(BlowfishSupport, APlainTextEndingInAPadByteLosesIt)
{
    // Stored texts rely on the pad rule looking only at the last byte.
    EXPECT_EQ(BlowfishSupport::decrypt(encrypted(QString::fromLatin1("1234567\x03"))).value, "12345");
}

} // namespace
