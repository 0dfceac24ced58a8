/*
 * Drives a RecordingControl through whole recordings on the engine's own time, then checks the
 * engine's recording flags, what the window was told and the files left on disk. ControlRig wires
 * the parts: commands go straight to the control, its notices come back through FakeView to the
 * scripted asker, and a playback pause reaches it through Host. stateNow reduces the flags to one
 * of four states and checks on the way that they agree. Finished MIDI files are parsed again by
 * MidiFile and compared event by event. The host and the free-space query are global, so they must
 * be cleared before the objects they refer to go away.
 */
#include "recording_rig.h"

#include "../file_faults.h"
#include "../scripted_asker.h"
#include "engine/engine_host.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/play_control.h"
#include "engine/sound_switches.h"
#include "model/mood.h"
#include "recording/recording_control.h"
#include "services/asker.h"
#include "services/file_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

using namespace RecordingTest;

// The recording window as the tests script it.
class FakeView final : public RecordingView {
public:
    // Keeps each dialog for the test to inspect and answers at once with choice. The answer stays
    // in place for later calls until a test changes it; an empty one stands for Cancel.
    std::optional<QString> chooseSaveFile(const SaveDialog& d) override
    {
        dialogs.push_back(d);
        return choice;
    }
    void beep() override { ++beeps; }
    // As the recording window shows a notice.
    void tell(const RecordingNotice& n) override
    {
        // Going through Ask brings the notice to the rig's asker, so the tests read its message,
        // explanation and caption from asker.questions.
        Ask::Sheet(n.message, n.explanation, n.button, Ask::kCautionOk, this);
    }
    void showTarget(const QString& name) override { target = name; }
    void showMessage(const QString& m) override { message = m; }
    void setMethodEnabled(bool midi, bool digital) override
    {
        midiEnabled = midi;
        digitalEnabled = digital;
    }
    void setFormatEnabled(bool enabled) override { formatEnabled = enabled; }
    void recordingChanged() override { }

    std::optional<QString> choice;
    std::vector<SaveDialog> dialogs;
    int beeps = 0;
    QString target;
    QString message;
    // These three start out true, so a false in a test can only come from a call by the control.
    bool midiEnabled = true;
    bool digitalEnabled = true;
    bool formatEnabled = true;
};

// Pausing playback reaches the recording as the core passes it on.
class Host final : public EngineHost {
public:
    void recordingFollowsPlay() override
    {
        // The pointer is null until the constructor body of ControlRig sets it; without a control
        // the call does nothing.
        if (control)
            control->ToggleRecord();
    }
    RecordingControl* control = nullptr;
};

// A Rig with a recording control on top. Both clocks read the engine's timers, so the seconds a
// test counts are those it renders, not those it takes to run.
struct ControlRig : Rig {
    ControlRig()
    {
        control.setView(&view);
        // The control is given microseconds and the player seconds: with the timers at 2.0 the
        // control reads 2,000,000 and the player 2.0.
        control.setClock([this] { return engine.timers.now() * 1e6; });
        engine.player().setClock([this] { return engine.timers.now(); });
        host.control = &control;
        MoodSound::setHost(&host);
    }
    // MoodSound keeps a plain pointer to this rig's host. It is cleared here, before the members
    // are destroyed, so that nothing calls into a dead Host between one rig and the next.
    ~ControlRig() { MoodSound::setHost(nullptr); }
    // Sets the view's answer to a path in the rig's folder and only then runs the command, because
    // the view replies as soon as it is asked.
    void choose(const QString& name)
    {
        view.choice = path(name);
        control.chooseFileCommand();
    }
    void setPlaying(bool playing)
    {
        // PauseResumePlay takes no argument, so the flag has to hold the new state before the
        // call.
        engine.mood().play.PlayIt = playing;
        engine.mood().PauseResumePlay();
    }

    ScriptedAsker asker;
    FakeView view;
    Host host;
    // Declared last: members are destroyed in reverse order, so the control goes before the view
    // and the host that are tied to it.
    RecordingControl control { engine.mood(), engine.player(), recorder };
};

// The four states a recording can be in, as derived from the engine's flags. A finished recording
// falls back to NoTarget, so a new file has to be chosen before the next one.
enum class State { NoTarget, Ready, Recording, Paused };

// Derives the state and checks the flags against each other: recording needs a target, one method
// switched on and no pause, and a pause needs a target. A contradiction fails the calling test,
// but a state is still returned.
State stateNow(const MoodEngine& engine)
{
    const bool target = !engine.recording.RecordFolder.filePath().isEmpty();
    const bool method = engine.recording.MIDIrecOn || engine.recording.AudioRecOn;
    if (engine.recording.RecOn) {
        EXPECT_TRUE(target && method && !engine.recording.RecordPaused);
        return State::Recording;
    }
    // Outside a running recording both methods must be off, and that includes a paused one, which
    // is told from Ready by RecordPaused alone.
    EXPECT_FALSE(method);
    if (engine.recording.RecordPaused) {
        EXPECT_TRUE(target);
        return State::Paused;
    }
    return target ? State::Ready : State::NoTarget;
}

TEST(RecordingControlTest, TheStateTableHoldsForBothMethods)
{
    // Method 0 records MIDI and 1 audio, as the expected file endings show. Each turn builds a new
    // rig, so beeps and questions count from zero.
    for (int method : { 0, 1 }) {
        SCOPED_TRACE(method);
        ControlRig rig;
        rig.engine.mood().recording.theRecordMethod = method;
        SoundSwitches::GlimWaverPausesRecording = true;
        EXPECT_EQ(stateNow(rig.engine.mood()), State::NoTarget);
        rig.control.recordCommand();
        EXPECT_EQ(rig.view.beeps, 1) << "no target: the record command beeps";

        // The method decides the ending, not the name typed: Night.aiff becomes Night.mid with
        // method 0 and Night.wav with method 1.
        rig.choose(QStringLiteral("Night.aiff"));
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Ready);
        const QString shown = rig.path(method == 0 ? QStringLiteral("Night.mid") : QStringLiteral("Night.wav"));
        EXPECT_EQ(rig.view.target, shown);
        EXPECT_EQ(rig.view.message, QStringLiteral("Record File: '") + shown + u'\'');

        rig.control.recordCommand();
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Recording);
        // Neither method can be switched while a recording runs. The format choice is locked for
        // audio only and stays open during a MIDI recording.
        EXPECT_FALSE(rig.view.midiEnabled || rig.view.digitalEnabled);
        EXPECT_EQ(rig.view.formatEnabled, method == 0);
        rig.renderTo(1.0);
        rig.control.RecordTime(); // the window's tick; the count moves only here
        rig.control.recordCommand();
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Paused);
        rig.renderTo(2.0);
        rig.control.recordCommand();
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Recording);
        rig.renderTo(3.0);
        // Recorded from 0 to 1 and from 2 to 3, which makes 2 seconds although the clock stands at
        // 3.
        EXPECT_EQ(rig.control.RecordTime(), 2u) << "paused time is not counted";

        // Pausing playback pauses the recording, and resuming resumes it.
        rig.setPlaying(false);
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Paused);
        rig.setPlaying(true);
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Recording);
        // A recording paused by hand resumes with playback.
        rig.control.recordCommand();
        rig.setPlaying(false);
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Paused) << "pausing playback leaves it paused";
        rig.setPlaying(true);
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Recording);
        // The pauses above all happened at 3.0 with nothing rendered between them, so they cost no
        // time, and the second up to 4.0 brings the count from 2 to 3.
        rig.renderTo(4.0);
        rig.control.RecordTime();

        rig.control.stopCommand();
        EXPECT_EQ(stateNow(rig.engine.mood()), State::NoTarget);
        EXPECT_EQ(rig.view.message, QStringLiteral("File Recorded: '") + shown + u'\'');
        EXPECT_TRUE(rig.view.midiEnabled && rig.view.digitalEnabled && rig.view.formatEnabled);
        EXPECT_TRUE(QFileInfo(shown).size() > 0);
        EXPECT_EQ(rig.control.RecordTime(), 3u) << "a stopped count stays";
        rig.control.stopCommand();
        // The first beep was the record command without a target, so a total of 2 also shows that
        // no command in between beeped.
        EXPECT_EQ(rig.view.beeps, 2) << "nothing to stop";
        EXPECT_TRUE(rig.asker.questions.empty());
        // The last section of the path is the bare file name, such as Night.mid, the one file
        // expected to remain.
        EXPECT_TRUE(rig.leftovers({ shown.section(u'/', -1) }).isEmpty());
    }
}

TEST(RecordingControlTest, StartingWhilePlaybackIsPausedGivesAPausedRecording)
{
    ControlRig rig;
    // The setting is static and outlives a rig, so a test that depends on it sets it for itself.
    SoundSwitches::GlimWaverPausesRecording = true;
    rig.choose(QStringLiteral("Night.mid"));
    rig.setPlaying(false);
    rig.control.recordCommand();
    EXPECT_EQ(stateNow(rig.engine.mood()), State::Paused);
    rig.renderTo(2.0);
    // Two seconds were rendered, but the recording began paused, so none of them counts.
    EXPECT_EQ(rig.control.RecordTime(), 0u);
    rig.setPlaying(true);
    EXPECT_EQ(stateNow(rig.engine.mood()), State::Recording);

    // With the setting off, playback and recording pause apart.
    SoundSwitches::GlimWaverPausesRecording = false;
    // With the setting off, the same pause that changed the state in the earlier test must leave
    // the recording running.
    rig.setPlaying(false);
    EXPECT_EQ(stateNow(rig.engine.mood()), State::Recording);
    rig.control.stopCommand();
}

TEST(RecordingControlTest, ChoosingATargetFollowsTheDialog)
{
    ControlRig rig;
    rig.engine.mood().recording.theRecordMethod = 1;
    chooseFormat(7, 0, 1, 5);
    // The remembered name ends in .mid while the method is audio. The dialog must suggest the same
    // base name with the ending of the chosen format, here .flac.
    rig.engine.mood().recording.RecordFileName = QStringLiteral("GlimWaver Audio.mid");
    rig.engine.mood().recording.RecordDirectory = QFileInfo(rig.dir.path());
    rig.view.choice.reset(); // cancelled
    rig.control.chooseFileCommand();
    ASSERT_EQ(rig.view.dialogs.size(), 1u);
    // A reference into the vector: the next dialog is appended to it and may move the elements, so
    // d must not be used after the next choose command.
    const RecordingView::SaveDialog& d = rig.view.dialogs[0];
    EXPECT_EQ(d.prompt, "Enter Filename for Recording");
    EXPECT_EQ(d.title, "Save Audio File");
    EXPECT_EQ(d.suggestedName, "GlimWaver Audio.flac");
    EXPECT_EQ(d.filter, "audio/all");
    EXPECT_EQ(stateNow(rig.engine.mood()), State::NoTarget);

    // A write-protected folder: the sheet, the old target stays, and the
    // next dialog opens there.
    rig.choose(QStringLiteral("Dawn.flac"));
    const QString locked = rig.path(QStringLiteral("locked"));
    // A plain file stands where the folder should be. Nothing can be created below it whatever the
    // user's rights, while a folder with its write permission removed would not stop root.
    QFile notAFolder(locked);
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    rig.view.choice = locked + QStringLiteral("/Dusk.flac");
    rig.control.chooseFileCommand();
    ASSERT_EQ(rig.asker.questions.size(), 1u);
    EXPECT_EQ(rig.asker.questions[0].message, "Can't save to this folder (it's write protected):");
    EXPECT_EQ(rig.asker.questions[0].explanation, u'\'' + locked + u'\'');
    EXPECT_EQ(rig.asker.questions[0].defaultCaption, "Oops!");
    EXPECT_EQ(rig.asker.questions[0].style, 48);
    EXPECT_EQ(rig.view.beeps, 1);
    // RecordFolder holds the full path of the accepted target, while RecordDirectory and
    // RecordFileName hold what the next dialog starts from. After a refusal they differ: the
    // target is still Dawn.flac, the dialog's values are locked and Dusk.flac.
    EXPECT_EQ(
        rig.engine.mood().recording.RecordFolder.absoluteFilePath(), rig.path(QStringLiteral("Dawn.flac")));
    EXPECT_EQ(rig.engine.mood().recording.RecordDirectory.absoluteFilePath(), locked);
    EXPECT_EQ(rig.engine.mood().recording.RecordFileName, "Dusk.flac");

    // During a recording the choose command only beeps.
    rig.control.recordCommand();
    // Taken after the recording has started, so the difference below belongs to the choose command
    // alone.
    const int beeps = rig.view.beeps;
    rig.control.chooseFileCommand();
    EXPECT_EQ(rig.view.beeps, beeps + 1);
    // The cancelled dialog, Dawn and Dusk make three; the command given during the recording
    // opened none.
    EXPECT_EQ(rig.view.dialogs.size(), 3u);
    rig.control.stopCommand();
}

TEST(RecordingControlTest, ATargetThatCannotBeCreatedGivesTheSheetAndStaysReady)
{
    for (int method : { 0, 1 }) {
        ControlRig rig;
        rig.engine.mood().recording.theRecordMethod = method;
        rig.choose(QStringLiteral("Night"));
        // The folder becomes a folder of the target's name before the start.
        ASSERT_TRUE(QDir(rig.dir.path()).mkdir(method == 0 ? QStringLiteral("Night.mid") : QStringLiteral("Night.wav")));
        // The name is now taken by a folder, which cannot be opened for writing, so the start
        // fails although the target was accepted earlier. The state stays Ready, so the user can
        // try again without choosing anew.
        rig.control.recordCommand();
        EXPECT_EQ(stateNow(rig.engine.mood()), State::Ready);
        ASSERT_EQ(rig.asker.questions.size(), 1u);
        EXPECT_EQ(rig.asker.questions[0].message, "Can't open file");
        // The sheet names the file as it was typed, without the ending that the method added to
        // the path.
        EXPECT_EQ(rig.asker.questions[0].explanation, "Night");
        EXPECT_EQ(rig.asker.questions[0].defaultCaption, "grumble");
        EXPECT_EQ(rig.view.beeps, 1);
    }
}

TEST(RecordingControlTest, AWriteErrorAtTheStopIsNoFileRecorded)
{
    for (int method : { 0, 1 }) {
        SCOPED_TRACE(method);
        ControlRig rig;
        rig.engine.mood().recording.theRecordMethod = method;
        rig.choose(QStringLiteral("Night"));
        const QString target = rig.path(method == 0 ? QStringLiteral("Night.mid") : QStringLiteral("Night.wav"));
        rig.control.recordCommand();
        {
            // The limit has to be reached with either method. A MIDI file needs 22 bytes for its
            // 14-byte header and the first track's 8-byte heading alone, more than 20; three
            // seconds of audio at 44,100 frames a second are 132,300 frames, more than 100,000
            // bytes even at one byte a frame. The limit ends with this block, after the stop and
            // before the checks.
            const FileSizeLimit limit(method == 0 ? 20 : 100000);
            rig.renderTo(3.0);
            rig.control.stopCommand();
        }
        EXPECT_TRUE(rig.view.message.startsWith(QStringLiteral("Recording Failed: '"))) << rig.view.message.toStdString();
        ASSERT_EQ(rig.asker.questions.size(), 1u);
        EXPECT_TRUE(rig.asker.questions[0].message.startsWith(QStringLiteral("The recording could not be written")));
        // A failed recording leaves no partial file under the target's name, and the target is
        // given up just as after a successful stop.
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(stateNow(rig.engine.mood()), State::NoTarget);
    }
}

TEST(RecordingControlTest, LowDiskSpaceStopsThroughTheStopCommandThenSaysWhy)
{
    ControlRig rig;
    rig.engine.mood().recording.theRecordMethod = 1;
    rig.choose(QStringLiteral("Night.wav"));
    rig.control.recordCommand();
    rig.renderTo(1.0);
    // Any figure under the limit will do. The query is replaced only after a second has been
    // recorded, so there is something to keep when the poll in Idle stops the recording.
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(5); });
    rig.recorder.Idle();
    // Put back before the checks, since a failing ASSERT returns from the test at once and would
    // leave the replaced query in place for later tests.
    GlobalMethods::setFreeSpaceQuery({});
    EXPECT_EQ(stateNow(rig.engine.mood()), State::NoTarget);
    // Running low is not a failure: the file is finished and reported like any other, and the
    // sheet only adds the reason.
    EXPECT_EQ(rig.view.message, QStringLiteral("File Recorded: '") + rig.path(QStringLiteral("Night.wav")) + u'\'');
    ASSERT_EQ(rig.asker.questions.size(), 1u);
    EXPECT_TRUE(rig.asker.questions[0].message.startsWith(
        QStringLiteral("Recording was stopped due to low disk space on\nvolume \"")));
    EXPECT_EQ(rig.asker.questions[0].explanation, "(less than 100 MB left)");
    EXPECT_EQ(rig.asker.questions[0].defaultCaption, "grumble");
    // One second at 44,100 frames, with some slack for where the last rendered block ends.
    EXPECT_TRUE(ReadBack(rig.path(QStringLiteral("Night.wav"))).frames > 40000);
}

// Free space that cannot be read (statvfs failing) says nothing about the
// disk: the recording goes on and every poll asks again; the first known
// figure below the limit stops it, through the stop command.
TEST(RecordingControlTest, UnreadableFreeSpaceLetsTheRecordingGoOn)
{
    ControlRig rig;
    rig.engine.mood().recording.theRecordMethod = 1;
    rig.choose(QStringLiteral("Night.wav"));
    const QString target = rig.path(QStringLiteral("Night.wav"));
    rig.control.recordCommand();
    // Left empty, this is the answer for free space that cannot be read; it is a different thing
    // from zero, which would be a known figure.
    std::optional<std::uint64_t> free;
    int asked = 0;
    // The query refers to free and asked by reference, so a later change of free reaches it, and
    // it must be taken out before this test returns.
    GlobalMethods::setFreeSpaceQuery([&](const QString&) {
        ++asked;
        return free;
    });
    for (int second = 1; second <= 3; ++second) {
        rig.renderTo(second);
        rig.recorder.Idle();
    }
    // What holds during the unknown phase is copied here and checked at the end. The query is then
    // already back in place, so no failing check can leave it pointing at dead locals.
    const State afterUnknown = stateNow(rig.engine.mood());
    const int askedWhileUnknown = asked;
    const QString messageWhileUnknown = rig.view.message;
    const std::size_t questionsWhileUnknown = rig.asker.questions.size();
    free = 5;
    rig.renderTo(4.0);
    rig.recorder.Idle();
    GlobalMethods::setFreeSpaceQuery({});

    EXPECT_EQ(afterUnknown, State::Recording);
    EXPECT_EQ(askedWhileUnknown, 3) << "asked again at every poll";
    EXPECT_EQ(messageWhileUnknown, QStringLiteral("Record File: '") + target + u'\'');
    EXPECT_EQ(questionsWhileUnknown, 0u);
    EXPECT_EQ(stateNow(rig.engine.mood()), State::NoTarget);
    EXPECT_EQ(rig.view.message, QStringLiteral("File Recorded: '") + target + u'\'');
    ASSERT_EQ(rig.asker.questions.size(), 1u);
    EXPECT_TRUE(rig.asker.questions[0].message.startsWith(
        QStringLiteral("Recording was stopped due to low disk space on\nvolume \"")));
    // 132,300 frames are the three seconds polled without a figure; the fourth second, rendered
    // before the last poll, lifts the count above that.
    EXPECT_GT(ReadBack(target).frames, 3 * 44100) << "the seconds polled with no figure were kept";
}

// The events of a Standard MIDI File, read without the program's writer.
struct MidiFile {
    // Reads the 14-byte header and then track after track, adding up the deltas so that each event
    // carries its time from the start of the track. It expects a status byte on each event, so a
    // file that leaves out repeated ones (running status) would be misread.
    explicit MidiFile(const QByteArray& bytes)
    {
        auto u32 = [&](qsizetype at) {
            // Big-endian, as the format has it. The casts through quint8 keep a byte of 0x80 or
            // more from being sign-extended and spilling into the higher bits.
            return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
                | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
        };
        header = bytes.left(14);
        qsizetype at = 14;
        // Stops at the first chunk that is not a track or has no full heading; complete then turns
        // false, because at has not reached the end of the bytes.
        while (at + 8 <= bytes.size() && bytes.mid(at, 4) == "MTrk") {
            const qsizetype end = at + 8 + qsizetype(u32(at + 4));
            std::vector<Event> track;
            qsizetype p = at + 8;
            long long time = 0;
            while (p < end) {
                quint32 delta = 0;
                quint8 b;
                do {
                    b = quint8(bytes[p++]);
                    // Seven bits come from each byte, the high bit meaning that another follows:
                    // 0x81 0x48 gives 1, then 1 * 128 + 72 = 200 ticks.
                    delta = (delta << 7) | (b & 0x7F);
                } while (b & 0x80);
                time += delta;
                Event e { time, quint8(bytes[p]), {} };
                const int kind = e.status & 0xF0;
                if (e.status == 0xFF) {
                    // Meta events are read with a length of one byte, so up to 127. The data keeps
                    // the type at index 0 and the length at index 1, which is why the tests look
                    // for the text from index 2.
                    const int length = quint8(bytes[p + 2]);
                    e.data = bytes.mid(p + 1, 2 + length);
                    p += 3 + length;
                } else {
                    // A program change carries one data byte; notes and controllers carry two.
                    const int n = kind == 0xC0 ? 1 : 2;
                    e.data = bytes.mid(p + 1, n);
                    p += 1 + n;
                }
                track.push_back(e);
            }
            // The events must end exactly where the track's stated length does.
            complete = complete && p == end;
            tracks.push_back(track);
            at = end;
        }
        // An empty or unreadable file also ends up incomplete, since at starts at 14 and the size
        // is 0.
        complete = complete && at == bytes.size();
    }
    // The file at path; no tracks when it cannot be read.
    static MidiFile read(const QString& path)
    {
        QFile file(path);
        return MidiFile(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    struct Event {
        long long tick;
        quint8 status;
        QByteArray data;
    };
    QByteArray header;
    std::vector<std::vector<Event>> tracks;
    bool complete = true;
};

TEST(RecordingControlTest, AMidiRecordingIsAStandardMidiFileWithoutTheGapOfAPause)
{
    ControlRig rig;
    rig.choose(QStringLiteral("Night.mid"));
    rig.renderTo(1.0);
    rig.control.recordCommand();
    rig.renderTo(6.0);
    rig.control.recordCommand(); // paused for four seconds
    rig.renderTo(10.0);
    rig.control.recordCommand();
    rig.renderTo(15.0);
    rig.control.stopCommand();

    const MidiFile midi = MidiFile::read(rig.path(QStringLiteral("Night.mid")));
    EXPECT_EQ(midi.header, QByteArray::fromHex("4d546864000000060001000301f4"));
    ASSERT_EQ(midi.tracks.size(), 3u);
    EXPECT_TRUE(midi.complete);
    int notesOn = 0;
    int notesOff = 0;
    long long last = 0;
    for (const auto& track : midi.tracks) {
        ASSERT_GE(track.size(), 2u);
        EXPECT_EQ(track.front().data.left(1), QByteArray("\x02", 1)) << "the credit line first";
        // The sizes are given explicitly because the second byte is zero, where a plain C string
        // would end.
        EXPECT_EQ(track.back().data, QByteArray("\x2F\x00", 2)) << "the end of the track last";
        for (const auto& e : track) {
            notesOn += (e.status & 0xF0) == 0x90;
            // Only 0x80 counts as an end. A note-on with velocity 0 is also a note-off by the
            // standard, but would be counted as a start here, so the two sums agree only if the
            // ends are written as real note-offs.
            notesOff += (e.status & 0xF0) == 0x80;
            last = std::max(last, e.tick);
        }
    }
    EXPECT_GT(notesOn, 5) << "the mood's notes";
    EXPECT_EQ(notesOn, notesOff) << "every note ends";
    // Ten seconds recorded, one tick a millisecond, the pause left out.
    EXPECT_LE(last, 10000);
    // Recorded from 1 to 6 and from 10 to 15, so 10,000 ticks at most; with the pause left in it
    // would be about 14,000. The last event may come somewhat before the stop.
    EXPECT_GE(last, 9000);
}

// A pause and a resume come when the user clicks, between the music's
// events, and on a busy machine each step of the program takes its time:
// the capture's clock as the program reads it (the engine's timers), and
// every reading 9 ms after the one before. Either way each track goes on
// after the pause right where it stopped: in the file the resume's setup
// follows the track's last event before the pause with a delta of 0, and the
// start's setup and the resume's each stand at one moment.
TEST(RecordingControlTest, AMidiPauseAndResumeLeaveNoGapHoweverLateTheyAreHandled)
{
    for (const double lag : { 0.0, 0.009 }) {
        SCOPED_TRACE(lag);
        ControlRig rig;
        double late = 0;
        if (lag > 0)
            rig.engine.player().setClock([&] {
                // The delay adds up with each reading and never shrinks: the third reading is 27
                // ms ahead of the timers. Setup events stamped one by one would therefore drift
                // apart.
                late += lag;
                return rig.engine.timers.now() + late;
            });
        const QTNotePlayer& player = rig.engine.player();
        rig.choose(QStringLiteral("Night.mid"));
        rig.renderTo(1.0);
        rig.control.recordCommand();
        rig.renderTo(3.0);
        // Paused while a recorded note sounds, so the pause leaves note-offs,
        // and a moment after the music's last event, as a click comes.
        auto sounding = [&] {
            // Counts the notes still open in the capture: a note-on with a velocity adds one, and
            // a note-off or a note-on with velocity 0 takes one away.
            int n = 0;
            for (const MidiCapture::ChannelEvent& e : player.MIDIcapture().events())
                if (e.status == MidiCapture::NoteOn || e.status == MidiCapture::NoteOff)
                    n += e.status == MidiCapture::NoteOn && e.data2 > 0 ? 1 : -1;
            return n;
        };
        double t = 3.0;
        // Looks for an open note in steps of 50 ms. The step is added once more after the render
        // that found it, so a note seen at 3.10 leaves t at 3.15 and the pause comes at 3.187.
        for (; sounding() == 0 && t < 10.0; t += 0.05)
            rig.renderTo(t);
        rig.renderTo(t + 0.037);
        // The note has to be open still after the extra wait, or the pause would have no note-off
        // to write.
        ASSERT_GT(sounding(), 0);
        rig.control.recordCommand();
        rig.renderTo(12.037);
        rig.control.recordCommand();
        rig.renderTo(14.0);
        rig.control.stopCommand();

        const MidiFile midi = MidiFile::read(rig.path(QStringLiteral("Night.mid")));
        ASSERT_TRUE(midi.complete);
        ASSERT_EQ(midi.tracks.size(), 3u);
        for (size_t part = 0; part < midi.tracks.size(); ++part) {
            SCOPED_TRACE(part);
            const auto& track = midi.tracks[part];
            // The first and the last time the track's own part's setup was
            // written (its name, program, volume and pan): at the start and
            // at the resume.
            const QByteArray name = "Inst #" + QByteArray::number(qsizetype(part + 1)) + ": ";
            std::vector<size_t> names;
            // A track holds several parts, so only the name of its own first part counts. The
            // bound leaves room for the three events after the name, which oneMoment reads.
            for (size_t i = 0; i + 3 < track.size(); ++i)
                if (track[i].status == 0xFF && track[i].data.at(0) == 4
                    && track[i].data.mid(2).startsWith(name))
                    names.push_back(i);
            ASSERT_GE(names.size(), 2u);
            auto oneMoment = [&](size_t i) {
                bool same = true;
                for (size_t j = i + 1; j <= i + 3; ++j)
                    same = same && track[j].tick == track[i].tick;
                // The order is checked too: the program first, then two controllers, all on the
                // part's own channel.
                return same && track[i + 1].status == 0xC0 + part && track[i + 2].status == 0xB0 + part
                    && track[i + 3].status == 0xB0 + part;
            };
            const size_t resume = names.back();
            ASSERT_GT(resume, 0u);
            EXPECT_EQ(track[names.front()].tick, 0) << "the start's setup at the start";
            // Zero although about nine seconds or less of pause lie between the two events; the
            // clock's delay must not show here either.
            EXPECT_EQ(track[resume].tick - track[resume - 1].tick, 0)
                << "the resume's setup waits after the track's last event before the pause";
            EXPECT_TRUE(oneMoment(names.front()) && oneMoment(resume))
                << "name, program, volume and pan at one moment";
        }
    }
}

} // namespace

// A MIDI recording holds, where it starts and where it goes on after each
// pause, every channel's program and controllers as they are at that moment
// and before any note, so that any player plays it with the instruments the
// program played, whatever changed while the recording was paused. A track
// goes on after a pause where its instrument's name is written again.
TEST(RecordingControlTest, AMidiRecordingHoldsEachChannelsStateAtItsStartAndAtEachResume)
{
    ControlRig rig;
    QTNotePlayer& player = rig.engine.player();
    rig.choose(QStringLiteral("Night.mid"));
    rig.renderTo(1.0);
    struct Moment {
        size_t naming; // which writing of the track's first name it is
        std::array<int, QTNotePlayer::kVoices> programs;
    };
    std::vector<Moment> moments;
    // The instruments are copied into the moment, so changing them during the pause does not alter
    // what is expected of the start.
    moments.push_back({ 0, player.theInstruments });
    rig.control.recordCommand();
    rig.renderTo(3.0);
    rig.control.recordCommand(); // paused after two seconds
    // Both changes fall into the pause, when nothing is recorded, so they can reach the file only
    // through the setup written at the resume.
    player.SetInstrumentNumber(1, 41);
    player.SetReverb(2, 50);
    rig.renderTo(5.0);
    moments.push_back({ 1, player.theInstruments });
    rig.control.recordCommand();
    rig.renderTo(7.0);
    rig.control.stopCommand();

    const MidiFile midi = MidiFile::read(rig.path(QStringLiteral("Night.mid")));
    ASSERT_TRUE(midi.complete);
    ASSERT_EQ(midi.tracks.size(), 3u);
    // The tick of the moment on a track: where its first part's name is
    // written for that time.
    auto tickOf = [&](const Moment& moment, size_t t) {
        const auto& track = midi.tracks[t];
        size_t seen = 0;
        for (const auto& e : track)
            if (e.status == 0xFF && e.data.at(0) == 4
                && e.data.mid(2).startsWith("Inst #" + QByteArray::number(qsizetype(t + 1)) + ": ")
                && seen++ == moment.naming)
                return e.tick;
        return -1LL;
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.naming);
        for (int part = 0; part < QTNotePlayer::kVoices; ++part) {
            SCOPED_TRACE(part);
            // Parts are dealt out to the three tracks in turn: parts 0 and 3 are on track 0, part
            // 1 on track 1.
            const auto& track = midi.tracks[size_t(part % 3)];
            const long long tick = tickOf(moment, size_t(part % 3));
            ASSERT_GE(tick, 0);
            if (moment.naming == 0) {
                EXPECT_EQ(tick, 0) << "the start";
            }
            // Where the moment's events begin, and its first note on any channel.
            size_t first = 0;
            while (first < track.size() && track[first].tick < tick)
                ++first;
            size_t firstNote = first;
            while (firstNote < track.size() && (track[firstNote].status & 0xF0) != 0x90)
                ++firstNote;
            // Searches only between the moment's first event and the next note-on, so a setup
            // written after a note does not count. The data is compared by its beginning, which
            // lets volume and pan be checked for presence whatever their values.
            auto at = [&](quint8 status, const QByteArray& data) {
                for (size_t i = first; i < firstNote; ++i)
                    if (track[i].tick == tick && track[i].status == status && track[i].data.startsWith(data))
                        return true;
                return false;
            };
            // The program's instrument numbers start at 1 and those in the file at 0, so
            // instrument 41 is written as 40.
            const int program = moment.programs[size_t(part)];
            const QByteArray name = QStringLiteral("Inst #%1: %2")
                                        .arg(part + 1)
                                        .arg(Mood::InstrumentName.value(program - 1))
                                        .toUtf8();
            EXPECT_TRUE(at(0xFF, QByteArray("\x04", 1) + char(name.size()) + name)) << name.constData();
            EXPECT_TRUE(at(quint8(0xC0 + part), QByteArray(1, char(program - 1)))) << "the program";
            EXPECT_TRUE(at(quint8(0xB0 + part), QByteArray("\x07", 1))) << "the volume";
            EXPECT_TRUE(at(quint8(0xB0 + part), QByteArray("\x0A", 1))) << "the pan";
        }
    }
    EXPECT_EQ(moments[1].programs[1], 41);
    // The reverb set while paused, at the resume, after two seconds at most.
    const long long resumed = tickOf(moments[1], 2);
    // Recording ran from 1.0 to 3.0, so the pause began at tick 2000 at the latest. The resume is
    // placed after the track's last event before it, which may be a little earlier.
    EXPECT_LE(resumed, 2000);
    EXPECT_GE(resumed, 1700);
    bool reverb = false;
    // The reverb of 50 is expected as 0x3F, 63 of the controller's 127, on channel index 2, which
    // lies on track 2. The tick must be that of the resume, not merely a later one.
    for (const auto& e : midi.tracks[2])
        reverb = reverb || (e.tick == resumed && e.status == 0xB2 && e.data == QByteArray("\x5B\x3F", 2));
    EXPECT_TRUE(reverb);
}
