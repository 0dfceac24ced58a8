/*
 * Checks the Blowfish cipher against published results and against its own rules for padding,
 * chaining, keys and text forms. A cipher gets its key through setKey, takes its mode from a plain
 * field, and then enciphers or deciphers a byte array in place. It also holds an initialisation
 * vector that moves on with each call in the chaining modes, so tests set or reset it before they
 * compare or read back. Bad input comes back as an error text in the result, not as an exception.
 */
#include "sleepwake/cipher/blowfish.h"
#include "sleepwake/cipher/blowfish_tables.h"

#include "raw_blocks.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// Upper case, to match the way the expected values in the tables are written.
QByteArray toHex(const QByteArray& bytes)
{
    return bytes.toHex().toUpper();
}

// Gives a cipher ready for use, in ECB unless told otherwise. The check does not stop the test,
// because gtest's fatal checks need a function that returns void.
Blowfish keyed(const QByteArray& key, int mode = Blowfish::ECB)
{
    Blowfish cipher;
    EXPECT_TRUE(cipher.setKey(key).ok());
    cipher.Mode = mode;
    return cipher;
}

// The same size and seed give the same bytes, so tests that use this can be repeated exactly.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, 0);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// The first and last entries of the tables are checked while compiling, so a table that has been
// shifted or cut at either end stops the build.
static_assert(BlowfishSupport::ORIG_P[0] == 0x243F6A88);
static_assert(BlowfishSupport::ORIG_P[17] == 0x8979FB1B);
static_assert(BlowfishSupport::ORIG_S[0][0] == 0xD1310BA6);
static_assert(BlowfishSupport::ORIG_S[3][255] == 0x3AC372E6);

// The three texts are hex digits for 8 bytes each. Write the cipher in upper case, since it is
// compared with the output of toHex.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The ECB test vectors published with the cipher (Eric Young's set).
const KnownAnswer kPublishedEcb[] = {
    { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
    { "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A" },
    { "3000000000000000", "1000000000000001", "7D856F9A613063F2" },
    { "1111111111111111", "1111111111111111", "2466DD878B963C9D" },
    { "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096" },
    { "1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7" },
    { "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D" },
    { "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B" },
    { "0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0" },
    { "07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4" },
    { "3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB" },
    { "04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A" },
    { "0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918" },
    { "0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98" },
    { "43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5" },
    { "07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79" },
    { "04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3" },
    { "37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969" },
    { "1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B" },
    { "584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E" },
    { "025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD" },
    { "49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019" },
    { "4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3" },
    { "49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5" },
    { "018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778" },
    { "1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201" },
    { "0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2" },
    { "1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE" },
    { "E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D" },
    { "0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4" },
    { "FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC" },
    { "0123456789ABCDEF", "0000000000000000", "245946885754369A" },
    { "FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A" },
};

// Each plain text is one whole block, so Encrypt adds no pad and the result is exactly the 8
// published bytes.
TEST(Blowfish, PublishedEcbVectorsEncipherAndComeBack)
{
    for (const KnownAnswer& row : kPublishedEcb) {
        SCOPED_TRACE(row.key);
        Blowfish cipher = keyed(hex(row.key));
        QByteArray data = hex(row.plain);
        ASSERT_TRUE(cipher.Encrypt(data).ok());
        EXPECT_EQ(toHex(data), row.cipher);
        // Two of the published plain texts end in a byte the pad rule cuts.
        const QByteArray plain = hex(row.plain);
        // Decrypt takes a last byte of 1 to 7 for a pad and cuts that many bytes. The plain text
        // 1000000000000001 ends in 1 and comes back as its first 7 bytes; one ending in 02 keeps
        // 6.
        const int last = quint8(plain.back());
        ASSERT_TRUE(cipher.Decrypt(data).ok());
        EXPECT_EQ(data, plain.left(last >= 1 && last <= 7 ? 8 - last : 8));
    }
}

// Uses the one-block functions directly, so neither padding nor mode plays a part. The two halves
// of the block are passed by reference and replaced.
TEST(Blowfish, PublishedVectorsForKeysOfOneTo24Bytes)
{
    // Each key is the first n bytes of one long key; the plain text is fixed.
    const QByteArray longKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* const expected[] = { "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3",
        "BE1E639408640F05", "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
        "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4",
        "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B",
        "AFD5AED1C1BC96A8", "10851C0E3858DA9F", "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD",
        "05044B62FA52D080" };
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        Blowfish cipher = keyed(longKey.left(n));
        quint32 left = 0xFEDCBA98;
        quint32 right = 0x76543210;
        cipher.EncryptLong(left, right);
        // The fixed width keeps leading zeros, which the last expected value, 05044B62FA52D080,
        // needs. Row n - 1 belongs to the key of n bytes.
        EXPECT_EQ(QString::asprintf("%08X%08X", left, right), expected[n - 1]);
        cipher.DecryptLong(left, right);
        EXPECT_EQ(left, 0xFEDCBA98u);
        EXPECT_EQ(right, 0x76543210u);
    }
}

// The published chaining example: 29 bytes (the text and its terminating
// zero) under one key and initialisation vector.
const QByteArray kChainKey = hex("0123456789ABCDEFF0E1D2C3B4A59687");
const char kChainIV[] = "FEDCBA9876543210";
// The text has 28 characters, and the explicit length of 29 takes in the terminating zero. Without
// it that byte would be missing and the published result could not match.
const QByteArray kChainText = QByteArray("7654321 Now is the time for ", 29);

// The row filled with zeros comes back complete, because a last byte of 0 is not taken for a pad.
// In the other row the pad of three is added and cut again, so 29 bytes return.
TEST(Blowfish, CbcMatchesThePublishedChainWithOurPad)
{
    struct Case {
        QByteArray plain;
        const char* cipher;
    };
    // Filled with zeros to 32 bytes, as published: no pad is added. With 29
    // bytes our pad (three bytes of 3) changes only the last block.
    const Case cases[] = {
        { kChainText + QByteArray(3, 0), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC" },
        { kChainText, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9749DECBEC05D264B" },
    };
    for (const Case& c : cases) {
        Blowfish cipher = keyed(kChainKey, Blowfish::CBC);
        ASSERT_TRUE(cipher.SetIVHex(kChainIV).ok());
        QByteArray data = c.plain;
        ASSERT_TRUE(cipher.Encrypt(data).ok());
        EXPECT_EQ(toHex(data), c.cipher);
        // IV keeps the last cipher block.
        EXPECT_EQ(cipher.GetIVHex(), QString::fromLatin1(c.cipher).right(16));

        // Encrypt has left its last cipher block in the vector. Deciphering must begin from the
        // vector the text was written with, otherwise the first block comes out wrong.
        ASSERT_TRUE(cipher.SetIVHex(kChainIV).ok());
        ASSERT_TRUE(cipher.Decrypt(data).ok());
        EXPECT_EQ(data, c.plain);
    }
}

// CFB is also run on whole blocks here, so 29 bytes still grow to 32, or 64 hex digits. As in the
// CBC test, the vector is set again before reading back.
TEST(Blowfish, CfbMatchesThePublishedStreamOverItsLength)
{
    Blowfish cipher = keyed(kChainKey, Blowfish::CFB);
    ASSERT_TRUE(cipher.SetIVHex(kChainIV).ok());
    QByteArray data = kChainText;
    ASSERT_TRUE(cipher.Encrypt(data).ok());
    // The published 64-bit CFB text covers the 29 bytes; the pad's three
    // bytes follow.
    EXPECT_EQ(toHex(data), "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C33B4DCD");

    ASSERT_TRUE(cipher.SetIVHex(kChainIV).ok());
    ASSERT_TRUE(cipher.Decrypt(data).ok());
    EXPECT_EQ(data, kChainText);
}

// The pad fills the last block, and each of its bytes holds the number of bytes added: 5 bytes get
// three bytes of 3, and 17 get seven of 7 to reach 24. Whole blocks and empty input are left as
// they are, so there is no pad to mark their end.
TEST(Blowfish, PadsToWholeBlocksWithTheCountAsTheByte)
{
    struct Case {
        int size;
        int paddedSize;
        int padByte; // 0: no pad
    };
    const Case cases[] = { { 0, 0, 0 }, { 1, 8, 7 }, { 5, 8, 3 }, { 7, 8, 1 }, { 8, 8, 0 }, { 9, 16, 7 },
        { 15, 16, 1 }, { 16, 16, 0 }, { 17, 24, 7 } };
    const QByteArray key("pad rule");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Blowfish cipher = keyed(key);
        const QByteArray plain(c.size, 'x');
        QByteArray data = plain;
        ASSERT_TRUE(cipher.Encrypt(data).ok());
        ASSERT_EQ(data.size(), c.paddedSize);

        // Deciphers the blocks with the pad still in place, which Decrypt would have removed.
        EXPECT_EQ(decipherBlocks(cipher, data), plain + QByteArray(c.padByte, char(c.padByte)));

        ASSERT_TRUE(cipher.Decrypt(data).ok());
        EXPECT_EQ(data, plain);
    }
}

// Each text is exactly 8 bytes, so Encrypt adds nothing and the last byte belongs to the text.
// Decrypt cannot tell the difference: with a last byte of 3 it keeps 5 bytes, and with 7 it keeps
// 1. The values 0, 8 and 255 lie outside the range and leave the text whole.
TEST(Blowfish, DecryptCutsALastByteOfOneToSevenEvenWithoutPad)
{
    struct Case {
        char last;
        int keptSize;
    };
    const Case cases[] = { { 0, 8 }, { 1, 7 }, { 3, 5 }, { 7, 1 }, { 8, 8 }, { char(0xFF), 8 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.last));
        Blowfish cipher = keyed("k");
        const QByteArray plain = QByteArray("abcdefg") + c.last;
        QByteArray data = plain;
        ASSERT_TRUE(cipher.Encrypt(data).ok());
        ASSERT_EQ(data.size(), 8);
        ASSERT_TRUE(cipher.Decrypt(data).ok());
        EXPECT_EQ(data, plain.left(c.keptSize));
    }
}

// Two equal blocks are enciphered in each mode. In ECB both halves come out the same and the
// vector has no effect; in CBC and CFB the halves differ, and so does the result under another
// vector.
TEST(Blowfish, OnlyTheChainingModesCarryEarlierBlocksAndTheIV)
{
    const QByteArray block("sameblok");
    for (int mode : { Blowfish::ECB, Blowfish::CBC, Blowfish::CFB }) {
        SCOPED_TRACE(mode);
        Blowfish cipher = keyed("chain", mode);
        QByteArray data = block + block;
        ASSERT_TRUE(cipher.Encrypt(data).ok());
        // Compares two truth values, so this demands equal halves in ECB and different halves in
        // the other modes.
        EXPECT_EQ(data.left(8) == data.mid(8), mode == Blowfish::ECB);

        Blowfish other = keyed("chain", mode);
        ASSERT_TRUE(other.SetIVHex("0000000000000001").ok());
        QByteArray withIV = block + block;
        ASSERT_TRUE(other.Encrypt(withIV).ok());
        EXPECT_EQ(withIV == data, mode == Blowfish::ECB);
    }
}

// Splitting a text over several calls gives the same bytes as one call, as long as the pieces are
// whole blocks, here 16 and 24 bytes. A piece of another length would get a pad in the middle of
// the chain.
TEST(Blowfish, ChainedCallsContinueOneChainUntilResetIV)
{
    // Whole blocks, each ending in a byte the pad rule leaves alone.
    const QByteArray first = randomBytes(15, 1).append('z');
    const QByteArray second = randomBytes(23, 2).append('z');
    for (int mode : { Blowfish::CBC, Blowfish::CFB }) {
        SCOPED_TRACE(mode);
        Blowfish whole = keyed("one chain", mode);
        QByteArray both = first + second;
        ASSERT_TRUE(whole.Encrypt(both).ok());

        Blowfish pieces = keyed("one chain", mode);
        QByteArray a = first;
        QByteArray b = second;
        // The order matters: the second piece starts from the vector that the first one leaves
        // behind.
        ASSERT_TRUE(pieces.Encrypt(a).ok());
        ASSERT_TRUE(pieces.Encrypt(b).ok());
        EXPECT_EQ(a + b, both);

        // Sets the vector back to zeros, the state of a new cipher, so the first piece enciphers
        // as it did before.
        pieces.ResetIV();
        EXPECT_EQ(pieces.GetIVHex(), "0000000000000000");
        QByteArray again = first;
        ASSERT_TRUE(pieces.Encrypt(again).ok());
        EXPECT_EQ(again, a);

        // Deciphering runs the same chain across calls.
        Blowfish reader = keyed("one chain", mode);
        ASSERT_TRUE(reader.Decrypt(a).ok());
        ASSERT_TRUE(reader.Decrypt(b).ok());
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, second);
    }
}

// With RandomIV set, the chaining modes store a fresh 8-byte vector along with the cipher text.
// The 27 bytes here are padded to 32 and come out as 40. ECB has no use for a vector and adds
// none.
TEST(Blowfish, RandomIVTravelsWithTheCipherTextInTheChainingModes)
{
    const QByteArray plain("a random vector rides along");
    for (int mode : { Blowfish::ECB, Blowfish::CBC, Blowfish::CFB }) {
        SCOPED_TRACE(mode);
        Blowfish writer = keyed("random iv", mode);
        writer.RandomIV = true;
        QByteArray once = plain;
        QByteArray twice = plain;
        ASSERT_TRUE(writer.Encrypt(once).ok());
        // Clears what the first call left in the vector, so the difference between the two results
        // cannot come from a chain that simply ran on.
        writer.ResetIV();
        ASSERT_TRUE(writer.Encrypt(twice).ok());

        Blowfish plainIV = keyed("random iv", mode);
        QByteArray without = plain;
        ASSERT_TRUE(plainIV.Encrypt(without).ok());
        if (mode == Blowfish::ECB) {
            EXPECT_EQ(once, without);
        } else {
            EXPECT_EQ(once.size(), without.size() + 8);
            // Fresh vectors: the same text enciphers differently each time.
            EXPECT_NE(once, twice);
        }

        // The reader is never given a vector: it takes it from the data, which is also why it
        // needs no reset between the two texts. Both sides must have RandomIV set, or the stored
        // vector would be read as text.
        Blowfish reader = keyed("random iv", mode);
        reader.RandomIV = true;
        ASSERT_TRUE(reader.Decrypt(once).ok());
        EXPECT_EQ(once, plain);
        ASSERT_TRUE(reader.Decrypt(twice).ok());
        EXPECT_EQ(twice, plain);
    }
}

// The added byte makes the lengths run from 1 to 41, which covers each possible remainder by 8
// several times. Writer and reader are new for each length, so both begin with a vector of zeros.
TEST(Blowfish, RoundTripsEverySizeInEveryMode)
{
    for (int mode : { Blowfish::ECB, Blowfish::CBC, Blowfish::CFB }) {
        for (bool randomIV : { false, true }) {
            for (int size = 0; size <= 40; ++size) {
                SCOPED_TRACE(testing::Message() << mode << " " << randomIV << " " << size);
                // Ends in a byte the pad rule leaves alone.
                const QByteArray plain = randomBytes(size, quint32(size)).append('z');
                Blowfish writer = keyed("round trip", mode);
                writer.RandomIV = randomIV;
                Blowfish reader = keyed("round trip", mode);
                reader.RandomIV = randomIV;
                QByteArray data = plain;
                ASSERT_TRUE(writer.Encrypt(data).ok());
                ASSERT_TRUE(reader.Decrypt(data).ok());
                EXPECT_EQ(data, plain);
            }
        }
    }
}

// A short key is repeated until 72 bytes are filled, so "abcd" acts like itself written 18 times
// and "xyz" like 24 times. Bytes after the 72nd are ignored: the 80-byte key acts like its first
// 72. Comparing the tables P and S shows this without enciphering anything.
TEST(Blowfish, KeyBytesCycleUpTo72)
{
    struct Case {
        QByteArray key;
        QByteArray same;
    };
    const QByteArray key80 = randomBytes(80, 7);
    const Case cases[] = {
        { "abcd", QByteArray("abcd").repeated(18) },
        { "xyz", QByteArray("xyz").repeated(24) },
        { key80, key80.left(72) },
    };
    for (const Case& c : cases) {
        const Blowfish a = keyed(c.key);
        const Blowfish b = keyed(c.same);
        EXPECT_EQ(a.P, b.P);
        EXPECT_EQ(a.S, b.S);
    }
    // The 72nd byte still counts.
    EXPECT_NE(keyed(key80.left(72)).P, keyed(key80.left(71)).P);
}

// Setting a key rewrites P and S from their starting values, so nothing of the earlier key stays
// in them. The vector and the mode are kept; a caller who wants a new chain along with a new key
// has to reset the vector as well.
TEST(Blowfish, ANewKeyStartsAgainFromTheInitialTables)
{
    Blowfish cipher = keyed("first");
    ASSERT_TRUE(cipher.SetIVHex("0123456789abcdef").ok());
    cipher.Mode = Blowfish::CBC;
    ASSERT_TRUE(cipher.setKey("second").ok());
    const Blowfish fresh = keyed("second");
    EXPECT_EQ(cipher.P, fresh.P);
    EXPECT_EQ(cipher.S, fresh.S);
    EXPECT_EQ(cipher.GetIVHex(), "0123456789ABCDEF");
    EXPECT_EQ(cipher.Mode, Blowfish::CBC);
}

// A refused call must leave the caller's data unchanged. The 5-byte texts test the order of steps:
// if Encrypt added its pad before it checked the mode or the key, they would come back with 8
// bytes.
TEST(Blowfish, RefusesBadInputAndLeavesItAsItWas)
{
    struct Case {
        const char* name;
        // Gets a cipher that already has a key. The two rows about a missing key ignore it and use
        // a new one instead.
        std::function<CipherStatus(Blowfish&, QByteArray&)> run;
        QByteArray data;
        const char* error;
    };
    // The empty text in the vector row passes the check for whole blocks, since 0 is a multiple of
    // 8, but it is shorter than the 8 bytes of a vector. It therefore needs a check of its own.
    const Case cases[] = {
        { "mode 3",
            [](Blowfish& b, QByteArray& d) {
                b.Mode = 3;
                return b.Encrypt(d);
            },
            "five!", "Blowfish set to unknown mode!" },
        { "mode -1",
            [](Blowfish& b, QByteArray& d) {
                b.Mode = -1;
                return b.Encrypt(d);
            },
            "five!", "Blowfish set to unknown mode!" },
        { "not whole blocks", [](Blowfish& b, QByteArray& d) { return b.Decrypt(d); }, "seven!!",
            "The input should be a multiple of 8 bytes. The data has been corrupted!" },
        { "no room for the vector",
            [](Blowfish& b, QByteArray& d) {
                b.Mode = Blowfish::CBC;
                b.RandomIV = true;
                return b.Decrypt(d);
            },
            "", "The input is too short to hold its initialisation vector. The data has been corrupted!" },
        { "no key, encrypt", [](Blowfish&, QByteArray& d) { return Blowfish().Encrypt(d); }, "five!",
            "Blowfish has no key: a key must be set before enciphering." },
        { "no key, decrypt", [](Blowfish&, QByteArray& d) { return Blowfish().Decrypt(d); }, "eightbyt",
            "Blowfish has no key: a key must be set before enciphering." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cipher for each row, because some rows change its mode.
        Blowfish cipher = keyed("bad input");
        QByteArray data = c.data;
        const CipherStatus status = c.run(cipher, data);
        EXPECT_EQ(status.error, c.error);
        EXPECT_EQ(data, c.data);
    }
}

// An empty key is refused before anything is changed: a new cipher still has no key, and one with
// a key goes on working with it.
TEST(Blowfish, EmptyKeyIsRefusedAndTheTablesStay)
{
    Blowfish cipher;
    EXPECT_EQ(cipher.setKey({}).error, "Blowfish needs a key of at least one byte.");
    EXPECT_FALSE(cipher.hasKey());

    ASSERT_TRUE(cipher.setKey("kept").ok());
    EXPECT_FALSE(cipher.setKey({}).ok());
    EXPECT_TRUE(cipher.hasKey());
    EXPECT_EQ(cipher.P, keyed("kept").P);
}

// Encrypt refuses an unknown mode, but Decrypt treats whatever is neither ECB nor CBC as CFB. The
// 24 bytes are whole blocks ending in a letter, so the pad rule does not come into it.
TEST(Blowfish, CfbDecryptsForAnyModeBeyondCbc)
{
    const QByteArray plain("chained text, mode three");
    Blowfish writer = keyed("modes", Blowfish::CFB);
    QByteArray data = plain;
    ASSERT_TRUE(writer.Encrypt(data).ok());
    for (int mode : { 3, 99, -1 }) {
        Blowfish reader = keyed("modes", mode);
        QByteArray copy = data;
        ASSERT_TRUE(reader.Decrypt(copy).ok());
        EXPECT_EQ(copy, plain);
    }
}

// The number given to BlockToHex is the count of digits per line, with 0 for no breaks. A break
// follows each full line, even the last one, so 16 digits at 16 per line end in a break, while at
// 6 per line the rest "CDEF" does not.
TEST(Blowfish, HexForms)
{
    const QByteArray eight = hex("0123456789ABCDEF");
    EXPECT_EQ(Blowfish::BlockToHex(eight, 0), "0123456789ABCDEF");
    EXPECT_EQ(Blowfish::BlockToHex(eight, 16), "0123456789ABCDEF\n");
    EXPECT_EQ(Blowfish::BlockToHex(eight, 6), "012345\n6789AB\nCDEF");
    EXPECT_EQ(Blowfish::BlockToHex({}, 16), "");
    EXPECT_EQ(Blowfish().GetIVHex(), "0000000000000000");

    Blowfish cipher = keyed("hex", Blowfish::CBC);
    cipher.RandomIV = true;
    ASSERT_TRUE(cipher.SetIVHex("fedcba9876543210").ok());
    EXPECT_EQ(cipher.GetIVHex(), "FEDCBA9876543210");
    // Setting a vector by hand switches RandomIV off; otherwise a random one would be used in its
    // place. Hex digits are accepted here in lower case and returned in upper case.
    EXPECT_FALSE(cipher.RandomIV);

    const QByteArray plain("hexadecimal both ways, twenty-nine+");
    QByteArray data = plain;
    const CipherResult<QString> text = cipher.EncryptToHex(data, 16);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value, Blowfish::BlockToHex(data, 16));
    // The 35 bytes are padded to 40. A line of 16 digits holds 8 bytes, so there are five lines
    // and five breaks.
    EXPECT_EQ(text.value.count('\n'), data.size() / 8);

    // Enciphering moved the vector on, so it is set back before the text is read.
    ASSERT_TRUE(cipher.SetIVHex("FEDCBA9876543210").ok());
    QString crlf = text.value;
    // Line ends of either kind are dropped before the digits are counted, so text that has passed
    // through another system still reads.
    crlf.replace("\n", "\r\n");
    const CipherResult<QByteArray> back = cipher.DecryptFromHex(crlf);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.value, plain);
}

// The length is checked first and then the characters, and the error names the bad one.
// DecryptFromHex takes upper case digits and refuses a lower case a, whereas SetIVHex accepts
// both. No partial result is returned with an error.
TEST(Blowfish, BadHexIsRefused)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "0123456789ABCDE",
            "The input should be a multiple of 16 characters! The data has been corrupted!" },
        { "0123456789ABCDEF0",
            "The input should be a multiple of 16 characters! The data has been corrupted!" },
        { "0123456789abcdef", "Blowfish HexToByte(value) received a non-hexadecimal character: a" },
        { "0123456789ABCDEG", "Blowfish HexToByte(value) received a non-hexadecimal character: G" },
        { "01234567 9ABCDEF", "Blowfish HexToByte(value) received a non-hexadecimal character:  " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Blowfish cipher = keyed("hex");
        const CipherResult<QByteArray> result = cipher.DecryptFromHex(QString::fromLatin1(c.text));
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.value.isEmpty());
    }

    const Case ivCases[] = {
        { "0123", "Blowfish SetIV(value) requires the value to be 16 hexadecimal characters." },
        { "0123456789ABCDEF00", "Blowfish SetIV(value) requires the value to be 16 hexadecimal characters." },
        { "0123456789ABCDEX", "Blowfish HexToByte(value) received a non-hexadecimal character: X" },
    };
    // A refused vector changes nothing: the old one stays and RandomIV is still on. The third row
    // fails at its last digit, so the digits before it must not have been stored.
    for (const Case& c : ivCases) {
        SCOPED_TRACE(c.text);
        Blowfish cipher;
        cipher.RandomIV = true;
        EXPECT_EQ(cipher.SetIVHex(QString::fromLatin1(c.text)).error, c.error);
        EXPECT_EQ(cipher.GetIVHex(), "0000000000000000");
        EXPECT_TRUE(cipher.RandomIV);
    }
    // "ß" becomes "SS" when a whole text is uppercased; here it is one bad digit.
    Blowfish cipher;
    EXPECT_FALSE(cipher.SetIVHex(QString::fromUtf8("0123456789ABCDE\u00DF")).ok());
}

// The 46 bytes are padded to 48 and give 64 characters. The cipher is in ECB, so no vector has to
// be reset between the calls, and enciphering the same text again gives the same characters.
TEST(Blowfish, Base64FormSurvivesLineEndsAndUndoneSubstitutions)
{
    // Enough text that the Base64 has every character the form replaces.
    for (int seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        const QByteArray plain = randomBytes(45, quint32(seed)).append('z');
        Blowfish cipher = keyed("base64");
        QByteArray data = plain;
        const CipherResult<QString> text = cipher.EncryptToBase64(data, 0);
        ASSERT_TRUE(text.ok());
        EXPECT_FALSE(text.value.contains('\n'));
        for (QChar c : { QChar('/'), QChar('+'), QChar('=') })
            EXPECT_FALSE(text.value.contains(c));

        QString broken = text.value;
        // Inserts from the back to the front, so the positions 20 and 5 still refer to the
        // original text.
        broken.insert(20, "\r\n").insert(5, "\n").insert(0, "\r");
        EXPECT_EQ(cipher.DecryptFromBase64(broken).value, plain);
        // Text with the usual Base64 characters put back is accepted too, so both spellings read
        // the same.
        const QString restored = QString(text.value).replace('_', '/').replace('-', '+').replace('*', '=');
        EXPECT_EQ(cipher.DecryptFromBase64(restored).value, plain);

        // With 10 characters per line the breaks fall inside the groups of four. Removing them
        // must give the unbroken text.
        QByteArray again = plain;
        const CipherResult<QString> wrapped = cipher.EncryptToBase64(again, 10);
        EXPECT_EQ(QString(wrapped.value).remove('\n'), text.value);
        EXPECT_EQ(wrapped.value.section('\n', 0, 0).size(), 10);
    }
}

// Damage is handled in two ways. A length that cannot be Base64, here 5 characters, succeeds with
// the text "reset data" and a notice for the user; the other cases fail with an error, no value
// and no notice. Callers have to look at the notice as well as at ok().
TEST(Blowfish, DamagedBase64)
{
    Blowfish cipher = keyed("base64");
    const CipherResult<QByteArray> reset = cipher.DecryptFromBase64("abcde");
    EXPECT_TRUE(reset.ok());
    EXPECT_EQ(reset.value, "reset data");
    ASSERT_TRUE(reset.notice.has_value());
    EXPECT_EQ(reset.notice->message, "The data has been corrupted!");
    EXPECT_EQ(reset.notice->explanation, "Click to reset encrypted data.");
    EXPECT_EQ(reset.notice->buttonCaption, "Sigh...");
    EXPECT_EQ(reset.notice->style, 48);

    struct Case {
        QString text;
        const char* error;
    };
    // "AAAA" is valid Base64 but decodes to 3 bytes, which is no whole block. The other rows have
    // 12 characters and so pass the length check: two hold a character outside the alphabet, and
    // two have the filler = in the middle, once written as *.
    const Case cases[] = {
        { "AAAA", "The input should be a multiple of 8 bytes. The data has been corrupted!" },
        { "AAAA AAAAAAA", "The enciphered text holds a character that Base64 does not use:  " },
        { QString::fromUtf8("AAAA\u00E9AAAAAAA"),
            "The enciphered text holds a character that Base64 does not use: \u00E9" },
        { "AA=AAAAAAAAA", "The enciphered text is not valid Base64. The data has been corrupted!" },
        { "A*AAAAAAAAAA", "The enciphered text is not valid Base64. The data has been corrupted!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const CipherResult<QByteArray> result = cipher.DecryptFromBase64(c.text);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
        EXPECT_TRUE(result.value.isEmpty());
        EXPECT_FALSE(result.notice.has_value());
    }
}

} // namespace
