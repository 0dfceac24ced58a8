/*
 * Reports on the machine and its processes by reading small text files under two replaceable
 * roots, helped by a few Qt and POSIX calls. Version, clock and family questions pass through
 * Gestalt, which asks an installed source or else linuxGestalt, so one replacement steers the
 * tests built on it. The process functions build on each other: GetNextProcess lists the numeric
 * directories afresh at each step, GetProcessName reads one of them, and IsProcessRunning drives
 * both. Roots and source are plain globals without a lock.
 */
#include "services/system_info.h"

#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/safe_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace GlobalMethods {
namespace {

// The paths added to both roots begin with a slash, so the roots are kept without one at the end.
QString g_procRoot = QStringLiteral("/proc");
QString g_sysRoot = QStringLiteral("/sys");
GestaltSource g_gestalt;

QByteArray readSmallFile(const QString& path)
{
    // Files under /proc and /sys report a size of 0: the read goes to the end.
    return SafeFiles::ReadWholeFile(path).contents;
}

// The value of the first "key : value" line of /proc/cpuinfo whose key is
// one of keys; empty when there is none.
QString cpuinfoValue(const QByteArray& cpuinfo, std::initializer_list<const char*> keys)
{
    // The order of the lines in the file decides, not the order of keys. The comparison is exact
    // and respects case, so a "model : 85" line answers neither "model name" nor "Model".
    for (const QByteArray& line : cpuinfo.split('\n')) {
        // Only the first colon separates; later ones stay part of the value.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        for (const char* wanted : keys)
            if (key == wanted)
                return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

// The highest clock the processor runs at, in hertz. cpufreq gives
// kilohertz; without it (virtual machines) /proc/cpuinfo gives megahertz.
std::optional<std::int64_t> processorClockHz()
{
    bool ok = false;
    const QByteArray maxFreq
        = readSmallFile(g_sysRoot + QStringLiteral("/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
              .trimmed();
    // A missing file reads as empty text, which fails the conversion and leads on to
    // /proc/cpuinfo. 2400000 kHz becomes 2400000000 Hz, more than a signed 32-bit number holds.
    const qint64 kHz = maxFreq.toLongLong(&ok);
    if (ok && kHz > 0)
        return static_cast<std::int64_t>(kHz) * 1000;
    const QString mhz = cpuinfoValue(readSmallFile(g_procRoot + QStringLiteral("/cpuinfo")), { "cpu MHz" });
    const double value = mhz.toDouble(&ok);
    if (ok && value > 0)
        return static_cast<std::int64_t>(value * 1e6);
    return std::nullopt;
}

// Selectors without a branch here, "qtim" among them, count as a failed call.
std::optional<std::int64_t> linuxGestalt(const QString& selector)
{
    if (selector == QLatin1String("sysv"))
        return kLinuxCapabilityVersion;
    if (selector == QLatin1String("pclk"))
        return processorClockHz();
    if (selector == QLatin1String("cpuf"))
        return kLinuxProcessorFamily;
    return std::nullopt;
}

// The lower bound is included and the upper one is not: 0x1070 lies in 0x1070 to 0x1080 but not in
// 0x1060 to 0x1070. A failed "sysv" lies in no range.
bool versionBetween(std::int64_t low, std::int64_t beforeHigh)
{
    const std::optional<std::int64_t> v = Gestalt(QStringLiteral("sysv"));
    return v && *v >= low && *v < beforeHigh;
}

constexpr std::int64_t kNoUpperBound = INT64_MAX;

std::vector<std::int64_t> runningPids()
{
    std::vector<std::int64_t> pids;
    const QStringList names = QDir(g_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Directories such as "self" or "sys" do not convert to a number and drop out.
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (ok && pid > 0)
            pids.push_back(pid);
    }
    // The directory listing is ordered as text, which puts "10" before "9"; the binary search in
    // GetNextProcess needs numeric order.
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

std::optional<std::int64_t> Gestalt(const QString& selector)
{
    // An installed source answers for every selector. When it returns no value, the Linux answers
    // are not tried in its place.
    return g_gestalt ? g_gestalt(selector) : linuxGestalt(selector);
}

void setGestaltSource(GestaltSource source)
{
    g_gestalt = std::move(source);
}

void setSystemRoots(const QString& procRoot, const QString& sysRoot)
{
    // Each root falls back by itself, so one can be redirected while the other stays real.
    g_procRoot = procRoot.isEmpty() ? QStringLiteral("/proc") : procRoot;
    g_sysRoot = sysRoot.isEmpty() ? QStringLiteral("/sys") : sysRoot;
}

bool IsTigerOS()
{
    return versionBetween(0x1040, 0x1050);
}
bool IsLeopardPlusOS()
{
    return versionBetween(0x1050, kNoUpperBound);
}
bool IsSnowLeopardPlusOS()
{
    return versionBetween(0x1060, kNoUpperBound);
}
bool IsLionOS()
{
    return versionBetween(0x1070, 0x1080);
}
bool IsLionPlusOS()
{
    return versionBetween(0x1070, kNoUpperBound);
}

QString GetOSversion()
{
    QString text = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    if (!kernel.isEmpty())
        text += QStringLiteral(", Linux ") + kernel;
    return text;
}

QString QTversion()
{
    const std::optional<std::int64_t> value = Gestalt(QStringLiteral("qtim"));
    if (!value)
        return QStringLiteral("unknown");
    // The conversion drops leading zeros, so the number of parts follows from the value's highest
    // nonzero digit.
    const QString hex = QString::number(*value, 16).toUpper();
    QString text;
    for (const QChar digit : hex)
        text += digit + u'.';
    return text;
}

QString GetCPUfreq()
{
    const std::int64_t hz = Gestalt(QStringLiteral("pclk")).value_or(0);
    // Whole-number division cuts instead of rounding: 2399999999 Hz gives 2399 MHz and the text
    // "2.399 GHz".
    const std::int64_t mhz = hz / 1000000;
    return Format(static_cast<double>(mhz) / 1000.0, QStringLiteral("#0.000")) + QStringLiteral(" GHz");
}

bool CPUspeedOK()
{
    return ErrorReporter::Guarded([] {
        const std::int64_t clock = Gestalt(QStringLiteral("pclk")).value_or(0);
        // A failed call counts as 0, which is below both limits and so gives false.
        const std::int64_t family = Gestalt(QStringLiteral("cpuf")).value_or(0);
        if (family < 0x110)
            return false;
        return clock >= static_cast<std::int64_t>(1400000000);
    });
}

QString GetComputerInfo()
{
    const QString eol = EndOfLine();
    QString text;
    utsname names {};
    // If uname fails, the kernel and machine lines are missing and the rest of the report still
    // follows.
    if (::uname(&names) == 0) {
        // nodename is left out on purpose: the report leaves the machine.
        text += QStringLiteral("Kernel Version:") + eol;
        text += QString::fromUtf8(names.sysname) + u' ' + QString::fromUtf8(names.release) + u' '
            + QString::fromUtf8(names.version) + eol;
        text += QStringLiteral("Machine: ") + QString::fromUtf8(names.machine) + eol;
    }
    // Read once for both the processor count and the model, so the two come from the same text.
    const QByteArray cpuinfo = readSmallFile(g_procRoot + QStringLiteral("/cpuinfo"));
    int processors = 0;
    for (const QByteArray& line : cpuinfo.split('\n'))
        if (line.startsWith("processor") && line.contains(':'))
            ++processors;
    // Reached when the file is unreadable or has no "processor" lines. hardware_concurrency may
    // itself return 0 when it cannot tell, and the report then shows 0.
    if (processors == 0)
        processors = static_cast<int>(std::thread::hardware_concurrency());
    text += QStringLiteral("Processors available: ") + QString::number(processors) + eol;
    const QString model = cpuinfoValue(cpuinfo, { "model name", "Model", "Hardware", "cpu model", "cpu" });
    if (!model.isEmpty())
        text += QStringLiteral("Processor type: ") + model + eol;
    const QByteArray meminfo = readSmallFile(g_procRoot + QStringLiteral("/meminfo"));
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemTotal:"))
            continue;
        // Nine is the length of "MemTotal:". simplified() shrinks the padding to single spaces, so
        // field 0 is the number: 8388608 kB divided by 1048576 gives "8.00". Without a valid
        // number the line is left out.
        const QList<QByteArray> fields = line.mid(9).simplified().split(' ');
        bool ok = false;
        const double kB = fields.value(0).toDouble(&ok);
        if (ok)
            text += QStringLiteral("Primary memory available: ") + QString::number(kB / 1048576.0, 'f', 2)
                + QStringLiteral(" gigabytes") + eol;
        break;
    }
    return text;
}

ProcessSerialNumber GetCurrentProcess()
{
    return { static_cast<std::int64_t>(::getpid()) };
}

ProcessSerialNumber& GetNextProcess(ProcessSerialNumber& psn)
{
    const std::vector<std::int64_t> pids = runningPids();
    // The search looks for the first id above psn.pid, so the process psn names may have ended
    // meanwhile. With 1, 7 and 42 running, 5 leads to 7 and 42 leads to 0; from 0 the next call
    // starts over at 1.
    const auto next = std::upper_bound(pids.begin(), pids.end(), psn.pid);
    psn.pid = next == pids.end() ? 0 : *next;
    return psn;
}

QString GetProcessName(const ProcessSerialNumber* psn)
{
    if (psn == nullptr || psn->pid <= 0)
        return {};
    const QString dir = g_procRoot + u'/' + QString::number(psn->pid);
    const QString comm = QString::fromUtf8(readSmallFile(dir + QStringLiteral("/comm")).trimmed());
    // The kernel keeps 15 characters of the command name; the command line
    // has the whole one when it starts the same way.
    constexpr int kCommLength = 15;
    if (comm.size() == kCommLength) {
        const QByteArray cmdline = readSmallFile(dir + QStringLiteral("/cmdline"));
        // Arguments in cmdline are separated by zero bytes, and the first may carry a path, which
        // fileName() removes. "gnome-terminal-" is completed to "gnome-terminal-server" this way.
        // An empty command line, as kernel threads have, fails the prefix test and comm is
        // returned.
        const QString argv0 = QFileInfo(QString::fromUtf8(cmdline.left(cmdline.indexOf('\0')))).fileName();
        if (argv0.startsWith(comm))
            return argv0;
    }
    return comm;
}

bool IsProcessRunning(const QString& name)
{
    const QString wanted = name.toLower();
    // Starts at 0, so the walk begins with the lowest id. As each step lists the processes again,
    // one that starts during the walk is still met if its id is higher than the current one.
    ProcessSerialNumber psn;
    // Unlike the old walk, an unreadable process does not end the search:
    // on Linux processes end all the time, and one that ends during the walk
    // must not hide the ones after it.
    while (GetNextProcess(psn).pid != 0)
        if (GetProcessName(&psn).toLower() == wanted)
            return true;
    return false;
}

} // namespace GlobalMethods
