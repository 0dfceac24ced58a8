// The instruments' calibration: each program's loudness in a SoundFont,
// measured the same however it is reached, and kept for the next start.

#include "engine/audio/bus_stages.h"
#include "engine/instruments/program_loudness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <numbers>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

double db(float gain)
{
    return 20 * std::log10(gain);
}

} // namespace

TEST(ProgramLoudness, ProgramsOfOneFontDifferAndTheirGainsBringThemTogether)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    ProgramLoudness loudness(kFont, ProgramLoudness::Mode::OnDemand, {});
    // Acoustic grand, French horn, seashore.
    const double piano = ProgramLoudness::measure(kFont, 0);
    const double horn = ProgramLoudness::measure(kFont, 60);
    const double sea = ProgramLoudness::measure(kFont, 122);
    ASSERT_TRUE(std::isfinite(piano) && std::isfinite(horn) && std::isfinite(sea));
    EXPECT_GT(horn - piano, 10.0) << "the font's programs are far from even by themselves";
    for (const auto& [program, lufs] : { std::pair { 0, piano }, { 60, horn }, { 122, sea } }) {
        const double corrected = lufs + db(loudness.gain(program));
        const double clamped = std::clamp(ProgramLoudness::kReferenceLufs - lufs, ProgramLoudness::kMinGainDb,
            ProgramLoudness::kMaxGainDb);
        EXPECT_NEAR(corrected, lufs + clamped, 1e-3) << program;
    }
    EXPECT_EQ(loudness.gain(-1), 1.0f);
    EXPECT_EQ(loudness.gain(128), 1.0f);
}

// Fonts differ most in their highest and lowest samples: a program is
// measured in registers two octaves apart as well, and the gain for an
// instrument follows the register it plays in, between them in decibels.
TEST(ProgramLoudness, TheGainFollowsTheRegisterAnInstrumentPlaysIn)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    ProgramLoudness loudness(kFont, ProgramLoudness::Mode::OnDemand, {});
    // Goblins: nearly silent four octaves up in this font, so its figure
    // there is held at the limit.
    constexpr int kGoblins = 101;
    const ProgramLoudness::Figures goblins = ProgramLoudness::measureFigures(kFont, kGoblins);
    EXPECT_EQ(goblins.registerDb[1], 0.0) << "the phrase's own register";
    EXPECT_EQ(goblins.registerDb[3], -ProgramLoudness::kMaxRegisterDb);
    int differing = 0;
    for (const int program : { 0, 14, 52, 88, kGoblins, 112 }) {
        const ProgramLoudness::Figures f = ProgramLoudness::measureFigures(kFont, program);
        const double middle = db(loudness.gain(program));
        for (int r = 0; r < ProgramLoudness::kRegisters; ++r) {
            const double key = ProgramLoudness::kPhraseCentreKey + ProgramLoudness::registerShift(r);
            const double expected = std::clamp(ProgramLoudness::kReferenceLufs - f.lufs - f.registerDb[static_cast<size_t>(r)],
                ProgramLoudness::kMinGainDb, ProgramLoudness::kMaxGainDb);
            EXPECT_NEAR(db(loudness.gain(program, key)), expected, 1e-3) << program << " register " << r;
            differing += std::abs(db(loudness.gain(program, key)) - middle) > 3;
        }
        // Half way between two registers, half way between their figures
        // (unless the gain's limits hold it).
        const double between = db(loudness.gain(program, ProgramLoudness::kPhraseCentreKey + 12));
        const double high = db(loudness.gain(program, ProgramLoudness::kPhraseCentreKey + 24));
        if (std::max({ std::abs(between), std::abs(middle), std::abs(high) }) < ProgramLoudness::kMaxGainDb - 0.1) {
            EXPECT_NEAR(between, (middle + high) / 2, 1e-3) << program;
        }
        // Past the outermost registers, theirs.
        EXPECT_EQ(loudness.gain(program, 200), loudness.gain(program, ProgramLoudness::kPhraseCentreKey + 48));
        EXPECT_EQ(loudness.gain(program, -40), loudness.gain(program, ProgramLoudness::kPhraseCentreKey - 24));
    }
    EXPECT_GT(differing, 2) << "the registers of a font's programs are not all alike";
}

// The background measures every program played and keeps the figures; on
// demand gives the same ones, and the next start reads them instead of
// measuring.
TEST(ProgramLoudness, TheFiguresAreTheSameEitherWayAndKeptByTheFontsNameAndSize)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    QTemporaryDir cache;
    const std::string folder = cache.path().toStdString();
    const std::string file = ProgramLoudness::cacheFile(folder, kFont);
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).fileName(),
        QStringLiteral("TimGM6mb.sf2-%1.loudness").arg(QFileInfo(QString::fromLatin1(kFont)).size()));
    std::vector<float> gains;
    {
        // Made before the font is loaded for playing: nothing is measured until it is.
        ProgramLoudness first(kFont, ProgramLoudness::Mode::Background, folder, false);
        std::vector<int> every(128);
        std::iota(every.begin(), every.end(), 0);
        first.measurePlayed(every);
        EXPECT_TRUE(first.idle());
        EXPECT_FALSE(first.complete());
        // At once and at normal priority, so a loaded machine does not hold it up.
        first.setQuietStart({});
        first.setIdlePriority(false);
        first.measureInBackground();
        first.waitIdle();
        ASSERT_TRUE(first.complete());
        for (int p = 0; p < 128; ++p)
            gains.push_back(first.gain(p));
    }
    for (const int program : { 0, 52, 89, 127 })
        EXPECT_EQ(gains[static_cast<size_t>(program)],
            ProgramLoudness(kFont, ProgramLoudness::Mode::OnDemand, {}).gain(program))
            << program;
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
    {
        ProgramLoudness second(kFont, ProgramLoudness::Mode::Background, folder);
        EXPECT_TRUE(second.complete()) << "nothing left to measure";
        for (int p = 0; p < 128; ++p)
            EXPECT_EQ(second.gain(p), gains[static_cast<size_t>(p)]) << p;
    }
    // A damaged cache, or one of an earlier version (the loudness alone on
    // each line), is not believed: its figures are measured anew.
    QFile kept(QString::fromStdString(file));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = kept.readAll().split('\n');
    kept.close();
    QByteArray earlier = "GlimWaver program loudness 3\n", sharesOutOfOrder = lines.at(0) + '\n';
    for (int p = 0; p < 128; ++p) {
        const QByteArray line = lines.at(p + 1);
        earlier += (line == "none" ? line : line.split(' ').at(0)) + '\n';
        QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 2)
            std::swap(fields[1], fields[2]);
        sharesOutOfOrder += fields.join(' ') + '\n';
    }
    for (const QByteArray& text : { QByteArray("GlimWaver program loudness 4\nnot a number\n"), earlier, sharesOutOfOrder }) {
        QFile damaged(QString::fromStdString(file));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(text);
        damaged.close();
        ProgramLoudness third(kFont, ProgramLoudness::Mode::Background, folder);
        EXPECT_FALSE(third.complete()) << text.left(60).toStdString();
    }
}

// Each program's figures are kept as soon as it is measured, in the order
// played: a quit after two programs leaves those two in the cache, and the
// next start measures only what it plays and the cache lacks; a program
// never played is never measured.
TEST(ProgramLoudness, AQuitKeepsEveryProgramMeasuredAndTheNextStartMeasuresOnlyWhatItPlaysAndLacks)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    QTemporaryDir cache;
    const std::string folder = cache.path().toStdString();
    const auto measuring = [&](ProgramLoudness& loudness, std::vector<int>& order, size_t quitAfter) {
        loudness.setQuietStart({});
        loudness.setIdlePriority(false);
        loudness.setMeasuredHook([&loudness, &order, quitAfter](int program) {
            if (program < 0)
                return;
            order.push_back(program);
            if (order.size() == quitAfter)
                loudness.stop();
        });
        loudness.measureInBackground();
    };
    std::vector<int> order;
    {
        ProgramLoudness first(kFont, ProgramLoudness::Mode::Background, folder, false);
        first.measurePlayed({ 100, 7, 100, 200, 3 });
        measuring(first, order, 2);
        first.waitIdle();
    }
    EXPECT_EQ(order, (std::vector<int> { 100, 7 })) << "in the order played, once each";

    ProgramLoudness second(kFont, ProgramLoudness::Mode::Background, folder, false);
    EXPECT_FALSE(second.complete());
    ProgramLoudness onDemand(kFont, ProgramLoudness::Mode::OnDemand, {});
    for (const int program : { 7, 100 }) {
        EXPECT_TRUE(second.measured(program)) << program;
        EXPECT_EQ(second.gain(program), onDemand.gain(program)) << program;
    }
    EXPECT_FALSE(second.measured(0));
    EXPECT_EQ(second.gain(0), 1.0f) << "not measured yet";
    order.clear();
    second.measurePlayed({ 7, 5, 100 });
    measuring(second, order, 128);
    second.waitIdle();
    EXPECT_EQ(order, (std::vector<int> { 5 })) << "only what is played and not kept";
    for (const int program : { 0, 3, 127 })
        EXPECT_FALSE(second.measured(program)) << program << " was never played here";
    EXPECT_TRUE(second.idle()) << "the worker ends with its batch";
}

// A program comes to play (a mood switched to, a channel's instrument
// changed) after the worker has ended its batch: a new batch measures it,
// and the programs played before stay measured. A worker is running only
// while something is left to measure.
TEST(ProgramLoudness, AProgramThatComesToPlayLaterIsMeasuredThen)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    QTemporaryDir cache;
    ProgramLoudness loudness(kFont, ProgramLoudness::Mode::Background, cache.path().toStdString(), false);
    loudness.setQuietStart({});
    loudness.setIdlePriority(false);
    std::vector<int> order; // written by the worker, read once it has ended
    loudness.setMeasuredHook([&order](int program) {
        if (program >= 0)
            order.push_back(program);
    });
    loudness.measureInBackground();
    EXPECT_TRUE(loudness.idle()) << "nothing played, nothing measured";
    loudness.measurePlayed({ 52, 0 });
    loudness.waitIdle();
    EXPECT_EQ(order, (std::vector<int> { 52, 0 }));
    loudness.measurePlayed({ 52, 89 });
    loudness.waitIdle();
    loudness.measurePlayed({ 52 });
    loudness.waitIdle();
    EXPECT_EQ(order, (std::vector<int> { 52, 0, 89 }));
    ProgramLoudness onDemand(kFont, ProgramLoudness::Mode::OnDemand, {});
    for (const int program : { 0, 52, 89 })
        EXPECT_EQ(loudness.gain(program), onDemand.gain(program)) << program;
    EXPECT_FALSE(loudness.measured(1));
}

// Figures installed with the program stand for what the account's cache
// lacks when they are the font's own (its file name and size): the worker
// measures none of them. A font of another size finds none and is measured.
TEST(ProgramLoudness, InstalledFiguresServeTheFontOfTheirNameAndSizeAlone)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    QTemporaryDir installed, cache, other;
    {
        ProgramLoudness making(kFont, ProgramLoudness::Mode::Background, installed.path().toStdString(), false);
        making.setQuietStart({});
        making.setIdlePriority(false);
        making.measurePlayed({ 14, 52 });
        making.measureInBackground();
        making.waitIdle();
    }
    // The same font, one byte longer: another version of it.
    const QString longer = other.filePath(QFileInfo(QString::fromLatin1(kFont)).fileName());
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kFont), longer));
    QFile grown(longer);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("x", 1);
    grown.close();
    ProgramLoudness onDemand(kFont, ProgramLoudness::Mode::OnDemand, {});
    for (const auto& [font, matches] : { std::pair { std::string(kFont), true }, { longer.toStdString(), false } }) {
        SCOPED_TRACE(font);
        int measuredHere = 0;
        {
            ProgramLoudness loudness(
                font, ProgramLoudness::Mode::Background, cache.path().toStdString(), false, installed.path().toStdString());
            loudness.setQuietStart({});
            loudness.setIdlePriority(false);
            loudness.setMeasuredHook([&measuredHere](int program) { measuredHere += program >= 0; });
            EXPECT_EQ(loudness.measured(14), matches);
            EXPECT_EQ(loudness.gain(52), matches ? onDemand.gain(52) : 1.0f);
            EXPECT_FALSE(loudness.measured(0)) << "nothing installed for it";
            loudness.measurePlayed({ 14, 52 });
            loudness.measureInBackground();
            loudness.waitIdle();
            EXPECT_TRUE(loudness.measured(52));
        }
        EXPECT_EQ(measuredHere, matches ? 0 : 2);
    }
}

// The worker waits out a quiet start before it measures anything, at idle
// priority, and a quit during the wait does not wait for its end.
// The worker is named, so that top, perf and the benchmarks (which wait for
// its end) tell it from the program's other threads.
TEST(ProgramLoudness, TheWorkerRunsAtIdlePriorityUnderItsOwnNameAndAQuitEndsItsQuietStart)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    QTemporaryDir cache;
    std::promise<std::pair<int, int>> started;
    std::string name; // the worker's, written before started is set
    std::atomic<int> measuredCount { 0 };
    {
        ProgramLoudness loudness(kFont, ProgramLoudness::Mode::Background, cache.path().toStdString(), false);
        loudness.setQuietStart(std::chrono::hours(1));
        loudness.setMeasuredHook([&](int program) {
            if (program >= 0) {
                ++measuredCount;
                return;
            }
            char given[16] {};
            pthread_getname_np(pthread_self(), given, sizeof given);
            name = given;
            started.set_value({ sched_getscheduler(0), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) });
        });
        loudness.measurePlayed({ 0 });
        loudness.measureInBackground();
        const auto [policy, nice] = started.get_future().get();
        EXPECT_TRUE(policy == SCHED_IDLE || nice == 19) << "policy " << policy << ", nice " << nice;
        EXPECT_EQ(name, "gw-loudness");
        EXPECT_FALSE(loudness.measured(0));
    }
    EXPECT_EQ(measuredCount, 0);
    EXPECT_TRUE(QDir(cache.path()).isEmpty()) << "nothing measured, nothing kept";
}

// How a program spends its energy over time: a held pad evenly, a kalimba
// or a xylophone nearly all in its first half second, so a short note of
// theirs is worth nearly the whole phrase.
TEST(ProgramLoudness, ANoteIsWorthWhatItsProgramSoundsByItsEnd)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    ProgramLoudness loudness(kFont, ProgramLoudness::Mode::OnDemand, {});
    constexpr int kPad = 90, kKalimba = 108, kXylophone = 13;
    EXPECT_NEAR(loudness.countedSeconds(kPad, 2.0), 2.0, 0.6);
    EXPECT_NEAR(loudness.countedSeconds(kPad, 0.5), 0.5, 0.25);
    for (const int dying : { kKalimba, kXylophone }) {
        EXPECT_GT(loudness.countedSeconds(dying, 0.5), 0.8 * ProgramLoudness::kPhraseSeconds) << dying;
        EXPECT_LE(loudness.countedSeconds(dying, 10), ProgramLoudness::kPhraseSeconds) << dying;
    }
    for (const int program : { kPad, kKalimba, kXylophone }) {
        double before = 0;
        for (double s = 0; s <= 4; s += 0.1) {
            const double counted = loudness.countedSeconds(program, s);
            EXPECT_GE(counted, before) << program << " at " << s;
            before = counted;
        }
        EXPECT_EQ(loudness.countedSeconds(program, 0), 0.0);
        EXPECT_EQ(loudness.countedSeconds(program, 10), loudness.countedSeconds(program, ProgramLoudness::kCountedSeconds))
            << "past the settled length a note adds nothing more";
    }
    EXPECT_EQ(loudness.countedSeconds(-1, 1), -1.0);
    EXPECT_EQ(loudness.countedSeconds(128, 1), -1.0);
}

TEST(ProgramLoudness, AFontThatDoesNotLoadLeavesEveryGainAtOne)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("broken.sf2"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF not a font");
    file.close();
    ProgramLoudness loudness(path.toStdString(), ProgramLoudness::Mode::OnDemand, {});
    EXPECT_EQ(loudness.gain(0), 1.0f);
    EXPECT_EQ(loudness.countedSeconds(0, 1), -1.0) << "nothing known: the caller counts the note as held";
    EXPECT_TRUE(std::isnan(ProgramLoudness::measure(path.toStdString(), 0)));
}

TEST(BusStages, TheDcBlockerTakesOutAnOffsetAndPassesNotes)
{
    constexpr int kRate = 44100;
    DcBlocker blocker(kRate);
    // Two seconds of a 55 Hz tone (the lowest A of a bass) on an offset of 0.3.
    constexpr int frames = 2 * kRate;
    std::vector<float> x(2 * frames);
    for (int i = 0; i < frames; ++i)
        x[2 * i] = x[2 * i + 1] = 0.3f + 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 55 * i / kRate));
    blocker.process(x.data(), frames);
    double mean = 0, power = 0;
    const int last = kRate; // the second second, settled: 55 whole periods
    for (int i = frames - last; i < frames; ++i)
        mean += x[2 * i], power += double(x[2 * i]) * x[2 * i];
    mean /= last;
    power = power / last - mean * mean;
    EXPECT_LT(std::abs(mean), 0.003);
    EXPECT_NEAR(10 * std::log10(power / 0.125), 0.0, 0.1) << "the tone passes whole";
}

TEST(BusStages, AGainRampMovesInEvenStepsOfDecibelsAndLinearlyFromSilence)
{
    GainRamp ramp(1.0f);
    ramp.aim(0.01f, 1000); // -40 dB over 1000 frames
    std::vector<float> x(2 * 1000, 1.0f);
    ramp.apply(x.data(), 1000);
    for (int i = 1; i < 1000; ++i)
        EXPECT_NEAR(db(x[2 * i]) - db(x[2 * i - 2]), -0.04, 1e-3) << i;
    EXPECT_EQ(x[2 * 999], 0.01f) << "it ends exactly on its target";

    GainRamp fromSilence(0.0f);
    fromSilence.aim(0.5f, 100);
    std::vector<float> y(2 * 200, 1.0f);
    fromSilence.apply(y.data(), 200);
    EXPECT_NEAR(y[2 * 49], 0.25f, 1e-6);
    EXPECT_EQ(y[2 * 150], 0.5f);
}

// A fade-up glides on from its first step to the next without a stop; a
// new aim drops what was planned, and a plan with nothing under way starts
// at once.
TEST(BusStages, AGainRampsPlannedMoveFollowsTheOneUnderWay)
{
    const auto gains = [](GainRamp& ramp, int frames) {
        std::vector<float> x(2 * static_cast<size_t>(frames), 1.0f);
        ramp.apply(x.data(), frames);
        std::vector<float> left(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            left[static_cast<size_t>(i)] = x[2 * static_cast<size_t>(i)];
        return left;
    };
    GainRamp up(0.0f);
    up.aim(0.5f, 100);
    up.then(1.0f, 100);
    const std::vector<float> g = gains(up, 300);
    EXPECT_EQ(g[99], 0.5f) << "the first move ends on its target";
    EXPECT_GT(g[100], 0.5f) << "and the next follows in the next frame";
    EXPECT_NEAR(db(g[149]), db(0.5f) / 2, 0.01) << "on the curve of decibels";
    EXPECT_EQ(g[199], 1.0f);
    EXPECT_EQ(g[299], 1.0f);

    GainRamp dropped(0.0f);
    dropped.aim(0.5f, 100);
    dropped.then(1.0f, 100);
    gains(dropped, 50);
    dropped.aim(0.2f, 10);
    EXPECT_EQ(gains(dropped, 200)[199], 0.2f) << "a new aim drops the plan";

    GainRamp still(1.0f);
    still.then(0.5f, 10);
    EXPECT_EQ(gains(still, 20)[9], 0.5f) << "nothing under way: at once";
}
