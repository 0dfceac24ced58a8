#pragma once

#include "engine/audio/synth_command.h"
#include "engine/instruments/midi_capture.h"
#include "engine/instruments/program_loudness.h"
#include "services/array2d.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AudioEngine;
class MoodEngine;

// The note player: the one object through which the engine makes instrument
// sound. The name is the old platform's music note allocator's; here it
// stands on FluidSynth, a library in our process (no MIDI device, no sound
// server of its own), driven through AudioEngine's command queue and
// rendered by the audio thread. It plays on the FluidSynth engine: channel index i is MIDI channel i
// (0..2 the playing mood's instruments, 3 the piano keyboard; only 0..3 are
// ever opened, so the drum channel 9 is never used), and every note,
// program and controller goes to the engine as a SynthCommand. While
// MoodSound::MIDIrecOn is set, each of them is also captured as a MIDI event.
//
// Values on the synthesizer's side are kept in the old note allocator's units
// (8.8 fixed point for most controllers, pan as 256 + 2 * p, the master
// volume on controller 115), so the getters give back what the setters sent;
// what reaches FluidSynth is the MIDI value each setter documents.
//
// The player counts as installed while its allocator is open and the engine
// has a bank loaded; before that nothing sounds. The synthesizer loader opens
// it: UnInstallQTNotePlayer (when installed), InstallQTNotePlayer, the
// engine's loadBank, then NewNoteChannel for channels 0..3.
//
// Channel indices outside 0..15 (0..3 where the per-channel tables have four
// entries) are failures: operations that catch failures hand them to the
// error handler and return 0, false or an empty text.
// Main thread only.

class QTNotePlayer {
public:
    static constexpr int kChannels = 16;
    static constexpr int kVoices = 4; // channels that are ever opened: 0..3
    static constexpr int kMoodChannels = 3; // the mood's instruments; 3 is the keyboard's
    static constexpr int kNoteSlots = 16;
    // The status of an operation FluidSynth has no counterpart for.
    static constexpr int kNotSupported = -4;
    // The status of a note channel that could not be opened.
    static constexpr int kChannelFailed = -1;
    // Semitones of the pitch wheel at full bend, on every channel opened.
    static constexpr int kBendRange = 2;

    using Clock = std::function<double()>; // seconds on a monotonic time line

    QTNotePlayer();
    // Uninstalls: the engine must still exist (or be detached first).
    ~QTNotePlayer();
    QTNotePlayer(const QTNotePlayer&) = delete;
    QTNotePlayer& operator=(const QTNotePlayer&) = delete;

    // --- What it plays on ------------------------------------------------
    // The engine the commands go to; nullptr (the start) plays nothing.
    void setEngine(AudioEngine* engine) { m_engine = engine; }
    AudioEngine* engine() const { return m_engine; }
    // The mood engine whose MIDI recording switch (MIDIrecOn) says whether
    // what is sent is captured; the sound engine sets its own. nullptr (the
    // start) captures nothing.
    void setMoodEngine(const MoodEngine* engine) { m_mood = engine; }
    // Where capture times come from: the timer service's now() in the
    // program and in offline renders. The default is a steady clock.
    void setClock(Clock clock);
    // Allocator open and a bank loaded.
    bool isInstalled() const;
    // Calibrates the channels for the SoundFont or bank at fontPath (see
    // ProgramLoudness): measured in the background when inBackground, else
    // on demand on this thread; the same font keeps its figures. One it
    // replaces while measuring is stopped, never waited for. Each
    // channel's volume is then scaled by its program's gain and
    // kCalibratedChannelScale. An empty path drops the calibration.
    void calibrateFor(const QString& fontPath, bool inBackground);
    // The engine's bank has loaded (it loads at its first need in the live
    // program): a calibration in the background, which waits for that, starts.
    void bankLoaded();
    // The calibration in the background measures the programs the channels
    // play now (the playing mood's, the keyboard's once it has played), and
    // only those: after the channels open, and whenever a program changes or
    // a channel plays its first note.
    void measurePlayedPrograms();
    // The calibration in use; null without one.
    ProgramLoudness* calibration() const { return m_loudness.get(); }
    // How the bank loads calibrate: in the background for the live program,
    // on demand (the default) for offline renders, which must repeat.
    bool calibrateInBackground = false;
    // How a calibration in the background runs (ProgramLoudness): how long
    // it measures nothing after it starts, and whether at idle priority.
    // Set before calibrateFor.
    // installedFigures: the figures installed with the program
    // ("share/glimwaver/Calibration" beside its binary folder) stand for
    // what the account's cache lacks.
    struct CalibrationWorker {
        std::chrono::milliseconds quietStart = ProgramLoudness::kQuietStart;
        bool idlePriority = true;
        bool installedFigures = true;
    };
    CalibrationWorker calibrationWorker;
    // The factor a channel's level is scaled by before it is sent: 1
    // without a calibration.
    double channelScale(int channel) const;
    // The middle of the notes channel 0..3 plays (a MIDI key), which the
    // calibration weighs its program's loudness at: the playing mood's
    // register for its instruments, the calibration phrase's for the rest.
    static double centreKey(int channel);
    // With a calibration, a channel's amplitude at a program's reference
    // loudness is a quarter of its level, leaving room for a quiet
    // program's gain (at most +12 dB) under CC7 127; the overall gain makes
    // up for it.
    static constexpr double kCalibratedChannelScale = 0.25;
    // The playing mood's fixed gain for its instruments (MoodDensity), on
    // top of the calibration; 1 at the start. The mood's channels (0..2,
    // not the keyboard's) take it at their next volume update.
    void setMoodGain(double gain) { m_moodGain = gain; }
    double moodGain() const { return m_moodGain; }
    // What a note of noteMs played by General MIDI program (1..128) is
    // worth, in milliseconds at the program's calibrated level
    // (ProgramLoudness::countedSeconds): for the mood's gain. -1 without a
    // calibration or before the program is measured.
    double countedMs(int program, double noteMs) const;

    // --- Installing and removing -----------------------------------------
    // Opens the allocator (the engine set with setEngine). The note-slot
    // tables keep their entries.
    void InstallQTNotePlayer();
    // Disposes of every channel (their notes stop) and closes the allocator.
    void UnInstallQTNotePlayer();
    // Opens channel index `channel` on the loaded bank with General MIDI
    // program `instrument` (limited to 1..128, so a bad mood row still gets
    // an instrument), as a fresh channel: a pitch-wheel range of kBendRange,
    // the bend and the pan centred, no modulation, expression full. The
    // channel plays the bank the engine has loaded; the synthesizer name
    // does not choose it.
    // Returns 0, or kChannelFailed (the channel keeps its previous state)
    // when the allocator is closed, no bank is loaded or the bank lacks the
    // program. While capturing, an opened channel's program is recorded.
    // onFirstNote: the synthesizer selects the program (and reads its
    // samples) only before the channel's first note or instrument change, for
    // a channel that may never play (the piano keyboard's, or the mood's while
    // its instruments are off): a grand piano's samples are several MB.
    int NewNoteChannel(int channel, const QString& synthesizer, int instrument, bool onFirstNote = false);
    // Closes every open channel, stopping its notes.
    void DisposeNotePlayer();
    // The engine replaces the previous bank when it loads the next, so there
    // is no device to unregister. Kept for the uninstall order.
    void UnregisterSoundBank() { }
    // "nota" opens the allocator: 1 with an engine, else 0. Any other type
    // has no counterpart: 0.
    int OpenDefaultComponent(const QString& type, const QString& subtype);
    // Closes the allocator, whichever instance is passed.
    void CloseComponent(int instance);

    // --- Notes and instruments ---------------------------------------------
    // Starts a note, or ends it with velocity 0; pitch and velocity are
    // limited to 0..127. Does nothing, and captures nothing, unless installed.
    void PlayNote(int channel, int pitch, int velocity);
    // A note off for every sounding note slot, in slot order, erasing the
    // slot's colour block while the colours window is on. The slot tables
    // are left as they are.
    void AllNotesOff();
    // Gives channel 0..3 General MIDI program `instrument` (limited to
    // 1..128). The program is kept and captured also when not installed; it
    // reaches the synthesizer only when the loaded bank has it, and on a
    // channel still waiting for its first note (onFirstNote) at that note.
    void SetInstrumentNumber(int channel, int instrument);
    // The program channel 0..3 was last given (0 before any, or outside).
    int InstrumentNumber(int channel) const
    {
        return channel >= 0 && channel < kVoices ? theInstruments[static_cast<size_t>(channel)] : 0;
    }
    // A channel waiting for its first note (NewNoteChannel's onFirstNote)
    // selects its program now, so that its first note finds the samples
    // read: the keyboard's, as its window opens. In the live program this
    // is also a first need of the bank, which starts loading. Nothing for a
    // channel that is not waiting or not open.
    void SelectWaitingProgram(int channel);
    // FluidSynth has no pending allocator work.
    void DoNATask() { }
    // Stops the channel's notes and sets its controllers back to their
    // defaults.
    void ResetNoteChannel(int channel);

    // --- Controllers (values on the old allocator's scales) -----------------
    // Level 0..100 → CC1 Int(v × 1.27).
    void SetModulation(int channel, int value);
    // MIDI value → CC2.
    void SetBreath(int channel, int value);
    // MIDI value → CC5, then CC65 (portamento on) 127 when above 0, else 0.
    void SetPortamentoTime(int channel, int value);
    // Balance 0..127 → CC8.
    void SetBalance(int channel, int value);
    // Pan 0 (left) .. 127 (right), limited → CC10.
    void SetPan(int channel, int value);
    // MIDI value → CC11.
    void SetExpression(int channel, int value);
    // Semitones -12..12 of the mood's bend setting → a pitch bend of
    // 8192 + round(v × 8191 / 12); with the wheel range of 2 this sounds as
    // the recorded event Int(v × 5.29167 + 64) plays in any MIDI player.
    void SetPitchBend(int channel, int value);
    // CC64 127 or 0.
    void SetSustain(int channel, bool on);
    // Levels 0..100 → CC72, CC73, CC76, CC77 Int(v × 1.27).
    void SetReleaseTime(int channel, int value);
    void SetAttackTime(int channel, int value);
    void SetVibratoRate(int channel, int value);
    void SetVibratoDepth(int channel, int value);
    // Level 0..100 → CC91 (reverb send) Int(v × 1.27).
    void SetReverb(int channel, int value);
    // Allocator units (8.8) → CC91 v / 256. Not captured.
    void SetEffectsLevel(int channel, int value);
    // Level 0..100 → CC92 Int(v × 2.55 − 128) limited to 0..127.
    void SetTremulo(int channel, int value);

    // Channel 0..3's loudness from its own volume (0..100; negative while
    // muted counts as 0) and the instruments volume: the level
    // 65536 × v/100 × instruments/100 − 1 (at least 0) as amplitude, sent as
    // CC7 = round(127 × sqrt(level / 65535)) because the SoundFont volume
    // curve is about squared; the stage held fixed (isLion) sends 127.
    // theInstVol gets Int(v × 1.27), which is captured as CC7.
    void SetChannelVolume(int channel, int volume, int instrumentsVolume);
    // The note-channel volume stage alone, 16.16 fixed point (65535 full),
    // sent as CC11 on the same curve.
    void SetNoteChannelVolume(int channel, std::uint32_t volume);
    void SetNoteChannelVolume1(int channel, std::uint64_t volume);
    // Glides: the synthesizer moves the channel's pitch bend, volume or pan
    // from the value last set to the one given, evenly over `seconds`, in
    // steps of a few milliseconds (AudioEngine::kGlideStepFrames). The
    // values are those the setters above would send; nothing is kept or
    // captured, so the controllers and a MIDI recording keep the values set
    // at each tick. Seconds <= 0 does nothing.
    void GlidePitchBend(int channel, int value, double seconds);
    void GlideChannelVolume(int channel, int volume, int instrumentsVolume, double seconds);
    void GlidePan(int channel, int value, double seconds);
    // The overall volume 0..100 (limited) for the whole synthesizer: the
    // engine's instrument bus gain is kMasterGain × L / 100, reached over a
    // few milliseconds.
    void SetMasterVolume(int level);
    // Ends any fade: the whole mix at full level (reached over a few ms).
    // A fade's tick: the overall volume reads `level` from now on (what
    // GetMasterVolume gives) while the instruments play at overall volume
    // `full`, and the whole mix's fade gain (0..1) moves to `gain` over
    // `seconds` in even steps of decibels (seconds <= 0: over a few ms).
    void FadeMasterVolume(int level, int full, double gain, double seconds);
    // A fade's start: as FadeMasterVolume, the fade gain going to `from`
    // (at once over a silent mix, where nothing can click, else over a few
    // ms) and from there on to `to` over `seconds`, so the sound rises from
    // the moment play starts rather than from the fade's first tick.
    void StartFadeUp(int level, int full, double from, double to, double seconds);
    // Whether the mix under the fade is silent now (AudioEngine::mixSilent);
    // true without an engine.
    bool MixSilent() const;
    // The instrument bus gain at overall volume 100. With every channel
    // scaled by kCalibratedChannelScale and its program's gain, this puts
    // the instruments of the built-in moods at overall volume 50 near
    // -22 LUFS (with their soundfiles near -21), their peaks under the
    // master limiter's knee but for rare ones.
    static constexpr float kMasterGain = 13.0f;

    int GetModulation(int channel);
    int GetChannelVolume(int channel);
    // The pan 0..127 last set; a fresh channel reads 64 (centre).
    int GetPan(int channel);
    int GetPitchBend(int channel, int range);
    int GetReverb(int channel);
    // The overall volume as last set (limited to 0..100), so a fade that
    // starts from it starts where the sound is.
    int GetMasterVolume();
    // The controller value last sent, in allocator units.
    int GetController(int channel, int number);

    // --- MIDI capture -----------------------------------------------------
    MidiCapture& MIDIcapture() { return m_capture; }
    const MidiCapture& MIDIcapture() const { return m_capture; }
    // Starts an in-memory capture now, writing the credit line (when given)
    // as a notice on every track, then the channels' state (MIDIfileUpdate).
    // The caller then sets the mood engine's MIDIrecOn.
    void MIDIbeginCapture(const QString& credit = {});
    // Ends the capture with a note off for every sounding note slot and
    // gives the Standard MIDI File.
    QByteArray MIDIendCapture();
    // A pause of the recording: a note off for every sounding note slot,
    // then the capture's time line stops. The synthesizer's notes go on.
    void MIDIpause();
    // The resume: each track goes on where it stopped, and the channels'
    // setup is written again, with a delta of 0 after the track's last event
    // before the pause (the pause's note-offs, where it has some).
    void MIDIRestart();
    // The start, a pause, a resume and the end (and an instrument's name
    // with its program) each read the clock once and write all their events
    // at that reading: on a busy machine a step takes its time, and one
    // spread over several readings would leave a gap where the paused time
    // is cut out.
    // One channel event on the capture, at the clock's time.
    void MIDIWriteData(int channel, int status, int data1, int data2);
    // A meta event of `type` with text on the channel's track.
    void MIDImetaEvent(int channel, int type, const QString& text);
    // For channels 0..3, at one reading of the clock: the instrument's
    // name, its program, CC7 from theInstVol, CC10 from GetPan, then every other
    // captured controller and the pitch bend as last set (also while no
    // recording ran), so a recording's start and each resume hold each
    // channel's whole state before any note.
    void MIDIfileUpdate();

    // --- Helpers for four-character codes -------------------------------------
    // The code with its first character in the lowest byte; -1 when it is
    // not four characters long.
    static std::int32_t OSTypeToLong(const QString& code);
    static QString LongToOSType(std::int32_t value);
    // The characters in reverse order.
    static QString StrEndian(const QString& text);

    // --- No counterpart on FluidSynth and no caller: "not supported" ------------
    // Knobs (SoundFont instruments have none), the instrument picker, part
    // queries and memory handles. They change nothing and give kNotSupported,
    // 0 or an empty text.
    void SetKnob(int channel, int knob, int value);
    int GetKnob(int channel, int knob, int& value);
    void PickInstrument(QString& instrumentName, int& instrument, QString& synthesizer);
    int GetNoteChannelInfo(int channel);
    void GetPart(int part, int& midiChannel, int& polyphony);
    QString GetPartName(int part);
    void SetPart(int part, int midiChannel, int polyphony);
    std::int32_t NewHandle(int size);
    void DisposeOfHandle(std::int32_t handle);

    // --- Fields ------------------------------------------------------------------
    // Per note slot: [slot, 0] the pitch, [slot, 1] the channel index of the
    // slot's note. Written by the note scheduler.
    Array2D<int> NoteInst { kNoteSlots, 2 };
    // True during a slot's note phase. Written by the note scheduler.
    std::array<bool, kNoteSlots> NotesUsed {};
    // The program 1..128 last given to channel 0..3.
    std::array<int, kVoices> theInstruments {};
    // The channel volume 0..127 last set on channel 0..3.
    std::array<int, kVoices> theInstVol {};
    // The synthesizer whose bank is loaded, set by the loader.
    int synthNum = 0;
    QString synthName;
    // Scale of the volume operations; the application sets 512.
    int volMult = 512;
    // The amplitude stage of SetChannelVolume, 16.16 fixed point.
    std::uint32_t channelLevel(int volume, int instrumentsVolume) const;
    void glide(int channel, int controller, int value, double seconds);
    // Which stage of the channel volume carries the level: false sends it as
    // controller 7 (and holds the note-channel volume full), true the other
    // way round. Both sound the same here; the application leaves it false.
    bool isLion = false;
    // Set and read by the synthesizer loader only; no FluidSynth meaning.
    int musicComponent = 0;
    int instComponent = 0;
    int musicCmpt = 0;

private:
    static constexpr int kControllers = 128;
    static constexpr int kMasterController = 115;

    void checkChannel(int channel, int count) const;
    // The channel is open and the player installed: commands reach the engine.
    bool reaches(int channel) const;
    void post(int channel, SynthCommand command);
    void selectWaitingProgram(int channel);
    void sendCC(int channel, int number, int value);
    // Keeps value as the channel's controller (allocator units) and sends
    // the MIDI control change, when the channel is open and installed.
    void SetController(int channel, int number, std::int32_t value, int midiController, int midiValue);
    void resetControllers(int channel);
    std::int32_t controller(int channel, int number) const;
    // Sends and captures Int(level × 1.27) on one controller.
    void setLevelController(int channel, int number, int value);
    // Keeps a captured control change (or the pitch bend's data byte) as
    // the channel's state for MIDIfileUpdate, and captures it while a
    // recording runs.
    void captureControl(int channel, int number, int value);
    void captureBend(int channel, int value);
    // The capture's time: the step's one reading within a step, else the clock.
    double now() const;
    bool capturing() const;
    // Holds one reading of the clock for the capture's events while it lives;
    // nested, the outer step's reading stands.
    class OneReading {
    public:
        explicit OneReading(QTNotePlayer& player);
        ~OneReading();
        OneReading(const OneReading&) = delete;
        OneReading& operator=(const OneReading&) = delete;

    private:
        QTNotePlayer& m_player;
        bool m_outer;
    };
    // Keeps level as the overall volume and sends the instruments' gain for
    // overall volume full; the fade gain, reached over frames.
    void setMasterLevel(int level, int full);
    void postFade(double gain, int frames, SynthCommand::Kind kind = SynthCommand::Kind::Fade);
    // Frames of a fade of `seconds` (at most a minute); 0 for none.
    static int fadeFrames(double seconds);

    AudioEngine* m_engine = nullptr;
    const MoodEngine* m_mood = nullptr;
    Clock m_clock;
    std::optional<double> m_stepTime;
    int noteAllocator = 0;
    std::array<std::int32_t, kChannels> theNoteChannel {};
    // Per channel, the program (1..128) its first note selects; 0 for none.
    std::array<int, kChannels> m_programOnFirstNote {};
    Array2D<std::int32_t> m_controllers { kChannels, kControllers };
    // Channels 0..3's captured state: the MIDI value each captured
    // controller was last given, the pitch bend's data byte in the last
    // slot; -1 for a controller not given since the channel was reset (a
    // reset leaves no modulation and the bend centred).
    static constexpr int kBendSlot = kControllers;
    std::array<std::array<int, kControllers + 1>, kVoices> m_capturedState {};
    int m_masterLevel = 100;
    MidiCapture m_capture;
    std::shared_ptr<ProgramLoudness> m_loudness;
    // Calibrations replaced while their worker still measured: asked to
    // stop and freed once it has, so a switch of font never waits for one.
    std::vector<std::shared_ptr<ProgramLoudness>> m_stoppingLoudness;
    void dropCalibration();

    double m_moodGain = 1;
};
