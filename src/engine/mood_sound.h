#pragma once

#include "engine/instruments/note_scheduler.h"
#include "engine/instruments/synthesizers.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/scheduled_start.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "model/mood_sound_notes.h"
#include "services/array2d.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTNotePlayer;
class SoundfileVoices;
class SoundfileSound;

// The sound engine's state (module MoodSound), held by one MoodEngine: play
// state, volumes, mood fades, mood timer, note slots, effect and pan phases,
// the playing mood's soundfiles and recording switches. Every property starts
// at its first-run value, so a new MoodEngine starts afresh. The per-mood
// arrays live with the mood table (Mood:: in model/mood.h), ScaleKeyOffset with note
// choice (model/mood_sound_notes.h), the synthesizer's with its loader
// (synthesizers.h).
// Main thread only.
namespace MoodSound {

inline constexpr int kNoteSlots = 16;
inline constexpr int kInstruments = 3;
inline constexpr int kMaxSoundfiles = 32;
inline constexpr int kSoundfileSettings = 12;
// theInst of a slot that no instrument owns.
inline constexpr int kNoInstrument = 999;

// The engine's state in groups, each with its first-run values, so that a
// group is reset, compared or handed over whole. MoodEngine holds one of each.

// --- Play state, volumes and mood fades -----------------------------------
struct PlayState {
    bool PlayIt = true; // false while paused
    // The overall volume in force, 0..100: the player's level (0 while
    // muted) as its last command gave it, or where a fade has it now. The
    // user's level itself belongs to the player (PlayerValues).
    int MasterVolSet = 50;
    int InstrumentVol = 50; // instruments volume in use, 0..100; 0 while muted
    int SoundfileVol = 50; // soundfiles volume in use, 0..100; 0 while muted
    bool fadeUpMoodOK = false; // fade the overall volume up whenever play starts
    int fadeUpMoodVolTime = 5; // seconds
    bool fadeDnMoodOK = true; // fade down before a mood change asked for by a timer
    int fadeDnMoodVolTime = 5; // seconds; also how early a schedule row starts
    bool fadeUpMood = false; // a fade-up runs
    // The running fade-up began over a silent mix: the soundfiles came in
    // under it at their levels at once, not at its first tick.
    bool fadeUpOverSilence = false;
    bool fadeDnMood = false; // a fade-down runs
    int fadeMoodVol = 0; // overall volume the running fade starts from
    double fadeTime = 0; // seconds of fade done (up) or left (down)
    int theNextMood = 0; // made current when the fade-down ends
    double SFvolNormalize = 100.0; // divisor of soundfile volumes
    bool operator==(const PlayState&) const = default;
};

// --- Mood timer and mood changes --------------------------------------------
struct MoodTimerState {
    bool MoodTimerOn = false;
    int MoodChangeMode = 1; // 0 random in the theme, 1 list order, 2 marked moods
    int MoodTimeCount = 0; // seconds counted for the mood timer or a schedule row
    int MoodTimerTotal = 0; // the seconds that count runs to
    bool MoodTimerSaved = false; // a schedule row holds the mood timer
    int savedMoodNum = 0;
    int savedMoodTimeCount = 0;
    bool byTimer = false; // the change being asked for comes from a timer or schedule row
    bool TODeventOn = false; // the change being asked for comes from a schedule row
    // The Shuffle menu item's check mark as UpdateMoodTimer last set it (checked
    // exactly when the play order is random); ShuffleMood toggles from it.
    bool ShuffleChecked = false;
    // A schedule row's minimum play time is being counted in MoodTimeCount.
    // The engine sets it as rows start and end; the schedule reads it.
    bool scheduleCounting = false;
    // The minimum play time, in seconds, of the schedule row that started
    // last: the schedule gives it as the row fires.
    double scheduleMinPlayTime = 0;
    bool operator==(const MoodTimerState&) const = default;
};

// --- Note slots and instruments -----------------------------------------
struct NoteSlots {
    // Instrument 0..2 owning each slot, kNoInstrument for a slot no one owns.
    std::array<int, kNoteSlots> theInst {};
    int allNotes = 0; // slots given out, at most 16
    std::array<int, kInstruments> MaxNotes {}; // most notes counted as sounding, 1..16
    std::array<int, kInstruments> TotalNotes {}; // current target polyphony
    std::array<int, kInstruments> NoteCount {}; // notes counted as sounding now
    std::array<int, kInstruments> VolumeSigma {}; // velocity variation 0..100
};

// --- Effects and pan sweeps (phases in radians) ----------------------------
struct Sweeps {
    std::array<double, kInstruments> ModEffectsDelta {};
    std::array<double, kInstruments> PitchEffectsDelta {};
    std::array<double, kInstruments> VolEffectsDelta {};
    std::array<double, kInstruments> MoodPanPhase {};
    bool MoveMoodSounds = false;
    double dPhase = 0; // phase step of one effects tick; set by Init
    std::vector<double> SoundfilePanPhase; // per soundfile
    bool MoveSoundfileSounds = false;
    // Running phases of the instrument and soundfile pan sweeps. Never reset by
    // a mood change: a new mood's sweep goes on from where the last one stood.
    double MoodPanDelta = 0;
    double SoundfilePanDelta = 0;
};

// --- Soundfiles of the playing mood and of the soundfiles folder -----------
// The sound objects themselves belong to soundfile playback.
struct SoundfileTables {
    Array2D<int> SoundfileData { kMaxSoundfiles, kSoundfileSettings }; // 12 settings per soundfile
    std::vector<bool> Available = std::vector<bool>(kMaxSoundfiles); // the entry's file was found
    int NumSoundfiles = 0;
    std::vector<bool> SoundfilePlaying; // per soundfile; sized by Init
    std::vector<double> SoundfilePauseTimeLeft = std::vector<double>(kMaxSoundfiles); // seconds
    std::vector<double> SoundfilePlayTimeLeft = std::vector<double>(kMaxSoundfiles); // seconds
    std::vector<int> SoundfileGoalVol = std::vector<int>(kMaxSoundfiles);
    std::vector<double> SoundfileFadeTime = std::vector<double>(kMaxSoundfiles); // seconds
    std::vector<double> SoundfileFadeDeltaTime; // seconds into the fade; sized by Init
    std::vector<QFileInfo> Soundfile; // the files of the soundfiles folder
    Array2D<QString> SoundFolderData { 0, 4 }; // four text columns per folder file
    QFileInfo GlimWaverSoundfilesPath; // the soundfiles folder
    QString SoundFolderPath; // a soundfiles folder path kept in the mood file
    int SoundfileMaxSize = 0; // bytes; 0 = no limit
    bool SoundfileChgAll = false; // the editor applies a soundfile change to all moods
    bool resetMoodPlaying = false; // reload the playing mood after dropped files are added
};

// --- Recording switches -------------------------------------------------------
struct RecordingSwitches {
    bool RecOn = false;
    bool RecordPaused = false;
    bool AudioRecOn = false;
    bool MIDIrecOn = false; // a MIDI capture runs: the note player captures what it sends
    bool RecordSignOn = false;
    bool RecordTimerEnabled = false;
    int theRecordMethod = 0;
    int RecordLength = 0;
    QString RecordFilePath; // first run: the Documents folder
    QString RecordFileName = QStringLiteral("GlimWaver Audio");
    QFileInfo RecordDirectory; // first run: the folder at RecordFilePath
    QFileInfo RecordFolder;
    std::uint64_t RecordElapsedTime = 0;
    std::uint64_t RecordLastTime = 0;
};

} // namespace MoodSound

// The engine that plays moods: one object holding every group of the engine's
// state, its soundfile playback, soundfiles folder, note scheduler and level
// commands, the note player and soundfile voices it plays through, and the
// operations on the mood as a whole. The program's core owns one for the
// program's whole life, made before the preferences are read, which restore
// some of its values, and hands it to whatever needs it; a test that wants a
// fresh engine makes its own. Not copied or moved: its parts and users hold
// references to it.
class MoodEngine {
public:
    // Every group at its first-run values; the recording folder is the
    // Documents folder.
    MoodEngine();
    ~MoodEngine();
    MoodEngine(const MoodEngine&) = delete;
    MoodEngine& operator=(const MoodEngine&) = delete;
    MoodEngine(MoodEngine&&) = delete;
    MoodEngine& operator=(MoodEngine&&) = delete;

    // The engine's start-up, once, after the timer registry exists and before the
    // first SetMood: sizes the soundfile tables, sets dPhase from the effects
    // timer's period and scans the soundfiles folder. Failures go to the error handler.
    void Init();

    // Makes mood n of the mood table current (through the table's owner,
    // Mood::tableOwner().setPlayingMood, which also finds its place in the
    // mood timer's list) and plays it unless paused: stops all sound,
    // restarts the mood timer's count, loads key, note patterns, instruments,
    // effect and pan phases, soundfiles, tempo and volumes, refreshes the
    // displays and starts sound again, and reports MoodStarted. n is not
    // checked: callers pass a valid mood. A failure goes to the error handler
    // and leaves the steps before it done.
    void SetMood(int n);
    // The one way the mood changes (the user's commands, the mood timer and
    // the schedule's rows all end here): the mood's row in the shown theme
    // becomes Mood::currentMoodRow (-1 when the theme does not list it;
    // through the table's owner, setPlayingRow), then SetMood.
    void ChangeMood(int n);
    // The playing mood's random key change of step v semitones from now on;
    // 0 stops it and takes the key back to the mood's own at once
    // (KeyChanged).
    void SetKeyChange(int v);

    // The playing mood's three instrument names joined by ", ". Failures go to
    // the error handler, which then leaves what was built.
    QString GetCurrentInstList() const;

    // "Now Playing: " or "Now Paused: ".
    QString GetPlayState() const;

    // --- The mood timer and every mood change (timing/mood_timer.h says how
    // they work together and what the play-order codes mean) ---------------

    // The one-second tick. While playing and no mood fade runs, counts the mood
    // timer (changing the mood on the tick that brings the count past the mood's
    // play time) and a schedule row's minimum play time (then going back to the
    // mood saved when the row started). The picture timer counts in work of its
    // own registered on the same tick. Failures go to the error handler.
    void DoOneSecUpdate();

    // The entry of every mood change asked for by the user, the mood timer or the
    // schedule: mood n (below 0: the mood saved when a schedule row suspended the
    // mood timer, else the playing mood); schedule is true when a schedule row
    // asks. A mood that is not in the table (deleted since it was saved or
    // scheduled) gives the playing mood. Failures go to the error handler.
    void fadeChangeMood(int n, bool schedule);
    // fadeChangeMood with the mood in that row of the shown theme; nothing for a
    // row outside the theme table.
    void fadeChangeMoodRow(int row);
    // Gives a suspended mood timer back with the count it had; refreshes its
    // displays unless the application is shutting down.
    void restoreMoodTimer();
    // Switches the mood timer off and clears its count.
    void CancelMoodTimer();
    // Applies the mood timer's state after it was switched or set: refreshes its
    // displays, moves at once to a marked mood when the timer runs in marked
    // order and the playing mood is not marked, forgets a suspended timer when
    // the timer is off. Failures go to the error handler.
    void SetMoodTimer();
    // The player's command: switches the mood timer on or off, then SetMoodTimer.
    void SetMoodTimer(bool on);

    // Changes to the mood that play order `mode` gives one step (+1 next, -1
    // previous) away; when it gives none, switches the mood timer off and the
    // mood plays on. Failures go to the error handler.
    void selectMood(int step, int mode);
    // The mood that play order `mode` gives, or -1. Failures go to the error handler.
    int getNextMoodNum(int step, int mode);
    // selectMood(+1, kTimerOrder) and selectMood(-1, kTimerOrder): the play order's next and previous.
    void NextMood();
    void PreviousMood();
    // The Shuffle command: while unchecked, starts the mood timer in random
    // order; while checked, stops it and sets list order.
    void ShuffleMood();

    // Reports the mood timer's state (EngineHost::moodTimerChanged) after
    // switching it off when the moods list is empty, with the Shuffle check mark
    // and the seconds of the playing mood's play time. Failures go to the error
    // handler.
    void UpdateMoodTimer();
    // The next-mood line of the status display: "At h:mm AM: <name>" for the
    // schedule's next row when it comes before the mood timer's change (or the
    // timer is off), else for the timer's next mood ("a Shuffled Mood..." in
    // random order); "(Mood Timers Off)" when neither comes. In random order it
    // draws once from Random::shared(). Failures go to the error handler.
    QString getNextMoodUp();
    // The play schedule the next-mood line reads (its owner's); nullptr, the
    // start, is no schedule. The owner takes it back before it goes.
    void setSchedule(const ScheduleView* schedule) { m_schedule = schedule; }
    const ScheduleView* schedule() const { return m_schedule; }

    // The overall-volume fade of the effects tick, one 0.2 s step: a fade-up
    // rises toward MasterVolSet and ends there; a fade-down falls toward 0 and,
    // when it gets there, changes to theNextMood, then gives the mood timer back
    // (or, for a schedule row, starts counting its minimum play time). At most
    // one of the two runs. Failures go to the caller.
    void DoMoodFade();
    // Stops a mood fade under way where it stands, for a fade that takes the
    // sound over from there (the sleep fade): a fade-up rises no further, and
    // a fade-down of a timed change falls no further and its change is given
    // up (a mood timer's change comes again at its next count; a schedule
    // row gives back the mood timer it suspended, as restoreMoodTimer). Gives
    // the overall volume that, put in force (SetMasterVol, which takes the
    // fade's gain back to full), sounds as loud as the mix under the fade does
    // now: MasterVolSet times the fade's gain at the lower end of its glide
    // under way, truncated, so that nothing is heard louder than before. No
    // value, and nothing changes, when no mood fade runs. Failures go to the
    // caller.
    std::optional<int> StopMoodFade();

    // --- The movements of the playing mood's sound (sound_effects.h) ---------

    // Sets the instruments' pans, the offsets of their pan sweep (asin of the
    // pan, so the sweep passes through the set pan at running phase 0) and the
    // sweep's switch for mood m (always the playing mood). Failures go to the
    // error handler.
    void SetMoodPanPhase(int m);

    // One effects tick (every 0.2 s while sound plays): modulation, pitch bend
    // and swell of the three instruments as triangle waves of their periods
    // (sent on every tick), then the overall-volume fade (DoMoodFade), then the
    // instrument and soundfile pan sweeps. Failures go to the error handler.
    void DoSoundEffects();

    // The phase one tick on: type 0 steady (one cycle per period seconds),
    // 1 random steps of up to 2 pi / period, 2 a random walk whose spread shrinks
    // as the period nears 70 s; any other type keeps the phase. Period 0 gives
    // 0. A steady or random-step phase past pi continues from -pi (and the other
    // way round); the random walk is held within -pi..pi and never wraps. A
    // failure goes to the error handler and gives 0.
    double UpdatePhase(int type, double period, double phase) const;

    // --- Play, pause and stop (play_control.h) ----------------------------

    // Starts or stops all sound according to PlayIt, then refreshes what shows
    // the play state: the picture window's line, a running recording (paused and
    // resumed with play while the preference says so) and the playing mood's
    // speaker marker in the moods list. Failures go to the error handler.
    void PauseResumePlay();
    // Starts all sound of the playing mood: the soundfile-fade and effects
    // timers, the instruments, the soundfiles, and the overall volume (from 0,
    // or from where an interrupted fade-down stood, when fading up). Drops a
    // pending fade-down and the mood change waiting for it. Failures go to the
    // error handler.
    void BeginSound();
    // Stops the effects and soundfile-fade timers, every note slot and all
    // sound. Fade flags stay as they are. Failures go to the error handler.
    void StopSound();
    // Reports the play state to whoever shows it (EngineHost::playStateChanged).
    // Failures go to the error handler.
    void UpdatePlayIt();

    // --- The instruments' volumes (instrument_voices.h) --------------------

    // Applies instrument i's volume of the playing mood (column RelativeVolume
    // + i, negative while muted) with the instruments volume InstrumentVol.
    // Failures go to the caller.
    void SetInstrumentVolume(int i);
    // SetInstrumentVolume for 0, 1 and 2. Failures go to the error handler.
    void SetInstrumentsVolumes();
    // Applies MasterVolSet: ends a fade-up, lets a fade-down go on from the new
    // level, and sets the soundfiles and the note player to it. Failures go to
    // the caller.
    void SetMasterVol();

    // --- The note player and the soundfile voices (instrument_voices.h) ----

    // The note player the engine's instruments play through: the sound engine
    // sets the one it owns while it lives (tests set their own).
    // NilObjectException while none is set.
    QTNotePlayer& notePlayer() const;
    // Whether a note player is set, that is whether a sound engine runs.
    bool hasNotePlayer() const { return m_player != nullptr; }
    void setNotePlayer(QTNotePlayer* player) { m_player = player; }
    // The soundfile voices the engine plays through, set by whoever makes the
    // sound engine; nullptr, the start, opens nothing.
    SoundfileVoices* soundfileVoices() const { return m_voices; }
    void setSoundfileVoices(SoundfileVoices* voices) { m_voices = voices; }
    // The framework's "open as sound": file as a sound of the engine's voices,
    // or nullptr (no voices, not a playable soundfile, or no free voice).
    std::unique_ptr<SoundfileSound> OpenAsSound(const QFileInfo& file) const;

    // Gives instrument i (0..2) General MIDI program n. Failures go to the caller.
    void SetInstNum(int i, int n);
    // The piano keyboard's program n. Failures go to the error handler.
    void PianoPlayerInstrument(int n);
    // Plays (or with velocity 0 ends) a note of the piano voice, centred and at
    // full channel volume whatever the mood's levels; the overall volume still
    // governs it. Failures go to the error handler.
    void PianoPlayerNote(int pitch, int velocity);
    // The piano voice's program selected before its first note, so the note
    // sounds at once (QTNotePlayer::SelectWaitingProgram). Failures go to the
    // error handler.
    void PianoPlayerReady();

    // --- The synthesizer (synthesizers.h) ------------------------------------

    // Loads synthesizer n with the playing mood's three programs (and 1, the
    // piano, on channel 3); when it cannot be loaded, synthesizer 1 takes its
    // place in memory. Then lists the devices, takes the loaded number and name,
    // and gives the new channels the mood's pans, the instrument volumes and the
    // overall volume. When synthesizer 1 does not load either, MIDIsynthError
    // goes to the error handler ("We can't load the MIDI synth"), after a
    // bank still in the engine (one that played on while the built-in font
    // failed to load) is taken up again as the synthesizer in use. Blocks while a
    // bank file loads. Failures go to the error handler.
    void LoadSynth(int n);
    // LoadSynth(1).
    void LoadDefaultSynth();

    // --- The engine's periodic work --------------------------------------------

    // Registers the engine's work on the timer registry's ticks: the mood
    // timer's count (DoOneSecUpdate) on the one-second tick, DoSoundEffects on
    // the effects tick, the soundfiles' fades on the fade tick and the note
    // slots' firings. The work stays registered while the registrations live;
    // the sound engine holds them for as long as it runs.
    [[nodiscard]] std::vector<CarbonTimer::TickRegistration> registerTimerWork();

    MoodSound::PlayState play;
    MoodSound::MoodTimerState moodTimer;
    MoodSound::NoteSlots notes;
    MoodSound::Sweeps sweeps;
    MoodSound::SoundfileTables soundfiles;
    MoodSound::RecordingSwitches recording;

    SoundfilePlayback playback { *this };
    SoundfileFolder soundfileFolder { *this };
    NoteScheduler scheduler { *this };
    LevelCommands levels { *this };

private:
    QTNotePlayer* m_player = nullptr;
    SoundfileVoices* m_voices = nullptr;
    const ScheduleView* m_schedule = nullptr;
};

namespace MoodSound {

// --- Operations ----------------------------------------------------------------

// The module state beside the engine object back to its first-run values:
// the note-choice offset and the synthesizer's; the per-mood arrays stay with
// the mood table. An engine keeps its values: a test that wants a fresh one
// makes its own. Start-up stage 1 and tests call it.
void resetModuleState();

} // namespace MoodSound
