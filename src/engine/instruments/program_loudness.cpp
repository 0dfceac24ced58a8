#include "engine/instruments/program_loudness.h"

#include <fluidsynth.h>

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
// The cache's first line; a change of the phrase or the meter changes it, so
// old figures are measured anew.
constexpr const char* kCacheHeader = "GlimWaver program loudness 2";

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

    double measure(int program)
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        if (!m_synth || m_font == FLUID_FAILED || program < 0 || program > 127)
            return nan;
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(m_synth, m_font);
        if (!font || !fluid_sfont_get_preset(font, 0, program))
            return nan;
        if (fluid_synth_program_select(m_synth, 0, m_font, 0, program) != FLUID_OK)
            return nan;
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
        std::vector<float> left(block), right(block);
        auto weighting = kWeighting(kRate);
        auto weightingRight = weighting;
        double energy = 0;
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
            }
        }
        fluid_synth_all_sounds_off(m_synth, 0);
        // Leaves the preset, so its samples may go.
        fluid_synth_unset_program(m_synth, 0);
        const double lufs = -0.691 + 10 * std::log10(std::max(energy / total, 1e-30));
        return lufs > -90 ? lufs : nan;
    }

private:
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    int m_font = FLUID_FAILED;
};

// On demand, the figures measured so far in this process, by cache file name.
std::mutex g_memoMutex;
std::map<std::string, std::array<double, 128>>& memo()
{
    static std::map<std::string, std::array<double, 128>> figures;
    return figures;
}

std::string memoKey(const std::string& fontPath)
{
    return ProgramLoudness::cacheFile({}, fontPath);
}

} // namespace

ProgramLoudness::ProgramLoudness(std::string fontPath, Mode mode, std::string cacheFolder)
    : m_fontPath(std::move(fontPath))
    , m_mode(mode)
    , m_cacheFile(cacheFolder.empty() ? std::string() : cacheFile(cacheFolder, m_fontPath))
{
    m_table.lufs.fill(kUnmeasured);
    load();
    if (m_mode == Mode::OnDemand) {
        std::lock_guard lock(g_memoMutex);
        const auto known = memo().find(memoKey(m_fontPath));
        if (known != memo().end())
            for (int p = 0; p < kPrograms; ++p)
                if (std::isinf(m_table.lufs[static_cast<size_t>(p)]))
                    m_table.lufs[static_cast<size_t>(p)] = known->second[static_cast<size_t>(p)];
        return;
    }
    bool missing = false;
    for (const double lufs : m_table.lufs)
        missing = missing || std::isinf(lufs);
    if (!missing) {
        m_complete = true;
        return;
    }
    m_worker = std::thread([this] { runWorker(); });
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

float ProgramLoudness::gain(int program)
{
    if (program < 0 || program >= kPrograms)
        return 1.0f;
    const auto at = static_cast<size_t>(program);
    if (m_mode == Mode::Background) {
        std::lock_guard lock(m_mutex);
        return gainOf(m_table.lufs[at]);
    }
    if (std::isinf(m_table.lufs[at])) {
        m_table.lufs[at] = measure(m_fontPath, program);
        std::lock_guard lock(g_memoMutex);
        const auto [known, added] = memo().try_emplace(memoKey(m_fontPath));
        if (added)
            known->second.fill(kUnmeasured);
        known->second[at] = m_table.lufs[at];
    }
    return gainOf(m_table.lufs[at]);
}

bool ProgramLoudness::complete(bool wait)
{
    if (wait && m_worker.joinable())
        m_worker.join();
    return m_complete;
}

double ProgramLoudness::measure(const std::string& fontPath, int program)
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
            if (!std::isinf(m_table.lufs[at]))
                continue;
        }
        // A synthesizer of its own for each, as on demand: FluidSynth keeps
        // a trace of earlier notes (a hundredth of a dB), and the figures
        // must be the same either way.
        const double lufs = measure(m_fontPath, p);
        std::lock_guard lock(m_mutex);
        m_table.lufs[at] = lufs;
    }
    if (m_stop)
        return;
    save();
    m_complete = true;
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
        if (line == "none") {
            read.lufs[static_cast<size_t>(p)] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        // Hexadecimal floating point: the figure exactly as measured.
        char* end = nullptr;
        const double lufs = std::strtod(line.constData(), &end);
        if (line.isEmpty() || end != line.constData() + line.size() || !std::isfinite(lufs) || lufs > 20 || lufs < -120)
            return; // damaged: measured anew
        read.lufs[static_cast<size_t>(p)] = lufs;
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
        for (const double lufs : m_table.lufs) {
            if (std::isnan(lufs)) {
                text += "none\n";
                continue;
            }
            char figure[64];
            std::snprintf(figure, sizeof figure, "%a\n", lufs);
            text += figure;
        }
    }
    // A cache that cannot be written costs the next start a measurement, nothing more.
    QDir().mkpath(QFileInfo(QString::fromStdString(m_cacheFile)).absolutePath());
    QSaveFile file(QString::fromStdString(m_cacheFile));
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}
