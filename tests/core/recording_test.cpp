#include "../file_faults.h"
#include "../recording/recording_rig.h"

#include "core/engine_events.h"
#include "core/recording.h"
#include "engine/sound_switches.h"
#include "recording/recording_control.h"
#include "scripted_asker.h"

#include <gtest/gtest.h>

namespace {


// The core's recording over a real state machine and recorder on the
// offline render, with the program's play events.
struct RecordingRig : RecordingTest::Rig {
    RecordingRig()
    {
        control.setClock([this] { return engine.timers.now() * 1e6; });
        engine.player().setClock([this] { return engine.timers.now(); });
        recording.attach(&control, &recorder);
        QObject::connect(&recording, &Recording::noticed, [this](const RecordingNotice& n) { notices.push_back(n); });
    }
    void choose(const QString& name)
    {
        recording.chooseFileCommand([this, name](const Recording::SaveDialog&) { return std::optional(path(name)); });
    }

    ScriptedAsker asker;
    EngineEvents events;
    RecordingControl control { engine.mood(), engine.player(), recorder };
    Recording recording { &events };
    std::vector<RecordingNotice> notices;
};

// What one object announced, in order.
struct RecordingAnnouncements {
    explicit RecordingAnnouncements(Recording& r)
    {
        QObject::connect(&r, &Recording::stateChanged, &context, [this](Recording::State s) { states.push_back(s); });
        QObject::connect(&r, &Recording::targetChanged, &context, [this](const QString& t) { targets.push_back(t); });
        QObject::connect(&r, &Recording::elapsedChanged, &context, [this](qint64 s) { elapsed.push_back(s); });
        QObject::connect(&r, &Recording::messageChanged, &context, [this](const QString& m) { messages.push_back(m); });
        QObject::connect(&r, &Recording::refused, &context, [this] { ++refusals; });
    }
    // The connections end with it.
    QObject context;
    std::vector<Recording::State> states;
    std::vector<QString> targets;
    std::vector<qint64> elapsed;
    std::vector<QString> messages;
    int refusals = 0;
};

// Every change is announced once, whoever makes it: the commands, play
// pausing the recording, the count; the values read in a listener are the
// new ones.
TEST(RecordingTest, StartPauseStopAndTheCountAreAnnounced)
{
    using S = Recording::State;
    for (Recording::Kind kind : { Recording::Kind::Midi, Recording::Kind::DigitalAudio }) {
        SCOPED_TRACE(static_cast<int>(kind));
        RecordingRig rig;
        SoundSwitches::GlimWaverPausesRecording = true;
        rig.recording.setKind(kind);
        RecordingAnnouncements said(rig.recording);
        bool runningWhenAnnounced = false;
        QObject::connect(&rig.recording, &Recording::stateChanged, &said.context, [&](Recording::State s) {
            runningWhenAnnounced = s == S::Running && rig.recording.recording();
        });

        rig.choose(QStringLiteral("Night"));
        const QString file = rig.path(kind == Recording::Kind::Midi ? QStringLiteral("Night.mid") : QStringLiteral("Night.wav"));
        EXPECT_EQ(said.targets, std::vector { file });
        EXPECT_EQ(rig.recording.target(), file);
        EXPECT_TRUE(said.states.empty()) << "a chosen target is not a recording";

        rig.recording.recordCommand();
        EXPECT_TRUE(runningWhenAnnounced);
        rig.renderTo(2.0);
        rig.recording.tick();
        EXPECT_EQ(said.elapsed, std::vector<qint64> { 2 });
        rig.recording.tick();
        EXPECT_EQ(said.elapsed.size(), 1u) << "no change, no signal";

        rig.recording.recordCommand(); // paused by hand
        rig.renderTo(3.0);
        rig.events.recordingFollowsPlay(); // play resumed: so does the recording
        rig.renderTo(4.0);
        rig.recording.tick();
        EXPECT_EQ(rig.recording.elapsedSeconds(), 3u) << "paused time is not counted";
        rig.events.recordingFollowsPlay(); // play paused

        rig.recording.stopCommand();
        EXPECT_EQ(said.states, (std::vector { S::Running, S::Paused, S::Running, S::Paused, S::Stopped }));
        EXPECT_EQ(said.targets, (std::vector { file, QString() })) << "a stop forgets the target";
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(rig.notices.empty());
        EXPECT_TRUE(rig.asker.questions.empty()) << "the notices are the window's to show";
    }
}

// A start that fails (the target's folder went away) is a notice with the
// texts the window shows; nothing runs, nothing is written, the target stays
// chosen and no state change is announced.
TEST(RecordingTest, AFailedStartIsANoticeAndLeavesNothingHalfStarted)
{
    for (Recording::Kind kind : { Recording::Kind::Midi, Recording::Kind::DigitalAudio }) {
        SCOPED_TRACE(static_cast<int>(kind));
        RecordingRig rig;
        rig.recording.setKind(kind);
        ASSERT_TRUE(QDir(rig.dir.path()).mkdir(QStringLiteral("gone")));
        rig.choose(QStringLiteral("gone/Night"));
        ASSERT_TRUE(rig.recording.targetChosen());
        ASSERT_TRUE(QDir(rig.path(QStringLiteral("gone"))).removeRecursively());
        RecordingAnnouncements said(rig.recording);

        rig.recording.recordCommand();
        ASSERT_EQ(rig.notices.size(), 1u);
        EXPECT_EQ(rig.notices[0].message, "Can't open file");
        EXPECT_EQ(rig.notices[0].explanation, "Night");
        EXPECT_EQ(rig.notices[0].button, "grumble");
        EXPECT_EQ(said.refusals, 1) << "the window beeps";
        EXPECT_TRUE(said.states.empty());
        EXPECT_EQ(rig.recording.state(), Recording::State::Stopped);
        EXPECT_TRUE(rig.recording.targetChosen());
        EXPECT_FALSE(rig.recorder.isActive());
        EXPECT_FALSE(rig.engine.mood().recording.MIDIrecOn || rig.engine.mood().recording.AudioRecOn);
        EXPECT_EQ(rig.leftovers({}), QStringList());
        EXPECT_TRUE(rig.asker.questions.empty());
    }
}

// The recording timer's length ends the recording on the count that reaches
// it; the message line goes on showing the record file.
TEST(RecordingTest, TheCountEndsARecordingAtTheTimersLength)
{
    RecordingRig rig;
    rig.recording.setTimerEnabled(true);
    rig.recording.setRecordLength(2);
    rig.choose(QStringLiteral("Night.mid"));
    rig.recording.recordCommand();
    RecordingAnnouncements said(rig.recording);
    rig.renderTo(1.0);
    rig.recording.tick();
    EXPECT_TRUE(rig.recording.recording());
    rig.renderTo(2.0);
    rig.recording.tick();
    EXPECT_EQ(rig.recording.state(), Recording::State::Stopped);
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("Night.mid"))));
    EXPECT_TRUE(said.messages.empty()) << said.messages.front().toStdString();
}

// Only the stop command writes how a recording went on the message line and
// writes the preferences file; the recording timer, closing the window and
// the quit leave both as they were (the quit writes the file afterwards
// itself). Whoever ends it, a failure to write the recording is told in a
// notice.
TEST(RecordingTest, OnlyTheStopCommandWritesTheMessageLineAndThePreferences)
{
    struct Case {
        const char* name;
        void (*end)(RecordingRig& rig);
        bool stopCommand;
    };
    const Case cases[] = {
        { "the stop command", [](RecordingRig& rig) { rig.recording.stopCommand(); }, true },
        { "the recording timer",
            [](RecordingRig& rig) {
                rig.recording.setTimerEnabled(true);
                rig.recording.setRecordLength(2);
                rig.recording.tick();
            },
            false },
        { "closing the window or the quit", [](RecordingRig& rig) { rig.recording.finishRecording(); },
            false },
    };
    for (const Case& c : cases) {
        for (bool writeFails : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (writeFails ? ", the write failing" : ""));
            RecordingRig rig;
            rig.choose(QStringLiteral("Night.mid"));
            const QString file = rig.path(QStringLiteral("Night.mid"));
            rig.recording.recordCommand();
            rig.renderTo(2.0);
            RecordingAnnouncements said(rig.recording);
            int prefsWrites = 0;
            QObject::connect(
                &rig.recording, &Recording::settingsToSave, &said.context, [&] { ++prefsWrites; });
            {
                std::optional<FileSizeLimit> limit;
                if (writeFails)
                    limit.emplace(20);
                c.end(rig);
            }
            EXPECT_EQ(rig.recording.state(), Recording::State::Stopped);
            EXPECT_EQ(QFileInfo::exists(file), !writeFails);
            const QString line
                = (writeFails ? QStringLiteral("Recording Failed: '") : QStringLiteral("File Recorded: '"))
                + file + u'\'';
            EXPECT_EQ(said.messages, c.stopCommand ? std::vector { line } : std::vector<QString> {});
            EXPECT_EQ(prefsWrites, c.stopCommand ? 1 : 0);
            ASSERT_EQ(rig.notices.size(), writeFails ? 1u : 0u);
            if (writeFails) {
                EXPECT_TRUE(rig.notices[0].message.startsWith(
                    QStringLiteral("The recording could not be written to")));
            }
        }
    }
}

} // namespace
