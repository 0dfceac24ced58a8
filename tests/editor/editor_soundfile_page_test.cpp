/*
 * Drives the mood editor's soundfile page through its own controls and checks the outcome in the
 * moods' stored lists, the engine, the widgets and the disk. The tests write small files into a
 * temporary folder, scan it, and in many cases write list strings straight into
 * Mood::SoundFileList before the editor opens. A list is a run of entries, each an encoded
 * settings prefix followed by a file name, so whole strings can be compared. Row numbers come from
 * the last scan, so files have to be written before it. Mood's lists, the engine switches and the
 * installed file chooser are shared state, which the fixture or the test itself puts back.
 */
#include "editor_fixture.h"

#include "../modal_file_dialog.h"

#include "controls/drawn/button_canvas.h"
#include "controls/widgets/text_canvas.h"
#include "engine/engine_notices.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "moodfile/mood_file_commands.h"
#include "moodfile/mood_file_notices.h"
#include "platform/files/dialog_file_chooser.h"
#include "services/file_chooser.h"
#include "services/global_methods.h"
#include "soundfile_fixtures.h"
#include "state/player_values.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>

using EditorTest::Fixture;

namespace {

namespace F = SoundfileFixtures;
using Settings = SoundfileEditing::Settings;

// The editor over a soundfiles folder of small files the tests write: mood
// 0 plays with its instruments off, so only the soundfiles sound.
class SoundfilePage : public Fixture {
protected:
    void SetUp() override
    {
        // The base has to run first, as the lines after it write into the engine it provides.
        // RandomStartVolume goes off and both master levels go to 100 so that a sound's volume can
        // be compared exactly: an entry stored with 50 has to play at 50.
        Fixture::SetUp();
        SoundSwitches::RandomStartVolume = false;
        core.engine().play.MasterVolSet = 100;
        keptPlayerValues().overallLevel = 100;
        // Every mood starts with the "no list" constant and not with an empty string. The tests
        // compare against that same constant once the last entry of a mood is gone.
        for (int m = 0; m < Mood::NumMoods; ++m)
            Mood::SoundFileList[m] = Mood::kNoSoundfileList;
        Mood::Set(0, SoundfilesVolume) = 100;
        Mood::Set(0, PlaySoundfiles) = 1;
        Mood::Set(0, PlayInstruments) = 0;
        Mood::Set(0, SoundfileMotionEnable) = 0;
        core.engine().soundfiles.SoundfileChgAll = false;
    }
    void TearDown() override
    {
        // The core is still used after the base's tear-down. The switch is cleared here as well as
        // in SetUp because some tests turn it on, and left on it would make a later single-mood
        // change reach every mood.
        Fixture::TearDown();
        core.engine().soundfiles.SoundfileChgAll = false;
    }

    // Writes a 440 Hz tone into the scanned folder and returns whether that worked, so callers
    // wrap it in ASSERT_TRUE. The length in seconds is frames / 44100: the default gives 1 s, and
    // 5 * 44100 gives the 5.0 shown in the list.
    bool tone(const QString& name, int channels = 2, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
        long long frames = 44100)
    {
        return F::write(dir.filePath(name), format, 44100, channels, frames, F::sine(440, 44100, 0.5f));
    }
    // Points the engine at the temporary folder and then reads it; the path has to be set first. A
    // file written after this call is not among the rows until the next scan.
    void scan()
    {
        core.engine().soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.path());
        core.engine().playback.GetSoundfiles();
    }
    // A user's tick (or untick) of row's box.
    void tick(EditMoodsWindow& w, int row) { w.soundfilePage->SoundFileListbox->userToggleCheck(row, 0); }
    // Builds one list entry as the moods store it: encoded settings directly followed by the file
    // name. With no settings given it uses the defaults, whose volume is 50, and this is also the
    // entry a fresh tick is expected to write.
    QString entry(const QString& name, const Settings& s = SoundfileEditing::defaults(1)) const
    {
        return SoundfileEditing::encode(s) + name;
    }
    static QString joined(const QStringList& entries) { return entries.join(GlobalMethods::FileSeparator); }

    // GoogleTest builds a new fixture object for each test, so each test gets its own empty
    // folder, removed again with the object.
    QTemporaryDir dir;
};

// Six files are written and two rows are expected. The 8-bit file, the damaged one, the text file
// and the one with a control character in its name must all be left out. The shown name drops the
// extension and gets a capital: river.wav becomes "River".
TEST_F(SoundfilePage, ListsEveryPlayableFileWithItsLengthFormatAndBits)
{
    ASSERT_TRUE(tone("river.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5 * 44100));
    ASSERT_TRUE(tone("Wind.aiff", 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100 / 2));
    ASSERT_TRUE(tone("Low Bits.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8));
    // The length of 20 is given because the data holds zero bytes; without it QByteArray would
    // stop copying at the first of them.
    ASSERT_TRUE(F::writeBytes(dir.filePath("Broken.wav"), QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20)));
    ASSERT_TRUE(F::writeBytes(dir.filePath("Notes.txt"), "not a sound"));
    ASSERT_TRUE(F::writeBytes(dir.filePath("Odd\x01name.wav"), "RIFF"));
    scan();
    rig.reported.clear();
    // The list is set before the editor opens, so that the page finds Wind.aiff already ticked
    // when it fills its rows.
    Mood::SoundFileList[0] = entry(QStringLiteral("Wind.aiff"));
    EditMoodsWindow& w = open(0);

    // Row 0 is River and row 1 is Wind, although plain byte order would put the capital W of
    // Wind.aiff before the small r of river.wav. The ticks, the highlight and setListIndex below
    // all count in this order.
    ASSERT_EQ(w.soundfilePage->SoundFileListbox->RowCount(), 2);
    const QStringList first { w.soundfilePage->SoundFileListbox->Cell(0, 1),
        w.soundfilePage->SoundFileListbox->Cell(0, 2), w.soundfilePage->SoundFileListbox->Cell(0, 3),
        w.soundfilePage->SoundFileListbox->Cell(0, 4) };
    EXPECT_EQ(first, (QStringList { "River", "5.0", "Stereo", "16" }));
    EXPECT_EQ(w.soundfilePage->SoundFileListbox->Cell(1, 1), "Wind");
    EXPECT_EQ(w.soundfilePage->SoundFileListbox->Cell(1, 3), "Mono");
    EXPECT_EQ(w.soundfilePage->SoundFileListbox->Cell(1, 4), "24");
    EXPECT_FALSE(w.soundfilePage->SoundFileListbox->CellCheck(0, 0));
    EXPECT_TRUE(w.soundfilePage->SoundFileListbox->CellCheck(1, 0));
    EXPECT_EQ(w.soundfilePage->SoundFileListbox->Heading(1), "2 Soundfiles (1 Selected; Max is 32)");
    // The mood's first ticked file is highlighted and its settings shown.
    EXPECT_EQ(w.soundfilePage->SoundFileListbox->ListIndex(), 1);
    EXPECT_EQ(w.soundfilePage->SoundfileInfoCanvas->Text(), "Settings for \"Wind\"");
    EXPECT_EQ(w.soundfilePage->SoundfileVolKnob->Value(), 50);
    EXPECT_TRUE(w.soundfilePage->SoundfileVolKnob->isEnabled());
    EXPECT_FALSE(w.soundfilePage->RemoveMissingSFrefs->isEnabled());

    // GW_SCREENSHOT_DIR=folder also saves the page as it shows.
    const QString shots = qEnvironmentVariable("GW_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        w.ChangePanels(2);
        QCoreApplication::processEvents();
        w.grab().save(QDir(shots).filePath(QStringLiteral("editor-soundfile-page.png")));
    }

    // Highlighting an unticked row shows no settings of the mood's own, so the page names the file
    // with a prompt to tick it, and the controls that would write into an entry are disabled.
    w.soundfilePage->SoundFileListbox->setListIndex(0);
    EXPECT_EQ(w.soundfilePage->SoundfileInfoCanvas->Text(), QString(QChar(0x2713)) + " \"River\" to select");
    EXPECT_FALSE(w.soundfilePage->SoundfileVolKnob->isEnabled());
    EXPECT_FALSE(w.soundfilePage->SoundfileMinPauseSuperSlider->isEnabled());
    // An unlisted 5 s file would play 15 s at most (three times its length, at least 30).
    EXPECT_EQ(w.soundfilePage->SoundfileMaxPlaySuperSlider->value(), 30);
}

// Ticks are made while mood 0 plays, and list, engine slots and rendered sound are checked
// together. A new tick is appended, not sorted in: ticking row 1 and then row 0 stores Tone B
// before Tone A.
TEST_F(SoundfilePage, TickingOnThePlayingMoodStartsTheSoundAndUntickingStopsIt)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    ASSERT_TRUE(tone("Tone B.wav"));
    scan();
    play(0);
    EditMoodsWindow& w = open(0);
    // Nothing is listed yet, so a count of 1 after the first tick can only come from that tick.
    ASSERT_EQ(core.engine().soundfiles.NumSoundfiles, 0);

    tick(w, 1);
    EXPECT_EQ(Mood::SoundFileList[0], entry("Tone B.wav"));
    ASSERT_EQ(core.engine().soundfiles.NumSoundfiles, 1);
    EXPECT_TRUE(core.engine().playback.SoundObject[0]->IsPlaying());
    EXPECT_EQ(w.soundfilePage->SoundfileInfoCanvas->Text(), "Settings for \"Tone B\"");
    // The level is measured from 0.1 s on, which leaves the very start of the sound out of the
    // check.
    rig.render(0.5);
    EXPECT_GT(rig.rms(0.1, 0.5), 0.01);

    tick(w, 0);
    EXPECT_EQ(Mood::SoundFileList[0], joined({ entry("Tone B.wav"), entry("Tone A.wav") }));
    EXPECT_EQ(core.engine().soundfiles.NumSoundfiles, 2);

    // Unticking Tone B removes the first entry, so Tone A moves up from slot 1 to slot 0. Slot 0
    // must then hold a sound at Tone A's default volume of 50.
    tick(w, 1);
    EXPECT_EQ(Mood::SoundFileList[0], entry("Tone A.wav"));
    ASSERT_EQ(core.engine().soundfiles.NumSoundfiles, 1);
    EXPECT_EQ(core.engine().playback.SoundObject[0]->Volume(), 50);
    // Unticking the last file has to store the "no list" constant, not an empty string.
    tick(w, 0);
    EXPECT_EQ(Mood::SoundFileList[0], Mood::kNoSoundfileList);
    EXPECT_EQ(core.engine().soundfiles.NumSoundfiles, 0);
    // The level is read well after the untick, so a short remainder of the sound just after the
    // change does not count against the silence.
    rig.render(1.0);
    EXPECT_LT(rig.rms(0.8, 1.0), 1e-4);

    // Undo ticks the last file again, and its sound comes back.
    ASSERT_TRUE(w.EditUndoAction());
    EXPECT_EQ(Mood::SoundFileList[0], entry("Tone A.wav"));
    EXPECT_EQ(core.engine().soundfiles.NumSoundfiles, 1);
    EXPECT_TRUE(w.soundfilePage->SoundFileListbox->CellCheck(0, 0));
}

// A mood holds at most 32 entries, so ticking one more file has to push one out. The test calls
// SoundfileEditing directly, without an editor window, on mood 1, which is not playing.
TEST_F(SoundfilePage, AFullListMakesRoomForTheNewFile)
{
    // The numbers are padded to two digits so that name order equals number order and row 33 is
    // F33.wav. The files are only 200 frames long, as they are listed but not played.
    for (int k = 0; k < 34; ++k)
        ASSERT_TRUE(tone(QStringLiteral("F%1.wav").arg(k, 2, 10, QLatin1Char('0')), 1,
            SF_FORMAT_WAV | SF_FORMAT_PCM_16, 200));
    scan();
    auto name = [](int k) { return QStringLiteral("F%1.wav").arg(k, 2, 10, QLatin1Char('0')); };
    struct Case {
        const char* what;
        int missingAt; // an entry naming a file not in the folder; -1 none
        QString leaves;
    };
    const Case cases[] = {
        { "every file present: entry 0 leaves", -1, name(0) },
        { "a missing entry leaves first", 5, QStringLiteral("Gone.wav") },
    };
    SoundfileEditing& sf = core.soundfileEditing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList entries;
        // Fills the list to its limit with F00 to F31. In the second case "Gone.wav" takes the
        // place of F05, so there are still 32 entries but only 31 of them have a file in the
        // folder.
        for (int k = 0; k < 32; ++k)
            entries << entry(k == c.missingAt ? QStringLiteral("Gone.wav") : name(k));
        Mood::SoundFileList[1] = joined(entries);
        // The list was written behind the editing object's back, so its remembered settings and
        // its map of rows for mood 1 are brought up to date before selectedCount and toggle are
        // used.
        sf.rememberSettings();
        sf.map(1);
        const int before = sf.selectedCount();
        EXPECT_TRUE(sf.toggle(1, 33));
        const QStringList after = Mood::SoundFileListEntries(Mood::SoundFileList[1]);
        ASSERT_EQ(after.size(), 32);
        EXPECT_EQ(after.last(), entry(name(33)));
        EXPECT_FALSE(after.contains(entry(c.leaves)));
        // The count covers only entries whose file is present. With all present, F00 leaves and
        // F33 enters, so it stays at 32. With one missing, Gone.wav was not counted, so it goes
        // from 31 to 32.
        EXPECT_EQ(sf.selectedCount(), c.missingAt < 0 ? before : before + 1);
    }
}

// Follows one entry through the page's controls, checking after a change both the decoded entry
// and the engine's copy, because a change on the playing mood has to reach both. In the settings,
// index 0 is the minimum pause, 2 the volume and 3 the pan.
TEST_F(SoundfilePage, SettingsAreStoredEncodedAndMinimumStaysAtOrBelowMaximum)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    scan();
    Settings s = SoundfileEditing::defaults(1);
    s[2] = 40;
    Mood::SoundFileList[0] = entry("Tone A.wav", s);
    play(0);
    EditMoodsWindow& w = open(0);
    ASSERT_EQ(w.soundfilePage->SoundListIndex, 0);
    // Decoding the whole list string works here because the mood has a single entry. The list is
    // read afresh on each call, so the lambda sees the latest change.
    auto stored = [] { return SoundfileEditing::decode(Mood::SoundFileList[0]); };

    // Muting keeps the volume + 101 and silences the sound; unmuting gives it back.
    w.soundfilePage->SoundfileMuteButton->userClicked = true;
    // The button's value is true while the sound is on, so false mutes. The volume of 40 is stored
    // as 40 + 101 = 141, which keeps it for the unmute. Since Action is emitted by hand,
    // userClicked is set by hand before it as well.
    w.soundfilePage->SoundfileMuteButton->setValue(false);
    Q_EMIT w.soundfilePage->SoundfileMuteButton->Action();
    EXPECT_EQ(stored()[2], 141);
    EXPECT_EQ(core.engine().playback.SoundObject[0]->Volume(), 0);
    EXPECT_FALSE(w.soundfilePage->SoundfileVolKnob->isEnabled());
    w.soundfilePage->SoundfileMuteButton->userClicked = true;
    w.soundfilePage->SoundfileMuteButton->setValue(true);
    Q_EMIT w.soundfilePage->SoundfileMuteButton->Action();
    EXPECT_EQ(stored()[2], 40);
    EXPECT_EQ(core.engine().playback.SoundObject[0]->Volume(), 40);
    EXPECT_EQ(w.soundfilePage->SoundfileVolKnob->Value(), 40);

    // Turning the knob on the playing mood changes the sound at once.
    EditorTest::turnTo(
        w.soundfilePage->SoundfileVolKnob, 70, [&] { return w.soundfilePage->SoundfileVolKnob->Value(); });
    EXPECT_EQ(stored()[2], 70);
    EXPECT_EQ(core.engine().playback.SoundObject[0]->Volume(), 70);
    // The pan knob moves the sound.
    EditorTest::turnTo(
        w.soundfilePage->SoundfilePanKnob, -50, [&] { return w.soundfilePage->SoundfilePanKnob->Value(); });
    EXPECT_EQ(stored()[3], -50);
    EXPECT_EQ(core.engine().playback.SoundObject[0]->Pan(), -50);

    // The pan is kept halved: 37 reads back as 36.
    s[3] = 37;
    EXPECT_EQ(SoundfileEditing::decode(SoundfileEditing::encode(s))[3], 36);
    // Halving rounds down on the negative side too: -37 / 2 is -18.5, which becomes -19 and reads
    // back as -38. Rounding towards zero would give -36.
    s[3] = -37;
    EXPECT_EQ(SoundfileEditing::decode(SoundfileEditing::encode(s))[3], -38);

    // A user's minimum pause past the maximum stops at the maximum, marked.
    w.soundfilePage->SoundfileMaxPauseSuperSlider->SetValueNoUndo(60);
    // userChanged marks the new value as the user's own, which is the case under test. It is set
    // only around this one setValue and cleared again, so later changes made by the code are not
    // taken for the user's.
    w.soundfilePage->SoundfileMinPauseSuperSlider->model().userChanged = true;
    w.soundfilePage->SoundfileMinPauseSuperSlider->setValue(100);
    w.soundfilePage->SoundfileMinPauseSuperSlider->model().userChanged = false;
    EXPECT_EQ(w.soundfilePage->SoundfileMinPauseSuperSlider->value(), 60);
    EXPECT_TRUE(w.soundfilePage->SoundfileMinPauseSuperSlider->model().knobAlert);
    EXPECT_EQ(stored()[0], 60);
    EXPECT_EQ(core.engine().soundfiles.SoundfileData(0, 0), 60);
}

// One call deletes two highlighted rows after a single question. Every mood's list has to lose the
// deleted names, not just that of the mood shown: mood 1 listed only Tone B and ends with no list,
// while mood 2 keeps Tone C.
TEST_F(SoundfilePage, DeletingAsksThenRemovesTheFilesFromDiskAndEveryMood)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    ASSERT_TRUE(tone("Tone B.wav"));
    ASSERT_TRUE(tone("Tone C.wav"));
    QTemporaryDir outside;
    const QString target = outside.filePath("Kept.wav");
    ASSERT_TRUE(F::write(target, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 200, F::sine(440, 44100, 0.5f)));
    // The link lies in the scanned folder and its target in another one, so the test can tell
    // removing the link from removing the file it leads to.
    ASSERT_TRUE(QFile::link(target, dir.filePath("Linked.wav")));
    scan();
    Mood::SoundFileList[0] = joined({ entry("Tone A.wav"), entry("Tone B.wav") });
    Mood::SoundFileList[1] = entry("Tone B.wav");
    Mood::SoundFileList[2] = joined({ entry("Linked.wav"), entry("Tone C.wav") });
    EditMoodsWindow& w = open(0);
    ASSERT_EQ(w.soundfilePage->SoundFileListbox->RowCount(), 4); // Linked, Tone A, Tone B, Tone C

    // Rows 0 and 2 are Linked and Tone B. The asker has been given no special answer here, and its
    // default one lets the deletion go ahead.
    w.soundfilePage->DeleteSoundfiles({ 0, 2 });
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions[0].message, "Are You SURE you want to DELETE the 2 highlighted Soundfiles?");
    EXPECT_EQ(asker.questions[0].defaultCaption, "Delete");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Tone B.wav")));
    // isSymLink looks at the link itself, so this checks that the link is gone whatever became of
    // its target.
    EXPECT_FALSE(QFileInfo(dir.filePath("Linked.wav")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target)) << "a link goes, never its target";
    EXPECT_EQ(Mood::SoundFileList[0], entry("Tone A.wav"));
    EXPECT_EQ(Mood::SoundFileList[1], Mood::kNoSoundfileList);
    EXPECT_EQ(Mood::SoundFileList[2], entry("Tone C.wav"));
    EXPECT_EQ(w.soundfilePage->SoundFileListbox->RowCount(), 2);

    // Cancelled: nothing goes.
    asker.answerWith([](const Question&) { return 2; });
    w.soundfilePage->DeleteSoundfiles({ 0 });
    EXPECT_EQ(asker.questions.back().message, "Are you SURE you want to DELETE\n\"Tone A\" ?");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Tone A.wav")));
}

// The Add dialog's files are taken in as a batch; one that is named as a
// sound but is none adds nothing and is named, with why, in one notice, as
// the folder scan names it when the same file lies in the folder.
// The soundfiles' two dialogs, the "+" for files and the one for a folder,
// share their folder: each opens where the last soundfile choice was made
// (a chosen folder: in it), and a cancelled one moves nothing.
TEST_F(SoundfilePage, BothSoundfileDialogsOpenWhereTheLastSoundfilesCameFrom)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    scan();
    EditMoodsWindow& w = open(0);
    w.ChangePanels(2);
    QTemporaryDir downloads;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(downloads.path()).mkdir("Birds"));
    for (const QString& name : { QStringLiteral("Tone B.wav"), QStringLiteral("Birds/Tone C.wav") })
        ASSERT_TRUE(F::write(downloads.filePath(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410,
            F::sine(440, 44100, 0.5f)));
    // The real dialogs are used here, through a chooser that lives on this function's stack. That
    // is why the chooser is set back to nullptr before the function ends.
    DialogFileChooser dialogs;
    Choose::setChooser(&dialogs);
    // A temporary folder may be reached through a link, in which case the dialog and QTemporaryDir
    // can spell the same folder differently. Resolving both sides makes the comparison about the
    // folder and not its spelling.
    auto canonical = [](const QString& path) { return QFileInfo(path).canonicalFilePath(); };
    // Makes a choice as a user would: the button opens the dialog, the path is typed into Qt's own
    // file name field and Return accepts it. Adding goes on after the dialog has closed, so the
    // loop handles events until it is done; otherwise the next dialog would open too early.
    auto take = [&](ButtonCanvas* button, const QString& path) {
        whileFileDialogShows([button] { button->click(); }, [&](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        while (MoodFileCommands::AddingFiles())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    QStringList openedIn;
    // Notes the folder a dialog opens in, then moves it elsewhere and cancels. If a cancelled
    // dialog changed the shared folder, the next recorded one would be "elsewhere".
    auto look = [&](ButtonCanvas* button) {
        whileFileDialogShows([button] { button->click(); }, [&](QFileDialog& dialog) {
            openedIn.append(canonical(dialog.directory().absolutePath()));
            dialog.setDirectory(elsewhere.path());
            dialog.reject();
        });
    };
    auto& page = *w.soundfilePage;
    // Taking Tone B from downloads makes both dialogs open in downloads, the second of them after
    // a cancel. Taking the folder Birds then makes the "+" dialog open inside Birds. The three
    // looks therefore record downloads, downloads, Birds.
    take(page.AddSoundfilesButtonCanvas, downloads.filePath("Tone B.wav"));
    look(page.AddSoundfileFolderButton);
    look(page.AddSoundfilesButtonCanvas);
    take(page.AddSoundfileFolderButton, downloads.filePath("Birds"));
    look(page.AddSoundfilesButtonCanvas);
    Choose::setChooser(nullptr);

    // Tone A from the scan, Tone B from the "+" and Tone C from inside Birds make three rows.
    EXPECT_EQ(page.SoundFileListbox->RowCount(), 3) << "both choices were taken";
    const QString birds = canonical(downloads.filePath("Birds"));
    EXPECT_EQ(openedIn.join(u'\n').toStdString(),
        QStringList({ canonical(downloads.path()), canonical(downloads.path()), birds }).join(u'\n').toStdString());
}

// Sends the same empty file down both ways in, the Add dialog and the folder scan, and requires
// equal notices. The good file chosen along with it must still be added.
TEST_F(SoundfilePage, AFileTheAddDialogCannotTakeIsNamedAsTheFolderScanNamesIt)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    scan();
    EditMoodsWindow& w = open(0);
    w.ChangePanels(2);
    ASSERT_EQ(w.soundfilePage->SoundFileListbox->RowCount(), 1);

    QTemporaryDir chosen;
    ASSERT_TRUE(F::writeBytes(chosen.filePath("Empty.aiff"), QByteArray()));
    ASSERT_TRUE(F::write(chosen.filePath("Tone B.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410,
        F::sine(440, 44100, 0.5f)));
    // Answers any request with the prepared paths, so no dialog appears and the test decides what
    // was chosen.
    class AddDialogAnswer : public FileChooser {
    public:
        QStringList choose(const FileRequest&) override { return files; }
        QStringList files;
    } dialog;
    dialog.files = { chosen.filePath("Empty.aiff"), chosen.filePath("Tone B.wav") };
    Choose::setChooser(&dialog);
    // Recording has to start before the click, or the notice the add gives would be missed. The
    // scan further down reports through a different hook, so it needs a recorder of its own.
    RecordedNotices told { MoodFileNotices::hook };
    w.soundfilePage->AddSoundfilesButtonCanvas->click();
    while (MoodFileCommands::AddingFiles())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Choose::setChooser(nullptr);

    EXPECT_EQ(w.soundfilePage->SoundFileListbox->RowCount(), 2) << "the sound is added";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Empty.aiff")));
    ASSERT_EQ(told.notices.size(), 1u);
    EXPECT_EQ(told.notices[0].message.toStdString(), "Some soundfiles can't be played");
    EXPECT_EQ(told.notices[0].explanation.toStdString(),
        "\"Empty.aiff\" can't be played: it does not open as a sound.");

    RecordedNotices scanned { EngineNotices::hook };
    // QFile::copy does not overwrite, so this step also depends on the add having left no
    // Empty.aiff in the folder.
    ASSERT_TRUE(QFile::copy(chosen.filePath("Empty.aiff"), dir.filePath("Empty.aiff")));
    scan();
    ASSERT_EQ(scanned.notices.size(), 1u);
    EXPECT_EQ(scanned.notices[0], told.notices[0]);
}

// Two ways of emptying lists with different reach. Removing missing references works on every
// mood, though only mood 0 is shown and the all-moods switch is off; clearing touches just the
// edited mood until that switch is on.
TEST_F(SoundfilePage, ClearingAndRemovingMissingReferences)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    scan();
    // Gone.wav was never written, so its entries are the missing ones. It comes first in one list
    // and last in the other, so removal is checked at both ends of the string.
    Mood::SoundFileList[0] = joined({ entry("Gone.wav"), entry("Tone A.wav") });
    Mood::SoundFileList[1] = joined({ entry("Tone A.wav"), entry("Gone.wav") });
    EditMoodsWindow& w = open(0);
    EXPECT_TRUE(w.soundfilePage->RemoveMissingSFrefs->isEnabled());

    Q_EMIT w.soundfilePage->RemoveMissingSFrefs->Action();
    EXPECT_EQ(Mood::SoundFileList[0], entry("Tone A.wav"));
    EXPECT_EQ(Mood::SoundFileList[1], entry("Tone A.wav"));
    EXPECT_FALSE(w.soundfilePage->RemoveMissingSFrefs->isEnabled());

    w.soundfilePage->NoFileButton_Action();
    EXPECT_EQ(asker.questions.back().message,
        "Are You Sure you want to stop using ALL the checked soundfiles for this Mood?");
    EXPECT_EQ(Mood::SoundFileList[0], Mood::kNoSoundfileList);
    EXPECT_EQ(Mood::SoundFileList[1], entry("Tone A.wav"));
    EXPECT_FALSE(w.soundfilePage->SoundFileListbox->CellCheck(0, 0));

    // With the all-moods switch on, every mood is cleared.
    core.engine().soundfiles.SoundfileChgAll = true;
    w.soundfilePage->NoFileButton_Action();
    EXPECT_EQ(asker.questions.back().message,
        "Are You Sure you want to stop using ALL the checked soundfiles for all Moods?");
    EXPECT_EQ(Mood::SoundFileList[1], Mood::kNoSoundfileList);
}

} // namespace

namespace {

// Each control that writes the edited mood's soundfile list: its undo and
// redo reach the mood the change was made in, after the editor followed the
// highlight to another mood, and leave the shown mood's list alone.
TEST_F(SoundfilePage, EveryListChangeUndoesInTheMoodItChanged)
{
    struct Case {
        // This text must match the menu exactly: the test puts "Undo " and "Redo " in front of it
        // and compares the whole.
        const char* entry; // the Edit menu's text for the change
        std::function<void(EditMoodsWindow&)> change;
    };
    const auto turn = [](auto* control, double target) {
        EditorTest::turnTo(control, target, [control] { return double(control->Value()); });
    };
    const Case cases[] = {
        { "Soundfile Checkbox", [this](EditMoodsWindow& w) { tick(w, 1); } },
        { "Rel Vol Knob", [&](EditMoodsWindow& w) { turn(w.soundfilePage->SoundfileVolKnob, 30); } },
        { "Pan Knob", [&](EditMoodsWindow& w) { turn(w.soundfilePage->SoundfilePanKnob, -40); } },
        { "Min Pause Slider",
            [&](EditMoodsWindow& w) {
                // The slider gives its value through value() and not Value(), so the turn helper
                // above does not fit it and it has a getter of its own.
                auto* s = w.soundfilePage->SoundfileMinPauseSuperSlider;
                EditorTest::turnTo(s, 2, [s] { return s->value(); });
            } },
        { "Mute Button", [](EditMoodsWindow& w) { w.soundfilePage->SoundfileMuteButton->click(); } },
        { "Soundfile Fade Enable Button",
            [](EditMoodsWindow& w) { w.soundfilePage->SoundfileFadeButton->click(); } },
        { "Soundfile KeyPress",
            [](EditMoodsWindow& w) {
                // Return acts on the highlighted row, so Tone B is highlighted first. The first
                // case ticked it and ended with a redo, so here the key unticks it.
                w.soundfilePage->SoundFileListbox->setListIndex(1);
                QTest::keyClick(w.soundfilePage->SoundFileListbox, Qt::Key_Return);
            } },
    };
    ASSERT_TRUE(tone("Tone A.wav"));
    ASSERT_TRUE(tone("Tone B.wav"));
    scan();
    // Mood 1 lists the same two files as mood 0 will, in the other order. An undo that wrote to
    // the shown mood by mistake would find matching entries there, and the comparison with the
    // saved list would catch it.
    Mood::SoundFileList[1] = joined({ entry("Tone B.wav"), entry("Tone A.wav") });
    play(0);
    EditMoodsWindow& w = open(0);
    tick(w, 0);
    // The cases build on each other: each ends with a redo, so its change stays for the next one.
    // The volume of 30 is therefore still in place when the mute comes, which stores it as 131.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        w.InitMoodControls(0);
        w.soundfilePage->SoundFileListbox->setListIndex(0);
        const QString before = Mood::SoundFileList[0];
        c.change(w);
        const QString after = Mood::SoundFileList[0];
        // A change that did nothing would let the undo check below pass without proving anything,
        // so the case stops here.
        ASSERT_NE(before, after);
        EXPECT_EQ(w.uMgr()->undoMenuText().toStdString(), std::string("Undo ") + c.entry);
        // Moves the editor to mood 1 before undoing, so the undo has to remember its mood and
        // cannot rely on the one shown.
        w.InitMoodControls(1);
        const QString shown = Mood::SoundFileList[1];

        ASSERT_TRUE(w.EditUndoAction());
        EXPECT_EQ(Mood::SoundFileList[0], before);
        EXPECT_EQ(Mood::SoundFileList[1], shown);
        EXPECT_EQ(w.uMgr()->redoMenuText().toStdString(), std::string("Redo ") + c.entry);
        ASSERT_TRUE(w.EditRedoAction());
        EXPECT_EQ(Mood::SoundFileList[0], after);
        EXPECT_EQ(Mood::SoundFileList[1], shown);
    }
}

} // namespace

namespace {

// Undo takes back only what its change wrote: references a later delete or
// clear took out stay out, and the other entries keep what was done since.
TEST_F(SoundfilePage, UndoTakesBackOnlyWhatTheChangeWrote)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    ASSERT_TRUE(tone("Tone B.wav"));
    ASSERT_TRUE(tone("Tone C.wav"));
    scan();
    Mood::SoundFileList[0] = joined({ entry("Tone A.wav"), entry("Tone B.wav") });
    EditMoodsWindow& w = open(0);
    tick(w, 2);
    ASSERT_EQ(
        Mood::SoundFileList[0], joined({ entry("Tone A.wav"), entry("Tone B.wav"), entry("Tone C.wav") }));
    // Row 1 is Tone B. The deletion adds no undo step of its own, so the tick of Tone C is still
    // what the menu offers to undo.
    w.soundfilePage->DeleteSoundfiles({ 1 });
    ASSERT_EQ(Mood::SoundFileList[0], joined({ entry("Tone A.wav"), entry("Tone C.wav") }));

    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Soundfile Checkbox");
    ASSERT_TRUE(w.EditUndoAction());
    // The list before the tick was A and B. Putting that whole string back would bring in the
    // deleted B; taking out only C leaves A. The redo then adds C after A again.
    EXPECT_EQ(Mood::SoundFileList[0], entry("Tone A.wav")) << "the deleted file's reference stays out";
    ASSERT_TRUE(w.EditRedoAction());
    EXPECT_EQ(Mood::SoundFileList[0], joined({ entry("Tone A.wav"), entry("Tone C.wav") }));

    // A setting's change, then a clear: undo lists nothing again.
    w.soundfilePage->SoundFileListbox->setListIndex(0);
    EditorTest::turnTo(
        w.soundfilePage->SoundfileVolKnob, 30, [&] { return w.soundfilePage->SoundfileVolKnob->Value(); });
    // Clearing adds no undo step either. The step left on top belongs to the volume of an entry
    // that is no longer listed, and undoing it must not bring the entry back.
    w.soundfilePage->NoFileButton_Action();
    ASSERT_EQ(Mood::SoundFileList[0], Mood::kNoSoundfileList);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Rel Vol Knob");
    ASSERT_TRUE(w.EditUndoAction());
    EXPECT_EQ(Mood::SoundFileList[0], Mood::kNoSoundfileList);
}

// A change writes only the setting the user changed: the time sliders hold
// rounded values, which never reach the entry's other settings.
TEST_F(SoundfilePage, AChangeWritesOnlyTheSettingChanged)
{
    ASSERT_TRUE(tone("Tone A.wav"));
    scan();
    Settings s = SoundfileEditing::defaults(1);
    // These times are picked to fall where the sliders cannot show them exactly. If turning the
    // volume knob wrote all the controls back, rounded times would replace them and the comparison
    // of the full settings would fail.
    s[0] = 7; // min pause, between two slider steps
    s[1] = 31;
    s[4] = 9; // min play
    s[5] = 33;
    s[7] = 1; // play, fade, pause on
    Mood::SoundFileList[0] = entry("Tone A.wav", s);
    EditMoodsWindow& w = open(0);
    ASSERT_EQ(w.soundfilePage->SoundListIndex, 0);
    EditorTest::turnTo(
        w.soundfilePage->SoundfileVolKnob, 30, [&] { return w.soundfilePage->SoundfileVolKnob->Value(); });
    Settings expected = s;
    expected[2] = 30;
    EXPECT_EQ(SoundfileEditing::decode(Mood::SoundFileList[0]), expected);
}

// With the all-moods switch on, the sound motion's change is written into
// every mood; its undo gives each mood its own value back.
TEST_F(SoundfilePage, MotionChangedForAllMoodsUndoesInEachMood)
{
    const int moods = std::min(Mood::NumMoods, 4);
    // The moods start with 0, 1, 2, 0, so a single old value put back into all of them would be
    // noticed. Mood 2 already holds the target value of 2 and must keep it through both undo and
    // redo.
    for (int m = 0; m < moods; ++m)
        Mood::Set(m, SoundfileMotionType) = m % 3;
    EditMoodsWindow& w = open(0);
    core.engine().soundfiles.SoundfileChgAll = true;
    // SetUp leaves the sound motion off, so its button is clicked before the mode slider is used.
    // The undo below takes back the slider's step only.
    w.soundfilePage->SoundfileSweepButton->click();
    auto* type = w.soundfilePage->SoundfileSweepModeSuperSlider;
    EditorTest::turnTo(type, 2, [type] { return type->value(); });
    for (int m = 0; m < moods; ++m)
        ASSERT_EQ(Mood::Set(m, SoundfileMotionType), 2);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Soundfile Motion Type Slider");
    ASSERT_TRUE(w.EditUndoAction());
    for (int m = 0; m < moods; ++m)
        EXPECT_EQ(Mood::Set(m, SoundfileMotionType), m % 3) << "mood " << m;
    ASSERT_TRUE(w.EditRedoAction());
    for (int m = 0; m < moods; ++m)
        EXPECT_EQ(Mood::Set(m, SoundfileMotionType), 2) << "mood " << m;
}


// A soundfile added by "+" refills the list: the row it highlights is the
// edited mood's own (the one last highlighted for it), scrolled to the
// middle of the rows shown, however far down the list the user was, and
// the window drawn while the list is empty does not move it; the wheel
// and the keys then scroll from there.
TEST_F(SoundfilePage, AnAddedSoundfileLeavesTheHighlightedRowInTheMiddle)
{
    struct Case {
        const char* what;
        // A notch scrolls three rows, as the check near the end of the test shows. Twelve notches
        // ask for 36 rows, more than there are files, so that case stops at the end of the list.
        int notches; // wheel notches down the list before the highlight
        int shownRow; // which of the rows shown the user clicks
        const char* added;
    };
    const Case cases[] = {
        { "far down, the new file after it", 4, 3, "Tone 99.wav" },
        { "at the end, the new file after it", 12, 5, "Tone 99.wav" },
        { "far down, the new file first", 4, 3, "Aaa.wav" },
    };
    // Whether the list's row is wholly among the rows it shows.
    const auto rowInView = [](const ListboxPlus& list, int row) {
        const QRect cell = list.visualRect(list.listModel()->index(row, 1));
        return cell.height() > 0 && list.viewport()->rect().contains(cell);
    };
    for (int k = 0; k < 30; ++k)
        ASSERT_TRUE(tone(QStringLiteral("Tone %1.wav").arg(k, 2, 10, QLatin1Char('0')), 1,
            SF_FORMAT_WAV | SF_FORMAT_PCM_16, 200));
    QTemporaryDir chosen;
    class AddDialogAnswer : public FileChooser {
    public:
        QStringList choose(const FileRequest&) override { return files; }
        QStringList files;
    } dialog;
    Choose::setChooser(&dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes only the file this case is about to add. Tone 99.wav from the second case is
        // still there in the third, which starts with 31 files instead of 30; the count is
        // therefore read from the list below.
        QFile::remove(dir.filePath(QString::fromLatin1(c.added)));
        scan();
        EditMoodsWindow& w = open(0);
        w.ChangePanels(2);
        // Row rectangles, scroll positions and mouse clicks depend on a window that is really laid
        // out, so the test waits until it is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        UndoableListboxPlus* list = w.soundfilePage->SoundFileListbox;
        const int count = list->RowCount();
        for (int n = 0; n < c.notches; ++n)
            EditorTest::notch(list->viewport(), 1);
        const int row = list->ScrollPosition() + c.shownRow;
        ASSERT_GT(list->ScrollPosition(), 0);
        const QRect name = list->visualRect(list->listModel()->index(row, 1));
        // The click lands a few pixels into the name column and not on the tick box in column 0,
        // so it highlights the row without changing the mood's list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(name.left() + 6, name.center().y()));
        ASSERT_EQ(list->ListIndex(), row);
        list->clickTimer()->StopTiming();

        // The window drawn at once whenever the list's highlight changes,
        // as a paint that comes in while the list is refilled does.
        const QMetaObject::Connection painting
            = QObject::connect(list, &Listbox::selectionChange, &w, [&w] { w.repaint(); });
        ASSERT_TRUE(F::write(chosen.filePath(QString::fromLatin1(c.added)), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100,
            1, 441, F::sine(440, 44100, 0.5f)));
        dialog.files = { chosen.filePath(QString::fromLatin1(c.added)) };
        QTest::mouseClick(w.soundfilePage->AddSoundfilesButtonCanvas, Qt::LeftButton);
        while (MoodFileCommands::AddingFiles())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Lets events still waiting after the add be handled before the list's position is read.
        QApplication::processEvents();
        QObject::disconnect(painting);

        ASSERT_EQ(list->RowCount(), count + 1);
        EXPECT_TRUE(list->Heading(1).startsWith(QStringLiteral("%1 Soundfiles").arg(count + 1)));
        // The row number is kept, not the file: with Aaa.wav sorted in first, the older names move
        // down one row, yet the highlight is expected at the same number.
        EXPECT_EQ(list->ListIndex(), row) << "the mood's own row";
        const int n = list->numRowsVisible();
        const int maxTop = list->verticalScrollBar()->maximum();
        // If 10 rows are shown, row 15 puts row 10 at the top. Row 3 would give -2, which becomes
        // 0, and near the end the scroll bar's maximum is the limit.
        EXPECT_EQ(list->ScrollPosition(), std::clamp(row - n / 2, 0, maxTop));
        EXPECT_TRUE(rowInView(*list, row)) << "top row " << list->ScrollPosition();

        // The user's own scroll and keys go on from the place shown.
        const int top = list->ScrollPosition();
        // One notch up must move three rows from the top just checked. If the refill had only
        // drawn the list there without moving its scroll position, the wheel would start from
        // somewhere else.
        EditorTest::notch(list->viewport(), -1);
        QApplication::processEvents();
        EXPECT_EQ(list->ScrollPosition(), std::max(0, top - 3));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(list->ListIndex(), row + 1);
        EXPECT_TRUE(rowInView(*list, row + 1)) << "top row " << list->ScrollPosition();
        // Closes this case's editor before the next one opens its own. w and list refer to it and
        // are not used after this.
        window.reset();
    }
    Choose::setChooser(nullptr);
}

} // namespace
