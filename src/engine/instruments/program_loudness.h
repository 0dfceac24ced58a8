#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// How loud each General MIDI program of a SoundFont is, so that a channel's
// stored volume means the same loudness whichever instrument it plays: a pad
// and a bell of one font differ by 20 dB and more at the same volume.
//
// Each program plays one fixed phrase (a chord held for three seconds and
// released) on a synthesizer of its own with FluidSynth's reverb and chorus
// on, as the engine plays it: a font's presets send to them as they please
// (FluidR3_GM's leads and synth strings 10 to 17 dB above their dry sound),
// and what a mood sounds is the sum. Its loudness is measured as ITU-R
// BS.1770 has it: K-weighted power summed over both channels. The gain of a
// program brings that phrase to kReferenceLufs, within
// kMinGainDb..kMaxGainDb. The same render tells how the program spends its
// energy over time: a pad evenly, a bell or a kalimba nearly all in its first
// half second. A mood's loudness needs that (see countedSeconds). The figures
// are kept in the data folder, under the font's file name and size, each as
// soon as it is measured, so a start measures only what the last ones left.
//
// Two ways to measure. Background (the live program): a thread of its own,
// at idle priority, measures the programs being played (measurePlayed) that
// the cache lacks, after a quiet start in which it measures nothing, and
// nothing else: a program no mood plays costs nothing, a mood switched to
// has its programs measured when it comes to play. Until a program is
// measured its gain is 1, and the channels take the measured gain at their
// next volume update. Each batch reads the font anew and gives its memory
// back when it ends. On demand (offline renders and tests): a program is
// measured on the calling thread the first time its gain is asked for, so a
// render repeats itself exactly; the figures are kept for the process's
// lifetime. Either way a program's figure is the same: the measurement
// depends on nothing but the font and the program.
//
// gain() and the setters are for one thread (the main thread); the worker
// is internal.
class ProgramLoudness {
public:
    enum class Mode { Background, OnDemand };
    // About the median program of the General MIDI fonts (TimGM6mb,
    // FluidR3_GM) with their effects, so most gains stay near 0 dB.
    static constexpr double kReferenceLufs = -14.0;
    static constexpr double kMinGainDb = -24.0;
    static constexpr double kMaxGainDb = 12.0;
    // Background: how long after measureInBackground() the worker starts
    // measuring, so the first seconds of play (the font read, the window
    // shown, the first notes) have the processor to themselves.
    static constexpr std::chrono::milliseconds kQuietStart { 10000 };

    // cacheFolder empty: nothing is read or kept on disk. Background with
    // measureNow false: nothing is measured until measureInBackground(), so
    // a font the program has not loaded yet is not loaded for it.
    // installedFolder: figures installed with the program, made at build
    // time by this same measurement for the fonts it is built beside, under
    // the cache's own file name (so another size of the font finds none);
    // they stand for what the cache lacks.
    ProgramLoudness(std::string fontPath, Mode mode, std::string cacheFolder, bool measureNow = true,
        const std::string& installedFolder = {});
    ~ProgramLoudness();
    ProgramLoudness(const ProgramLoudness&) = delete;
    ProgramLoudness& operator=(const ProgramLoudness&) = delete;

    const std::string& fontPath() const { return m_fontPath; }
    // The linear gain for 0-based program played around MIDI key
    // centreKey (the middle of the notes it plays); 1 for one not (yet)
    // measured, out of range or silent in this font.
    float gain(int program, double centreKey = kPhraseCentreKey);
    // How many seconds of the program's calibrated level a note of `seconds`
    // is worth: the phrase's energy up to the note's end (at most
    // kCountedSeconds), over the phrase's mean power. A held pad's note
    // counts its own length, a kalimba's nearly the whole phrase however
    // short it is. -1 for a program not (yet) measured, out of range or
    // silent. Measures on demand as gain() does.
    double countedSeconds(int program, double seconds);
    // Past this a note adds mostly its start, whatever the program: a pad
    // has settled, a bell died away.
    static constexpr double kCountedSeconds = 3.0;
    // The program (0-based) has its figures, measured or read (silent
    // counts as measured). Never measures.
    bool measured(int program);

    // Background: the programs (0-based; others ignored) being played now,
    // replacing the ones given before: the worker measures those the cache
    // lacks, in this order, and no other. Starts a worker when measuring is
    // on (measureInBackground) and one is needed. Main thread.
    void measurePlayed(const std::vector<int>& programs);
    // Background, before measureInBackground(): the quiet start
    // (kQuietStart), and whether the worker runs at idle priority (true: it
    // gets the processor only when nothing else wants it).
    void setQuietStart(std::chrono::milliseconds quiet) { m_quietStart = quiet; }
    void setIdlePriority(bool idle) { m_idlePriority = idle; }
    // Background, before measureInBackground(): called on the worker's
    // thread when it starts (program -1) and after each program it has
    // measured and kept.
    void setMeasuredHook(std::function<void(int program)> hook) { m_measuredHook = std::move(hook); }
    // Background: measuring is on from now (the quiet start begins): what
    // measurePlayed gave and the cache lacks is measured. Main thread.
    void measureInBackground();
    // Background: the worker stops within a few hundred samples, leaving
    // the program it was measuring unmeasured (the figures it has kept stay
    // kept); never waits for it. Any thread.
    void stop();
    // No worker is running (none started, or its batch is done), so the
    // destructor will not wait. Any thread.
    bool idle() const { return !m_running.load(std::memory_order_acquire); }
    // Blocks until no worker runs (for tests and the benchmarks). Main thread.
    void waitIdle();

    // Every one of the 128 programs has its figures, measured or read.
    bool complete();

    // What one program's phrase shows: its loudness in LUFS (NaN when the
    // font does not load, lacks the program or it is silent), the share of
    // its energy sounded by each kShareStep seconds, up to kCountedSeconds,
    // and how much louder (dB) its chord sounds in each of kRegisters
    // registers: the phrase's chord moved by registerShift(r) semitones
    // (register 1 is the phrase's own, 0 dB), within +-kMaxRegisterDb.
    static constexpr double kShareStep = 0.25;
    static constexpr int kShares = 12; // kCountedSeconds / kShareStep
    static constexpr int kRegisters = 4;
    static constexpr int kRegisterStep = 24;
    static constexpr int registerShift(int r) { return kRegisterStep * (r - 1); }
    static constexpr double kMaxRegisterDb = 12.0;
    // The middle of the phrase's chord, C3 to G4.
    static constexpr double kPhraseCentreKey = 57.5;
    struct Figures {
        double lufs;
        std::array<double, kShares> share;
        std::array<double, kRegisters> registerDb;
    };
    // The figures for program (0-based) of the font. Any thread; loads the
    // font each call.
    static Figures measureFigures(const std::string& fontPath, int program);
    // The loudness alone.
    static double measure(const std::string& fontPath, int program) { return measureFigures(fontPath, program).lufs; }
    // The phrase's length in seconds: held three, released half a second.
    static constexpr double kPhraseSeconds = 301 * 512 / 44100.0;

    // The cache file for a font: "<name>-<size>.loudness" in folder.
    static std::string cacheFile(const std::string& folder, const std::string& fontPath);

private:
    class Measurer;
    static constexpr int kPrograms = 128;
    struct Table {
        // Per program; lufs NaN for silent or missing, +inf not measured yet.
        std::array<Figures, kPrograms> programs;
    };
    // The figures of program, measured first when on demand and not yet known.
    Figures figures(int program);
    // The figures kept in file; none when it is missing or damaged.
    static std::optional<Table> load(const std::string& file);
    void save();
    void runWorker();
    // Measures program and what else is played and unmeasured, on one
    // reading of the font, given back at the end.
    void measureBatch(int program);
    // The next program for the worker, -1 when every one played is
    // measured. Under m_mutex.
    int nextToMeasure() const;
    // A worker for what is played and not measured, unless one runs or
    // measuring is off. Main thread.
    void startWorker();
    static float gainOf(const Figures& figures, double centreKey);

    std::string m_fontPath;
    Mode m_mode;
    std::string m_cacheFile;
    std::mutex m_mutex; // m_table, m_played, m_running and m_stop's wake-up, between the worker and the rest
    std::condition_variable m_wake;
    Table m_table;
    std::vector<int> m_played;
    std::chrono::milliseconds m_quietStart = kQuietStart;
    bool m_idlePriority = true;
    std::function<void(int)> m_measuredHook;
    // On demand: the font, loaded once for all the programs asked for.
    std::unique_ptr<Measurer> m_measurer;
    std::atomic<bool> m_stop { false };
    // Measuring is on (measureInBackground), and no worker measures before this.
    bool m_measuring = false;
    std::chrono::steady_clock::time_point m_quietUntil;
    // A worker runs, or is about to; set by the main thread, cleared by the
    // worker as it returns, both under m_mutex.
    std::atomic<bool> m_running { false };
    std::thread m_worker;
};
