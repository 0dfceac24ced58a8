#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// How loud each General MIDI program of a SoundFont is, so that a channel's
// stored volume means the same loudness whichever instrument it plays: a pad
// and a bell of one font differ by 20 dB and more at the same volume.
//
// Each program plays one fixed phrase (a chord held for three seconds and
// released) on a synthesizer of its own, dry, and its loudness is measured as
// ITU-R BS.1770 has it: K-weighted power summed over both channels. The gain
// of a program brings that phrase to kReferenceLufs, within
// kMinGainDb..kMaxGainDb. The same render tells how the program spends its
// energy over time: a pad evenly, a bell or a kalimba nearly all in its first
// half second. A mood's loudness needs that (see countedSeconds). The figures
// are kept in the data folder, under the font's file name and size, so the
// next start measures nothing.
//
// Two ways to measure. Background (the live program): a thread of its own
// measures every program the cache lacks, and until a
// program is measured its gain is 1; the channels take the measured gain at
// their next volume update. On demand (offline renders and tests): a
// program is measured on the calling thread the first time its gain is
// asked for, so a render repeats itself exactly; the figures are kept for
// the process's lifetime. Either way a program's figure is the same: the
// measurement depends on nothing but the font and the program.
//
// gain() is for one thread (the main thread); the worker is internal.
class ProgramLoudness {
public:
    enum class Mode { Background, OnDemand };
    // About the median program of the General MIDI fonts (TimGM6mb, FluidR3_GM),
    // so most gains stay near 0 dB.
    static constexpr double kReferenceLufs = -14.0;
    static constexpr double kMinGainDb = -24.0;
    static constexpr double kMaxGainDb = 12.0;

    // cacheFolder empty: nothing is read or kept on disk. Background with
    // measureNow false: nothing is measured until measureInBackground(), so
    // a font the program has not loaded yet is not loaded 128 times for it.
    ProgramLoudness(std::string fontPath, Mode mode, std::string cacheFolder, bool measureNow = true);
    ~ProgramLoudness();
    ProgramLoudness(const ProgramLoudness&) = delete;
    ProgramLoudness& operator=(const ProgramLoudness&) = delete;

    const std::string& fontPath() const { return m_fontPath; }
    // The linear gain for 0-based program; 1 for one not (yet) measured,
    // out of range or silent in this font.
    float gain(int program);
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

    // Background: starts measuring what the cache lacks, when it has not
    // started yet. Main thread.
    void measureInBackground();
    // Background: the worker stops after the program it is measuring (its
    // figures are not kept); never waits for it. Main thread.
    void stop() { m_stop = true; }
    // No worker is running (none started, or it has returned), so the
    // destructor will not wait. Main thread.
    bool idle() const { return !m_started || m_workerEnded.load(std::memory_order_acquire); }

    // Background: true once every program is measured (for tests and the
    // benchmark). Blocks until then when wait is true.
    bool complete(bool wait = false);

    // What one program's phrase shows: its loudness in LUFS (NaN when the
    // font does not load, lacks the program or it is silent) and the share
    // of its energy sounded by each kShareStep seconds, up to kCountedSeconds.
    static constexpr double kShareStep = 0.25;
    static constexpr int kShares = 12; // kCountedSeconds / kShareStep
    struct Figures {
        double lufs;
        std::array<double, kShares> share;
    };
    // The figures for program (0-based) of the font. Any thread; loads the
    // font on a synthesizer of its own each call.
    static Figures measureFigures(const std::string& fontPath, int program);
    // The loudness alone.
    static double measure(const std::string& fontPath, int program) { return measureFigures(fontPath, program).lufs; }
    // The phrase's length in seconds: held three, released half a second.
    static constexpr double kPhraseSeconds = 301 * 512 / 44100.0;

    // The cache file for a font: "<name>-<size>.loudness" in folder.
    static std::string cacheFile(const std::string& folder, const std::string& fontPath);

private:
    static constexpr int kPrograms = 128;
    struct Table {
        // Per program; lufs NaN for silent or missing, +inf not measured yet.
        std::array<Figures, kPrograms> programs;
    };
    // The figures of program, measured first when on demand and not yet known.
    Figures figures(int program);
    void load();
    void save();
    void runWorker();
    static float gainOf(double lufs);

    std::string m_fontPath;
    Mode m_mode;
    std::string m_cacheFile;
    std::mutex m_mutex; // m_table, between the worker and gain()
    Table m_table;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_complete { false };
    bool m_started = false;
    std::atomic<bool> m_workerEnded { false };
    std::thread m_worker;
};
