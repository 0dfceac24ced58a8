/*
 * Checks how preferences text becomes program state and how that state is written back. Lines from
 * a fixture, from the writer or edited by hand are read into global settings and a MoodEngine; the
 * checks then look at that state, the hook log, the errors and the messages shown. read() takes
 * lines alone, while getPrefs() starts from a file on disk and so also covers finding it by name,
 * first runs and setting damaged files aside. Much of the state is global, so loops that read anew
 * for every case call SetUp() first, or values from one case would pass for values read in the
 * next.
 */
#include "../watched_fifo.h"
#include "engine/sound_switches.h"
#include "model/mood_tables.h"
#include "prefs_test_fixture.h"
#include "services/appearance.h"

#include "model/mood_lists.h"
#include "services/exceptions.h"
#include "services/pending_saves.h"
#include "state/pictures.h"
#include "state/program_folders.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"
#include "state/player_values.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <functional>

namespace {

using PrefsFileTest = PrefsTest;

const QString kMarker = PrefsFileLayout::kMarker;

// Gives the complete version 2 fixture as lines for a test to edit. Splitting text that ends in a
// newline leaves an empty string at the end, which is removed so that it doesn't count as a
// further line.
QStringList completeFile()
{
    QFile file(besideTestProgram(GW_STATE_FIXTURES "/complete_v2.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// A full round trip through the disk: read the fixture, compare the state, save, and compare the
// bytes. The byte comparison also covers lines that have no check of their own, since a value lost
// or reformatted on the way would change the file.
TEST_F(PrefsFileTest, HandWrittenFileReadsIntoTheStateAndWritesBackUnchanged)
{
    // Three pictures match the three titles and times in the fixture. With another number the
    // titles could be filled up or the times cut to fit, and the file written would differ from
    // the one read.
    prepareForRead(3);
    const QByteArray original = bytes(fixture("complete_v2.txt"));
    writePrefs(PrefsFile::kPrefsFileName, original);

    getPrefs();
    ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_FALSE(ProgramFolders::FirstTimeRun);
    EXPECT_TRUE(messages.empty());

    // A value from each kind of line and run.
    EXPECT_EQ(Pictures::PicNum, 2);
    EXPECT_EQ(engine().moodTimer.MoodChangeMode, 2);
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(MoodFileName::MoodsFileName, "/home/user/My Moods.glwv");
    EXPECT_EQ(Mood::UserMoodNums, (std::vector<int> { 5, 12 }));
    // Element 0 of this list holds the count, here as text, and the entries start at 1. SceneTime
    // below has the same shape with numbers: 3, then 45, 90 and 120.
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "3", "Dawn", "Dusk Lake", "Forest" }));
    EXPECT_EQ(MainWindowSettings::ColumnWidth, (std::vector<int> { 30, 160, 90, 100, 210, 310 }));
    EXPECT_EQ(MainWindowSettings::ThemeWidth, 180);
    EXPECT_EQ(MoodTables::NumScales, 2);
    EXPECT_EQ(Mood::ScaleName, (QStringList { "Major", "Blues" }));
    EXPECT_EQ(Mood::ScaleNotes(0, 3), 7);
    EXPECT_EQ(MainWindowSettings::WindowMinimized, (std::array<bool, 6> { true, false, false, false, true, false }));
    EXPECT_EQ(Pictures::UserSceneNums, (std::vector<int> { 3, 1 }));
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 3, 45, 90, 120 }));
    EXPECT_EQ(engine().play.MasterVolSet, 29);
    EXPECT_EQ(Appearance::WindowTransparency, 0.85);
    EXPECT_EQ(ChimeWindowSettings::ChimeScale, (std::array<double, 2> { 0.6, 0.75 }));
    EXPECT_EQ(SleepWakeSettings::mySleepTimer.EventTime, QDateTime(QDate(2024, 3, 5), QTime(22, 30)));
    EXPECT_EQ(SleepWakeSettings::myWakeTimer.EventInterval, 43200);
    EXPECT_EQ(engine().recording.RecordDirectory.filePath(), "/home/user/Recordings");
    EXPECT_EQ(engine().recording.RecordFileName, "Evening Take");
    EXPECT_EQ(WinSchemes::Colors.rows(), 2);
    EXPECT_EQ(WinSchemes::Colors(1, 0).toString(), "sunset");
    EXPECT_TRUE(engine().play.fadeUpMoodOK);
    EXPECT_FALSE(engine().play.fadeDnMoodOK);
    EXPECT_EQ(WinSchemes::globalFontSize, 12);
    EXPECT_EQ(ScheduleSettings::defaultRepeatTime, 3600);
    EXPECT_EQ(EditorWindowSettings::EditScrollVert, 120);
    EXPECT_FALSE(PendingSaves::AutoSaveFiles);
    EXPECT_EQ(UndoSettings::theUndoLimit, 50);
    EXPECT_EQ(keptPlayerValues().volumesWindowLeft, 980);
    EXPECT_EQ(SleepWakeSettings::mySleepTimer.TimeLeft, 1800.5);
    EXPECT_FALSE(SleepWakeSettings::linkSleepWake);
    EXPECT_EQ(MainWindowSettings::ThemeWidth, 180);
    EXPECT_EQ(MainWindowSettings::ColumnWidth, (std::vector<int> { 30, 160, 90, 100, 210, 310 }));
    EXPECT_EQ(hooks.log, (QStringList { "font size", "window settings read" }));

    // Scheme cells come back as text and become colours when made current.
    WinSchemes::setCurrent();
    EXPECT_EQ(WinSchemes::CurrentColors[3], QColor(0x40, 0, 0));

    // The pending flag is set by hand to show that a successful save clears it. A save that fails
    // has to leave it set, as the locked file test checks.
    PendingSaves::SavePrefs = true;
    ASSERT_TRUE(PrefsFile::SavePrefsFile());
    EXPECT_FALSE(PendingSaves::SavePrefs);
    EXPECT_EQ(bytes(PrefsFile::PrefsFilePath()), original);
    EXPECT_EQ(hooks.log.last(), "picture data written");
}

// Writes awkward values, reads them into fresh state and writes again. Equal bytes from both
// writes show that the first write already put everything into a form that reads back the same.
TEST_F(PrefsFileTest, MutedVolumeAndOddTextsSurviveWriteReadWrite)
{
    prepareForRead(2);
    engine().play.MasterVolSet = 0;
    // A stored level above 100 stands for a muted volume, so 150 goes together with a master
    // volume of 0. Both must come back: the level from its line, the 0 from the rule.
    keptPlayerValues().overallLevel = 150;
    // Titles are read by their count, so one that looks like a marker line must come back as a
    // title and not end the group.
    Pictures::SceneTitle = { "2", QString::fromUtf8("Ünder the Bridge"), "-MoreData-" };
    MoodFileName::MoodsFileName = QString::fromUtf8("/home/zoë/Moods");
    MainWindowSettings::GlimWaverTop = -40;
    // The file holds one value per line, so a line break inside a cell would push every later line
    // out of step. The writer puts a space in its place, which is why the cell comes back as "two
    // lines".
    WinSchemes::Colors(3, 0) = QStringLiteral("two\nlines");
    const QByteArray first = PrefsFileLayout::Write(engine());

    // Resets the globals, so that what is checked below can only have come from the bytes just
    // written.
    SetUp();
    prepareForRead(2);
    ASSERT_TRUE(read(linesOf(first)).complete);
    EXPECT_EQ(keptPlayerValues().overallLevel, 150);
    EXPECT_EQ(engine().play.MasterVolSet, 0);
    EXPECT_EQ(Pictures::SceneTitle.at(2), "-MoreData-");
    EXPECT_EQ(WinSchemes::Colors(3, 0).toString(), "two lines");
    EXPECT_EQ(PrefsFileLayout::Write(engine()), first);
}

// The file's engine lines are the engine given: written from it and read
// into it, another engine keeping its own values.
TEST_F(PrefsFileTest, TheEngineGivenIsTheOneWrittenAndRead)
{
    prepareForRead(2);
    MoodEngine written;
    written.play.InstrumentVol = 33;
    written.play.fadeDnMoodVolTime = 9;
    written.moodTimer.MoodChangeMode = 2;
    written.recording.RecordFileName = QStringLiteral("Evening");
    const QByteArray file = PrefsFileLayout::Write(written);
    // Guards the test itself: if the writer took its values from the fixture's engine instead of
    // the one passed in, the two outputs would be equal.
    EXPECT_NE(file, PrefsFileLayout::Write(engine()));

    MoodEngine readInto;
    TextFileValues::TextLines stream(file);
    // ReadCurrent() expects the stream to stand after the version line, so that line is taken off
    // first. Left in, it would be read as the first value of G0.
    stream.take();
    ASSERT_TRUE(PrefsFileLayout::ReadCurrent(stream, readInto).complete);
    EXPECT_EQ(readInto.play.InstrumentVol, 33);
    EXPECT_EQ(readInto.play.fadeDnMoodVolTime, 9);
    EXPECT_EQ(readInto.moodTimer.MoodChangeMode, 2);
    EXPECT_EQ(readInto.recording.RecordFileName, QStringLiteral("Evening"));
    const MoodEngine firstRun;
    EXPECT_EQ(engine().play, firstRun.play) << "the fixture's engine is not touched";
    EXPECT_EQ(engine().moodTimer, firstRun.moodTimer);
}

// With no file and no prepared state, getPrefs() makes the folder and sets the first-run values.
// The lines saved from them are compared literally, which pins the order and spelling of the
// format and not merely that it can be read back.
TEST_F(PrefsFileTest, FirstRunWriteBeginsWithTheKnownLines)
{
    getPrefs();
    EXPECT_TRUE(ProgramFolders::FirstTimeRun);
    EXPECT_TRUE(QFileInfo(ProgramFolders::GlimWaverPrefsPath).isDir());
    WinSchemes::setCurrent();
    ASSERT_TRUE(PrefsFile::SavePrefsFile());
    const QStringList l = linesOf(bytes(PrefsFile::PrefsFilePath()));

    // Version, G0 for the nominal screen (main window at 225, 335; beside it 955).
    EXPECT_EQ(l.mid(0, 54),
        (QStringList { "2", "0", "0", "0", "1", "0", "&h00979797", "1", "0", "1", "", "225", "335", "0", "",
            "50", "", "", "0", "0", "10", "10", "10", "200", "200", "0", "0", "0", "225", "955", "5", "0",
            "&h00979797", "350", "610", "225", "955", "0", "1", "1", "157", "200", "0", "0", "225", "955",
            "1", "1", kMarker, "0", "0", "0", "0", "19" }));
    EXPECT_EQ(l.mid(lineOf(l, 1, 6), 2), (QStringList { Mood::ScaleName.at(0), "3" }));
    // One marker for every group from G1 to G31, including groups without lines of their own.
    EXPECT_EQ(l.count(kMarker), 31);
    EXPECT_EQ(l.at(lineOf(l, 20, 1)), kMarker); // G20 has no lines
    // The table's size is stored as its last row and last column, not as counts: 19 and 4 mean 20
    // schemes of 5 cells, and the first cell follows directly.
    EXPECT_EQ(l.mid(lineOf(l, 14, 4), 4), (QStringList { "19", "4", "default", "&h00979797" }));
    EXPECT_EQ(l.mid(lineOf(l, 31, 1)), (QStringList { "", "", "1", "0", "60", "0", "1", "0", "0", "1" }));
}

// Each case changes the complete fixture in one respect, reads it and checks the value that the
// rule should give. Starting from a valid file means that a wrong result comes from the edit and
// not from other lines.
TEST_F(PrefsFileTest, ValueRules)
{
    struct Case {
        const char* name;
        std::function<void(QStringList&)> edit;
        std::function<void()> check;
        // Runs after the state has been prepared and before the read, for cases whose outcome
        // depends on what was set earlier. It does nothing unless a case supplies it.
        std::function<void()> before = [] {};
    };
    // Replaces one line in place, so the positions of the others don't move. The position is
    // looked up when the edit runs, on the lines as they are by then.
    const auto set = [](int group, int k, const char* text) {
        return [=](QStringList& l) { l[lineOf(l, group, k)] = QString::fromUtf8(text); };
    };
    // The file ends after group g.
    const auto endAfter
        = [](int group) { return [=](QStringList& l) { l = l.mid(0, lineOf(l, group + 1, 0)); }; };
    // Runs two edits in order. It is mostly used to change a line and then cut the file after its
    // group, where a later group holds the same setting and would overwrite the result.
    const auto both = [](auto a, auto b) { return [=](QStringList& l) { a(l), b(l); }; };

    const Case cases[] = {
        { "a negative change mode is brought into range", set(0, 4, "-4"),
            [this] { EXPECT_EQ(engine().moodTimer.MoodChangeMode, 0); } },
        { "change mode is taken modulo 3", set(0, 4, "7"),
            [this] { EXPECT_EQ(engine().moodTimer.MoodChangeMode, 1); } },
        { "background 1 picks scheme 0", both(set(0, 6, "1"), endAfter(0)),
            [] {
                // The scheme is set to 7 before the read, so 0 can only come from the background
                // line. The file stops after G0 to keep the scheme lines of G14 from choosing
                // another.
                EXPECT_EQ(WinSchemes::Current, 0);
                EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(Qt::black));
            },
            [] { WinSchemes::Current = 7; } },
        { "an opened mood file is kept", set(0, 14, "L290aGVy"),
            [] { EXPECT_EQ(MoodFileName::MoodsFileName, "/opened.glwv"); },
            [] { MoodFileName::MoodsFileName = "/opened.glwv"; } },
        { "volume over 100 to the nearest", both(set(6, 1, "0.57"), endAfter(6)),
            [this] {
                // The line holds a fraction of 1. As a double, 0.57 times 100 is
                // 56.99999999999999, so dropping the fraction would give 56; rounding gives 57.
                // G27 stores a volume too, hence the cut after G6.
                EXPECT_EQ(engine().play.MasterVolSet, 57);
                EXPECT_EQ(keptPlayerValues().overallLevel, 57);
            } },
        { "a volume in use above 100 is limited", both(set(6, 1, "140"), endAfter(6)),
            [this] {
                // In G6 a value too large is limited and the sound stays on. That differs from
                // G27, where a level above 100 is kept as it is and means muted.
                EXPECT_EQ(engine().play.MasterVolSet, 100);
                EXPECT_EQ(keptPlayerValues().overallLevel, 100);
            } },
        { "opacity below 0.1", set(8, 4, "0.05"), [] { EXPECT_EQ(Appearance::WindowTransparency, 0.1); } },
        { "opacity above 1", set(8, 4, "1.5"), [] { EXPECT_EQ(Appearance::WindowTransparency, 1.0); } },
        { "fade up off", set(15, 5, "0"), [this] { EXPECT_FALSE(engine().play.fadeUpMoodOK); } },
        { "fade down on", set(16, 2, "3"),
            [this] {
                // One line gives both the time and the switch: 3 sets the fade time and turns
                // fading on, where the unedited fixture leaves it off. The fade up case above
                // shows the reverse, 0 turning it off.
                EXPECT_TRUE(engine().play.fadeDnMoodOK);
                EXPECT_EQ(engine().play.fadeDnMoodVolTime, 3);
            } },
        { "a sleep fade time below 0", set(31, 5, "-5"),
            [] { EXPECT_EQ(SleepWakeSettings::TotalFadeTime, 0); } },
        { "a sleep fade time above 120", set(31, 5, "600"),
            [] { EXPECT_EQ(SleepWakeSettings::TotalFadeTime, 120); } },
        { "undo limit above 100", set(25, 1, "250"), [] { EXPECT_EQ(UndoSettings::theUndoLimit, 100); } },
        { "undo limit below 0", set(25, 1, "-5"), [] { EXPECT_EQ(UndoSettings::theUndoLimit, 0); } },
        { "stored volume muted", set(27, 1, "150"),
            [this] {
                // The level is kept although nothing is heard, so the information survives until
                // the next write. The two cases after this one fix the boundary: 101 is muted, 100
                // plays at 100.
                EXPECT_EQ(keptPlayerValues().overallLevel, 150);
                EXPECT_EQ(engine().play.MasterVolSet, 0);
            } },
        { "stored volume 101 is muted", set(27, 1, "101"),
            [this] { EXPECT_EQ(engine().play.MasterVolSet, 0); } },
        { "stored volume 100 is heard", set(27, 1, "100"),
            [this] { EXPECT_EQ(engine().play.MasterVolSet, 100); } },
        { "true is not a switch", set(13, 1, "true"),
            [] { EXPECT_FALSE(EditorWindowSettings::ShowEditMoodsWindow); } },
        { "01 is not a switch", set(0, 5, "01"), [] { EXPECT_FALSE(NoteWindows::ShowColors); } },
        { "a short minimised line", set(1, 25, "10"),
            [] {
                // The line has one digit per window. Only two are given here, so the first window
                // is minimised and the four without a digit count as not minimised.
                EXPECT_EQ(MainWindowSettings::WindowMinimized,
                    (std::array<bool, 6> { true, false, false, false, false, false }));
            } },
        // The main window's layout gives way to a themes list wider than the
        // window (MainWindowTest.TheDividerKeepsTheMoodsListAHundredWide).
        { "the theme list width is kept as read", set(0, 45, "900"),
            [] { EXPECT_EQ(MainWindowSettings::ThemeWidth, 900); } },
        { "without G9 the chimes keep one scale", endAfter(8),
            [] {
                // The second scale has its line in G9. If the file ends before it, the first one,
                // 0.6, serves for both; the complete fixture gives 0.6 and 0.75.
                EXPECT_EQ(ChimeWindowSettings::ChimeScale, (std::array<double, 2> { 0.6, 0.6 }));
            } },
        { "another column count drops the widths",
            [](QStringList& l) {
                // The count is changed to 5 and one width removed, so count and lines still agree.
                // The reader must take all five lines but keep none of them, as the list has six
                // columns; the preferences window position that follows shows that it stayed in
                // step.
                l[lineOf(l, 0, 48)] = "5";
                l.removeAt(lineOf(l, 0, 49));
            },
            [this] {
                EXPECT_EQ(MainWindowSettings::ColumnWidth, std::vector<int>(6, 0));
                EXPECT_EQ(PrefsWindowSettings::PrefWindowTop, 70);
            } },
        { "0 for the height marks the layout before the window block",
            [](QStringList& l) {
                l[lineOf(l, 0, 38)] = "0";
                for (int k = 0; k < 9; ++k)
                    l.removeAt(lineOf(l, 0, 39));
            },
            [this] {
                // The skipped block leaves its settings at the values they had, while the column
                // widths after it are still read: the last one is 310, as in the fixture.
                EXPECT_FALSE(MainWindowSettings::WindowSmall);
                EXPECT_EQ(MainWindowSettings::WindowHeight, 350);
                EXPECT_EQ(MainWindowSettings::WindowWidth, 610);
                EXPECT_EQ(MainWindowSettings::ColumnWidth.at(5), 310);
                EXPECT_EQ(MainWindowSettings::ThemeWidth, 157) << "not read";
            } },
        { "a negative count is an empty list",
            [](QStringList& l) {
                l[lineOf(l, 2, 8)] = "-3";
                l.removeAt(lineOf(l, 2, 9));
                l.removeAt(lineOf(l, 2, 9));
            },
            [] {
                EXPECT_EQ(Pictures::NumUserScenes, 0);
                EXPECT_TRUE(Pictures::UserSceneNums.empty());
                EXPECT_EQ(PictureWindowSettings::SceneWindowWidth, 320);
            } },
        { "notes beyond 37 are read and dropped",
            [](QStringList& l) {
                const qsizetype count = lineOf(l, 1, 14);
                l[count] = "40";
                for (int k = 0; k < 38; ++k)
                    l.insert(count + 1, "11");
            },
            [] {
                // Column 0 holds the count, so it is limited to 37 and the last note sits in
                // column 37. The remaining three lines must still be consumed, or the setting
                // checked last would be read from a note.
                EXPECT_EQ(Mood::ScaleNotes(1, 0), 37);
                EXPECT_EQ(Mood::ScaleNotes(1, 37), 11);
                EXPECT_FALSE(SoundSwitches::RestartEnabled);
            } },
        { "a scheme table without rows gives the built-in schemes",
            [](QStringList& l) {
                l[lineOf(l, 14, 4)] = "-1";
                l.erase(l.begin() + lineOf(l, 14, 6), l.begin() + lineOf(l, 14, 16));
            },
            [] {
                EXPECT_EQ(WinSchemes::Colors.rows(), 20);
                EXPECT_EQ(WinSchemes::Current, 1);
            } },
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: SetUp() clears what the previous case left, prepareForRead() builds
        // the state a read expects, and only then may the case place its own values on top.
        SetUp();
        prepareForRead(3);
        c.before();
        QStringList lines = completeFile();
        c.edit(lines);
        const PrefsFileLayout::ReadResult result = read(lines);
        // An edit that leaves counts and lines at odds would make the value check meaningless, so
        // the reader must report that it kept in step. Files cut short on purpose pass this too.
        EXPECT_FALSE(result.outOfStep) << qPrintable(result.stoppedAt);
        c.check();
    }
}

// Hostile lines, each a value beyond its range: brought within it as the
// file is read, so the next write holds the value in range, with one message
// that names the file.
TEST_F(PrefsFileTest, ValuesOutOfRangeAreBroughtWithinItWithOneMessageNamingTheFile)
{
    struct Case {
        const char* name;
        int group;
        int line;
        const char* hostile;
        const char* kept;
    };
    // The rows aim at the limits from both sides and include the largest and smallest 32-bit
    // integers. The number of rows is also the number the warning must give, so every hostile
    // value has to lie outside its range.
    const Case cases[] = {
        { "mood editor page", 0, 13, "99", "2" },
        { "mood change mode", 0, 4, "-4", "0" },
        { "preferences page", 1, 1, "99", "4" },
        { "sleep interval", 11, 3, "-5", "0" },
        { "wake interval", 11, 6, "1e-9", "0" },
        { "recording method", 24, 2, "7", "1" },
        { "sample size", 24, 3, "99", "1" },
        { "compressor", 24, 4, "-1", "0" },
        { "sample rate", 24, 5, "2147483647", "5" },
        { "file type", 24, 6, "-2147483648", "0" },
        { "sleep panel mode", 31, 6, "7", "1" },
        { "wake panel mode", 31, 7, "-3", "0" },
    };
    prepareForRead(3);
    QStringList lines = completeFile();
    // All hostile values go into one file, because the rule under test is a single message for the
    // whole read and not one per value. Lines are replaced and not inserted, so the positions of
    // the rest hold.
    for (const Case& c : cases)
        lines[lineOf(lines, c.group, c.line)] = QString::fromLatin1(c.hostile);
    const QString path = writePrefs(PrefsFile::kPrefsFileName, joined(lines));

    // The start-up read, with the warnings it writes to the log.
    static QStringList warnings;
    // A Qt message handler is a plain function pointer, so the lambda passed to it can't capture
    // anything; that is why the list is static. The previous handler is put back after each read,
    // and the list is emptied before it.
    const auto getPrefs = [] {
        warnings.clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                  if (type == QtWarningMsg)
                      warnings << text;
              });
        PrefsFile::GetPrefs();
        qInstallMessageHandler(previous);
    };
    getPrefs();

    // Checks the limited values through the writer, at the same group and line where the hostile
    // ones stood. This ties the read limit to what the next file will contain.
    const QStringList written = linesOf(PrefsFileLayout::Write(engine()));
    for (const Case& c : cases)
        EXPECT_EQ(written.at(lineOf(written, c.group, c.line)), QString::fromLatin1(c.kept)) << c.name;
    EXPECT_EQ(EditorWindowSettings::EditPageNumber, 2);
    EXPECT_EQ(engine().recording.theRecordMethod, 1);
    EXPECT_EQ(RecordingSettings::AudioSampleRateIndex, 5);
    EXPECT_EQ(SleepWakeSettings::mySleepTimer.EventInterval, 0);
    EXPECT_EQ(SleepWakeSettings::myWakeTimer.EventInterval, 0);
    EXPECT_EQ(SleepWakeSettings::wakeTimeDisplayMode, 0);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(path)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("%1 values out of range").arg(std::size(cases))))
        << warnings[0].toStdString();

    // The file as this program writes it reads without a word.
    writePrefs(PrefsFile::kPrefsFileName, PrefsFileLayout::Write(engine()));
    getPrefs();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Spoils the marker after each group in turn, from G0 to G30, so that the reader stops at every
// place where a file may end. Whatever the group, some settings must then get the values meant for
// a file of that length.
TEST_F(PrefsFileTest, MissingMarkerStopsWithItsAction)
{
    for (int group = 0; group < 31; ++group) {
        SCOPED_TRACE(group);
        SetUp();
        prepareForRead(3);
        QStringList lines = completeFile();
        const qsizetype marker = lineOf(lines, group + 1, 0);
        ASSERT_EQ(lines.at(marker), kMarker);
        lines[marker] = "-MoreData"; // anything else stops the reader as the end of the file does
        const PrefsFileLayout::ReadResult result = read(lines);
        // The groups before the spoiled marker count as read, G0 included: spoiling the marker of
        // G1 gives 1, that of G31 gives 31.
        EXPECT_EQ(result.groupsRead, group + 1);
        EXPECT_FALSE(result.complete);

        // A file that stops at G1 or G3 gives the list its designed widths.
        const bool widths = group == 1 || group == 3;
        EXPECT_EQ(MainWindowSettings::ColumnWidth == std::vector<int>(6, 0), widths);
        // Whichever way the read ends, the hook is told exactly once.
        EXPECT_EQ(hooks.log.count("window settings read"), 1);
        // The scheme table stands in G14, so a file stopping there or up to G18 keeps the two
        // schemes it stored. One stopping at G19 gets the 20 built-in schemes instead, with scheme
        // 1 current.
        if (group >= 14 && group < 19) {
            EXPECT_EQ(WinSchemes::Colors.rows(), 2);
        }
        if (group == 19) {
            EXPECT_EQ(WinSchemes::Colors.rows(), 20);
            EXPECT_EQ(WinSchemes::Current, 1);
        }
        if (group >= 22) {
            EXPECT_EQ(EditorWindowSettings::EditWindowWidth, 640);
            EXPECT_EQ(EditorWindowSettings::EditScrollHoriz, 15);
            // A file stopping at G28 is a case of its own: the editor's height becomes 9999 and
            // its vertical scroll 0, while width and horizontal scroll stay as read.
            EXPECT_EQ(EditorWindowSettings::EditWindowHeight, group == 28 ? 9999 : 700);
            EXPECT_EQ(EditorWindowSettings::EditScrollVert, group == 28 ? 0 : 120);
        }
        if (group == 0) {
            EXPECT_EQ(MoodTables::NumScales, 19); // G1 not read
        }
    }
}

// Cuts the file in the middle of G0 and not at a marker. The blocks after the cut must keep their
// starting values, and titles and times fall back to those made from the three pictures.
TEST_F(PrefsFileTest, FileEndingAfterTheMoodTimerListSkipsTheGuardedBlocks)
{
    prepareForRead(3);
    QStringList lines = completeFile();
    lines = lines.mid(0, lineOf(lines, 0, 22));
    const PrefsFileLayout::ReadResult result = read(lines);
    // A group that ends early still counts as read. The reader reports the missing marker after it
    // as the place where it stopped, not the line at which the text ran out.
    EXPECT_EQ(result.groupsRead, 1);
    EXPECT_EQ(result.stoppedAt, "marker after G0");
    EXPECT_FALSE(PictureWindowSettings::ShowScene);
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "3", "Scene1", "Scene2", "Scene3" }));
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 3, 60, 60, 60 }));
    EXPECT_EQ(MainWindowSettings::ColumnWidth, std::vector<int>(6, 0));
    EXPECT_EQ(PrefsWindowSettings::PrefWindowTop, 0);
    EXPECT_FALSE(Appearance::ShowHelpTags);
    EXPECT_FALSE(Appearance::DoLiveResize);
    EXPECT_EQ(hooks.log, QStringList { "window settings read" });
}

// The help page's place is kept twice, early and late in the file. A file
// that ends between the two keeps the early one: in its range too, or the
// file written from it reads back otherwise than it was written.
TEST_F(PrefsFileTest, FileEndingBeforeTheLaterHelpPlaceKeepsTheEarlierInRange)
{
    prepareForRead(3);
    QStringList lines = completeFile();
    lines[lineOf(lines, 1, 3)] = QStringLiteral("-3");
    lines[lineOf(lines, 1, 4)] = QStringLiteral("-12");
    lines[lineOf(lines, 2, 0)] = QStringLiteral("-MoreData"); // the file ends after G1
    const PrefsFileLayout::ReadResult result = read(lines);
    EXPECT_EQ(result.groupsRead, 2);
    // Both negative values are counted as limited, -3 and -12, and become 0. The second half of
    // the test needs this count to drop to 0 when the rewritten file is read.
    EXPECT_EQ(result.limitedValues, 2);
    EXPECT_EQ(WindowHelpers::HelpTopicNum, 0);
    EXPECT_EQ(WindowHelpers::HelpTextPos, 0);

    const QByteArray first = PrefsFileLayout::Write(engine());
    SetUp();
    prepareForRead(3);
    const PrefsFileLayout::ReadResult again = read(linesOf(first));
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(again.limitedValues, 0);
    EXPECT_EQ(PrefsFileLayout::Write(engine()), first);
}

// Titles and times follow the number of pictures differently. Missing titles are filled in as
// "Scene4", "Scene5", but surplus titles are kept; times are made to match exactly, padded with 0
// or cut off.
TEST_F(PrefsFileTest, TitlesAndTimesFollowThePictureFiles)
{
    struct Case {
        int pictures;
        QStringList titles;
        QStringList expected;
        std::vector<int> times;
    };
    const Case cases[] = {
        { 5, { "A", "B", "C" }, { "5", "A", "B", "C", "Scene4", "Scene5" }, { 5, 45, 90, 120, 0, 0 } },
        { 5, { "A", "B", "C", "D", "E", "F", "G" }, { "7", "A", "B", "C", "D", "E", "F", "G" },
            { 5, 45, 90, 120, 0, 0 } },
        { 2, { "A", "B", "C" }, { "3", "A", "B", "C" }, { 2, 45, 90 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures);
        SetUp();
        prepareForRead(c.pictures);
        QStringList lines = completeFile();
        // Takes out the count and its three titles, then puts the new ones in. Inserting from last
        // to first at the same index leaves them in order, and the count goes in last so that it
        // ends up in front.
        const qsizetype count = lineOf(lines, 0, 28);
        lines.erase(lines.begin() + count, lines.begin() + count + 4);
        for (qsizetype k = c.titles.size() - 1; k >= 0; --k)
            lines.insert(count, c.titles.at(k));
        lines.insert(count, QString::number(c.titles.size()));
        ASSERT_TRUE(read(lines).complete);
        EXPECT_EQ(Pictures::SceneTitle, c.expected);
        EXPECT_EQ(Pictures::SceneTime, c.times);
    }
}

// A count larger than the lines left can't be honoured. The read stops in that group, and the
// scale tables must keep their 19 rows instead of being resized to the count or left half filled.
TEST_F(PrefsFileTest, CountsBeyondTheFileStopTheRead)
{
    prepareForRead(3);
    QStringList lines = completeFile();
    lines[lineOf(lines, 1, 5)] = "99999";
    const PrefsFileLayout::ReadResult result = read(lines);
    EXPECT_TRUE(result.outOfStep);
    EXPECT_EQ(result.groupsRead, 1);
    EXPECT_EQ(MoodTables::NumScales, 19);
    EXPECT_EQ(Mood::ScaleNotes.rows(), 19);
    EXPECT_EQ(PrefsWindowSettings::PrefWindowTop, 70); // G0 stays read
}

// A scheme table of more rows than the table holds, or of more cells than a
// scheme has, only comes from a damaged file: what lies beyond is read past,
// unkept, and the lines after the table are read in step.
TEST_F(PrefsFileTest, ASchemeTableBeyondTheMostIsReadPastInStep)
{
    prepareForRead(3);
    // A plain read first gives the values for lines that follow the table. The read with the
    // oversized table must arrive at the same ones, which proves that it left the table at the
    // right line.
    ASSERT_TRUE(read(completeFile()).complete);
    const int fadeDown = engine().play.fadeDnMoodVolTime;
    const int fontSize = WinSchemes::globalFontSize;

    SetUp();
    prepareForRead(3);
    QStringList lines = completeFile();
    const qsizetype rowBound = lineOf(lines, 14, 4);
    // The line holds the last row's index, so adding 1 gives the number of rows: 1 becomes 2. The
    // same holds in reverse where kRows - 1 is written back.
    const int stored = lines.at(rowBound).toInt() + 1;
    constexpr int kRows = WinSchemes::kMostSchemes + 5;
    lines[rowBound] = QString::number(kRows - 1);
    QStringList extra;
    for (int r = stored; r < kRows; ++r)
        extra += { QStringLiteral("extra %1").arg(r), "#010203", "#040506", "#070809", "#0A0B0C" };
    // Finds the end of the stored cells: two lines for the row and column indexes, then five cells
    // per row. With two rows that is rowBound + 2 + 10, and the extra rows go in exactly there.
    const qsizetype after = rowBound + 2 + qsizetype(stored) * (WinSchemes::kLastColumn + 1);
    lines = lines.mid(0, after) + extra + lines.mid(after);

    const PrefsFileLayout::ReadResult result = read(lines);
    EXPECT_TRUE(result.complete);
    EXPECT_GT(result.limitedValues, 0);
    // The table is filled up to its limit and no further. Every added row is named after its
    // index, so the name in the last row shows that the rows kept are the first ones, in order.
    EXPECT_EQ(WinSchemes::Colors.rows(), WinSchemes::kMostSchemes);
    EXPECT_EQ(WinSchemes::Colors.cols(), WinSchemes::kLastColumn + 1);
    EXPECT_EQ(WinSchemes::CellText(WinSchemes::Colors(WinSchemes::kMostSchemes - 1, 0)),
        QStringLiteral("extra %1").arg(WinSchemes::kMostSchemes - 1));
    EXPECT_EQ(engine().play.fadeDnMoodVolTime, fadeDown);
    EXPECT_EQ(WinSchemes::globalFontSize, fontSize);
}

// Reads two older files, one long and one short, under the older file name. Values that the
// current state no longer takes from there, or that lie outside its ranges, must be adjusted and
// not copied.
TEST_F(PrefsFileTest, VersionOneFiles)
{
    // A value that differs from the expected 0, so the check below shows that the read resets the
    // count.
    engine().moodTimer.MoodTimeCount = 55;
    writePrefs(PrefsFile::kOldPrefsFileName, bytes(fixture("version1_long.txt")));
    getPrefs();
    EXPECT_FALSE(ProgramFolders::FirstTimeRun);
    EXPECT_EQ(Mood::Num, 4);
    EXPECT_EQ(Pictures::PicNum, 2);
    EXPECT_EQ(engine().moodTimer.MoodTimeCount, 0);
    EXPECT_EQ(engine().moodTimer.MoodChangeMode, 2); // 4 names no mode: brought into 0..2
    EXPECT_TRUE(NoteWindows::ShowColors);
    EXPECT_FALSE(MainWindowSettings::WindowDrag);
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    EXPECT_EQ(MainWindowSettings::GlimWaverTop, 100);
    EXPECT_EQ(MainWindowSettings::GlimWaverLeft, 200);
    EXPECT_EQ(Mood::NumMoods, 37); // the mood file owns the count
    EXPECT_EQ(engine().play.InstrumentVol, 66);
    // The instrument volume also goes into the settings of the current mood, number 4 here, so
    // that mood and engine agree.
    EXPECT_EQ(Mood::Set(4, InstrumentsVolume), 66);
    EXPECT_TRUE(engine().moodTimer.MoodTimerOn);
    EXPECT_EQ(Mood::UserMoodNums, (std::vector<int> { 2, 7 })); // 40 names no mood
    EXPECT_EQ(Mood::NumUserMoods, 2);

    SetUp();
    writePrefs(PrefsFile::kOldPrefsFileName, bytes(fixture("version1_short.txt")));
    getPrefs();
    EXPECT_EQ(Mood::Num, 3);
    EXPECT_TRUE(MainWindowSettings::WindowDrag);
    EXPECT_EQ(MainWindowSettings::GlimWaverTop, 80);
    EXPECT_EQ(MainWindowSettings::GlimWaverLeft, 90);
    EXPECT_EQ(engine().play.InstrumentVol, 40);
    EXPECT_FALSE(engine().moodTimer.MoodTimerOn);
    EXPECT_TRUE(errors.isEmpty());
}

// The older name is only a second place to read from. Saving goes to the current name with the
// same content, and the older file keeps its bytes.
TEST_F(PrefsFileTest, OlderNameIsReadAndNeverWritten)
{
    prepareForRead(3);
    const QByteArray original = bytes(fixture("complete_v2.txt"));
    const QString old = writePrefs(PrefsFile::kOldPrefsFileName, original);
    getPrefs();
    EXPECT_FALSE(ProgramFolders::FirstTimeRun);
    EXPECT_EQ(Pictures::PicNum, 2);

    WinSchemes::setCurrent();
    ASSERT_TRUE(PrefsFile::SavePrefsFile());
    EXPECT_EQ(bytes(PrefsFile::PrefsFilePath()), original);
    EXPECT_EQ(bytes(old), original);
}

// A version this program does not read (older or newer) is a damaged file,
// handled once: set aside, one message naming the version, and the start
// goes on with the first-run values, without the failure handler. A newer
// one is said to be newer; one too long to name is never given a number.
TEST_F(PrefsFileTest, AnotherVersionIsSetAsideAndTheStartGoesOn)
{
    struct Case {
        QByteArray contents;
        const char* version; // as the message names it; none: unnamed
        bool newer;
    };
    // A hundred digits don't fit any built-in integer type. Such a version must still be
    // recognised as newer, while the message may not show a number that came from an overflow.
    const QByteArray hundredNines = QByteArray(100, '9') + "\n1\n";
    for (const Case& c : { Case { "3\n1\n2\n", "3", true }, Case { "0\n", "0", false },
             Case { "-7abc\n", "-7", false }, Case { hundredNines, nullptr, true } }) {
        SCOPED_TRACE(c.contents.left(8).toStdString());
        SetUp();
        writePrefs(PrefsFile::kPrefsFileName, c.contents);
        // Given back to the start, which shows it; the read itself asks nothing.
        const std::optional<Notice> notice = PrefsFile::GetPrefs();
        EXPECT_TRUE(messages.empty());
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->defaultCaption, "OK");
        EXPECT_EQ(notice->icon, Notice::Icon::Caution);
        EXPECT_EQ(notice->window, nullptr);
        Ask::Tell(*notice);
        // A damaged file is not a program failure. No error is reported, no quit is requested and
        // the fatal flag stays clear, so the save further down is still allowed.
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(' '));
        EXPECT_EQ(quits, std::vector<int> {});
        EXPECT_FALSE(ErrorReporter::QuitOnError());
        EXPECT_TRUE(ProgramFolders::FirstTimeRun);
        EXPECT_FALSE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
        const QString aside = PrefsFile::PrefsFilePath() + ".damaged";
        EXPECT_EQ(bytes(aside), c.contents);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].explanation.contains(aside)) << qPrintable(messages[0].explanation);
        // It names the version found, not a mere "could not be read", and
        // no number the file does not hold.
        if (c.version)
            EXPECT_TRUE(messages[0].message.contains(QStringLiteral("version ") + c.version))
                << qPrintable(messages[0].message);
        else
            EXPECT_FALSE(messages[0].message.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                << qPrintable(messages[0].message);
        EXPECT_EQ(messages[0].message.contains(QStringLiteral("newer")), c.newer)
            << qPrintable(messages[0].message);

        // Once the first run has written the file, nothing more is said.
        ASSERT_TRUE(PrefsFile::SavePrefsFile());
        getPrefs();
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(errors.isEmpty());
        QFile::remove(aside);
    }
}

// An exception in the middle of a read does go to the failure handler, unlike an unreadable
// version. The file must be moved aside unchanged, or the next start would run into the same
// content again.
TEST_F(PrefsFileTest, FailureWhileReadingSetsTheFileAsideBeforeTheReport)
{
    // The recording hooks with one call made to throw. The font size hook is called while the
    // complete fixture is read, so the exception comes from inside the read.
    class ThrowingHooks : public PrefsRecordingHooks {
        void fontSizeChanged() override { throw OutOfBoundsException(); }
    } throwing;
    StateHooks::install(&throwing);
    prepareForRead(3);
    const QByteArray original = bytes(fixture("complete_v2.txt"));
    writePrefs(PrefsFile::kPrefsFileName, original);
    getPrefs();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_EQ(bytes(PrefsFile::PrefsFilePath() + ".damaged"), original);
}

TEST_F(PrefsFileTest, FileWithoutAVersionIsSetAsideAndTheStartGoesOn)
{
    // Three ways to have no version: no content, an empty first line with a number only on the
    // second, and text that doesn't start with a number. Only the first line counts.
    for (const QByteArray& contents : { QByteArray(), QByteArray("\n2\n"), QByteArray("Prefs\n") }) {
        SCOPED_TRACE(contents.constData());
        SetUp();
        writePrefs(PrefsFile::kPrefsFileName, contents);
        getPrefs();
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_TRUE(ProgramFolders::FirstTimeRun);
        EXPECT_FALSE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
        EXPECT_EQ(bytes(PrefsFile::PrefsFilePath() + ".damaged"), contents);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, "GlimWaver could not read its preferences file.");
    }
    // A second damaged file does not take the first one's place.
    writePrefs(PrefsFile::kPrefsFileName, "x\n");
    getPrefs();
    // The last round of the loop left its ".damaged" file in this folder, and there is no SetUp()
    // in between. The name is therefore taken and the new file gets "-2" instead of overwriting
    // it.
    EXPECT_EQ(bytes(PrefsFile::PrefsFilePath() + ".damaged-2"), "x\n");
    EXPECT_TRUE(messages.back().explanation.contains(".damaged-2"));
}

// Whatever the first two lines of G31 hold is read past and dropped. The writer still puts out two
// empty lines there, so the third, the sleep and wake switch, keeps its position.
TEST_F(PrefsFileTest, CredentialsAreNeverKept)
{
    prepareForRead(3);
    QStringList lines = completeFile();
    lines[lineOf(lines, 31, 1)] = "YWRtaW5OYW1l";
    lines[lineOf(lines, 31, 2)] = "c2VjcmV0UGFzcw";
    ASSERT_TRUE(read(lines).complete);
    EXPECT_TRUE(ComputerSleepSettings::allowSleepWake);

    const QStringList written = linesOf(PrefsFileLayout::Write(engine()));
    EXPECT_EQ(written.mid(lineOf(written, 31, 1), 3), (QStringList { "", "", "1" }));
    // Searches the whole output and not just the two lines, so a value that turned up in another
    // place would be found as well.
    const QByteArray all = joined(written);
    EXPECT_FALSE(all.contains("YWRtaW5OYW1l"));
    EXPECT_FALSE(all.contains("c2VjcmV0UGFzcw"));
}

// A save that can't open its file sleeps 100 four times through the hook and then returns false.
// The hook records the sleeps, so the test doesn't have to wait for them.
TEST_F(PrefsFileTest, LockedFileIsWaitedForFourTimesThenLeft)
{
    const QByteArray original = bytes(fixture("complete_v2.txt"));
    const QString path = writePrefs(PrefsFile::kPrefsFileName, original);
    // The lock is simply a missing write permission. This needs the tests to run as an ordinary
    // user, since permission bits don't hold back root.
    QFile::setPermissions(path, QFile::ReadOwner);
    PendingSaves::SavePrefs = true;
    EXPECT_FALSE(PrefsFile::SavePrefsFile());
    EXPECT_EQ(hooks.sleeps, (std::vector<int> { 100, 100, 100, 100 }));
    // The flag must stay set, or a later save would take the preferences for already written. The
    // second half shows such a save succeeding at once, without a sleep.
    EXPECT_TRUE(PendingSaves::SavePrefs);
    EXPECT_EQ(bytes(path), original);
    EXPECT_FALSE(hooks.log.contains("picture data written"));

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    hooks.sleeps.clear();
    EXPECT_TRUE(PrefsFile::SavePrefsFile());
    EXPECT_TRUE(hooks.sleeps.empty());
    EXPECT_FALSE(PendingSaves::SavePrefs);
}

TEST_F(PrefsFileTest, InitialTitlesCountPicturesUpToTheFirstGap)
{
    makePictures(3);
    PrefsFile::SetInitialScenes();
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "3", "Scene1", "Scene2", "Scene3" }));
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 3, 60, 60, 60 }));
    EXPECT_EQ(Pictures::PicNum, 1);

    // With "Scene2" gone the count stops at 1, although "Scene3" is still in the folder. Pictures
    // are numbered from 1 without gaps, so what lies behind a gap isn't counted.
    QFile::remove(ProgramFolders::SceneFolderPath + "/Scene2");
    PrefsFile::SetInitialScenes();
    EXPECT_EQ(Pictures::SceneCount, 1);
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "1", "Scene1" }));
}

// Pictures and their data file are taken in; what is no picture the window
// shows (a FIFO, which is never opened, a large file of something else) stays
// where it is, and the user is told.
TEST_F(PrefsFileTest, PicturesLeftBesideThePreferencesAreTakenIn)
{
    makePictures(0);
    // Produces a real encoded image in memory. The content has to be genuine, because files are
    // judged by what they contain: "Scene4" has a proper name but is refused.
    const auto encoded = [](const char* format) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return data;
    };
    const std::vector<std::pair<QString, QByteArray>> taken { { "Scene1", encoded("PNG") },
        { "scene2.jpg", encoded("JPEG") }, { "SceneData", "1\n0\n0\n0\n0\n" } };
    for (const auto& [name, contents] : taken)
        writePrefs(name, contents);
    writePrefs("Notes", "notes");
    const QString large = writePrefs("Scene4", "not a picture");
    ASSERT_TRUE(QFile(large).resize(200'000'000)); // sparse: no disk space used
    // Opening a FIFO for reading normally blocks until something opens it for writing. A reader
    // that tried would hang the start, so the object reports whether anyone waited on it.
    const WatchedFifo fifo(ProgramFolders::GlimWaverPrefsPath + "/Scene3");
    ASSERT_TRUE(fifo.made());

    getPrefs();
    EXPECT_FALSE(fifo.waitedOn());
    for (const auto& [name, contents] : taken) {
        EXPECT_EQ(bytes(ProgramFolders::SceneFolderPath + '/' + name), contents) << name.toStdString();
        // The pictures are copied and not moved, so the originals remain beside the preferences.
        EXPECT_TRUE(QFileInfo::exists(ProgramFolders::GlimWaverPrefsPath + '/' + name));
    }
    for (const char* name : { "Notes", "Scene3", "Scene4" }) {
        EXPECT_FALSE(QFileInfo::exists(ProgramFolders::SceneFolderPath + '/' + name)) << name;
        EXPECT_TRUE(QFileInfo::exists(ProgramFolders::GlimWaverPrefsPath + '/' + name)) << name;
    }
    EXPECT_EQ(QFileInfo(large).size(), 200'000'000);
    EXPECT_EQ(Pictures::SceneCount, 1); // only "Scene1" is a picture file
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "1", "Scene1" }));
    EXPECT_TRUE(ProgramFolders::FirstTimeRun);
    // Both refused entries share one message, each with its own reason in the explanation, so that
    // the user isn't asked to dismiss one window per file.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().message.contains("as pictures")) << messages.front().message.toStdString();
    for (const char* name :
        { "/Scene3: It is not a regular file.", "/Scene4: It is no picture GlimWaver shows." })
        EXPECT_TRUE(messages.front().explanation.contains(name))
            << messages.front().explanation.toStdString();
}

} // namespace

// Once a fatal error has been reported, SavePrefsFile() must refuse and return false without
// touching the file. The bytes compared at the end were put there before the failure.
TEST_F(PrefsFileTest, AfterAFatalFailureTheFileStaysAsItWas)
{
    ASSERT_TRUE(QDir().mkpath(ProgramFolders::GlimWaverPrefsPath));
    QFile file(PrefsFile::PrefsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("2\nbefore\n");
    // Closing flushes the buffered bytes, so the file on disk is complete before the save is
    // tried.
    file.close();
    ErrorReporter::DispErrorMsg(QStringLiteral("somewhere"), QStringLiteral("something broke"));
    ASSERT_TRUE(ErrorReporter::QuitOnError());

    EXPECT_FALSE(PrefsFile::SavePrefsFile());
    EXPECT_EQ(bytes(PrefsFile::PrefsFilePath()), QByteArray("2\nbefore\n"));
}
