/*
 * Turns note, program, controller and volume calls into commands on the audio engine's queue.
 * Calls pass through post(), which drops whatever is meant for a channel that is not open, so the
 * sound bank must be loaded and NewNoteChannel() must have succeeded before anything sounds. Two
 * records run beside the commands: m_controllers keeps values in the allocator's units for the
 * getters, and m_capturedState keeps MIDI values, so that a capture can begin with the state in
 * force. Channel volumes are also scaled by a ProgramLoudness object, which is told whenever the
 * set of played programs changes.
 */
#include "engine/instruments/qt_note_player.h"

#include "engine/audio/audio_engine.h"
#include "engine/audio/synth_command.h"
#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/file_helpers.h"
#include "services/globals.h"

#include <QDebug>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cmath>

using ErrorReporter::Guarded;

namespace {

// 384, what SetPan() stores for 64; GetPan() turns it back as (384 - 256) / 2 = 64.
constexpr int kCentrePan = 256 + 2 * 64; // allocator units of pan 64
// The middle of the 14-bit wheel range 0..16383.
constexpr int kBendCentre = 8192;

// Takes 64 bits so that a large allocator value is clamped before it is narrowed, not wrapped into
// the data byte range.
int midiValue(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 127));
}

// Int(x): the truncation toward zero of the old scale factors, in the same
// double arithmetic, so that 100 × 2.55 − 128 gives 126 as it always did.
std::int32_t Int(double x)
{
    // clamp passes NaN through, and casting NaN to an integer is undefined, so it is caught first.
    if (std::isnan(x))
        return 0;
    // Clamping to the exact int32 limits keeps the cast defined for huge products and infinities.
    return static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

// An amplitude 0..65535 as a CC7 or CC11 value: SoundFont attenuation of
// those controllers follows about the square of the value.
int amplitudeCC(double level)
{
    // The square root undoes the synthesizer's square: level 16384 is a quarter of full amplitude,
    // its root is about 0.5, and 127 times that rounds to 64. Levels above 65535 count as full.
    const double amplitude = std::clamp(level / 65535.0, 0.0, 1.0);
    return static_cast<int>(std::lround(127.0 * std::sqrt(amplitude)));
}

// Leaves the channel unset; post() stamps it on its own copy.
SynthCommand command(SynthCommand::Kind kind, int a = 0, int b = 0)
{
    SynthCommand c;
    c.kind = kind;
    c.a = a;
    c.b = b;
    return c;
}

} // namespace

QTNotePlayer::QTNotePlayer()
{
    // The default clock gives seconds since construction and is steady, so a change of the system
    // time does not disturb the times in a capture.
    const auto start = std::chrono::steady_clock::now();
    m_clock
        = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // Only fills the two records; no command is sent, as no channel is open yet.
    for (int channel = 0; channel < kChannels; ++channel)
        resetControllers(channel);
}

QTNotePlayer::~QTNotePlayer()
{
    UnInstallQTNotePlayer();
}

void QTNotePlayer::setClock(Clock clock)
{
    // An empty function is ignored, because now() calls the clock without checking it.
    if (clock)
        m_clock = std::move(clock);
}

// While a OneReading is alive this returns its frozen time, so events written together get one and
// the same time.
double QTNotePlayer::now() const
{
    return m_stepTime ? *m_stepTime : m_clock();
}

// Freezes now() for a scope. Scopes nest: MIDIbeginCapture() opens one and then calls
// MIDIfileUpdate(), which opens another. Only the outermost reads the clock and releases it, so
// the inner one neither moves the time nor ends the freeze early.
QTNotePlayer::OneReading::OneReading(QTNotePlayer& player)
    : m_player(player)
    , m_outer(!player.m_stepTime)
{
    if (m_outer)
        m_player.m_stepTime = m_player.m_clock();
}

QTNotePlayer::OneReading::~OneReading()
{
    if (m_outer)
        m_player.m_stepTime.reset();
}

// True only with the allocator opened, an engine attached and a bank loaded in it; reaches(), and
// through it post(), depends on all three.
bool QTNotePlayer::isInstalled() const
{
    return noteAllocator > 0 && m_engine && m_engine->bankId() > 0;
}

namespace {

// The loudness figures made at build time: in the build tree or the
// installed share folder, whichever lies beside the binary's folder.
QString installedLoudnessFolder()
{
    return GlobalMethods::InstalledData(QStringLiteral("Calibration"));
}

} // namespace

// Replaces the calibration when the font changes. An empty path removes it, after which
// channelScale() uses the fixed scale without a program gain. The same path keeps the present
// object and its figures, whatever inBackground says.
void QTNotePlayer::calibrateFor(const QString& fontPath, bool inBackground)
{
    if (fontPath.isEmpty()) {
        dropCalibration();
        return;
    }
    const std::string path = fontPath.toStdString();
    if (m_loudness && m_loudness->fontPath() == path)
        return;
    dropCalibration();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/GlimWaver/Calibration");
    // Offline renders measure for themselves, so they repeat whatever is installed.
    const QString installed = inBackground && calibrationWorker.installedFigures ? installedLoudnessFolder() : QString();
    // Built with measureNow false, so that the worker's settings and the played programs are in
    // place before measuring can begin.
    m_loudness = std::make_shared<ProgramLoudness>(path,
        inBackground ? ProgramLoudness::Mode::Background : ProgramLoudness::Mode::OnDemand, folder.toStdString(),
        false, installed.toStdString());
    m_loudness->setQuietStart(calibrationWorker.quietStart);
    m_loudness->setIdlePriority(calibrationWorker.idlePriority);
    // Given before measuring is switched on, so the worker has its list from the start. If the
    // bank is not resident yet, bankLoaded() switches it on later.
    measurePlayedPrograms();
    // Measuring loads the font: not while the engine has not needed the
    // font itself.
    if (!m_engine || m_engine->bankResident())
        m_loudness->measureInBackground();
}

void QTNotePlayer::measurePlayedPrograms()
{
    if (!m_loudness)
        return;
    // A channel waiting for its first note (a mood's instruments while they
    // are off, the keyboard's piano until it plays) has read nothing of its
    // program and may never sound: its program is measured when it does.
    std::vector<int> programs;
    // theInstruments holds 1-based programs with 0 for none, while ProgramLoudness counts from 0.
    for (size_t channel = 0; channel < theInstruments.size(); ++channel)
        if (theInstruments[channel] > 0 && m_programOnFirstNote[channel] == 0)
            programs.push_back(theInstruments[channel] - 1);
    m_loudness->measurePlayed(programs);
}

// Lets go of the calibration without making the caller wait. Destroying a ProgramLoudness waits
// for its worker, so one that is still running is told to stop and parked in m_stoppingLoudness; a
// later call here destroys it once it is idle.
void QTNotePlayer::dropCalibration()
{
    std::erase_if(m_stoppingLoudness, [](const std::shared_ptr<ProgramLoudness>& old) { return old->idle(); });
    if (!m_loudness)
        return;
    m_loudness->stop();
    if (!m_loudness->idle())
        m_stoppingLoudness.push_back(std::move(m_loudness));
    // After the move above the pointer is already null; this line destroys an object that was
    // idle, which does not wait.
    m_loudness.reset();
}

// Completes what calibrateFor() put off: with the font now in the engine's memory, the played
// programs are handed over again and measuring starts.
void QTNotePlayer::bankLoaded()
{
    if (m_loudness && m_engine && m_engine->bankResident()) {
        measurePlayedPrograms();
        m_loudness->measureInBackground();
    }
}

// The factor from a channel's level to what is sent to the synthesizer: the fixed scale, the mood
// gain for mood channels only, and the program's measured gain. Channels outside the voices have
// no entry in theInstruments and get the fixed scale alone. An instrument of 0 becomes program -1,
// for which gain() returns 1.
double QTNotePlayer::channelScale(int channel) const
{
    if (channel < 0 || channel >= kVoices)
        return kCalibratedChannelScale;
    const double mood = channel < kMoodChannels ? m_moodGain : 1.0;
    if (!m_loudness)
        return kCalibratedChannelScale * mood;
    return kCalibratedChannelScale * mood
        * m_loudness->gain(theInstruments[static_cast<size_t>(channel)] - 1, centreKey(channel));
}

// Estimates the middle of the notes a mood channel plays, so that the gain fits the register in
// use. Other channels, or no valid mood, get the key at which the programs were measured.
double QTNotePlayer::centreKey(int channel)
{
    const int m = Mood::Num;
    if (channel < 0 || channel >= kMoodChannels || m < 0 || m >= Mood::NumMoods)
        return ProgramLoudness::kPhraseCentreKey;
    // The notes lie from the base octave up through the octave range, moved
    // by the mood's key (see Mood::SelectNote).
    const double base = std::clamp(Mood::Set(m, BaseOctave + channel), 0.0, 10.0);
    const double range = std::clamp(Mood::Set(m, OctaveRange + channel), 1.0, 8.0);
    const double key = std::clamp(Mood::Set(m, MusicalKey), 0.0, 11.0);
    // Half of each octave in the range is 6 semitones: key 0, base octave 4 and a range of 3
    // octaves give 0 + 48 + 18 = 66.
    return std::clamp(key + 12 * base + 6 * range, 0.0, 127.0);
}

// Takes a 1-based program and milliseconds, where countedSeconds() wants 0-based and seconds. The
// answer -1 means unknown and is passed on as -1, not scaled to -1000.
double QTNotePlayer::countedMs(int program, double noteMs) const
{
    if (!m_loudness)
        return -1;
    const double seconds = m_loudness->countedSeconds(program - 1, noteMs / 1000);
    return seconds < 0 ? -1 : 1000 * seconds;
}

bool QTNotePlayer::capturing() const
{
    return m_mood != nullptr && m_mood->recording.MIDIrecOn && m_capture.isOpen();
}

// Throws instead of clamping, so a bad index cannot quietly act on another channel. count is
// kChannels, or kVoices for calls that use the per-voice arrays.
void QTNotePlayer::checkChannel(int channel, int count) const
{
    if (channel < 0 || channel >= count)
        throw OutOfBoundsException(QStringLiteral("channel index %1").arg(channel));
}

// theNoteChannel holds channel + 1 while a channel is open and 0 when it is closed. at() checks
// the index, so an index out of range throws here if no earlier check caught it.
bool QTNotePlayer::reaches(int channel) const
{
    return isInstalled() && theNoteChannel.at(channel) > 0;
}

// The way to the engine's queue for the commands built here. A channel that is not open is skipped
// silently, so callers need not test for it.
void QTNotePlayer::post(int channel, SynthCommand c)
{
    if (!reaches(channel))
        return;
    c.channel = static_cast<std::int8_t>(channel);
    // The queue holds thousands of commands per rendered block; a full one
    // means the render has stopped, and waiting here would hang the program.
    if (!m_engine->post(c))
        qWarning("Note player: the synthesizer's command queue is full; a command was dropped");
}

void QTNotePlayer::sendCC(int channel, int number, int value)
{
    post(channel, command(SynthCommand::Kind::ControlChange, number, midiValue(value)));
}

// Keeps two scales apart: value goes into m_controllers in allocator units for the getters,
// midiValueToSend goes to the synthesizer and is clamped to a data byte. On a channel that is not
// open neither happens, so the getters go on returning the old value.
void QTNotePlayer::SetController(
    int channel, int number, std::int32_t value, int midiController, int midiValueToSend)
{
    checkChannel(channel, kChannels);
    if (!reaches(channel))
        return;
    m_controllers(channel, number) = value;
    sendCC(channel, midiController, midiValueToSend);
}

// Puts the records back to the state of a fresh channel. It sends nothing itself; NewNoteChannel()
// and ResetNoteChannel() post the matching commands.
void QTNotePlayer::resetControllers(int channel)
{
    for (int number = 0; number < kControllers; ++number)
        m_controllers(channel, number) = 0;
    m_controllers(channel, 8) = kCentrePan;
    m_controllers(channel, 10) = kCentrePan;
    m_controllers(channel, 11) = 127 * 256;
    if (channel < kVoices) {
        // What a reset channel plays with: no modulation, the bend centred.
        auto& state = m_capturedState[static_cast<size_t>(channel)];
        // -1 marks a controller that has not been set, which MIDIfileUpdate() leaves out of the
        // file.
        state.fill(-1);
        state[1] = 0;
        state[kBendSlot] = 64;
    }
}

// Remembers the value even when no capture runs, because a capture started later writes it out as
// its opening state.
void QTNotePlayer::captureControl(int channel, int number, int value)
{
    if (channel >= 0 && channel < kVoices && number >= 0 && number < kControllers)
        m_capturedState[static_cast<size_t>(channel)][static_cast<size_t>(number)]
            = std::clamp(value, 0, 127);
    if (capturing())
        MIDIWriteData(channel, MidiCapture::ControlChange, number, value);
}

// Takes the bend as a 7-bit value with 64 as the centre, and like captureControl() remembers it
// whether or not a capture runs.
void QTNotePlayer::captureBend(int channel, int value)
{
    if (channel >= 0 && channel < kVoices)
        m_capturedState[static_cast<size_t>(channel)][kBendSlot] = std::clamp(value, 0, 127);
    if (capturing())
        MIDIWriteData(channel, MidiCapture::PitchBend, 0, value);
}

// --- Installing and removing -------------------------------------------------

int QTNotePlayer::OpenDefaultComponent(const QString& type, const QString& subtype)
{
    (void)subtype;
    return Guarded([&] { return type == QLatin1String("nota") && m_engine ? 1 : 0; });
}

void QTNotePlayer::CloseComponent(int instance)
{
    (void)instance;
    // With the allocator at 0, isInstalled() is false and post() drops whatever follows.
    Guarded([&] { noteAllocator = 0; });
}

void QTNotePlayer::InstallQTNotePlayer()
{
    Guarded([&] {
        NoteInst.redim(kNoteSlots, 2);
        noteAllocator = OpenDefaultComponent(QStringLiteral("nota"), QString());
    });
}

void QTNotePlayer::UnInstallQTNotePlayer()
{
    Guarded([&] {
        UnregisterSoundBank();
        // Must come before CloseComponent(): once the allocator is 0, the AllNotesOff commands
        // would be dropped.
        DisposeNotePlayer();
        CloseComponent(noteAllocator);
    });
}

void QTNotePlayer::DisposeNotePlayer()
{
    Guarded([&] {
        for (int channel = 0; channel < kChannels; ++channel) {
            if (theNoteChannel[channel] <= 0)
                continue;
            // Posted while theNoteChannel is still set, since post() ignores a closed channel.
            post(channel, command(SynthCommand::Kind::AllNotesOff));
            theNoteChannel[channel] = 0;
            resetControllers(channel);
        }
    });
}

// Opens a channel and returns 0, or kChannelFailed when there is no allocator, engine or bank, or
// the bank lacks the program; a failure leaves the channel as it was. With onFirstNote the program
// is only noted down, and selectWaitingProgram() sends it before the first note.
int QTNotePlayer::NewNoteChannel(int channel, const QString& synthesizer, int instrument, bool onFirstNote)
{
    (void)synthesizer;
    return Guarded([&] {
        checkChannel(channel, kChannels);
        const int program = std::clamp(instrument, 1, 128);
        if (noteAllocator <= 0 || !m_engine || m_engine->bankId() <= 0 || !m_engine->hasPreset(program - 1))
            return kChannelFailed;
        // Set before the commands below, which post() would otherwise drop.
        theNoteChannel[channel] = channel + 1;
        resetControllers(channel);
        m_programOnFirstNote[static_cast<size_t>(channel)] = onFirstNote ? program : 0;
        if (!onFirstNote)
            post(channel, command(SynthCommand::Kind::ProgramSelect, program - 1));
        post(channel, command(SynthCommand::Kind::PitchWheelSensitivity, kBendRange));
        post(channel, command(SynthCommand::Kind::PitchBend, kBendCentre));
        sendCC(channel, 1, 0);
        sendCC(channel, 10, 64);
        sendCC(channel, 11, 127);
        // The capture is given the 1-based program, unlike the synthesizer, which gets program - 1
        // above.
        if (capturing())
            MIDIWriteData(channel, MidiCapture::ProgramChange, program, 0);
        return 0;
    });
}

// --- Notes and instruments ---------------------------------------------------

void QTNotePlayer::PlayNote(int channel, int pitch, int velocity)
{
    // Velocity 0 is a note off, for the synthesizer and the capture alike; a negative velocity is
    // clamped to 0 and so also ends the note.
    Guarded([&] {
        checkChannel(channel, kChannels);
        if (!isInstalled())
            return;
        pitch = std::clamp(pitch, 0, 127);
        velocity = std::clamp(velocity, 0, 127);
        if (capturing())
            MIDIWriteData(
                channel, velocity > 0 ? MidiCapture::NoteOn : MidiCapture::NoteOff, pitch, velocity);
        if (velocity > 0) {
            // The program has to be in the queue ahead of the note, or the note would sound with
            // the channel's earlier program.
            selectWaitingProgram(channel);
            post(channel, command(SynthCommand::Kind::NoteOn, pitch, velocity));
        } else {
            post(channel, command(SynthCommand::Kind::NoteOff, pitch));
        }
    });
}

void QTNotePlayer::selectWaitingProgram(int channel)
{
    int& waiting = m_programOnFirstNote[static_cast<size_t>(channel)];
    if (waiting > 0 && reaches(channel)) {
        post(channel, command(SynthCommand::Kind::ProgramSelect, waiting - 1));
        // Cleared before measurePlayedPrograms(), which passes over channels that are still
        // waiting and would miss this one.
        waiting = 0;
        measurePlayedPrograms();
    }
}

void QTNotePlayer::SelectWaitingProgram(int channel)
{
    Guarded([&] {
        checkChannel(channel, kChannels);
        selectWaitingProgram(channel);
    });
}

void QTNotePlayer::AllNotesOff()
{
    // Ends the notes held in the slots, where NoteInst keeps the pitch in column 0 and the channel
    // in column 1. Going through PlayNote() puts the note offs into a running capture as well.
    Guarded([&] {
        for (int slot = 0; slot < kNoteSlots; ++slot) {
            if (!NotesUsed[slot])
                continue;
            PlayNote(NoteInst(slot, 1), NoteInst(slot, 0), 0);
            if (NoteWindows::ShowColors)
                MoodSound::host().NoteChanged(NoteEvent::ended(NoteInst(slot, 1), slot));
        }
    });
}

void QTNotePlayer::SetInstrumentNumber(int channel, int instrument)
{
    Guarded([&] {
        checkChannel(channel, kVoices);
        const int program = std::clamp(instrument, 1, 128);
        // Stored before measurePlayedPrograms(), which reads theInstruments. It is stored even if
        // the channel is closed or the bank lacks the program.
        theInstruments[channel] = program;
        measurePlayedPrograms();
        if (capturing()) {
            // Gives the instrument's name and its program change the same time in the file.
            const OneReading moment(*this);
            MIDImetaEvent(channel, 4,
                QStringLiteral("Inst #%1: %2").arg(channel + 1).arg(Mood::InstrumentName.value(program - 1)));
            MIDIWriteData(channel, MidiCapture::ProgramChange, program, 0);
        }
        // As when a channel opens: a program the bank lacks is never sent, so
        // the channel keeps sounding the one it has. A channel that has not
        // played yet goes on waiting, now for this program: until it sounds,
        // no samples need to be read.
        if (reaches(channel) && m_engine->hasPreset(program - 1)) {
            int& waiting = m_programOnFirstNote[static_cast<size_t>(channel)];
            if (waiting > 0)
                waiting = program;
            else
                post(channel, command(SynthCommand::Kind::ProgramSelect, program - 1));
        }
        DoNATask();
    });
}

// Silences an open channel and returns bend, modulation, pan and expression to their opening
// values. The program, a program still waiting and the bend range are left alone.
void QTNotePlayer::ResetNoteChannel(int channel)
{
    Guarded([&] {
        checkChannel(channel, kChannels);
        if (!reaches(channel))
            return;
        resetControllers(channel);
        post(channel, command(SynthCommand::Kind::AllNotesOff));
        post(channel, command(SynthCommand::Kind::PitchBend, kBendCentre));
        sendCC(channel, 1, 0);
        sendCC(channel, 10, 64);
        sendCC(channel, 11, 127);
    });
}

// --- Controllers ---------------------------------------------------------------

void QTNotePlayer::SetModulation(int channel, int value)
{
    // Takes a percentage. For 50, the level sent is 63.5 cut to 63, and 50 × 325.12 = 16256 is
    // stored, which GetModulation() divides by 256 to give 63 again.
    Guarded([&] {
        const int level = Int(value * 1.27);
        SetController(channel, 1, Int(value * 325.12), 1, level);
        captureControl(channel, 1, level);
    });
}

void QTNotePlayer::SetBreath(int channel, int value)
{
    Guarded([&] {
        SetController(channel, 2, Int(value * 256.0), 2, value);
        captureControl(channel, 2, value);
    });
}

void QTNotePlayer::SetPortamentoTime(int channel, int value)
{
    Guarded([&] {
        // A time above 0 also switches portamento on through controller 65; 0 or less switches it
        // off.
        const std::int32_t time = Int(value * 256.0);
        SetController(channel, 5, time, 5, value);
        SetController(channel, 65, time > 0 ? 127 : 0, 65, time > 0 ? 127 : 0);
    });
}

void QTNotePlayer::SetBalance(int channel, int value)
{
    Guarded([&] {
        const int p = std::clamp(value, 0, 127);
        SetController(channel, 8, 256 + 2 * p, 8, p);
    });
}

void QTNotePlayer::SetPan(int channel, int value)
{
    Guarded([&] {
        const int p = std::clamp(value, 0, 127);
        SetController(channel, 10, 256 + 2 * p, 10, p);
        captureControl(channel, 10, p);
    });
}

void QTNotePlayer::SetExpression(int channel, int value)
{
    Guarded([&] { SetController(channel, 11, Int(value * 256.0), 11, value); });
}

// Takes semitones, with 12 as full travel: 12 gives 8192 + 8191 = 16383 and -12 gives 1. The bend
// is captured even when the channel is not open.
void QTNotePlayer::SetPitchBend(int channel, int value)
{
    Guarded([&] {
        checkChannel(channel, kChannels);
        if (reaches(channel)) {
            m_controllers(channel, 32) = Int(value * 48.0);
            const long bend = kBendCentre + std::lround(value * 8191.0 / 12.0);
            post(channel,
                command(SynthCommand::Kind::PitchBend, static_cast<int>(std::clamp(bend, 0L, 16383L))));
        }
        // Maps the same travel to 7 bits: 12 gives 127.5, cut to 127; 0 gives 64; -12 gives
        // 0.49996, cut to 0.
        captureBend(channel, Int(value * 5.29167 + 64));
    });
}

void QTNotePlayer::SetSustain(int channel, bool on)
{
    Guarded([&] {
        const int value = on ? 127 : 0;
        SetController(channel, 64, value, 64, value);
        captureControl(channel, 64, value);
    });
}

// Shared by the controllers that take a percentage and store the same number they send: 50 becomes
// 63.
void QTNotePlayer::setLevelController(int channel, int number, int value)
{
    Guarded([&] {
        const int level = Int(value * 1.27);
        SetController(channel, number, level, number, level);
        captureControl(channel, number, level);
    });
}

void QTNotePlayer::SetReleaseTime(int channel, int value)
{
    setLevelController(channel, 72, value);
}

void QTNotePlayer::SetAttackTime(int channel, int value)
{
    setLevelController(channel, 73, value);
}

void QTNotePlayer::SetVibratoRate(int channel, int value)
{
    setLevelController(channel, 76, value);
}

void QTNotePlayer::SetVibratoDepth(int channel, int value)
{
    setLevelController(channel, 77, value);
}

void QTNotePlayer::SetReverb(int channel, int value)
{
    Guarded([&] {
        const int level = Int(value * 1.27);
        // Stored at 512 units per MIDI step, the factor GetReverb() divides by: 50 is kept as
        // 32512 and read back as 63.
        SetController(channel, 91, Int(value * 1.27 * 512), 91, level);
        captureControl(channel, 91, level);
    });
}

void QTNotePlayer::SetEffectsLevel(int channel, int value)
{
    // Drives the same controller as SetReverb(), but takes a value already in allocator units: it
    // is stored as given, and a 256th of it is sent.
    Guarded([&] { SetController(channel, 91, value, 91, value / 256); });
}

void QTNotePlayer::SetTremulo(int channel, int value)
{
    Guarded([&] {
        // 75 gives 63, while 50 and below give 0 or a negative depth. The depth is stored with its
        // sign, but 0 is what is sent and captured for a negative one.
        const std::int32_t depth = Int(value * 2.55 - 128);
        // The allocator took -128..126 here; a MIDI data byte cannot.
        const int level = midiValue(depth);
        SetController(channel, 92, depth, 92, level);
        captureControl(channel, 92, level);
    });
}

// Sets the level through expression (controller 11) and leaves m_controllers untouched, so
// GetController() does not show it.
void QTNotePlayer::SetNoteChannelVolume(int channel, std::uint32_t volume)
{
    Guarded([&] {
        checkChannel(channel, kChannels);
        sendCC(channel, 11, amplitudeCC(volume));
    });
}

void QTNotePlayer::SetNoteChannelVolume1(int channel, std::uint64_t volume)
{
    // Keeps the low 32 bits; anything above them is discarded, not clamped.
    SetNoteChannelVolume(channel, static_cast<std::uint32_t>(volume & 0xFFFFFFFFu));
}

// Splits the level over two controllers, since volume and expression multiply in the synthesizer.
// One is held at full and the other carries the level; isLion decides which. GlideChannelVolume()
// makes the same choice and must stay in step with it.
void QTNotePlayer::SetChannelVolume(int channel, int volume, int instrumentsVolume)
{
    Guarded([&] {
        checkChannel(channel, kVoices);
        const int v = std::max(volume, 0);
        theInstVol[channel] = Int(v * 1.27);
        captureControl(channel, 7, theInstVol[channel]);
        const std::uint32_t level = channelLevel(v, instrumentsVolume);
        // What sounds is the level scaled by the channel's calibration; what
        // is kept and captured is the level itself.
        const double heard = level * channelScale(channel);
        if (isLion) {
            SetController(channel, 7, 0x7FFF, 7, 127);
            // The cap comes before the cast, so a large calibration gain ends at full level and
            // does not overflow.
            SetNoteChannelVolume(channel, static_cast<std::uint32_t>(std::min(heard, 65535.0)));
        } else {
            SetNoteChannelVolume(channel, 0xFFFF);
            SetController(channel, 7, static_cast<std::int32_t>(level), 7, amplitudeCC(heard));
        }
    });
}

std::uint32_t QTNotePlayer::channelLevel(int volume, int instrumentsVolume) const
{
    // The - 1 makes a volume of 0 negative, which the next line turns into 0. With both volumes at
    // 100 and volMult at 256 the result is about 128 × 256 - 1 = 32767.
    const double raw = std::max(volume, 0) * 0.0128 * instrumentsVolume * volMult - 1;
    return raw > 0 ? static_cast<std::uint32_t>(std::min(raw, 4294967295.0)) : 0u;
}

// Moves a controller to value over a time of at most 60 seconds. Neither m_controllers nor the
// capture is changed, so the getters keep the last value that was set.
void QTNotePlayer::glide(int channel, int controller, int value, double seconds)
{
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0))
        return;
    SynthCommand c = command(SynthCommand::Kind::Glide, controller, value);
    c.frames = static_cast<std::int32_t>(std::lround(std::min(seconds, 60.0) * AudioEngine::kSampleRate));
    post(channel, c);
}

void QTNotePlayer::GlidePitchBend(int channel, int value, double seconds)
{
    Guarded([&] {
        checkChannel(channel, kChannels);
        // The same conversion as in SetPitchBend(), so a glide ends exactly where setting the
        // value would.
        const long bend = kBendCentre + std::lround(value * 8191.0 / 12.0);
        glide(channel, SynthCommand::kPitchBendGlide, static_cast<int>(std::clamp(bend, 0L, 16383L)), seconds);
    });
}

void QTNotePlayer::GlideChannelVolume(int channel, int volume, int instrumentsVolume, double seconds)
{
    Guarded([&] {
        checkChannel(channel, kVoices);
        // The target includes the calibration, as in SetChannelVolume(); without it the channel
        // would jump when its volume is next set.
        const int cc = amplitudeCC(channelLevel(volume, instrumentsVolume) * channelScale(channel));
        glide(channel, isLion ? 11 : 7, cc, seconds);
    });
}

void QTNotePlayer::GlidePan(int channel, int value, double seconds)
{
    Guarded([&] {
        checkChannel(channel, kChannels);
        glide(channel, 10, std::clamp(value, 0, 127), seconds);
    });
}

void QTNotePlayer::SetMasterVolume(int level)
{
    Guarded([&] {
        setMasterLevel(level, std::clamp(level, 0, 100));
        // A fade of no length back to gain 1, so that what an earlier fade left does not keep
        // scaling the new volume.
        postFade(1.0, 0);
    });
}

void QTNotePlayer::FadeMasterVolume(int level, int full, double gain, double seconds)
{
    Guarded([&] {
        // level is what GetMasterVolume() reports, while full sets the synthesizer's gain; the
        // fade works on top of that gain.
        setMasterLevel(level, std::clamp(full, 0, 100));
        postFade(gain, fadeFrames(seconds));
    });
}

void QTNotePlayer::StartFadeUp(int level, int full, double from, double to, double seconds)
{
    Guarded([&] {
        setMasterLevel(level, std::clamp(full, 0, 100));
        // The starting gain must be queued before the rise, which is posted as FadeOnward. The
        // first command lasts one frame when the mix is silent and none otherwise.
        postFade(from, MixSilent() ? 1 : 0);
        postFade(to, fadeFrames(seconds), SynthCommand::Kind::FadeOnward);
    });
}

// Having no engine counts as silent.
bool QTNotePlayer::MixSilent() const
{
    return !m_engine || m_engine->mixSilent();
}

// Zero, negative and NaN times give 0 frames; longer ones are capped at 60 seconds, which keeps
// the product within an int.
int QTNotePlayer::fadeFrames(double seconds)
{
    return seconds > 0 ? static_cast<int>(std::lround(std::min(seconds, 60.0) * AudioEngine::kSampleRate)) : 0;
}

// The fade concerns the whole mix but travels as a command of channel 0, so it is dropped unless
// channel 0 is open.
void QTNotePlayer::postFade(double gain, int frames, SynthCommand::Kind kind)
{
    SynthCommand fade = command(kind);
    fade.gain = static_cast<float>(std::clamp(gain, 0.0, 1.0));
    fade.frames = frames;
    post(0, fade);
}

void QTNotePlayer::setMasterLevel(int level, int full)
{
    // Kept before the check below, so the level is remembered even when channel 0 is closed and
    // nothing can be sent.
    m_masterLevel = std::clamp(level, 0, 100);
    if (!reaches(0))
        return;
    m_controllers(0, kMasterController) = Int(std::clamp(level * 1.28, 0.0, 128.0) * volMult);
    SynthCommand gain = command(SynthCommand::Kind::MasterGain);
    gain.gain = kMasterGain * static_cast<float>(full) / 100.0f;
    post(0, gain);
}

std::int32_t QTNotePlayer::controller(int channel, int number) const
{
    checkChannel(channel, kChannels);
    return m_controllers(channel, number);
}

int QTNotePlayer::GetController(int channel, int number)
{
    return Guarded([&] { return static_cast<int>(controller(channel, number)); });
}

int QTNotePlayer::GetModulation(int channel)
{
    return Guarded([&] { return static_cast<int>(controller(channel, 1) / 256.0); });
}

int QTNotePlayer::GetChannelVolume(int channel)
{
    // Undoes the volMult factor contained in the stored level; a volMult of 0 gives 0 instead of a
    // division by zero.
    return Guarded(
        [&] { return volMult > 0 ? static_cast<int>(controller(channel, 7) / double(volMult)) : 0; });
}

int QTNotePlayer::GetPan(int channel)
{
    return Guarded([&] { return static_cast<int>((controller(channel, 10) - 256) / 2.0); });
}

int QTNotePlayer::GetPitchBend(int channel, int range)
{
    // SetPitchBend() stores 48 units per semitone, so with range 12 a bend of 12 reads (576 / 48)
    // + 64 = 76. A range of 0 reads as the centre.
    return Guarded(
        [&] { return range != 0 ? static_cast<int>(controller(channel, 32) / (4.0 * range) + 64) : 64; });
}

int QTNotePlayer::GetReverb(int channel)
{
    return Guarded([&] { return static_cast<int>(controller(channel, 91) / 512.0); });
}

int QTNotePlayer::GetMasterVolume()
{
    return m_masterLevel;
}

// --- MIDI capture --------------------------------------------------------------

void QTNotePlayer::MIDIbeginCapture(const QString& credit)
{
    Guarded([&] {
        const OneReading moment(*this);
        // The capture has to be started before the credit and the opening state are written. All
        // of them share the frozen time.
        m_capture.start(now());
        if (!credit.isEmpty())
            for (int track = 0; track < MidiCapture::kTracks; ++track)
                MIDImetaEvent(track, 2, credit);
        MIDIfileUpdate();
    });
}

// Closes the capture and returns it as a standard MIDI file; if none is open, whatever m_capture
// holds is returned. Held notes get their note off in the file only, and go on sounding in the
// synthesizer.
QByteArray QTNotePlayer::MIDIendCapture()
{
    return Guarded([&] {
        if (!m_capture.isOpen())
            return m_capture.toSmf();
        const OneReading moment(*this);
        // Stopped while paused: the end follows the last event at once.
        m_capture.resume(now());
        for (int slot = 0; slot < kNoteSlots; ++slot)
            if (NotesUsed[slot])
                MIDIWriteData(NoteInst(slot, 1), MidiCapture::NoteOff, NoteInst(slot, 0), 0);
        m_capture.stop();
        return m_capture.toSmf();
    });
}

void QTNotePlayer::MIDIpause()
{
    Guarded([&] {
        const OneReading moment(*this);
        // Held notes are ended in the file before the pause begins, so they do not stretch across
        // it; the synthesizer is not told.
        for (int slot = 0; slot < kNoteSlots; ++slot)
            if (NotesUsed[slot])
                MIDIWriteData(NoteInst(slot, 1), MidiCapture::NoteOff, NoteInst(slot, 0), 0);
        m_capture.pause();
    });
}

void QTNotePlayer::MIDIRestart()
{
    Guarded([&] {
        const OneReading moment(*this);
        m_capture.resume(now());
        // Writes programs and controllers afresh after resuming, so the file goes on from the
        // values now in force.
        MIDIfileUpdate();
    });
}

void QTNotePlayer::MIDIWriteData(int channel, int status, int data1, int data2)
{
    Guarded([&] { m_capture.channelEvent(channel, status, data1, data2, now()); });
}

void QTNotePlayer::MIDImetaEvent(int channel, int type, const QString& text)
{
    // Text is stored as UTF-8. There is no guard here; the callers in this class run it inside
    // their own.
    m_capture.metaEvent(channel, type, text.toUtf8(), now());
}

// Writes the present state of the voices into the capture, all at one time: name, program, volume,
// pan, then the other controllers that have been set, and the bend.
void QTNotePlayer::MIDIfileUpdate()
{
    Guarded([&] {
        const OneReading moment(*this);
        for (int part = 0; part < kVoices; ++part) {
            const int program = std::clamp(theInstruments[part], 1, 128);
            MIDImetaEvent(part, 4,
                QStringLiteral("Inst #%1: %2").arg(part + 1).arg(Mood::InstrumentName.value(program - 1)));
            MIDIWriteData(part, MidiCapture::ProgramChange, program, 0);
            MIDIWriteData(part, MidiCapture::ControlChange, 7, theInstVol[part]);
            MIDIWriteData(part, MidiCapture::ControlChange, 10, GetPan(part));
            const auto& state = m_capturedState[static_cast<size_t>(part)];
            // Volume and pan were written above from their own records, so 7 and 10 are skipped;
            // -1 means never set since the last reset.
            for (int number = 0; number < kControllers; ++number)
                if (number != 7 && number != 10 && state[static_cast<size_t>(number)] >= 0)
                    MIDIWriteData(
                        part, MidiCapture::ControlChange, number, state[static_cast<size_t>(number)]);
            if (state[kBendSlot] >= 0)
                MIDIWriteData(part, MidiCapture::PitchBend, 0, state[kBendSlot]);
        }
    });
}

// --- Four-character codes --------------------------------------------------------

std::int32_t QTNotePlayer::OSTypeToLong(const QString& code)
{
    if (code.size() != 4)
        return -1;
    const QByteArray bytes = code.toLatin1();
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

// The inverse of OSTypeToLong(): takes the lowest byte first, so 0x61746F6E gives "nota" again.
// The unsigned copy keeps the shifts free of sign bits.
QString QTNotePlayer::LongToOSType(std::int32_t value)
{
    QString code;
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i, bits >>= 8)
        code.append(QChar(char16_t(bits & 0xFF)));
    return code;
}

QString QTNotePlayer::StrEndian(const QString& text)
{
    QString reversed = text;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// --- Not supported ---------------------------------------------------------------

void QTNotePlayer::SetKnob(int channel, int knob, int value)
{
    (void)channel;
    (void)knob;
    (void)value;
}

// Reports kNotSupported and leaves value as the caller set it.
int QTNotePlayer::GetKnob(int channel, int knob, int& value)
{
    (void)channel;
    (void)knob;
    (void)value;
    return kNotSupported;
}

void QTNotePlayer::PickInstrument(QString& instrumentName, int& instrument, QString& synthesizer)
{
    (void)instrumentName;
    (void)instrument;
    (void)synthesizer;
}

int QTNotePlayer::GetNoteChannelInfo(int channel)
{
    (void)channel;
    return kNotSupported;
}

// Leaves midiChannel and polyphony unchanged, so callers must initialize them.
void QTNotePlayer::GetPart(int part, int& midiChannel, int& polyphony)
{
    (void)part;
    (void)midiChannel;
    (void)polyphony;
}

QString QTNotePlayer::GetPartName(int part)
{
    (void)part;
    return {};
}

void QTNotePlayer::SetPart(int part, int midiChannel, int polyphony)
{
    (void)part;
    (void)midiChannel;
    (void)polyphony;
}

// Allocates nothing; the handle is 0 for any size, and DisposeOfHandle() accordingly has nothing
// to free.
std::int32_t QTNotePlayer::NewHandle(int size)
{
    (void)size;
    return 0;
}

void QTNotePlayer::DisposeOfHandle(std::int32_t handle)
{
    (void)handle;
}
