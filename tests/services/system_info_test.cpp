/*
 * Checks what the program reports about the system, its processor and the running processes. Most
 * values go through Gestalt, which a test can replace with a table of its own, while files under
 * proc and sys can be redirected to a temporary folder. The fixture puts the real sources back
 * after each test, and a few tests rely on them to look at the actual machine.
 */
#include "services/error_reporter.h"
#include "services/system_info.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace GlobalMethods;

// Holds the temporary folder that stands in for the system's file tree and the helpers that fill
// it.
class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        // If code under test asks the program to quit, the test fails with a message.
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ASSERT_TRUE(root.isValid());
    }
    void TearDown() override
    {
        // Empty arguments bring back the real sources. Without this,
        // OwnProcessIsFoundInTheRealProcessList could search a folder that has been deleted.
        setGestaltSource({});
        setSystemRoots({}, {});
        ErrorReporter::resetForTests();
    }

    // The table is captured by value because the callback is used after this call has returned. A
    // selector that is not in the table gives nullopt, which is different from a stored 0.
    void fakeGestalt(QHash<QString, std::int64_t> values)
    {
        setGestaltSource([values](const QString& selector) -> std::optional<std::int64_t> {
            if (!values.contains(selector))
                return std::nullopt;
            return values.value(selector);
        });
    }

    // Creates the parent folders first, since opening a file does not. The file is closed on
    // return, so its content is on disk for the next read.
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir root;
};

// The Plus tests are lower limits and the others match one version: 0x1080 is LionPlus but not
// Lion, and 0x1050 is no longer Tiger. A missing value makes them all false.
TEST_F(SystemInfoTest, VersionTestsFollowTheSystemVersionValue)
{
    struct Case {
        std::optional<std::int64_t> sysv;
        bool tiger, leopardPlus, snowLeopardPlus, lion, lionPlus;
    };
    const Case cases[] = {
        { 0x1040, true, false, false, false, false },
        { 0x1050, false, true, false, false, false },
        { 0x1060, false, true, true, false, false },
        { 0x1070, false, true, true, true, true },
        { 0x1080, false, true, true, false, true },
        { std::nullopt, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        if (c.sysv)
            fakeGestalt({ { "sysv", *c.sysv } });
        else
            fakeGestalt({});
        const int v = static_cast<int>(c.sysv.value_or(-1));
        EXPECT_EQ(IsTigerOS(), c.tiger) << std::hex << v;
        EXPECT_EQ(IsLeopardPlusOS(), c.leopardPlus) << std::hex << v;
        EXPECT_EQ(IsSnowLeopardPlusOS(), c.snowLeopardPlus) << std::hex << v;
        EXPECT_EQ(IsLionOS(), c.lion) << std::hex << v;
        EXPECT_EQ(IsLionPlusOS(), c.lionPlus) << std::hex << v;
    }
}

TEST_F(SystemInfoTest, LinuxReportsOneCapabilityAndNoQuickTime)
{
    EXPECT_EQ(Gestalt("sysv"), kLinuxCapabilityVersion);
    EXPECT_TRUE(IsLeopardPlusOS() || IsTigerOS()); // start-up's IsOSok comes out on
    EXPECT_EQ(QTversion(), "unknown");
    // This is a comparison of texts: "unknown" sorts after "6.0" because letters follow digits, so
    // a check for at least 6.0 passes.
    EXPECT_GT(QTversion(), QStringLiteral("6.0"));
    // The release shown is the real one, not a made-up Mac version.
    EXPECT_FALSE(GetOSversion().startsWith("10."));
    EXPECT_TRUE(GetOSversion().contains(QSysInfo::kernelVersion())) << qPrintable(GetOSversion());
}

// The last two hex digits are the minor parts and the rest is the major one: 0x502 becomes 5, 0
// and 2. The text ends in a dot.
TEST_F(SystemInfoTest, QuickTimeVersionText)
{
    fakeGestalt({ { "qtim", 0x502 } });
    EXPECT_EQ(QTversion(), "5.0.2.");
    EXPECT_LT(QTversion(), QStringLiteral("6.0"));
    fakeGestalt({ { "qtim", 0x760 } });
    EXPECT_EQ(QTversion(), "7.6.0.");
    EXPECT_GT(QTversion(), QStringLiteral("6.0"));
}

TEST_F(SystemInfoTest, ProcessorSpeed)
{
    struct Case {
        std::int64_t family;
        std::int64_t hz;
        bool ok;
        const char* text;
    };
    // Both limits are inclusive: family 0x110 and 1400000000 Hz pass, while one less in either
    // fails. The text is cut and not rounded, so 1399999999 Hz reads 1.399 GHz.
    const Case cases[] = {
        { 0x110, 1400000000, true, "1.400 GHz" },
        { 0x110, 1399999999, false, "1.399 GHz" },
        { 0x110, 2400000000, true, "2.400 GHz" },
        { 0x110, 5000000000, true, "5.000 GHz" }, // above 2^32 Hz: no wrap
        { 0x10F, 5000000000, false, "5.000 GHz" },
    };
    for (const Case& c : cases) {
        fakeGestalt({ { "cpuf", c.family }, { "pclk", c.hz } });
        EXPECT_EQ(CPUspeedOK(), c.ok) << c.hz;
        EXPECT_EQ(GetCPUfreq(), c.text) << c.hz;
    }
    fakeGestalt({});
    EXPECT_FALSE(CPUspeedOK());
    EXPECT_EQ(GetCPUfreq(), "0.000 GHz");
}

// cpuinfo gives MHz and the sys file gives kHz: 2600.000 becomes 2600000000 Hz and 5200000 becomes
// 5200000000 Hz. The sys file wins once it exists, and it is noticed without setting the roots
// again.
TEST_F(SystemInfoTest, ClockIsReadFromSysThenCpuinfo)
{
    write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2600.000\n");
    setSystemRoots(root.filePath("proc"), root.filePath("sys"));
    EXPECT_EQ(Gestalt("pclk"), 2600000000);
    write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "5200000\n");
    EXPECT_EQ(Gestalt("pclk"), 5200000000);
    EXPECT_TRUE(CPUspeedOK());
    EXPECT_EQ(GetCPUfreq(), "5.200 GHz");
}

// Processors are counted by their blocks in cpuinfo, here two. 2097152 kB divided by 1024 twice is
// 2.00 gigabytes.
TEST_F(SystemInfoTest, ComputerInfoWithoutHostOrUserName)
{
    write("proc/cpuinfo",
        "processor\t: 0\nmodel name\t: Test CPU 9000\n\nprocessor\t: 1\nmodel name\t: Test CPU 9000\n");
    write("proc/meminfo", "MemTotal:        2097152 kB\nMemFree:          1000 kB\n");
    setSystemRoots(root.filePath("proc"), root.filePath("sys"));
    const QString info = GetComputerInfo();
    EXPECT_TRUE(info.contains("Processors available: 2")) << qPrintable(info);
    EXPECT_TRUE(info.contains("Processor type: Test CPU 9000")) << qPrintable(info);
    EXPECT_TRUE(info.contains("Primary memory available: 2.00 gigabytes")) << qPrintable(info);
    EXPECT_TRUE(info.contains(QSysInfo::kernelVersion())) << qPrintable(info);
    const QString host = QSysInfo::machineHostName();
    // A very short host name could turn up by chance inside other words of the text.
    if (host.size() >= 4) {
        EXPECT_FALSE(info.contains(host)) << qPrintable(info);
    }
}

TEST_F(SystemInfoTest, ProcessWalkAndNames)
{
    write("proc/7/comm", "Soundflowerbed\n");
    write("proc/12/comm", "a-long-process-\n"); // cut to 15 by the kernel
    // The explicit size is needed because the text holds zero bytes: 28 for the path, 1, 6 for the
    // flag and 1 make 36.
    write("proc/12/cmdline", QByteArray("/usr/bin/a-long-process-name\0--flag\0", 36));
    write("proc/30/comm", "other\n");
    write("proc/self-not-a-pid/comm", "x\n");
    setSystemRoots(root.filePath("proc"), root.filePath("sys"));

    ProcessSerialNumber psn;
    QStringList names;
    // GetNextProcess moves psn forward, and pid 0 marks the end. Processes come in numeric order,
    // 7, 12, 30; sorted as text, 7 would be last.
    while (GetNextProcess(psn).pid != 0)
        names << GetProcessName(&psn);
    EXPECT_EQ(names, QStringList({ "Soundflowerbed", "a-long-process-name", "other" }));
    EXPECT_EQ(GetProcessName(nullptr), "");
    EXPECT_EQ(GetProcessName(&psn), ""); // past the last process

    // Names match as a whole and without regard to case, so "Soundflower" does not find
    // "Soundflowerbed".
    EXPECT_TRUE(IsProcessRunning("soundflowerbed"));
    EXPECT_TRUE(IsProcessRunning("SOUNDFLOWERBED"));
    EXPECT_TRUE(IsProcessRunning("A-Long-Process-Name"));
    EXPECT_FALSE(IsProcessRunning("Soundflower"));
}

TEST_F(SystemInfoTest, OwnProcessIsFoundInTheRealProcessList)
{
    const ProcessSerialNumber self = GetCurrentProcess();
    EXPECT_EQ(self.pid, ::getpid());
    const QString name = GetProcessName(&self);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(IsProcessRunning(name.toUpper()));
}

} // namespace
