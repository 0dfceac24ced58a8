#include "engine/instruments/qt_note_player.h"

#include "engine/audio/audio_engine.h"
#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kTestBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

using Event = MidiCapture::ChannelEvent;

class RecordingHost : public EngineHost {
public:
    void NoteChanged(const NoteEvent& note) override
    {
        if (!note.began && note.colours)
            erased.emplace_back(note.inst, note.slot);
    }
    std::vector<std::pair<int, int>> erased;
};

class QTNotePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        MoodSound::resetModuleState();
        Mood::InitInstNames();
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reports << message; });
        player.setEngine(&engine);
        player.setMoodEngine(&mood);
        player.setClock([this] { return clock; });
        MoodSound::setHost(&host);
    }
    void TearDown() override
    {
        mood.recording.MIDIrecOn = false;
        MoodSound::setHost(nullptr);
        mood.setNotePlayer(nullptr);
        ErrorReporter::resetForTests();
    }

    // What the synthesizer loader does: uninstall, install, load, open 0..3.
    int load(std::array<int, 4> programs = { 1, 1, 1, 1 })
    {
        if (player.isInstalled())
            player.UnInstallQTNotePlayer();
        player.InstallQTNotePlayer();
        if (engine.loadBank(kTestBank) <= 0)
            return -1;
        int sum = 0;
        for (int i = 0; i < 4; ++i) {
            sum += player.NewNoteChannel(i, QStringLiteral("TimGM6mb"), programs[size_t(i)]);
            player.theInstruments[size_t(i)] = programs[size_t(i)];
        }
        return sum;
    }

    // A moment after the capture's channel setup, so what a test sends next
    // follows it rather than replacing it.
    void startCapture()
    {
        player.MIDIbeginCapture();
        setupEvents = player.MIDIcapture().events().size();
        mood.recording.MIDIrecOn = true;
        clock += 0.01;
    }
    // Events captured since the capture's channel setup.
    std::vector<Event> fed() const
    {
        const auto& all = player.MIDIcapture().events();
        return std::vector<Event>(all.begin() + std::ptrdiff_t(setupEvents), all.end());
    }
    size_t setupEvents = 0;

    std::vector<float> render(double seconds)
    {
        std::vector<float> out(size_t(seconds * AudioEngine::kSampleRate) * 2);
        engine.render(out.data(), int(out.size() / 2));
        return out;
    }
    static double rms(const std::vector<float>& s, size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(s[i]) * s[i];
        return to > from ? std::sqrt(sum / double(to - from)) : 0;
    }

    // The engine whose recording switch the player reads.
    MoodEngine mood;
    // Declared before the player, so it outlives the player's uninstall.
    AudioEngine engine;
    QTNotePlayer player;
    RecordingHost host;
    double clock = 0;
    QStringList reports;
};

void expectEvent(const Event& e, int part, int status, int d1, int d2, const char* what)
{
    EXPECT_EQ(e.part, part) << what;
    EXPECT_EQ(e.status, status) << what;
    EXPECT_EQ(e.data1, d1) << what;
    EXPECT_EQ(e.data2, d2) << what;
}

} // namespace

TEST_F(QTNotePlayerTest, ControllerSettersRecordMidiValuesAndReadBack)
{
    ASSERT_EQ(load(), 0);
    startCapture();
    const struct {
        const char* what;
        std::function<void(QTNotePlayer&)> set;
        int part, status, d1, d2;
        std::function<int(QTNotePlayer&)> get;
        int got;
    } cases[] = {
        { "pan 200", [](QTNotePlayer& p) { p.SetPan(1, 200); }, 1, 176, 10, 127,
            [](QTNotePlayer& p) { return p.GetController(1, 10); }, 510 },
        { "pan -5", [](QTNotePlayer& p) { p.SetPan(1, -5); }, 1, 176, 10, 0,
            [](QTNotePlayer& p) { return p.GetController(1, 10); }, 256 },
        { "modulation 50", [](QTNotePlayer& p) { p.SetModulation(0, 50); }, 0, 176, 1, 63,
            [](QTNotePlayer& p) { return p.GetController(0, 1); }, 16256 },
        { "modulation 100", [](QTNotePlayer& p) { p.SetModulation(0, 100); }, 0, 176, 1, 127,
            [](QTNotePlayer& p) { return p.GetController(0, 1); }, 32512 },
        { "bend -12", [](QTNotePlayer& p) { p.SetPitchBend(2, -12); }, 2, 224, 0, 0,
            [](QTNotePlayer& p) { return p.GetController(2, 32); }, -576 },
        { "bend 0", [](QTNotePlayer& p) { p.SetPitchBend(2, 0); }, 2, 224, 0, 64,
            [](QTNotePlayer& p) { return p.GetPitchBend(2, 12); }, 64 },
        { "bend 12", [](QTNotePlayer& p) { p.SetPitchBend(2, 12); }, 2, 224, 0, 127,
            [](QTNotePlayer& p) { return p.GetController(2, 32); }, 576 },
        { "muted volume", [](QTNotePlayer& p) { p.SetChannelVolume(0, -40, 80); }, 0, 176, 7, 0,
            [](QTNotePlayer& p) { return p.GetController(0, 7); }, 0 },
        { "volume 50 of 100", [](QTNotePlayer& p) { p.SetChannelVolume(1, 50, 100); }, 1, 176, 7, 63,
            [](QTNotePlayer& p) { return p.GetController(1, 7); }, 32767 },
        { "volume 100 of 0", [](QTNotePlayer& p) { p.SetChannelVolume(1, 100, 0); }, 1, 176, 7, 127,
            [](QTNotePlayer& p) { return p.GetController(1, 7); }, 0 },
        { "reverb 100", [](QTNotePlayer& p) { p.SetReverb(0, 100); }, 0, 176, 91, 127,
            [](QTNotePlayer& p) { return p.GetController(0, 91); }, 65024 },
        { "tremolo 0", [](QTNotePlayer& p) { p.SetTremulo(0, 0); }, 0, 176, 92, 0,
            [](QTNotePlayer& p) { return p.GetController(0, 92); }, -128 },
        { "tremolo 100", [](QTNotePlayer& p) { p.SetTremulo(0, 100); }, 0, 176, 92, 126,
            [](QTNotePlayer& p) { return p.GetController(0, 92); }, 126 },
        { "sustain", [](QTNotePlayer& p) { p.SetSustain(3, true); }, 3, 176, 64, 127,
            [](QTNotePlayer& p) { return p.GetController(3, 64); }, 127 },
        { "attack 50", [](QTNotePlayer& p) { p.SetAttackTime(0, 50); }, 0, 176, 73, 63,
            [](QTNotePlayer& p) { return p.GetController(0, 73); }, 63 },
    };
    for (const auto& c : cases) {
        const size_t before = player.MIDIcapture().events().size();
        c.set(player);
        ASSERT_GT(player.MIDIcapture().events().size(), before) << c.what;
        expectEvent(player.MIDIcapture().events().back(), c.part, c.status, c.d1, c.d2, c.what);
        EXPECT_EQ(c.get(player), c.got) << c.what;
    }
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(QTNotePlayerTest, PanReadsBackAsSetAndAFreshChannelIsCentred)
{
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(player.GetPan(3), 64);
    for (int p = 0; p <= 127; ++p) {
        player.SetPan(2, p);
        ASSERT_EQ(player.GetPan(2), p);
    }
}

TEST_F(QTNotePlayerTest, ChannelVolumeStagesFollowIsLion)
{
    ASSERT_EQ(load(), 0);
    player.SetChannelVolume(0, 50, 80);
    EXPECT_EQ(player.theInstVol[0], 63);
    EXPECT_EQ(player.GetController(0, 7), 26213);
    player.isLion = true;
    player.SetChannelVolume(0, 50, 80);
    EXPECT_EQ(player.GetController(0, 7), 0x7FFF);
}

TEST_F(QTNotePlayerTest, MasterVolumeReadsBackAsSetWithinZeroToHundred)
{
    ASSERT_EQ(load(), 0);
    const std::pair<int, int> cases[] = { { 100, 100 }, { 50, 50 }, { 49, 49 }, { 150, 100 }, { -3, 0 } };
    for (auto [set, got] : cases) {
        player.SetMasterVolume(set);
        EXPECT_EQ(player.GetMasterVolume(), got) << set;
    }
    player.SetMasterVolume(150);
    EXPECT_EQ(player.GetController(0, 115), 65536);
}

TEST_F(QTNotePlayerTest, PlayNoteClampsAndCapturesNoteOnAndOff)
{
    ASSERT_EQ(load(), 0);
    startCapture();
    clock = 0.25;
    player.PlayNote(0, 200, 50);
    player.PlayNote(0, 200, -3);
    player.PlayNote(3, -4, 300);
    const auto events = fed();
    ASSERT_EQ(events.size(), 3u);
    expectEvent(events[0], 0, 144, 127, 50, "note on");
    expectEvent(events[1], 0, 128, 127, 0, "note off");
    expectEvent(events[2], 3, 144, 0, 127, "note on");
    EXPECT_EQ(events[2].ms, 250);
}

TEST_F(QTNotePlayerTest, BeforeABankIsLoadedNothingSoundsOrIsCaptured)
{
    player.InstallQTNotePlayer();
    EXPECT_FALSE(player.isInstalled());
    EXPECT_EQ(player.NewNoteChannel(0, QString(), 1), QTNotePlayer::kChannelFailed);
    startCapture();
    player.PlayNote(0, 60, 100);
    EXPECT_TRUE(fed().empty());
    player.SetInstrumentNumber(2, 0);
    EXPECT_EQ(player.theInstruments[2], 1);
    player.SetInstrumentNumber(2, 300);
    EXPECT_EQ(player.theInstruments[2], 128);
    // Captured still; the second at the same moment replaces the first.
    ASSERT_EQ(fed().size(), 1u) << "instrument changes are still captured";
    EXPECT_EQ(fed()[0].data1, 127);
    const auto out = render(0.5);
    EXPECT_LT(rms(out, 0, out.size()), 1e-6);
}

TEST_F(QTNotePlayerTest, ARenderedNoteIsAudibleAndDecaysAfterItsNoteOff)
{
    ASSERT_EQ(load({ 1, 1, 1, 1 }), 0);
    player.SetChannelVolume(0, 100, 100);
    player.SetMasterVolume(100);
    player.PlayNote(0, 60, 100);
    const auto on = render(0.5);
    player.PlayNote(0, 60, 0);
    const auto off = render(2.0);
    EXPECT_GT(rms(on, on.size() / 2, on.size()), 0.005);
    EXPECT_LT(rms(off, off.size() - 8820, off.size()), rms(on, on.size() / 2, on.size()) / 10);
    for (float s : on)
        ASSERT_LE(std::fabs(s), 1.0f);
}

TEST_F(QTNotePlayerTest, VolumesScaleTheAmplitude)
{
    // Level is amplitude: half the channel volume or half the overall
    // volume gives about half the signal.
    const struct {
        int channelVolume, master;
        double ratio;
    } cases[] = { { 50, 100, 0.5 }, { 100, 50, 0.5 }, { 0, 100, 0.0 } };
    ASSERT_EQ(load({ 20, 20, 20, 20 }), 0);
    auto level = [&](int channelVolume, int master) {
        player.SetChannelVolume(0, channelVolume, 100);
        player.SetMasterVolume(master);
        player.PlayNote(0, 60, 100);
        const auto out = render(0.6);
        player.PlayNote(0, 60, 0);
        player.AllNotesOff();
        render(3.0);
        return rms(out, out.size() / 3, out.size());
    };
    const double full = level(100, 100);
    ASSERT_GT(full, 0.001);
    for (const auto& c : cases)
        EXPECT_NEAR(level(c.channelVolume, c.master) / full, c.ratio, 0.06)
            << c.channelVolume << " " << c.master;
}

TEST_F(QTNotePlayerTest, AllNotesOffEndsSoundingSlotsInOrder)
{
    ASSERT_EQ(load(), 0);
    startCapture();
    player.NotesUsed[9] = true;
    player.NoteInst(9, 0) = 72;
    player.NoteInst(9, 1) = 1;
    player.NotesUsed[2] = true;
    player.NoteInst(2, 0) = 60;
    player.NoteInst(2, 1) = 0;
    for (bool colours : { false, true }) {
        NoteWindows::ShowColors = colours;
        // The capture heard the notes start.
        player.MIDIWriteData(0, MidiCapture::NoteOn, 60, 100);
        player.MIDIWriteData(1, MidiCapture::NoteOn, 72, 100);
        const size_t before = player.MIDIcapture().events().size();
        player.AllNotesOff();
        const auto& all = player.MIDIcapture().events();
        ASSERT_EQ(all.size(), before + 2);
        expectEvent(all[before], 0, 128, 60, 0, "slot 2");
        expectEvent(all[before + 1], 1, 128, 72, 0, "slot 9");
    }
    const std::vector<std::pair<int, int>> erased { { 0, 2 }, { 1, 9 } };
    EXPECT_EQ(host.erased, erased);
    EXPECT_TRUE(player.NotesUsed[2] && player.NotesUsed[9]);
}

TEST_F(QTNotePlayerTest, InstrumentChangesAreCapturedWithTheProgramsOwnNames)
{
    ASSERT_EQ(load({ 15, 15, 15, 1 }), 0);
    player.SetChannelVolume(0, 100, 100);
    player.SetPan(0, 20);
    startCapture();
    // Each channel's setup begins with its program, volume and pan.
    const auto& setup = player.MIDIcapture().events();
    ASSERT_GE(setup.size(), 12u);
    expectEvent(setup[0], 0, 192, 14, 0, "program");
    expectEvent(setup[1], 0, 176, 7, 127, "volume");
    expectEvent(setup[2], 0, 176, 10, 20, "pan");
    const auto piano = std::find_if(setup.begin(), setup.end(), [](const Event& e) { return e.part == 3; });
    ASSERT_NE(piano, setup.end());
    expectEvent(*piano, 3, 192, 0, 0, "piano program");
    player.SetInstrumentNumber(3, 5);
    expectEvent(player.MIDIcapture().events().back(), 3, 192, 4, 0, "change");
    const QByteArray file = player.MIDIendCapture();
    EXPECT_TRUE(file.contains("Inst #4: Acoustic Grand Piano"));
    EXPECT_TRUE(file.contains(QByteArray("Inst #4: ") + Mood::InstrumentName.at(4).toUtf8()));
    EXPECT_TRUE(file.contains("Inst #1: " + Mood::InstrumentName.at(14).toUtf8()));
}

TEST_F(QTNotePlayerTest, EndingACaptureEndsTheSoundingSlots)
{
    ASSERT_EQ(load(), 0);
    startCapture();
    player.MIDIWriteData(2, MidiCapture::NoteOn, 67, 100); // the capture heard it start
    player.NotesUsed[4] = true;
    player.NoteInst(4, 0) = 67;
    player.NoteInst(4, 1) = 2;
    clock = 3.0;
    player.MIDIendCapture();
    expectEvent(player.MIDIcapture().events().back(), 2, 128, 67, 0, "note off at the end");
    EXPECT_FALSE(player.MIDIcapture().isOpen());
}

TEST_F(QTNotePlayerTest, PianoVoiceSetsPanAndVolumeBeforeItsNote)
{
    ASSERT_EQ(load(), 0);
    mood.setNotePlayer(&player);
    startCapture();
    player.MIDIWriteData(3, MidiCapture::NoteOn, 60, 100); // the key went down
    mood.PianoPlayerNote(60, 0);
    const auto events = fed();
    ASSERT_EQ(events.size(), 4u);
    expectEvent(events[1], 3, 176, 10, 64, "pan");
    expectEvent(events[2], 3, 176, 7, 127, "volume");
    expectEvent(events[3], 3, 128, 60, 0, "note off");
}

// The piano keyboard's channel, and the mood's while its instruments are
// off, read their instrument only when they first play; that note, and every
// sample after it, must sound exactly as on a channel that selected its
// instrument when it opened. Also when instrument changes come first (as a
// mood's start gives its channels theirs): the last replaces the waiting
// program.
TEST_F(QTNotePlayerTest, ChannelSelectingItsProgramAtItsFirstNoteSoundsAsOneOpenedWithIt)
{
    const auto play = [](int channel, bool onFirstNote, const std::vector<int>& changes) {
        AudioEngine own;
        QTNotePlayer voices;
        voices.setEngine(&own);
        voices.setClock([] { return 0.0; });
        voices.InstallQTNotePlayer();
        EXPECT_GT(own.loadBank(kTestBank), 0);
        EXPECT_EQ(voices.NewNoteChannel(channel, QStringLiteral("TimGM6mb"), 13, onFirstNote), 0);
        std::vector<float> out(size_t(AudioEngine::kSampleRate) * 2);
        own.render(out.data(), 4096);
        for (const int program : changes)
            voices.SetInstrumentNumber(channel, program);
        voices.PlayNote(channel, 64, 100);
        own.render(out.data() + 2 * 4096, AudioEngine::kSampleRate - 4096);
        voices.UnInstallQTNotePlayer();
        return out;
    };
    const std::vector<std::pair<int, std::vector<int>>> cases {
        { 3, {} }, { 3, { 41 } }, { 0, {} }, { 1, { 74, 41 } },
    };
    for (const auto& [channel, changes] : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << channel << ", " << changes.size() << " changes");
        const std::vector<float> atOpen = play(channel, false, changes);
        EXPECT_GT(rms(atOpen, 2 * 4096, atOpen.size()), 1e-3);
        EXPECT_EQ(play(channel, true, changes), atOpen);
    }
}

// The live program reads its SoundFont at its first need, on a thread of its
// own. Until then nothing of the bank is loaded; from the moment it is in,
// the bank plays as one loaded at that point. The note that needed it is
// heard from then on while it is held, not when it ended before; a program
// selected ahead (the keyboard's, as its window opens) is a first need too,
// so the first note finds the bank in.
TEST_F(QTNotePlayerTest, ABankLoadedAtItsFirstNeedSoundsAsOneLoadedThen)
{
    enum class How { LoadedThen, NoteEndedWhileLoading, SelectedAhead, NoteHeldWhileLoading };
    const auto play = [](How how) {
        AudioEngine own;
        QTNotePlayer voices;
        voices.setEngine(&own);
        voices.setClock([] { return 0.0; });
        voices.InstallQTNotePlayer();
        const auto open = [&] {
            EXPECT_GT(own.loadBank(kTestBank), 0);
            EXPECT_EQ(voices.NewNoteChannel(3, QStringLiteral("TimGM6mb"), 13, true), 0);
            voices.SetInstrumentNumber(3, 41);
            voices.SetPan(3, 30);
        };
        std::vector<float> out(size_t(AudioEngine::kSampleRate) * 2);
        if (how != How::LoadedThen) {
            own.deferBankLoads({});
            open();
        }
        own.render(out.data(), 4096);
        own.finishBankLoad();
        EXPECT_FALSE(own.bankResident()) << "nothing has needed the bank yet";
        switch (how) {
        case How::LoadedThen:
            open();
            voices.PlayNote(3, 64, 100);
            break;
        case How::NoteEndedWhileLoading:
            voices.PlayNote(3, 64, 100);
            voices.PlayNote(3, 64, 0);
            own.finishBankLoad();
            voices.PlayNote(3, 64, 100);
            break;
        case How::SelectedAhead:
            voices.SelectWaitingProgram(3);
            own.finishBankLoad();
            EXPECT_TRUE(own.bankResident()) << "selecting the program is the bank's first need";
            voices.PlayNote(3, 64, 100);
            break;
        case How::NoteHeldWhileLoading:
            voices.PlayNote(3, 64, 100);
            EXPECT_FALSE(own.bankResident());
            own.finishBankLoad();
            break;
        }
        EXPECT_TRUE(own.bankResident());
        own.render(out.data() + 2 * 4096, AudioEngine::kSampleRate - 4096);
        voices.UnInstallQTNotePlayer();
        return out;
    };
    const std::vector<float> loadedThen = play(How::LoadedThen);
    EXPECT_GT(rms(loadedThen, 2 * 4096, loadedThen.size()), 1e-3);
    for (const How how : { How::NoteEndedWhileLoading, How::SelectedAhead, How::NoteHeldWhileLoading }) {
        SCOPED_TRACE(static_cast<int>(how));
        EXPECT_EQ(play(how), loadedThen);
    }
}

TEST_F(QTNotePlayerTest, SetMasterVolEndsAFadeUpAndMovesAFadeDown)
{
    ASSERT_EQ(load(), 0);
    mood.setNotePlayer(&player);
    mood.play.MasterVolSet = 70;
    mood.play.fadeUpMood = true;
    mood.play.fadeDnMood = true;
    mood.play.fadeMoodVol = 20;
    mood.SetMasterVol();
    EXPECT_FALSE(mood.play.fadeUpMood);
    EXPECT_EQ(mood.play.fadeMoodVol, 70);
    EXPECT_EQ(player.GetMasterVolume(), 70);
}

TEST_F(QTNotePlayerTest, ABadChannelIndexGoesToTheErrorHandler)
{
    ASSERT_EQ(load(), 0);
    player.SetInstrumentNumber(4, 1);
    EXPECT_EQ(reports.size(), 1);
    ErrorReporter::resetForTests();
    ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
    ErrorReporter::setPresenter([this](const QString&, const QString& message) { reports << message; });
    EXPECT_EQ(player.GetPan(16), 0);
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(QTNotePlayerTest, UninstallClosesTheChannels)
{
    ASSERT_EQ(load(), 0);
    player.UnInstallQTNotePlayer();
    EXPECT_FALSE(player.isInstalled());
    player.PlayNote(0, 60, 100);
    const auto out = render(0.5);
    EXPECT_LT(rms(out, 0, out.size()), 1e-6);
    EXPECT_EQ(load({ 0, 200, 1, 1 }), 0) << "programs outside 1..128 still open";
}

// The calibration weighs a mood instrument's program where the playing mood
// has it play: from its base octave up through its octave range, moved by
// the mood's key. The keyboard's channel plays anywhere.
TEST_F(QTNotePlayerTest, AChannelsRegisterIsTheMiddleOfThePlayingMoodsNotes)
{
    Mood::InitMoods(3);
    Mood::Num = 1;
    struct Case {
        int base, range, key;
        double centre;
    };
    const Case cases[] = {
        { 4, 2, 0, 60 }, // C4 to B5
        { 8, 1, 0, 102 }, // the top octave of the built-in moods
        { 2, 3, 5, 47 },
        { 12, 20, 0, 127 }, // a damaged row stays on the keyboard
    };
    for (const Case& c : cases) {
        Mood::Set(1, BaseOctave + 2) = c.base;
        Mood::Set(1, OctaveRange + 2) = c.range;
        Mood::Set(1, MusicalKey) = c.key;
        EXPECT_DOUBLE_EQ(QTNotePlayer::centreKey(2), c.centre) << c.base << " " << c.range << " " << c.key;
    }
    EXPECT_EQ(QTNotePlayer::centreKey(3), ProgramLoudness::kPhraseCentreKey);
    Mood::Num = 7; // no such mood
    EXPECT_EQ(QTNotePlayer::centreKey(0), ProgramLoudness::kPhraseCentreKey);
}

TEST(QTNotePlayerCodes, FourCharacterCodes)
{
    EXPECT_EQ(QTNotePlayer::OSTypeToLong(QStringLiteral("abc")), -1);
    EXPECT_EQ(QTNotePlayer::OSTypeToLong(QStringLiteral("nota")), 'n' | 'o' << 8 | 't' << 16 | 'a' << 24);
    EXPECT_EQ(QTNotePlayer::OSTypeToLong(QStringLiteral("ss  ")) & 0xFFFF0000, 0x20200000);
    for (const char* code : { "nota", "ss  ", "musi", "\xFF\x01\x02\x03" }) {
        const QString text = QString::fromLatin1(code);
        EXPECT_EQ(QTNotePlayer::LongToOSType(QTNotePlayer::OSTypeToLong(text)), text) << code;
    }
    EXPECT_EQ(QTNotePlayer::StrEndian(QStringLiteral("abc")), QStringLiteral("cba"));
}

// A switch of font replaces the calibration while its worker may still be
// measuring: the old one is stopped, never waited for. Here the worker reads
// a font from a pipe that stays open and empty until the switch has
// returned (or a guard gives up after five seconds: a switch that waited).
TEST(QTNotePlayerCalibration, AFontSwitchNeverWaitsForTheCalibrationItReplaces)
{
    QTemporaryDir dir;
    const QByteArray pipe = dir.filePath(QStringLiteral("held.sf2")).toLocal8Bit();
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    // A writer while the worker reads: its read waits for bytes that never come.
    const int writer = open(pipe.constData(), O_RDWR);
    ASSERT_GE(writer, 0);
    std::atomic<bool> switched { false };
    std::atomic<bool> heldUp { false };
    std::atomic<bool> done { false };
    std::thread guard([&] {
        for (int i = 0; i < 500 && !switched; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        heldUp = !switched;
        close(writer);
        // A worker that opens the pipe only now finds a writer that writes
        // nothing, so every read of it ends.
        while (!done) {
            const int late = open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (late >= 0)
                close(late);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // How many open files of this process are the pipe: 2 once the worker reads it.
    const auto openedPipes = [&] {
        int count = 0;
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
            count += std::filesystem::read_symlink(fd.path(), error) == std::filesystem::path(pipe.constData());
        return count;
    };
    {
        QTNotePlayer player; // without an engine a calibration measures at once
        // At once and at normal priority, so a loaded machine does not hold it up.
        player.calibrationWorker = { {}, false };
        player.theInstruments[0] = 1; // a program to measure
        player.calibrateFor(QString::fromLocal8Bit(pipe), true);
        for (int i = 0; i < 500 && openedPipes() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(openedPipes(), 2) << "the worker reads the pipe";
        player.calibrateFor(QString::fromLatin1(kTestBank), false);
        switched = true;
    }
    done = true;
    guard.join();
    EXPECT_FALSE(heldUp) << "the switch waited for the calibration it replaced";
}

// The live program measures the programs its channels play and no other: the
// mood's as its channels open, a program a channel changes to (a mood
// switched to), the keyboard's piano once it plays, never before.
TEST_F(QTNotePlayerTest, TheCalibrationMeasuresOnlyWhatTheChannelsPlay)
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/GlimWaver/Calibration"))
        .removeRecursively();
    // Measured here, whatever the build installed.
    player.calibrationWorker = { {}, false, false };
    player.InstallQTNotePlayer();
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    player.calibrateFor(QString::fromLatin1(kTestBank), true);
    const std::array<int, 4> programs { 5, 12, 41, 1 };
    for (int i = 0; i < 4; ++i) {
        // The keyboard's channel waits for its first note.
        ASSERT_EQ(player.NewNoteChannel(i, QStringLiteral("TimGM6mb"), programs[size_t(i)], i == 3), 0);
        player.theInstruments[size_t(i)] = programs[size_t(i)];
    }
    player.measurePlayedPrograms();
    ProgramLoudness& calibration = *player.calibration();
    const auto measured = [&] {
        calibration.waitIdle();
        std::vector<int> which;
        for (int p = 0; p < 128; ++p)
            if (calibration.measured(p))
                which.push_back(p + 1);
        return which;
    };
    EXPECT_EQ(measured(), (std::vector<int> { 5, 12, 41 })) << "the mood's programs, not the keyboard's";
    player.SetInstrumentNumber(1, 20);
    EXPECT_EQ(measured(), (std::vector<int> { 5, 12, 20, 41 }));
    player.PlayNote(3, 60, 100);
    EXPECT_EQ(measured(), (std::vector<int> { 1, 5, 12, 20, 41 })) << "the keyboard has played";
    EXPECT_TRUE(calibration.idle());
    player.UnInstallQTNotePlayer();
}
