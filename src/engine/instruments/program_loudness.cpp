#include "engine/instruments/program_loudness.h"

#include "services/safe_files.h"
#include "services/thread_name.h"
#include <fluidsynth.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kUnmeasured = std::numeric_limits<double>::infinity();
// The cache's first line; a change of the phrase, the meter or the figures
// kept changes it, so old figures are measured anew, never misread.
constexpr const char* kCacheHeader = "GlimWaver program loudness 4";
// A program's line when the font lacks it or it is silent, and when it is
// not measured yet (a cache a quit left partial).
constexpr const char* kSilentLine = "none";
constexpr const char* kUnmeasuredLine = "-";

ProgramLoudness::Figures unmeasured()
{
    ProgramLoudness::Figures f;
    f.lufs = kUnmeasured;
    f.share.fill(0);
    f.registerDb.fill(0);
    return f;
}

ProgramLoudness::Figures silent()
{
    ProgramLoudness::Figures f = unmeasured();
    f.lufs = std::numeric_limits<double>::quiet_NaN();
    return f;
}

// The calling thread gets the processor only when nothing else wants it
// (SCHED_IDLE); where that is refused, the lowest nice value for this thread
// alone (Linux keeps a nice value per thread).
void runAtIdlePriority()
{
#if defined(__linux__)
    sched_param param {};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

// One biquad in direct form I, doubles.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two stages of BS.1770's K-weighting (the head's high shelf and the
// RLB high-pass), designed for the sample rate from their analogue prototypes.
std::array<Biquad, 2> kWeighting(double rate)
{
    const double shelfHz = 1681.9744509555319, shelfDb = 3.99984385397, shelfQ = 0.7071752369554193;
    double k = std::tan(std::numbers::pi * shelfHz / rate);
    const double vh = std::pow(10.0, shelfDb / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / shelfQ + k * k;
    const Biquad shelf { (vh + vb * k / shelfQ + k * k) / a0, 2 * (k * k - vh) / a0,
        (vh - vb * k / shelfQ + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / shelfQ + k * k) / a0 };
    const double passHz = 38.13547087613982, passQ = 0.5003270373253953;
    k = std::tan(std::numbers::pi * passHz / rate);
    a0 = 1 + k / passQ + k * k;
    const Biquad pass { 1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / passQ + k * k) / a0 };
    return { shelf, pass };
}

} // namespace

// The font loaded once, and for each chord a synthesizer of its own that
// borrows it: FluidSynth keeps a trace of earlier notes in a synthesizer (a
// hundredth of a dB, and the reverb's tail), so a program's figures must
// never depend on what was measured before them, while reading the font
// again for each program took four fifths of the measuring. One thread at a
// time.
class ProgramLoudness::Measurer {
public:
    // abandon, when given, ends a measurement as soon as it is set: its
    // figures are then not measured.
    explicit Measurer(const std::string& fontPath, const std::atomic<bool>* abandon = nullptr)
        : m_abandon(abandon)
    {
        // The holder plays nothing: no effects, few voices.
        m_settings = settings(false);
        if (!m_settings)
            return;
        m_holder = new_fluid_synth(m_settings);
        if (!m_holder)
            return;
        const int id = fluid_synth_sfload(m_holder, fontPath.c_str(), 0);
        if (id == FLUID_FAILED)
            return;
        m_font = fluid_synth_get_sfont_by_id(m_holder, id);
        // The load gave every channel a preset, whose samples it read; none
        // is played here.
        leaveEveryPreset(m_holder);
    }
    ~Measurer()
    {
        if (m_holder)
            delete_fluid_synth(m_holder);
        if (m_settings)
            delete_fluid_settings(m_settings);
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    ProgramLoudness::Figures measure(int program)
    {
        if (!m_font || program < 0 || program > 127 || !fluid_sfont_get_preset(m_font, 0, program))
            return silent();
        // The phrase: an open chord over two octaves, held three seconds as
        // a mood holds its notes, then half a second of its release. A pad
        // sounds on through it where a bell dies away, as they do in a mood.
        constexpr int held = 258 * kBlock, total = 301 * kBlock;
        static_assert(total == static_cast<int>(ProgramLoudness::kPhraseSeconds * kRate));
        static_assert(ProgramLoudness::kPhraseCentreKey == (kChord[0] + kChord[std::size(kChord) - 1]) / 2.0);
        static_assert(ProgramLoudness::kShares * kStep <= total);
        static_assert(ProgramLoudness::kShares * ProgramLoudness::kShareStep == ProgramLoudness::kCountedSeconds);
        Player phrase(*this, program);
        if (!phrase.synth)
            return silent();
        ProgramLoudness::Figures figures = silent();
        const double energy = phrase.play(0, total, held, figures.share.data());
        if (abandoned())
            return unmeasured();
        const double lufs = -0.691 + 10 * std::log10(std::max(energy / total, 1e-30));
        if (!(lufs > -90))
            return silent();
        figures.lufs = lufs;
        for (double& share : figures.share)
            share /= energy;
        // The same chord octaves lower and higher, held for the phrase's
        // first second alone: how much louder or softer the program sounds
        // where a mood plays it, against that second here. Fonts differ
        // most in their highest and lowest samples. The phrase's synthesizer
        // keeps the program's samples loaded meanwhile.
        constexpr int firstSecond = 4 * kStep;
        const double reference = figures.share[3] * energy;
        for (int r = 0; r < ProgramLoudness::kRegisters; ++r) {
            const int shift = ProgramLoudness::registerShift(r);
            if (shift == 0)
                continue;
            Player chord(*this, program);
            const double there = chord.synth ? chord.play(shift, firstSecond, firstSecond, nullptr) : 0;
            figures.registerDb[static_cast<size_t>(r)] = std::clamp(
                10 * std::log10(std::max(there, 1e-30) / reference), -ProgramLoudness::kMaxRegisterDb,
                ProgramLoudness::kMaxRegisterDb);
        }
        return abandoned() ? unmeasured() : figures;
    }

private:
    static constexpr int kBlock = 512;
    static constexpr int kStep = static_cast<int>(ProgramLoudness::kShareStep * kRate);
    static constexpr int kChord[] = { 48, 55, 60, 64, 67 };
    static constexpr int kVelocity = 90;

    // At the engine's rate, with FluidSynth's own reverb and chorus (their
    // default settings, as the engine has them) when `effects`.
    static fluid_settings_t* settings(bool effects)
    {
        fluid_settings_t* s = new_fluid_settings();
        if (!s)
            return nullptr;
        fluid_settings_setnum(s, "synth.sample-rate", kRate);
        fluid_settings_setnum(s, "synth.gain", 1.0);
        fluid_settings_setint(s, "synth.reverb.active", effects ? 1 : 0);
        fluid_settings_setint(s, "synth.chorus.active", effects ? 1 : 0);
        fluid_settings_setint(s, "synth.polyphony", 32);
        // A preset's samples in memory only while a channel has it.
        fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
        return s;
    }

    bool abandoned() const { return m_abandon && m_abandon->load(std::memory_order_relaxed); }

    static void leaveEveryPreset(fluid_synth_t* synth)
    {
        for (int channel = 0; channel < fluid_synth_count_midi_channels(synth); ++channel)
            fluid_synth_unset_program(synth, channel);
    }

    // A fresh synthesizer with the holder's font and the program on
    // channel 0, given back when it goes.
    struct Player {
        Player(const Measurer& measurer, int program)
            : owner(measurer)
            , font(measurer.m_font)
        {
            // Settings of its own: a synthesizer hooks itself to them.
            settings = Measurer::settings(true);
            synth = settings ? new_fluid_synth(settings) : nullptr;
            if (!synth)
                return;
            // A new synthesizer's reverb starts from whatever the heap held.
            fluid_synth_system_reset(synth);
            // Channels without a program stay so when the font comes, so
            // adding it reads no samples but the measured program's.
            leaveEveryPreset(synth);
            const int id = fluid_synth_add_sfont(synth, font);
            added = id != FLUID_FAILED;
            if (!added || fluid_synth_program_select(synth, 0, id, 0, program) != FLUID_OK) {
                release();
                return;
            }
            fluid_synth_cc(synth, 0, 7, 127);
            fluid_synth_cc(synth, 0, 11, 127);
            fluid_synth_cc(synth, 0, 10, 64);
        }
        ~Player()
        {
            release();
            if (settings)
                delete_fluid_settings(settings);
        }
        Player(const Player&) = delete;
        Player& operator=(const Player&) = delete;

        // The chord moved by `shift` semitones, let go at frame releaseAt:
        // the K-weighted energy of `frames` of it, both channels summed, and
        // each kShareStep's running total into marks when given.
        double play(int shift, int frames, int releaseAt, double* marks)
        {
            int keys[std::size(kChord)];
            for (size_t k = 0; k < std::size(kChord); ++k) {
                keys[k] = std::clamp(kChord[k] + shift, 0, 127);
                fluid_synth_noteon(synth, 0, keys[k], kVelocity);
            }
            std::vector<float> left(kBlock), right(kBlock);
            auto weighting = kWeighting(kRate);
            auto weightingRight = weighting;
            double energy = 0;
            for (int done = 0; done < frames && !owner.abandoned(); done += kBlock) {
                if (done == releaseAt)
                    for (const int key : keys)
                        fluid_synth_noteoff(synth, 0, key);
                const int n = std::min(kBlock, frames - done);
                fluid_synth_write_float(synth, n, left.data(), 0, 1, right.data(), 0, 1);
                for (int i = 0; i < n; ++i) {
                    const double l = weighting[1](weighting[0](left[static_cast<size_t>(i)]));
                    const double r = weightingRight[1](weightingRight[0](right[static_cast<size_t>(i)]));
                    energy += l * l + r * r;
                    const int frame = done + i + 1;
                    if (marks && frame % kStep == 0 && frame / kStep <= ProgramLoudness::kShares)
                        marks[frame / kStep - 1] = energy;
                }
            }
            fluid_synth_all_sounds_off(synth, 0);
            return energy;
        }

        void release()
        {
            if (!synth)
                return;
            if (added) {
                // The channel leaves its preset first, so its samples may go
                // and the removal finds no channel to give another (FluidSynth
                // warns of each it cannot); the font stays the holder's.
                leaveEveryPreset(synth);
                fluid_synth_remove_sfont(synth, font);
            }
            delete_fluid_synth(synth);
            synth = nullptr;
        }

        const Measurer& owner;
        fluid_sfont_t* font;
        fluid_settings_t* settings = nullptr;
        fluid_synth_t* synth = nullptr;
        bool added = false;
    };

    const std::atomic<bool>* m_abandon;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_holder = nullptr;
    fluid_sfont_t* m_font = nullptr;
};

namespace {

// On demand, the figures measured so far in this process, by cache file name.
std::mutex g_memoMutex;
std::map<std::string, std::array<ProgramLoudness::Figures, 128>>& memo()
{
    static std::map<std::string, std::array<ProgramLoudness::Figures, 128>> figures;
    return figures;
}

std::string memoKey(const std::string& fontPath)
{
    return ProgramLoudness::cacheFile({}, fontPath);
}

} // namespace

ProgramLoudness::ProgramLoudness(
    std::string fontPath, Mode mode, std::string cacheFolder, bool measureNow, const std::string& installedFolder)
    : m_fontPath(std::move(fontPath))
    , m_mode(mode)
    , m_cacheFile(cacheFolder.empty() ? std::string() : cacheFile(cacheFolder, m_fontPath))
{
    m_table.programs.fill(unmeasured());
    for (const std::string& file : { m_cacheFile, installedFolder.empty() ? std::string() : cacheFile(installedFolder, m_fontPath) }) {
        const std::optional<Table> kept = load(file);
        for (int p = 0; kept && p < kPrograms; ++p)
            if (std::isinf(m_table.programs[static_cast<size_t>(p)].lufs))
                m_table.programs[static_cast<size_t>(p)] = kept->programs[static_cast<size_t>(p)];
    }
    if (m_mode == Mode::OnDemand) {
        std::lock_guard lock(g_memoMutex);
        const auto known = memo().find(memoKey(m_fontPath));
        if (known != memo().end())
            for (int p = 0; p < kPrograms; ++p)
                if (std::isinf(m_table.programs[static_cast<size_t>(p)].lufs))
                    m_table.programs[static_cast<size_t>(p)] = known->second[static_cast<size_t>(p)];
        return;
    }
    if (measureNow)
        measureInBackground();
}

void ProgramLoudness::measureInBackground()
{
    if (m_mode != Mode::Background || m_measuring)
        return;
    m_measuring = true;
    m_quietUntil = std::chrono::steady_clock::now() + m_quietStart;
    startWorker();
}

void ProgramLoudness::startWorker()
{
    if (!m_measuring || m_stop)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_running || nextToMeasure() < 0)
            return;
        m_running = true;
    }
    // The last batch's worker has cleared m_running as it returned.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this] { runWorker(); });
}

void ProgramLoudness::waitIdle()
{
    if (m_worker.joinable())
        m_worker.join();
}

void ProgramLoudness::stop()
{
    {
        // Under the lock, so a worker about to wait for its quiet start
        // cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

ProgramLoudness::~ProgramLoudness()
{
    stop();
    if (m_worker.joinable())
        m_worker.join();
}

std::string ProgramLoudness::cacheFile(const std::string& folder, const std::string& fontPath)
{
    const QFileInfo font(QString::fromStdString(fontPath));
    // The font's own file name, which holds no separator; the size tells a
    // replaced font of the same name.
    const QString name = font.fileName() + QStringLiteral("-%1.loudness").arg(font.size());
    return folder.empty() ? name.toStdString() : QDir(QString::fromStdString(folder)).filePath(name).toStdString();
}

float ProgramLoudness::gainOf(const Figures& figures, double centreKey)
{
    if (!std::isfinite(figures.lufs))
        return 1.0f;
    // Between the two registers around the key, in decibels; past the
    // outermost ones, theirs.
    const double at = std::clamp((centreKey - kPhraseCentreKey) / kRegisterStep + 1, 0.0, kRegisters - 1.0);
    const int below = std::min(static_cast<int>(at), kRegisters - 2);
    const double registerDb = figures.registerDb[static_cast<size_t>(below)]
        + (at - below) * (figures.registerDb[static_cast<size_t>(below + 1)] - figures.registerDb[static_cast<size_t>(below)]);
    const double db = std::clamp(kReferenceLufs - figures.lufs - registerDb, kMinGainDb, kMaxGainDb);
    return static_cast<float>(std::pow(10.0, db / 20));
}

ProgramLoudness::Figures ProgramLoudness::figures(int program)
{
    if (program < 0 || program >= kPrograms)
        return silent();
    const auto at = static_cast<size_t>(program);
    if (m_mode == Mode::Background) {
        std::lock_guard lock(m_mutex);
        return m_table.programs[at];
    }
    if (std::isinf(m_table.programs[at].lufs)) {
        if (!m_measurer)
            m_measurer = std::make_unique<Measurer>(m_fontPath);
        m_table.programs[at] = m_measurer->measure(program);
        std::lock_guard lock(g_memoMutex);
        const auto [known, added] = memo().try_emplace(memoKey(m_fontPath));
        if (added)
            known->second.fill(unmeasured());
        known->second[at] = m_table.programs[at];
    }
    return m_table.programs[at];
}

float ProgramLoudness::gain(int program, double centreKey)
{
    return gainOf(figures(program), centreKey);
}

bool ProgramLoudness::measured(int program)
{
    if (program < 0 || program >= kPrograms)
        return false;
    std::lock_guard lock(m_mutex);
    return !std::isinf(m_table.programs[static_cast<size_t>(program)].lufs);
}

double ProgramLoudness::countedSeconds(int program, double seconds)
{
    const Figures f = figures(program);
    if (!std::isfinite(f.lufs))
        return -1;
    // The share sounded by the note's end, between the marks; none at 0.
    const double t = std::clamp(seconds, 0.0, kCountedSeconds) / kShareStep;
    const int whole = std::min(static_cast<int>(t), kShares - 1);
    const double before = whole > 0 ? f.share[static_cast<size_t>(whole - 1)] : 0.0;
    const double share = before + (t - whole) * (f.share[static_cast<size_t>(whole)] - before);
    return share * kPhraseSeconds;
}

bool ProgramLoudness::complete()
{
    std::lock_guard lock(m_mutex);
    return std::none_of(
        m_table.programs.begin(), m_table.programs.end(), [](const Figures& f) { return std::isinf(f.lufs); });
}

ProgramLoudness::Figures ProgramLoudness::measureFigures(const std::string& fontPath, int program)
{
    Measurer measurer(fontPath);
    return measurer.measure(program);
}

void ProgramLoudness::measurePlayed(const std::vector<int>& programs)
{
    {
        std::lock_guard lock(m_mutex);
        m_played.clear();
        for (const int p : programs)
            if (p >= 0 && p < kPrograms && std::find(m_played.begin(), m_played.end(), p) == m_played.end())
                m_played.push_back(p);
    }
    startWorker();
}

int ProgramLoudness::nextToMeasure() const
{
    for (const int p : m_played)
        if (std::isinf(m_table.programs[static_cast<size_t>(p)].lufs))
            return p;
    return -1;
}

void ProgramLoudness::runWorker()
{
    nameThisThread("gw-loudness");
    if (m_idlePriority)
        runAtIdlePriority();
    if (m_measuredHook)
        m_measuredHook(-1);
    std::unique_lock lock(m_mutex);
    // Only the first batch waits the whole quiet start; a later one only
    // what is left of it.
    if (!m_wake.wait_until(lock, m_quietUntil, [this] { return m_stop.load(); })) {
        for (int program = nextToMeasure(); program >= 0 && !m_stop; program = nextToMeasure()) {
            lock.unlock();
            measureBatch(program);
            lock.lock();
        }
    }
    // Under the lock: a program played from now on finds no worker and starts one.
    m_running = false;
}

void ProgramLoudness::measureBatch(int program)
{
    // A quit ends the measurement under way at once: the worker runs at
    // idle priority and could otherwise keep the quit waiting.
    std::optional<Measurer> measurer(std::in_place, m_fontPath, &m_stop);
    while (program >= 0 && !m_stop) {
        const Figures figures = measurer->measure(program);
        if (m_stop)
            break;
        {
            std::lock_guard lock(m_mutex);
            m_table.programs[static_cast<size_t>(program)] = figures;
        }
        // Kept at once: a quit loses at most the program being measured.
        save();
        if (m_measuredHook)
            m_measuredHook(program);
        std::lock_guard lock(m_mutex);
        program = nextToMeasure();
    }
    measurer.reset();
#if defined(__GLIBC__)
    // The font was read on this thread's own heap, and each program's
    // samples with it, all a copy of what the engine holds; freed, those
    // pages would still stay with the process. Handing them back at the end
    // of each batch keeps the program as small as on a start that reads
    // every figure from the cache.
    malloc_trim(0);
#endif
}

std::optional<ProgramLoudness::Table> ProgramLoudness::load(const std::string& path)
{
    if (path.empty())
        return {};
    const SafeFiles::ReadOutcome file = SafeFiles::ReadWholeFile(QString::fromStdString(path));
    if (!file.ok())
        return {};
    // The lines as views into the file, each found when it is needed: a
    // damaged cache of countless line ends costs no more than its size.
    qsizetype at = 0;
    bool ended = false;
    const auto nextLine = [&]() -> std::optional<QByteArray> {
        if (ended)
            return std::nullopt;
        const QByteArrayView bytes(file.contents);
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) {
            end = bytes.size();
            ended = true;
        }
        const QByteArrayView line = bytes.sliced(at, end - at);
        at = end + 1;
        return line.trimmed().toByteArray();
    };
    if (nextLine() != QByteArray(kCacheHeader))
        return {};
    Table read;
    for (int p = 0; p < kPrograms; ++p) {
        const std::optional<QByteArray> taken = nextLine();
        if (!taken)
            return {};
        const QByteArray& line = *taken;
        Figures& f = read.programs[static_cast<size_t>(p)];
        if (line == kSilentLine) {
            f = silent();
            continue;
        }
        if (line == kUnmeasuredLine) {
            f = unmeasured();
            continue;
        }
        // Hexadecimal floating point, the figures exactly as measured: the
        // loudness, then the shares, each at least the one before and at
        // most the whole, then the registers'. Anything else is damage:
        // measured anew.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 1 + kShares + kRegisters)
            return {};
        std::array<double, 1 + kShares + kRegisters> values {};
        for (size_t i = 0; i < values.size(); ++i) {
            const QByteArray& field = fields.at(static_cast<qsizetype>(i));
            char* end = nullptr;
            values[i] = std::strtod(field.constData(), &end);
            if (field.isEmpty() || end != field.constData() + field.size() || !std::isfinite(values[i]))
                return {};
        }
        f.lufs = values[0];
        if (f.lufs > 20 || f.lufs < -120)
            return {};
        double before = 0;
        for (size_t i = 0; i < f.share.size(); ++i) {
            f.share[i] = values[i + 1];
            if (f.share[i] < before || f.share[i] > 1)
                return {};
            before = f.share[i];
        }
        for (size_t r = 0; r < f.registerDb.size(); ++r) {
            f.registerDb[r] = values[1 + kShares + r];
            if (std::abs(f.registerDb[r]) > kMaxRegisterDb)
                return {};
        }
    }
    return read;
}

void ProgramLoudness::save()
{
    if (m_cacheFile.empty())
        return;
    QByteArray text = QByteArray(kCacheHeader) + '\n';
    {
        std::lock_guard lock(m_mutex);
        for (const Figures& f : m_table.programs) {
            if (std::isinf(f.lufs)) {
                text += kUnmeasuredLine;
                text += '\n';
                continue;
            }
            if (std::isnan(f.lufs)) {
                text += kSilentLine;
                text += '\n';
                continue;
            }
            char figure[64];
            std::snprintf(figure, sizeof figure, "%a", f.lufs);
            text += figure;
            for (const double share : f.share) {
                std::snprintf(figure, sizeof figure, " %a", share);
                text += figure;
            }
            for (const double db : f.registerDb) {
                std::snprintf(figure, sizeof figure, " %a", db);
                text += figure;
            }
            text += '\n';
        }
    }
    // A cache that cannot be written costs the next start a measurement,
    // nothing more. QSaveFile: the old cache stays whole until the new one
    // is complete, so a quit or a crash mid-write never leaves half a file.
    QDir().mkpath(QFileInfo(QString::fromStdString(m_cacheFile)).absolutePath());
    QSaveFile file(QString::fromStdString(m_cacheFile));
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}
