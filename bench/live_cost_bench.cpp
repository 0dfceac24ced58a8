// Live cost against sound cost, side by side in one run: the CPU the program
// uses while it plays mood 0 in real time to a sound server, and the CPU its
// offline renderer needs for the same length of the same mood. The figure to
// read is live_over_offline for the program with its window shown (target:
// at most 1.3).
//
// The sound server is a private PulseAudio with a null sink, which consumes
// audio in real time without a sound card: started here unless PULSE_SERVER
// names one already (Debian package "pulseaudio"). Both runs start the whole
// program in an empty user account with the installed SoundFont (FluidR3_GM
// when present) and the built-in soundfiles, and measure the same stretch of
// the mood: from g_stretchStart seconds after it starts playing, so start-up
// work is left out of both, and both play the same part of the mood (its
// twenty seconds from the third cost the offline render about a fifth less
// than the minute after them). The live run is made through the program's
// own output with 4096-frame blocks (the program's) and 2048, and
// through SDL's output with 4096; each prints where its CPU went and how
// often each thread woke, and reports its resident memory while playing
// (resident_MB; target: at most 110 MB with FluidR3_GM), the stream's latency
// and the CPU the sound server spent on it (server_cpu_percent).
// Beside them, the whole program as a user runs it: its own process with its
// main window shown (run the bench under xvfb-run, or on a desktop; without
// a display that run is skipped), in an empty account, to the same server.
// It reports the same CPU and resident memory, and the time from starting
// the program to "is playing" and to its first audible sample, on a first
// start and on the second start that follows it (first_audible_s,
// second_audible_s; read from the null sink's monitor through parec, about
// 10 ms late, once the seconds the sink had rendered ahead have run out:
// see SinkMonitor), and its resident memory once each start has settled
// (resident_MB after the first start's loudness measuring, second_resident_MB
// with the figures read from the cache; targets: 75 MB for mood 0 with
// FluidR3_GM, 55 MB for three loops). It runs twice: on mood 0, and on a mood
// of three built-in soundfiles looping with the instruments off, which the
// program itself writes into the new account's mood file first.
// The shown program's CPU is printed thread by thread as well.
// BM_SecondStartsToFirstSound starts mood 0 again and again in one account
// and sets each start's first audible sample beside FluidSynth's own load
// of the font, made right after it (target: at most 1).
// BM_FirstMinutes measures a new account's first minute as a user has it,
// and the second start's first minute after it: the whole process's CPU
// (its loudness measuring included) against a fresh process's offline
// render of the same minute, its peak resident memory, and the second
// start's first sound against FluidSynth's own load of the font.
// A first start's loudness measuring runs at idle priority and may take
// minutes on a busy machine: every run here waits for its thread
// ("gw-loudness") to end before it measures.
// The live runs' CPU is printed thread by thread; the program names its
// threads ("gw-sound" renders, "gw-decoder" reads soundfiles, ...).
// GLIMWAVER_BENCH_SECONDS sets the length measured (30 s),
// GLIMWAVER_BENCH_START where it starts (25 s after the mood starts),
// GLIMWAVER_BENCH_ROUNDS how often the whole set runs (1),
// GLIMWAVER_BENCH_STARTS how many second starts are timed (8).

#include "app/program.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/pulse_output.h"
#include "engine/audio/sdl_output.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "moodfile/mood_file.h"
#include "services/global_methods.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "private_sound_server.h"
#include "beside_test_program.h"
#include "empty_account.h"
#include "cpu_stretch.h"
#include "services/quitting.h"
#include "services/random.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr double kSettleSeconds = 3;
// The most a null sink renders ahead with no client asking for less, and some.
constexpr qint64 kSinkAheadMs = 2500;
// Where every run's measured stretch of mood 0 starts, in seconds after the
// mood starts playing: past a first start's loudness measuring, so the
// programs run as processes reach it too (they report where they started,
// stretch_start_s, which is later when their settling took longer). The
// offline render has the bench's seed; the program takes its own, which the
// stretch's cost depends on far less than on where in the mood it lies.
// GLIMWAVER_BENCH_START sets it.
double g_stretchStart = 25;
const char* const kLargeFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
double g_seconds = 30;
// CPU seconds of each round's runs.
std::map<int, double> g_offlineCpu; // by round
std::map<int, std::map<std::string, double>> g_liveCpu; // by round, then output and block
// The sound server's process, when this bench started it.
qint64 g_serverPid = 0;

struct ThreadUse {
    double cpuSeconds = 0;
    long long wakeUps = 0; // voluntary context switches: the thread slept and woke
};

// CPU seconds and wake-ups of each of a process's threads (this one's
// without a pid), by name, from /proc.
std::map<std::string, ThreadUse> threadUse(qint64 pid = 0)
{
    std::map<std::string, ThreadUse> result;
    const long ticks = sysconf(_SC_CLK_TCK);
    const QString process = pid > 0 ? QStringLiteral("/proc/%1").arg(pid) : QStringLiteral("/proc/self");
    for (const QString& task : QDir(process + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(process + QStringLiteral("/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open < 0 || close < 0 || fields.size() < 13)
            continue;
        const std::string name = line.mid(open + 1, close - open - 1).toStdString() + "#" + task.toStdString();
        ThreadUse& use = result[name];
        use.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(ticks);
        QFile status(process + QStringLiteral("/task/%1/status").arg(task));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& entry : status.readAll().split('\n'))
                if (entry.startsWith("voluntary_ctxt_switches:"))
                    use.wakeUps = entry.mid(entry.indexOf(':') + 1).trimmed().toLongLong();
    }
    return result;
}

// Whether a thread of that name (the kernel's 15 characters) runs in the
// process (this one's without a pid).
bool threadRunning(const char* name, qint64 pid = 0)
{
    const QString process = pid > 0 ? QStringLiteral("/proc/%1").arg(pid) : QStringLiteral("/proc/self");
    for (const QString& task : QDir(process + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(process + QStringLiteral("/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return true;
    }
    return false;
}

// A first start's loudness measuring runs at idle priority: on a busy
// machine it gets little of the processor, for a long time, and a second
// of low CPU does not tell that it has ended. Its thread's end does; wait
// (running wait(milliseconds)) for it, at most ten minutes: on a machine
// that busy the figures that follow hold some of its work, as it says.
template <class Wait> void waitForLoudnessMeasuring(qint64 pid, Wait wait)
{
    for (int second = 0; second < 600 && threadRunning("gw-loudness", pid); ++second)
        wait(1000);
    if (threadRunning("gw-loudness", pid))
        std::fprintf(stderr, "  the loudness measuring has not ended after ten minutes: the figures hold some of it\n");
}

// Where the CPU went between two readings of threadUse, thread by thread,
// and how often each woke, over `seconds` (g_seconds when not given).
void printThreadUse(
    const std::map<std::string, ThreadUse>& before, const std::map<std::string, ThreadUse>& after, double seconds = 0)
{
    if (seconds <= 0)
        seconds = g_seconds;
    for (const auto& [name, use] : after) {
        const auto was = before.find(name);
        const bool old = was != before.end();
        const double used = use.cpuSeconds - (old ? was->second.cpuSeconds : 0);
        const double wakeUps = double(use.wakeUps - (old ? was->second.wakeUps : 0)) / seconds;
        if (used > 0 || wakeUps >= 1)
            std::fprintf(stderr, "  thread %-24s %6.2f s CPU %8.1f wake-ups/s\n", name.c_str(), used, wakeUps);
    }
}

// The program started in an empty account, as a first start does, with
// the large font when it is installed.
struct Account {
    Account()
        : account(QFileInfo::exists(QString::fromUtf8(kLargeFont)) ? QString::fromUtf8(kLargeFont)
                                                                    : QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"))
    {
        Quitting::ShutDown = false;
        App::SoundsStarted = false;
        Random::shared().Seed(5);
    }
    EmptyAccount account;
};

void playMoodZero(GlimWaverProgram& program)
{
    if (Mood::Num != 0)
        program.core().engine().ChangeMood(0);
}

// The offline render of mood 0 after the settling seconds, as fast as it
// goes or, paced, as a live output asks for it: a 4096-frame block, then a
// sleep until the clock reaches the block's end. The paced run shows what
// rendering in bursts costs by itself (caches and the processor's clock gone
// cold between blocks), without the event loop, the window or the server.
void renderMoodZero(benchmark::State& state, int round, bool paced)
{
    for (auto _ : state) {
        Account account;
        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        if (program.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        playMoodZero(program);
        OfflineRenderer renderer(program.engine()->audio(), timers);
        renderer.renderUntil(g_stretchStart, {});
        const double cpu = processCpuSeconds();
        if (paced) {
            QElapsedTimer clock;
            clock.start();
            const double block = double(LiveOutput::kBlockFrames) / AudioEngine::kSampleRate;
            for (double done = block; done <= g_seconds; done += block) {
                renderer.renderUntil(g_stretchStart + done, {});
                const qint64 wait = static_cast<qint64>(done * 1000) - clock.elapsed();
                if (wait > 0)
                    QThread::msleep(static_cast<unsigned long>(wait));
            }
        } else {
            renderer.renderUntil(g_stretchStart + g_seconds, {});
        }
        const double used = processCpuSeconds() - cpu;
        if (paced)
            g_liveCpu[round]["the offline render paced in 4096-frame blocks"] = used;
        else
            g_offlineCpu[round] = used;
        state.SetIterationTime(used);
        state.counters["cpu_percent"] = 100 * used / g_seconds;
        program.quit();
    }
}

void BM_OfflineMood0(benchmark::State& state, int round) { renderMoodZero(state, round, false); }
void BM_PacedOfflineMood0(benchmark::State& state, int round) { renderMoodZero(state, round, true); }

// CPU seconds a process has used so far, from /proc; 0 when unknown.
double otherProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

enum OutputKind { Pulse, Sdl };

void BM_LiveMood0(benchmark::State& state, int round)
{
    for (auto _ : state) {
        Account account;
        LiveTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Live);
        if (program.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        playMoodZero(program);
        const bool pulse = state.range(0) == Pulse;
        std::unique_ptr<LiveOutput> output;
        if (pulse)
            output = std::make_unique<PulseOutput>(program.engine()->audio());
        else
            output = std::make_unique<SdlOutput>(program.engine()->audio());
        if (!output->open(static_cast<int>(state.range(1)))) {
            state.SkipWithError(("no sound server: " + output->error()).c_str());
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(kSettleSeconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const auto runLoop = [&loop](int ms) {
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        settleUntilQuiet(processCpuSeconds, runLoop);
        waitForLoudnessMeasuring(0, runLoop);
        // The engine has rendered the mood since it started, silently until
        // the output opened: its frames say where in the mood it is.
        const auto soundSeconds = [&program] {
            return double(program.engine()->audio().framesRendered()) / AudioEngine::kSampleRate;
        };
        while (soundSeconds() < g_stretchStart) {
            QTimer::singleShot(static_cast<int>(std::min(1000.0, (g_stretchStart - soundSeconds()) * 1000) + 1),
                &loop, &QEventLoop::quit);
            loop.exec();
        }
        state.counters["stretch_start_s"] = soundSeconds();
        const long long frames = program.engine()->audio().framesRendered();
        const auto threadsBefore = threadUse();
        const double cpu = processCpuSeconds();
        const double serverCpu = otherProcessCpuSeconds(g_serverPid);
        QTimer::singleShot(static_cast<int>(g_seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const double liveCpu = processCpuSeconds() - cpu;
        if (g_serverPid > 0)
            state.counters["server_cpu_percent"] = 100 * (otherProcessCpuSeconds(g_serverPid) - serverCpu) / g_seconds;
        if (pulse)
            state.counters["latency_ms"] = double(static_cast<PulseOutput&>(*output).latencyMicroseconds()) / 1000;
        const std::string label = std::string(pulse ? "PulseAudio" : "SDL") + " output with "
            + std::to_string(output->blockFrames()) + "-frame blocks";
        state.SetLabel(label);
        g_liveCpu[round][label] = liveCpu;
        printThreadUse(threadsBefore, threadUse());
        std::fprintf(stderr, "  bank %s\n", program.engine()->audio().bankPath().c_str());
        state.counters["resident_MB"] = statusMegabytes("VmRSS");
        state.counters["peak_resident_MB"] = statusMegabytes("VmHWM");
        state.SetIterationTime(liveCpu);
        state.counters["cpu_percent"] = 100 * liveCpu / g_seconds;
        state.counters["audio_seconds"]
            = double(program.engine()->audio().framesRendered() - frames) / AudioEngine::kSampleRate;
        state.counters["block_frames"] = output->blockFrames();
        program.quit();
        output->close();
    }
}

// What one start of the program showed: seconds from the start to "is
// playing" and to the first sample that is not silence; -1 for never.
struct Start {
    double playing = -1;
    double audible = -1;
    double playingAt = -1; // wallSeconds() when it said "is playing"
};

// Records the null sink's monitor while it lives.
//
// A null sink that no client asks for a short latency renders two seconds
// ahead, and a stream that joins it is rewound into that only as far as its
// own, short latency reaches: it is heard when those seconds have run out,
// up to two seconds after it began to play, however soon the program sent
// its first sample. That delay is the null sink's, not the program's (a
// card's sink rewinds what it has queued), and depends on when the stream
// before ended: a second start, right after the first program quit, waited
// nearly the whole two seconds for it. The recording asks for 10 ms, which
// keeps the sink rendering in 10 ms steps as a card plays; the seconds the
// sink had rendered before it came are let run out here, so a start is heard
// when the server has its first samples.
class SinkMonitor {
public:
    SinkMonitor()
    {
        m_parec.start(QStringLiteral("parec"), { QStringLiteral("--device=glimwaver_null.monitor"),
            QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
            QStringLiteral("--latency-msec=10"), QStringLiteral("--raw") });
        m_parec.waitForStarted(5000);
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < kSinkAheadMs) {
            m_parec.waitForReadyRead(100);
            m_parec.readAllStandardOutput();
        }
    }
    ~SinkMonitor()
    {
        m_parec.kill();
        m_parec.waitForFinished(3000);
    }
    bool running() const { return m_parec.state() == QProcess::Running; }
    // Reads what came so far; true when any sample was not silence.
    bool heard()
    {
        // Without an event loop the pipe is read only when asked to.
        m_parec.waitForReadyRead(0);
        const QByteArray data = m_parec.readAllStandardOutput();
        const auto* samples = reinterpret_cast<const qint16*>(data.constData());
        return std::any_of(samples, samples + data.size() / 2, [](qint16 sample) { return sample != 0; });
    }

private:
    QProcess m_parec;
};

// Starts the program in home with its window shown and waits until it is
// heard (at most 60 s); the process is left running.
Start startProgram(QProcess& process, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    SinkMonitor monitor;
    Start start;
    QElapsedTimer clock;
    clock.start();
    process.start(besideTestProgram(GW_PROGRAM), {});
    QByteArray out;
    // A first start asks whether to look for updates before it plays: the
    // question is turned down with Escape (xdotool), so a first start's
    // times include the wait for it; a second start is not asked.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    qint64 askedAt = 0;
    // Until both are seen: the first sample may be heard before the line is
    // printed, which waits for the program's event loop.
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning
        && (start.audible < 0 || start.playing < 0)) {
        if (start.playing < 0 && !xdotool.isEmpty() && clock.elapsed() - askedAt >= 1000) {
            askedAt = clock.elapsed();
            QProcess::execute(xdotool, { QStringLiteral("key"), QStringLiteral("Escape") });
        }
        process.waitForReadyRead(5);
        out += process.readAllStandardOutput();
        if (start.playing < 0 && out.contains("is playing")) {
            start.playing = double(clock.elapsed()) / 1000;
            start.playingAt = wallSeconds();
        }
        if (start.audible < 0 && monitor.running() && monitor.heard())
            start.audible = double(clock.elapsed()) / 1000;
    }
    return start;
}

void endProgram(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
}

enum ProgramMood { MoodZero, ThreeLoops };

// Mood 0 of a new account becomes three of its soundfiles looping on their
// own, instruments off, written to the account's mood file by the program
// itself (started here on virtual time, as a user's edits would be saved).
// False when the mood has no three soundfiles to loop.
bool writeThreeLoopsMood()
{
    VirtualTimerService timers;
    GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
    if (program.start() != 0)
        return false;
    std::vector<Mood::SoundfileEntry> loops;
    for (int m = 0; m < Mood::NumMoods && loops.size() < 3; ++m)
        for (Mood::SoundfileEntry entry : Mood::ParseSoundFileList(Mood::SoundFileList[m]))
            if (loops.size() < 3
                && std::none_of(loops.begin(), loops.end(), [&](const auto& kept) { return kept.name == entry.name; })) {
                entry.settings[7] = 0; // continuous: loops without pauses
                loops.push_back(entry);
            }
    if (loops.size() < 3)
        return false;
    QStringList list;
    for (const Mood::SoundfileEntry& entry : loops)
        list << entry.format();
    Mood::SoundFileList[0] = list.join(GlobalMethods::FileSeparator);
    Mood::Set(0, PlaySoundfiles) = 1;
    Mood::Set(0, PlayInstruments) = 0;
    const bool saved = MoodsFile::SaveMoodsFile();
    program.quit();
    return saved;
}

// With GLIMWAVER_BENCH_SMAPS naming a folder, the process's memory map with
// each mapping's resident size is copied there as <name>.smaps, to see what
// the resident figure is made of.
void keepMemoryMap(qint64 pid, const QString& name)
{
    const QString folder = qEnvironmentVariable("GLIMWAVER_BENCH_SMAPS");
    if (folder.isEmpty())
        return;
    QFile map(QStringLiteral("/proc/%1/smaps").arg(pid));
    QFile kept(folder + '/' + name + QStringLiteral(".smaps"));
    if (map.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
        kept.write(map.readAll());
}

// Waits out the start-up's work (the settling seconds, then the loudness
// measuring of a first start) in a program started as a process.
void settleProcess(qint64 pid)
{
    QThread::msleep(static_cast<unsigned long>(kSettleSeconds * 1000));
    const auto sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    settleUntilQuiet([pid] { return otherProcessCpuSeconds(pid); }, sleep);
    waitForLoudnessMeasuring(pid, sleep);
}

void BM_ProgramShown(benchmark::State& state, int round)
{
    const auto mood = static_cast<ProgramMood>(state.range(0));
    for (auto _ : state) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            state.SkipWithError("no display: run under xvfb-run to measure the program with its window shown");
            return;
        }
        Account account;
        if (mood == ThreeLoops && !writeThreeLoopsMood()) {
            state.SkipWithError("no mood of three loops could be written");
            return;
        }
        const QString home = account.account.path();
        QProcess process;
        const Start first = startProgram(process, home);
        if (first.playing < 0) {
            state.SkipWithError("the program did not play");
            endProgram(process);
            return;
        }
        settleProcess(process.processId());
        // The same stretch of the mood as the offline render's, or as near
        // after it as the settling allows.
        const double sincePlaying = wallSeconds() - first.playingAt;
        if (sincePlaying < g_stretchStart)
            QThread::msleep(static_cast<unsigned long>((g_stretchStart - sincePlaying) * 1000));
        state.counters["stretch_start_s"] = std::max(sincePlaying, g_stretchStart);
        const auto threadsBefore = threadUse(process.processId());
        const double cpu = otherProcessCpuSeconds(process.processId());
        QThread::msleep(static_cast<unsigned long>(g_seconds * 1000));
        const double liveCpu = otherProcessCpuSeconds(process.processId()) - cpu;
        printThreadUse(threadsBefore, threadUse(process.processId()));
        state.counters["resident_MB"] = statusMegabytes("VmRSS", process.processId());
        state.counters["peak_resident_MB"] = statusMegabytes("VmHWM", process.processId());
        state.counters["anon_resident_MB"] = statusMegabytes("RssAnon", process.processId());
        const QString name = QStringLiteral("%1-round%2").arg(mood == MoodZero ? "mood0" : "three-loops").arg(round);
        keepMemoryMap(process.processId(), name + QStringLiteral("-first"));
        endProgram(process);
        // A second start: the loudness figures come from the cache.
        const Start second = startProgram(process, home);
        settleProcess(process.processId());
        state.counters["second_resident_MB"] = statusMegabytes("VmRSS", process.processId());
        state.counters["second_peak_resident_MB"] = statusMegabytes("VmHWM", process.processId());
        keepMemoryMap(process.processId(), name + QStringLiteral("-second"));
        endProgram(process);

        const std::string label = mood == MoodZero ? "the program with its window shown"
                                                   : "the program with its window shown, three loops";
        state.SetLabel(label);
        if (mood == MoodZero)
            g_liveCpu[round][label] = liveCpu;
        state.SetIterationTime(liveCpu);
        state.counters["cpu_percent"] = 100 * liveCpu / g_seconds;
        state.counters["first_playing_s"] = first.playing;
        state.counters["first_audible_s"] = first.audible;
        state.counters["second_playing_s"] = second.playing;
        state.counters["second_audible_s"] = second.audible;
    }
}

// FluidSynth's own load of the font: a synthesizer made and the font
// loaded, as `fluidsynth -i -n -q font.sf2` does before it plays; seconds,
// -1 when it does not load.
double fluidSynthLoadSeconds(const char* font)
{
    QElapsedTimer clock;
    clock.start();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int id = fluid_synth_sfload(synth, font, 1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return id == FLUID_FAILED ? -1 : seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

// Mood 0's second start to its first audible sample, against FluidSynth's
// own load of the same font, start by start: a first start in a new
// account (its loudness measuring waited out), then GLIMWAVER_BENCH_STARTS
// (8) later starts, each followed by FluidSynth loading the font in this
// process, so that both see the same machine. Counters: the medians, and
// second_audible_over_font_load (target: at most 1).
void BM_SecondStartsToFirstSound(benchmark::State& state)
{
    const int starts = std::max(1, qEnvironmentVariableIntValue("GLIMWAVER_BENCH_STARTS") > 0
                                       ? qEnvironmentVariableIntValue("GLIMWAVER_BENCH_STARTS")
                                       : 8);
    for (auto _ : state) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            state.SkipWithError("no display: run under xvfb-run");
            return;
        }
        if (!QFileInfo::exists(QString::fromUtf8(kLargeFont))) {
            state.SkipWithError("FluidR3_GM.sf2 is not installed (Debian package fluid-soundfont-gm)");
            return;
        }
        Account account;
        const QString home = account.account.path();
        QProcess process;
        if (startProgram(process, home).playing < 0) {
            state.SkipWithError("the program did not play");
            endProgram(process);
            return;
        }
        settleProcess(process.processId());
        endProgram(process);
        std::vector<double> playing, audible, loads, ratios;
        for (int i = 0; i < starts; ++i) {
            const Start start = startProgram(process, home);
            endProgram(process);
            const double load = fluidSynthLoadSeconds(kLargeFont);
            std::fprintf(stderr, "  start %d: \"is playing\" %.3f s, first audible %.3f s; FluidSynth's load %.3f s: %.2f x\n",
                i + 1, start.playing, start.audible, load, load > 0 ? start.audible / load : -1.0);
            if (start.audible < 0 || load <= 0)
                continue;
            playing.push_back(start.playing);
            audible.push_back(start.audible);
            loads.push_back(load);
            ratios.push_back(start.audible / load);
        }
        if (ratios.empty()) {
            state.SkipWithError("no start was heard");
            return;
        }
        state.SetIterationTime(median(audible));
        state.counters["second_playing_s"] = median(playing);
        state.counters["second_audible_s"] = median(audible);
        state.counters["font_load_s"] = median(loads);
        state.counters["second_audible_over_font_load"] = median(ratios);
        std::fprintf(stderr, "  first audible / FluidSynth's load over %zu starts: median %.2f, from %.2f to %.2f\n",
            ratios.size(), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()));
    }
}

// How long BM_FirstMinutes measures each start: a minute.
constexpr double kFirstSeconds = 60;

// The offline reference for BM_FirstMinutes, made in a process of its own
// so that it starts as the program does (nothing loaded yet): the program
// started on virtual time in a new account, and the mood's first
// kFirstSeconds rendered. The loudness figures installed with the program
// (share/glimwaver/Calibration, made by the build) are in the account's
// cache first, as the live program finds them: the reference is the sound
// alone, not a measurement the live program no longer makes (a font without
// installed figures is measured as its programs are needed). Prints the
// process's CPU seconds and its peak resident megabytes.
int offlineFirstMinute()
{
    Account account;
    const QDir installed(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/glimwaver/Calibration"));
    const QString cache = account.account.path() + QStringLiteral("/data/GlimWaver/Calibration");
    QDir().mkpath(cache);
    for (const QString& name : installed.entryList({ QStringLiteral("*.loudness") }, QDir::Files))
        QFile::copy(installed.filePath(name), cache + u'/' + name);
    VirtualTimerService timers;
    GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
    if (program.start() != 0)
        return 1;
    playMoodZero(program);
    OfflineRenderer renderer(program.engine()->audio(), timers);
    renderer.renderUntil(kFirstSeconds, {});
    std::printf("offline_cpu_s %.3f peak_MB %.1f\n", processCpuSeconds(), statusMegabytes("VmHWM"));
    program.quit();
    return 0;
}

// One start's first kFirstSeconds, from the moment the process starts.
struct Minute {
    Start start;
    double cpu = -1;
    double peakMB = -1;
};

Minute firstMinuteOf(QProcess& process, const QString& home)
{
    Minute minute;
    const double began = wallSeconds();
    minute.start = startProgram(process, home);
    const qint64 pid = process.processId();
    const auto before = threadUse(pid);
    const double heard = wallSeconds();
    const double left = kFirstSeconds - (heard - began);
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left * 1000));
    minute.cpu = otherProcessCpuSeconds(pid);
    minute.peakMB = statusMegabytes("VmHWM", pid);
    std::fprintf(stderr, "  threads from the first sound to the minute's end, %.1f s:\n", wallSeconds() - heard);
    printThreadUse(before, threadUse(pid), wallSeconds() - heard);
    endProgram(process);
    return minute;
}

// The first minute of a new account's first start and of the second start
// after it, each as a user has it (the program started with its window
// shown, to the sound server): the whole process's CPU over the minute,
// its loudness measuring included, against the offline render of the same
// minute of mood 0 made by a process of its own (offlineFirstMinute), and
// the process's peak resident memory. The second start is also timed to
// its first audible sample against FluidSynth's own load of the font, made
// right after it. Targets: first_cpu_over_offline and
// second_cpu_over_offline at most 1.3, first_peak_MB and second_peak_MB at
// most 75, second_audible_over_font_load at most 1.
void BM_FirstMinutes(benchmark::State& state, const char* self)
{
    for (auto _ : state) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            state.SkipWithError("no display: run under xvfb-run");
            return;
        }
        QProcess offline;
        offline.start(QString::fromLocal8Bit(self), { QStringLiteral("--offline-first-minute") });
        offline.waitForFinished(600000);
        const QList<QByteArray> figures = offline.readAllStandardOutput().trimmed().split(' ');
        const double offlineCpu = figures.size() >= 4 ? figures[1].toDouble() : -1;
        if (offlineCpu <= 0) {
            state.SkipWithError("the offline render did not run");
            return;
        }
        Account account;
        const QString home = account.account.path();
        QProcess process;
        const Minute first = firstMinuteOf(process, home);
        const Minute second = firstMinuteOf(process, home);
        const double load = fluidSynthLoadSeconds(kLargeFont);
        if (first.start.audible < 0 || second.start.audible < 0) {
            state.SkipWithError("the program was not heard");
            return;
        }
        state.SetIterationTime(first.cpu);
        state.counters["offline_cpu_s"] = offlineCpu;
        state.counters["offline_peak_MB"] = figures[3].toDouble();
        state.counters["first_cpu_s"] = first.cpu;
        state.counters["first_cpu_over_offline"] = first.cpu / offlineCpu;
        state.counters["first_peak_MB"] = first.peakMB;
        state.counters["first_audible_s"] = first.start.audible;
        state.counters["second_cpu_s"] = second.cpu;
        state.counters["second_cpu_over_offline"] = second.cpu / offlineCpu;
        state.counters["second_peak_MB"] = second.peakMB;
        state.counters["second_audible_s"] = second.start.audible;
        state.counters["font_load_s"] = load;
        state.counters["second_audible_over_font_load"] = load > 0 ? second.start.audible / load : -1;
    }
}

// Offline and live side by side in each round, so a change of the machine's
// load touches both.
void registerRound(int round)
{
    benchmark::RegisterBenchmark("BM_OfflineMood0", BM_OfflineMood0, round)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_PacedOfflineMood0", BM_PacedOfflineMood0, round)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_LiveMood0", BM_LiveMood0, round)
        ->Args({ Pulse, LiveOutput::kBlockFrames })
        ->Args({ Pulse, 2048 })
        ->Args({ Pulse, 8192 })
        ->Args({ Sdl, LiveOutput::kBlockFrames })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_ProgramShown", BM_ProgramShown, round)
        ->ArgName("mood0_0_three_loops_1")
        ->Arg(MoodZero)
        ->Arg(ThreeLoops)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ErrorReporter::setQuitHandler([](int) { });
    if (argc > 1 && std::string(argv[1]) == "--offline-first-minute")
        return offlineFirstMinute();
    if (const QByteArray seconds = qgetenv("GLIMWAVER_BENCH_SECONDS"); !seconds.isEmpty())
        g_seconds = seconds.toDouble();
    if (const QByteArray start = qgetenv("GLIMWAVER_BENCH_START"); !start.isEmpty())
        g_stretchStart = std::max(0.0, start.toDouble());
    PrivateSoundServer server;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        if (!server.start()) {
            std::fprintf(stderr, "No PulseAudio server: install the \"pulseaudio\" package.\n");
            return 1;
        }
        g_serverPid = server.processId();
    }
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    benchmark::Initialize(&argc, argv);
    // On a loaded machine one run says little: GLIMWAVER_BENCH_ROUNDS runs
    // the whole set again, offline and live side by side each time, and the
    // ratios' spread is printed at the end.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("GLIMWAVER_BENCH_ROUNDS"));
    for (int round = 0; round < rounds; ++round)
        registerRound(round);
    benchmark::RegisterBenchmark("BM_FirstMinutes", BM_FirstMinutes, argv[0])
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_SecondStartsToFirstSound", BM_SecondStartsToFirstSound)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    std::map<std::string, std::vector<double>> ratios; // by output and block
    for (const auto& [round, byOutput] : g_liveCpu)
        for (const auto& [output, liveCpu] : byOutput) {
            const double offlineCpu = g_offlineCpu[round];
            if (offlineCpu <= 0 || liveCpu <= 0)
                continue;
            std::printf("live_over_offline %.2f, %s (live %.3f s, offline %.3f s of CPU for %.0f s of sound)\n",
                liveCpu / offlineCpu, output.c_str(), liveCpu, offlineCpu, g_seconds);
            ratios[output].push_back(liveCpu / offlineCpu);
        }
    for (auto& [output, values] : ratios) {
        std::sort(values.begin(), values.end());
        std::printf("live_over_offline, %s, over %zu rounds: median %.2f, from %.2f to %.2f\n", output.c_str(),
            values.size(), (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2, values.front(), values.back());
    }
    return 0;
}
