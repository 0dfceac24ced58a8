/*
 * Checks that bank names are read correctly from SoundFont and DLS files, including damaged ones.
 * Small helpers assemble RIFF bytes in memory, nesting chunks inside lists inside a whole file;
 * the fixture writes the bytes to a temporary folder and passes the path to the reader under test.
 * Cases sit in tables, so a failure prints its description.
 */
#include "engine/instruments/bank_names.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Least significant byte first, as RIFF stores sizes: 0x00010002 becomes 02 00 01 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// A chunk with its identifier, size and data, padded to an even length.
QByteArray chunk(const char* id, const QByteArray& data, quint32 size)
{
    // The stored size may disagree with the data, which lets a case claim more bytes than it
    // holds. Padding follows the real length and is not counted: "Harp!" stores 5 but takes 8 + 5
    // + 1 = 14 bytes.
    QByteArray c = QByteArray(id, 4) + le32(size) + data;
    if (data.size() & 1)
        c += '\0';
    return c;
}
QByteArray chunk(const char* id, const QByteArray& data)
{
    return chunk(id, data, quint32(data.size()));
}

QByteArray list(const char* type, const QByteArray& body)
{
    // The four-letter type is part of the data, so the list's size covers it.
    return chunk("LIST", QByteArray(type, 4) + body);
}

QByteArray dls(const QByteArray& body)
{
    return "RIFF" + le32(quint32(4 + body.size())) + "DLS " + body;
}

QByteArray sf2(const QByteArray& inam)
{
    // INAM starts at byte 36 here: 12 for the RIFF header, 12 for the list header and 12 for ifil.
    // A 300-byte ICMT in front moves it to 344.
    const QByteArray info = list("INFO", chunk("ifil", le32(0x00010002)) + inam);
    return "RIFF" + le32(quint32(4 + info.size())) + "sfbk" + info;
}

class BankNamesTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Leaving the scope closes and flushes the file, so the reader sees all the bytes. Opening
        // for writing truncates, so cases can reuse one name.
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BankNamesTest, SoundFontNames)
{
    // Explicit lengths keep the NUL inside a literal; a plain literal stops before it.
    const struct {
        const char* what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        { "nine letters and a NUL", sf2(chunk("INAM", QByteArray("Orchestra\0", 10))), "Orchestra" },
        { "no NUL", sf2(chunk("INAM", "Strings")), "Strings" },
        { "user bank in any case", sf2(chunk("INAM", QByteArray("USER bank\0", 10))), "Mine.sf2" },
        { "length 0", sf2(chunk("INAM", QByteArray(), 0)), "" },
        { "length 255", sf2(chunk("INAM", QByteArray(255, 'a'))), "" },
        { "no INAM in the first 256 bytes", sf2(chunk("ICMT", QByteArray(300, 'x')) + chunk("INAM", "Late")),
            "" },
        { "length beyond the file", QByteArray("RIFF") + le32(0) + "sfbkINAM" + le32(200) + "short", "" },
        { "cut inside the length", QByteArray("RIFFxxxxsfbkINAM\x05\x00", 18), "" },
        { "empty file", QByteArray(), "" },
    };
    // The file name matters: the "USER bank" case expects it back in place of the stored name.
    for (const auto& c : cases)
        EXPECT_EQ(BankNames::GetSF2SynthName(write(QStringLiteral("Mine.sf2"), c.bytes)), c.expected)
            << c.what;
    // A null QString equals an empty one, so this does not tell the two apart.
    EXPECT_EQ(BankNames::GetSF2SynthName(dir.filePath(QStringLiteral("missing.sf2"))), QString());
}

TEST_F(BankNamesTest, DlsNames)
{
    const QByteArray colh = chunk("colh", le32(1));
    // Takes 14 bytes with its pad; a reader that skips 13 loses its place before the INFO list.
    const QByteArray oddChunk = chunk("vers", QByteArray(5, 'v'));
    const QByteArray instruments = list("lins", list("ins ", list("INFO", chunk("INAM", "Inner"))));
    // Damage after a complete name still expects an empty result. With size 0xFFFFFFF0 and data at
    // byte 44, a 32-bit end offset would wrap to 28. The 200 pad bytes keep the oversized INAM
    // within the file, so only its list's end can rule it out.
    const struct {
        const char* what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        { "size 6 keeps its NUL", dls(colh + list("INFO", chunk("INAM", QByteArray("Piano\0", 6)))),
            QString::fromUtf8("Piano\0", 6) },
        { "odd size: the pad byte is not part of the name",
            dls(oddChunk + list("INFO", chunk("INAM", "Harp!") + chunk("ICOP", "c"))), "Harp!" },
        { "the later INFO list wins",
            dls(list("INFO", chunk("INAM", "First")) + instruments + list("INFO", chunk("INAM", "Second"))),
            "Second" },
        { "an INFO list inside the instruments is never read", dls(colh + instruments), "" },
        { "lower-case identifiers",
            QByteArray("riff") + le32(0) + "dls " + list("info", chunk("inam", "Low")), "Low" },
        { "not RIFF", "RIFX" + dls(QByteArray()).mid(4), "" },
        { "not DLS", QByteArray("RIFF") + le32(4) + "WAVE" + list("INFO", chunk("INAM", "Wave")), "" },
        { "a chunk larger than the file",
            dls(list("INFO", chunk("INAM", "Lost")) + chunk("data", "abcd", 0xFFFFFFF0u)), "" },
        { "an INAM larger than its list",
            dls(chunk("LIST", "INFO" + chunk("INAM", "Oops", 100)) + chunk("pad ", QByteArray(200, 'p'))),
            "" },
        { "cut inside a chunk header", dls(list("INFO", chunk("INAM", "Cut")) + "LIS"), "" },
        { "cut inside colh", dls(QByteArray("colh\x04\x00", 6)), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BankNames::GetDLSSynthName(write(QStringLiteral("bank.dls"), c.bytes)), c.expected)
            << c.what;
    EXPECT_EQ(BankNames::GetDLSSynthName(dir.filePath(QStringLiteral("missing.dls"))), QString());
}

TEST_F(BankNamesTest, TheReaderIsChosenByExtension)
{
    const QByteArray name = chunk("INAM", "Strings");
    EXPECT_EQ(BankNames::ReadBankName(write(QStringLiteral("a.SF2"), sf2(name))), QStringLiteral("Strings"));
    EXPECT_EQ(BankNames::ReadBankName(write(QStringLiteral("b.Dls"), dls(list("INFO", name)))),
        QStringLiteral("Strings"));
    EXPECT_EQ(BankNames::ReadBankName(write(QStringLiteral("c.sf3"), sf2(name))), QStringLiteral("Strings"));
    // The bytes are a valid SoundFont, so the extension alone decides.
    EXPECT_EQ(BankNames::ReadBankName(write(QStringLiteral("d.txt"), sf2(name))), QString());
}
