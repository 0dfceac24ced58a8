/*
 * Checks the colour-scheme table and its files: choosing and storing a scheme, loading a file in
 * place of the table or onto its end, saving it again, and refusing bad files with the table
 * unchanged. A row of Colors is a name and four colours; Current is the row in use, and
 * CurrentColors a working copy whose edits, marked by ColorsChanged, go back to the table when
 * saved. Load and Save return an outcome that may carry a notice, and beep through the mood hooks.
 * The last tests cover the text forms beneath: colours, dates as seconds, and line ends.
 */
#include "prefs_test_fixture.h"

#include "state/text_file_values.h"

#include <QFileInfo>

namespace {

using WinSchemesTest = PrefsTest;

// The table as text, row by row, to compare tables whatever form their cells hold.
QStringList tableText()
{
    // There are five cells to a row, so a lost or added row changes the list's length and fails
    // the comparison too.
    QStringList cells;
    for (int r = 0; r < WinSchemes::Colors.rows(); ++r)
        for (int c = 0; c < WinSchemes::Colors.cols(); ++c)
            cells << WinSchemes::CellText(WinSchemes::Colors(r, c));
    return cells;
}

TEST_F(WinSchemesTest, BuiltinTableSavesAsTheKnownFile)
{
    const QString path = dir.filePath("builtin.schm");
    ASSERT_TRUE(WinSchemes::Save(path));
    EXPECT_EQ(bytes(path), bytes(fixture("builtin_schemes.schm")));
    // Four header lines (version, current index, highest row index, highest column index) and 20
    // rows of 5 cells make 104.
    EXPECT_EQ(linesOf(bytes(path)).size(), 104);
}

TEST_F(WinSchemesTest, IndicesAreLimitedToTheTable)
{
    WinSchemes::Set(-5);
    EXPECT_EQ(WinSchemes::Current, 0);
    EXPECT_TRUE(WinSchemes::isSet);
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(0x97, 0x97, 0x97));

    WinSchemes::Set(99);
    EXPECT_EQ(WinSchemes::Current, 19);
    EXPECT_EQ(WinSchemes::CurrentColors[1], QColor(0xD2, 0xF1, 0xFF));

    WinSchemes::Current = 3;
    WinSchemes::CurrentColors[2] = QColor(1, 2, 3);
    WinSchemes::ColorsChanged = true;
    // The limited index decides the target: 50 becomes 19, so the edit goes to the last row and
    // not to row 3, which was current.
    WinSchemes::SaveColorScheme(50);
    EXPECT_EQ(WinSchemes::Current, 19);
    EXPECT_FALSE(WinSchemes::ColorsChanged);
    // Column 0 is the name, so working colour 2 is found in column 3.
    EXPECT_EQ(WinSchemes::CellColour(19, 3), QColor(1, 2, 3));
}

TEST_F(WinSchemesTest, InitializeGivesBackTheBuiltinTableOnly)
{
    ASSERT_TRUE(WinSchemes::Load(fixture("three_schemes.schm"), true));
    const auto working = WinSchemes::CurrentColors;
    // Only the table and the current index go back; the working colours stay those of the loaded
    // file until a scheme is set.
    WinSchemes::Initialize();
    EXPECT_EQ(WinSchemes::Colors.rows(), 20);
    EXPECT_EQ(WinSchemes::Current, 0);
    EXPECT_EQ(WinSchemes::CurrentColors, working);
    EXPECT_EQ(WinSchemes::Colors(15, 0).toString(), "TwiNight");
}

TEST_F(WinSchemesTest, LoadReplacesOrAdds)
{
    // Replace: 3 schemes, current index 7 limited to the last row.
    QByteArray file = bytes(fixture("three_schemes.schm"));
    file.replace("ColorSchemeFileV01\n1\n", "ColorSchemeFileV01\n7\n");
    const QString seven = dir.filePath("seven.schm");
    QFile out(seven);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    ASSERT_TRUE(WinSchemes::Load(seven, false));
    EXPECT_EQ(WinSchemes::Colors.rows(), 3);
    EXPECT_EQ(WinSchemes::Current, 2);
    EXPECT_EQ(WinSchemes::CurrentColors[3], QColor(0xE0, 0xE0, 0xFF));

    // Add: 3 schemes with current index 1 onto 22 rows.
    WinSchemes::Initialize();
    // Growing the table first tells the number of rows there are from the built-in 20. The file's
    // index counts from the first added row, so 1 becomes 22 + 1 = 23.
    WinSchemes::Colors.redim(22, 5);
    ASSERT_TRUE(WinSchemes::Load(fixture("three_schemes.schm"), true));
    EXPECT_EQ(WinSchemes::Colors.rows(), 25);
    EXPECT_EQ(WinSchemes::Current, 23);
    EXPECT_EQ(WinSchemes::Colors(22, 0).toString(), "morning");
    EXPECT_EQ(WinSchemes::Colors(19, 0).toString(), "business gray");
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(Qt::yellow));
    EXPECT_EQ(beeps.beeps, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WinSchemesTest, LoadedSchemesSaveAgainLineForLine)
{
    ASSERT_TRUE(WinSchemes::Load(fixture("three_schemes.schm"), false));
    // Cells keep the text they were read as: "&h00abcdef" and "#102030" stay so.
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(0xFF, 0xFF, 0x00));
    WinSchemes::Set(0);
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(WinSchemes::CurrentColors[1], QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(WinSchemes::CurrentColors[3], QColor(Qt::black));
    // The current index is part of the file, and Set(0) moved it; without this the second line
    // would differ from the fixture.
    WinSchemes::Current = 1;
    const QString path = dir.filePath("again.schm");
    ASSERT_TRUE(WinSchemes::Save(path));
    EXPECT_EQ(bytes(path), bytes(fixture("three_schemes.schm")));

    // Save then Load with add off gives back the same table and current row.
    WinSchemes::Initialize();
    WinSchemes::Current = 4;
    const QStringList before = tableText();
    ASSERT_TRUE(WinSchemes::Save(path));
    // Drops what is in memory, so the table and the index 4 can only come from the file.
    WinSchemes::resetModuleState();
    ASSERT_TRUE(WinSchemes::Load(path, false));
    EXPECT_EQ(tableText(), before);
    EXPECT_EQ(WinSchemes::Current, 4);
}

TEST_F(WinSchemesTest, DamagedFileIsRefusedWhole)
{
    const QByteArray good = bytes(fixture("three_schemes.schm"));
    struct Case {
        const char* name;
        QByteArray contents;
    };
    // The header is matched exactly, down to a trailing blank. The bounds are highest indices, so
    // three schemes have 2 and a name with four colours has 4. The bad colour comes after a whole
    // good row, so the table must not be changed while cells are still being read.
    const Case cases[] = {
        { "another version", QByteArray(good).replace("V01", "V02") },
        { "trailing blank", QByteArray(good).replace("V01\n", "V01 \n") },
        { "empty first line", "\n" + good },
        { "empty file", QByteArray() },
        { "column bound other than 4", QByteArray(good).replace("\n2\n4\n", "\n2\n3\n") },
        { "negative row bound", QByteArray(good).replace("\n2\n4\n", "\n-1\n4\n") },
        { "row bound without a number", QByteArray(good).replace("\n2\n4\n", "\nlots\n4\n") },
        { "cut short", good.left(good.size() - 12) },
        { "a colour that is no colour", QByteArray(good).replace("&h00FFFF00", "yellow") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts over with the built-in table and no beeps; otherwise the count would reach 2 in
        // the second case.
        SetUp();
        WinSchemes::Set(5);
        const QStringList before = tableText();
        const auto working = WinSchemes::CurrentColors;
        const QString path = dir.filePath("bad.schm");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        // Closing writes out the buffer, so Load sees the whole contents.
        file.close();

        // Given back for the window to show; nothing is asked from here.
        const WinSchemes::FileOutcome loaded = WinSchemes::Load(path, false);
        EXPECT_FALSE(loaded.done);
        EXPECT_EQ(beeps.beeps, 1);
        EXPECT_TRUE(messages.empty());
        ASSERT_TRUE(loaded.notice.has_value());
        EXPECT_EQ(*loaded.notice,
            (Notice { "'bad.schm' is not a valid Color Scheme file", "", "grumble", Notice::Icon::Caution }));
        EXPECT_EQ(tableText(), before);
        EXPECT_EQ(WinSchemes::Current, 5);
        EXPECT_EQ(WinSchemes::CurrentColors, working);
    }

    // A cancelled dialog or a missing file: nothing, not even a beep.
    SetUp();
    EXPECT_FALSE(WinSchemes::Load(QString(), false));
    EXPECT_FALSE(WinSchemes::Load(dir.filePath("missing.schm"), true));
    EXPECT_EQ(beeps.beeps, 0);
    EXPECT_TRUE(messages.empty());
}

// A scheme file that would make the table hold more schemes than anyone
// makes is refused by its row count, before its cells are read, with a
// notice that says so; the table stays as it was. Up to that many are taken.
TEST_F(WinSchemesTest, MoreSchemesThanTheTableHoldsAreRefused)
{
    const auto schemeFile = [this](const QString& name, int rows) {
        // The header takes the highest row index, so 10001 schemes are announced as 10000.
        QByteArray contents = "ColorSchemeFileV01\n0\n" + QByteArray::number(rows - 1) + "\n4\n";
        contents += QByteArray("mine\n#102030\n#405060\n#708090\n#A0B0C0\n").repeated(rows);
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    };
    const QString most = schemeFile("most.schm", WinSchemes::kMostSchemes);
    const QString over = schemeFile("over.schm", WinSchemes::kMostSchemes + 1);
    struct Case {
        const char* name;
        QString path;
        bool add;
        const char* said;
    };
    // The limit is on the resulting table: 10000 schemes are refused as an addition, since 20 +
    // 10000 is 10020, yet the same file is taken below as a replacement.
    const Case cases[] = {
        { "loaded", over, false, "It holds 10001 colour schemes, more than 10000" },
        { "added", most, true, "added to the 20 there are, they would be more than 10000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WinSchemes::Set(5);
        const QStringList before = tableText();
        const WinSchemes::FileOutcome loaded = WinSchemes::Load(c.path, c.add);
        EXPECT_FALSE(loaded.done);
        EXPECT_EQ(beeps.beeps, 1);
        ASSERT_TRUE(loaded.notice.has_value());
        EXPECT_EQ(loaded.notice->message,
            QStringLiteral("'%1' holds more colour schemes than GlimWaver keeps")
                .arg(QFileInfo(c.path).fileName()));
        EXPECT_TRUE(loaded.notice->explanation.contains(QLatin1String(c.said)))
            << loaded.notice->explanation.toStdString();
        EXPECT_EQ(tableText(), before);
        EXPECT_EQ(WinSchemes::Current, 5);
    }

    SetUp();
    ASSERT_TRUE(WinSchemes::Load(most, false));
    EXPECT_EQ(WinSchemes::Colors.rows(), WinSchemes::kMostSchemes);
    EXPECT_EQ(WinSchemes::CurrentColors[3], QColor(0xA0, 0xB0, 0xC0));
}

TEST_F(WinSchemesTest, SaveCopiesUnsavedEditsEvenWhenCancelled)
{
    WinSchemes::Set(2);
    WinSchemes::CurrentColors[1] = QColor(9, 8, 7);
    WinSchemes::ColorsChanged = true;
    // An empty path stands for a cancelled dialog. The edit is stored in row 2 before that is
    // noticed, so the save fails with a beep but the colour is kept.
    EXPECT_FALSE(WinSchemes::Save(QString()));
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_FALSE(WinSchemes::ColorsChanged);
    EXPECT_EQ(WinSchemes::CellColour(2, 2), QColor(9, 8, 7));
    EXPECT_TRUE(messages.empty());
}

TEST_F(WinSchemesTest, WriteProtectedFolderIsRefused)
{
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const WinSchemes::FileOutcome saved = WinSchemes::Save(folder + "/mine.schm");
    // Write permission comes back before the checks, so the temporary folder can be removed even
    // if an ASSERT ends the test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(saved.done);
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(saved.notice.has_value());
    EXPECT_EQ(*saved.notice,
        (Notice { "Can't save to this folder (it's write protected):", "'" + QDir::cleanPath(folder) + "'", "Oops!",
            Notice::Icon::Caution }));
    EXPECT_FALSE(QFileInfo::exists(folder + "/mine.schm"));
}

TEST(TextFileValues, ColourText)
{
    using namespace TextFileValues;
    EXPECT_EQ(ColourText(QColor(0x97, 0x97, 0x97)), "&h00979797");
    EXPECT_EQ(ColourText(QColor(0, 0, 0)), "&h00000000");
    // Six digits after "&h" or "#", or eight after "&h", of which the first two are ignored: 00
    // and FF give the same colour.
    for (const char16_t* text : { u"&h00A4FFD1", u"&ha4ffd1", u"&HFFA4FFD1", u"#A4FFD1" })
        EXPECT_EQ(ColourFromText(text), QColor(0xA4, 0xFF, 0xD1));
    for (const char16_t* text :
        { u"", u"0", u"1", u"&h", u"&h123456789", u"#12345", u"A4FFD1", u"&h00GG0000" })
        EXPECT_FALSE(ColourFromText(text).has_value());
}

TEST(TextFileValues, DateClockSeconds)
{
    using namespace TextFileValues;
    const QDateTime evening(QDate(2024, 3, 5), QTime(22, 30));
    // Seconds count from the start of 1904 by calendar and clock: 43894 days of 86400 seconds,
    // plus 81000 for 22:30.
    EXPECT_EQ(TotalSeconds(evening), 3792522600.0);
    EXPECT_EQ(FromTotalSeconds(3792522600.0), evening);
    EXPECT_EQ(FromTotalSeconds(0), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    // A number far beyond any calendar still has to give a valid date.
    EXPECT_TRUE(FromTotalSeconds(1e300).isValid());
}

TEST(TextFileValues, LinesEndAtAnyLineBreak)
{
    // The literal is split because "\xBF" followed directly by "a" would be read as one longer hex
    // escape. The byte order mark is dropped, and "\r\n" counts as one break.
    TextFileValues::TextLines lines("\xEF\xBB\xBF"
                                    "a\rb\r\nc\n\nd");
    QStringList taken;
    while (!lines.atEnd())
        taken << lines.take();
    EXPECT_EQ(taken, (QStringList { "a", "b", "c", "", "d" }));
    EXPECT_FALSE(lines.pastEnd());
    // Taking the last line is not yet past the end; one more take gives an empty line and sets
    // pastEnd, which tells a file cut short from one with a blank line.
    EXPECT_EQ(lines.take(), u"");
    EXPECT_TRUE(lines.pastEnd());
}

} // namespace
