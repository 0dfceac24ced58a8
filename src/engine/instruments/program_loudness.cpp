#include "engine/instruments/program_loudness.h"

#include <fluidsynth.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kUnmeasured = std::numeric_limits<double>::infinity();
// The cache's first line; a change of the phrase, the meter or the figures
// kept changes it, so old figures are measured anew, never misread.
constexpr const char* kCacheHeader = "GlimWaver program loudness 3";

ProgramLoudness::Figures unmeasured()
{
    ProgramLoudness::Figures f;
    f.lufs = kUnmeasured;
    f.share.fill(0);
    return f;
}

ProgramLoudness::Figures silent()
{
    ProgramLoudness::Figures f = unmeasured();
    f.lufs = std::numeric_limits<double>::quiet_NaN();
    return f;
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

// A dry synthesizer with the font loaded, for measuring on one thread.
class Measurer {
public:
    explicit Measurer(const std::string& fontPath)
    {
        m_settings = new_fluid_settings();
        if (!m_settings)
            return;
        fluid_settings_setnum(m_settings, "synth.sample-rate", kRate);
        fluid_settings_setnum(m_settings, "synth.gain", 1.0);
        fluid_settings_setint(m_settings, "synth.reverb.active", 0);
        fluid_settings_setint(m_settings, "synth.chorus.active", 0);
        fluid_settings_setint(m_settings, "synth.polyphony", 32);
        // One preset's samples in memory at a time.
        fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
        m_synth = new_fluid_synth(m_settings);
        if (m_synth)
            m_font = fluid_synth_sfload(m_synth, fontPath.c_str(), 0);
    }
    ~Measurer()
    {
        if (m_synth)
            delete_fluid_synth(m_synth);
        if (m_settings)
            delete_fluid_settings(m_settings);
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    ProgramLoudness::Figures measure(int program)
    {
        if (!m_synth || m_font == FLUID_FAILED || program < 0 || program > 127)
            return silent();
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(m_synth, m_font);
        if (!font || !fluid_sfont_get_preset(font, 0, program))
            return silent();
        if (fluid_synth_program_select(m_synth, 0, m_font, 0, program) != FLUID_OK)
            return silent();
        fluid_synth_cc(m_synth, 0, 7, 127);
        fluid_synth_cc(m_synth, 0, 11, 127);
        fluid_synth_cc(m_synth, 0, 10, 64);
        // The phrase: an open chord over two octaves, held three seconds as
        // a mood holds its notes, then half a second of its release. A pad
        // sounds on through it where a bell dies away, as they do in a mood.
        constexpr int keys[] = { 48, 55, 60, 64, 67 };
        for (const int key : keys)
            fluid_synth_noteon(m_synth, 0, key, 90);
        constexpr int block = 512, held = 258 * block, total = 301 * block;
        static_assert(total == static_cast<int>(ProgramLoudness::kPhraseSeconds * kRate));
        constexpr int step = static_cast<int>(ProgramLoudness::kShareStep * kRate);
        static_assert(ProgramLoudness::kShares * step <= total);
        static_assert(ProgramLoudness::kShares * ProgramLoudness::kShareStep == ProgramLoudness::kCountedSeconds);
        std::vector<float> left(block), right(block);
        auto weighting = kWeighting(kRate);
        auto weightingRight = weighting;
        double energy = 0;
        ProgramLoudness::Figures figures = silent();
        for (int done = 0; done < total; done += block) {
            if (done == held)
                for (const int key : keys)
                    fluid_synth_noteoff(m_synth, 0, key);
            const int n = std::min(block, total - done);
            fluid_synth_write_float(m_synth, n, left.data(), 0, 1, right.data(), 0, 1);
            for (int i = 0; i < n; ++i) {
                const double l = weighting[1](weighting[0](left[static_cast<size_t>(i)]));
                const double r = weightingRight[1](weightingRight[0](right[static_cast<size_t>(i)]));
                energy += l * l + r * r;
                const int frame = done + i + 1;
                if (frame % step == 0 && frame / step <= ProgramLoudness::kShares)
                    figures.share[static_cast<size_t>(frame / step - 1)] = energy;
            }
        }
        fluid_synth_all_sounds_off(m_synth, 0);
        // Leaves the preset, so its samples may go.
        fluid_synth_unset_program(m_synth, 0);
        const double lufs = -0.691 + 10 * std::log10(std::max(energy / total, 1e-30));
        if (!(lufs > -90))
            return silent();
        figures.lufs = lufs;
        for (double& share : figures.share)
            share /= energy;
        return figures;
    }

private:
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    int m_font = FLUID_FAILED;
};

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

ProgramLoudness::ProgramLoudness(std::string fontPath, Mode mode, std::string cacheFolder, bool measureNow)
    : m_fontPath(std::move(fontPath))
    , m_mode(mode)
    , m_cacheFile(cacheFolder.empty() ? std::string() : cacheFile(cacheFolder, m_fontPath))
{
    m_table.programs.fill(unmeasured());
    load();
    if (m_mode == Mode::OnDemand) {
        std::lock_guard lock(g_memoMutex);
        const auto known = memo().find(memoKey(m_fontPath));
        if (known != memo().end())
            for (int p = 0; p < kPrograms; ++p)
                if (std::isinf(m_table.programs[static_cast<size_t>(p)].lufs))
                    m_table.programs[static_cast<size_t>(p)] = known->second[static_cast<size_t>(p)];
        return;
    }
    bool missing = false;
    for (const Figures& f : m_table.programs)
        missing = missing || std::isinf(f.lufs);
    if (!missing) {
        m_complete = true;
        return;
    }
    if (measureNow)
        measureInBackground();
}

void ProgramLoudness::measureInBackground()
{
    if (m_mode != Mode::Background || m_started || m_complete)
        return;
    m_started = true;
    m_worker = std::thread([this] {
        runWorker();
        m_workerEnded.store(true, std::memory_order_release);
    });
}

ProgramLoudness::~ProgramLoudness()
{
    m_stop = true;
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

float ProgramLoudness::gainOf(double lufs)
{
    if (!std::isfinite(lufs))
        return 1.0f;
    const double db = std::clamp(kReferenceLufs - lufs, kMinGainDb, kMaxGainDb);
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
        m_table.programs[at] = measureFigures(m_fontPath, program);
        std::lock_guard lock(g_memoMutex);
        const auto [known, added] = memo().try_emplace(memoKey(m_fontPath));
        if (added)
            known->second.fill(unmeasured());
        known->second[at] = m_table.programs[at];
    }
    return m_table.programs[at];
}

float ProgramLoudness::gain(int program)
{
    return gainOf(figures(program).lufs);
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

bool ProgramLoudness::complete(bool wait)
{
    if (wait && m_worker.joinable())
        m_worker.join();
    return m_complete;
}

ProgramLoudness::Figures ProgramLoudness::measureFigures(const std::string& fontPath, int program)
{
    Measurer measurer(fontPath);
    return measurer.measure(program);
}

void ProgramLoudness::runWorker()
{
    for (int p = 0; p < kPrograms && !m_stop; ++p) {
        const auto at = static_cast<size_t>(p);
        {
            std::lock_guard lock(m_mutex);
            if (!std::isinf(m_table.programs[at].lufs))
                continue;
        }
        // A synthesizer of its own for each, as on demand: FluidSynth keeps
        // a trace of earlier notes (a hundredth of a dB), and the figures
        // must be the same either way.
        const Figures figures = measureFigures(m_fontPath, p);
        std::lock_guard lock(m_mutex);
        m_table.programs[at] = figures;
    }
    if (m_stop)
        return;
    save();
    m_complete = true;
#if defined(__GLIBC__)
    // The font was loaded and dropped 128 times on this thread's own heap,
    // which peaks near 20 MB; freed, those pages would still stay with the
    // process for its lifetime. Handing them back leaves the program as small
    // as on a start that reads the figures from the cache.
    malloc_trim(0);
#endif
}

void ProgramLoudness::load()
{
    if (m_cacheFile.empty())
        return;
    QFile file(QString::fromStdString(m_cacheFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < kPrograms + 1 || lines.at(0).trimmed() != kCacheHeader)
        return;
    Table read;
    for (int p = 0; p < kPrograms; ++p) {
        const QByteArray line = lines.at(p + 1).trimmed();
        Figures& f = read.programs[static_cast<size_t>(p)];
        if (line == "none") {
            f = silent();
            continue;
        }
        // Hexadecimal floating point, the figures exactly as measured: the
        // loudness, then the shares, each at least the one before and at
        // most the whole. Anything else is damage: measured anew.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != kShares + 1)
            return;
        std::array<double, kShares + 1> values {};
        for (size_t i = 0; i < values.size(); ++i) {
            const QByteArray& field = fields.at(static_cast<qsizetype>(i));
            char* end = nullptr;
            values[i] = std::strtod(field.constData(), &end);
            if (field.isEmpty() || end != field.constData() + field.size() || !std::isfinite(values[i]))
                return;
        }
        f.lufs = values[0];
        if (f.lufs > 20 || f.lufs < -120)
            return;
        double before = 0;
        for (size_t i = 0; i < f.share.size(); ++i) {
            f.share[i] = values[i + 1];
            if (f.share[i] < before || f.share[i] > 1)
                return;
            before = f.share[i];
        }
    }
    m_table = read;
}

void ProgramLoudness::save()
{
    if (m_cacheFile.empty())
        return;
    QByteArray text = QByteArray(kCacheHeader) + '\n';
    {
        std::lock_guard lock(m_mutex);
        for (const Figures& f : m_table.programs) {
            if (std::isnan(f.lufs)) {
                text += "none\n";
                continue;
            }
            char figure[64];
            std::snprintf(figure, sizeof figure, "%a", f.lufs);
            text += figure;
            for (const double share : f.share) {
                std::snprintf(figure, sizeof figure, " %a", share);
                text += figure;
            }
            text += '\n';
        }
    }
    // A cache that cannot be written costs the next start a measurement, nothing more.
    QDir().mkpath(QFileInfo(QString::fromStdString(m_cacheFile)).absolutePath());
    QSaveFile file(QString::fromStdString(m_cacheFile));
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}
